// The map of a 2D roto-translation as plain numbers, for the walks over many points that evaluate it
// inline instead of through a virtual call a point (an edit of 10^5 figures). The models and their
// coefficients are IGfxRotoTransImp's, which maps through these same functions, so that a walk and a
// single point agree to the bit; the identity stands for a plane without a map.
#pragma once

#include "Fundal/FundalTypes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Pictal {

// The forward maps by model, on the coefficients as IGfxRotoTransImp keeps them.
inline Fundal::T_POINT2D GfxSimilarityForward(const double* c, const Fundal::T_POINT2D& p) {
  const double dx = p.x - c[0], dy = p.y - c[1];
  return {c[3] * dx - c[2] * dy + c[4], c[3] * dy + c[2] * dx + c[5]};
}
inline Fundal::T_POINT2D GfxAffineForward(const double* c, const Fundal::T_POINT2D& p) {
  const double dx = p.x - c[0], dy = p.y - c[1];
  return {c[2] * dx + c[3] * dy + c[6], c[4] * dy + c[5] * dx + c[7]};
}
inline Fundal::T_POINT2D GfxAxisScalesForward(const double* c, const Fundal::T_POINT2D& p) {
  return {p.x * c[0], p.y * c[1]};
}
inline Fundal::T_POINT2D GfxBilinearForward(const double* c, const Fundal::T_POINT2D& p) {
  return {c[0] + c[1] * p.x + c[2] * p.y + c[3] * p.x * p.y, c[4] + c[5] * p.x + c[6] * p.y + c[7] * p.x * p.y};
}

// The inverses of the models that have one in closed form; false for a divisor of 0.
inline bool GfxSimilarityInverse(const double* c, const Fundal::T_POINT2D& p, Fundal::T_POINT2D& out) {
  const double u = p.x - c[4], w = p.y - c[5], q = c[3] * c[3] + c[2] * c[2];
  if (q == 0.0) return false;
  out = {(u * c[3] + w * c[2]) / q + c[0], (w * c[3] - u * c[2]) / q + c[1]};
  return true;
}
inline bool GfxAffineInverse(const double* c, const Fundal::T_POINT2D& p, Fundal::T_POINT2D& out) {
  const double m = c[3] * c[5] - c[2] * c[4];
  if (m == 0.0) return false;
  out = {((c[6] - p.x) * c[4] - (c[7] - p.y) * c[3]) / m + c[0], ((c[7] - p.y) * c[2] - (c[6] - p.x) * c[5]) / m + c[1]};
  return true;
}
inline bool GfxAxisScalesInverse(const double* c, const Fundal::T_POINT2D& p, Fundal::T_POINT2D& out) {
  if (c[0] == 0.0 || c[1] == 0.0) return false;
  out = {p.x / c[0], p.y / c[1]};
  return true;
}

// The bilinear map's Jacobian at a point: its entries and its determinant.
struct TGfxBilinearJacobian {
  double j00, j01, j10, j11, det;
};
inline TGfxBilinearJacobian GfxBilinearJacobianAt(const double* c, const Fundal::T_POINT2D& p) {
  const double j00 = c[1] + c[3] * p.y, j01 = c[2] + c[3] * p.x, j10 = c[5] + c[7] * p.y, j11 = c[6] + c[7] * p.x;
  return {j00, j01, j10, j11, j00 * j11 - j01 * j10};
}
// The determinant alone: its sign tells the side of the map's fold.
inline double GfxBilinearJacobian(const double* c, const Fundal::T_POINT2D& p) { return GfxBilinearJacobianAt(c, p).det; }

// Newton's method on the forward map from `p`, whose Jacobian is `j`, onto the pixel of the world point
// less the map's constant terms (`u`, `v`): a single step from the closed form's root but where that lost
// digits (near the fold); false where it meets a fold of the map or does not settle. The residual is
// taken against u and v, which a survey's offsets leave small: it is rounded at the size of the pixel's
// own terms. A step leaves the map missing by exactly (c3, c7) dx dy, which the next step would take back
// through the inverse Jacobian; the point has settled when that is within a few roundings of the terms,
// brought to pixels, and of the point.
inline bool GfxBilinearPolish(const double* c, double u, double v, TGfxBilinearJacobian j, Fundal::T_POINT2D& p) {
  constexpr int kMaxSteps = 8;
  constexpr double eps = std::numeric_limits<double>::epsilon();
  const double bend = std::max(std::fabs(c[3]), std::fabs(c[7]));
  for (int step = 0; step < kMaxSteps; ++step) {
    if (!(std::fabs(j.det) > 0.0) || !std::isfinite(j.det)) return false;  // a fold of the map
    const double tx0 = c[1] * p.x, tx1 = c[2] * p.y, tx2 = c[3] * p.x * p.y;
    const double ty0 = c[5] * p.x, ty1 = c[6] * p.y, ty2 = c[7] * p.x * p.y;
    const double rx = u - (tx0 + tx1 + tx2), ry = v - (ty0 + ty1 + ty2);
    const double inverseDet = 1.0 / j.det;
    const double dx = (rx * j.j11 - ry * j.j01) * inverseDet, dy = (ry * j.j00 - rx * j.j10) * inverseDet;
    p = {p.x + dx, p.y + dy};
    const double terms = std::max(std::fabs(u) + std::fabs(tx0) + std::fabs(tx1) + std::fabs(tx2),
                                  std::fabs(v) + std::fabs(ty0) + std::fabs(ty1) + std::fabs(ty2));
    const double inverseNorm =
        std::max(std::fabs(j.j11) + std::fabs(j.j01), std::fabs(j.j10) + std::fabs(j.j00)) * std::fabs(inverseDet);
    const double settled = 4 * eps * (terms * inverseNorm + std::max(std::fabs(p.x), std::fabs(p.y)));
    if (bend * std::fabs(dx * dy) * inverseNorm <= settled) return std::isfinite(p.x) && std::isfinite(p.y);
    j = GfxBilinearJacobianAt(c, p);
  }
  return false;
}

// The bilinear map's inverse by the roots of its quadratic, for every world point GfxBilinearInverse's
// short way does not take (`u` and `v`: the world point less the map's constant terms). With X = c0 + c1 x +
// c2 y + c3 x y and Y = c4 + c5 x + c6 y + c7 x y, x taken from one equation leaves a quadratic in y, whose
// roots are the pixels of the world point: two, one on each side of the map's fold (the line where its
// Jacobian vanishes), or one where the x y terms leave no square. The root chosen is polished by Newton's
// method, a step or, near the fold where the quadratic loses digits, a few.
inline bool GfxBilinearInverseByRoots(const double* c, double u, double v, Fundal::T_POINT2D& out) {
  const double a = c[6] * c[3] - c[7] * c[2];
  const double b = c[6] * c[1] - c[5] * c[2] + c[7] * u - c[3] * v;
  const double k = c[5] * u - c[1] * v;
  // The root nearer the origin first: the other is far beyond the image on a map that is nearly affine.
  double ys[2];
  int count = 0;
  if (a == 0.0) {
    if (b != 0.0) ys[count++] = -k / b;
  } else if (const double disc = b * b - 4 * a * k; disc >= 0.0) {
    const double q = -0.5 * (b + std::copysign(std::sqrt(disc), b));
    if (q != 0.0) ys[count++] = k / q;
    ys[count++] = q / a;
  }
  const double originSheet = c[1] * c[6] - c[2] * c[5];
  Fundal::T_POINT2D best{};
  TGfxBilinearJacobian bestJacobian{};
  int bestRank = 0;  // 2: on the origin's side, 1: on the other side, 0: none
  for (int i = 0; i < count; ++i) {
    const double y = ys[i], dx1 = c[1] + c[3] * y, dx2 = c[5] + c[7] * y;
    // x from the equation whose factor of x is the larger there.
    const double x = std::fabs(dx1) >= std::fabs(dx2) ? (u - c[2] * y) / dx1 : (v - c[6] * y) / dx2;
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    const Fundal::T_POINT2D p{x, y};
    const TGfxBilinearJacobian j = GfxBilinearJacobianAt(c, p);
    const int rank = originSheet == 0.0 || j.det * originSheet > 0.0 ? 2 : 1;
    const bool nearer = bestRank != 0 && std::fabs(x) + std::fabs(y) < std::fabs(best.x) + std::fabs(best.y);
    if (rank > bestRank || (rank == bestRank && nearer)) best = p, bestJacobian = j, bestRank = rank;
    if (rank == 2 && originSheet != 0.0) break;
  }
  if (bestRank == 0 || !GfxBilinearPolish(c, u, v, bestJacobian, best)) return false;
  // The polish keeps the root's side but where the point lies within a rounding of the fold.
  if (bestRank == 2 && originSheet != 0.0 && !(GfxBilinearJacobian(c, best) * originSheet > 0.0)) return false;
  out = best;
  return true;
}

// The bilinear map's inverse in closed form, inline for the walks over many points as the other models'
// closed forms; everything comes from the forward coefficients alone, so a restored map inverts bit for
// bit as the fitted one. A bilinear map is one-to-one on either side of its fold: a world point the
// image's side takes, the other side takes too. The inverse is the pixel on the side of the pixel origin
// (a corner of the image, where the image lies); where no pixel on that side takes the point, the pixel of
// the other side (where the map only turns over along its fold), and where the origin lies on the fold,
// the pixel nearer to it. False where no pixel takes the point, or the pixel lies on the fold.
//
// The short way, for a map with x y terms in both coordinates and a point clear of the fold: eliminating
// x leaves a quadratic in y and eliminating y one in x, both of discriminant D, and at either pixel of the
// point the Jacobian's determinant is 2 a y + b = -(2 ax x + bx) = +-sqrt(D). So the pixel on the origin's
// side is the pair of roots whose determinant has the origin's sign, each coordinate from its own
// quadratic with no division waiting on the other, and the Newton step that gives it the bits the roots'
// rounding costs divides by that determinant. Clear of the fold means D at least a quarter of the terms
// it is the difference of: the roots then lose no more than a few roundings, which one step takes back.
inline bool GfxBilinearInverse(const double* c, const Fundal::T_POINT2D& world, Fundal::T_POINT2D& out) {
  const double u = world.x - c[0], v = world.y - c[4];
  const double originSheet = c[1] * c[6] - c[2] * c[5];
  const double a = c[6] * c[3] - c[7] * c[2], ax = c[3] * c[5] - c[1] * c[7];
  const double b = originSheet + c[7] * u - c[3] * v, bx = b - 2 * originSheet;
  const double k = c[5] * u - c[1] * v, kx = c[6] * u - c[2] * v;
  const double disc = b * b - 4 * a * k;
  if (a == 0.0 || ax == 0.0 || originSheet == 0.0 || !(4 * disc >= b * b + std::fabs(4 * a * k)))
    return GfxBilinearInverseByRoots(c, u, v, out);
  const double root = std::sqrt(disc), sheet = originSheet > 0.0 ? 1.0 : -1.0;
  // Of q / a and k / q the root where 2 a y + b = +-sqrt(D) has the origin's sign; likewise for x.
  const double q = -0.5 * (b + std::copysign(root, b)), qx = -0.5 * (bx + std::copysign(root, bx));
  const double y = (b > 0.0) == (sheet > 0.0) ? k / q : q / a;
  const double x = (bx > 0.0) == (sheet > 0.0) ? qx / ax : kx / qx;
  const double inverseDet = 1.0 / (sheet * root);
  const double rx = u - (c[1] * x + c[2] * y + c[3] * x * y), ry = v - (c[5] * x + c[6] * y + c[7] * x * y);
  const double j00 = c[1] + c[3] * y, j01 = c[2] + c[3] * x, j10 = c[5] + c[7] * y, j11 = c[6] + c[7] * x;
  const Fundal::T_POINT2D p{x + (rx * j11 - ry * j01) * inverseDet, y + (ry * j00 - rx * j10) * inverseDet};
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return GfxBilinearInverseByRoots(c, u, v, out);
  out = p;
  return true;
}

// Whether every world point of `worldBox` takes GfxBilinearInverse's short way, and then in `largest` a
// bound of the coordinates of their pixels: what a walk needs to know before it inverts the points of a
// region one by one, from the box's corners alone. Each term of the short way is affine in the world point
// or a constant, so its range over the box lies at the box's corners, taken here with a few roundings
// more; the pixels are bounded through the roots' forms, and a Newton step moves them by roundings. False
// (nothing said) where the box reaches towards the fold, where a term of the roots changes its sign in
// the box, or for a map without x y terms in both coordinates.
inline bool GfxBilinearInverseReach(const double* c, const Fundal::T_RECT2D& worldBox, double& largest) {
  struct TRange {
    double lo, hi;
    double Largest() const { return std::max(std::fabs(lo), std::fabs(hi)); }
    double Smallest() const { return std::min(std::fabs(lo), std::fabs(hi)); }
    bool OneSign() const { return lo > 0.0 || hi < 0.0; }
  };
  constexpr double eps = std::numeric_limits<double>::epsilon();
  // The world points a walk computes lie in the box but for their roundings.
  const double du = 4 * eps * (std::max(std::fabs(worldBox.xMin), std::fabs(worldBox.xMax)) + std::fabs(c[0]));
  const double dv = 4 * eps * (std::max(std::fabs(worldBox.yMin), std::fabs(worldBox.yMax)) + std::fabs(c[4]));
  const TRange u{worldBox.xMin - c[0] - du, worldBox.xMax - c[0] + du};
  const TRange v{worldBox.yMin - c[4] - dv, worldBox.yMax - c[4] + dv};
  // c0 + cu u + cv v over the box.
  const auto range = [&](double c0, double cu, double cv) {
    const double slack = 16 * eps * (std::fabs(c0) + std::fabs(cu) * u.Largest() + std::fabs(cv) * v.Largest());
    return TRange{c0 + std::min(cu * u.lo, cu * u.hi) + std::min(cv * v.lo, cv * v.hi) - slack,
                  c0 + std::max(cu * u.lo, cu * u.hi) + std::max(cv * v.lo, cv * v.hi) + slack};
  };
  const double originSheet = c[1] * c[6] - c[2] * c[5];
  const double a = c[6] * c[3] - c[7] * c[2], ax = c[3] * c[5] - c[1] * c[7];
  const TRange b = range(originSheet, c[7], -c[3]), bx = range(-originSheet, c[7], -c[3]);
  const TRange k = range(0.0, c[5], -c[1]), kx = range(0.0, c[6], -c[2]);
  if (a == 0.0 || ax == 0.0 || originSheet == 0.0 || !b.OneSign() || !bx.OneSign()) return false;
  // The short way's test, 4 D >= b^2 + |4 a k|, is 3 b^2 >= 20 a k: held with a fifth to spare.
  const double mostAk = std::max(a * k.lo, a * k.hi), largestAk = std::max(std::fabs(a * k.lo), std::fabs(a * k.hi));
  if (!(3 * b.Smallest() * b.Smallest() >= 24 * std::max(mostAk, 0.0))) return false;
  const double root = std::sqrt(b.Largest() * b.Largest() + 4 * largestAk);
  const bool onOrigin = originSheet > 0.0;
  // y is k / q or q / a, x is qx / ax or kx / qx, with |b| / 2 <= |q| <= (|b| + sqrt(D)) / 2, likewise qx.
  const double y = (b.lo > 0.0) == onOrigin ? 2 * k.Largest() / b.Smallest() : (b.Largest() + root) / (2 * std::fabs(a));
  const double x = (bx.lo > 0.0) == onOrigin ? (bx.Largest() + root) / (2 * std::fabs(ax)) : 2 * kx.Largest() / bx.Smallest();
  largest = std::max(x, y) * (1 + 1e-6) + 1;
  return std::isfinite(largest);
}

struct TGfxPointMap {
  static constexpr int32_t kIdentity = -1;
  int32_t model = kIdentity;  // kIdentity, or IGfxRotoTransImp's model 0 (similarity) to 3 (bilinear)
  double c[16] = {};

  // The second point of `p` (the identity: p itself).
  Fundal::T_POINT2D Forward(const Fundal::T_POINT2D& p) const {
    switch (model) {
    case 0: return GfxSimilarityForward(c, p);
    case 1: return GfxAffineForward(c, p);
    case 2: return GfxAxisScalesForward(c, p);
    case 3: return GfxBilinearForward(c, p);
    default: return p;
    }
  }
  // The first point of `p`, in closed form: false for a divisor of 0, or where no pixel off a bilinear fold takes it.
  bool Inverse(const Fundal::T_POINT2D& p, Fundal::T_POINT2D& out) const {
    switch (model) {
    case 0: return GfxSimilarityInverse(c, p, out);
    case 1: return GfxAffineInverse(c, p, out);
    case 2: return GfxAxisScalesInverse(c, p, out);
    case 3: return GfxBilinearInverse(c, p, out);
    default: return out = p, true;
    }
  }
};

// fn(forward), where forward(p) answers the second point of `map`, its formula chosen here once for all
// the points fn maps: one instantiation of fn for the identity, one for the similarity, the affine map
// and the axis scales, each written exactly as an affine map, and one for the bilinear map.
template <class Fn>
decltype(auto) WithForwardMap(const TGfxPointMap& map, Fn&& fn) {
  const double* c = map.c;
  std::array<double, 8> affine{};
  switch (map.model) {
  case 0:
    // X = c3 dx - c2 dy + c4 is c3 dx + (-c2) dy + c4 to the bit.
    affine = {c[0], c[1], c[3], -c[2], c[3], c[2], c[4], c[5]};
    break;
  case 1: std::copy(c, c + 8, affine.begin()); break;
  // p.x c0 is c0 (p.x - 0) + 0 (p.y - 0) + 0 but for the sign of a zero.
  case 2: affine = {0, 0, c[0], 0, c[1], 0, 0, 0}; break;
  case 3: {
    std::array<double, 8> bilinear{};
    std::copy(c, c + 8, bilinear.begin());
    return fn([bilinear](const Fundal::T_POINT2D& p) { return GfxBilinearForward(bilinear.data(), p); });
  }
  default: return fn([](const Fundal::T_POINT2D& p) { return p; });
  }
  return fn([affine](const Fundal::T_POINT2D& p) { return GfxAffineForward(affine.data(), p); });
}

}  // namespace Pictal
