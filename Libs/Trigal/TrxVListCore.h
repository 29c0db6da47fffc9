// The machinery T_V2DLIST and T_V3DLIST share: record-list handling, the limits cache, moves and
// scaling, and the contiguous x/y copy the planar tests run on. Internal to the library: included
// only by the two vertex-list units. `VListTraits<List>` states what differs between the twins: the
// record type, the position type and where the position lies in the record.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "Contara/IRecList.h"
#include "Contara/TRecListAccess.h"
#include "Toolra/TMakeAllocSafe.h"
#include "Trigal/TrxVList2D.h"
#include "Trigal/TrxVList3D.h"

namespace Trigal::vlist {

using Contara::IRecList;
using RecNode = Contara::TRecListNodeType_Dummy;

template <class List>
struct VListTraits;

template <>
struct VListTraits<T_V2DLIST> {
  using Rec = T_VECTOR2D;
  using Vec = T_VECTOR2D;
  using SortProc = TV2DListSortProc;
  static constexpr int kDim = 2;
  static Vec& Pos(Rec& r) { return r; }
  static const Vec& Pos(const Rec& r) { return r; }
  static Rec MakeRecord(const Vec& v) { return v; }
};

template <>
struct VListTraits<T_V3DLIST> {
  using Rec = T_V3DVERTEX;
  using Vec = T_VECTOR3D;
  using SortProc = TV3DListSortProc;
  static constexpr int kDim = 3;
  static Vec& Pos(Rec& r) { return r.pt; }
  static const Vec& Pos(const Rec& r) { return r.pt; }
  static Rec MakeRecord(const Vec& v) { return {v, T_V3DVERTEX::kNoID, 0}; }
};

inline double& Coord(T_VECTOR2D& v, int k) { return k == 0 ? v.x : v.y; }
inline double& Coord(T_VECTOR3D& v, int k) { return k == 0 ? v.x : (k == 1 ? v.y : v.z); }

// -- Record lists ---------------------------------------------------------------------

using Contara::ForEachRecord;
using Contara::NewRecordList;
using Contara::RecordAt;
using Contara::RecordCount;

// Frees the list through the base object model and forgets it.
void ReleaseRecordList(IRecList*& list);

// -- Limits -----------------------------------------------------------------------------

template <class Vec, int kDim>
void ExtendLimits(Vec& mn, Vec& mx, Vec p) {
  for (int k = 0; k < kDim; ++k) {
    const double v = Coord(p, k);
    if (v < Coord(mn, k)) {
      Coord(mn, k) = v;
    } else if (v > Coord(mx, k)) {
      Coord(mx, k) = v;
    }
  }
}

template <class List>
bool LimitsOK(const List& self) {
  return (self.flags & List::kLimitsOK) != 0;
}

template <class List>
void DropLimits(List& self) {
  self.flags &= static_cast<uint8_t>(~List::kLimitsOK);
}

template <class List>
bool UpdateLimits(List& self) {
  using T = VListTraits<List>;
  if (LimitsOK(self)) return true;
  bool first = true;
  ForEachRecord<typename T::Rec>(self.list, [&](typename T::Rec& r) {
    const typename T::Vec& p = T::Pos(r);
    if (first) {
      self.minPt = self.maxPt = p;
      first = false;
    } else {
      ExtendLimits<typename T::Vec, T::kDim>(self.minPt, self.maxPt, p);
    }
  });
  if (!first) self.flags |= List::kLimitsOK;
  return LimitsOK(self);
}

template <class List, class Vec>
bool GetLimits(List& self, Vec* mn, Vec* mx) {
  const bool ok = UpdateLimits(self);
  if (mn != nullptr) *mn = ok ? self.minPt : Vec();
  if (mx != nullptr) *mx = ok ? self.maxPt : Vec();
  return ok;
}

// -- Contents ---------------------------------------------------------------------------

template <class List>
void Clear(List& self) {
  ReleaseRecordList(self.list);
  self.flags = 0;
  self.minPt = self.maxPt = typename VListTraits<List>::Vec();
}

// Appends a record, creating the record list with the first one; answers its index or -1.
template <class List>
int AddRecord(List& self, const typename VListTraits<List>::Rec& record) {
  using T = VListTraits<List>;
  const bool first = RecordCount(self.list) == 0;
  if (self.list == nullptr) self.list = NewRecordList(sizeof(typename T::Rec));
  if (self.list == nullptr || self.list->Append(&record, nullptr) != 0) return -1;
  const typename T::Vec& p = T::Pos(record);
  if (first) {
    self.minPt = self.maxPt = p;
    self.flags |= List::kLimitsOK;
  } else if (LimitsOK(self)) {
    ExtendLimits<typename T::Vec, T::kDim>(self.minPt, self.maxPt, p);
  }
  return static_cast<int>(RecordCount(self.list)) - 1;
}

// Appends the positions of other's vertices; answers how many were appended.
template <class List>
int AddPositions(List& self, List* other) {
  using T = VListTraits<List>;
  if (other == nullptr) return 0;
  const unsigned count = RecordCount(other->list);
  int added = 0;
  for (unsigned i = 0; i < count; ++i) {
    // Indexed access: `other` may be this list, which grows while the loop runs.
    typename T::Rec* r = RecordAt<typename T::Rec>(other->list, i);
    if (r == nullptr || AddRecord(self, T::MakeRecord(T::Pos(*r))) < 0) break;
    ++added;
  }
  return added;
}

// Clear, then copies of src's records, limits and closed flag. On failure the list stays cleared.
template <class List>
void AssignSame(List& self, const List* src) {
  if (src == &self) return;
  Clear(self);
  if (src == nullptr || src->list == nullptr) return;
  self.list = NewRecordList(sizeof(typename VListTraits<List>::Rec));
  if (self.list == nullptr) return;
  if (self.list->Copy(src->list) != 0) {
    Clear(self);
    return;
  }
  self.flags = src->flags;
  self.minPt = src->minPt;
  self.maxPt = src->maxPt;
}

// A new list assigned from this one, or null when memory runs out.
template <class List>
List* CloneOf(const List& self) {
  Toolra::TMakeAllocSafe guard;
  List* copy = Toolra::NewNoThrow<List>();
  if (copy == nullptr) return nullptr;
  copy->Assign(&self);
  if (RecordCount(copy->list) != RecordCount(self.list)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

template <class List>
void SetVertex(List& self, unsigned i, const typename VListTraits<List>::Vec* v) {
  using T = VListTraits<List>;
  typename T::Rec* r = RecordAt<typename T::Rec>(self.list, i);
  if (r == nullptr || v == nullptr) return;
  T::Pos(*r) = *v;
  DropLimits(self);
}

template <class List>
void DeleteAt(List& self, unsigned i) {
  if (i < RecordCount(self.list)) self.list->RemoveRange(i, 1, 1);
  DropLimits(self);
}

template <class List>
int DeleteByProx(List& self, const typename VListTraits<List>::Vec* p, double tol) {
  using T = VListTraits<List>;
  if (self.list == nullptr || p == nullptr) return 0;
  int removed = 0;
  RecNode* node = nullptr;
  self.list->GetFirst(&node);
  while (node != nullptr) {
    RecNode* next = nullptr;
    self.list->GetNext(node, &next);
    void* record = nullptr;
    self.list->GetDataEx(node, &record);
    if (T::Pos(*static_cast<typename T::Rec*>(record)).Distance(*p) <= tol) {
      self.list->RemoveNode(node, 1);
      ++removed;
    }
    node = next;
  }
  if (removed > 0) DropLimits(self);
  return removed;
}

template <class List>
void Swap(List& self, unsigned i, unsigned j) {
  const unsigned count = RecordCount(self.list);
  if (i >= count || j >= count || i == j) return;
  RecNode* a = nullptr;
  RecNode* b = nullptr;
  self.list->Get(i, &a);
  self.list->Get(j, &b);
  self.list->SwapNodes(a, b);
}

// -- Transformations ------------------------------------------------------------------------

template <class List>
void OffsetBy(List& self, const typename VListTraits<List>::Vec& delta) {
  using T = VListTraits<List>;
  ForEachRecord<typename T::Rec>(self.list, [&](typename T::Rec& r) { T::Pos(r) += delta; });
  if (LimitsOK(self)) {
    self.minPt += delta;
    self.maxPt += delta;
  }
}

template <class List>
void ScaleBy(List& self, double f) {
  using T = VListTraits<List>;
  ForEachRecord<typename T::Rec>(self.list, [&](typename T::Rec& r) { T::Pos(r) *= f; });
  if (!LimitsOK(self)) return;
  // A negative factor turns the minimum into the maximum: keep each coordinate ordered.
  for (int k = 0; k < T::kDim; ++k) {
    const double a = Coord(self.minPt, k) * f;
    const double b = Coord(self.maxPt, k) * f;
    Coord(self.minPt, k) = std::min(a, b);
    Coord(self.maxPt, k) = std::max(a, b);
  }
}

template <class List>
int Sort(List& self, typename VListTraits<List>::SortProc cmp, void* user) {
  using T = VListTraits<List>;
  const unsigned count = RecordCount(self.list);
  if (count < 2) return static_cast<int>(count);
  struct Bound {
    typename T::SortProc cmp;
    void* user;
  } bound{cmp, user};
  if (cmp == nullptr) return self.list->Sort(nullptr, nullptr);
  return self.list->Sort(
      [](const void* a, const void* b, void* u) -> int32_t {
        const Bound* k = static_cast<const Bound*>(u);
        return k->cmp(&T::Pos(*static_cast<const typename T::Rec*>(a)),
                      &T::Pos(*static_cast<const typename T::Rec*>(b)), k->user);
      },
      &bound);
}

// The mean of the positions, summed in extended precision.
template <class List>
typename VListTraits<List>::Vec Barycentre(const List& self) {
  using T = VListTraits<List>;
  long double sum[3] = {0, 0, 0};
  unsigned count = 0;
  ForEachRecord<typename T::Rec>(self.list, [&](typename T::Rec& r) {
    for (int k = 0; k < T::kDim; ++k) sum[k] += Coord(T::Pos(r), k);
    ++count;
  });
  typename T::Vec mean;
  for (int k = 0; count > 0 && k < T::kDim; ++k) Coord(mean, k) = static_cast<double>(sum[k] / count);
  return mean;
}

// -- Planar working copy ---------------------------------------------------------------

// The vertices' x and y in one contiguous block, so the planar tests walk memory instead of nodes.
class TXYRing {
public:
  template <class List>
  explicit TXYRing(const List& self) {
    using T = VListTraits<List>;
    count_ = RecordCount(self.list);
    if (count_ == 0) return;
    pts_.reset(AllocPoints(count_));
    if (!pts_) {
      count_ = 0;
      return;
    }
    unsigned i = 0;
    ForEachRecord<typename T::Rec>(self.list, [&](typename T::Rec& r) {
      const typename T::Vec& p = T::Pos(r);
      pts_[i++] = {p.x, p.y};
    });
  }

  unsigned size() const { return count_; }
  const Fundal::T_POINT2D& operator[](unsigned i) const { return pts_[i]; }

private:
  static Fundal::T_POINT2D* AllocPoints(unsigned count);

  std::unique_ptr<Fundal::T_POINT2D[]> pts_;
  unsigned count_ = 0;
};

// The planar tests, on the x/y copy. `closed` adds the side from the last vertex to the first.
// Null when there is no crossing or memory runs out.
T_V2DLIST* FindIntersectionsWithLine(const TXYRing& ring, bool closed, const T_VECTOR2D* p1,
                                     const T_VECTOR2D* p2, int isDir);
bool HasIntersectionWithLine(const TXYRing& ring, bool closed, const T_VECTOR2D* p1, const T_VECTOR2D* p2,
                             int isDir);
// Turn votes: 1 left turns prevail, -1 right turns, 0 a tie.
int OrderVotes(const TXYRing& ring);
// -1 for a positive signed area, 1 for a negative one, 0 for a flat ring (RingArea).
int SignedAreaOrder(const TXYRing& ring);
// Twice the signed area (positive counterclockwise, y up), summed from the first vertex: over absolute
// coordinates the sum of a small figure far from the origin rounds away. `flat` when it is no more than
// 1e-10 of the square of the box's larger side (at most rounding, or a sliver): no orientation.
struct TRingArea {
  long double twice;
  bool flat;

  // -1 for a positive area, 1 for a negative one, 0 when flat.
  int Order() const { return flat ? 0 : (twice > 0 ? -1 : 1); }
};
TRingArea RingArea(const TXYRing& ring);
int FormCheck(const TXYRing& ring);
bool HasSelfIntersection(const TXYRing& ring, bool closed);
// A new list of every crossing pair (empty when none), or null when memory runs out.
IRecList* SelfIntSidesList(const TXYRing& ring, bool closed);
bool PtInside(const TXYRing& ring, const T_VECTOR2D* p);
bool IntersectsOther(const TXYRing& ring, bool closed, const TXYRing& other);

} // namespace Trigal::vlist
