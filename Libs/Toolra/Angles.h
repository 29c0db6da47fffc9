// Surveying-style angle functions. All angles are radians in doubles. An azimuth is measured from the
// +y axis towards the +x axis (clockwise with y up): +y is 0, +x is pi/2, -y is pi, -x is 3*pi/2.
// Results of the reduction lie in the closed range [0, 2*pi]: exactly 2*pi is kept, not folded to 0.
#pragma once

#include "Fundal/FundalTypes.h"

namespace Toolra {

// `angleRad` reduced to [0, 2*pi] by whole turns. A value that is not finite comes back as NaN.
double aeClampTo2PI(double angleRad);

// The azimuth of the mathematical angle `thetaRad` (counterclockwise from +x): pi/2 - theta, reduced.
double aeAngle2Azimuth(double thetaRad);

// Azimuth of the direction from `from` to `to`. A direction with dx exactly 0 gives 0 (dy >= 0, also for
// two equal points) or pi (dy < 0).
double aeCalcAzimut(const Fundal::T_POINT2D& from, const Fundal::T_POINT2D& to);

// The clockwise turn at the vertex (xv, yv) from the leg towards (x1, y1) to the leg towards (x2, y2),
// in [0, 2*pi].
double aeCalcLeftAngle(double x1, double y1, double xv, double yv, double x2, double y2);

// The clockwise turn at the vertex (xv, yv) from the leg towards (x2, y2) to the leg towards (x1, y1),
// in [0, 2*pi]; for legs in different directions left and right angle add up to 2*pi.
double aeCalcRightAngle(double x1, double y1, double xv, double yv, double x2, double y2);

// The interior angles of the triangle A, B, C. alpha and beta are measured (each at most pi); gamma is
// pi - alpha - beta, so the three always add up to pi.
void auCalcTrgAngles(double xa, double ya, double xb, double yb, double xc, double yc, double& alpha,
                     double& beta, double& gamma);

// The cosine and sine of `angleRad`, exactly std::cos and std::sin. The last angle asked on the thread
// (by its bits, so -0.0 is not 0.0) is remembered: a transformation of many records asks for the same
// angle once a record.
struct TCosSin {
  double cos;
  double sin;
};
TCosSin CosSinOf(double angleRad);

} // namespace Toolra
