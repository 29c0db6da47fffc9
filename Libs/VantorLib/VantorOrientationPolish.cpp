#include "VantorLib/VantorOrientationPolish.h"

#include "Fundal/ResultCodes.h"
#include "VantorLib/VantorCadentiGroups.h"
#include "VantorLib/VantorOrientationJudge.h"
#include "VantorLib/VantorOrientationModel.h"
#include "VantorLib/VantorSegmentDirection.h"
#include "VantorLib/VantorSymmetricEigen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <numbers>
#include <vector>

namespace VantorLib {

using namespace Fundal;

namespace {

constexpr double kPi = std::numbers::pi;
// Focal distances tried across the window are about this ratio apart.
constexpr double kFocalSeedRatio = 3.4;
// How far out of the shape of the best camera the camera without tilt may put the plane to be answered
// in its place: well inside what exact lines may be answered with.
constexpr double kFrontalShape = 0.005;
// The focal distances the lines' own camera is looked for in, around a fixed one.
constexpr double kOwnFocalRatio = 64.0;

// -- Vanishing points -----------------------------------------------------------------------------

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

// Two groups of perpendicular target directions with their vanishing points and what they show. With
// the principal point on the optical axis a real camera needs f^2 = -(va . vb) > 0.
struct TVanishingPair {
  const TCadentiGroup* a;
  const TCadentiGroup* b;
  TVanishingFit fa, fb;
  T_POINT2D va, vb;

  double FocalSquared() const { return -(va.x * vb.x + va.y * vb.y); }
};

// Every pair of perpendicular groups of two segments or more whose vanishing points are both finite.
std::vector<TVanishingPair> VanishingPairs(const std::vector<TCadentiGroup>& groups, double extent, double sameLine) {
  std::vector<TVanishingPair> pairs;
  ForEachPerpendicularPair(groups, [&](const TCadentiGroup& a, const TCadentiGroup& b) {
    TVanishingPair pair{&a, &b, FitVanishingPoint(a, sameLine), FitVanishingPoint(b, sameLine), {}, {}};
    if (FiniteVanishingPoint(pair.fa, extent, pair.va) && FiniteVanishingPoint(pair.fb, extent, pair.vb))
      pairs.push_back(pair);
  });
  return pairs;
}

bool HasPerpendicularPair(const std::vector<TCadentiGroup>& groups) {
  bool any = false;
  ForEachPerpendicularPair(groups, [&](const TCadentiGroup&, const TCadentiGroup&) { any = true; });
  return any;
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

void ClosedFormStarts(const TVantorMathRectifCalcParms& p, double sameLine, std::vector<TCandidate>& out) {
  const std::vector<TCadentiGroup> groups = GroupsOf(p);
  for (const TVanishingPair& pair : VanishingPairs(groups, Extent(p), sameLine)) ClosedFormStarts(pair, out);
}

// The RMS distance of a group's end points from its lines through its vanishing point.
double ConcurrenceDeviation(const TVanishingFit& fit) { return std::sqrt(fit.squares / (2 * fit.lines)); }

// Lines that no real camera explains: every pair of perpendicular directions has its vanishing points
// where f^2 <= 0, neither direction of a pair can have its vanishing point at infinity within `bound`
// (a near-frontal view, whose lines take any focal distance and so any sign of f^2 under noise), and
// each direction's lines meet in their vanishing point within it (else the lines disagree, whatever
// their vanishing points).
bool NoRealCamera(const TVantorMathRectifCalcParms& p, double bound, double sameLine) {
  const std::vector<TCadentiGroup> groups = GroupsOf(p);
  const std::vector<TVanishingPair> pairs = VanishingPairs(groups, Extent(p), sameLine);
  return !pairs.empty() && std::all_of(pairs.begin(), pairs.end(), [&](const TVanishingPair& pair) {
    return !(pair.FocalSquared() > 0.0) && ParallelDeviation(*pair.a) > bound && ParallelDeviation(*pair.b) > bound &&
           ConcurrenceDeviation(pair.fa) <= bound && ConcurrenceDeviation(pair.fb) <= bound;
  });
}

// Whether a pair of perpendicular directions has both its vanishing points finite and a real focal
// distance.
bool RealClosedForm(const std::vector<TCadentiGroup>& groups, double extent, double sameLine) {
  const std::vector<TVanishingPair> pairs = VanishingPairs(groups, extent, sameLine);
  return std::any_of(pairs.begin(), pairs.end(), [](const TVanishingPair& pair) { return pair.FocalSquared() > 0.0; });
}

// Whether every direction of a perpendicular pair has its lines parallel within `bound`.
bool AllParallel(const std::vector<TCadentiGroup>& groups, double bound) {
  bool all = true;
  ForEachPerpendicularPair(groups, [&](const TCadentiGroup& a, const TCadentiGroup& b) {
    all = all && ParallelDeviation(a) <= bound && ParallelDeviation(b) <= bound;
  });
  return all;
}

// -- Starts ---------------------------------------------------------------------------------------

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

// Focal distances across the window, about kFocalSeedRatio apart, or the fixed one.
std::vector<double> FocalSeeds(const TFocalWindow& w, double fixed) {
  if (!w.free) return {fixed};
  const int count = std::clamp(static_cast<int>(std::ceil(std::log(w.hi / w.lo) / std::log(kFocalSeedRatio))), 1, 16);
  std::vector<double> seeds;
  for (int k = 0; k < count; ++k) seeds.push_back(w.lo * std::pow(w.hi / w.lo, (k + 0.5) / count));
  return seeds;
}

// The grid's answer (in parms.result), the closed forms, and focal distances spread over the window
// with the angles of the best of those or with kappa from the segments' directions.
std::vector<TCandidate> Starts(const TLinesModel& model, const TFocalWindow& window, double sameLine) {
  const TVantorMathRectifCalcParms& p = model.Parms();
  const TVantorMathCameraCalibration& r = p.result;
  TCandidate grid{r.omega, r.fi, r.kappa, r.focalDist};
  std::vector<TCandidate> starts{grid};
  ClosedFormStarts(p, sameLine, starts);
  HomographyStart(p, starts);
  // The seeds take their angles from the best start so far, the grid's when nothing better was found.
  grid.error = model.SumOfSquares(grid);
  TCandidate angles = grid;
  for (std::size_t i = 1; i < starts.size(); ++i) {
    starts[i].focal = window.free ? window.Clamp(starts[i].focal) : grid.focal;
    if (const double e = model.SumOfSquares(starts[i]); e < angles.error) angles = starts[i], angles.error = e;
  }
  const double kappa = KappaStart(p);
  for (const double f : FocalSeeds(window, grid.focal)) {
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
TCandidate Upright(const TVantorMathRectifCalcParms& p, TCandidate c) {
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
constexpr double kWidestWindow = 1e4;

// The share of the search done once the starts are polished and the answer judged, and the polish's
// runs the judgements are counted as: the share stays short of the end until the answer is given.
constexpr double kPolishShareEnd = 0.99;
constexpr uint32_t kJudgementRuns = 16;

// Whether `c` lies near an end of a free window.
bool NearEnd(const TFocalWindow& window, const TCandidate& c) {
  return window.free && !(c.focal > window.lo * (1 + kNearEnd) && c.focal < window.hi * (1 - kNearEnd));
}

// The window much wider each way.
TFocalWindow Wider(const TFocalWindow& window) { return {window.lo / kWiderWindow, window.hi * kWiderWindow, true}; }

// The lines' own best camera where `best` lies near an end of a free window: `best` polished again in a
// much wider window. Moving back inside, it is a better camera and takes the place of `best`; moving
// past the end to a lower sum, it is the lines' own; otherwise `best` itself.
TCandidate PastEnd(TPolish& polish, const TFocalWindow& window, TCandidate& best) {
  if (!NearEnd(window, best)) return best;
  const TCandidate moved = polish.Run(best, Wider(window));
  if (moved.focal > window.lo && moved.focal < window.hi) {
    best = moved; // inside, so not higher than `best` (the polish answers its start unless it gets lower)
    return best;
  }
  return moved.error < best.error ? moved : best;
}

// Whether a camera past the end `own` lies at explains the lines within `bound`: `own` itself, or the
// camera it leads to in a window as wide as any lens's (a focal distance many times past the wider one's
// end, exact lines of a long lens on a coarse window's end).
bool ExplainedPastEnd(const TLinesModel& model, TPolish& polish, const TFocalWindow& window, const TCandidate& own,
                      double bound) {
  if (model.Deviation(own.error) <= bound) return true;
  const TFocalWindow widest{window.lo / kWidestWindow, window.hi * kWidestWindow, true};
  return model.Deviation(polish.Run(own, widest).error) <= bound;
}

// The refusal of a camera the window holds on its end: kFailed, the result's focal distance exactly on
// the end `best` lies at or near.
int32_t HeldOnWindowEnd(TVantorMathRectifCalcParms& parms, const TFocalWindow& window, const TCandidate& best) {
  parms.result.focalDist = window.NearerEnd(best.focal);
  return kFailed;
}

// The refusal of lines that no camera explains: kFailed, the result's focal distance never exactly on an
// end of a free window, so that the refusal is not read as one the window's end made.
int32_t LinesDisagree(TVantorMathRectifCalcParms& parms, const TFocalWindow& window) {
  double& focal = parms.result.focalDist;
  if (window.free && focal == window.lo) focal = std::nextafter(focal, window.hi);
  else if (window.free && focal == window.hi) focal = std::nextafter(focal, window.lo);
  return kFailed;
}

// The bound (metres) of the line deviation: kMaxLineDeviationPixels pixels of `pixelSize`, or
// kMaxLineDeviation of the end points' extent when the pixel size is not known (0).
double DeviationBound(const TVantorMathRectifCalcParms& p, double pixelSize) {
  return pixelSize > 0.0 ? kMaxLineDeviationPixels * pixelSize : kMaxLineDeviation * Extent(p);
}

// The lowest of the polished starts, each of them in `found`.
TCandidate BestOf(TPolish& polish, const std::vector<TCandidate>& starts, const TFocalWindow& window,
                  std::vector<TCandidate>& found) {
  TCandidate best{};
  for (const TCandidate& start : starts) {
    found.push_back(polish.Run(start, window));
    if (found.back().error < best.error) best = found.back();
  }
  // The fit stops where its finite differences no longer see a slope; started afresh from there it
  // goes on where the focal distance is barely seen (near-frontal views).
  return std::isfinite(best.error) ? polish.Run(best, window) : best;
}

// The lines' own camera around a fixed focal distance: the fixed camera and the closed forms polished
// with the focal distance free within kOwnFocalRatio of it.
TCandidate OwnCamera(const TLinesModel& model, TPolish& polish, const TCandidate& fixed, double sameLine) {
  std::vector<TCandidate> starts{fixed}, found;
  ClosedFormStarts(model.Parms(), sameLine, starts);
  return BestOf(polish, starts, {fixed.focal / kOwnFocalRatio, fixed.focal * kOwnFocalRatio, true}, found);
}

void Answer(TVantorMathRectifCalcParms& parms, const TCandidate& c) {
  TVantorMathCameraCalibration& r = parms.result;
  r.focalDist = c.focal, r.omega = c.omega, r.fi = c.fi, r.kappa = c.kappa;
}

} // namespace

bool ClosedFormFocal(const TVantorMathRectifCalcParms& parms, double& focal) {
  const std::vector<TCadentiGroup> groups = GroupsOf(parms);
  if (HasPerpendicularPair(groups)) {
    const double sameLine = kSameLinePixels * DeviationBound(parms, 0.0) / kMaxLineDeviationPixels;
    for (const TVanishingPair& pair : VanishingPairs(groups, Extent(parms), sameLine)) {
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

int32_t PolishOrientation(TVantorMathRectifCalcParms& parms, double pixelSize, TSearchProgress& progress, double from,
                          TSegmentsKind kind) {
  const TFocalWindow window = FocalWindowOf(parms);
  const double bound = DeviationBound(parms, pixelSize), pixel = bound / kMaxLineDeviationPixels;
  const double sameLine = kSameLinePixels * pixel;
  try {
    const TLinesModel model(parms, pixel);
    TPolish polish(model, &progress);
    std::vector<TCandidate> found;
    const std::vector<TCandidate> starts = Starts(model, window, sameLine);
    // Each start is one run, the fit afresh from the best another; the judgements of the answer run
    // a few more, about as many as a start has focal seeds.
    progress.Phase(from, kPolishShareEnd, static_cast<uint32_t>(starts.size()) + 1 + kJudgementRuns);
    TCandidate best = BestOf(polish, starts, window, found);
    if (!std::isfinite(best.error)) return kFailed;
    const TCandidate own = PastEnd(polish, window, best);
    best = Upright(parms, best);
    Answer(parms, best);
    // Control points are judged by the caller: their layout by what a click does through the camera, and
    // each point's residual against it, which their pairs do not show (the lines' judgements below take
    // the pairs of a board's corners for vanishing lines, and a focal window's end for the points' fault).
    if (kind == TSegmentsKind::kPointPairs) return kOk;
    // The cameras the lines allow: their sums within the allowance of the shape's parameters the search
    // leaves free of the lowest sum, the lines' own past a window's end included.
    const double budget =
        std::min(best.error, own.error) + model.Allowance(window.free ? kShapeParametersWithFocal : kShapeParameters);
    if (!window.free && Contradicts(model, best, OwnCamera(model, polish, best, sameLine)))
      return kOrientationFocalContradicted;
    // Control points (no perpendicular pair of directions) fix the plane through their layout, which
    // the search's sums do not judge.
    const std::vector<TCadentiGroup> groups = GroupsOf(parms);
    const bool judged = HasPerpendicularPair(groups);
    const bool explained = model.Deviation(best.error) <= bound;
    if (!explained && !(model.Deviation(own.error) <= bound) && NoRealCamera(parms, bound, sameLine))
      return kOrientationNoRealCamera;
    // The window holds the answer on its end where the lines' own camera lies past it; where no camera
    // past the end explains the lines either, a wider window would not help: they disagree.
    const bool held = own.focal != best.focal;
    if (held && (!explained || !(best.error <= budget) || !judged)) {
      if (!explained && !ExplainedPastEnd(model, polish, window, own, bound)) return LinesDisagree(parms, window);
      // Where the lines leave the proportions open past the end too, a wider window would not help.
      if (explained && judged && LeavesProportionsOpen(model, polish, Wider(window), own, found, budget))
        return kOrientationFocalOpen;
      return HeldOnWindowEnd(parms, window, best);
    }
    if (!explained) return LinesDisagree(parms, window);
    if (!judged) return kOk;
    // Vanishing points that no real camera takes (f^2 <= 0) leave the focal distance to the noise when
    // a real camera explains them: the nearest ones lie where it runs off to 0 or to infinity, and a
    // window's end, not the lines, holds the best of them there.
    const bool nearEnd = NearEnd(window, best);
    if (nearEnd && !RealClosedForm(groups, model.Extent(), sameLine)) return kOrientationFocalOpen;
    // Near an end the cameras past it are judged too: the window cuts the cameras the lines allow, not
    // what the lines show.
    if (LeavesProportionsOpen(model, polish, nearEnd ? Wider(window) : window, best, found, budget))
      return kOrientationFocalOpen;
    if (held && ShapeChangesPastEnd(model, polish, window, Wider(window), best, own, budget))
      return HeldOnWindowEnd(parms, window, best);
    TCandidate frontal = Upright(parms, Frontal(parms, best.focal));
    frontal.error = model.SumOfSquares(frontal);
    const TVantorMathCameraCalibration camera = CameraOf(best);
    if (AllParallel(groups, bound) && frontal.error <= budget &&
        Distortion(camera, CameraOf(frontal), model.Corners(camera)) <= kFrontalShape)
      Answer(parms, frontal);
    return kOk;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

} // namespace VantorLib
