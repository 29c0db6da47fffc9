// The direction functions and the digital straight line.
#include "Tarvel3/Tarvel3Steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Fundal/ResultCodes.h"
#include "Tarvel3Fixtures.h"

namespace Tarvel3 {
namespace {

using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::T_IPOINT2D;

// Returns the steps of LinearStepsDDA as digits. The buffer has one entry more than the longer
// axis distance needs, so equal points still pass a non-null array; a null one is answered with
// kInvalidArg.
std::string Line(T_IPOINT2D from, T_IPOINT2D to) {
  std::vector<uint32_t> steps(std::max(std::abs(to.x - from.x), std::abs(to.y - from.y)) + 1u);
  // Starts nonzero, so the empty text for equal points needs the function to write 0 itself.
  uint32_t count = 99;
  EXPECT_EQ(LinearStepsDDA(&from, &to, steps.data(), &count), kOk);
  std::string text;
  for (uint32_t i = 0; i < count; ++i) text += static_cast<char>('0' + steps[i]);
  return text;
}

TEST(Step2ReverseStep, PointsBackAndMarksOthersAsNone) {
  // The opposite direction lies four further modulo 8: 1 gives 5 and 6 gives 2. 8 and 9 are past
  // the eight directions.
  const uint32_t expected[10] = {4, 5, 6, 7, 0, 1, 2, 3, kDirNone, kDirNone};
  for (uint32_t d = 0; d < 10; ++d) EXPECT_EQ(Step2ReverseStep(d), expected[d]) << d;
}

TEST(RelStep, MovesByTheTableAndItsVariantsByItsNegation) {
  struct Case {
    const char* name;
    int32_t (*move)(T_IPOINT2D*, uint32_t);
    int32_t sign;
  };
  // y grows downwards: north-east is (+1, -1).
  const T_IPOINT2D table[8] = {{1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  // The expected sign applies to both coordinates, also for the InvertY functions. Direction 1
  // from (10, 20) gives (11, 19) with RelStep and (9, 21) with RelStepInvertY.
  for (const Case& c : {Case{"RelStep", &RelStep, 1}, Case{"ReverseRelStep", &ReverseRelStep, -1},
                        Case{"RelStepInvertY", &RelStepInvertY, -1}, Case{"ReverseStepInvertY", &ReverseStepInvertY, 1}}) {
    SCOPED_TRACE(c.name);
    for (uint32_t d = 0; d < 8; ++d) {
      T_IPOINT2D p{10, 20};
      ASSERT_EQ(c.move(&p, d), kOk);
      EXPECT_EQ(p, (T_IPOINT2D{10 + c.sign * table[d].x, 20 + c.sign * table[d].y})) << d;
    }
    // 8 is the first value past the directions: the call must fail and leave the point as it was.
    T_IPOINT2D p{3, 4};
    EXPECT_EQ(c.move(&p, 8), kInvalidArg);
    EXPECT_EQ(p, (T_IPOINT2D{3, 4}));
    EXPECT_EQ(c.move(nullptr, 0), kInvalidArg);
  }
}

TEST(LinearStepsDDA, KnownLines) {
  struct Case {
    T_IPOINT2D from;
    T_IPOINT2D to;
    const char* steps;
  };
  // These cases pin the order of the steps, not just their number: (4, 2) needs two straight and
  // two diagonal steps and must alternate them, straight first.
  const Case cases[] = {
      {{0, 0}, {4, 2}, "0707"},  {{0, 0}, {0, -3}, "222"}, {{5, 5}, {5, 5}, ""},
      {{0, 0}, {1, 1}, "7"},     {{0, 0}, {-1, -1}, "3"},  {{0, 0}, {1, -1}, "1"}, // a lone diagonal step
      {{0, 0}, {-1, 1}, "5"},    {{0, 0}, {3, 0}, "000"},  {{0, 0}, {-2, 0}, "44"},
      {{0, 0}, {1, 3}, "667"},   {{0, 0}, {-4, -2}, "4343"}, {{2, 2}, {2, 2}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Line(c.from, c.to), c.steps) << Testing::ToString(c.from) << " to " << Testing::ToString(c.to);
  }
}

TEST(LinearStepsDDA, EveryTargetInAWindowIsReachedInTheLeastSteps) {
  for (int32_t dy = -16; dy <= 16; ++dy) {
    for (int32_t dx = -16; dx <= 16; ++dx) {
      // A start away from the origin shows that only the difference of the points counts.
      const T_IPOINT2D from{100, -50};
      const T_IPOINT2D to{from.x + dx, from.y + dy};
      const std::string steps = Line(from, to);
      ASSERT_EQ(steps.size(), static_cast<size_t>(std::max(std::abs(dx), std::abs(dy)))) << dx << ", " << dy;
      // Replaying the steps through RelStep ties both functions to one numbering of directions.
      T_IPOINT2D p = from;
      int32_t straight = 0;
      for (const char c : steps) {
        const uint32_t d = static_cast<uint32_t>(c - '0');
        RelStep(&p, d);
        // Even directions are straight, odd ones diagonal. For dx = 5, dy = -3 that means five
        // steps: three diagonal, two straight.
        straight += d % 2 == 0;
      }
      EXPECT_EQ(p, to) << dx << ", " << dy;
      // A digital straight line: |major - minor| straight steps and the rest diagonal.
      EXPECT_EQ(straight, std::abs(std::abs(dx) - std::abs(dy))) << dx << ", " << dy;
    }
  }
}

TEST(LinearStepsDDA, NullArgumentsAnswerInvalidArgWithCountZero) {
  const T_IPOINT2D a{0, 0};
  const T_IPOINT2D b{2, 0};
  uint32_t steps[4] = {};
  uint32_t count = 7;
  EXPECT_EQ(LinearStepsDDA(nullptr, &b, steps, &count), kInvalidArg);
  EXPECT_EQ(count, 0u);
  // Set again before each call, so a 0 left by the call before cannot pass for this one's.
  count = 7;
  EXPECT_EQ(LinearStepsDDA(&a, nullptr, steps, &count), kInvalidArg);
  EXPECT_EQ(count, 0u);
  count = 7;
  EXPECT_EQ(LinearStepsDDA(&a, &b, nullptr, &count), kInvalidArg);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(LinearStepsDDA(&a, &b, steps, nullptr), kInvalidArg);
}

} // namespace
} // namespace Tarvel3
