// The JPEG side of the EXIF reader: a walk over the marker segments that hands APP1 and APP2 segments
// to their handlers as it meets them, so memory does not grow with the number of segments.
//
// Segment layout: 0xFF (up to five in a row: fill bytes), the marker code, then for every marker but
// the standalone ones (SOI, EOI, RST0 to RST7, TEM) and SOS a 16-bit big-endian length that counts
// itself and the payload. Exif data lives in front of the image data, so the walk ends at SOS: neither
// the entropy-coded data nor whatever a writer appended behind EOI (a project block, a second picture)
// is ever read.
#include "Metavue/IExifInfoExtractorImp.h"

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Metavue/IExifInfoSetImp.h"
#include "Metavue/TExifTiffReader.h"
#include "Streamel/IFIOIStreamImp.h"
#include "Toolra/TMakeAllocSafe.h"

#include <cstring>
#include <memory>
#include <string_view>

namespace Metavue {

using Fundal::BadData;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;

const char* const IExifInfoExtractorImp::ClassID = "IExifInfoExtractorImp";

namespace {

constexpr uint8_t kSOI = 0xD8;
constexpr uint8_t kEOI = 0xD9;
constexpr uint8_t kSOS = 0xDA;
constexpr uint8_t kAPP1 = 0xE1;
constexpr uint8_t kAPP2 = 0xE2;
constexpr uint8_t kRST0 = 0xD0;
constexpr uint8_t kRST7 = 0xD7;
constexpr uint8_t kTEM = 0x01;
constexpr uint32_t kMaxMarkerPrefix = 5; // 0xFF bytes before a marker code, fill bytes included
// Marker, length field and identifier in front of the TIFF header: "Exif\0" and a pad byte, 0 as the
// standard has it or 0xFF as some writers put it (and other readers take it).
constexpr uint32_t kExifHeaderBytes = 10;
constexpr std::string_view kExifPads("\0\xFF", 2);
// Marker, length field and identifier of a FlashPix segment: "FPXR\0", a zero byte and its version.
constexpr uint32_t kFlashPixHeaderBytes = 11;
// The shortest length field an Exif or FlashPix segment may carry.
constexpr uint32_t kMinIdentifiedLength = 15;

// Markers without a length field: the walk steps over their two bytes (EOI and SOS end it).
bool IsStandalone(uint8_t code) {
  return code == kSOI || code == kEOI || code == kTEM || (code >= kRST0 && code <= kRST7);
}

// One segment: its marker code, the file position of its first 0xFF-led marker byte pair and its
// length field (the bytes behind the marker).
struct TSegment {
  uint8_t code;
  uint32_t position;
  uint32_t length;
};

class TSegmentWalk {
public:
  TSegmentWalk(Streamel::IFIOIStream* stream, IExifInfoSet* set) : stream_(stream), set_(set) {}

  int32_t Run();

private:
  // Reads up to `n` bytes at `pos`; *got gets how many came.
  int32_t ReadAt(uint64_t pos, uint8_t* buf, uint32_t n, uint32_t* got);
  // The segment whose marker (after fill bytes) begins at `pos`.
  int32_t ReadSegment(uint64_t pos, TSegment* segment);
  // kNo for a segment of another kind; handled segments answer kOk.
  int32_t HandleExif(const TSegment& segment);
  int32_t HandleFlashPix(const TSegment& segment);
  // Whether the segment's first bytes carry `identifier` (with its terminator) behind the length
  // field, followed by one of the bytes of `pads`.
  int32_t HasIdentifier(const TSegment& segment, const char (&identifier)[5], std::string_view pads,
                        uint32_t headerBytes, bool* yes);

  Streamel::IFIOIStream* stream_;
  IExifInfoSet* set_;
  uint32_t fileSize_ = 0;
  TExifResultBudget budget_;
};

int32_t TSegmentWalk::Run() {
  int32_t code = stream_->GetSize(&fileSize_);
  if (code != kOk) return code;
  uint8_t soi[2];
  uint32_t got = 0;
  code = ReadAt(0, soi, 2, &got);
  if (code != kOk) return code;
  if (got < 2 || soi[0] != 0xFF || soi[1] != kSOI) return BadData();
  for (uint64_t pos = 2; pos < fileSize_;) {
    TSegment segment{};
    code = ReadSegment(pos, &segment);
    if (code != kOk) return code;
    if (segment.code == kEOI) return kOk;
    if (IsStandalone(segment.code)) {
      pos = segment.position + 2;
      continue;
    }
    if (segment.code == kSOS) {
      // A SOS in the file's last two bytes has no image data behind it: the file is cut short.
      return segment.position + 4 > uint64_t{fileSize_} ? BadData() : kOk;
    }
    if (segment.code == kAPP1) code = HandleExif(segment);
    if (segment.code == kAPP2) code = HandleFlashPix(segment);
    if (code != kOk && code != kNo) return code;
    pos = uint64_t{segment.position} + 2 + segment.length;
  }
  return kOk;
}

int32_t TSegmentWalk::ReadAt(uint64_t pos, uint8_t* buf, uint32_t n, uint32_t* got) {
  *got = 0;
  if (pos >= fileSize_) return kOk;
  const int32_t code = stream_->SeekAbs(static_cast<uint32_t>(pos));
  return code != kOk ? code : stream_->Read(buf, n, got);
}

int32_t TSegmentWalk::ReadSegment(uint64_t pos, TSegment* segment) {
  uint8_t head[kMaxMarkerPrefix + 3];
  uint32_t got = 0;
  const int32_t code = ReadAt(pos, head, sizeof head, &got);
  if (code != kOk) return code;
  uint32_t prefix = 0;
  while (prefix < got && prefix <= kMaxMarkerPrefix && head[prefix] == 0xFF) ++prefix;
  // A marker begins with 0xFF; a sixth 0xFF in a row, or none, means the file is damaged here.
  if (prefix == 0 || prefix > kMaxMarkerPrefix || prefix == got) return BadData();
  segment->code = head[prefix];
  segment->position = static_cast<uint32_t>(pos + prefix - 1);
  segment->length = 0;
  if (IsStandalone(segment->code) || segment->code == kSOS) return kOk;
  if (got < prefix + 3) return BadData();
  segment->length = uint32_t{head[prefix + 1]} << 8 | head[prefix + 2];
  return segment->length < 2 ? BadData() : kOk;
}

int32_t TSegmentWalk::HasIdentifier(const TSegment& segment, const char (&identifier)[5], std::string_view pads,
                                    uint32_t headerBytes, bool* yes) {
  *yes = false;
  if (segment.length + 2 <= headerBytes) return kOk;
  uint8_t head[kFlashPixHeaderBytes];
  uint32_t got = 0;
  const int32_t code = ReadAt(segment.position, head, headerBytes, &got);
  if (code != kOk) return code;
  if (got < headerBytes) return BadData();
  *yes = std::memcmp(head + 4, identifier, 5) == 0 && pads.find(static_cast<char>(head[9])) != std::string_view::npos &&
         segment.length >= kMinIdentifiedLength;
  return kOk;
}

int32_t TSegmentWalk::HandleExif(const TSegment& segment) {
  bool isExif = false;
  int32_t code = HasIdentifier(segment, "Exif", kExifPads, kExifHeaderBytes, &isExif);
  if (code != kOk || !isExif) return code != kOk ? code : kNo;
  // The whole segment is read at once (at most 64 KiB); a segment the file cuts short is damaged.
  const uint32_t tiffBytes = segment.length + 2 - kExifHeaderBytes;
  Toolra::TMakeAllocSafe guard;
  std::unique_ptr<uint8_t, Toolra::TFreeDeleter> tiff(static_cast<uint8_t*>(Toolra::AllocNoThrow(tiffBytes)));
  if (tiff == nullptr) return kOutOfMemory;
  uint32_t got = 0;
  code = ReadAt(uint64_t{segment.position} + kExifHeaderBytes, tiff.get(), tiffBytes, &got);
  if (code != kOk) return code;
  if (got < tiffBytes) return BadData();
  return TExifTiffReader(tiff.get(), tiffBytes, budget_).Read(set_);
}

int32_t TSegmentWalk::HandleFlashPix(const TSegment& segment) {
  bool isFlashPix = false;
  int32_t code = HasIdentifier(segment, "FPXR", std::string_view("\0", 1), kFlashPixHeaderBytes, &isFlashPix);
  if (code != kOk || !isFlashPix) return code != kOk ? code : kNo;
  if (!budget_.Charge(sizeof(IExifInfoSetImp))) return BadData();
  Toolra::TMakeAllocSafe guard;
  // The main set takes its own reference; this hold ends with the scope.
  Fundal::TOwnedPtr<IExifInfoSetImp> sub(Toolra::NewNoThrow<IExifInfoSetImp>());
  if (sub == nullptr) return kOutOfMemory;
  code = sub->SetSetID(kExifFlashPixSetID);
  return code != kOk ? code : set_->AddSubSet(sub.get(), nullptr);
}

} // namespace

void* IExifInfoExtractorImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IExifInfoExtractor*>(this);
  return IStdInterfaceImp::CastTo(classId);
}

int32_t IExifInfoExtractorImp::ExtractFromFile(const char* fileName, IExifInfoSet** out) {
  if (out != nullptr) *out = nullptr;
  if (fileName == nullptr || out == nullptr) return kInvalidArg;
  Toolra::TMakeAllocSafe guard;
  Fundal::TOwnedPtr<Streamel::IFIOIStreamImp> stream(Toolra::NewNoThrow<Streamel::IFIOIStreamImp>());
  if (stream == nullptr) return kOutOfMemory;
  int32_t code = stream->SetFileName(fileName);
  if (code == kOk) code = stream->Open(Streamel::kFIOShareRead);
  if (code != kOk) return code;
  Fundal::TOwnedPtr<IExifInfoSetImp> set(Toolra::NewNoThrow<IExifInfoSetImp>());
  if (set == nullptr) return kOutOfMemory;
  code = TSegmentWalk(stream.get(), set.get()).Run();
  if (code != kOk) return code;
  *out = set.release();
  return kOk;
}

} // namespace Metavue
