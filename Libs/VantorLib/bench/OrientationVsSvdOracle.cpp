// The orientation search over the whole sweep of views the tests sample: omega and phi in
// {0, +-3, +-5, +-8, +-10, +-20, +-30} degrees, kappa 2 or -10 degrees, f 18, 35 or 105 mm, frames of
// 3000 x 2000 and 640 x 480 pixels (30 mm wide), 2 + 2 and 6 + 9 segments. Exact segments: the answers
// 0 that are wrong (must be none) and the refusals. Then half a pixel of noise on the end points, 10
// seeded trials per view with 6 + 9 segments, kappa 2 degrees and omega, phi in {3, -5, 8, -10, 20, -30}
// degrees: the median relative focal error of the search against that of the closed-form SVD
// vanishing-point estimate (Eigen).
#include "VantorLib/VantorMath.h"
#include "VantorLib/tests/OrientationOracle.h"
#include "VantorLib/tests/OrientationScene.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <string_view>
#include <vector>

namespace {

using namespace VantorLib;

constexpr double kDegree = std::numbers::pi / 180;

// The tilts (radians) of the noisy views.
bool Noisy(double tiltRad) {
  const double degrees = std::round(tiltRad / kDegree);
  return degrees == 3 || degrees == -5 || degrees == 8 || degrees == -10 || degrees == 20 || degrees == -30;
}

double Median(std::vector<double> v) {
  if (v.empty()) return NAN;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

int32_t Search(std::vector<TVantorMathCadente>& segments, TVantorMathCameraCalibration& result) {
  std::vector<TVantorMathCadente*> pointers = Testing::Pointers(segments);
  TVantorMathRectifCalcParms p = Testing::DefaultSearchParms(pointers);
  const int32_t code = VantorCalcOmFiKaFromCadentiOld(&p);
  result = p.result;
  return code;
}

} // namespace

int main(int argc, char** argv) {
  const bool withNoise = argc < 2 || std::string_view(argv[1]) != "--exact-only";
  int views = 0, answered = 0, wrong = 0, refusedDetermined = 0;
  std::vector<double> times;
  std::vector<double> oursMedians, oracleMedians;
  int noisyViews = 0, noisyRefused = 0, noisyAspectOver1 = 0;
  Testing::ForEachSweepView([&](const Testing::TPlaneView& view, int alongY, int alongX) {
    std::vector<TVantorMathCadente> segments;
    if (!Testing::AxisSegments(view, alongY, alongX, segments)) return;
    ++views;
    TVantorMathRectifCalcParms p{};
    const auto start = std::chrono::steady_clock::now();
    const int32_t code = Search(segments, p.result);
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    const Testing::TVerdict verdict = Testing::Judge(view, code, p);
    answered += verdict.answered, wrong += verdict.wrong;
    if (!verdict.answered && view.omega != 0 && view.fi != 0) ++refusedDetermined;
    if (verdict.wrong)
      std::printf("wrong: f %g frame %u segments %d+%d angles %g %g %g -> f %g\n", view.focal, view.width, alongY, alongX,
                  view.omega / kDegree, view.fi / kDegree, view.kappa / kDegree, p.result.focalDist);
    if (!withNoise || alongY != 6 || view.kappa < 0.0 || !Noisy(view.omega) || !Noisy(view.fi)) return;
    std::vector<double> ours, oracle;
    ++noisyViews;
    for (uint32_t trial = 0; trial < 10; ++trial) {
      std::vector<TVantorMathCadente> noisy = segments;
      std::mt19937 random(100 + trial);
      Testing::AddNoise(noisy, 0.5, view.PixelSize(), random);
      oracle.push_back(std::abs(Testing::OracleFocal(noisy) / view.focal - 1));
      TVantorMathRectifCalcParms q{};
      if (Search(noisy, q.result) != 0) {
        ++noisyRefused;
        continue;
      }
      ours.push_back(std::abs(q.result.focalDist / view.focal - 1));
      if (std::abs(Testing::ShapeUnder(view, q.result).aspect) > 0.01) ++noisyAspectOver1;
    }
    oursMedians.push_back(Median(ours));
    oracleMedians.push_back(Median(oracle));
  });
  std::printf("exact segments: views %d, answered 0: %d, wrong answers 0: %d, refused with both tilts non-zero: %d\n",
              views, answered, wrong, refusedDetermined);
  std::printf("search time per view: median %.2f ms, max %.2f ms\n", Median(times), *std::max_element(times.begin(), times.end()));
  if (!withNoise) return wrong == 0 ? 0 : 1;
  std::vector<double> ratios;
  for (std::size_t i = 0; i < oursMedians.size(); ++i) ratios.push_back(oursMedians[i] / oracleMedians[i]);
  std::printf("0.5 px noise, 6 + 9 segments, %d views x 10 trials: refused %d, answered 0 with aspect off > 1 %%: %d\n",
              noisyViews, noisyRefused, noisyAspectOver1);
  std::printf("median focal error: ours %.4g, oracle %.4g; per-view ratio ours/oracle median %.3f, max %.3f\n",
              Median(oursMedians), Median(oracleMedians), Median(ratios), *std::max_element(ratios.begin(), ratios.end()));
  return wrong == 0 ? 0 : 1;
}
