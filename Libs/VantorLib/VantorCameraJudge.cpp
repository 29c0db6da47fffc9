#include "VantorLib/VantorCameraJudge.h"

#include "StatLib/ChiSquare.h"
#include "VantorLib/VantorPlaneMap.h"

#include <algorithm>
#include <cmath>

namespace VantorLib {

using Fundal::T_POINT2D;

namespace {

// The photo's samples where one more point may go: a grid of this many a side over its frame.
constexpr int kSamplesPerSide = 9;
// The most points whose lines of sight the plane's other pose is sought about, each.
constexpr size_t kMostPointsPosedAbout = 8;
// The least share of the room the clicks leave around the searched camera's image that a focal distance
// given leaves around its own (TGivenFocal::Counted).
constexpr double kGivenFocalNarrows = 0.5;
// The most room around the searched camera's image (as out of proportion) within which the points can
// tell a focal distance given wrong: past it a click's tail, carried to first order, no longer bounds
// where the image lies (rooms of thousands of per cent "refused" true focal distances).
constexpr double kMostTellingRoom = 1.0;

double Squared(double v) { return v * v; }

// The quantile of a chi-square of one degree at 1 - share: a standard normal's two-sided bound squared.
double OneDegreeBound(double share) { return StatLib::ChiSquareQuantile(1 - share, 1); }

TLogDistances ImageOf(const TCameraFit& fit, const TCameraPoints& points, const TCorners& corners) {
  return ImageLogDistances(fit.camera, points, corners);
}

// What the focal distance given does to the image, against the camera with it searched (`free`): how far
// out of proportion over the region the image at it lies against the one the points fix, and the room
// their clicks leave around that one at the tail, for a click of the noise the residuals show (with the
// focal distance given or searched, whichever shows more: one or two checks of the camera searched may
// show little of the clicks' noise, and the true focal distance given is no contradiction). Not weighed
// where the points fix no camera with it searched (too few checks, no fit, or none better than with it
// given, or a layout that fixes none with it searched): they cannot tell it wrong.
struct TGivenFocal {
  bool weighed = false;
  double apart = 0, room = 0, noisePx = 0;
  // The searched camera's proportions tail per pixel of clicking (ProportionsTailPerClick).
  double searchedPerClick = 0;

  // Wrong where the image at it lies beyond what an image made may be out against the one the points
  // fix, and beyond the room their clicks leave around that one: short of either the points cannot tell
  // it from the truth (the true value lies up to the room off, and a few per cent off is what the program
  // makes), so it is used and the figures count its move.
  bool Contradicted() const {
    return weighed && room <= kMostTellingRoom && !(apart <= room) && !(apart <= kMaxImageOutOfProportion);
  }
  // A figure of the image at the given focal distance for a click of `noisePx`, `heldPerClick` its camera's
  // tail per pixel: what the given value moves the image by, added to the room the clicks leave around
  // it. The points check the given value only as closely as they fix the focal distance themselves: a
  // wrong one within that spread makes an image they cannot tell from the right one (the searched camera
  // itself lands near it now and then, and the image at it is then as far out), so the given value
  // narrows that room to no less than kGivenFocalNarrows of the searched camera's.
  double Counted(double heldPerClick, double noisePx) const {
    return std::expm1(std::log1p(apart) + std::max(heldPerClick, kGivenFocalNarrows * searchedPerClick) * noisePx);
  }
};

TGivenFocal WeighGivenFocal(const TCameraFit& held, const TCameraFit& free, const TCameraPoints& points, const TCorners& corners) {
  TGivenFocal given;
  if (free.camera.valid != 1 || free.freedom < 1 || !(free.squares < held.squares)) return given;
  // Three of four points on a row leave the focal distance searched to the fourth alone, unchecked.
  if (JudgeCameraLayout(free, true, points).reason != kCameraLayoutSound) return given;
  const double perClick = ProportionsTailPerClick(free, true, points, corners, kTailShare);
  if (!std::isfinite(perClick)) return given;
  given.weighed = true;
  given.searchedPerClick = perClick;
  given.apart = OutOfProportion(ImageOf(held, points, corners), ImageOf(free, points, corners));
  given.noisePx = free.TailNoisePx(kTailShare);
  given.room = std::expm1(perClick * given.noisePx);
  return given;
}

// Besides `fits`, the fits from the plane's other pose about the line of sight to each point, where the
// points are few: the pose mirrored about their middle alone misses a second camera they fit within
// their clicks (four points on a 640 px photo within a pixel, the image made 17 % out, its figure 2.8 %).
void AddOtherPoses(std::vector<TCameraFit>& fits, bool focalSearched, const TCameraPoints& points) {
  if (fits.empty() || points.photo.size() > kMostPointsPosedAbout) return;
  const TVantorMathCameraCalibration best = fits.front().camera;
  for (const T_POINT2D& towards : points.photo)
    if (TCameraFit fit = FitCameraToPoints(OtherPose(best, towards), focalSearched, points);
        fit.camera.valid == 1 && std::isfinite(fit.squares))
      fits.push_back(std::move(fit));
  std::stable_sort(fits.begin(), fits.end(), [](const TCameraFit& a, const TCameraFit& b) { return a.squares < b.squares; });
}

void TakeLayout(TCameraVerdict& verdict, const TCameraLayoutVerdict& layout) {
  verdict.reason = layout.reason;
  verdict.alone = layout.alone;
  verdict.close[0] = layout.close[0], verdict.close[1] = layout.close[1];
  verdict.regionShare = layout.regionShare;
}

// A slip named as the cause: the points, and every residual against the camera of the others.
void NameTheSlip(TCameraVerdict& verdict, const TCameraSlip& slip) {
  verdict.reason = kCameraPointsDisagree;
  verdict.wrong = slip.wrong;
  verdict.residuals = slip.residuals;
}

// An image too loose to make: named as the slip the others' noise takes a point for where there is one.
void NameTheSlipOrLoose(TCameraVerdict& verdict, const std::optional<TCameraSlip>& slip) {
  if (slip) NameTheSlip(verdict, *slip);
  else verdict.reason = kCameraImageLoose;
}

void NameTheFocalDistance(TCameraVerdict& verdict, const TCameraFit& free, const TGivenFocal& given = {}) {
  verdict.reason = kCameraFocalContradicted;
  verdict.focalCalledFor = free.camera.focalDist;
  verdict.givenNoisePx = verdict.fit.NoisePx();
  verdict.calledForNoisePx = free.NoisePx();
  verdict.focalApart = given.apart;
  verdict.focalRoom = given.room;
  verdict.noisePx = given.noisePx;
}

// Where one more point decides between the two fits: of samples over the photo (each in front of the
// first camera's view), the one whose object point under the first the second puts farthest from it.
void WhereOneMorePointDecides(TCameraVerdict& verdict, const TCameraFit& second, const TCameraPoints& points) {
  const TPhotoBox& frame = points.frame;
  for (int i = 0; i < kSamplesPerSide; ++i)
    for (int j = 0; j < kSamplesPerSide; ++j) {
      const double s = double(i) / (kSamplesPerSide - 1), t = double(j) / (kSamplesPerSide - 1);
      const T_POINT2D q = PointInFront(verdict.fit, points, {frame.min.x + s * (frame.max.x - frame.min.x),
                                                             frame.min.y + t * (frame.max.y - frame.min.y)});
      const T_POINT2D there = PhotoOfObject(second, ObjectOfPhoto(verdict.fit, q));
      const double apart = std::hypot(there.x - q.x, there.y - q.y) / points.pixel;
      if (std::isfinite(apart) && apart > verdict.decidingPx) verdict.decidingPx = apart, verdict.deciding = q;
    }
}

}  // namespace


TCameraVerdict JudgeCamera(const TVantorMathCameraCalibration& found, bool focalSearched, double focalGiven,
                           const TCameraPoints& points) {
  TCameraVerdict verdict;
  if (points.photo.size() >= 2 && PointsInALineBand(points.photo)) {
    verdict.reason = kCameraPointsOnALine;
    return verdict;
  }
  const double focal = focalSearched ? 0.0 : focalGiven;
  std::vector<TCameraFit> fits = CameraFits(points, focalSearched, found, focal);
  if (fits.empty()) return verdict;
  std::stable_sort(fits.begin(), fits.end(), [](const TCameraFit& a, const TCameraFit& b) { return a.squares < b.squares; });
  AddOtherPoses(fits, focalSearched, points);
  verdict.fit = fits.front();
  verdict.camera = verdict.fit.camera;
  const TCorners region = CornersInFront(verdict.fit, points, BoxAround(points.photo));
  // The points' agreement first: a slip bends the camera, and its layout judged there would be blamed.
  verdict.agreement = AgreementOf(verdict.fit, points);
  const TCameraFit free = focalSearched ? TCameraFit{} : BestCameraFit(points, true, verdict.fit.camera, 0);
  if (verdict.agreement.disagree) {
    // A slip, or a focal distance given that a camera with it searched explains every point with: the one
    // that leaves the less noise (leaving out two of twelve points may let the rest take a wrong focal
    // distance, and a focal distance searched takes up part of a slip).
    verdict.reason = kCameraPointsDisagree;
    const TAgreement freeAgreement = free.camera.valid == 1 ? AgreementOf(free, points) : TAgreement{true};
    const std::optional<TCameraSlip> slip = FindCameraSlip(points, focalSearched, verdict.fit.camera, focal);
    if (!freeAgreement.disagree && !(slip && slip->agreement.noisePx < freeAgreement.noisePx)) {
      NameTheFocalDistance(verdict, free);
    } else if (slip) {
      NameTheSlip(verdict, *slip);
    } else if (const TCameraLayoutVerdict layout = JudgeCameraLayout(verdict.fit, focalSearched, points);
               layout.reason != kCameraLayoutSound && layout.reason != kCameraNotJudged) {
      // No slip explains it, and the layout fixes no camera to agree with: the layout is the cause.
      TakeLayout(verdict, layout);
    } else {
      verdict.residuals = RankedResiduals(ResidualsAgainst(verdict.fit, points), {});
    }
    return verdict;
  }
  // Points that agree by the size they span may still hide a slip the fit bends towards; the slip
  // would bend a camera with the focal distance searched too, and be taken for the focal distance's.
  if (const std::optional<TCameraSlip> slip = FindHiddenSlip(points, focalSearched, verdict.fit, focal,
                                                             TSlipNoise::kAgreedOrOthers, verdict.agreement.agreedNoisePx)) {
    NameTheSlip(verdict, *slip);
    return verdict;
  }
  // A focal distance given is used only where the image at it lies within the room the points' clicks
  // leave around the image they fix: a value typed from a 35-mm equivalent or a crop puts the image out
  // of proportion by more than a camera with the one given lets its residuals show.
  const TGivenFocal given = focalSearched ? TGivenFocal{} : WeighGivenFocal(verdict.fit, free, points, region);
  if (given.Contradicted()) {
    NameTheFocalDistance(verdict, free, given);
    return verdict;
  }
  const TCameraLayoutVerdict layout = JudgeCameraLayout(verdict.fit, focalSearched, points);
  verdict.regionShare = layout.regionShare;
  if (layout.reason != kCameraLayoutSound) {
    TakeLayout(verdict, layout);
    return verdict;
  }
  verdict.noisePx = verdict.fit.TailNoisePx(kTailShare);
  const double perClick = ProportionsTailPerClick(verdict.fit, focalSearched, points, region, kTailShare);
  verdict.regionOffPerPx = given.Counted(perClick, kLeastNoisePx);
  verdict.regionOff = given.Counted(perClick, verdict.noisePx);
  verdict.focalApart = given.apart;
  // A point the others' own noise takes for a slip: named where the image is loose (its noise is that
  // slip's), or where the camera without it makes another image than the clicks leave room for.
  const std::optional<TCameraSlip> slip = FindHiddenSlip(points, focalSearched, verdict.fit, focal, TSlipNoise::kOthersBound);
  if (!(verdict.regionOff <= kMaxImageOutOfProportion)) {
    NameTheSlipOrLoose(verdict, slip);
    return verdict;
  }
  // A second camera that explains the points about as well (within the noise they may have) and puts
  // the image farther off than the clicks leave room for: which of the two is the photo's decides by
  // little, so that far is the image's uncertainty too.
  const TLogDistances image = ImageOf(verdict.fit, points, region);
  const double within = verdict.fit.squares + OneDegreeBound(kTailShare) * Squared(verdict.noisePx);
  const double room = std::max(kMaxImageOutOfProportion - verdict.regionOff, kSameCamera);
  // The camera without a point the others' noise takes for a slip, or short of that suspects: where it
  // makes an image farther off than the clicks leave room for, that one point moves the image beyond
  // its figure (half a metre among eight points clicked within two or three pixels on a 640 px photo
  // hides in the clicks and puts the image 7 % out, its figure 4.9 %). Every point they suspect, not
  // only the one of the largest residual left out: with few checks the slip spreads over the points
  // that fix the camera with it, and one of them may show it more (a slip taken for another point's let
  // the image be made 9.3 % out, its figure 4.5 %). Refused as loose, the figure counts what leaving the
  // suspect out moves the image by, so that it passes the limit the box names.
  for (const TCameraSlip& suspect : FindHiddenSlips(points, focalSearched, verdict.fit, focal, TSlipNoise::kSuspect)) {
    const double moved = OutOfProportion(ImageOf(suspect.others, points, region), image);
    if (moved <= room) continue;
    if (slip && slip->wrong == suspect.wrong) {
      NameTheSlip(verdict, *slip);
      return verdict;
    }
    verdict.reason = kCameraImageLoose;
    verdict.suspect = suspect.wrong[0];
    verdict.suspectMoves = moved;
    verdict.regionOff = std::expm1(std::log1p(verdict.regionOff) + std::log1p(moved));
    return verdict;
  }
  for (size_t k = 1; k < fits.size(); ++k) {
    const double apart = OutOfProportion(ImageOf(fits[k], points, region), image);
    if (!(fits[k].squares <= within) || !(apart > room)) continue;
    verdict.reason = kCameraTwoCameras;
    verdict.second = fits[k].camera;
    verdict.camerasApart = apart;
    WhereOneMorePointDecides(verdict, fits[k], points);
    return verdict;
  }
  // The search's own camera where it makes the image the points' best camera makes (the search judges
  // directions between points, not where they lie: with noise its camera is a looser one).
  if (found.valid == 1 && OutOfProportion(ImageLogDistances(found, points, region), image) <= kSameImage)
    verdict.camera = found;
  verdict.reason = kCameraMade;
  return verdict;
}

}  // namespace VantorLib
