// The allocation guard of the engine's per-record allocations. A walk over the drawing holds one
// Toolra::TMakeAllocSafe for all its records; an allocation inside it finds the handler cleared already
// and does not clear and restore it again (two atomic exchanges per entity object otherwise, a tenth
// of a hit-test walk).
#pragma once

#include "Toolra/TMakeAllocSafe.h"

#include <new>
#include <optional>

namespace Planora {

class TCADAllocGuard {
public:
  TCADAllocGuard() {
    if (std::get_new_handler() != nullptr) guard_.emplace();
  }

private:
  std::optional<Toolra::TMakeAllocSafe> guard_;
};

} // namespace Planora
