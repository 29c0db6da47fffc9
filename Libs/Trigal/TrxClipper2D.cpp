/*
 * Clips a segment to an axis-parallel window by one of three routines. ClipLine picks the routine
 * from Method, and Run copies ends and window into that routine's record, calls it and copies the
 * ends back when it answers 1. SPYLineClip2D joins the region codes of both ends into an index and
 * plays the step list that a table built at compile time holds for it. LBLineClip2D narrows a
 * parameter interval edge by edge, while CSLineClip2D moves one outside end at a time and
 * classifies it again. A point on a window edge counts as inside in all three.
 */
#include "Trigal/TrxClipper2D.h"

#include <array>
#include <initializer_list>

namespace Trigal {

namespace {

// -- Edge moves ------------------------------------------------------------------------------
// Moving an end onto an edge along the segment; the product is formed before the division, in
// extended precision, and the stored ends are doubles.

enum Edge : uint8_t { kL, kR, kB, kT };

// Slot 0 stays null so that the end numbers 1 and 2 index directly and 3 - end names the other
// end. SPYLineClip2D points the slots at local copies, not at its record.
struct Segment {
  double* x[3];  // x[1], x[2]: the ends' coordinates in the caller's record
  double* y[3];
  double xmin, ymin, xmax, ymax;

  double Bound(Edge edge) const {
    switch (edge) {
    case kL: return xmin;
    case kR: return xmax;
    case kB: return ymin;
    default: return ymax;
    }
  }
  // The comparisons are strict: an end just moved onto an edge holds exactly that edge's value and
  // is no longer beyond it.
  bool Beyond(int end, Edge edge) const {
    switch (edge) {
    case kL: return *x[end] < xmin;
    case kR: return *x[end] > xmax;
    case kB: return *y[end] < ymin;
    default: return *y[end] > ymax;
    }
  }
  // The ends must differ in the coordinate that the edge fixes, or the division is by zero. With
  // xmin <= xmax and ymin <= ymax the step lists ensure this, as they move an end only when it is
  // beyond the edge and the other end is not. Example: moving (-2, 0) onto xmin = 0 with the other
  // end at (2, 4) gives y = 4 * 2 / 4 + 0 = 2, so the end becomes (0, 2).
  void Move(int end, Edge edge) {
    const int other = 3 - end;
    const long double bound = Bound(edge);
    // Differences too are taken in extended precision: rounding them to double first would move
    // the clipped end by up to an ulp of the coordinates.
    const long double xe = *x[end], ye = *y[end];
    if (edge == kL || edge == kR) {
      *y[end] = static_cast<double>((*y[other] - ye) * (bound - xe) / (*x[other] - xe) + ye);
      *x[end] = static_cast<double>(bound);
    } else {
      *x[end] = static_cast<double>((*x[other] - xe) * (bound - ye) / (*y[other] - ye) + xe);
      *y[end] = static_cast<double>(bound);
    }
  }
};

// -- SPY ------------------------------------------------------------------------------------

enum class StepOp : uint8_t { kMove, kReject, kIfBeyond };

// kMove always moves the end, kIfBeyond moves it only when it is still outside the edge, and
// kReject stops the whole clip with answer 0 in that situation.
struct Step {
  StepOp op;
  uint8_t end;
  Edge edge;
};

constexpr Step Move(int end, Edge edge) { return {StepOp::kMove, uint8_t(end), edge}; }
constexpr Step Reject(int end, Edge edge) { return {StepOp::kReject, uint8_t(end), edge}; }
constexpr Step IfBeyond(int end, Edge edge) { return {StepOp::kIfBeyond, uint8_t(end), edge}; }

// The corner-to-opposite-corner rows 0x5A, 0x69, 0x96 and 0xA5 use all six. A longer row would
// write past the array, which the constexpr build turns into a compile error.
constexpr int kMaxSteps = 6;

// kInvalid stays on indices that no pair of regions produces, such as 0x30 (left and right at
// once); SPYLineClip2D answers 0 for it, as for kReject.
enum class Verdict : uint8_t { kInvalid, kAccept, kReject, kRun };

struct Case {
  Verdict verdict = Verdict::kInvalid;
  uint8_t count = 0;
  Step steps[kMaxSteps] = {};
};

// Both ends outside without a common edge: the fixed sequences, run left to right.
struct SequenceRow {
  uint16_t code;
  std::initializer_list<Step> steps;
};

constexpr uint8_t kLeft = 1, kRight = 2, kBelow = 4, kAbove = 8;

constexpr bool IsRegion(unsigned c) {
  const unsigned h = c & (kLeft | kRight), v = c & (kBelow | kAbove);
  return c < 16 && h != (kLeft | kRight) && v != (kBelow | kAbove);
}

// One end inside: the other end onto its edge, a corner end onto the side edge first and onto
// the bottom or top edge only when still beyond it.
constexpr Case OneInside(int end, unsigned region) {
  // No Reject step is needed, because a segment with one end inside always meets the window.
  // Example with window 0..10, inside end (5, 5) and the other at (-5, -15): the move onto the
  // left edge gives (0, -5), still below, so the second step moves it to (2.5, 0).
  Case c;
  c.verdict = Verdict::kRun;
  const bool side = (region & (kLeft | kRight)) != 0;
  const Edge sideEdge = (region & kLeft) ? kL : kR;
  const Edge levelEdge = (region & kBelow) ? kB : kT;
  if (side) {
    c.steps[c.count++] = Move(end, sideEdge);
    if (region & (kBelow | kAbove))
      c.steps[c.count++] = IfBeyond(end, levelEdge);
  } else {
    c.steps[c.count++] = Move(end, levelEdge);
  }
  return c;
}

// The loops fill the cases that follow from a rule: both inside, a shared outside edge, one end
// inside. The rows supply the pairs of outside regions with no edge in common. Row steps are
// appended at count, so a row's code must be one the loops leave empty and must appear once.
constexpr std::array<Case, 256> BuildCases() {
  // A Reject follows a move when the moved end may still lie beyond an edge that the other end is
  // beyond too; nothing is visible then. Row 0x16 with window 0..10 and ends (-5, 5), (15, -5):
  // end 1 moves to (0, 2.5), which is not below, so the clip goes on; end 2 moves to (5, 0), which
  // is not right of the window, so the last step does nothing.
  const SequenceRow rows[] = {
      {0x12, {Move(1, kL), Move(2, kR)}},
      {0x14, {Move(1, kL), Reject(1, kB), Move(2, kB)}},
      {0x16, {Move(1, kL), Reject(1, kB), Move(2, kB), IfBeyond(2, kR)}},
      {0x18, {Move(1, kL), Reject(1, kT), Move(2, kT)}},
      {0x1A, {Move(1, kL), Reject(1, kT), Move(2, kT), IfBeyond(2, kR)}},
      {0x21, {Move(1, kR), Move(2, kL)}},
      {0x24, {Move(1, kR), Reject(1, kB), Move(2, kB)}},
      {0x25, {Move(1, kR), Reject(1, kB), Move(2, kB), IfBeyond(2, kL)}},
      {0x28, {Move(1, kR), Reject(1, kT), Move(2, kT)}},
      {0x29, {Move(1, kR), Reject(1, kT), Move(2, kT), IfBeyond(2, kL)}},
      {0x41, {Move(1, kB), Reject(1, kL), Move(2, kL), IfBeyond(2, kB)}},
      {0x42, {Move(1, kB), Reject(1, kR), Move(2, kR)}},
      {0x48, {Move(1, kB), Move(2, kT)}},
      {0x49, {Move(1, kB), Reject(1, kL), Move(2, kL), IfBeyond(2, kT)}},
      {0x4A, {Move(1, kB), Reject(1, kR), Move(2, kR), IfBeyond(2, kT)}},
      {0x52, {Move(2, kR), Reject(2, kB), Move(1, kB), IfBeyond(1, kL)}},
      {0x58, {Move(2, kT), Reject(2, kL), Move(1, kB), IfBeyond(1, kL)}},
      {0x5A, {Move(1, kL), Reject(1, kT), Move(2, kR), Reject(2, kB), IfBeyond(1, kB), IfBeyond(2, kT)}},
      {0x61, {Move(2, kL), Reject(2, kB), Move(1, kB), IfBeyond(1, kR)}},
      {0x68, {Move(2, kT), Reject(2, kR), Move(1, kR), IfBeyond(1, kB)}},
      {0x69, {Move(2, kL), Reject(2, kB), Move(1, kR), Reject(1, kT), IfBeyond(2, kT), IfBeyond(1, kB)}},
      {0x81, {Move(1, kT), Reject(1, kL), Move(2, kL)}},
      {0x82, {Move(1, kT), Reject(1, kR), Move(2, kR)}},
      {0x84, {Move(1, kT), Move(2, kB)}},
      {0x85, {Move(1, kT), Reject(1, kL), Move(2, kL), IfBeyond(2, kB)}},
      {0x86, {Move(1, kT), Reject(1, kR), Move(2, kR), IfBeyond(2, kB)}},
      {0x92, {Move(2, kR), Reject(2, kT), Move(1, kT), IfBeyond(1, kL)}},
      {0x94, {Move(2, kB), Reject(2, kL), Move(1, kL), IfBeyond(1, kT)}},
      {0x96, {Move(1, kL), Reject(1, kB), Move(2, kR), Reject(2, kT), IfBeyond(1, kT), IfBeyond(2, kB)}},
      {0xA1, {Move(2, kL), Reject(2, kT), Move(1, kT), IfBeyond(1, kR)}},
      {0xA4, {Move(2, kB), Reject(2, kR), Move(1, kR), IfBeyond(1, kT)}},
      {0xA5, {Move(2, kL), Reject(2, kT), Move(1, kR), Reject(1, kB), IfBeyond(2, kB), IfBeyond(1, kT)}},
  };
  std::array<Case, 256> cases{};
  for (unsigned c1 = 0; c1 < 16; ++c1) {
    for (unsigned c2 = 0; c2 < 16; ++c2) {
      if (!IsRegion(c1) || !IsRegion(c2))
        continue;
      Case& c = cases[16 * c1 + c2];
      if (c1 == 0 && c2 == 0)
        c.verdict = Verdict::kAccept;
      else if ((c1 & c2) != 0)
        c.verdict = Verdict::kReject;
      else if (c1 == 0)
        c = OneInside(2, c2);
      else if (c2 == 0)
        c = OneInside(1, c1);
    }
  }
  for (const SequenceRow& row : rows) {
    Case& c = cases[row.code];
    c.verdict = Verdict::kRun;
    for (const Step& s : row.steps)
      c.steps[c.count++] = s;
  }
  return cases;
}

constexpr std::array<Case, 256> kCases = BuildCases();

unsigned SpyRegion(double x, double y, const SPYLINECLIPPERPARAMS& p) {
  unsigned code = 0;
  if (x < p.xmin)
    code = kLeft;
  else if (x > p.xmax)
    code = kRight;
  if (y < p.ymin)
    code |= kBelow;
  else if (y > p.ymax)
    code |= kAbove;
  return code;
}

// -- Cohen-Sutherland -------------------------------------------------------------------------

constexpr uint16_t kCsAbove = 1, kCsBelow = 2, kCsRight = 4, kCsLeft = 8;

// The bit values differ from those of SpyRegion (1 is above here but left there), so the codes of
// the two routines cannot be exchanged.
uint16_t CsRegion(double x, double y, const CSLINECLIPPERPARAMS& p) {
  uint16_t code = 0;
  if (y > p.ymax)
    code = kCsAbove;
  else if (y < p.ymin)
    code = kCsBelow;
  if (x > p.xmax)
    code |= kCsRight;
  else if (x < p.xmin)
    code |= kCsLeft;
  return code;
}

// -- Liang-Barsky -------------------------------------------------------------------------------

// Narrows [t0, t1] by one edge; false when the segment lies outside it.
bool LbEdge(double p, double q, double& t0, double& t1) {
  // r = q / p is the parameter at which the line crosses the edge. A negative p means the segment
  // is entering, so r can raise t0; a positive p means it is leaving, so r can lower t1. From x =
  // -5 to 15 in a window 0..10, the left edge gives -5 / -20 = 0.25 and the right edge 15 / 20 =
  // 0.75. Equality passes, so a segment that only touches a corner is kept as a single point.
  if (p < 0.0) {
    const double r = q / p;
    if (r > t1)
      return false;
    if (r > t0)
      t0 = r;
  } else if (p > 0.0) {
    const double r = q / p;
    if (r < t0)
      return false;
    if (r < t1)
      t1 = r;
  } else if (q < 0.0) {
    // With p zero there is no crossing and only the side counts. A segment of zero length has p =
    // 0 for all four edges, so it is accepted exactly when its point is in the window.
    return false;
  }
  return true;
}

template <typename Params>
void CopyIn(Params& params, const T_POINT2D& p1, const T_POINT2D& p2, const T_RECT2D& w) {
  params.x1 = p1.x;
  params.y1 = p1.y;
  params.x2 = p2.x;
  params.y2 = p2.y;
  params.xmin = w.xMin;
  params.ymin = w.yMin;
  params.xmax = w.xMax;
  params.ymax = w.yMax;
}

// Params is deduced from the routine passed in. q1 and q2 are written only when it answers 1.
template <typename Params>
bool Run(int (*clip)(Params&), const T_POINT2D& p1, const T_POINT2D& p2, const T_RECT2D& w,
         T_POINT2D& q1, T_POINT2D& q2) {
  Params params{};
  CopyIn(params, p1, p2, w);
  if (clip(params) != 1)
    return false;
  q1 = {params.x1, params.y1};
  q2 = {params.x2, params.y2};
  return true;
}

} // namespace

int SPYLineClip2D(SPYLINECLIPPERPARAMS& params) {
  // End 1 takes the high four bits and end 2 the low four: left (1) and right-below (6) give 0x16.
  // Code is stored even when the answer is 0.
  params.Code = static_cast<uint16_t>(16 * SpyRegion(params.x1, params.y1, params) +
                                      SpyRegion(params.x2, params.y2, params));
  const Case& c = kCases[params.Code];
  switch (c.verdict) {
  case Verdict::kAccept:
    return 1;
  case Verdict::kRun:
    break;
  default:
    return 0;
  }
  // Work on a copy so that a rejection leaves the record's ends unchanged.
  double x[3] = {0.0, params.x1, params.x2};
  double y[3] = {0.0, params.y1, params.y2};
  Segment seg{{nullptr, &x[1], &x[2]}, {nullptr, &y[1], &y[2]},
              params.xmin, params.ymin, params.xmax, params.ymax};
  for (int i = 0; i < c.count; ++i) {
    const Step& s = c.steps[i];
    switch (s.op) {
    case StepOp::kMove:
      seg.Move(s.end, s.edge);
      break;
    case StepOp::kReject:
      if (seg.Beyond(s.end, s.edge))
        return 0;
      break;
    case StepOp::kIfBeyond:
      if (seg.Beyond(s.end, s.edge))
        seg.Move(s.end, s.edge);
      break;
    }
  }
  params.x1 = x[1];
  params.y1 = y[1];
  params.x2 = x[2];
  params.y2 = y[2];
  return 1;
}

int LBLineClip2D(LBLINECLIPPERPARAMS& params) {
  double t0 = 0.0, t1 = 1.0;
  const double dx = params.x2 - params.x1, dy = params.y2 - params.y1;
  if (!LbEdge(-dx, params.x1 - params.xmin, t0, t1) ||
      !LbEdge(dx, params.xmax - params.x1, t0, t1) ||
      !LbEdge(-dy, params.y1 - params.ymin, t0, t1) ||
      !LbEdge(dy, params.ymax - params.y1, t0, t1))
    return 0;
  // Both new ends are measured from this saved start. An end whose parameter is still 0 or 1 is
  // not rewritten, so it keeps its exact coordinates instead of a rounded sum.
  const double x1 = params.x1, y1 = params.y1;
  if (t1 < 1.0) {
    params.x2 = x1 + t1 * dx;
    params.y2 = y1 + t1 * dy;
  }
  if (t0 > 0.0) {
    params.x1 = x1 + t0 * dx;
    params.y1 = y1 + t0 * dy;
  }
  return 1;
}

// The ends are moved in the record itself, so after an answer of 0 it may hold an end already
// moved; Run then ignores the record.
int CSLineClip2D(CSLINECLIPPERPARAMS& params) {
  // Each round puts one end onto one edge, so both ends are inside after at most one round per
  // end and edge; the bound only stops rounding from bouncing an end between two edges.
  constexpr int kMaxRounds = 8;
  uint16_t code1 = CsRegion(params.x1, params.y1, params);
  uint16_t code2 = CsRegion(params.x2, params.y2, params);
  // The test for both ends inside comes before the bound, so a segment finished by the eighth move
  // is still accepted.
  for (int round = 0; (code1 | code2) != 0; ++round) {
    if ((code1 & code2) != 0 || round == kMaxRounds)
      return 0;
    // The codes share no bit here and c is not zero, so c == code1 below holds only when end 1 was
    // chosen.
    const uint16_t c = code1 != 0 ? code1 : code2;
    long double x, y;
    // The other end is not beyond the chosen edge, so the divisor is not zero. A corner end goes
    // to the top or bottom edge first and, if still outside at a side, is moved again in a later
    // round.
    if (c & (kCsAbove | kCsBelow)) {
      y = (c & kCsAbove) ? params.ymax : params.ymin;
      x = params.x1 + static_cast<long double>(params.x2 - params.x1) * (y - params.y1) /
                          (params.y2 - params.y1);
    } else {
      x = (c & kCsRight) ? params.xmax : params.xmin;
      y = params.y1 + static_cast<long double>(params.y2 - params.y1) * (x - params.x1) /
                          (params.x2 - params.x1);
    }
    if (c == code1) {
      params.x1 = static_cast<double>(x);
      params.y1 = static_cast<double>(y);
      code1 = CsRegion(params.x1, params.y1, params);
    } else {
      params.x2 = static_cast<double>(x);
      params.y2 = static_cast<double>(y);
      code2 = CsRegion(params.x2, params.y2, params);
    }
  }
  return 1;
}

bool T_CLIPPER2D::ClipLine(const T_POINT2D& p1, const T_POINT2D& p2, T_POINT2D& q1,
                           T_POINT2D& q2) const {
  const T_POINT2D in1 = p1, in2 = p2;  // q1, q2 may alias p1, p2
  bool visible = false;
  switch (Method) {
  case kSPY:
    visible = Run(SPYLineClip2D, in1, in2, Window, q1, q2);
    break;
  case kLiangBarsky:
    visible = Run(LBLineClip2D, in1, in2, Window, q1, q2);
    break;
  case kCohenSutherland:
    visible = Run(CSLineClip2D, in1, in2, Window, q1, q2);
    break;
  default:
    break;
  }
  // A Method value without a case ends here too. The caller gets the original ends back, so only
  // the return value tells a rejected segment from one that needed no clipping.
  if (!visible) {
    q1 = in1;
    q2 = in2;
  }
  return visible;
}

} // namespace Trigal
