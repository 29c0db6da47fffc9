// Recording: boxes, out-of-order calls, group locations and deletion, lists, options and the hold
// and release hooks.
#include "VistaraFixtures.h"

#include "Fundal/ResultCodes.h"

#include <gtest/gtest.h>

#include <string>

namespace Vistara::Testing {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_IRECT2D;

void ExpectBox(const TVistaraOpInfo& group, const T_IRECT2D& box) {
  EXPECT_EQ(group.box.xMin, box.xMin);
  EXPECT_EQ(group.box.yMin, box.yMin);
  EXPECT_EQ(group.box.xMax, box.xMax);
  EXPECT_EQ(group.box.yMax, box.yMax);
}

// -- Boxes --------------------------------------------------------------------------------------------------

TEST(MoveTo, WidensEveryOpenGroupAndNoClosedOne) {
  IDisplayListImp list(nullptr);
  ASSERT_EQ(Record(list, "group 1; move 5,6; group 2; move -3,10; end 2; up; move 7,-1; end 1; "
                         "group 3; move 100,100; end 3"),
            kOk);
  const auto groups = PickGroups(list);
  ASSERT_EQ(KeysOf(groups), (std::vector{Obj(1), Obj(2), Obj(3)}));
  // Points 5,6, -3,10 and 7,-1 fell while group 1 was open, so x runs from -3 to 7 and y from -1
  // to 10; the last one counts although the pen was up.
  ExpectBox(groups[0], {-3, -1, 7, 10});
  ExpectBox(groups[1], {-3, 10, -3, 10});
  ExpectBox(groups[2], {100, 100, 100, 100});
}

TEST(MoveTo, ToTheCurrentPointLeavesTheBoxesAlone) {
  IDisplayListImp list(nullptr);
  // A new list's pen stands at 0,0, so neither move goes anywhere, whether the pen is down or up.
  ASSERT_EQ(Record(list, "group 1; move 0,0; up; move 0,0; end 1"), kOk);
  const auto groups = PickGroups(list);
  ASSERT_EQ(groups.size(), 1u);
  ExpectBox(groups[0], kEmpty);
}

TEST(Text2P, WidensOpenGroupsByItsSecondPoint) {
  IDisplayListImp list(nullptr);
  ASSERT_EQ(Record(list, "group 1; up; move 4,4; text -8,9,Hi; end 1"), kOk);
  ExpectBox(PickGroups(list).at(0), {-8, 4, 4, 9});
}

TEST(EndHatch, WidensOpenGroupsByTheHatchBoxWhichOnlyVerticesWiden) {
  IDisplayListImp list(nullptr);
  ASSERT_EQ(Record(list, "group 1; hatch 1,0,1,0; vtx 0,0,0,10,20; vtx 0,0,0,-5,30"), kOk);
  // The vertices so far sit only in the hatch's own box; the group takes it over at endhatch.
  ExpectBox(PickGroups(list).at(0), kEmpty);
  ASSERT_EQ(Record(list, "endhatch; end 1"), kOk);
  ExpectBox(PickGroups(list).at(0), {-5, 20, 10, 30});
}

// The empty hatch box's corners would otherwise grow the group to the whole plane.
TEST(EndHatch, WithoutVerticesLeavesTheBoxesAlone) {
  IDisplayListImp list(nullptr);
  ASSERT_EQ(Record(list, "group 1; move 1,1; hatch 1,0,1,0; endhatch; end 1"), kOk);
  ExpectBox(PickGroups(list).at(0), {1, 1, 1, 1});
}

// -- Calls out of order -------------------------------------------------------------------------------------

struct OrderCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  const char* before;
  const char* call;
  int32_t code;
};

// Closing with no group open answers kInvalidArg, while closing a key other than the open group's,
// or a hatch call in the wrong state, answers kFailed.
const OrderCase kOrderCases[] = {
    {"EndGroupWithoutOpenGroup", "move 1,1", "end 1", kInvalidArg},
    {"EndGroupOfAnotherKey", "group 1; move 1,1", "end 2", kFailed},
    // Keys are pointer-sized: objects sharing their low address half stay apart.
    {"EndGroupOfAKeyEqualInItsLow4Bytes", "group 100000001", "end 1", kFailed},
    {"SecondBeginHatch", "hatch 1,0,1,0", "hatch 2,0,1,0", kFailed},
    {"HatchVertexWithoutHatch", "move 1,1", "vtx 0,0,0,1,1", kFailed},
    {"EndHatchWithoutHatch", "move 1,1", "endhatch", kFailed},
    {"EndHatchAfterClear", "group 1; hatch 1,0,1,0; vtx 0,0,0,1,1; clear", "endhatch", kFailed},
};

class RecordingOutOfOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(RecordingOutOfOrder, AnswersItsCodeAndRecordsNothing) {
  IDisplayListImp list(nullptr);
  ASSERT_EQ(Record(list, GetParam().before), kOk);
  // The dump taken before the call is the reference: an op left behind by the refused call would
  // show up as a difference.
  const std::string dump = DumpBytes(list);
  EXPECT_EQ(Record(list, GetParam().call), GetParam().code);
  EXPECT_EQ(DumpBytes(list), dump);
}

INSTANTIATE_TEST_SUITE_P(Calls, RecordingOutOfOrder, testing::ValuesIn(kOrderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EndGroup, ComparesOnlyTheKeyOfTheReferences) {
  IDisplayListImp list(nullptr);
  TVistaraOpInfo begin = GroupInfo(7);
  // Byte 12 lies past the pointer-sized key; the end info has zero there and must still match.
  begin.refs.bytes[12] = 0x55;
  ASSERT_EQ(list.BeginGroup(&begin, 0), kOk);
  const TVistaraOpInfo end = GroupInfo(7);
  EXPECT_EQ(list.EndGroup(&end), kOk);
}

TEST(BeginGroup, NullOrShortInfoAnswersInvalidArg) {
  IDisplayListImp list(nullptr);
  EXPECT_EQ(list.BeginGroup(nullptr, 0), kInvalidArg);
  TVistaraOpInfo info = GroupInfo(1);
  info.size = sizeof info - 1;
  EXPECT_EQ(list.BeginGroup(&info, 0), kInvalidArg);
  EXPECT_EQ(list.DeleteGroup(&info), kInvalidArg);
  EXPECT_EQ(list.EndGroup(nullptr), kInvalidArg);
  EXPECT_EQ(list.IsEmpty(), kOk);
}

TEST(Text2P, NullTextOrFontAnswersInvalidArg) {
  IDisplayListImp list(nullptr);
  const DLFontDef font = TestFont();
  EXPECT_EQ(list.Text2P(1, 1, nullptr, &font), kInvalidArg);
  EXPECT_EQ(list.Text2P(1, 1, "x", nullptr), kInvalidArg);
  EXPECT_EQ(list.IsEmpty(), kOk);
}

TEST(Clear, EmptiesTheListAndResetsThePen) {
  IDisplayListImp list(nullptr);
  // Leaves colour 5, a raised pen, the point 3,3 and an open group behind for Clear to undo.
  ASSERT_EQ(Record(list, "color 5; up; move 3,3; group 1"), kOk);
  ASSERT_EQ(list.Clear(), kOk);
  EXPECT_EQ(list.IsEmpty(), kOk);
  // kInvalidArg rather than kFailed shows that no group is open any more, not just another one.
  EXPECT_EQ(Record(list, "end 1"), kInvalidArg);
  // Colour 0 and point 0,0 are the reset values, so setting them records nothing; colour 5 and
  // point 3,3 would be dropped as repeats if the old state had survived.
  ASSERT_EQ(Record(list, "color 0; move 0,0; color 5; move 3,3"), kOk);
  EXPECT_EQ(DumpBytes(list), CrLf({"PENCOLOR 5", "MOVETO 3,3 [PENDOWN]"}));
}

// -- Locations ----------------------------------------------------------------------------------------------

TEST(BeginGroup, NamesItsOpAndThe257thOpOpensASecondBlock) {
  IDisplayListImp list(nullptr);
  TVistaraOpInfo first = GroupInfo(1);
  first.box = {1, 2, 3, 4};
  ASSERT_EQ(list.BeginGroup(&first, 0), kOk);
  EXPECT_NE(first.block, nullptr);
  EXPECT_EQ(first.opIndex, 0u);
  // BeginGroup writes the op's place into the caller's info and overwrites the box passed in, here
  // 1,2,3,4, with zeros.
  ExpectBox(first, {0, 0, 0, 0});
  // The begin op has slot 0 and these moves take 1 to 254, leaving slot 255 for group 2. Counting
  // x from 1 matters: a move to the starting point 0,0 would not be recorded.
  for (int32_t x = 1; x <= 254; ++x) ASSERT_EQ(list.MoveTo(x, 0), kOk);
  TVistaraOpInfo last = GroupInfo(2);
  ASSERT_EQ(list.BeginGroup(&last, 0), kOk);
  EXPECT_EQ(last.block, first.block);
  EXPECT_EQ(last.opIndex, 255u);
  TVistaraOpInfo next = GroupInfo(3);
  ASSERT_EQ(list.BeginGroup(&next, 0), kOk);
  EXPECT_NE(next.block, first.block);
  EXPECT_EQ(next.opIndex, 0u);
}

TEST(DeleteGroup, DeletesNestedGroupsReleasingEachOnce) {
  THoldCounts counts;
  TCountingList list(counts);
  ASSERT_EQ(
      Record(list, "group 1; move 1,1; group 2; move 2,2; end 2; group 3; end 3; end 1; group 4; end 4"),
      kOk);
  EXPECT_EQ(Record(list, "delete 1"), kOk);
  // Groups 2 and 3 lie between the begin and end of group 1 and go with it, one release each;
  // group 4 is untouched.
  EXPECT_EQ(counts.releases, (std::map<const void*, int>{{Obj(1), 1}, {Obj(2), 1}, {Obj(3), 1}}));
  EXPECT_EQ(KeysOf(PickGroups(list)), std::vector{Obj(4)});
  // Group 2 is already gone, so no group with its key is found, which is kNo and not a failure.
  EXPECT_EQ(Record(list, "delete 2"), kNo);
}

TEST(DeleteGroup, DropsTheBlocksItEmptied) {
  IDisplayListImp list(nullptr);
  // Group 1 fills the first block exactly and group 2 the start of the second.
  ASSERT_EQ(Record(list, "group 1"), kOk);
  // One begin, 254 moves and one end make 256 ops, a full block.
  for (int32_t x = 1; x <= 254; ++x) ASSERT_EQ(list.MoveTo(x, 0), kOk);
  ASSERT_EQ(Record(list, "end 1; group 2; move 9,9; end 2; delete 1"), kOk);
  EXPECT_EQ(DumpBytes(list), CrLf({"BEGINGROUP 00000002", "   MOVETO 9,9 [PENDOWN]", "ENDGROUP 00000002"}));
  EXPECT_EQ(Record(list, "delete 2"), kOk);
  EXPECT_EQ(list.IsEmpty(), kOk);
}

TEST(DeleteGroup, ByLocationNeedsALiveBeginOpOfAClosedGroup) {
  IDisplayListImp list(nullptr);
  TVistaraOpInfo group1 = GroupInfo(1), group2 = GroupInfo(2), other = GroupInfo(9);
  ASSERT_EQ(list.BeginGroup(&group1, 0), kOk); // op 0
  ASSERT_EQ(Record(list, "move 1,1; end 1"), kOk);
  ASSERT_EQ(list.BeginGroup(&group2, 0), kOk); // op 3, left open
  ASSERT_EQ(list.NewSecondaryDList(nullptr), kOk);
  ASSERT_EQ(list.SelectSecondaryDList(1), kOk);
  // A genuine block with a begin op in slot 0, but it belongs to list 1, not to the primary list
  // the deletes run on.
  ASSERT_EQ(list.BeginGroup(&other, 0), kOk);
  ASSERT_EQ(list.SelectPrimaryDList(), kOk);
  int local = 0;

  struct Case {
    const char* name;
    DLBlockHandle block;
    uint32_t index;
  };
  // The primary list holds begin, move, end and begin in slots 0 to 3, so its count is 4 and index
  // 4 is the first one past it.
  const Case cases[] = {
      {"AnotherListsBlock", other.block, 0},
      {"NotABlock", reinterpret_cast<DLBlockHandle>(&local), 0},
      {"IndexPastTheCount", group1.block, 4},
      {"NotABeginOp", group1.block, 1},
      {"AGroupStillOpen", group2.block, 3},
  };
  const std::string dump = DumpBytes(list);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TVistaraOpInfo info = GroupInfo(1);
    info.block = c.block;
    info.opIndex = c.index;
    EXPECT_EQ(list.DeleteGroup(&info), kFailed);
    // Changing the selection needs a begin op too but not a closed group, so only the open group
    // in slot 3 accepts it; the dump does not show the change.
    EXPECT_EQ(list.GroupSelFlagChange(&info, 1), c.index == 3 ? kOk : kFailed);
    EXPECT_EQ(DumpBytes(list), dump);
  }
  TVistaraOpInfo byLocation = GroupInfo(99); // the references are not looked at
  byLocation.block = group1.block;
  // 0x10000 has zero in its low 16 bits, which is the slot of group 1's begin op.
  byLocation.opIndex = 0x10000; // the low 16 bits name the slot
  EXPECT_EQ(list.DeleteGroup(&byLocation), kOk);
  EXPECT_EQ(KeysOf(PickGroups(list)), std::vector{Obj(2)});
}

// -- Lists --------------------------------------------------------------------------------------------------

TEST(NewSecondaryDList, TheSeventhSucceedsAndTheEighthAnswersFailed) {
  IDisplayListImp list(nullptr);
  for (uint32_t expected = 1; expected <= 7; ++expected) {
    uint32_t index = 0;
    ASSERT_EQ(list.NewSecondaryDList(&index), kOk);
    EXPECT_EQ(index, expected);
  }
  uint32_t index = 0;
  EXPECT_EQ(list.NewSecondaryDList(&index), kFailed);
  EXPECT_EQ(index, 0xFFFFFFFFu);
  // Secondary lists are numbered 1 to 7; 0 and 8 test just outside both ends.
  EXPECT_EQ(list.HasSecondaryDList(0), kNo);
  EXPECT_EQ(list.HasSecondaryDList(7), kOk);
  EXPECT_EQ(list.HasSecondaryDList(8), kNo);
  EXPECT_EQ(list.SelectSecondaryDList(0), kInvalidArg);
  EXPECT_EQ(list.SelectSecondaryDList(8), kInvalidArg);
}

TEST(NewSecondaryDList, ListsRecordApartAndTheCurrentStays) {
  IDisplayListImp list(nullptr);
  ASSERT_EQ(Record(list, "move 1,1"), kOk);
  ASSERT_EQ(list.NewSecondaryDList(nullptr), kOk);
  EXPECT_EQ(DumpBytes(list), CrLf({"MOVETO 1,1 [PENDOWN]"}));
  ASSERT_EQ(list.SelectSecondaryDList(1), kOk);
  EXPECT_EQ(list.IsEmpty(), kOk);
  ASSERT_EQ(Record(list, "move 1,1"), kOk); // the pen state is the list's own
  // If the point were shared with the primary list, the pen would already stand at 1,1 and this
  // move would have recorded nothing.
  EXPECT_EQ(DumpBytes(list), CrLf({"MOVETO 1,1 [PENDOWN]"}));
}

TEST(DeleleSecondaryDList, ReleasesItsGroupsAndMovesLaterListsDown) {
  THoldCounts counts;
  TCountingList list(counts);
  ASSERT_EQ(list.NewSecondaryDList(nullptr), kOk);
  ASSERT_EQ(list.NewSecondaryDList(nullptr), kOk);
  ASSERT_EQ(list.SelectSecondaryDList(1), kOk);
  // Group 11 stays open on purpose: deleting the list must release open groups too. Script keys
  // are hexadecimal, hence Obj(0x11) below.
  ASSERT_EQ(Record(list, "group 1; end 1; group 11"), kOk);
  ASSERT_EQ(list.SelectSecondaryDList(2), kOk);
  ASSERT_EQ(Record(list, "group 2; end 2"), kOk);

  EXPECT_EQ(list.DeleleSecondaryDList(0), kInvalidArg);
  EXPECT_EQ(list.DeleleSecondaryDList(3), kInvalidArg);
  ASSERT_EQ(list.DeleleSecondaryDList(1), kOk);
  EXPECT_EQ(counts.releases, (std::map<const void*, int>{{Obj(1), 1}, {Obj(0x11), 1}}));
  EXPECT_EQ(list.HasSecondaryDList(2), kNo);
  // The current index stayed 2, now past the last list: it has no record lists.
  EXPECT_EQ(list.IsEmpty(), kOk);
  EXPECT_EQ(list.MoveTo(1, 1), kOutOfMemory);
  EXPECT_EQ(Record(list, "group 3"), kOutOfMemory);
  ASSERT_EQ(list.SelectSecondaryDList(1), kOk);
  // What was list 2 now answers to index 1 with its group intact.
  EXPECT_EQ(KeysOf(PickGroups(list)), std::vector{Obj(2)});
}

TEST(Options, OptionZeroSwitchesHatchReplay) {
  IDisplayListImp list(nullptr);
  int32_t value = -1;
  EXPECT_EQ(list.GetOption(kDLOptionHatchReplay, &value), kOk);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(list.SetOption(kDLOptionHatchReplay, 0), kOk);
  EXPECT_EQ(list.GetOption(kDLOptionHatchReplay, &value), kOk);
  EXPECT_EQ(value, 0);
  // A nonzero value such as -7 reads back as 1, not as given.
  EXPECT_EQ(list.SetOption(kDLOptionHatchReplay, -7), kOk);
  EXPECT_EQ(list.GetOption(kDLOptionHatchReplay, &value), kOk);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(list.GetOption(kDLOptionHatchReplay, nullptr), kInvalidArg);
  // An unknown option also sets the value to 0; it held 1 from the read before.
  EXPECT_EQ(list.GetOption(1, &value), kInvalidArg);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(list.SetOption(1, 1), kInvalidArg);
}

// -- Hooks --------------------------------------------------------------------------------------------------

TEST(BeginGroup, AFailedHoldTakesTheGroupBackAndReleasesItOnce) {
  THoldCounts counts;
  {
    // The inner scope destroys the list before the last check, since group 1 is released only
    // then.
    TCountingList list(counts);
    list.failingHolds = {Obj(2)};
    ASSERT_EQ(Record(list, "group 1; move 1,1"), kOk);
    const std::string dump = DumpBytes(list);
    TVistaraOpInfo info = GroupInfo(2);
    EXPECT_EQ(list.BeginGroup(&info, 0), kFailed);
    EXPECT_EQ(info.block, nullptr);
    // The hook counts its hold before refusing, so exactly one release is owed.
    EXPECT_EQ(counts.releases[Obj(2)], 1);
    EXPECT_EQ(DumpBytes(list), dump);
    // The pen state was not reset and the stack is group 1 again.
    ASSERT_EQ(Record(list, "move 1,1; end 1"), kOk);
    // The repeated move 1,1 adds no line because the point is still 1,1; a pen reset would have
    // recorded it a second time.
    EXPECT_EQ(DumpBytes(list), CrLf({"BEGINGROUP 00000001", "   MOVETO 1,1 [PENDOWN]", "ENDGROUP 00000001"}));
  }
  EXPECT_EQ(counts.holds, counts.releases);
}

TEST(BeginGroup, AHoldAnsweringNotImplementedKeepsTheGroup) {
  THoldCounts counts;
  TCountingList list(counts);
  list.failingHolds = {Obj(1)};
  list.failAnswer = kNotImplemented;
  EXPECT_EQ(Record(list, "group 1"), kNotImplemented);
  // The end matches, so the group went onto the stack in spite of the answer.
  EXPECT_EQ(Record(list, "end 1"), kOk);
  EXPECT_EQ(KeysOf(PickGroups(list)), std::vector{Obj(1)});
}

TEST(Destruction, ReleasesTheGroupsOfEveryListOnce) {
  THoldCounts counts;
  {
    TCountingList list(counts);
    ASSERT_EQ(Record(list, "group 1; group 2; end 2"), kOk); // group 1 stays open
    ASSERT_EQ(list.NewSecondaryDList(nullptr), kOk);
    ASSERT_EQ(list.NewSecondaryDList(nullptr), kOk);
    ASSERT_EQ(list.SelectSecondaryDList(2), kOk);
    ASSERT_EQ(Record(list, "group 3; end 3; group 1; end 1"), kOk);
  }
  // Key 1 was held in the primary list and again in secondary list 2, hence 2.
  EXPECT_EQ(counts.holds, (std::map<const void*, int>{{Obj(1), 2}, {Obj(2), 1}, {Obj(3), 1}}));
  // List 2 is current when the object dies, so the releases must reach past the current list;
  // group 1 of the primary list, never closed, is released as well.
  EXPECT_EQ(counts.releases, counts.holds);
}

} // namespace
} // namespace Vistara::Testing
