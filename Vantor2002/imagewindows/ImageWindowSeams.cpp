#include "imagewindows/ImageWindowSeams.h"

#include <chrono>

namespace Vantor {

namespace {

class TSteadyClock final : public IClock {
public:
  uint32_t NowMs() override {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
  }
};

class TNoInput final : public IInputProbe {
public:
  bool KeyPending() override { return false; }
  bool MousePending() override { return false; }
};

} // namespace

IClock& SystemClock() {
  static TSteadyClock clock;
  return clock;
}

IInputProbe& NoInputProbe() {
  static TNoInput probe;
  return probe;
}

} // namespace Vantor
