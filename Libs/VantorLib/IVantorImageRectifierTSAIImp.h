// The Tsai rectifier. Other libraries construct it with `new IVantorImageRectifierTSAIImp()` (both
// records of their size, cleared; no images; white background; nearest pixel; enlargement at most 4;
// scaling factors 1.0) and free it through the base object model; it releases its images when it goes.
#pragma once

#include "Fundal/IStdDataInterfaceImp.h"
#include "Tsai/TsaiCamera.h"
#include "VantorLib/IVantorImageRectifierTSAI.h"
#include "VantorLib/TVantorRectifierSlots.h"

namespace VantorLib {

class IVantorImageRectifierTSAIImp : public TVantorRectifierSlots<IVantorImageRectifierTSAI>,
                                     public virtual Fundal::IStdDataInterfaceImp {
 public:
  static const char* const ClassID;  // answers IVantorImageRectifierTSAI

  IVantorImageRectifierTSAIImp();

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetImageCenter(Fundal::T_POINT2D* centre) override;
  int32_t SetImageCenter(const Fundal::T_POINT2D* centre) override;
  // The grid is an IVantorRectificationGridTSAI.
  int32_t SetupGridder(IVantorRectificationGrid** grid) override;
  int32_t Compute(TVantorProgressProc callback, void* user, Fundal::T_POINT2D* corners) override;

  int32_t GetCameraParameters(TSAIns::TTSAICameraParameters* params) override;
  int32_t SetCameraParameters(const TSAIns::TTSAICameraParameters* params) override;
  int32_t GetCameraCalibrationConstants(TSAIns::TTSAICalibrationConstants* constants) override;
  int32_t SetCameraCalibrationConstants(const TSAIns::TTSAICalibrationConstants* constants) override;

 private:
  auto SetRecords() const;
  Fundal::T_POINT2D Centre() const;

  TSAIns::TTSAICameraParameters params_{};
  TSAIns::TTSAICalibrationConstants constants_{};
};

}  // namespace VantorLib
