// Circle fitting for chains: the algebraic least-squares circle x² + y² + D·x + E·y + F = 0 through a
// set of points (the sum of squared algebraic residuals is minimal), and measures of how well a
// chain's points lie on it. The fits answer 1 for done and 0 for not done.
#pragma once

#include <cstdint>

namespace Tarvel3 {

class ITarvelChain;

struct Tarvel3CircleParms {
  double d;
  double e;
  double f;
  double centreX;
  double centreY;
  double radius;
};

struct Tarvel3CircleFitInfo {
  double meanRadiusError2;  // mean of the squared radial errors over the points
  double minDistance;       // smallest distance of a point from the centre
  double maxDistance;       // largest
  double minAbsRadiusError; // smallest |radial error|
  double maxAbsRadiusError; // largest
  double coverage;          // steps × √2 / (2π × radius): about the share of the circle the chain covers
};

// Accumulates the normal equations of the fit, all in double precision: row by row
//   Σx²  Σxy  Σx  −Σ(x² + y²)·x
//   Σxy  Σy²  Σy  −Σ(x² + y²)·y
//   Σx   Σy   n   −Σ(x² + y²)
class TTarvel3CircleFit {
public:
  TTarvel3CircleFit() { Clear(); }

  void Clear();
  void AddPoint(double x, double y);
  // 1 with the circle; 0 for fewer than three points, a singular system or a circle of no positive
  // radius (E² + D² − 4F not above 0), `out` then unchanged.
  int32_t Solve(Tarvel3CircleParms* out) const;

  uint32_t PointCount() const { return count_; }
  // Element [row][column] of the accumulated matrix (3 × 4).
  double Sum(int row, int column) const { return sums_[row][column]; }

private:
  uint32_t count_ = 0;
  double sums_[3][4];
};

// The mean of squared radial errors after point i, given the mean m over points 0 to i - 1:
// e² / (i + 1) + i × m / (i + 1), e being the point's distance from the centre minus the radius.
double AccumulateRadiusError2(uint32_t i, double previousMean, double x, double y, const Tarvel3CircleParms& circle);
// The same; *error (when given) receives e.
double AccumulateRadiusError2Ex(uint32_t i, double previousMean, double x, double y,
                                const Tarvel3CircleParms& circle, double* error);
// The angle between two points seen from the centre: each angle is atan2 of the point's offset from
// the centre (±π/2 when the x offset is 0, by the sign of y, + for 0), handed out as computed; when
// either is negative, 2π is added to both before the absolute difference is taken.
double CalcArcAperture(const Tarvel3CircleParms& circle, double x1, double y1, double x2, double y2,
                       double* angle1, double* angle2);
// Fits the chain's start and the point after each step (n + 1 points for n steps) and measures the
// fit. 1 with both records filled; 0 with both zeroed for a null argument, a chain of fewer than five
// steps or no circle.
int32_t Tarvel3FitChain2Circle(ITarvelChain* chain, Tarvel3CircleParms* circle, Tarvel3CircleFitInfo* info);

} // namespace Tarvel3
