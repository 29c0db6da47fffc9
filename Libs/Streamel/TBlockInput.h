// `size` bytes of a stream from `start`, taken front to back through one reused buffer read a block at a
// time: a reader of thousands of small records makes a system call a block instead of one a record.
// Every take is checked against the bytes that remain before it touches the stream. The stream is
// positioned before every read, so others may move it between takes; its own position is left wherever
// the last read ended until Settle. Nothing throws: a failing stream or allocation is kept as Error().
// `Allocator` gives the buffer (a loader of large blocks may want huge pages).
#pragma once

#include "Fundal/ResultCodes.h"
#include "Streamel/IFIOIStream.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

namespace Streamel {

// Where a stream that ends before the size given fails (kFailed): at the block that reaches past its
// end, as a file that shrank under its reader (kAtTheBlock); or only at a take of bytes it lacks, the
// bytes read ahead being what it has (kAtTheBytes).
enum class TShortStream { kAtTheBlock, kAtTheBytes };

template <class Allocator = std::allocator<uint8_t>>
class TBlockInput {
public:
  // Reads `blockSize` (at least 1) bytes at a time; allocates nothing yet.
  TBlockInput(IFIOIStream& stream, uint32_t start, uint32_t size, size_t blockSize, TShortStream shortStream)
      : stream_(&stream), blockSize_(std::max<size_t>(blockSize, 1)), shortStream_(shortStream) {
    Restart(start, size);
  }

  // Starts again at `start` with `size` bytes to take: drops what is at hand and a failure, keeps the
  // buffer.
  void Restart(uint32_t start, uint32_t size) {
    at_ = base_ = buffer_.empty() ? kNoBytes : buffer_.data();  // a take of 0 bytes is never null
    left_ = size;
    buffered_ = 0;
    origin_ = 0;
    start_ = next_ = start;
    end_ = uint64_t{start} + size;
    error_ = Fundal::kOk;
  }
  // Makes the buffer a block long now, so that no later Read allocates: kOk, or kOutOfMemory (kept as
  // Error()).
  int32_t Reserve() { return Grow(blockSize_) ? Fundal::kOk : error_; }

  // The bytes not taken yet.
  uint64_t Left() const { return left_; }
  // The stream position of the next byte to take.
  uint64_t Pos() const { return next_ - buffered_; }
  // The bytes read ahead and not taken yet.
  size_t Buffered() const { return buffered_; }
  // kOk; the failing answer of the stream (kFailed when it ended before the size given), or
  // kOutOfMemory when the buffer could not grow. A failure stays until Restart.
  int32_t Error() const { return error_; }

  // The next n bytes in one piece, valid until the next Take, Read, Skip or MoveTo; null (nothing taken)
  // when fewer are left or a read fails (then Error() tells). The buffer grows to n when n exceeds a
  // block.
  const uint8_t* Take(uint64_t n) {
    if (n > left_ || (n > buffered_ && !Fill(size_t(n)))) return nullptr;
    const uint8_t* taken = at_;
    Advance(size_t(n));
    return taken;
  }
  // Copies the next n bytes to `to`: kOk; Fundal::BadData() (nothing taken) when fewer are left; else
  // Error(). A piece of a block or more goes from the stream straight to `to`; the buffer never grows.
  int32_t Read(void* to, uint64_t n) {
    if (n > left_) return Fundal::BadData();
    uint8_t* bytes = static_cast<uint8_t*>(to);
    const size_t fromBuffer = size_t(std::min<uint64_t>(n, buffered_));
    if (fromBuffer != 0) std::memcpy(bytes, at_, fromBuffer);
    Advance(fromBuffer);
    const size_t rest = size_t(n) - fromBuffer;
    if (rest == 0) return Fundal::kOk;
    if (rest >= blockSize_) {
      if (ReadFromStream(bytes + fromBuffer, rest, rest) == 0) return error_;
      left_ -= rest;
      return Fundal::kOk;
    }
    if (!Fill(rest)) return error_;
    std::memcpy(bytes + fromBuffer, at_, rest);
    Advance(rest);
    return Fundal::kOk;
  }
  // Passes over the next n bytes (all that are left when fewer are) without reading those beyond the
  // buffer.
  void Skip(uint64_t n) {
    n = std::min(n, left_);
    const size_t dropped = size_t(std::min<uint64_t>(n, buffered_));
    at_ += dropped;
    buffered_ -= dropped;
    next_ += n - dropped;
    left_ -= n;
  }
  // Stands at stream position `pos`, kept within the bytes given: a position among the bytes in the
  // buffer (read ahead, or taken since the last read) is served from it, any other is read when needed.
  // For a reader of records out of order.
  void MoveTo(uint64_t pos) {
    pos = std::clamp(pos, start_, end_);
    const uint64_t bufferStart = start_ + origin_;
    const uint64_t bufferEnd = bufferStart + uint64_t(at_ - base_) + buffered_;
    if (pos >= bufferStart && pos <= bufferEnd) {
      at_ = base_ + (pos - bufferStart);
      buffered_ = size_t(bufferEnd - pos);
      next_ = bufferEnd;
    } else {
      at_ += buffered_;
      buffered_ = 0;
      next_ = pos;
    }
    left_ = end_ - pos;
  }
  // The offset from `start` of a byte of the last Take.
  uint64_t OffsetOf(const uint8_t* taken) const { return origin_ + uint64_t(taken - base_); }
  // Puts the stream at Pos(), for a caller that reads on from it; the stream's answer.
  int32_t Settle() { return stream_->SeekAbs(uint32_t(Pos())); }

private:
  using TBuffer = std::vector<uint8_t, Allocator>;
  static constexpr uint8_t kNoBytes[1] = {};

  void Advance(size_t n) {
    at_ += n;
    buffered_ -= n;
    left_ -= n;
  }

  // Makes the buffer at least `size` bytes, keeping the bytes at hand at its front.
  bool Grow(size_t size) {
    if (buffer_.size() >= size) return true;
    try {
      TBuffer larger(size);
      if (buffered_ != 0) std::memcpy(larger.data(), at_, buffered_);
      buffer_.swap(larger);
    } catch (const std::bad_alloc&) {
      error_ = Fundal::kOutOfMemory;
      return false;
    } catch (const std::length_error&) {
      error_ = Fundal::kOutOfMemory;
      return false;
    }
    at_ = base_ = buffer_.data();
    origin_ = next_ - start_ - buffered_;
    return true;
  }

  // Makes the next n bytes (n <= left_) lie in the buffer from at_ on, reading whole blocks.
  bool Fill(size_t n) {
    if (error_ != Fundal::kOk) return false;
    // A short stream needs no more than its own bytes.
    const size_t size = std::max(n, size_t(std::min<uint64_t>(blockSize_, left_)));
    if (buffer_.size() < size) {
      if (!Grow(size)) return false;
    } else if (buffered_ != 0) {
      std::memmove(buffer_.data(), at_, buffered_);
    }
    at_ = base_ = buffer_.data();
    origin_ = next_ - start_ - buffered_;
    const size_t wanted = size_t(std::min<uint64_t>(buffer_.size(), left_));
    const size_t least = shortStream_ == TShortStream::kAtTheBlock ? wanted : n;
    const size_t got = ReadFromStream(buffer_.data() + buffered_, least - buffered_, wanted - buffered_);
    buffered_ += got;
    return got != 0;
  }

  // Reads from next_ into `to` at least `least` (at least 1) and at most `most` bytes, in as many pieces
  // as the stream gives them: how many, or 0 when the stream fails or ends first (then Error() tells).
  size_t ReadFromStream(uint8_t* to, size_t least, size_t most) {
    if (error_ != Fundal::kOk) return 0;
    if (const int32_t answer = stream_->SeekAbs(uint32_t(next_)); answer != Fundal::kOk) {
      error_ = answer;
      return 0;
    }
    size_t got = 0;
    while (got < least) {
      uint32_t count = 0;
      const int32_t answer = stream_->Read(to + got, uint32_t(most - got), &count);
      if (answer != Fundal::kOk || count == 0) {
        error_ = answer != Fundal::kOk ? answer : Fundal::kFailed;
        return 0;
      }
      got += count;
      next_ += count;
    }
    return got;
  }

  IFIOIStream* stream_;
  size_t blockSize_;
  TShortStream shortStream_;
  const uint8_t* at_ = nullptr;    // the next byte
  uint64_t left_ = 0;              // bytes not taken
  size_t buffered_ = 0;            // bytes at hand from at_ on
  const uint8_t* base_ = nullptr;  // the byte at offset `origin_`
  uint64_t origin_ = 0;
  uint64_t start_ = 0;  // the stream position of offset 0
  uint64_t next_ = 0;   // the stream position of the next read
  uint64_t end_ = 0;    // the stream position past the last byte given
  TBuffer buffer_;
  int32_t error_ = Fundal::kOk;
};

} // namespace Streamel
