#include "dialogs/KnownLengths.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <numbers>
#include <utility>
#include <vector>

#include "Fundal/ResultCodes.h"
#include "VantorLib/VantorCadentiGroups.h"

namespace Vantor {

namespace {

using VantorLib::TCadentiGroup;
using VantorLib::TVantorMathCadente;
using VantorLib::TVantorMathCameraCalibration;
using VantorLib::TVantorMathRectifCalcParms;
using TVec3 = std::array<double, 3>;

constexpr double kAngleTolerance = 0.0001;
// A click lands on a whole pixel: its rounding alone spreads each coordinate by 1 / sqrt(12) pixel.
constexpr double kClickRoundingPixels = 0.28867513459481287;
// The level of the noise's upper bound.
constexpr double kNoiseConfidence = 0.95;
// Two right lengths stay within this many standard deviations of each other but for 2.7 in a thousand.
constexpr double kStandardDeviations = 3;
// The step of the numerical slopes, pixels: the closed form is smooth over many pixels, and the
// vanishing points' fits settle far below what a hundredth of a pixel moves them.
constexpr double kSlopeStepPixels = 0.01;

TVec3 Cross(const TVec3& a, const TVec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The length of segment `s` along its target direction on the rectified plane of `camera`.
double OnPlane(const TVantorMathCadente& s, const TVantorMathCameraCalibration& camera) {
  Fundal::T_POINT2D a{}, b{};
  VantorLib::VantorPhoto2Rectified(&s.p1, &a, &camera);
  VantorLib::VantorPhoto2Rectified(&s.p2, &b, &camera);
  // Targets run from the plane's y axis towards its x axis.
  return std::abs(std::sin(s.targetAngle) * (b.x - a.x) + std::cos(s.targetAngle) * (b.y - a.y));
}

// The plane as the lines show it without a camera: each direction's vanishing point fitted to its
// lines' end points and the plane's vanishing line (its horizon) through the two axes' points. Mapping
// a photo point p to p / (horizon . p) rectifies the plane up to an affinity, which keeps the ratio of
// parallel lengths; each direction's vanishing point then gives its direction there.
class TClosedFormPlane {
public:
  TClosedFormPlane(const TVantorMathRectifCalcParms& calc, double sameLine) {
    for (const TCadentiGroup& group : VantorLib::GroupsOf(calc))
      points_.emplace_back(group.key, VantorLib::FitVanishingPoint(group, sameLine).point);
    const TVec3 *vertical = PointOf(0), *horizontal = PointOf(std::numbers::pi / 2);
    if (vertical == nullptr || horizontal == nullptr) return; // no perspective to undo
    const TVec3 horizon = Cross(*vertical, *horizontal);
    if (const double norm = std::hypot(horizon[0], horizon[1], horizon[2]); norm > 0)
      horizon_ = {horizon[0] / norm, horizon[1] / norm, horizon[2] / norm};
  }

  // The logarithm of the length of `s` along its direction on the plane rectified up to an affinity.
  double LogLength(const TVantorMathCadente& s) const {
    const Fundal::T_POINT2D a = Rectified(s.p1), b = Rectified(s.p2);
    const double dx = b.x - a.x, dy = b.y - a.y;
    const TVec3* point = PointOf(s.targetAngle);
    const double along = point != nullptr ? std::hypot((*point)[0], (*point)[1]) : 0.0;
    const double length = along > 0 ? std::abs(((*point)[0] * dx + (*point)[1] * dy) / along) : std::hypot(dx, dy);
    return std::log(length);
  }

private:
  // The fitted vanishing point of the direction of target `angle`; null where its lines are fewer than two.
  const TVec3* PointOf(double angle) const {
    const double key = VantorLib::DirectionKey(angle);
    for (const auto& [groupKey, point] : points_)
      if (VantorLib::SameDirection(groupKey, key) && point != TVec3{0.0, 0.0, 0.0}) return &point;
    return nullptr;
  }

  Fundal::T_POINT2D Rectified(const Fundal::T_POINT2D& p) const {
    const double w = horizon_[0] * p.x + horizon_[1] * p.y + horizon_[2];
    return {p.x / w, p.y / w};
  }

  std::vector<std::pair<double, TVec3>> points_;
  TVec3 horizon_{0.0, 0.0, 1.0};
};

// The closed-form logarithms of the lengths of `given` over the lines of `calc`.
std::vector<double> ClosedFormLogs(const TVantorMathRectifCalcParms& calc, std::span<const TLengthOnLine> given,
                                   double sameLine) {
  const TClosedFormPlane plane(calc, sameLine);
  std::vector<double> logs;
  for (const TLengthOnLine& length : given) logs.push_back(plane.LogLength(*calc.cadenti[length.record]));
  return logs;
}

// Fills the slopes of `lengths` (one for each of `given`): every end point coordinate of the lines
// moved a step both ways, on a copy of the lines.
void FillSlopes(const TVantorMathRectifCalcParms& calc, std::span<const TLengthOnLine> given, double pixelSize,
                std::vector<TLineLength>& lengths) {
  std::vector<TVantorMathCadente> lines(calc.cadentiCount);
  std::vector<TVantorMathCadente*> pointers(calc.cadentiCount);
  for (uint32_t k = 0; k < calc.cadentiCount; ++k) lines[k] = *calc.cadenti[k], pointers[k] = &lines[k];
  TVantorMathRectifCalcParms moved = calc;
  moved.cadenti = pointers.data();
  const double sameLine = VantorLib::kSameLinePixels * pixelSize, step = kSlopeStepPixels * pixelSize;
  for (TVantorMathCadente& line : lines)
    for (Fundal::T_POINT2D* end : {&line.p1, &line.p2})
      for (double* coordinate : {&end->x, &end->y}) {
        const double kept = *coordinate;
        *coordinate = kept + step;
        const std::vector<double> up = ClosedFormLogs(moved, given, sameLine);
        *coordinate = kept - step;
        const std::vector<double> down = ClosedFormLogs(moved, given, sameLine);
        *coordinate = kept;
        for (std::size_t i = 0; i < lengths.size(); ++i)
          lengths[i].slopes.push_back((up[i] - down[i]) / (2 * kSlopeStepPixels));
      }
}

} // namespace

std::vector<TLineLength> MeasureLengths(const TVantorMathRectifCalcParms& calc, std::span<const TLengthOnLine> given,
                                        double pixelSize) {
  std::vector<TLengthOnLine> kept;
  std::vector<TLineLength> lengths;
  for (const TLengthOnLine& length : given) {
    if (length.record >= calc.cadentiCount) continue;
    const TVantorMathCadente& line = *calc.cadenti[length.record];
    kept.push_back(length);
    lengths.push_back({length.code, line.targetAngle, length.metres, OnPlane(line, calc.result), length.pixels, {}});
  }
  if (pixelSize > 0) FillSlopes(calc, kept, pixelSize, lengths);
  return lengths;
}

double LengthsNoisePixels(const TVantorMathRectifCalcParms& calc, double pixelSize) {
  const double bound = VantorLib::kMaxLineDeviationPixels;
  if (!(pixelSize > 0)) return bound;
  const VantorLib::TLinesScatter scatter = VantorLib::LinesScatter(calc, pixelSize);
  if (!(scatter.freedom > 0)) return bound;
  return std::clamp(scatter.NoiseBound(kNoiseConfidence) / pixelSize, kClickRoundingPixels, bound);
}

TLengthComparison CompareLengths(const TLineLength& first, const TLineLength& second, double noisePixels) {
  const auto measuring = [](const TLineLength& l) { return std::pow(kLengthMeasuringMetres / l.metres, 2); };
  // A coordinate one length has no slope for moves that one not at all.
  double throughSlopes = 0;
  for (std::size_t k = 0; k < std::max(first.slopes.size(), second.slopes.size()); ++k) {
    const double slope = (k < second.slopes.size() ? second.slopes[k] : 0.0) - (k < first.slopes.size() ? first.slopes[k] : 0.0);
    throughSlopes += slope * slope;
  }
  const double variance = noisePixels * noisePixels * throughSlopes + measuring(first) + measuring(second);
  const double implied = first.metres / first.onPlane * second.onPlane;
  return {implied, std::expm1(std::abs(std::log(second.metres / implied))),
          std::expm1(kStandardDeviations * std::sqrt(variance))};
}

std::optional<TLengthDisagreement> DisagreeingLengths(std::span<const TLineLength> lengths, double noisePixels) {
  const auto measured = [](const TLineLength& l) { return l.onPlane > 0 && l.pixels > 0; };
  for (std::size_t i = 0; i < lengths.size(); ++i)
    for (std::size_t j = i + 1; j < lengths.size(); ++j) {
      // A direction has no sense: lines at -90 and +90 degrees are one direction.
      const double apart = std::remainder(lengths[i].angle - lengths[j].angle, std::numbers::pi);
      if (std::abs(apart) >= kAngleTolerance || !measured(lengths[i]) || !measured(lengths[j]))
        continue;
      const TLengthComparison comparison = CompareLengths(lengths[i], lengths[j], noisePixels);
      if (comparison.offBy > comparison.allowed) return TLengthDisagreement{comparison, i, j};
    }
  return std::nullopt;
}

int32_t CheckLengths(const TVantorMathRectifCalcParms& calc, std::span<const TLengthOnLine> given, double pixelSize,
                     TLengthsCheck& out) {
  try {
    out.lengths = MeasureLengths(calc, given, pixelSize);
    out.noisePixels = LengthsNoisePixels(calc, pixelSize);
    out.disagreement = DisagreeingLengths(out.lengths, out.noisePixels);
    return Fundal::kOk;
  } catch (const std::bad_alloc&) {
    out = {};
    return Fundal::kOutOfMemory;
  }
}

} // namespace Vantor
