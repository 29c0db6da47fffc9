// The whole sweep of disagreement by the object's size that VantorDisagreementTest samples: each
// family of DisagreementCases.h (one survey of 8 points over 10 m, 10 mm of survey error, 1 px clicks;
// two codes swapped; a coordinate mistyped by a metre; a perspective picture's corners 80 px off at
// 640 px) at 640, 6,000, 20,000 and 40,000 px, at the origin and at UTM, 500 seeds each, fitted and
// judged as the image frames them. Prints each family's share of right answers by image size, the
// share whose worst point is named first, and the share the rule before (residuals in pixels alone,
// against 6 px of clicking) got right. Exits 1 where the surveys are framed in fewer than 99 % at a size,
// or a wrong survey is framed or refused without naming its wrong points.
#include "VantorLib/tests/DisagreementCases.h"

#include "StatLib/ChiSquare.h"
#include "VantorLib/VantorLayoutJudge.h"
#include "VantorLib/VantorRotoTransJudge.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace VantorLib;
using namespace VantorLib::Testing;

constexpr uint32_t kSeeds = 500;
constexpr double kLeastFramedShare = 0.99;

struct TTally {
  int cases = 0, right = 0, firstNamed = 0, rightBefore = 0;
};

// The rule before: the residuals' squares against 6 px of clicking noise per coordinate.
bool DisagreedBefore(const TFitVerdict& verdict) {
  double squares = 0;
  for (const TPointResidual& residual : verdict.residuals) squares += residual.pixels * residual.pixels;
  return verdict.freedom > 0 && !(squares / 36.0 <= StatLib::ChiSquareQuantile(kAgreementLevel, verdict.freedom));
}

constexpr size_t kFaultsShown = 12;

// A wrong answer: the case, the reason, the wrong points and the points named first with their
// residuals.
std::string FaultLine(const TSurveyFamilyRow& row, const TSurveyCase& c, const TFitVerdict& verdict, uint32_t seed) {
  std::string line = std::string(row.name) + ", " + c.georef.Name() + ", seed " + std::to_string(seed) +
                     ": reason " + std::to_string(verdict.reason) + ", wrong";
  for (const uint32_t wrong : c.wrong) line += " P" + std::to_string(wrong + 1);
  line += ", named";
  for (size_t k = 0; k < verdict.residuals.size() && k < kPointsNamed; ++k) {
    char named[64];
    std::snprintf(named, sizeof named, " %s %.1f px", verdict.residuals[k].name.c_str(), verdict.residuals[k].pixels);
    line += named;
  }
  return line + ", allowed " + std::to_string(verdict.agreement.agreedNoisePx) + " px";
}

}  // namespace

int main() {
  std::map<std::pair<int, int>, TTally> tallies;  // family, width
  std::vector<std::string> faults;
  for (const TSurveyFamilyRow& row : kSurveyFamilies)
    for (const int width : kSurveyWidths)
      for (const Fundal::T_POINT2D& offset : kSurveyOffsets)
        for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
          const TSurveyCase c = MakeSurveyCase(row.family, width, offset, seed);
          Pictal::IGfxRotoTransImp fit;
          FitSurveyCase(c, fit);
          const TFitVerdict verdict = JudgeFit(fit, SurveyPhoto(c));
          TTally& tally = tallies[{int(row.family), width}];
          ++tally.cases;
          const bool right = SurveyAnswerRight(row, c, verdict);
          tally.right += right ? 1 : 0;
          if (!right && faults.size() < kFaultsShown) faults.push_back(FaultLine(row, c, verdict, seed));
          tally.firstNamed += !c.wrong.empty() && !verdict.residuals.empty() &&
                                      std::find(c.wrong.begin(), c.wrong.end(), verdict.residuals[0].index) != c.wrong.end()
                                  ? 1
                                  : 0;
          const bool layoutSound = verdict.reason == kRotoTransSound || verdict.reason == kRotoTransPointsDisagree;
          tally.rightBefore += layoutSound && DisagreedBefore(verdict) != row.agree ? 1 : 0;
        }
  bool wrong = false;
  std::printf("%-45s %7s %7s %8s %12s %8s\n", "family", "width", "cases", "right", "worst first", "before");
  for (const TSurveyFamilyRow& row : kSurveyFamilies)
    for (const int width : kSurveyWidths) {
      const TTally& t = tallies[{int(row.family), width}];
      const double share = double(t.right) / t.cases;
      std::printf("%-45s %7d %7d %7.1f%% %11.1f%% %7.1f%%\n", row.name, width, t.cases, 100 * share,
                  row.agree ? 0.0 : 100.0 * t.firstNamed / t.cases, 100.0 * t.rightBefore / t.cases);
      wrong = wrong || (row.agree ? share < kLeastFramedShare : t.right != t.cases);
    }
  for (const std::string& fault : faults) std::printf("%s\n", fault.c_str());
  std::printf("%s\n", wrong ? "WRONG ANSWERS" : "all right");
  return wrong ? 1 : 0;
}
