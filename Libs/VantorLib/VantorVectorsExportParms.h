// The parameters of a vector export (IVantorVectors::ExportToFile), read by the DXF/DWG and Arc+
// exporters. Four-character codes are u32 values whose bytes, lowest first, spell the code.
#pragma once

#include <cstdint>
#include <vector>

#include "Fundal/FundalTypes.h"
#include "VantorLib/VantorVectorTypes.h"

class TTTFontList;  // the main program's TrueType font catalogue

namespace Pictal {
class IGfxRotoTrans;
class IGfxRotoTrans3D;
}
namespace Stripel {
class IHatchRegistry;
}

namespace VantorLib {

// Why an export left a vector out of its file (the rest of the file is written).
enum VantorLeftOutReason : uint32_t {
  kLeftOutNoEntity = 1,     // DXF/DWG: kind 1, which has no drawing entity
  kLeftOutMissingPoints,    // fewer vertices than its kind is drawn from
  kLeftOutNotFinite,        // a coordinate, or the radius they give, that is not a finite number
  kLeftOutNoArc,            // a three-point arc whose points coincide or lie on one line: no circle
  kLeftOutNoDirection,      // DXF/DWG: a construction line whose two points coincide
  kLeftOutUnknownPattern,   // DXF/DWG: a hatch of a pattern the registry does not know
  kLeftOutTooManyVertices,  // Arc+: a polygon-like vector of kArcPlusMaxVertices vertices or more
  kLeftOutHatchValues,      // DXF/DWG: a hatch whose pattern scale or angle cannot be drawn
};

// Arc+ takes polygons of fewer vertices than this.
inline constexpr uint32_t kArcPlusMaxVertices = 2000;

// One vector an export left out, as the user finds it in the drawing.
struct VantorLeftOutVector {
  VantorVectorKind kind;
  uint32_t layer;           // index into the collection's layer table
  Fundal::T_POINT3D first;  // its first vertex in world coordinates as stored; 0, 0, 0 without one
  uint32_t reason;          // VantorLeftOutReason
};

// The report of an export as it takes in the vectors: `done` of `total` taken in (whenever the whole
// percentage grows, and at least every kExportProgressEvery vectors), then once more with done ==
// total before the file is written; the writing itself reports nothing. An answer of 0 stops the
// export: it answers kNo and writes nothing, so a file of that name keeps what it held.
using VantorExportProgress = int32_t (*)(uint32_t done, uint32_t total, void* user);
inline constexpr uint32_t kExportProgressEvery = 1000;

// Size-prefixed: size at least sizeof.
struct VantorVectorsExportParms {
  uint32_t size;
  uint32_t format;   // kExportArcPlus, kExportDXF, kExportDWG or kExportFBK
  uint32_t version;  // DXF/DWG release: "R14_" or "R2K_"
  char fileName[260];
  TTTFontList* fonts;  // needed when a vector carries font settings
  double pageScaleX;
  double pageScaleY;                   // multiplies text heights
  Pictal::IGfxRotoTrans3D* transform;  // applied to every exported point; null for none
  Stripel::IHatchRegistry* hatches;
  // When not null, an export empties it and lists there, in drawing order, the vectors its format
  // cannot hold and that it left out of the file; the caller tells the user, so that nothing is lost
  // unseen. After a failed export it lists those met before the failure.
  std::vector<VantorLeftOutVector>* leftOut;
  VantorExportProgress progress;  // null: no report
  void* progressUser;             // handed to `progress`
  // The image's georeference (image pixels to world), null for none. DXF and DWG: a circle or arc drawn
  // on the image is written as the figure it is in the world (ImageArcInWorld.h): an ellipse, or its
  // arc, where the map is no similarity, and under a bilinear map a polyline along it; Arc+, which has no
  // ellipse, takes that polyline. Not used with `transform`.
  Pictal::IGfxRotoTrans* georeference;
};

constexpr uint32_t FourCharCode(const char (&code)[5]) {
  return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
         uint32_t(uint8_t(code[3])) << 24;
}

inline constexpr uint32_t kExportArcPlus = FourCharCode("ARC+");
inline constexpr uint32_t kExportDXF = FourCharCode("_DXF");
inline constexpr uint32_t kExportDWG = FourCharCode("_DWG");
inline constexpr uint32_t kExportFBK = FourCharCode("_FBK");
static_assert(kExportArcPlus == 0x2B435241 && kExportDXF == 0x4658445F && kExportDWG == 0x4757445F &&
              kExportFBK == 0x4B42465F);

}  // namespace VantorLib
