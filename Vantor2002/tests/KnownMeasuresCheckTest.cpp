// The check of a rectified image's known measures against one another: facades measured as surveyors
// measure them (storeys, widths, a window, a bay's diagonal), drawn along the image's axes (of equal
// scales or not) or turned freely, clicked with noise, each set sound or with one length typed a tenth
// long; the truth of each set is the oracle. Then the sets that cannot show a disagreement, and
// measures that take no part.
#include "dialogs/KnownLengths.h"
#include "dialogs/KnownMeasuresCheck.h"
#include "TestBasics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace Vantor {
namespace {

using Fundal::T_POINT2D;
using VantorLib::VantorRctfdMeasure;


VantorRctfdMeasure Measure(T_POINT2D p1, T_POINT2D p2, double metres) {
  VantorRctfdMeasure m{};
  m.size = sizeof m;
  m.p1 = p1;
  m.p2 = p2;
  m.length = metres;
  return m;
}

std::set<std::size_t> NamedOf(const std::vector<TDisagreeingMeasure>& named) {
  std::set<std::size_t> indexes;
  for (const TDisagreeingMeasure& n : named) indexes.insert(n.index);
  return indexes;
}

// -- Facades clicked with noise ------------------------------------------------------------------------

// A length on the facade: its start and end, metres (x to the right, y up).
struct TFacadeLength {
  T_POINT2D from, to;
};

// A family of sets: its lengths, and those of them that the others check (a length that alone fixes an
// axis's scale cannot be found wrong); `alone` where the others tell which one is wrong.
struct TFamily {
  const char* name;
  std::vector<TFacadeLength> lengths;
  std::vector<std::size_t> checked;
  bool alone;
};

const TFamily kFamilies[] = {
    {"two storeys", {{{1, 0}, {1, 3}}, {{6, 3}, {6, 6}}}, {0, 1}, false},
    {"two widths", {{{0, 0}, {5, 0}}, {{0.4, 3}, {5.4, 3}}}, {0, 1}, false},
    {"width + storey + window", {{{0, 0}, {5, 0}}, {{0, 0}, {0, 3}}, {{1, 4}, {2.2, 4}}}, {0, 2}, false},
    {"width, storey, diagonal", {{{0, 0}, {5, 0}}, {{5, 0}, {5, 3}}, {{0, 0}, {5, 3}}}, {0, 1, 2}, false},
    {"three storeys", {{{1, 0}, {1, 3}}, {{6, 3}, {6, 6}}, {{3.5, 6}, {3.5, 9}}}, {0, 1, 2}, true},
};

// How the lengths are drawn: each within a degree of its axis, so again on an image stretched by a fifth
// along x (its axes' scales differ), or the whole facade turned freely.
enum class TDrawing { kNearAxes, kStretched, kTurned };

// One set of a family as typed and clicked (a pixel of 4 to 10 mm, the facade 600 pixels into the
// image), with the one typed a tenth long (none: `wrong` past the lengths), and as it is without the
// clicks' noise of `noise` pixels on each coordinate of each end.
struct TClickedSet {
  std::vector<VantorRctfdMeasure> clicked, exact;
};
TClickedSet ClickedSet(const TFamily& family, TDrawing drawing, double noise, std::size_t wrong,
                       std::mt19937& random) {
  std::uniform_real_distribution<double> uniform(0, 1);
  std::normal_distribution<double> click(0, 1);
  const double metresPerPixel = 0.004 + 0.006 * uniform(random);
  const double turn = drawing == TDrawing::kTurned ? std::numbers::pi * uniform(random) : 0.0;
  const double stretch = drawing == TDrawing::kStretched ? 1.2 : 1.0;
  TClickedSet set;
  for (std::size_t k = 0; k < family.lengths.size(); ++k) {
    const TFacadeLength& l = family.lengths[k];
    const double tilt = drawing != TDrawing::kTurned ? (2 * uniform(random) - 1) * kDegree : 0.0;
    // Each length turned about its middle, then the facade about its origin: lengths stay true.
    const T_POINT2D middle{(l.from.x + l.to.x) / 2, (l.from.y + l.to.y) / 2};
    T_POINT2D ends[2], clicked[2];
    for (int e = 0; e < 2; ++e) {
      const T_POINT2D& p = e == 0 ? l.from : l.to;
      const double dx = p.x - middle.x, dy = p.y - middle.y;
      const T_POINT2D tilted{middle.x + dx * std::cos(tilt) - dy * std::sin(tilt),
                             middle.y + dx * std::sin(tilt) + dy * std::cos(tilt)};
      const T_POINT2D turned{tilted.x * std::cos(turn) - tilted.y * std::sin(turn),
                             tilted.x * std::sin(turn) + tilted.y * std::cos(turn)};
      // The image's rows run down.
      ends[e] = {600 + turned.x * stretch / metresPerPixel, 600 - turned.y / metresPerPixel};
      clicked[e] = {ends[e].x + noise * click(random), ends[e].y + noise * click(random)};
    }
    const double metres = std::hypot(l.to.x - l.from.x, l.to.y - l.from.y) * (k == wrong ? 1.1 : 1.0);
    set.clicked.push_back(Measure(clicked[0], clicked[1], metres));
    set.exact.push_back(Measure(ends[0], ends[1], metres));
  }
  return set;
}

// The oracle of whether a set's lengths can tell a wrong one: the least misfit any two axis scales
// within a factor 8 of each other leave them, each length weighed by the spread of a pixel's click at
// each end and of its measuring. A search over the scales' ratio, the common scale in closed form at
// each (the mean of the logarithms of what each length asks of it).
double LeastTwoScalesMisfit(const std::vector<VantorRctfdMeasure>& set) {
  constexpr int kSteps = 400;
  double least = std::numeric_limits<double>::infinity();
  for (int k = -kSteps; k <= kSteps; ++k) {
    const double ratioSquared = std::pow(64.0, static_cast<double>(k) / kSteps);
    double total = 0, sum = 0, squares = 0;
    for (const VantorRctfdMeasure& m : set) {
      const double dx = m.p2.x - m.p1.x, dy = m.p2.y - m.p1.y;
      const double weight = 1 / (2 / (dx * dx + dy * dy) + std::pow(kLengthMeasuringMetres / m.length, 2));
      const double asked = 2 * std::log(m.length) - std::log(ratioSquared * dx * dx + dy * dy);
      total += weight, sum += weight * asked, squares += weight * asked * asked;
    }
    least = std::min(least, (squares - sum * sum / total) / 4);
  }
  return least;
}

// The misfit past which a wrong length is told every time through a pixel's clicks: 7 standard
// deviations, 4 past the check's bound.
constexpr double kToldMisfit = 49;

// Sound sets clicked with a pixel's noise are named in about one set in a hundred (the check's level),
// never without noise; a length typed a tenth long among lengths of 120 pixels and more is named every
// time where the lengths tell it (the oracle above: a storey turned so that it alone nearly fixes one
// axis may be a tenth long or the image a tenth stretched); where the others tell which one is wrong,
// it alone is named (but for a sound one named at the check's level beside it), with the length the
// others make of it. Storeys clicked freely within a degree of vertical were named in about half the
// sets, a tenth wrong among a width, a storey and the bay's diagonal in none, and sound sets clicked
// with a pixel's noise in 11 to 35 per cent.
TEST(DisagreeingMeasures, NamesALengthATenthLongEveryTimeAndSoundOnesAtTheChecksLevel) {
  constexpr int kSets = 300;
  const struct {
    TDrawing drawing;
    const char* name;
  } drawings[] = {{TDrawing::kNearAxes, "within a degree of the axes"},
                  {TDrawing::kStretched, "so, x stretched by a fifth"},
                  {TDrawing::kTurned, "turned freely"}};
  std::printf("%-24s %-27s %5s %11s %11s %11s %11s %11s\n", "family", "drawn", "noise", "sound named",
              "wrong named", "wrong told", "told named", "named alone");
  unsigned seed = 1;
  for (const TFamily& family : kFamilies)
    for (const auto& drawing : drawings)
      for (const double noise : {0.0, 0.5, 1.0}) {
        SCOPED_TRACE(testing::Message() << family.name << ", " << drawing.name << ", " << noise << " px");
        std::mt19937 random(seed++);
        int soundNamed = 0, wrongNamed = 0, told = 0, toldNamed = 0, alone = 0;
        for (int set = 0; set < kSets; ++set) {
          const TClickedSet sound = ClickedSet(family, drawing.drawing, noise, family.lengths.size(), random);
          soundNamed += !DisagreeingMeasures(sound.clicked).empty();
          const std::size_t wrong = family.checked[static_cast<std::size_t>(set) % family.checked.size()];
          const TClickedSet measures = ClickedSet(family, drawing.drawing, noise, wrong, random);
          const std::vector<TDisagreeingMeasure> named = DisagreeingMeasures(measures.clicked);
          const std::set<std::size_t> indexes = NamedOf(named);
          wrongNamed += indexes.count(wrong) != 0;
          // Only lengths the others check are ever named.
          for (const std::size_t k : indexes)
            EXPECT_NE(std::find(family.checked.begin(), family.checked.end(), k), family.checked.end()) << k;
          if (LeastTwoScalesMisfit(measures.exact) < kToldMisfit) continue;
          ++told;
          toldNamed += indexes.count(wrong) != 0;
          EXPECT_TRUE(indexes.count(wrong) != 0) << "set " << set;
          if (indexes != std::set<std::size_t>{wrong}) continue;
          ++alone;
          // The others make it its true length, within what their clicks allow.
          const double truth = measures.clicked[wrong].length / 1.1;
          EXPECT_NEAR(named[0].othersMetres, truth, 0.03 * truth);
        }
        std::printf("%-24s %-27s %5.1f %7d/%3d %7d/%3d %7d/%3d %7d/%3d %7d/%3d\n", family.name, drawing.name,
                    noise, soundNamed, kSets, wrongNamed, kSets, told, kSets, toldNamed, told, alone, told);
        EXPECT_LE(soundNamed, noise == 0 ? 0 : kSets / 50);
        EXPECT_GE(told, family.alone || drawing.drawing != TDrawing::kTurned ? kSets : kSets * 4 / 5);
        if (family.alone) {
          EXPECT_GE(alone, told - kSets / 50);
        }
      }
}

// Two lengths a tenth wrong, one long and one short, among six storeys: both are named, and only they,
// each with about the length the others make of it.
TEST(DisagreeingMeasures, TwoWrongAmongManyAreNamedAndOnlyThey) {
  std::vector<VantorRctfdMeasure> storeys;
  for (int k = 0; k < 6; ++k) {
    const double x = 100 + 150 * k, metres = k == 2 ? 3.3 : k == 4 ? 2.7 : 3.0;
    storeys.push_back(Measure({x, 900.0 - 7 * k}, {x + 0.5 * k, 600.0 - 7 * k}, metres));
  }
  const std::vector<TDisagreeingMeasure> named = DisagreeingMeasures(storeys);
  ASSERT_EQ(NamedOf(named), (std::set<std::size_t>{2, 4}));
  // The first named is measured by the rest with the second among them.
  for (const TDisagreeingMeasure& n : named) EXPECT_NEAR(n.othersMetres, 3.0, 0.1);
}

// Lengths typed at random over random segments, as a damaged or foreign project might hold them: the
// check ends, names each at most once, and leaves measures that agree.
TEST(DisagreeingMeasures, RandomLengthsAreNamedOnceEachAndTheRestAgree) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> pixel(0, 3000), metres(0.1, 10);
  std::vector<VantorRctfdMeasure> measures;
  for (int k = 0; k < 300; ++k)
    measures.push_back(
        Measure({pixel(random), pixel(random)}, {pixel(random), pixel(random)}, metres(random)));
  const std::vector<TDisagreeingMeasure> named = DisagreeingMeasures(measures);
  const std::set<std::size_t> indexes = NamedOf(named);
  EXPECT_EQ(indexes.size(), named.size());
  EXPECT_GT(named.size(), 250u);
  EXPECT_LT(*indexes.rbegin(), measures.size());
  std::vector<VantorRctfdMeasure> rest;
  for (std::size_t k = 0; k < measures.size(); ++k)
    if (indexes.count(k) == 0) rest.push_back(measures[k]);
  EXPECT_TRUE(DisagreeingMeasures(rest).empty());
}

// Sets that fix the scales with no length to spare show no disagreement; lengths no two positive axis
// scales give, though, disagree whatever their number. Measures of no length, of no positive finite
// length or with a coordinate that is not finite take no part, and the names are the given indexes.
TEST(DisagreeingMeasures, SetsWithNoLengthToSpareSayNothingUnlessNoScalesGiveThem) {
  const double nan = std::nan("");
  const struct {
    const char* name;
    std::vector<VantorRctfdMeasure> measures;
    std::set<std::size_t> named;
  } cases[] = {
      {"one length", {Measure({0, 0}, {100, 0}, 2)}, {}},
      {"a width and a storey of any proportions",
       {Measure({0, 0}, {100, 0}, 2), Measure({0, 0}, {0, 100}, 30)},
       {}},
      {"two lengths at free angles", {Measure({0, 0}, {100, 30}, 2), Measure({0, 0}, {-20, 100}, 3)}, {}},
      // Its extent along y alone is 2.06 m at the scale the other gives y.
      {"two lengths no positive scales give",
       {Measure({0, 0}, {100, 30}, 2), Measure({0, 0}, {-20, 100}, 7)},
       {0, 1}},
      {"a diagonal longer than along x",
       {Measure({0, 0}, {100, 0}, 2), Measure({0, 0}, {100, 100}, 100)},
       {}},
      // Its extent along x alone is 2 m.
      {"a diagonal shorter than along x",
       {Measure({0, 0}, {100, 0}, 2), Measure({0, 0}, {100, 100}, 1)},
       {0, 1}},
      {"equal segments 1.5e13-fold apart",
       {Measure({0, 0}, {100, 0}, 2), Measure({0, 50}, {100, 50}, 3e13)},
       {0, 1}},
      // Three per cent on 100 pixels is within a pixel's click at each end (1.5 standard deviations).
      {"equal segments three per cent apart",
       {Measure({0, 0}, {100, 0}, 2), Measure({100, 50}, {0, 50}, 2.06)},
       {}},
      {"equal segments a tenth apart",
       {Measure({0, 0}, {100, 0}, 2), Measure({100, 50}, {0, 50}, 2.2)},
       {0, 1}},
      {"those taking no part passed over",
       {Measure({0, 0}, {0, 0}, 2), Measure({0, 0}, {100, 0}, 2), Measure({0, 0}, {nan, 0}, 2),
        Measure({0, 0}, {100, 0}, -2), Measure({0, 0}, {100, 0}, nan),
        Measure({0, 0}, {100, 0}, std::numeric_limits<double>::infinity()), Measure({0, 50}, {100, 50}, 2.2)},
       {1, 6}},
      {"none", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NamedOf(DisagreeingMeasures(c.measures)), c.named);
  }
}

}  // namespace
}  // namespace Vantor
