#include "Trimesa/TINSweepCheck.h"

#include "Fundal/ResultCodes.h"
#include "Trigal/TrxPredicates.h"
#include "Trimesa/TINRecords.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>
#include <set>
#include <vector>

namespace Trimesa::TINStream {

namespace {

using Fundal::BadData;
using Fundal::kOk;
using Fundal::T_POINT2D;

constexpr uint32_t kNoSide = UINT32_MAX;

// A side, from its corner met first by the sweep to the other (their places in the sweep's order of
// corners), with the triangle on each hand of that direction: on its left it lies above the side along
// the sweep line, on its right below.
struct TSide {
  uint32_t from, to;
  uint32_t above = kTINNoIndex, below = kTINNoIndex;
};

// A point the status is asked about, in place of a side.
struct TPointKey {
  T_POINT2D at;
};

struct TCorner {
  T_POINT2D at;
  uint32_t point;
};

class TSweep {
public:
  TSweep(std::span<const Fundal::T_POINT3D> points, std::span<const TStoredEdge> edges,
         std::span<const TStoredTrg> trgs)
      : points_(points), edges_(edges), trgs_(trgs) {}

  int32_t Run();

private:
  // The status orders the sides reaching past the sweep point from below to above. Sides are only
  // compared with one just put in, or with a point, at a moment when no two sides have crossed yet: at
  // the sweep point their order is that of their starts' sides of each other.
  struct TBelow {
    using is_transparent = void;
    const TSweep* sweep;
    bool operator()(uint32_t s, uint32_t t) const { return sweep->Below(s, t); }
    bool operator()(uint32_t s, const TPointKey& p) const { return sweep->SideOf(s, p.at) > 0; }
    bool operator()(const TPointKey& p, uint32_t s) const { return sweep->SideOf(s, p.at) < 0; }
  };
  using TStatus = std::set<uint32_t, TBelow>;

  T_POINT2D At(uint32_t point) const { return {points_[point].x, points_[point].y}; }
  const T_POINT2D& Corner(uint32_t rank) const { return corners_[rank].at; }
  int Turn(uint32_t a, uint32_t b, uint32_t c) const { return Turn(Corner(a), Corner(b), Corner(c)); }
  static int Turn(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& c) {
    return Trigal::PtOrientationSign(&a, &b, &c);
  }
  // Which hand of side s the point lies on: > 0 above, < 0 below.
  int SideOf(uint32_t s, const T_POINT2D& p) const { return Turn(Corner(sides_[s].from), Corner(sides_[s].to), p); }
  bool Below(uint32_t s, uint32_t t) const;
  // Whether the two sides share a point but a common corner.
  bool MeetElsewhere(const TSide& a, const TSide& b) const;
  // Whether the sides `lower` and `upper` (kNoSide: none) may be neighbours in the status.
  bool Fit(uint32_t lower, uint32_t upper) const;

  int32_t OrderCorners();
  int32_t MakeSides();
  void ListSidesByCorner();
  int32_t Sweep();

  std::span<const Fundal::T_POINT3D> points_;
  std::span<const TStoredEdge> edges_;
  std::span<const TStoredTrg> trgs_;
  std::vector<TCorner> corners_;        // the points sides end at, in the sweep's order
  std::vector<uint32_t> rank_;          // a point's place in corners_
  std::vector<TSide> sides_;
  std::vector<uint32_t> startsAt_;      // per corner, the first of its sides in starts_; one more entry
  std::vector<uint32_t> starts_;        // the sides by the corner they start at
  std::vector<uint32_t> endsAt_, ends_; // likewise by the corner they end at
};

bool TSweep::Below(uint32_t s, uint32_t t) const {
  if (s == t) return false;
  const TSide &a = sides_[s], &b = sides_[t];
  if (a.from == b.from) return Turn(a.from, a.to, b.to) > 0;
  if (a.from < b.from) return Turn(a.from, a.to, b.from) > 0;
  return Turn(b.from, b.to, a.from) < 0;
}

bool TSweep::MeetElsewhere(const TSide& a, const TSide& b) const {
  const int o1 = Turn(a.from, a.to, b.from), o2 = Turn(a.from, a.to, b.to);
  if (o1 == 0 && o2 == 0) {
    // On one line: they meet unless one ends before the other starts, or where it starts.
    return a.to > b.from && b.to > a.from;
  }
  if (a.from == b.from || a.from == b.to || a.to == b.from || a.to == b.to) return false;
  const int o3 = Turn(b.from, b.to, a.from), o4 = Turn(b.from, b.to, a.to);
  return o1 * o2 <= 0 && o3 * o4 <= 0;
}

bool TSweep::Fit(uint32_t lower, uint32_t upper) const {
  const uint32_t between = lower == kNoSide ? kTINNoIndex : sides_[lower].above;
  if (between != (upper == kNoSide ? kTINNoIndex : sides_[upper].below)) return false;
  return lower == kNoSide || upper == kNoSide || !MeetElsewhere(sides_[lower], sides_[upper]);
}

// The corners of the triangles' sides in the sweep's order (by x, then y); an edge no triangle uses is
// nobody's side.
int32_t TSweep::OrderCorners() {
  rank_.assign(points_.size(), kTINNoIndex);
  for (const TStoredEdge& e : edges_) {
    if (e.trgs[0] == kTINNoIndex && e.trgs[1] == kTINNoIndex) continue;
    for (const uint32_t p : e.pts) {
      if (rank_[p] != kTINNoIndex) continue;
      if (!std::isfinite(points_[p].x) || !std::isfinite(points_[p].y)) return BadData();
      rank_[p] = 0;
      corners_.push_back({At(p), p});
    }
  }
  const auto before = [](const TCorner& p, const TCorner& q) {
    return p.at.x < q.at.x || (p.at.x == q.at.x && p.at.y < q.at.y);
  };
  std::sort(corners_.begin(), corners_.end(), before);
  for (size_t i = 0; i < corners_.size(); ++i) {
    if (i > 0 && !before(corners_[i - 1], corners_[i])) return BadData(); // two corners at one position
    rank_[corners_[i].point] = static_cast<uint32_t>(i);
  }
  return kOk;
}

// The sides, each with the triangles on its two hands.
int32_t TSweep::MakeSides() {
  sides_.reserve(edges_.size());
  for (const TStoredEdge& e : edges_) {
    if (e.trgs[0] == kTINNoIndex && e.trgs[1] == kTINNoIndex) continue;
    if (e.pts[0] == e.pts[1]) return BadData();
    TSide side{std::min(rank_[e.pts[0]], rank_[e.pts[1]]), std::max(rank_[e.pts[0]], rank_[e.pts[1]])};
    for (const uint32_t t : e.trgs) {
      if (t == kTINNoIndex) continue;
      const uint32_t* corner = std::find_if(std::begin(trgs_[t].pts), std::end(trgs_[t].pts),
                                            [&](uint32_t p) { return p != e.pts[0] && p != e.pts[1]; });
      if (corner == std::end(trgs_[t].pts) || !std::isfinite(points_[*corner].x) ||
          !std::isfinite(points_[*corner].y))
        return BadData();
      const int turn = Turn(Corner(side.from), Corner(side.to), At(*corner));
      uint32_t& hand = turn > 0 ? side.above : side.below;
      if (turn == 0 || hand != kTINNoIndex) return BadData(); // no area, or two triangles on one hand
      hand = t;
    }
    sides_.push_back(side);
  }
  return kOk;
}

// Counting sorts of the sides by the corner they start at and by the one they end at.
void TSweep::ListSidesByCorner() {
  const auto bucket = [&](std::vector<uint32_t>& at, std::vector<uint32_t>& list, uint32_t TSide::*corner) {
    at.assign(corners_.size() + 1, 0);
    for (const TSide& s : sides_) ++at[s.*corner + 1];
    for (size_t i = 1; i < at.size(); ++i) at[i] += at[i - 1];
    list.resize(sides_.size());
    std::vector<uint32_t> next(at.begin(), at.end() - 1);
    for (uint32_t i = 0; i < sides_.size(); ++i) list[next[sides_[i].*corner]++] = i;
  };
  bucket(startsAt_, starts_, &TSide::from);
  bucket(endsAt_, ends_, &TSide::to);
}

int32_t TSweep::Sweep() {
  TStatus status(TBelow{this});
  std::vector<TStatus::iterator> where(sides_.size());
  for (uint32_t r = 0; r < corners_.size(); ++r) {
    const T_POINT2D& v = Corner(r);
    for (uint32_t i = endsAt_[r]; i < endsAt_[r + 1]; ++i) status.erase(where[ends_[i]]);
    const TStatus::iterator above = status.lower_bound(TPointKey{v});
    if (above != status.end() && SideOf(*above, v) == 0) return BadData(); // the corner lies on a side
    uint32_t lower = above == status.begin() ? kNoSide : *std::prev(above);
    const auto first = starts_.begin() + startsAt_[r], last = starts_.begin() + startsAt_[r + 1];
    std::sort(first, last, [&](uint32_t s, uint32_t t) { return Turn(r, sides_[s].to, sides_[t].to) > 0; });
    for (auto side = first; side != last; ++side) {
      if (!Fit(lower, *side)) return BadData();
      where[*side] = status.insert(above, *side);
      if (*where[*side] != *side) return BadData();
      lower = *side;
    }
    if (!Fit(lower, above == status.end() ? kNoSide : *above)) return BadData();
  }
  return kOk;
}

int32_t TSweep::Run() {
  try {
    int32_t result = OrderCorners();
    if (result == kOk) result = MakeSides();
    if (result != kOk) return result;
    ListSidesByCorner();
    return Sweep();
  } catch (const std::bad_alloc&) {
    return Fundal::kOutOfMemory;
  }
}

} // namespace

int32_t CheckSideBySide(std::span<const Fundal::T_POINT3D> points, std::span<const TStoredEdge> edges,
                        std::span<const TStoredTrg> trgs) {
  return TSweep(points, edges, trgs).Run();
}

} // namespace Trimesa::TINStream
