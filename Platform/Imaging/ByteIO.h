// Bounds-checked reading of file bytes and buffered writing into a sink, both with explicit widths and
// byte orders. A read past the end answers false and leaves the value alone; decoders turn that into
// BadData.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Imaging/ByteSink.h"

namespace Imaging {

class TByteReader {
public:
  TByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t Pos() const { return pos_; }
  size_t Left() const { return size_ - pos_; }
  size_t Size() const { return size_; }
  const uint8_t* Here() const { return data_ + pos_; }
  bool Has(size_t n) const { return n <= size_ - pos_; }
  bool Skip(size_t n) { return Has(n) && (pos_ += n, true); }
  bool Seek(size_t pos) { return pos <= size_ && (pos_ = pos, true); }

  bool U8(uint8_t& v) { return Get(v, 1, false); }
  bool U16LE(uint16_t& v) { return Get(v, 2, false); }
  bool U32LE(uint32_t& v) { return Get(v, 4, false); }
  bool U16BE(uint16_t& v) { return Get(v, 2, true); }
  bool U32BE(uint32_t& v) { return Get(v, 4, true); }
  bool I32LE(int32_t& v) {
    uint32_t u;
    return U32LE(u) && (v = static_cast<int32_t>(u), true);
  }
  bool Bytes(void* out, size_t n) { return Has(n) && (std::memcpy(out, data_ + pos_, n), pos_ += n, true); }

private:
  template <class T>
  bool Get(T& v, size_t n, bool bigEndian) {
    if (!Has(n)) return false;
    uint64_t value = 0;
    for (size_t i = 0; i < n; ++i) {
      const uint64_t b = data_[pos_ + i];
      value |= bigEndian ? b << (8 * (n - 1 - i)) : b << (8 * i);
    }
    pos_ += n;
    v = static_cast<T>(value);
    return true;
  }

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Collects bytes in a 64 KiB buffer and hands full buffers to the sink. Failed() tells whether any
// write to the sink failed; Flush answers the same.
class TSinkWriter {
public:
  explicit TSinkWriter(TByteSink& sink) : sink_(sink) { buffer_.reserve(kBlock); }
  ~TSinkWriter() = default;

  void U8(uint32_t v) { Put(v, 1, false); }
  void U16LE(uint32_t v) { Put(v, 2, false); }
  void U32LE(uint32_t v) { Put(v, 4, false); }
  void U16BE(uint32_t v) { Put(v, 2, true); }
  void U32BE(uint32_t v) { Put(v, 4, true); }
  void Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (n > 0) {
      const size_t room = kBlock - buffer_.size();
      const size_t take = n < room ? n : room;
      buffer_.insert(buffer_.end(), p, p + take);
      p += take, n -= take;
      if (buffer_.size() == kBlock) Drain();
    }
  }
  void Zeros(size_t n) {
    static const uint8_t zeros[64] = {};
    while (n > 0) {
      const size_t take = n < sizeof zeros ? n : sizeof zeros;
      Bytes(zeros, take);
      n -= take;
    }
  }
  // Hands the rest to the sink; true when every write succeeded.
  bool Flush() {
    Drain();
    return !failed_;
  }
  uint64_t Written() const { return written_ + buffer_.size(); }

private:
  static constexpr size_t kBlock = 65536;
  void Put(uint32_t v, size_t n, bool bigEndian) {
    uint8_t b[4];
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(v >> (8 * (bigEndian ? n - 1 - i : i)));
    Bytes(b, n);
  }
  void Drain() {
    if (!buffer_.empty() && !failed_) failed_ = !sink_.Write(buffer_.data(), buffer_.size());
    written_ += buffer_.size();
    buffer_.clear();
  }

  TByteSink& sink_;
  std::vector<uint8_t> buffer_;
  uint64_t written_ = 0;
  bool failed_ = false;
};

} // namespace Imaging
