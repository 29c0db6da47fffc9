#include "VantorLib/IVantorImageRectifierCCImp.h"

#include "Fundal/ResultCodes.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "Toolra/TMakeAllocSafe.h"
#include "VantorLib/IVantorRectificationGridCCImp.h"
#include "VantorLib/VantorRotoTransJudge.h"

#include <algorithm>

namespace VantorLib {

using namespace Fundal;

const char* const IVantorImageRectifierCCImp::ClassID = "IVantorImageRectifierCCImp";

IVantorImageRectifierCCImp::IVantorImageRectifierCCImp() { camera_.cbSize = sizeof(camera_); }

void* IVantorImageRectifierCCImp::CastTo(ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IVantorImageRectifierCC*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

auto IVantorImageRectifierCCImp::SetCamera() const {
  return [this](IVantorRectificationGridCCImp& grid) { grid.SetCameraCalibration(&camera_); };
}

bool IVantorImageRectifierCCImp::Ready() const { return state_.source && state_.destination && camera_.valid != 0; }

// -- Grid and run -------------------------------------------------------------------------------

int32_t IVantorImageRectifierCCImp::MakeGrid(TGridPtr& grid) {
  return state_.MakeGrid(grid, SetCamera(), state_.centre, /*setSourceCentre=*/true);
}

int32_t IVantorImageRectifierCCImp::SetupGridder(IVantorRectificationGrid** grid) {
  return state_.SetupGrid<IVantorRectificationGridCCImp>(grid, SetCamera(), state_.centre, /*setSourceCentre=*/true);
}

int32_t IVantorImageRectifierCCImp::Compute(TVantorProgressProc callback, void* user, T_POINT2D* corners) {
  if (corners != nullptr) std::fill_n(corners, 4, T_POINT2D{0, 0});
  if (const int32_t code = ComputeScalingFactors(); code != kOk) return code;
  if (!Ready()) return kFailed;
  TGridPtr grid;
  if (const int32_t code = MakeGrid(grid); code != kOk) return code;
  return state_.Fill(*grid, callback, user, corners);
}

// -- Camera -------------------------------------------------------------------------------------

int32_t IVantorImageRectifierCCImp::GetCameraCalibration(TVantorMathCameraCalibration* cc) {
  if (cc == nullptr) return kInvalidArg;
  return VantorCopyCC(&camera_, cc);
}

int32_t IVantorImageRectifierCCImp::SetCameraCalibration(const TVantorMathCameraCalibration* cc) {
  if (cc == nullptr) return kInvalidArg;
  return VantorCopyCC(cc, &camera_);
}

// -- Known measures -----------------------------------------------------------------------------

int32_t IVantorImageRectifierCCImp::ClearMeasures() {
  measures_.Clear();
  return kOk;
}

int32_t IVantorImageRectifierCCImp::AddKnownMeasure(const VantorImgRectifiedKMs* measure, uint32_t* index) {
  return measures_.Add(measure, index);
}

int32_t IVantorImageRectifierCCImp::GetKnownMeasure(uint32_t index, VantorImgRectifiedKMs* measure) {
  return measures_.Get(index, measure);
}

int32_t IVantorImageRectifierCCImp::GetKnowmMeasureCount(uint32_t* count, uint32_t* capacity) {
  return measures_.GetCount(count, capacity);
}

int32_t IVantorImageRectifierCCImp::FitScales(IVantorRectificationGridCCImp& grid, double& sx, double& sy) const {
  Toolra::TMakeAllocSafe allocSafe;
  TOwnedPtr<Pictal::IGfxRotoTransImp> fit(Toolra::NewNoThrow<Pictal::IGfxRotoTransImp>());
  if (fit == nullptr) return kOutOfMemory;
  fit->SetOption(0, 2); // two axis scales fitted to known segment lengths
  for (uint32_t i = 0; i < measures_.Count(); ++i) {
    const VantorImgRectifiedKMs& m = measures_[i];
    Pictal::GfxRotoTransPoint point{};
    point.size = sizeof(point);
    int32_t code = grid.CalcSrc2Dst(&m.p1, &point.first);
    if (code == kOk) code = grid.CalcSrc2Dst(&m.p2, &point.second);
    point.distance = m.length;
    point.angle = m.direction;
    point.flags = m.flags & kKnownMeasureHasDirection;
    if (code == kOk) code = fit->AddRefPoint(&point, nullptr);
    if (code != kOk) return code;
  }
  if (const int32_t code = fit->Compute(); code != kOk) return code;
  // Lengths far outside what a photograph can show fit to scales no ratio can be taken of.
  if (JudgeRotoTrans(*fit, {}) != kRotoTransSound) return kFailed;
  Pictal::GfxRotoTransStreamableCoeffs coeffs{};
  coeffs.size = sizeof(coeffs);
  const int32_t code = fit->GetStreamableCoeffs(&coeffs);
  sx = coeffs.coeffs[0], sy = coeffs.coeffs[1];
  return code;
}

int32_t IVantorImageRectifierCCImp::ComputeScalingFactors() {
  state_.scaling[0] = state_.scaling[1] = 1.0;
  if (measures_.Count() == 0) return kOk;
  if (!Ready()) return kFailed;
  TGridPtr grid;
  if (const int32_t code = MakeGrid(grid); code != kOk) return code;
  double sx = 0, sy = 0;
  if (const int32_t code = FitScales(*grid, sx, sy); code != kOk) return code;
  // The larger axis keeps scale 1; a ratio too small to be meant, or none at all, counts as 1.
  const bool xLarger = sx >= sy;
  const double ratio = xLarger ? sy / sx : sx / sy;
  state_.scaling[xLarger ? 1 : 0] = ratio >= 0.0001 ? ratio : 1.0;
  return kOk;
}

} // namespace VantorLib
