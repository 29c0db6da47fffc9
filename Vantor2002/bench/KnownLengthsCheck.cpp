// The full sweep of the check of known lengths that KnownLengthsTest samples: facades of each family of
// views (level, near level, both tilts under 3 degrees, general), lines along their edges over 85 and
// 50 % of the frame (2 + 2, 4 + 4 and 8 + 8), two storeys of 3 m and two windows of 1.2 m, every end
// point with 0.5, 1 or 2 px of noise, the focal distance free or fixed at the truth. Each answer with a
// camera (0, or the proportions left open) is checked through the run's own measuring (CheckLengths)
// with the right lengths and with the second of each pair a tenth long, and, for comparison, by the
// rule the run had before (the straight distance on the camera's plane, twice the ends' noise for the
// camera's share, the lines' noise at least a pixel).
//
//   KnownLengthsCheck [views a family, default 20]
//
// Prints, by family and noise, the pairs checked, the right pairs refused, the pairs a tenth off caught
// (and among them those the lines tell surely: what the check allows under 5 %), and the median of
// what it allows; exits 1 where right pairs are refused in more than 1 % of a family's pairs at a noise.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "Fundal/ResultCodes.h"
#include "VantorLib/tests/OrientationScene.h"
#include "dialogs/KnownLengths.h"
#include "tests/LengthPairsScene.h"

namespace {

using Vantor::TLengthOnLine;
using VantorLib::TVantorMathCadente;
using VantorLib::TVantorMathRectifCalcParms;
using VantorLib::Testing::TPlaneView;

// The rule before: each length the straight distance on the camera's plane; a pair's spread twice its
// ends' noise (the camera's share), the noise the lines' own but at least a pixel, and the measuring.
bool RefusedBefore(const TVantorMathRectifCalcParms& calc, const std::vector<TLengthOnLine>& pair, double pixel) {
  double noise = 0;
  if (VantorLib::VantorCadentiNoisePixels(&calc, pixel, &noise) != Fundal::kOk) noise = 0;
  noise = std::max(noise, 1.0);
  const auto straight = [&](const TLengthOnLine& l) {
    const TVantorMathCadente& s = *calc.cadenti[l.record];
    Fundal::T_POINT2D a{}, b{};
    VantorLib::VantorPhoto2Rectified(&s.p1, &a, &calc.result);
    VantorLib::VantorPhoto2Rectified(&s.p2, &b, &calc.result);
    return std::hypot(b.x - a.x, b.y - a.y);
  };
  const auto ends = [&](const TLengthOnLine& l) { return std::pow(noise * std::numbers::sqrt2 / l.pixels, 2); };
  const auto measuring = [](const TLengthOnLine& l) { return std::pow(Vantor::kLengthMeasuringMetres / l.metres, 2); };
  const double variance = 2 * (ends(pair[0]) + ends(pair[1])) + measuring(pair[0]) + measuring(pair[1]);
  const double implied = pair[0].metres / straight(pair[0]) * straight(pair[1]);
  return std::abs(std::log(pair[1].metres / implied)) > 3 * std::sqrt(variance);
}

struct TCell {
  int views = 0, pairs = 0, rightRefused = 0, wrongCaught = 0, resolved = 0, resolvedCaught = 0;
  int rightRefusedBefore = 0, wrongCaughtBefore = 0;
  std::vector<double> allowedStoreys, allowedWindows;
};

double Median(std::vector<double> values) {
  if (values.empty()) return NAN;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

double PerCent(int part, int whole) { return whole > 0 ? 100.0 * part / whole : 0.0; }

} // namespace

int main(int argc, char** argv) {
  const int views = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  constexpr double kSigmas[] = {0.5, 1.0, 2.0}, kSpans[] = {0.85, 0.5};
  constexpr int kLines[] = {2, 4, 8};
  bool failed = false;
  for (const bool trueFocal : {false, true}) {
    std::printf("\nThe focal distance %s\n", trueFocal ? "fixed at the truth" : "free");
    std::printf("%-14s %5s %6s %6s | %15s %15s %8s %9s %9s | before: %15s %15s\n", "family", "noise", "views", "pairs",
                "right refused", "tenth caught", "told", "allowed S", "allowed W", "right refused", "tenth caught");
    for (const VantorLib::Testing::TViewFamily family : VantorLib::Testing::kViewFamilies) {
      std::map<double, TCell> cells;
      VantorLib::Testing::ForEachFamilyView(family, views, 84, [&](TPlaneView view, std::mt19937& random) {
        for (const double span : kSpans)
          for (const int lines : kLines)
            for (const double sigma : kSigmas) {
              view.span = span;
              Vantor::Testing::TLengthPairs made;
              if (!Vantor::Testing::MakeLengthPairs(view, lines, sigma, random, made)) continue;
              std::vector<TVantorMathCadente*> pointers = VantorLib::Testing::Pointers(made.segments);
              TVantorMathRectifCalcParms calc = VantorLib::Testing::DefaultSearchParms(pointers);
              if (trueFocal) calc.focalMin = calc.focalMax = view.focal, calc.focalStep = 0;
              const int32_t code = VantorLib::VantorCalcOmFiKaFromCadentiOld(&calc, view.PixelSize());
              if (code != Fundal::kOk && code != VantorLib::kOrientationFocalOpen) continue;
              TCell& cell = cells[sigma];
              ++cell.views;
              for (const bool storeys : {true, false}) {
                const std::vector<TLengthOnLine>& pair = storeys ? made.storeys : made.windows;
                const std::vector<TLengthOnLine> wrong = Vantor::Testing::ATenthOff(pair);
                ++cell.pairs;
                Vantor::TLengthsCheck right, check;
                if (Vantor::CheckLengths(calc, pair, view.PixelSize(), right) != Fundal::kOk ||
                    Vantor::CheckLengths(calc, wrong, view.PixelSize(), check) != Fundal::kOk)
                  continue;
                cell.rightRefused += right.disagreement.has_value();
                const double allowed = Vantor::CompareLengths(check.lengths[0], check.lengths[1], check.noisePixels).allowed;
                (storeys ? cell.allowedStoreys : cell.allowedWindows).push_back(allowed);
                cell.wrongCaught += check.disagreement.has_value();
                if (allowed < 0.05) ++cell.resolved, cell.resolvedCaught += check.disagreement.has_value();
                cell.rightRefusedBefore += RefusedBefore(calc, pair, view.PixelSize());
                cell.wrongCaughtBefore += RefusedBefore(calc, wrong, view.PixelSize());
              }
            }
      });
      for (const auto& [sigma, c] : cells) {
        std::printf("%-14s %4.1f  %6d %6d | %5d (%5.2f %%) %5d (%5.1f %%) %3d/%-4d %7.1f %% %7.1f %% | %5d (%5.2f %%) %5d (%5.1f %%)\n",
                    VantorLib::Testing::FamilyName(family), sigma, c.views, c.pairs, c.rightRefused,
                    PerCent(c.rightRefused, c.pairs), c.wrongCaught, PerCent(c.wrongCaught, c.pairs), c.resolvedCaught,
                    c.resolved, 100 * Median(c.allowedStoreys), 100 * Median(c.allowedWindows), c.rightRefusedBefore,
                    PerCent(c.rightRefusedBefore, c.pairs), c.wrongCaughtBefore, PerCent(c.wrongCaughtBefore, c.pairs));
        failed = failed || c.rightRefused * 100 > c.pairs;
      }
    }
  }
  std::printf("\n\"told\": pairs a tenth off caught of those the lines tell apart surely (the check allows under 5 %%); "
              "\"allowed\": the median of what it allows to two storeys (S) and two windows (W).\n");
  return failed ? 1 : 0;
}
