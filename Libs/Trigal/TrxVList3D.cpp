#include "Trigal/TrxVList3D.h"

#include "Trigal/TrxVListCore.h"

#include <cmath>

namespace Trigal {

namespace {
using vlist::RecNode;
using L = long double;

// Vertices closer than this count as duplicates for CountDupedPts.
constexpr L kDupGap = 1e-6L;
// Sides whose ends differ in height by no more than this are not cut by a horizontal plane.
constexpr L kMinRise = 1e-6L;

T_V3DVERTEX& VertexOf(Contara::IRecList* list, RecNode* node) {
  void* record = nullptr;
  list->GetDataEx(node, &record);
  return *static_cast<T_V3DVERTEX*>(record);
}

RecNode* NextOf(Contara::IRecList* list, RecNode* node) {
  RecNode* next = nullptr;
  list->GetNext(node, &next);
  return next;
}

RecNode* FirstOf(Contara::IRecList* list) {
  RecNode* first = nullptr;
  list->GetFirst(&first);
  return first;
}

// The point where the side a-b crosses height z, when z lies strictly between the ends' heights.
bool HorzCrossing(const T_VECTOR3D& a, const T_VECTOR3D& b, double z, T_V3DVERTEX& out) {
  const bool between = (a.z < z && z < b.z) || (b.z < z && z < a.z);
  const L rise = std::fabs(L(b.z) - a.z);
  if (!between || !(rise > kMinRise)) return false;
  const L t = std::fabs(L(z) - a.z) / rise;
  out = {{static_cast<double>(a.x + (L(b.x) - a.x) * t), static_cast<double>(a.y + (L(b.y) - a.y) * t),
          static_cast<double>(a.z + (L(b.z) - a.z) * t)},
         T_V3DVERTEX::kNoID,
         0};
  return true;
}
} // namespace

T_V3DLIST::~T_V3DLIST() { Clear(); }

// -- Contents -------------------------------------------------------------------------

void T_V3DLIST::Clear() { vlist::Clear(*this); }

void T_V3DLIST::Assign(const T_V2DLIST* src, double z) {
  Clear();
  const unsigned count = src == nullptr ? 0 : src->GetCount();
  for (unsigned i = 0; i < count; ++i) {
    const T_VECTOR2D* p = src->GetVertex(i);
    if (Add(p->x, p->y, z) < 0) {
      Clear();
      return;
    }
  }
  if (count > 0) SetClosed(src->IsClosed());
}

void T_V3DLIST::Assign(const T_V3DLIST* src) { vlist::AssignSame(*this, src); }

T_V3DLIST* T_V3DLIST::Clone() const { return vlist::CloneOf(*this); }

unsigned T_V3DLIST::GetCount() const { return vlist::RecordCount(list); }

T_VECTOR3D* T_V3DLIST::GetVertex(unsigned i) const {
  T_V3DVERTEX* r = vlist::RecordAt<T_V3DVERTEX>(list, i);
  return r == nullptr ? nullptr : &r->pt;
}

void T_V3DLIST::SetVertex(unsigned i, const T_VECTOR3D* v) { vlist::SetVertex(*this, i, v); }

int T_V3DLIST::Add(const T_VECTOR3D* v) {
  return v == nullptr ? -1 : vlist::AddRecord(*this, vlist::VListTraits<T_V3DLIST>::MakeRecord(*v));
}

int T_V3DLIST::Add(double x, double y, double z) {
  const T_VECTOR3D v(x, y, z);
  return Add(&v);
}

int T_V3DLIST::Add(T_V3DLIST* other) { return vlist::AddPositions(*this, other); }

void T_V3DLIST::DeleteAt(unsigned i) { vlist::DeleteAt(*this, i); }

int T_V3DLIST::DeleteByProx(const T_VECTOR3D* p, double tol) { return vlist::DeleteByProx(*this, p, tol); }

void T_V3DLIST::Swap(unsigned i, unsigned j) { vlist::Swap(*this, i, j); }

// -- Identifiers and flags ----------------------------------------------------------------

void T_V3DLIST::ChangeID(unsigned i, unsigned id) {
  if (T_V3DVERTEX* r = vlist::RecordAt<T_V3DVERTEX>(list, i)) r->id = id;
}

unsigned T_V3DLIST::GetID(unsigned i) const {
  const T_V3DVERTEX* r = vlist::RecordAt<T_V3DVERTEX>(list, i);
  return r == nullptr ? T_V3DVERTEX::kNoID : r->id;
}

void T_V3DLIST::ChangeFlags(unsigned i, unsigned vertexFlags) {
  if (T_V3DVERTEX* r = vlist::RecordAt<T_V3DVERTEX>(list, i)) r->flags = vertexFlags;
}

unsigned T_V3DLIST::GetFlags(unsigned i) const {
  const T_V3DVERTEX* r = vlist::RecordAt<T_V3DVERTEX>(list, i);
  return r == nullptr ? 0 : r->flags;
}

void T_V3DLIST::AutoIDs() {
  uint32_t next = 0;
  vlist::ForEachRecord<T_V3DVERTEX>(list, [&](T_V3DVERTEX& r) { r.id = next++; });
}

// -- Duplicates and plane crossings ---------------------------------------------------------

int T_V3DLIST::CountDupedPts(int consecutive) const {
  if (GetCount() < 2) return 0;
  int pairs = 0;
  for (RecNode* i = FirstOf(list); i != nullptr; i = NextOf(list, i)) {
    const T_VECTOR3D& p = VertexOf(list, i).pt;
    for (RecNode* j = NextOf(list, i); j != nullptr; j = consecutive != 0 ? nullptr : NextOf(list, j)) {
      if (p.Distance(VertexOf(list, j).pt) < kDupGap) ++pairs;
    }
  }
  return pairs;
}

int T_V3DLIST::RemoveDupedPts(int consecutive, double tol) {
  if (GetCount() < 2) return 0;
  int removed = 0;
  for (RecNode* i = FirstOf(list); i != nullptr; i = NextOf(list, i)) {
    const T_VECTOR3D kept = VertexOf(list, i).pt;
    for (RecNode* j = NextOf(list, i); j != nullptr;) {
      RecNode* after = NextOf(list, j);
      if (kept.Distance(VertexOf(list, j).pt) < tol) {
        list->RemoveNode(j, 1);
        ++removed;
      } else if (consecutive != 0) {
        break;
      }
      j = after;
    }
  }
  // A removed vertex may have held a limit.
  if (removed > 0) vlist::DropLimits(*this);
  return removed;
}

void T_V3DLIST::AddHorzPlaneIntersections(double z) {
  if (GetCount() < 2) return;
  RecNode* last = nullptr;
  list->GetLast(&last);
  T_V3DVERTEX cut{};
  // Each side of the list as it was is examined once; the walk steps over the points it inserts.
  for (RecNode* node = FirstOf(list); node != last;) {
    RecNode* next = NextOf(list, node);
    if (HorzCrossing(VertexOf(list, node).pt, VertexOf(list, next).pt, z, cut) &&
        list->InsertEx(&cut, node, nullptr) != 0) {
      return;
    }
    node = next;
  }
  if (IsClosed() && HorzCrossing(VertexOf(list, last).pt, VertexOf(list, FirstOf(list)).pt, z, cut)) {
    list->Prepend(&cut, nullptr);
  }
  // The inserted points lie between their neighbours, so valid limits stay valid.
}

void T_V3DLIST::AddPlaneIntersections(T_PLANE* /*plane*/, const T_V3DLIST* /*other*/) {}

// -- Limits ---------------------------------------------------------------------------

bool T_V3DLIST::UpdateLimits() { return vlist::UpdateLimits(*this); }

bool T_V3DLIST::GetLimits(T_VECTOR3D* min, T_VECTOR3D* max) { return vlist::GetLimits(*this, min, max); }

// -- Planar tests on x and y ------------------------------------------------------------

T_V2DLIST* T_V3DLIST::FindIntersectionsWithLine(const T_VECTOR2D* p1, const T_VECTOR2D* p2, int isDir) const {
  return vlist::FindIntersectionsWithLine(vlist::TXYRing(*this), IsClosed(), p1, p2, isDir);
}

bool T_V3DLIST::CheckHasIntersectionsWithLine(const T_VECTOR2D* p1, const T_VECTOR2D* p2, int isDir) const {
  return vlist::HasIntersectionWithLine(vlist::TXYRing(*this), IsClosed(), p1, p2, isDir);
}

T_VECTOR3D T_V3DLIST::CalcBarycentre() const { return vlist::Barycentre(*this); }

int T_V3DLIST::OrderCheck() const { return vlist::SignedAreaOrder(vlist::TXYRing(*this)); }

int T_V3DLIST::FormCheck() const { return vlist::FormCheck(vlist::TXYRing(*this)); }

void T_V3DLIST::InvertOrder() {
  if (list != nullptr) list->Reverse();
}

bool T_V3DLIST::SelfIntCheck2D() const { return vlist::HasSelfIntersection(vlist::TXYRing(*this), IsClosed()); }

Contara::IRecList* T_V3DLIST::SelfIntGetSidesList(int closed) const {
  return vlist::SelfIntSidesList(vlist::TXYRing(*this), closed != 0);
}

void T_V3DLIST::FreeSelfIntSidesList(Contara::IRecList* sides) const { vlist::ReleaseRecordList(sides); }

bool T_V3DLIST::PtInsideCheck(const T_VECTOR2D* p) const { return vlist::PtInside(vlist::TXYRing(*this), p); }

bool T_V3DLIST::IntersectsOther2D(T_V3DLIST* other) const {
  if (other == nullptr) return false;
  return vlist::IntersectsOther(vlist::TXYRing(*this), IsClosed(), vlist::TXYRing(*other));
}

// -- Transformations ----------------------------------------------------------------------

void T_V3DLIST::OffsetBy(double dx, double dy, double dz) { vlist::OffsetBy(*this, T_VECTOR3D(dx, dy, dz)); }

void T_V3DLIST::ScaleBy(double f) { vlist::ScaleBy(*this, f); }

int T_V3DLIST::Sort(TV3DListSortProc cmp, void* user) { return vlist::Sort(*this, cmp, user); }

} // namespace Trigal
