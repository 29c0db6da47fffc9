#include "VantorLib/VantorSearchProgress.h"

#include <algorithm>
#include <cmath>

namespace VantorLib {

void TSearchProgress::Phase(double from, double to, uint32_t steps) {
  from_ = from, to_ = to, steps_ = std::max<uint32_t>(steps, 1), done_ = 0;
  Report(from);
}

void TSearchProgress::Step() {
  done_ = std::min(done_ + 1, steps_);
  Report(from_ + (to_ - from_) * done_ / steps_);
}

void TSearchProgress::Poll() { Report(0.0); }

void TSearchProgress::Report(double share) {
  if (proc_ == nullptr) return;
  const auto percent = static_cast<uint32_t>(std::clamp(std::floor(share * 100.0), 0.0, 100.0));
  percent_ = std::max(percent_, percent);
  if (proc_(0, percent_, user_) == 0) throw TSearchStopped{};
}

} // namespace VantorLib
