// The bytes a project parse reads, taken front to back: either bytes held whole in memory, or a stream
// read through one reused buffer, so that a load holds a block of the file beside the model instead of
// the whole file (and reads it at copying speed rather than page fault by page fault).
#pragma once

#include "Contara/HugePageAllocator.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Streamel {
class IFIOIStream;
}

namespace VantorLib {

class TPrjInput {
 public:
  explicit TPrjInput(std::span<const uint8_t> bytes)
      : at_(bytes.data()), left_(bytes.size()), buffered_(bytes.size()), base_(bytes.data()) {}
  // `size` bytes of `stream` from `start`, read `blockSize` (at least 1) at a time. The stream is
  // positioned before every read, so others may move it between takes.
  TPrjInput(Streamel::IFIOIStream& stream, uint32_t start, uint32_t size, size_t blockSize);

  // The bytes not taken yet.
  uint64_t Left() const { return left_; }
  // The next n bytes in one piece, valid until the next Take or Skip; null (nothing taken) when fewer
  // are left or a read fails (then Error() tells). A stream's buffer grows to n when n exceeds a block.
  // Throws std::bad_alloc when the buffer cannot grow.
  const uint8_t* Take(uint64_t n);
  // Passes over the next n bytes (all that are left when fewer are).
  void Skip(uint64_t n);
  // The offset from the start of a byte of the last Take.
  uint64_t OffsetOf(const uint8_t* taken) const { return origin_ + uint64_t(taken - base_); }
  // kOk, or the failing answer of the stream (kFailed when it ended before its size).
  int32_t Error() const { return error_; }

 private:
  bool Fill(size_t n);

  Streamel::IFIOIStream* stream_ = nullptr;
  const uint8_t* at_ = nullptr;    // the next byte
  uint64_t left_ = 0;              // bytes not taken
  size_t buffered_ = 0;            // bytes at hand from at_ on (all that are left of a span)
  const uint8_t* base_ = nullptr;  // the byte at offset `origin_`
  uint64_t origin_ = 0;
  uint64_t start_ = 0;  // the stream position of offset 0
  uint64_t next_ = 0;   // the stream position of the next read
  size_t blockSize_ = 1;
  // Filled once a block: on huge pages, a fault or two instead of one per small page.
  using TBuffer = std::vector<uint8_t, Contara::THugePageAllocator<uint8_t, Contara::kScratchHugePageBytes>>;
  TBuffer buffer_;
  int32_t error_ = 0;
};

}  // namespace VantorLib
