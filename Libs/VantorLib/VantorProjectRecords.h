// The records a project keeps: its orientation-search parameters and one record per image. The image
// objects (IVantorSrcImage, IVantorCmpImage ...) are views over these records; the project file writer
// and reader read and fill them directly, through the project's record operations
// (IVantorProjectImp.h).
#pragma once

#include "Fundal/FundalTypes.h"
#include "VantorLib/VantorImageRecords.h"
#include "VantorLib/VantorTarvelAcqSettings.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Contara {
class IPtrList;
}
namespace Pictal {
class IGfxRotoTrans;
}
namespace Pixora {
class IBaseImage;
}

namespace VantorLib {

class ITolvexLayersImp;
class IVantorCmpImageImp;
class IVantorSrcImageImp;
class IVantorVectorsImp;
struct TRectificationVerdict;

// Parameters of the orientation search from vanishing lines (size-prefixed: size at least sizeof).
// The fields from `cycles` on lead the search's own parameter record in this order. Metres, radians.
struct VantorRctfISearchParms {
  uint32_t size;
  uint32_t cycles;  // narrowing cycles; 0: the search computes them
  double focalMin;  // smallest focal distance tried
  double focalMax;  // largest focal distance tried
  double reserved;  // the parameters dialog keeps focalMax - focalMin here; no search reads it
  double focalStep;
  double focalTol;
  double angleTol;
  double angleStep;
  double omegaRange;  // half ranges of the angles
  double fiRange;
  double kappaRange;
  double windowFactor;  // window widening per cycle
  double stepDivisor;   // step division per cycle
};

// 0, 0.001, 30, 29.999, 0.1, 1e-5, 1e-5, 10 degrees, 60 degrees three times, 1.4, 1.5.
const VantorRctfISearchParms& DefaultRctfISearchParms();

// What every image record holds. The record owns its thumbnail (a counted reference) and its vector
// collection (owner link: the project).
struct VS_IMAGEBASE {
  uint32_t id;  // from the project's counter of its kind of image
  char fileName[256];
  VantorImageInfo info;
  Pixora::IBaseImage* thumbnail;
  IVantorVectorsImp* vectors;
  VantorImageAppRuntimeInfo runtimeInfo;  // kept at its full size
  // A photo's file counts as found and a computed image's as made until told otherwise (a file written
  // before the origin was recorded reads so).
  TFileOrigin fileOrigin;
};

// An image's file name is kept whole up to this many bytes (the record ends it with a zero): a longer
// path would be cut, and name another file.
inline constexpr std::size_t kMaxImagePathBytes = sizeof(VS_IMAGEBASE::fileName) - 1;
inline bool FitsImageRecord(std::string_view path) { return path.size() <= kMaxImagePathBytes; }

// One source image (a photograph).
struct VS_SRCIMAGE {
  VS_IMAGEBASE image;
  Fundal::T_POINT2D opticalAxis;  // the principal point, pixels
  uint32_t nextCadenteId;
  Contara::IPtrList* cadenti;  // VantorSrcCadente elements
  uint32_t nextGCPointId;
  Contara::IPtrList* gcPoints;      // VantorSrcGCPoint elements
  IVantorSrcImageImp* imageObject;  // the interface object over this record while one exists
};

// One computed image derived from a source image. Only kind kCmpKindRectified has the lists, the
// code-table layers, the acquisition settings and the background colours (the other kinds keep them
// null and zeroed); every kind has its vector collection.
struct VS_CMPIMAGE {
  VS_IMAGEBASE image;
  uint32_t srcImageId;
  uint32_t kind;  // kCmpKindRectified or kCmpKindMosaic
  // The rectified image's orientation: radians and metres.
  double omega, fi, kappa, focalDist;
  Fundal::T_POINT2D opticalAxis;
  Fundal::T_POINT2D trapezium[4];  // the corners the rectifier reported
  uint32_t nextGCPointId;
  Contara::IPtrList* gcPoints;  // VantorRctfdGCPoint elements
  uint32_t nextKnownMeasureId;
  Contara::IPtrList* knownMeasures;  // VantorRctfdMeasure elements
  uint32_t nextComputedMeasureId;
  Contara::IPtrList* computedMeasures;  // VantorRctfdMeasure elements
  Pictal::IGfxRotoTrans* rotoTrans;     // pixels to world X, Y, or null; owner link: the project
  ITolvexLayersImp* tolvexLayers;       // owner link: the project
  VantorTarvelAcqSettings tarvel;
  Contara::IPtrList* bkColors;      // 32-bit colours stored as pointer values
  IVantorCmpImageImp* imageObject;  // the interface object over this record while one exists
  // What the rectification by control points that made a rectified image found, or null; owned.
  TRectificationVerdict* verdict;
};

}  // namespace VantorLib
