#include "Trigal/TrxVList2D.h"

#include "Trigal/TrxVList3D.h"
#include "Trigal/TrxVListCore.h"

namespace Trigal {

T_V2DLIST::~T_V2DLIST() { Clear(); }

// -- Contents -------------------------------------------------------------------------

void T_V2DLIST::Clear() { vlist::Clear(*this); }

void T_V2DLIST::Assign(const T_V2DLIST* src) { vlist::AssignSame(*this, src); }

void T_V2DLIST::Assign(const T_V3DLIST* src) {
  Clear();
  const unsigned count = src == nullptr ? 0 : src->GetCount();
  for (unsigned i = 0; i < count; ++i) {
    const T_VECTOR3D* p = src->GetVertex(i);
    if (Add(p->x, p->y) < 0) {
      Clear();
      return;
    }
  }
  if (count > 0 && src->IsClosed()) flags |= kClosed;
}

T_V2DLIST* T_V2DLIST::Clone() const { return vlist::CloneOf(*this); }

unsigned T_V2DLIST::GetCount() const { return vlist::RecordCount(list); }

T_VECTOR2D* T_V2DLIST::GetVertex(unsigned i) const { return vlist::RecordAt<T_VECTOR2D>(list, i); }

void T_V2DLIST::SetVertex(unsigned i, const T_VECTOR2D* v) { vlist::SetVertex(*this, i, v); }

int T_V2DLIST::Add(const T_VECTOR2D* v) { return v == nullptr ? -1 : vlist::AddRecord(*this, *v); }

int T_V2DLIST::Add(double x, double y) { return vlist::AddRecord(*this, T_VECTOR2D(x, y)); }

int T_V2DLIST::Add(T_V2DLIST* other) { return vlist::AddPositions(*this, other); }

void T_V2DLIST::DeleteAt(unsigned i) { vlist::DeleteAt(*this, i); }

int T_V2DLIST::DeleteByProx(const T_VECTOR2D* p, double tol) { return vlist::DeleteByProx(*this, p, tol); }

void T_V2DLIST::Swap(unsigned i, unsigned j) { vlist::Swap(*this, i, j); }

// -- Limits ---------------------------------------------------------------------------

bool T_V2DLIST::UpdateLimits() { return vlist::UpdateLimits(*this); }

bool T_V2DLIST::GetLimits(T_VECTOR2D* min, T_VECTOR2D* max) { return vlist::GetLimits(*this, min, max); }

// -- Planar tests ---------------------------------------------------------------------

T_V2DLIST* T_V2DLIST::FindIntersectionsWithLine(const T_VECTOR2D* p1, const T_VECTOR2D* p2, int isDir) const {
  return vlist::FindIntersectionsWithLine(vlist::TXYRing(*this), IsClosed(), p1, p2, isDir);
}

bool T_V2DLIST::CheckHasIntersectionsWithLine(const T_VECTOR2D* p1, const T_VECTOR2D* p2, int isDir) const {
  return vlist::HasIntersectionWithLine(vlist::TXYRing(*this), IsClosed(), p1, p2, isDir);
}

T_VECTOR2D T_V2DLIST::CalcBarycentre() const { return vlist::Barycentre(*this); }

int T_V2DLIST::OrderCheck() const { return vlist::OrderVotes(vlist::TXYRing(*this)); }

int T_V2DLIST::FormCheck() const { return vlist::FormCheck(vlist::TXYRing(*this)); }

void T_V2DLIST::InvertOrder() {
  if (list != nullptr) list->Reverse();
}

bool T_V2DLIST::SelfIntCheck() const { return vlist::HasSelfIntersection(vlist::TXYRing(*this), IsClosed()); }

Contara::IRecList* T_V2DLIST::SelfIntGetSidesList(int closed) const {
  return vlist::SelfIntSidesList(vlist::TXYRing(*this), closed != 0);
}

void T_V2DLIST::FreeSelfIntSidesList(Contara::IRecList* sides) const { vlist::ReleaseRecordList(sides); }

bool T_V2DLIST::PtInsideCheck(const T_VECTOR2D* p) const { return vlist::PtInside(vlist::TXYRing(*this), p); }

bool T_V2DLIST::IntersectsOther(T_V2DLIST* other) const {
  if (other == nullptr) return false;
  return vlist::IntersectsOther(vlist::TXYRing(*this), IsClosed(), vlist::TXYRing(*other));
}

// -- Transformations ----------------------------------------------------------------------

void T_V2DLIST::OffsetBy(double dx, double dy) { vlist::OffsetBy(*this, T_VECTOR2D(dx, dy)); }

void T_V2DLIST::ScaleBy(double f) { vlist::ScaleBy(*this, f); }

int T_V2DLIST::Sort(TV2DListSortProc cmp, void* user) { return vlist::Sort(*this, cmp, user); }

} // namespace Trigal
