#include "VantorLib/IVantorImageRectifierCCImp.h"

#include "Fundal/ResultCodes.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "Toolra/TMakeAllocSafe.h"
#include "VantorLib/IVantorRectificationGridCCImp.h"
#include "VantorLib/VantorCadentiGroups.h"
#include "VantorLib/VantorRotoTransJudge.h"

#include <algorithm>
#include <cmath>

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

uint32_t IVantorImageRectifierCCImp::ScaleFitCapacity() {
  const Toolra::TMakeAllocSafe allocSafe;
  const TOwnedPtr<Pictal::IGfxRotoTransImp> fit(Toolra::NewNoThrow<Pictal::IGfxRotoTransImp>());
  uint32_t held = 0;
  if (fit != nullptr) fit->GetMaxRefPoints(&held);
  return std::min(held, kKnownMeasureCapacity);
}

int32_t IVantorImageRectifierCCImp::FitFailed(int32_t reason, int64_t measure) {
  fault_ = {reason, measure};
  return kFailed;
}

int32_t IVantorImageRectifierCCImp::FitScales(IVantorRectificationGridCCImp& grid, double& sx, double& sy) {
  Toolra::TMakeAllocSafe allocSafe;
  TOwnedPtr<Pictal::IGfxRotoTransImp> fit(Toolra::NewNoThrow<Pictal::IGfxRotoTransImp>());
  if (fit == nullptr) return kOutOfMemory;
  fit->SetOption(0, 2); // two axis scales fitted to known segment lengths
  // Past the transform's table the fit would stop at its first refused measure and name none.
  if (uint32_t held = 0; fit->GetMaxRefPoints(&held) != kOk || measures_.Count() > held)
    return FitFailed(kScaleFitTooMany, -1);
  for (uint32_t i = 0; i < measures_.Count(); ++i) {
    const VantorImgRectifiedKMs& m = measures_[i];
    Pictal::GfxRotoTransPoint point{};
    point.size = sizeof(point);
    int32_t code = grid.CalcSrc2Dst(&m.p1, &point.first);
    if (code == kOk) code = grid.CalcSrc2Dst(&m.p2, &point.second);
    if (code != kOk) return code;
    if (!FinitePoint(point.first) || !FinitePoint(point.second)) return FitFailed(kScaleFitEndOffPlane, i);
    // A segment of no extent weighs nothing in the fit; any other must give a scale of its own.
    const double extent = std::hypot(point.second.x - point.first.x, point.second.y - point.first.y);
    if (extent > 0.0 && !(m.length / extent > 0.0 && std::isnormal(m.length / extent)))
      return FitFailed(kScaleFitNoScale, i);
    point.distance = m.length;
    // A direction has no sense: a segment typed at -90 degrees runs along the axis one typed at +90
    // does, and both must give the fit the same components to the last bit.
    point.angle = DirectionKey(m.direction);
    point.flags = m.flags & kKnownMeasureHasDirection;
    if (const int32_t added = fit->AddRefPoint(&point, nullptr); added != kOk) return added;
  }
  if (const int32_t code = fit->Compute(); code != kOk) return code;
  Pictal::GfxRotoTransStreamableCoeffs coeffs{};
  coeffs.size = sizeof(coeffs);
  if (const int32_t code = fit->GetStreamableCoeffs(&coeffs); code != kOk) return code;
  sx = coeffs.coeffs[0], sy = coeffs.coeffs[1];
  // An axis no measure runs along fits to a scale of exactly 0: nothing measures it. Any other scale
  // must be a normal number, or lengths far outside what a photograph can show gave no ratio.
  const auto usable = [](double s) { return s == 0.0 || std::isnormal(s); };
  if (JudgeRotoTransCoeffs(coeffs) != kRotoTransSound || !usable(sx) || !usable(sy) || (sx == 0.0 && sy == 0.0))
    return FitFailed(kScaleFitUnsound, -1);
  return kOk;
}

int32_t IVantorImageRectifierCCImp::ComputeScalingFactors() {
  state_.scaling[0] = state_.scaling[1] = 1.0;
  fault_ = {};
  if (measures_.Count() == 0) return kOk;
  if (!Ready()) return kFailed;
  TGridPtr grid;
  if (const int32_t code = MakeGrid(grid); code != kOk) return code;
  double sx = 0, sy = 0;
  if (const int32_t code = FitScales(*grid, sx, sy); code != kOk) return code;
  // The larger axis keeps scale 1; a ratio too small to be meant, or none at all (an axis no measure
  // runs along), counts as 1.
  const bool xLarger = sx >= sy;
  const double ratio = xLarger ? sy / sx : sx / sy;
  state_.scaling[xLarger ? 1 : 0] = ratio >= 0.0001 ? ratio : 1.0;
  return kOk;
}

} // namespace VantorLib
