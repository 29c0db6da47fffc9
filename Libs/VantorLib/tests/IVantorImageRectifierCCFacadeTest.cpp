// The whole rectification of the synthetic facade: the orientation found by the grid search from the
// exact segments, the rectifier's grid checked against the facade's own geometry, and the rectified
// raster checked through the coloured markers, the background and the corners.
#include "VantorLib/IVantorImageRectifierCCImp.h"

#include "Fundal/testing/EigenSolvers.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "RectifyFixtures.h"
#include "VantorLib/IVantorRectificationGrid.h"

namespace VantorLib {
namespace {

using namespace Fundal;
using Pixora::ILTRasterImageImp;
using Testing::Facade;
using Testing::TFacade;
using TGridPtr = TOwnedPtr<IVantorRectificationGrid>;

// The orientation the main program's default search finds from the facade's segments.
const TVantorMathCameraCalibration& FoundCamera() {
  static const TVantorMathCameraCalibration camera = [] {
    std::vector<TVantorMathCadente> segments = Facade().Segments();
    std::vector<TVantorMathCadente*> pointers = Testing::Pointers(segments);
    TVantorMathRectifCalcParms p = Testing::DefaultSearchParms(pointers);
    EXPECT_EQ(VantorCalcOmFiKaFromCadentiOld(&p), kOk);
    return p.result;
  }();
  return camera;
}

// A rectification of the facade photograph as the source-image window sets it up, with one known
// measure per axis (a vertical segment of 3 m, a horizontal one of 6 m).
struct TFacadeRun {
  TOwnedPtr<ILTRasterImageImp> destination{new ILTRasterImageImp(nullptr)};
  TOwnedPtr<IVantorImageRectifierCCImp> rectifier{new IVantorImageRectifierCCImp()};
  T_POINT2D corners[4] = {};
  uint32_t width = 0, height = 0;

  explicit TFacadeRun(int32_t method) {
    const TFacade& f = Facade();
    rectifier->SetSourceImage(&f.Photograph());
    rectifier->SetCameraCalibration(&FoundCamera());
    const T_POINT2D centre{TFacade::kWidth / 2.0, TFacade::kHeight / 2.0};
    rectifier->SetImageCenter(&centre);
    rectifier->SetOption(kRectifierOptionMethod, method);
    rectifier->SetDestinationImage(destination.get());
    AddMeasure(f.hit + Eigen::Vector2d(1, -1.5), f.hit + Eigen::Vector2d(1, 1.5), 3.0);
    AddMeasure(f.hit + Eigen::Vector2d(-3, 0.4), f.hit + Eigen::Vector2d(3, 0.4), 6.0);
    EXPECT_EQ(rectifier->Compute(nullptr, nullptr, corners), kOk);
    destination->GetDimensions(&width, &height);
  }

  void AddMeasure(const Eigen::Vector2d& a, const Eigen::Vector2d& b, double length) {
    VantorImgRectifiedKMs m{};
    m.cbSize = sizeof(m);
    m.p1 = Facade().Pixel(a.x(), a.y()), m.p2 = Facade().Pixel(b.x(), b.y());
    m.length = length;
    rectifier->AddKnownMeasure(&m, nullptr);
  }

  TGridPtr Grid() {
    IVantorRectificationGrid* grid = nullptr;
    EXPECT_EQ(rectifier->SetupGridder(&grid), kOk);
    return TGridPtr(grid);
  }

  T_POINT2D OnDestination(double x, double y, IVantorRectificationGrid& grid) const {
    const T_POINT2D source = Facade().Pixel(x, y);
    T_POINT2D d{};
    EXPECT_EQ(grid.CalcSrc2Dst(&source, &d), kOk);
    return d;
  }
};

TEST(IVantorImageRectifierCCFacade, CheckerboardCornersLandOnAnAffineImageOfTheFacade) {
  TFacadeRun run(1);
  TGridPtr grid = run.Grid();
  std::vector<Eigen::Vector2d> facadePoints, destination;
  for (int i = -20; i <= 20; ++i)
    for (int j = -20; j <= 20; ++j) {
      const double x = 0.5 * i, y = 0.5 * j;
      if (!Facade().Visible(x, y)) continue;
      const T_POINT2D d = run.OnDestination(x, y, *grid);
      facadePoints.emplace_back(x, y);
      destination.emplace_back(d.x, d.y);
    }
  ASSERT_GT(facadePoints.size(), 100u);
  Eigen::MatrixXd a(facadePoints.size(), 3), b(facadePoints.size(), 2);
  for (size_t k = 0; k < facadePoints.size(); ++k) {
    a.row(k) << facadePoints[k].x(), facadePoints[k].y(), 1.0;
    b.row(k) << destination[k].x(), destination[k].y();
  }
  const Eigen::MatrixXd fit = a.householderQr().solve(b); // 3 x 2: destination = [x y 1] fit
  const Eigen::MatrixXd residual = a * fit - b;
  EXPECT_LT(residual.rowwise().norm().maxCoeff(), 0.05);
  const Eigen::Vector2d xAxis(fit(0, 0), fit(0, 1)), yAxis(fit(1, 0), fit(1, 1));
  EXPECT_LT(std::abs(std::atan2(xAxis.y(), xAxis.x())), 5e-4);
  EXPECT_LT(std::abs(std::atan2(-yAxis.x(), yAxis.y())), 5e-4);
  // Whole-pixel sizes leave the two scales apart by up to a pixel in the shorter side.
  EXPECT_NEAR(xAxis.norm() / yAxis.norm(), 1.0, 2.0 / std::min(run.width, run.height));
}

TEST(IVantorImageRectifierCCFacade, MarkersBackgroundAndCornersLandWhereTheGridSays) {
  for (const int32_t method : {0, 1, 2}) {
    SCOPED_TRACE(method);
    TFacadeRun run(method);
    TGridPtr grid = run.Grid();
    const Imaging::TBitmap& out = run.destination->Bitmap();
    ASSERT_EQ(out.bitsPerPixel, 24u);

    // Markers: the grid points of the pixels holding more than half of a marker's colour.
    for (const TFacade::TMarker& marker : Facade().markers) {
      SCOPED_TRACE(testing::Message() << int{marker.rgb[0]} << "," << int{marker.rgb[1]} << "," << int{marker.rgb[2]});
      int count = 0;
      const Eigen::Vector2d centroid = Testing::MarkerCentroid(*run.destination, marker.rgb, count);
      ASSERT_GT(count, 100);
      const T_POINT2D expected = run.OnDestination(marker.centre.x(), marker.centre.y(), *grid);
      EXPECT_LT(std::hypot(centroid.x() - expected.x, centroid.y() - expected.y), 1.0);
    }

    // Background: every pixel whose read position falls outside the photograph, and only those.
    uint32_t outside = 0;
    for (uint32_t dy = 0; dy < run.height; ++dy)
      for (uint32_t dx = 0; dx < run.width; ++dx) {
        const T_POINT2D d{static_cast<double>(dx), static_cast<double>(dy)};
        T_POINT2D s;
        grid->CalcDst2Src(&d, &s);
        const double x = s.x, y = TFacade::kHeight - s.y - 1;
        if (x >= 0 && y >= 0 && x < TFacade::kWidth && y < TFacade::kHeight) continue;
        ++outside;
        const uint8_t* p = Imaging::RowOf(out, run.height - 1 - dy) + 3 * dx;
        ASSERT_TRUE(p[0] == 255 && p[1] == 255 && p[2] == 255) << dx << "," << dy;
      }
    EXPECT_GT(outside, run.width * run.height / 20);

    const T_POINT2D source[4] = {{0, 0}, {1499, 0}, {1499, 999}, {0, 999}};
    for (int i = 0; i < 4; ++i) {
      T_POINT2D expected;
      grid->CalcSrc2Dst(&source[i], &expected);
      EXPECT_EQ(run.corners[i].x, expected.x);
      EXPECT_EQ(run.corners[i].y, expected.y);
    }
  }
}

} // namespace
} // namespace VantorLib
