// The two orientation searches and the error sum they judge trial orientations by. Neither intersects
// the segments into vanishing points: a trial is judged by the directions the segments take once
// carried onto the rectified plane.
#include "VantorLib/VantorMath.h"

#include "Fundal/ResultCodes.h"
#include "Matrix/TColVec.h"
#include "VantorLib/VantorCameraMatrix.h"
#include "VantorLib/VantorCadentiGroups.h"
#include "VantorLib/VantorOrientationPolish.h"
#include "VantorLib/VantorSearchProgress.h"
#include "VantorLib/VantorSegmentDirection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <numbers>
#include <vector>

namespace VantorLib {

using namespace Fundal;

namespace {

constexpr double kPi = std::numbers::pi;

bool UsableParms(const TVantorMathRectifCalcParms* parms) {
  return parms != nullptr && parms->cbSize >= sizeof(*parms) && parms->cadentiCount >= 2 && parms->cadenti != nullptr;
}

// -- Error sum of checked arguments ---------------------------------------------------------

// The error sum of checked arguments; once the sum reaches `bound` (the mean) with weights that cannot
// lower it again, the rest is skipped and the partial mean, not below `bound`, is answered.
double ErrorSumBelow(TVantorMathRectifCalcParms& p, const TVantorMathCameraCalibration& cc, double bound) {
  const double limit = bound * p.cadentiCount;
  double sum = 0.0;
  bool rising = true;
  for (uint32_t i = 0; i < p.cadentiCount; ++i) {
    TVantorMathCadente& s = *p.cadenti[i];
    VantorPhoto2Rectified(&s.p1, &s.r1, &cc);
    VantorPhoto2Rectified(&s.p2, &s.r2, &cc);
    const double d = Deviation(s.targetAngle, SegmentAngle(s.r1, s.r2));
    sum += d * d * s.weight;
    rising = rising && s.weight >= 0.0;
    if (rising && sum >= limit) break;
  }
  return sum / p.cadentiCount;
}

// -- Grid search ------------------------------------------------------------------------------

// One searched angle: its window, its step and its previous best.
struct TAxis {
  double lo, hi, step, previous, change;

  // The points of one pass over the window (1 for a step of 0).
  double Points() const { return step == 0.0 ? 1.0 : std::floor((hi - lo) / step) + 1.0; }
  // Advances `v` by the step; false when the pass is over. A step too small to move `v` also ends it,
  // where a plain loop would never end.
  bool Next(double& v) const {
    const double next = v + step;
    if (step == 0.0 || next == v) return false;
    v = next;
    return v <= hi;
  }
};

// The most focal distances of a pass. A window of today's photographs in their own units spans four
// decades and more (a millimetre to tens of metres): stepped evenly, its first pass alone would cost
// hundreds of angle grids, and it would still leave a single point below its first step, where a lens
// on a small frame lies.
constexpr double kFocalPoints = 16;

// The searched focal distance, spaced by ratio: from lo, each point `ratio` times the one before, up to
// hi. The first pass has as many points as the step would give evenly, at most kFocalPoints.
struct TFocalAxis {
  double lo, hi, logStep, previous, change;

  static TFocalAxis Of(const TVantorMathRectifCalcParms& p) {
    const double lo = p.focalMin > 0.0 ? p.focalMin : p.focalMax * 1e-6;
    const double evenly = p.focalStep == 0.0 ? 1.0 : std::floor((p.focalMax - lo) / p.focalStep) + 1.0;
    const double points = std::min(evenly, kFocalPoints);
    const double logStep = points >= 2.0 && lo > 0.0 ? std::log(p.focalMax / lo) / (points - 1.0) : 0.0;
    return {p.focalStep == 0.0 || !(lo > 0.0) ? p.focalMin : lo, p.focalMax, logStep, p.focalMin, 0.0};
  }
  double Points() const {
    return logStep == 0.0 ? 1.0 : std::floor(std::log(hi / lo) / logStep + 1e-9) + 1.0;
  }
  // Advances `v` by the ratio; false when the pass is over. The last point may lie a rounding above hi.
  bool Next(double& v) const {
    const double next = v * std::exp(logStep);
    if (logStep == 0.0 || next == v) return false;
    v = next;
    return v <= hi * (1 + 1e-12);
  }
  // The absolute step at the previous best.
  double Step() const { return previous * std::expm1(logStep); }
};

bool NonNegative(double v) { return std::isfinite(v) && v >= 0.0; }

bool UsableSearchParms(const TVantorMathRectifCalcParms& p) {
  const double nonNegative[] = {p.focalStep, p.focalTol, p.angleTol,   p.angleStep,  p.omegaRange,
                                p.fiRange,   p.kappaRange, p.windowFactor, p.stepDivisor};
  return std::all_of(std::begin(nonNegative), std::end(nonNegative), NonNegative) && p.stepDivisor > 0.0 &&
         std::isfinite(p.focalMin) && std::isfinite(p.focalMax);
}

uint32_t CycleCount(const TVantorMathRectifCalcParms& p) {
  if (p.cycles != 0) return p.cycles;
  const double a = std::log2(p.focalStep / p.focalTol), b = std::log2(p.angleStep / p.angleTol);
  if (!std::isfinite(a) || !std::isfinite(b)) return 3000; // a step or tolerance of 0
  const double n = std::ceil(a > b ? a : b);
  if (n < 0.0) return 5000; // held as an unsigned number
  return static_cast<uint32_t>(std::clamp(n, 100.0, 5000.0));
}

// The share of the search its grid is shown to take, over as many cycles as it takes at least and a
// few more: the cycles it takes in all are not known before it converges.
constexpr double kGridShare = 0.5;
constexpr uint32_t kGridShareCycles = 60;

class TGridSearch {
public:
  TGridSearch(TVantorMathRectifCalcParms& p, double pixelSize, TSegmentsKind kind, TSearchProgress& progress)
      : p_(p), pixelSize_(pixelSize), kind_(kind), progress_(progress), focal_(TFocalAxis::Of(p)),
        fi_{-p.fiRange, p.fiRange, p.angleStep, 0, 0}, omega_{-p.omegaRange, p.omegaRange, p.angleStep, 0, 0},
        kappa_{-p.kappaRange, p.kappaRange, p.angleStep, 0, 0} {
    trial_.cbSize = sizeof(trial_);
  }

  int32_t Run() {
    const uint32_t cycles = CycleCount(p_);
    progress_.Phase(0.0, kGridShare, kGridShareCycles);
    for (uint32_t i = 0; i < cycles; ++i) {
      TVantorMathCameraCalibration& r = p_.result;
      if (focal_.Points() * fi_.Points() * omega_.Points() * kappa_.Points() > 1e7) return kInvalidArg;
      r.focalDist = focal_.previous, r.fi = fi_.previous, r.omega = omega_.previous, r.kappa = kappa_.previous;
      bestError_ *= 1.2;
      if (const int32_t code = Cycle(); code != kOk) return code;
      TakeBest(focal_, r.focalDist), TakeBest(fi_, r.fi), TakeBest(omega_, r.omega), TakeBest(kappa_, r.kappa);
      progress_.Step();
      if (i > 50 && Converged()) {
        const int32_t code = PolishOrientation(p_, pixelSize_, progress_, kGridShare, kind_);
        if (code != kOk && code != kOrientationFocalOpen) return code;
        if (const int32_t filled = VantorCalcCameraMtx(&r); filled != kOk) return filled;
        return code;
      }
      Narrow();
    }
    return kFailed;
  }

  bool FoundAny() const { return foundAny_; }

private:
  // Each angle's values of a pass with their cosines and sines, taken once for all the points.
  struct TAngleValue {
    double angle;
    TTurn turn;
  };
  static std::vector<TAngleValue>& Values(const TAxis& axis, std::vector<TAngleValue>& out) {
    out.clear();
    for (double v = axis.lo; v <= axis.hi;) {
      out.push_back({v, TurnOf(v)});
      if (!axis.Next(v)) break;
    }
    return out;
  }

  int32_t Cycle() {
    Values(fi_, fis_), Values(omega_, omegas_), Values(kappa_, kappas_);
    for (double f = focal_.lo; f <= focal_.hi * (1 + 1e-12); ) {
      progress_.Poll();
      for (const TAngleValue& fi : fis_)
        for (const TAngleValue& omega : omegas_)
          for (const TAngleValue& kappa : kappas_)
            if (const int32_t code = Try(f, fi, omega, kappa); code != kOk) return code;
      if (!focal_.Next(f)) break;
    }
    return kOk;
  }

  // The first point goes through the error sum itself, whose refusals end the search; the others
  // only need to know whether they beat the best, and stop adding segments once they cannot.
  int32_t Try(double f, const TAngleValue& fi, const TAngleValue& omega, const TAngleValue& kappa) {
    trial_.focalDist = f, trial_.fi = fi.angle, trial_.omega = omega.angle, trial_.kappa = kappa.angle;
    // A value that is not finite has no matrix (VantorCalcCameraMtx refuses it).
    if (!std::isfinite(fi.turn.c * omega.turn.c * kappa.turn.c)) return kFailed;
    CameraMatrix(omega.turn, fi.turn, kappa.turn, trial_.mtx);
    trial_.valid = 1;
    double error = 0.0;
    if (!checked_) {
      if (const int32_t code = VantorCalcCadentiErrorSum(&p_, &trial_, &error); code != kOk) return code;
      checked_ = true;
    } else {
      error = ErrorSumBelow(p_, trial_, bestError_);
    }
    if (!std::isfinite(error)) return kOk;
    foundAny_ = true;
    if (error < bestError_) {
      TVantorMathCameraCalibration& r = p_.result;
      r.focalDist = f, r.fi = fi.angle, r.omega = omega.angle, r.kappa = kappa.angle;
      bestError_ = error;
    }
    return kOk;
  }

  template <class Axis>
  static void TakeBest(Axis& axis, double best) {
    axis.change = std::abs(best - axis.previous);
    axis.previous = best;
  }

  bool Converged() const {
    auto angleDone = [&](const TAxis& a) { return a.change <= p_.angleTol && a.step <= 0.5 * p_.angleTol; };
    return focal_.change <= p_.focalTol && focal_.Step() <= 0.5 * p_.focalTol && angleDone(fi_) &&
           angleDone(omega_) && angleDone(kappa_);
  }

  void Narrow() {
    for (TAxis* a : {&fi_, &omega_, &kappa_}) {
      const double w = std::max(p_.windowFactor * a->step, 0.5 * a->change);
      a->lo = a->previous - w, a->hi = a->previous + w;
      a->step /= p_.stepDivisor;
    }
    const double k = std::exp(p_.windowFactor * focal_.logStep);
    focal_.lo = std::max(p_.focalMin, focal_.previous / k);
    focal_.hi = std::min(p_.focalMax, focal_.previous * k);
    focal_.logStep /= p_.stepDivisor;
  }

  TVantorMathRectifCalcParms& p_;
  const double pixelSize_;
  const TSegmentsKind kind_;
  TSearchProgress& progress_;
  TFocalAxis focal_;
  TAxis fi_, omega_, kappa_;
  TVantorMathCameraCalibration trial_{};
  std::vector<TAngleValue> fis_, omegas_, kappas_;
  double bestError_ = kPi;
  bool foundAny_ = false;
  bool checked_ = false;
};

// -- Least-squares fit ------------------------------------------------------------------------

constexpr double kFitFocal = 0.05;
// The order in which the fit solves for the matrix entries.
constexpr int kFitEntries[9][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 2}, {1, 2}, {2, 2}, {0, 1}, {1, 1}, {2, 1}};

// Adds one segment's rows to the normal equations.
void AddSegment(const TVantorMathCadente& s, const TVantorMathCameraCalibration& cc, MtxLib::TGenMtx& n,
                MtxLib::TColVec& r) {
  const bool alongY = std::abs(s.targetAngle) <= 0.0001;
  const bool alongX = std::abs(s.targetAngle - kPi / 2) <= 0.0001;
  if (alongX) {
    for (uint32_t i = 6; i < 9; ++i) n.At(i, i) = 1.0;
    return;
  }
  if (!alongY) return;
  const T_POINT2D ends[2] = {{-s.p1.x / kFitFocal, -s.p1.y / kFitFocal}, {-s.p2.x / kFitFocal, -s.p2.y / kFitFocal}};
  T_POINT2D images[2];
  for (int i = 0; i < 2; ++i) VantorPhoto2AbsTanDir(&ends[i], &images[i], &cc);
  const double xm = (images[0].x + images[1].x) / 2;
  for (const T_POINT2D& e : ends) {
    const double row[9] = {e.x, e.y, 1.0, xm * e.x, xm * e.y, xm, 0.0, 0.0, 0.0};
    for (uint32_t i = 0; i < 9; ++i)
      for (uint32_t j = 0; j < 9; ++j) n.At(i, j) += row[i] * row[j];
    for (uint32_t i = 0; i < 6; ++i) r.At(i) += 0.001;
  }
}

// One iteration: solves for the update of the entries. kFailed for a singular system, else kOk with
// `converged` telling whether every entry moved by less than 1e-12.
int32_t FitStep(const TVantorMathRectifCalcParms& p, TVantorMathCameraCalibration& cc, bool& converged) {
  MtxLib::TGenMtx n(9, 9);
  MtxLib::TColVec r(9);
  for (uint32_t i = 0; i < p.cadentiCount; ++i) AddSegment(*p.cadenti[i], cc, n, r);
  const std::unique_ptr<MtxLib::TGenMtx> x = MtxLib::TGenMtx::Solve(n, r);
  if (x == nullptr) return kFailed;
  converged = true;
  for (uint32_t i = 0; i < 9; ++i) {
    const double delta = x->Get(i, 0);
    cc.mtx[kFitEntries[i][0]][kFitEntries[i][1]] += delta;
    converged = converged && std::abs(delta) < 1e-12;
  }
  return kOk;
}

bool UsableSegments(const TVantorMathRectifCalcParms& p) {
  return std::all_of(p.cadenti, p.cadenti + p.cadentiCount,
                     [](const TVantorMathCadente* s) { return s != nullptr && s->cbSize >= sizeof(*s); });
}

} // namespace

// -- Error sum --------------------------------------------------------------------------------

int32_t VantorCalcCadentiErrorSum(TVantorMathRectifCalcParms* parms, const TVantorMathCameraCalibration* cc,
                                  double* outError) {
  if (outError == nullptr || !UsableParms(parms) || parms->cadentiCount < 4 || cc == nullptr ||
      cc->cbSize < sizeof(*cc) || !UsableSegments(*parms))
    return kInvalidArg;
  *outError = ErrorSumBelow(*parms, *cc, std::numeric_limits<double>::infinity());
  return kOk;
}

// -- Searches ---------------------------------------------------------------------------------

int32_t VantorCalcOmFiKaFromCadentiOld(TVantorMathRectifCalcParms* parms, double pixelSize, TVantorProgressProc progress,
                                       void* user, TSegmentsKind kind) {
  if (!UsableParms(parms)) return kInvalidArg;
  parms->result.valid = 0;
  if (!UsableSearchParms(*parms) || !NonNegative(pixelSize)) return kInvalidArg;
  TSearchProgress shown(progress, user);
  TGridSearch search(*parms, pixelSize, kind, shown);
  int32_t code = kOk;
  try {
    code = search.Run();
    shown.Done();
  } catch (const std::bad_alloc&) { // the grid's values of a pass
    return kOutOfMemory;
  } catch (const TSearchStopped&) { // the matrix may be filled already: the answer is no camera
    parms->result.valid = 0;
    return kNo;
  }
  if (!search.FoundAny() && code != kInvalidArg) {
    parms->result.valid = 0;
    return kFailed;
  }
  return code;
}

int32_t VantorCadentiFocalEstimate(const TVantorMathRectifCalcParms* parms, double* outFocal) {
  if (outFocal == nullptr || !UsableParms(parms) || !UsableSegments(*parms)) return kInvalidArg;
  *outFocal = 0.0;
  try {
    return ClosedFormFocal(*parms, *outFocal) ? kOk : kFailed;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

int32_t VantorCadentiNoisePixels(const TVantorMathRectifCalcParms* parms, double pixelSize, double* outNoisePixels) {
  if (outNoisePixels == nullptr || !UsableParms(parms) || !UsableSegments(*parms) || !std::isfinite(pixelSize) ||
      !(pixelSize > 0.0))
    return kInvalidArg;
  try {
    *outNoisePixels = LinesNoise(*parms, pixelSize) / pixelSize;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  return kOk;
}

bool VantorFocalOnWindowEnd(const TVantorMathRectifCalcParms* parms) {
  return parms != nullptr && parms->cbSize >= sizeof(*parms) && FocalOnWindowEnd(*parms);
}

int32_t VantorCalcOmFiKaFromCadentiNew(TVantorMathRectifCalcParms* parms) {
  if (!UsableParms(parms)) return kInvalidArg;
  parms->result.valid = 0;
  if (!UsableSegments(*parms)) return kInvalidArg;
  TVantorMathCameraCalibration cc{};
  cc.cbSize = sizeof(cc);
  cc.focalDist = kFitFocal;
  VantorCalcCameraMtx(&cc);
  bool converged = false;
  try {
    for (uint32_t i = 0; i < 500000 && !converged; ++i) {
      if (const int32_t code = FitStep(*parms, cc, converged); code != kOk) return code;
    }
  } catch (const std::bad_alloc&) { // from the matrices
    return kOutOfMemory;
  }
  if (const int32_t code = VantorCalcOmFiKaFromCameraMtx(&cc); code != kOk) return code;
  return VantorCopyCC(&cc, &parms->result);
}

} // namespace VantorLib
