// The EXIF reader on JPEG files made by cjpeg and exiftool (tests/data/README.md): the layout of the
// set, equal sets from both byte orders, segments of other kinds passed over, files cut at every
// length, flipped bytes and failing allocations. The values themselves are checked against
// `exiftool -j -n` by the CTest step MetavueExifAgainstExiftool, through ExifDumpExternal below.
#include "Metavue/IExifInfoExtractorImp.h"

#include "Contara/TaggedValSetValue.h"
#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/testing/NewFailure.h"
#include "MetavueFixtures.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Metavue::Testing {
namespace {

using namespace std::string_literals;
using Contara::kTaggedValBinary;
using Contara::kTaggedValFloat;
using Contara::kTaggedValString;
using Contara::kTaggedValUInt;
using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::kOutOfMemory;

TSetCopy ExtractCopy(const char* dataFile) {
  const TExtracted result = ExtractFile(DataPath(dataFile));
  EXPECT_EQ(result.code, kOk) << dataFile << ": " << Fundal::ResultName(result.code);
  return result.set ? CopySet(result.set.get()) : TSetCopy{};
}

// The file positions of the first Exif segment: its marker and the byte behind it.
std::pair<size_t, size_t> ExifSegmentRange(const std::string& file) {
  const size_t start = file.find("\xFF\xE1"s);
  const size_t length = static_cast<uint8_t>(file[start + 2]) << 8 | static_cast<uint8_t>(file[start + 3]);
  return {start, start + 2 + length};
}

std::vector<uint32_t> Tags(const TSetCopy& set) {
  std::vector<uint32_t> tags;
  for (const auto& v : set.values) tags.push_back(v.tag);
  return tags;
}

std::vector<uint32_t> SubSetIds(const TSetCopy& set) {
  std::vector<uint32_t> ids;
  for (const auto& s : set.subSets) ids.push_back(s.id);
  return ids;
}

TEST(ExtractFromFile, NullArgumentsAnswerInvalidArg) {
  Fundal::TOwnedPtr<IExifInfoExtractorImp> extractor(new IExifInfoExtractorImp);
  IExifInfoSet* set = reinterpret_cast<IExifInfoSet*>(uintptr_t{1});
  EXPECT_EQ(extractor->ExtractFromFile(nullptr, &set), kInvalidArg);
  EXPECT_EQ(set, nullptr);
  EXPECT_EQ(extractor->ExtractFromFile(DataPath("exif-MM.jpg").c_str(), nullptr), kInvalidArg);
}

TEST(ExtractFromFile, MissingFileAnswersTheStreamsCode) {
  EXPECT_EQ(ExtractFile(DataPath("no such file.jpg")).code, kFailed);
}

TEST(ExtractFromFile, JpegWithoutApp1OrApp2GivesAnEmptyMainSet) {
  EXPECT_EQ(ExtractCopy("plain.jpg"), (TSetCopy{kExifMainSetID, {}, {}}));
}

TEST(ExtractFromFile, ExiftoolFileGivesIfd0ThenIfd1AndTheSubSets) {
  const TSetCopy set = ExtractCopy("exif-MM.jpg");
  EXPECT_EQ(set.id, kExifMainSetID);
  // IFD0 without its two pointers, then IFD1 (thumbnail) with the resolution tags once more.
  EXPECT_EQ(Tags(set), (std::vector<uint32_t>{258, 270, 271, 272, 282, 283, 296, 305, 315, 530, 531,
                                              259, 282, 283, 296, 513, 514}));
  EXPECT_EQ(SubSetIds(set), (std::vector<uint32_t>{kExifIfdSetID, kExifGpsSetID}));
  ASSERT_EQ(set.subSets.size(), 2u);
  EXPECT_EQ(SubSetIds(set.subSets[0]), std::vector<uint32_t>{kExifInteropSetID});

  using TValue = TSetCopy::TValue;
  EXPECT_EQ(*set.Find(271), (TValue{271, kTaggedValString, {}, "Ortivex Test\0"s}));
  EXPECT_EQ(*set.Find(258), (TValue{258, kTaggedValUInt, {8, 8, 8}, ""}));
  EXPECT_EQ(*set.Find(530), (TValue{530, kTaggedValUInt, {2, 1}, ""}));
  EXPECT_EQ(*set.Find(282, 0), (TValue{282, kTaggedValFloat, {1.0}, ""}));
  EXPECT_EQ(*set.Find(282, 1), (TValue{282, kTaggedValFloat, {72.0}, ""}));
  const TSetCopy& exif = set.subSets[0];
  EXPECT_EQ(*exif.Find(36867), (TValue{36867, kTaggedValString, {}, "2021:06:15 10:30:00\0"s}));
  EXPECT_EQ(*exif.Find(36864), (TValue{36864, kTaggedValBinary, {}, "0232"s}));
  EXPECT_EQ(*exif.Find(37510), (TValue{37510, kTaggedValBinary, {}, "ASCII\0\0\0north side"s}));
  EXPECT_EQ(*exif.Find(37380), (TValue{37380, kTaggedValFloat, {-0.7}, ""}));
  EXPECT_EQ(*exif.Find(37386), (TValue{37386, kTaggedValFloat, {35.0}, ""}));
  EXPECT_EQ(*exif.Find(37382), (TValue{37382, kTaggedValFloat, {12.5}, ""}));
  EXPECT_EQ(*exif.subSets[0].Find(1), (TValue{1, kTaggedValString, {}, "R98\0"s}));
  const TSetCopy& gps = set.subSets[1];
  EXPECT_EQ(*gps.Find(0), (TValue{0, kTaggedValUInt, {2, 2, 0, 0}, ""}));
  EXPECT_EQ(*gps.Find(2), (TValue{2, kTaggedValFloat, {46, 30, 0}, ""}));
}

TEST(ExtractFromFile, ExiftoolFilesInBothByteOrdersGiveEqualSets) {
  const TSetCopy mm = ExtractCopy("exif-MM.jpg");
  EXPECT_EQ(mm.values.size(), 17u);
  EXPECT_EQ(mm, ExtractCopy("exif-II.jpg"));
}

TEST(ExtractFromFile, XmpAndIccSegmentsArePassedOver) {
  EXPECT_EQ(ExtractCopy("exif-MM-xmp-icc.jpg"), ExtractCopy("exif-MM.jpg"));
}

// exiftool reads these files' Exif data (the step MetavueExifAgainstExiftool compares every value);
// a standalone marker used to be read as if it had a length, which ended the walk before the Exif
// segment, and the pad byte 0xFF behind "Exif\0" made the segment be passed over: no set, or an empty one.
TEST(ExtractFromFile, StandaloneMarkersAndAnFFPadStillGiveTheExifData) {
  EXPECT_EQ(ExtractCopy("exif-II-standalone-markers.jpg"), ExtractCopy("exif-II.jpg"));
  EXPECT_EQ(ExtractCopy("exif-MM-ff-pad.jpg"), ExtractCopy("exif-MM.jpg"));
}

// Bytes behind EOI (an appended project block, 10 KiB of anything, a second picture) used to be taken
// for the scan's last two bytes and answered kFailed.
TEST(ExtractFromFile, BytesAfterTheEndMarkerLeaveTheSetAlone) {
  std::string noise(10 * 1024, '\0');
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>(i * 131 + 7);
  const std::string blockTrailer = "PROJECT"s + std::string(9, '\0') + "$_$ZEVEVURAV$_$"s + '\0' + "$_$DATABLOCK$_$"s +
                                   '\0' + "\x10\x00\x00\x00\x07\x00\x00\x00"s;
  const std::string tails[] = {noise, blockTrailer, ReadFileBytes(DataPath("plain.jpg")), "\xFF"s, "\xFF\xD9"s};
  for (const char* name : {"exif-MM.jpg", "exif-II.jpg", "exif-MM-xmp-icc.jpg"}) {
    const TSetCopy whole = ExtractCopy(name);
    for (const std::string& tail : tails) {
      const TExtracted result = ExtractBytes(ReadFileBytes(DataPath(name)) + tail);
      ASSERT_EQ(result.code, kOk) << name << " + " << tail.size() << " bytes";
      EXPECT_EQ(CopySet(result.set.get()), whole) << name << " + " << tail.size() << " bytes";
    }
  }
}

TEST(ExtractFromFile, FlashPixSegmentAddsAnEmptySubSetBehindTheExifData) {
  std::string file = ReadFileBytes(DataPath("exif-MM.jpg"));
  file.insert(ExifSegmentRange(file).second, FlashPixSegment());
  const TExtracted result = ExtractBytes(file);
  ASSERT_EQ(result.code, kOk);
  TSetCopy expected = ExtractCopy("exif-MM.jpg");
  expected.subSets.push_back({kExifFlashPixSetID, {}, {}});
  EXPECT_EQ(CopySet(result.set.get()), expected);
}

// Cut inside the Exif segment the file answers kFailed; cut right behind it, the whole set.
TEST(ExtractFromFile, FileCutAtEveryLength) {
  for (const char* name : {"exif-MM.jpg", "exif-II.jpg"}) {
    const std::string file = ReadFileBytes(DataPath(name));
    const TSetCopy whole = ExtractCopy(name);
    const auto [exifStart, exifEnd] = ExifSegmentRange(file);
    for (size_t length = 0; length < file.size(); ++length) {
      const TExtracted cut = ExtractBytes(std::string_view(file).substr(0, length));
      const std::string where = std::string(name) + " cut to " + std::to_string(length);
      if (length < 2 || (length > exifStart && length < exifEnd)) {
        EXPECT_EQ(cut.code, kFailed) << where;
      } else if (length == exifEnd) {
        ASSERT_EQ(cut.code, kOk) << where;
        EXPECT_EQ(CopySet(cut.set.get()), whole) << where;
      } else if (length > exifEnd && cut.code == kOk) {
        // Cut in the body of a later segment or in the scan data. Cut in a later segment header, the
        // file answers kFailed.
        EXPECT_EQ(CopySet(cut.set.get()), whole) << where;
      } else if (length < exifEnd && cut.code == kOk) {
        // Inside the JFIF segment: the walk ends at the file's end before any Exif data.
        EXPECT_TRUE(CopySet(cut.set.get()).values.empty()) << where;
      } else {
        EXPECT_EQ(cut.code, kFailed) << where;
      }
    }
  }
}

// Every byte up to the end of the Exif segment flipped in two ways: the reader answers kOk or kFailed,
// and the sanitizers see nothing.
TEST(ExtractFromFile, FlippedBytesAnswerOkOrFailed) {
  for (const char* name : {"exif-MM.jpg", "exif-II.jpg"}) {
    const std::string file = ReadFileBytes(DataPath(name));
    for (size_t pos = 0; pos < ExifSegmentRange(file).second; ++pos) {
      for (uint8_t mask : {0xFF, 0x01}) {
        std::string flipped = file;
        flipped[pos] = static_cast<char>(flipped[pos] ^ mask);
        const int32_t code = ExtractBytes(flipped).code;
        EXPECT_TRUE(code == kOk || code == kFailed) << name << " byte " << pos << ": " << Fundal::ResultName(code);
      }
    }
  }
}

// Each allocation of the reader (stream, sets, values, list nodes, the segment buffer) failing in
// turn: the answer is kOutOfMemory with no set, and nothing leaks.
TEST(ExtractFromFile, EveryFailedAllocationAnswersOutOfMemory) {
  const std::string path = DataPath("exif-MM-xmp-icc.jpg");
  Fundal::TOwnedPtr<IExifInfoExtractorImp> extractor(new IExifInfoExtractorImp);
  uint32_t failures = 0;
  // The first run whose n-th allocation is never reached succeeds and ends the loop.
  for (uint32_t n = 1; n < 10000; ++n) {
    Fundal::FailNthAllocation(n);
    IExifInfoSet* set = nullptr;
    const int32_t code = extractor->ExtractFromFile(path.c_str(), &set);
    Fundal::FailNthAllocation(0);
    Fundal::TOwnedPtr<IExifInfoSet> holder(set);
    if (code == kOk) break;
    ++failures;
    EXPECT_EQ(code, kOutOfMemory) << "allocation " << n;
    EXPECT_EQ(set, nullptr);
  }
  EXPECT_GT(failures, 40u);
  Fundal::Testing::ExpectFailureAnswersWhenNewFails([&] {
    IExifInfoSet* set = nullptr;
    const int32_t code = extractor->ExtractFromFile(path.c_str(), &set);
    Fundal::StdClassFree(set);
    return code;
  });
}

// Run by the CTest step MetavueExifAgainstExiftool: writes our set of every *.jpg in the folder
// named by ORTIVEX_EXIF_DUMP as <file>.ours.json. Skipped in the ordinary run.
TEST(ExifDumpExternal, WritesOurSetsAsJson) {
  const char* folder = std::getenv("ORTIVEX_EXIF_DUMP");
  if (folder == nullptr) GTEST_SKIP() << "run through the exiftool CTest step";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".jpg") continue;
    const TExtracted result = ExtractFile(entry.path().string());
    ASSERT_EQ(result.code, kOk) << entry.path();
    std::ofstream(entry.path().string() + ".ours.json") << CopySet(result.set.get()).Json();
    ++files;
  }
  EXPECT_GT(files, 0);
}

} // namespace
} // namespace Metavue::Testing
