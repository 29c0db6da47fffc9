// Builders shared by the Metavue tests: hand-made TIFF blocks and JPEG files written field by field
// from the format descriptions, the reader run on bytes or on a file of tests/data, and a plain copy
// of an EXIF set that compares, prints and dumps as JSON.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "Fundal/TOwnedPtr.h"
#include "Metavue/IExifInfoSet.h"

namespace Metavue::Testing {

// TIFF field types.
enum : uint16_t { kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kUndefined = 7, kSLong = 9, kSRational = 10 };

// A TIFF block in one byte order, written at explicit positions (the block grows as needed).
class TTiffBlock {
public:
  struct TEntry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    std::array<uint8_t, 4> field; // the value field as it is stored
  };

  // Writes the header: byte order, 42, IFD0 at `ifd0`.
  explicit TTiffBlock(bool bigEndian, uint32_t ifd0 = 8);

  TTiffBlock& Put16(uint32_t pos, uint16_t value);
  TTiffBlock& Put32(uint32_t pos, uint32_t value);
  TTiffBlock& PutBytes(uint32_t pos, std::string_view bytes);
  // Numerator and denominator pairs from `pos` on.
  TTiffBlock& PutRationals(uint32_t pos, std::initializer_list<std::pair<uint32_t, uint32_t>> values);
  // The entry count, the entries and the next-IFD offset at `pos`.
  TTiffBlock& Ifd(uint32_t pos, std::initializer_list<TEntry> entries, uint32_t next = 0);

  // Value fields in this block's byte order: one LONG (or an offset), two SHORTs, raw bytes.
  std::array<uint8_t, 4> Long(uint32_t value) const;
  std::array<uint8_t, 4> Shorts(uint16_t first, uint16_t second = 0) const;
  static std::array<uint8_t, 4> Raw(std::string_view bytes);

  const std::string& Bytes() const { return bytes_; }

private:
  void Reserve(uint32_t end);

  bool bigEndian_;
  std::string bytes_;
};

// A marker segment: 0xFF, the code, the big-endian length and the payload.
std::string Segment(uint8_t code, std::string_view payload);
// An APP1 "Exif" segment around a TIFF block.
std::string ExifSegment(std::string_view tiff);
// An APP2 "FPXR" segment (contents list header, as FlashPix extensions begin).
std::string FlashPixSegment();
// SOI, the segments, a scan header with a few entropy-coded bytes and EOI.
std::string Jpeg(std::initializer_list<std::string> segments);

// A plain copy of an EXIF set. Numbers of every kind are held as doubles (exact for 32-bit integers),
// texts and blocks as their bytes.
struct TSetCopy {
  struct TValue {
    uint32_t tag = 0;
    uint32_t type = 0;
    std::vector<double> numbers;
    std::string bytes;
    bool operator==(const TValue&) const = default;
  };
  uint32_t id = 0;
  std::vector<TValue> values;
  std::vector<TSetCopy> subSets;

  bool operator==(const TSetCopy&) const = default;
  // The n-th value with the tag, or null.
  const TValue* Find(uint32_t tag, uint32_t nth = 0) const;
  // The first sub-set with the identifier, or null.
  const TSetCopy* SubSet(uint32_t id) const;
  // {"id":..,"values":[{"tag":..,"type":..,"elements":[..]}],"subSets":[..]}; texts and blocks as
  // byte numbers, doubles with 17 digits.
  std::string Json() const;
};
void PrintTo(const TSetCopy& set, std::ostream* os);
TSetCopy CopySet(IExifInfoSet* set);

// The reader's answer and set for a file or for bytes written to a scratch file.
struct TExtracted {
  int32_t code;
  Fundal::TOwnedPtr<IExifInfoSet> set;
};
TExtracted ExtractFile(const std::string& path);
TExtracted ExtractBytes(std::string_view bytes);

std::string DataPath(const char* name);
std::string ReadFileBytes(const std::string& path);

} // namespace Metavue::Testing
