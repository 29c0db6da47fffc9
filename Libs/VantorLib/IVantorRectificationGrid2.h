// The polynomial mapping grid: a mapping grid whose model is a fitted polynomial (VantorGeoref.h)
// between source pixels (rows from the bottom) and the plane. Source resolution and centre are kept
// but enter no mapping. An interface of its own (not an IVantorRectificationGrid), with the grid
// operations in their order behind the coefficients.
#pragma once

#include "Fundal/FundalTypes.h"
#include "Fundal/IStdDataInterface.h"
#include "VantorLib/IVantorRectificationGrid.h"
#include "VantorLib/VantorGeoref.h"

#include <cstdint>

namespace VantorLib {

// Its head: Clear and the coefficients. The rest (TVantorGridOperations) keeps the contracts of
// IVantorRectificationGrid, with the source corners taken through the forward polynomial in Prepare,
// the forward polynomial from source to destination and the inverse one back; Prepare also answers
// kFailed for coefficients whose `valid` is 0 or whose order is not 1 to 3.
class IVantorRectificationGrid2Head : public virtual Fundal::IStdDataInterface {
 public:
  // As IVantorRectificationGrid::Clear; the coefficients become all zero.
  virtual int32_t Clear() = 0;

  // -- Coefficients -----------------------------------------------------------------------------
  // All 328 bytes out or in, unchecked; the setter makes the grid unprepared. Null: kInvalidArg.
  virtual int32_t GetTransformCoeffs(RM_RectifyEqCoeffs* coeffs) = 0;
  virtual int32_t SetTransformCoeffs(const RM_RectifyEqCoeffs* coeffs) = 0;
};

class IVantorRectificationGrid2 : public TVantorGridOperations<IVantorRectificationGrid2Head> {};

}  // namespace VantorLib
