// A 3D vector of doubles with its arithmetic, and the unit normal of three points.
//
// T_VECTOR3D is a T_POINT3D (same layout, usable wherever a point is expected). Its operations are
// inline so that every user compiles its own identical copy; the library exports one too. Scalar results (Dot, Len2, Len,
// Distance) are computed and answered in 80-bit extended precision; vector results are rounded once
// to double per component.
#pragma once

#include <cfloat>
#include <cmath>

#include "Fundal/FundalTypes.h"
#include "Trigal/TrxExport.h"

static_assert(LDBL_MANT_DIG == 64, "the geometry needs the x87 80-bit long double");

namespace Trigal {

struct T_VECTOR3D : Fundal::T_POINT3D {
  TRX_EXPORTED_INLINE T_VECTOR3D() : Fundal::T_POINT3D{0.0, 0.0, 0.0} {}
  TRX_EXPORTED_INLINE T_VECTOR3D(double x_, double y_, double z_) : Fundal::T_POINT3D{x_, y_, z_} {}
  TRX_EXPORTED_INLINE T_VECTOR3D(const Fundal::T_POINT3D& p) : Fundal::T_POINT3D{p} {} // NOLINT: implicit by design
  T_VECTOR3D(const T_VECTOR3D& v) = default;
  T_VECTOR3D& operator=(const T_VECTOR3D& v) = default;

  TRX_EXPORTED_INLINE T_VECTOR3D operator+(const T_VECTOR3D& v) const { return {x + v.x, y + v.y, z + v.z}; }
  TRX_EXPORTED_INLINE T_VECTOR3D operator-(const T_VECTOR3D& v) const { return {x - v.x, y - v.y, z - v.z}; }
  TRX_EXPORTED_INLINE T_VECTOR3D operator*(double f) const { return {x * f, y * f, z * f}; }
  // Component products (x·x', y·y', z·z').
  TRX_EXPORTED_INLINE T_VECTOR3D operator*(const T_VECTOR3D& v) const { return {x * v.x, y * v.y, z * v.z}; }
  // No test of zero: the caller must not divide by 0.
  TRX_EXPORTED_INLINE T_VECTOR3D operator/(double f) const { return {x / f, y / f, z / f}; }

  TRX_EXPORTED_INLINE T_VECTOR3D& operator+=(const T_VECTOR3D& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
  }
  TRX_EXPORTED_INLINE T_VECTOR3D& operator*=(double f) {
    x *= f;
    y *= f;
    z *= f;
    return *this;
  }
  TRX_EXPORTED_INLINE T_VECTOR3D& operator*=(const T_VECTOR3D& v) {
    x *= v.x;
    y *= v.y;
    z *= v.z;
    return *this;
  }
  TRX_EXPORTED_INLINE T_VECTOR3D& operator/=(double f) {
    x /= f;
    y /= f;
    z /= f;
    return *this;
  }

  // Exact comparison of all three components.
  TRX_EXPORTED_INLINE bool operator==(const T_VECTOR3D& v) const { return x == v.x && y == v.y && z == v.z; }
  TRX_EXPORTED_INLINE bool operator!=(const T_VECTOR3D& v) const { return !(*this == v); }

  TRX_EXPORTED_INLINE long double Dot(const T_VECTOR3D& v) const {
    return static_cast<long double>(x) * v.x + static_cast<long double>(y) * v.y +
           static_cast<long double>(z) * v.z;
  }
  // Each component is formed in extended precision and rounded once.
  TRX_EXPORTED_INLINE T_VECTOR3D Cross(const T_VECTOR3D& v) const {
    using L = long double;
    return {static_cast<double>(L(y) * v.z - L(z) * v.y), static_cast<double>(L(z) * v.x - L(x) * v.z),
            static_cast<double>(L(x) * v.y - L(y) * v.x)};
  }
  TRX_EXPORTED_INLINE long double Len2() const { return Dot(*this); }
  TRX_EXPORTED_INLINE long double Len() const { return std::sqrt(Len2()); }
  TRX_EXPORTED_INLINE long double Distance(const T_VECTOR3D& v) const { return (*this - v).Len(); }

  // This divided by Len. A zero vector has no normalised form; the caller must not ask for one.
  // The division is made in extended precision, so even vectors whose length exceeds the double
  // range normalise correctly.
  TRX_EXPORTED_INLINE T_VECTOR3D Normalized() const { return DividedBy(Len()); }

  // False with the vector unchanged when Len, rounded to double, is exactly 0; else normalises.
  TRX_EXPORTED_INLINE bool SafeNormalize() {
    const long double len = Len();
    if (static_cast<double>(len) == 0.0) return false;
    *this = DividedBy(len);
    return true;
  }

  // A right-handed frame around this vector n: a = n, b and c unit vectors perpendicular to n and to
  // each other with b × c along n, so (b, c) span the plane whose normal is n. b is built from the
  // first of the permutations (y, x, z), (x, z, y), (z, y, x) of n that is not parallel to n, or from
  // the coordinate axis of n's smallest component when none is (a vector with three equal
  // components). A zero n answers false with a = b = c = n.
  TRX_EXPORTED_INLINE bool OrthonormalBasis(T_VECTOR3D& a, T_VECTOR3D& b, T_VECTOR3D& c) const {
    if (static_cast<double>(Len()) == 0.0) {
      a = b = c = *this;
      return false;
    }
    const T_VECTOR3D candidates[3] = {{y, x, z}, {x, z, y}, {z, y, x}};
    T_VECTOR3D side;
    bool found = false;
    for (const T_VECTOR3D& aux : candidates) {
      side = Cross(aux);
      if (static_cast<double>(side.Len()) != 0.0) {
        found = true;
        break;
      }
    }
    if (!found) side = Cross(SmallestAxis());
    a = *this;
    b = side.Normalized();
    c = Normalized().Cross(b).Normalized();
    return true;
  }

private:
  TRX_EXPORTED_INLINE T_VECTOR3D DividedBy(long double f) const {
    return {static_cast<double>(x / f), static_cast<double>(y / f), static_cast<double>(z / f)};
  }

  // The unit axis along which this vector has its smallest absolute component: never parallel to a
  // non-zero vector.
  TRX_EXPORTED_INLINE T_VECTOR3D SmallestAxis() const {
    const double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    if (ax <= ay && ax <= az) return {1.0, 0.0, 0.0};
    if (ay <= az) return {0.0, 1.0, 0.0};
    return {0.0, 0.0, 1.0};
  }
};

// -- Normal of three points ---------------------------------------------------
// All on the cross product (P1 − P0) × (P2 − P0).

// The normalised cross product; the points must not be collinear (no test).
T_VECTOR3D NormalVector(const T_VECTOR3D& p0, const T_VECTOR3D& p1, const T_VECTOR3D& p2);
T_VECTOR3D NormalVector(const T_VECTOR3D* pts);

// out = the cross product, then SafeNormalize of out, whose answer is returned: false with out all
// zero when the cross product is exactly zero (coincident points, or collinear points whose cross
// product comes out as zero).
bool NormalVector(const T_VECTOR3D& p0, const T_VECTOR3D& p1, const T_VECTOR3D& p2, T_VECTOR3D& out);
bool NormalVector(const T_VECTOR3D* pts, T_VECTOR3D& out);

} // namespace Trigal
