// The pixels of a one-bit DIB as the image, the tracer and the thinner read and write them: rows
// addressed by a signed row step from the top row, so bottom-up and top-down DIBs cost the same, and
// foreground normalised to 1 bits whatever the background flag says.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Fundal/FundalTypes.h"
#include "Win32/GlobalMemory.h"

namespace Tarvel3 {

class ITarvelBWImage;

class TBWBits {
public:
  // Where the bits start in a packed DIB: the 40-byte header and two colour entries.
  static constexpr size_t kBitsOffset = 48;

  // kOk when `block` of `size` bytes holds a DIB the image can take (see ITarvelBWImage::SetHDIB),
  // else kInvalidArg.
  static int32_t CheckDIB(const uint8_t* block, size_t size);
  // True when colour entry 0 of a checked DIB has red 255: its 0 bits are background.
  static bool BackgroundIsZero(const uint8_t* block);

  // No pixels.
  TBWBits() = default;
  // The pixels of a checked DIB; `fgIsOne` is the background flag.
  TBWBits(uint8_t* block, bool fgIsOne);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  bool Contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  void SetForegroundIsOne(bool fgIsOne) { flip_ = fgIsOne ? 0x00 : 0xFF; }

  // The following take positions inside the image.
  bool IsForeground(int32_t x, int32_t y) const { return ((Row(y)[x >> 3] ^ flip_) & (0x80 >> (x & 7))) != 0; }
  void Set(int32_t x, int32_t y, bool foreground) {
    uint8_t& byte = Row(y)[x >> 3];
    const uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
    const bool setBit = foreground == (flip_ == 0);
    byte = static_cast<uint8_t>(setBit ? (byte | mask) : (byte & ~mask));
  }
  // Byte `index` of row y with foreground pixels as 1 bits (padding bits included).
  uint8_t ForegroundByte(int32_t y, int32_t index) const { return Row(y)[index] ^ flip_; }
  // True when no pixel of the bytes index - 1 to index + 1 of rows y - 1 to y + 1 is foreground
  // (padding bits may count as foreground: the answer errs towards false).
  bool BlankAround(int32_t y, int32_t index) const;
  // The neighbour bits of the PSW whether or not the centre is foreground, plus kPswCentre when it is.
  uint16_t Word(int32_t x, int32_t y) const {
    uint16_t word = static_cast<uint16_t>(RowTriple(y, x) << 8);
    if (y > 0) word |= RowTriple(y - 1, x);
    if (y + 1 < height_) word |= static_cast<uint16_t>(RowTriple(y + 1, x) << 4);
    return word;
  }

private:
  uint8_t* Row(int32_t y) const { return top_ + static_cast<ptrdiff_t>(y) * rowStep_; }
  // Pixels x - 1, x, x + 1 of row y as bits 2, 1, 0; columns outside the image are background.
  uint16_t RowTriple(int32_t y, int32_t x) const {
    if (x >= 1 && x + 1 < width_) { // both neighbours inside: read the one or two bytes at once
      const int32_t first = (x - 1) >> 3;
      const int32_t last = (x + 1) >> 3;
      uint32_t bytes = static_cast<uint32_t>(ForegroundByte(y, first)) << 8;
      if (last != first) bytes |= ForegroundByte(y, last);
      return static_cast<uint16_t>((bytes >> (13 - ((x - 1) & 7))) & 7);
    }
    uint16_t triple = 0;
    if (x >= 1 && IsForeground(x - 1, y)) triple |= 4;
    if (IsForeground(x, y)) triple |= 2;
    if (x + 1 < width_ && IsForeground(x + 1, y)) triple |= 1;
    return triple;
  }

  uint8_t* top_ = nullptr; // the top row of the picture
  ptrdiff_t rowStep_ = 0;  // bytes from one row to the next one down; negative for bottom-up DIBs
  int32_t width_ = 0;
  int32_t height_ = 0;
  uint8_t flip_ = 0; // 0xFF when foreground pixels are 0 bits
};

// The pixels of any ITarvelBWImage for the length of a run: its DIB locked, unlocked at the end.
class TBWImagePixels {
public:
  // Without a DIB (or a DIB that cannot be read) Valid() is false.
  explicit TBWImagePixels(ITarvelBWImage* image);
  ~TBWImagePixels();
  TBWImagePixels(const TBWImagePixels&) = delete;
  TBWImagePixels& operator=(const TBWImagePixels&) = delete;

  bool Valid() const { return dib_ != nullptr; }
  TBWBits& Bits() { return bits_; }

private:
  Win32::HGLOBAL dib_ = nullptr;
  TBWBits bits_;
};

} // namespace Tarvel3
