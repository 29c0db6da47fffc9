// The time the run's orientation by control points takes, and how near its camera comes to the true
// one: a 3000 x 2000 photograph 36 mm wide (f 35 mm, omega 10, phi -20, kappa 3 degrees) of a plane
// with `count` control points scattered over 85 % of the frame, clicked to the whole pixel, their
// object coordinates the plane's own at survey coordinates (so that the angles are the camera's); the
// line records the run makes of them (PairLines) searched as the run searches them, the focal distance
// given (fixed at the truth) and searched (the project's default window).
//
//   OrientationPointsCheck [every] [count ...]   (default 54 100 300 1000)
//
// `every`: the search over every pair of points, as the run made its lines before it bounded them.
// Prints for each count and focal distance the lines searched, the answer, the seconds and the angles'
// and focal distance's errors.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string_view>
#include <vector>

#include "Fundal/ResultCodes.h"
#include "VantorLib/VantorImageRecords.h"
#include "VantorLib/tests/OrientationScene.h"
#include "dialogs/SrcImgRectificationRun.h"

namespace {

using VantorLib::Testing::TPlaneView;

constexpr double kDegree = std::numbers::pi / 180;

std::vector<VantorLib::VantorSrcGCPoint> PointsOf(const TPlaneView& view, int count, const Vantor::TPhotoFrame& frame) {
  std::vector<VantorLib::VantorSrcGCPoint> points;
  for (const auto& p : VantorLib::Testing::ControlPoints(view, count, 0.0, false, 7)) {
    VantorLib::VantorSrcGCPoint point{};
    point.size = sizeof point;
    point.photoPt = {std::round(p.photo.x / view.PixelSize() + frame.axis.x),
                     std::round(p.photo.y / view.PixelSize() + frame.axis.y)};
    point.objPt = {p.object.x + 5e5, p.object.y + 5e6, 0};
    point.weight = 1;
    points.push_back(point);
  }
  return points;
}

// Every pair i < j, as PairLines makes a pair's record.
bool EveryPair(const std::vector<VantorLib::VantorSrcGCPoint>& points, const Vantor::TPhotoFrame& frame,
               Vantor::TRctfCalcLines& lines) {
  if (!lines.Reserve(points.size() * (points.size() - 1) / 2)) return false;
  for (std::size_t i = 0; i < points.size(); ++i) {
    for (std::size_t j = i + 1; j < points.size(); ++j) {
      std::vector<VantorLib::VantorSrcGCPoint> pair{points[i], points[j]};
      Vantor::TRctfCalcLines one;
      if (Vantor::PairLines(pair, frame, one) != Fundal::kOk) return false;
      lines.Add(one[0].p1, one[0].p2, one[0].targetAngle, one[0].weight);
    }
  }
  return true;
}

void Check(int count, bool focalGiven, bool every) {
  const TPlaneView view{0.035, 10 * kDegree, -20 * kDegree, 3 * kDegree, 3000, 2000, 0.036 / 3000};
  Vantor::TPhotoFrame frame;
  frame.axis = {1500, 1000};
  frame.dpiX = frame.dpiY = 0.0254 / view.PixelSize();
  frame.width = 3000, frame.height = 2000;
  const std::vector<VantorLib::VantorSrcGCPoint> points = PointsOf(view, count, frame);
  const auto start = std::chrono::steady_clock::now();
  Vantor::TRctfCalcLines lines;
  if (every ? !EveryPair(points, frame, lines) : Vantor::PairLines(points, frame, lines) != Fundal::kOk) {
    std::printf("%5d points: the lines cannot be had\n", count);
    return;
  }
  std::vector<VantorLib::TVantorMathCadente*> pointers(lines.Pointers(), lines.Pointers() + lines.Count());
  VantorLib::TVantorMathRectifCalcParms calc = VantorLib::Testing::DefaultSearchParms(pointers);
  if (focalGiven) calc.focalMin = calc.focalMax = view.focal, calc.focalStep = 0;
  const int32_t code = VantorLib::VantorCalcOmFiKaFromCadentiOld(&calc, Vantor::PixelSize(frame));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const VantorLib::TVantorMathCameraCalibration& r = calc.result;
  std::printf("%5d points %-8s %7u lines  answer %d  %8.2f s  omega %+.4f phi %+.4f kappa %+.4f deg  focal %+.3f %%\n",
              count, focalGiven ? "given" : "searched", lines.Count(), code, seconds, (r.omega - view.omega) / kDegree,
              (r.fi - view.fi) / kDegree, (r.kappa - view.kappa) / kDegree, (r.focalDist / view.focal - 1) * 100);
  std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
  const bool every = argc > 1 && std::string_view(argv[1]) == "every";
  std::vector<int> counts;
  for (int i = every ? 2 : 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {54, 100, 300, 1000};
  for (const int count : counts)
    for (const bool given : {true, false}) Check(count, given, every);
  return 0;
}
