/*
 * Reads the source's measurements for a grid, judges whether the prepared destination is too
 * large, and passes the shared state to the pixel loop.
 */
#include "VantorLib/TVantorRectifierState.h"

#include "VantorLib/TVantorGridFrame.h"
#include "VantorLib/TVantorPixelLoop.h"

#include <algorithm>

namespace VantorLib {

using namespace Fundal;

int32_t TVantorRectifierState::ReadSourceFrame(TVantorSourceFrame& frame) const {
  if (!source) return kFailed;
  uint32_t depth = 0;
  int32_t code = source->GetDimensions(&frame.width, &frame.height);
  if (code == kOk) code = source->GetBPP(&depth);
  if (code == kOk) code = source->GetHorzDPI(&frame.dpi[0]);
  if (code == kOk) code = source->GetVertDPI(&frame.dpi[1]);
  if (code != kOk) return code;
  for (uint32_t& dpi : frame.dpi) dpi = std::max(dpi, 10u);
  return kOk;
}

bool TVantorRectifierState::Enlarges(const TVantorGridFrame& grid, const TVantorSourceFrame& frame) const {
  // With a limit of 4 and a source 1000 wide, 4000 columns pass and 4001 count as enlarged. The
  // 64-bit factor keeps the products from wrapping at 32 bits.
  const auto limit = static_cast<uint64_t>(maxEnlargement);
  return grid.DestinationWidth() > limit * frame.width || grid.DestinationHeight() > limit * frame.height;
}

int32_t TVantorRectifierState::Fill(const TVantorGridFrame& grid, TVantorProgressProc callback, void* user,
                                    T_POINT2D* corners) const {
  // The job only points to the grid, which must outlive the run.
  const TVantorPixelJob job{source.get(), destination.get(), &grid, method, background, callback, user};
  return TVantorPixelLoop(job).Run(corners);
}

} // namespace VantorLib
