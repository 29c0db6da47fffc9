/*
 * Gives snap results their heights and turns a spline entity into a point list for the segment
 * walks. A height comes either from the record's header or, for a polyline, from the vertices the
 * walk hands over. The curve is built once, in the constructor, and then only read; any failure
 * leaves its count at zero, so walks over it visit nothing.
 */
#include "Planora/CADSnapSegments.h"

#include "Fundal/ResultCodes.h"
#include "Pictal/IGfxPtSource3.h"
#include "Planora/CADSplinePoints.h"
#include "Planora/ICADEntitySplineImp.h"

#include <cmath>

namespace Planora {

using Fundal::kOk;
using Fundal::T_POINT2D;

namespace {
constexpr uint32_t kCurveIntervals = 32;
} // namespace

TSnapZ::TSnapZ(const CADEntityDataHdr& record)
    : perVertex_(record.Type == kCADKindPolyline), z_(record.Z), elevation_(record.ZElevation) {}

TSnapHeight TSnapZ::AtVertex(const TSnapVertex& v) const {
  if (!perVertex_) return {z_, elevation_};
  return v.z.has ? TSnapHeight{v.z.z, elevation_} : TSnapHeight{0.0, 0.0};
}

TSnapHeight TSnapZ::AtMidpoint(const TSnapVertex& a, const TSnapVertex& b) const {
  if (!perVertex_) return {z_, elevation_};
  return a.z.has && b.z.has ? TSnapHeight{(a.z.z + b.z.z) / 2, elevation_} : TSnapHeight{0.0, 0.0};
}

TSnapHeight TSnapZ::Along(const TSnapVertex& a, const TSnapVertex& b, const T_POINT2D& p) const {
  if (!perVertex_) return {z_, elevation_};
  if (!a.z.has || !b.z.has) return {0.0, 0.0};
  const double length = std::hypot(b.pt.x - a.pt.x, b.pt.y - a.pt.y);
  const double along = std::hypot(p.x - a.pt.x, p.y - a.pt.y);
  // Linear in the plan distance from a: Z 10 to 20 over length 4 gives 12.5 at distance 1.
  return {a.z.z + (b.z.z - a.z.z) * along / length, elevation_};
}

TSplineCurve::TSplineCurve(ICADEntity* entity) {
  CADEntityDataHdr* record = nullptr;
  if (entity == nullptr || entity->GetEntityData(&record) != kOk || record == nullptr) return;
  auto* spline = static_cast<ICADEntitySpline*>(entity->CastTo(&ICADEntitySplineImp::ClassID));
  Pictal::IGfxPtSource3* source = nullptr;
  const int32_t made = AllocSplinePtSrc(spline, &source);
  // Takes ownership before the result is checked, so every return below releases the source.
  const Fundal::TOwnedPtr<Pictal::IGfxPtSource3> held(source);
  Pictal::IGfxPtDestination3* points = nullptr;
  if (made != kOk || AllocSplinePtDst(&points) != kOk) return;
  points_.reset(points);
  const uint32_t degree = reinterpret_cast<const CADEntityData_Spline*>(record)->Degree & 0x1F;
  // The count must not survive a failure, since it alone bounds the walks.
  if (CalcSplinePts(source, points, degree, kCurveIntervals) != kOk || points->GetCount(&count_) != kOk)
    count_ = 0;
}

// The index must be below Count(); on an empty curve points_ may be null.
T_POINT2D TSplineCurve::At(uint32_t index) const {
  Fundal::T_POINT3D p{};
  points_->GetPoint(index, &p);
  return {p.x, p.y};
}

} // namespace Planora
