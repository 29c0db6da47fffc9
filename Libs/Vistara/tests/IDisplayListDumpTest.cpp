// Golden dumps: small recording scripts, each with the dump written by hand from the line formats.
#include "VistaraFixtures.h"

#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"

#include <gtest/gtest.h>

#include <string>

namespace Vistara::Testing {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kOk;

struct DumpCase {
  const char* name;
  const char* script;
  std::string dump;
};

const DumpCase kDumpCases[] = {
    {"NewListIsEmpty", "", CrLf({"DISPLAY LIST IS EMPTY!"})},
    // Repeated pen values and points record nothing; so do the construction's 0 values.
    {"RepeatsRecordNothing", "color 5; color 5; width 0; style 0; move 1,2; move 1,2; color 0",
     CrLf({"PENCOLOR 5", "MOVETO 1,2 [PENDOWN]", "PENCOLOR 0"})},
    // A group starts with pen down at (0, 0) and colour, width and style 0, whatever came before.
    {"GroupResetsThePen", "color 5; move 3,3; up; group 1; color 0; move 0,0; color 5; move 3,3; end 1",
     CrLf({"PENCOLOR 5", "MOVETO 3,3 [PENDOWN]", "BEGINGROUP 00000001", "   PENCOLOR 5",
           "   MOVETO 3,3 [PENDOWN]", "ENDGROUP 00000001"})},
    // So does the end of a group, for what follows it.
    {"GroupEndResetsThePen", "group 1; color 5; up; move 3,3; end 1; color 0; move 0,0; color 5; move 3,3",
     CrLf({"BEGINGROUP 00000001", "   PENCOLOR 5", "   MOVETO 3,3 [PENUP]", "ENDGROUP 00000001", "PENCOLOR 5",
           "MOVETO 3,3 [PENDOWN]"})},
    {"NestedGroupsIndent", "group A; seg 0,0,5,5; group B; up; move 1,1; end B; group C; end C; end A",
     CrLf({"BEGINGROUP 0000000A [HASSUBGROUPS]", "   MOVETO 5,5 [PENDOWN]", "   BEGINGROUP 0000000B",
           "      MOVETO 1,1 [PENUP]", "   ENDGROUP 0000000B", "   BEGINGROUP 0000000C",
           "   ENDGROUP 0000000C", "ENDGROUP 0000000A"})},
    {"UnsignedValuesPrintSigned", "color 4294967295; width -3; style 4294967294",
     CrLf({"PENCOLOR -1", "PENWIDTH -3", "PENSTYLE -2"})},
    {"HatchOps", "hatch 1234ABCD,5,1.5,0.25; vtx 2,7,9,10,-20; endhatch",
     CrLf({"BEGINHATCH 1234ABCD,5", "HATCHVTX 2,(10,-20)", "ENDHATCH"})},
    {"TextOp", "up; move 10,20; text 30,40,Hello",
     CrLf({"MOVETO 10,20 [PENUP]", "TEXT 30,40 \"Hello\" FONT \"Arial\",-12,0000"})},
    // Deleting the first group leaves its slots empty; the block still holds the second.
    {"DeletedOpsLeaveNops", "group 1; move 1,1; end 1; group 2; move 2,2; end 2; delete 1",
     CrLf({"NOP", "NOP", "NOP", "BEGINGROUP 00000002", "   MOVETO 2,2 [PENDOWN]", "ENDGROUP 00000002"})},
    {"DeletingEveryGroupEmptiesTheList", "group 1; move 1,1; end 1; delete 1",
     CrLf({"DISPLAY LIST IS EMPTY!"})},
};

class DumpToFileGolden : public testing::TestWithParam<DumpCase> {};

TEST_P(DumpToFileGolden, WritesTheLinesOfTheFormats) {
  IDisplayListImp list(nullptr);
  ASSERT_EQ(Record(list, GetParam().script), kOk);
  EXPECT_EQ(DumpBytes(list), GetParam().dump);
}

INSTANTIATE_TEST_SUITE_P(Scripts, DumpToFileGolden, testing::ValuesIn(kDumpCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DumpToFile, TextIsCutTo128BytesAndItsControlCharactersShowAsDots) {
  IDisplayListImp list(nullptr);
  const std::string text = "a\tb" + std::string(130, 'x');
  const DLFontDef font = TestFont();
  ASSERT_EQ(list.Text2P(1, 2, text.c_str(), &font), kOk);
  const std::string expected = "TEXT 1,2 \"a.b" + std::string(125, 'x') + "\" FONT \"Arial\",-12,0000";
  EXPECT_EQ(DumpBytes(list), CrLf({expected.c_str()}));
}

TEST(DumpToFile, The257thOpStartsASecondBlockUnseenInTheDump) {
  IDisplayListImp list(nullptr);
  std::string expected;
  for (int32_t x = 1; x <= 257; ++x) {
    ASSERT_EQ(list.MoveTo(x, 0), kOk);
    expected += "MOVETO " + std::to_string(x) + ",0 [PENDOWN]\r\n";
  }
  EXPECT_EQ(DumpBytes(list), expected);
}

// A block keeps its slots when a deletion empties only part of them; once the rest is deleted by a
// later call, it holds no op and dumps as one line.
TEST(DumpToFile, ABlockEmptiedByTwoDeletionsDumpsAsEmptyBlock) {
  IDisplayListImp list(nullptr);
  // Group 1 takes slots 0-2 and group 2 slots 3-255 of the first block; group 3 opens the second.
  ASSERT_EQ(Record(list, "group 1; move 1,1; end 1; group 2"), kOk);
  for (int32_t x = 1; x <= 251; ++x) ASSERT_EQ(list.MoveTo(x, 9), kOk);
  ASSERT_EQ(Record(list, "end 2; group 3; move 3,3; end 3; delete 2; delete 1"), kOk);
  EXPECT_EQ(DumpBytes(list),
            CrLf({"EMPTY BLOCK!", "BEGINGROUP 00000003", "   MOVETO 3,3 [PENDOWN]", "ENDGROUP 00000003"}));
}

TEST(DumpToFile, KeysPrintTheirLow4Bytes) {
  IDisplayListImp list(nullptr);
  ASSERT_EQ(Record(list, "group 1200000034; end 1200000034"), kOk);
  EXPECT_EQ(DumpBytes(list), CrLf({"BEGINGROUP 00000034", "ENDGROUP 00000034"}));
}

TEST(DumpToFile, BadNameFolderOrMemoryAnswersItsCode) {
  IDisplayListImp list(nullptr);
  EXPECT_EQ(list.DumpToFile(nullptr), kInvalidArg);
  TTempFolder folder;
  EXPECT_EQ(list.DumpToFile(folder.File("missing/dump.txt").c_str()), kFailed);
  Fundal::FailNthAllocation(1); // the stream
  const int32_t rc = list.DumpToFile(folder.File("dump.txt").c_str());
  Fundal::FailNthAllocation(0);
  EXPECT_EQ(rc, Fundal::kOutOfMemory);
}

} // namespace
} // namespace Vistara::Testing
