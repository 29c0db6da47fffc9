// What every rectifier offers: a source photograph and a destination raster image, the parameters of
// the resampling, the mapping grid of a run and the run itself. Compute fills the destination by
// mapping each destination pixel back into the source through the grid.
//
// Rows: the grids count rows from the bottom; Compute reads the source at (sx, H - sy - 1) and writes
// destination row DH - dy - 1. A destination pixel takes the sample at its corner (dx, dy).
// Images are held by counted reference: setters AddRef the new image and Release the old one.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"
#include "Fundal/IStdDataInterface.h"
#include "VantorLib/VantorProgress.h"

namespace Pixora {
class IRasterImage;
}

namespace VantorLib {

class IVantorRectificationGrid;

// Options of a rectifier (GetOption / SetOption).
inline constexpr uint32_t kRectifierOptionMethod = 0;       // 0 nearest, 1 2 x 2, 2 4 x 4; others as 0
inline constexpr uint32_t kRectifierOptionMaxEnlargement = 1; // above 0; 4 by default

// The accessors every rectifier has, in their slot order behind those `Head` declares first (none,
// or the model's record). Rectifier interfaces are made of it, their head and their own operations.
template <class Head>
class TVantorRectifierAccessors : public Head {
public:
  // -- Images -----------------------------------------------------------------------------------
  // A further reference to the held image (null when none) is handed out. Null out: kInvalidArg.
  virtual int32_t GetSourceImage(Pixora::IRasterImage** image) = 0;
  // Null is allowed. kOk.
  virtual int32_t SetSourceImage(Pixora::IRasterImage* image) = 0;
  virtual int32_t GetDestinationImage(Pixora::IRasterImage** image) = 0;
  virtual int32_t SetDestinationImage(Pixora::IRasterImage* image) = 0;

  // -- Parameters -------------------------------------------------------------------------------
  // The principal point in source pixels (rows from the bottom); (-1, -1) until set, never checked.
  // Null: kInvalidArg.
  virtual int32_t GetImageCenter(Fundal::T_POINT2D* centre) = 0;
  virtual int32_t SetImageCenter(const Fundal::T_POINT2D* centre) = 0;
  // Colour value of destination pixels whose source position falls outside the photograph; 0xFFFFFF
  // by default. Null: kInvalidArg.
  virtual int32_t GetStdBkColor(uint32_t* colour) = 0;
  virtual int32_t SetStdBkColor(uint32_t colour) = 0;
  // Options 0 and 1; any other index writes 0 and answers kInvalidArg. Null: kInvalidArg.
  virtual int32_t GetOption(uint32_t index, int32_t* value) = 0;
  // Option 0 takes any value; option 1 refuses values <= 0; other indices: kInvalidArg.
  virtual int32_t SetOption(uint32_t index, int32_t value) = 0;
  // Ratios between the axes of the result (1.0, 1.0 by default). The getter delivers the non-null
  // outs; both null: kInvalidArg.
  virtual int32_t GetScalingFactors(double* x, double* y) = 0;
  virtual int32_t SetScalingFactors(double x, double y) = 0;
};

class IVantorImageRectifierHead : public virtual Fundal::IStdDataInterface {};

class IVantorImageRectifierBase : public TVantorRectifierAccessors<IVantorImageRectifierHead> {
public:
  // -- Grid and run -----------------------------------------------------------------------------
  // A new prepared grid for the source: source size and resolution (below 10 dpi counts as 10), the
  // model, an automatic destination size with the scaling factors as scale corrections; when that
  // would enlarge either axis more than option 1 times, the source's own size instead. The grid is
  // handed out without an added reference: the caller frees it through the base object model. Null
  // out: kInvalidArg; no source or a Prepare that fails: kFailed; the grid cannot be made:
  // kOutOfMemory; a failing image call: its answer. *grid is null whenever the answer is not kOk.
  virtual int32_t SetupGridder(IVantorRectificationGrid** grid) = 0;
  // Makes the destination (the grid's size; the source's depth above 8 bits, else 16 bits; the source's
  // resolution) and fills it. `corners` (four points, may be null) is cleared first and receives the
  // source corners (0, 0), (W - 1, 0), (W - 1, H - 1), (0, H - 1) in destination pixels when the run
  // completes. The callback (may be null) is called with 0 first, then whenever the share of columns
  // done has grown by more than one point; a cancel answers kNo and keeps the columns written.
  // kFailed without source, destination or usable model; the failing answer of an image call.
  virtual int32_t Compute(TVantorProgressProc callback, void* user, Fundal::T_POINT2D* corners) = 0;
};

} // namespace VantorLib
