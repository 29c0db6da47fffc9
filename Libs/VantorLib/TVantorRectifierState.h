// The state every rectifier shares (images, principal point, background, options, scaling factors)
// and the steps of SetupGridder and Compute that do not depend on the model. TVantorRectifierSlots
// puts the state behind the interface operations.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Pixora/IRasterImage.h"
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
  // resolution, the principal point as source centre (unless the model keeps its own), an automatic
  // destination with the source's resolution, the principal point as destination centre and the
  // scaling factors as scale corrections; when that enlarges an axis more than option 1 allows, the
  // source's own size. `Grid` is any grid class over TVantorGridFrame.
  template <class Grid>
  int32_t PrepareGrid(Grid& grid, const TVantorSourceFrame& source, bool setSourceCentre) const {
    grid.SetSourceImageDims(source.width, source.height);
    grid.SetSourceImageDPI(source.dpi[0], source.dpi[1]);
    if (setSourceCentre) grid.SetSourceImageCenter(&centre);
    grid.SetDestinationImageDims(kGridAutoSize, kGridAutoSize);
    grid.SetDestinationImageDPI(source.dpi[0], source.dpi[1]);
    grid.SetDestinationImageCenter(&centre);
    grid.SetScaleCorrections(scaling[0], scaling[1]);
    if (const int32_t code = grid.Prepare(); code != Fundal::kOk) return code;
    if (!Enlarges(grid, source)) return Fundal::kOk;
    grid.SetDestinationImageDims(source.width, source.height);
    return grid.Prepare();
  }

  // -- Step of Compute ----------------------------------------------------------------------------
  // Makes and fills the destination through a prepared grid (see TVantorPixelLoop).
  int32_t Fill(const TVantorGridFrame& grid, TVantorProgressProc callback, void* user,
               Fundal::T_POINT2D* corners) const;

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
