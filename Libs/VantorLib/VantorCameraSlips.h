// Which control points disagree with the camera the others fix: a coordinate slipped or typed ten
// times, two codes swapped. The camera fitted to all of them bends towards the wrong ones and spreads
// their error over every residual, so the largest residual need not be theirs; the fewest points whose
// removal leaves the others agreeing with one camera (VantorDisagreement.h's rule) are. Each removal is
// fitted afresh from the camera of the others' own plane map (VantorPlaneMap.h) and from the camera of
// all, so a slip of a kilometre, which leaves the camera of all far from any right one, is found too.
#pragma once

#include "VantorLib/VantorCameraLayoutJudge.h"
#include "VantorLib/VantorDisagreement.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace VantorLib {

// The most points among which each single point is screened for a slip (a fit of the others each; past
// them the points whose residuals left out of the fit of all are largest are), and among which pairs
// are looked for (C(16, 2) = 120 fits).
inline constexpr size_t kMostPointsForSlips = 64;
inline constexpr size_t kMostPointsForSwaps = 16;

// One point's residual against a camera: pixels of the photo and units of the object.
struct TCameraResidual {
  uint32_t index;
  double pixels, object;
};

// The cameras the points fit (FitCameraToPoints) from these starts, those reached in that order: `near`
// (where valid) and the camera of their plane map with the focal distance `focal` (0: the one the map
// calls for, else near's and those of a wide, a normal and a long lens for the photo's size), each with
// its other pose seen towards the points' middle. Only fits had.
std::vector<TCameraFit> CameraFits(const TCameraPoints& points, bool focalSearched, const TVantorMathCameraCalibration& near,
                                   double focal);
// The one of the least sum of squares among CameraFits; no fit (valid 0) where none is had.
TCameraFit BestCameraFit(const TCameraPoints& points, bool focalSearched, const TVantorMathCameraCalibration& near,
                         double focal);

// Every point's residual against `fit` (a camera fitted to some of them or to all), in index order.
std::vector<TCameraResidual> ResidualsAgainst(const TCameraFit& fit, const TCameraPoints& points);
// The residuals of the points `named` first, then the largest in pixels.
std::vector<TCameraResidual> RankedResiduals(std::vector<TCameraResidual> residuals, std::span<const uint32_t> named);

// The fewest points (one, or two where no one does) whose removal leaves the others agreeing with one
// camera, the others' noise the least where more than one removal does: the points, the camera of the
// others with their agreement, and every point's residual against it (RankedResiduals, the points
// first). None where no removal does, or where the others would leave no check; pairs only up to
// kMostPointsForSwaps points.
struct TCameraSlip {
  std::vector<uint32_t> wrong;
  TCameraFit others;
  TAgreement agreement;
  std::vector<TCameraResidual> residuals;
};
std::optional<TCameraSlip> FindCameraSlip(const TCameraPoints& points, bool focalSearched,
                                          const TVantorMathCameraCalibration& near, double focal);

// The share of points of sound fits the others' own noise takes for a suspect (TSlipNoise::kSuspect).
inline constexpr double kSuspectLevel = 0.99;

// How a point left out of the fit is weighed against the camera of the others.
enum class TSlipNoise {
  // Against the noise the points may show and agree (`noisePx`, known beforehand), or against the
  // others' own noise by Student's test in two dimensions (their checks leave it little known;
  // BeyondOthersNoise, VantorDisagreement.h): a point twenty pixels off among others clicked within one
  // is a slip, whatever the points may show and agree.
  kAgreedOrOthers,
  // Against the bound on the others' own noise (their NoiseBoundPx): which point's slip makes the noise
  // of a loose image.
  kOthersBound,
  // Against the others' own noise at kSuspectLevel shared among the points (SlipLevel), as a slip's
  // level is: a suspect, too little beyond the clicks to be named, whose removal may still move the
  // image. The more points there are, the more one of them lies out by chance.
  kSuspect,
};

// The slip that points agreeing by the size they span may hide (half a metre on a 640 px photo of a
// facade, which their camera `fit` bends towards): the point whose residual left out of the fit
// (TCameraFit::deleted) is the largest, where it lies from the camera of the others (BestCameraFit from
// fit's camera, the focal distance `focal` as CameraFits takes it) beyond what the noise `how` takes
// allows it (PredictionSquares) at kAgreementLevel shared among the points (kSuspect: kSuspectLevel
// shared among them). None where it does not, or past kMostPointsForSlips points.
std::optional<TCameraSlip> FindHiddenSlip(const TCameraPoints& points, bool focalSearched, const TCameraFit& fit,
                                          double focal, TSlipNoise how, double noisePx = 0);

// Every point FindHiddenSlip's test under `how` (kOthersBound or kSuspect) takes for a slip, in the
// order of their residuals left out (TCameraFit::deleted), the largest first: with few checks a slip
// spreads over the points that fix the camera with it, and another's residual left out may pass the
// slipped one's (half a metre among eight points on a 640 px photo: the point left out is not the
// slipped one, and the image is made 9 % out). A point within half the test's level by its residual
// left out against the others' squares is not fitted.
std::vector<TCameraSlip> FindHiddenSlips(const TCameraPoints& points, bool focalSearched, const TCameraFit& fit,
                                         double focal, TSlipNoise how);

// The agreement of a fit's residuals with the points' photo points (JudgeAgreement on their pixels).
TAgreement AgreementOf(const TCameraFit& fit, const TCameraPoints& points);

}  // namespace VantorLib
