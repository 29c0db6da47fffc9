// What the orientation search measures a camera by: the distance, on the photograph, of each segment's
// end points from the line through the vanishing point of its target direction that fits the segment
// best, the quantity the deviation bound judges and the noise of the clicks is measured in. A segment
// drawn twice counts once (each copy by its share), a short segment by its own length. Lengths are
// photo coordinates (metres), angles radians.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "Fundal/FundalTypes.h"
#include "VantorLib/VantorMath.h"

namespace VantorLib {

class TSearchProgress;

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

// How sure the judgements are that the cameras they weigh include the true one: the level of the
// confidence region of the lines' sums (with the noise at its upper bound).
inline constexpr double kRegionLevel = 0.95;
// The parameters of the plane's shape a search leaves free: its tilt (two angles: the third turns the
// plane within itself) and, in a free window, the focal distance.
inline constexpr int kShapeParameters = 2;
inline constexpr int kShapeParametersWithFocal = 3;

// A trial orientation, or a polished one with its sum of squares.
struct TCandidate {
  double omega, fi, kappa, focal;
  double error = kInfinity;
};

TVantorMathCameraCalibration CameraOf(const TCandidate& c);

// The focal distances a search may use: [lo, hi], or the start's own when not free.
struct TFocalWindow {
  double lo, hi;
  bool free;

  double Clamp(double f) const;
  // The end nearer f (in ratio).
  double NearerEnd(double f) const { return f * f > lo * hi ? hi : lo; }
};

// The window of the parameters: free where it has a width and a step (a window reaching down to 0 or
// below starts at a millionth of its top, for ratios to make sense).
TFocalWindow FocalWindowOf(const TVantorMathRectifCalcParms& parms);

// A camera that has the plane behind it fits mirrored data as well as the true one fits true data: the
// directions cannot tell the two apart, only the side the end points lie on. True when every end point
// lies in front of the camera (and the camera has its matrix).
bool InFront(const TVantorMathRectifCalcParms& parms, const TVantorMathCameraCalibration& cc);

class TLinesModel {
public:
  // `pixel` is a pixel's side, or the search's noise unit where the pixel size is not known.
  // std::bad_alloc when the shares cannot be had.
  TLinesModel(const TVantorMathRectifCalcParms& parms, double pixel);

  const TVantorMathRectifCalcParms& Parms() const { return p_; }
  uint32_t Count() const { return p_.cadentiCount; }
  // The upper bound of the end points' noise the lines show (LinesNoiseBound).
  double Noise() const { return noise_; }
  // How much above the least sum of squares the sums of the cameras the lines allow reach: the
  // quantile at kRegionLevel of chi-square with `parameters` degrees of freedom (kShapeParameters or
  // kShapeParametersWithFocal), times the noise's bound squared (and the segments' mean weight).
  double Allowance(int parameters) const;
  // The diagonal of the end points' box.
  double Extent() const { return extent_; }
  // The area the lines cover as `cc` sees it: the corners of the end points' box, each moved towards
  // the end points' mean, where needed, until it lies no nearer the plane's horizon than the end point
  // nearest it (a corner of the box can lie beyond the horizon where no line reaches).
  std::array<Fundal::T_POINT2D, 4> Corners(const TVantorMathCameraCalibration& cc) const;

  // One residual a segment: its ends' distance from its line times the square root of twice its weight
  // and share, so that the squares sum over every end point. False, `out` unspecified, when an end
  // point lies behind the camera or on its horizon.
  bool Residuals(const TVantorMathCameraCalibration& cc, double* out) const;
  // The sum of the residuals' squares; infinity where Residuals fails or the sum is not finite.
  double SumOfSquares(const TVantorMathCameraCalibration& cc) const;
  double SumOfSquares(const TCandidate& c) const { return SumOfSquares(CameraOf(c)); }
  // The RMS distance of the end points from their lines that a sum of squares means.
  double Deviation(double sumOfSquares) const;

private:
  const TVantorMathRectifCalcParms& p_;
  std::vector<double> factors_; // sqrt(2 x weight x share) a segment
  double weights_ = 0.0;        // the sum of weight x share
  double lines_ = 0.0;          // the sum of the shares
  double noise_ = 0.0, extent_ = 0.0;
  Fundal::T_POINT2D centre_{0.0, 0.0};
  Fundal::T_POINT2D low_{0.0, 0.0}, high_{0.0, 0.0}; // the end points' box
};

// Levenberg-Marquardt over omega, phi, kappa and, in a free window, the focal distance, minimising the
// model's sum of squares. The work arrays are made once for all runs; std::bad_alloc when they cannot
// be had. Each run is a step of `progress` where one is given (TSearchStopped from it goes through).
class TPolish {
public:
  explicit TPolish(const TLinesModel& model, TSearchProgress* progress = nullptr);

  // The least-squares minimum of the valley `start` lies in, the focal distance inside `window` (fixed
  // at the start's own, clamped, when the window is free, fixed when not), or the start itself with its
  // sum when the fit gets no lower.
  TCandidate Run(TCandidate start, const TFocalWindow& window);

private:
  bool Place(const double* x);
  static int Residuals(void* user, int m, int n, const double* x, double* fvec, int flag);

  const TLinesModel& model_;
  TSearchProgress* progress_;
  const int m_;
  TFocalWindow window_{0.0, 0.0, false};
  double focal_ = 0.0; // the fixed focal distance when it does not move
  int n_ = 3;
  std::vector<double> fvec_, fjac_, wa4_;
  TVantorMathCameraCalibration camera_{};
};

} // namespace VantorLib
