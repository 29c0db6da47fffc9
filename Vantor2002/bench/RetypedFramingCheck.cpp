// A photo rectified by its control points and framed by them after one point's X was retyped a metre off
// (RetypedFramingScene.h), over the camera sweep's views of two rows of 6 and 8 windows and 4-6 spread
// points at 1,600 and 640 px with 2 px of clicking, the focal distance given and searched. Prints per
// family and width: the views rectified, framings made, made more than 5 % out of shape or pixel size
// (and the worst), made beyond the figure they state over the points, refused naming the retyped point
// first, refused otherwise (by fault), and the framings of the same points none retyped that are made.
//
//   RetypedFramingCheck [views per family and width] [dump]   (default 64)
//
// `dump`: a line for each framing made more than 5 % out (the trial's index, focal given, points, the
// point retyped, out of shape and of pixel size, stated and missed pixels, judged as carried, and the
// framing of the same points none retyped).
//
// Exits 1 where a framing of a retyped point is made more than 5 % out.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>

#include "tests/RetypedFramingScene.h"

int main(int argc, char** argv) {
  using namespace Vantor::Testing;
  const int views = argc > 1 ? std::max(1, std::atoi(argv[1])) : 64;
  const bool dump = argc > 2 && std::string(argv[2]) == "dump";
  bool met = true;
  std::printf("%-14s %5s %6s %5s %5s %7s %7s %6s %6s  %s\n", "family", "px", "rectif", "made", ">5%", "worst", ">stated",
              "named", "clean", "refused by fault");
  for (const TLayoutFamily family : kRetypedFamilies)
    for (const uint32_t width : {1600u, 640u}) {
      std::mt19937 random(141 + static_cast<int>(family));
      int rectified = 0, made = 0, wrong = 0, beyond = 0, named = 0, cleanMade = 0, index = 0;
      double worst = 0;
      std::map<int32_t, int> refused;
      for (int i = 0; rectified < views && i < 64 * views; ++i) {
        // The sweep's trial order: width by i % 4, noise by i / 4 % 4 (2 px is the third), focal given in
        // every other round of 16.
        TLayoutTrial trial = MakeLayoutTrial(family, i, random);
        if (trial.frame.width != width || trial.noise != 2) continue;
        const uint32_t retyped = RetypedPoint(trial, index++);
        const TRetypedFraming framing = FrameRetyped(trial, retyped, 1.0);
        if (!framing.rectified) continue;
        ++rectified;
        const TRetypedFraming clean = FrameRetyped(trial, retyped, 0.0);
        cleanMade += clean.Made();
        if (framing.Made()) {
          ++made;
          wrong += framing.Off() > kOutOfProportion;
          worst = std::max(worst, framing.Off());
          beyond += framing.missPx > framing.statedPx;
          if (dump && framing.Off() > kOutOfProportion)
            std::printf("  view %d: focal %s, %zu points, P%u retyped: shape %.1f %%, pixel %.1f %%, stated %.1f px, missed %.1f px%s; none retyped: %.1f %%\n", i,
                        trial.focalGiven ? "given" : "searched", trial.points.size(), retyped, 100 * framing.outOfShape,
                        100 * framing.pixelSizeOff, framing.statedPx, framing.missPx, framing.judgedCarried ? ", carried" : "", 100 * clean.Off());
        } else if (framing.namedFirst) {
          ++named;
        } else {
          ++refused[framing.fault];
        }
      }
      std::string causes;
      for (const auto& [fault, count] : refused) causes += std::to_string(fault) + ":" + std::to_string(count) + " ";
      std::printf("%-14s %5u %6d %5d %5d %6.1f%% %7d %6d %6d  %s\n", LayoutFamilyName(family), width, rectified, made, wrong,
                  100 * worst, beyond, named, cleanMade, causes.c_str());
      std::fflush(stdout);
      met = met && wrong == 0;
    }
  return met ? 0 : 1;
}
