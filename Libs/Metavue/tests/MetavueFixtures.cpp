/*
 * Builds TIFF blocks and JPEG files byte by byte for the tests, runs the extractor on them and
 * copies its result into plain structures that can be compared and printed. The Put calls write at
 * absolute block positions into one growing string, so the parts of a block may be laid down in
 * any order before Segment and Jpeg wrap it. ExtractBytes goes through a scratch file because the
 * extractor takes a path. CopySet walks the resulting set recursively, and the copy stays usable
 * after the set is released.
 */
#include "MetavueFixtures.h"

#include "Contara/TaggedValSetValue.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/testing/FuzzScratch.h"
#include "Metavue/IExifInfoExtractorImp.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace Metavue::Testing {

using namespace std::string_literals;

// -- TIFF blocks -----------------------------------------------------------------------

TTiffBlock::TTiffBlock(bool bigEndian, uint32_t ifd0) : bigEndian_(bigEndian) {
  // bigEndian_ is set before the body runs, so the numbers behind the mark already follow the
  // order it announces.
  PutBytes(0, bigEndian ? "MM" : "II");
  Put16(2, 42);
  Put32(4, ifd0);
}

// Changes the length, not just the capacity, and never shrinks: gaps read as zero bytes, and a
// write at an earlier position keeps what lies behind it.
void TTiffBlock::Reserve(uint32_t end) {
  if (bytes_.size() < end) bytes_.resize(end, '\0');
}

TTiffBlock& TTiffBlock::Put16(uint32_t pos, uint16_t value) {
  const char hi = static_cast<char>(value >> 8), lo = static_cast<char>(value & 0xFF);
  // Tag 271 (0x010F) becomes 01 0F in an "MM" block and 0F 01 in an "II" block.
  const char field[2] = {bigEndian_ ? hi : lo, bigEndian_ ? lo : hi};
  return PutBytes(pos, std::string_view(field, 2));
}

TTiffBlock& TTiffBlock::Put32(uint32_t pos, uint32_t value) {
  const auto field = Long(value);
  return PutBytes(pos, std::string_view(reinterpret_cast<const char*>(field.data()), 4));
}

TTiffBlock& TTiffBlock::PutBytes(uint32_t pos, std::string_view bytes) {
  // Must come before the copy, which writes through an iterator and cannot extend the string.
  Reserve(pos + static_cast<uint32_t>(bytes.size()));
  std::copy(bytes.begin(), bytes.end(), bytes_.begin() + pos);
  return *this;
}

TTiffBlock& TTiffBlock::PutRationals(uint32_t pos, std::initializer_list<std::pair<uint32_t, uint32_t>> values) {
  for (const auto& [numerator, denominator] : values) {
    Put32(pos, numerator);
    Put32(pos + 4, denominator);
    pos += 8;
  }
  return *this;
}

// Two bytes of entry count, twelve per entry, four for the next IFD's position. One entry at 8
// fills 10 to 21, the link lies at 22, and a second IFD can begin at 26.
TTiffBlock& TTiffBlock::Ifd(uint32_t pos, std::initializer_list<TEntry> entries, uint32_t next) {
  Put16(pos, static_cast<uint16_t>(entries.size()));
  pos += 2;
  for (const TEntry& e : entries) {
    Put16(pos, e.tag);
    Put16(pos + 2, e.type);
    Put32(pos + 4, e.count);
    // The field is already in block order (see Long and Shorts), so it is copied as bytes; Put32
    // could swap it again.
    PutBytes(pos + 8, std::string_view(reinterpret_cast<const char*>(e.field.data()), 4));
    pos += 12;
  }
  return Put32(pos, next);
}

std::array<uint8_t, 4> TTiffBlock::Long(uint32_t value) const {
  std::array<uint8_t, 4> field;
  for (int i = 0; i < 4; ++i) field[bigEndian_ ? 3 - i : i] = static_cast<uint8_t>(value >> (8 * i));
  return field;
}

// Swaps inside each half only; the first value stays in front. Shorts(2, 1) gives 00 02 00 01 or
// 02 00 01 00.
std::array<uint8_t, 4> TTiffBlock::Shorts(uint16_t first, uint16_t second) const {
  const auto a = static_cast<uint8_t>(first >> 8), b = static_cast<uint8_t>(first & 0xFF);
  const auto c = static_cast<uint8_t>(second >> 8), d = static_cast<uint8_t>(second & 0xFF);
  return bigEndian_ ? std::array<uint8_t, 4>{a, b, c, d} : std::array<uint8_t, 4>{b, a, d, c};
}

std::array<uint8_t, 4> TTiffBlock::Raw(std::string_view bytes) {
  std::array<uint8_t, 4> field{};
  // Shorter input leaves zero bytes at the end, and bytes past the fourth are dropped.
  for (size_t i = 0; i < bytes.size() && i < 4; ++i) field[i] = static_cast<uint8_t>(bytes[i]);
  return field;
}

// -- JPEG files ------------------------------------------------------------------------

std::string Segment(uint8_t code, std::string_view payload) {
  // The length field counts its own two bytes but not the marker: "hello" gives 00 07. A payload
  // may therefore have at most 65533 bytes.
  const size_t length = payload.size() + 2;
  return "\xFF"s + static_cast<char>(code) + static_cast<char>(length >> 8) + static_cast<char>(length & 0xFF) +
         std::string(payload);
}

// The s suffix keeps both zero bytes; as a plain C string the literal would end behind "Exif".
std::string ExifSegment(std::string_view tiff) { return Segment(0xE1, "Exif\0\0"s + std::string(tiff)); }

std::string FlashPixSegment() { return Segment(0xE2, "FPXR\0\0\x01\0\0\0\0\0\0"s); }

std::string Jpeg(std::initializer_list<std::string> segments) {
  std::string bytes = "\xFF\xD8"s;
  for (const std::string& s : segments) bytes += s;
  // A scan header of one component, then entropy-coded bytes with a stuffed 0xFF 0x00.
  return bytes + Segment(0xDA, "\x01\x01\x00\x00\x3F\x00"s) + "\x12\xFF\x00\x34\x56"s + "\xFF\xD9"s;
}

// -- Set copies ------------------------------------------------------------------------

namespace {

TSetCopy::TValue CopyValue(const Contara::TaggedValSetValue& v) {
  TSetCopy::TValue copy{v.tag, v.type, {}, {}};
  if (v.type == Contara::kTaggedValString || v.type == Contara::kTaggedValBinary) {
    // The count of a text includes its terminating zero, so "Ex" is copied as three bytes.
    copy.bytes.assign(static_cast<const char*>(v.data.bytes), v.count);
    return copy;
  }
  for (uint32_t i = 0; i < v.count; ++i) {
    // A single element sits in the record itself, several in an array, so the array pointer may be
    // followed only for other counts.
    const bool single = v.count == 1;
    switch (v.type) {
    case Contara::kTaggedValSInt: copy.numbers.push_back(single ? v.data.asSInt : v.data.sInts[i]); break;
    case Contara::kTaggedValUInt: copy.numbers.push_back(single ? v.data.asUInt : v.data.uInts[i]); break;
    default: copy.numbers.push_back(single ? v.data.asFloat : v.data.floats[i]); break;
    }
  }
  return copy;
}

void AppendJson(const TSetCopy& set, std::ostringstream& out) {
  out << "{\"id\":" << set.id << ",\"values\":[";
  for (size_t i = 0; i < set.values.size(); ++i) {
    const TSetCopy::TValue& v = set.values[i];
    out << (i ? "," : "") << "{\"tag\":" << v.tag << ",\"type\":" << v.type << ",\"elements\":[";
    char number[32];
    for (size_t k = 0; k < v.numbers.size(); ++k) {
      // 17 significant digits bring any double back unchanged when the JSON is parsed.
      std::snprintf(number, sizeof number, "%.17g", v.numbers[k]);
      out << (k ? "," : "") << number;
    }
    // CopyValue fills either numbers or bytes, so the two loops never mix. Without the cast to
    // uint8_t, a signed char 0xFF would print as -1.
    for (size_t k = 0; k < v.bytes.size(); ++k) out << (k ? "," : "") << int{static_cast<uint8_t>(v.bytes[k])};
    out << "]}";
  }
  out << "],\"subSets\":[";
  for (size_t i = 0; i < set.subSets.size(); ++i) {
    out << (i ? "," : "");
    AppendJson(set.subSets[i], out);
  }
  out << "]}";
}

} // namespace

// nth counts from 0 among the values with this tag only: Find(282, 1) skips the first 282 and
// returns the second. The pointer leads into values and lasts only as long as they stay unchanged.
const TSetCopy::TValue* TSetCopy::Find(uint32_t tag, uint32_t nth) const {
  for (const TValue& v : values)
    if (v.tag == tag && nth-- == 0) return &v;
  return nullptr;
}

const TSetCopy* TSetCopy::SubSet(uint32_t wanted) const {
  for (const TSetCopy& s : subSets)
    if (s.id == wanted) return &s;
  return nullptr;
}

std::string TSetCopy::Json() const {
  std::ostringstream out;
  AppendJson(*this, out);
  return out.str();
}

// GoogleTest finds this by argument lookup and prints both sets as JSON when a comparison fails.
void PrintTo(const TSetCopy& set, std::ostream* os) { *os << set.Json(); }

TSetCopy CopySet(IExifInfoSet* set) {
  TSetCopy copy;
  EXPECT_EQ(set->GetSetID(&copy.id), Fundal::kOk);
  uint32_t count = 0;
  EXPECT_EQ(set->GetValueCount(&count), Fundal::kOk);
  for (uint32_t i = 0; i < count; ++i) {
    Contara::TaggedValSetValue v{sizeof v, 0, 0, 0, {}};
    EXPECT_EQ(set->GetValue(i, &v), Fundal::kOk);
    copy.values.push_back(CopyValue(v));
  }
  EXPECT_EQ(set->GetSubSetCount(&count), Fundal::kOk);
  for (uint32_t i = 0; i < count; ++i) {
    IExifInfoSet* sub = nullptr;
    EXPECT_EQ(set->GetSubSet(i, &sub), Fundal::kOk);
    copy.subSets.push_back(CopySet(sub));
    // GetSubSet hands out a reference that must be given back, after the recursion has copied the
    // contents. The set passed in stays with the caller.
    sub->Release();
  }
  return copy;
}

// -- Running the reader ----------------------------------------------------------------

TExtracted ExtractFile(const std::string& path) {
  Fundal::TOwnedPtr<IExifInfoExtractorImp> extractor(new IExifInfoExtractorImp);
  IExifInfoSet* set = nullptr;
  const int32_t code = extractor->ExtractFromFile(path.c_str(), &set);
  // Checked both ways: success must bring a set, and failure must leave none behind.
  EXPECT_EQ(code == Fundal::kOk, set != nullptr) << Fundal::ResultName(code);
  return {code, Fundal::TOwnedPtr<IExifInfoSet>(set)};
}

TExtracted ExtractBytes(std::string_view bytes) {
  return ExtractFile(Fundal::Testing::TFuzzScratch::Write(
      "exif.jpg", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::string DataPath(const char* name) { return std::string(ORTIVEX_TEST_DATA) + "/" + name; }

std::string ReadFileBytes(const std::string& path) {
  // Binary mode keeps the platform from translating line ends inside the picture data.
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

} // namespace Metavue::Testing
