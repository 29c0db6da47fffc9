// The orientation search's progress as its caller's callback sees it: a share of the whole search
// that only grows, made of phases (the grid's cycles, the polish's runs) whose steps each move it on.
// The search has no place to stop halfway that leaves an answer, so a callback that answers 0 throws
// TSearchStopped, which the search's entry catches and answers as stopped.
#pragma once

#include <cstdint>

#include "VantorLib/VantorProgress.h"

namespace VantorLib {

struct TSearchStopped {};

class TSearchProgress {
public:
  // Without a callback every step does nothing.
  TSearchProgress(TVantorProgressProc proc, void* user) : proc_(proc), user_(user) {}

  // The next `steps` steps move the share from `from` to `to` (fractions of the whole search); a step
  // past them stays at `to`.
  void Phase(double from, double to, uint32_t steps);
  // One step of the phase, reported. Throws TSearchStopped when the callback answers 0.
  void Step();
  // The share as it is, reported again, so that a long step still lets its caller stop it.
  void Poll();
  // The whole search done, reported.
  void Done() { Report(1.0); }

private:
  void Report(double share);

  TVantorProgressProc proc_;
  void* user_;
  double from_ = 0.0, to_ = 0.0;
  uint32_t steps_ = 1, done_ = 0;
  uint32_t percent_ = 0;
};

} // namespace VantorLib
