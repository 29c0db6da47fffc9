// The camera data of a photo carried into a picture written from it, read back by exiftool, the
// independent reader; and the Exif structures that cannot be fitted, each refused.
#include "Imaging/ExifCarry.h"

#include "ExternalTools.h"
#include "Fundal/ResultCodes.h"
#include "Imaging/ByteSink.h"
#include "Imaging/ImageFormat.h"
#include "Imaging/Transform.h"
#include "Vcl/tests/TempFolder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Imaging {
namespace {

using Fundal::kFailed;
using Fundal::kOk;
using OrtivexTest::ReadBytes;
using OrtivexTest::WriteBytes;

const std::string kSeeds =
    std::filesystem::path(ORTIVEX_TEST_DATA).parent_path().parent_path().string() + "/fuzz/corpus/ExifCarry/";

// The tags the tests read, and what `exiftool -n` reads of each in `file` ("-" where it has none): one
// run of exiftool a file, which takes most of a test's time.
const char* const kTags[] = {"Make", "Model", "FocalLength", "DateTimeOriginal", "Orientation", "ExifImageWidth",
                             "ThumbnailLength", "Warning"};
std::map<std::string, std::string> ExiftoolReads(const std::string& file) {
  std::string command = "exiftool -T -n";
  for (const char* tag : kTags) command += std::string(" -") + tag;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen((command + " '" + file + "'").c_str(), "r"), ::pclose);
  std::string line;
  char buffer[256];
  while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) line += buffer;
  std::map<std::string, std::string> tags;
  std::size_t at = 0;
  for (const char* tag : kTags) {
    const std::size_t end = std::min(line.find_first_of("\t\n", at), line.size());
    tags[tag] = line.substr(at, end - at);
    at = end + 1;
  }
  return tags;
}

// The bitmap of a picture file; an empty one when it cannot be read.
struct TLoaded {
  TBitmap bitmap = EmptyBitmap();
  ~TLoaded() { FreeBitmap(&bitmap); }
};

// The photo turned a quarter clockwise and written as a JPEG at `to`, as a turn writes it.
void WriteTurned(const std::string& photo, const std::string& to) {
  TLoaded loaded, turned;
  ASSERT_EQ(LoadImageFile(photo.c_str(), &loaded.bitmap), kOk);
  ASSERT_EQ(RotateBitmap(loaded.bitmap, 9000, 0xFFFFFF, false, &turned.bitmap), kOk);
  ASSERT_EQ(SaveImageFile(to.c_str(), turned.bitmap, TImageFormat::Jpeg, {}), kOk);
}

// A turned photo keeps its camera data (make, model, focal length, the date taken) in either byte
// order and beside other segments; its orientation says the pixels stand as written, the frame the
// camera wrote stays (it tells the camera set-up what the pixels are of), the old picture's thumbnail is
// gone, and the pixels are those written.
TEST(CarryExif, ATurnedPhotoKeepsItsCameraDataStandingAsWritten) {
  ASSERT_TRUE(Testing::RunTool("exiftool -ver")) << "exiftool is installed by scripts/install-deps";
  struct Case { const char* seed; const char* orientation; };
  const Case kCases[] = {{"exif-MM.jpg", "-"}, {"exif-II-turned.jpg", "1"}, {"exif-MM-xmp-icc.jpg", "-"},
                         {"exif-II-standalone-markers.jpg", "-"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.seed);
    OrtivexTest::TTempFolder folder;
    const std::string photo = kSeeds + c.seed, turned = folder.File("turned.jpg");
    WriteTurned(photo, turned);
    TLoaded written, carried;
    ASSERT_EQ(LoadImageFile(turned.c_str(), &written.bitmap), kOk);

    ASSERT_EQ(CarryExif(photo.c_str(), turned.c_str()), kOk);

    const auto read = ExiftoolReads(turned), taken = ExiftoolReads(photo);
    for (const char* tag : {"Make", "Model", "FocalLength", "DateTimeOriginal"}) EXPECT_EQ(read.at(tag), taken.at(tag)) << tag;
    EXPECT_EQ(read.at("Make"), "Ortivex Test");
    EXPECT_EQ(read.at("FocalLength"), "35");
    EXPECT_EQ(read.at("Orientation"), c.orientation);
    EXPECT_EQ(read.at("ExifImageWidth"), "16");
    EXPECT_EQ(read.at("ThumbnailLength"), "-");
    EXPECT_EQ(read.at("Warning"), "-");
    ASSERT_EQ(LoadImageFile(turned.c_str(), &carried.bitmap), kOk);
    ASSERT_EQ(carried.bitmap.height, written.bitmap.height);
    for (uint32_t y = 0; y < carried.bitmap.height; ++y)
      ASSERT_EQ(std::string(reinterpret_cast<const char*>(RowOf(carried.bitmap, y)), carried.bitmap.stride),
                std::string(reinterpret_cast<const char*>(RowOf(written.bitmap, y)), written.bitmap.stride));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1) << "no temporary stays";
  }
}

// Nothing to carry leaves the written picture as it is: a photo without camera data, one that is no
// JPEG, one gone, one whose Exif data cannot be fitted; and a picture of a format that holds no camera
// data. A picture that cannot be read is refused.
TEST(CarryExif, NothingToCarryLeavesThePictureAsWritten) {
  OrtivexTest::TTempFolder folder;
  const std::string turned = folder.File("turned.jpg");
  WriteTurned(kSeeds + "exif-MM.jpg", turned);
  const std::string bytes = ReadBytes(turned);
  WriteBytes(folder.File("plain.jpg"), bytes); // a JPEG of ours: no camera data
  WriteBytes(folder.File("photo.bmp"), "BM not a JPEG");
  for (const std::string& photo : {folder.File("plain.jpg"), folder.File("photo.bmp"), folder.File("gone.jpg"), kSeeds + "ifd0-past-segment.jpg",
                                   kSeeds + "count-past-segment.jpg", kSeeds + "cut-in-exif.jpg"}) {
    SCOPED_TRACE(photo);
    EXPECT_EQ(CarryExif(photo.c_str(), turned.c_str()), kOk);
    EXPECT_EQ(ReadBytes(turned), bytes);
  }
  WriteBytes(folder.File("turned.bmp"), "BM a bitmap");
  EXPECT_EQ(CarryExif((kSeeds + "exif-MM.jpg").c_str(), folder.File("turned.bmp").c_str()), kOk);
  EXPECT_EQ(ReadBytes(folder.File("turned.bmp")), "BM a bitmap");
  EXPECT_EQ(CarryExif((kSeeds + "exif-MM.jpg").c_str(), folder.File("gone.jpg").c_str()), kFailed);
  EXPECT_FALSE(std::filesystem::exists(folder.File("gone.jpg")));
}

// The Exif segment of the turned seed with its TIFF block changed at `at` (counted from the block's
// first byte) to `bytes`.
std::string ChangedSegment(std::size_t at, const std::string& bytes) {
  const std::string photo = ReadBytes(kSeeds + "exif-II-turned.jpg");
  std::vector<std::string> segments;
  EXPECT_EQ(ExifSegmentsOf(reinterpret_cast<const uint8_t*>(photo.data()), photo.size(), segments), kOk);
  EXPECT_EQ(segments.size(), 1u);
  std::string segment = segments.empty() ? std::string() : segments[0];
  if (10 + at + bytes.size() <= segment.size()) segment.replace(10 + at, bytes.size(), bytes);
  return segment;
}

// A TIFF block that breaks its own format is never fitted (its orientation could not be set): each
// break refused without reading past the segment. The unbroken block is fitted and keeps its size.
TEST(FitExifToPicture, ABrokenTiffBlockIsRefused) {
  std::string whole = ChangedSegment(0, "");
  // The seed is little-endian; its TIFF block begins 10 bytes into the segment.
  const auto le16 = [&](std::size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(whole[10 + at]) | static_cast<uint8_t>(whole[11 + at]) << 8);
  };
  const uint32_t ifd0 = le16(4);
  std::size_t orientation = 0;
  for (uint32_t k = 0; k < le16(ifd0); ++k)
    if (le16(ifd0 + 2 + 12 * k) == 0x0112) orientation = ifd0 + 2 + 12 * k;
  ASSERT_NE(orientation, 0u);
  struct Case { const char* name; std::string segment; bool fitted; };
  const Case kCases[] = {
      {"whole", whole, true},
      {"an unknown byte order", ChangedSegment(0, "IM"), false},
      {"not 42", ChangedSegment(2, std::string("\x2B\x00", 2)), false},
      {"IFD0 past the segment", ChangedSegment(4, std::string("\xF0\xFF\x00\x00", 4)), false},
      {"entries past the segment", ChangedSegment(ifd0, std::string("\xA0\x0F", 2)), false},
      {"an orientation of LONG", ChangedSegment(orientation + 2, std::string("\x04\x00", 2)), false},
      {"two orientations", ChangedSegment(orientation + 4, std::string("\x02\x00", 2)), false},
      {"no TIFF block", whole.substr(0, 12), false},
      {"no Exif identifier", ChangedSegment(0, "").replace(4, 4, "Exih"), false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string segment = c.segment;
    EXPECT_EQ(FitExifToPicture(segment), c.fitted);
    EXPECT_EQ(segment.size(), c.segment.size());
  }
}

// The walk finds every Exif segment before the image data and no other; a file cut inside a segment
// answers kFailed with those before it; bytes that are no JPEG have none.
TEST(ExifSegmentsOf, FindsTheExifSegmentsBeforeTheImageData) {
  struct Case { const char* name; std::string bytes; int32_t code; std::size_t found; };
  const std::string turned = ReadBytes(kSeeds + "exif-II-turned.jpg");
  const std::string second = turned.substr(0, 2) + ChangedSegment(0, "") + turned.substr(2);
  const Case kCases[] = {
      {"one", turned, kOk, 1},
      {"beside XMP and ICC", ReadBytes(kSeeds + "exif-MM-xmp-icc.jpg"), kOk, 1},
      {"two", second, kOk, 2},
      {"cut inside it", ReadBytes(kSeeds + "cut-in-exif.jpg"), kFailed, 0},
      {"no JPEG", "BM", kOk, 0},
      {"SOI alone", std::string("\xFF\xD8", 2), kOk, 0},
      {"a marker without 0xFF", std::string("\xFF\xD8\x12\xE1", 4), kFailed, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> segments;
    EXPECT_EQ(ExifSegmentsOf(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), segments), c.code);
    EXPECT_EQ(segments.size(), c.found);
  }
}

} // namespace
} // namespace Imaging
