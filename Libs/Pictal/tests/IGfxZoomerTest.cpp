/*
 * Checks the rules of a zoomer in which base extents times a factor give the zoomed extents, and a
 * factor is accepted only while that product stays within the minimum and maximum zoomed extents.
 * CalcZoomFit goes through SetZoomFactor, which asks CheckCanZoom, so the same limits govern them
 * all. Rectangle clipping is built on the two point conversions. Yes and no questions are answered
 * as kOk and kNo. Tests make their own zoomers, and the tables make a new one for each row, so no
 * factor or limit carries over.
 */
#include "Pictal/IGfxZoomerImp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "PictalFixtures.h"

namespace Pictal {
namespace {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::T_RECT2D;

using ZoomerPtr = Fundal::TOwnedPtr<IGfxZoomerImp>;

using Testing::MakeZoomer;

double Factor(IGfxZoomer& z) {
  // Zero is a factor the zoomer refuses, so a getter that fails to write cannot pass for a valid
  // one.
  double f = 0;
  EXPECT_EQ(z.GetZoomFactor(&f), kOk);
  return f;
}

// Exact comparison works because the tests scale by 2, and halves and doubles of these small
// numbers have no rounding error in binary.
void ExpectRect(const T_RECT2D& r, double xMin, double yMin, double xMax, double yMax) {
  EXPECT_EQ(r.xMin, xMin);
  EXPECT_EQ(r.yMin, yMin);
  EXPECT_EQ(r.xMax, xMax);
  EXPECT_EQ(r.yMax, yMax);
}

TEST(IGfxZoomerConstruct, StartsResetAndUnmodified) {
  ZoomerPtr z(new IGfxZoomerImp());
  double w = 0, h = 0;
  EXPECT_EQ(Factor(*z), 1.0);
  z->GetBaseExts(&w, &h);
  EXPECT_EQ(w, 100.0);
  EXPECT_EQ(h, 100.0);
  z->GetZoomedExts(&w, &h);
  EXPECT_EQ(w, 100.0);
  EXPECT_EQ(h, 100.0);
  z->GetMinZoomedExts(&w, &h);
  EXPECT_EQ(w, 1.0);
  EXPECT_EQ(h, 1.0);
  z->GetMaxZoomedExts(&w, &h);
  EXPECT_EQ(w, 32000.0);
  EXPECT_EQ(h, 32000.0);
  EXPECT_EQ(z->GetOption(0), kOk);
  EXPECT_EQ(z->CheckModified(), kNo);
  EXPECT_EQ(z->CastTo(&IGfxZoomerImp::ClassID), static_cast<IGfxZoomer*>(z.get()));
}

TEST(IGfxZoomerReset, RestoresEveryFieldAndMarksModifiedUnlessQuiet) {
  ZoomerPtr z = MakeZoomer(400, 300, 2);
  // Option, limits, extents and factor are all moved off their defaults first, so that a field
  // Reset forgets would show.
  z->SetOption(0, 0);
  z->SetMinZoomedExts(0, 0);
  z->SetMaxZoomedExts(5000, 6000);
  EXPECT_EQ(z->Reset(1), kOk);
  EXPECT_EQ(z->CheckModified(), kNo);
  double w = 0, h = 0;
  z->GetBaseExts(&w, &h);
  EXPECT_EQ(w, 100.0);
  z->GetMaxZoomedExts(&w, &h);
  EXPECT_EQ(h, 32000.0);
  EXPECT_EQ(Factor(*z), 1.0);
  EXPECT_EQ(z->GetOption(0), kOk);
  // The argument decides only the modified mark: 1 leaves it clear and 0 sets it.
  EXPECT_EQ(z->Reset(0), kOk);
  EXPECT_EQ(z->CheckModified(), kOk);
}

TEST(IGfxZoomerSetZoomFactor, RefusesFactorsOutsideTheLimits) {
  struct Case {
    const char* name;
    int32_t relative;
    double factor;
    int32_t answer;
    double after;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The limits apply to the extents, not to the factor: 100 * 320 = 32000 just fits and 100 *
  // 0.0099 = 0.99 is too small. A relative factor is multiplied in first, so 2 * 161 = 322 gives
  // 32200 and is refused.
  const Case cases[] = { // base 100 x 100, factor 2, limits 1 to 32000
      {"MaximumInclusive", 0, 320, kOk, 320},
      {"AboveMaximum", 0, 400, kNo, 2},
      {"MinimumInclusive", 0, 0.01, kOk, 0.01},
      {"BelowMinimum", 0, 0.0099, kNo, 2},
      {"Relative", 1, 3, kOk, 6},
      {"RelativeAboveMaximum", 1, 161, kNo, 2},
      {"Zero", 0, 0, kNo, 2},
      {"Negative", 0, -2, kNo, 2},
      {"NotANumber", 0, nan, kNo, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZoomerPtr z = MakeZoomer(100, 100, 2);
    // Asking must not change the factor. If it did, the relative row would end at 2 * 3 * 3 = 18
    // instead of 6.
    EXPECT_EQ(z->CheckCanZoom(c.relative, c.factor), c.answer);
    EXPECT_EQ(z->SetZoomFactor(c.relative, c.factor), c.answer);
    EXPECT_EQ(Factor(*z), c.after);
  }
}

// With both minima 0 the limits alone would let a factor of 0 through, and every conversion back
// to base units would then divide by it.
TEST(IGfxZoomerSetZoomFactor, RefusesZeroEvenWithZeroMinima) {
  ZoomerPtr z = MakeZoomer();
  ASSERT_EQ(z->SetMinZoomedExts(0, 0), kOk);
  EXPECT_EQ(z->SetZoomFactor(0, 0), kNo);
  // A relative 0 also yields a factor of 0, so the product has to be tested and not just an
  // absolute argument.
  EXPECT_EQ(z->SetZoomFactor(1, 0), kNo);
  EXPECT_EQ(Factor(*z), 1.0);
}

TEST(IGfxZoomerSetZoomFactor, RelativeTwiceMultiplies) {
  ZoomerPtr z = MakeZoomer();
  EXPECT_EQ(z->SetZoomFactor(1, 2), kOk);
  EXPECT_EQ(z->SetZoomFactor(1, 2), kOk);
  EXPECT_EQ(Factor(*z), 4.0);
}

TEST(IGfxZoomerCalcZoomFit, TakesTheSmallerRatioWithItsSign) {
  struct Case {
    const char* name;
    double width, height;
    int32_t answer;
    double after;
  };
  // The side with less room decides: 800 / 400 = 2 against 300 / 100 = 3 gives 2. For 1 x 1 the
  // factor would be 0.0025, which makes the height 0.25, below the minimum of 1, so the old factor
  // stays.
  const Case cases[] = { // base 400 x 100, factor 1
      {"WidthLimits", 800, 300, kOk, 2},
      {"HeightLimits", 800, 100, kOk, 1},
      {"NegativeWidthDoesNotLimit", -800, 300, kOk, 2},
      {"NegativeLimitingSideIsRefused", -800, 100, kNo, 1},
      {"TooSmall", 1, 1, kNo, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZoomerPtr z = MakeZoomer(400, 100);
    EXPECT_EQ(z->CalcZoomFit(c.width, c.height), c.answer);
    EXPECT_EQ(Factor(*z), c.after);
  }
}

TEST(IGfxZoomerSetExts, RefusesBadExtentsAndChangesNothing) {
  ZoomerPtr z = MakeZoomer();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(z->SetBaseExts(0, 10), kInvalidArg);
  EXPECT_EQ(z->SetBaseExts(10, -1), kInvalidArg);
  EXPECT_EQ(z->SetBaseExts(nan, 10), kInvalidArg);
  EXPECT_EQ(z->SetMinZoomedExts(-1, 0), kInvalidArg);
  EXPECT_EQ(z->SetMinZoomedExts(50000, 50000), kOk); // not compared with the maxima
  // Maxima are compared with the minima, side by side: the width of 60000 would do, but the height
  // of 40000 is below 50000. Equal values are accepted, so when both limits change, the order of
  // the calls matters.
  EXPECT_EQ(z->SetMaxZoomedExts(60000, 40000), kInvalidArg);
  EXPECT_EQ(z->SetMaxZoomedExts(50000, 50000), kOk);
  double w = 0, h = 0;
  z->GetBaseExts(&w, &h);
  EXPECT_EQ(w, 100.0);
  EXPECT_EQ(h, 100.0);
  z->GetMaxZoomedExts(&w, &h);
  EXPECT_EQ(w, 50000.0);
}

TEST(IGfxZoomerOption, OnlyBitZeroOfOptionZeroCounts) {
  ZoomerPtr z = MakeZoomer();
  // The value 2 has bit 0 clear and so turns the option off, while 3 has it set. The other bits
  // are accepted and have no effect on the answer.
  EXPECT_EQ(z->SetOption(0, 2), kOk);
  EXPECT_EQ(z->GetOption(0), kNo);
  EXPECT_EQ(z->SetOption(0, 3), kOk);
  EXPECT_EQ(z->GetOption(0), kOk);
  EXPECT_EQ(z->SetOption(1, 1), kInvalidArg);
  EXPECT_EQ(z->GetOption(1), kInvalidArg);
}

TEST(IGfxZoomerNullArguments, AnswerInvalidArgAndWriteNothing) {
  ZoomerPtr z = MakeZoomer();
  T_POINT2D p{1, 2};
  T_RECT2D r{};
  EXPECT_EQ(z->GetBaseExts(nullptr, nullptr), kInvalidArg);
  EXPECT_EQ(z->GetMinZoomedExts(nullptr, nullptr), kInvalidArg);
  EXPECT_EQ(z->GetMaxZoomedExts(nullptr, nullptr), kInvalidArg);
  EXPECT_EQ(z->GetZoomedExts(nullptr, nullptr), kInvalidArg);
  EXPECT_EQ(z->GetZoomFactor(nullptr), kInvalidArg);
  EXPECT_EQ(z->CvtZoomedToBase(nullptr, &p), kInvalidArg);
  EXPECT_EQ(z->CvtBaseToZoomed(&p, nullptr), kInvalidArg);
  EXPECT_EQ(z->GetBaseAndZoomedRectWithClip(&r, &r, nullptr), kInvalidArg);
  EXPECT_EQ(z->InvertBaseY(nullptr), kInvalidArg);
  EXPECT_EQ(z->InvertZoomedY(nullptr), kInvalidArg);
  double h = 7;
  // A null is refused only when both pointers are null; one missing side is simply skipped.
  EXPECT_EQ(z->GetBaseExts(nullptr, &h), kOk); // each given one is written
  EXPECT_EQ(h, 100.0);
}

TEST(IGfxZoomerConvert, ScalesWithoutFlippingAndInvertsOnRequest) {
  ZoomerPtr z = MakeZoomer(100, 50, 2);
  T_POINT2D p{3, 4};
  // Input and output may be the same point, so the conversion must not depend on them being
  // separate.
  EXPECT_EQ(z->CvtBaseToZoomed(&p, &p), kOk);
  EXPECT_EQ(p.x, 6.0);
  EXPECT_EQ(p.y, 8.0);
  EXPECT_EQ(z->CvtZoomedToBase(&p, &p), kOk);
  EXPECT_EQ(p.x, 3.0);
  EXPECT_EQ(p.y, 4.0);
  double y = 0;
  // Inverting is height - y, with the height of the space concerned: 50 * 2 = 100 for zoomed and
  // 50 for base units. Doing it twice restores y.
  EXPECT_EQ(z->InvertZoomedY(&y), kOk);
  EXPECT_EQ(y, 100.0);
  EXPECT_EQ(z->InvertZoomedY(&y), kOk);
  EXPECT_EQ(y, 0.0);
  y = 10;
  EXPECT_EQ(z->InvertBaseY(&y), kOk);
  EXPECT_EQ(y, 40.0);
}

TEST(IGfxZoomerRectWithClip, GivesTheBaseRectangleToDrawAndWhereItLands) {
  struct Case {
    const char* name;
    int32_t snap;
    T_RECT2D zoomed;
    T_RECT2D base, zoomedOut;
  };
  // With snapping, 3 / 2 = 1.5 goes down to 1 and 9 / 2 = 4.5 up to 5, so the result covers at
  // least the area asked for and lands on 2 to 10. Cutting keeps the base between 0 and 100: 250 /
  // 2 = 125 becomes 100, which lands on 200.
  const Case cases[] = { // base 100 x 100, factor 2
      {"SnappedToWholeUnits", 1, {3, 3, 9, 9}, {1, 1, 5, 5}, {2, 2, 10, 10}},
      {"FractionsWithoutSnapping", 0, {3, 3, 9, 9}, {1.5, 1.5, 4.5, 4.5}, {3, 3, 9, 9}},
      {"LeftOfTheContent", 1, {-5, 4, 9, 9}, {0, 2, 5, 5}, {0, 4, 10, 10}},
      {"BeyondTheContent", 1, {150, 150, 250, 251}, {75, 75, 100, 100}, {150, 150, 200, 200}},
      {"BeyondUnsnapped", 0, {-3, 150, 9, 251}, {0, 75, 4.5, 100}, {0, 150, 9, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZoomerPtr z = MakeZoomer(100, 100, 2);
    z->SetOption(0, c.snap);
    T_RECT2D base{}, zoomed{};
    EXPECT_EQ(z->GetBaseAndZoomedRectWithClip(&c.zoomed, &base, &zoomed), kOk);
    ExpectRect(base, c.base.xMin, c.base.yMin, c.base.xMax, c.base.yMax);
    ExpectRect(zoomed, c.zoomedOut.xMin, c.zoomedOut.yMin, c.zoomedOut.xMax, c.zoomedOut.yMax);
  }
}

// The zoomer's own operations go through the virtual table, so a derived class can adjust them.
class CountingZoomer : public IGfxZoomerImp {
public:
  // Each override adds to its counter and then forwards to the base class, so the results stay
  // those of a plain zoomer.
  int checks = 0, setFactor = 0, zoomedExts = 0, toBase = 0, toZoomed = 0;

  int32_t CheckCanZoom(int32_t relative, double factor) override {
    ++checks;
    return IGfxZoomerImp::CheckCanZoom(relative, factor);
  }
  int32_t SetZoomFactor(int32_t relative, double factor) override {
    ++setFactor;
    return IGfxZoomerImp::SetZoomFactor(relative, factor);
  }
  int32_t GetZoomedExts(double* width, double* height) override {
    ++zoomedExts;
    return IGfxZoomerImp::GetZoomedExts(width, height);
  }
  int32_t CvtZoomedToBase(const T_POINT2D* in, T_POINT2D* out) override {
    ++toBase;
    return IGfxZoomerImp::CvtZoomedToBase(in, out);
  }
  int32_t CvtBaseToZoomed(const T_POINT2D* in, T_POINT2D* out) override {
    ++toZoomed;
    return IGfxZoomerImp::CvtBaseToZoomed(in, out);
  }
};

TEST(IGfxZoomerVirtualRouting, InternalCallsReachOverrides) {
  Fundal::TOwnedPtr<CountingZoomer> z(new CountingZoomer());
  EXPECT_EQ(z->CalcZoomFit(200, 200), kOk);
  EXPECT_EQ(z->setFactor, 1);
  // The fit reaches CheckCanZoom by way of SetZoomFactor, so an override of either one also
  // governs fitting.
  EXPECT_EQ(z->checks, 1);
  double y = 0;
  z->InvertZoomedY(&y);
  // InvertZoomedY takes its height from GetZoomedExts, and the total of 1 shows that the fit
  // before it did not call that method.
  EXPECT_EQ(z->zoomedExts, 1);
  const T_RECT2D r{-10, -10, 500, 500};
  T_RECT2D base{}, zoomed{};
  z->GetBaseAndZoomedRectWithClip(&r, &base, &zoomed);
  // One call for each corner. At factor 2 they become -5 and 250, outside 0 to 100, so both are
  // cut and converted back to zoomed units.
  EXPECT_EQ(z->toBase, 2);
  EXPECT_EQ(z->toZoomed, 2); // both corners were cut
}

} // namespace
} // namespace Pictal
