// The command table of the rectified-image window: which ids it enables and ticks at idle time, the
// tools it gives up when they can no longer be used, and the project-window services its commands
// reach. The rules are data (one row per id), filled from a state read once per idle refresh, so the
// table can be checked apart from a window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "dialogs/RectificationFigure.h"

namespace Pixora {
class IRasterImage;
}
namespace VantorLib {
class IVantorImage;
}

namespace Vantor {

class TDKGUICmdSet;

// What an image may hold; a command that adds one more is enabled while the count is below.
inline constexpr uint32_t kMaxControlPoints = 16000;
inline constexpr uint32_t kMaxKnownMeasures = 2000;
inline constexpr uint32_t kMaxComputedMeasures = 5000;
inline constexpr uint32_t kMaxVectors = 5000000;

// Everything the enable and tick rules read, taken once per refresh.
struct TRctfdCmdState {
  uint32_t selected = 0;
  bool zoomInPossible = false;
  bool zoomOutPossible = false;
  bool scrollable = false;
  bool viewHistory = false;
  bool magnifierShown = false;
  bool rasterHidden = false;
  bool drawingHidden = false;
  bool snapOn = false;
  uint32_t snapModes = 0; // bit n: the switch of command 811 + n is on
  uint32_t controlPoints = 0;
  uint32_t knownMeasures = 0;
  uint32_t computedMeasures = 0;
  uint32_t vectors = 0;
  bool textStyle = false; // the current block carries a text style
  uint32_t textFlags = 0; // its flag word (bold, italic, underline, alignment)
  // Whether the tool of that name is active or suspended under a zoom or pan tool.
  std::function<bool(const char* tool)> toolOn;
};

// Adds the ids the state enables to `enabled` and the ids it ticks to `checked`.
void FillRctfdCmdSets(const TRctfdCmdState& state, TDKGUICmdSet& enabled, TDKGUICmdSet& checked);
// Whether FillRctfdCmdSets enables `id` only while something is selected.
bool RctfdCmdNeedsSelection(uint16_t id);
// Whether the active tool `active` (null: none) can no longer be used in `state`, so that "_select"
// takes its place.
bool RctfdToolMustGo(const TRctfdCmdState& state, const char* active);

// The project window as the rectified-image window's commands reach it: its commands and its image
// services for the window's image (source and computed identifiers).
class IRctfdProjectWindow {
public:
  virtual ~IRctfdProjectWindow() = default;
  // Runs a project-window command; its answer.
  virtual bool ExecuteCmd(uint16_t cmdId) = 0;
  virtual void ExportVectors(int64_t srcId, int64_t cmpId) = 0;
  virtual void Print(int64_t srcId, int64_t cmpId) = 0;
  virtual void SaveSelImg(bool copy, int64_t srcId, int64_t cmpId) = 0;
  virtual void AcquireImage() = 0;
  virtual void SelectScanSource() = 0;
  virtual void ShowImageInfo(VantorLib::IVantorImage* image, Pixora::IRasterImage* raster, int64_t srcId) = 0;
  // What the control points the image was rectified by fixed of it, or why that no longer holds, in the
  // language in force; empty where the image keeps no such verdict (another kind of rectification).
  virtual TRectificationFigure RectificationFigure(int64_t srcId, int64_t cmpId) = 0;
};

// The program's project window (the process-wide one) behind that face; no window: nothing happens
// and commands answer false.
IRctfdProjectWindow& AppRctfdProjectWindow();

} // namespace Vantor
