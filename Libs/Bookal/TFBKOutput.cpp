/*
 * Collects pieces in one buffer and passes them to the replacing file when the next piece would
 * not fit, with the rest following at Commit. Open must succeed first. failed_ is never cleared,
 * so one failure makes every later Append and Commit fail.
 */
#include "Bookal/TFBKOutput.h"

#include "Toolra/TMakeAllocSafe.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

namespace Bookal {

using Fundal::kFailed;
using Fundal::kOk;

TFBKOutput::TFBKOutput() = default;

TFBKOutput::~TFBKOutput() = default;

int32_t TFBKOutput::Open(const char* targetName) {
  {
    Toolra::TMakeAllocSafe allocSafe;
    buffer_.reset(Toolra::NewArrayNoThrow<uint8_t>(kLargestPiece));
  }
  if (!buffer_) return Fundal::kOutOfMemory;
  return file_.Open(targetName) ? kOk : kFailed;
}

bool TFBKOutput::Flush() {
  if (used_ == 0) return true;
  if (!file_.Write(std::string_view(reinterpret_cast<const char*>(buffer_.get()), used_))) failed_ = true;
  flushed_ += used_;
  used_ = 0;
  return !failed_;
}

uint8_t* TFBKOutput::Append(uint32_t n) {
  ORTIVEX_ASSERT(n <= kLargestPiece);
  // Size() is 64-bit, so the sum cannot wrap before it is compared with the limit.
  if (failed_ || !buffer_ || Size() + n > std::numeric_limits<uint32_t>::max()) {
    failed_ = true;
    return nullptr;
  }
  // A piece is never split: with 65,000 bytes used, a request for 1,000 exceeds 65,536, so the
  // buffer is flushed and the piece starts at 0.
  if (used_ + n > kLargestPiece && !Flush()) return nullptr;
  uint8_t* piece = buffer_.get() + used_;
  // The buffer is reused after a flush, so old bytes must be cleared.
  std::memset(piece, 0, n);
  used_ += n;
  return piece;
}

int32_t TFBKOutput::AppendZeros(uint64_t n) {
  while (n > 0) {
    const uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(n, kLargestPiece));
    if (Append(piece) == nullptr) return kFailed;
    n -= piece;
  }
  return kOk;
}

int32_t TFBKOutput::Commit() {
  if (failed_ || !buffer_ || !Flush()) return kFailed;
  return file_.Commit() ? kOk : kFailed;
}

} // namespace Bookal
