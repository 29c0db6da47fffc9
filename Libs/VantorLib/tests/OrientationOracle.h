// The closed-form orientation the search is measured against under noise: each axis direction's
// vanishing point as the smallest right singular vector of its segments' lines (Eigen's SVD), then
// f^2 = -(v1 . v2) with the principal point on the optical axis, and the camera whose axes point at the
// two vanishing points. Control points are measured against the direct plane-to-photo homography
// (normalised DLT, Eigen's SVD). Written apart from the library's own estimates, which solve 2 x 2
// normal equations and fit the homography to the segments' directions.
#pragma once

#include "Fundal/testing/EigenSolvers.h"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "VantorLib/VantorMath.h"
#include "VantorLib/tests/OrientationScene.h"

namespace VantorLib::Testing {

constexpr double kOracleNaN = std::numeric_limits<double>::quiet_NaN();

// The segments of one axis direction: target 0 (axis 0) or pi/2 (axis 1).
inline std::vector<const TVantorMathCadente*> AxisGroup(const std::vector<TVantorMathCadente>& segments, int axis) {
  std::vector<const TVantorMathCadente*> group;
  for (const TVantorMathCadente& s : segments)
    if ((axis == 0) == (std::abs(s.targetAngle) < 1e-9)) group.push_back(&s);
  return group;
}

// The vanishing point of an axis direction, homogeneous.
inline Eigen::Vector3d OracleVanishing(const std::vector<TVantorMathCadente>& segments, int axis) {
  const std::vector<const TVantorMathCadente*> group = AxisGroup(segments, axis);
  Eigen::MatrixXd a(group.size(), 3);
  for (std::size_t i = 0; i < group.size(); ++i) {
    const Eigen::Vector3d line =
        Eigen::Vector3d(group[i]->p1.x, group[i]->p1.y, 1).cross(Eigen::Vector3d(group[i]->p2.x, group[i]->p2.y, 1));
    a.row(static_cast<Eigen::Index>(i)) = (line / line.head<2>().norm()).transpose();
  }
  return Eigen::JacobiSVD<Eigen::MatrixXd>(a, Eigen::ComputeFullV).matrixV().col(2);
}

// The two axis directions' vanishing points; false when one is at infinity.
inline bool OracleVanishingPoints(const std::vector<TVantorMathCadente>& segments, Eigen::Vector2d (&out)[2]) {
  for (int axis = 0; axis < 2; ++axis) {
    const Eigen::Vector3d v = OracleVanishing(segments, axis);
    if (std::abs(v.z()) < 1e-12 * v.head<2>().norm()) return false;
    out[axis] = v.head<2>() / v.z();
  }
  return true;
}

// f^2 of the oracle over |v1| |v2| (its sign is what counts); NaN when a vanishing point is at infinity.
inline double OracleFocalSquaredRatio(const std::vector<TVantorMathCadente>& segments) {
  Eigen::Vector2d v[2];
  return OracleVanishingPoints(segments, v) ? -v[0].dot(v[1]) / (v[0].norm() * v[1].norm()) : kOracleNaN;
}

// The focal distance of the oracle; NaN when a vanishing point is at infinity or f^2 is not positive.
inline double OracleFocal(const std::vector<TVantorMathCadente>& segments) {
  Eigen::Vector2d v[2];
  const double f2 = OracleVanishingPoints(segments, v) ? -v[0].dot(v[1]) : kOracleNaN;
  return f2 > 0 ? std::sqrt(f2) : kOracleNaN;
}

// The oracle's camera (valid 0 when it has none): its matrix's columns are the camera rays (-v, f) of
// the plane's x and y directions and their cross product.
inline TVantorMathCameraCalibration OracleCamera(const std::vector<TVantorMathCadente>& segments) {
  TVantorMathCameraCalibration cc{};
  cc.cbSize = sizeof(cc);
  const double f = OracleFocal(segments);
  if (!(f > 0)) return cc;
  const Eigen::Vector3d vy = OracleVanishing(segments, 0), vx = OracleVanishing(segments, 1);
  const Eigen::Vector3d ry = Eigen::Vector3d(-vy.x() / vy.z(), -vy.y() / vy.z(), f).normalized();
  const Eigen::Vector3d rx = Eigen::Vector3d(-vx.x() / vx.z(), -vx.y() / vx.z(), f).normalized();
  const Eigen::Vector3d rz = rx.cross(ry);
  for (int r = 0; r < 3; ++r) cc.mtx[r][0] = rx(r), cc.mtx[r][1] = ry(r), cc.mtx[r][2] = rz(r);
  cc.focalDist = f;
  cc.valid = 1;
  return cc;
}

// The oracle's camera at a fixed focal distance: the camera rays (-v.xy, f v.z) of the two homogeneous
// vanishing points (one at infinity needs no case of its own), made perpendicular by turning each
// equally in their common plane.
inline TVantorMathCameraCalibration OracleCameraAtFocal(const std::vector<TVantorMathCadente>& segments, double focal) {
  const Eigen::Vector3d vy = OracleVanishing(segments, 0), vx = OracleVanishing(segments, 1);
  const Eigen::Vector3d ry0 = Eigen::Vector3d(-vy.x(), -vy.y(), focal * vy.z()).normalized();
  const Eigen::Vector3d rx0 = Eigen::Vector3d(-vx.x(), -vx.y(), focal * vx.z()).normalized();
  const Eigen::Vector3d sum = (rx0 + ry0).normalized(), difference = (rx0 - ry0).normalized();
  const Eigen::Vector3d rx = (sum + difference) / std::sqrt(2.0), ry = (sum - difference) / std::sqrt(2.0);
  const Eigen::Vector3d rz = rx.cross(ry);
  TVantorMathCameraCalibration cc{};
  cc.cbSize = sizeof(cc);
  for (int r = 0; r < 3; ++r) cc.mtx[r][0] = rx(r), cc.mtx[r][1] = ry(r), cc.mtx[r][2] = rz(r);
  cc.focalDist = focal;
  cc.valid = rz.allFinite() ? 1 : 0;
  return cc;
}

// The RMS distance (metres) of an axis group's end points from parallel lines through the segments'
// middles in the direction that fits them best (the main axis of the segments' vectors).
inline double OracleParallelDeviation(const std::vector<TVantorMathCadente>& segments, int axis) {
  const std::vector<const TVantorMathCadente*> group = AxisGroup(segments, axis);
  Eigen::Matrix2d scatter = Eigen::Matrix2d::Zero();
  for (const TVantorMathCadente* s : group) {
    const Eigen::Vector2d d(s->p2.x - s->p1.x, s->p2.y - s->p1.y);
    scatter += d * d.transpose();
  }
  const Eigen::Vector2d u = Eigen::SelfAdjointEigenSolver<Eigen::Matrix2d>(scatter).eigenvectors().col(1);
  double sum = 0;
  for (const TVantorMathCadente* s : group) {
    const Eigen::Vector2d d(s->p2.x - s->p1.x, s->p2.y - s->p1.y);
    sum += std::pow((d.x() * u.y() - d.y() * u.x()) / 2, 2);
  }
  return std::sqrt(sum / group.size());
}

// Whether the lines leave the focal distance open: one axis group can be drawn parallel within
// `boundMetres`.
inline bool OracleNearFrontal(const std::vector<TVantorMathCadente>& segments, double boundMetres) {
  return OracleParallelDeviation(segments, 0) <= boundMetres || OracleParallelDeviation(segments, 1) <= boundMetres;
}

// The shape the direct homography from the control points' object coordinates to their photo points
// gives the view's square (object coordinates are the plane's, turned and scaled).
inline TShape OracleHomographyShape(const TPlaneView& view, const std::vector<TControlPoint>& points) {
  auto normaliser = [&](bool photo) {
    Eigen::Vector2d mean = Eigen::Vector2d::Zero();
    for (const TControlPoint& p : points) mean += photo ? Eigen::Vector2d(p.photo.x, p.photo.y) : Eigen::Vector2d(p.object.x, p.object.y);
    mean /= points.size();
    double spread = 0;
    for (const TControlPoint& p : points)
      spread += ((photo ? Eigen::Vector2d(p.photo.x, p.photo.y) : Eigen::Vector2d(p.object.x, p.object.y)) - mean).norm();
    const double s = std::sqrt(2.0) * points.size() / spread;
    Eigen::Matrix3d t;
    t << s, 0, -s * mean.x(), 0, s, -s * mean.y(), 0, 0, 1;
    return t;
  };
  const Eigen::Matrix3d tPhoto = normaliser(true), tObject = normaliser(false);
  Eigen::MatrixXd a(2 * points.size(), 9);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Eigen::Vector3d o = tObject * Eigen::Vector3d(points[i].object.x, points[i].object.y, 1);
    const Eigen::Vector3d q = tPhoto * Eigen::Vector3d(points[i].photo.x, points[i].photo.y, 1);
    const auto r = static_cast<Eigen::Index>(2 * i);
    a.row(r) << o.transpose(), Eigen::RowVector3d::Zero(), -q.x() * o.transpose();
    a.row(r + 1) << Eigen::RowVector3d::Zero(), o.transpose(), -q.y() * o.transpose();
  }
  const Eigen::VectorXd h = Eigen::JacobiSVD<Eigen::MatrixXd>(a, Eigen::ComputeFullV).matrixV().col(8);
  Eigen::Matrix3d photoFromObject;
  photoFromObject << h(0), h(1), h(2), h(3), h(4), h(5), h(6), h(7), h(8);
  const Eigen::Matrix3d objectFromPhoto = (tPhoto.inverse() * photoFromObject * tObject).inverse();
  return ShapeThrough(view, [&](const Fundal::T_POINT2D& photo) {
    const Eigen::Vector3d o = objectFromPhoto * Eigen::Vector3d(photo.x, photo.y, 1);
    return Fundal::T_POINT2D{o.x() / o.z(), o.y() / o.z()};
  });
}

// A trial of `view` as a user's data: 15 lines (7 + 8) or 6 control points (SixControlPoints, the
// object turned 0.3 radians) with `sigma` pixels of noise from `random`, made into the search's
// segments. `oracleAspect` gets how far the oracle's square is out of aspect. False when a line misses
// the frame.
inline bool NoisyTrial(const TPlaneView& view, bool points, double sigma, std::mt19937& random,
                       std::vector<TVantorMathCadente>& segments, double& oracleAspect) {
  if (points) {
    std::vector<TControlPoint> marks = SixControlPoints(view, 0.3);
    AddNoise(marks, sigma, view.PixelSize(), random);
    segments = PairSegments(marks);
    oracleAspect = std::abs(OracleHomographyShape(view, marks).aspect);
    return true;
  }
  if (!AxisSegments(view, 7, 8, segments)) return false;
  AddNoise(segments, sigma, view.PixelSize(), random);
  const TVantorMathCameraCalibration oracle = OracleCamera(segments);
  oracleAspect = oracle.valid == 1 ? std::abs(ShapeUnder(view, oracle).aspect) : INFINITY;
  return true;
}

} // namespace VantorLib::Testing
