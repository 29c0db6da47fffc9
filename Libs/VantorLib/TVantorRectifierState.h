// The state every rectifier shares (images, principal point, background, options, scaling factors)
// and the steps of SetupGridder and Compute that do not depend on the model. TVantorRectifierSlots
// puts the state behind the interface operations.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Pixora/IRasterImage.h"
#include "Toolra/TMakeAllocSafe.h"
#include "VantorLib/IVantorImageRectifierBase.h"
#include "VantorLib/IVantorRectificationGrid.h"

namespace VantorLib {

class TVantorGridFrame;

// Size and resolution of the source as the grids take them.
struct TVantorSourceFrame {
  uint32_t width;
  uint32_t height;
  uint32_t dpi[2]; // at least 10
};

class TVantorRectifierState {
public:
  // -- Steps of SetupGridder ----------------------------------------------------------------------
  // The source's size, depth (only tested) and resolutions, below 10 dpi counted as 10. kFailed
  // without a source; a failing image call's answer.
  int32_t ReadSourceFrame(TVantorSourceFrame& frame) const;

  // Sets a grid whose model is already set up for the source and prepares it: source size and
  // resolution, the principal point `imageCentre` as source centre (unless the model keeps its own),
  // an automatic destination with the source's resolution, `imageCentre` as destination centre and the
  // scaling factors as scale corrections; when that enlarges an axis more than option 1 allows, the
  // source's own size. `Grid` is any grid class over TVantorGridFrame.
  template <class Grid>
  int32_t PrepareGrid(Grid& grid, const TVantorSourceFrame& source, const Fundal::T_POINT2D& imageCentre,
                      bool setSourceCentre) const {
    grid.SetSourceImageDims(source.width, source.height);
    grid.SetSourceImageDPI(source.dpi[0], source.dpi[1]);
    if (setSourceCentre) grid.SetSourceImageCenter(&imageCentre);
    grid.SetDestinationImageDims(kGridAutoSize, kGridAutoSize);
    grid.SetDestinationImageDPI(source.dpi[0], source.dpi[1]);
    grid.SetDestinationImageCenter(&imageCentre);
    grid.SetScaleCorrections(scaling[0], scaling[1]);
    if (const int32_t code = grid.Prepare(); code != Fundal::kOk) return code;
    if (!Enlarges(grid, source)) return Fundal::kOk;
    grid.SetDestinationImageDims(source.width, source.height);
    return grid.Prepare();
  }

  // A new grid of class `Grid`, its model put in by setModel(grid), prepared for the source
  // (PrepareGrid). kFailed without a source, kOutOfMemory when the grid cannot be made, a failing
  // call's answer; `grid` is null then.
  template <class Grid, class SetModel>
  int32_t MakeGrid(Fundal::TOwnedPtr<Grid>& grid, SetModel&& setModel, const Fundal::T_POINT2D& imageCentre,
                   bool setSourceCentre) const {
    grid.reset();
    TVantorSourceFrame frame;
    if (const int32_t code = ReadSourceFrame(frame); code != Fundal::kOk) return code;
    Toolra::TMakeAllocSafe allocSafe;
    grid.reset(Toolra::NewNoThrow<Grid>());
    if (grid == nullptr) return Fundal::kOutOfMemory;
    setModel(*grid);
    const int32_t code = PrepareGrid(*grid, frame, imageCentre, setSourceCentre);
    if (code != Fundal::kOk) grid.reset();
    return code;
  }

  // SetupGridder: MakeGrid, the grid handed out as `Out` without an added reference. Null out:
  // kInvalidArg; *out is null whenever the answer is not kOk.
  template <class Grid, class Out, class SetModel>
  int32_t SetupGrid(Out** out, SetModel&& setModel, const Fundal::T_POINT2D& imageCentre,
                    bool setSourceCentre) const {
    if (out == nullptr) return Fundal::kInvalidArg;
    *out = nullptr;
    Fundal::TOwnedPtr<Grid> grid;
    if (const int32_t code = MakeGrid(grid, setModel, imageCentre, setSourceCentre); code != Fundal::kOk) return code;
    *out = grid.release();
    return Fundal::kOk;
  }

  // -- Step of Compute ----------------------------------------------------------------------------
  // Makes and fills the destination through a prepared grid (see TVantorPixelLoop).
  int32_t Fill(const TVantorGridFrame& grid, TVantorProgressProc callback, void* user,
               Fundal::T_POINT2D* corners) const;

  // The run after any scaling step: kFailed without source or destination, then MakeGrid and Fill.
  template <class Grid, class SetModel>
  int32_t Run(SetModel&& setModel, const Fundal::T_POINT2D& imageCentre, bool setSourceCentre,
              TVantorProgressProc callback, void* user, Fundal::T_POINT2D* corners) const {
    if (!source || !destination) return Fundal::kFailed;
    Fundal::TOwnedPtr<Grid> grid;
    if (const int32_t code = MakeGrid(grid, setModel, imageCentre, setSourceCentre); code != Fundal::kOk) return code;
    return Fill(*grid, callback, user, corners);
  }

  Fundal::TRefPtr<Pixora::IRasterImage> source;
  Fundal::TRefPtr<Pixora::IRasterImage> destination;
  Fundal::T_POINT2D centre = {-1, -1};
  uint32_t background = 0xFFFFFF;
  int32_t method = 0;
  int32_t maxEnlargement = 4;
  double scaling[2] = {1.0, 1.0};

private:
  bool Enlarges(const TVantorGridFrame& grid, const TVantorSourceFrame& source) const;
};

} // namespace VantorLib
