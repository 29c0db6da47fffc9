/*
 * Holds DashNear, which looks up whether a position lies near a dash or dot, against WalkDashes,
 * which visits the pieces of the interval one by one. LineOf builds the dash families and
 * WalkedNear turns the walk into the same yes or no answer. Random cases compare the two; fixed
 * cases give the expected answer by hand and include intervals too long to walk.
 */
#include "Stripel/THatchScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace Stripel {
namespace {

// A family with the given dash entries (positive dash, negative gap, 0 dot), fractions as the pattern
// reader sets them.
HatchPatLine LineOf(const std::vector<double>& lengths) {
  // LineOf({0.5, -0.5}) gives patternLength 1, a dash over fractions 0 to 0.5 and a gap over 0.5
  // to 1. The lengths must fit in line.dashes.
  HatchPatLine line{};
  for (double length : lengths) line.dashes[line.dashCount++].length = length;
  for (uint32_t k = 0; k < line.dashCount; ++k) line.patternLength += std::fabs(line.dashes[k].length);
  // Dots alone, or no entries, have no period to divide by; their fractions stay 0.
  if (line.patternLength == 0.0) return line;
  double end = 0.0;
  for (uint32_t k = 0; k < line.dashCount; ++k) {
    line.dashes[k].start = end;
    // Rounded fractions can add up to slightly more than 1, hence the cap; the assignment after
    // the loop covers a sum that falls slightly short.
    end = std::min(1.0, end + std::fabs(line.dashes[k].length) / line.patternLength);
    line.dashes[k].end = end;
  }
  line.dashes[line.dashCount - 1].end = 1.0;
  return line;
}

// The walk itself, the model of the lookup: every piece tested as the pick tested it.
bool WalkedNear(const HatchPatLine& line, double scale, double phaseY, double ya, double length, double y,
                double tolerance) {
  bool hit = false;
  const auto test = [&](double t0, double t1, bool dot) {
    // t0 and t1 are fractions of the interval: with ya 2 and length 8, 0.25 is position 4. The
    // comparisons are strict, so a distance of exactly the tolerance is a miss.
    const double from = ya + t0 * length, to = ya + t1 * length;
    hit = hit || (dot ? std::fabs(from - y) < tolerance : (from - tolerance < y && y < to + tolerance));
  };
  WalkDashes(line, scale, line.patternLength * scale, phaseY, ya, length, test);
  return hit;
}

TEST(DashNear, AnswersAsTheWalkOnRandomCases) {
  // The fixed seed repeats the same engine sequence on each run, so a failing case number can be
  // reproduced.
  std::mt19937 rng(56);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<int> entries(1, static_cast<int>(kHatchMaxDashes)), kind(0, 2);
  int hits = 0, misses = 0;
  for (int i = 0; i < 3000; ++i) {
    std::vector<double> lengths;
    const int n = entries(rng);
    for (int k = 0; k < n; ++k) {
      const double size = 0.05 + 2.0 * unit(rng);
      // The second test draws again, so a dash comes up in 1/3 of the entries, a gap in 2/9 and a
      // dot in 4/9.
      lengths.push_back(kind(rng) == 0 ? size : kind(rng) == 1 ? -size : 0.0);
    }
    const HatchPatLine line = LineOf(lengths);
    // With dots alone P would be 0, and so would the length and tolerance derived from it.
    if (line.patternLength == 0.0) continue;

    const double scale = std::pow(10.0, -2.0 + 3.0 * unit(rng));
    const double P = line.patternLength * scale;
    const double phaseY = -1000.0 * unit(rng);
    const double ya = phaseY + 50.0 * P * unit(rng);
    const double length = P * (0.01 + 40.0 * unit(rng));
    const double tolerance = P * std::pow(10.0, -3.0 + 3.5 * unit(rng));
    // Runs from two tolerances before the interval to two after it, so misses just past both ends
    // occur as well.
    const double y = ya - 2.0 * tolerance + (length + 4.0 * tolerance) * unit(rng);
    SCOPED_TRACE(testing::Message() << "case " << i << ": P " << P << ", ya " << ya << ", length " << length
                                    << ", y " << y << ", tolerance " << tolerance);
    const bool walked = WalkedNear(line, scale, phaseY, ya, length, y, tolerance);
    EXPECT_EQ(DashNear(line, P, phaseY, ya, length, y, tolerance), walked);
    ++(walked ? hits : misses);
  }
  // Agreement means little if nearly all cases give one answer, so both must be frequent.
  EXPECT_GT(hits, 500);
  EXPECT_GT(misses, 500);
}

TEST(DashNear, EdgeCases) {
  const HatchPatLine dashed = LineOf({0.5, -0.5}); // dashes [k, k + 0.5] from the phase reference 0
  const HatchPatLine dotted = LineOf({0.0, -1.0});
  const HatchPatLine gapsOnly = LineOf({-1.0});
  struct Case {
    const char* name;
    const HatchPatLine* line;
    double ya, length, y, tolerance;
    bool near;
  };
  // In GapWithinTheTolerance, 3.75 is 0.25 from the dash ends 3.5 and 4, inside 0.3.
  // BeyondTheIntervalEnd and ClippedDashStillWithinTolerance both cut the dash [3, 3.5] at 3.3:
  // with tolerance 0.05 the reach ends at 3.35, so 3.4 misses and 3.32 hits.
  const Case cases[] = {
      {"OnADash", &dashed, 0.0, 10.0, 3.25, 0.01, true},
      {"InAGap", &dashed, 0.0, 10.0, 3.75, 0.01, false},
      {"GapWithinTheTolerance", &dashed, 0.0, 10.0, 3.75, 0.3, true},
      {"PartOfTheFirstDash", &dashed, 0.25, 10.0, 0.3, 0.01, true},
      {"BeyondTheIntervalEnd", &dashed, 0.0, 3.3, 3.4, 0.05, false},
      {"BeforeTheIntervalStart", &dashed, 3.0, 3.0, 2.9, 0.05, false},
      {"ClippedDashStillWithinTolerance", &dashed, 0.0, 3.3, 3.32, 0.05, true},
      {"OnADot", &dotted, 0.0, 10.0, 4.0, 0.01, true},
      {"BesideADot", &dotted, 0.0, 10.0, 4.5, 0.01, false},
      {"WindowOverManyPeriods", &dashed, 0.0, 100.0, 50.75, 5.0, true},
      {"GapsOnlyNeverHit", &gapsOnly, 0.0, 100.0, 50.75, 5.0, false},
      {"TooShortAnInterval", &dashed, 0.0, 0.000001, 0.0, 0.01, false},
      // 1e8 dashes in the interval: the walk took seconds; the lookup goes straight to the dash.
      {"FineDashesOverALongInterval", &dashed, 0.0, 1e8, 5e7 + 0.2, 0.01, true},
      {"FineGapOverALongInterval", &dashed, 0.0, 1e8, 5e7 + 0.7, 0.01, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DashNear(*c.line, c.line->patternLength, 0.0, c.ya, c.length, c.y, c.tolerance), c.near);
    // Leaves the two intervals of 1e8 to the lookup alone, as the walk would visit every dash in
    // them.
    if (c.length < 1e6) {
      EXPECT_EQ(WalkedNear(*c.line, 1.0, 0.0, c.ya, c.length, c.y, c.tolerance), c.near) << "the walk agrees";
    }
  }
}

} // namespace
} // namespace Stripel
