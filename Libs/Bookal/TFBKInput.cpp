#include "Bookal/TFBKInput.h"

#include "Streamel/IFIOIStream.h"

namespace Bookal {

using Fundal::kOk;

int32_t TFBKInput::Start() {
  input_.Restart(0, 0);
  uint32_t pos = 0;
  if (const int32_t code = stream_->GetSize(&size_); code != kOk) return code;
  if (const int32_t code = stream_->GetPos(&pos); code != kOk) return code;
  input_.Restart(pos, pos < size_ ? size_ - pos : 0);
  return input_.Reserve();
}

int32_t TFBKInput::Read(void* bytes, uint32_t n) {
  const int32_t code = input_.Read(bytes, n);
  // The file shrinking under us fails a read of what its size promised: bad data too.
  if (code == kOk || code == Fundal::kOutOfMemory || input_.Error() == kOk) return code;
  return Fundal::BadData();
}

int32_t TFBKInput::ReadBounded(uint8_t* bytes, uint32_t room, uint32_t n) {
  ORTIVEX_ASSERT(n <= room);
  return Read(bytes, n);
}

int32_t TFBKInput::Skip(uint64_t n) {
  if (n > Remaining()) return Fundal::BadData();
  // A skip past the bytes read ahead moves the stream at once, so that its failure answers here.
  const bool pastBuffer = n > input_.Buffered();
  input_.Skip(n);
  return pastBuffer ? input_.Settle() : kOk;
}

int32_t TFBKInput::Settle() { return input_.Settle(); }

} // namespace Bookal
