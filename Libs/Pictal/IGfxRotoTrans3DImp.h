// The 3D roto-translation. Other libraries construct it with `new IGfxRotoTrans3DImp()` (no points,
// model 0, not valid) and free it through the base object model.
//
// Coefficients by model:
//   0: c0, c1, c2 the angles about x, y and z; c3 the scale s; c4-c6 the translation T; c7-c15 the
//      rotation R row by row.
//   1: forward c0-c2 the centroid of the first points, c3-c14 the parameters p0-p11 with
//      out = (p0 dx + p1 dy + p2 dz + p9, p3 dx + p4 dy + p5 dz + p10, p6 dx + p7 dy + p8 dz + p11);
//      inverse c15-c29 likewise about the centroid of the second points.
#pragma once

#include "Fundal/IStdDataInterfaceImp.h"
#include "Pictal/IGfxRotoTrans3D.h"
#include "Pictal/TRefPointSlots.h"

namespace Pictal {

class IGfxRotoTrans3DImp : public TRefPointSlots<IGfxRotoTrans3D, GfxRotoTrans3DPoint, 100>,
                           public virtual Fundal::IStdDataInterfaceImp {
public:
  static const char* const ClassID;

  IGfxRotoTrans3DImp() = default;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetOption(uint32_t option, int32_t* value) override;
  int32_t SetOption(uint32_t option, int32_t value) override;
  int32_t Clear() override;
  int32_t AddRefPoint2(const Fundal::T_POINT3D* first, const Fundal::T_POINT3D* second, const char* name,
                       uint32_t* id) override;
  int32_t Compute() override;
  int32_t GetRTErrors(Fundal::T_POINT3D* direct, Fundal::T_POINT3D* inverse) override;
  int32_t CheckRotoTransValid() override;
  int32_t ApplyRotoTrans(const Fundal::T_POINT3D* in, Fundal::T_POINT3D* out) override;
  int32_t ApplyRotoTransInv(const Fundal::T_POINT3D* in, Fundal::T_POINT3D* out) override;
  int32_t ApplyRotoTransMulti(const Fundal::T_POINT3D* in, Fundal::T_POINT3D* out, uint32_t n) override;
  int32_t ApplyRotoTransInvMulti(const Fundal::T_POINT3D* in, Fundal::T_POINT3D* out, uint32_t n) override;
  int32_t GetStreamableCoeffs(GfxRotoTrans3DStreamableCoeffs* rec) override;
  int32_t InitFromStreamableCoeffs(const GfxRotoTrans3DStreamableCoeffs* rec) override;

  // -- The fits behind Compute -------------------------------------------------------------
  // The similarity: initial scale and rotation about z from the points, then at most 201 passes
  // of linearised least squares in seven corrections, stopping below 1e-8. kFailed (invalid) when
  // a pass's normal equations cannot be reduced; on success valid, errors not computed, not marked
  // modified.
  int32_t Compute_Monoscale();
  // One direction of the affine model (`forward`: first to second points). A singular system leaves
  // the transform invalid with kFailed; otherwise valid and the answer of ComputeSQMs. Marks
  // modified either way.
  int32_t Compute_Triscale(bool forward);
  // Residual errors of the affine model as in the 2D roto-translation (model 0 keeps 0). Not valid
  // or no points: kFailed, errors 0.
  int32_t ComputeSQMs();

private:
  bool Forward(const Fundal::T_POINT3D& p, Fundal::T_POINT3D& out) const;
  bool Inverse(const Fundal::T_POINT3D& p, Fundal::T_POINT3D& out) const;

  int32_t mode_ = 0;
  double c_[32] = {};
  double e_[6] = {};
};

} // namespace Pictal
