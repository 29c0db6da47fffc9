#include "Pictal/IGfxRotoTransImp.h"

#include "Fundal/ResultCodes.h"
#include "Matrix/TGivensLeastSquares.h"
#include "Matrix/TPlaneScaling.h"
#include "Pictal/TNormalEquations.h"
#include "Toolra/Angles.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <span>

namespace Pictal {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::T_POINT2D;

const char* const IGfxRotoTransImp::ClassID = "IGfxRotoTransImp";

namespace {

constexpr double kHalfPi = std::numbers::pi / 2;

// Coefficients each model uses: 0 c0-c5, 1 c0-c7, 2 c0-c1, 3 c0-c15; 0 for an unknown model.
uint32_t CoefficientCount(int32_t mode) {
  constexpr uint32_t kCounts[] = {6, 8, 2, 16};
  return mode >= 0 && mode <= 3 ? kCounts[mode] : 0;
}

// atan2(y, x), with x exactly 0 giving a quarter turn of y's sign (+ for y = 0).
double AngleOf(double y, double x) {
  if (x == 0.0) return y < 0.0 ? -kHalfPi : kHalfPi;
  return std::atan2(y, x);
}

// A layout whose centred and scaled terms have a larger condition number fixes no map: its points lie
// within a hundred-millionth of their spread of one line (or coincide), where rounding alone would
// decide the map across that line.
constexpr double kMaxCondition = 1e8;

// Both planes of the pairs, centred and scaled: the fits lose no digits to a survey's offsets.
struct TPairScaling {
  MtxLib::TPlaneScaling first, second;
};

TPairScaling ScalingOf(std::span<const GfxRotoTransPoint> points) {
  const auto count = static_cast<uint32_t>(points.size());
  return {MtxLib::PlaneScalingOf(count, [&](uint32_t i) { return points[i].first; }),
          MtxLib::PlaneScalingOf(count, [&](uint32_t i) { return points[i].second; })};
}

// Points whose spread passes the doubles' range give no map to fit.
bool Finite(const TPairScaling& s) { return s.first.Finite() && s.second.Finite(); }

// The least-squares solution of the first side (and of the second, when `y` is given), on a layout
// that fixes it.
bool SolveFixed(const MtxLib::TGivensLeastSquares& system, uint32_t unknowns, double* x, double* y = nullptr) {
  if (!(system.Condition(unknowns) <= kMaxCondition)) return false;
  return system.Solve(0, x) && (y == nullptr || system.Solve(1, y));
}

// The bilinear map to = to.centre + to.scale * (q0 + q1 u + q2 v + q3 u v) of the centred and scaled
// (u, v) of `from`, as the coefficients of 1, x, y, x y of the raw coordinates.
void ExpandBilinear(const double (&q)[4], const MtxLib::TPlaneScaling& from, double centre, double scale,
                    double* raw) {
  const double terms[6] = {q[0], q[1], q[2], 0.0, q[3], 0.0};  // the quadratic terms 1, x, y, xx, xy, yy
  double expanded[6] = {centre};
  MtxLib::ExpandCentredPolynomial(terms, 2, from, scale, expanded);
  raw[0] = expanded[0], raw[1] = expanded[1], raw[2] = expanded[2], raw[3] = expanded[4];
}

} // namespace

void* IGfxRotoTransImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IGfxRotoTrans*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

// -- Options and points ----------------------------------------------------------------

int32_t IGfxRotoTransImp::GetOption(uint32_t option, int32_t* value) {
  if (option != 0 || value == nullptr) return kInvalidArg;
  *value = mode_;
  return kOk;
}

int32_t IGfxRotoTransImp::SetOption(uint32_t option, int32_t value) {
  if (option != 0) return kInvalidArg;
  if (value != mode_) {
    Clear();
    mode_ = value;
  }
  return kOk;
}

int32_t IGfxRotoTransImp::Clear() {
  ClearPoints();
  std::fill(std::begin(c_), std::end(c_), 0.0);
  std::fill(std::begin(e_), std::end(e_), 0.0);
  restoredPointCount_ = 0;
  return kOk;
}

int32_t IGfxRotoTransImp::AddRefPoint(const GfxRotoTransPoint* point, uint32_t* id) {
  const int32_t answer = TRefPointSlots::AddRefPoint(point, id);
  if (answer == kOk && mode_ == 2) {
    GfxRotoTransPoint& added = Points().back();
    added.distance = std::abs(added.distance);
  }
  return answer;
}

template <class Move>
void IGfxRotoTransImp::MovePoints(const T_POINT2D* a, const T_POINT2D* b, Move&& move) {
  if (mode_ < 0 || mode_ > 3) return;
  const bool segments = mode_ == 2;
  for (GfxRotoTransPoint& p : Points()) {
    if (a != nullptr) move(p.first, *a);
    if (segments && a != nullptr) move(p.second, *a);
    if (!segments && b != nullptr) move(p.second, *b);
  }
}

int32_t IGfxRotoTransImp::ShiftRefPoints(const T_POINT2D* shift1, const T_POINT2D* shift2) {
  if (shift1 == nullptr && shift2 == nullptr) return kInvalidArg;
  MovePoints(shift1, shift2, [](T_POINT2D& p, const T_POINT2D& shift) {
    p.x += shift.x;
    p.y += shift.y;
  });
  if (!Points().empty()) SetModified(1);
  return kOk;
}

int32_t IGfxRotoTransImp::RotateRefPoints(const T_POINT2D* centre1, const T_POINT2D* centre2, double angle) {
  if (centre1 == nullptr && centre2 == nullptr) return kInvalidArg;
  const double c = std::cos(angle), s = std::sin(angle);
  MovePoints(centre1, centre2, [c, s](T_POINT2D& p, const T_POINT2D& centre) {
    const double dx = p.x - centre.x, dy = p.y - centre.y;
    p = {dx * c - dy * s + centre.x, dx * s + dy * c + centre.y};
  });
  if (!Points().empty()) SetModified(1);
  return kOk;
}

// -- Fit -------------------------------------------------------------------------------

int32_t IGfxRotoTransImp::Compute() {
  int32_t answer = kFailed;
  switch (mode_) {
  case 0: answer = Compute_Monoscale(); break;
  case 1: answer = Compute_Dualscale(); break;
  case 2: answer = Compute_ScalesByDist(); break;
  case 3: answer = Compute_Bilinear(); break;
  default: return kFailed;
  }
  return answer == kOk ? ComputeSQMs() : answer;
}

int32_t IGfxRotoTransImp::FitSolved(bool solved) {
  valid_ = solved;
  SetModified(1);
  return solved ? kOk : kFailed;
}

// x2 = a dx - b dy + tx, y2 = b dx + a dy + ty about the centroid of the first points, fitted on both
// planes centred and scaled.
int32_t IGfxRotoTransImp::Compute_Monoscale() {
  const auto points = Points();
  if (points.size() < 2) return kFailed;
  const TPairScaling s = ScalingOf(points);
  if (!Finite(s)) return FitSolved(false);
  MtxLib::TGivensLeastSquares system(4);  // unknowns a, b, tx, ty of the scaled planes
  for (const GfxRotoTransPoint& p : points) {
    const double dx = s.first.X(p.first.x), dy = s.first.Y(p.first.y);
    const double alongX[4] = {dx, -dy, 1.0, 0.0}, alongY[4] = {dy, dx, 0.0, 1.0};
    system.AddRow(alongX, {s.second.X(p.second.x), 0.0});
    system.AddRow(alongY, {s.second.Y(p.second.y), 0.0});
  }
  double q[4];
  if (!SolveFixed(system, 4, q)) return FitSolved(false);
  const double k = s.second.scale / s.first.scale;
  const double coeffs[6] = {s.first.cx, s.first.cy, q[1] * k, q[0] * k, s.second.cx + s.second.scale * q[2],
                            s.second.cy + s.second.scale * q[3]};
  std::copy(std::begin(coeffs), std::end(coeffs), c_);
  return FitSolved(true);
}

// x2 = c2 dx + c3 dy + c6, y2 = c5 dx + c4 dy + c7 about the centroid of the first points, fitted on
// both planes centred and scaled.
int32_t IGfxRotoTransImp::Compute_Dualscale() {
  const auto points = Points();
  if (points.size() < 2) return kFailed;
  const TPairScaling s = ScalingOf(points);
  if (!Finite(s)) return FitSolved(false);
  MtxLib::TGivensLeastSquares system(3);  // x2 and y2 of the scaled planes from dx, dy, 1
  for (const GfxRotoTransPoint& p : points) {
    const double terms[3] = {s.first.X(p.first.x), s.first.Y(p.first.y), 1.0};
    system.AddRow(terms, {s.second.X(p.second.x), s.second.Y(p.second.y)});
  }
  double x[3], y[3];
  if (!SolveFixed(system, 3, x, y)) return FitSolved(false);
  const double k = s.second.scale / s.first.scale;
  const double coeffs[8] = {s.first.cx, s.first.cy, x[0] * k, x[1] * k, y[1] * k, y[0] * k,
                            s.second.cx + s.second.scale * x[2], s.second.cy + s.second.scale * y[2]};
  std::copy(std::begin(coeffs), std::end(coeffs), c_);
  // A map without inverse is no transform.
  return FitSolved(c_[3] * c_[5] - c_[2] * c_[4] != 0.0);
}

// Each point is a segment of the first system with its known length D in the second; the scale of
// each axis is fitted to the segments' components.
int32_t IGfxRotoTransImp::Compute_ScalesByDist() {
  const auto points = Points();
  if (points.empty()) return kFailed;
  TNormalEquations<2> equations;
  for (const GfxRotoTransPoint& p : points) {
    double ax = std::abs(p.second.x - p.first.x), ay = std::abs(p.second.y - p.first.y);
    // A component that is rounding noise beside the segment (its ends computed through a map) is
    // no extent along that axis: it counts as an exact 0, not as a measure to divide by.
    const double noise = 1e-9 * std::max(ax, ay);
    if (ax <= noise) ax = 1e-8;
    if (ay <= noise) ay = 1e-8;
    const double length = std::sqrt(ax * ax + ay * ay);
    const bool byAngle = (p.flags & kGfxRotoTransUseAngle) != 0;
    const double tx = byAngle ? std::abs(std::cos(p.angle)) * p.distance : p.distance * ax / length;
    const double ty = byAngle ? std::abs(std::sin(p.angle)) * p.distance : p.distance * ay / length;
    equations.AddRow({ax, 0.0}, tx);
    equations.AddRow({0.0, ay}, ty);
  }
  std::array<double, 2> s{};
  if (!equations.Solve(s)) return FitSolved(false);
  c_[0] = s[0];
  c_[1] = s[1];
  return FitSolved(true);
}

// Fitted on both planes centred and scaled, then expanded into the raw terms the coefficients hold:
// the forward map's input is pixels, where the raw terms lose nothing; the inverse map's raw terms at a
// survey's offsets can lose digits, so they are only kept for the files that hold them: the inverse is
// the forward map's own, in closed form (Inverse).
int32_t IGfxRotoTransImp::Compute_Bilinear() {
  const auto points = Points();
  if (points.size() < 4) return kFailed;
  const TPairScaling s = ScalingOf(points);
  if (!Finite(s)) return FitSolved(false);
  for (const bool forward : {true, false}) {
    const MtxLib::TPlaneScaling& from = forward ? s.first : s.second;
    const MtxLib::TPlaneScaling& to = forward ? s.second : s.first;
    MtxLib::TGivensLeastSquares system(4);
    for (const GfxRotoTransPoint& p : points) {
      const T_POINT2D& in = forward ? p.first : p.second;
      const T_POINT2D& target = forward ? p.second : p.first;
      const double u = from.X(in.x), v = from.Y(in.y);
      const double terms[4] = {1.0, u, v, u * v};
      system.AddRow(terms, {to.X(target.x), to.Y(target.y)});
    }
    double x[4], y[4];
    if (!SolveFixed(system, 4, x, y)) return FitSolved(false);
    double* c = c_ + (forward ? 0 : 8);
    ExpandBilinear(x, from, to.cx, to.scale, c);
    ExpandBilinear(y, from, to.cy, to.scale, c + 4);
  }
  return FitSolved(true);
}

int32_t IGfxRotoTransImp::ComputeSQMs() {
  std::fill(std::begin(e_), std::end(e_), 0.0);
  const auto points = Points();
  if (!valid_ || points.empty()) return kFailed;
  for (const GfxRotoTransPoint& p : points) {
    T_POINT2D a{}, b{};
    if (mode_ == 2) {
      ApplyRotoTrans(&p.first, &a);
      ApplyRotoTrans(&p.second, &b);
      const double d = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y)) - p.distance;
      e_[0] += d * d;
      continue;
    }
    ApplyRotoTrans(&p.first, &a);
    ApplyRotoTransInv(&p.second, &b);
    const double residuals[4] = {p.second.x - a.x, p.second.y - a.y, p.first.x - b.x, p.first.y - b.y};
    for (int k = 0; k < 4; ++k) e_[k] += residuals[k] * residuals[k];
  }
  for (double& e : e_) e = std::sqrt(e) / static_cast<double>(points.size());
  return kOk;
}

int32_t IGfxRotoTransImp::GetRTErrors(T_POINT2D* direct, T_POINT2D* inverse) {
  if (direct == nullptr && inverse == nullptr) return kInvalidArg;
  const double* e = e_;
  const double zeros[4] = {};
  if (!valid_) e = zeros;
  if (direct != nullptr) *direct = {e[0], e[1]};
  if (inverse != nullptr) *inverse = {e[2], e[3]};
  return valid_ ? kOk : kFailed;
}

int32_t IGfxRotoTransImp::GetRotAngle(double* angle, uint32_t which) {
  if (angle == nullptr) return kInvalidArg;
  if (!valid_ || which > 1 || mode_ == 3) {
    *angle = 0.0;
    return kFailed;
  }
  switch (mode_) {
  case 0: {
    const double a = AngleOf(c_[2], c_[3]);
    *angle = which == 0 ? a : Toolra::aeClampTo2PI(a + kHalfPi);
    return kOk;
  }
  case 1: *angle = which == 0 ? AngleOf(-c_[3], c_[2]) : AngleOf(c_[4], c_[5]); return kOk;
  case 2: *angle = which == 0 ? 0.0 : kHalfPi; return kOk;
  default: return kFailed;
  }
}

int32_t IGfxRotoTransImp::GetRotAngleAsAzimuth(double* angle, uint32_t which) {
  if (const int32_t answer = GetRotAngle(angle, 0); answer != kOk) return answer;
  double azimuth = Toolra::aeAngle2Azimuth(*angle);
  int32_t answer = kOk;
  if (which == 1) {
    azimuth = Toolra::aeClampTo2PI(azimuth - kHalfPi);
  } else if (which > 1) {
    azimuth = 0.0;
    answer = kInvalidArg;
  }
  if (std::abs(azimuth - 2 * std::numbers::pi) < 1e-6) azimuth = 0.0;
  *angle = azimuth;
  return answer;
}

int32_t IGfxRotoTransImp::CheckRotoTransValid() { return valid_ ? kOk : kNo; }

// -- Application -----------------------------------------------------------------------

bool IGfxRotoTransImp::Forward(const T_POINT2D& p, T_POINT2D& out) const {
  switch (mode_) {
  case 0: out = GfxSimilarityForward(c_, p); return true;
  case 1: out = GfxAffineForward(c_, p); return true;
  case 2: out = GfxAxisScalesForward(c_, p); return true;
  case 3: out = GfxBilinearForward(c_, p); return true;
  default: return false;
  }
}

bool IGfxRotoTransImp::Inverse(const T_POINT2D& p, T_POINT2D& out) const {
  switch (mode_) {
  case 0: return GfxSimilarityInverse(c_, p, out);
  case 1: return GfxAffineInverse(c_, p, out);
  case 2: return GfxAxisScalesInverse(c_, p, out);
  case 3: return GfxBilinearInverse(c_, p, out);
  default: return false;
  }
}

bool IGfxRotoTransImp::PointMap(TGfxPointMap& map) const {
  if (!valid_ || CoefficientCount(mode_) == 0) return false;
  map.model = mode_;
  std::copy_n(c_, std::size(map.c), map.c);
  return true;
}

int32_t IGfxRotoTransImp::ApplyRotoTrans(const T_POINT2D* in, T_POINT2D* out) {
  return ApplyChecked(in, out, [this](const T_POINT2D& p, T_POINT2D& image) { return Forward(p, image); });
}

int32_t IGfxRotoTransImp::ApplyRotoTransInv(const T_POINT2D* in, T_POINT2D* out) {
  return ApplyChecked(in, out, [this](const T_POINT2D& p, T_POINT2D& image) { return Inverse(p, image); });
}

int32_t IGfxRotoTransImp::ApplyRotoTransMulti(const T_POINT2D* in, T_POINT2D* out, uint32_t n) {
  return ApplyEach(&IGfxRotoTrans::ApplyRotoTrans, in, out, n);
}

int32_t IGfxRotoTransImp::ApplyRotoTransInvMulti(const T_POINT2D* in, T_POINT2D* out, uint32_t n) {
  return ApplyEach(&IGfxRotoTrans::ApplyRotoTransInv, in, out, n);
}

// -- Saved coefficients ----------------------------------------------------------------

int32_t IGfxRotoTransImp::GetStreamableCoeffs(GfxRotoTransStreamableCoeffs* rec) {
  if (rec == nullptr || rec->size < sizeof *rec) return kInvalidArg;
  Fundal::DSStructInit(rec);
  const uint32_t count = CoefficientCount(mode_);
  if (!valid_ || count == 0) return kFailed;
  rec->version = 0;
  rec->pointCount = Points().empty() ? restoredPointCount_ : static_cast<uint32_t>(Points().size());
  rec->mode = mode_;
  std::copy(std::begin(e_), std::end(e_), rec->errors);
  std::copy_n(c_, count, rec->coeffs);
  return kOk;
}

int32_t IGfxRotoTransImp::InitFromStreamableCoeffs(const GfxRotoTransStreamableCoeffs* rec) {
  if (rec == nullptr || rec->size < sizeof *rec || rec->version != 0) return kInvalidArg;
  const uint32_t count = CoefficientCount(rec->mode);
  if (count == 0) return kFailed;
  Clear();
  mode_ = rec->mode;
  std::copy(std::begin(rec->errors), std::end(rec->errors), e_);
  std::copy_n(rec->coeffs, count, c_);
  restoredPointCount_ = rec->pointCount;
  valid_ = true;
  return kOk;
}

// -- Scales and rotations --------------------------------------------------------------

int32_t IGfxRotoTransImp::RemoveRotations() {
  if (!valid_ || mode_ == 3) return kFailed;
  if (mode_ == 0) {
    c_[3] = std::sqrt(c_[3] * c_[3] + c_[2] * c_[2]);
    c_[2] = 0.0;
  } else if (mode_ == 1) {
    c_[2] = std::sqrt(c_[2] * c_[2] + c_[3] * c_[3]);
    c_[3] = 0.0;
    c_[4] = std::sqrt(c_[5] * c_[5] + c_[4] * c_[4]);
    c_[5] = 0.0;
  }
  SetModified(1);
  return kOk;
}

int32_t IGfxRotoTransImp::RemoveScalings() { return kOk; }

bool IGfxRotoTransImp::ScalingFactors(double& sx, double& sy) const {
  switch (mode_) {
  case 0: sx = sy = std::sqrt(c_[3] * c_[3] + c_[2] * c_[2]); return true;
  case 1:
    sx = std::sqrt(c_[2] * c_[2] + c_[3] * c_[3]);
    sy = std::sqrt(c_[5] * c_[5] + c_[4] * c_[4]);
    return true;
  case 2:
    sx = c_[0];
    sy = c_[1];
    return true;
  default: return false;
  }
}

int32_t IGfxRotoTransImp::GetScalingFactors(double* sx, double* sy) {
  if (sx == nullptr && sy == nullptr) return kInvalidArg;
  double x = 0.0, y = 0.0;
  if (!valid_ || !ScalingFactors(x, y)) return kFailed;
  if (sx != nullptr) *sx = x;
  if (sy != nullptr) *sy = y;
  return kOk;
}

int32_t IGfxRotoTransImp::ScalingRatio(double* ratio, bool xOverY) {
  if (ratio == nullptr) return kInvalidArg;
  double sx = 0.0, sy = 0.0;
  if (const int32_t answer = GetScalingFactors(&sx, &sy); answer != kOk) {
    *ratio = 1.0;
    return answer;
  }
  *ratio = xOverY ? sx / sy : sy / sx;
  return kOk;
}

int32_t IGfxRotoTransImp::GetXYScalingRatio(double* ratio) { return ScalingRatio(ratio, true); }

int32_t IGfxRotoTransImp::GetYXScalingRatio(double* ratio) { return ScalingRatio(ratio, false); }

} // namespace Pictal
