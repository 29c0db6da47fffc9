#include "Imaging/DecodeProgress.h"

#include <algorithm>
#include <utility>

namespace Imaging {

namespace {

thread_local TDecodeProgress* current = nullptr;

} // namespace

TDecodeProgress::TDecodeProgress(TDecodeObserver observer) : observer_(std::move(observer)), outer_(current) {
  current = this;
}

TDecodeProgress::~TDecodeProgress() { current = outer_; }

bool TDecodeProgress::Report(uint64_t done, uint64_t total) {
  if (!observer_) return true;
  try {
    return observer_(std::min(done, total), std::max<uint64_t>(total, 1));
  } catch (...) {
    return false;
  }
}

bool DecodeGoesOn(uint64_t done, uint64_t total) { return current == nullptr || current->Report(done, total); }

} // namespace Imaging
