#include "VantorLib/VantorOrientationPolish.h"

#include "Fundal/ResultCodes.h"
#include "Toolra/Minpack.h"
#include "VantorLib/VantorCadentiGroups.h"
#include "VantorLib/VantorSymmetricEigen.h"
#include "VantorLib/VantorSegmentDirection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <new>
#include <numbers>
#include <vector>

namespace VantorLib {

using namespace Fundal;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Focal distances tried across the window, a constant ratio apart.
constexpr int kFocalSeeds = 6;

// A trial orientation, or a polished one with its error sum.
struct TCandidate {
  double omega, fi, kappa, focal;
  double error = kInfinity;
};

// The focal distances the polish may use: [lo, hi], or the start's own when not free.
struct TFocalWindow {
  double lo, hi;
  bool free;

  double Clamp(double f) const { return free ? std::clamp(f, lo, hi) : f; }
};

TFocalWindow FocalWindowOf(const TVantorMathRectifCalcParms& p) {
  const bool free = p.focalStep > 0.0 && p.focalMax > p.focalMin;
  // A window reaching down to 0 or below still needs a positive end for the ratio of the seeds.
  const double lo = p.focalMin > 0.0 ? p.focalMin : p.focalMax * 1e-6;
  return {lo, p.focalMax, free && lo > 0.0 && p.focalMax > lo};
}

TVantorMathCameraCalibration CameraOf(const TCandidate& c) {
  TVantorMathCameraCalibration cc{};
  cc.cbSize = sizeof(cc);
  cc.focalDist = c.focal, cc.omega = c.omega, cc.fi = c.fi, cc.kappa = c.kappa;
  VantorCalcCameraMtx(&cc);
  return cc;
}

// Positive for a photo point whose ray meets the plane in front of the camera; the sign flips across
// the plane's horizon.
double Depth(const T_POINT2D& p, const TVantorMathCameraCalibration& cc) {
  const double u = -p.x / cc.focalDist, v = -p.y / cc.focalDist;
  return cc.mtx[0][2] * u + cc.mtx[1][2] * v + cc.mtx[2][2];
}

// A camera that has the plane behind it fits mirrored data as well as the true one fits true data: the
// directions cannot tell the two apart, only the side the end points lie on.
bool InFront(const TVantorMathRectifCalcParms& p, const TVantorMathCameraCalibration& cc) {
  return cc.valid == 1 && std::all_of(p.cadenti, p.cadenti + p.cadentiCount, [&](const TVantorMathCadente* s) {
           return Depth(s->p1, cc) > 0.0 && Depth(s->p2, cc) > 0.0;
         });
}

// The error sum of a camera that sees every end point in front of it; infinity for any other.
double ErrorOf(TVantorMathRectifCalcParms& p, const TCandidate& c) {
  const TVantorMathCameraCalibration cc = CameraOf(c);
  double error = kInfinity;
  if (!std::isfinite(c.focal) || c.focal <= 0.0 || !InFront(p, cc) || VantorCalcCadentiErrorSum(&p, &cc, &error) != kOk ||
      !std::isfinite(error))
    return kInfinity;
  return error;
}

// -- Levenberg-Marquardt --------------------------------------------------------------------------

class TPolish {
public:
  // The work arrays are made once for all starts; std::bad_alloc when they cannot be had.
  TPolish(TVantorMathRectifCalcParms& p, const TFocalWindow& window)
      : p_(p), window_(window), m_(static_cast<int>(p.cadentiCount)), n_(window.free ? 4 : 3), fvec_(m_),
        fjac_(static_cast<std::size_t>(m_) * n_), wa4_(m_) {}

  // The least-squares minimum of the valley `start` lies in, or the start itself when the fit gets
  // no lower.
  TCandidate Run(TCandidate start) {
    start.focal = window_.Clamp(start.focal);
    start.error = ErrorOf(p_, start);
    focal_ = start.focal;
    double x[4] = {start.omega, start.fi, start.kappa, start.focal};
    double diag[4], qtf[4], wa1[4], wa2[4], wa3[4];
    int ipvt[4], evaluations = 0;
    const int info = Toolra::lmdif_(&Residuals, this, m_, n_, x, fvec_.data(), 1e-15, 1e-15, 0.0, 200 * (n_ + 1), 0.0,
                                    diag, 1, 100.0, 0, &evaluations, fjac_.data(), m_, ipvt, qtf, wa1, wa2, wa3,
                                    wa4_.data());
    if (info < 1 || info > 8) return start;
    TCandidate polished{x[0], x[1], x[2], n_ == 4 ? x[3] : focal_};
    polished.error = ErrorOf(p_, polished);
    return polished.error < start.error ? polished : start;
  }

private:
  // A trial step the camera cannot take (a focal distance outside the window or not finite, an end
  // point behind the camera) gets residuals larger than any direction can give, so the fit rejects the
  // step and goes on; answering the minimiser's stop code instead would end the whole fit there.
  static constexpr double kBadStep = kPi;

  bool Place(const double* x) {
    const double f = n_ == 4 ? x[3] : focal_;
    if (!std::isfinite(f) || f < window_.lo || f > window_.hi || (!window_.free && f != focal_)) return false;
    camera_ = CameraOf({x[0], x[1], x[2], f});
    return InFront(p_, camera_);
  }

  // One residual per segment: its signed deviation scaled so that the squares sum to the error sum.
  static int Residuals(void* user, int m, int, const double* x, double* fvec, int) {
    TPolish& self = *static_cast<TPolish*>(user);
    if (!self.Place(x)) {
      std::fill_n(fvec, m, kBadStep);
      return 0;
    }
    for (int i = 0; i < m; ++i) {
      const TVantorMathCadente& s = *self.p_.cadenti[i];
      T_POINT2D r1, r2;
      VantorPhoto2Rectified(&s.p1, &r1, &self.camera_);
      VantorPhoto2Rectified(&s.p2, &r2, &self.camera_);
      const double d = SignedDeviation(s.targetAngle, SegmentAngle(r1, r2)) * std::sqrt(s.weight / m);
      fvec[i] = std::isfinite(d) ? d : kBadStep;
    }
    return 0;
  }

  TVantorMathRectifCalcParms& p_;
  const TFocalWindow window_;
  const int m_, n_;
  double focal_ = 0.0; // the fixed focal distance when it does not move
  std::vector<double> fvec_, fjac_, wa4_;
  TVantorMathCameraCalibration camera_{};
};

// -- Starts ---------------------------------------------------------------------------------------

// The point nearest to all the group's lines in least squares (each line with a unit normal); false
// when the lines are parallel within rounding or meet beyond a million extents (at infinity).
bool VanishingPoint(const TCadentiGroup& g, double extent, T_POINT2D& out) {
  double a00 = 0, a01 = 0, a11 = 0, b0 = 0, b1 = 0;
  for (const TVantorMathCadente* s : g.segments) {
    double nx = s->p1.y - s->p2.y, ny = s->p2.x - s->p1.x;
    const double length = std::hypot(nx, ny);
    if (!(length > 0.0)) continue;
    nx /= length, ny /= length;
    const double c = nx * s->p1.x + ny * s->p1.y;
    a00 += nx * nx, a01 += nx * ny, a11 += ny * ny, b0 += c * nx, b1 += c * ny;
  }
  const double det = a00 * a11 - a01 * a01;
  if (!(det > 1e-12 * (a00 + a11) * (a00 + a11))) return false;
  out = {(a11 * b0 - a01 * b1) / det, (a00 * b1 - a01 * b0) / det};
  return std::isfinite(out.x) && std::isfinite(out.y) && std::hypot(out.x, out.y) <= 1e6 * extent;
}

using TVec3 = std::array<double, 3>;

TVec3 Unit(const TVec3& v) {
  const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return {v[0] / n, v[1] / n, v[2] / n};
}

TVec3 Cross(const TVec3& a, const TVec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The plane direction of a target angle.
TVec3 PlaneDirection(double target) { return {std::sin(target), std::cos(target), 0.0}; }

// Two groups of perpendicular target directions with their least-squares vanishing points. With the
// principal point on the optical axis a real camera needs f^2 = -(va . vb) > 0.
struct TVanishingPair {
  const TCadentiGroup* a;
  const TCadentiGroup* b;
  T_POINT2D va, vb;

  double FocalSquared() const { return -(va.x * vb.x + va.y * vb.y); }
};

// Every pair of perpendicular groups of two segments or more whose vanishing points are both found.
std::vector<TVanishingPair> VanishingPairs(const std::vector<TCadentiGroup>& groups, double extent) {
  std::vector<TVanishingPair> pairs;
  ForEachPerpendicularPair(groups, [&](const TCadentiGroup& a, const TCadentiGroup& b) {
    TVanishingPair pair{&a, &b, {}, {}};
    if (VanishingPoint(a, extent, pair.va) && VanishingPoint(b, extent, pair.vb)) pairs.push_back(pair);
  });
  return pairs;
}

// The camera whose matrix carries the plane directions da, db into the camera rays ra, rb (unit, at
// right angles); valid 1 with the angles when they can be had.
bool CameraFromRays(const TVec3& ra, const TVec3& rb, const TVec3& da, const TVec3& db, double focal,
                    TVantorMathCameraCalibration& cc) {
  const TVec3 rn = Cross(ra, rb), dn = Cross(da, db);
  cc = {};
  cc.cbSize = sizeof(cc);
  cc.valid = 1;
  cc.focalDist = focal;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) cc.mtx[r][c] = ra[r] * da[c] + rb[r] * db[c] + rn[r] * dn[c];
  return VantorCalcOmFiKaFromCameraMtx(&cc) == kOk;
}

// The cameras of a pair with a real focal distance: the two camera rays (-v, f) are the images of the
// two plane directions. Each ray's sense is open; the senses that put the plane behind the camera are
// dropped later.
void ClosedFormStarts(const TVanishingPair& pair, std::vector<TCandidate>& out) {
  const double f2 = pair.FocalSquared();
  if (!(f2 > 0.0)) return;
  const double f = std::sqrt(f2);
  const TVec3 ca = Unit({-pair.va.x, -pair.va.y, f}), cb = Unit({-pair.vb.x, -pair.vb.y, f});
  const TVec3 da = PlaneDirection(pair.a->key), db = PlaneDirection(pair.b->key);
  for (const double sa : {1.0, -1.0}) {
    for (const double sb : {1.0, -1.0}) {
      const TVec3 ra = {sa * ca[0], sa * ca[1], sa * ca[2]}, rb = {sb * cb[0], sb * cb[1], sb * cb[2]};
      TVantorMathCameraCalibration cc{};
      if (CameraFromRays(ra, rb, da, db, f, cc)) out.push_back({cc.omega, cc.fi, cc.kappa, f});
    }
  }
}

void ClosedFormStarts(const TVantorMathRectifCalcParms& p, std::vector<TCandidate>& out) {
  const std::vector<TCadentiGroup> groups = GroupsOf(p);
  for (const TVanishingPair& pair : VanishingPairs(groups, Extent(p))) ClosedFormStarts(pair, out);
}

// The RMS distance of a group's end points from parallel lines through the segments' middles, in the
// direction that makes it least: how far the group is from showing its vanishing point at infinity.
double ParallelDeviation(const TCadentiGroup& g) {
  double s = 0.0, c = 0.0;
  for (const TVantorMathCadente* seg : g.segments) {
    const double dx = seg->p2.x - seg->p1.x, dy = seg->p2.y - seg->p1.y, l2 = dx * dx + dy * dy;
    const double turn = 2 * std::atan2(dy, dx);
    s += l2 * std::sin(turn), c += l2 * std::cos(turn);
  }
  const double direction = 0.5 * std::atan2(s, c);
  double sum = 0.0;
  for (const TVantorMathCadente* seg : g.segments) {
    const double dx = seg->p2.x - seg->p1.x, dy = seg->p2.y - seg->p1.y;
    const double across = (dy * std::cos(direction) - dx * std::sin(direction)) / 2;
    sum += across * across;
  }
  return std::sqrt(sum / g.segments.size());
}

// The RMS distance of a group's end points from the lines through the segments' middles towards the
// group's vanishing point: how far its lines are from meeting in one point.
double ConcurrenceDeviation(const TCadentiGroup& g, const T_POINT2D& vanishing) {
  double sum = 0.0;
  for (const TVantorMathCadente* s : g.segments) {
    const double mx = (s->p1.x + s->p2.x) / 2, my = (s->p1.y + s->p2.y) / 2;
    const double dx = vanishing.x - mx, dy = vanishing.y - my, length = std::hypot(dx, dy);
    const double across = length > 0.0 ? ((s->p1.x - mx) * dy - (s->p1.y - my) * dx) / length : 0.0;
    sum += across * across;
  }
  return std::sqrt(sum / g.segments.size());
}

// Lines that no real camera explains: every pair of perpendicular directions has its vanishing points
// where f^2 <= 0, neither direction of a pair can have its vanishing point at infinity within `bound`
// (a near-frontal view, whose lines take any focal distance and so any sign of f^2 under noise), and
// each direction's lines meet in their vanishing point within it (else the lines disagree, whatever
// their vanishing points).
bool NoRealCamera(const TVantorMathRectifCalcParms& p, double bound) {
  const std::vector<TCadentiGroup> groups = GroupsOf(p);
  const std::vector<TVanishingPair> pairs = VanishingPairs(groups, Extent(p));
  return !pairs.empty() && std::all_of(pairs.begin(), pairs.end(), [&](const TVanishingPair& pair) {
    return !(pair.FocalSquared() > 0.0) && ParallelDeviation(*pair.a) > bound && ParallelDeviation(*pair.b) > bound &&
           ConcurrenceDeviation(*pair.a, pair.va) <= bound && ConcurrenceDeviation(*pair.b, pair.vb) <= bound;
  });
}

// -- What the lines fix ------------------------------------------------------------------------------

// How much of the camera a pair of perpendicular directions fixes, judged by what a pixel of noise on
// the end points does to the closed form: a photograph square to the object has both directions'
// lines parallel, one taken with the camera level (or square to one direction) has one direction's
// lines parallel and leaves the focal distance, and with it the plane's proportions, open. A nearly
// level view whose vanishing point the noise can carry to infinity and back is as open.
struct TLineFix {
  bool frontal = false;     // both directions' lines parallel within the deviation bound
  bool open = false;        // the noise leaves the proportions open (so do frontal lines)
  double focal = 0.0;       // the closed form's focal distance, 0 when it has none
  double focalSpread = 0.0; // how far a pixel of noise moves it: the standard deviation of its logarithm
};

// The proportions' spread (standard deviation, relative) above which the lines leave them open.
constexpr double kOpenProportions = 0.017;

// The closed form of two perpendicular groups: `cosine` = f^2 / (|va| |vb|), whose sign tells whether a
// real camera exists, and that camera (the rays' senses as they come; valid 0 when none). False when a
// vanishing point is at infinity.
bool PairClosedForm(const TCadentiGroup& a, const TCadentiGroup& b, double extent, double& cosine, TVantorMathCameraCalibration& out) {
  TVanishingPair pair{&a, &b, {}, {}};
  out = {};
  if (!VanishingPoint(a, extent, pair.va) || !VanishingPoint(b, extent, pair.vb)) return false;
  cosine = pair.FocalSquared() / (std::hypot(pair.va.x, pair.va.y) * std::hypot(pair.vb.x, pair.vb.y));
  if (!(pair.FocalSquared() > 0.0)) return true;
  const double f = std::sqrt(pair.FocalSquared());
  if (!CameraFromRays(Unit({-pair.va.x, -pair.va.y, f}), Unit({-pair.vb.x, -pair.vb.y, f}), PlaneDirection(a.key),
                      PlaneDirection(b.key), f, out))
    out.valid = 0;
  return true;
}

// How `moved` distorts a small square of `camera`'s plane seen at photo point `at` (side `side` on the
// photograph): the larger of its aspect less 1 and the cosine of its corner angle, in absolute value.
double Distortion(const TVantorMathCameraCalibration& camera, const TVantorMathCameraCalibration& moved,
                  const T_POINT2D& at, double side) {
  T_POINT2D c0{}, cx{};
  const T_POINT2D aside{at.x + side, at.y};
  VantorPhoto2Rectified(&at, &c0, &camera);
  VantorPhoto2Rectified(&aside, &cx, &camera);
  const double a = std::hypot(cx.x - c0.x, cx.y - c0.y);
  T_POINT2D q[3] = {c0, {c0.x + a, c0.y}, {c0.x, c0.y + a}};
  for (T_POINT2D& p : q) {
    T_POINT2D photo{};
    VantorRectified2Photo(&p, &photo, &camera);
    VantorPhoto2Rectified(&photo, &p, &moved);
  }
  const double xx = q[1].x - q[0].x, xy = q[1].y - q[0].y, yx = q[2].x - q[0].x, yy = q[2].y - q[0].y;
  const double wx = std::hypot(xx, xy), wy = std::hypot(yx, yy);
  if (!(wx > 0.0) || !(wy > 0.0)) return kInfinity;
  const double d = std::max(std::abs(wx / wy - 1), std::abs(xx * yx + xy * yy) / (wx * wy));
  return std::isfinite(d) ? d : kInfinity;
}

// Two perpendicular groups of segments copied so that their end points can be moved, with their
// closed form as the lines give it.
struct TMovableLines {
  std::vector<TVantorMathCadente> copies;
  TCadentiGroup groups[2];
  T_POINT2D centre{0.0, 0.0}; // the segments' mean middle
  double extent = 0.0;
  double cosine = 0.0;
  TVantorMathCameraCalibration nominal{};

  TMovableLines(const std::vector<TCadentiGroup>& source, double extentOfLines)
      : groups{{source[0].key, {}}, {source[1].key, {}}}, extent(extentOfLines) {
    for (const TCadentiGroup& g : source)
      for (const TVantorMathCadente* s : g.segments) copies.push_back(*s);
    for (std::size_t i = 0; i < copies.size(); ++i) {
      TVantorMathCadente& s = copies[i];
      groups[i < source[0].segments.size() ? 0 : 1].segments.push_back(&s);
      centre.x += (s.p1.x + s.p2.x) / (2 * copies.size()), centre.y += (s.p1.y + s.p2.y) / (2 * copies.size());
    }
  }
  bool ClosedForm(double& c, TVantorMathCameraCalibration& camera) const {
    return PairClosedForm(groups[0], groups[1], extent, c, camera);
  }
};

// What a pixel of noise does to the closed form: each end point is moved by `noise` across its
// segment, both ways, one at a time, and the larger change of each point adds in quadrature, as
// independent noise would. For a real nominal camera, the spreads of the focal distance's logarithm
// and of the plane's proportions; otherwise of the cosine alone. False when a move carries a vanishing
// point to infinity or takes a real camera away.
struct TNoiseSpread {
  double cosine = 0.0, focal = 0.0, shape = 0.0;
};
bool SpreadUnderNoise(TMovableLines& lines, double noise, TNoiseSpread& spread) {
  const bool real = lines.nominal.valid == 1;
  double cosineSum = 0.0, focalSum = 0.0, shapeSum = 0.0;
  for (TVantorMathCadente& s : lines.copies) {
    const double length = std::hypot(s.p2.x - s.p1.x, s.p2.y - s.p1.y);
    if (!(length > 0.0)) continue;
    const T_POINT2D across{-(s.p2.y - s.p1.y) / length * noise, (s.p2.x - s.p1.x) / length * noise};
    for (T_POINT2D* end : {&s.p1, &s.p2}) {
      const T_POINT2D kept = *end;
      double cosineChange = 0.0, focalChange = 0.0, shapeChange = 0.0;
      for (const double sense : {1.0, -1.0}) {
        *end = {kept.x + sense * across.x, kept.y + sense * across.y};
        double c = 0.0;
        TVantorMathCameraCalibration camera{};
        if (!lines.ClosedForm(c, camera) || (real && camera.valid != 1)) return false;
        cosineChange = std::max(cosineChange, std::abs(c - lines.cosine));
        if (!real) continue;
        focalChange = std::max(focalChange, std::abs(std::log(camera.focalDist / lines.nominal.focalDist)));
        shapeChange = std::max(shapeChange, Distortion(lines.nominal, camera, lines.centre, lines.extent / 6));
      }
      *end = kept;
      cosineSum += cosineChange * cosineChange, focalSum += focalChange * focalChange, shapeSum += shapeChange * shapeChange;
    }
  }
  spread = {std::sqrt(cosineSum), std::sqrt(focalSum), std::sqrt(shapeSum)};
  return true;
}

// Judges the lines when they are two perpendicular groups of two segments or more and nothing else;
// any other segments (control points, lines of other directions) are judged by the search alone.
// `noise` is one pixel (metres). Lines whose closed form has no real camera leave the focal distance
// open when the noise could give them one (f^2 within three standard deviations of two pixels of noise
// from positive values).
TLineFix JudgeLineFix(const TVantorMathRectifCalcParms& p, double bound, double noise) {
  TLineFix fix;
  const std::vector<TCadentiGroup> groups = GroupsOf(p);
  if (groups.size() != 2 || groups[0].segments.size() < 2 || groups[1].segments.size() < 2 ||
      !SameDirection(groups[0].key + kPi / 2, groups[1].key))
    return fix;
  const bool parallel[2] = {ParallelDeviation(groups[0]) <= bound, ParallelDeviation(groups[1]) <= bound};
  fix.frontal = parallel[0] && parallel[1];
  fix.open = true;
  if (fix.frontal) return fix;
  TMovableLines lines(groups, Extent(p));
  if (!lines.ClosedForm(lines.cosine, lines.nominal)) return fix; // a vanishing point at infinity within rounding
  const bool real = lines.nominal.valid == 1;
  // One direction's lines parallel within the bound do not by themselves leave the proportions open:
  // a real camera that the noise keeps real and in shape fixes them.
  fix.open = !real && (parallel[0] || parallel[1]);
  if (real) fix.focal = lines.nominal.focalDist;
  TNoiseSpread spread;
  if (!SpreadUnderNoise(lines, noise, spread)) {
    fix.open = true;
    fix.focalSpread = kInfinity;
    return fix;
  }
  if (!real) {
    fix.open = fix.open || lines.cosine + 3 * kMaxLineDeviationPixels * spread.cosine > 0.0;
    fix.focalSpread = kInfinity;
    return fix;
  }
  fix.focalSpread = spread.focal;
  fix.open = !(spread.shape <= kOpenProportions);
  return fix;
}

// Whether a fixed focal distance lies farther from the lines' own than three standard deviations of a
// pixel of noise allow, and more than 5 % off. Two pixels would keep wrong focal distances of twice
// the truth on weakly tilted views, where a pixel already refuses the truth on at most 4 % of them.
bool Contradicts(const TLineFix& fix, double fixedFocal) {
  if (!(fix.focal > 0.0) || !(fixedFocal > 0.0)) return false;
  return std::abs(std::log(fix.focal / fixedFocal)) > 3 * fix.focalSpread + std::log(1.05);
}

// The camera from every segment at once, for segments of many directions (pairs of control points):
// the images h1, h2 of the plane's x and y directions (columns of the plane-to-photo homography, photo
// coordinates over the extent) satisfy l . (h1 sin t + h2 cos t) = 0 for each segment's line l and
// target t, linear in h1 and h2. Orthogonality of the two directions then gives f. Needs five
// segments; false when the view is frontal (f undetermined) or f^2 comes out not positive.
bool HomographyCamera(const TVantorMathRectifCalcParms& p, TCandidate& out) {
  const double extent = Extent(p);
  if (p.cadentiCount < 5 || !(extent > 0.0)) return false;
  TSymmetric<6> n{};
  for (uint32_t i = 0; i < p.cadentiCount; ++i) {
    const TVantorMathCadente& s = *p.cadenti[i];
    const TVec3 line = Cross({s.p1.x / extent, s.p1.y / extent, 1.0}, {s.p2.x / extent, s.p2.y / extent, 1.0});
    const double length = std::hypot(line[0], line[1]);
    if (!(length > 0.0)) continue;
    const double st = std::sin(s.targetAngle) / length, ct = std::cos(s.targetAngle) / length;
    const double row[6] = {line[0] * st, line[1] * st, line[2] * st, line[0] * ct, line[1] * ct, line[2] * ct};
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 6; ++c) n[r][c] += row[r] * row[c];
  }
  const std::array<double, 6> h = SmallestEigenvector<6>(n);
  const double g2 = -(h[0] * h[3] + h[1] * h[4]) / (h[2] * h[5]);
  if (!(g2 > 0.0) || !std::isfinite(g2)) return false;
  const double g = std::sqrt(g2);
  const TVec3 rx = Unit({-h[0] / g, -h[1] / g, h[2]});
  TVec3 ry = {-h[3] / g, -h[4] / g, h[5]};
  const double along = ry[0] * rx[0] + ry[1] * rx[1] + ry[2] * rx[2];
  ry = Unit({ry[0] - along * rx[0], ry[1] - along * rx[1], ry[2] - along * rx[2]});
  const TVec3 rz = Cross(rx, ry);
  TVantorMathCameraCalibration cc{};
  cc.cbSize = sizeof(cc);
  cc.valid = 1;
  for (int r = 0; r < 3; ++r) cc.mtx[r][0] = rx[r], cc.mtx[r][1] = ry[r], cc.mtx[r][2] = rz[r];
  if (VantorCalcOmFiKaFromCameraMtx(&cc) != kOk) return false;
  out = {cc.omega, cc.fi, cc.kappa, g * extent};
  return true;
}

void HomographyStart(const TVantorMathRectifCalcParms& p, std::vector<TCandidate>& out) {
  if (TCandidate c{}; HomographyCamera(p, c)) out.push_back(c);
}

// Kappa of a camera looking straight at the plane: the mean turn from the segments' photo directions to
// their targets (taken on doubled angles, a segment's sense being open, and weighted by length). Its
// quarter turns are the other starts, since the turn is known only up to the sense and the axes.
double KappaStart(const TVantorMathRectifCalcParms& p) {
  double c = 0.0, s = 0.0;
  for (uint32_t i = 0; i < p.cadentiCount; ++i) {
    const TVantorMathCadente& g = *p.cadenti[i];
    const double length = std::hypot(g.p2.x - g.p1.x, g.p2.y - g.p1.y);
    if (!(length > 0.0)) continue;
    const double turn = 2 * (g.targetAngle - SegmentAngle(g.p1, g.p2));
    c += length * std::cos(turn), s += length * std::sin(turn);
  }
  return 0.5 * std::atan2(s, c);
}

// The camera square to the plane: no tilt, kappa from the segments' photo directions.
TCandidate Frontal(const TVantorMathRectifCalcParms& p, double focal) { return {0.0, 0.0, KappaStart(p), focal}; }

std::vector<double> FocalSeeds(const TFocalWindow& w, double fixed) {
  if (!w.free) return {fixed};
  std::vector<double> seeds;
  for (int k = 0; k < kFocalSeeds; ++k) seeds.push_back(w.lo * std::pow(w.hi / w.lo, (k + 0.5) / kFocalSeeds));
  return seeds;
}

std::vector<TCandidate> Starts(TVantorMathRectifCalcParms& p, const TFocalWindow& window) {
  const TVantorMathCameraCalibration& r = p.result;
  const TCandidate grid{r.omega, r.fi, r.kappa, r.focalDist};
  std::vector<TCandidate> starts{grid};
  ClosedFormStarts(p, starts);
  HomographyStart(p, starts);
  // The seeds take their angles from the best start so far, the grid's when nothing better was found.
  TCandidate angles = grid;
  angles.error = ErrorOf(p, grid);
  for (std::size_t i = 1; i < starts.size(); ++i) {
    if (window.free) starts[i].focal = window.Clamp(starts[i].focal);
    else starts[i].focal = grid.focal;
    if (const double e = ErrorOf(p, starts[i]); e < angles.error) angles = starts[i], angles.error = e;
  }
  const std::vector<double> seeds = FocalSeeds(window, grid.focal);
  const double kappa = KappaStart(p);
  for (const double f : seeds) {
    starts.push_back({angles.omega, angles.fi, angles.kappa, f});
    for (int quarter = 0; quarter < 4; ++quarter) starts.push_back({0.0, 0.0, kappa + quarter * kPi / 2, f});
  }
  return starts;
}

// -- The answer's angles ------------------------------------------------------------------------

// Directions without their sense cannot tell a camera from the one that shows the plane turned half
// a turn, (-omega, -phi, kappa + pi): the same error, the same end points in front.
TCandidate HalfTurned(const TCandidate& c) {
  return {-c.omega, -c.fi, std::remainder(c.kappa + kPi, 2 * kPi), c.focal, c.error};
}

bool AxisTargetsOnly(const TVantorMathRectifCalcParms& p) {
  return std::all_of(p.cadenti, p.cadenti + p.cadentiCount, [](const TVantorMathCadente* s) {
    return SameDirection(s->targetAngle, 0.0) || SameDirection(s->targetAngle, kPi / 2);
  });
}

// The answer in the angles the matrix gives back, turned upright: where the segments are pairs of
// control points their senses are known and the plane must show them running as their targets do;
// vanishing lines are drawn either way, and there kappa stays within a quarter turn, as the grid's
// window keeps it.
TCandidate Upright(TVantorMathRectifCalcParms& p, TCandidate c) {
  TVantorMathCameraCalibration cc = CameraOf(c);
  if (VantorCalcOmFiKaFromCameraMtx(&cc) == kOk) c.omega = cc.omega, c.fi = cc.fi, c.kappa = cc.kappa;
  if (AxisTargetsOnly(p)) return std::abs(c.kappa) > kPi / 2 ? HalfTurned(c) : c;
  double agreement = 0.0;
  for (uint32_t i = 0; i < p.cadentiCount; ++i) {
    const TVantorMathCadente& s = *p.cadenti[i];
    T_POINT2D r1, r2;
    VantorPhoto2Rectified(&s.p1, &r1, &cc);
    VantorPhoto2Rectified(&s.p2, &r2, &cc);
    agreement += s.weight * std::cos(s.targetAngle - SegmentAngle(r1, r2));
  }
  return agreement < 0.0 ? HalfTurned(c) : c;
}

// -- The focal window's ends ----------------------------------------------------------------------

// How near an end of the window (relative) a camera is looked at again, and how much wider each way
// the window it is then polished in.
constexpr double kNearEnd = 1e-2;
constexpr double kWiderWindow = 8.0;

// The end of the window `best` is held at, 0 when none. A camera near an end is polished again from
// where it is in a much wider window: moving past the end (or staying on it), it shows that the lines
// call for a focal distance the window does not hold; moving back inside, it is a better camera and
// takes the place of `best`. std::bad_alloc when the work arrays cannot be had.
double HeldAtEnd(TVantorMathRectifCalcParms& p, const TFocalWindow& window, TCandidate& best) {
  if (!window.free || (best.focal > window.lo * (1 + kNearEnd) && best.focal < window.hi * (1 - kNearEnd))) return 0.0;
  TPolish wider(p, {window.lo / kWiderWindow, window.hi * kWiderWindow, true});
  const TCandidate moved = wider.Run(best);
  if (moved.focal <= window.lo) return window.lo;
  if (moved.focal >= window.hi) return window.hi;
  best = moved; // inside, so lower than `best` (the polish answers its start unless it gets lower)
  return 0.0;
}

// The bound (metres) of the line deviation: kMaxLineDeviationPixels pixels of `pixelSize`, or
// kMaxLineDeviation of the end points' extent when the pixel size is not known (0).
double DeviationBound(const TVantorMathRectifCalcParms& p, double pixelSize) {
  return pixelSize > 0.0 ? kMaxLineDeviationPixels * pixelSize : kMaxLineDeviation * Extent(p);
}

} // namespace

double LineDeviation(const TVantorMathRectifCalcParms& parms, const TVantorMathCameraCalibration& cc) {
  const double extent = Extent(parms);
  if (!(extent > 0.0) || !InFront(parms, cc)) return kInfinity;
  double weighted = 0.0, weights = 0.0, plain = 0.0;
  for (uint32_t i = 0; i < parms.cadentiCount; ++i) {
    const TVantorMathCadente& s = *parms.cadenti[i];
    const TVec3 d = PlaneDirection(s.targetAngle);
    // The vanishing point of the target direction, homogeneous, and the line to it from the middle.
    const double c0 = cc.mtx[0][0] * d[0] + cc.mtx[0][1] * d[1], c1 = cc.mtx[1][0] * d[0] + cc.mtx[1][1] * d[1];
    const double c2 = cc.mtx[2][0] * d[0] + cc.mtx[2][1] * d[1];
    const TVec3 vanishing{-cc.focalDist * c0, -cc.focalDist * c1, c2};
    const TVec3 line = Cross({(s.p1.x + s.p2.x) / 2, (s.p1.y + s.p2.y) / 2, 1.0}, vanishing);
    const double norm = std::hypot(line[0], line[1]);
    const double distance = norm > 0.0 ? std::abs(line[0] * s.p1.x + line[1] * s.p1.y + line[2]) / norm
                                       : std::hypot(s.p2.x - s.p1.x, s.p2.y - s.p1.y) / 2;
    const double w = std::max(s.weight, 0.0);
    weighted += w * distance * distance, weights += w, plain += distance * distance;
  }
  const double mean = weights > 0.0 ? weighted / weights : plain / parms.cadentiCount;
  return std::sqrt(mean);
}

bool ClosedFormFocal(const TVantorMathRectifCalcParms& parms, double& focal) {
  const std::vector<TCadentiGroup> groups = GroupsOf(parms);
  bool perpendicular = false;
  ForEachPerpendicularPair(groups, [&](const TCadentiGroup&, const TCadentiGroup&) { perpendicular = true; });
  if (perpendicular) {
    for (const TVanishingPair& pair : VanishingPairs(groups, Extent(parms))) {
      if (pair.FocalSquared() > 0.0) {
        focal = std::sqrt(pair.FocalSquared());
        return true;
      }
    }
    return false;
  }
  TCandidate c{};
  if (!HomographyCamera(parms, c)) return false;
  focal = c.focal;
  return true;
}

bool FocalOnWindowEnd(const TVantorMathRectifCalcParms& parms) {
  const TFocalWindow window = FocalWindowOf(parms);
  return window.free && (parms.result.focalDist == window.lo || parms.result.focalDist == window.hi);
}

int32_t PolishOrientation(TVantorMathRectifCalcParms& parms, double pixelSize) {
  const TFocalWindow window = FocalWindowOf(parms);
  const double bound = DeviationBound(parms, pixelSize);
  TCandidate best{};
  double end = 0.0;
  TLineFix fix;
  try {
    fix = JudgeLineFix(parms, bound, bound / kMaxLineDeviationPixels);
    TPolish polish(parms, window);
    for (const TCandidate& start : Starts(parms, window)) {
      const TCandidate polished = polish.Run(start);
      if (polished.error < best.error) best = polished;
    }
    // The fit stops where its finite differences no longer see a slope; started afresh from there it
    // goes on where the focal distance is barely seen (near-frontal views).
    if (std::isfinite(best.error)) {
      best = polish.Run(best);
      // Where the lines leave the focal distance open, an end of the window is no verdict on them.
      if (!fix.open) end = HeldAtEnd(parms, window, best);
    }
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  if (!std::isfinite(best.error)) return kFailed;
  TVantorMathCameraCalibration& r = parms.result;
  // Lines parallel within the bound that the camera without tilt does not explain within it (the two
  // directions not at right angles on the photograph) leave the focal distance open like a level view.
  if (const TCandidate frontal = Upright(parms, Frontal(parms, best.focal));
      fix.frontal && LineDeviation(parms, CameraOf(frontal)) <= bound) {
    r.focalDist = frontal.focal, r.omega = frontal.omega, r.fi = frontal.fi, r.kappa = frontal.kappa;
    return kOk;
  }
  best = Upright(parms, best);
  r.focalDist = end != 0.0 ? end : best.focal, r.omega = best.omega, r.fi = best.fi, r.kappa = best.kappa;
  const bool explained = LineDeviation(parms, CameraOf(best)) <= bound;
  if (!window.free && Contradicts(fix, r.focalDist)) return kOrientationFocalContradicted;
  if (fix.open) return !explained ? kFailed : window.free ? kOrientationFocalOpen : kOk;
  if (NoRealCamera(parms, bound)) return kOrientationNoRealCamera;
  if (end != 0.0) return kFailed;
  return explained ? kOk : kFailed;
}

} // namespace VantorLib
