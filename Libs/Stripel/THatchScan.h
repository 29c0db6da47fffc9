// The pieces of scanline hatching that hatching, solid filling and proxy selection share: the fill
// rule over one scanline's crossings, the placement of a line family's scanlines on its grid, and the
// walk of a family's dash sequence along one inside interval.
//
// Scan frame: the figure turned so that the family's lines are vertical; scanlines are numbered m on
// the grid x = origin.x + m * step (m a whole number held in a double), and every line carries the
// phase reference y from which its dashes are measured.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "Fundal/FundalTypes.h"
#include "Stripel/HatchPatternDef.h"
#include "Stripel/TFigEdgesList.h"

namespace Stripel {

// Decides which intervals between consecutive crossings lie inside, by fill mode (0 to 6).
class TFillRule {
public:
  // `pathCount` is the figure's declared count (mode 3), `pathSlots` the paths its edges use. May throw
  // bad_alloc.
  TFillRule(uint32_t mode, uint32_t pathCount, uint32_t pathSlots);

  // Calls emit(ya, yb) for each inside interval of the ordered crossings, in order.
  template <class Emit>
  void Walk(const std::vector<BrokenVertHatch>& crossings, Emit emit);

private:
  // Counts crossing k - 1, the lower end of the interval up to crossing k, and answers whether that
  // interval lies inside.
  bool Step(const std::vector<BrokenVertHatch>& crossings, std::size_t k);
  bool MergesRuns() const;

  uint32_t mode_;
  uint32_t pathCount_;
  std::vector<uint32_t> counts_; // per path slot, cleared after every scanline
  int64_t enclosing_ = 0;        // paths the scanline is inside (E)
  int64_t winding_ = 0;          // winding or hole count (W)
};

template <class Emit>
void TFillRule::Walk(const std::vector<BrokenVertHatch>& crossings, Emit emit) {
  const std::size_t n = crossings.size();
  enclosing_ = winding_ = 0;
  bool runOpen = false;
  double runStart = 0.0;
  double runEnd = 0.0;
  for (std::size_t k = 1; k < n; ++k) {
    const double ya = crossings[k - 1].y;
    const double yb = crossings[k].y;
    bool inside = Step(crossings, k);
    if (MergesRuns()) {
      if (inside) {
        if (!runOpen) runStart = ya;
        runOpen = true;
        runEnd = yb;
      }
      if (k == n - 1) inside = false;
    }
    if (runOpen == inside) continue;
    if (runOpen) {
      emit(runStart, runEnd);
      runOpen = false;
    } else {
      emit(ya, yb);
    }
  }
  if (!counts_.empty()) {
    for (const BrokenVertHatch& c : crossings) counts_[c.pathSlot] = 0;
  }
}

// Saturating conversion of a whole-numbered double to a line index; NaN gives `fallback`.
int64_t ToLineIndex(double v, int64_t fallback);

// The scanlines of one line family over a figure's scan-frame box.
class THatchFamilyGrid {
public:
  // `origin` is the family's origin in the scan frame; `scaledPatternLength` is 0 for a family drawn
  // without dashes. Places the first line at the largest grid x not right of the box.
  THatchFamilyGrid(const Fundal::T_POINT2D& origin, double step, double sigma, double shiftPerLine,
                   double scaledPatternLength, const Fundal::T_RECT2D& box);

  double X(double m) const { return origin_.x + m * step_; }
  // The phase reference of line m: only its value modulo the pattern length matters, and it stays at
  // or below the box's bottom so that every crossing lies above it.
  double PhaseY(double m) const;
  // The first line (at or left of the box) and the number of lines up to the box's right side.
  double FirstLine() const { return first_; }
  int64_t LineCount() const { return count_; }
  // The line indices k (from 0, line FirstLine() + k) whose x may lie in [xLo, xHi], clamped to the
  // box's lines; *lo > *hi when none. Callers test each line's x themselves.
  void LinesWithin(double xLo, double xHi, int64_t* lo, int64_t* hi) const;
  // The line nearest the point in the way picking looks for it: from the first line, right past
  // x - tolerance, then left below x + tolerance.
  double PickLine(double x, double tolerance) const;

private:
  Fundal::T_POINT2D origin_;
  double step_;
  double shiftPerLine_; // sigma x d
  double patternLength_;
  double minY_;
  double phaseOffset_ = 0.0;
  double first_ = 0.0;
  int64_t count_ = 0;
};

// Walks the dash sequence of `line` (scaled by `scale`, pattern length P = scaledPatternLength != 0)
// along an interval of length L from ya, phased against the line's reference phaseY. Calls
// piece(t0, t1, isDot) with 0 <= t0 <= t1 <= 1 for every dash and dot, in order. Nothing for L of
// 1e-6 or less. A cycle of entries that cannot move t (lengths below the interval's precision) ends
// the walk.
template <class Piece>
void WalkDashes(const HatchPatLine& line, double scale, double scaledPatternLength, double phaseY, double ya,
                double length, Piece piece) {
  if (!(length > 0.000001)) return;
  const double P = scaledPatternLength;
  const uint32_t n = line.dashCount;
  const double phi = std::fmod(ya - phaseY, P) / P;
  uint32_t i = 0;
  for (uint32_t tried = 0; tried < n && phi > line.dashes[i].end; ++tried) i = (i + 1) % n;
  double r = (line.dashes[i].end - phi) * P;
  if (line.dashes[i].length < 0.0) r = -r;
  double t = 0.0;
  uint32_t stalled = 0; // entries visited since t last moved
  while (t < 1.0 && stalled <= n) {
    if (r == 0.0) {
      piece(t, t, true);
      ++stalled;
    } else {
      const double next = std::fmin(1.0, t + std::fabs(r) / length);
      if (r > 0.0) piece(t, next, false);
      stalled = next > t ? 0 : stalled + 1;
      t = next;
    }
    i = (i + 1) % n;
    r = line.dashes[i].length * scale;
  }
}

// Whether a dash or dot of the sequence WalkDashes gives for the same arguments lies near y: a dash
// [from, to] when from - tolerance < y < to + tolerance, a dot at `from` when |from - y| < tolerance.
// The entries near y are found from its phase in the pattern, so the cost does not grow with the
// number of dashes in the interval (a pick on a finely dashed family walked millions).
bool DashNear(const HatchPatLine& line, double scaledPatternLength, double phaseY, double ya,
              double length, double y, double tolerance);

} // namespace Stripel
