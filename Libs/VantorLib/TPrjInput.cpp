#include "VantorLib/TPrjInput.h"

#include <algorithm>

namespace VantorLib {

const uint8_t* TPrjInput::Take(uint64_t n) {
  if (stream_) return stream_->Take(n);
  if (n > held_.size()) return nullptr;
  const uint8_t* taken = held_.data();
  held_ = held_.subspan(size_t(n));
  return taken;
}

void TPrjInput::Skip(uint64_t n) {
  if (stream_) return stream_->Skip(n);
  held_ = held_.subspan(size_t(std::min<uint64_t>(n, held_.size())));
}

}  // namespace VantorLib
