// Group lookup by rectangle and point.
#include "VistaraFixtures.h"

#include "Contara/IRecList.h"
#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Vistara/testing/TRecordingRenderer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace Vistara::Testing {
namespace {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_IPOINT2D;
using Fundal::T_IRECT2D;

// Group 1 has the box (10, 10)-(20, 20), its nested group 2 (12, 12)-(12, 12), group 3 (100, 100).
constexpr const char* kPickScript =
    "group 1; up; move 10,10; move 20,20; group 2; move 12,12; end 2; end 1; group 3; up; move 100,100; end "
    "3";

struct PickCase {
  const char* name;
  std::optional<T_IRECT2D> rect;
  std::optional<T_IPOINT2D> point;
  int32_t tolerance;
  std::vector<uintptr_t> keys;
};

const PickCase kPickCases[] = {
    {"RectMeetingAGroupAndItsNestedOne", T_IRECT2D{0, 0, 15, 15}, {}, 0, {1, 2}},
    {"RectMissingTheNestedGroup", T_IRECT2D{13, 13, 50, 50}, {}, 0, {1}},
    {"BordersAreInside", T_IRECT2D{12, 12, 12, 12}, {}, 0, {1, 2}},
    {"RectAroundTheLastGroup", T_IRECT2D{90, 90, 200, 200}, {}, 0, {3}},
    {"RectMeetingNothing", T_IRECT2D{-5, -5, 0, 0}, {}, 0, {}},
    {"PointWithinTheTolerance", {}, T_IPOINT2D{25, 25}, 5, {1}},
    {"NegativeToleranceCountsAsItsMagnitude", {}, T_IPOINT2D{25, 25}, -5, {1}},
    {"PointBeyondTheTolerance", {}, T_IPOINT2D{25, 25}, 4, {}},
    {"PointNearANestedGroup", {}, T_IPOINT2D{14, 14}, 2, {1, 2}},
    {"PointNearButRectMissing", T_IRECT2D{90, 90, 200, 200}, T_IPOINT2D{12, 12}, 0, {}},
    {"PointAndRectBothHolding", T_IRECT2D{0, 0, 50, 50}, T_IPOINT2D{100, 100}, 100, {1, 2}},
    {"ExtremeToleranceOverflowsNothing", {}, T_IPOINT2D{0, 0}, -2147483647 - 1, {1, 2, 3}},
};

class GetGroupRefsByClipRectAndPtCases : public testing::TestWithParam<PickCase> {};

TEST_P(GetGroupRefsByClipRectAndPtCases, TakesTheGroupsWhoseBoxesPassNestedOnesInsideTakenOnes) {
  const PickCase& c = GetParam();
  IDisplayListImp list(nullptr);
  ASSERT_EQ(Record(list, kPickScript), kOk);
  Contara::IRecList* found = reinterpret_cast<Contara::IRecList*>(1);
  const int32_t rc = list.GetGroupRefsByClipRectAndPt(c.rect ? &*c.rect : nullptr,
                                                      c.point ? &*c.point : nullptr, c.tolerance, &found);
  std::vector<const void*> expected;
  for (uintptr_t key : c.keys) expected.push_back(Obj(key));
  if (expected.empty()) {
    EXPECT_EQ(rc, kNo);
    EXPECT_EQ(found, nullptr);
  } else {
    EXPECT_EQ(rc, kOk);
    Fundal::StdClassFree(found);
    EXPECT_EQ(
        KeysOf(PickGroups(list, c.rect ? &*c.rect : nullptr, c.point ? &*c.point : nullptr, c.tolerance)),
        expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Picks, GetGroupRefsByClipRectAndPtCases, testing::ValuesIn(kPickCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GetGroupRefsByClipRect, AnswersEachGroupsReferencesLocationAndBox) {
  IDisplayListImp list(nullptr);
  TVistaraOpInfo info = GroupInfo(3);
  info.refs.bytes[15] = 0x77;
  ASSERT_EQ(list.BeginGroup(&info, 0), kOk);
  ASSERT_EQ(Record(list, "move -4,9; end 3"), kOk);
  const T_IRECT2D rect = {-10, -10, 10, 10};
  const auto groups = PickGroups(list, &rect);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].size, sizeof(TVistaraOpInfo));
  EXPECT_EQ(groups[0].refs.bytes[15], 0x77);
  EXPECT_EQ(groups[0].block, info.block);
  EXPECT_EQ(groups[0].opIndex, info.opIndex);
  EXPECT_EQ(groups[0].box.xMin, -4);
  EXPECT_EQ(groups[0].box.yMax, 9);
}

// Without a rectangle the last replay decides: group 1 was outside its clip, and group 2, never
// reached inside it, is not examined.
TEST(GetGroupRefsByClipRect, WithoutRectTakesTheGroupsTheLastReplayDidNotFindOutside) {
  IDisplayListImp list(nullptr);
  ASSERT_EQ(Record(list, kPickScript), kOk);
  EXPECT_EQ(KeysOf(PickGroups(list)), (std::vector{Obj(1), Obj(2), Obj(3)}));
  TRecordingRenderer renderer;
  const TVistaraExecuteParms parms = ExecParms(&renderer, {90, 90, 200, 200});
  ASSERT_EQ(list.Execute(&parms), kOk);
  EXPECT_EQ(KeysOf(PickGroups(list)), std::vector{Obj(3)});
}

TEST(GetGroupRefsByClipRect, NullOutOrNoListAnswerTheirCodes) {
  IDisplayListImp list(nullptr);
  EXPECT_EQ(list.GetGroupRefsByClipRect(nullptr, nullptr), kInvalidArg);
  Contara::IRecList* found = nullptr;
  EXPECT_EQ(list.GetGroupRefsByClipRect(nullptr, &found), kNo);
  ASSERT_EQ(list.NewSecondaryDList(nullptr), kOk);
  ASSERT_EQ(list.SelectSecondaryDList(1), kOk);
  ASSERT_EQ(list.DeleleSecondaryDList(1), kOk); // the current index now names no list
  EXPECT_EQ(list.GetGroupRefsByClipRect(nullptr, &found), kOutOfMemory);
  EXPECT_EQ(found, nullptr);
}

// The result list, then its first node: either failing frees what was made and answers no list.
TEST(GetGroupRefsByClipRect, MemoryRunningOutAnswersOutOfMemoryWithoutList) {
  IDisplayListImp list(nullptr);
  ASSERT_EQ(Record(list, kPickScript), kOk);
  for (uint32_t n : {1u, 2u}) {
    SCOPED_TRACE(n);
    Contara::IRecList* found = reinterpret_cast<Contara::IRecList*>(1);
    Fundal::FailNthAllocation(n);
    const int32_t rc = list.GetGroupRefsByClipRect(nullptr, &found);
    Fundal::FailNthAllocation(0);
    EXPECT_EQ(rc, kOutOfMemory);
    EXPECT_EQ(found, nullptr);
  }
}

} // namespace
} // namespace Vistara::Testing
