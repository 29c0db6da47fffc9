// Whether control points fix a map over a photo: one rule for every fit of points (a framing's
// similarity, affine or bilinear map, a polynomial, the pair maps of a mosaic). A least-squares fit
// passes the clicking noise of its points on to the map, magnified wherever the layout leaves the map
// free: along a strip, away from a cluster. The rule propagates the fit's covariance, sigma^2 (J^T J)^-1,
// to the map's position at points spread over the whole photo (its corners and edges among them), with
// sigma the residuals per degree of freedom, never below a click's noise; a map that may lie farther
// from the truth than kMaxMapUncertaintyPx somewhere on the photo is refused. Residuals alone cannot
// tell: points in a strip fit any map that bends across the strip, and report residuals under a pixel.
#pragma once

#include "Fundal/FundalTypes.h"

#include <cstdint>
#include <span>

namespace Pictal {
class IGfxRotoTrans;
}

namespace VantorLib {

// The noise a click on a photo leaves in each coordinate, pixels: the least sigma the rule assumes,
// also where the points leave no residuals (as many as the map's unknowns, or exact typed data).
inline constexpr double kClickNoiseFloorPx = 1.0;
// The largest uncertainty (one standard deviation, pixels) a map may have anywhere on the photo. Points
// spread over the photo keep a map within about one click's noise of the truth (their leverage at the
// corners stays near 1), and the four corners of a board a quarter of the photo across within about
// 3.7 clicks at the photo's far corner; four is where the layout, not the clicking, starts to decide
// the map. A strip a thousandth of the diagonal wide magnifies a click's noise to hundreds of pixels
// at the far corners, a cluster a twentieth of the photo across to tens: these are refused.
inline constexpr double kMaxMapUncertaintyPx = 4.0;

// The maps the rule knows, by the terms of their design.
enum class TLayoutModel : uint8_t { kSimilarity, kAffine, kBilinear, kPolynomial2, kPolynomial3 };

// The photo's pixel rectangle the map must hold over.
struct TPhotoBox {
  Fundal::T_POINT2D min, max;
};

// The smallest box that holds the points.
TPhotoBox BoxAround(std::span<const Fundal::T_POINT2D> points);

// The uncertainty (pixels, one standard deviation along the worst direction) of the map of `model`
// fitted to points clicked at `pixels` with `noisePx` per coordinate, at its worst over the photo;
// infinity when the points do not fix the map (too few, or a layout it cannot be solved on).
double MapUncertaintyPx(TLayoutModel model, std::span<const Fundal::T_POINT2D> pixels, const TPhotoBox& photo,
                        double noisePx);

// The layout with `noisePx` of noise per coordinate: kRotoTransOnOneLine where the map's uncertainty
// passes kMaxMapUncertaintyPx, kRotoTransBendNotFixed instead for a bilinear map whose points fix an
// affine one (they leave its bend free); kRotoTransSound. `uncertaintyPx`, when given, receives the
// uncertainty.
int32_t JudgeLayout(TLayoutModel model, std::span<const Fundal::T_POINT2D> pixels, const TPhotoBox& photo,
                    double* uncertaintyPx = nullptr, double noisePx = kClickNoiseFloorPx);

// The judge of a fitted roto-translation of reference points (similarity, affine or bilinear: its first
// points are the clicked pixels) over the photo, as a reason of VantorRotoTransJudge.h:
// 1. JudgeLayout;
// 2. the fitted map over the photo: kRotoTransMapsDisagree where it folds (its Jacobian's determinant
//    changes sign) or collapses (squeezes the photo to less than a click across);
// 3. JudgeLayout with the residuals' noise (at least a click's).
// Otherwise kRotoTransSound (also for a map not fitted from points). `uncertaintyPx`, when given,
// receives the map's uncertainty over the photo (infinity where the points fix no map).
int32_t JudgeFitOverPhoto(Pictal::IGfxRotoTrans& fitted, const TPhotoBox& photo, double* uncertaintyPx = nullptr);

}  // namespace VantorLib
