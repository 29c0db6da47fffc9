// The polynomial rectifier: a rectifier whose model is a fitted polynomial (VantorGeoref.h) from
// source pixels (rows from the bottom) to the rectified plane. It has no interface of its own: other
// libraries construct it with `new IVantorImageRectifier2Imp()` (coefficients all zero, so not usable;
// no images; centre (-1, -1); white background; nearest pixel; enlargement at most 4; scaling factors
// 1.0; no control points), use it through this class and free it through the base object model.
#pragma once

#include "Fundal/IStdDataInterfaceImp.h"
#include "VantorLib/IVantorImageRectifierBase.h"
#include "VantorLib/TVantorMeasureTable.h"
#include "VantorLib/TVantorRectifierSlots.h"
#include "VantorLib/VantorGeoref.h"

#include <cstdint>

namespace VantorLib {

class IVantorRectificationGrid2;

// A control point as the caller keeps it; the rectifier stores and hands back the record, never
// reading its point data.
struct VantorControlPoint {
  uint32_t cbSize;  // sizeof
  uint8_t pointData[32];
};
static_assert(sizeof(VantorControlPoint) == 36);

inline constexpr uint32_t kControlPointCapacity = 512;

// The polynomial rectifier's operations in their slot order: the coefficients, the accessors of
// every rectifier (TVantorRectifierAccessors), then its own. Only the class itself implements them.
class TVantorRectifier2Head : public virtual Fundal::IStdDataInterface {
 public:
  // -- Coefficients -----------------------------------------------------------------------------
  // All 328 bytes out or in, unchecked. Null: kInvalidArg.
  virtual int32_t GetTransformCoeffs(RM_RectifyEqCoeffs* coeffs) = 0;
  virtual int32_t SetTransformCoeffs(const RM_RectifyEqCoeffs* coeffs) = 0;
};

class TVantorRectifier2Operations : public TVantorRectifierAccessors<TVantorRectifier2Head> {
 public:
  // -- Control points: as the known measures of IVantorImageRectifierCC -------------------------
  virtual int32_t ClearControlPoints() = 0;
  virtual int32_t AddControlPoint(const VantorControlPoint* point, uint32_t* index) = 0;
  virtual int32_t GetControlPoint(uint32_t index, VantorControlPoint* point) = 0;
  virtual int32_t GetControlPointCount(uint32_t* count, uint32_t* capacity) = 0;

  // -- Run --------------------------------------------------------------------------------------
  // The polynomial fixes the result's proportions: both scaling factors become 1.0; kOk.
  virtual int32_t ComputeScalingFactors() = 0;
  // As IVantorImageRectifierBase::Compute; coefficients the grid cannot use answer kFailed with the
  // destination untouched.
  virtual int32_t Compute(TVantorProgressProc callback, void* user, Fundal::T_POINT2D* corners) = 0;
};

class IVantorImageRectifier2Imp : public TVantorRectifierSlots<TVantorRectifier2Operations>,
                                  public virtual Fundal::IStdDataInterfaceImp {
 public:
  static const char* const ClassID;  // answers the object's IStdDataInterface

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetTransformCoeffs(RM_RectifyEqCoeffs* coeffs) override;
  int32_t SetTransformCoeffs(const RM_RectifyEqCoeffs* coeffs) override;
  int32_t ClearControlPoints() override;
  int32_t AddControlPoint(const VantorControlPoint* point, uint32_t* index) override;
  int32_t GetControlPoint(uint32_t index, VantorControlPoint* point) override;
  int32_t GetControlPointCount(uint32_t* count, uint32_t* capacity) override;
  int32_t ComputeScalingFactors() override;
  int32_t Compute(TVantorProgressProc callback, void* user, Fundal::T_POINT2D* corners) override;

  // As IVantorImageRectifierBase::SetupGridder, with the polynomial grid (not a virtual operation).
  int32_t SetupGridder(IVantorRectificationGrid2** grid);

 private:
  auto SetCoefficients() const;

  RM_RectifyEqCoeffs coeffs_{};
  TVantorMeasureTable<VantorControlPoint, kControlPointCapacity> controlPoints_;
};

}  // namespace VantorLib
