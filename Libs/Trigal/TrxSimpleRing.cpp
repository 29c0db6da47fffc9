#include "Trigal/TrxSimpleRing.h"

#include <algorithm>
#include <new>
#include <set>
#include <vector>

#include "Trigal/TrxPredicates.h"

namespace Trigal {

namespace {

using Fundal::T_POINT2D;

bool LexLess(const T_POINT2D& p, const T_POINT2D& q) { return p.x < q.x || (p.x == q.x && p.y < q.y); }

int Sign(double v) { return (v > 0) - (v < 0); }

// The sweep over edges k = (k, k + 1 mod n). Edges are kept in the order in which they cross the
// sweep line, lowest first; an edge enters at its left (lexicographically smaller) end and leaves
// at its right end. If edges meet anywhere, two of them meet that became neighbours in this order
// at some event (Shamos and Hoey), so only new neighbours are tested.
class TSweep {
public:
  explicit TSweep(std::span<const T_POINT2D> pts) : pts_(pts), n_(static_cast<unsigned>(pts.size())) {}

  bool Simple() {
    if (n_ < 3 || FoldsBack() || RepeatsAVertex()) return false;
    if (n_ == 3) return true; // every two edges follow each other
    const Below below{this};
    std::set<unsigned, Below> status(below);
    std::vector<std::set<unsigned, Below>::iterator> at(n_, status.end());
    for (const unsigned p : order_) {
      const unsigned edges[2] = {(p + n_ - 1) % n_, p}; // the edges into and out of p
      for (const unsigned e : edges) {
        if (Right(e) != p) continue;
        auto it = status.erase(at[e]);
        if (it != status.begin() && it != status.end() && Meet(*std::prev(it), *it)) return false;
      }
      for (const unsigned e : edges) {
        if (Left(e) != p) continue;
        const auto it = status.insert(e).first;
        at[e] = it;
        if (failed_) return false;
        if (it != status.begin() && Meet(*std::prev(it), e)) return false;
        if (std::next(it) != status.end() && Meet(e, *std::next(it))) return false;
      }
    }
    return !failed_;
  }

private:
  // Lower of two edges where both cross the sweep line. Only called with an edge entering at the
  // current event against one already crossing the line there; a start lying on the other edge is
  // a meeting, noted in failed_.
  struct Below {
    TSweep* sweep;
    bool operator()(unsigned a, unsigned b) const { return sweep->Lower(a, b); }
  };

  unsigned Left(unsigned e) const { return LexLess(pts_[e], pts_[Next(e)]) ? e : Next(e); }
  unsigned Right(unsigned e) const { return LexLess(pts_[e], pts_[Next(e)]) ? Next(e) : e; }
  unsigned Next(unsigned k) const { return k + 1 == n_ ? 0 : k + 1; }
  int Orientation(unsigned a, unsigned b, unsigned c) const { return PtOrientationSign(&pts_[a], &pts_[b], &pts_[c]); }

  bool Lower(unsigned a, unsigned b) {
    if (a == b) return false;
    const unsigned la = Left(a), lb = Left(b);
    if (la == lb) { // the two edges leaving one vertex: by their other ends
      const int o = Orientation(la, Right(b), Right(a));
      if (o == 0) failed_ = true;
      return o != 0 ? o < 0 : a < b;
    }
    // The edge that enters later is placed by its left end against the other edge's line.
    const bool aLater = LexLess(pts_[lb], pts_[la]);
    const unsigned later = aLater ? a : b, other = aLater ? b : a;
    int o = Orientation(Left(other), Right(other), Left(later));
    if (o == 0) {
      failed_ = true; // the later edge starts on the other one
      o = Orientation(Left(other), Right(other), Right(later));
      if (o == 0) return a < b;
    }
    return aLater ? o < 0 : o > 0;
  }

  // Whether two edges share a point; neighbours on the ring share only their vertex (FoldsBack
  // has made sure of that).
  bool Meet(unsigned e, unsigned f) const {
    if (Next(e) == f || Next(f) == e) return false;
    const unsigned e0 = e, e1 = Next(e), f0 = f, f1 = Next(f);
    const int o1 = Orientation(e0, e1, f0), o2 = Orientation(e0, e1, f1);
    const int o3 = Orientation(f0, f1, e0), o4 = Orientation(f0, f1, e1);
    if (o1 * o2 < 0 && o3 * o4 < 0) return true;
    return (o1 == 0 && Within(e0, e1, f0)) || (o2 == 0 && Within(e0, e1, f1)) ||
           (o3 == 0 && Within(f0, f1, e0)) || (o4 == 0 && Within(f0, f1, e1));
  }
  // Whether c, collinear with a and b, lies on the segment ab.
  bool Within(unsigned a, unsigned b, unsigned c) const {
    const T_POINT2D &p = pts_[a], &q = pts_[b], &r = pts_[c];
    return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
           r.y <= std::max(p.y, q.y);
  }

  // Whether some vertex's two edges leave it in the same direction (a spike folded flat).
  bool FoldsBack() const {
    for (unsigned s = 0; s < n_; ++s) {
      const unsigned a = (s + n_ - 1) % n_, b = Next(s);
      if (Orientation(a, s, b) != 0) continue;
      const T_POINT2D &p = pts_[s], &q = pts_[a], &r = pts_[b];
      if (Sign(q.x - p.x) == Sign(r.x - p.x) && Sign(q.y - p.y) == Sign(r.y - p.y)) return true;
    }
    return false;
  }

  // Sorts the vertices for the sweep; true when two of them coincide.
  bool RepeatsAVertex() {
    order_.resize(n_);
    for (unsigned k = 0; k < n_; ++k) order_[k] = k;
    std::sort(order_.begin(), order_.end(), [&](unsigned a, unsigned b) { return LexLess(pts_[a], pts_[b]); });
    for (unsigned k = 1; k < n_; ++k)
      if (!LexLess(pts_[order_[k - 1]], pts_[order_[k]])) return true;
    return false;
  }

  std::span<const T_POINT2D> pts_;
  unsigned n_;
  std::vector<unsigned> order_;
  bool failed_ = false;
};

} // namespace

bool IsSimpleRing(std::span<const T_POINT2D> ring) {
  try {
    return TSweep(ring).Simple();
  } catch (const std::bad_alloc&) {
    return false;
  }
}

} // namespace Trigal
