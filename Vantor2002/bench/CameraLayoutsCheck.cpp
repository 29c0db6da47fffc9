// The camera by control points, right or refused, over the layouts users give (CameraLayoutsScene.h):
// each family on random views (18-105 mm, tilts up to 30 and 40 degrees) at photos 640, 1,600, 3,000 and
// 6,000 px wide, 0.5-3 px of clicking, survey offsets 0 and UTM, the focal distance searched and given,
// the run's search and judgement against the true camera. Prints, per family, photo width and focal
// distance searched or given: the views, those made, made more than 5 % and 20 % out of proportion over
// the points' region, refused by cause, and the views at the bar's noises (0.5-2 px, at 640 px 0.5-1 px)
// whose camera found without a judge is within 5 %, with the share of them made; for slips, those
// refused naming the wrong points first; with the focal distance given, the views whose search at it
// makes the image within 5 % and those of them refused as contradicting it; of the images made, those
// more out of proportion than the status line says (for a pixel, with 1 px of clicking; for the points'
// noise). Each family's sums follow.
//
//   CameraLayoutsCheck [rounds per family] [dump] [family ...]   (default 4 rounds of 64 views, every family)
//
// `dump`: a line for each trial besides (family, width, focal given, points, noise, reason, the
// residuals' noise and freedom, the region's standard deviation per pixel, region and photo off at the
// noise taken, two cameras apart, unjudged and made image off, named first), and for a slipped
// coordinate how many pixels of the photo it moved the point.
//
// Exits 1 where a family misses its bar (MeetsBar).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "VantorLib/VantorScaleFitPairs.h"
#include "tests/CameraLayoutsScene.h"

namespace {

using namespace Vantor::Testing;

double Share(int part, int whole) { return whole > 0 ? 100.0 * part / whole : 0.0; }

std::string Refusals(const TLayoutTally& t) {
  std::string text;
  for (int32_t reason = 1; reason <= 9; ++reason)
    if (t.refused[reason] > 0) text += std::string(CauseName(reason)) + " " + std::to_string(t.refused[reason]) + " ";
  if (t.otherTrueCause > 0) text += "(another cause the view has " + std::to_string(t.otherTrueCause) + ") ";
  if (t.rightAtGiven > 0)
    text += "| true focal refused " + std::to_string(t.focalRefusedOfRight) + "/" + std::to_string(t.rightAtGiven) + " ";
  if (t.made > 0)
    text += "| beyond figure: 1px " + std::to_string(t.beyondPerPxAt1Px) + "/" + std::to_string(t.madeAt1Px) + ", noise " +
            std::to_string(t.beyondNoiseFigure) + "/" + std::to_string(t.made);
  return text;
}

void PrintRow(const char* family, const char* width, const char* focal, const TLayoutTally& t, bool met) {
  std::printf("%-22s %-5s %-8s %5d %5d %6d %6d  %5d/%-5d %6.1f%% %6d  %s%s\n", family, width, focal, t.trials, t.made,
              t.madeWrong, t.madeFarWrong, t.madeOfRightAtBar, t.rightAtBar, Share(t.madeOfRightAtBar, t.rightAtBar),
              t.namedFirst, Refusals(t).c_str(), met ? "" : " MISSED");
}

// Diagnostic: every camera the judge fits besides the best, its image's difference over the region and
// its squares above the best's.
void PrintCandidates(const TLayoutTrial& trial, const TLayoutOutcome& o) {
  if (!o.searched) return;
  std::vector<Fundal::T_POINT2D> photo, object;
  for (const auto& p : trial.points) photo.push_back(PhotoPoint(trial.frame, p.photoPt)), object.push_back({p.objPt.x, p.objPt.y});
  const auto pairs = VantorLib::ScaleFitPairs(object, kScaleFitLengths);
  const VantorLib::TPhotoBox box{PhotoPoint(trial.frame, {0, 0}), PhotoPoint(trial.frame, {trial.frame.width - 1.0, trial.frame.height - 1.0})};
  const VantorLib::TCameraPoints points{photo, object, PixelSize(trial.frame), box, pairs};
  std::vector<VantorLib::TCameraFit> fits = VantorLib::CameraFits(points, !trial.focalGiven, o.verdict.fit.camera,
                                                                   trial.focalGiven ? trial.focalGivenMetres : 0.0);
  if (fits.empty()) return;
  std::sort(fits.begin(), fits.end(), [](const auto& a, const auto& b) { return a.squares < b.squares; });
  const auto region = VantorLib::CornersInFront(fits[0], points, VantorLib::BoxAround(photo));
  const auto image = VantorLib::ImageLogDistances(fits[0].camera, points, region);
  std::printf("  cands %.3f", fits[0].squares);
  for (size_t k = 1; k < fits.size(); ++k)
    std::printf(" %.4f:%.3f:%d", VantorLib::OutOfProportion(VantorLib::ImageLogDistances(fits[k].camera, points, region), image),
                fits[k].squares - fits[0].squares, int(VantorLib::AgreementOf(fits[k], points).disagree));
  std::printf("\n");
}

// Diagnostic: how many pixels of the photo the slipped point's object point lies from its click, by the
// object's scale there (the true plane's units a pixel, the scene's 400 units a plane unit).
double SlipPx(const TLayoutTrial& trial) {
  const auto& p = trial.points[trial.wrong[0]];
  const Fundal::T_POINT2D at = PhotoPoint(trial.frame, p.photoPt);
  const Fundal::T_POINT2D a = trial.truth(at), b = trial.truth({at.x + trial.pixel, at.y}), c = trial.truth({at.x, at.y + trial.pixel});
  const double perPixel = 400 * std::sqrt(std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)));
  const double metres[] = {0.5, 5, 50, 1000};
  const int k = static_cast<int>(trial.family) - static_cast<int>(TLayoutFamily::kSlip05);
  return k >= 0 && k < 4 ? metres[k] / perPixel : 0.0;
}

} // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4;
  const bool dump = argc > 2 && std::string_view(argv[2]) == "dump";
  // The families asked for by their index (all without).
  std::vector<int> only;
  for (int k = 3; k < argc; ++k) only.push_back(std::atoi(argv[k]));
  bool allMet = true;
  std::printf("%-22s %-5s %-8s %5s %5s %6s %6s  %11s %7s %6s  %s\n", "family", "px", "focal", "views", "made", ">5%",
              ">20%", "made/right", "share", "named", "refused by cause");
  for (const TLayoutFamily family : kLayoutFamilies) {
    if (!only.empty() && std::find(only.begin(), only.end(), static_cast<int>(family)) == only.end()) continue;
    std::mt19937 random(116 + static_cast<int>(family));
    TLayoutTally tally[4][2];
    for (int i = 0; i < 64 * rounds; ++i) {
      const TLayoutTrial trial = MakeLayoutTrial(family, i, random);
      const TLayoutOutcome o = RunLayoutTrial(trial);
      tally[i % 4][trial.focalGiven].Add(trial, o);
      if (dump)
        std::printf("trial %d %u %d %zu %.1f %s %.3f %d %.5f %.4f %.4f %.4f %.4f %.4f %d %.3f\n", static_cast<int>(family),
                    trial.frame.width, int(trial.focalGiven), trial.points.size(), trial.noise, CauseName(o.reason),
                    o.verdict.fit.NoisePx(), o.verdict.fit.freedom,
                    std::log1p(o.verdict.regionOffPerPx), o.verdict.regionOff,
                    o.verdict.noisePx, o.verdict.camerasApart, o.unjudged, o.image, int(o.namedFirst),
                    o.verdict.regionShare);
      if (dump && trial.wrong.size() == 1) std::printf("  slip %.1f px\n", SlipPx(trial));
      if (dump && std::getenv("CANDIDATES") != nullptr) PrintCandidates(trial, o);
      if (dump && !o.namedFirst && !trial.wrong.empty() && !o.verdict.fit.deleted.empty())
        std::printf("  deleted %.2f of %u, allowed by %.2f px\n",
                    std::sqrt(*std::max_element(o.verdict.fit.deleted.begin(), o.verdict.fit.deleted.end())),
                    unsigned(std::max_element(o.verdict.fit.deleted.begin(), o.verdict.fit.deleted.end()) - o.verdict.fit.deleted.begin()),
                    o.verdict.agreement.agreedNoisePx);
      if (dump && !o.namedFirst && !trial.wrong.empty())
        for (const auto& r : o.verdict.residuals) std::printf("  residual %u %.2f %.4f\n", r.index, r.pixels, r.object);
    }
    // The bars' groups: 640 px and 1,600 to 6,000 px, with the focal distance searched and given.
    TLayoutTally group[2][2], sum;
    for (int w = 0; w < 4; ++w)
      for (int given = 0; given < 2; ++given) {
        PrintRow(LayoutFamilyName(family), std::to_string(kPhotoWidths[w]).c_str(), given ? "given" : "searched",
                 tally[w][given], true);
        group[kPhotoWidths[w] < 1600][given].Add(tally[w][given]);
        sum.Add(tally[w][given]);
      }
    for (int small = 0; small < 2; ++small) {
      TLayoutTally both;
      for (int given = 0; given < 2; ++given) {
        both.Add(group[small][given]);
        // Three of four on a row is judged apart with the focal distance given and searched.
        if (family != TLayoutFamily::kThreeOnARow) continue;
        const bool met = MeetsBar(family, small, given, group[small][given]);
        allMet = allMet && met;
        PrintRow(LayoutFamilyName(family), small ? "640" : "1600+", given ? "given" : "searched", group[small][given], met);
      }
      if (family == TLayoutFamily::kThreeOnARow) continue;
      const bool met = MeetsBar(family, small, false, both);
      allMet = allMet && met;
      PrintRow(LayoutFamilyName(family), small ? "640" : "1600+", "both", both, met);
    }
    PrintRow(LayoutFamilyName(family), "all", "both", sum, true);
    std::fflush(stdout);
  }
  return allMet ? 0 : 1;
}
