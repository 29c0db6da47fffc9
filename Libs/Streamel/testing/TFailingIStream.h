// A file input stream that fails on purpose, for the tests of readers over streams: its seeks or its
// reads fail from a chosen call on, with a chosen code, and its reads may give a few bytes at a time.
#pragma once

#include "Fundal/ResultCodes.h"
#include "Streamel/IFIOIStreamImp.h"

#include <cstdint>

namespace Streamel::Testing {

class TFailingIStream : public IFIOIStreamImp {
public:
  int32_t SeekAbs(uint32_t pos) override;
  // At most `slice` bytes a call when it is not 0, as a pipe or a network file gives them.
  int32_t Read(void* buf, uint32_t n, uint32_t* count) override;

  // The n-th call and every later one fail (0: none), answering `code`: not kFailed, so that a reader's
  // own kFailed does not pass for it.
  uint32_t failSeek = 0, failRead = 0;
  uint32_t slice = 0;
  int32_t code = Fundal::kNotImplemented;
  // The calls made so far.
  uint32_t seeks = 0, reads = 0;

private:
  static bool Fails(uint32_t& calls, uint32_t from) { return ++calls >= from && from != 0; }
};

} // namespace Streamel::Testing
