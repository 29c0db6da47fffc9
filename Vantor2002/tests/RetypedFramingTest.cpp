// A photo rectified by its control points, then one point's X retyped a metre off on the rectified image
// and the image framed by the points (RetypedFramingScene.h, a sample of RetypedFramingCheck's sweep):
// the edit drops that point's carried mark only, the others keep theirs, and the framing weighs the one
// edited against the noise the rectification left the others. What used to go wrong: one point edited
// made every point a click of at least a pixel over the whole image, and the framing was made up to
// 9 % out of shape with a figure over the points a third of its miss.
#include <gtest/gtest.h>

#include <random>

#include "RetypedFramingScene.h"

namespace Vantor::Testing {
namespace {

// The first `perWidth` views a family rectifies at 1,600 and at 640 px with 2 px of clicking (the
// focal distance given and searched in turn), of at most four times as many, each with its point
// retyped and framed, made or refused. At 640 px most such views are refused as loose by the
// rectification itself; at 1,600 px nearly all are made.
void ExpectRetypedFramingsHold(TLayoutFamily family, int perWidth) {
  SCOPED_TRACE(LayoutFamilyName(family));
  for (const uint32_t width : {1600u, 640u}) {
    std::mt19937 random(141 + static_cast<int>(family));
    int rectified = 0, named = 0, index = 0;
    for (int i = 0; rectified < perWidth && index < 4 * perWidth; ++i) {
      const TLayoutTrial trial = MakeLayoutTrial(family, i, random);
      if (trial.frame.width != width || trial.noise != 2) continue;
      const uint32_t retyped = RetypedPoint(trial, index++);
      const TRetypedFraming framing = FrameRetyped(trial, retyped, 1.0);
      if (!framing.rectified) continue;
      ++rectified;
      SCOPED_TRACE(testing::Message() << "view " << i << ", " << width << " px, focal " << (trial.focalGiven ? "given" : "searched")
                                      << ", P" << retyped << " retyped of " << trial.points.size());
      if (framing.Made()) {
        EXPECT_TRUE(framing.judgedCarried);
        EXPECT_LE(framing.Off(), kOutOfProportion);
      } else {
        named += framing.namedFirst;
      }
    }
    if (width == 1600) {
      EXPECT_EQ(rectified, perWidth);
    }
    std::printf("%-14s %4u px: %d rectified, %d retyped points named first\n", LayoutFamilyName(family), width, rectified, named);
  }
}

TEST(RetypedFraming, APointRetypedAfterTheRectificationIsNamedOrTheFramingKeepsItsShape) {
  for (const TLayoutFamily family : kRetypedFamilies) ExpectRetypedFramingsHold(family, 6);
}

}  // namespace
}  // namespace Vantor::Testing
