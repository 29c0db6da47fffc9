// The interface object over a spline record (kind 12).
#pragma once

#include "VantorLib/IVantorVectorImp.h"
#include "VantorLib/IVantorVectorSpline.h"

namespace VantorLib {

// Joins the general vector object with the spline calls. Both parents derive virtually from
// IVantorVector, so there is one such base, whose methods IVantorVectorImp implements; the
// constructor is inherited unchanged.
class IVantorVectorSplineImp : public IVantorVectorImp, public IVantorVectorSpline {
 public:
  static const char* const ClassID;

  using IVantorVectorImp::IVantorVectorImp;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetDegree(uint32_t* degree) override;
  int32_t SetDegree(uint32_t degree) override;
  int32_t IsClosed() override;
  int32_t SetIsClosed(int32_t closed) override;
};

}  // namespace VantorLib
