/*
 * Keeps a stack of progress scopes for each thread: making one puts it on top as `current`, and
 * its destructor restores the one it covered, so scopes must end in reverse order. Decoder reports
 * enter at DecodeGoesOn and reach the top scope; a TDecodeParts there turns them into shares and
 * passes their sum outwards.
 */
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

namespace {

// A part's share in whole units of this many.
constexpr uint64_t kUnit = uint64_t{1} << 20;

} // namespace

// outer_ is taken before own_ is built, as own_ then becomes `current` itself and the sum would
// come back here.
TDecodeParts::TDecodeParts(uint32_t parts, uint32_t decodePart)
    : outer_(current),
      shares_(std::max<uint32_t>(parts, 1), 0),
      own_([this, decodePart](uint64_t done, uint64_t total) { return Report(decodePart, done, total); }) {}

bool TDecodeParts::Report(uint32_t part, uint64_t done, uint64_t total) {
  if (part < shares_.size()) {
    const auto share = static_cast<uint64_t>(static_cast<long double>(std::min(done, total)) / std::max<uint64_t>(total, 1) * kUnit);
    shares_[part] = std::max(shares_[part], share);
  }
  uint64_t sum = 0;
  for (const uint64_t share : shares_) sum += share;
  return outer_ == nullptr || outer_->Report(sum, shares_.size() * kUnit);
}

bool DecodeGoesOn(uint64_t done, uint64_t total) { return current == nullptr || current->Report(done, total); }

} // namespace Imaging
