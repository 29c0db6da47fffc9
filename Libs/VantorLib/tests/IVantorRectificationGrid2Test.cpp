// The polynomial grid: its frame over fitted coefficients, the mappings through the forward and the
// inverse sets, and what makes Prepare refuse.
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "VantorLib/IVantorRectificationGrid2Imp.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace VantorLib {
namespace {

using namespace Fundal;
using TGrid2ImpPtr = TOwnedPtr<IVantorRectificationGrid2Imp>;

// Order 1: (u, v) = (2x, 2y) forward, with an inverse set that is deliberately not the true inverse,
// (x, y) = (u / 2 + 3, v / 2 - 1), so that a mapping through the wrong set shows.
RM_RectifyEqCoeffs Doubling() {
  RM_RectifyEqCoeffs c{};
  c.valid = 1, c.order = 1;
  c.fwdX[1] = 2, c.fwdY[2] = 2;
  c.invX[0] = 3, c.invX[1] = 0.5, c.invY[0] = -1, c.invY[2] = 0.5;
  return c;
}

// A grid for a 300 x 200 source at 150 dpi with an automatic destination.
TGrid2ImpPtr MakeGrid(const RM_RectifyEqCoeffs& coeffs) {
  TGrid2ImpPtr grid(new IVantorRectificationGrid2Imp());
  grid->SetTransformCoeffs(&coeffs);
  grid->SetSourceImageDims(300, 200);
  grid->SetSourceImageDPI(150, 150);
  grid->SetDestinationImageDims(kGridAutoSize, kGridAutoSize);
  grid->SetDestinationImageDPI(150, 150);
  return grid;
}

TEST(IVantorRectificationGrid2Construct, HasZeroCoefficientsAndCastsToItsInterface) {
  IVantorRectificationGrid2Imp grid;
  RM_RectifyEqCoeffs c;
  std::memset(&c, 0xAB, sizeof(c));
  ASSERT_EQ(grid.GetTransformCoeffs(&c), kOk);
  const RM_RectifyEqCoeffs zero{};
  EXPECT_EQ(std::memcmp(&c, &zero, sizeof(c)), 0);
  EXPECT_EQ(grid.CastTo(&IVantorRectificationGrid2Imp::ClassID),
            static_cast<IVantorRectificationGrid2*>(&grid));
  EXPECT_EQ(grid.GetTransformCoeffs(nullptr), kInvalidArg);
  EXPECT_EQ(grid.SetTransformCoeffs(nullptr), kInvalidArg);
}

TEST(IVantorRectificationGrid2Prepare, RefusesMissingFramesAndUnusableCoefficients) {
  struct Case {
    const char* name;
    void (*spoil)(IVantorRectificationGrid2Imp&);
    int32_t code;
  };
  const Case cases[] = {
      {"Usable", [](IVantorRectificationGrid2Imp&) {}, kOk},
      {"SourceWidthZero", [](IVantorRectificationGrid2Imp& g) { g.SetSourceImageDims(0, 200); }, kFailed},
      {"SourceDpiZero", [](IVantorRectificationGrid2Imp& g) { g.SetSourceImageDPI(150, 0); }, kFailed},
      {"DestinationHeightZero", [](IVantorRectificationGrid2Imp& g) { g.SetDestinationImageDims(10, 0); },
       kFailed},
      {"DestinationDpiZero", [](IVantorRectificationGrid2Imp& g) { g.SetDestinationImageDPI(0, 150); },
       kFailed},
      {"NotValid",
       [](IVantorRectificationGrid2Imp& g) {
         RM_RectifyEqCoeffs c = Doubling();
         c.valid = 0;
         g.SetTransformCoeffs(&c);
       },
       kFailed},
      // RM_Georef would refuse every point of such coefficients.
      {"ValidOrderZero",
       [](IVantorRectificationGrid2Imp& g) {
         RM_RectifyEqCoeffs c = Doubling();
         c.order = 0;
         g.SetTransformCoeffs(&c);
       },
       kFailed},
      {"ValidOrderFour",
       [](IVantorRectificationGrid2Imp& g) {
         RM_RectifyEqCoeffs c = Doubling();
         c.order = 4;
         g.SetTransformCoeffs(&c);
       },
       kFailed},
      {"CornerNotFinite",
       [](IVantorRectificationGrid2Imp& g) {
         RM_RectifyEqCoeffs c = Doubling();
         c.fwdX[0] = NAN;
         g.SetTransformCoeffs(&c);
       },
       kFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGrid2ImpPtr grid = MakeGrid(Doubling());
    c.spoil(*grid);
    EXPECT_EQ(grid->Prepare(), c.code);
    const T_POINT2D p{1, 1};
    T_POINT2D out;
    EXPECT_EQ(grid->CalcSrc2Dst(&p, &out), c.code == kOk ? kOk : kFailed);
  }
}

// Whatever the mapping's scale, the automatic destination has about the source's size times the scale
// corrections; the scale only changes the pixel sizes.
TEST(IVantorRectificationGrid2Prepare, AutomaticSizeFollowsTheSourceNotTheScale) {
  struct Case {
    double cx, cy;
    uint32_t width, height;
  };
  for (const Case c : {Case{1, 1, 300, 200}, Case{0.5, 2, 150, 400}, Case{2, 1, 600, 200}}) {
    SCOPED_TRACE(testing::Message() << c.cx << " " << c.cy);
    TGrid2ImpPtr grid = MakeGrid(Doubling());
    grid->SetScaleCorrections(c.cx, c.cy);
    ASSERT_EQ(grid->Prepare(), kOk);
    uint32_t w = 0, h = 0;
    grid->GetDestinationImageDims(&w, &h);
    EXPECT_NEAR(w, c.width, 1);
    EXPECT_NEAR(h, c.height, 1);
    T_POINT2D centre{};
    grid->GetDestinationImageCenter(&centre);
    EXPECT_EQ(centre.x, w / 2.0);
    EXPECT_EQ(centre.y, h / 2.0);
  }
}

TEST(IVantorRectificationGrid2Mappings, UseTheForwardAndTheInverseSets) {
  TGrid2ImpPtr grid = MakeGrid(Doubling());
  grid->SetDestinationImageDims(100, 50);
  ASSERT_EQ(grid->Prepare(), kOk);
  // Corners (0, 0) .. (299, 199) go to (0, 0) .. (598, 398): 5.98 and 7.96 plane units a pixel.
  const T_POINT2D source{100, 50};
  T_POINT2D destination;
  ASSERT_EQ(grid->CalcSrc2Dst(&source, &destination), kOk);
  EXPECT_NEAR(destination.x, 200 / 5.98, 1e-12);
  EXPECT_NEAR(destination.y, 100 / 7.96, 1e-12);
  const T_POINT2D d{10, 20};
  T_POINT2D s;
  ASSERT_EQ(grid->CalcDst2Src(&d, &s), kOk);
  EXPECT_NEAR(s.x, 10 * 5.98 / 2 + 3, 1e-12);
  EXPECT_NEAR(s.y, 20 * 7.96 / 2 - 1, 1e-12);
  // The row form of the pixel loops gives the same positions.
  double sx[3], sy[3];
  grid->MapDst2SrcRow(20, 9, 3, sx, sy);
  EXPECT_NEAR(sx[1], s.x, 1e-9);
  EXPECT_NEAR(sy[1], s.y, 1e-9);
}

// The pixel loops' row form evaluates each row as a cubic in x: it agrees with CalcDst2Src for every
// order, and like RM_Georef ignores coefficients beyond the order.
TEST(IVantorRectificationGrid2Mappings, RowFormAgreesWithCalcDst2Src) {
  struct Case {
    const char* name;
    uint32_t order;
    bool junkBeyondOrder;
  };
  for (const Case c : {Case{"Order1", 1, false}, Case{"Order2", 2, false}, Case{"Order3", 3, false},
                       Case{"Order1WithJunk", 1, true}, Case{"Order2WithJunk", 2, true}}) {
    SCOPED_TRACE(c.name);
    RM_RectifyEqCoeffs coeffs{};
    coeffs.valid = 1, coeffs.order = c.order;
    const double fwdX[10] = {5, 1.01, 0.02, 2e-6, -1e-6, 3e-6, 1e-10, -2e-10, 1e-10, 2e-10};
    const double fwdY[10] = {-7, -0.01, 0.99, -1e-6, 4e-6, 1e-6, 3e-10, 1e-10, -1e-10, 1e-10};
    const uint32_t terms = (c.order + 1) * (c.order + 2) / 2;
    for (uint32_t j = 0; j < 10; ++j) {
      const bool used = j < terms || c.junkBeyondOrder;
      coeffs.fwdX[j] = used ? fwdX[j] : 0, coeffs.fwdY[j] = used ? fwdY[j] : 0;
      coeffs.invX[j] = used ? fwdX[j] * (j % 2 ? -1 : 1) : 0, coeffs.invY[j] = used ? fwdY[j] : 0;
    }
    TGrid2ImpPtr grid(new IVantorRectificationGrid2Imp());
    grid->SetTransformCoeffs(&coeffs);
    grid->SetSourceImageDims(6000, 4000);
    grid->SetSourceImageDPI(300, 300);
    grid->SetDestinationImageDims(kGridAutoSize, kGridAutoSize);
    grid->SetDestinationImageDPI(300, 300);
    ASSERT_EQ(grid->Prepare(), kOk);
    uint32_t w = 0, h = 0;
    grid->GetDestinationImageDims(&w, &h);
    std::vector<double> sx(w), sy(w);
    for (const uint32_t dy : {0u, h / 2, h - 1}) {
      grid->MapDst2SrcRow(dy, 0, w, sx.data(), sy.data());
      for (uint32_t dx = 0; dx < w; dx += 7) {
        const T_POINT2D d{static_cast<double>(dx), static_cast<double>(dy)};
        T_POINT2D s;
        ASSERT_EQ(grid->CalcDst2Src(&d, &s), kOk);
        ASSERT_NEAR(sx[dx], s.x, 1e-9);
        ASSERT_NEAR(sy[dx], s.y, 1e-9);
      }
    }
  }
}

// The polynomial works on source pixels: source resolution and centre (and the destination's) are
// stored but move no mapping.
TEST(IVantorRectificationGrid2Mappings, ResolutionAndCentresMapNothing) {
  TGrid2ImpPtr a = MakeGrid(Doubling()), b = MakeGrid(Doubling());
  const T_POINT2D centre{123, 45};
  b->SetSourceImageDPI(600, 72);
  b->SetSourceImageCenter(&centre);
  b->SetDestinationImageDPI(33, 1000);
  b->SetDestinationImageCenter(&centre);
  ASSERT_EQ(a->Prepare(), kOk);
  ASSERT_EQ(b->Prepare(), kOk);
  const T_POINT2D p{17.5, 180.25};
  T_POINT2D pa, pb;
  ASSERT_EQ(a->CalcSrc2Dst(&p, &pa), kOk);
  ASSERT_EQ(b->CalcSrc2Dst(&p, &pb), kOk);
  EXPECT_EQ(pa.x, pb.x);
  EXPECT_EQ(pa.y, pb.y);
  ASSERT_EQ(a->CalcDst2Src(&p, &pa), kOk);
  ASSERT_EQ(b->CalcDst2Src(&p, &pb), kOk);
  EXPECT_EQ(pa.x, pb.x);
  EXPECT_EQ(pa.y, pb.y);
}

TEST(IVantorRectificationGrid2Coefficients, SetterUnpreparesAndClearZeroesThem) {
  TGrid2ImpPtr grid = MakeGrid(Doubling());
  ASSERT_EQ(grid->Prepare(), kOk);
  const RM_RectifyEqCoeffs c = Doubling();
  ASSERT_EQ(grid->SetTransformCoeffs(&c), kOk);
  const T_POINT2D p{1, 1};
  T_POINT2D out;
  EXPECT_EQ(grid->CalcSrc2Dst(&p, &out), kFailed);
  ASSERT_EQ(grid->Prepare(), kOk);
  grid->SetScaleCorrections(0.5, 0.25);
  ASSERT_EQ(grid->Clear(), kOk);
  RM_RectifyEqCoeffs after = Doubling();
  ASSERT_EQ(grid->GetTransformCoeffs(&after), kOk);
  const RM_RectifyEqCoeffs zero{};
  EXPECT_EQ(std::memcmp(&after, &zero, sizeof(after)), 0);
  uint32_t w = 1, h = 1;
  grid->GetSourceImageDims(&w, &h);
  EXPECT_EQ(w + h, 0u);
  double x = 0, y = 0;
  grid->GetScaleCorrections(&x, &y);
  EXPECT_EQ(x, 0.5);  // kept
  EXPECT_EQ(y, 0.25);
  EXPECT_EQ(grid->CalcSrc2Dst(&p, &out), kFailed);
}

}  // namespace
}  // namespace VantorLib
