// The standard object snapper a drawing makes for itself. It keeps no state of its own: each call works on
// what it is handed, and during one of its drawing's searches it keeps what that search learnt for the
// intersections (SetSearch). SnapEntity asks the simple snap of the entity's kind (SmpInternalSnapEntity),
// and when that finds nothing the complex snap (CpxInternalSnapEntity: intersections); the dispatchers
// check the query (kInvalidArg), clear the result place and call the kind operation of the record's kind,
// which answers kOk with a result or kNo. A subclass changes a kind's snap geometry by overriding its kind
// operation.
#pragma once

#include "Fundal/IStdDataInterfaceImp.h"
#include "Planora/ICADEntitySnapper.h"

namespace Planora {

class ICADEntityXLine;
class TCADSnapSearch;

class ICADStdEntitySnapperImp : public ICADEntitySnapper, public virtual Fundal::IStdDataInterfaceImp {
public:
  static const char* const ClassID;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t CheckSnapEnabled(uint32_t mode, CADSnapEnableParms* parms, uint32_t* index) override;
  int32_t GetKElent(CADSnapKnownElems* elems, uint32_t key, CADSnapKnownElement** element,
                    uint32_t* index) override;
  int32_t SnapEntity(CADSnapParms* parms) override;
  int32_t Snap2DPointsToXLines(ICADDrawing* drawing, Contara::IRecList* points, double tolerance) override;

  // -- Simple snaps, one per kind code 1 to 16 -------------------------------------------------------
  virtual int32_t SmpSnap_PointEntity(CADSnapParms* parms);
  virtual int32_t SmpSnap_LineEntity(CADSnapParms* parms);
  virtual int32_t SmpSnap_PolylineEntity(CADSnapParms* parms);
  virtual int32_t SmpSnap_RectEntity(CADSnapParms* parms);
  // The square's operations are the rectangle's.
  virtual int32_t SmpSnap_SquareEntity(CADSnapParms* parms);
  virtual int32_t SmpSnap_CircleEntity(CADSnapParms* parms);
  virtual int32_t SmpSnap_ArcEntity(CADSnapParms* parms);
  // Ellipse, triangle, block, insert and elliptical arc: handles only.
  virtual int32_t SmpSnap_EllipseEntity(CADSnapParms* parms);
  virtual int32_t SmpSnap_TriangleEntity(CADSnapParms* parms);
  // Node, end point, midpoint and nearest on the text's segment; no perpendicular.
  virtual int32_t SmpSnap_TextEntity(CADSnapParms* parms);
  // The boundary points as one closed ring, paths and circle vertices not told apart.
  virtual int32_t SmpSnap_HatchEntity(CADSnapParms* parms);
  virtual int32_t SmpSnap_BlockEntity(CADSnapParms* parms);
  virtual int32_t SmpSnap_InsertEntity(CADSnapParms* parms);
  virtual int32_t SmpSnap_XLineEntity(CADSnapParms* parms);
  virtual int32_t SmpSnap_SplineEntity(CADSnapParms* parms);
  virtual int32_t SmpSnap_EllipseArcEntity(CADSnapParms* parms);

  // -- Complex snaps: intersections ----------------------------------------------------------------------
  virtual int32_t CpxSnap_LineEntity(CADSnapParms* parms);
  virtual int32_t CpxSnap_PolylineEntity(CADSnapParms* parms);
  virtual int32_t CpxSnap_RectEntity(CADSnapParms* parms);
  virtual int32_t CpxSnap_SquareEntity(CADSnapParms* parms);
  virtual int32_t CpxSnap_CircleEntity(CADSnapParms* parms);
  virtual int32_t CpxSnap_ArcEntity(CADSnapParms* parms);
  virtual int32_t CpxSnap_XLineEntity(CADSnapParms* parms);

  // -- Dispatch ------------------------------------------------------------------------------------
  // kInvalidArg for a null or short query, a missing entity, known elements, mode table or result, an
  // entry index not below the table's count, or an entity record shorter than its kind's record. Then
  // the result is cleared and the kind operation asked; kind codes without one answer kNo, and so does a
  // kind operation that answered kOk without a result.
  virtual int32_t SmpInternalSnapEntity(CADSnapParms* parms);
  virtual int32_t CpxInternalSnapEntity(CADSnapParms* parms);

  // -- The steps of Snap2DPointsToXLines (t2: the squared tolerance) --------------------------------------
  // Every point unsnapped: SnapPt = Pt, Dist2 = t2 + 1, no construction line.
  virtual int32_t InternalInitSnap2DPointsToXLine(Contara::IRecList* points, double t2);
  // Every point whose SnapPt lies nearer than t2 and than its Dist2 to the line moves onto it.
  virtual int32_t InternalSnap2DPointsToXLine(ICADEntityXLine* xline, Contara::IRecList* points, double t2);
  // Consecutive points on two different lines go to their crossing when it lies within t2 of their Pt.
  virtual int32_t InternalSnap2DPointsToXLineIntersections(ICADDrawing* drawing, Contara::IRecList* points,
                                                           double t2);
  // Of two consecutive points closer than 0.00001 (squared) the one with the greater Dist2 goes (the
  // second on a tie); the walk goes on after the survivor's pair.
  virtual int32_t InternalSnap2DPointsToXLinePurgeDupesPts(Contara::IRecList* points, double t2);

  // The drawing's FindSnap hands its search for the length of the search, so that the figures near the
  // cursor are listed once however many candidates pair with them, and no intersection is looked for that
  // the search would not keep; null afterwards.
  void SetSearch(TCADSnapSearch* search) { search_ = search; }

private:
  TCADSnapSearch* search_ = nullptr;
};

} // namespace Planora
