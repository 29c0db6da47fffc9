// The camera by control points judged by the camera it gives, over the layouts users give: for each
// family (two rows of windows, points spread at random, the corners of a board half and a quarter of
// the photo across, the chessboard photo's 54 corners; three of four on a row, four near a line, a
// cluster) on random views (18-105 mm, tilts up to 30 and 40 degrees, 0.5-3 px of clicking, survey
// offsets 0 and UTM, the focal distance given and searched), the run's search and judgement against
// the true camera. Prints each family's shares: the views whose camera found is within 5 % of the
// truth over the points' region, those made among them, those refused for their layout, for
// disagreeing or for no camera, and the images made more than 5 % out of proportion there; and how
// far a click carries (region, photo; of a sound family, where its camera is right): the least, the median, the 99th percentile and the most.
//
//   CameraLayoutsCheck [trials per family] [dump]   (default 200)
//
// `dump`: a line for each trial besides (family, focal given, points, photo width, noise, answer,
// reason, carries, least share, camera's and image's proportions, focal distance in mm).
//
// Exits 1 where a family misses its bar: a sound family makes at least 99 % of the views whose camera
// is right and at most 1 % of its images out of proportion; an unsound one is refused for its layout
// every time.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "tests/CameraLayoutsScene.h"

namespace {

using namespace Vantor::Testing;

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
}

double Share(int part, int whole) { return whole > 0 ? 100.0 * part / whole : 0.0; }

} // namespace

int main(int argc, char** argv) {
  const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  const bool dump = argc > 2 && std::string_view(argv[2]) == "dump";
  bool allMet = true;
  std::printf("%-24s %-8s %5s %7s %9s %7s %8s %7s %7s %8s  carry region / photo (least, median, 99 %%, most)\n", "family", "focal",
              "views", "right%", "made/rt%", "made%", "layout%", "disagr%", "nocam%", "image>5%");
  for (const TLayoutFamily family : kLayoutFamilies) {
    std::mt19937 random(110 + static_cast<int>(family));
    TLayoutTally tally[2];
    std::vector<double> region[2], photo[2];
    // The chessboard photo is one view: its trials differ only by the noise and the focal distance.
    const int runs = family == TLayoutFamily::kChessboard ? std::min(trials, 16) : trials;
    for (int i = 0; i < runs; ++i) {
      const TLayoutTrial trial = MakeLayoutTrial(family, i, random);
      const TLayoutOutcome o = RunLayoutTrial(trial);
      tally[trial.focalGiven].Add(o);
      if (dump)
        std::printf("trial %d %d %zu %u %.2f %d %d %.4g %.4g %.4g %.5f %.5f %.4g %.4g\n", static_cast<int>(family),
                    int(trial.focalGiven), trial.points.size(), trial.frame.width, trial.noise, static_cast<int>(o.answer),
                    o.verdict.reason, o.verdict.regionCarry, o.verdict.photoCarry, o.verdict.leastShare, o.camera,
                    o.image, trial.focal * 1000, o.verdict.regionShare);
      // A sound family's carries where its camera is right (what the limits must take), all of an
      // unsound one's (what they must refuse).
      if (SoundFamily(family) && !(o.camera <= kOutOfProportion)) continue;
      region[trial.focalGiven].push_back(o.verdict.regionCarry);
      photo[trial.focalGiven].push_back(o.verdict.photoCarry);
    }
    for (int given = 0; given < 2; ++given) {
      const TLayoutTally& t = tally[given];
      if (t.trials == 0) continue;
      const bool met = t.Meets(SoundFamily(family));
      allMet = allMet && met;
      std::printf("%-24s %-8s %5d %7.1f %9.1f %7.1f %8.1f %7.1f %7.1f %8.1f  %.3g/%.3g/%.3g/%.3g  %.3g/%.3g/%.3g/%.3g%s\n",
                  LayoutFamilyName(family), given ? "given" : "searched", t.trials, Share(t.cameraRight, t.trials),
                  Share(t.madeOfRight, t.cameraRight), Share(t.made, t.trials), Share(t.layoutRefused, t.trials),
                  Share(t.disagree, t.trials), Share(t.noCamera, t.trials), Share(t.imageWrong, t.trials),
                  Percentile(region[given], 0), Percentile(region[given], 0.5), Percentile(region[given], 0.99),
                  Percentile(region[given], 1), Percentile(photo[given], 0), Percentile(photo[given], 0.5),
                  Percentile(photo[given], 0.99), Percentile(photo[given], 1),
                  met ? "" : "  MISSED");
    }
    std::fflush(stdout);
  }
  return allMet ? 0 : 1;
}
