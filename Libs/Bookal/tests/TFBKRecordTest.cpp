/*
 * Checks how record fields pass between stored bytes and variables, and how large the described
 * sections are in each version. A TFBKRecord is made either by Loading or by Storing, and the same
 * field calls then run in that direction, limited to the offsets its extent covers. The section
 * descriptions are measured through ExtentOf, which answers the extent for a version without any
 * bytes at hand. The last test stands apart and checks an angle computed from two coefficients.
 */
#include "Bookal/FBKFormat.h"
#include "Bookal/FBKSections.h"
#include "Bookal/TFBKRecord.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace Bookal {
namespace {

// A field of 8 bytes holding a counted string: what a reader takes for each length byte and room.
TEST(TFBKRecordCountedString, ReadsAtMostFieldLessOneAndRoomLessOneCharacters) {
  struct Row {
    uint8_t length;
    uint32_t room;
    const char* expected;
  };
  // The length byte uses one of the 8 bytes, so lengths 8 and 255 are cut to the 7 characters that
  // can follow it. Room counts the terminator: room 4 gives "ABC", and room 1 has space for
  // nothing but the terminator.
  const Row rows[] = {{3, 16, "ABC"},  {7, 16, "ABCDEFG"}, {8, 16, "ABCDEFG"}, {255, 16, "ABCDEFG"},
                      {255, 4, "ABC"}, {0, 16, ""},        {5, 1, ""}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.length) + std::string(" in room ") + std::to_string(row.room));
    uint8_t field[8] = {row.length, 'A', 'B', 'C', 'D', 'E', 'F', 'G'};
    // Filled with 'x' so that the terminator must come from the reader and not from a buffer that
    // was zero already.
    std::vector<char> text(row.room, 'x');
    TFBKRecord io = TFBKRecord::Loading(field, TFBKExtent{0, 8});
    io.CountedString(0, 8, text.data(), row.room, 7);
    EXPECT_STREQ(text.data(), row.expected);
  }
}

TEST(TFBKRecordCountedString, WritesLengthCharactersAndZeros) {
  uint8_t field[8];
  // The filler shows any byte left unwritten; the three after the text must become zeros, not stay
  // 0xEE.
  std::memset(field, 0xEE, sizeof field);
  char text[16] = "ABCDEFGHIJ";
  TFBKRecord io = TFBKRecord::Storing(field, TFBKExtent{0, 8});
  // The text has ten characters and room for more, but the last argument holds what is stored to
  // four.
  io.CountedString(0, 8, text, sizeof text, 4);
  const uint8_t expected[8] = {4, 'A', 'B', 'C', 'D', 0, 0, 0};
  EXPECT_EQ(std::memcmp(field, expected, 8), 0);
}

TEST(TFBKRecordZeroTerminated, AFullFieldIsCutAndTerminated) {
  uint8_t field[4] = {'W', 'X', 'Y', 'Z'};
  char text[8];
  TFBKRecord io = TFBKRecord::Loading(field, TFBKExtent{0, 4});
  // The field has no zero of its own, so the terminator is added in the variable, which has space
  // for it.
  io.ZeroTerminated(0, 4, text, sizeof text);
  EXPECT_STREQ(text, "WXYZ");
  // Three bytes hold two characters and the terminator, so the variable's size cuts the text
  // before the field's does.
  char small[3];
  io.ZeroTerminated(0, 4, small, sizeof small);
  EXPECT_STREQ(small, "WX");
  uint8_t out[4];
  TFBKRecord store = TFBKRecord::Storing(out, TFBKExtent{0, 4});
  // Storing is stricter than loading: the field's last byte is kept for the terminator, so the
  // four characters read above go back as three.
  store.ZeroTerminated(0, 4, text, sizeof text);
  EXPECT_EQ(std::memcmp(out, "WXY\0", 4), 0); // room for the terminator
}

TEST(TFBKRecordReal, UnsetRealHasItsFixedBytesAndIsRecognisedByItsBand) {
  uint8_t bytes[10];
  double unset = kFBKUnsetReal;
  TFBKRecord store = TFBKRecord::Storing(bytes, TFBKExtent{0, 10});
  // A real takes ten bytes in the record but is a double in memory, so the comparison covers the
  // conversion as well as the value.
  store.Real(0, unset);
  const uint8_t expected[10] = {0x00, 0xE8, 0x1B, 0xA6, 0x2C, 0x69, 0x4D, 0x92, 0x4B, 0xC1};
  EXPECT_EQ(std::memcmp(bytes, expected, 10), 0);
  struct Row {
    double x;
    bool unset;
  };
  // The band is open to small deviations around -1e100: -1.19e100 and -9.81e99 lie inside,
  // -1.2e100 and -9.8e99 outside. The sign counts, so 1e100 is an ordinary value.
  const Row rows[] = {{-1e100, true},   {-1.19e100, true}, {-9.81e99, true}, {-1.2e100, false},
                      {-9.8e99, false}, {1e100, false},    {0.0, false}};
  for (const Row& row : rows) EXPECT_EQ(IsUnsetReal(row.x), row.unset) << row.x;
}

// A field outside the stored extent is skipped both ways: older, shorter forms of a record.
TEST(TFBKRecordExtent, FieldsOutsideTheStoredBytesKeepTheirValues) {
  uint8_t bytes[4] = {1, 0, 0, 0};
  uint32_t inside = 0, outside = 77;
  // The extent runs from offset 10 up to but not including 14, and bytes[0] stands for offset 10.
  // Offset 20 lies behind it and offset 2 before it, so neither load may touch its variable.
  TFBKRecord load = TFBKRecord::Loading(bytes, TFBKExtent{10, 14});
  load.U32(10, inside);
  load.U32(20, outside);
  load.U32(2, outside);
  EXPECT_EQ(inside, 1u);
  EXPECT_EQ(outside, 77u);
  // The array has just these four bytes, so a store at offset 20 that was not skipped would write
  // outside it.
  TFBKRecord store = TFBKRecord::Storing(bytes, TFBKExtent{10, 14});
  store.U32(20, outside); // nothing written
  EXPECT_EQ(bytes[0], 1);
}

// Each description answers the size the format gives the section in the versions where it changes.
TEST(FBKSectionsExtent, SizesFollowTheVersion) {
  struct Row {
    const char* name;
    uint32_t version, size;
    // Lambdas without captures convert to this plain function pointer, which lets sections with
    // different descriptions share one table.
    TFBKExtent (*extent)(uint32_t);
  };
  // Most rows stand in pairs on either side of a change, such as LayerHeader with 4 bytes at 1039
  // and 68 at 1040. Sizes need not grow: Notes halves from 512 to 256 at 1050. A size of 0 means
  // the version stores nothing for that section.
  const Row rows[] = {
      {"Notes", 1049, 512, [](uint32_t v) { return ExtentOf(DescribeNotes, v); }},
      {"Notes", 1050, 256, [](uint32_t v) { return ExtentOf(DescribeNotes, v); }},
      {"LayerHeader", 1039, 4, [](uint32_t v) { return ExtentOf(DescribeLayerHeader, v); }},
      {"LayerHeader", 1040, 68, [](uint32_t v) { return ExtentOf(DescribeLayerHeader, v); }},
      {"LayerRecord", 1053, 18, [](uint32_t v) { return ExtentOf(DescribeLayerRecord, v); }},
      {"LayerRecord", 1054, 26, [](uint32_t v) { return ExtentOf(DescribeLayerRecord, v); }},
      {"Pregeo9", 1043, 86, [](uint32_t v) { return ExtentOf(DescribePregeoType9, v); }},
      {"Pregeo9", 1044, 94, [](uint32_t v) { return ExtentOf(DescribePregeoType9, v); }},
      {"Schema", 1038, 0, [](uint32_t v) { return ExtentOf(DescribeSchema, v); }},
      {"Schema", 1040, 4, [](uint32_t v) { return ExtentOf(DescribeSchema, v); }},
      {"Schema", 1041, 8, [](uint32_t v) { return ExtentOf(DescribeSchema, v); }},
      {"Reading", 1035, 74, [](uint32_t v) { return ExtentOf(DescribeReading, v); }},
      {"Reading", 1036, 104, [](uint32_t v) { return ExtentOf(DescribeReading, v); }},
      {"Vertex", 1031, 38, [](uint32_t v) { return ExtentOf(DescribeVertex, v); }},
      {"Vertex", 1032, 39, [](uint32_t v) { return ExtentOf(DescribeVertex, v); }},
      {"TinHeader", 1011, 0, [](uint32_t v) { return ExtentOf(DescribeTinHeader, v); }},
      {"TinHeader", 1012, 1, [](uint32_t v) { return ExtentOf(DescribeTinHeader, v); }},
      {"TinHeader", 1013, 4, [](uint32_t v) { return ExtentOf(DescribeTinHeader, v); }},
      {"TinHeader", 1015, 262, [](uint32_t v) { return ExtentOf(DescribeTinHeader, v); }},
      {"TinHeader", 1018, 263, [](uint32_t v) { return ExtentOf(DescribeTinHeader, v); }},
      {"TinHeader", 1019, 265, [](uint32_t v) { return ExtentOf(DescribeTinHeader, v); }},
      {"Triangle", 1037, 31, [](uint32_t v) { return ExtentOf(DescribeTriangle, v); }},
      {"Triangle", 1038, 35, [](uint32_t v) { return ExtentOf(DescribeTriangle, v); }},
      {"Graphic", 1014, 11, [](uint32_t v) { return ExtentOf(DescribeGraphicSettings, v); }},
      {"Graphic", 1046, 18, [](uint32_t v) { return ExtentOf(DescribeGraphicSettings, v); }},
      {"Graphic", 1047, 24, [](uint32_t v) { return ExtentOf(DescribeGraphicSettings, v); }},
      {"Graphic", 1056, 24, [](uint32_t v) { return ExtentOf(DescribeGraphicSettings, v); }},
      {"Graphic", 1057, 28, [](uint32_t v) { return ExtentOf(DescribeGraphicSettings, v); }},
      {"IsoCurves", 1019, 52, [](uint32_t v) { return ExtentOf(DescribeIsoCurves, v); }},
      {"IsoCurves", 1020, 72, [](uint32_t v) { return ExtentOf(DescribeIsoCurves, v); }},
      {"Georef", 1034, 939, [](uint32_t v) { return ExtentOf(DescribeGeoref, v); }},
      {"Georef", 1058, 949, [](uint32_t v) { return ExtentOf(DescribeGeoref, v); }},
      {"Georef", 1059, 959, [](uint32_t v) { return ExtentOf(DescribeGeoref, v); }},
      {"View", 1020, 153, [](uint32_t v) { return ExtentOf(DescribeViewRecord, v); }},
      {"View", 1029, 421, [](uint32_t v) { return ExtentOf(DescribeViewRecord, v); }},
      {"View", 1030, 425, [](uint32_t v) { return ExtentOf(DescribeViewRecord, v); }},
  };
  for (const Row& row : rows) {
    // All rows fail on this same line, so the message names the section and version.
    EXPECT_EQ(row.extent(row.version).Size(), row.size) << row.name << " " << row.version;
  }
}

TEST(FBKSectionsGeoref, AngleDerivedFromTheCoefficients) {
  struct Row {
    double a, b, angle;
  };
  constexpr double kPi = 3.14159265358979323846;
  // With a not 0 the ratio of b to a decides: (1, -1) and (-1, 1) both give a quarter of pi, with
  // no regard to the quadrant. A zero ratio answers 2 pi, not 0. With a at 0 the sign of b
  // decides, and b at 0 goes with the positive side. The 1e-11 row must count as zero, since a
  // difference that large is far beyond what EXPECT_DOUBLE_EQ tolerates.
  const Row rows[] = {{1, 0, 2 * kPi},    {1, 1, 1.75 * kPi}, {1, -1, 0.25 * kPi}, {0, 2, 1.5 * kPi},
                      {0, -2, 0.5 * kPi}, {0, 0, 1.5 * kPi},  {1, 1e-11, 2 * kPi}, {-1, 1, 0.25 * kPi}};
  for (const Row& row : rows) {
    EXPECT_DOUBLE_EQ(DeriveGeorefAngle(row.a, row.b), row.angle) << row.a << ", " << row.b;
  }
}

} // namespace
} // namespace Bookal
