// The chain: steps and end point, inversion, merge modes, merging across gaps, box, clone, mark.
#include "Tarvel3/ITarvelChainImp.h"

#include <gtest/gtest.h>

#include <string>

#include "Fundal/ResultCodes.h"
#include "Fundal/testing/NewFailure.h"
#include "Tarvel3/Tarvel3Steps.h"
#include "Tarvel3Fixtures.h"

namespace Tarvel3 {
namespace {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_IPOINT2D;
using Fundal::T_IRECT2D;
using Testing::MakeChain;
using Testing::PointsOf;
using Testing::StepsOf;

// The out parameter becomes a return value, so that points can be compared in one expression. The
// result code is dropped; p starts at (0, 0).
T_IPOINT2D EndOf(ITarvelChain* chain) {
  T_IPOINT2D p{};
  chain->GetEndPt(&p);
  return p;
}

T_IPOINT2D StartOf(ITarvelChain* chain) {
  T_IPOINT2D p{};
  chain->GetStartPt(&p);
  return p;
}

// Directions 0, 6, 7 and 0 add (1, 0), (0, 1), (1, 1) and (1, 0), together (3, 2): from (1, 1) the
// end is (4, 3). Moving the start to (-10, 4) shifts the end by the same sum, to (-7, 6).
TEST(ITarvelChainSteps, EndFollowsStepsAndStartAndClearKeepsStartAndMark) {
  auto chain = MakeChain({1, 1}, "0670");
  EXPECT_EQ(EndOf(chain.get()), (T_IPOINT2D{4, 3}));
  const T_IPOINT2D moved{-10, 4};
  ASSERT_EQ(chain->SetStartPt(&moved), kOk);
  EXPECT_EQ(EndOf(chain.get()), (T_IPOINT2D{-7, 6}));
  // Directions run from 0 to 7, so 8 is the first one refused, and the refusal must not append
  // anything.
  EXPECT_EQ(chain->AddStep(8), kInvalidArg);
  EXPECT_EQ(StepsOf(chain.get()), "0670");
  chain->OpenClose(0);
  ASSERT_EQ(chain->Clear(), kOk);
  EXPECT_EQ(StepsOf(chain.get()), "");
  EXPECT_EQ(StartOf(chain.get()), moved);
  // Without steps the end coincides with the start, so Clear has to bring the end back along with
  // dropping the steps.
  EXPECT_EQ(EndOf(chain.get()), moved);
  EXPECT_EQ(chain->IsClosed(), kOk);
}

TEST(ITarvelChainSteps, BadIndexesAndNullOutsAnswerInvalidArg) {
  auto chain = MakeChain({0, 0}, "01");
  uint32_t direction = 99;
  EXPECT_EQ(chain->GetStep(2, &direction), kInvalidArg);
  EXPECT_EQ(chain->GetStep(0, nullptr), kInvalidArg);
  T_IPOINT2D p{5, 5};
  EXPECT_EQ(chain->ApplyRelStep(2, &p), kInvalidArg);
  EXPECT_EQ(chain->ApplyReverseRelStep(2, &p), kInvalidArg);
  // The refused calls for index 2, one past the two steps, must not have moved the point. The
  // valid calls below rely on it still being (5, 5).
  EXPECT_EQ(p, (T_IPOINT2D{5, 5}));
  EXPECT_EQ(chain->ApplyRelStep(0, nullptr), kInvalidArg);
  EXPECT_EQ(chain->GetStepCount(nullptr), kInvalidArg);
  EXPECT_EQ(chain->GetStartPt(nullptr), kInvalidArg);
  EXPECT_EQ(chain->SetStartPt(nullptr), kInvalidArg);
  EXPECT_EQ(chain->GetEndPt(nullptr), kInvalidArg);
  EXPECT_EQ(chain->CalcBoundingBox(nullptr), kInvalidArg);
  EXPECT_EQ(chain->Clone(nullptr), kInvalidArg);
  // Step 1 has direction 1, which is (1, -1): (5, 5) goes to (6, 4), and the reverse call
  // subtracts the same offset again.
  ASSERT_EQ(chain->ApplyRelStep(1, &p), kOk);
  EXPECT_EQ(p, (T_IPOINT2D{6, 4}));
  ASSERT_EQ(chain->ApplyReverseRelStep(1, &p), kOk);
  EXPECT_EQ(p, (T_IPOINT2D{5, 5}));
}

// The comparison is strict, and kOk means yes: two steps are less than 3 but not less than 2, and
// an empty chain is not less than 0.
TEST(ITarvelChainHaveLessThanNSteps, ComparesWithTheStepCount) {
  struct Case {
    const char* steps;
    uint32_t n;
    int32_t answer;
  };
  for (const Case& c : {Case{"", 1, kOk}, Case{"", 0, kNo}, Case{"00", 2, kNo}, Case{"00", 3, kOk}}) {
    EXPECT_EQ(MakeChain({0, 0}, c.steps)->HaveLessThanNSteps(c.n), c.answer) << c.steps << " < " << c.n;
  }
}

// The argument works the opposite way to what one may expect: 0 closes, and a non-zero value such
// as 5 opens. IsClosed answers kOk for closed and kNo for open.
TEST(ITarvelChainOpenClose, NewChainIsOpenUntilClosed) {
  ITarvelChainImp chain;
  EXPECT_EQ(chain.IsClosed(), kNo);
  EXPECT_EQ(chain.OpenClose(0), kOk);
  EXPECT_EQ(chain.IsClosed(), kOk);
  EXPECT_EQ(chain.OpenClose(5), kOk);
  EXPECT_EQ(chain.IsClosed(), kNo);
}

// The steps are taken in reverse order and each is turned to the opposite direction, 4 further
// modulo 8: "06" read backwards is 6, 0 and becomes "24". The start moves to the old end (2, 2),
// so the same points are passed the other way.
TEST(ITarvelChainInvert, RunsBackwardsFromTheOldEnd) {
  auto chain = MakeChain({1, 1}, "06");
  ASSERT_EQ(chain->Invert(), kOk);
  EXPECT_EQ(StartOf(chain.get()), (T_IPOINT2D{2, 2}));
  EXPECT_EQ(StepsOf(chain.get()), "24");
  EXPECT_EQ(EndOf(chain.get()), (T_IPOINT2D{1, 1}));

  auto empty = MakeChain({7, 8}, "");
  ASSERT_EQ(empty->Invert(), kOk);
  EXPECT_EQ(StartOf(empty.get()), (T_IPOINT2D{7, 8}));
}

// Mode 0 leaves both ends open and compares all four pairings; a mode naming one end leaves only
// the other chain's or this chain's end to choose. Ties differ between the two: with mode 0
// start-start beats end-start, but with the other start given, 5 against √26 ≈ 5.10 rounds to a
// tie and this end is taken. When both ends are given, distance plays no part: the last case keeps
// the pairing that lies 6 apart although another lies only 3 apart.
TEST(ITarvelChainSuggestMergeMode, CompletesUndecidedEndsByRoundedDistance) {
  struct Case {
    const char* name;
    T_IPOINT2D otherStart;
    const char* otherSteps;
    uint32_t mode;
    uint32_t expected;
  };
  // This chain runs from (0, 0) to (1, 0).
  const Case cases[] = {
      {"EndToStartNearest", {4, 0}, "00", 0, kMergeThisEnd | kMergeOtherStart},
      {"StartToStartNearest", {-3, 0}, "44", 0, kMergeThisStart | kMergeOtherStart},
      {"EndToEndNearest", {9, 0}, "4444", 0, kMergeThisEnd | kMergeOtherEnd},
      // start-start is √10 ≈ 3.16 and end-start exactly 3: equal once rounded, so the earlier pairing wins.
      {"RoundedTieGoesToTheEarlierPairing", {1, 3}, "666", 0, kMergeThisStart | kMergeOtherStart},
      {"OtherStartGivenThisStartStrictlyNearer", {-2, 0}, "44", kMergeOtherStart, kMergeThisStart | kMergeOtherStart},
      {"OtherStartGivenEqualDistancesTakeThisEnd", {0, 5}, "0", kMergeOtherStart, kMergeThisEnd | kMergeOtherStart},
      {"ThisEndGivenOtherEndNearer", {6, 0}, "444", kMergeThisEnd, kMergeThisEnd | kMergeOtherEnd},
      {"ThisStartGivenOtherStartNearer", {-1, 0}, "44", kMergeThisStart, kMergeThisStart | kMergeOtherStart},
      {"BothGivenStayAsTheyAre", {4, 0}, "00", kMergeThisStart | kMergeOtherEnd, kMergeThisStart | kMergeOtherEnd},
  };
  for (const Case& c : cases) {
    auto chain = MakeChain({0, 0}, "0");
    auto other = MakeChain(c.otherStart, c.otherSteps);
    // The mode is read and written through the same pointer, so each case works on a copy and
    // c.mode stays the input.
    uint32_t mode = c.mode;
    EXPECT_EQ(chain->SuggestMergeMode(other.get(), &mode), kOk) << c.name;
    EXPECT_EQ(mode, c.expected) << c.name;
  }
}

TEST(ITarvelChainSuggestMergeMode, RefusesNullsAndUndefinedModes) {
  auto chain = MakeChain({0, 0}, "0");
  auto other = MakeChain({4, 0}, "0");
  // Both calls must refuse the same values. SuggestMergeMode also leaves the caller's mode as it
  // was, and a refused Merge leaves the steps alone, as the last line confirms after all attempts.
  for (const uint32_t bad : {2u, 8u, 10u, 16u, 0x13u}) {
    uint32_t mode = bad;
    EXPECT_EQ(chain->SuggestMergeMode(other.get(), &mode), kInvalidArg) << bad;
    EXPECT_EQ(mode, bad);
    EXPECT_EQ(chain->Merge(other.get(), bad), kInvalidArg) << bad;
  }
  EXPECT_EQ(chain->SuggestMergeMode(other.get(), nullptr), kInvalidArg);
  uint32_t mode = 0;
  EXPECT_EQ(chain->SuggestMergeMode(nullptr, &mode), kInvalidArg);
  EXPECT_EQ(StepsOf(chain.get()), "0");
}

// The result is this chain, a bridge and the other chain, with either part reversed where its
// chosen end requires it. In "AtThisStartInvertsThisChain" the starts are 3 apart, so this chain
// is turned to run from (2, 0) to (0, 0): 2 own steps, 3 bridge steps and 2 of the other give
// seven 4s. In "EmptyOtherChain" the turned chain gives 4, and the bridge from (0, 0) to (1, 2)
// gives 6 and 7.
TEST(ITarvelChainMerge, JoinsTheChosenEndsAcrossTheGap) {
  struct Case {
    const char* name;
    T_IPOINT2D start;
    const char* steps;
    T_IPOINT2D otherStart;
    const char* otherSteps;
    uint32_t mode;
    T_IPOINT2D mergedStart;
    const char* mergedSteps;
  };
  const Case cases[] = {
      {"EndToStart", {0, 0}, "00", {5, 0}, "00", 0, {0, 0}, "0000000"},
      {"AtThisStartInvertsThisChain", {0, 0}, "00", {-3, 0}, "44", 0, {2, 0}, "4444444"},
      {"AtTheOtherEndTakesItBackwards", {0, 0}, "00", {9, 0}, "4444", 0, {0, 0}, "000000000"},
      {"TouchingEndsNeedNoBridge", {0, 0}, "07", {2, 1}, "66", 0, {0, 0}, "0766"},
      // One diagonal step bridges a diagonal gap, so the other chain keeps its place.
      {"DiagonalGap", {0, 0}, "00", {3, 1}, "00", 0, {0, 0}, "00700"},
      // Mode 0 would join this start to the other's end; the caller's ends hold.
      {"ModeGivenByTheCaller", {0, 0}, "0", {-4, 0}, "0", kMergeThisEnd | kMergeOtherStart, {0, 0}, "0444440"},
      // All four distances round to 2: start to start wins.
      {"EmptyOtherChain", {0, 0}, "0", {1, 2}, "", 0, {1, 0}, "467"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto chain = MakeChain(c.start, c.steps);
    auto other = MakeChain(c.otherStart, c.otherSteps);
    ASSERT_EQ(chain->Merge(other.get(), c.mode), kOk);
    EXPECT_EQ(StartOf(chain.get()), c.mergedStart);
    EXPECT_EQ(StepsOf(chain.get()), c.mergedSteps);
    // The merged chain ends at the far end of the other chain, which is left as it was.
    const bool otherBackwards = std::string(c.name) == "AtTheOtherEndTakesItBackwards";
    // The case name doubles as the switch for the expected end, so renaming that case means
    // changing the string above too. There the other chain is walked from (5, 0) back to its start
    // (9, 0).
    EXPECT_EQ(EndOf(chain.get()), otherBackwards ? StartOf(other.get()) : EndOf(other.get()));
    EXPECT_EQ(StartOf(other.get()), c.otherStart);
    EXPECT_EQ(StepsOf(other.get()), c.otherSteps);
  }
}

TEST(ITarvelChainMerge, BridgesAGapOfAThousandPixels) {
  auto chain = MakeChain({0, 0}, "0");
  auto other = MakeChain({1001, 400}, "7");
  ASSERT_EQ(chain->Merge(other.get(), 0), kOk);
  uint32_t count = 0;
  chain->GetStepCount(&count);
  // The gap from (1, 0) to (1001, 400) takes one step per pixel of its longer axis, 1000, with the
  // 400 rows covered by diagonal steps among them. Mode 0 picks this pairing by a narrow margin:
  // about 1077.0 against 1078.0 between the starts.
  EXPECT_EQ(count, 1u + 1000u + 1u);
  EXPECT_EQ(EndOf(chain.get()), (T_IPOINT2D{1002, 401}));
  // Every step lands on the next point: the steps stay a chain of neighbours through the bridge.
  const auto points = PointsOf(chain.get());
  // Index 0 is the start and index 1 the old end, so 1000 bridge steps later index 1001 must be
  // the other chain's start.
  EXPECT_EQ(points[1001], (T_IPOINT2D{1001, 400}));
}

TEST(ITarvelChainMerge, ReadsAForeignChainWithoutChangingIt) {
  auto chain = MakeChain({0, 0}, "00");
  // This is not an ITarvelChainImp, so Merge has to read it through the interface alone. Its end
  // (2, 0) touches this chain's end, so it must be taken backwards, four 4s becoming four 0s,
  // without inverting the object itself.
  Testing::TForwardingChain other({6, 0}, "4444");
  ASSERT_EQ(chain->Merge(&other, 0), kOk);
  EXPECT_EQ(StepsOf(chain.get()), "000000");
  EXPECT_EQ(StepsOf(&other), "4444");
  EXPECT_EQ(StartOf(&other), (T_IPOINT2D{6, 0}));
}

TEST(ITarvelChainMerge, RefusesNullAndItself) {
  auto chain = MakeChain({0, 0}, "00");
  EXPECT_EQ(chain->Merge(nullptr, 0), kInvalidArg);
  // Merging a chain with itself would read the steps while they are being rewritten, so it is
  // refused like null.
  EXPECT_EQ(chain->Merge(chain.get(), 0), kInvalidArg);
  EXPECT_EQ(StepsOf(chain.get()), "00");
}

// The chains are placed so that the starts are nearest (√90 against √178 for end-start), which
// makes the merge turn this chain round. A failure must therefore show neither a half-built step
// list nor an inverted chain; only the successful run moves the start to (4, 0).
TEST(ITarvelChainMerge, FailedAllocationLeavesBothChainsAsTheyWere) {
  auto chain = MakeChain({0, 0}, "0000");
  auto other = MakeChain({-9, 3}, "4444");
  Fundal::Testing::ForEveryNewFailure([&] { return chain->Merge(other.get(), 0); },
                                      [&](int32_t code, uint32_t failing) {
                                        if (failing == 0) return;
                                        EXPECT_EQ(code, kOutOfMemory);
                                        EXPECT_EQ(StartOf(chain.get()), (T_IPOINT2D{0, 0}));
                                        EXPECT_EQ(StepsOf(chain.get()), "0000");
                                        EXPECT_EQ(StepsOf(other.get()), "4444");
                                      });
  EXPECT_EQ(StartOf(chain.get()), (T_IPOINT2D{4, 0}));
}

TEST(ITarvelChainCalcBoundingBox, HoldsTheStartAndEveryPointReached) {
  T_IRECT2D box{};
  // The points reach x = 7 after two steps, y = 7 after four and x = 4 at the end. The limits are
  // inclusive, and the start (5, 5) supplies yMin.
  ASSERT_EQ(MakeChain({5, 5}, "0066444")->CalcBoundingBox(&box), kOk);
  EXPECT_EQ(box.xMin, 4);
  EXPECT_EQ(box.yMin, 5);
  EXPECT_EQ(box.xMax, 7);
  EXPECT_EQ(box.yMax, 7);
  // The box still holds the previous result, so this also shows that it is replaced and not
  // extended: an extended box would keep xMax = 7.
  ASSERT_EQ(MakeChain({-2, 3}, "")->CalcBoundingBox(&box), kOk);
  EXPECT_EQ(box.xMin, -2);
  EXPECT_EQ(box.xMax, -2);
  EXPECT_EQ(box.yMin, 3);
  EXPECT_EQ(box.yMax, 3);
}

TEST(ITarvelChainClone, CopiesStartStepsAndMarkIndependently) {
  auto chain = MakeChain({3, -4}, "123");
  chain->OpenClose(0);
  ITarvelChain* copy = nullptr;
  ASSERT_EQ(chain->Clone(&copy), kOk);
  // Clone hands a new object to the caller, and the owning pointer frees it even when a later
  // check fails.
  Fundal::TOwnedPtr<ITarvelChain> held(copy);
  EXPECT_EQ(StartOf(copy), (T_IPOINT2D{3, -4}));
  EXPECT_EQ(StepsOf(copy), "123");
  EXPECT_EQ(EndOf(copy), EndOf(chain.get()));
  EXPECT_EQ(copy->IsClosed(), kOk);
  chain->AddStep(0);
  EXPECT_EQ(StepsOf(copy), "123");
}

TEST(ITarvelChainOutOfMemory, CloneAndAddStepAnswer30AndLeaveNothing) {
  auto chain = MakeChain({0, 0}, "0123456701234567");
  ITarvelChain* copy = nullptr;
  Fundal::Testing::ExpectFailureAnswersWhenNewFails([&] {
    const int32_t code = chain->Clone(&copy);
    if (code != kOk && copy != nullptr) return Fundal::kFailed; // a failure must leave the out null
    Fundal::StdClassFree(copy);
    // The pointer is reset so that the next attempt does not mistake the freed copy for an out
    // value left by a failed Clone.
    copy = nullptr;
    return code;
  });
  Fundal::Testing::ExpectFailureAnswersWhenNewFails([&] { return chain->AddStep(3); });
}

} // namespace
} // namespace Tarvel3
