// The polynomial mapping grid. Other libraries construct it with `new IVantorRectificationGrid2Imp()`
// (coefficients all zero, so not usable; all sizes zero) and release it through the base object model.
#pragma once

#include "Fundal/IStdDataInterfaceImp.h"
#include "VantorLib/IVantorRectificationGrid2.h"
#include "VantorLib/TVantorGridSlots.h"

namespace VantorLib {

class IVantorRectificationGrid2Imp : public TVantorGridSlots<IVantorRectificationGrid2>,
                                     public virtual Fundal::IStdDataInterfaceImp {
 public:
  static const char* const ClassID;  // answers IVantorRectificationGrid2

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetTransformCoeffs(RM_RectifyEqCoeffs* coeffs) override;
  int32_t SetTransformCoeffs(const RM_RectifyEqCoeffs* coeffs) override;

  // A row is a cubic in x per axis, evaluated by Horner's rule: within 1e-9 px of CalcDst2Src.
  void MapDst2SrcRow(uint32_t dy, uint32_t dx0, uint32_t count, double* sx, double* sy) const override;

 protected:
  bool ModelReady() const override;
  int32_t SourceToPlane(const Fundal::T_POINT2D& source, Fundal::T_POINT2D& plane) const override;
  int32_t PlaneToSource(const Fundal::T_POINT2D& plane, Fundal::T_POINT2D& source) const override;
  void FramePrepared() override;
  void ClearModel() override;

 private:
  RM_RectifyEqCoeffs coeffs_{};
  // The inverse sets of the prepared grid with the terms beyond the order at 0.
  double inverse_[2][10] = {};
};

}  // namespace VantorLib
