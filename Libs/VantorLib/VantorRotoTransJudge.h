// Whether a fitted or restored roto-translation may be applied to an image: every coefficient and
// error a finite number, each axis scale a normal number (neither zero, subnormal nor infinite), and
// the image's own points mapped within the world range the program takes. A fit of absurd inputs (a
// known length of 1e308 or 1e-320) can end as a numeric success whose map cannot be used or inverted;
// the judge names why, and the program says so.
#pragma once

#include "Fundal/FundalTypes.h"

#include <cstdint>
#include <span>

namespace Pictal {
class IGfxRotoTrans;
struct GfxRotoTransStreamableCoeffs;
}  // namespace Pictal

namespace VantorLib {

// The largest world coordinate (metres) a georeference may give; the command line takes no more.
inline constexpr double kMaxWorldCoordinate = 1e15;

// Reasons, for the program to name (kRotoTransSound: none).
inline constexpr int32_t kRotoTransSound = 0;
inline constexpr int32_t kRotoTransNotFinite = 1;       // a coefficient or an error is NaN or infinite
inline constexpr int32_t kRotoTransScaleNotNormal = 2;  // a scale is zero, subnormal or infinite
inline constexpr int32_t kRotoTransOutOfRange = 3;      // a point of the image maps past kMaxWorldCoordinate
inline constexpr int32_t kRotoTransBadInput = 4;  // a point or known length given to the fit is not finite

// Whether both coordinates are finite numbers: what the fits, the judge and the project file need of a
// point.
bool FinitePoint(const Fundal::T_POINT2D& p);

// The stored coefficients alone: kRotoTransNotFinite or kRotoTransSound.
int32_t JudgeRotoTransCoeffs(const Pictal::GfxRotoTransStreamableCoeffs& coeffs);
// A valid roto-translation, with the image points (pixels) that must map into range and back: its
// coefficients, its scales (models with axis scales) and those points. Not valid: kRotoTransNotFinite.
int32_t JudgeRotoTrans(Pictal::IGfxRotoTrans& rotoTrans, std::span<const Fundal::T_POINT2D> pixels);
// Its reference points' pixels (both ends of a known-length segment, the first point of a pair) and
// the four given corners, judged as above.
int32_t JudgeRotoTransOnItsPoints(Pictal::IGfxRotoTrans& rotoTrans,
                                  std::span<const Fundal::T_POINT2D> corners);

}  // namespace VantorLib
