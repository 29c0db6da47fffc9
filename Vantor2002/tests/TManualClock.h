// A clock the test moves by hand, with timers that fire only when the test says so.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "imagewindows/ImageWindowSeams.h"

namespace Vantor {

class TManualClock : public IClock {
public:
  uint32_t now = 0;
  // Pending timers by id: their delay and what they run.
  std::map<uint32_t, std::pair<uint32_t, std::function<void()>>> timers;
  uint32_t next = 0;

  uint32_t NowMs() override { return now; }
  uint32_t StartTimer(uint32_t ms, std::function<void()> fire) override {
    timers[++next] = {ms, std::move(fire)};
    return next;
  }
  void CancelTimer(uint32_t id) override { timers.erase(id); }
  // Fires every pending timer once.
  void FireAll() {
    auto pending = std::exchange(timers, {});
    for (auto& [id, timer] : pending) timer.second();
  }
};

} // namespace Vantor
