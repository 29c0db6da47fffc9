// What the two polygon triangulators share: polygons are pointer lists of point handles of a TIN's
// point list, closed implicitly. Turns are measured in plain double arithmetic.
#pragma once

#include "Contara/IPtrList.h"
#include "Fundal/FundalTypes.h"
#include "Fundal/HeldReference.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Trimesa/ITINPoints.h"
#include "Trimesa/ITINTrgList.h"

#include <cstdint>

namespace Trimesa {

// The point list and the triangle list a triangulator works on, each held with a reference: the
// getters hand them out with a reference added, the setters replace them.
struct TTINTriangulatorLists {
  Fundal::TRefPtr<ITINPoints> points;
  Fundal::TRefPtr<ITINTrgList> trgs;

  int32_t GetPoints(ITINPoints** out) const { return Fundal::HandOutHeld<ITINPoints>(points.get(), out); }
  int32_t SetPoints(ITINPoints* list) {
    points = Fundal::TRefPtr<ITINPoints>(list);
    return 0;
  }
  int32_t GetTriangles(ITINTrgList** out) const { return Fundal::HandOutHeld<ITINTrgList>(trgs.get(), out); }
  int32_t SetTriangles(ITINTrgList* list) {
    trgs = Fundal::TRefPtr<ITINTrgList>(list);
    return 0;
  }
};

// Polygon orders.
inline constexpr uint32_t kTINPolyClockwise = 0;
inline constexpr uint32_t kTINPolyCounterClockwise = 1;
inline constexpr uint32_t kTINPolyUndecided = 2;

// (a.x - c.x)(b.y - c.y) - (a.y - c.y)(b.x - c.x): positive for a counter-clockwise turn a, b, c.
double TurnValue(const Fundal::T_POINT2D& a, const Fundal::T_POINT2D& b, const Fundal::T_POINT2D& c);

// A new list holding the polygon's handles in order. kInvalidArg (*copy null) for a null argument;
// kOutOfMemory.
int32_t ClonePolygon(Contara::IPtrList* polygon, Contara::IPtrList** copy);
// *order (optional, kTINPolyUndecided first): three vertices by the sign of their turn (a flat one
// counter-clockwise); more by the majority of the turns at every vertex. kInvalidArg for a null
// polygon or point list; a failing read answers its code.
int32_t PolygonOrder(ITINPoints* points, Contara::IPtrList* polygon, uint32_t* order);
// kOk when the point lies strictly inside the clockwise triangle `ear` (exact orientations), else kNo.
// kInvalidArg for a null argument; a failing read answers its code.
int32_t PointInsideEar(ITINPoints* points, void* point, void* const* ear);
// kNo when a vertex of the polygon other than the ear's three lies strictly inside the ear, else kOk.
int32_t NoVertexInsideEar(ITINPoints* points, Contara::IPtrList* polygon, void* const* ear);
// The visit behind NoVertexInsideEar (user: a TEarVisit); 0 stops at a vertex inside.
struct TEarVisit {
  ITINPoints* points;
  void* const* ear;
  bool inside;
};
int32_t VisitVertexAgainstEar(void* vertex, void* user, Contara::TPtrListNodeType_Dummy* node);

} // namespace Trimesa
