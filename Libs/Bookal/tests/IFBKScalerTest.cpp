/*
 * Exercises the point scaler through its public calls: a point comes out as its offset from the
 * box's first corner divided by the scale, and a lone offset is just divided. Each test makes a
 * scaler of its own, so a box or scale set in one cannot leak into the next.
 */
#include "Bookal/IFBKScalerImp.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace Bookal {
namespace {

using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;
using TScalerPtr = Fundal::TOwnedPtr<IFBKScalerImp>;

TEST(IFBKScalerScalePt3D, NewScalerDividesByAThousandAboutTheOrigin) {
  TScalerPtr scaler(new IFBKScalerImp());
  T_POINT3D p{1000, 2000, 3000};
  ASSERT_EQ(scaler->ScalePt3D(&p, &p), kOk); // in place
  EXPECT_EQ(p.x, 1.0);
  EXPECT_EQ(p.y, 2.0);
  EXPECT_EQ(p.z, 3.0);
  Fundal::T_RECT3D box{};
  ASSERT_EQ(scaler->GetBBox(&box), kOk);
  EXPECT_EQ(box.xMin, 0.0);
  EXPECT_EQ(box.xMax, 2e6);
  EXPECT_EQ(box.zMax, 2e6);
  EXPECT_EQ(box.reserved[2], 0.0);
}

TEST(IFBKScalerScalePt3D, OriginIsTheBoxsFirstCorner) {
  TScalerPtr scaler(new IFBKScalerImp());
  // The second corner lies below the first and the box is taken all the same. In x, (150 - 100) /
  // 10 gives 5.
  const Fundal::T_RECT3D box{100, 200, 300, 0, 0, 0, {7, 8, 9}};
  ASSERT_EQ(scaler->SetBBox(&box), kOk);
  ASSERT_EQ(scaler->SetScale(10), kOk);
  const T_POINT3D in{150, 250, 310};
  T_POINT3D out{};
  ASSERT_EQ(scaler->ScalePt3D(&in, &out), kOk);
  EXPECT_EQ(out.x, 5.0);
  EXPECT_EQ(out.y, 5.0);
  EXPECT_EQ(out.z, 1.0);
  // A 2D point uses x and y of the same corner; y lies below it, so (180 - 200) / 10 gives -2.
  const T_POINT2D in2{110, 180};
  T_POINT2D out2{};
  ASSERT_EQ(scaler->ScalePt2D(&in2, &out2), kOk);
  EXPECT_EQ(out2.x, 1.0);
  EXPECT_EQ(out2.y, -2.0);
  Fundal::T_RECT3D back{};
  ASSERT_EQ(scaler->GetBBox(&back), kOk);
  EXPECT_EQ(back.reserved[1], 8.0); // the box is kept whole
}

TEST(IFBKScalerSetScale, OnlyPositiveScalesAreTaken) {
  TScalerPtr scaler(new IFBKScalerImp());
  // NaN compares false with everything, so a check for "0 or less" alone would let it in.
  for (double bad : {0.0, -1.0, -0.0, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_EQ(scaler->SetScale(bad), kInvalidArg) << bad;
  }
  // The refused calls must leave the scale at its initial 1000.
  double scale = 0;
  ASSERT_EQ(scaler->GetScale(&scale), kOk);
  EXPECT_EQ(scale, 1000.0);
  EXPECT_EQ(scaler->SetScale(0.5), kOk);
  // 3 / 0.5 gives 6.
  double micron = 0;
  EXPECT_EQ(scaler->ScaleMicronOfs(3, &micron), kOk);
  EXPECT_EQ(micron, 6.0);
}

TEST(IFBKScalerArguments, NullPointersAnswerInvalidArgExceptMicronOffset) {
  TScalerPtr scaler(new IFBKScalerImp());
  T_POINT3D p{};
  T_POINT2D q{};
  EXPECT_EQ(scaler->GetBBox(nullptr), kInvalidArg);
  EXPECT_EQ(scaler->SetBBox(nullptr), kInvalidArg);
  EXPECT_EQ(scaler->GetScale(nullptr), kInvalidArg);
  EXPECT_EQ(scaler->ScalePt3D(nullptr, &p), kInvalidArg);
  EXPECT_EQ(scaler->ScalePt3D(&p, nullptr), kInvalidArg);
  EXPECT_EQ(scaler->ScalePt2D(&q, nullptr), kInvalidArg);
  EXPECT_EQ(scaler->ScalePt2D(nullptr, &q), kInvalidArg);
  EXPECT_EQ(scaler->ScaleMicronOfs(5, nullptr), kOk);
}

} // namespace
} // namespace Bookal
