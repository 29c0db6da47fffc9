// The walk over a JPEG file's marker segments, on files written by hand: which segments reach the
// EXIF set, fill bytes, the jump over the entropy-coded data and damaged segment headers.
#include "Fundal/ResultCodes.h"
#include "Metavue/IExifInfoSet.h"
#include "MetavueFixtures.h"

#include <string>

#include <gtest/gtest.h>

namespace Metavue::Testing {
namespace {

using namespace std::string_literals;
using Fundal::kFailed;
using Fundal::kOk;

// A TIFF block with one entry, Make = "Ex".
std::string SmallTiff(bool bigEndian = true) {
  TTiffBlock block(bigEndian);
  return block.Ifd(8, {{271, kAscii, 3, block.Raw("Ex\0"s)}}).Bytes();
}

const TSetCopy kSmallSet{kExifMainSetID, {{271, Contara::kTaggedValString, {}, "Ex\0"s}}, {}};
const TSetCopy kEmptySet{kExifMainSetID, {}, {}};

std::string Xmp() { return Segment(0xE1, "http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>"s); }
std::string Icc() { return Segment(0xE2, "ICC_PROFILE\0\x01\x01"s + std::string(128, '\0')); }
std::string Comment(std::string_view text) { return Segment(0xFE, text); }

struct TWalkCase {
  const char* name;
  std::string bytes;
  int32_t code;
  TSetCopy set; // when the code is kOk
};

const TWalkCase kWalkCases[] = {
    {"NoApp1OrApp2", Jpeg({Comment("hello")}), kOk, kEmptySet},
    {"OnlySoi", "\xFF\xD8"s, kOk, kEmptySet},
    {"ExifAlone", Jpeg({ExifSegment(SmallTiff())}), kOk, kSmallSet},
    // Most camera and edited files carry XMP or an ICC profile beside the Exif data.
    {"XmpAndIccAroundExif", Jpeg({Xmp(), ExifSegment(SmallTiff()), Icc(), Xmp()}), kOk, kSmallSet},
    {"FlashPixBehindExif", Jpeg({ExifSegment(SmallTiff()), FlashPixSegment()}), kOk,
     {kExifMainSetID, kSmallSet.values, {{kExifFlashPixSetID, {}, {}}}}},
    {"TwoFlashPix", Jpeg({FlashPixSegment(), FlashPixSegment()}), kOk,
     {kExifMainSetID, {}, {{kExifFlashPixSetID, {}, {}}, {kExifFlashPixSetID, {}, {}}}}},
    {"App1OfTenBytesIsPassedOver", Jpeg({Segment(0xE1, "Exif\0\0"s), ExifSegment(SmallTiff())}), kOk, kSmallSet},
    {"ExifIdentifierWithLength14IsPassedOver", Jpeg({Segment(0xE1, "Exif\0\0MM\0\x2A\0\0"s)}), kOk, kEmptySet},
    {"ExifWithoutItsZeroByteIsPassedOver", Jpeg({Segment(0xE1, "Exif\0X"s + SmallTiff())}), kOk, kEmptySet},
    {"FlashPixWithoutZeroByteIsPassedOver", Jpeg({Segment(0xE2, "FPXR\0\x01\x01\0\0\0\0\0\0"s)}), kOk, kEmptySet},
    {"FlashPixPaddedWithFFIsPassedOver", Jpeg({Segment(0xE2, "FPXR\0\xFF\x01\0\0\0\0\0\0"s)}), kOk, kEmptySet},
    // Some writers pad the Exif identifier with 0xFF; other readers take it.
    {"ExifPaddedWithFF", Jpeg({Segment(0xE1, "Exif\0\xFF"s + SmallTiff())}), kOk, kSmallSet},
    // RST0 to RST7 and TEM have no length field: the next marker follows their two bytes.
    {"StandaloneMarkersBeforeExif",
     "\xFF\xD8\xFF\xD0\xFF\xD1\xFF\xD2\xFF\xD3\xFF\xD4\xFF\xD5\xFF\xD6\xFF\xD7\xFF\x01"s + ExifSegment(SmallTiff()) +
         "\xFF\xD9"s,
     kOk, kSmallSet},
    {"StandaloneMarkerWithFillBytes", "\xFF\xD8\xFF\xFF\xD3"s + ExifSegment(SmallTiff()) + "\xFF\xD9"s, kOk, kSmallSet},
    {"StandaloneMarkerLast", "\xFF\xD8"s + ExifSegment(SmallTiff()) + "\xFF\xD0"s, kOk, kSmallSet},
    // Five 0xFF in a row before a marker code (four fill bytes) are allowed; six are not.
    {"FourFillBytes", "\xFF\xD8"s + "\xFF\xFF\xFF\xFF"s + ExifSegment(SmallTiff()) + "\xFF\xD9"s, kOk, kSmallSet},
    {"FiveFillBytes", "\xFF\xD8"s + "\xFF\xFF\xFF\xFF\xFF"s + ExifSegment(SmallTiff()) + "\xFF\xD9"s, kFailed, {}},
    {"NoMarkerWhereOneBegins", "\xFF\xD8"s + "\x00"s + ExifSegment(SmallTiff()), kFailed, {}},
    {"LengthFieldZero", "\xFF\xD8\xFF\xFE\x00\x00"s, kFailed, {}},
    {"LengthFieldOne", "\xFF\xD8\xFF\xFE\x00\x01\x00"s, kFailed, {}},
    {"FileEndsInLengthField", "\xFF\xD8\xFF\xE1\x00"s, kFailed, {}},
    {"FileEndsAfterMarkerPrefix", "\xFF\xD8\xFF"s, kFailed, {}},
    {"FileEndsInFillBytes", "\xFF\xD8\xFF\xFF\xFF"s, kFailed, {}},
    // A segment other than Exif that the file cuts short ends the walk like the file's end does.
    {"CommentPastTheEnd", "\xFF\xD8"s + ExifSegment(SmallTiff()) + "\xFF\xFE\x01\x00xyz"s, kOk, kSmallSet},
    {"NoEoi", "\xFF\xD8"s + ExifSegment(SmallTiff()), kOk, kSmallSet},
    // The walk stops at EOI, whatever follows it.
    {"SecondImageAfterEoi", Jpeg({ExifSegment(SmallTiff())}) + Jpeg({ExifSegment(SmallTiff())}), kOk, kSmallSet},
    // The walk ends at SOS: Exif data comes before the image. A SOS in the last two bytes is a cut file.
    {"SosFourBytesBeforeTheEnd", "\xFF\xD8"s + ExifSegment(SmallTiff()) + "\xFF\xDA\xFF\xD9"s, kOk, kSmallSet},
    {"SosThreeBytesBeforeTheEnd", "\xFF\xD8\xFF\xDA\x00"s, kFailed, {}},
    {"SosAtTheEnd", "\xFF\xD8\xFF\xDA"s, kFailed, {}},
    // Markers in the scan data are not looked at, nor what follows EOI (it used to be taken for a marker).
    {"ScanDataHoldsMarkers", "\xFF\xD8\xFF\xDA"s + ExifSegment("MM") + "\xFF\xD9"s, kOk, kEmptySet},
    {"BytesAfterEoiAreNotRead", Jpeg({ExifSegment(SmallTiff())}) + "\x00\x00"s, kOk, kSmallSet},
    {"DamagedExifEndsTheWalk", Jpeg({ExifSegment("MM\0\x2A\0\0\0\x08"s), ExifSegment(SmallTiff())}), kFailed, {}},
};

TEST(ExtractFromFile, WalksTheMarkerSegments) {
  for (const TWalkCase& c : kWalkCases) {
    SCOPED_TRACE(c.name);
    const TExtracted result = ExtractBytes(c.bytes);
    ASSERT_EQ(result.code, c.code) << Fundal::ResultName(result.code);
    if (c.code == kOk) {
      EXPECT_EQ(CopySet(result.set.get()), c.set);
    }
  }
}

TEST(ExtractFromFile, FirstMarkerOtherThanSoiAnswersFailed) {
  const std::string cases[] = {""s, "\xFF"s, "\xD8\xFF"s, "\xFF\xFF\xD8"s, "\xFF\xD9"s, "\x89PNG\r\n\x1A\n"s,
                               "\x00\xD8"s + ExifSegment(SmallTiff())};
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    EXPECT_EQ(ExtractBytes(bytes).code, kFailed);
  }
}

TEST(ExtractFromFile, ByteOrdersOfHandMadeBlocksGiveEqualSets) {
  const TExtracted mm = ExtractBytes(Jpeg({ExifSegment(SmallTiff(true))}));
  const TExtracted ii = ExtractBytes(Jpeg({ExifSegment(SmallTiff(false))}));
  ASSERT_EQ(mm.code, kOk);
  ASSERT_EQ(ii.code, kOk);
  EXPECT_EQ(CopySet(mm.set.get()), CopySet(ii.set.get()));
}

// TIFF aligns IFDs to words of the block: behind a segment of odd length the block itself begins at an
// odd file position, and its even offsets must still be read where they are.
TEST(ExtractFromFile, BlockAtAnOddFilePositionKeepsItsOffsets) {
  TTiffBlock block(true);
  block.Ifd(8, {{271, kAscii, 3, block.Raw("Ex\0"s)}}, 26).Ifd(26, {{272, kAscii, 3, block.Raw("Md\0"s)}});
  const std::string bytes = Jpeg({Comment("odd"), ExifSegment(block.Bytes())});
  ASSERT_EQ(bytes.find("Exif") % 2, 1u) << "the block must begin at an odd file position";
  const TExtracted result = ExtractBytes(bytes);
  ASSERT_EQ(result.code, kOk);
  const TSetCopy set = CopySet(result.set.get());
  ASSERT_EQ(set.values.size(), 2u);
  EXPECT_EQ(set.values[1].bytes, "Md\0"s);
}

// Each Exif segment is read into the same main set, in file order.
TEST(ExtractFromFile, SecondExifSegmentAddsToTheMainSet) {
  const TExtracted result = ExtractBytes(Jpeg({ExifSegment(SmallTiff(true)), ExifSegment(SmallTiff(false))}));
  ASSERT_EQ(result.code, kOk);
  const TSetCopy set = CopySet(result.set.get());
  EXPECT_EQ(set.values.size(), 2u);
}

} // namespace
} // namespace Metavue::Testing
