/*
 * Draws one entity at a time by turning its record into calls on the held draw target.
 * RenderOneEntity checks the record header, passes over suppressed entities, packs entity, record
 * and target into a TRenderEntityParms and picks the operation by the record's type. The drawing
 * operations check the record's size through KindOf and issue their primitives inside InGroup,
 * which sets colour, width and, where wanted, line style first. A target has to be set beforehand,
 * or rendering answers kFailed. Application kinds go to an installed callback, and two static
 * procedures at the end serve software hatching.
 */
#include "Planora/ICADStdDrawingRendererImp.h"

#include "Contara/IPtrList.h"
#include "Contara/IRecList.h"
#include "Fundal/DSStruct.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Pictal/IGfxPtDestination3.h"
#include "Planora/CADHolding.h"
#include "Planora/CADSplinePoints.h"
#include "Planora/ICADDrawTarget.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntity.h"
#include "Planora/ICADEntitySplineImp.h"
#include "Stripel/IHatchRegistry.h"

#include <cmath>
#include <cstring>

namespace Planora {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;

const char* const ICADStdDrawingRendererImp::ClassID = "ICADStdDrawingRendererImp";

namespace {

constexpr uint32_t kSplineIntervals = 32;
// Distance in drawing units from the middle of a construction line's two points to each drawn end,
// so the drawn line is 64000 long.
constexpr double kXLineReach = 32000.0;
constexpr char kSolidPattern[] = "SOLID";
constexpr uint32_t kCutFlaggedPaths = Stripel::kHatchFillCutFlagged;
constexpr uint32_t kFontStyleBits = 0xFFF;

// The kind's record of the parameters: kInvalidArg for missing parameters or a short record, kFailed
// without a target.
template <class Kind>
int32_t KindOf(const TRenderEntityParms* parms, const Kind*& kind) {
  // The record is known only by its header type here. Its size word has to cover the whole kind
  // before the cast below, or the fields behind the header would be read past its end.
  if (parms == nullptr || parms->Entity == nullptr || parms->Record == nullptr ||
      parms->Record->Size < sizeof(Kind))
    return kInvalidArg;
  if (parms->Target == nullptr) return kFailed;
  kind = reinterpret_cast<const Kind*>(parms->Record);
  return kOk;
}

// The frame around the kind's primitives; `draw` gets the target and the selected flag.
template <class Draw>
int32_t InGroup(const TRenderEntityParms& parms, bool withStyle, Draw draw) {
  ICADDrawTarget& target = *parms.Target;
  const uint32_t selected = parms.Record->Flags & kCADFlagSelected;
  const int32_t begun = target.BeginVistaraGroup(parms.Entity, selected);
  // A target without groups answers kNotImplemented and is still drawn on. Other failures stop
  // here, before anything is set or drawn, and the group is then not ended either.
  if (begun != kOk && begun != kNotImplemented) return begun;
  uint32_t color = 0;
  parms.Entity->ResolveColorValue(&color);
  target.SetColor(color);
  // The width starts at 1 and the style below as an empty string, so the target gets a defined
  // value even if resolving writes nothing.
  int16_t width = 1;
  parms.Entity->ResolveLineWidth(&width);
  target.SetLineWidth(width);
  // Points and text pass false: the target then keeps whatever line style it had.
  if (withStyle) {
    char style[kCADLineStyleChars] = "";
    parms.Entity->ResolveLineStyle(style, nullptr);
    target.SetLineStyle(style);
  }
  // `draw` returns nothing, so a failing primitive does not show in the answer, and the group is
  // ended however early `draw` returns.
  draw(target, selected);
  const int32_t ended = target.EndVistaraGroup(parms.Entity);
  return ended == kNotImplemented ? kOk : ended;
}

// KindOf, then the frame.
template <class Kind, class Draw>
int32_t Framed(const TRenderEntityParms* parms, bool withStyle, Draw draw) {
  const Kind* kind = nullptr;
  if (const int32_t answer = KindOf(parms, kind); answer != kOk) return answer;
  // The lambda captures by reference, which holds because InGroup calls it before returning.
  return InGroup(*parms, withStyle,
                 [&](ICADDrawTarget& target, uint32_t selected) { draw(*kind, target, selected); });
}

// Calls visit(point) for every item of a list of points or records, in order.
template <class List, class Visit>
void ForEachItem(List* list, Visit visit) {
  typename List::Node* node = nullptr;
  // `node` starts as null and stays so for an empty list if GetFirst sets nothing, in which case
  // `visit` is not called.
  list->GetFirst(&node);
  for (; node != nullptr; list->GetNext(node, &node)) {
    void* item = nullptr;
    list->GetDataEx(node, &item);
    visit(item);
  }
}

// Lines through the points in order, and from the last back to the first when `close` is set.
class TLineChain {
public:
  TLineChain(ICADDrawTarget& target, uint32_t flags) : target_(target), flags_(flags) {}
  void Add(const T_POINT2D& p) {
    // The first point is only remembered, since a line needs two: n points give n - 1 lines.
    if (count_ == 0)
      first_ = p;
    else
      target_.Line(&last_, &p, flags_);
    last_ = p;
    ++count_;
  }
  void Close() {
    // With two points the closing line would run back over the only line drawn. Four points give
    // three lines from Add and a fourth from here.
    if (count_ > 2) target_.Line(&last_, &first_, flags_);
  }

private:
  ICADDrawTarget& target_;
  uint32_t flags_;
  uint32_t count_ = 0;
  T_POINT2D first_{};
  T_POINT2D last_{};
};

template <class List>
int32_t CountOf(List* list, uint32_t& count) {
  // A record without a list is a failure, unlike an empty list, which gives a count of 0.
  if (list == nullptr) return kFailed;
  return list->GetCount(&count);
}

// The spline's curve through the B-spline, as Lines; nothing when its points cannot be computed.
void DrawSplineCurve(ICADEntity* entity, const CADEntityData_Spline& spline, ICADDrawTarget& target,
                     uint32_t selected) {
  Pictal::IGfxPtSource3* sourceOut = nullptr;
  Pictal::IGfxPtDestination3* destinationOut = nullptr;
  // CastTo answers the ICADEntitySpline part of the object as void*, so the static_cast has to
  // name exactly that type.
  const int32_t made = AllocSplinePtSrc(
      static_cast<ICADEntitySpline*>(entity->CastTo(&ICADEntitySplineImp::ClassID)), &sourceOut);
  // Owned before `made` is tested, so the source is freed on every return below. The destination
  // is allocated only once the source has been made.
  const Fundal::TOwnedPtr<Pictal::IGfxPtSource3> source(sourceOut);
  if (made != kOk || AllocSplinePtDst(&destinationOut) != kOk) return;
  const Fundal::TOwnedPtr<Pictal::IGfxPtDestination3> destination(destinationOut);
  // The mask takes the same five bits of the degree byte as GetDegree does. Returning here draws
  // no curve, but InGroup still ends the group.
  if (CalcSplinePts(source.get(), destination.get(), spline.Degree & 0x1F, kSplineIntervals) != kOk) return;
  uint32_t count = 0;
  destination->GetCount(&count);
  TLineChain chain(target, selected);
  for (uint32_t i = 0; i < count; ++i) {
    T_POINT3D p{};
    // A point that cannot be read is left out, and the chain joins its neighbours directly. Z is
    // dropped, as the target's lines are 2D.
    if (destination->GetPoint(i, &p) == kOk) chain.Add({p.x, p.y});
  }
}

} // namespace

ICADStdDrawingRendererImp::~ICADStdDrawingRendererImp() {
  // The renderer holds a reference to its target, and this gives it back.
  if (target_ != nullptr) target_->Release();
}

void* ICADStdDrawingRendererImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<ICADDrawingRenderer*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

// -- Target and callback ----------------------------------------------------------------------------

int32_t ICADStdDrawingRendererImp::GetDrawTarget(ICADDrawTarget** target) {
  return Fundal::HandOutHeld(target_, target);
}

int32_t ICADStdDrawingRendererImp::SetDrawTarget(ICADDrawTarget* target) {
  return Fundal::ReplaceHeld(target_, target);
}

int32_t ICADStdDrawingRendererImp::GetCustomEntityRenderCB(CADCustomEntityRenderCB* callback, void** user) {
  return customRender_.Read(callback, user);
}

int32_t ICADStdDrawingRendererImp::SetCustomEntityRenderCB(CADCustomEntityRenderCB callback, void* user) {
  return customRender_.Install(callback, user);
}

int32_t ICADStdDrawingRendererImp::CvtSpace2Drawing(const T_POINT2D* in, T_POINT2D* out) {
  return target_ == nullptr ? kFailed : target_->CvtSpace2Drawing(in, out);
}

int32_t ICADStdDrawingRendererImp::CvtDrawing2Space(const T_POINT2D* in, T_POINT2D* out) {
  return target_ == nullptr ? kFailed : target_->CvtDrawing2Space(in, out);
}

int32_t ICADStdDrawingRendererImp::CvtDrawing2Device(const T_POINT2D* in, T_POINT2D* out) {
  return target_ == nullptr ? kFailed : target_->CvtDrawing2Device(in, out);
}

int32_t ICADStdDrawingRendererImp::CvtDevice2Drawing(const T_POINT2D* in, T_POINT2D* out) {
  if (target_ == nullptr) return kFailed;
  // Converting into a local leaves the caller's point untouched on failure and lets `out` be null;
  // the other three conversions pass `out` straight to the target.
  T_POINT2D converted{};
  const int32_t answer = target_->CvtDevice2Drawing(in, &converted);
  if (answer == kOk && out != nullptr) *out = converted;
  return answer;
}

// -- Dispatch -----------------------------------------------------------------------------------------

int32_t ICADStdDrawingRendererImp::RenderOneEntity(ICADEntity* entity, CADEntityDataHdr* record) {
  // Only the header is checked here, enough to read Flags and Type; KindOf checks the length that
  // each kind needs.
  if (record == nullptr || record->Size < sizeof(CADEntityDataHdr)) return kInvalidArg;
  if (target_ == nullptr) return kFailed;
  // Tested after the target, so without a target even a suppressed entity answers kFailed. With
  // one, being skipped counts as success.
  if ((record->Flags & kCADFlagsSuppressed) != 0) return kOk;
  // Lives on the stack for this one call, so an operation must not keep its address.
  TRenderEntityParms parms{entity, record, target_};
  switch (record->Type) {
  case kCADKindPoint: return RenderPointEntity(&parms);
  case kCADKindLine: return RenderLineEntity(&parms);
  case kCADKindPolyline: return RenderPlineEntity(&parms);
  case kCADKindRect: return RenderRectEntity(&parms);
  case kCADKindSquare: return RenderSquareEntity(&parms);
  case kCADKindCircle: return RenderCircleEntity(&parms);
  case kCADKindArc: return RenderArcEntity(&parms);
  case kCADKindEllipse: return RenderEllipseEntity(&parms);
  case kCADKindTriangle: return RenderTriangleEntity(&parms);
  case kCADKindText: return RenderTextEntity(&parms);
  case kCADKindHatch: return RenderHatchEntity(&parms);
  case kCADKindXLine: return RenderXLineEntity(&parms);
  case kCADKindSpline: return RenderSplineEntity(&parms);
  // Types from kCADKindFirstApplication on belong to the application. Lower ones without a case of
  // their own answer kNo.
  default: return record->Type >= kCADKindFirstApplication ? RenderCustomEntity(entity, record) : kNo;
  }
}

// -- Per-kind operations ----------------------------------------------------------------------------

int32_t ICADStdDrawingRendererImp::RenderPointEntity(TRenderEntityParms* parms) {
  return Framed<CADEntityData_Point>(parms, false,
                                     [](const auto& point, ICADDrawTarget& target, uint32_t selected) {
                                       target.Point(&point.Pt, selected);
                                     });
}

int32_t ICADStdDrawingRendererImp::RenderLineEntity(TRenderEntityParms* parms) {
  return Framed<CADEntityData_Line>(parms, true,
                                    [](const auto& line, ICADDrawTarget& target, uint32_t selected) {
                                      target.Line(&line.P1, &line.P2, selected);
                                    });
}

int32_t ICADStdDrawingRendererImp::RenderPlineEntity(TRenderEntityParms* parms) {
  const CADEntityData_Polyline* polyline = nullptr;
  if (const int32_t answer = KindOf(parms, polyline); answer != kOk) return answer;
  // The vertices are counted before InGroup, so a polyline with fewer than two opens no group and
  // changes no target settings.
  uint32_t count = 0;
  if (const int32_t answer = CountOf(polyline->Vertices, count); answer != kOk) return answer;
  if (count < 2) return kOk;
  return InGroup(*parms, true, [&](ICADDrawTarget& target, uint32_t selected) {
    TLineChain chain(target, selected);
    ForEachItem(polyline->Vertices, [&](const void* item) {
      // Only the position of the vertex is used, so consecutive vertices are joined by straight
      // lines.
      const auto* vertex = static_cast<const CADEntityPolylineVertex*>(item);
      chain.Add({vertex->x, vertex->y});
    });
    if ((polyline->Hdr.Flags & kCADFlagClosed) != 0) chain.Close();
  });
}

int32_t ICADStdDrawingRendererImp::RenderSplineEntity(TRenderEntityParms* parms) {
  const CADEntityData_Spline* spline = nullptr;
  if (const int32_t answer = KindOf(parms, spline); answer != kOk) return answer;
  uint32_t count = 0;
  if (const int32_t answer = CountOf(spline->CtrlPoints, count); answer != kOk) return answer;
  if (count < 2) return kOk;
  return InGroup(*parms, true, [&](ICADDrawTarget& target, uint32_t selected) {
    // Two control points make a straight line, which the chain below draws without computing a
    // curve; from three on the B-spline is used.
    if (count > 2) {
      DrawSplineCurve(parms->Entity, *spline, target, selected);
      return;
    }
    TLineChain chain(target, selected);
    ForEachItem(spline->CtrlPoints,
                [&](const void* item) { chain.Add(*static_cast<const T_POINT2D*>(item)); });
  });
}

int32_t ICADStdDrawingRendererImp::RenderRectEntity(TRenderEntityParms* parms) {
  return Framed<CADEntityData_Rect>(parms, true,
                                    [](const auto& rect, ICADDrawTarget& target, uint32_t selected) {
                                      // The modulo closes the outline: the lines run 0-1, 1-2, 2-3
                                      // and 3-0.
                                      for (int k = 0; k < 4; ++k)
                                        target.Line(&rect.V[k], &rect.V[(k + 1) % 4], selected);
                                    });
}

int32_t ICADStdDrawingRendererImp::RenderSquareEntity(TRenderEntityParms* parms) {
  // The record is then read as CADEntityData_Rect, so a square's record has to be at least that
  // long and hold its vertices in the same place.
  return RenderRectEntity(parms);
}

int32_t ICADStdDrawingRendererImp::RenderCircleEntity(TRenderEntityParms* parms) {
  return Framed<CADEntityData_Circle>(parms, true,
                                      [](const auto& circle, ICADDrawTarget& target, uint32_t selected) {
                                        // The record stores a point on the circle instead of a
                                        // radius: centre (1, 1) and point (4, 5) give 3 and 4,
                                        // hence radius 5.
                                        const double dx = circle.RadiusPt.x - circle.Center.x;
                                        const double dy = circle.RadiusPt.y - circle.Center.y;
                                        target.Circle(&circle.Center, std::sqrt(dx * dx + dy * dy), selected);
                                      });
}

int32_t ICADStdDrawingRendererImp::RenderArcEntity(TRenderEntityParms* parms) {
  return Framed<CADEntityData_Arc>(parms, true,
                                   [](const auto& arc, ICADDrawTarget& target, uint32_t selected) {
                                     target.Arc3P(&arc.P1, &arc.P2, &arc.P3, selected);
                                   });
}

int32_t ICADStdDrawingRendererImp::RenderEllipseEntity(TRenderEntityParms*) { return kOk; }

int32_t ICADStdDrawingRendererImp::RenderTriangleEntity(TRenderEntityParms* parms) {
  return Framed<CADEntityData_Triangle>(
      parms, true, [](const auto& triangle, ICADDrawTarget& target, uint32_t selected) {
        target.Triangle(&triangle.V[0], &triangle.V[1], &triangle.V[2], selected);
      });
}

int32_t ICADStdDrawingRendererImp::RenderTextEntity(TRenderEntityParms* parms) {
  return Framed<CADEntityData_Text>(parms, false,
                                    [](const auto& text, ICADDrawTarget& target, uint32_t selected) {
                                      Pictal::GfxDrawTargetText2PFontSettings font;
                                      // The size has to be set before DSStructInit, which goes by
                                      // the size word and clears what follows it.
                                      font.size = sizeof font;
                                      Fundal::DSStructInit(&font);
                                      std::memcpy(font.faceName, text.FontFace, sizeof font.faceName);
                                      font.height = text.FontHeight;
                                      font.secondValue = text.FontSize2;
                                      // Passes bits 0-11 alone, the same ones that the text
                                      // entity's font settings expose; the record's higher style
                                      // bits do not reach the target.
                                      font.flags = text.FontStyle & kFontStyleBits;
                                      target.Text2P(&text.P1, &text.P2, text.Text, &font, selected);
                                    });
}

int32_t ICADStdDrawingRendererImp::RenderHatchEntity(TRenderEntityParms* parms) {
  const CADEntityData_Hatch* hatch = nullptr;
  if (const int32_t answer = KindOf(parms, hatch); answer != kOk) return answer;
  Stripel::IHatchRegistry* registryOut = nullptr;
  ICADDrawing* drawing = nullptr;
  // The registry is reached through the entity's drawing. The drawing's reference is needed only
  // until the registry has been fetched, and is released on the spot.
  if (parms->Entity->GetDrawing(&drawing) == kOk && drawing != nullptr) {
    drawing->GetHatchRegistry(&registryOut);
    drawing->Release();
  }
  // Takes over the reference just handed out, so the registry lasts through the drawing below and
  // is released on return; a null one is held as null.
  const auto registry = Fundal::TRefPtr<Stripel::IHatchRegistry>::Adopt(registryOut);
  return InGroup(*parms, true, [&](ICADDrawTarget& target, uint32_t) {
    // Without a registry, or without the named pattern, the group is opened and ended with nothing
    // in it, and the answer is still the group's.
    if (!registry) return;
    // One character longer than the record's field and filled with zeros, so a name that takes up
    // the whole field is terminated as well.
    char name[sizeof hatch->HatchName + 1] = {};
    std::memcpy(name, hatch->HatchName, sizeof hatch->HatchName);
    Stripel::HatchID_Dummy* pattern = nullptr;
    // An empty name selects the solid pattern.
    if (registry->GetHatchDefByName(name[0] == '\0' ? kSolidPattern : name, nullptr, &pattern) != kOk) return;
    target.BeginHatch(pattern, hatch->HatchFillMode, hatch->HatchScaleFactor, hatch->HatchAngle);
    if (hatch->PathVertices != nullptr) {
      ForEachItem(hatch->PathVertices, [&](const void* item) {
        const auto* vertex = static_cast<const Stripel::HatchFigurePt*>(item);
        // In this fill mode path 0 is the outer figure and the later paths are cut out of it:
        // vertices of paths 0, 1 and 2 get the flags 0, 1 and 1. In other modes the flag is 0
        // throughout.
        const bool hole = hatch->HatchFillMode == kCutFlaggedPaths && vertex->path > 0;
        target.HatchVertex(vertex->path, vertex->kind, hole ? 1 : 0, vertex->x, vertex->y);
      });
    }
    // Follows the last vertex, and BeginHatch is paired with it even when the hatch has no path
    // list.
    target.EndHatch();
  });
}

int32_t ICADStdDrawingRendererImp::RenderXLineEntity(TRenderEntityParms* parms) {
  return Framed<CADEntityData_XLine>(
      parms, true, [](const auto& xline, ICADDrawTarget& target, uint32_t selected) {
        // The line is drawn from the middle of the two points outwards by kXLineReach each way.
        // For (0, 0) and (6, 8) the middle is (3, 4) and the half length 5, so the offset is
        // (-19200, -25600) and the ends are (-19197, -25596) and (19203, 25604).
        const T_POINT2D mid{(xline.P1.x + xline.P2.x) * 0.5, (xline.P1.y + xline.P2.y) * 0.5};
        const double dx = xline.P1.x - mid.x;
        const double dy = xline.P1.y - mid.y;
        const double length = std::sqrt(dx * dx + dy * dy);
        // Coinciding points give no direction, and the division below would be zero by zero.
        if (length == 0.0) return;
        const double ux = dx / length * kXLineReach;
        const double uy = dy / length * kXLineReach;
        const T_POINT2D p1{mid.x + ux, mid.y + uy};
        const T_POINT2D p2{mid.x - ux, mid.y - uy};
        target.Line(&p1, &p2, selected);
      });
}

int32_t ICADStdDrawingRendererImp::RenderCustomEntity(ICADEntity* entity, CADEntityDataHdr* record) {
  // Without a callback the answer is kNo, as for an unknown kind; otherwise the callback's own
  // answer is passed on.
  return customRender_.proc == nullptr ? kNo : customRender_.proc(entity, record, customRender_.user);
}

// -- Software hatching ----------------------------------------------------------------------------------

int32_t ICADStdDrawingRendererImp::RenderHatchEntityGetPtProc(uint32_t index, Stripel::HatchFigurePt* point,
                                                              uintptr_t user) {
  // `user` carries the address of a TRenderEntityParms, which has to stay valid as long as points
  // are being asked for.
  const auto* parms = reinterpret_cast<const TRenderEntityParms*>(user);
  if (point == nullptr || parms == nullptr || parms->Record == nullptr ||
      parms->Record->Size < sizeof(CADEntityData_Hatch))
    return kInvalidArg;
  const auto& hatch = *reinterpret_cast<const CADEntityData_Hatch*>(parms->Record);
  if (hatch.PathVertices == nullptr) return kFailed;
  void* stored = nullptr;
  // A failing lookup passes its answer on and leaves `point` as it was.
  if (const int32_t answer = hatch.PathVertices->GetData(index, &stored); answer != kOk) return answer;
  *point = *static_cast<const Stripel::HatchFigurePt*>(stored);
  // Set after the whole stored point has been copied, so it replaces the stored flag. The rule is
  // the one RenderHatchEntity uses for holes, and the two have to stay alike.
  point->flag = hatch.HatchFillMode == kCutFlaggedPaths && point->path > 0 ? 1 : 0;
  return kOk;
}

int32_t ICADStdDrawingRendererImp::RenderHatchEntityDrawProc(Stripel::HatchFigDrawProcParms* record) {
  if (record == nullptr) return kInvalidArg;
  // Only the target of the parameters is needed here, so entity and record are not checked.
  const auto* parms = reinterpret_cast<const TRenderEntityParms*>(record->user);
  if (parms == nullptr || parms->Target == nullptr) return kInvalidArg;
  // Notifications other than segments are accepted without drawing, so kOk does not mean that
  // something was drawn.
  if (record->kind != Stripel::kHatchDrawSegment) return kOk;
  // A dot has just one position, p1, and is drawn as a point. Both calls pass 0 as the selected
  // flag, so hatch segments are not drawn as selected.
  if ((record->segFlags & Stripel::kHatchSegmentDot) != 0)
    parms->Target->Point(&record->p1, 0);
  else
    parms->Target->Line(&record->p1, &record->p2, 0);
  return kOk;
}

} // namespace Planora
