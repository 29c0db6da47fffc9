/*
 * Checks a TIN by copying its points, edges and triangles into maps keyed by handle and testing
 * the links and the geometry on those copies. Load fills the maps; after it the TIN itself is not
 * read again. Broken rules go through Fail, whose counter decides both the final answer and
 * whether the later checks run. Those later checks look up corners by handle, so they depend on
 * the earlier ones having found the links sound. The outcome is a gtest result that carries the
 * collected messages.
 */
#include "Trimesa/testing/TinValidator.h"

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Trigal/TrxPredicates.h"
#include "Trimesa/ITINEdgeList.h"
#include "Trimesa/ITINPoints.h"
#include "Trimesa/testing/TinFixtures.h"

#include <numeric>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Trimesa::testing {

namespace {

using Fundal::T_POINT2D;

// A union-find forest: an index whose parent is itself is the root that stands for its set.
// Indices must come from Add.
class TDisjointSets {
public:
  uint32_t Add() {
    parent_.push_back(static_cast<uint32_t>(parent_.size()));
    return parent_.back();
  }
  // Each step points i at its grandparent, which shortens the path for later calls. After Join(0,
  // 1) and Join(1, 2), Find(0) relinks 0 straight to 2 and returns 2.
  uint32_t Find(uint32_t i) {
    while (parent_[i] != i) i = parent_[i] = parent_[parent_[i]];
    return i;
  }
  void Join(uint32_t a, uint32_t b) { parent_[Find(a)] = Find(b); }

private:
  std::vector<uint32_t> parent_;
};

// Counts the parts that the given point pairs connect.
uint64_t Components(const std::vector<std::pair<void*, void*>>& links) {
  std::unordered_map<void*, uint32_t> ids;
  TDisjointSets sets;
  // Gives a handle a set of its own when first seen. The 0 passed to emplace is only a
  // placeholder, replaced when the entry is new.
  const auto id = [&](void* p) {
    const auto [it, added] = ids.emplace(p, 0);
    if (added) it->second = sets.Add();
    return it->second;
  };
  for (const auto& [a, b] : links) sets.Join(id(a), id(b));
  // Roots are collected after the last Join, because a join can turn a root into an ordinary
  // member. Links (p, q), (q, r), (s, t) leave two roots; no links give 0.
  std::unordered_set<uint32_t> roots;
  for (const auto& [p, i] : ids) roots.insert(sets.Find(i));
  return roots.size();
}

// Naturally aligned copies of the packed public records, so that fields can be passed by reference.
struct TEdge {
  void* pts[2];
  // Null where the edge has no triangle in that slot; an edge on the boundary has exactly one
  // null.
  void* trgs[2];
  uint32_t flags;
};
struct TTrg {
  void* pts[3];
  void* edges[3];
};

class TChecker {
public:
  explicit TChecker(ITINTrgList* trgs) : trgs_(trgs) {}

  ::testing::AssertionResult Run(const TinValidation& options);

private:
  // Counts every failure but keeps the text of the first 12 only, so 20 failures are reported as
  // 20 with 12 lines below.
  template <class... Args>
  void Fail(const Args&... args) {
    if (++failures_ <= 12) {
      ((message_ << args), ...);
      message_ << "\n";
    }
  }
  bool Load();
  // at() throws for a handle that was not loaded, so callers must know that the point is live.
  T_POINT2D XY(void* point) const {
    const TTINPointData& p = points_.at(point);
    return T_POINT2D{p.x, p.y};
  }
  void CheckTriangles();
  void CheckHalfEdges();
  void CheckEdges();
  void CheckCounts();
  void CheckEuler();
  void CheckSides();
  void CheckDelaunay();

  // Borrowed without a reference: the caller keeps the list alive during the check.
  ITINTrgList* trgs_;
  Fundal::TOwnedPtr<ITINPoints> pointList_;
  Fundal::TOwnedPtr<ITINEdgeList> edgeList_;
  std::unordered_map<void*, TTINPointData> points_;
  std::unordered_map<void*, TEdge> edges_;
  std::unordered_map<void*, TTrg> trgData_;
  // Triangles in list order, so that messages come in that order rather than in the map's
  // unspecified one.
  std::vector<void*> trgOrder_;
  std::ostringstream message_;
  int failures_ = 0;
};

// Answers false only when a list is missing. An item that cannot be read is reported but still
// stored, so that links to it are not reported as dead as well.
bool TChecker::Load() {
  ITINPoints* points = nullptr;
  ITINEdgeList* edges = nullptr;
  trgs_->GetPoints(&points);
  trgs_->GetEdges(&edges);
  // GetPoints and GetEdges added a reference each; the holders below give them back.
  pointList_.reset(points);
  edgeList_.reset(edges);
  // Tested after the holders are set, so that a list that was handed out is released even when the
  // other is missing.
  if (points == nullptr || edges == nullptr) {
    Fail("the triangle list has no point or edge list");
    return false;
  }
  for (void* h : HandlesOf(points)) {
    TTINPointData p{};
    p.size = sizeof p;
    if (points->GetPoint(h, &p) != Fundal::kOk) Fail("point ", h, " cannot be read");
    points_[h] = p;
  }
  for (void* h : HandlesOf(edges)) {
    TTINEdgeData e{};
    e.size = sizeof e;
    if (edges->GetEdge(h, &e) != Fundal::kOk) Fail("edge ", h, " cannot be read");
    edges_[h] = TEdge{{e.pts[0], e.pts[1]}, {e.trgs[0], e.trgs[1]}, e.flags};
  }
  for (void* h : HandlesOf(trgs_)) {
    TTINTrgData t{};
    t.size = sizeof t;
    if (trgs_->GetTrg(h, &t) != Fundal::kOk) Fail("triangle ", h, " cannot be read");
    trgData_[h] = TTrg{{t.pts[0], t.pts[1], t.pts[2]}, {t.edges[0], t.edges[1], t.edges[2]}};
    trgOrder_.push_back(h);
  }
  return true;
}

void TChecker::CheckTriangles() {
  for (void* h : trgOrder_) {
    const TTrg& t = trgData_[h];
    bool live = true;
    // Must come before the lookups below: XY would throw on a dead point, and edges_[e] would add
    // an empty edge to the map and distort the later checks.
    for (int i = 0; i < 3; ++i) live = live && points_.count(t.pts[i]) != 0 && edges_.count(t.edges[i]) != 0;
    if (!live) {
      Fail("triangle ", h, " names a point or edge that is not in the lists");
      continue;
    }
    if (t.pts[0] == t.pts[1] || t.pts[1] == t.pts[2] || t.pts[0] == t.pts[2]) {
      Fail("triangle ", h, " repeats a point");
      continue;
    }
    const T_POINT2D a = XY(t.pts[0]), b = XY(t.pts[1]), c = XY(t.pts[2]);
    if (Trigal::PtOrientationSign(&a, &b, &c) <= 0) {
      Fail("triangle ", h, " is not strictly counter-clockwise: (", a.x, ", ", a.y, ") (", b.x, ", ", b.y,
           ") (", c.x, ", ", c.y, ")");
    }
    // The edges may come in any order but must claim three different sides: sides 2, 0, 1 pass,
    // while an edge given twice fails the second time.
    bool sideTaken[3] = {false, false, false};
    for (void* e : t.edges) {
      const TEdge& edge = edges_[e];
      int side = -1;
      for (int s = 0; s < 3; ++s) {
        void* u = t.pts[s];
        void* v = t.pts[(s + 1) % 3];
        // An edge's own direction need not follow the triangle's, so both are accepted.
        if ((edge.pts[0] == u && edge.pts[1] == v) || (edge.pts[0] == v && edge.pts[1] == u)) side = s;
      }
      if (side < 0 || sideTaken[side]) {
        Fail("triangle ", h, ": edge ", e, " is not one of its sides");
      } else {
        sideTaken[side] = true;
      }
      if (edge.trgs[0] != h && edge.trgs[1] != h) Fail("edge ", e, " does not name its triangle ", h);
    }
  }
}

// Two counter-clockwise neighbours run along their common side in opposite directions: (a, b, c)
// uses a -> b and (b, a, d) uses b -> a. The same direction twice means two triangles lie on one
// side of it.
void TChecker::CheckHalfEdges() {
  std::unordered_map<void*, std::unordered_map<void*, void*>> owner;  // from -> to -> triangle
  for (void* h : trgOrder_) {
    const TTrg& t = trgData_[h];
    for (int i = 0; i < 3; ++i) {
      // The lookup creates a null entry for a new directed side, so null means that no triangle
      // has used it yet.
      void*& first = owner[t.pts[i]][t.pts[(i + 1) % 3]];
      if (first != nullptr) {
        const T_POINT2D a = XY(t.pts[i]), b = XY(t.pts[(i + 1) % 3]);
        Fail("directed edge (", a.x, ", ", a.y, ") -> (", b.x, ", ", b.y, ") is used by triangles ", first,
             " and ", h);
      }
      first = h;
    }
  }
}

// Compares the triangles an edge names with the number that use it. CheckTriangles has already
// tested that each user is named, so equal counts mean that both sides agree on the same
// triangles.
void TChecker::CheckEdges() {
  std::unordered_map<void*, int> uses;
  for (const auto& [h, t] : trgData_) {
    for (void* e : t.edges) ++uses[e];
  }
  for (const auto& [h, e] : edges_) {
    if (points_.count(e.pts[0]) == 0 || points_.count(e.pts[1]) == 0 || e.pts[0] == e.pts[1]) {
      Fail("edge ", h, " does not join two live points");
    }
    int links = 0;
    for (void* t : e.trgs) {
      if (t == nullptr) continue;
      ++links;
      if (trgData_.count(t) == 0) Fail("edge ", h, " names a dead triangle ", t);
    }
    if (links == 0) Fail("edge ", h, " has no triangle");
    if (links == 2 && e.trgs[0] == e.trgs[1]) Fail("edge ", h, " names one triangle twice");
    if (uses[h] != links) Fail("edge ", h, " names ", links, " triangles but ", uses[h], " use it");
  }
}

void TChecker::CheckCounts() {
  std::unordered_map<void*, uint32_t> ends;
  for (const auto& [h, e] : edges_) {
    ++ends[e.pts[0]];
    ++ends[e.pts[1]];
  }
  // A point no edge names gets 0 from the lookup, so its edgeCount must be 0 too.
  for (const auto& [h, p] : points_) {
    if (p.edgeCount != ends[h])
      Fail("point ", h, " counts ", p.edgeCount, " edge ends, the edges name it ", ends[h]);
  }
}

// One triangle gives 3 - 3 + 1 = 1 = 2 * 1 - 1. A triangulated ring gives 0 = 2 * 1 - 2, as its
// inner outline is a second boundary part. Only points that an edge names are counted, so loose
// points do not disturb the sum. The counts are signed because V - E can be negative.
void TChecker::CheckEuler() {
  std::vector<std::pair<void*, void*>> all, boundary;
  std::unordered_set<void*> used;
  for (const auto& [h, e] : edges_) {
    all.emplace_back(e.pts[0], e.pts[1]);
    if ((e.trgs[0] == nullptr) != (e.trgs[1] == nullptr)) boundary.emplace_back(e.pts[0], e.pts[1]);
    used.insert(e.pts[0]);
    used.insert(e.pts[1]);
  }
  const int64_t v = static_cast<int64_t>(used.size());
  const int64_t e = static_cast<int64_t>(edges_.size());
  const int64_t t = static_cast<int64_t>(trgData_.size());
  const int64_t c = static_cast<int64_t>(Components(all));
  const int64_t l = static_cast<int64_t>(Components(boundary));
  if (v - e + t != 2 * c - l) Fail("V - E + T = ", v - e + t, " but 2C - L = ", 2 * c - l);
}

void TChecker::CheckSides() {
  for (const auto& [h, e] : edges_) {
    if (e.trgs[0] == nullptr || e.trgs[1] == nullptr) continue;
    if (trgData_.count(e.trgs[0]) == 0 || trgData_.count(e.trgs[1]) == 0) continue;
    int signs[2] = {0, 0};
    const T_POINT2D a = XY(e.pts[0]), b = XY(e.pts[1]);
    for (int k = 0; k < 2; ++k) {
      // Finds the corner off the edge and takes its side of the line a-b.
      for (void* p : trgData_[e.trgs[k]].pts) {
        const T_POINT2D q = XY(p);
        if (p != e.pts[0] && p != e.pts[1]) signs[k] = Trigal::PtOrientationSign(&a, &b, &q);
      }
    }
    // Opposite sides multiply to a negative number. A product of zero, from a corner on the edge's
    // line, fails as well.
    if (signs[0] * signs[1] >= 0) Fail("edge ", h, " has its two triangles on one side (a fold)");
  }
}

// Constraint edges are exempt, since a forced edge may break the empty-circle rule. Testing one
// triangle's circle against the far corner of the other is enough: for triangles on opposite sides
// of an edge, the test gives the same answer the other way round.
void TChecker::CheckDelaunay() {
  for (const auto& [h, e] : edges_) {
    if ((e.flags & kTINConstraintEdge) != 0 || e.trgs[0] == nullptr || e.trgs[1] == nullptr) continue;
    if (trgData_.count(e.trgs[0]) == 0 || trgData_.count(e.trgs[1]) == 0) continue;
    const TTrg& first = trgData_[e.trgs[0]];
    const TTrg& second = trgData_[e.trgs[1]];
    void* far = nullptr;
    for (void* p : second.pts) {
      if (p != e.pts[0] && p != e.pts[1]) far = p;
    }
    if (far == nullptr) continue;
    const T_POINT2D a = XY(first.pts[0]), b = XY(first.pts[1]), c = XY(first.pts[2]), d = XY(far);
    if (Trigal::InCircleTest(&a, &b, &c, &d) == 0) Fail("edge ", h, " is not locally Delaunay");
  }
}

::testing::AssertionResult TChecker::Run(const TinValidation& options) {
  // The first three checks run together, so one report can show several kinds of broken links. The
  // rest wait for a clean count, because they take corners through XY and rely on the
  // counter-clockwise order and the links tested before. A failed Load has already counted a
  // failure, so it cannot end in success.
  if (Load()) {
    CheckTriangles();
    CheckEdges();
    CheckCounts();
    if (failures_ == 0) CheckSides();
    if (failures_ == 0) CheckEuler();
    if (failures_ == 0) CheckHalfEdges();
    if (failures_ == 0 && options.delaunay) CheckDelaunay();
  }
  if (failures_ == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << failures_ << " broken rule(s) in a TIN of " << points_.size() << " points, " << edges_.size()
         << " edges, " << trgData_.size() << " triangles:\n"
         << message_.str();
}

} // namespace

::testing::AssertionResult ValidateTin(ITINTrgList* trgs, TinValidation options) {
  if (trgs == nullptr) return ::testing::AssertionFailure() << "no triangle list";
  // The checker lives for this one call; the maps and counters are not reset, so each validation
  // needs a new one.
  return TChecker(trgs).Run(options);
}

} // namespace Trimesa::testing
