// The standard renderer: one per-kind operation for each standard kind, reached from RenderOneEntity
// through the virtual table, so a program's renderer can override RenderOneEntity alone and still call
// the standard ones. The drawing makes a temporary one for a display call when none is installed.
//
// Every drawn entity is framed the same way: BeginVistaraGroup(entity, selected) (an answer other than
// kOk or kNotImplemented is returned at once), SetColor with the resolved colour (0 when it cannot be
// resolved), SetLineWidth with the resolved width (1), SetLineStyle with the resolved style ("") except
// for points and texts, the kind's primitives with the selected flag, and EndVistaraGroup, whose answer
// is the operation's (kNotImplemented read as kOk). Per-kind operations answer kInvalidArg for null
// parameters or a record below the kind's size and kFailed without a target.
#pragma once

#include "Fundal/IStdDataInterfaceImp.h"
#include "Planora/CADHolding.h"
#include "Planora/ICADDrawingRenderer.h"
#include "Stripel/HatchRecords.h"

namespace Planora {

// What every per-kind operation gets.
struct TRenderEntityParms {
  ICADEntity* Entity;
  CADEntityDataHdr* Record;
  ICADDrawTarget* Target;
};

class ICADStdDrawingRendererImp : public ICADDrawingRenderer, public virtual Fundal::IStdDataInterfaceImp {
public:
  // Answers the ICADDrawingRenderer interface.
  static const char* const ClassID;

  ICADStdDrawingRendererImp() = default;
  // Releases a target still held.
  ~ICADStdDrawingRendererImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetDrawTarget(ICADDrawTarget** target) override;
  int32_t SetDrawTarget(ICADDrawTarget* target) override;
  int32_t GetCustomEntityRenderCB(CADCustomEntityRenderCB* callback, void** user) override;
  int32_t SetCustomEntityRenderCB(CADCustomEntityRenderCB callback, void* user) override;
  int32_t CvtSpace2Drawing(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) override;
  int32_t CvtDrawing2Space(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) override;
  int32_t CvtDrawing2Device(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) override;
  int32_t CvtDevice2Drawing(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) override;
  // Kinds 12, 13, 16 and other codes below kCADKindFirstApplication: kNo, nothing drawn; application
  // kinds go to RenderCustomEntity.
  int32_t RenderOneEntity(ICADEntity* entity, CADEntityDataHdr* record) override;

  // -- Per-kind operations --------------------------------------------------------------------------
  // Point(Pt).
  virtual int32_t RenderPointEntity(TRenderEntityParms* parms);
  // Line(P1, P2).
  virtual int32_t RenderLineEntity(TRenderEntityParms* parms);
  // A Line per pair of neighbouring vertices, and last to first when closed with more than 2 vertices.
  // Fewer than 2 vertices: kOk with nothing drawn, not even the group; a failing count is answered.
  virtual int32_t RenderPlineEntity(TRenderEntityParms* parms);
  // Fewer than 2 control points: as the polyline; exactly 2: one Line; more: Lines along the B-spline
  // of the spline's degree at 32 intervals (when the spline's points cannot be computed the group
  // stays empty).
  virtual int32_t RenderSplineEntity(TRenderEntityParms* parms);
  // Line(V[k], V[(k + 1) % 4]) for k = 0 to 3.
  virtual int32_t RenderRectEntity(TRenderEntityParms* parms);
  // RenderRectEntity.
  virtual int32_t RenderSquareEntity(TRenderEntityParms* parms);
  // Circle(Center, |RadiusPt - Center|).
  virtual int32_t RenderCircleEntity(TRenderEntityParms* parms);
  // Arc3P(P1, P2, P3).
  virtual int32_t RenderArcEntity(TRenderEntityParms* parms);
  // Ellipses are not drawn: kOk at once.
  virtual int32_t RenderEllipseEntity(TRenderEntityParms* parms);
  // Triangle(V[0], V[1], V[2]).
  virtual int32_t RenderTriangleEntity(TRenderEntityParms* parms);
  // Text2P(P1, P2, Text, the record's font with style bits 0-11).
  virtual int32_t RenderTextEntity(TRenderEntityParms* parms);
  // The pattern HatchName ("SOLID" when empty) of the drawing's hatch registry: BeginHatch(pattern,
  // fill mode, scale, angle), HatchVertex(path, kind, hole, x, y) per boundary vertex (hole 1 on paths
  // after 0 under fill mode 6), EndHatch. No registry or no such pattern: an empty group.
  virtual int32_t RenderHatchEntity(TRenderEntityParms* parms);
  // Line(m + 32000 u, m - 32000 u), m the midpoint, u the unit vector towards P1; coincident points
  // have no direction: an empty group.
  virtual int32_t RenderXLineEntity(TRenderEntityParms* parms);
  // The render callback's answer; without one kNo. No group is opened: the callback draws its own.
  virtual int32_t RenderCustomEntity(ICADEntity* entity, CADEntityDataHdr* record);

  // -- Software hatching of a hatch entity (user: a TRenderEntityParms) ------------------------------
  // Boundary vertex `index` with its hole flag. Null point or parameters, a short record: kInvalidArg;
  // an index past the boundary: the list's answer.
  static int32_t RenderHatchEntityGetPtProc(uint32_t index, Stripel::HatchFigurePt* point, uintptr_t user);
  // A segment record draws a Point (a dot) or a Line, without the selected flag; other records nothing.
  static int32_t RenderHatchEntityDrawProc(Stripel::HatchFigDrawProcParms* record);

private:
  ICADDrawTarget* target_ = nullptr;
  TCADCallback<CADCustomEntityRenderCB> customRender_;
};

} // namespace Planora
