// Synthetic views of a plane for the orientation search, shared by its tests, its benchmark and its
// sweep program: the segments a user draws along the plane's two axes across a part of the frame (with
// a short line, copies or known lengths besides), or the control points of a known plane, all exact,
// made with the camera formulas written out here (homogeneous vanishing points); the project's default
// search parameters; and how far out of shape an answer's camera puts the plane, with or without the
// axes scaled by known lengths as a run scales them.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "Fundal/FundalTypes.h"
#include "Fundal/TOwnedPtr.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "VantorLib/VantorMath.h"
#include "VantorLib/VantorProjectRecords.h"

namespace VantorLib::Testing {

// The search parameters of a new project over `segments`, with a result record of size sizeof.
inline TVantorMathRectifCalcParms DefaultSearchParms(std::vector<TVantorMathCadente*>& segments) {
  const VantorRctfISearchParms& d = DefaultRctfISearchParms();
  TVantorMathRectifCalcParms p{};
  p.cbSize = sizeof(p);
  p.cycles = d.cycles, p.focalMin = d.focalMin, p.focalMax = d.focalMax, p.reserved = d.reserved;
  p.focalStep = d.focalStep, p.focalTol = d.focalTol, p.angleTol = d.angleTol, p.angleStep = d.angleStep;
  p.omegaRange = d.omegaRange, p.fiRange = d.fiRange, p.kappaRange = d.kappaRange;
  p.windowFactor = d.windowFactor, p.stepDivisor = d.stepDivisor;
  p.cadentiCount = static_cast<uint32_t>(segments.size());
  p.cadenti = segments.data();
  p.result.cbSize = sizeof(p.result);
  return p;
}

inline std::vector<TVantorMathCadente*> Pointers(std::vector<TVantorMathCadente>& segments) {
  std::vector<TVantorMathCadente*> pointers;
  for (TVantorMathCadente& s : segments) pointers.push_back(&s);
  return pointers;
}

// The search over `segments` with the project's default parameters; a pixel size of 0 judges relative
// to the extent. `out` keeps no pointer to the segments.
inline int32_t DefaultSearch(std::vector<TVantorMathCadente>& segments, double pixelSize, TVantorMathRectifCalcParms& out) {
  std::vector<TVantorMathCadente*> pointers = Pointers(segments);
  out = DefaultSearchParms(pointers);
  const int32_t code = VantorCalcOmFiKaFromCadentiOld(&out, pixelSize);
  out.cadenti = nullptr;
  return code;
}

// A camera record from its angles (radians), with the matrix filled.
inline TVantorMathCameraCalibration MakeCamera(double focal, double omega, double fi, double kappa) {
  TVantorMathCameraCalibration cc{};
  cc.cbSize = sizeof(cc);
  cc.focalDist = focal, cc.omega = omega, cc.fi = fi, cc.kappa = kappa;
  VantorCalcCameraMtx(&cc);
  return cc;
}

// A photograph of the plane: the camera (metres, radians) and the frame in pixels, with the principal
// point at its centre; a pixel is `pixel` metres, or the frame 30 mm wide whatever its pixel count
// when `pixel` is 0. The segments and control points span a part `span` of the frame's sides, centred
// at (shiftX, shiftY) halves of the frame's sides from its centre (0, 0: the middle of the frame;
// 1 - span: against its sides).
struct TPlaneView {
  double focal, omega, fi, kappa;
  uint32_t width, height;
  double pixel = 0;
  double span = 0.85;
  double shiftX = 0, shiftY = 0;

  double PixelSize() const { return pixel > 0 ? pixel : 0.030 / width; }
  TVantorMathCameraCalibration Camera() const { return MakeCamera(focal, omega, fi, kappa); }
  // Half the sides of the part of the frame the segments span, in metres, and its centre.
  double HalfWidth() const { return span / 2 * width * PixelSize(); }
  double HalfHeight() const { return span / 2 * height * PixelSize(); }
  Fundal::T_POINT2D Middle() const {
    return {shiftX * width * PixelSize() / 2, shiftY * height * PixelSize() / 2};
  }
  // The spanned part against the corner of the frame the signs of `x` and `y` point to.
  void ShiftToCorner(double x, double y) {
    shiftX = std::copysign(1 - span, x), shiftY = std::copysign(1 - span, y);
  }
};

// Calls visit(view, alongY, alongX) for every view of the search's sweep, in this order: f 18, 35 and
// 105 mm; frames of 3000 x 2000 and 640 x 480 pixels; 2 + 2 and 6 + 9 segments; kappa 2 and -10
// degrees; omega, then phi, in {0, +-3, +-5, +-8, +-10, +-20, +-30} degrees (4056 views).
template <class Visit>
void ForEachSweepView(Visit&& visit) {
  constexpr double kDegree = std::numbers::pi / 180;
  constexpr double kTilts[] = {0, 3, -3, 5, -5, 8, -8, 10, -10, 20, -20, 30, -30};
  constexpr uint32_t kFrames[2][2] = {{3000, 2000}, {640, 480}};
  constexpr int kSegments[2][2] = {{2, 2}, {6, 9}};
  for (const double focal : {0.018, 0.035, 0.105})
    for (const auto& frame : kFrames)
      for (const auto& segments : kSegments)
        for (const double kappa : {2.0, -10.0})
          for (const double omega : kTilts)
            for (const double fi : kTilts)
              visit(TPlaneView{focal, omega * kDegree, fi * kDegree, kappa * kDegree, frame[0], frame[1]}, segments[0],
                    segments[1]);
}

// A camera photograph of `width` x `height` pixels at `dpi`, its lens given as a 35-mm equivalent
// (the frame's width standing for 36 mm), angles in degrees.
inline TPlaneView CameraView(double equivalentMm, double dpi, uint32_t width, uint32_t height, double omegaDeg,
                             double fiDeg, double kappaDeg) {
  constexpr double kDegree = std::numbers::pi / 180;
  const double pixel = 0.0254 / dpi;
  return {equivalentMm / 36 * width * pixel, omegaDeg * kDegree, fiDeg * kDegree, kappaDeg * kDegree, width, height, pixel};
}

// Calls visit(view) for every camera photograph of the focal window's sweep, in this order: 72 and
// 2540 dpi; 35-mm equivalents of 15, 24, 35, 50, 85, 135, 200 and 300 mm; 640 x 480, 3000 x 2000 and
// 8000 x 6000 pixels; (omega, phi) of (35, -25), (-10, 20), (20, 40), (-40, -15), (15, 15) degrees,
// kappa 5 degrees (240 views). At 72 dpi a pixel is 0.35 mm, and the longer lenses on the larger
// frames have focal distances beyond the project's default window (1.5 m).
template <class Visit>
void ForEachCameraView(Visit&& visit) {
  constexpr double kTilts[5][2] = {{35, -25}, {-10, 20}, {20, 40}, {-40, -15}, {15, 15}};
  constexpr uint32_t kFrames[3][2] = {{640, 480}, {3000, 2000}, {8000, 6000}};
  for (const double dpi : {72.0, 2540.0})
    for (const double equivalent : {15.0, 24.0, 35.0, 50.0, 85.0, 135.0, 200.0, 300.0})
      for (const auto& frame : kFrames)
        for (const auto& tilt : kTilts) visit(CameraView(equivalent, dpi, frame[0], frame[1], tilt[0], tilt[1], 5));
}

// Calls visit(view) for every long-lens photograph at 72 dpi of the new focal window's sweep (1 mm to
// 30 m), in this order: 35-mm equivalents of 400, 600, 800 and 1200 mm; 3000 x 2000, 6000 x 4000 and
// 8000 x 6000 pixels; the tilts of ForEachCameraView (60 views). Their focal distances run from 11 m
// to 94 m, most beyond the window (600 mm on 6000 x 4000 pixels is 35 m).
template <class Visit>
void ForEachLongLensView(Visit&& visit) {
  constexpr double kTilts[5][2] = {{35, -25}, {-10, 20}, {20, 40}, {-40, -15}, {15, 15}};
  constexpr uint32_t kFrames[3][2] = {{3000, 2000}, {6000, 4000}, {8000, 6000}};
  for (const double equivalent : {400.0, 600.0, 800.0, 1200.0})
    for (const auto& frame : kFrames)
      for (const auto& tilt : kTilts) visit(CameraView(equivalent, 72, frame[0], frame[1], tilt[0], tilt[1], 5));
}

// Calls visit(view, random) for `count` seeded random views: omega and phi uniform in +-45 degrees,
// kappa anywhere, 35-mm equivalents of 15 to 300 mm (uniform in their logarithm) on frames of
// 640 x 480, 1024 x 768, 3000 x 2000, 4000 x 3000 or 8000 x 6000 pixels 36 mm wide; `random` goes on
// to make the view's noise.
template <class Visit>
void ForEachRandomView(int count, uint32_t seed, Visit&& visit) {
  constexpr double kDegree = std::numbers::pi / 180;
  constexpr uint32_t kFrames[5][2] = {{640, 480}, {1024, 768}, {3000, 2000}, {4000, 3000}, {8000, 6000}};
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> tilt(-45, 45), turn(-180, 180), logEquivalent(std::log(15.0), std::log(300.0));
  for (int i = 0; i < count; ++i) {
    const auto& frame = kFrames[random() % 5];
    const double equivalent = std::exp(logEquivalent(random));
    const double omega = tilt(random), fi = tilt(random), kappa = turn(random);
    visit(TPlaneView{equivalent * 0.001, omega * kDegree, fi * kDegree, kappa * kDegree, frame[0], frame[1], 0.036 / frame[0]},
          random);
  }
}

// The families of views the focal distance's judgement is swept over: the camera held level (omega 0),
// nearly level (omega within +-2 degrees), both tilts under 3 degrees, and general views (|omega| 5 to
// 35, |phi| 5 to 40 degrees).
enum class TViewFamily { kLevel, kNearLevel, kBothSmall, kGeneral };
inline constexpr TViewFamily kViewFamilies[] = {TViewFamily::kLevel, TViewFamily::kNearLevel, TViewFamily::kBothSmall,
                                                TViewFamily::kGeneral};
inline const char* FamilyName(TViewFamily f) {
  constexpr const char* kNames[] = {"level", "near level", "both < 3 deg", "general"};
  return kNames[static_cast<int>(f)];
}

// What a trial's lines are besides the ones spread across the frame: nothing more; a short line of 20
// to 50 pixels in each direction; every line given twice (a near copy, a quarter pixel off, as a line
// drawn again on the same clicks); a storey's height on a vertical line and a window's width on a
// horizontal one, with their lengths (what a surveyor measures); the lengths of the longest vertical
// and horizontal lines (the whole facade).
enum class TLinesVariant { kPlain, kShortLine, kGivenTwice, kStoreyAndWindow, kWholeFacade };
inline constexpr TLinesVariant kLinesVariants[] = {TLinesVariant::kPlain, TLinesVariant::kShortLine,
                                                   TLinesVariant::kGivenTwice, TLinesVariant::kStoreyAndWindow,
                                                   TLinesVariant::kWholeFacade};
inline const char* VariantName(TLinesVariant v) {
  constexpr const char* kNames[] = {"plain", "short line", "given twice", "storey+window", "whole facade"};
  return kNames[static_cast<int>(v)];
}

// One trial of a family: the view (with the part of the frame its lines span), the lines per direction,
// the noise in pixels and what else the lines are.
struct TFamilyTrial {
  TPlaneView view;
  int lines;
  double sigma;
  TLinesVariant variant = TLinesVariant::kPlain;
};

// Calls visit(view, random) for `count` seeded views of `family`: |phi| 10 to 45 degrees for the level
// families, kappa within +-3 degrees, 35-mm equivalents of 24 to 135 mm (uniform in their logarithm) on
// frames of 640 x 480, 1024 x 768, 3000 x 2000 or 6000 x 4000 pixels 36 mm wide, lines over 85 % of
// the frame. `random` goes on to make the lines' noise.
template <class Visit>
void ForEachFamilyView(TViewFamily family, int count, uint32_t seed, Visit&& visit) {
  constexpr double kDegree = std::numbers::pi / 180;
  constexpr uint32_t kFrames[4][2] = {{640, 480}, {1024, 768}, {3000, 2000}, {6000, 4000}};
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int i = 0; i < count; ++i) {
    const auto& frame = kFrames[random() % 4];
    const double equivalent = std::exp(std::log(24.0) + unit(random) * std::log(135.0 / 24.0));
    const double kappa = unit(random) * 6 - 3, sense = unit(random) < 0.5 ? -1 : 1;
    double omega = 0, fi = 0;
    switch (family) {
    case TViewFamily::kLevel: fi = sense * (10 + 35 * unit(random)); break;
    case TViewFamily::kNearLevel: omega = unit(random) * 4 - 2, fi = sense * (10 + 35 * unit(random)); break;
    case TViewFamily::kBothSmall: omega = unit(random) * 6 - 3, fi = unit(random) * 6 - 3; break;
    case TViewFamily::kGeneral: omega = (unit(random) < 0.5 ? -1 : 1) * (5 + 30 * unit(random)), fi = sense * (5 + 35 * unit(random)); break;
    }
    visit(TPlaneView{equivalent / 36 * 0.036, omega * kDegree, fi * kDegree, kappa * kDegree, frame[0], frame[1],
                     0.036 / frame[0]},
          random);
  }
}

// Calls visit(trial, random) for `count` seeded trials of `family` (views as ForEachFamilyView), in turn
// with noise of 0, 0.5, 1 and 2 pixels, then 2 + 2, 4 + 4 and 8 + 8 lines, then lines over 85, 50 and
// 25 % of the frame, then in its middle and against a corner; each of `variants` in turn besides.
template <class Visit>
void ForEachFamilyTrial(TViewFamily family, int count, uint32_t seed, const std::vector<TLinesVariant>& variants,
                        Visit&& visit) {
  constexpr double kSigmas[] = {0, 0.5, 1, 2}, kSpans[] = {0.85, 0.5, 0.25};
  constexpr int kLines[] = {2, 4, 8};
  int i = 0;
  ForEachFamilyView(family, count, seed, [&](TPlaneView view, std::mt19937& random) {
    view.span = kSpans[i / 12 % 3];
    if (i / 36 % 2 == 1) view.ShiftToCorner(i / 4 % 2 - 0.5, i / 12 % 2 - 0.5);
    visit(TFamilyTrial{view, kLines[i / 4 % 3], kSigmas[i % 4], variants[i % variants.size()]}, random);
    ++i;
  });
}

// Positive in front of the camera (the side the plane is seen on).
inline double DepthOf(const Fundal::T_POINT2D& p, const TVantorMathCameraCalibration& cc) {
  const double u = -p.x / cc.focalDist, v = -p.y / cc.focalDist;
  return cc.mtx[0][2] * u + cc.mtx[1][2] * v + cc.mtx[2][2];
}

// The line through q towards the vanishing point of the plane direction `target` (from the y axis
// towards x), clipped to the spanned part of the frame; false when it misses it.
inline bool LineAcrossFrame(const TPlaneView& v, const TVantorMathCameraCalibration& cc, Fundal::T_POINT2D q,
                            double target, TVantorMathCadente& out) {
  const double d0 = std::sin(target), d1 = std::cos(target);
  const double c0 = cc.mtx[0][0] * d0 + cc.mtx[0][1] * d1, c1 = cc.mtx[1][0] * d0 + cc.mtx[1][1] * d1;
  const double c2 = cc.mtx[2][0] * d0 + cc.mtx[2][1] * d1;
  const double tx = -cc.focalDist * c0 - q.x * c2, ty = -cc.focalDist * c1 - q.y * c2;
  double lo = -1e300, hi = 1e300;
  auto clip = [&](double origin, double step, double half) {
    if (step == 0.0) return std::abs(origin) <= half;
    const double a = (-half - origin) / step, b = (half - origin) / step;
    lo = std::max(lo, std::min(a, b)), hi = std::min(hi, std::max(a, b));
    return true;
  };
  const Fundal::T_POINT2D m = v.Middle();
  if (!clip(q.x - m.x, tx, v.HalfWidth()) || !clip(q.y - m.y, ty, v.HalfHeight()) || !(hi > lo)) return false;
  out = TVantorMathCadente{sizeof(TVantorMathCadente), {q.x + lo * tx, q.y + lo * ty}, {q.x + hi * tx, q.y + hi * ty},
                           {}, {}, target, 1.0};
  return DepthOf(out.p1, cc) > 0.0 && DepthOf(out.p2, cc) > 0.0;
}

// `alongY` segments with target 0 through points spread over the frame's horizontal middle line and
// `alongX` with target pi/2 through points on its vertical one; false when a line misses the frame
// or runs behind the camera.
inline bool AxisSegments(const TPlaneView& v, int alongY, int alongX, std::vector<TVantorMathCadente>& out) {
  const TVantorMathCameraCalibration cc = v.Camera();
  out.clear();
  for (int k = 0; k < alongY + alongX; ++k) {
    const bool y = k < alongY;
    const int i = y ? k : k - alongY, n = y ? alongY : alongX;
    const double t = (i + 0.5) / n * 2 - 1;
    const Fundal::T_POINT2D m = v.Middle();
    const Fundal::T_POINT2D q =
        y ? Fundal::T_POINT2D{m.x + t * v.HalfWidth(), m.y} : Fundal::T_POINT2D{m.x, m.y + t * v.HalfHeight()};
    TVantorMathCadente s{};
    if (!LineAcrossFrame(v, cc, q, y ? 0.0 : std::numbers::pi / 2, s)) return false;
    out.push_back(s);
  }
  return true;
}

// `alongY` segments with target 0 and `alongX` with target pi/2, whatever kappa: each group's lines pass
// through points spread across the frame at right angles to the group's photo direction at the
// frame's centre. False when a line misses the frame or runs behind the camera.
inline bool SpreadSegments(const TPlaneView& v, int alongY, int alongX, std::vector<TVantorMathCadente>& out) {
  const TVantorMathCameraCalibration cc = v.Camera();
  out.clear();
  const Fundal::T_POINT2D m = v.Middle();
  for (const auto& [target, n] : {std::pair{0.0, alongY}, {std::numbers::pi / 2, alongX}}) {
    TVantorMathCadente through{};
    if (!LineAcrossFrame(v, cc, m, target, through)) return false;
    const double dx = through.p2.x - through.p1.x, dy = through.p2.y - through.p1.y, length = std::hypot(dx, dy);
    const Fundal::T_POINT2D across{-dy / length, dx / length};
    const double reach = std::min(std::abs(across.x) > 0 ? v.HalfWidth() / std::abs(across.x) : 1e300,
                                  std::abs(across.y) > 0 ? v.HalfHeight() / std::abs(across.y) : 1e300);
    for (int i = 0; i < n; ++i) {
      const double t = ((i + 0.5) / n * 2 - 1) * reach;
      TVantorMathCadente s{};
      if (!LineAcrossFrame(v, cc, {m.x + t * across.x, m.y + t * across.y}, target, s)) return false;
      out.push_back(s);
    }
  }
  return true;
}

// Gaussian noise of `sigmaPixels` on both coordinates of every end point.
inline void AddNoise(std::vector<TVantorMathCadente>& segments, double sigmaPixels, double pixelSize,
                     std::mt19937& random) {
  std::normal_distribution<double> noise(0.0, sigmaPixels * pixelSize);
  for (TVantorMathCadente& s : segments) {
    for (Fundal::T_POINT2D* p : {&s.p1, &s.p2}) p->x += noise(random), p->y += noise(random);
  }
}

// Turns a segment by `turn` (radians, counter-clockwise) about its middle.
inline void TurnAboutMiddle(TVantorMathCadente& s, double turn) {
  const double mx = (s.p1.x + s.p2.x) / 2, my = (s.p1.y + s.p2.y) / 2, c = std::cos(turn), n = std::sin(turn);
  for (Fundal::T_POINT2D* p : {&s.p1, &s.p2}) {
    const double dx = p->x - mx, dy = p->y - my;
    *p = {mx + c * dx - n * dy, my + n * dx + c * dy};
  }
}

// A known length on one of a trial's segments: its index and its length on the true camera's plane.
struct TKnownLength {
  std::size_t segment;
  double length;
};

// The segment from photo point `from` along the plane direction `target` (from the y axis towards x) of
// `planeLength` on the true camera's plane (negative: the other way); false when it leaves the frame or
// runs behind the camera.
inline bool SegmentOnPlane(const TPlaneView& v, Fundal::T_POINT2D from, double target, double planeLength,
                           TVantorMathCadente& out) {
  const TVantorMathCameraCalibration cc = v.Camera();
  Fundal::T_POINT2D start{}, photo{};
  VantorPhoto2Rectified(&from, &start, &cc);
  const Fundal::T_POINT2D end{start.x + planeLength * std::sin(target), start.y + planeLength * std::cos(target)};
  VantorRectified2Photo(&end, &photo, &cc);
  out = TVantorMathCadente{sizeof(TVantorMathCadente), from, photo, {}, {}, target, 1.0};
  return std::abs(photo.x) <= v.width * v.PixelSize() / 2 && std::abs(photo.y) <= v.height * v.PixelSize() / 2 &&
         DepthOf(from, cc) > 0.0 && DepthOf(photo, cc) > 0.0;
}

// The segment from photo point `from` along the plane direction `target` whose photo length is about
// `pixels`, either way that stays in the frame, and its length on the plane; false when it leaves the
// frame or runs behind the camera both ways.
inline bool SegmentOfPixels(const TPlaneView& v, Fundal::T_POINT2D from, double target, double pixels,
                            TVantorMathCadente& out, double& planeLength) {
  const TVantorMathCameraCalibration cc = v.Camera();
  Fundal::T_POINT2D start{}, probe{}, seen{};
  VantorPhoto2Rectified(&from, &start, &cc);
  const double step = 1e-3 * v.HalfWidth();
  probe = {start.x + step * std::sin(target), start.y + step * std::cos(target)};
  VantorRectified2Photo(&probe, &seen, &cc);
  planeLength = pixels * v.PixelSize() * step / std::hypot(seen.x - from.x, seen.y - from.y);
  return SegmentOnPlane(v, from, target, planeLength, out) || SegmentOnPlane(v, from, target, -planeLength, out);
}

// A trial's lines (AxisSegments) with what its variant adds, and their noise; `lengths` gets the known
// lengths of the variants that give them. False when a line misses the frame.
inline bool TrialSegments(const TFamilyTrial& trial, std::mt19937& random, std::vector<TVantorMathCadente>& segments,
                          std::vector<TKnownLength>& lengths) {
  constexpr double kPi = std::numbers::pi;
  const TPlaneView& v = trial.view;
  lengths.clear();
  if (!AxisSegments(v, trial.lines, trial.lines, segments)) return false;
  const double hw = v.HalfWidth(), hh = v.HalfHeight();
  auto add = [&](Fundal::T_POINT2D from, double target, double pixels, bool known) {
    TVantorMathCadente s{};
    double length = 0;
    from.x += v.Middle().x, from.y += v.Middle().y;
    if (!SegmentOfPixels(v, from, target, pixels, s, length)) return false;
    if (known) lengths.push_back({segments.size(), length});
    segments.push_back(s);
    return true;
  };
  switch (trial.variant) {
  case TLinesVariant::kShortLine: {
    std::uniform_real_distribution<double> pixels(20, 50);
    if (!add({0.3 * hw, -0.2 * hh}, 0.0, pixels(random), false) ||
        !add({-0.25 * hw, 0.3 * hh}, kPi / 2, pixels(random), false))
      return false;
    break;
  }
  case TLinesVariant::kStoreyAndWindow:
    if (!add({-0.4 * hw, -0.45 * hh}, 0.0, 0.6 * hh / v.PixelSize(), true) ||
        !add({0.15 * hw, 0.25 * hh}, kPi / 2, 0.24 * hw / v.PixelSize(), true))
      return false;
    break;
  case TLinesVariant::kWholeFacade: {
    const TVantorMathCameraCalibration cc = v.Camera();
    for (const double target : {0.0, kPi / 2}) {
      TKnownLength longest{0, 0.0};
      for (std::size_t i = 0; i < segments.size(); ++i) {
        if (segments[i].targetAngle != target) continue;
        Fundal::T_POINT2D a{}, b{};
        VantorPhoto2Rectified(&segments[i].p1, &a, &cc);
        VantorPhoto2Rectified(&segments[i].p2, &b, &cc);
        if (const double length = std::hypot(b.x - a.x, b.y - a.y); length > longest.length) longest = {i, length};
      }
      lengths.push_back(longest);
    }
    break;
  }
  default: break;
  }
  AddNoise(segments, trial.sigma, v.PixelSize(), random);
  if (trial.variant == TLinesVariant::kGivenTwice) {
    const std::size_t n = segments.size();
    std::normal_distribution<double> jitter(0.0, 0.25 * v.PixelSize());
    for (std::size_t i = 0; i < n; ++i) {
      TVantorMathCadente copy = segments[i];
      for (Fundal::T_POINT2D* p : {&copy.p1, &copy.p2}) p->x += jitter(random), p->y += jitter(random);
      segments.push_back(copy);
    }
  }
  return true;
}

// A trial's lines and the search over them with the project's default parameters, the focal distance
// fixed at `factor` times the truth (free when 0). False, nothing searched, when a line misses the
// frame; `out` keeps no pointer to the segments.
inline bool SearchFamilyTrial(const TFamilyTrial& trial, double factor, std::mt19937& random,
                              std::vector<TVantorMathCadente>& segments, std::vector<TKnownLength>& lengths,
                              TVantorMathRectifCalcParms& out, int32_t& code) {
  if (!TrialSegments(trial, random, segments, lengths)) return false;
  std::vector<TVantorMathCadente*> pointers = Pointers(segments);
  out = DefaultSearchParms(pointers);
  if (factor > 0) out.focalMin = out.focalMax = factor * trial.view.focal, out.focalStep = 0;
  code = VantorCalcOmFiKaFromCadentiOld(&out, trial.view.PixelSize());
  out.cadenti = nullptr;
  return true;
}

// A control point: where it is on the photograph and its object coordinates.
struct TControlPoint {
  Fundal::T_POINT2D photo;
  Fundal::T_POINT2D object;
};

// Control points at the photo points `photos`, whose object coordinates are the rectified plane's
// turned by `turn` (mirrored in x first when `mirrored`), scaled by 400 and moved.
inline std::vector<TControlPoint> ControlPointsAt(const TPlaneView& v, const std::vector<Fundal::T_POINT2D>& photos,
                                                  double turn, bool mirrored) {
  const TVantorMathCameraCalibration cc = v.Camera();
  std::vector<TControlPoint> points;
  for (const Fundal::T_POINT2D& photo : photos) {
    TControlPoint p{photo, {}};
    Fundal::T_POINT2D plane{};
    VantorPhoto2Rectified(&p.photo, &plane, &cc);
    if (mirrored) plane.x = -plane.x;
    const double c = std::cos(turn), s = std::sin(turn);
    p.object = {400 * (c * plane.x - s * plane.y) + 1000, 400 * (s * plane.x + c * plane.y) + 2000};
    points.push_back(p);
  }
  return points;
}

// `count` control points spread over the frame (a seeded scatter), as ControlPointsAt.
inline std::vector<TControlPoint> ControlPoints(const TPlaneView& v, int count, double turn, bool mirrored,
                                                uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> x(-v.HalfWidth(), v.HalfWidth()), y(-v.HalfHeight(), v.HalfHeight());
  std::vector<Fundal::T_POINT2D> photos;
  for (int i = 0; i < count; ++i) {
    const double px = x(random);
    photos.push_back({px, y(random)});
  }
  return ControlPointsAt(v, photos, turn, mirrored);
}

// Six control points as a user marks them: near the spanned frame's four corners and two inner points
// left and right of the centre, as ControlPointsAt.
inline std::vector<TControlPoint> SixControlPoints(const TPlaneView& v, double turn) {
  const double w = v.HalfWidth(), h = v.HalfHeight();
  return ControlPointsAt(v, {{-w, -h}, {w, -h}, {w, h}, {-w, h}, {-0.4 * w, 0.2 * h}, {0.5 * w, -0.3 * h}}, turn, false);
}

// Gaussian noise of `sigmaPixels` on both coordinates of every control point's photo point.
inline void AddNoise(std::vector<TControlPoint>& points, double sigmaPixels, double pixelSize, std::mt19937& random) {
  std::normal_distribution<double> noise(0.0, sigmaPixels * pixelSize);
  for (TControlPoint& p : points) p.photo.x += noise(random), p.photo.y += noise(random);
}

// The search's pseudo-segments between every pair i < j of control points, as the program makes them:
// target the azimuth from i's object point to j's.
inline std::vector<TVantorMathCadente> PairSegments(const std::vector<TControlPoint>& points) {
  std::vector<TVantorMathCadente> segments;
  for (std::size_t i = 0; i < points.size(); ++i) {
    for (std::size_t j = i + 1; j < points.size(); ++j) {
      const double azimuth = std::atan2(points[j].object.x - points[i].object.x, points[j].object.y - points[i].object.y);
      segments.push_back({sizeof(TVantorMathCadente), points[i].photo, points[j].photo, {}, {}, azimuth, 1.0});
    }
  }
  return segments;
}

// How a found camera rectifies the plane of the true one. A square of the true plane (its side a third
// of the frame's width, around the point under the frame's centre) and a point inside it at (0.3, 0.7)
// of its sides are carried to the photograph with the true camera and back with the found one.
struct TShape {
  double axisSkew;   // how far the square's sides leave the found plane's axes, relative to their length
  double affineMiss; // how far the inner point lies from where a scaling of each axis on its own puts it
  double aspect;     // the square's width over its height on the found plane, minus 1
};

// The shape under any map `back` from the photograph to a plane (the found camera's rectified plane,
// or object coordinates, whose turn shows in axisSkew only).
template <class Back>
TShape ShapeThrough(const TPlaneView& v, Back&& back) {
  const TVantorMathCameraCalibration truth = v.Camera();
  Fundal::T_POINT2D centre{}, side{};
  const Fundal::T_POINT2D axis{0, 0}, offAxis{v.HalfWidth() / 2, 0};
  VantorPhoto2Rectified(&axis, &centre, &truth);
  VantorPhoto2Rectified(&offAxis, &side, &truth);
  const double a = std::hypot(side.x - centre.x, side.y - centre.y);
  auto carried = [&](double u, double w) {
    Fundal::T_POINT2D plane{centre.x + u * a, centre.y + w * a}, photo{};
    VantorRectified2Photo(&plane, &photo, &truth);
    return back(photo);
  };
  const Fundal::T_POINT2D p0 = carried(0, 0), px = carried(1, 0), py = carried(0, 1), pq = carried(0.3, 0.7);
  const double wx = std::hypot(px.x - p0.x, px.y - p0.y), wy = std::hypot(py.x - p0.x, py.y - p0.y);
  const double size = std::max(wx, wy);
  const double predictedX = p0.x + 0.3 * (px.x - p0.x) + 0.7 * (py.x - p0.x);
  const double predictedY = p0.y + 0.3 * (px.y - p0.y) + 0.7 * (py.y - p0.y);
  return {std::max(std::abs(px.y - p0.y) / wx, std::abs(py.x - p0.x) / wy),
          std::hypot(pq.x - predictedX, pq.y - predictedY) / size, wx / wy - 1};
}

inline TShape ShapeUnder(const TPlaneView& v, const TVantorMathCameraCalibration& found) {
  return ShapeThrough(v, [&](const Fundal::T_POINT2D& photo) {
    Fundal::T_POINT2D out{};
    VantorPhoto2Rectified(&photo, &out, &found);
    return out;
  });
}

// How far a camera's rectification is out of shape: the larger of the square's aspect less 1 and its
// axes' skew, in absolute value; infinity for a camera without a matrix.
inline double OutOfShape(const TPlaneView& v, const TVantorMathCameraCalibration& cc) {
  if (cc.valid != 1) return INFINITY;
  const TShape shape = ShapeUnder(v, cc);
  return std::max(std::abs(shape.aspect), shape.axisSkew);
}

// The facade the segments cover: the corners of the box of their end points, each moved towards the end
// points' mean where the true camera sees it nearer the plane's horizon than the end point nearest it
// (a corner where no line reaches can lie past the horizon).
inline std::array<Fundal::T_POINT2D, 4> FacadeCorners(const TPlaneView& v,
                                                      const std::vector<TVantorMathCadente>& segments) {
  const TVantorMathCameraCalibration truth = v.Camera();
  Fundal::T_POINT2D low{INFINITY, INFINITY}, high{-INFINITY, -INFINITY}, mean{0, 0};
  double nearest = INFINITY;
  for (const TVantorMathCadente& s : segments) {
    for (const Fundal::T_POINT2D& e : {s.p1, s.p2}) {
      low = {std::min(low.x, e.x), std::min(low.y, e.y)}, high = {std::max(high.x, e.x), std::max(high.y, e.y)};
      mean.x += e.x / (2 * segments.size()), mean.y += e.y / (2 * segments.size());
      nearest = std::min(nearest, DepthOf(e, truth));
    }
  }
  std::array<Fundal::T_POINT2D, 4> corners{{{low.x, low.y}, {high.x, low.y}, {high.x, high.y}, {low.x, high.y}}};
  for (Fundal::T_POINT2D& c : corners) {
    // Halved towards the mean until deep enough: the depth is affine, so this ends.
    for (int k = 0; k < 60 && DepthOf(c, truth) < nearest * (1 - 1e-12); ++k)
      c = {(c.x + mean.x) / 2, (c.y + mean.y) / 2};
  }
  return corners;
}

// How far out of shape a map `back` from the photograph to a plane rectifies the facade the segments
// cover: the scales of the six distances between its corners (sides and diagonals), as `back` puts
// them over as the true camera does, the largest over the smallest less 1; infinity where one cannot
// be carried.
template <class Back>
double FacadeOutOfShape(const TPlaneView& v, const std::vector<TVantorMathCadente>& segments, Back&& back) {
  const TVantorMathCameraCalibration truth = v.Camera();
  const std::array<Fundal::T_POINT2D, 4> corners = FacadeCorners(v, segments);
  double lowest = INFINITY, highest = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    for (std::size_t j = i + 1; j < 4; ++j) {
      Fundal::T_POINT2D ti{}, tj{};
      VantorPhoto2Rectified(&corners[i], &ti, &truth);
      VantorPhoto2Rectified(&corners[j], &tj, &truth);
      const Fundal::T_POINT2D bi = back(corners[i]), bj = back(corners[j]);
      const double scale = std::hypot(bj.x - bi.x, bj.y - bi.y) / std::hypot(tj.x - ti.x, tj.y - ti.y);
      if (!(scale > 0) || !std::isfinite(scale)) return INFINITY;
      lowest = std::min(lowest, scale), highest = std::max(highest, scale);
    }
  }
  return highest / lowest - 1;
}

// How far out of shape a found camera rectifies the facade; infinity for a camera without a matrix.
inline double OutOfShapeOver(const TPlaneView& v, const TVantorMathCameraCalibration& cc,
                             const std::vector<TVantorMathCadente>& segments) {
  if (cc.valid != 1) return INFINITY;
  return FacadeOutOfShape(v, segments, [&](const Fundal::T_POINT2D& photo) {
    Fundal::T_POINT2D out{};
    VantorPhoto2Rectified(&photo, &out, &cc);
    return out;
  });
}

// How far out of shape the facade comes out of a found camera scaled along its axes as a run scales it
// with known lengths: Compute_ScalesByDist fitted to each length's segment carried onto the camera's
// plane, the segment's direction its target's. Infinity where the scales cannot be fitted.
inline double OutOfShapeWithLengths(const TPlaneView& v, const TVantorMathCameraCalibration& cc,
                                    const std::vector<TVantorMathCadente>& segments,
                                    const std::vector<TKnownLength>& lengths) {
  if (cc.valid != 1) return INFINITY;
  Fundal::TOwnedPtr<Pictal::IGfxRotoTransImp> scales(new Pictal::IGfxRotoTransImp());
  scales->SetOption(0, 2);
  for (const TKnownLength& known : lengths) {
    const TVantorMathCadente& s = segments[known.segment];
    Pictal::GfxRotoTransPoint point{};
    point.size = sizeof(point);
    VantorPhoto2Rectified(&s.p1, &point.first, &cc);
    VantorPhoto2Rectified(&s.p2, &point.second, &cc);
    point.distance = known.length;
    point.angle = std::numbers::pi / 2 - s.targetAngle; // measured from the x axis
    point.flags = Pictal::kGfxRotoTransUseAngle;
    scales->AddRefPoint(&point, nullptr);
  }
  Pictal::GfxRotoTransStreamableCoeffs coeffs{};
  coeffs.size = sizeof(coeffs);
  if (scales->Compute() != 0 || scales->GetStreamableCoeffs(&coeffs) != 0) return INFINITY;
  const double sx = coeffs.coeffs[0], sy = coeffs.coeffs[1];
  return FacadeOutOfShape(v, segments, [&](const Fundal::T_POINT2D& photo) {
    Fundal::T_POINT2D plane{};
    VantorPhoto2Rectified(&photo, &plane, &cc);
    return Fundal::T_POINT2D{sx * plane.x, sy * plane.y};
  });
}

// The verdict on one answer of the search for a view: an answer 0 is wrong when the plane comes out of
// its camera more than 0.1 % out of aspect or off its axes by more than 1e-6 (relative), and, with
// both tilts non-zero, when the focal distance or an angle is off by more than 1e-6 (relative,
// radians); the camera without tilt when it is more than 1 % out of shape. A refusal is named when it
// is one of the search's own codes or the window's end; any other (lines that disagree) is not.
struct TVerdict {
  bool answered;
  bool wrong;
  bool named;
  double focalError; // relative
};

inline TVerdict Judge(const TPlaneView& v, int32_t code, const TVantorMathRectifCalcParms& p) {
  TVerdict verdict{code == 0, false, code == kOrientationFocalOpen || code == kOrientationFocalContradicted ||
                                         code == kOrientationNoRealCamera || (code == 2 && VantorFocalOnWindowEnd(&p)),
                   std::abs(p.result.focalDist / v.focal - 1)};
  if (!verdict.answered) return verdict;
  if (p.result.omega == 0.0 && p.result.fi == 0.0) {
    verdict.wrong = OutOfShape(v, p.result) > 0.01;
    return verdict;
  }
  const TShape shape = ShapeUnder(v, p.result);
  verdict.wrong = shape.axisSkew > 1e-6 || shape.affineMiss > 1e-6 || std::abs(shape.aspect) > 1e-3;
  if (v.omega != 0.0 && v.fi != 0.0) {
    const double angleError = std::max({std::abs(p.result.omega - v.omega), std::abs(p.result.fi - v.fi),
                                        std::abs(std::remainder(p.result.kappa - v.kappa, 2 * std::numbers::pi))});
    verdict.wrong = verdict.wrong || verdict.focalError > 1e-6 || angleError > 1e-6;
  }
  return verdict;
}

} // namespace VantorLib::Testing
