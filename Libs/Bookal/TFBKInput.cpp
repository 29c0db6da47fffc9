#include "Bookal/TFBKInput.h"

#include "Streamel/IFIOIStream.h"

namespace Bookal {

using Fundal::kOk;

int32_t TFBKInput::Start() {
  if (const int32_t code = stream_->GetSize(&size_); code != kOk) return code;
  return stream_->GetPos(&pos_);
}

int32_t TFBKInput::Read(void* bytes, uint32_t n) {
  if (n > Remaining()) return Fundal::BadData();
  if (n == 0) return kOk;
  if (stream_->Read(bytes, n, nullptr) != kOk) return Fundal::BadData(); // the file shrank under us
  pos_ += n;
  return kOk;
}

int32_t TFBKInput::ReadBounded(uint8_t* bytes, uint32_t room, uint32_t n) {
  ORTIVEX_ASSERT(n <= room);
  return Read(bytes, n);
}

int32_t TFBKInput::Skip(uint64_t n) {
  if (n > Remaining()) return Fundal::BadData();
  if (n == 0) return kOk;
  const uint32_t target = pos_ + static_cast<uint32_t>(n);
  if (const int32_t code = stream_->SeekAbs(target); code != kOk) return code;
  pos_ = target;
  return kOk;
}

} // namespace Bookal
