// Heights on a TIN: the surface's height at a position, the profile along a polyline, the order by
// lowest height, and the crossings of two TINs written to a diagnostic file.
#include "Contara/IPtrList.h"
#include "Contara/IRecList.h"
#include "Contara/TRecListAccess.h"
#include "Fundal/ResultCodes.h"
#include "Toolra/DXFWriter.h"
#include "Trigal/TrxPlane.h"
#include "Trigal/TrxVect2D.h"
#include "Trimesa/ITINTrgListImp.h"
#include "Trimesa/TINHeldLists.h"
#include "Trimesa/TINLists.h"
#include "Trimesa/TriTriIntersection.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

namespace Trimesa {

using Contara::IPtrList;
using Contara::IRecList;
using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;

namespace {

// Profile records closer than this (squared, in plan) are one.
constexpr double kDuplicateSquared = 1e-10;

// Precondition for both height helpers: the triangle's three corner handles resolve in the given
// points list, since what Core returns is dereferenced directly.
double LowestZ(const ITINPointsImp& points, const TTINCoreTrgData& trg) {
  return std::min({points.Core(trg.pts[0])->z, points.Core(trg.pts[1])->z, points.Core(trg.pts[2])->z});
}

double HighestZ(const ITINPointsImp& points, const TTINCoreTrgData& trg) {
  return std::max({points.Core(trg.pts[0])->z, points.Core(trg.pts[1])->z, points.Core(trg.pts[2])->z});
}

} // namespace

// -- Height at a position -----------------------------------------------------------------------

int32_t ITINTrgListImp::GetQuota(const T_POINT2D* point, double* z) {
  // A null argument leaves the caller's height untouched; each later way out has first set it to
  // 0.
  if (point == nullptr || z == nullptr) return kInvalidArg;
  *z = 0.0;
  if (!points_) return kNo;
  // The box test turns down a position outside the data before any triangle is searched. A
  // position exactly on the border still passes.
  T_POINT3D lo, hi;
  if (points_->GetBoundingBox(&lo, &hi) != kOk || point->x < lo.x || point->x > hi.x || point->y < lo.y ||
      point->y > hi.y)
    return kNo;
  TTINTrgsFindTrgResult found{};
  found.size = sizeof found;
  // A miss comes back either as a result other than kOk or as kOk with the not-found flag, so both
  // are tested before the triangle handle is used.
  if (FindTrgByPt(point, &found) != kOk || (found.flags & kTINFindNotFound) != 0) return kNo;
  const TTINCoreTrgData& trg = *Core(found.hTrg);
  T_POINT3D p[3];
  for (int i = 0; i < 3; ++i) {
    const TTINCorePointData& c = *points_->Core(trg.pts[i]);
    p[i] = T_POINT3D{c.x, c.y, c.z};
  }
  // The height is read off the plane through the three corners. With corners (0,0,0), (10,0,10)
  // and (0,10,0) the plane is z = x, so the position (3,2) gets 3. Corners that give no usable
  // plane end in kNo with the height still 0.
  const Trigal::T_PLANE plane(p[0], p[1], p[2]);
  if (!plane.IsOK()) return kNo;
  *z = static_cast<double>(plane.ZFromXY(point->x, point->y));
  return kOk;
}

// -- Profile ------------------------------------------------------------------------------------

namespace {

TTINProfilePtData ProfilePoint(uint32_t segment, double distance2, double x, double y, double z,
                               uint32_t flags) {
  return TTINProfilePtData{segment, distance2, x, y, z, flags};
}

// Records marked as vertex or along-edge outrank plain crossings when two of them fall together.
bool Marked(const TTINProfilePtData& r) {
  return (r.flags & (kTINProfileVertex | kTINProfileAlongEdge)) != 0;
}

// Of two records closer than the duplicate distance, the one that goes: the later unless only it
// is a vertex or along-edge record, or neither is and only it knows its height.
bool DropFirst(const TTINProfilePtData& s, const TTINProfilePtData& c) {
  if (Marked(s)) return false;
  if (Marked(c)) return true;
  return (s.flags & kTINProfileHeightKnown) == 0;
}

// Needs records sorted along the line, because each one is compared only with the survivor s held
// at that moment. With records at x = 0, 0.000008 and 0.000016 the second merges into the first
// (6.4e-11 is below the limit), but the third is measured from 0 (2.56e-10) and is kept.
std::vector<TTINProfilePtData> WithoutDuplicates(const std::vector<TTINProfilePtData>& sorted) {
  std::vector<TTINProfilePtData> kept;
  if (sorted.empty()) return kept;
  TTINProfilePtData s = sorted[0];
  for (size_t i = 1; i < sorted.size(); ++i) {
    const TTINProfilePtData& c = sorted[i];
    const double dx = c.x - s.x, dy = c.y - s.y;
    // Segment numbers are not compared, so the end record of an along-edge segment i and the
    // vertex record i + 1 become one, and the earlier stays.
    if (dx * dx + dy * dy < kDuplicateSquared) {
      if (DropFirst(s, c)) s = c;
      continue;
    }
    kept.push_back(s);
    s = c;
  }
  // The loop pushes a survivor only when a distant record follows it, so the last one is still
  // pending here.
  kept.push_back(s);
  return kept;
}

} // namespace

// Gathers the vertices and then each segment's crossings in one vector, sorts it along the
// polyline and merges neighbours that coincide. The caller's pointer is null on each failure.
int32_t ITINTrgListImp::GetProfileQuota(IRecList* polyline, IRecList** profile) {
  if (profile != nullptr) *profile = nullptr;
  if (polyline == nullptr || profile == nullptr) return kInvalidArg;
  if (!points_ || !edges_) return kFailed;
  try {
    const std::vector<T_POINT3D> vertices = Contara::RecordsOf<T_POINT3D>(polyline);
    std::vector<TTINProfilePtData> records;
    // Each vertex gets a record, even where the surface gives no height: z is then 0 and the
    // height-known flag is missing, so readers must test the flag and not the value.
    for (uint32_t i = 0; i < vertices.size(); ++i) {
      const T_POINT3D& v = vertices[i];
      const T_POINT2D xy{v.x, v.y};
      double z = 0.0;
      const bool known = GetQuota(&xy, &z) == kOk;
      records.push_back(
          ProfilePoint(i, 0, v.x, v.y, z, kTINProfileVertex | (known ? kTINProfileHeightKnown : 0)));
    }
    // Written as i + 1 < size because size - 1 would wrap around for an empty polyline.
    for (uint32_t i = 0; i + 1 < vertices.size(); ++i) {
      const T_POINT3D &a = vertices[i], &b = vertices[i + 1];
      const T_POINT2D a2{a.x, a.y}, b2{b.x, b.y};
      void* along = nullptr;
      // A segment that coincides with a TIN edge has no crossings to look for; its two ends are
      // recorded, at squared distances 0 and the squared length.
      if (edges_->FindEdgeWith2PC(&a2, &b2, &along) == kOk) {
        constexpr uint32_t kFlags = kTINProfileHeightKnown | kTINProfileVertex | kTINProfileAlongEdge;
        const double dx = b.x - a.x, dy = b.y - a.y;
        records.push_back(ProfilePoint(i, 0, a.x, a.y, a.z, kFlags));
        records.push_back(ProfilePoint(i, dx * dx + dy * dy, b.x, b.y, b.z, kFlags));
        continue;
      }
      IPtrList* crossed = nullptr;
      const int32_t result = edges_->FindEdgesIntersecting2PC(&a, &b, &crossed, nullptr);
      if (result != kOk) return result;
      const Fundal::TOwnedPtr<IPtrList> owned(crossed);
      const Trigal::T_LINE2D segment(a2, b2);
      ForEachPointer(crossed, [&](void* e) {
        const TTINCoreEdgeData& edge = *edges_->Core(e);
        const TTINCorePointData &p1 = *points_->Core(edge.pts[0]), &p2 = *points_->Core(edge.pts[1]);
        T_POINT2D at{a.x, a.y};
        segment.Intersect(Trigal::T_LINE2D(T_POINT2D{p1.x, p1.y}, T_POINT2D{p2.x, p2.y}), &at);
        // Height by linear interpolation along the edge in plan. From p1 (0,0,10) to p2 (10,0,20),
        // a crossing at (4,0) gives 10 + 4/10 * 10 = 14. An edge without length in plan takes the
        // height of p1, which avoids a division by zero.
        const double length = std::hypot(p2.x - p1.x, p2.y - p1.y);
        const double z =
            length == 0 ? p1.z : p1.z + std::hypot(at.x - p1.x, at.y - p1.y) / length * (p2.z - p1.z);
        const double dx = at.x - a.x, dy = at.y - a.y;
        records.push_back(ProfilePoint(i, dx * dx + dy * dy, at.x, at.y, z, kTINProfileHeightKnown));
      });
    }
    // The sort must be stable: vertex records were pushed first, so at equal distance they stay
    // ahead of crossings when the duplicates are merged. Squared distances order the points of one
    // segment just as true distances would.
    std::stable_sort(records.begin(), records.end(),
                     [](const TTINProfilePtData& l, const TTINProfilePtData& r) {
                       return l.segment != r.segment ? l.segment < r.segment : l.distance2 < r.distance2;
                     });
    Fundal::TOwnedPtr<IRecList> list = NewRecList(sizeof(TTINProfilePtData));
    if (list == nullptr) return kOutOfMemory;
    for (const TTINProfilePtData& r : WithoutDuplicates(records)) {
      const int32_t result = list->Append(&r, nullptr);
      if (result != kOk) return result;
    }
    *profile = list.release();
    return kOk;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

// -- Order by lowest height -------------------------------------------------------------------------

int32_t ITINTrgListImp::SortTrgByZMinProc(const void* first, const void* second, void* user) {
  // The user pointer must be the list being sorted, with its points attached; SortTrgByZMin sees
  // to both.
  const ITINPointsImp& points = *static_cast<ITINTrgListImp*>(user)->points_.get();
  const double a = LowestZ(points, static_cast<const TTINTrgRecord*>(first)->core);
  const double b = LowestZ(points, static_cast<const TTINTrgRecord*>(second)->core);
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Changes the store's own order. CalcIntersectionProfilesTo relies on it, since its sweep needs
// rising lowest heights.
int32_t ITINTrgListImp::SortTrgByZMin() {
  if (!points_ || !store_.HasStorage()) return kFailed;
  return store_.Sort(&SortTrgByZMinProc, this);
}

// -- Crossings of two TINs ----------------------------------------------------------------------------

namespace {

// Height range of one triangle, taken once so that the sweep need not look up corners to compare
// ranges.
struct TSpan {
  void* trg;
  double lo, hi;
};

// Keeps the order of the store, so the lower bounds rise only if the list was sorted just before.
std::vector<TSpan> SpansInOrder(const ITINTrgListImp& list) {
  std::vector<TSpan> spans;
  const ITINPointsImp& points = *list.Points();
  for (void* h = list.Store().First(); h != nullptr; h = list.Store().Next(h)) {
    const TTINCoreTrgData& trg = *list.Core(h);
    spans.push_back(TSpan{h, LowestZ(points, trg), HighestZ(points, trg)});
  }
  return spans;
}

void Corners(const ITINTrgListImp& list, void* trg, T_POINT3D* p) {
  const TTINCoreTrgData& core = *list.Core(trg);
  for (int i = 0; i < 3; ++i) {
    const TTINCorePointData& c = *list.Points()->Core(core.pts[i]);
    p[i] = T_POINT3D{c.x, c.y, c.z};
  }
}

void ReleaseProfile(void* list, Contara::TPtrListNodeType_Dummy*, void*) {
  Fundal::StdClassFree(static_cast<IRecList*>(list));
}

// The error_code form reports a missing temporary folder without throwing, and /tmp then takes its
// place.
std::string DefaultIntersectionFile() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  return ((error ? std::filesystem::path("/tmp") : folder) / "CIP_DEBUG.DXF").string();
}

} // namespace

// The temporary string lives until the end of the full expression, so its characters stay valid
// throughout the call.
int32_t ITINTrgListImp::CalcIntersectionProfiles(ITINTrgList* other, IPtrList** out) {
  return CalcIntersectionProfilesTo(other, out, DefaultIntersectionFile().c_str());
}

int32_t ITINTrgListImp::CalcIntersectionProfilesTo(ITINTrgList* other, IPtrList** out, const char* dxfPath) {
  if (out != nullptr) *out = nullptr;
  ITINTrgListImp* b = OwnImp<ITINTrgListImp>(other);
  if (b == nullptr || out == nullptr || dxfPath == nullptr) return kInvalidArg;
  if (!points_ || !b->points_) return kFailed;
  // Both lists are left reordered by lowest height, even when a later step fails.
  int32_t result = SortTrgByZMin();
  if (result == kOk) result = b->SortTrgByZMin();
  if (result != kOk) return result;
  Fundal::TOwnedPtr<IPtrList> profiles = NewPtrList();
  Fundal::TOwnedPtr<IRecList> profile = NewRecList(sizeof(TTINProfilePtData));
  if (profiles == nullptr || profile == nullptr) return kOutOfMemory;
  profiles->SetClearProc(&ReleaseProfile, nullptr);
  // The list gets the bare pointer first, and ownership is given up only after the append
  // succeeded. Releasing earlier would leak the profile on failure; not releasing at all would
  // free it twice.
  if ((result = profiles->Append(profile.get(), nullptr)) != kOk) return result;
  profile.release();
  void* dxf = nullptr;
  // From here on each way out has to close the DXF file, including the one for exhausted memory.
  if (Toolra::DXFCreate(dxfPath, &dxf) == 0) return kFailed;
  try {
    const std::vector<TSpan> as = SpansInOrder(*this), bs = SpansInOrder(*b);
    // Index of the first B triangle that can still matter. Those ending at or below the bottom of
    // the current A triangle are passed for good, since later A triangles start no lower. With
    // a.lo = 5 and upper bounds 3, 5 and 8, start moves to the third.
    size_t start = 0;
    for (const TSpan& a : as) {
      // This A triangle lies wholly below the first remaining B triangle, and the B triangles
      // after that start no lower, so it meets none.
      if (start < bs.size() && a.hi < bs[start].lo) continue;
      while (start < bs.size() && bs[start].hi <= a.lo) ++start;
      T_POINT3D ta[3];
      Corners(*this, a.trg, ta);
      // Lower bounds rise, so the first B triangle starting above a.hi ends the search. Some
      // before it may end below a.lo; TriTriIntersection decides on those.
      for (size_t k = start; k < bs.size() && bs[k].lo <= a.hi; ++k) {
        T_POINT3D tb[3], segment[2];
        Corners(*b, bs[k].trg, tb);
        if (TriTriIntersection(ta, nullptr, tb, segment) != 2) continue;
        // Both triangles are drawn for each crossing pair, so one that meets three others appears
        // three times on its layer.
        Toolra::DXF3DFace(dxf, ta[0].x, ta[0].y, ta[0].z, ta[1].x, ta[1].y, ta[1].z, ta[2].x, ta[2].y,
                          ta[2].z, "TRGS-A", 2);
        Toolra::DXF3DFace(dxf, tb[0].x, tb[0].y, tb[0].z, tb[1].x, tb[1].y, tb[1].z, tb[2].x, tb[2].y,
                          tb[2].z, "TRGS-B", 3);
        Toolra::DXFLineC(dxf, segment[0].x, segment[0].y, segment[0].z, segment[1].x, segment[1].y,
                         segment[1].z, "INTERSECTIONS", 7);
      }
    }
  } catch (const std::bad_alloc&) {
    Toolra::DXFClose(dxf);
    return kOutOfMemory;
  }
  // The result is handed over only after the file closed successfully; otherwise the owner frees
  // the list on return.
  if (Toolra::DXFClose(dxf) == 0) return kFailed;
  *out = profiles.release();
  return kOk;
}

} // namespace Trimesa
