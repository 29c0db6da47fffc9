// Quaternions for 3D rotations and the 4x4 homogeneous matrix of such a rotation.
// Angles are radians; rotations are right-handed; matrices act on column vectors (rotated point =
// matrix · point). T_MAT4 stores element (row r, column c) at index 4c + r, column by column.
#pragma once

#include "Fundal/FundalTypes.h"
#include "Trigal/TrxVect3D.h"

namespace Trigal {

struct T_MAT4;

// x, y, z: the vector part; w: the scalar part. The rotation by angle a about unit axis u is
// (u·sin(a/2), cos(a/2)).
struct T_QUAT {
  double x;
  double y;
  double z;
  double w;

  static const T_QUAT IDENTITY; // (0, 0, 0, 1)

  T_QUAT(double x_, double y_, double z_, double w_) : x(x_), y(y_), z(z_), w(w_) {}
  T_QUAT(const T_QUAT&) = default;
  T_QUAT& operator=(const T_QUAT&) = default;

  T_QUAT& Set(double x_, double y_, double z_, double w_);
  T_QUAT& FromAxisRotation(const Fundal::T_POINT3D& axis, double angle);
  // Rotation about x by ax, then about y by ay, then about z by az (q = qz·qy·qx).
  T_QUAT& FromEulerAngles(double ax, double ay, double az);
  // The rotation of the matrix's upper 3x3 part.
  T_QUAT& FromMatrix(const T_MAT4& m);
  // The homogeneous form of R(q) with the factor 2: a rotation for a unit quaternion only.
  T_MAT4& ToMatrix(T_MAT4& m) const;
  // The unit axis and the angle 2·acos(w); angle 0 about (1, 0, 0) without a vector part.
  void ToAxisRotation(Fundal::T_POINT3D* axis, double* angle) const;
  // (ax, ay, az) as FromEulerAngles takes them; at ay = ±90° the angle about z is 0 and the angle
  // about x carries the rest.
  T_VECTOR3D ToEulerAngles() const;
  // Norm² below 1e-12: w := 1. Norm² at least 1 - 1e-12 (also far above 1): unchanged. Otherwise
  // scaled to unit length.
  T_QUAT& Normalize();
  T_QUAT NormalizedCopy() const;
  // Spherical interpolation from this (t = 0) to `target` (t = 1), through -target when `shortest`
  // and the two point apart; nearly equal quaternions (angle below 1e-4) leave this unchanged. The
  // result is not normalised.
  T_QUAT& Slerp(double t, const T_QUAT& target, bool shortest);

  // The Hamilton product this · q.
  T_QUAT operator*(const T_QUAT& q) const;
  T_QUAT& operator*=(const T_QUAT& q);
  // The point rotated by this quaternion (for a unit quaternion, R(q)·p).
  T_VECTOR3D operator*(const Fundal::T_POINT3D& p) const;
  // Every component within 1e-6.
  bool operator==(const T_QUAT& q) const;
  bool operator!=(const T_QUAT& q) const { return !(*this == q); }
};

struct T_MAT4 {
  double m[16];

  // The homogeneous rotation of `q`, normalised on the fly: a rotation for every nonzero
  // quaternion, the identity for (0, 0, 0, 0).
  explicit T_MAT4(const T_QUAT& q);

  double operator()(int row, int column) const { return m[4 * column + row]; }
  double& operator()(int row, int column) { return m[4 * column + row]; }

  // The angles with which the transpose of this matrix equals Rz(a1)·Ry(a2)·Rx(a3); where cos a2
  // is 0, a1 = 0 and a3 carries the rest. Null pointers are skipped.
  void GetEulerAngles(double* a1, double* a2, double* a3) const;
};

} // namespace Trigal
