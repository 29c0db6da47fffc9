/*
 * Reduces a sequence of 2D points to a few straight lines, each fitted by least squares to a run
 * of consecutive points. Execute first cuts the base points greedily into runs, then works in
 * rounds that split badly fitting runs and, as the flags ask, shift points across borders and
 * merge neighbours. The runs stay in base order, so neighbouring records always hold neighbouring
 * stretches of the input. The result getters store nothing: they project the end points of the
 * runs onto their lines when asked, so they answer for the last Execute until the lines are
 * cleared.
 */
#include "Trigal/TrxPolySimp.h"

#include "Contara/TRecListAccess.h"
#include "Fundal/IStdInterface.h"
#include "Fundal/ResultCodes.h"
#include "Trigal/TrxVect2D.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

namespace Trigal {

using Contara::IRecList;
using Contara::RecordCount;
using Fundal::T_POINT2D;

// Each record owns its point list line.Pts, which ListListClearProc frees when the record is
// cleared out of lines_.
struct T_POLYSIMPLIFIER::LineRec {
  TPolySimpLine line;
  uint32_t mergeCount; // 0 for runs of the first cut; a merge makes it one more than the smaller
};

namespace {

constexpr uint32_t kToEnd = 0xFFFFFFFF;
constexpr double kAngleLimit = 0.04366;      // |sin| of about 2.5 degrees
constexpr double kRelaxedAngleLimit = 1.0;   // anything short of perpendicular
// Two runs at 10 may still merge and give 11; a run above 10 is then left alone until the strict
// pass.
constexpr uint32_t kMaxMergeCount = 10;

std::vector<T_POINT2D> PointsOf(IRecList* list) { return Contara::RecordsOf<T_POINT2D>(list); }

IRecList* NewPointList() { return Contara::NewRecordList(static_cast<uint32_t>(sizeof(T_POINT2D))); }

// Least-squares line of y on x (vertical when all x are equal) through the points, in extended
// precision; all zero with fewer than two distinct points.
void FitLine(std::span<const T_POINT2D> points, TPolySimpLine& line) {
  // The early returns below leave this zero line, which FootOnLine and the merge test must cope
  // with. Pts is not touched, so a record can be refitted in place.
  line.A = line.B = line.C = 0.0;
  if (points.empty()) return;
  const TLineSums s(static_cast<unsigned>(points.size()), points.data());
  // The sums are relative to (x0, y0), so that reference point is added back.
  line.Centroid = {static_cast<double>(s.x0 + s.sx / s.count), static_cast<double>(s.y0 + s.sy / s.count)};
  if (points.size() < 2) return;
  const long double dxx = s.SpreadX();
  if (dxx == 0 && s.SpreadY() == 0) return;
  if (dxx == 0) {
    line.A = 1.0;
    line.C = static_cast<double>(-(s.x0 + s.sx / s.count));
    return;
  }
  const long double slope = s.Slope();
  const long double intercept = s.Intercept(slope);
  // Turns y = slope * x + intercept into A*x + B*y + C = 0 with a normal of length 1, which the
  // projection, the angle test and the comparison of C values rely on. Slope 1 and intercept 2
  // give A = -0.7071, B = 0.7071, C = -1.4142.
  const long double length = std::sqrt(static_cast<double>(1 + slope * slope));
  line.A = static_cast<double>(-slope / length);
  line.B = static_cast<double>(1 / length);
  line.C = static_cast<double>(-intercept / length);
}

// On the zero line (a run of equal points, or of one) a point stays where it is: projecting onto the
// origin would give such runs a large residual and split them into pieces for no reason.
T_POINT2D FootOnLine(const TPolySimpLine& line, const T_POINT2D& p) {
  if (line.A == 0 && line.B == 0) return p;
  // These formulas hold only for A*A + B*B = 1. For the line y = 2 (A = 0, B = 1, C = -2) the
  // point (3, 5) lands on (3, 2).
  const long double a = line.A, b = line.B, c = line.C;
  return {static_cast<double>(b * b * p.x - a * b * p.y - a * c),
          static_cast<double>(a * a * p.y - a * b * p.x - b * c)};
}

// Zero for every point on a zero line, so a run of equal points has no residual and is never split
// for its fit.
long double SquaredDistance(const TPolySimpLine& line, const T_POINT2D& p) {
  const T_POINT2D foot = FootOnLine(line, p);
  const long double dx = static_cast<long double>(p.x) - foot.x;
  const long double dy = static_cast<long double>(p.y) - foot.y;
  return dx * dx + dy * dy;
}

long double Distance(const TPolySimpLine& line, const T_POINT2D& p) {
  return std::sqrt(static_cast<double>(SquaredDistance(line, p)));
}

// ResMean is the mean of the plain distances, not of their squares: distances 0, 0 and 3 give
// ResSum 3 and ResMean 1.
void ComputeResiduals(std::span<const T_POINT2D> points, TPolySimpLine& line) {
  long double sum = 0;
  for (const T_POINT2D& p : points) sum += Distance(line, p);
  line.ResSum = static_cast<double>(sum);
  line.ResMean = points.empty() ? 0.0 : static_cast<double>(sum / points.size());
}

void FitAndMeasure(std::span<const T_POINT2D> points, TPolySimpLine& line) {
  FitLine(points, line);
  ComputeResiduals(points, line);
}

// Where a badly fitting run is best cut, measured against the line fitted to the whole run: the
// prefix or suffix (at least two points each side) with the smallest mean distance; among means
// within 1e-8 of each other the later candidate wins.
uint32_t BestCut(std::span<const T_POINT2D> points, const TPolySimpLine& line) {
  // Needs n >= 4: below that no cut leaves two points on each side, and n - 2 could wrap round.
  const size_t n = points.size();
  // prefix[i] sums the distances of the first i points, so the mean of a prefix or suffix takes
  // one division. Distances 1, 1, 1, 5, 5, 5 give a best prefix mean of 1, last reached at k = 3,
  // and a best suffix mean of 4 at k = 2, so the cut is 3.
  std::vector<long double> prefix(n + 1, 0.0L);
  for (size_t i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + Distance(line, points[i]);
  long double best1 = 1e300L, best2 = 1e300L;
  size_t k1 = 2, k2 = n - 2;
  for (size_t k = 2; k <= n - 2; ++k) {
    const long double mean = prefix[k] / k;
    if (mean <= best1 + 1e-8L) {
      best1 = mean;
      k1 = k;
    }
  }
  // Runs backwards, so here the later candidate is the longer suffix.
  for (size_t k = n - 2; k >= 2; --k) {
    const long double mean = (prefix[n] - prefix[k]) / (n - k);
    if (mean <= best2 + 1e-8L) {
      best2 = mean;
      k2 = k;
    }
  }
  return static_cast<uint32_t>(best1 <= best2 ? k1 : k2);
}

void Refit(TPolySimpLine& line) {
  const std::vector<T_POINT2D> points = PointsOf(line.Pts);
  FitAndMeasure(points, line);
}

} // namespace

// -- Construction -----------------------------------------------------------------

T_POLYSIMPLIFIER::T_POLYSIMPLIFIER() {
  basePts_ = NewPointList();
  lines_ = Contara::NewRecordList(static_cast<uint32_t>(sizeof(LineRec)));
  // Must be set before any record is stored, since clearing the list relies on it to free the
  // runs.
  if (lines_ != nullptr) lines_->SetClearProc(&ListListClearProc, this);
}

T_POLYSIMPLIFIER::~T_POLYSIMPLIFIER() {
  // The records go first, while their clear proc can still free the point lists they own.
  ClearSimp();
  Fundal::StdClassFree(lines_);
  Fundal::StdClassFree(basePts_);
}

void T_POLYSIMPLIFIER::ListListClearProc(void* record, Contara::TRecListNodeType_Dummy*, void*) {
  auto* rec = static_cast<LineRec*>(record);
  Fundal::StdClassFree(rec->line.Pts);
  rec->line.Pts = nullptr;
}

// -- Base points ------------------------------------------------------------------

void T_POLYSIMPLIFIER::Clear() {
  ClearSimp();
  if (basePts_ != nullptr) basePts_->Clear(/*clear=*/1);
}

// Answers the index of the new point, which is the count before the append, or -1 on failure.
int32_t T_POLYSIMPLIFIER::AddBasePt(const T_POINT2D* point) {
  if (basePts_ == nullptr || point == nullptr) return -1;
  const uint32_t index = RecordCount(basePts_);
  return basePts_->Append(point, nullptr) == Fundal::kOk ? static_cast<int32_t>(index) : -1;
}

uint32_t T_POLYSIMPLIFIER::GetBastPtCount() const { return RecordCount(basePts_); }

T_POINT2D* T_POLYSIMPLIFIER::GetBasePt(uint32_t index) const {
  void* record = nullptr;
  if (basePts_ == nullptr || basePts_->GetData(index, &record) != Fundal::kOk) return nullptr;
  return static_cast<T_POINT2D*>(record);
}

// -- Simplification -----------------------------------------------------------------

void T_POLYSIMPLIFIER::ClearSimp() {
  if (lines_ != nullptr) lines_->Clear(/*clear=*/1);
}

// The index must be valid, as callers use the result unchecked. Split goes on using such a pointer
// after inserting another record, so records must keep their address.
T_POLYSIMPLIFIER::LineRec* T_POLYSIMPLIFIER::Line(uint32_t index) const {
  void* record = nullptr;
  lines_->GetData(index, &record);
  return static_cast<LineRec*>(record);
}

// Takes over `run` as a new line record at position `at`; frees it when that fails.
bool T_POLYSIMPLIFIER::StoreRun(IRecList* run, const TPolySimpLine& fit, uint32_t mergeCount,
                                uint32_t at) {
  LineRec rec{fit, mergeCount};
  // Replaces the list pointer that came with `fit`: Split passes the line of another record, and
  // two records must not own the same list.
  rec.line.Pts = run;
  if (lines_->Insert(&rec, at, nullptr) == Fundal::kOk) return true;
  Fundal::StdClassFree(run);
  return false;
}

// Grows a run point by point, refitting it each time, and closes it before the point that lifts
// the mean distance above the tolerance; that point starts the next run. No base points give no
// lines and still count as success.
bool T_POLYSIMPLIFIER::FirstCut(double tolerance) {
  const std::vector<T_POINT2D> points = PointsOf(basePts_);
  const size_t n = points.size();
  if (n == 0) return true;
  const auto storeRange = [&](size_t first, size_t end, const TPolySimpLine& fit) {
    IRecList* run = NewPointList();
    if (run == nullptr) return false;
    for (size_t i = first; i < end; ++i) {
      if (run->Append(&points[i], nullptr) != Fundal::kOk) {
        Fundal::StdClassFree(run);
        return false;
      }
    }
    return StoreRun(run, fit, 0, RecordCount(lines_));
  };
  size_t runStart = 0;
  TPolySimpLine fit{};
  for (size_t i = 0; i < n; ++i) {
    // Two points always fit their line, so only runs of three or more are tested.
    if (i - runStart + 1 <= 2) continue;
    FitAndMeasure(std::span(points).subspan(runStart, i - runStart + 1), fit);
    // The stored run keeps the fit that still held the point which broke the tolerance.
    if (fit.ResMean > tolerance && n - i > 1) {
      if (!storeRange(runStart, i, fit)) return false;
      runStart = i;
    }
  }
  FitAndMeasure(std::span(points).subspan(runStart), fit);
  return storeRange(runStart, n, fit);
}

// Needs at least four points. The tail is copied and stored before the run is shortened, so a
// failure leaves the run whole and no point is lost or doubled.
bool T_POLYSIMPLIFIER::Split(uint32_t index) {
  LineRec* rec = Line(index);
  const std::vector<T_POINT2D> points = PointsOf(rec->line.Pts);
  ORTIVEX_ASSERT(points.size() >= 4);
  const uint32_t cut = BestCut(points, rec->line);
  IRecList* tail = NewPointList();
  if (tail == nullptr || tail->AppendEx(rec->line.Pts, cut, kToEnd) != Fundal::kOk) {
    Fundal::StdClassFree(tail);
    return false;
  }
  // The tail inherits the merge count, so splitting does not make a run mergeable again. Its
  // copied fit is only a placeholder until the refit below.
  if (!StoreRun(tail, rec->line, rec->mergeCount, index + 1)) return false;
  rec->line.Pts->RemoveRange(cut, kToEnd, /*clear=*/0);
  FitAndMeasure(std::span(points).first(cut), rec->line);
  FitAndMeasure(std::span(points).subspan(cut), Line(index + 1)->line);
  return true;
}

// Hands border points from the worse fitting run to its neighbour while they lie strictly nearer
// to the neighbour's line. Both lines stay fixed during the loop and are refitted once at the end.
// The giving run keeps at least two points. Answers true also when a move was wanted but failed
// for lack of a new node, so the caller does not take the round for idle.
bool T_POLYSIMPLIFIER::MoveBorder(uint32_t index) {
  TPolySimpLine& first = Line(index)->line;
  TPolySimpLine& second = Line(index + 1)->line;
  bool moved = false, tried = false;
  T_POINT2D p;
  IRecList::Node* node = nullptr;
  if (first.ResMean > second.ResMean) {
    while (RecordCount(first.Pts) > 2) {
      first.Pts->GetLast(&node);
      first.Pts->CopyDataEx(node, &p);
      if (!(SquaredDistance(second, p) < SquaredDistance(first, p))) break;
      tried = true;
      // Added to the neighbour before it is removed here, so a failed insert cannot lose the
      // point.
      if (second.Pts->Prepend(&p, nullptr) != Fundal::kOk) break;
      first.Pts->RemoveNode(node, /*clear=*/0);
      moved = true;
    }
  } else {
    while (RecordCount(second.Pts) > 2) {
      second.Pts->GetFirst(&node);
      second.Pts->CopyDataEx(node, &p);
      if (!(SquaredDistance(first, p) < SquaredDistance(second, p))) break;
      tried = true;
      if (first.Pts->Append(&p, nullptr) != Fundal::kOk) break;
      second.Pts->RemoveNode(node, /*clear=*/0);
      moved = true;
    }
  }
  if (moved) {
    Refit(first);
    Refit(second);
  }
  return tried;
}

void T_POLYSIMPLIFIER::Merge(uint32_t index) {
  LineRec* first = Line(index);
  const LineRec* second = Line(index + 1);
  first->line.Pts->Concat(second->line.Pts);
  // Counts 3 and 0 give 1, so a run that absorbs a fresh one becomes mergeable for longer. The
  // second record must be read before the next line frees it.
  first->mergeCount = std::min(first->mergeCount, second->mergeCount) + 1;
  lines_->RemoveRange(index + 1, 1, /*clear=*/1);
  Refit(first->line);
}

// One scan over neighbouring pairs. After a merge the merged line is compared with its predecessor.
// The final (strict) pass ignores merge counts and always requires the lines to be close.
bool T_POLYSIMPLIFIER::MergePass(double angleLimit, double tolerance, bool relaxed, bool strict) {
  bool merged = false;
  uint32_t i = 0;
  while (i + 1 < RecordCount(lines_)) {
    const LineRec* a = Line(i);
    const LineRec* b = Line(i + 1);
    if (!strict && (a->mergeCount > kMaxMergeCount || b->mergeCount > kMaxMergeCount)) {
      ++i;
      continue;
    }
    // With unit normals this is the sine of the angle between the lines. A zero line gives 0 and
    // passes the angle test.
    const long double cross = static_cast<long double>(a->line.A) * b->line.B -
                              static_cast<long double>(a->line.B) * b->line.A;
    // For parallel lines with the same normal the difference in C is their distance: y = 2 and y =
    // 2.3 differ by 0.3, which is close at a tolerance of 0.2 (limit 0.4).
    const bool close = std::fabs(a->line.C - b->line.C) < 2 * tolerance;
    if (std::fabs(cross) < angleLimit && (close || (relaxed && !strict))) {
      Merge(i);
      merged = true;
      if (i > 0) --i;
    } else {
      ++i;
    }
  }
  return merged;
}

bool T_POLYSIMPLIFIER::Execute(const TPolySimpParms* parms) {
  // Comes before the checks, so a refused call also drops the earlier result.
  ClearSimp();
  if (parms == nullptr || basePts_ == nullptr || lines_ == nullptr) return false;
  const uint32_t n = GetBastPtCount();
  double tolerance = parms->Tolerance;
  // A negative tolerance asks for one derived from the extent and number of points. For 100 points
  // spanning 300 by 100 it is 0.2 * sqrt(1.5 + 0.5), about 0.28.
  if (tolerance < 0 && n > 0) {
    const std::vector<T_POINT2D> points = PointsOf(basePts_);
    const auto [xMin, xMax] = std::minmax_element(points.begin(), points.end(),
                                                  [](auto& p, auto& q) { return p.x < q.x; });
    const auto [yMin, yMax] = std::minmax_element(points.begin(), points.end(),
                                                  [](auto& p, auto& q) { return p.y < q.y; });
    tolerance = 0.2 * std::sqrt(0.5 * std::fabs(xMax->x - xMin->x) / n +
                                0.5 * std::fabs(yMax->y - yMin->y) / n);
  }
  if (!FirstCut(tolerance)) return false;

  const uint32_t flags = parms->Flags;
  const uint32_t maxRounds = parms->MaxIterations != 0 ? parms->MaxIterations : n;
  const double angleLimit = (flags & kPolySimpRelaxMerge) ? kRelaxedAngleLimit : kAngleLimit;
  const auto borderPass = [this] {
    bool tried = false;
    for (uint32_t i = 0; i + 1 < RecordCount(lines_); ++i) tried |= MoveBorder(i);
    return tried;
  };
  bool stopAsked = false;
  bool answer = true;
  for (uint32_t round = 1;; ++round) {
    double largestSplit = 0.0;
    bool changed = false;
    bool idle = true; // nothing split, moved or merged, nor tried to
    for (uint32_t i = 0; i < RecordCount(lines_); ++i) {
      const TPolySimpLine& line = Line(i)->line;
      if (line.ResMean > tolerance && RecordCount(line.Pts) >= 4) {
        idle = false;
        // Read before Split, which refits the line and overwrites its mean.
        const double mean = line.ResMean;
        if (Split(i)) {
          largestSplit = std::max(largestSplit, mean);
          changed = true;
          ++i; // the new second half waits for the next round
        }
      }
    }
    // Border moves clear `idle` but do not set `changed`, so on their own they cannot keep the
    // rounds going past the number of lines.
    if (flags & kPolySimpMoveBorders) idle &= !borderPass();
    if (flags & kPolySimpMerge) {
      const bool merged = MergePass(angleLimit, tolerance, (flags & kPolySimpRelaxMerge) != 0, false);
      changed |= merged;
      idle &= !merged;
    }

    const uint32_t lines = RecordCount(lines_);
    // Two reasons to go on: splits still happen within maxRounds, or there have been no more
    // rounds than lines. maxRounds limits only the first, so 5 lines bring a sixth round even when
    // it is 1.
    const bool more = !stopAsked && ((largestSplit >= tolerance && changed && round <= maxRounds) ||
                                     round <= lines);
    // A round that changed nothing leaves the lines as it found them, so every round after it up to
    // the last (the first past the number of lines) repeats it exactly. Only a callback could tell
    // them apart; without one, go on with the last.
    if (more && idle && parms->Callback == nullptr) {
      // The loop's increment makes this lines + 1, where both reasons to go on fail.
      round = lines;
      continue;
    }
    if (!more) {
      if (flags & kPolySimpMoveBorders) borderPass();
      // Either merge flag brings the strict pass, so kPolySimpRelaxMerge alone merges only here,
      // with its wide angle limit but still only lines that are close.
      if (flags & (kPolySimpMerge | kPolySimpRelaxMerge)) MergePass(angleLimit, tolerance, false, true);
    }
    if (parms->Callback != nullptr) {
      // A false answer does not stop at once: one more round runs, does the closing passes and
      // calls back again. Execute returns the answer of that last call, so a callback that refuses
      // round 2 but accepts round 3 yields true.
      answer = parms->Callback(this, parms->UserData, round);
      stopAsked = !answer;
    }
    if (!more) break;
  }
  return answer;
}

// -- Results ----------------------------------------------------------------------

uint32_t T_POLYSIMPLIFIER::GetSimpLnCount() const { return RecordCount(lines_); }

// The copy's Pts still points to the list owned by the record; it must not be freed and is gone
// after the next ClearSimp or Execute.
bool T_POLYSIMPLIFIER::GetSimpLn(uint32_t index, TPolySimpLine* out) const {
  if (out == nullptr || index >= GetSimpLnCount()) return false;
  *out = Line(index)->line;
  return true;
}

uint32_t T_POLYSIMPLIFIER::GetSimpPtCount() const { return 2 * GetSimpLnCount(); }

namespace {
// The run's first or last point moved onto its line.
T_POINT2D RunEnd(const TPolySimpLine& line, bool last) {
  // Relies on runs never being empty, which the cuts and the two-point minimum of border moves
  // ensure.
  IRecList::Node* node = nullptr;
  if (last) line.Pts->GetLast(&node);
  else line.Pts->GetFirst(&node);
  T_POINT2D p{};
  line.Pts->CopyDataEx(node, &p);
  return FootOnLine(line, p);
}
} // namespace

bool T_POLYSIMPLIFIER::GetSimpPt(uint32_t index, T_POINT2D* out) const {
  if (out == nullptr || index >= GetSimpPtCount()) return false;
  *out = RunEnd(Line(index / 2)->line, index % 2 == 1);
  return true;
}

// Counts the vertices of one connected polyline: n lines share their inner vertices and give n +
// 1.
uint32_t T_POLYSIMPLIFIER::GetSimpPtCountEx() const {
  const uint32_t lines = GetSimpLnCount();
  return lines == 0 ? 0 : lines + 1;
}

bool T_POLYSIMPLIFIER::GetSimpPtEx(uint32_t index, T_POINT2D* out) const {
  const uint32_t count = GetSimpPtCountEx();
  if (out == nullptr || index >= count) return false;
  if (index == 0) {
    *out = RunEnd(Line(0)->line, false);
  } else if (index == count - 1) {
    *out = RunEnd(Line(index - 1)->line, true);
  } else {
    // An inner vertex is the midpoint between the end of one line and the start of the next: (4,
    // 1) and (6, 3) give (5, 2).
    const T_POINT2D a = RunEnd(Line(index - 1)->line, true);
    const T_POINT2D b = RunEnd(Line(index)->line, false);
    *out = {static_cast<double>((static_cast<long double>(a.x) + b.x) / 2),
            static_cast<double>((static_cast<long double>(a.y) + b.y) / 2)};
  }
  return true;
}

// Answers true when the base points are unevenly spaced: the sum of squared steps, divided by the
// number of points, exceeds four times the smallest squared step. For x = 0, 1, 5 that is 17 / 3 >
// 4, so true; for 0, 1, 2, 3 it is 0.75 and false. A single point gives false.
bool T_POLYSIMPLIFIER::SuggestGetOrGetEx() const {
  const std::vector<T_POINT2D> points = PointsOf(basePts_);
  if (points.empty()) return true;
  long double sum = 0, smallest = 1e30L;
  for (size_t i = 1; i < points.size(); ++i) {
    const long double dx = static_cast<long double>(points[i].x) - points[i - 1].x;
    const long double dy = static_cast<long double>(points[i].y) - points[i - 1].y;
    const long double sq = dx * dx + dy * dy;
    sum += sq;
    smallest = std::min(smallest, sq);
  }
  return sum / points.size() > 4 * smallest;
}

} // namespace Trigal
