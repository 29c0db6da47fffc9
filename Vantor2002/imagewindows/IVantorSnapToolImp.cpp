#include "imagewindows/IVantorSnapToolImp.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <span>

#include "Contara/IPtrListImp.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Gestra/ITool.h"
#include "Gestra/IToolManager.h"
#include "Planora/ICADDrawTarget.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntity.h"
#include "Toolra/TMakeAllocSafe.h"
#include "imagewindows/DrawTargetShapes.h"
#include "imagewindows/IVantorDisplayList.h"
#include "imagewindows/TRectifiedImageForm.h"
#include "imagewindows/TSourceImageForm.h"

namespace Vantor {

using namespace Fundal;
using Gestra::ToolEventCoords;
using Gestra::ToolEventHdr;

namespace {

// Press, release and double click arrive as ToolEventMouseClick, a move as ToolEventMouseMove; both
// hold the point at offset 8 and the Ctrl flag at offset 76, and the move is the shorter.
constexpr uint32_t kMouseEventSize = sizeof(Gestra::ToolEventMouseMove);

bool IsMouseEvent(const ToolEventHdr& event) {
  return event.type <= Gestra::kToolEventMouseClick && event.size >= kMouseEventSize;
}
ToolEventCoords& PointOf(ToolEventHdr& event) { return reinterpret_cast<Gestra::ToolEventMouseMove&>(event).pt; }
bool CtrlHeld(ToolEventHdr& event) { return reinterpret_cast<Gestra::ToolEventMouseMove&>(event).ctrl != 0; }

int32_t AppendEntity(const Vistara::TVistaraOpInfo& group, void* user) {
  auto* entity = static_cast<Planora::ICADEntity*>(Vistara::GroupKeyObject(group.refs));
  return static_cast<Contara::IPtrList*>(user)->Append(entity, nullptr);
}

} // namespace

const char* const IVantorSnapToolImp::ClassID = "IVantorSnapToolImp";

IVantorSnapToolImp::IVantorSnapToolImp(Planora::ICADDrawing* drawing, Planora::ICADDrawTarget* target,
                                       Planora::CADSnapEnableParms* modes)
    : drawing_(drawing), target_(target), modes_(modes) {}

IVantorSnapToolImp::~IVantorSnapToolImp() = default;

void* IVantorSnapToolImp::CastTo(ClassIdRef classId) {
  if (classId == &ClassID) return this;
  return IStdInterfaceImp::CastTo(classId);
}

int32_t IVantorSnapToolImp::PreviewEvent(Gestra::ITool* tool, int32_t pass, ToolEventHdr* event, int32_t* answer) {
  if (event == nullptr || event->size < sizeof(ToolEventHdr) || answer == nullptr) return kInvalidArg;
  *answer = 0;
  if (!IsMouseEvent(*event)) return kOk;
  const bool held = HasSnapResult() == kOk;
  if (pass == 0) {
    if (event->type == Gestra::kToolEventMouseMove && held && !unchanged_) ShowSnapResult(result_.List());
    return kOk;
  }
  switch (event->type) {
  case Gestra::kToolEventMouseDown:
    if (held && !CtrlHeld(*event)) MoveOntoSnapPoint(PointOf(*event));
    break;
  case Gestra::kToolEventMouseMove: {
    if (SearchesInPhaseZeroOnly()) {
      int32_t phase = -1;
      if (tool == nullptr || tool->GetPhase(&phase) != kOk || phase != 0) break;
    }
    if (!SearchAt(tool, event)) break;
    if (HasSnapResult() == kOk && !CtrlHeld(*event)) MoveOntoSnapPoint(PointOf(*event));
    break;
  }
  default: // release and double click end the snap
    if (held) {
      if (!CtrlHeld(*event)) MoveOntoSnapPoint(PointOf(*event));
      ResetSnapResult();
    }
    break;
  }
  return kOk;
}

int32_t IVantorSnapToolImp::PreviewNotification(Gestra::ITool*, Gestra::ToolNotificationHdr*) { return kOk; }

int32_t IVantorSnapToolImp::ShowSnapResult(const Planora::CADSnapResultList*) { return kOk; }

Contara::IPtrList* IVantorSnapToolImp::CandidatesAt(const T_POINT2D& device) {
  IVantorDisplayList* list = DisplayList();
  if (list == nullptr) return nullptr;
  // A point typed far off has its device point far out of the integers: held at their edge, it meets no
  // group.
  T_IPOINT2D at{};
  if (!ToDevicePixel(device, &at)) return nullptr;
  Toolra::TMakeAllocSafe guard;
  Contara::IPtrList* candidates = Toolra::NewNoThrow<Contara::IPtrListImp>();
  // The groups' entities go straight into the candidates, with no list of groups in between. A list
  // cut short by memory would hide snap points: none is better than some.
  if (candidates != nullptr &&
      list->VisitGroupsAt(nullptr, &at, kSnapCandidateReach, &AppendEntity, candidates) != kOk) {
    StdClassFree(candidates);
    candidates = nullptr;
  }
  return candidates;
}

bool IVantorSnapToolImp::SameAsHeld(const TSnapResults& found) const {
  if (result_.Head.Count == 0 || found.Head.Count != result_.Head.Count) return false;
  const Planora::CADSnapResult &a = found.Results[0], &b = result_.Results[0];
  return a.EntityID == b.EntityID && a.Mode == b.Mode && a.KnownIndex == b.KnownIndex &&
         a.SubIndex == b.SubIndex && a.EnableIndex == b.EnableIndex && std::fabs(a.Pt.x - b.Pt.x) < kSameSnapPoint &&
         std::fabs(a.Pt.y - b.Pt.y) < kSameSnapPoint;
}

int32_t IVantorSnapToolImp::FindSnapAt(Gestra::ITool* tool, ToolEventHdr* event, const T_POINT2D& device,
                                       int32_t* answer) {
  if (tool == nullptr || event == nullptr || event->size < kMouseEventSize || answer == nullptr) return kInvalidArg;
  *answer = 0;
  Contara::IPtrList* candidates = CandidatesAt(device);
  Planora::CADSnapKnownElems known{};
  known.size = sizeof known;
  int32_t code = BuildKnownElems(tool, event, candidates, &known);
  if (code == kOk) {
    TSnapResults found{};
    Planora::CADFindSnapParms query{};
    query.size = sizeof query;
    query.Entities = candidates;
    query.KnownElems = &known;
    query.EnableParms = modes_;
    query.MaxResults = kSnapResultCapacity;
    query.Results = found.List();
    query.OnlySelected = SelectedOnly();
    query.UseEntities = 1;
    code = drawing_ != nullptr && modes_ != nullptr ? drawing_->FindSnap(&query) : kFailed;
    if (code != kOk || found.Head.Count == 0) {
      unchanged_ = false;
      ResetSnapResult();
    } else if (SameAsHeld(found)) {
      unchanged_ = true;
    } else {
      unchanged_ = false;
      ResetSnapResult();
      result_ = found;
    }
  }
  if (candidates != nullptr) StdClassFree(candidates);
  return code;
}

bool IVantorSnapToolImp::SearchAt(Gestra::ITool* tool, ToolEventHdr* event) {
  T_POINT2D device{};
  if (event == nullptr || !IsMouseEvent(*event) || target_ == nullptr ||
      target_->CvtDrawing2Device(&PointOf(*event).logic, &device) != kOk)
    return false;
  int32_t found = 0;
  FindSnapAt(tool, event, device, &found);
  return true;
}

int32_t IVantorSnapToolImp::HasSnapResult() { return result_.Head.Count != 0 ? kOk : kNo; }

int32_t IVantorSnapToolImp::GetSnapResult(TSnapResults* out) {
  if (out == nullptr) return kInvalidArg;
  *out = result_;
  return kOk;
}

int32_t IVantorSnapToolImp::ResetSnapResult() {
  if (result_.Head.Count == 0) return kOk;
  result_.Head.Count = 0;
  ShowSnapResult(result_.List());
  return kOk;
}

void IVantorSnapToolImp::UpdateEventSpacePoint(ToolEventCoords&, const T_POINT3D&) {}

void IVantorSnapToolImp::MoveOntoSnapPoint(ToolEventCoords& point) {
  const T_POINT3D saved = point.real;
  point.logic = result_.Results[0].Pt;
  UpdateEventSpacePoint(point, saved);
}

// -- The rectified-image window's snap tool ---------------------------------------------------------------

int32_t IVantorSnapToolImp_RctfImg::PreviewEvent(Gestra::ITool* tool, int32_t pass, ToolEventHdr* event,
                                                 int32_t* answer) {
  if (!Window().SnapOn()) {
    if (answer != nullptr) *answer = 0;
    return kOk;
  }
  // A Z taken from the drawing is the snapped entity's, not the default the window put in.
  if (pass != 0 && tool != nullptr && event != nullptr && event->type == Gestra::kToolEventMouseDown &&
      IsMouseEvent(*event) && HasSnapResult() == kOk &&
      (tool->CheckName("_setz") == kOk || tool->CheckName("_setzdef") == kOk))
    PointOf(*event).real.z = Held().Results[0].Z;
  return IVantorSnapToolImp::PreviewEvent(tool, pass, event, answer);
}

// -- The source-image window's snap tool --------------------------------------------------------------------

int32_t IVantorSnapToolImp_SrcImg::PreviewEvent(Gestra::ITool* tool, int32_t pass, ToolEventHdr* event,
                                                int32_t* answer) {
  if (!Window().SnapOn()) {
    if (answer != nullptr) *answer = 0;
    return kOk;
  }
  return IVantorSnapToolImp::PreviewEvent(tool, pass, event, answer);
}

// -- The windows' friends ------------------------------------------------------------------------------

namespace {

// The tools whose first point the search may snap to (perpendicular, ortho ...), in the order they are
// looked for; the last two of the rectified window's only for the snap tool.
constexpr const char* kRctfdReferenceTools[] = {"_add_k_measure", "_query_measure", "_v_line",   "_v_pline",
                                                "_v_pgon",        "_v_rect",        "_v_square", "_v_circle2p",
                                                "_v_circle3p",    "_v_arc3p",       "_v_text",   "_v_xline",
                                                "_offset"};
constexpr size_t kConstructionTools = 2;

std::span<const char* const> ReferenceTools(const TRectifiedImageForm&, bool snapTool) {
  return std::span(kRctfdReferenceTools).first(std::size(kRctfdReferenceTools) - (snapTool ? 0 : kConstructionTools));
}

// The vanishing lines' first point, for both tools.
constexpr const char* kSrcReferenceTools[] = {"_cadenteh", "_cadentev"};

std::span<const char* const> ReferenceTools(const TSourceImageForm&, bool) { return kSrcReferenceTools; }

void AddPoint(Planora::CADSnapKnownElems& known, const T_POINT2D& point) {
  Planora::CADSnapKnownElement& e = known.Elems[known.Count++];
  e.Key = Planora::CADSNAP_KEY_REFPOINT;
  e.Value.Point = point;
}

// The active tool of the window when it is one of `tools`.
TRefPtr<Gestra::ITool> ActiveReferenceTool(IImageToolOwner* owner, std::span<const char* const> tools) {
  Gestra::IToolManager* manager = nullptr;
  if (owner == nullptr || owner->GetToolManager(&manager) != kOk || manager == nullptr) return {};
  const auto held = TRefPtr<Gestra::IToolManager>::Adopt(manager);
  if (manager->IsActiveToolByName("_select") == kOk) return {};
  Gestra::ITool* active = nullptr;
  if (manager->GetActiveTool(&active) != kOk || active == nullptr) return {};
  auto tool = TRefPtr<Gestra::ITool>::Adopt(active);
  for (const char* name : tools)
    if (tool->CheckName(name) == kOk) return tool;
  return {};
}

// The cursor, unless "_select" is active the first point of an active reference tool (rectangle and
// square give their two open corners instead), and the candidates.
int32_t KnownElems(IImageToolOwner* owner, std::span<const char* const> tools, Gestra::ITool* tool,
                   ToolEventHdr* event, Contara::IPtrList* candidates, Planora::CADSnapKnownElems* out) {
  if (tool == nullptr || event == nullptr || event->size < kMouseEventSize || out == nullptr) return kInvalidArg;
  const T_POINT2D cursor = PointOf(*event).logic;
  out->CursorPt = cursor;
  out->Count = 0;
  if (const TRefPtr<Gestra::ITool> active = ActiveReferenceTool(owner, tools)) {
    ToolEventCoords first{};
    if (active->GetKnownPt(0, &first) == kOk) {
      if (active->CheckName("_v_rect") == kOk || active->CheckName("_v_square") == kOk) {
        // The rectangle's other two corners.
        AddPoint(*out, {first.logic.x, cursor.y});
        AddPoint(*out, {cursor.x, first.logic.y});
      } else {
        AddPoint(*out, first.logic);
      }
    }
  }
  out->Elems[out->Count++].Key = Planora::CADSNAP_KEY_CURSOR;
  if (candidates != nullptr) {
    Planora::CADSnapKnownElement& e = out->Elems[out->Count++];
    e.Key = Planora::CADSNAP_KEY_PARTNERS;
    e.Value.Partners = candidates;
  }
  return kOk;
}

} // namespace

template <class W>
Planora::ICADDrawTarget* TSnapWindowOps<W>::DrawTargetOf(W& window) {
  return window.CADDrawTarget();
}

template <class W>
IVantorDisplayList* TSnapWindowOps<W>::DisplayListOf(W& window) {
  return window.DisplayList();
}

template <class W>
void TSnapWindowOps<W>::Show(W& window, const Planora::CADSnapResultList* result) {
  window.ShowSnapFeedback(result);
}

template <class W>
int32_t TSnapWindowOps<W>::BuildKnownElems(W& window, Gestra::ITool* tool, ToolEventHdr* event,
                                           Contara::IPtrList* candidates, bool snapTool,
                                           Planora::CADSnapKnownElems* out) {
  return KnownElems(window.ToolOwner(), ReferenceTools(window, snapTool), tool, event, candidates, out);
}

// The snapped point's space point is found as the mouse's is, so that both stay one point: on an image
// without a transform (a photograph, a rectified image not yet georeferenced) it is the drawing point.
template <class W>
void TSnapWindowOps<W>::UpdateSpacePoint(W& window, ToolEventCoords& point, const T_POINT3D& saved) {
  const T_POINT2D space = window.SpacePointOf(point.logic);
  point.real = {space.x, space.y, saved.z};
}

template struct TSnapWindowOps<TRectifiedImageForm>;
template struct TSnapWindowOps<TSourceImageForm>;

} // namespace Vantor
