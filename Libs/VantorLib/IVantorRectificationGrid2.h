// The polynomial mapping grid: a mapping grid whose model is a fitted polynomial (VantorGeoref.h)
// between source pixels (rows from the bottom) and the plane. Source resolution and centre are kept
// but enter no mapping. An interface of its own, with the operations of IVantorRectificationGrid in
// their order behind the coefficients; their contracts are those of IVantorRectificationGrid.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"
#include "Fundal/IStdDataInterface.h"
#include "VantorLib/IVantorRectificationGrid.h" // kGridAutoSize
#include "VantorLib/VantorGeoref.h"

namespace VantorLib {

class IVantorRectificationGrid2 : public virtual Fundal::IStdDataInterface {
public:
  // As IVantorRectificationGrid::Clear; the coefficients become all zero.
  virtual int32_t Clear() = 0;

  // -- Coefficients -----------------------------------------------------------------------------
  // All 328 bytes out or in, unchecked; the setter makes the grid unprepared. Null: kInvalidArg.
  virtual int32_t GetTransformCoeffs(RM_RectifyEqCoeffs* coeffs) = 0;
  virtual int32_t SetTransformCoeffs(const RM_RectifyEqCoeffs* coeffs) = 0;

  // -- Frame ------------------------------------------------------------------------------------
  virtual int32_t GetSourceImageDims(uint32_t* width, uint32_t* height) = 0;
  virtual int32_t SetSourceImageDims(uint32_t width, uint32_t height) = 0;
  virtual int32_t GetSourceImageDPI(uint32_t* horizontal, uint32_t* vertical) = 0;
  virtual int32_t SetSourceImageDPI(uint32_t horizontal, uint32_t vertical) = 0;
  virtual int32_t GetSourceImageCenter(Fundal::T_POINT2D* centre) = 0;
  virtual int32_t SetSourceImageCenter(const Fundal::T_POINT2D* centre) = 0;
  virtual int32_t GetDestinationImageDims(uint32_t* width, uint32_t* height) = 0;
  virtual int32_t SetDestinationImageDims(uint32_t width, uint32_t height) = 0;
  virtual int32_t GetDestinationImageDPI(uint32_t* horizontal, uint32_t* vertical) = 0;
  virtual int32_t SetDestinationImageDPI(uint32_t horizontal, uint32_t vertical) = 0;
  virtual int32_t GetDestinationImageCenter(Fundal::T_POINT2D* centre) = 0;
  virtual int32_t SetDestinationImageCenter(const Fundal::T_POINT2D* centre) = 0;
  virtual int32_t GetScaleCorrections(double* x, double* y) = 0;
  virtual int32_t SetScaleCorrections(double x, double y) = 0;

  // -- Prepare ----------------------------------------------------------------------------------
  // The source corners go through the forward polynomial. Also kFailed for coefficients whose
  // `valid` is 0 or whose order is not 1 to 3.
  virtual int32_t Prepare() = 0;

  // -- Mappings ---------------------------------------------------------------------------------
  // Source to destination through the forward polynomial, destination to source through the inverse.
  virtual int32_t CalcSrc2Dst(const Fundal::T_POINT2D* source, Fundal::T_POINT2D* destination) = 0;
  virtual int32_t CalcSrc2DstEx(uint32_t count, const Fundal::T_POINT2D* source, Fundal::T_POINT2D* destination) = 0;
  virtual int32_t CalcDst2Src(const Fundal::T_POINT2D* destination, Fundal::T_POINT2D* source) = 0;
  virtual int32_t CalcDst2SrcEx(uint32_t count, const Fundal::T_POINT2D* destination, Fundal::T_POINT2D* source) = 0;
};

} // namespace VantorLib
