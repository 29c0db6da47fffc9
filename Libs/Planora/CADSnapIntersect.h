// The complex snap of the standard snapper: the intersection (0x900) of the snapped entity with the
// partners of the partner element, by the pair rule of the two kinds, taken in the order line, polyline,
// rectangle or square, circle, arc, construction line, with a spline always second. A proper
// intersection lies on both; an extension (when the mode table entry asks for them, and where the pair
// has no proper point within the aperture) on the line through a line's segment or an open polyline's
// first or last segment, or on an arc's full circle.
//
// Of each pair its nearest proper point answers, or its nearest extension, and of all pairs the nearest (of
// equally near ones, the partner first in the list). A crossing within the aperture lies on two pieces
// that pass within the aperture of the cursor, so a search lists once, from the partner list, the figures
// with such pieces (a box test for every other partner), and pairs only those pieces. The partners are taken
// nearest first and the walk ends where no nearer point can come; in the drawing's search also where no
// point could be kept among its best results. So the work grows with what lies in the aperture, not with
// the partners within the window's reach.
#pragma once

#include "Fundal/FundalTypes.h"
#include "Planora/TCADSnapQuery.h"

#include <memory>

namespace Planora {

class TCADSnapKeeper;

// What one snap search learns for its intersections: the figures of its partner list near the cursor,
// listed on first use. Valid while the records stay as they are: the drawing's FindSnap keeps one for each
// search; a snap asked alone lists for itself.
class TCADSnapSearch {
public:
  struct TFigures;

  // `keeper` (null: none) is the search's: an intersection it would not keep is not looked for.
  explicit TCADSnapSearch(const TCADSnapKeeper* keeper = nullptr);
  ~TCADSnapSearch();
  TCADSnapSearch(const TCADSnapSearch&) = delete;
  TCADSnapSearch& operator=(const TCADSnapSearch&) = delete;

  // The figures of `partners` that may give a point within `reach` of `cursor` (`extensions`: on their
  // extensions too); listed anew when one of these changed, but a list made with extensions serves without.
  // May throw bad_alloc (nothing is then kept).
  const TFigures& FiguresNear(Contara::IPtrList& partners, const Fundal::T_POINT2D& cursor, double reach,
                              bool extensions);
  // An intersection of table entry `entry` is worth finding only below this squared distance.
  double KeepBelow2(uint32_t entry) const;

private:
  const TCADSnapKeeper* keeper_;
  std::unique_ptr<TFigures> figures_;
};

// kOk with the result written (PartnerID, and ExtKind and ExtPts for an extension), kNo, or
// kOutOfMemory when the figures near the cursor cannot be listed. `search` may be null.
int32_t SnapIntersection(TCADSnapQuery& query, TCADSnapSearch* search);

} // namespace Planora
