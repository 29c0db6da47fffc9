// The bytes a project parse reads, taken front to back: either bytes held whole in memory, or a stream
// read through one reused buffer, so that a load holds a block of the file beside the model instead of
// the whole file (and reads it at copying speed rather than page fault by page fault).
#pragma once

#include "Contara/HugePageAllocator.h"
#include "Streamel/TBlockInput.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace VantorLib {

class TPrjInput {
 public:
  explicit TPrjInput(std::span<const uint8_t> bytes) : whole_(bytes), held_(bytes) {}
  // `size` bytes of `stream` from `start`, read `blockSize` (at least 1) at a time. The stream is
  // positioned before every read, so others may move it between takes.
  TPrjInput(Streamel::IFIOIStream& stream, uint32_t start, uint32_t size, size_t blockSize)
      : stream_(std::in_place, stream, start, size, blockSize, Streamel::TShortStream::kAtTheBytes) {}

  // The bytes not taken yet.
  uint64_t Left() const { return stream_ ? stream_->Left() : held_.size(); }
  // The next n bytes in one piece, valid until the next Take or Skip; null (nothing taken) when fewer
  // are left or a read fails (then Error() tells). A stream's buffer grows to n when n exceeds a block;
  // when it cannot, Error() is kOutOfMemory.
  const uint8_t* Take(uint64_t n);
  // Passes over the next n bytes (all that are left when fewer are).
  void Skip(uint64_t n);
  // The offset from the start of a byte of the last Take.
  uint64_t OffsetOf(const uint8_t* taken) const {
    return stream_ ? stream_->OffsetOf(taken) : uint64_t(taken - whole_.data());
  }
  // kOk, or the failing answer of the stream (kFailed when it ended before its size, kOutOfMemory when
  // its buffer could not grow).
  int32_t Error() const { return stream_ ? stream_->Error() : Fundal::kOk; }

 private:
  std::span<const uint8_t> whole_;  // the bytes held in memory
  std::span<const uint8_t> held_;   // those not taken yet
  // Filled once a block: on huge pages, a fault or two instead of one per small page.
  using TAllocator = Contara::THugePageAllocator<uint8_t, Contara::kScratchHugePageBytes>;
  std::optional<Streamel::TBlockInput<TAllocator>> stream_;
};

}  // namespace VantorLib
