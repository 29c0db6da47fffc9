// Arcs and polygons cut to a view. The arcs' stretches are checked against an independent judgement in
// extended precision: points sampled densely where the curve passes the view, each inside the view
// exactly when it lies in a stretch (but for points within a rounding of the view's border), for circles
// and ellipses from a thousandth to 1e15 across at survey offsets. The polygons' cut keeps every point's
// place inside or outside (exact oracle).
#include "Trigal/TrxViewClip2D.h"

#include "Fundal/PlaneSums.h"
#include "Fundal/testing/SurveyGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>

namespace Trigal {
namespace {

using Fundal::Testing::ExactLocate;
using Fundal::Testing::TRing;

constexpr double kPi = std::numbers::pi;

struct TArcCase {
  const char* name;
  T_POINT2D c, u, v;
  double start, sweep;
  T_RECT2D rect;
  int count;
  TArcSpan first; // the first stretch's offsets, to 1e-12
};

const T_RECT2D kView{0, 0, 100, 80};

// Offsets are along the arc from its start; a negative sweep runs clockwise.
const TArcCase kArcCases[] = {
    {"CircleInside", {50, 40}, {10, 0}, {0, 10}, 0, 2 * kPi, kView, 1, {0, 2 * kPi}},
    {"CircleAroundTheView", {50, 40}, {1000, 0}, {0, 1000}, 0, 2 * kPi, kView, 0, {}},
    {"CircleApart", {500, 40}, {10, 0}, {0, 10}, 0, 2 * kPi, kView, 0, {}},
    // Centre on the right edge: the left half is in view, one stretch across no start.
    {"CircleHalfIn", {100, 40}, {10, 0}, {0, 10}, 0, 2 * kPi, kView, 1, {kPi / 2, 3 * kPi / 2}},
    // Centre on the left edge, starting at 0 (inside): the stretch across the start is one.
    {"CircleAcrossItsStart", {0, 40}, {10, 0}, {0, 10}, 0, 2 * kPi, kView, 1, {3 * kPi / 2, 5 * kPi / 2}},
    {"ArcClockwise", {0, 40}, {10, 0}, {0, 10}, kPi / 4, -kPi, kView, 1, {0, kPi / 4 + kPi / 2}},
    {"ArcOutside", {50, 40}, {10, 0}, {0, 10}, 0, kPi, {0, 0, 100, 20}, 0, {}},
    // A circle over a corner: one stretch between the two edges it crosses.
    {"CircleOverACorner", {0, 0}, {10, 0}, {0, 10}, 0, 2 * kPi, kView, 1, {0, kPi / 2}},
    // A mirrored ellipse (y turned): its parameter runs clockwise on the page.
    {"MirroredEllipse", {100, 40}, {20, 0}, {0, -10}, 0, 2 * kPi, kView, 1, {kPi / 2, 3 * kPi / 2}},
    {"ZeroSweepInside", {50, 40}, {10, 0}, {0, 10}, 1, 0, kView, 1, {0, 0}},
    {"NotFinite", {NAN, 40}, {10, 0}, {0, 10}, 0, 2 * kPi, kView, 0, {}},
};

TEST(ViewClip2D, ArcStretchesOfHandMadeCases) {
  for (const TArcCase& k : kArcCases) {
    SCOPED_TRACE(k.name);
    TArcSpan spans[kMaxArcSpans]{};
    ASSERT_EQ(ArcSpansInRect(k.c, k.u, k.v, k.start, k.sweep, k.rect, spans), k.count);
    if (k.count == 0) continue;
    EXPECT_NEAR(spans[0].from, k.first.from, 1e-12);
    EXPECT_NEAR(spans[0].to, k.first.to, 1e-12);
  }
}

// A circle through the middle of a view crossing all four edges twice: four stretches, in order.
TEST(ViewClip2D, ACircleThroughEveryEdgeGivesFourStretchesInOrder) {
  TArcSpan spans[kMaxArcSpans]{};
  ASSERT_EQ(ArcSpansInRect({50, 50}, {60, 0}, {0, 60}, 0, 2 * kPi, {0, 0, 100, 100}, spans), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_LT(spans[i].from, spans[i].to);
    if (i > 0) {
      EXPECT_LT(spans[i - 1].to, spans[i].from);
    }
  }
}

// -- The sweep -----------------------------------------------------------------------------------------

using long_double = long double;

struct TLongPoint {
  long double x, y;
};

TLongPoint LongArcPoint(const T_POINT2D& c, const T_POINT2D& u, const T_POINT2D& v, long double t) {
  const long double cs = std::cos(t), sn = std::sin(t);
  return {c.x + u.x * cs + v.x * sn, c.y + u.y * cs + v.y * sn};
}

// How far a point is inside the view (negative: outside); the sign is the judgement.
long double Depth(const TLongPoint& p, const T_RECT2D& r) {
  return std::min({p.x - r.xMin, r.xMax - p.x, p.y - r.yMin, r.yMax - p.y});
}

bool InSpans(const TArcSpan* spans, int count, double s, double length) {
  for (int i = 0; i < count; ++i) {
    if (s >= spans[i].from && s <= spans[i].to) return true;
    if (s + length >= spans[i].from && s + length <= spans[i].to) return true; // across a closed start
  }
  return false;
}

struct TSweepFamily {
  const char* name;
  double size;   // the curve's radius (its larger axis)
  double aspect; // the smaller axis over the larger
  bool arc;
};

// One seeded curve passing through (or near) the view, checked at samples along the stretch of
// parameter that passes the view (all of it for a curve smaller than the view): the count of samples
// judged wrongly.
int WrongSamples(const TSweepFamily& family, const T_POINT2D& offset, std::mt19937& rng, std::string& fault) {
  std::uniform_real_distribution<double> unit(0, 1);
  const T_RECT2D view{offset.x, offset.y, offset.x + 1000, offset.y + 800};
  const double r = family.size, turn = 2 * kPi * unit(rng);
  const double a = r, b = r * family.aspect * (unit(rng) < 0.5 ? -1 : 1);
  const T_POINT2D u{a * std::cos(turn), a * std::sin(turn)}, v{-b * std::sin(turn), b * std::cos(turn)};
  // The curve passes a point of the view grown by a tenth, at parameter t0.
  const T_POINT2D q{offset.x - 100 + 1200 * unit(rng), offset.y - 80 + 960 * unit(rng)};
  const double t0 = 2 * kPi * unit(rng);
  const T_POINT2D c{q.x - u.x * std::cos(t0) - v.x * std::sin(t0), q.y - u.y * std::cos(t0) - v.y * std::sin(t0)};
  const double start = family.arc ? t0 - 2 * kPi * unit(rng) : 0.0;
  const double sweep = family.arc ? (unit(rng) < 0.5 ? -1 : 1) * 2 * kPi * unit(rng) : 2 * kPi;
  TArcSpan spans[kMaxArcSpans]{};
  const int count = ArcSpansInRect(c, u, v, start, sweep, view, spans);
  const double length = std::min(std::fabs(sweep), 2 * kPi);
  // Where rounding may decide: a few spacings of the largest coordinate met.
  const double magnitude = std::max({std::fabs(c.x), std::fabs(c.y), r, std::fabs(offset.y)});
  const double slack = 64 * Fundal::SpacingAt(magnitude) + 1e-9;
  // The stretch of parameter within reach of the view (a view's diagonal on the smaller axis).
  const double reach = std::min(kPi, 2 * std::hypot(1200.0, 960.0) / (std::fabs(b) + 1e-300));
  const double direction = sweep < 0 ? -1 : 1;
  const int kSamples = 1500;
  int wrong = 0;
  for (int k = 0; k <= kSamples; ++k) {
    const long double t = t0 - reach + 2.0L * reach * k / kSamples;
    double s = std::fmod(direction * static_cast<double>(t - start), 2 * kPi);
    if (s < 0) s += 2 * kPi;
    if (s > length) continue; // not on the arc
    const long double depth = Depth(LongArcPoint(c, u, v, t), view);
    if (std::fabs(depth) <= slack) continue;
    if ((depth > 0) != InSpans(spans, count, s, length)) {
      if (wrong++ == 0)
        fault = std::string(family.name) + " r " + std::to_string(r) + " at offset " + std::to_string(offset.x) +
                ": sample " + std::to_string(k) + (depth > 0 ? " inside, in no stretch" : " outside, in a stretch");
    }
  }
  return wrong;
}

// Circles, ellipses and arcs from a thousandth to 1e15 across, at 0 and at survey offsets.
TEST(ViewClip2D, StretchesAgreeWithAPointByPointJudgementAtEverySize) {
  const TSweepFamily families[] = {
      {"circle", 0, 1, false}, {"ellipse", 0, 0.3, false}, {"arc", 0, 1, true}, {"elliptic arc", 0, 0.5, true}};
  const double sizes[] = {1e-3, 1, 1e3, 1e6, 1e9, 1e12, 1e15};
  const T_POINT2D offsets[] = {{0, 0}, {5e5, 5e6}};
  std::mt19937 rng(111);
  std::string faults;
  int wrongCases = 0, cases = 0;
  for (const TSweepFamily& family : families) {
    for (const double size : sizes) {
      for (const T_POINT2D& offset : offsets) {
        for (int repeat = 0; repeat < 6; ++repeat) {
          TSweepFamily sized = family;
          sized.size = size;
          std::string fault;
          ++cases;
          if (WrongSamples(sized, offset, rng, fault) != 0) {
            ++wrongCases;
            if (faults.size() < 2000) faults += fault + "\n";
          }
        }
      }
    }
  }
  EXPECT_EQ(wrongCases, 0) << "of " << cases << "\n" << faults;
}

// The stretches stay with the curve where no stretch of parameter in doubles could be walked at all:
// a circle of radius 1e15 through the view is a few hundred kilometres of nearly straight line there.
TEST(ViewClip2D, AHugeCircleThroughTheViewIsInViewAlongItsChord) {
  const double r = 1e15;
  const T_POINT2D c{500 - r, 400};
  TArcSpan spans[kMaxArcSpans]{};
  ASSERT_EQ(ArcSpansInRect(c, {r, 0}, {0, r}, 0, 2 * kPi, {0, 0, 1000, 800}, spans), 1);
  // Its ends are where it leaves through the bottom and the top, at x = 500: to the spacing of angles
  // near a turn (4.4e-16) times the radius.
  for (const double s : {spans[0].from, spans[0].to}) {
    const T_POINT2D p = ArcPoint(c, {r, 0}, {0, r}, s);
    EXPECT_NEAR(p.x, 500, 1.0);
    EXPECT_TRUE(std::fabs(p.y) < 1.0 || std::fabs(p.y - 800) < 1.0) << p.y;
  }
}

TEST(ViewClip2D, ArcBoxHoldsTheArcsExtremesOnly) {
  // A quarter from 0 to pi / 2 of the unit circle about (10, 20): its box is the quarter's square.
  const T_RECT2D quarter = ArcBox({10, 20}, {1, 0}, {0, 1}, 0, kPi / 2);
  EXPECT_NEAR(quarter.xMin, 10, 1e-15);
  EXPECT_NEAR(quarter.yMin, 20, 1e-15);
  EXPECT_NEAR(quarter.xMax, 11, 1e-15);
  EXPECT_NEAR(quarter.yMax, 21, 1e-15);
  // The same quarter walked the other way round from pi / 2 passes the top and the left.
  const T_RECT2D other = ArcBox({10, 20}, {1, 0}, {0, 1}, kPi / 2, -3 * kPi / 2);
  EXPECT_NEAR(other.xMin, 9, 1e-15);
  EXPECT_NEAR(other.yMin, 19, 1e-15);
  // A turned ellipse closed: its box against samples.
  const T_POINT2D c{3, 4}, u{30, 10}, v{-2, 6};
  const T_RECT2D box = ArcBox(c, u, v, 0, 2 * kPi);
  T_RECT2D sampled{1e300, 1e300, -1e300, -1e300};
  for (int k = 0; k < 100000; ++k) {
    const T_POINT2D p = ArcPoint(c, u, v, 2 * kPi * k / 100000);
    sampled = {std::min(sampled.xMin, p.x), std::min(sampled.yMin, p.y), std::max(sampled.xMax, p.x),
               std::max(sampled.yMax, p.y)};
  }
  EXPECT_NEAR(box.xMin, sampled.xMin, 1e-6);
  EXPECT_NEAR(box.yMax, sampled.yMax, 1e-6);
}

// The bound that spares the drawing the extremes' trigonometry where a figure lies well inside the view:
// around every arc of the ellipse as ArcBox computes it, for circles and turned, sheared and flat
// ellipses from a thousandth to 1e9 across at the origin and at survey offsets.
TEST(ViewClip2D, EllipseBoundHoldsTheBoxOfEveryArc) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> unit(-1, 1), angle(-2 * kPi, 2 * kPi);
  int checked = 0;
  for (const double size : {1e-3, 1.0, 1e3, 1e9})
    for (const T_POINT2D c : {T_POINT2D{0, 0}, T_POINT2D{5e5, 5e6}, T_POINT2D{-1.5e6, 5e6}})
      for (int k = 0; k < 200; ++k) {
        const T_POINT2D u{size * unit(random), size * unit(random)};
        // A circle, a turned or sheared ellipse, and one flat along u.
        const T_POINT2D v = k % 3 == 0 ? T_POINT2D{-u.y, u.x}
                            : k % 3 == 1 ? T_POINT2D{size * unit(random), size * unit(random)}
                                         : T_POINT2D{0.5 * u.x, 0.5 * u.y};
        const double start = angle(random), sweep = k % 4 == 0 ? 2 * kPi : angle(random);
        const T_RECT2D bound = EllipseBound(c, u, v), box = ArcBox(c, u, v, start, sweep);
        EXPECT_TRUE(RectInside(box, bound)) << "size " << size << ", case " << k;
        ++checked;
      }
  EXPECT_EQ(checked, 2400);
  // Of an ellipse along the axes the bound is the box itself.
  const T_RECT2D bound = EllipseBound({10, 20}, {3, 0}, {0, -2});
  EXPECT_EQ(bound.xMin, 7);
  EXPECT_EQ(bound.yMin, 18);
  EXPECT_EQ(bound.xMax, 13);
  EXPECT_EQ(bound.yMax, 22);
}

TEST(ViewClip2D, InEllipseTellsInsideFromOutside) {
  EXPECT_TRUE(InEllipse({0, 0}, {2, 0}, {0, 1}, {1.9, 0}));
  EXPECT_FALSE(InEllipse({0, 0}, {2, 0}, {0, 1}, {0, 1.1}));
  EXPECT_TRUE(InEllipse({0, 0}, {2, 0}, {0, -1}, {0, -0.9}));
  EXPECT_FALSE(InEllipse({0, 0}, {2, 0}, {4, 0}, {0, 0})); // flat
}

// -- Polygons ------------------------------------------------------------------------------------------

// Survey figures at every place cut to a window over part of them: the grid's cell centres in the window
// lie inside the cut exactly where they lie inside the figure.
TEST(ViewClip2D, ACutRingKeepsEveryPointsSideInTheRect) {
  int wrong = 0, checked = 0;
  std::string fault;
  // Each size at another offset, from the origin to the farthest.
  const std::vector<Fundal::Testing::TSurveyPlace> places = Fundal::Testing::SurveyPlaces();
  for (const Fundal::Testing::TSurveyFigure& figure : Fundal::Testing::SurveySample(7, 1, 16)) {
    const Fundal::Testing::TCentres centres = Fundal::Testing::CellCentres(figure.ring);
    for (std::size_t p = 0; p < places.size(); p += 5) {
      const Fundal::Testing::TSurveyPlace& place = places[p];
      const TRing ring = place.At(figure.ring);
      for (const T_RECT2D grid : {T_RECT2D{2.1, 1.3, 6.7, 5.9}, T_RECT2D{-1, -1, 9, 9}, T_RECT2D{3.3, 3.3, 3.9, 3.9}}) {
        const T_POINT2D lo = place.At({grid.xMin, grid.yMin}), hi = place.At({grid.xMax, grid.yMax});
        std::vector<T_POINT2D> cut;
        ClipRingToRect(ring, {lo.x, lo.y, hi.x, hi.y}, cut);
        for (const auto& [centre, inside] : centres) {
          if (centre.x <= grid.xMin || centre.x >= grid.xMax || centre.y <= grid.yMin || centre.y >= grid.yMax) continue;
          ++checked;
          const bool cutInside = !cut.empty() && ExactLocate(cut, place.At(centre)) > 0;
          if (cutInside != inside && wrong++ == 0) fault = figure.name + " at " + place.Name();
        }
      }
    }
  }
  EXPECT_GT(checked, 500);
  EXPECT_EQ(wrong, 0) << fault;
}

TEST(ViewClip2D, ARingAroundTheRectBecomesTheRect) {
  std::vector<T_POINT2D> cut;
  ClipRingToRect({{-1e15, -1e15}, {1e15, -1e15}, {1e15, 1e15}, {-1e15, 1e15}}, {0, 0, 10, 5}, cut);
  ASSERT_EQ(cut.size(), 4u);
  for (const T_POINT2D& p : cut) EXPECT_TRUE((p.x == 0 || p.x == 10) && (p.y == 0 || p.y == 5));
  ClipRingToRect({{20, 20}, {30, 20}, {30, 30}}, {0, 0, 10, 5}, cut);
  EXPECT_TRUE(cut.empty());
}

TEST(ViewClip2D, RectanglesMeetInsideAndCommonPart) {
  const T_RECT2D a{0, 0, 10, 10}, b{10, 5, 20, 20}, c{11, 0, 12, 1};
  EXPECT_TRUE(RectsMeet(a, b));
  EXPECT_FALSE(RectsMeet(a, c));
  EXPECT_TRUE(RectInside({1, 1, 9, 9}, a));
  EXPECT_FALSE(RectInside(b, a));
  const T_RECT2D common = RectMeet(a, b);
  EXPECT_EQ(common.xMin, 10);
  EXPECT_EQ(common.yMin, 5);
  EXPECT_EQ(common.xMax, 10);
  EXPECT_EQ(common.yMax, 10);
}

} // namespace
} // namespace Trigal
