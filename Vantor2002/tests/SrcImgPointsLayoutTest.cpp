// The run's words for the judgement of the camera by control points: each refusal names its cause and
// what to do, the points it concerns (a slip or a swapped pair first, with its residuals in pixels and
// metres against the camera of the others), the two cameras and where one more point would decide, how
// far a click moves an image that is refused as loose; an image made says how far a click may move its
// proportions. Verdicts written by hand, the texts compared whole.
#include "dialogs/SrcImgPointsLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Toolra/CheckedFormat.h"
#include "shell/AppMessages.h"
#include "ShownMessages.h"

namespace Vantor {
namespace {

using VantorLib::TCameraVerdict;

// Four used points P0 to P3 of a 3,000 x 2,000 px photo.
struct TFourPoints {
  std::vector<VantorLib::VantorSrcGCPoint> used;
  TPhotoFrame frame;

  TFourPoints() {
    const Fundal::T_POINT2D pixels[] = {{300, 200}, {2700, 300}, {2600, 1800}, {400, 1700}};
    for (int k = 0; k < 4; ++k) {
      VantorLib::VantorSrcGCPoint p{};
      p.size = sizeof p;
      std::snprintf(p.code, sizeof p.code, "P%d", k);
      p.photoPt = pixels[k];
      p.objPt = {double(k), double(k % 2), 0};
      used.push_back(p);
    }
    frame.axis = {1500, 1000};
    frame.dpiX = frame.dpiY = 300;
    frame.width = 3000, frame.height = 2000;
  }
};

TCameraVerdict VerdictOf(int32_t reason) {
  TCameraVerdict v;
  v.reason = reason;
  v.agreement.agreedNoisePx = 4;
  v.noisePx = 1.6;
  v.regionOffPerPx = 0.021, v.regionOff = 0.0612;
  v.regionShare = 0.06;
  v.residuals = {{2, 35.24, 0.5}, {0, 1.31, 0.0121}, {1, 0.84, 0.0095}, {3, 0.42, 0.004}};
  return v;
}

TEST(PointsCameraRefusal, EachCauseWithThePointsAndWhatToDo) {
  const TFourPoints four;
  const std::string file = "facade.bmp", refused = M(6133, {file}) + "\n\n", failed = M(6137, {file}) + "\n\n";
  const std::string residuals = "\n" + M(22001, {"P2", "35.2", "0.5000"}) + "\n" + M(22001, {"P0", "1.3", "0.0121"}) +
                                "\n" + M(22001, {"P1", "0.8", "0.0095"}) + "\n" + M(22001, {"P3", "0.4", "0.0040"});
  struct Case {
    const char* name;
    TCameraVerdict verdict;
    bool mayBeACrop;
    std::string text;
  };
  TCameraVerdict slip = VerdictOf(VantorLib::kCameraPointsDisagree), swap = slip, none = slip;
  slip.wrong = {2};
  swap.wrong = {2, 0};
  TCameraVerdict alone = VerdictOf(VantorLib::kCameraPointAlone);
  alone.alone = 3;
  TCameraVerdict two = VerdictOf(VantorLib::kCameraTwoCameras);
  two.camerasApart = 0.123;
  two.decidingPx = 17.26;
  two.deciding = PhotoPoint(four.frame, {2900, 1900});  // the upper right corner (rows from the bottom)
  // Loose where the focal distance given moves the image and the camera without a point the others'
  // noise suspects moves it further: each said, the figure counting them past the limit.
  TCameraVerdict suspected = VerdictOf(VantorLib::kCameraImageLoose);
  suspected.focalApart = 0.012;
  suspected.suspect = 1, suspected.suspectMoves = 0.034;
  const Case cases[] = {
      {"a slip", slip, true, failed + M(22700, {"P2", "4.0"}) + "\n" + M(22702) + residuals},
      {"a swapped pair", swap, false, failed + M(22701, {"P2", "P0", "4.0"}) + "\n" + M(22702) + residuals},
      {"no removal agrees", none, false, failed + M(22118, {"4.0"}) + "\n" + M(22119) + residuals},
      {"a point alone", alone, false, refused + M(22110, {"P0, P1, P2", "P3"}) + "\n" + M(22114)},
      {"on a line", VerdictOf(VantorLib::kCameraPointsOnALine), false, refused + M(22111, {"P0, P1, P2, P3"}) + "\n" + M(22117)},
      {"crowded", VerdictOf(VantorLib::kCameraPointsCrowded), false,
       refused + M(22116, {"P0, P1, P2, P3"}) + "\n" + M(22717, {"6.0 %"}) + "\n" + M(22115)},
      {"two cameras", two, false, refused + M(22703, {"12.3 %"}) + "\n" + M(22704, {M(22707), "17.3"})},
      {"loose", VerdictOf(VantorLib::kCameraImageLoose), false,
       refused + M(22715, {"2.1 %", "1.6", "6.1 %", "5.0 %"}) + "\n" + M(22716)},
      {"loose, the focal distance given and a suspect", suspected, false,
       refused + M(22715, {"2.1 %", "1.6", "6.1 %", "5.0 %"}) + "\n" + M(23202, {"1.2 %"}) + "\n" +
           M(23201, {"P1", "3.4 %"}) + "\n" + M(23056)},
      {"not judged", VerdictOf(VantorLib::kCameraNotJudged), false, refused + M(22714) + "\n" + M(22115)},
      {"made", VerdictOf(VantorLib::kCameraMade), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PointsCameraRefusal(c.verdict, four.used, four.frame, c.mayBeACrop, file), c.text);
  }
  // Where no point is named, a photo that may be a crop has its optical axis named after the points; a
  // slip named leaves it out.
  const std::string text = PointsCameraRefusal(none, four.used, four.frame, /*mayBeACrop=*/true, file);
  const std::string cropHead = GetAppMessage(22128).substr(0, GetAppMessage(22128).find('%'));
  EXPECT_EQ(text.substr(0, cases[2].text.size() + 1 + cropHead.size()), cases[2].text + "\n" + cropHead);
  // The statement is made from the figures the verdict kept with the image holds.
  const auto kept = [](const TCameraVerdict& verdict) {
    VantorLib::TRectificationVerdict figures;
    figures.regionOffPerPx = verdict.regionOffPerPx, figures.noisePx = verdict.noisePx;
    figures.regionOff = verdict.regionOff, figures.focalApart = verdict.focalApart;
    return figures;
  };
  EXPECT_EQ(PointsCameraStatement(kept(VerdictOf(VantorLib::kCameraMade))), M(22718, {"2.1 %", "1.6", "6.1 %"}));
  // Made with the focal distance given: the line says how far it moves the image, which the figures count.
  TCameraVerdict given = VerdictOf(VantorLib::kCameraMade);
  given.focalApart = 0.008;
  EXPECT_EQ(PointsCameraStatement(kept(given)), M(23203, {"0.8 %", "2.1 %", "1.6", "6.1 %"}));
}

// The nine parts of the photo a deciding point is named by, by thirds of its sides (rows from the
// bottom: the top third is the upper one).
TEST(PointsCameraRefusal, WhereOneMorePointDecidesIsNamedByThePartOfThePhoto) {
  const TFourPoints four;
  const Fundal::T_POINT2D pixels[] = {{100, 1900}, {1500, 1900}, {2900, 1900}, {100, 1000}, {1500, 1000},
                                      {2900, 1000}, {100, 100},  {1500, 100},  {2900, 100}};
  for (uint32_t k = 0; k < 9; ++k) {
    TCameraVerdict two = VerdictOf(VantorLib::kCameraTwoCameras);
    two.camerasApart = 0.1, two.decidingPx = 9;
    two.deciding = PhotoPoint(four.frame, pixels[k]);
    const std::string text = PointsCameraRefusal(two, four.used, four.frame, false, "f.bmp");
    EXPECT_NE(text.find(M(22704, {M(22705 + k), "9.0"})), std::string::npos) << k;
  }
}

} // namespace
} // namespace Vantor
