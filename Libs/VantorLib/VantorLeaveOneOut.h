// What the others' residuals would be with a point or two left out, read from the one fit of them all,
// so that a search for slipped points refits only where leaving them out may make the others agree. A
// least-squares fit without the rows S moves each other residual by its leverage on theirs (the hat
// matrix: e_i(-S) = e_i + H_iS (I - H_SS)^-1 e_S), and the map's Jacobian by as much; the pixel residuals
// (the clicked pixel against the map's inverse of the world point) are then bounded from below through
// the largest stretch the refitted map has between the two.
#pragma once

#include "VantorLib/VantorLayoutJudge.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace Pictal {
struct GfxRotoTransPoint;
}

namespace VantorLib {

class TLeaveOutBound {
 public:
  // The fit of all the pairs (clicked pixel `first`, world point `second`) by `model`'s map (similarity,
  // affine or bilinear, from pixels to world).
  TLeaveOutBound(TLayoutModel model, std::span<const Pictal::GfxRotoTransPoint> pairs);

  // A lower bound of the sum of the other pairs' squared pixel residuals, pixels squared, once the map is
  // refitted without the pairs at `leftOut` (one or two distinct indices); 0 where none can be had (pairs
  // whose error the others hardly check, a layout the fit cannot solve, numbers not finite, another
  // model). The bound keeps the arithmetic's rounding as a margin, so a refit is never prejudged at its
  // limit. The sum stops as soon as it passes `enough`.
  double SquaresWithout(std::span<const uint32_t> leftOut, double enough = HUGE_VAL) const;

 private:
  using TTerms = std::array<double, 4>;
  using TJacobian = std::array<std::array<double, 2>, 2>;  // [world coordinate][pixel coordinate]
  struct TPairFit {
    TTerms z[2];          // the whitened rows (R^-T of the terms): H_ij = z_i . z_j
    TTerms zu, zv;        // an affine or bilinear map: its terms' derivatives along u and v, whitened
    Fundal::T_POINT2D residual;  // the fitted world point less the given one, scaled
    TJacobian jacobian;   // of the full fit at the pair's pixel
  };

  TLayoutModel model_;
  bool valid_ = false;
  uint32_t unknowns_ = 0, rows_ = 1;  // rows a pair: 2 for a similarity, whose x and y share the unknowns
  double pixelScale_ = 1;
  TTerms beta_[2] = {};  // the coefficients of world x and y (a similarity: beta_[0] for both)
  TTerms zBend_{}, zA_{}, zB_{};  // whitened unit terms: the bilinear x y term; a similarity's a and b
  std::vector<TPairFit> fits_;
};

}  // namespace VantorLib
