// The 2D roto-translation. Other libraries construct it with `new IGfxRotoTransImp()` (no points,
// model 1, not valid) and free it through the base object model.
//
// Coefficients by model, applied to (x, y) with dx = x - c0, dy = y - c1 where a centre is used:
//   0 similarity:  X = c3 dx - c2 dy + c4,  Y = c3 dy + c2 dx + c5
//   1 affine:      X = c2 dx + c3 dy + c6,  Y = c4 dy + c5 dx + c7
//   2 axis scales: X = c0 x,  Y = c1 y
//   3 bilinear:    X = c0 + c1 x + c2 y + c3 x y,  Y = c4 + c5 x + c6 y + c7 x y;
//                  the separately fitted inverse in c8 to c15 in the same pattern, which the inverse
//                  map starts from and refines to the forward map's own inverse
//
// Every fit works on both planes centred on their points' mean and scaled into [-1, 1] (one scale a
// plane), solved by Givens rotations, and stores the result in the coefficients above: at a survey's
// offsets (5e5, 5e6 m) the raw terms of a small object would cancel every digit of the fit.
#pragma once

#include "Fundal/IStdDataInterfaceImp.h"
#include "Pictal/GfxPointMap.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Pictal/TRefPointSlots.h"

namespace Pictal {

class IGfxRotoTransImp : public TRefPointSlots<IGfxRotoTrans, GfxRotoTransPoint, 256>,
                         public virtual Fundal::IStdDataInterfaceImp {
public:
  static const char* const ClassID;

  IGfxRotoTransImp() = default;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetOption(uint32_t option, int32_t* value) override;
  int32_t SetOption(uint32_t option, int32_t value) override;
  int32_t Clear() override;
  int32_t AddRefPoint(const GfxRotoTransPoint* point, uint32_t* id) override;
  int32_t ShiftRefPoints(const Fundal::T_POINT2D* shift1, const Fundal::T_POINT2D* shift2) override;
  int32_t RotateRefPoints(const Fundal::T_POINT2D* centre1, const Fundal::T_POINT2D* centre2,
                          double angle) override;
  int32_t Compute() override;
  int32_t GetRTErrors(Fundal::T_POINT2D* direct, Fundal::T_POINT2D* inverse) override;
  int32_t GetRotAngle(double* angle, uint32_t which) override;
  int32_t GetRotAngleAsAzimuth(double* angle, uint32_t which) override;
  int32_t CheckRotoTransValid() override;
  int32_t ApplyRotoTrans(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) override;
  int32_t ApplyRotoTransInv(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) override;
  int32_t ApplyRotoTransMulti(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out, uint32_t n) override;
  int32_t ApplyRotoTransInvMulti(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out, uint32_t n) override;
  int32_t GetStreamableCoeffs(GfxRotoTransStreamableCoeffs* rec) override;
  int32_t InitFromStreamableCoeffs(const GfxRotoTransStreamableCoeffs* rec) override;
  int32_t RemoveRotations() override;
  int32_t RemoveScalings() override;
  int32_t GetScalingFactors(double* sx, double* sy) override;
  int32_t GetXYScalingRatio(double* ratio) override;
  int32_t GetYXScalingRatio(double* ratio) override;

  // -- The fits behind Compute -------------------------------------------------------------
  // Each answers kFailed at once, changing nothing, below its point minimum (2, 2, 1, 4); a layout
  // that fixes no map (points on one line or coinciding: a condition number of the centred and scaled
  // terms above 1e8), points whose spread passes the doubles' range or a degenerate affine map leave
  // the transform invalid and kFailed; success makes it valid. Both outcomes mark it modified. The
  // fits of points (all but Compute_ScalesByDist) allocate nothing.
  int32_t Compute_Monoscale();
  int32_t Compute_Dualscale();
  int32_t Compute_ScalesByDist();
  // First to second points into c0-c7, then second to first into c8-c15.
  int32_t Compute_Bilinear();
  // Residual errors: sqrt(sum of squared residuals) / n per axis, direct in e0, e1 and inverse in
  // e2, e3 (model 2: the segment length errors in e0). Not valid or no points: kFailed, errors 0.
  int32_t ComputeSQMs();

  // The map as plain numbers (GfxPointMap.h), which maps as this transform does: false, `map` as it
  // was, while the transform is not valid.
  bool PointMap(TGfxPointMap& map) const;

private:
  // The image of a point under the forward or the inverse map; false for a divisor of exactly 0, and
  // for a bilinear inverse that meets a fold of the map or does not settle (GfxBilinearInverse).
  bool Forward(const Fundal::T_POINT2D& p, Fundal::T_POINT2D& out) const;
  bool Inverse(const Fundal::T_POINT2D& p, Fundal::T_POINT2D& out) const;
  // Applies `move` to both points of every pair (models 0, 1, 3: first with `a`, second with `b`;
  // model 2: both with `a`), each side only when its argument is given.
  template <class Move>
  void MovePoints(const Fundal::T_POINT2D* a, const Fundal::T_POINT2D* b, Move&& move);
  int32_t FitSolved(bool solved);
  // Scale factors of a valid fit; false for model 3 and unknown models.
  bool ScalingFactors(double& sx, double& sy) const;
  int32_t ScalingRatio(double* ratio, bool xOverY);

  int32_t mode_ = 1;
  double c_[32] = {};
  double e_[4] = {};
  // The point count of the saved coefficients this fit was restored from: saved back while the fit
  // has no points of its own, so that a reopened project saves what it read.
  uint32_t restoredPointCount_ = 0;
};

} // namespace Pictal
