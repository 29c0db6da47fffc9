// The mosaicking component: joins up to 64 rectified images into one raster. Images are placed by
// homologous points (control points of the same name, without regard to case, on two images); each
// is linked to the first image through pairs with at least three such points; each output pixel
// comes from the topmost image covering it, blended with the next lower one in a band along the upper
// image's border. A data object: adding and removing images mark it modified.
#pragma once

#include "Fundal/FundalTypes.h"
#include "Fundal/IStdDataInterface.h"
#include "VantorLib/IVantorImageRectifierBase.h"

#include <cstdint>

namespace Pixora {
class IRasterImage;
}
namespace Pictal {
class IGfxRotoTrans;
}

namespace VantorLib {

class IVantorCmpImage;

// One source image (size-prefixed: size at least sizeof).
struct VantorMosaicatorSrcImage {
  uint32_t size;
  IVantorCmpImage* image;        // must be a rectified image when the mosaic is computed
  Pixora::IRasterImage* raster;  // its pixels
  Fundal::T_POINT2D corners[4];  // outline of the valid area, pixels with rows from the bottom
  uint32_t flags;                // kMosaicCornersGiven, else the whole raster is used
};

inline constexpr uint32_t kMosaicCornersGiven = 1;

// Options (GetOption / SetOption).
inline constexpr uint32_t kMosaicOptionMethod = 0;       // 0 nearest, 1 bilinear, 2 bicubic; 3 as 0
inline constexpr uint32_t kMosaicOptionDepth = 1;        // bits per pixel of the result (24)
inline constexpr uint32_t kMosaicOptionBand = 2;         // blending band in pixels (32); 0 is ignored
inline constexpr uint32_t kMosaicOptionCut = 3;          // bits 0-15 pixels cut from each border; with
inline constexpr uint32_t kMosaicCutPercent = 1u << 28;  //   this bit, a percentage of the mean diagonal
inline constexpr uint32_t kMosaicOptionPlacement = 4;    // kMosaicKeep... bits (2)
inline constexpr uint32_t kMosaicOptionTransparent = 5;  // colour, red in the low byte; kMosaicNoColour
inline constexpr int32_t kMosaicKeepRotations = 1;
inline constexpr int32_t kMosaicKeepScalings = 2;
inline constexpr int32_t kMosaicTwoScales = 4;
inline constexpr uint32_t kMosaicNoColour = 0xFF000000;

// Fail reasons (GetComputeFailReason).
inline constexpr uint32_t kMosaicSucceeded = 0;
inline constexpr uint32_t kMosaicNotComputed = 1;
inline constexpr uint32_t kMosaicNoDestination = 2;
inline constexpr uint32_t kMosaicOutOfMemory = 3;
inline constexpr uint32_t kMosaicCancelled = 4;
inline constexpr uint32_t kMosaicUnlinkable = 5;
inline constexpr uint32_t kMosaicTooLarge = 6;
inline constexpr uint32_t kMosaicNotRectified = 7;
// Some image could be linked only through pairs whose common points do not fix their map: nearly on
// one line, crowded into part of the image, or fitting a map that folds or collapses (VantorLayoutJudge.h).
inline constexpr uint32_t kMosaicLinkOnOneLine = 8;
inline constexpr uint32_t kMosaicOtherFailure = 9999;

// Progress: (phase, value, user), non-zero to go on. Phases: 0 start, 1 points read, 2 each row
// with the share of rows done in percent.
using TVantorMosaicProgressProc = TVantorProgressProc;

class IVantorMosaicator : public virtual Fundal::IStdDataInterface {
 public:
  // -- Options ----------------------------------------------------------------------------
  // Options 0 to 5; any other sets *value to 0 and answers kInvalidArg. Null: kInvalidArg.
  virtual int32_t GetOption(uint32_t option, int32_t* value) = 0;
  // Options 0 to 5 store the value unchecked (option 2 keeps its value when given 0); any other
  // kInvalidArg.
  virtual int32_t SetOption(uint32_t option, int32_t value) = 0;

  // -- Source images ----------------------------------------------------------------------
  // Releases every slot's two references, removes the slots, restarts identifiers at 1.
  virtual int32_t Clear() = 0;
  // 64.
  virtual int32_t GetMaxSrcImages(uint32_t* n) = 0;
  virtual int32_t GetNumSrcImages(uint32_t* n) = 0;
  // Bad index: kInvalidArg.
  virtual int32_t GetSrcImageIDAt(uint32_t index, uint32_t* id) = 0;
  // *index is set to 0xFFFFFFFF first; an unknown identifier answers kInvalidArg.
  virtual int32_t GetSrcImageIndex(uint32_t id, uint32_t* index) = 0;
  // Null or short record, null image or raster: kInvalidArg; 64 held: kFailed; kOutOfMemory.
  // Copies the record, adds a reference to the image and the raster, gives the next identifier
  // (written to *id when given).
  virtual int32_t AddSrcImage(const VantorMosaicatorSrcImage* record, uint32_t* id) = 0;
  // Absent: kInvalidArg. Releases the slot's references; deleting the newest identifier hands it out
  // again; later slots move up.
  virtual int32_t DelSrcImage(uint32_t id) = 0;
  virtual int32_t DelSrcImageAt(uint32_t index) = 0;
  // Bad identifier or index, null or short record: kInvalidArg. Clears the record after its size word
  // and copies the slot's; each interface in the copy gets a reference the caller releases.
  virtual int32_t GetSrcImage(uint32_t id, VantorMosaicatorSrcImage* record) = 0;
  virtual int32_t GetSrcImageAt(uint32_t index, VantorMosaicatorSrcImage* record) = 0;

  // -- Computation ------------------------------------------------------------------------
  // Not supported: kNotImplemented, nothing changes.
  virtual int32_t ComputeByGeoRef(Pixora::IRasterImage* destination, TVantorMosaicProgressProc progress,
                                  void* user, Pictal::IGfxRotoTrans** transform) = 0;
  // Builds the mosaic into `destination`: kOk; kNo when the callback cancels; kFailed (see the fail
  // reason); kInvalidArg for a null destination; kOutOfMemory. After a failure the destination may
  // hold a partly built image. The mosaic's pixel (c, r) is image 0's (c - ox, r - oy), ox and oy the
  // whole pixels by which the images reach before image 0's first column and row; it holds every pixel
  // whose centre lies within the box of the images' rasters, so each pixel of each image is read and
  // one image alone comes out whole.
  virtual int32_t ComputeByPoints(Pixora::IRasterImage* destination, TVantorMosaicProgressProc progress,
                                  void* user) = 0;
  // The fail reason of the last ComputeByPoints (kMosaic... above). Null: kInvalidArg.
  virtual int32_t GetComputeFailReason(uint32_t* reason) = 0;
};

}  // namespace VantorLib
