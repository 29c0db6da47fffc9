/*
 * Copies Exif segments from one JPEG into another without decoding pixels. CarryExif drives it:
 * ExifSegmentsOf walks the photo's markers and collects whole segments, FitExifToPicture patches
 * each one in place through TTiffBlock, WithSegments joins them with the picture's bytes, and a
 * file sink saves the result. A segment that cannot be fitted is dropped alone, and the target is
 * opened for writing only once the joined bytes are complete.
 */
#include "Imaging/ExifCarry.h"

#include <cstring>
#include <new>
#include <string_view>

#include "Fundal/ResultCodes.h"
#include "Imaging/ByteSink.h"
#include "Imaging/FileBytes.h"
#include "Imaging/ImageFormat.h"

namespace Imaging {

using Fundal::kFailed;
using Fundal::kOk;
using Fundal::kOutOfMemory;

namespace {

constexpr uint8_t kSOI = 0xD8, kEOI = 0xD9, kSOS = 0xDA, kAPP0 = 0xE0, kAPP1 = 0xE1, kTEM = 0x01;
constexpr uint8_t kRST0 = 0xD0, kRST7 = 0xD7;
// Marker, length and "Exif\0" with its pad byte in front of the TIFF block.
constexpr size_t kTiffAt = 10;
constexpr size_t kEntryBytes = 12;
constexpr uint16_t kTagOrientation = 0x0112;
constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kUpright = 1;

bool IsStandalone(uint8_t code) {
  return code == kSOI || code == kTEM || (code >= kRST0 && code <= kRST7);
}

bool IsExifSegment(const uint8_t* segment, size_t size) {
  // The size is tested first, so that the fixed offsets read after it, and an eight-byte TIFF
  // header, lie inside the segment.
  return size > kTiffAt + 8 && segment[1] == kAPP1 && std::memcmp(segment + 4, "Exif\0", 5) == 0 &&
         (segment[9] == 0 || segment[9] == 0xFF);
}

// The TIFF block of an Exif segment, read and written in its own byte order, every access inside it.
class TTiffBlock {
public:
  TTiffBlock(uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}

  // Must come first: it settles the byte order that Get and Put use afterwards.
  bool ReadHeader(uint32_t* ifd0) {
    if (size_ < 8) return false;
    if (bytes_[0] == 'I' && bytes_[1] == 'I') littleEndian_ = true;
    else if (bytes_[0] == 'M' && bytes_[1] == 'M') littleEndian_ = false;
    else return false;
    return Get(2, 2) == 42 && Fits(*ifd0 = Get(4, 4), 2);
  }
  // The entry count of the IFD at `ifd`, which must fit with its entries and its next-IFD offset.
  bool EntriesOf(uint32_t ifd, uint32_t* count) {
    if (!Fits(ifd, 2)) return false;
    *count = Get(ifd, 2);
    // Two entries need 2 * 12 + 4 = 28 bytes after the count. This check covers the later reads
    // and writes of entries, since Get and Put test nothing themselves.
    return Fits(ifd + 2, uint64_t{*count} * kEntryBytes + 4);
  }
  uint32_t Get(uint64_t at, size_t bytes) const {
    uint32_t value = 0;
    for (size_t k = 0; k < bytes; ++k) {
      // The most significant byte is taken first in either order: 12 01 under "II" and 01 12 under
      // "MM" both give 0x0112.
      const uint8_t byte = bytes_[at + (littleEndian_ ? bytes - 1 - k : k)];
      value = value << 8 | byte;
    }
    return value;
  }
  void Put(uint64_t at, size_t bytes, uint32_t value) {
    for (size_t k = 0; k < bytes; ++k) {
      const uint8_t byte = static_cast<uint8_t>(value >> (8 * k));
      bytes_[at + (littleEndian_ ? k : bytes - 1 - k)] = byte;
    }
  }
  // Sets an entry of one SHORT to `value`; false for an entry of another type or count.
  bool SetShort(uint64_t entry, uint16_t value) {
    if (Get(entry + 2, 2) != kTypeShort || Get(entry + 4, 4) != 1) return false;
    // A single SHORT lies in the first two bytes of the four-byte value field in both byte orders,
    // so the other two stay as they are.
    Put(entry + 8, 2, value);
    return true;
  }

private:
  bool Fits(uint64_t at, uint64_t bytes) const { return at <= size_ && bytes <= size_ - at; }

  uint8_t* bytes_;
  size_t size_;
  bool littleEndian_ = true;
};

// Sets the orientation of IFD0 upright, where it has one.
bool FitIfd0(TTiffBlock& tiff, uint32_t ifd0, uint32_t count) {
  for (uint32_t k = 0; k < count; ++k) {
    // Entry 1 of an IFD at 8 starts at 8 + 2 + 12 = 22.
    const uint64_t entry = ifd0 + 2 + uint64_t{k} * kEntryBytes;
    // An orientation that cannot be set must not stay said of the new pixels.
    if (tiff.Get(entry, 2) == kTagOrientation && !tiff.SetShort(entry, kUpright)) return false;
  }
  return true;
}

} // namespace

int32_t ExifSegmentsOf(const uint8_t* data, size_t size, std::vector<std::string>& segments) {
  if (data == nullptr || size < 2 || data[0] != 0xFF || data[1] != kSOI) return kOk;
  try {
    for (size_t at = 2; at < size;) {
      if (data[at] != 0xFF) return kFailed;
      while (at < size && data[at] == 0xFF) ++at; // fill bytes
      if (at == size) return kFailed;
      const uint8_t code = data[at];
      const size_t marker = at - 1;
      if (code == kSOS || code == kEOI) return kOk;
      if (IsStandalone(code)) {
        ++at;
        continue;
      }
      // The code and both length bytes must be there before the length is read.
      if (size - at < 3) return kFailed;
      const size_t length = size_t{data[at + 1]} << 8 | data[at + 2];
      if (length < 2 || length > size - at - 1) return kFailed;
      // The length leaves out FF and the code: a stated 16 makes 18 bytes from the marker, and the
      // next marker follows them.
      const size_t whole = length + 2;
      if (IsExifSegment(data + marker, whole)) segments.emplace_back(reinterpret_cast<const char*>(data + marker), whole);
      at = marker + whole;
    }
    return kOk;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

bool FitExifToPicture(std::string& segment) {
  if (!IsExifSegment(reinterpret_cast<const uint8_t*>(segment.data()), segment.size())) return false;
  TTiffBlock tiff(reinterpret_cast<uint8_t*>(segment.data()) + kTiffAt, segment.size() - kTiffAt);
  uint32_t ifd0 = 0, count = 0;
  if (!tiff.ReadHeader(&ifd0) || !tiff.EntriesOf(ifd0, &count) || !FitIfd0(tiff, ifd0, count)) return false;
  // Only the link is cleared. The thumbnail's bytes stay, so the segment's length and the offsets
  // inside it still hold.
  tiff.Put(ifd0 + 2 + uint64_t{count} * kEntryBytes, 4, 0); // the old picture's thumbnail unlinked
  return true;
}

int32_t WithSegments(const std::string& jpeg, const std::vector<std::string>& segments, std::string& out) {
  const auto byte = [&](size_t at) { return static_cast<uint8_t>(jpeg[at]); };
  if (jpeg.size() < 2 || byte(0) != 0xFF || byte(1) != kSOI) return kFailed;
  size_t at = 2;
  while (jpeg.size() - at >= 4 && byte(at) == 0xFF && byte(at + 1) == kAPP0) {
    const size_t length = size_t{byte(at + 2)} << 8 | byte(at + 3);
    // A broken length ends the search, and the segments go in before that APP0.
    if (length < 2 || length > jpeg.size() - at - 2) break;
    at += length + 2;
  }
  try {
    // `out` must not be `jpeg` itself: its tail is still read after this line has cut `out` to the
    // head.
    out.assign(jpeg, 0, at);
    for (const std::string& segment : segments) out += segment;
    out.append(jpeg, at);
    return kOk;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

int32_t CarryExif(const char* fromFile, const char* toFile) try {
  TFileBytes from;
  // An unreadable photo counts as having nothing to carry.
  if (from.Open(fromFile) != kOk) return kOk;
  std::vector<std::string> segments;
  // A kFailed walk is let through, so segments found before the break are still carried.
  if (ExifSegmentsOf(from.Data(), from.Size(), segments) == kOutOfMemory) return kOutOfMemory;
  if (segments.empty()) return kOk;
  TFileBytes to;
  if (const int32_t code = to.Open(toFile); code != kOk) return code;
  if (FormatOfContent(to.Data(), to.Size()) != TImageFormat::Jpeg) return kOk;
  std::vector<std::string> fitted;
  for (std::string& segment : segments)
    if (FitExifToPicture(segment)) fitted.push_back(std::move(segment));
  if (fitted.empty()) return kOk;
  std::string written;
  const std::string picture(reinterpret_cast<const char*>(to.Data()), to.Size());
  if (const int32_t code = WithSegments(picture, fitted, written); code != kOk) return code;
  TFileSink sink;
  return sink.Open(toFile) && sink.Write(written.data(), written.size()) && sink.Commit() ? kOk : kFailed;
} catch (const std::bad_alloc&) {
  return kOutOfMemory;
}

} // namespace Imaging
