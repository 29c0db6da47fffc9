#include "VantorLib/TPrjInput.h"

#include "Fundal/ResultCodes.h"
#include "Streamel/IFIOIStream.h"

#include <algorithm>
#include <cstring>

namespace VantorLib {

TPrjInput::TPrjInput(Streamel::IFIOIStream& stream, uint32_t start, uint32_t size, size_t blockSize)
    : stream_(&stream),
      left_(size),
      start_(start),
      next_(start),
      blockSize_(std::max<size_t>(blockSize, 1)) {}

const uint8_t* TPrjInput::Take(uint64_t n) {
  if (n > left_ || (n > buffered_ && !Fill(size_t(n)))) return nullptr;
  const uint8_t* taken = at_;
  at_ += n;
  buffered_ -= size_t(n);
  left_ -= n;
  return taken;
}

void TPrjInput::Skip(uint64_t n) {
  n = std::min(n, left_);
  const size_t dropped = size_t(std::min<uint64_t>(n, buffered_));
  at_ += dropped;
  buffered_ -= dropped;
  next_ += n - dropped;  // only a stream has bytes beyond those at hand
  left_ -= n;
}

// Makes the next n bytes (n <= left_) lie in the buffer from at_ on, reading whole blocks.
bool TPrjInput::Fill(size_t n) {
  if (stream_ == nullptr || error_ != Fundal::kOk) return false;
  // A short stream needs no more than its own bytes.
  const size_t size = std::max(n, size_t(std::min<uint64_t>(blockSize_, left_)));
  if (buffer_.size() < size) {
    TBuffer larger(size);
    if (buffered_ != 0) std::memcpy(larger.data(), at_, buffered_);
    buffer_.swap(larger);
  } else if (buffered_ != 0) {
    std::memmove(buffer_.data(), at_, buffered_);
  }
  at_ = base_ = buffer_.data();
  origin_ = next_ - start_ - buffered_;
  const size_t wanted = size_t(std::min<uint64_t>(buffer_.size(), left_));
  if (const int32_t answer = stream_->SeekAbs(uint32_t(next_)); answer != Fundal::kOk) {
    error_ = answer;
    return false;
  }
  while (buffered_ < n) {
    uint32_t got = 0;
    const int32_t answer = stream_->Read(buffer_.data() + buffered_, uint32_t(wanted - buffered_), &got);
    if (answer != Fundal::kOk || got == 0) {
      error_ = answer != Fundal::kOk ? answer : Fundal::kFailed;
      return false;
    }
    buffered_ += got;
    next_ += got;
  }
  return true;
}

}  // namespace VantorLib
