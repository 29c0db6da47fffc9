/*
 * Keeps a polynomial's coefficients and a table of control points, and leaves grid set-up and the
 * pixel run to state_. SetupGridder and Compute hand state_ the same callback, which gives coeffs_
 * to the grid, along with the centre. No coefficients are derived from the control points here, so
 * the caller has to set usable ones before a run.
 */
#include "VantorLib/IVantorImageRectifier2Imp.h"

#include "Fundal/ResultCodes.h"
#include "VantorLib/IVantorRectificationGrid2Imp.h"

#include <algorithm>

namespace VantorLib {

using namespace Fundal;

const char* const IVantorImageRectifier2Imp::ClassID = "IVantorImageRectifier2Imp";

void* IVantorImageRectifier2Imp::CastTo(ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IStdDataInterface*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

// -- Coefficients -------------------------------------------------------------------------------

int32_t IVantorImageRectifier2Imp::GetTransformCoeffs(RM_RectifyEqCoeffs* coeffs) {
  if (coeffs == nullptr) return kInvalidArg;
  *coeffs = coeffs_;
  return kOk;
}

int32_t IVantorImageRectifier2Imp::SetTransformCoeffs(const RM_RectifyEqCoeffs* coeffs) {
  // Checked before the copy, so a refused record leaves the kept coefficients as they were.
  if (coeffs == nullptr || !RM_CoefficientsFinite(*coeffs)) return kInvalidArg;
  coeffs_ = *coeffs;
  return kOk;
}

// -- Control points -----------------------------------------------------------------------------

int32_t IVantorImageRectifier2Imp::ClearControlPoints() {
  controlPoints_.Clear();
  return kOk;
}

int32_t IVantorImageRectifier2Imp::AddControlPoint(const VantorControlPoint* point, uint32_t* index) {
  return controlPoints_.Add(point, index);
}

int32_t IVantorImageRectifier2Imp::GetControlPoint(uint32_t index, VantorControlPoint* point) {
  return controlPoints_.Get(index, point);
}

int32_t IVantorImageRectifier2Imp::GetControlPointCount(uint32_t* count, uint32_t* capacity) {
  return controlPoints_.GetCount(count, capacity);
}

// -- Grid and run -------------------------------------------------------------------------------

auto IVantorImageRectifier2Imp::SetCoefficients() const {
  // Captures this, not a copy: the grid gets the coefficients held when the callback runs. The
  // deduced return type requires this definition to stay above its two callers.
  return [this](IVantorRectificationGrid2Imp& grid) { grid.SetTransformCoeffs(&coeffs_); };
}

int32_t IVantorImageRectifier2Imp::SetupGridder(IVantorRectificationGrid2** grid) {
  return state_.SetupGrid<IVantorRectificationGrid2Imp>(grid, SetCoefficients(), state_.centre,
                                                        /*setSourceCentre=*/true);
}

int32_t IVantorImageRectifier2Imp::ComputeScalingFactors() {
  state_.scaling[0] = state_.scaling[1] = 1.0;
  return kOk;
}

int32_t IVantorImageRectifier2Imp::Compute(TVantorProgressProc callback, void* user, T_POINT2D* corners) {
  if (corners != nullptr) std::fill_n(corners, 4, T_POINT2D{0, 0});
  // Replaces factors set earlier, so (2.0, 1.0) becomes (1.0, 1.0) before the run and stays so
  // afterwards. SetupGridder makes no such call.
  ComputeScalingFactors();
  return state_.Run<IVantorRectificationGrid2Imp>(SetCoefficients(), state_.centre, /*setSourceCentre=*/true,
                                                  callback, user, corners);
}

}  // namespace VantorLib
