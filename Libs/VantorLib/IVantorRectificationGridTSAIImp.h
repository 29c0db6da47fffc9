// The Tsai mapping grid. Other libraries construct it with `new IVantorRectificationGridTSAIImp()`
// (both records of their size, cleared, so no point maps; all sizes zero) and release it through the
// base object model.
#pragma once

#include "Fundal/IStdDataInterfaceImp.h"
#include "Tsai/TsaiCamera.h"
#include "VantorLib/IVantorRectificationGridTSAI.h"
#include "VantorLib/TVantorGridSlots.h"

namespace VantorLib {

class IVantorRectificationGridTSAIImp : public TVantorGridSlots<IVantorRectificationGridTSAI>,
                                        public virtual Fundal::IStdDataInterfaceImp {
public:
  static const char* const ClassID; // answers IVantorRectificationGridTSAI

  IVantorRectificationGridTSAIImp();

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetSourceImageCenter(Fundal::T_POINT2D* centre) override;
  int32_t SetSourceImageCenter(const Fundal::T_POINT2D* centre) override;

  int32_t GetCameraParameters(TSAIns::TTSAICameraParameters* params) override;
  int32_t SetCameraParameters(const TSAIns::TTSAICameraParameters* params) override;
  int32_t GetCameraCalibrationConstants(TSAIns::TTSAICalibrationConstants* constants) override;
  int32_t SetCameraCalibrationConstants(const TSAIns::TTSAICalibrationConstants* constants) override;

  // Each point's distortion iteration starts from its left neighbour's.
  void MapDst2SrcRow(uint32_t dy, uint32_t dx0, uint32_t count, double* sx, double* sy) const override;

protected:
  // The records are not tested: Prepare fails on the corners when the camera maps nothing.
  bool ModelReady() const override { return true; }
  int32_t SourceToPlane(const Fundal::T_POINT2D& source, Fundal::T_POINT2D& plane) const override;
  int32_t PlaneToSource(const Fundal::T_POINT2D& plane, Fundal::T_POINT2D& source) const override;
  void ClearModel() override;

private:
  TSAIns::TTSAICameraParameters params_{};
  TSAIns::TTSAICalibrationConstants constants_{};
  // The records checked once, loaded again after every change of either.
  TSAIns::TTSAICamera camera_;
};

} // namespace VantorLib
