// The complex snap of the standard snapper: the intersection (0x900) of the snapped entity with the
// partners of the partner element, by the pair rule of the two kinds, taken in the order line, polyline,
// rectangle or square, circle, arc, construction line, with a spline always second. A proper
// intersection lies on both; an extension (when the mode table entry asks for them, and where the pair
// has no proper point within the aperture) on the line through a line's segment or an open polyline's
// first or last segment, or on an arc's full circle.
//
// Every pair is tried and the point nearest the cursor answers: of each pair its nearest proper point, or
// its nearest extension, and of all pairs the nearest. The work grows with what lies near the cursor, not
// with the drawing: a partner whose stored box (Planora's box index trusts the same boxes) lies beyond the
// aperture and which no rule extends is passed over at once; of the others only the segments whose box
// comes within the aperture of the cursor are paired, each entity's listed once for a whole search.
#pragma once

#include "Fundal/FundalTypes.h"
#include "Planora/TCADSnapQuery.h"

#include <memory>
#include <unordered_map>

namespace Planora {

// What a snap search learns of the entities it pairs: each one's segments near the cursor (a spline's
// curve made first), listed on first use. Valid while the records stay as they are: the drawing's
// FindSnap keeps one for each search; a snap asked alone lists for itself.
class TCADSnapSegmentCache {
public:
  struct TEntry;

  TCADSnapSegmentCache();
  ~TCADSnapSegmentCache();
  TCADSnapSegmentCache(const TCADSnapSegmentCache&) = delete;
  TCADSnapSegmentCache& operator=(const TCADSnapSegmentCache&) = delete;

  // The entry of `record` for a cursor and reach; the entries of another cursor or reach are dropped
  // first. May throw bad_alloc.
  TEntry& Of(const CADEntityDataHdr* record, const Fundal::T_POINT2D& cursor, double reach);

private:
  Fundal::T_POINT2D cursor_{};
  double reach_ = -1.0;
  std::unordered_map<const CADEntityDataHdr*, std::unique_ptr<TEntry>> entries_;
};

// kOk with the result written (PartnerID, and ExtKind and ExtPts for an extension), kNo, or
// kOutOfMemory when the segments near the cursor cannot be listed. `search` may be null.
int32_t SnapIntersection(TCADSnapQuery& query, TCADSnapSegmentCache* search);

} // namespace Planora
