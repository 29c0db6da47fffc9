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

// The bilinear map's Jacobian determinant at `p`; its sign tells the side of the map's fold.
inline double GfxBilinearJacobian(const double* c, const Fundal::T_POINT2D& p) {
  return (c[1] + c[3] * p.y) * (c[6] + c[7] * p.x) - (c[2] + c[3] * p.x) * (c[5] + c[7] * p.y);
}

// Newton's method on the forward map from `p` onto the pixel of `world`; false where it meets a fold or
// does not settle. Each step solves the forward map's Jacobian for the residual; the iteration has
// settled when a step is within a few roundings of the residual's terms and of the point, brought to
// pixels.
inline bool GfxBilinearNewton(const double* c, const Fundal::T_POINT2D& world, Fundal::T_POINT2D p,
                              Fundal::T_POINT2D& out) {
  constexpr int kMaxSteps = 32;
  constexpr double eps = std::numeric_limits<double>::epsilon();
  for (int step = 0; step < kMaxSteps; ++step) {
    const double tx[4] = {c[0], c[1] * p.x, c[2] * p.y, c[3] * p.x * p.y};
    const double ty[4] = {c[4], c[5] * p.x, c[6] * p.y, c[7] * p.x * p.y};
    const double rx = world.x - (tx[0] + tx[1] + tx[2] + tx[3]), ry = world.y - (ty[0] + ty[1] + ty[2] + ty[3]);
    const double j00 = c[1] + c[3] * p.y, j01 = c[2] + c[3] * p.x;
    const double j10 = c[5] + c[7] * p.y, j11 = c[6] + c[7] * p.x;
    const double det = j00 * j11 - j01 * j10;
    if (!(std::fabs(det) > 0.0) || !std::isfinite(det)) return false;  // a fold of the map
    const double dx = (rx * j11 - ry * j01) / det, dy = (ry * j00 - rx * j10) / det;
    if (!std::isfinite(dx) || !std::isfinite(dy)) return false;
    p = {p.x + dx, p.y + dy};
    const auto sum = [](const double(&t)[4], double w) {
      return std::fabs(w) + std::fabs(t[0]) + std::fabs(t[1]) + std::fabs(t[2]) + std::fabs(t[3]);
    };
    const double inverseNorm = std::max(std::fabs(j11) + std::fabs(j01), std::fabs(j10) + std::fabs(j00)) / std::fabs(det);
    const double settled = 4 * eps * (std::max(sum(tx, world.x), sum(ty, world.y)) * inverseNorm +
                                      std::max(std::fabs(p.x), std::fabs(p.y)));
    if (std::max(std::fabs(dx), std::fabs(dy)) <= settled) {
      out = p;
      return true;
    }
  }
  return false;
}

// With X = c0 + c1 x + c2 y + c3 x y and Y = c4 + c5 x + c6 y + c7 x y, x taken from one equation leaves
// a quadratic in y, whose roots are the pixels of the world point (two, one on each side of the fold):
// the one where the Jacobian has the sign of `sheet`; false for none.
inline bool GfxBilinearRootOnSheet(const double* c, const Fundal::T_POINT2D& world, double sheet,
                                   Fundal::T_POINT2D& out) {
  const double X = world.x - c[0], Y = world.y - c[4];
  const double a = c[6] * c[3] - c[7] * c[2];
  const double b = c[6] * c[1] - c[5] * c[2] + c[7] * X - c[3] * Y;
  const double k = c[5] * X - c[1] * Y;
  double ys[2];
  int count = 0;
  if (a == 0.0) {
    if (b != 0.0) ys[count++] = -k / b;
  } else if (const double disc = b * b - 4 * a * k; disc >= 0.0) {
    const double q = -0.5 * (b + std::copysign(std::sqrt(disc), b));
    ys[count++] = q / a;
    if (q != 0.0) ys[count++] = k / q;
  }
  for (int i = 0; i < count; ++i) {
    const double y = ys[i], dx1 = c[1] + c[3] * y, dx2 = c[5] + c[7] * y;
    // x from the equation whose factor of x is the larger there.
    const double x = std::fabs(dx1) >= std::fabs(dx2) ? (X - c[2] * y) / dx1 : (Y - c[6] * y) / dx2;
    const Fundal::T_POINT2D p{x, y};
    if (std::isfinite(x) && std::isfinite(y) && GfxBilinearJacobian(c, p) * sheet > 0.0) {
      out = p;
      return true;
    }
  }
  return false;
}

// The bilinear map's inverse by Newton's method on the forward map, inline for the walks over many
// points as the other models' closed forms. The fitted inverse is a bilinear map of its own, which inverts
// the forward map only where both are affine (it misses a bent map's inverse by pixels, noisy points'
// by fractions of one), and whose raw terms at a survey's offsets lose every digit; so it only offers a
// start, beside the pixel origin (a corner of the image), and the iteration starts from whichever of
// the two the forward map takes nearer the world point. Everything comes from the coefficients alone,
// so a restored map inverts bit for bit as the fitted one.
//
// A bilinear map folds along the line where its Jacobian vanishes and is one-to-one on either side of
// it: a world point the image's side takes, the other side takes too. The inverse is the pixel on the
// side of the pixel origin, where the image lies; the iteration can settle on the other side's, and
// then starts again from the root of the map's quadratic on the origin's side, where there is one.
inline bool GfxBilinearInverse(const double* c, const Fundal::T_POINT2D& world, Fundal::T_POINT2D& out) {
  const auto missBy = [&](const Fundal::T_POINT2D& q) {
    const Fundal::T_POINT2D image = GfxBilinearForward(c, q);
    const double miss = std::max(std::fabs(image.x - world.x), std::fabs(image.y - world.y));
    return std::isnan(miss) ? std::numeric_limits<double>::infinity() : miss;
  };
  Fundal::T_POINT2D start{c[8] + c[9] * world.x + c[10] * world.y + c[11] * world.x * world.y,
                          c[12] + c[13] * world.x + c[14] * world.y + c[15] * world.x * world.y};
  if (!(missBy(start) <= missBy({0.0, 0.0}))) start = {0.0, 0.0};
  const double originSheet = GfxBilinearJacobian(c, {0.0, 0.0});
  const auto onOriginSheet = [&](const Fundal::T_POINT2D& p) {
    return originSheet == 0.0 || GfxBilinearJacobian(c, p) * originSheet > 0.0;
  };
  Fundal::T_POINT2D found{};
  const bool settled = GfxBilinearNewton(c, world, start, found);
  if (settled && onOriginSheet(found)) {
    out = found;
    return true;
  }
  Fundal::T_POINT2D root{};
  if (GfxBilinearRootOnSheet(c, world, originSheet, root) && GfxBilinearNewton(c, world, root, out) &&
      onOriginSheet(out))
    return true;
  // No pixel on the origin's side takes the point: where the map only turns over along its fold (x y
  // terms alone in one coordinate), the other side's pixel is the point's one.
  out = found;
  return settled;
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
  // The first point of `p`: false for a divisor of 0, and where a bilinear map's iteration fails.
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
