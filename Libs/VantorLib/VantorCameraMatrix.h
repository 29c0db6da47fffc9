// The rotation matrix of a camera from the cosines and sines of its angles, M = Rz(kappa) Ry(phi)
// Rx(-omega), row-major: one place for VantorCalcCameraMtx and the grid search, which takes each
// angle's cosine and sine once a pass instead of once a grid point.
#pragma once

#include <cmath>

namespace VantorLib {

// An angle's cosine and sine.
struct TTurn {
  double c, s;
};

inline TTurn TurnOf(double angle) { return {std::cos(angle), std::sin(angle)}; }

inline void CameraMatrix(const TTurn& omega, const TTurn& fi, const TTurn& kappa, double (&m)[3][3]) {
  const double co = omega.c, so = omega.s, cp = fi.c, sp = fi.s, ck = kappa.c, sk = kappa.s;
  m[0][0] = cp * ck, m[0][1] = -co * sk - so * sp * ck, m[0][2] = -so * sk + co * sp * ck;
  m[1][0] = cp * sk, m[1][1] = co * ck - so * sp * sk, m[1][2] = so * ck + co * sp * sk;
  m[2][0] = -sp, m[2][1] = -so * cp, m[2][2] = co * cp;
}

} // namespace VantorLib
