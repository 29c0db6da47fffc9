// The Tsai mapping grid. Other libraries construct it with `new IVantorRectificationGridTSAIImp()`
// (both records of their size, cleared, so no point maps; all sizes zero) and release it through the
// base object model.
#pragma once

#include "Fundal/IStdDataInterfaceImp.h"
#include "Tsai/TsaiCamera.h"
#include "VantorLib/IVantorRectificationGridTSAI.h"
#include "VantorLib/TVantorGridSlots.h"

namespace VantorLib {

// The Tsai map from destination pixels folded at Prepare: rows u, v, w applied to (x, y, 1) give the
// undistorted sensor point (u / w, v / w); then the distortion and the sensor-to-pixel scales.
struct TVantorTsaiRowMap {
  double u[3], v[3], w[3];
  double kappa1;
  double cx, cy;
  double kx, ky;  // sx / dpx, 1 / dpy
};

class IVantorRectificationGridTSAIImp : public TVantorGridSlots<IVantorRectificationGridTSAI>,
                                        public virtual Fundal::IStdDataInterfaceImp {
 public:
  static const char* const ClassID;  // answers IVantorRectificationGridTSAI

  IVantorRectificationGridTSAIImp();

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetSourceImageCenter(Fundal::T_POINT2D* centre) override;
  int32_t SetSourceImageCenter(const Fundal::T_POINT2D* centre) override;

  int32_t GetCameraParameters(TSAIns::TTSAICameraParameters* params) override;
  int32_t SetCameraParameters(const TSAIns::TTSAICameraParameters* params) override;
  int32_t GetCameraCalibrationConstants(TSAIns::TTSAICalibrationConstants* constants) override;
  int32_t SetCameraCalibrationConstants(const TSAIns::TTSAICalibrationConstants* constants) override;

  // The folded map, with the camera's own mapping for the points it leaves (behind the camera, near
  // the fold, slow to converge); within 1e-9 px of CalcDst2Src.
  void MapDst2SrcRow(uint32_t dy, uint32_t dx0, uint32_t count, double* sx, double* sy) const override;

 protected:
  // The records are not tested: Prepare fails on the corners when the camera maps nothing.
  bool ModelReady() const override { return true; }
  int32_t SourceToPlane(const Fundal::T_POINT2D& source, Fundal::T_POINT2D& plane) const override;
  int32_t PlaneToSource(const Fundal::T_POINT2D& plane, Fundal::T_POINT2D& source) const override;
  void FramePrepared() override { Fold(); }
  void ClearModel() override;

 private:
  TSAIns::TTSAICameraParameters params_{};
  TSAIns::TTSAICalibrationConstants constants_{};
  // The records checked once, loaded again after every change of either or of the centre.
  void LoadCamera();
  // rowMap_ from the camera and the prepared frame.
  void Fold();

  TSAIns::TTSAICamera camera_;
  TVantorTsaiRowMap rowMap_{};
  bool folded_ = false;
};

}  // namespace VantorLib
