#include "Polyrex/PrxSplit.h"

#include "Fundal/OutOfMemory.h"
#include "Fundal/PlaneSums.h"
#include "Polyrex/PrxObjects.h"
#include "Polyrex/PrxPieceBuilder.h"
#include "Polyrex/PrxPolygonCrossings.h"
#include "Polyrex/PrxRayCrossings.h"
#include "Polyrex/PrxShape.h"
#include "Polyrex/PrxShapeSet.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace Polyrex {

namespace {

// The split works in a frame of its own: coordinates taken from a, turned so that the line becomes the
// vertical x = 0. From a point of the line, a small figure far from the origin keeps the precision of
// its own size (at 5e6 a sum over absolute coordinates rounds a 1 cm figure away). A vertex lies on
// the line, and two points are one, within this part of the figure's extent: an absolute tolerance is
// all of a tiny figure and less than the rounding of a huge one.
constexpr double kRelativeTolerance = 1e-9;
constexpr uint32_t kEvenSplit = kPrxSplitPoint | kPrxSplitEven;
constexpr uint32_t kOddSplit = kPrxSplitPoint | kPrxSplitOdd;

// An edge after the cuts; `crossing` is the position of the crossing a split piece belongs to, or -1.
struct TCutEdge {
  PRX_XYZ start;
  PRX_XYZ end;
  uint32_t flags;
  int32_t crossing;
};

// A piece as a chain of edge ranges, so that joining two pieces costs nothing.
struct TRange {
  uint32_t first;
  uint32_t count;
  int32_t next; // -1 ends the chain
};

struct TChain {
  int32_t head = -1;
  int32_t tail = -1;
};

// Takes out of a closed ring every vertex where it runs back the way it came within `tolerance` sideways
// (a spike of no width: where the line touches a vertex, a piece runs to it and back); answers whether a
// piece is left: 3 vertices or more, one of them off the line (the vertical x = 0) as the crossings take
// it, more than the tolerance. A piece within the tolerance everywhere is the line running along the
// outline; any other is cut off, however thin (a rule by area dropped triangles up to twice the tolerance
// wide). Spikes are judged by the piece's own edges, never by the size of the whole figure: a corner of a
// millimetre notch on a kilometre figure, whose right angle rounding in the turned frame tips a little
// past 90 degrees, is a corner, not a spike.
bool IsPiece(std::vector<PRX_XYZ>* ring, double tolerance) {
  std::vector<PRX_XYZ>& v = *ring;
  // The spike's width: the height of the triangle prev, v, next over its longest side, which for a
  // reversal is the longer of the two edges.
  auto spike = [tolerance](const PRX_XYZ& o, const PRX_XYZ& p, const PRX_XYZ& q) {
    const double inX = p.x - o.x, inY = p.y - o.y, outX = q.x - p.x, outY = q.y - p.y;
    if (inX * outX + inY * outY >= 0.0) return false;
    const double longer = std::max(std::hypot(inX, inY), std::hypot(outX, outY));
    return std::fabs(Fundal::Cross(o, p, q)) <= tolerance * longer;
  };
  for (std::size_t i = 0; v.size() >= 3 && i < v.size();) {
    if (spike(v[(i + v.size() - 1) % v.size()], v[i], v[(i + 1) % v.size()])) {
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
      i = i == 0 ? 0 : i - 1; // the neighbours meet now: look at the one before again
    } else {
      ++i;
    }
  }
  return v.size() >= 3 &&
         std::any_of(v.begin(), v.end(), [tolerance](const PRX_XYZ& p) { return LineSide(p.x, tolerance) != 0; });
}

// One split: the cut edges in the scan frame, and the set the pieces go to.
class TSplitter {
public:
  TSplitter(PRX_HSHP shape, const PRX_XY& a, double rot, PRX_HSHPSET set)
      : shape_(shape), a_(a), rot_(rot), set_(set), closed_((shape->flags & kPrxShapeClosed) != 0) {}

  // Cuts the edges at every crossing of the line; false when the line misses the shape.
  bool Cut();
  // The pieces in their order; kPrxOutOfMemory when one cannot be made.
  int32_t OpenPieces();
  int32_t ClosedPieces();

private:
  // The shape's edges in the split's frame; sets epsilon_.
  std::vector<PRX_EDGE> ShapeEdges();
  void MergeAtVertices(const std::vector<PRX_EDGE>& original);
  TChain Chain(uint32_t first, uint32_t count);
  void Join(TChain* chain, const TChain& more);
  bool IsChord(int32_t lower, int32_t upper) const;
  // Turns the chain's edges back into a shape and adds it to the set.
  int32_t Emit(const TChain& chain, bool closed);

  PRX_HSHP shape_;
  PRX_XY a_;
  double rot_;
  PRX_HSHPSET set_;
  bool closed_;
  double epsilon_ = 0.0;
  std::vector<TRayCrossing> crossings_;
  std::vector<TCutEdge> edges_;
  std::vector<uint32_t> markers_; // the edges that begin at a split point, in order
  std::vector<TRange> ranges_;
};

std::vector<PRX_EDGE> TSplitter::ShapeEdges() {
  const uint32_t n = shape_->points->records.Count();
  std::vector<PRX_XYZ> vertices(n);
  const TTurn turn({0.0, 0.0}, rot_);
  double reach = 0.0;
  for (uint32_t i = 0; i < n; ++i) {
    const PRX_POINT& v = shape_->points->Point(i);
    PRX_XYZ& p = vertices[i];
    p = {v.x - a_.x, v.y - a_.y, v.z};
    if (rot_ != 0.0) turn.Apply(p);
    reach = std::max({reach, std::fabs(p.x), std::fabs(p.y)});
  }
  TBounds box;
  box.Refresh(n, [&vertices](uint64_t i) { return vertices[i]; });
  // The figure's extent, and what turning about a far point of the line costs in rounding.
  epsilon_ = kRelativeTolerance * std::max(box.max.x - box.min.x, box.max.y - box.min.y) +
             16 * std::numeric_limits<double>::epsilon() * reach;
  const uint32_t count = closed_ ? n : n - 1;
  std::vector<PRX_EDGE> edges;
  edges.reserve(count);
  for (uint32_t i = 0; i < count; ++i)
    edges.push_back({shape_, 0, static_cast<int32_t>(i), vertices[i], vertices[i + 1 == n ? 0 : i + 1], 0});
  return edges;
}

// Cutting at the crossings in their order along the line, one at a time, gives for an edge crossed at
// q1, ..., qm (in that order) the pieces start-qm, qm-q(m-1), ..., q1-end, the piece from qj carrying
// qj's parity; the first of them is found again through the first crossing of that edge. All cuts are
// made here in one pass.
bool TSplitter::Cut() {
  const std::vector<PRX_EDGE> original = ShapeEdges();
  if (closed_) {
    AddPolygonCrossings(original, 0.0, epsilon_, &crossings_);
  } else {
    for (uint32_t i = 0; i < original.size(); ++i)
      AddRayCrossings(original[i], i, 0.0, epsilon_, &crossings_);
    MergeAtVertices(original);
  }
  if (crossings_.empty()) return false;
  SortRayCrossings(&crossings_);
  // The crossings' positions grouped by edge, each edge's in their order along the line.
  std::vector<int32_t> byEdge(crossings_.size());
  for (std::size_t i = 0; i < byEdge.size(); ++i) byEdge[i] = static_cast<int32_t>(i);
  std::stable_sort(byEdge.begin(), byEdge.end(), [this](int32_t p, int32_t q) {
    return crossings_[p].data.edge < crossings_[q].data.edge;
  });
  edges_.reserve(original.size() + crossings_.size());
  std::size_t next = 0;
  for (uint32_t i = 0; i < original.size(); ++i) {
    const std::size_t first = next;
    while (next < byEdge.size() && crossings_[byEdge[next]].data.edge == i) ++next;
    const std::size_t m = next - first;
    PRX_XYZ from = original[i].start;
    uint32_t flags = 0;
    int32_t crossing = -1;
    for (std::size_t k = m; k-- > 0;) { // from the last cut along the line back to the first
      const int32_t cut = byEdge[first + k];
      const PRX_XYZ at = XYZOf(crossings_[cut].point);
      edges_.push_back({from, at, flags, crossing});
      from = at;
      flags = cut % 2 == 0 ? kEvenSplit : kOddSplit;
      crossing = k + 1 == m ? byEdge[first] : -1;
    }
    edges_.push_back({from, original[i].end, flags, crossing});
  }
  for (uint32_t i = 0; i < edges_.size(); ++i) {
    if ((edges_[i].flags & kPrxSplitPoint) != 0) markers_.push_back(i);
  }
  return true;
}

// A vertex of an open outline on the line is met by both edges at it. Where the outline passes through
// the line there, the two crossings are one (the edge leaving the vertex keeps it); where it only
// touches the line, none.
void TSplitter::MergeAtVertices(const std::vector<PRX_EDGE>& original) {
  const uint32_t n = static_cast<uint32_t>(original.size());
  std::vector<int32_t> crossingOf(n, -1);
  for (std::size_t c = 0; c < crossings_.size(); ++c) {
    if (crossings_[c].data.kind == kPrxCrossing)
      crossingOf[crossings_[c].data.edge] = static_cast<int32_t>(c);
  }
  auto side = [this](double x) { return LineSide(x, epsilon_); };
  std::vector<bool> dropped(crossings_.size());
  for (uint32_t out = 0; out < n; ++out) {
    if (out == 0) continue; // the first vertex has no edge coming in
    const uint32_t in = out - 1;
    if (crossingOf[in] < 0 || crossingOf[out] < 0 || side(original[out].start.x) != 0) continue;
    const int before = side(original[in].start.x);
    const int after = side(original[out].end.x);
    if (before == 0 || after == 0) continue; // a neighbour on the line too: left as it comes
    dropped[crossingOf[in]] = true;
    if (before == after) dropped[crossingOf[out]] = true;
  }
  std::size_t kept = 0;
  for (std::size_t c = 0; c < crossings_.size(); ++c) {
    if (!dropped[c]) crossings_[kept++] = crossings_[c];
  }
  crossings_.resize(kept);
}

TChain TSplitter::Chain(uint32_t first, uint32_t count) {
  if (count == 0) return {};
  ranges_.push_back({first, count, -1});
  const int32_t index = static_cast<int32_t>(ranges_.size() - 1);
  return {index, index};
}

void TSplitter::Join(TChain* chain, const TChain& more) {
  if (more.head < 0) return;
  if (chain->head < 0) {
    *chain = more;
    return;
  }
  ranges_[chain->tail].next = more.head;
  chain->tail = more.tail;
}

// The crossings of two neighbouring split pieces bound a chord inside the shape when they follow each
// other along the line, the lower at an even position (the line enters the shape there).
bool TSplitter::IsChord(int32_t lower, int32_t upper) const {
  if (lower < 0 || upper < 0 || std::abs(lower - upper) != 1) return false;
  return std::min(lower, upper) % 2 == 0;
}

int32_t TSplitter::Emit(const TChain& chain, bool closed) {
  if (chain.head < 0) return kPrxOk;
  std::vector<PRX_XYZ> vertices;
  TPieceBuilder builder(epsilon_ * epsilon_);
  auto collect = [&](const PRX_XYZ& p) {
    vertices.push_back(p);
    return true;
  };
  for (int32_t r = chain.head; r >= 0; r = ranges_[r].next) {
    for (uint32_t k = 0; k < ranges_[r].count; ++k) {
      const TCutEdge& e = edges_[ranges_[r].first + k];
      builder.Add(e.start, e.end, ranges_[r].next < 0 && k + 1 == ranges_[r].count, collect);
    }
  }
  if (closed ? !IsPiece(&vertices, epsilon_) : vertices.size() < 2) return kPrxOk;
  PRX_HSHP piece = nullptr;
  if (int32_t rc = PrxShpAlloc(&piece, 0, 32); rc != kPrxOk) return rc;
  const TTurn back({0.0, 0.0}, -rot_);
  bool made = true;
  for (const PRX_XYZ& p : vertices) {
    PRX_POINT vertex{p.x, p.y, p.z, 0};
    if (rot_ != 0.0) back.Apply(vertex);
    vertex.x += a_.x;
    vertex.y += a_.y;
    made = made && PrxShpAddVtx(piece, &vertex, nullptr, nullptr) == kPrxOk;
  }
  if (made && closed) PrxShpModifyFlags(piece, kPrxShapeClosed, 1);
  if (!made || PrxShpSetAddShape(set_, piece, nullptr, nullptr) != kPrxOk) {
    PrxShpFree(piece);
    return kPrxOutOfMemory;
  }
  return kPrxOk;
}

// The pieces between consecutive split points in outline order, then the two end pieces: for an open
// outline the one before the first split point and the one after the last (the shorter first when the
// last is a single edge), for a closed outline the arc through the first vertex.
int32_t TSplitter::OpenPieces() {
  const uint32_t n = static_cast<uint32_t>(edges_.size());
  for (std::size_t k = 0; k + 1 < markers_.size(); ++k) {
    if (int32_t rc = Emit(Chain(markers_[k], markers_[k + 1] - markers_[k]), false); rc != kPrxOk) return rc;
  }
  const TChain prefix = Chain(0, markers_.front());
  TChain suffix = Chain(markers_.back(), n - markers_.back());
  if (closed_) {
    Join(&suffix, prefix);
    return Emit(suffix, false);
  }
  const bool suffixFirst = n - markers_.back() == 1;
  if (int32_t rc = Emit(suffixFirst ? suffix : prefix, false); rc != kPrxOk) return rc;
  return Emit(suffixFirst ? prefix : suffix, false);
}

// Walks the split pieces in outline order; whenever two neighbours bound a chord, the first one closed
// by the chord is a piece, and the second joins the piece before them (the outline now runs along the
// chord). What is left at the end is the last piece of a closed shape.
int32_t TSplitter::ClosedPieces() {
  struct TOpen {
    int32_t crossing;
    TChain chain;
  };
  const uint32_t n = static_cast<uint32_t>(edges_.size());
  TChain rest = Chain(0, markers_.front());
  std::vector<TOpen> open;
  for (std::size_t k = 0; k < markers_.size(); ++k) {
    const uint32_t end = k + 1 < markers_.size() ? markers_[k + 1] : n;
    open.push_back({edges_[markers_[k]].crossing, Chain(markers_[k], end - markers_[k])});
    while (open.size() >= 2 && IsChord(open[open.size() - 2].crossing, open.back().crossing)) {
      const TChain joined = open.back().chain;
      if (int32_t rc = Emit(open[open.size() - 2].chain, true); rc != kPrxOk) return rc;
      open.resize(open.size() - 2);
      Join(open.empty() ? &rest : &open.back().chain, joined);
    }
  }
  if (!closed_) return kPrxOk;
  for (const TOpen& o : open) Join(&rest, o.chain);
  return Emit(rest, true);
}

} // namespace

int32_t PrxShpSplitByRay(PRX_HSHP shape, const PRX_XY* a, const PRX_XY* b, int32_t mode, PRX_HSHPSET* set) {
  if (set != nullptr) *set = nullptr;
  if (shape == nullptr || a == nullptr || b == nullptr || set == nullptr) return kPrxInvalidArg;
  if (shape->points->records.Count() < 2) return kPrxTooFewForEdges;
  PRX_HSHPSET pieces = nullptr;
  if (int32_t rc = PrxShpSetAlloc(&pieces, 0, 8); rc != kPrxOk) return rc;
  const double dx = b->x - a->x;
  const double dy = b->y - a->y;
  int32_t rc = kPrxOk;
  if (dx != 0.0 || dy != 0.0) {
    const double theta =
        dx == 0.0 ? (dy > 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2) : std::atan2(dy, dx);
    // Turned however little: a line a ten-thousandth of a radian off the vertical, taken as vertical,
    // cuts a figure up to a ten-thousandth of its length away from the line.
    const double rot = std::numbers::pi / 2 - theta;
    rc = Fundal::AnswerOnOutOfMemory(kPrxOutOfMemory, [&] {
      TSplitter splitter(shape, *a, rot, pieces);
      if (!splitter.Cut()) return kPrxOk;
      return mode == 1 ? splitter.ClosedPieces() : splitter.OpenPieces();
    });
  }
  if (rc != kPrxOk) {
    PrxShpSetFree(pieces);
    return rc;
  }
  *set = pieces;
  return kPrxOk;
}

int32_t PrxShpFndSplitRay(PRX_HSHP shape, int32_t mode, PRX_XY* p1, PRX_XY* p2, double target, int32_t side,
                          double* area, uint32_t limit) {
  if (area != nullptr) *area = 0.0;
  if (shape == nullptr || p1 == nullptr || p2 == nullptr || !(target > 0.0)) return kPrxInvalidArg;
  if (p1->x == p2->x && p1->y == p2->y) return kPrxInvalidArg;
  if (shape->points->records.Count() < 3) return kPrxTooFewVertices;
  double whole = 0.0;
  PrxShpCalcArea(shape, &whole);
  if (!(whole >= 0.000001)) return kPrxAreaTooSmall;

  const PRX_XY origin = *p1;
  const double rot = std::numbers::pi / 2 - std::atan2(p2->y - p1->y, p2->x - p1->x);
  PRX_HSHP turned = nullptr;
  if (int32_t rc = PrxShpClone(shape, &turned); rc != kPrxOk) return rc;
  PrxShpRotate(turned, &origin, rot);
  PRX_XYZ lo{}, hi{};
  PrxShpGetBounds(turned, &lo, &hi);
  PrxShpCalcArea(turned, &whole);
  const double goal = (mode == 1 ? target * whole : target);
  const double wanted = side == 0 ? whole - goal : goal;
  // The area left of x: from the clone's left side to x (none when x has not moved off that side).
  auto leftOf = [&](double x) {
    double part = 0.0;
    PrxShpCalcAreaXRng(turned, lo.x, x, &part);
    return part;
  };
  double low = lo.x;
  double high = hi.x;
  double x = (lo.x + hi.x) / 2;
  double part = leftOf(x);
  const uint32_t steps = std::max<uint32_t>(limit, 2);
  for (uint32_t step = 0; step < steps && std::fabs(part - wanted) >= 0.000001; ++step) {
    if (wanted < part) {
      high = x;
      x = (x + low) / 2;
    } else {
      low = x;
      x = (x + high) / 2;
    }
    part = leftOf(x);
  }
  PrxShpFree(turned);
  const TTurn back(origin, -rot);
  *p1 = {x, lo.y};
  *p2 = {x, hi.y};
  back.Apply(*p1);
  back.Apply(*p2);
  if (area != nullptr) *area = side != 0 ? part : whole - part;
  return kPrxOk;
}

} // namespace Polyrex
