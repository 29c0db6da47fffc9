// The camera-calibration mapping grid: the grid frame over the central-perspective camera of
// VantorMath.h. Other libraries construct it with `new IVantorRectificationGridCCImp()` (camera
// record of size sizeof, valid 0, all zero) and release it through the base object model.
//
// A prepared grid keeps its destination-to-source map folded into one plane homography, so the pixel
// loops map a row of points with two multiply-adds and one division per point; it agrees with
// CalcDst2Src to far below a millionth of a pixel.
#pragma once

#include "Fundal/IStdDataInterfaceImp.h"
#include "VantorLib/IVantorRectificationGrid.h"
#include "VantorLib/TVantorGridSlots.h"
#include "VantorLib/VantorMath.h"

namespace VantorLib {

class IVantorRectificationGridCCImp : public TVantorGridSlots<IVantorRectificationGrid>,
                                      public virtual Fundal::IStdDataInterfaceImp {
public:
  static const char* const ClassID; // answers IVantorRectificationGrid

  IVantorRectificationGridCCImp();

  void* CastTo(Fundal::ClassIdRef classId) override;

  // -- Camera -------------------------------------------------------------------------------------
  // kInvalidArg for null or a record shorter than sizeof; otherwise a size-safe copy (DSStructCopy)
  // out of or into the grid's record. The setter makes the grid unprepared.
  virtual int32_t GetCameraCalibration(TVantorMathCameraCalibration* cc);
  virtual int32_t SetCameraCalibration(const TVantorMathCameraCalibration* cc);

  void MapDst2SrcRow(uint32_t dy, uint32_t dx0, uint32_t count, double* sx, double* sy) const override;

protected:
  bool ModelReady() const override;
  int32_t SourceToPlane(const Fundal::T_POINT2D& source, Fundal::T_POINT2D& plane) const override;
  int32_t PlaneToSource(const Fundal::T_POINT2D& plane, Fundal::T_POINT2D& source) const override;
  void FramePrepared() override;
  void ClearModel() override;

private:
  TVantorMathCameraCalibration camera_{};
  // Destination pixel (x, y, 1) to source pixel, homogeneous: rows x, y, w.
  double homography_[3][3] = {};
};

} // namespace VantorLib
