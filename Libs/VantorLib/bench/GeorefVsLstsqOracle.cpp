// The polynomial fit over the layouts users lay their control points in, against least squares by
// Eigen's column-pivoting QR: 6 layouts of a 3000 x 2000 photo (spread, near one line, two crossing
// lines, two rows, a circle, one row and a point), orders 1 to 3, the plane of 1 cm pixels at offsets 0,
// (5e5, 5e6) and (1.5e6, 5e6), as many points as terms, twice as many, 30 and 100, noise of 0.1, 0.3,
// 1 and 3 px, 10 seeds each. Per layout, order and offset: the answers by code; for the answers 0 the
// largest distance from the oracle on the control points, and the largest error over the photo against
// the true warp, of as many points as terms and of more; for the refusals (other than the record's
// code 5) that error of the oracle's own fit, what an answer 0 would have shown.
#include "VantorLib/VantorGeoref.h"
#include "VantorLib/tests/GeorefLayouts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace {

using namespace VantorLib;
using namespace VantorLib::Testing;

// The largest error of a forward map (photo -> plane, in photo pixels of the plane) over the photo's
// frame, against the warp the points were made from.
template <class Map>
double FrameError(const Map& map, double offsetX, double offsetY) {
  double worst = 0;
  for (double x = 0; x <= 3000; x += 300) {
    for (double y = 0; y <= 2000; y += 200) {
      const Eigen::Vector2d truth = PlaneOf(x, y, offsetX, offsetY), at = map(x, y);
      worst = std::max(worst, (at - truth).norm() / 0.01);
    }
  }
  return worst;
}

}  // namespace

int main() {
  struct Offset {
    double x, y;
  };
  const TLayout layouts[] = {TLayout::kSpread,  TLayout::kNearOneLine, TLayout::kCross,
                             TLayout::kTwoRows, TLayout::kCircle,      TLayout::kRowAndPoint};
  std::printf("%-20s %5s %7s %4s | %4s %4s %4s %4s %4s %4s %4s | %9s | %9s %9s | %9s\n", "layout", "order", "offset",
              "runs", "0", "2", "5", "6", "7", "8", "other", "vs oracle", "err n pts", "err more", "refused");
  for (const TLayout layout : layouts) {
    for (uint32_t order = 1; order <= 3; ++order) {
      const int terms = int((order + 1) * (order + 2) / 2);
      for (const Offset offset : {Offset{0, 0}, Offset{5e5, 5e6}, Offset{1.5e6, 5e6}}) {
        std::map<int32_t, int> codes;
        double versusOracle = 0, minimalError = 0, moreError = 0, refusedError = 0;
        int runs = 0;
        for (const int count : {terms, 2 * terms, 30, 100}) {
          for (const double noise : {0.1, 0.3, 1.0, 3.0}) {
            for (uint32_t seed = 1; seed <= 10; ++seed) {
              const TControl p = LayoutPoints(layout, count, noise, offset.x, offset.y, seed);
              const RM_ControlPointsSet set{uint32_t(count), p.sx.data(), p.sy.data(), p.dx.data(), p.dy.data()};
              RM_RectifyEqCoeffs coeffs{};
              const int32_t code = RM_ComputeGeorefEquations(&set, order, &coeffs);
              ++runs, ++codes[code];
              const TOracleFit fx = OracleFitOf(p.sx, p.sy, p.dx, order), fy = OracleFitOf(p.sx, p.sy, p.dy, order);
              const auto oracle = [&](double x, double y) { return Eigen::Vector2d(fx.At(x, y), fy.At(x, y)); };
              if (code != kGeorefOk) {
                if (code != kGeorefRecordTooCoarse)
                  refusedError = std::max(refusedError, FrameError(oracle, offset.x, offset.y));
                continue;
              }
              const auto ours = [&](double x, double y) {
                Eigen::Vector2d out;
                RM_Georef(x, y, &out.x(), &out.y(), &coeffs, 1);
                return out;
              };
              for (int i = 0; i < count; ++i) {
                const double distance = (ours(p.sx[i], p.sy[i]) - oracle(p.sx[i], p.sy[i])).norm() / 0.01;
                versusOracle = std::max(versusOracle, distance);
              }
              double& error = count == terms ? minimalError : moreError;
              error = std::max(error, FrameError(ours, offset.x, offset.y));
            }
          }
        }
        int other = runs;
        for (const int32_t c : {0, 2, 5, 6, 7, 8}) other -= codes[c];
        std::printf("%-20s %5u %7.2g %4d | %4d %4d %4d %4d %4d %4d %4d | %9.2e | %9.3g %9.3g | %9.3g\n",
                    LayoutName(layout), order, offset.x, runs, codes[0], codes[2], codes[5], codes[6], codes[7],
                    codes[8], other, versusOracle, minimalError, moreError, refusedError);
      }
    }
  }
  return 0;
}
