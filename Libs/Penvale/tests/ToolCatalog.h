// Every CAD tool with what the tests that run over all tools need to know of it.
#pragma once

#include "Penvale/ICADToolImp.h"
#include "Penvale/testing/TToolBench.h"

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

namespace Penvale::testing {

struct TToolEntry {
  const char* name;
  std::function<ICADToolImp*()> make;
  std::set<int32_t> phases;  // every phase the tool may be in
  uint32_t actionSize;       // the size of its action-done record
  // Events that bring the active tool into a phase with its feedback on screen (empty: it draws
  // nothing); the owner answers 1 to feedback while they run when `feedbackOpens` is set.
  std::vector<PenvaleTesting::TEvent> toFeedback;
  bool feedbackOpens;
  // The reason of a redraw around a repaint: true for the display code, false for 4.
  bool reasonIsDisplayCode;
  // Deactivation leaves shown feedback on screen for the owner to clear.
  bool leavesFeedback;
};

const std::vector<TToolEntry>& ToolCatalog();

}  // namespace Penvale::testing
