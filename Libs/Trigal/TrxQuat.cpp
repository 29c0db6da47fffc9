/*
 * Converts rotations between quaternions, axis and angle, Euler angles and matrices, and composes,
 * interpolates and applies them. The From functions overwrite the object and finish in Normalize,
 * which lengthens short quaternions but leaves long ones alone, so the formulas themselves have to
 * produce unit length. Both ways to a matrix go through FillRotation and differ only in the factor
 * they pass: ToMatrix relies on a unit quaternion, while the T_MAT4 constructor divides by the
 * squared norm.
 */
#include "Trigal/TrxQuat.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace Trigal {

const T_QUAT T_QUAT::IDENTITY(0.0, 0.0, 0.0, 1.0);

namespace {

// Both norm limits are compared with squared lengths, so this one means a length of 1e-6.
constexpr double kTinyNorm = 1e-12;
constexpr double kUnitNorm = 1.0 - 1e-12;
constexpr double kSlerpMinAngle = static_cast<double>(1e-4f); // the single-precision 1e-4

long double Norm2(const T_QUAT& q) {
  using L = long double;
  return L(q.x) * q.x + L(q.y) * q.y + L(q.z) * q.z + L(q.w) * q.w;
}

// The 3x3 rotation of q with `s` in place of the factor 2; row 3 and column 3 of the identity.
void FillRotation(const T_QUAT& q, double s, T_MAT4& m) {
  const double x = q.x, y = q.y, z = q.z, w = q.w;
  std::fill(std::begin(m.m), std::end(m.m), 0.0);
  m(0, 0) = 1 - s * (y * y + z * z);
  m(0, 1) = s * (x * y - z * w);
  m(0, 2) = s * (x * z + y * w);
  m(1, 0) = s * (x * y + z * w);
  m(1, 1) = 1 - s * (x * x + z * z);
  m(1, 2) = s * (y * z - x * w);
  m(2, 0) = s * (x * z - y * w);
  m(2, 1) = s * (y * z + x * w);
  m(2, 2) = 1 - s * (x * x + y * y);
  m(3, 3) = 1;
}

} // namespace

T_QUAT& T_QUAT::Set(double x_, double y_, double z_, double w_) {
  x = x_;
  y = y_;
  z = z_;
  w = w_;
  return *this;
}

// The axis must have unit length: a longer one enlarges the vector part against w and so changes
// the angle.
T_QUAT& T_QUAT::FromAxisRotation(const Fundal::T_POINT3D& axis, double angle) {
  const double s = std::sin(angle / 2);
  return Set(axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2)).Normalize();
}

T_QUAT& T_QUAT::FromEulerAngles(double ax, double ay, double az) {
  const double cx = std::cos(ax / 2), sx = std::sin(ax / 2);
  const double cy = std::cos(ay / 2), sy = std::sin(ay / 2);
  const double cz = std::cos(az / 2), sz = std::sin(az / 2);
  return Set(sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz, cx * cy * sz - sx * sy * cz,
             cx * cy * cz + sx * sy * sz)
      .Normalize();
}

T_QUAT& T_QUAT::FromMatrix(const T_MAT4& m) {
  const double trace = m(0, 0) + m(1, 1) + m(2, 2);
  // For a rotation the trace is 4w² - 1, so a positive trace means |w| > 0.5 and the division by s
  // is well conditioned. Otherwise the largest diagonal element picks the largest of x, y and z,
  // which is then at least 0.5. A half turn about z has diagonal (-1, -1, 1): i = 2, s = 2, z = 1,
  // w = 0.
  if (trace > 0) {
    double s = std::sqrt(trace + 1);
    w = s / 2;
    s = 0.5 / s;
    x = (m(2, 1) - m(1, 2)) * s;
    y = (m(0, 2) - m(2, 0)) * s;
    z = (m(1, 0) - m(0, 1)) * s;
  } else {
    int i = 0;
    if (m(1, 1) > m(0, 0)) i = 1;
    if (m(2, 2) > m(i, i)) i = 2;
    // The cyclic order i, j, k gives the difference for w the right sign.
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    double* component[3] = {&x, &y, &z};
    double s = std::sqrt(m(i, i) - m(j, j) - m(k, k) + 1);
    *component[i] = s / 2;
    s = 0.5 / s;
    w = (m(k, j) - m(j, k)) * s;
    *component[j] = (m(j, i) + m(i, j)) * s;
    *component[k] = (m(k, i) + m(i, k)) * s;
  }
  return Normalize();
}

T_MAT4& T_QUAT::ToMatrix(T_MAT4& m) const {
  FillRotation(*this, 2.0, m);
  return m;
}

void T_QUAT::ToAxisRotation(Fundal::T_POINT3D* axis, double* angle) const {
  const long double n = static_cast<long double>(x) * x + static_cast<long double>(y) * y +
                        static_cast<long double>(z) * z;
  if (n > 0) {
    const double length = std::sqrt(static_cast<double>(n));
    // Rounding can push w just past ±1, where acos would give NaN. A negative w yields an angle
    // above pi: -0.5 gives 240 degrees.
    if (angle != nullptr) *angle = 2 * std::acos(std::clamp(w, -1.0, 1.0));
    if (axis != nullptr) *axis = {x / length, y / length, z / length};
  } else {
    if (angle != nullptr) *angle = 0;
    if (axis != nullptr) *axis = {1, 0, 0};
  }
}

T_VECTOR3D T_QUAT::ToEulerAngles() const {
  const double sp = 2 * (w * y - x * z);
  const double cp = std::sqrt(std::max(0.0, 1 - sp * sp));
  const double ay = std::atan2(sp, cp);
  if (cp != 0) {
    return {std::atan2(2 * (y * z + w * x), 1 - 2 * (x * x + y * y)), ay,
            std::atan2(2 * (x * y + w * z), 1 - 2 * (y * y + z * z))};
  }
  // With cos(ay) = 0 both arguments of the usual atan2 calls vanish, so az is fixed at 0 and ax is
  // read from the middle row of the rotation.
  return {std::atan2(2 * (w * x - y * z), 1 - 2 * (x * x + z * z)), ay, 0.0};
}

T_QUAT& T_QUAT::Normalize() {
  const long double n = Norm2(*this);
  if (n < kTinyNorm) {
    // The vector part stays, but each component is below 1e-6, so the result is almost the
    // identity.
    w = 1;
  } else if (n < kUnitNorm) {
    const double f = 1 / std::sqrt(static_cast<double>(n));
    x *= f;
    y *= f;
    z *= f;
    w *= f;
  }
  return *this;
}

T_QUAT T_QUAT::NormalizedCopy() const {
  T_QUAT copy(*this);
  return copy.Normalize();
}

T_QUAT& T_QUAT::Slerp(double t, const T_QUAT& target, bool shortest) {
  T_QUAT b = target;
  auto dot = [this](const T_QUAT& q) {
    return static_cast<double>(static_cast<long double>(x) * q.x + static_cast<long double>(y) * q.y +
                               static_cast<long double>(z) * q.z + static_cast<long double>(w) * q.w);
  };
  double c = dot(b);
  // Negating all four components keeps the rotation but shortens the arc: c = -0.6 becomes 0.6,
  // about 127 degrees becomes 53.
  if (shortest && c < 0) {
    b.Set(-target.x, -target.y, -target.z, -target.w);
    c = dot(b);
  }
  const double theta = c <= -1 ? std::numbers::pi : (c >= 1 ? 0.0 : std::acos(c));
  // Must precede the division by sin(theta), which tends to 0 here.
  if (std::fabs(theta) < kSlerpMinAngle) return *this;
  const double k = 1 / std::sin(theta);
  const double fa = std::sin((1 - t) * theta) * k;
  const double fb = std::sin(t * theta) * k;
  return Set(fa * x + fb * b.x, fa * y + fb * b.y, fa * z + fb * b.z, fa * w + fb * b.w);
}

T_QUAT T_QUAT::operator*(const T_QUAT& q) const {
  const T_VECTOR3D a(x, y, z), b(q.x, q.y, q.z);
  // The cross product makes the order matter: the product rotates by q first, then by this.
  const T_VECTOR3D v = b * w + a * q.w + a.Cross(b);
  return {v.x, v.y, v.z, static_cast<double>(static_cast<long double>(w) * q.w - a.Dot(b))};
}

T_QUAT& T_QUAT::operator*=(const T_QUAT& q) { return *this = *this * q; }

T_VECTOR3D T_QUAT::operator*(const Fundal::T_POINT3D& p) const {
  const T_VECTOR3D u(x, y, z), point(p);
  // t is the vector part of this · (p, 0); the return line multiplies it by the conjugate. A
  // non-unit quaternion also scales the point by its squared norm.
  const T_VECTOR3D t = u.Cross(point) + point * w;
  return u * static_cast<double>(u.Dot(point)) + t * w - t.Cross(u);
}

bool T_QUAT::operator==(const T_QUAT& q) const {
  return std::fabs(x - q.x) < 1e-6 && std::fabs(y - q.y) < 1e-6 && std::fabs(z - q.z) < 1e-6 &&
         std::fabs(w - q.w) < 1e-6;
}

T_MAT4::T_MAT4(const T_QUAT& q) {
  const long double n = Norm2(q);
  // For (0, 0, 1, 1) n is 2 and the factor 1, giving a quarter turn about z.
  FillRotation(q, n > 0 ? static_cast<double>(2 / n) : 0.0, *this);
}

void T_MAT4::GetEulerAngles(double* a1, double* a2, double* a3) const {
  const double m02 = std::clamp((*this)(0, 2), -1.0, 1.0);
  const double angle2 = std::asin(-m02);
  if (a2 != nullptr) *a2 = angle2;
  // The cosine of the double nearest pi/2 is not exactly 0, so the test on m02 is what catches an
  // exact ±1.
  if (std::cos(angle2) != 0 && std::fabs(m02) != 1) {
    if (a3 != nullptr) *a3 = std::atan2((*this)(1, 2), (*this)(2, 2));
    if (a1 != nullptr) *a1 = std::atan2((*this)(0, 1), (*this)(0, 0));
  } else {
    // Gimbal lock: the first angle is 0 and the third carries the whole remaining rotation.
    if (a1 != nullptr) *a1 = 0;
    if (a3 != nullptr) *a3 = std::atan2(-(*this)(2, 1), (*this)(1, 1));
  }
}

} // namespace Trigal
