#include "Bookal/TFBKInput.h"

#include "Streamel/IFIOIStream.h"

#include <algorithm>
#include <cstring>

namespace Bookal {

using Fundal::kOk;

int32_t TFBKInput::Start() {
  blockPos_ = blockEnd_ = 0;
  if (const int32_t code = stream_->GetSize(&size_); code != kOk) return code;
  return stream_->GetPos(&pos_);
}

int32_t TFBKInput::Read(void* bytes, uint32_t n) {
  if (n > Remaining()) return Fundal::BadData();
  uint8_t* to = static_cast<uint8_t*>(bytes);
  const uint32_t fromBlock = std::min(n, Buffered());
  if (fromBlock > 0) std::memcpy(to, block_ + blockPos_, fromBlock);
  blockPos_ += fromBlock;
  pos_ += fromBlock;
  const uint32_t rest = n - fromBlock;
  if (rest == 0) return kOk;
  // The block is empty here and the stream stands at pos_. The file shrinking under us fails a read
  // of what its size promised.
  if (rest >= kBlockSize) {
    if (stream_->Read(to + fromBlock, rest, nullptr) != kOk) return Fundal::BadData();
    pos_ += rest;
    return kOk;
  }
  const uint32_t fill = static_cast<uint32_t>(std::min<uint64_t>(kBlockSize, Remaining()));
  if (stream_->Read(block_, fill, nullptr) != kOk) return Fundal::BadData();
  std::memcpy(to + fromBlock, block_, rest);
  blockPos_ = rest;
  blockEnd_ = fill;
  pos_ += rest;
  return kOk;
}

int32_t TFBKInput::ReadBounded(uint8_t* bytes, uint32_t room, uint32_t n) {
  ORTIVEX_ASSERT(n <= room);
  return Read(bytes, n);
}

int32_t TFBKInput::Skip(uint64_t n) {
  if (n > Remaining()) return Fundal::BadData();
  if (n == 0) return kOk;
  if (n <= Buffered()) {
    blockPos_ += static_cast<uint32_t>(n);
    pos_ += static_cast<uint32_t>(n);
    return kOk;
  }
  const uint32_t target = pos_ + static_cast<uint32_t>(n);
  if (const int32_t code = stream_->SeekAbs(target); code != kOk) return code;
  blockPos_ = blockEnd_ = 0;
  pos_ = target;
  return kOk;
}

int32_t TFBKInput::Settle() {
  if (Buffered() == 0) return kOk;
  blockPos_ = blockEnd_ = 0;
  return stream_->SeekAbs(pos_);
}

} // namespace Bookal
