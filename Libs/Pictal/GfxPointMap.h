// The map of a 2D roto-translation as plain numbers, for the walks over many points that evaluate it
// inline instead of through a virtual call a point (an edit of 10^5 figures). The models and their
// coefficients are IGfxRotoTransImp's, which maps through these same functions, so that a walk and a
// single point agree to the bit; the identity stands for a plane without a map. A bilinear map's inverse
// is an iteration of the transform's own, asked of it point by point.
#pragma once

#include "Fundal/FundalTypes.h"
#include "Pictal/IGfxRotoTrans.h"

#include <algorithm>
#include <array>
#include <cstdint>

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

struct TGfxPointMap {
  static constexpr int32_t kIdentity = -1;
  int32_t model = kIdentity;  // kIdentity, or IGfxRotoTransImp's model 0 (similarity) to 3 (bilinear)
  double c[16] = {};
  IGfxRotoTrans* transform = nullptr;  // model 3: whose iteration inverts the map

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
    case 3: return transform != nullptr && transform->ApplyRotoTransInv(&p, &out) == 0;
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
