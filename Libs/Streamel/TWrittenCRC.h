// The CRC-32 (see CRC32.h) of a file's contents, kept up to date while the file is written at any
// positions, so a writer knows the checksum of what it wrote without reading the file again.
//
// Bytes written over earlier ones change the checksum by the difference alone: the CRC is linear, so
// the value moves by the CRC of (old xor new) carried through the bytes that follow. The writer hands in
// the bytes it replaces (a header's size word patched after its body, as a rule a few bytes).
#pragma once

#include <cstddef>
#include <cstdint>

namespace Streamel {

class TWrittenCRC {
public:
  // The contents' end: every byte below it has been written (or lies in a gap, which holds zeros).
  uint64_t Size() const { return size_; }
  // The CRC-32 of the Size() bytes; meaningful while Known().
  uint32_t Value() const { return crc_; }
  // False once a write's outcome was not known (a write that failed midway).
  bool Known() const { return known_; }

  // `n` bytes written at `pos`. Those below Size() replace `old` (the file's bytes there before the
  // write: min(n, Size() - pos) of them; may be null when pos >= Size()); a gap between Size() and
  // `pos` holds zeros. Cost: the bytes, plus a step logarithmic in the bytes after an overwrite.
  void Wrote(uint64_t pos, const void* old, const void* bytes, std::size_t n);
  // The contents are no longer known (Known() answers false from now on).
  void Lose() { known_ = false; }

private:
  uint32_t crc_ = 0;
  uint64_t size_ = 0;
  bool known_ = true;
};

} // namespace Streamel
