// The closed-form orientation the search is measured against under noise: each axis direction's
// vanishing point as the smallest right singular vector of its segments' lines (Eigen's SVD), then
// f^2 = -(v1 . v2) with the principal point on the optical axis. Written apart from the library's own
// estimate, which solves the 2 x 2 normal equations instead.
#pragma once

#include <Eigen/Dense>

#include <cmath>
#include <limits>
#include <vector>

#include "VantorLib/VantorMath.h"

namespace VantorLib::Testing {

// The focal distance of the oracle; NaN when a vanishing point is at infinity or f^2 is not positive.
inline double OracleFocal(const std::vector<TVantorMathCadente>& segments) {
  Eigen::Vector2d vanishing[2];
  for (int axis = 0; axis < 2; ++axis) {
    std::vector<Eigen::Vector3d> lines;
    for (const TVantorMathCadente& s : segments) {
      if ((axis == 0) != (std::abs(s.targetAngle) < 1e-9)) continue;
      const Eigen::Vector3d line = Eigen::Vector3d(s.p1.x, s.p1.y, 1).cross(Eigen::Vector3d(s.p2.x, s.p2.y, 1));
      lines.push_back(line / line.head<2>().norm());
    }
    Eigen::MatrixXd a(lines.size(), 3);
    for (std::size_t i = 0; i < lines.size(); ++i) a.row(static_cast<Eigen::Index>(i)) = lines[i].transpose();
    const Eigen::Vector3d v = Eigen::JacobiSVD<Eigen::MatrixXd>(a, Eigen::ComputeFullV).matrixV().col(2);
    if (std::abs(v.z()) < 1e-12 * v.head<2>().norm()) return std::numeric_limits<double>::quiet_NaN();
    vanishing[axis] = v.head<2>() / v.z();
  }
  const double f2 = -vanishing[0].dot(vanishing[1]);
  return f2 > 0 ? std::sqrt(f2) : std::numeric_limits<double>::quiet_NaN();
}

} // namespace VantorLib::Testing
