#include "imagewindows/RctfdToolCompletion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "Contara/IPtrList.h"
#include "Contara/ITaggedValSet.h"
#include "Fundal/PointPrecision.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Gestra/ITool.h"
#include "Gestra/IToolManager.h"
#include "Gestra/TypedPoints.h"
#include "Ordonna/ICmdIOTarget.h"
#include "Penvale/CADToolRecords.h"
#include "Penvale/ICADToolOffset.h"
#include "Penvale/TToolGeometry.h"
#include "Pictal/IGfxDrawTarget.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Pictal/IGfxZoomer.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntity.h"
#include "Planora/ICADEntitySelector.h"
#include "Toolra/CheckedFormat.h"
#include "Trigal/TrxCircle2D.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorLib/VantorUsableNumbers.h"
#include "VantorLib/VantorVectorRecords.h"
#include "VantorLib/VantorVectorTypes.h"
#include "dialogs/TGCPointEditDlg.h"
#include "dialogs/TRctfdMeasureEditDlg.h"
#include "dialogs/TVantorDialog.h"
#include "imagewindows/BoundaryFollowing.h"
#include "imagewindows/SelectionEdits.h"
#include "imagewindows/SelectionZCallbacks.h"
#include "imagewindows/TRectifiedImageForm.h"
#include "imagewindows/ToolCompletionCommon.h"
#include "imagewindows/VectorEntities.h"
#include "shell/AppMessageIds.h"
#include "shell/AppMessages.h"
#include "shell/DialogService.h"
#include "shell/MainFormControls.h"
#include "shell/TMainForm.h"
#include "shell/TMainFormDataLinker.h"
#include "shell/TScrollPaintBox.h"

namespace Vantor {

using namespace Fundal;
using Gestra::ToolEventCoords;
using Gestra::ToolNotificationHdr;
using VantorLib::VantorVectorVertex;

namespace {

constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000;
constexpr uint32_t kMsgTextWithoutWords = 5379;
constexpr uint32_t kMsgNoCircleThrough = 8361, kMsgSquareNeedsGeoreference = 8362;
constexpr uint32_t kMsgGCPointPrefix = 5501, kMsgKnownMeasurePrefix = 5502, kMsgComputedMeasurePrefix = 5503;
// "Measure %s: %0.4f %s": a new computed measure's code, length and unit (kMsgUnitMetres, kMsgUnitPixels).
constexpr uint32_t kMsgMeasureResult = 5504;
constexpr uint32_t kTagDefaultZ = 1, kTagDefaultElevation = 2, kTagOffsetDistance = 3, kTagSolidSign = 4;
// Free hand keeps a point once it is this far from the last one kept, in x or y.
constexpr double kFreeHandStep = 2.0;
constexpr T_POINT2D kFreeHandStart{-8192, -8192};

// The tools' records are packed: their points are copied out, never referred to in place.
T_POINT2D ImageOf(const ToolEventCoords& c) { return c.logic; }
T_POINT3D WorldOf(const ToolEventCoords& c) { return c.real; }
T_POINT2D WorldXY(const ToolEventCoords& c) { return {c.real.x, c.real.y}; }

VantorVectorVertex Vertex(T_POINT2D image, T_POINT3D world) { return {sizeof(VantorVectorVertex), image, world}; }
VantorVectorVertex Vertex(const ToolEventCoords& c) { return Vertex(ImageOf(c), WorldOf(c)); }

void Refresh(TRectifiedImageForm& window) { RefreshWindow(window); }

QWidget* DialogOwner() { return MainForm; }

double SettingFloat(TRectifiedImageForm& window, uint32_t tag) {
  double value = 0;
  window.DocumentSettings()->EasyGetFloatValue(nullptr, tag, &value);
  return value;
}

// -- Vectors ---------------------------------------------------------------------------------------------

// What a vector tool's cycle makes: the vector's kind (0: nothing) with its vertices, and a text's
// text and font.
struct TVectorPlan {
  int32_t kind = 0;
  std::vector<VantorVectorVertex> vertices;
  bool hasText = false;
  const char* text = nullptr;
  Pictal::GfxDrawTargetText2PFontSettings font{};
};

// Makes the planned vector with the window's defaults and current properties, and its entity; a vector
// whose entity cannot be made is deleted again.
int32_t MakeVector(TRectifiedImageForm& window, const TVectorPlan& plan) {
  if (plan.kind == 0) return kOk;
  VantorLib::IVantorRectifiedImage* image = window.RectifiedImage();
  if (image == nullptr) return kFailed;
  VantorLib::IVantorVectors* vectors = nullptr;
  if (const int32_t code = image->GetVectors(&vectors); code != kOk || vectors == nullptr)
    return code != kOk ? code : kFailed;
  const double z = SettingFloat(window, kTagDefaultZ), elevation = SettingFloat(window, kTagDefaultElevation);
  int32_t sign = 0;
  window.DocumentSettings()->EasyGetSIntValue(nullptr, kTagSolidSign, &sign);

  const VantorLib::VantorVectorKind kind{plan.kind, 0};
  VantorLib::IVantorVector* vector = nullptr;
  VantorLib::VantorVectorRuntimeID_Dymmy runtimeId{};
  int32_t code = vectors->NewVector(&kind, &vector, nullptr, &runtimeId);
  if (code == kOk && vector != nullptr) {
    vector->SetZ(z);
    vector->SetElevation(elevation);
    vector->SetFlag(VantorLib::kVectorFlag4, sign < 0 ? 1 : 0);
    ApplyLinkDataColor(nullptr, vector, nullptr);
    ApplyLinkDataLineStyle(nullptr, vector, nullptr);
    ApplyLinkDataLineWidth(nullptr, vector, nullptr);
    ApplyLinkDataLayer(nullptr, vector, nullptr);
    for (const VantorVectorVertex& v : plan.vertices)
      if (code == kOk) code = vector->AddVtx(&v, nullptr);
    if (code == kOk && plan.hasText) code = vector->SetText(plan.text);
    if (code == kOk && plan.hasText) code = vector->SetFontSettings(&plan.font);
    Planora::ICADEntity* entity = nullptr;
    if (code == kOk) code = VectorToCADEntity(window.Drawing(), vector, &entity);
    if (code == kOk) {
      entity->Release();
      Refresh(window);
    }
    vector->Release();
    // A vector without its entity would be data the window cannot show or select.
    if (code != kOk) vectors->DeleteVectorByRuntimeID(runtimeId);
  } else if (code == kOk) {
    code = kFailed;
  }
  vectors->Release();
  return code;
}

// The points of a vertex-list tool's list, in order; its count's failure is answered.
int32_t ListPoints(Contara::IPtrList* list, std::vector<const ToolEventCoords*>& points) {
  if (list == nullptr) return kInvalidArg;
  uint32_t count = 0;
  if (const int32_t code = list->GetCount(&count); code != kOk) return code;
  points.reserve(count);
  Contara::IPtrList::Node* node = nullptr;
  for (list->GetFirst(&node); node != nullptr && points.size() < count; list->GetNext(node, &node)) {
    void* data = nullptr;
    list->GetDataEx(node, &data);
    if (data == nullptr) return kInvalidArg;
    points.push_back(static_cast<const ToolEventCoords*>(data));
  }
  return points.size() == count ? kOk : kInvalidArg;
}

// Whether two points the user gave are one: their image or their world points coincide within their
// rounding, as the same point typed twice or clicked twice on one screen pixel does.
bool SamePoint(const ToolEventCoords& a, const ToolEventCoords& b) {
  const auto coincide = [](const T_POINT2D& p, const T_POINT2D& q) {
    return Coincide(p, q, RoundingAt(Magnitude({p, q})));
  };
  return coincide(ImageOf(a), ImageOf(b)) || coincide(WorldXY(a), WorldXY(b));
}

// A closed figure (`closed`) whose last point is its first given again keeps it once: its closing side
// runs back to the first point anyway, and would have no size.
int32_t PlanFromList(Contara::IPtrList* list, int32_t kind, size_t least, bool closed, TVectorPlan& plan) {
  std::vector<const ToolEventCoords*> points;
  if (const int32_t code = ListPoints(list, points); code != kOk) return code;
  if (closed && points.size() > 1 && SamePoint(*points.front(), *points.back())) points.pop_back();
  if (points.size() < least) return kOk;
  plan.kind = kind;
  for (const ToolEventCoords* p : points) plan.vertices.push_back(Vertex(*p));
  return kOk;
}

using TPlanner = int32_t (*)(TRectifiedImageForm&, const ToolNotificationHdr&, TVectorPlan&);

template <int32_t Kind>
int32_t PlanOnePoint(TRectifiedImageForm&, const ToolNotificationHdr& hdr, TVectorPlan& plan) {
  plan.kind = Kind;
  plan.vertices = {Vertex(As<Penvale::ToolNotifyOnePoint>(hdr).p1)};
  return kOk;
}

template <int32_t Kind>
int32_t PlanTwoPoints(TRectifiedImageForm&, const ToolNotificationHdr& hdr, TVectorPlan& plan) {
  const auto& r = As<Penvale::ToolNotifyTwoPoints>(hdr);
  plan.kind = Kind;
  plan.vertices = {Vertex(r.p1), Vertex(r.p2)};
  return kOk;
}

// The tool collects the arc's start, a point on it and its end, in the order its prompts ask for them;
// an arc vector, like the arc entity, keeps the start, the end and then the point between them.
int32_t PlanArc(TRectifiedImageForm&, const ToolNotificationHdr& hdr, TVectorPlan& plan) {
  const auto& r = As<Penvale::ToolNotifyThreePoints>(hdr);
  plan.kind = VantorLib::kVectorArc;
  plan.vertices = {Vertex(r.p1), Vertex(r.p3), Vertex(r.p2)};
  return kOk;
}

// Corners in the order (x1, y1), (x1, y2), (x2, y2), (x2, y1).
void CornersOf(const T_POINT2D& a, const T_POINT2D& b, T_POINT2D (&out)[4]) {
  out[0] = {a.x, a.y};
  out[1] = {a.x, b.y};
  out[2] = {b.x, b.y};
  out[3] = {b.x, a.y};
}

// A figure whose shape its points do not give vertex by vertex (the corners of a rectangle, a circle's
// rim) is made in the frame the user gave its last point in: typed in world coordinates, in the world,
// its image points the inverse of the georeference; clicked, or typed in pixels, in the image, its world
// points the georeference. So what the user typed or saw is what the drawing holds, and every world
// point is the map of its image point.
bool InWorld(TRectifiedImageForm& window, const ToolEventCoords& last) {
  return window.Transform() != nullptr && Gestra::TypedInReal(last);
}

// The vertex at `at`, a point of the frame `inWorld` names, with the world z `z`. A world point past the
// largest coordinate answers kEditPastLimit, one the map has no pixel for kEditNoImagePoint.
int32_t FrameVertex(TRectifiedImageForm& window, bool inWorld, const T_POINT2D& at, double z, VantorVectorVertex& out) {
  if (!inWorld) {
    const T_POINT2D world = window.SpacePointOf(at);
    out = Vertex(at, {world.x, world.y, z});
    return kOk;
  }
  if (!VantorLib::UsablePoint(at)) return kEditPastLimit;
  T_POINT2D image{};
  if (window.Transform()->ApplyRotoTransInv(&at, &image) != kOk) return kEditNoImagePoint;
  out = Vertex(image, {at.x, at.y, z});
  return kOk;
}

// Four corners on the two points, with sides along the axes of the frame they were given in; `z` of
// each corner from the two points' z.
int32_t PlanFourCorners(TRectifiedImageForm& window, const Penvale::ToolNotifyTwoPoints& r, int32_t kind,
                        const double (&z)[4], TVectorPlan& plan) {
  const bool inWorld = InWorld(window, r.p2);
  T_POINT2D corners[4];
  CornersOf(inWorld ? WorldXY(r.p1) : ImageOf(r.p1), inWorld ? WorldXY(r.p2) : ImageOf(r.p2), corners);
  for (int i = 0; i < 4; ++i) {
    VantorVectorVertex v{};
    if (const int32_t code = FrameVertex(window, inWorld, corners[i], z[i], v); code != kOk) return code;
    plan.vertices.push_back(v);
  }
  plan.kind = kind;
  return kOk;
}

int32_t PlanRectangle(TRectifiedImageForm& window, const ToolNotificationHdr& hdr, TVectorPlan& plan) {
  const auto& r = As<Penvale::ToolNotifyTwoPoints>(hdr);
  const double z[4] = {r.p1.real.z, r.p1.real.z, r.p2.real.z, r.p2.real.z};
  return PlanFourCorners(window, r, VantorLib::kVectorRectangle, z, plan);
}

// A refusal of what the user gave, said on the command line; the cycle ends as a finished one.
int32_t Refuse(const std::string& text) {
  if (AppCmdIOTarget != nullptr) AppCmdIOTarget->PrintLine(text.c_str());
  return kOk;
}

// The square tool squares its second corner in the frame it was given in, so the two points are the
// ends of the square's diagonal there. Its side corners lie off the two points: without a georeference
// they would have no world points, and the square is refused.
int32_t PlanSquare(TRectifiedImageForm& window, const ToolNotificationHdr& hdr, TVectorPlan& plan) {
  if (window.Transform() == nullptr)
    return Refuse(Toolra::FormatChecked(GetAppMessage(kMsgSquareNeedsGeoreference),
                                        {MenuPathText("ComputeGeoRefCmd", GetAppMessage)}));
  const auto& r = As<Penvale::ToolNotifyTwoPoints>(hdr);
  const double z1 = r.p1.real.z, z2 = r.p2.real.z, mean = (z1 + z2) / 2;
  const double z[4] = {z1, mean, z2, mean};
  return PlanFourCorners(window, r, VantorLib::kVectorSquare, z, plan);
}

// Centre and the point at the radius along +x of the circle through the three points, fitted in the
// frame they were given in (a circle in the world stays one there; in the image its image points are
// the inverse map of its centre and rim).
int32_t PlanCircle3P(TRectifiedImageForm& window, const ToolNotificationHdr& hdr, TVectorPlan& plan) {
  const auto& r = As<Penvale::ToolNotifyThreePoints>(hdr);
  const bool inWorld = InWorld(window, r.p3);
  const auto in = [inWorld](const ToolEventCoords& c) { return inWorld ? WorldXY(c) : ImageOf(c); };
  const Trigal::T_CIRCLE2D circle(in(r.p1), in(r.p2), in(r.p3));
  if (circle.Valid == 0) return Refuse(GetAppMessage(kMsgNoCircleThrough));
  const double z = r.p1.real.z, radius = static_cast<double>(circle.R);
  const T_POINT2D points[2] = {circle.Center, {circle.Center.x + radius, circle.Center.y}};
  for (const T_POINT2D& p : points) {
    VantorVectorVertex v{};
    if (const int32_t code = FrameVertex(window, inWorld, p, z, v); code != kOk) return code;
    plan.vertices.push_back(v);
  }
  plan.kind = VantorLib::kVectorCircle;
  return kOk;
}

int32_t PlanPolygon(TRectifiedImageForm&, const ToolNotificationHdr& hdr, TVectorPlan& plan) {
  return PlanFromList(As<Penvale::ToolNotifyPolyline>(hdr).vertices, VantorLib::kVectorPolygon, 3, true, plan);
}

int32_t PlanPolyline(TRectifiedImageForm&, const ToolNotificationHdr& hdr, TVectorPlan& plan) {
  const auto& r = As<Penvale::ToolNotifyPolyline>(hdr);
  if ((r.flags & Penvale::kToolFlagClosed) != 0)
    return PlanFromList(r.vertices, VantorLib::kVectorPolygon, 3, true, plan);
  return PlanFromList(r.vertices, VantorLib::kVectorPolyline, 2, false, plan);
}

int32_t PlanSpline(TRectifiedImageForm&, const ToolNotificationHdr& hdr, TVectorPlan& plan) {
  return PlanFromList(As<Penvale::ToolNotifyVertexList>(hdr).vertices, VantorLib::kVectorSpline, 2, false, plan);
}

// A stroke's points thinned: one is kept when it moved more than the step in x or y from the last one
// kept, and the stroke's last point always.
int32_t PlanFreeHand(TRectifiedImageForm&, const ToolNotificationHdr& hdr, TVectorPlan& plan) {
  std::vector<const ToolEventCoords*> points;
  if (const int32_t code = ListPoints(As<Penvale::ToolNotifyVertexList>(hdr).vertices, points); code != kOk)
    return code;
  if (points.size() < 2) return kOk;
  T_POINT2D last = kFreeHandStart;
  for (size_t i = 0; i < points.size(); ++i) {
    const T_POINT2D p = points[i]->logic;
    const bool moved = std::abs(p.x - last.x) > kFreeHandStep || std::abs(p.y - last.y) > kFreeHandStep;
    if (!moved && i + 1 != points.size()) continue;
    plan.vertices.push_back(Vertex(*points[i]));
    last = p;
  }
  plan.kind = VantorLib::kVectorSpline;
  return kOk;
}

Pictal::GfxDrawTargetText2PFontSettings FontOf(const Penvale::ToolTextFontSettings& tool) {
  Pictal::GfxDrawTargetText2PFontSettings font{};
  font.size = sizeof font;
  std::memcpy(font.faceName, tool.faceName, strnlen(tool.faceName, sizeof font.faceName - 1));
  font.height = tool.height;
  font.secondValue = tool.secondSize;
  constexpr uint32_t kUnitPoints = 2;
  const auto bit = [](int32_t on, unsigned at) { return (on != 0 ? 1u : 0u) << at; };
  font.flags = kUnitPoints | bit(tool.bold, 2) | bit(tool.italic, 3) | bit(tool.extraStyle, 4) |
               bit(tool.underline, 5) | (static_cast<uint32_t>(tool.alignment) & 3u) << 7;
  return font;
}

// A text without words, or of blanks only, would be a vector no one can see or pick: none is made, the
// command line says why, and the cycle ends as a finished one (the text command asks for words again).
int32_t PlanText(TRectifiedImageForm&, const ToolNotificationHdr& hdr, TVectorPlan& plan) {
  const auto& r = As<Penvale::ToolNotifyText>(hdr);
  if (r.font.size < sizeof r.font) return kInvalidArg;
  if (r.text == nullptr || std::string_view(r.text).find_first_not_of(" \t") == std::string_view::npos) {
    return Refuse(GetAppMessage(kMsgTextWithoutWords));
  }
  const Penvale::ToolTextPointGroup& group = (r.flags & Penvale::kToolFlagSnapped) != 0 ? r.second : r.first;
  plan.kind = VantorLib::kVectorText;
  plan.vertices = {Vertex(group.anchor), Vertex(group.direction)};
  plan.hasText = true;
  plan.text = r.text;
  plan.font = FontOf(r.font);
  return kOk;
}

// Whether the planned figure is one a project holds (UsableFigure): its points in the image and in the
// world, a circle's reach, an arc's centre.
bool PlanWithinLimit(const TVectorPlan& plan) {
  std::vector<VantorLib::VS_VANTORVECTORVERTEX> vertices;
  vertices.reserve(plan.vertices.size());
  for (const VantorVectorVertex& v : plan.vertices) vertices.push_back({v.image, v.world, 0, 0, 0});
  return VantorLib::UsableFigure(plan.kind, vertices);
}

template <TPlanner Plan>
int32_t VectorTool(TRectifiedImageForm& window, const ToolNotificationHdr& hdr) {
  TVectorPlan plan;
  const int32_t planned = Plan(window, hdr, plan);
  if (planned == kEditNoImagePoint) return Refuse(GetAppMessage(kMsgFigureNoPixel));
  if (planned == kEditPastLimit) return Refuse(GetAppMessage(kMsgFigurePastLimit));
  if (planned != kOk) return planned;
  if (plan.kind != 0 && !PlanWithinLimit(plan)) return Refuse(GetAppMessage(kMsgFigurePastLimit));
  return MakeVector(window, plan);
}

// -- Control points and measures ------------------------------------------------------------------------

int32_t ControlPoint(TRectifiedImageForm& window, const ToolNotificationHdr& hdr) {
  VantorLib::IVantorRectifiedImage* image = window.RectifiedImage();
  if (image == nullptr) return kFailed;
  const ToolEventCoords& at = As<Penvale::ToolNotifyOnePoint>(hdr).p1;
  VantorLib::VantorRctfdGCPoint point{};
  point.size = sizeof point;
  point.id = 0xFFFFFFFF;
  image->NewGCPointCode(GetAppMessage(kMsgGCPointPrefix).c_str(), point.code);
  point.photoPt = at.logic;
  point.objPt = {0, 0, SettingFloat(window, kTagDefaultZ)};
  if (window.Transform() != nullptr) point.objPt = at.real;
  if (!VantorLib::UsableRecord(point)) return Refuse(GetAppMessage(kMsgFigurePastLimit));
  if (!ControlPointPixelAccepted<VantorLib::IVantorRectifiedImage, VantorLib::VantorRctfdGCPoint>(*image, point.photoPt)) return kOk;
  uint32_t index = 0;
  if (const int32_t code = image->AddGCPoint(&point, &index); code != kOk) return code;
  {
    TRctfdGCPointEditDlg dialog(DialogOwner(), *image, point);
    if (Dialogs().RunModal(dialog) != kModalOk) {
      image->DeleteGCPoint(index);
      return kOk;
    }
  }
  int32_t code = image->SetGCPoint(index, &point);
  if (code == kOk)
    code = window.AddEntity(Planora::kCADKindPoint, kAppIdControlPoint, point.id, &point.photoPt, 1, point.objPt.z,
                            kRed);
  if (code != kOk) {
    image->DeleteGCPoint(index);
    return code;
  }
  Refresh(window);
  return kOk;
}

// A new measure from the two points: its record filled by the kind's rules, added, confirmed (or
// deleted again on Cancel) and shown as a line.
struct TMeasureKind {
  uint32_t prefixMessage;
  int32_t (VantorLib::IVantorRectifiedImage::*newCode)(const char*, char*);
  int32_t (VantorLib::IVantorRectifiedImage::*add)(VantorLib::VantorRctfdMeasure*, uint32_t*);
  int32_t (VantorLib::IVantorRectifiedImage::*set)(uint32_t, const VantorLib::VantorRctfdMeasure*);
  int32_t (VantorLib::IVantorRectifiedImage::*remove)(uint32_t);
  int32_t (VantorLib::IVantorRectifiedImage::*get)(uint32_t, VantorLib::VantorRctfdMeasure*);
  int32_t (VantorLib::IVantorRectifiedImage::*indexOf)(uint32_t, uint32_t*);
  uint32_t appId, color;
  bool known;
};

int32_t Measure(TRectifiedImageForm& window, const ToolNotificationHdr& hdr, const TMeasureKind& kind) {
  const bool known = kind.known;
  VantorLib::IVantorRectifiedImage* image = window.RectifiedImage();
  if (image == nullptr) return kFailed;
  const auto& r = As<Penvale::ToolNotifyTwoPoints>(hdr);
  VantorLib::VantorRctfdMeasure measure{};
  measure.size = sizeof measure;
  measure.id = 0xFFFFFFFF;
  (image->*kind.newCode)(GetAppMessage(kind.prefixMessage).c_str(), measure.code);
  measure.p1 = r.p1.logic;
  measure.p2 = r.p2.logic;
  const bool world = window.Transform() != nullptr;
  if (world) {
    measure.length = std::hypot(r.p2.real.x - r.p1.real.x, r.p2.real.y - r.p1.real.y);
    if (!known) measure.flags |= VantorLib::kMeasureInMetres;
  } else if (!known) {
    measure.length = std::hypot(r.p2.logic.x - r.p1.logic.x, r.p2.logic.y - r.p1.logic.y);
  }
  if (!VantorLib::UsableRecord(measure) || !VantorLib::UsablePoint(WorldXY(r.p1)) || !VantorLib::UsablePoint(WorldXY(r.p2)))
    return Refuse(GetAppMessage(kMsgFigurePastLimit));
  uint32_t index = 0;
  if (const int32_t code = (image->*kind.add)(&measure, &index); code != kOk) return code;
  if (known && ShowRctfdKMeasureEditDlg(DialogOwner(), image, measure) != kModalOk) {
    (image->*kind.remove)(index);
    return kOk;
  }
  int32_t code = known ? (image->*kind.set)(index, &measure) : kOk;
  const T_POINT2D ends[2] = {measure.p1, measure.p2};
  if (code == kOk) code = window.AddEntity(Planora::kCADKindLine, kind.appId, measure.id, ends, 2, 0, kind.color);
  if (code != kOk) {
    (image->*kind.remove)(index);
    return code;
  }
  Refresh(window);
  if (!known && AppCmdIOTarget != nullptr) {
    const std::string unit =
        GetAppMessage((measure.flags & VantorLib::kMeasureInMetres) != 0 ? kMsgUnitMetres : kMsgUnitPixels);
    const std::string line =
        Toolra::FormatChecked(GetAppMessage(kMsgMeasureResult), {measure.code, measure.length, unit});
    AppCmdIOTarget->PrintLine(line.c_str());
  }
  return kOk;
}

using VantorLib::IVantorRectifiedImage;
constexpr TMeasureKind kKnownMeasure{kMsgKnownMeasurePrefix,
                                     &IVantorRectifiedImage::NewKnownMeasureCode,
                                     &IVantorRectifiedImage::AddKnownMeasure,
                                     &IVantorRectifiedImage::SetKnownMeasure,
                                     &IVantorRectifiedImage::DeleteKnownMeasure,
                                     &IVantorRectifiedImage::GetKnownMeasure,
                                     &IVantorRectifiedImage::IndexOfKnownMeasureById,
                                     kAppIdKnownMeasure,
                                     kRed,
                                     true};
constexpr TMeasureKind kComputedMeasure{kMsgComputedMeasurePrefix,
                                        &IVantorRectifiedImage::NewComputedMeasureCode,
                                        &IVantorRectifiedImage::AddComputedMeasure,
                                        &IVantorRectifiedImage::SetComputedMeasure,
                                        &IVantorRectifiedImage::DeleteComputedMeasure,
                                        &IVantorRectifiedImage::GetComputedMeasure,
                                        &IVantorRectifiedImage::IndexOfComputedMeasureById,
                                        kAppIdComputedMeasure,
                                        kBlue,
                                        false};

int32_t KnownMeasure(TRectifiedImageForm& window, const ToolNotificationHdr& hdr) {
  return Measure(window, hdr, kKnownMeasure);
}
int32_t ComputedMeasure(TRectifiedImageForm& window, const ToolNotificationHdr& hdr) {
  return Measure(window, hdr, kComputedMeasure);
}

// -- Selection, zoom, defaults, crop ------------------------------------------------------------------------

// While a box is dragged the read-out shows its corners.
int32_t PickFeedback(TRectifiedImageForm& window, Gestra::ITool* tool, const ToolNotificationHdr& hdr) {
  const auto& r = As<Penvale::ToolNotifySelect>(hdr);
  if (r.flag != 0) return SelectByPick(window, hdr);
  int32_t phase = 0;
  const int32_t code = tool->GetPhase(&phase);
  if (code == kOk && phase > 0) {
    const T_POINT2D first = WorldXY(r.p1), current = WorldXY(r.p2);
    window.ShowMoreCoordsInfo(&first, &current, true);
  }
  return code;
}

// -- Edits of the selection -------------------------------------------------------------------------------

// The rectified image's records behind the window's entities, for the selection edits: control points
// carry their object x and y along on a georeferenced image, computed measures keep their length true
// to their ends.
class TRctfdEditSite final : public ISelectionEditSite {
public:
  explicit TRctfdEditSite(TRectifiedImageForm& window) : window_(window) {
    VantorLib::IVantorRectifiedImage* image = window.RectifiedImage();
    VantorLib::IVantorVectors* vectors = nullptr;
    if (image != nullptr && image->GetVectors(&vectors) == kOk) vectors_ = TRefPtr<VantorLib::IVantorVectors>::Adopt(vectors);
  }

  Planora::ICADDrawing* Drawing() override { return window_.Drawing(); }
  VantorLib::IVantorVectors* Vectors() override { return vectors_.get(); }
  T_POINT2D WorldOf(const T_POINT2D& image) override { return window_.SpacePointOf(image); }
  bool ImageOf(const T_POINT2D& world, T_POINT2D& image) override { return window_.DrawingPointOf(world, image); }
  bool PointMap(Pictal::TGfxPointMap& map) override { return window_.PointMap(map); }

  bool ShowsRecord(uint16_t kind, uint32_t appId) override {
    return MeasureOf(kind, appId) != nullptr || IsControlPointEntity(kind, appId);
  }

  int32_t EditRecord(uint32_t id, uint16_t kind, uint32_t appId, const TSelectionEdit& edit, bool copy) override {
    VantorLib::IVantorRectifiedImage* image = window_.RectifiedImage();
    if (image == nullptr) return kFailed;
    if (IsControlPointEntity(kind, appId)) return EditPoint(*image, id, edit, copy);
    if (const TMeasureKind* measure = MeasureOf(kind, appId); measure != nullptr)
      return EditMeasure(*image, *measure, id, edit, copy);
    return kInvalidArg;
  }

  bool RecordEditUsable(uint32_t id, uint16_t kind, uint32_t appId, const TSelectionEdit& edit) override {
    VantorLib::IVantorRectifiedImage* image = window_.RectifiedImage();
    if (image == nullptr) return true;
    if (IsControlPointEntity(kind, appId)) {
      const TWorldOf georeference = Georeference();
      return ControlPointEditUsable<VantorLib::IVantorRectifiedImage, VantorLib::VantorRctfdGCPoint>(
          *image, id, edit, window_.Transform() != nullptr ? &georeference : nullptr);
    }
    const TMeasureKind* measureKind = MeasureOf(kind, appId);
    uint32_t index = 0;
    VantorLib::VantorRctfdMeasure measure{};
    if (measureKind == nullptr || EditedMeasure(*image, *measureKind, id, edit, measure, index) != kOk) return true;
    return VantorLib::UsableRecord(measure) && VantorLib::UsablePoint(WorldOf(measure.p1)) &&
           VantorLib::UsablePoint(WorldOf(measure.p2));
  }

private:
  static const TMeasureKind* MeasureOf(uint16_t kind, uint32_t appId);

  TWorldOf Georeference() {
    return [this](const T_POINT2D& p) { return window_.SpacePointOf(p); };
  }

  // The measure `id` after `edit` (a computed one measured again), with its index: kNo when the edit
  // leaves it; the lookup's failure.
  int32_t EditedMeasure(VantorLib::IVantorRectifiedImage& image, const TMeasureKind& kind, uint32_t id,
                        const TSelectionEdit& edit, VantorLib::VantorRctfdMeasure& measure, uint32_t& index) {
    measure.size = sizeof measure;
    if (const int32_t code = (image.*kind.indexOf)(id, &index); code != kOk) return code;
    if (const int32_t code = (image.*kind.get)(index, &measure); code != kOk) return code;
    if (!edit.ApplyToEnds(measure.p1, measure.p2)) return kNo;
    if (!kind.known) RecalcComputedMeasure(measure, window_.Transform());
    return kOk;
  }

  int32_t EditPoint(VantorLib::IVantorRectifiedImage& image, uint32_t id, const TSelectionEdit& edit, bool copy) {
    const TWorldOf georeference = Georeference();
    return EditControlPoint<VantorLib::IVantorRectifiedImage, VantorLib::VantorRctfdGCPoint>(
        image, id, edit, copy, kMsgGCPointPrefix, window_.Transform() != nullptr ? &georeference : nullptr,
        [this](const VantorLib::VantorRctfdGCPoint& point) {
          return window_.AddEntity(Planora::kCADKindPoint, kAppIdControlPoint, point.id, &point.photoPt, 1,
                                   point.objPt.z, kRed);
        });
  }

  int32_t EditMeasure(VantorLib::IVantorRectifiedImage& image, const TMeasureKind& kind, uint32_t id,
                      const TSelectionEdit& edit, bool copy) {
    uint32_t index = 0;
    VantorLib::VantorRctfdMeasure measure{};
    if (const int32_t code = EditedMeasure(image, kind, id, edit, measure, index); code != kOk)
      return code == kNo ? kOk : code;
    if (!copy) return (image.*kind.set)(index, &measure);
    measure.id = 0xFFFFFFFF;
    (image.*kind.newCode)(GetAppMessage(kind.prefixMessage).c_str(), measure.code);
    if (const int32_t code = (image.*kind.add)(&measure, &index); code != kOk) return code;
    const T_POINT2D ends[2] = {measure.p1, measure.p2};
    const int32_t code = window_.AddEntity(Planora::kCADKindLine, kind.appId, measure.id, ends, 2, 0, kind.color);
    if (code != kOk) (image.*kind.remove)(index);
    return code;
  }

  TRectifiedImageForm& window_;
  TRefPtr<VantorLib::IVantorVectors> vectors_;
};

const TMeasureKind* TRctfdEditSite::MeasureOf(uint16_t kind, uint32_t appId) {
  if (kind != Planora::kCADKindLine) return nullptr;
  if (appId == kAppIdKnownMeasure) return &kKnownMeasure;
  if (appId == kAppIdComputedMeasure) return &kComputedMeasure;
  return nullptr;
}

// What an edit's vectors carry along: the associative hatches they bound. `edited` picks the vectors
// from the drawing and the image's vectors.
template <class Edited>
void FollowEdit(TRectifiedImageForm& window, Edited edited) {
  VantorLib::IVantorRectifiedImage* image = window.RectifiedImage();
  VantorLib::IVantorVectors* vectors = nullptr;
  if (window.Drawing() == nullptr || image == nullptr || image->GetVectors(&vectors) != kOk || vectors == nullptr)
    return;
  const auto held = TRefPtr<VantorLib::IVantorVectors>::Adopt(vectors);
  FollowBoundaries(
      *window.Drawing(), *vectors, [&] { return edited(*window.Drawing(), *vectors); },
      [&window](Planora::ICADEntity& hatch) { window.UpdateEntityDisplay(&hatch, 1); });
}

// After every edit: the hatches that follow the edited vectors, the two-point read-out cleared, the
// selection tool taken up again when asked, and the window's refresh, whose selection change shows the
// property panel and the tables what is stored now.
void AfterEdit(TRectifiedImageForm& window, bool selectTool) {
  FollowEdit(window, SelectedVectorIds);
  window.ShowMoreCoordsInfo(nullptr, nullptr, false);
  if (selectTool && window.ToolOwner() != nullptr) window.ToolOwner()->SelectToolByName("_select");
  RefreshWindow(window);
}

T_POINT2D ImageDelta(const ToolEventCoords& from, const ToolEventCoords& to) {
  return {to.logic.x - from.logic.x, to.logic.y - from.logic.y};
}
T_POINT2D WorldDelta(const ToolEventCoords& from, const ToolEventCoords& to) {
  return {to.real.x - from.real.x, to.real.y - from.real.y};
}

TPointFrame FrameOf(TRectifiedImageForm& window, const ToolEventCoords& point) {
  return window.ToolOwner() != nullptr ? window.ToolOwner()->FrameOf(point) : TPointFrame::Clicked;
}

// An edit is made in the world when the point that completes it (the displacement's end, the direction
// or factor, the axis's second point) was typed in world coordinates; clicked or typed in pixels it is
// made in the image.
bool TypedInWorld(TRectifiedImageForm& window, const ToolEventCoords& point) {
  return FrameOf(window, point) == TPointFrame::TypedWorld;
}

// `edit` over the selection, unless it would take a figure past what a project holds or, made in the
// world, where the map has no pixel: then it is refused with a line saying which, and nothing changes.
void EditUnlessPastLimit(TRctfdEditSite& site, const TSelectionEdit& edit, bool copy) {
  SayEditRefusal(EditSelection(site, edit, copy));
}

TSelectionEdit InFrame(TSelectionEdit edit, TRctfdEditSite& site, bool inWorld) {
  if (inWorld) edit.InWorld(MapsOf(site));
  return edit;
}

// An edit of the selection that its tool's second point completes, made in the frame that point was
// given in, then the window's refresh; `copy` leaves the selection and edits copies of it.
int32_t EditByTwoPoints(TRectifiedImageForm& window, const ToolEventCoords& p2,
                        const TSelectionEdit& edit, bool copy) {
  window.ClearToolPreview();
  TRctfdEditSite site(window);
  EditUnlessPastLimit(site, InFrame(edit, site, TypedInWorld(window, p2)), copy);
  AfterEdit(window, true);
  return kOk;
}

int32_t DragSelection(TRectifiedImageForm& window, const ToolNotificationHdr& hdr) {
  const auto& r = As<Penvale::ToolNotifyTwoPoints>(hdr);
  return EditByTwoPoints(window, r.p2, TSelectionEdit::Move(ImageDelta(r.p1, r.p2), WorldDelta(r.p1, r.p2)),
                         DragCopies(window.ToolOwner()));
}

int32_t MirrorSelection(TRectifiedImageForm& window, const ToolNotificationHdr& hdr) {
  const auto& r = As<Penvale::ToolNotifyTwoPoints>(hdr);
  return EditByTwoPoints(window, r.p2,
                         TSelectionEdit::Mirror(ImageOf(r.p1), ImageOf(r.p2), WorldXY(r.p1), WorldXY(r.p2)), false);
}

// "_rotate" about the first point: by the tool's angle, which it takes in the pixels, or typed in world
// coordinates by the world direction of the second point (a typed angle is such a direction).
int32_t RotateSelection(TRectifiedImageForm& window, const ToolNotificationHdr& hdr) {
  const auto& r = As<Penvale::ToolNotifyTwoPointsValue>(hdr);
  const double angle = TypedInWorld(window, r.p2) ? DirectionAngle(WorldXY(r.p1), WorldXY(r.p2)) : r.value;
  return EditByTwoPoints(window, r.p2, TSelectionEdit::Rotate(ImageOf(r.p1), WorldXY(r.p1), angle), false);
}

// "_scale" by its factor about the first point, in the frame the factor was given in.
int32_t ScaleSelection(TRectifiedImageForm& window, const ToolNotificationHdr& hdr) {
  const auto& r = As<Penvale::ToolNotifyTwoPointsValue>(hdr);
  const double factor = ScaleFactor(r.value, r.p1, r.p2, FrameOf(window, r.p2));
  return EditByTwoPoints(window, r.p2, TSelectionEdit::Scale(ImageOf(r.p1), WorldXY(r.p1), factor), false);
}

// The window (points 1 and 2) is a rectangle of the frame its second corner was given in, the
// displacement (points 3 to 4) in the frame of its end.
int32_t StretchSelection(TRectifiedImageForm& window, const ToolNotificationHdr& hdr) {
  const auto& r = As<Penvale::ToolNotifyFourPoints>(hdr);
  TRctfdEditSite site(window);
  TSelectionEdit edit = InFrame(TSelectionEdit::Stretch(ImageOf(r.p1), ImageOf(r.p2), ImageDelta(r.p3, r.p4),
                                                        WorldXY(r.p1), WorldXY(r.p2), WorldDelta(r.p3, r.p4)),
                                site, TypedInWorld(window, r.p4));
  if (TypedInWorld(window, r.p2)) edit.WindowInWorld(MapsOf(site));
  EditUnlessPastLimit(site, edit, false);
  AfterEdit(window, true);
  return kOk;
}

// Point 1 onto point 2, then the direction from point 3 turned onto the one from point 4 about point 2,
// in the frame point 4 was given in.
int32_t AlignSelection(TRectifiedImageForm& window, const ToolNotificationHdr& hdr) {
  const auto& r = As<Penvale::ToolNotifyFourPoints>(hdr);
  TRctfdEditSite site(window);
  const bool inWorld = TypedInWorld(window, r.p4);
  const T_POINT2D image[4] = {ImageOf(r.p1), ImageOf(r.p2), ImageOf(r.p3), ImageOf(r.p4)};
  const T_POINT2D world[4] = {WorldXY(r.p1), WorldXY(r.p2), WorldXY(r.p3), WorldXY(r.p4)};
  const double angle = inWorld ? AlignAngle(world) : AlignAngle(image);
  EditUnlessPastLimit(site,
                      InFrame(TSelectionEdit::Align(ImageDelta(r.p1, r.p2), WorldDelta(r.p1, r.p2), image[1], world[1], angle),
                              site, inWorld),
                      false);
  AfterEdit(window, true);
  return kOk;
}

// The tool's mode 1 passes through the first point; any other goes the distance of the first two points
// towards the third, and that world distance becomes the window's offset distance. Made in the world
// when the through point or the distance's second point was typed in world coordinates.
int32_t OffsetSelectionTool(TRectifiedImageForm& window, Gestra::ITool* tool, const ToolNotificationHdr& hdr) {
  const auto& r = As<Penvale::ToolNotifyThreePoints>(hdr);
  uint32_t mode = 0;
  if (auto* offset = dynamic_cast<Penvale::ICADToolOffset*>(tool); offset != nullptr) offset->GetMode(&mode);
  TOffsetEdit edit;
  edit.through = mode == 1;
  if (edit.through) {
    edit.imagePoint = ImageOf(r.p1);
    edit.worldPoint = WorldXY(r.p1);
    // A point clicked on an edge is known only to the screen pixel it fell in.
    if (FrameOf(window, r.p1) == TPointFrame::Clicked)
      edit.pointPrecision = Fundal::ClickPrecision(ScreenPixel(window.Zoomer()));
  } else {
    const T_POINT2D image = ImageDelta(r.p1, r.p2), world = WorldDelta(r.p1, r.p2);
    edit.imageDistance = std::hypot(image.x, image.y);
    edit.worldDistance = std::hypot(world.x, world.y);
    edit.imageSide = ImageOf(r.p3);
    edit.worldSide = WorldXY(r.p3);
  }
  if (TypedInWorld(window, edit.through ? r.p1 : r.p2)) edit.frame = TSelectionEdit::TFrame::World;
  TRctfdEditSite site(window);
  const int32_t code = OffsetSelection(site, edit);
  SayEditRefusal(code);
  if (code == kOffsetLeavesInPlace && AppCmdIOTarget != nullptr)
    AppCmdIOTarget->PrintLine(GetAppMessage(kMsgOffsetLeavesInPlace).c_str());
  // Only a distance every copy was made at is offered again: one refused (a copy that could not be told
  // from its figure) is not the next prompt's default.
  if (code == kOk && !edit.through && VantorLib::UsableNumber(edit.worldDistance)) {
    window.DocumentSettings()->RepFloatValue(kTagOffsetDistance, edit.worldDistance);
  }
  AfterEdit(window, false);
  return kOk;
}

template <int32_t Mode>
int32_t SetZOfSelection(TRectifiedImageForm& window, const ToolNotificationHdr& hdr) {
  Planora::ICADDrawing* drawing = window.Drawing();
  if (drawing == nullptr) return kOk;
  TRctfdEditSite site(window);
  TZElevChangeParms parms{};
  parms.mode = Mode;
  parms.value = As<Penvale::ToolNotifyOnePoint>(hdr).p1.real.z;
  parms.image = window.RectifiedImage();
  parms.drawing = drawing;
  parms.vectors = site.Vectors();
  drawing->EnumSelectedEntities(ModifyZElevationCB, &parms);
  window.ShowMoreCoordsInfo(nullptr, nullptr, false);
  if (window.ToolOwner() != nullptr) window.ToolOwner()->SelectToolByName("_select");
  window.HandleSelectionChange();
  return kOk;
}

int32_t MoveSelectedGrip(TRectifiedImageForm& window, const ToolNotificationHdr& hdr) {
  TRctfdEditSite site(window);
  const int32_t answer = MoveGripOfSelection(window, site, hdr);
  auto* entity = reinterpret_cast<Planora::CADEntityRuntimeID_Dummy*>(
      static_cast<uintptr_t>(As<Penvale::ToolNotifyHandleDrag>(hdr).handleRef1));
  FollowEdit(window, [entity](Planora::ICADDrawing& drawing, VantorLib::IVantorVectors& vectors) {
    return EntityVectorIds(drawing, vectors, entity);
  });
  return answer;
}

// -- Zoom, defaults, crop ---------------------------------------------------------------------------------

int32_t ZoomIn(TRectifiedImageForm& window, const ToolNotificationHdr& hdr) { return ZoomInByTool(window, hdr); }
int32_t ZoomOut(TRectifiedImageForm& window, const ToolNotificationHdr& hdr) { return ZoomOutByTool(window, hdr); }
int32_t ZoomWindow(TRectifiedImageForm& window, const ToolNotificationHdr& hdr) {
  return ZoomWindowByTool(window, hdr);
}

template <uint32_t Tag>
int32_t SetDefault(TRectifiedImageForm& window, const ToolNotificationHdr& hdr) {
  window.DocumentSettings()->RepFloatValue(Tag, As<Penvale::ToolNotifyOnePoint>(hdr).p1.real.z);
  window.LiveMouseCoordsTracking(0, 0, T_POINT3D{}, T_POINT2D{});
  return kOk;
}

// -- The table -------------------------------------------------------------------------------------------

using THandler = int32_t (*)(TRectifiedImageForm&, const ToolNotificationHdr&);
// A handler that asks the tool itself (its mode).
using TToolHandler = int32_t (*)(TRectifiedImageForm&, Gestra::ITool*, const ToolNotificationHdr&);

struct TCompletion {
  std::string_view name;
  uint32_t need; // the record's least size
  THandler handler;
  TToolHandler toolHandler = nullptr;
};

using namespace Penvale;
using namespace VantorLib;
constexpr TCompletion kCompletions[] = {
    {"_select", sizeof(ToolNotifySelect), SelectByBox<TRectifiedImageForm>},
    {"_zoomin", sizeof(ToolNotifyZoom), ZoomIn},
    {"_zoomout", sizeof(ToolNotifyZoom), ZoomOut},
    {"_zoomwindow", sizeof(ToolNotifyZoom), ZoomWindow},
    {"_gcpoint", sizeof(ToolNotifyOnePoint), ControlPoint},
    {"_add_k_measure", sizeof(ToolNotifyTwoPoints), KnownMeasure},
    {"_query_measure", sizeof(ToolNotifyTwoPoints), ComputedMeasure},
    {"_v_xline", sizeof(ToolNotifyTwoPoints), VectorTool<PlanTwoPoints<kVectorConstructionLine>>},
    {"_v_point", sizeof(ToolNotifyOnePoint), VectorTool<PlanOnePoint<kVectorPoint>>},
    {"_v_line", sizeof(ToolNotifyTwoPoints), VectorTool<PlanTwoPoints<kVectorLine>>},
    {"_v_pgon", sizeof(ToolNotifyPolyline), VectorTool<PlanPolygon>},
    {"_v_rect", sizeof(ToolNotifyTwoPoints), VectorTool<PlanRectangle>},
    {"_v_square", sizeof(ToolNotifyTwoPoints), VectorTool<PlanSquare>},
    {"_v_circle2p", sizeof(ToolNotifyTwoPoints), VectorTool<PlanTwoPoints<kVectorCircle>>},
    {"_v_circle3p", sizeof(ToolNotifyThreePoints), VectorTool<PlanCircle3P>},
    {"_v_arc3p", sizeof(ToolNotifyThreePoints), VectorTool<PlanArc>},
    {"_v_pline", sizeof(ToolNotifyPolyline), VectorTool<PlanPolyline>},
    {"_v_spline", sizeof(ToolNotifyVertexList), VectorTool<PlanSpline>},
    {"_v_freehand", sizeof(ToolNotifyVertexList), VectorTool<PlanFreeHand>},
    {"_v_text", sizeof(ToolNotifyText), VectorTool<PlanText>},
    {"_setzdef", sizeof(ToolNotifyOnePoint), SetDefault<kTagDefaultZ>},
    {"_setelevdef", sizeof(ToolNotifyOnePoint), SetDefault<kTagDefaultElevation>},
    {"_selectcroprect", sizeof(ToolNotifyTwoPoints), CropByTool<TRectifiedImageForm>},
    {"_dragmove", sizeof(ToolNotifyTwoPoints), DragSelection},
    {"_dragcopy", sizeof(ToolNotifyTwoPoints), DragSelection},
    {"_mirror", sizeof(ToolNotifyTwoPoints), MirrorSelection},
    {"_rotate", sizeof(ToolNotifyTwoPointsValue), RotateSelection},
    {"_scale", sizeof(ToolNotifyTwoPointsValue), ScaleSelection},
    {"_stretch", sizeof(ToolNotifyFourPoints), StretchSelection},
    {"_align", sizeof(ToolNotifyFourPoints), AlignSelection},
    {"_offset", sizeof(ToolNotifyThreePoints), nullptr, OffsetSelectionTool},
    {"_setz", sizeof(ToolNotifyOnePoint), SetZOfSelection<kZElevModeZ>},
    {"_setelev", sizeof(ToolNotifyOnePoint), SetZOfSelection<kZElevModeElevation>},
    {"_handlemover", sizeof(ToolNotifyHandleDrag), MoveSelectedGrip},
};

const TCompletion* CompletionOf(Gestra::ITool* tool) {
  const char* name = nullptr;
  if (tool->GetName(&name) != kOk || name == nullptr) return nullptr;
  const auto row = std::find_if(std::begin(kCompletions), std::end(kCompletions),
                                [&](const TCompletion& c) { return c.name == name; });
  return row != std::end(kCompletions) ? row : nullptr;
}

bool IsToolNamed(Gestra::ITool* tool, const char* name) { return tool->CheckName(name) == kOk; }

} // namespace

int32_t RctfdToolActionDone(TRectifiedImageForm& window, Gestra::ITool* tool, ToolNotificationHdr* notification) {
  if (tool == nullptr || notification == nullptr || notification->size < sizeof *notification ||
      notification->code != Gestra::kToolNotifyActionDone)
    return kInvalidArg;
  int32_t result = kNo;
  if (const TCompletion* c = CompletionOf(tool); c != nullptr) {
    if (notification->size < c->need) result = kInvalidArg;
    else if (c->toolHandler != nullptr) result = c->toolHandler(window, tool, *notification);
    else result = c->handler(window, *notification);
  }
  // The finished cycle may have made or removed what the commands' states depend on.
  window.InvalidateCmdStates(false);
  return SayToolFailure(result);
}

int32_t RctfdSelectPickFeedback(TRectifiedImageForm& window, Gestra::ITool* tool, ToolNotificationHdr* notification) {
  if (tool == nullptr || notification == nullptr || notification->size < sizeof(Penvale::ToolNotifySelect) ||
      (notification->code != Gestra::kToolNotifyFeedback && notification->code != Gestra::kToolNotifyFeedback2) ||
      !IsToolNamed(tool, "_select"))
    return kInvalidArg;
  return PickFeedback(window, tool, *notification);
}

} // namespace Vantor
