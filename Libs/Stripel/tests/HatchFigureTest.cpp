// Hatching figures through the registry with the pattern-file handler: fill rules, circles, arcs,
// dashes, solid fills, stopping, picking and the pattern summary.
#include "Fundal/ResultCodes.h"
#include "Fundal/testing/NewFailure.h"
#include "Stripel/HatchPatternDef.h"
#include "StripelFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace Stripel {
namespace {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::T_POINT2D;
using testing::SegmentsOf;
using testing::Square;
using testing::TDrawn;
using testing::TFigure;
using testing::TPatRegistry;

// VERT: vertical lines 1 apart through x = 0, so nothing is turned and the output is exact.
const char* const kPatterns =
    "*VERT\n90, 0,0, 0,1\n"
    "*DIAG\n45, 0,0, 0,1\n"
    "*DASHED\n90, 0,0, 0.25,1, .5,-.5\n"
    "*DOTTED\n90, 0,0, 0,1, 0,-.5\n"
    "*Solid\n0, 0,0, 0,3\n";
// Indices into the ids of kPatterns, so the order here must follow the order of the pattern blocks
// above.
enum { kVert, kDiag, kDashed, kDotted, kSolidByName };

// Values within 1e-12 of zero print as 0, which also avoids "-0". %g keeps six significant digits,
// so a million appears as 1e+06 in the expected strings.
std::string Num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", std::fabs(v) < 1e-12 ? 0.0 : v);
  return text;
}

// Vertical segments as "x:y0-y1,y0-y1 x:..." ordered by x, then y.
std::string VerticalSegments(const std::vector<TDrawn>& drawn) {
  std::map<double, std::vector<std::pair<double, double>>> byX;
  for (const TDrawn& d : SegmentsOf(drawn)) {
    // Exact equality is intended: x is also the map key, and pieces of one line whose x differed
    // in the last bit would be listed as two lines.
    EXPECT_EQ(d.p1.x, d.p2.x);
    byX[d.p1.x].push_back({std::min(d.p1.y, d.p2.y), std::max(d.p1.y, d.p2.y)});
  }
  std::string out;
  for (auto& [x, spans] : byX) {
    std::sort(spans.begin(), spans.end());
    out += out.empty() ? "" : " ";
    out += Num(x) + ":";
    for (std::size_t i = 0; i < spans.size(); ++i) {
      out += i ? "," : "";
      out += Num(spans[i].first) + "-" + Num(spans[i].second);
    }
  }
  return out;
}

// Takes the first list by value, so the caller's points stay as they were. Path numbers are not
// changed; the parts must already carry different ones.
std::vector<HatchFigurePt> Concat(std::vector<HatchFigurePt> a, const std::vector<HatchFigurePt>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Swaps the turning direction of a plain polygon, which matters to the winding rule and leaves the
// shape alone.
std::vector<HatchFigurePt> Reversed(std::vector<HatchFigurePt> path) {
  std::reverse(path.begin(), path.end());
  return path;
}

// Registers the shared patterns once per fixture and collects the records. Hatching does not clear
// `drawn`, so a test that reuses the fixture clears it between figures when it looks at the
// records.
struct THatchFixture {
  THatchFixture() : ids(registry.AddPatterns(kPatterns)) {}

  // Hatches and answers the code; the records land in `drawn`.
  int32_t Hatch(HatchFigureParms& parms) { return registry.Registry()->HatchFigure(&parms); }

  // Must stay before `ids`: members are initialised in declaration order, and the ids come from
  // this registry.
  TPatRegistry registry;
  std::vector<HatchID_Dummy*> ids;
  std::vector<TDrawn> drawn;
};

TEST(HatchFigure, FillRulesOnNestedSquares) {
  const auto outer = Square(0, 0, 0, 10);
  const auto inner = Square(1, 3, 3, 4);
  const std::string whole = "0:0-10 1:0-10 2:0-10 3:0-10 4:0-10 5:0-10 6:0-10 7:0-10 8:0-10 9:0-10";
  const std::string ring =
      "0:0-10 1:0-10 2:0-10 3:0-3,7-10 4:0-3,7-10 5:0-3,7-10 6:0-3,7-10 7:0-10 8:0-10 9:0-10";
  const std::string hole = "3:3-7 4:3-7 5:3-7 6:3-7";
  struct Case {
    const char* name;
    uint32_t mode;
    std::vector<HatchFigurePt> points;
    std::string expected;
  };
  // Inside the inner square two paths overlap. Drawn in the same sense they wind 1 + 1 = 2 times,
  // so the non-zero rule fills it; with the inner one reversed the sum is 1 - 1 = 0 and it becomes
  // a hole.
  const Case cases[] = {
      {"EvenOddRing", kHatchFillEvenOdd, Concat(outer, inner), ring},
      {"NonZeroSameTurnFillsWhole", kHatchFillNonZero, Concat(outer, inner), whole},
      {"NonZeroOppositeTurnRing", kHatchFillNonZero, Concat(outer, Reversed(inner)), ring},
      {"OnePathRing", kHatchFillOnePath, Concat(outer, inner), ring},
      {"AllPathsInnerOnly", kHatchFillAllPaths, Concat(outer, inner), hole},
      {"TwoPathsInnerOnly", kHatchFillTwoPaths, Concat(outer, inner), hole},
      {"AnyPathWholeOneSegmentPerLine", kHatchFillAnyPath, Concat(outer, inner), whole},
      {"CutFlaggedRing", kHatchFillCutFlagged, Concat(outer, Square(1, 3, 3, 4, 1)), ring},
      {"CutFlaggedUnflaggedWhole", kHatchFillCutFlagged, Concat(outer, inner), whole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case starts with an empty record list.
    THatchFixture f;
    TFigure figure(f.ids[kVert], c.points, 2, &f.drawn, c.mode);
    HatchFigureParms& parms = figure.parms;
    ASSERT_EQ(f.Hatch(parms), kOk);
    EXPECT_EQ(VerticalSegments(f.drawn), c.expected);
    // The count written back to the caller's record must agree with the segments that really
    // arrived.
    EXPECT_EQ(parms.segmentCount, SegmentsOf(f.drawn).size());
  }
}

TEST(HatchFigure, ADiscInASquareIsHatchedAlikeOnBothSides) {
  // Circle centre (5, 5) through (7, 5). In the winding rule the disc counts as one turn of the same
  // sense as the counterclockwise square on both halves, so every line is one run.
  const std::vector<HatchFigurePt> disc = {{1, kHatchPtCircleCentre, 0, 5, 5}, {1, kHatchPtVertex, 0, 7, 5}};
  THatchFixture f;
  TFigure figure(f.ids[kVert], Concat(Square(0, 0, 0, 10), disc), 2, &f.drawn, kHatchFillNonZero);
  HatchFigureParms& parms = figure.parms;
  ASSERT_EQ(f.Hatch(parms), kOk);
  EXPECT_EQ(VerticalSegments(f.drawn),
            "0:0-10 1:0-10 2:0-10 3:0-10 4:0-10 5:0-10 6:0-10 7:0-10 8:0-10 9:0-10");
}

TEST(HatchFigure, ACirclePairIsADiscAndAnArcTripleAddsNothing) {
  const std::vector<HatchFigurePt> points = {{0, kHatchPtCircleCentre, 0, 5, 5},
                                             {0, kHatchPtVertex, 0, 8, 5},
                                             {1, kHatchPtArc, 0, 0, 0},
                                             {1, kHatchPtVertex, 0, 20, 20},
                                             {1, kHatchPtVertex, 0, 0, 20}};
  THatchFixture f;
  TFigure figure(f.ids[kVert], points, 2, &f.drawn);
  HatchFigureParms& parms = figure.parms;
  ASSERT_EQ(f.Hatch(parms), kOk);
  const std::vector<TDrawn> segments = SegmentsOf(f.drawn);
  ASSERT_EQ(segments.size(), 5u); // x = 3 .. 7; at x = 2 and 8 the line only touches
  for (const TDrawn& s : segments) {
    const double dx = s.p1.x - 5;
    // Half the chord of a circle of radius 3. At x = 3 it is sqrt(9 - 4), about 2.236, so the line
    // runs from about 2.764 to 7.236, the lower end first.
    const double h = dx == 0 ? 3.0 : std::sqrt(9 - dx * dx);
    EXPECT_DOUBLE_EQ(s.p1.y, 5 - h);
    EXPECT_DOUBLE_EQ(s.p2.y, 5 + h);
  }
}

TEST(HatchFigure, AVertexOnAScanlineCountsOnce) {
  // A diamond: the scanline x = 5 passes through its bottom and top corners.
  const std::vector<HatchFigurePt> diamond = {
      {0, 0, 0, 5, 0}, {0, 0, 0, 10, 5}, {0, 0, 0, 5, 10}, {0, 0, 0, 0, 5}};
  THatchFixture f;
  TFigure figure(f.ids[kVert], diamond, 1, &f.drawn);
  HatchFigureParms& parms = figure.parms;
  ASSERT_EQ(f.Hatch(parms), kOk);
  // The chord at x reaches from 5 - x to 5 + x on the left half. The left corner gives a segment
  // of zero length at x = 0, while the right corner at x = 10 gives none. Counting the corners at
  // x = 5 wrongly would lose or split that line.
  EXPECT_EQ(VerticalSegments(f.drawn), "0:5-5 1:4-6 2:3-7 3:2-8 4:1-9 5:0-10 6:1-9 7:2-8 8:3-7 9:4-6");
}

TEST(HatchFigure, FortyFiveDegreeLinesLieOneApartInsideTheSquare) {
  THatchFixture f;
  TFigure figure(f.ids[kDiag], Square(0, 0, 0, 10), 1, &f.drawn);
  HatchFigureParms& parms = figure.parms;
  ASSERT_EQ(f.Hatch(parms), kOk);
  const std::vector<TDrawn> segments = SegmentsOf(f.drawn);
  EXPECT_EQ(segments.size(), 15u); // offsets -7 .. 7 across the diagonal of length 10 sqrt 2
  std::vector<long> offsets;
  for (const TDrawn& s : segments) {
    for (const T_POINT2D& p : {s.p1, s.p2}) {
      EXPECT_GE(p.x, -1e-9);
      EXPECT_LE(p.x, 10 + 1e-9);
      EXPECT_GE(p.y, -1e-9);
      EXPECT_LE(p.y, 10 + 1e-9);
    }
    // Along (1, 1), at a whole multiple of the spacing from the origin's line.
    EXPECT_NEAR(s.p2.x - s.p1.x, s.p2.y - s.p1.y, 1e-9);
    const double offset = (s.p1.x - s.p1.y) / std::numbers::sqrt2;
    EXPECT_NEAR(offset, std::round(offset), 1e-9);
    offsets.push_back(std::lround(offset));
  }
  std::sort(offsets.begin(), offsets.end());
  // Comparing the sorted list with -7, -6 and so on shows that no line is missing and none is
  // drawn twice.
  for (std::size_t i = 0; i < offsets.size(); ++i) EXPECT_EQ(offsets[i], static_cast<long>(i) - 7);
}

TEST(HatchFigure, DashesFollowTheShiftFromLineToLine) {
  // Dashes .5 and gaps .5 at scale 2: dashes of 1 every 2 units; each line's pattern starts 0.25 x 2
  // further down than the line before (the shift runs against the lines' direction).
  THatchFixture f;
  TFigure figure(f.ids[kDashed], Square(0, 0, 0, 10), 1, &f.drawn);
  HatchFigureParms& parms = figure.parms;
  parms.scale = 2.0;
  ASSERT_EQ(f.Hatch(parms), kOk);
  std::map<double, double> drawnLength;
  for (const TDrawn& s : SegmentsOf(f.drawn)) {
    const double y0 = std::min(s.p1.y, s.p2.y);
    const double y1 = std::max(s.p1.y, s.p2.y);
    // Adds up dashes that the square cuts as well, which the check on single dashes below leaves
    // out.
    drawnLength[s.p1.x] += y1 - y0;
    const double k = s.p1.x / 2; // the line's number: lines are 2 apart at scale 2
    if (y0 > 0 && y1 < 10) {     // a dash not cut by the square
      EXPECT_NEAR(y1 - y0, 1.0, 1e-12);
      // Undoes the line's shift, so each dash should start at a multiple of the period 2. On line
      // x = 2, k is 1 and a dash starts at 1.5: 1.5 + 0.5 + 100 = 102, phase 0. The 100 keeps the
      // argument positive, since fmod keeps the sign of its first argument.
      const double phase = std::fmod(y0 + 0.5 * k + 100.0, 2.0);
      // Rounding can leave the phase just below 2 instead of just above 0, so the distance to the
      // nearer of the two is tested.
      EXPECT_NEAR(std::min(phase, 2.0 - phase), 0.0, 1e-9) << "x " << s.p1.x << " y " << y0;
    }
  }
  EXPECT_EQ(drawnLength.size(), 5u);
  // Dashes and gaps are equally long, so about half of each 10-unit line is drawn; the allowance
  // covers one dash of length 1.
  for (const auto& [x, length] : drawnLength) EXPECT_NEAR(length, 5.0, 1.0 + 1e-9) << x;
}

TEST(HatchFigure, ZeroLengthDashesAreDots) {
  THatchFixture f;
  // The square starts at y = 0.25 so that its lower and upper edges fall between dots, and the
  // count does not depend on how an edge is treated.
  TFigure figure(f.ids[kDotted], Square(0, 0, 0.25, 2), 1, &f.drawn);
  HatchFigureParms& parms = figure.parms;
  ASSERT_EQ(f.Hatch(parms), kOk);
  const std::vector<TDrawn> segments = SegmentsOf(f.drawn);
  ASSERT_FALSE(segments.empty());
  for (const TDrawn& s : segments) {
    EXPECT_EQ(s.segFlags, kHatchSegmentDot);
    EXPECT_EQ(s.p1.x, s.p2.x);
    EXPECT_EQ(s.p1.y, s.p2.y);
    EXPECT_NEAR(std::fmod(s.p1.y, 0.5), 0.0, 1e-12); // on the pattern's half-unit grid
  }
  // Two lines with four dots each.
  EXPECT_EQ(segments.size(), 8u); // x = 0 and 1, y = 0.5, 1, 1.5, 2 (0.25 and 2.25 are the ends)
}

TEST(HatchFigure, TooFinePatternsAreFilledSolid) {
  THatchFixture f;
  TFigure figure(f.ids[kDiag], Square(0, 0.5, 0, 3), 1, &f.drawn);
  HatchFigureParms& parms = figure.parms;
  parms.minSpacing = -1.5; // made absolute: the spacing 1 is below it
  ASSERT_EQ(f.Hatch(parms), kOk);
  // The fallback is reported through the flags while the call itself still succeeds.
  EXPECT_EQ(parms.flags, kHatchSpacingTooFine);
  // The absolute value is written back to the caller's record.
  EXPECT_EQ(parms.minSpacing, 1.5);
  // The fill ignores the pattern's 45 degrees and its origin: its lines are upright and start at
  // the figure's own left edge, 0.5.
  EXPECT_EQ(VerticalSegments(f.drawn), "0.5:0-3 1.5:0-3 2.5:0-3");
  ASSERT_EQ(f.drawn.front().kind, kHatchDrawBegin);
  // The begin record names the solid definition, not DIAG, so the receiver can tell what is really
  // being drawn.
  EXPECT_STREQ(f.drawn.front().def->name, "SOLID");
  EXPECT_STREQ(f.drawn.front().def->description, "Solid fill");
}

TEST(HatchFigure, DegenerateFamiliesAreTooFine) {
  struct Case {
    const char* name;
    const char* pattern;
    double scale;
    double minPatternLength;
    uint8_t flags;
  };
  // Each row makes one family unusable. 1e300 x 1e300 and 1e308 + 1e308 both exceed the range of a
  // double and become infinite; the short pattern is 0.1 + 0.1 = 0.2 long, below its minimum of
  // 0.5.
  const Case cases[] = {
      {"ZeroSpacing", "*Z\n0,0,0,0,0\n", 1.0, 0.0, kHatchSpacingTooFine},
      {"ZeroScale", "*Z\n0,0,0,0,1\n", 0.0, 0.0, kHatchSpacingTooFine},
      {"NegativeScale", "*Z\n0,0,0,0,1\n", -1.0, 0.0, kHatchSpacingTooFine},
      {"InfiniteSpacing", "*Z\n0,0,0,0,1e300\n", 1e300, 0.0, kHatchSpacingTooFine},
      {"InfinitePatternLength", "*Z\n0,0,0,0,1,1e308,-1e308\n", 1.0, 0.0, kHatchSpacingTooFine},
      {"ShortPattern", "*Z\n0,0,0,0,1,.1,-.1\n", 1.0, 0.5, kHatchPatternTooShort},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPatRegistry registry;
    std::vector<HatchID_Dummy*> ids = registry.AddPatterns(c.pattern);
    std::vector<TDrawn> drawn;
    TFigure figure(ids[0], Square(0, 0, 0, 2), 1, &drawn);
    HatchFigureParms& parms = figure.parms;
    parms.scale = c.scale;
    parms.minPatternLength = c.minPatternLength;
    ASSERT_EQ(registry.Registry()->HatchFigure(&parms), kOk);
    EXPECT_EQ(parms.flags, c.flags);
    EXPECT_EQ(VerticalSegments(drawn), "0:0-2 1:0-2");
  }
}

TEST(HatchFigure, APatternNamedSolidIsFilledSolid) {
  THatchFixture f;
  TFigure figure(f.ids[kSolidByName], Square(0, 0, 0, 2), 1, &f.drawn);
  HatchFigureParms& parms = figure.parms;
  ASSERT_EQ(f.Hatch(parms), kOk);
  // Being solid by name is not a fallback, so no flag is raised, unlike for a pattern that is too
  // fine.
  EXPECT_EQ(parms.flags, 0);
  EXPECT_EQ(VerticalSegments(f.drawn), "0:0-2 1:0-2");
  // Compares addresses: the begin record must point at the shared solid definition, not at a copy
  // or at the registered pattern.
  EXPECT_EQ(f.drawn.front().def, SolidHatchDefinition());
}

TEST(HatchFigure, StoppedAtTheFirstProgressCallSendsBeginAndEndOnly) {
  THatchFixture f;
  TFigure figure(f.ids[kVert], Square(0, 0, 0, 10), 1, &f.drawn);
  HatchFigureParms& parms = figure.parms;
  parms.flags = 0xF0; // bits above 2 belong to the caller
  // An answer of 0 asks the hatching to stop.
  parms.progressProc = [](int32_t, uintptr_t) { return 0; };
  EXPECT_EQ(f.Hatch(parms), kNo);
  // The stop flag is added while the caller's upper bits survive.
  EXPECT_EQ(parms.flags, 0xF0 | kHatchStopped);
  // The end record is sent even though nothing was drawn, so a receiver can close what it opened
  // at the begin record.
  ASSERT_EQ(f.drawn.size(), 2u);
  EXPECT_EQ(f.drawn[0].kind, kHatchDrawBegin);
  EXPECT_EQ(f.drawn[1].kind, kHatchDrawEnd);
  EXPECT_EQ(f.drawn[1].endState, kHatchEndFailed);
}

TEST(HatchFigure, ProgressRisesToOneHundredAcrossTheFamilies) {
  TPatRegistry registry;
  std::vector<HatchID_Dummy*> ids = registry.AddPatterns("*TWO\n90,0,0,0,1\n0,0,0,0,1\n");
  std::vector<TDrawn> drawn;
  std::vector<int32_t> percents;
  TFigure figure(ids[0], Square(0, 0, 0, 2), 1, &drawn);
  HatchFigureParms& parms = figure.parms;
  // A lambda without captures is needed for a plain procedure pointer, so the vector travels as
  // the user value.
  parms.progressUser = reinterpret_cast<uintptr_t>(&percents);
  parms.progressProc = [](int32_t percent, uintptr_t user) {
    reinterpret_cast<std::vector<int32_t>*>(user)->push_back(percent);
    return 1;
  };
  ASSERT_EQ(registry.Registry()->HatchFigure(&parms), kOk);
  ASSERT_FALSE(percents.empty());
  // With two families the first report comes at one half.
  EXPECT_EQ(percents.front(), 50);
  EXPECT_EQ(percents.back(), 100);
  EXPECT_EQ(drawn.back().endState, 0);
}

TEST(HatchFigure, OnlyScanlinesInsideTheClipRectangleAreDrawn) {
  THatchFixture f;
  TFigure figure(f.ids[kVert], Square(0, 0, 0, 1e6), 1, &f.drawn);
  HatchFigureParms& parms = figure.parms;
  parms.clipRect = {2.5, -5, 5, 5};
  ASSERT_EQ(f.Hatch(parms), kOk);
  EXPECT_EQ(VerticalSegments(f.drawn), "3:0-1e+06 4:0-1e+06 5:0-1e+06");
}

TEST(HatchFigure, BadRecordsAndPointsAreRefused) {
  THatchFixture f;
  const std::vector<HatchFigurePt> square = Square(0, 0, 0, 1);
  struct Case {
    const char* name;
    void (*spoil)(HatchFigureParms&);
  };
  // Each case starts from a good square and spoils one thing, so the refusal can be traced to that
  // one change.
  const Case cases[] = {
      {"ShortRecord", [](HatchFigureParms& p) { p.size -= 1; }},
      {"NullId", [](HatchFigureParms& p) { p.defId = nullptr; }},
      {"NoPaths", [](HatchFigureParms& p) { p.pathCount = 0; }},
      {"OnePoint", [](HatchFigureParms& p) { p.pointCount = 1; }},
      {"NoDrawProcedure", [](HatchFigureParms& p) { p.drawProc = nullptr; }},
      {"NoPoints", [](HatchFigureParms& p) { p.points = nullptr; }},
      {"FillModeSeven", [](HatchFigureParms& p) { p.fillMode = 7; }},
      {"PathNotBelowCount",
       [](HatchFigureParms& p) {
         // Static because the record keeps the pointer after the lambda has returned. The figure
         // has one path, so 0 is the only path number allowed and the 1 here is out of range.
         static const HatchFigurePt points[] = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {1, 0, 0, 1, 1}};
         p.points = points;
         p.pointCount = 3;
       }},
      {"CoordinateNotFinite",
       [](HatchFigureParms& p) {
         // Static for the same reason as in the case above. One coordinate that is not a number is
         // enough to refuse the figure.
         static const HatchFigurePt points[] = {{0, 0, 0, 0, 0}, {0, 0, 0, NAN, 0}, {0, 0, 0, 1, 1}};
         p.points = points;
         p.pointCount = 3;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f.drawn.clear();
    TFigure figure(f.ids[kVert], square, 1, &f.drawn);
    HatchFigureParms& parms = figure.parms;
    c.spoil(parms);
    EXPECT_EQ(f.Hatch(parms), kInvalidArg);
    EXPECT_TRUE(f.drawn.empty()); // nothing is drawn when the figure cannot be read
  }
}

TEST(HatchFigure, PointsComeFromTheProcedureWithItsFailure) {
  THatchFixture f;
  // Static so that the lambda can use it without a capture and still convert to a plain procedure
  // pointer.
  static const std::vector<HatchFigurePt> square = Square(0, 0, 0, 2);
  TFigure figure(f.ids[kVert], square, 1, &f.drawn);
  HatchFigureParms& parms = figure.parms;
  parms.points = nullptr;
  parms.pointProc = [](uint32_t i, HatchFigurePt* pt, uintptr_t user) {
    // Fails on the last of the four points, and only once pointUser is set, so one procedure
    // serves both halves of the test.
    if (user != 0 && i == 3) return 77;
    *pt = square[i];
    return kOk;
  };
  ASSERT_EQ(f.Hatch(parms), kOk);
  EXPECT_EQ(VerticalSegments(f.drawn), "0:0-2 1:0-2");
  f.drawn.clear();
  parms.pointUser = 1;
  // The procedure's own code comes back unchanged, not translated into a library code.
  EXPECT_EQ(f.Hatch(parms), 77);
  // Not even a begin record was sent, although three points had been read: the figure is read
  // completely before drawing starts.
  EXPECT_TRUE(f.drawn.empty());
}

TEST(HatchFigure, AnUnregisteredHandlerAnswersFailed) {
  Fundal::TOwnedPtr<IHatchHandlerACADCompImp> handler(new IHatchHandlerACADCompImp);
  std::vector<TDrawn> drawn;
  // Lends its address as an id that belongs to no hatch definition, so the answer must not depend
  // on reading one through it.
  int anything = 0;
  TFigure figure(reinterpret_cast<HatchID_Dummy*>(&anything), Square(0, 0, 0, 1), 1, &drawn);
  HatchFigureParms& parms = figure.parms;
  EXPECT_EQ(handler->HatchFigure(&parms), Fundal::kFailed);
}

TEST(HatchFigure, NoExceptionLeavesWhenMemoryRunsOut) {
  // Every std::vector the hatching grows fails in turn: the answer is kOutOfMemory, and once the
  // begin record went out the end record follows it.
  TPatRegistry registry;
  std::vector<HatchID_Dummy*> ids = registry.AddPatterns("*MIX\n30,0,0,.1,.7,.5,-.25,0,-.25\n120,0,0,0,.9\n");
  const std::vector<HatchFigurePt> disc = {{2, kHatchPtCircleCentre, 0, 5, 5}, {2, kHatchPtVertex, 0, 6, 5}};
  std::vector<HatchFigurePt> points = Concat(Concat(Square(0, 0, 0, 10), Square(1, 2, 2, 6)), disc);
  struct TCounts {
    int begins = 0;
    int ends = 0;
  } counts;
  HatchFigureParms parms{};
  // Only builds the record and hatches nothing. The TFigure and its list die when the lambda
  // returns, so the pointers to them are replaced below before the record is used.
  auto hatch = [&] {
    std::vector<TDrawn> unused;
    TFigure figure(ids[0], points, 3, &unused, kHatchFillAllPaths);
    parms = figure.parms;
    return 0;
  };
  hatch();
  parms.drawUser = reinterpret_cast<uintptr_t>(&counts);
  // Counts without allocating. A procedure that grew a vector would itself meet the failing
  // allocations and blur what is being tested.
  parms.drawProc = [](HatchFigDrawProcParms* r) {
    auto* c = reinterpret_cast<TCounts*>(r->user);
    c->begins += r->kind == kHatchDrawBegin;
    c->ends += r->kind == kHatchDrawEnd;
    return 0;
  };
  parms.points = points.data();
  Fundal::Testing::ExpectFailureAnswersWhenNewFails([&] { return registry.Registry()->HatchFigure(&parms); });
  // The counts add up over all the runs, failed ones included; a begin record left without its end
  // would make them differ.
  EXPECT_EQ(counts.begins, counts.ends);
  // Without this, runs that failed before any drawing would pass the comparison as 0 = 0.
  EXPECT_GT(counts.begins, 0);
  const T_POINT2D onDisc{5.0, 5.0};
  Fundal::Testing::ForEveryNewFailure(
      [&] { return registry.Registry()->ProxySelectHelper(&parms, 0.5, &onDisc); },
      [](int32_t code, uint32_t failing) { EXPECT_EQ(code, failing == 0 ? kOk : Fundal::kOutOfMemory); });
}

// -- Picking ------------------------------------------------------------------------------------------

TEST(ProxySelectHelper, HitsOnLinesAndDashesAndMissesBetween) {
  THatchFixture f;
  struct Case {
    const char* name;
    int pattern;
    T_POINT2D point;
    int32_t expected;
  };
  // The tolerance is 0.1. A point at x = 3.05 is 0.05 from its line and hits, while 3.5 is 0.5
  // away. (4, 4.7) lies 0.7 / sqrt 2, about 0.49, from the main diagonal, nearly midway between
  // two lines.
  const Case cases[] = {
      {"OnALine", kVert, {3.05, 4.0}, kOk},
      {"BetweenLines", kVert, {3.5, 4.0}, kNo},
      {"OutsideTheFigure", kVert, {3.0, 10.5}, kNo},
      {"OnADiagonal", kDiag, {4.0, 4.0}, kOk},
      {"OffTheDiagonals", kDiag, {4.0, 4.7}, kNo},
      // DASHED at scale 1: line x = 2 carries dashes from y = -0.5 upwards: [-0.5, 0], [0.5, 1] ...
      {"OnADash", kDashed, {2.0, 0.75}, kOk},
      {"InAGap", kDashed, {2.0, 1.25}, kNo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFigure figure(f.ids[c.pattern], Square(0, 0, 0, 10), 1, &f.drawn);
    HatchFigureParms& parms = figure.parms;
    EXPECT_EQ(f.registry.Registry()->ProxySelectHelper(&parms, 0.1, &c.point), c.expected);
  }
  // Picking uses the same record as drawing but must not call the draw procedure.
  EXPECT_TRUE(f.drawn.empty());
}

TEST(ProxySelectHelper, PicksOnFineDashesOverAHugeFigure) {
  // DASHED at scale 1e-4 over a 10,000-unit square, with the selector's minima: each scanline carries
  // 10^8 dashes, and the pick walked every one of its line's (seconds per pick, minutes under the
  // sanitizers). Line x = 4000 is line 4e7, whose dashes start at whole multiples of the period 1e-4.
  THatchFixture f;
  TFigure figure(f.ids[kDashed], Square(0, 0, 0, 10000), 1, &f.drawn);
  HatchFigureParms& parms = figure.parms;
  parms.scale = 1e-4;
  // Both minima are set below the scaled spacing and period of 1e-4; otherwise the pattern would
  // count as too fine and could not be hit.
  parms.minSpacing = 1e-7;
  parms.minPatternLength = 1e-7;
  // A dash covers the first 5e-5 of each period. An offset of 2e-5 is inside it and 7e-5 is in the
  // gap, 2e-5 past the dash's end. The third point is half a line spacing to the side.
  const T_POINT2D onADash{4000.0, 5000.00002}, inAGap{4000.0, 5000.00007}, beside{4000.00005, 5000.00002};
  EXPECT_EQ(f.registry.Registry()->ProxySelectHelper(&parms, 1e-6, &onADash), kOk);
  EXPECT_EQ(f.registry.Registry()->ProxySelectHelper(&parms, 1e-6, &inAGap), kNo);
  EXPECT_EQ(f.registry.Registry()->ProxySelectHelper(&parms, 1e-6, &beside), kNo);
  // With a tolerance of 3e-5 the same gap point reaches the end of the dash 2e-5 below it.
  EXPECT_EQ(f.registry.Registry()->ProxySelectHelper(&parms, 3e-5, &inAGap), kOk) << "the gap is 5e-5 wide";
}

TEST(ProxySelectHelper, PicksAFigureOfOneCircle) {
  // Two points, a centre and a rim point, are the smallest figure HatchFigure draws; picking refused
  // them, so a one-circle hatch was drawn but never picked.
  THatchFixture f;
  const std::vector<HatchFigurePt> disc = {{0, kHatchPtCircleCentre, 0, 5, 5}, {0, kHatchPtVertex, 0, 8, 5}};
  TFigure figure(f.ids[kVert], disc, 1, &f.drawn);
  // The disc has radius 3, so line x = 4 runs from about 2.17 to 7.83. The first point is 0.02
  // from it, the second midway between lines, and the third about 0.67 above its end.
  const T_POINT2D onLine{4.02, 5.5}, betweenLines{4.5, 5.5}, outsideTheDisc{4.0, 8.5};
  EXPECT_EQ(f.registry.Registry()->ProxySelectHelper(&figure.parms, 0.1, &onLine), kOk);
  EXPECT_EQ(f.registry.Registry()->ProxySelectHelper(&figure.parms, 0.1, &betweenLines), kNo);
  EXPECT_EQ(f.registry.Registry()->ProxySelectHelper(&figure.parms, 0.1, &outsideTheDisc), kNo);
  // A centre without a rim point describes no circle, so it is refused as an argument instead of
  // being reported as a miss.
  figure.parms.pointCount = 1;
  EXPECT_EQ(f.registry.Registry()->ProxySelectHelper(&figure.parms, 0.1, &onLine), kInvalidArg);
}

TEST(ProxySelectHelper, TooFinePatternsAreNeverHit) {
  THatchFixture f;
  TFigure figure(f.ids[kVert], Square(0, 0, 0, 10), 1, &f.drawn);
  HatchFigureParms& parms = figure.parms;
  // The lines are 1 apart, below this minimum. Drawing would fall back to a solid fill, but
  // picking answers a miss even for a point exactly on a line.
  parms.minSpacing = 2.0;
  const T_POINT2D onLine{3.0, 4.0};
  EXPECT_EQ(f.registry.Registry()->ProxySelectHelper(&parms, 0.1, &onLine), kNo);
  EXPECT_EQ(parms.flags, kHatchSpacingTooFine);
  EXPECT_EQ(f.registry.Registry()->ProxySelectHelper(&parms, 0.1, nullptr), kInvalidArg);
}

// -- Pattern summary -------------------------------------------------------------------------------

TEST(CalcGeomInfoOfHatch, SummarisesOneRepeatOfEachFamily) {
  TPatRegistry registry;
  std::vector<HatchID_Dummy*> ids = registry.AddPatterns("*D\n0,0,0,0,1,.5,-.5\n*C\n0,0,0,0,1\n");
  CalcGeomInfoOfHatchParms info{};
  info.size = sizeof info;
  info.defId = ids[0];
  // Doubles the lengths in the box: the pattern of 0.5 + 0.5 becomes 2 long, and the next line
  // lies 2 away.
  info.scale = 2.0;
  ASSERT_EQ(registry.Registry()->CalcGeomInfoOfHatch(&info), kOk);
  // Origin (0, 0), the pattern's end (2, 0) along the line, the next line's foot (0, -2).
  EXPECT_NEAR(info.bbox.xMin, 0, 1e-12);
  EXPECT_NEAR(info.bbox.yMin, -2, 1e-12);
  EXPECT_NEAR(info.bbox.xMax, 2, 1e-12);
  EXPECT_NEAR(info.bbox.yMax, 0, 1e-12);
  EXPECT_EQ(info.segmentEstimate, 5u); // trunc(2 sqrt 2 x 2 dashes)
  // The unrounded value behind the estimate above: 4 sqrt 2 is about 5.66, which is cut to 5.
  EXPECT_NEAR(info.meanSegmentsPerLine, 4 * std::numbers::sqrt2, 1e-12);
  // Dash lengths and spacing are reported as the pattern states them, without the scale, unlike
  // the box.
  EXPECT_EQ(info.minDashLength, 0.5);
  EXPECT_EQ(info.maxDashLength, 0.5);
  EXPECT_EQ(info.meanDashLength, 0.5);
  EXPECT_EQ(info.meanSpacing, 1.0);

  info.defId = ids[1]; // continuous: one segment per line, no dashes
  ASSERT_EQ(registry.Registry()->CalcGeomInfoOfHatch(&info), kOk);
  // The same record is used again, so these values also show that the first pattern's results are
  // overwritten.
  EXPECT_EQ(info.meanSegmentsPerLine, 1.0);
  EXPECT_EQ(info.maxDashLength, 0.0);
  // One byte short is already refused.
  info.size = sizeof info - 1;
  EXPECT_EQ(registry.Registry()->CalcGeomInfoOfHatch(&info), kInvalidArg);
}

} // namespace
} // namespace Stripel
