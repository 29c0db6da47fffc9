/*
 * Each seek or read is counted first, then answers the chosen code or reaches the file stream,
 * reads capped by a nonzero slice.
 */
#include "Streamel/testing/TFailingIStream.h"

#include <algorithm>

namespace Streamel::Testing {

int32_t TFailingIStream::SeekAbs(uint32_t pos) {
  return Fails(seeks, failSeek) ? code : IFIOIStreamImp::SeekAbs(pos);
}

int32_t TFailingIStream::Read(void* buf, uint32_t n, uint32_t* count) {
  if (Fails(reads, failRead)) return code;
  return IFIOIStreamImp::Read(buf, slice != 0 ? std::min(n, slice) : n, count);
}

} // namespace Streamel::Testing
