// The standard hit test a drawing makes for itself: a pick within a plain distance of a point, or a
// window (the box of Pt1 and Pt2, borders inside), per kind. A program that wants other tests derives
// from it and overrides the kind's operation; SelectEntity dispatches on the record's kind.
//
// Pick rules shared by the kinds: distances are compared with a strict "<"; the segment test of a-b hits
// when the point lies in the box of a and b grown by the tolerance and its orthogonal distance from the
// line through them is below it (a zero-length segment never); triangles and text boxes are hit inside
// by the signs of their edges' cross products, and a flat one (all products 0) only inside its corners'
// box. Window rules: triangles and texts use the window grown by the tolerance; a circle is inside when
// the mirror images of its rim point through the centre's axes are, an arc when the square about its
// centre through P3 is; a construction line never is; a spline by its control points.
#pragma once

#include "Fundal/IStdDataInterfaceImp.h"
#include "Planora/ICADEntitySelector.h"

namespace Planora {

class ICADDrawing;

class ICADStdEntitySelectorImp : public ICADEntitySelector, public virtual Fundal::IStdDataInterfaceImp {
public:
  static const char* const ClassID;

  // `drawing` (held without a reference) gives the hatch registry to hatch tests; without it hatches
  // are never picked.
  explicit ICADStdEntitySelectorImp(ICADDrawing* drawing);

  void* CastTo(Fundal::ClassIdRef classId) override;

  // kOk hit, kNo not; kInvalidArg for a null or short record or parameters; kFailed for an arc whose
  // points make no circle; a spline curve's failure. Kinds without a test (ellipse, block, insert,
  // elliptical arc, the application's): kNo.
  int32_t SelectEntity(CADEntityDataHdr* record, CADSelectParams* params) override;

  // The kinds' tests, each with SelectEntity's answers; a record below its kind's size: kInvalidArg.
  virtual int32_t SelectEntity_Point(CADEntityDataHdr* record, CADSelectParams* params);
  virtual int32_t SelectEntity_Line(CADEntityDataHdr* record, CADSelectParams* params);
  // Closed: the last vertex joins the first. Fewer than 2 vertices are never picked; none never lies in
  // a window.
  virtual int32_t SelectEntity_Polyline(CADEntityDataHdr* record, CADSelectParams* params);
  // Picked on the curve of 64 intervals a knot span (2 control points: their segment); needs the
  // record's entity object (kFailed without it).
  virtual int32_t SelectEntity_Spline(CADEntityDataHdr* record, CADSelectParams* params);
  // Rectangle and square.
  virtual int32_t SelectEntity_Rect(CADEntityDataHdr* record, CADSelectParams* params);
  virtual int32_t SelectEntity_Square(CADEntityDataHdr* record, CADSelectParams* params);
  virtual int32_t SelectEntity_Circle(CADEntityDataHdr* record, CADSelectParams* params);
  // Picked on the circle strictly on P3's side of the chord P1-P2, and within the tolerance of either end.
  virtual int32_t SelectEntity_Arc(CADEntityDataHdr* record, CADSelectParams* params);
  virtual int32_t SelectEntity_Triangle(CADEntityDataHdr* record, CADSelectParams* params);
  // The box comes from the draw target *TextTarget; no target: never hit. A pick within the tolerance of
  // the insertion point P1 hits, whatever the box; a refused box is hit nowhere else.
  virtual int32_t SelectEntity_Text(CADEntityDataHdr* record, CADSelectParams* params);
  // Picked on the pattern's lines through the drawing's hatch registry (a solid fill, an unknown
  // pattern or no registry: never); in a window by every polygon vertex and every circle's square.
  virtual int32_t SelectEntity_Hatch(CADEntityDataHdr* record, CADSelectParams* params);
  // Picked near the infinite line; a construction line of coincident points never.
  virtual int32_t SelectEntity_XLine(CADEntityDataHdr* record, CADSelectParams* params);

private:
  ICADDrawing* drawing_;
};

} // namespace Planora
