#include "imagewindows/ImageFormTools.h"

#include <cmath>
#include <cstring>
#include <utility>

#include <QApplication>
#include <QGuiApplication>
#include <QPoint>
#include <QScrollBar>

#include "Fundal/PointPrecision.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Gestra/IToolManagerImp.h"
#include "Gestra/IToolRegistryImp.h"
#include "Gestra/TypedPoints.h"
#include "Penvale/CADToolRecords.h"
#include "Penvale/ICADToolAlignImp.h"
#include "Penvale/ICADToolArc3PImp.h"
#include "Penvale/ICADToolCircle2PImp.h"
#include "Penvale/ICADToolCircle3PImp.h"
#include "Penvale/ICADToolDrag2PImp.h"
#include "Penvale/ICADToolFreeHandImp.h"
#include "Penvale/ICADToolHandPanImp.h"
#include "Penvale/ICADToolHandleDragImp.h"
#include "Penvale/ICADToolLineImp.h"
#include "Penvale/ICADToolMirrorImp.h"
#include "Penvale/ICADToolOffsetImp.h"
#include "Penvale/ICADToolPointImp.h"
#include "Penvale/ICADToolPolylineImp.h"
#include "Penvale/ICADToolRectangleImp.h"
#include "Penvale/ICADToolRotateImp.h"
#include "Penvale/ICADToolScaleImp.h"
#include "Penvale/ICADToolSelectImp.h"
#include "Penvale/ICADToolSplineImp.h"
#include "Penvale/ICADToolSquareImp.h"
#include "Penvale/ICADToolStretchImp.h"
#include "Penvale/ICADToolTextImp.h"
#include "Penvale/ICADToolXLineImp.h"
#include "Penvale/ICADToolZoomImp.h"
#include "Pictal/IGfxZoomer.h"
#include "Planora/CADFigureSize.h"
#include "Planora/ICADDrawing.h"
#include "Toolra/TMakeAllocSafe.h"
#include "imagewindows/IVantorSnapToolImp.h"
#include "imagewindows/SelectionEdits.h"
#include "imagewindows/TBaseImageForm.h"
#include "imagewindows/ZoomedFrame.h"
#include "shell/AppMessages.h"
#include "shell/ScreenCursors.h"
#include "shell/TScrollPaintBox.h"

namespace Vantor {

using namespace Fundal;
using Gestra::ITool;
using Gestra::ToolEventCoords;
using Gestra::ToolNotificationHdr;

namespace {

using C = TToolClass;
using S = TToolSetup;
using F = TToolFeedback;

// The select cursors: adding, removing (Shift held), and none over a grip, where the grip shows.
constexpr int32_t kCursorSelectAdd = 1, kCursorSelectRemove = 2;

// Four device pixels; drag tools take any length, so that a small move still moves.
constexpr double kMinTrack = 4, kFineTrack = 0.0001;
constexpr double kPickAperture = 1.0;
// The selection tool's phase while a window is dragged out with the button held (2: it waits for the
// second corner's click).
constexpr int32_t kSelectWindowDragged = 1;

ITool* MakeTool(TToolClass cls) {
  using namespace Penvale;
  switch (cls) {
  case C::Point: return Toolra::NewNoThrow<ICADToolPointImp>();
  case C::Zoom: return Toolra::NewNoThrow<ICADToolZoomImp>();
  case C::HandPan: return Toolra::NewNoThrow<ICADToolHandPanImp>();
  case C::Select: return Toolra::NewNoThrow<ICADToolSelectImp>();
  case C::Line: return Toolra::NewNoThrow<ICADToolLineImp>();
  case C::XLine: return Toolra::NewNoThrow<ICADToolXLineImp>();
  case C::Polyline: return Toolra::NewNoThrow<ICADToolPolylineImp>();
  case C::Rectangle: return Toolra::NewNoThrow<ICADToolRectangleImp>();
  case C::Square: return Toolra::NewNoThrow<ICADToolSquareImp>();
  case C::Circle2P: return Toolra::NewNoThrow<ICADToolCircle2PImp>();
  case C::Circle3P: return Toolra::NewNoThrow<ICADToolCircle3PImp>();
  case C::Arc3P: return Toolra::NewNoThrow<ICADToolArc3PImp>();
  case C::Spline: return Toolra::NewNoThrow<ICADToolSplineImp>();
  case C::Text: return Toolra::NewNoThrow<ICADToolTextImp>();
  case C::FreeHand: return Toolra::NewNoThrow<ICADToolFreeHandImp>();
  case C::Drag2P: return Toolra::NewNoThrow<ICADToolDrag2PImp>();
  case C::Mirror: return Toolra::NewNoThrow<ICADToolMirrorImp>();
  case C::Rotate: return Toolra::NewNoThrow<ICADToolRotateImp>();
  case C::Scale: return Toolra::NewNoThrow<ICADToolScaleImp>();
  case C::Stretch: return Toolra::NewNoThrow<ICADToolStretchImp>();
  case C::Align: return Toolra::NewNoThrow<ICADToolAlignImp>();
  case C::Offset: return Toolra::NewNoThrow<ICADToolOffsetImp>();
  case C::HandleDrag: return Toolra::NewNoThrow<ICADToolHandleDragImp>();
  }
  return nullptr;
}

void SetUp(ITool& tool, TToolSetup setup) {
  switch (setup) {
  case S::None: break;
  case S::ZoomByClick: dynamic_cast<Penvale::ICADToolZoom&>(tool).SetMode(0); break;
  case S::ZoomByWindow: dynamic_cast<Penvale::ICADToolZoom&>(tool).SetMode(1); break;
  case S::ThreePoints: dynamic_cast<Penvale::ICADToolPolyline&>(tool).SetMinPtCount(3); break;
  case S::DefaultText: dynamic_cast<Penvale::ICADToolText&>(tool).SetText(GetAppMessage(5500).c_str()); break;
  case S::NotCyclic: tool.SetIsCyclic(0); break;
  }
}

void PrepareSnapRecord(Planora::CADSnapEnableParms& record) {
  std::memset(&record, 0, sizeof record);
  record.size = sizeof record;
  record.Aperture2 = kPickAperture * kPickAperture;
  record.Count = 0;
  record.Entries = record.EntryStore;
}

T_POINT2D World(const ToolEventCoords& p) { return {p.real.x, p.real.y}; }

template <class Record>
const Record* PayloadOf(const ToolNotificationHdr* notification) {
  return notification->size >= sizeof(Record) ? reinterpret_cast<const Record*>(notification) : nullptr;
}

int32_t PhaseOf(ITool* tool) {
  int32_t phase = -1;
  return tool->GetPhase(&phase) == kOk ? phase : -1;
}

// As Qt starts a drag: a press becomes a drag once the mouse has moved the platform's drag distance.
bool PastDragDistance(const ToolEventCoords& from, const ToolEventCoords& to) {
  const QPoint travel(to.device.x - from.device.x, to.device.y - from.device.y);
  return travel.manhattanLength() >= QApplication::startDragDistance();
}

template <class Event>
ToolEventCoords* PointOf(Gestra::ToolEventHdr& event) {
  return event.size >= sizeof(Event) ? &reinterpret_cast<Event&>(event).pt : nullptr;
}

} // namespace

const char* const IImageFormToolsImp::ClassID = "IImageFormToolsImp";

IImageFormToolsImp::IImageFormToolsImp(TBaseImageForm& window, std::span<const TToolRow> table, TBoxRelease boxRelease)
    : window_(window), table_(table), boxRelease_(boxRelease), select_(ToolIndexNamed(table, Gestra::kSelectToolName)),
      handleMover_(ToolIndexNamed(table, "_handlemover")), registry_(new Gestra::IToolRegistryImp()),
      manager_(new Gestra::IToolManagerImp()), tools_(table.size(), nullptr) {
  ORTIVEX_ASSERT(select_ >= 0 && handleMover_ == static_cast<int32_t>(table.size()) - 1);
  manager_->SetOwner(this);
}

IImageFormToolsImp::~IImageFormToolsImp() {
  IImageFormToolsImp::DoneTools();
  StdClassFree(registry_);
  manager_->SetOwner(nullptr);
  StdClassFree(manager_);
}

void* IImageFormToolsImp::CastTo(ClassIdRef classId) {
  if (classId == &ClassID) return this;
  return IStdInterfaceImp::CastTo(classId);
}

void IImageFormToolsImp::SetShiftProbe(std::function<bool()> probe) { shiftHeld_ = std::move(probe); }

// -- Tools ---------------------------------------------------------------------------------------------

void IImageFormToolsImp::PrepareSnapRecords(Planora::CADSnapEnableParms& snap, Planora::CADSnapEnableParms& grips) {
  PrepareSnapRecord(snap);
  PrepareSnapRecord(grips);
  grips.Count = 1;
  grips.EntryStore[0] = {kGripSnapMode, kGripSnapPriority, 0};
}

void IImageFormToolsImp::SetSnapTools(IVantorSnapToolImp* snapTool, IVantorSnapToolImp* gripMover) {
  snapTool_ = snapTool;
  gripMover_ = gripMover;
}

int32_t IImageFormToolsImp::InitTools() {
  Toolra::TMakeAllocSafe guard;
  for (size_t i = 0; i < table_.size(); ++i) {
    // The snap records and tools exist before the grip drag that they start.
    if (static_cast<int32_t>(i) == handleMover_) {
      BuildSnapTools();
      if (snapTool_ == nullptr || gripMover_ == nullptr) return kOutOfMemory;
    }
    ITool* tool = MakeTool(table_[i].cls);
    if (tool == nullptr) return kOutOfMemory;
    tools_[i] = tool;
    if (const int32_t code = tool->SetName(table_[i].name); code != kOk) return code;
    SetUp(*tool, table_[i].setup);
    if (const int32_t code = registry_->AddTool(tool, -1); code != kOk) return code;
  }
  manager_->SetToolRegistry(registry_);
  for (size_t i = 0; i < table_.size(); ++i)
    if (table_[i].snapFriend) manager_->AddFriendTool(tools_[i], snapTool_, 0);
  manager_->AddFriendTool(tools_[select_], gripMover_, 0);
  return kOk;
}

int32_t IImageFormToolsImp::DoneTools() {
  manager_->SetToolRegistry(nullptr);
  for (ITool*& tool : tools_) {
    if (tool == nullptr) continue;
    registry_->RemoveTool(tool);
    StdClassFree(tool);
    tool = nullptr;
  }
  for (IVantorSnapToolImp** observer : {&snapTool_, &gripMover_}) {
    StdClassFree(*observer);
    *observer = nullptr;
  }
  return kOk;
}

int32_t IImageFormToolsImp::IndexOf(ITool* tool) const {
  for (size_t i = 0; i < tools_.size(); ++i)
    if (tools_[i] == tool && tool != nullptr) return static_cast<int32_t>(i);
  return -1;
}

void IImageFormToolsImp::ReleaseBox() {
  if (boxRelease_ == TBoxRelease::KeepsColours) box_.request.clear();
  else box_.Forget();
}

void IImageFormToolsImp::ClearPreviews(bool withSecondaries) {
  window_.ClearToolPreview();
  if (IVantorDisplayList* list = window_.DisplayList(); list != nullptr && withSecondaries) {
    for (uint32_t n = 1; n <= 7; ++n) {
      if (list->HasSecondaryDList(n) != kOk) continue;
      list->SelectSecondaryDList(n);
      list->Clear();
    }
    list->SelectPrimaryDList();
  }
  window_.InvalidateCmdStates(false);
}

int32_t IImageFormToolsImp::SelectToolByName(const char* name) {
  drag_.reset();
  BeforeToolChange();
  int32_t result = kOk;
  if (name == nullptr) {
    result = manager_->DeactivateTool();
  } else {
    ITool* tool = nullptr;
    result = registry_->FindTool(name, &tool);
    if (result == kOk && tool != nullptr) {
      const auto held = TRefPtr<ITool>::Adopt(tool);
      result = ActivateFound(tool);
    }
  }
  UpdateToolCursor();
  return result;
}

int32_t IImageFormToolsImp::ActivateFound(ITool* tool) {
  const int32_t index = IndexOf(tool);
  const bool view = index >= 0 && table_[index].view;
  const bool keeps = index >= 0 && table_[index].keepsSelection;
  uint32_t selected = 0;
  if (Planora::ICADDrawing* drawing = window_.CADDrawing(); drawing != nullptr) drawing->GetSelectedCount(&selected);
  if (!keeps && selected != 0) window_.ExecuteCmd(kCmdUnselectAll);
  if (!view) return manager_->ActivateTool(tool, 0);
  // A zoom or pan tool runs over the active tool, which waits suspended; chosen again while it runs it
  // switches off. Whether it runs is asked first: over a waiting tool it is switched off below.
  const bool running = manager_->IsActiveTool(tool) == kOk;
  int32_t result = kOk;
  if (manager_->HasSuspendedTool() == kOk) result = manager_->DeactivateTool();
  if (result != kOk) return result;
  return running ? manager_->DeactivateTool() : manager_->ActivateTool(tool, 1);
}

// -- Events and cursor ------------------------------------------------------------------------------

bool IImageFormToolsImp::GripUnderCursor() const {
  const TSnapResults& held = window_.SnapResult();
  return held.Head.Count != 0 && held.Results[0].Mode == kGripSnapMode;
}

int32_t IImageFormToolsImp::RouteEvent(Gestra::ToolEventHdr* event) {
  if (event == nullptr || event->size < sizeof(Gestra::ToolEventHdr)) return kInvalidArg;
  UpdateToolCursor();
  if (drag_)
    if (const std::optional<int32_t> answer = RouteDragEvent(*event)) return *answer;
  if (const std::optional<Planora::CADSnapResult> grip = GripPressed(*event)) {
    // The press that lands on a grip is the first press of the grip drag; a press Qt took for the second
    // of a double click too, as a person clicks a grip and then takes it up.
    auto& press = reinterpret_cast<Gestra::ToolEventMouseClick&>(*event);
    press.hdr.type = Gestra::kToolEventMouseDown;
    press.dblClick = 0;
    auto& drag = dynamic_cast<Penvale::ICADToolHandleDrag&>(*tools_[handleMover_]);
    drag.SetHandleRefs(reinterpret_cast<uintptr_t>(grip->EntityID), static_cast<uint32_t>(grip->SubIndex));
    gripMover_->ResetSnapResult();
    return BeginMouseDrag(table_[handleMover_].name, press, grip->Pt);
  }
  return manager_->HandleEvent(event);
}

// The grip mover searches where the press is, not only where the last move was: a press without a move
// before it (the mouse still where the last drag left the grip, a click on the grip just before, the
// pointer back from a dialog) is on the grip as much as one after a move.
std::optional<Planora::CADSnapResult> IImageFormToolsImp::GripPressed(Gestra::ToolEventHdr& event) {
  if (event.size < sizeof(Gestra::ToolEventMouseClick) || routingTypedClick_ || gripMover_ == nullptr) return std::nullopt;
  // A typed point comes as a click too, but never as a double click.
  const bool doubleClick = event.type == Gestra::kToolEventMouseClick &&
                           reinterpret_cast<const Gestra::ToolEventMouseClick&>(event).dblClick != 0;
  if ((event.type != Gestra::kToolEventMouseDown && !doubleClick) || !SelectToolActive()) return std::nullopt;
  // A selection window dragged out with the button held takes no press. One waiting for its second
  // corner, as a click where no figure lies leaves it, gives way to a press on a grip: a user presses
  // there to drag the grip, which the window closed there left where it was, selecting instead what
  // lay inside it, far from the pointer.
  if (PhaseOf(tools_[select_]) == kSelectWindowDragged) return std::nullopt;
  gripMover_->SearchAt(tools_[select_], &event);
  TSnapResults found{};
  if (gripMover_->GetSnapResult(&found) != kOk || found.Head.Count == 0 || found.Results[0].Mode != kGripSnapMode)
    return std::nullopt;
  return found.Results[0];
}

int32_t IImageFormToolsImp::StartMouseDrag(const char* toolName, Gestra::ToolEventMouseClick& press) {
  return BeginMouseDrag(toolName, press, std::nullopt);
}

int32_t IImageFormToolsImp::BeginMouseDrag(const char* toolName, Gestra::ToolEventMouseClick& press,
                                           std::optional<T_POINT2D> grip) {
  if (const int32_t code = SelectToolByName(toolName); code != kOk) return code;
  drag_ = TMouseDrag{press, grip};
  FollowDrag(press.pt);
  return manager_->HandleEvent(&press.hdr);
}

// A click, or a press held without travel, moves nothing: the tool sees no move and no release until
// the drag distance is passed, and a release short of it ends the drag. A press while a drag is under
// way (its tool dropped it at an Escape) ends it and goes to "_select".
std::optional<int32_t> IImageFormToolsImp::RouteDragEvent(Gestra::ToolEventHdr& event) {
  ToolEventCoords* point = nullptr;
  switch (event.type) {
  case Gestra::kToolEventMouseMove: point = PointOf<Gestra::ToolEventMouseMove>(event); break;
  case Gestra::kToolEventMouseUp: point = PointOf<Gestra::ToolEventMouseClick>(event); break;
  case Gestra::kToolEventMouseDown:
  case Gestra::kToolEventMouseClick: EndMouseDrag(); return std::nullopt;
  default: return std::nullopt;
  }
  if (point == nullptr) return std::nullopt;
  drag_->started = drag_->started || PastDragDistance(drag_->press.pt, *point);
  const bool release = event.type == Gestra::kToolEventMouseUp;
  if (!drag_->started) {
    if (!release) return kOk;
    Gestra::ToolEventMouseClick press = drag_->press;
    const bool grip = drag_->grip.has_value();
    EndMouseDrag();
    if (grip) PickAtGrip(press);
    return kOk;
  }
  FollowDrag(*point);
  const int32_t answer = manager_->HandleEvent(&event);
  if (release) EndMouseDrag();
  return answer;
}

void IImageFormToolsImp::FollowDrag(ToolEventCoords& point) const {
  if (!drag_ || !drag_->grip) return;
  // The travel first: a point on the press adds an exact zero to the grip.
  const T_POINT2D& press = drag_->press.pt.logic;
  point.logic = {drag_->grip->x + (point.logic.x - press.x), drag_->grip->y + (point.logic.y - press.y)};
  const T_POINT2D space = window_.SpacePointOf(point.logic);
  point.real.x = space.x;
  point.real.y = space.y;
}

void IImageFormToolsImp::EndMouseDrag() {
  drag_.reset();
  if (!SelectToolActive()) SelectToolByName(Gestra::kSelectToolName);
}

void IImageFormToolsImp::PickAtGrip(Gestra::ToolEventMouseClick& press) {
  if (!SelectToolActive()) return;
  const bool outer = std::exchange(pickingAtGrip_, true);
  manager_->HandleEvent(&press.hdr);
  pickingAtGrip_ = outer;
  // The click is over: no watch of a held press may outlive it.
  window_.CancelLongPress();
}

int32_t IImageFormToolsImp::RouteTypedClick(Gestra::ToolEventHdr* event) {
  // The snap tool moves a click onto the point it holds for the mouse.
  ResetSnapResults();
  const bool outer = std::exchange(routingTypedClick_, true);
  const int32_t result = RouteEvent(event);
  routingTypedClick_ = outer;
  return result;
}

void IImageFormToolsImp::NoteTypedPoint(const ToolEventCoords& point, bool inWorld) {
  typed_[typedCount_++ % typed_.size()] = {point.logic, {point.real.x, point.real.y}, inWorld};
}

TPointFrame IImageFormToolsImp::FrameOf(const ToolEventCoords& point) {
  // The mark survives a tool that reshapes the point (a square's second corner); the record of typed
  // points tells typed pixels from clicks.
  if (Gestra::TypedInReal(point)) return TPointFrame::TypedWorld;
  const uint32_t held = std::min<uint32_t>(typedCount_, typed_.size());
  for (uint32_t k = 1; k <= held; ++k) {
    const TTypedPoint& t = typed_[(typedCount_ - k) % typed_.size()];
    if (t.logic.x == point.logic.x && t.logic.y == point.logic.y && t.real.x == point.real.x &&
        t.real.y == point.real.y)
      return t.inWorld ? TPointFrame::TypedWorld : TPointFrame::TypedPixels;
  }
  return TPointFrame::Clicked;
}

bool IImageFormToolsImp::SelectionMissingFor(const char* toolName) {
  const int32_t index = toolName != nullptr ? ToolIndexNamed(table_, toolName) : -1;
  if (index < 0 || !table_[index].editsSelection) return false;
  uint32_t selected = 0;
  if (Planora::ICADDrawing* drawing = window_.CADDrawing(); drawing != nullptr) drawing->GetSelectedCount(&selected);
  return selected == 0;
}

void IImageFormToolsImp::UpdateToolCursor() {
  ITool* active = nullptr;
  if (manager_->GetActiveTool(&active) != kOk) return;
  int32_t id = cursorId_;
  if (active == nullptr) {
    id = kCursorDefault;
  } else {
    const auto held = TRefPtr<ITool>::Adopt(active);
    const int32_t index = IndexOf(active);
    const int32_t phase = PhaseOf(active);
    if (index == select_) {
      const bool shift = shiftHeld_ ? shiftHeld_() : QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
      id = GripUnderCursor() ? kCursorNone : shift ? kCursorSelectRemove : kCursorSelectAdd;
    } else if (index >= 0) {
      const TToolRow& row = table_[index];
      if (row.cursorCount == 1) id = row.cursors[0];
      else if (phase >= 0 && phase < row.cursorCount) id = row.cursors[phase];
    }
  }
  if (id == cursorId_) return;
  cursorId_ = id;
  // Qt shows a widget's new cursor at once when the pointer is over it.
  window_.PaintBox()->viewport()->setCursor(ScreenCursor(id));
}

void IImageFormToolsImp::ResetSnapResults() {
  for (IVantorSnapToolImp* observer : {snapTool_, gripMover_})
    if (observer != nullptr) observer->ResetSnapResult();
}

bool IImageFormToolsImp::SelectToolActive() {
  return tools_[select_] != nullptr && manager_->IsActiveTool(tools_[select_]) == kOk;
}
bool IImageFormToolsImp::SelectToolSuspended() {
  return tools_[select_] != nullptr && manager_->IsSuspendedTool(tools_[select_]) == kOk;
}
bool IImageFormToolsImp::HasSuspendedTool() { return manager_->HasSuspendedTool() == kOk; }
bool IImageFormToolsImp::ResumeSuspendedTool() { return manager_->ResumeSuspendedTool() == kOk; }
bool IImageFormToolsImp::HasSelectionBox() { return !box_.request.empty(); }

void IImageFormToolsImp::BlinkSelectionBox() {
  DrawStoredSelectionBox(window_, box_);
  box_.colorPhase ^= 1;
  DrawStoredSelectionBox(window_, box_);
}

// -- The manager's calls -------------------------------------------------------------------------------

int32_t IImageFormToolsImp::HandleMgrRequest(Gestra::IToolManager* manager, Gestra::ToolMgrRequestHdr* request) {
  if (manager == nullptr || request == nullptr || request->size < sizeof(Gestra::ToolMgrRequestHdr))
    return kInvalidArg;
  switch (request->type) {
  case 0:
    // Two further words follow the header; nothing of them is read.
    if (request->size < sizeof(Gestra::ToolMgrRequestHdr) + 2 * sizeof(uint32_t)) return kInvalidArg;
    ClearReadout();
    return kOk;
  case 1: return kOk;
  default: return kNo;
  }
}

int32_t IImageFormToolsImp::HandleToolNotification(Gestra::IToolManager* manager, ITool* tool,
                                                   ToolNotificationHdr* notification) {
  if (manager == nullptr || tool == nullptr || notification == nullptr || notification->size < sizeof(ToolNotificationHdr))
    return kInvalidArg;
  switch (notification->code) {
  case Gestra::kToolNotifyPhaseChanged: return OnToolPhaseChanged(tool, notification);
  case Gestra::kToolNotifyActionDone:
    // A finished box selection has used its box.
    if (IndexOf(tool) == select_)
      if (const auto* select = PayloadOf<Penvale::ToolNotifySelect>(notification); select != nullptr && select->flag == 0)
        box_.Forget();
    return ActionDone(tool, notification);
  case Gestra::kToolNotifyFeedback:
  case Gestra::kToolNotifyFeedback2: return OnToolFeedback(tool, notification);
  case Gestra::kToolNotifyEndOfCycle:
  {
    SelectToolByName(nullptr);
    const int32_t resumed = manager_->ResumeSuspendedTool();
    return resumed == kNo ? SelectToolByName(Gestra::kSelectToolName) : resumed;
  }
  default: return kNo;
  }
}

int32_t IImageFormToolsImp::HandleDrawRequest(Gestra::IToolManager* manager, ITool* tool,
                                              Gestra::ToolDrawRequestHdr* request) {
  if (manager == nullptr || tool == nullptr || request == nullptr || request->size < sizeof(Gestra::ToolDrawRequestHdr))
    return kInvalidArg;
  return DrawRequest(tool, request);
}

int32_t IImageFormToolsImp::HandleToolQuery(Gestra::IToolManager* manager, ITool* tool, Gestra::ToolQueryHdr* query) {
  if (manager == nullptr || tool == nullptr || query == nullptr || query->size < sizeof(Gestra::ToolQueryHdr))
    return kInvalidArg;
  switch (query->kind) {
  case Gestra::kToolQueryMinTrackSize: {
    if (query->size < sizeof(Gestra::ToolMinTrackQuery)) return kFailed;
    // The tools compare device pixels; only the drag tools' fine track is in image units at the zoom. A
    // typed point is exact: no track holds it back.
    const int32_t index = IndexOf(tool);
    double track = kMinTrack;
    if (routingTypedClick_) track = 0;
    else if (index >= 0 && table_[index].fineTrack) track = kFineTrack * ScreenPixel(window_.Zoomer());
    reinterpret_cast<Gestra::ToolMinTrackQuery*>(query)->size = {track, track, 0};
    return kOk;
  }
  case Gestra::kToolQueryScreenPixel:
    if (query->size < sizeof(Gestra::ToolScreenPixelQuery)) return kFailed;
    reinterpret_cast<Gestra::ToolScreenPixelQuery*>(query)->size = ScreenPixel(window_.Zoomer());
    return kOk;
  case Gestra::kToolQueryFigureSize:
    if (query->size < sizeof(Gestra::ToolFigureSizeQuery)) return kFailed;
    return FigureSizeQuery(tool, *reinterpret_cast<Gestra::ToolFigureSizeQuery*>(query));
  default: return kNotImplemented;
  }
}

// Of the window's tools two reshape figures by a point: the stretch's second point of the displacement,
// in phase 3, moves what lies inside the window of its first two; the scale's second point, in phase 1,
// gives the factor (its distance from the base in real coordinates, as the tool measures it). The scaled
// points are computed, not clicked: their precision is their rounding, a click's pixel only tells the
// factor. A scale of the selection also scales the world coordinates its vectors keep, whose rounding is
// coarser on a national grid than the image's: a figure within it has no size there.
int32_t IImageFormToolsImp::FigureSizeQuery(ITool* tool, Gestra::ToolFigureSizeQuery& query) {
  int32_t phase = -1;
  if (IndexOf(tool) < 0 || tool->GetPhase(&phase) != kOk) return kNotImplemented;
  const bool stretch = phase == 3 && tool->CheckName("_stretch") == kOk;
  const bool scale = phase == 1 && tool->CheckName("_scale") == kOk;
  if (!stretch && !scale) return kNotImplemented;
  Planora::ICADDrawing* drawing = window_.CADDrawing();
  ToolEventCoords known[3]{};
  for (uint32_t i = 0; i < (stretch ? 3u : 1u); ++i)
    if (tool->GetKnownPt(i, &known[i]) != kOk) return kFailed;
  if (drawing == nullptr) return kFailed;
  if (scale) {
    const ToolEventCoords& base = known[0];
    const double factor = std::hypot(query.point.real.x - base.real.x, query.point.real.y - base.real.y);
    const auto edit = Planora::TCADPointsEdit::Scale(base.logic, factor);
    query.noSize = SelectionLeavesNoSize(*drawing, edit, WorldRoundingAt(base.logic)) ? 1 : 0;
    return kOk;
  }
  const T_POINT2D shift{query.point.logic.x - known[2].logic.x, query.point.logic.y - known[2].logic.y};
  const double click = query.clicked != 0 ? Fundal::ClickPrecision(ScreenPixel(window_.Zoomer())) : 0.0;
  const auto edit = Planora::TCADPointsEdit::Stretch(known[0].logic, known[1].logic, shift);
  query.noSize = SelectionLeavesNoSize(*drawing, edit, click) ? 1 : 0;
  return kOk;
}

double IImageFormToolsImp::WorldRoundingAt(const T_POINT2D& at) const {
  const T_POINT2D world = window_.SpacePointOf(at), next = window_.SpacePointOf({at.x + 1, at.y});
  const double worldPerUnit = std::hypot(next.x - world.x, next.y - world.y);
  if (!std::isfinite(worldPerUnit) || worldPerUnit <= 0) return 0;
  return Fundal::RoundingAt(Fundal::Magnitude({world})) / worldPerUnit;
}

int32_t IImageFormToolsImp::GetToolManager(Gestra::IToolManager** out) {
  if (out == nullptr) return kInvalidArg;
  *out = manager_;
  manager_->AddRef();
  return kOk;
}

int32_t IImageFormToolsImp::GetOwnerFlag(int32_t* out) {
  if (out != nullptr) *out = 1;
  return kOk;
}

// -- Phases and feedback -----------------------------------------------------------------------------

int32_t IImageFormToolsImp::OnToolPhaseChanged(ITool* tool, ToolNotificationHdr* notification) {
  if (tool == nullptr || notification == nullptr || notification->size < sizeof(ToolNotificationHdr) ||
      notification->code != Gestra::kToolNotifyPhaseChanged)
    return kInvalidArg;
  UpdateToolCursor();
  int32_t phase = 0;
  if (const int32_t code = tool->GetPhase(&phase); code != kOk) return code;
  const int32_t index = IndexOf(tool);
  if (index < 0) return kOk;
  const TToolRow& row = table_[index];
  if (row.forgetsBox) ReleaseBox();
  if (phase >= 0 && phase < 32 && (row.readoutPhases >> phase & 1) != 0) ClearReadout();
  if (row.editPreview) {
    window_.ClearToolPreview();
    window_.PaintBox()->Invalidate();
  }
  return kOk;
}

void IImageFormToolsImp::ShowPoints(const ToolEventCoords& a, const ToolEventCoords& b) {
  ShowReadout(World(a), World(b), false);
}

bool IImageFormToolsImp::TakesFeedback(uint32_t code) const {
  return code == Gestra::kToolNotifyFeedback || code == Gestra::kToolNotifyFeedback2;
}

int32_t IImageFormToolsImp::OnToolFeedback(ITool* tool, ToolNotificationHdr* notification) {
  if (tool == nullptr || notification == nullptr || notification->size < sizeof(ToolNotificationHdr) ||
      !TakesFeedback(notification->code))
    return kInvalidArg;
  const int32_t index = IndexOf(tool);
  if (index < 0) return kNo;
  const auto* two = PayloadOf<Penvale::ToolNotifyTwoPoints>(notification);
  switch (table_[index].feedback) {
  case F::Unknown: return kNo;
  case F::Nothing: return kOk;
  case F::Pan: return PanFeedback(tool, notification);
  case F::Select:
    // A pick ends the box the press might have started.
    if (const auto* select = PayloadOf<Penvale::ToolNotifySelect>(notification); select != nullptr && select->flag != 0)
      box_.Forget();
    if (const int32_t answer = SelectFeedback(tool, notification); !pickingAtGrip_ || answer != kNo) return answer;
    return kOk; // no selection window from a click on a grip
  case F::FirstCurrent:
    if (two == nullptr) return kInvalidArg;
    ShowPoints(two->p1, two->p2);
    return kOk;
  case F::InPhase1:
    if (two == nullptr) return kInvalidArg;
    if (PhaseOf(tool) == 1) ShowPoints(two->p1, two->p2);
    return kOk;
  case F::Text: {
    const auto* text = PayloadOf<Penvale::ToolNotifyText>(notification);
    if (text == nullptr) return kInvalidArg;
    // Feedback carries the snapped pair first.
    const Penvale::ToolTextPointGroup& shown = (text->flags & Penvale::kToolFlagSnapped) != 0 ? text->first : text->second;
    ShowPoints(shown.anchor, shown.direction);
    return kOk;
  }
  case F::Align: {
    const auto* four = PayloadOf<Penvale::ToolNotifyFourPoints>(notification);
    if (four == nullptr) return kInvalidArg;
    const int32_t phase = PhaseOf(tool);
    if (phase == 1) ShowPoints(four->p1, four->p2);
    if (phase == 3) ShowPoints(four->p3, four->p4);
    return kOk;
  }
  }
  return kNo;
}

int32_t IImageFormToolsImp::PanFeedback(ITool* tool, ToolNotificationHdr* notification) {
  auto* pan = dynamic_cast<Penvale::ICADToolHandPan*>(tool);
  if (pan == nullptr) return kNo;
  TScrollPaintBox* box = window_.PaintBox();
  QScrollBar* bars[2] = {box->horizontalScrollBar(), box->verticalScrollBar()};
  const int32_t phase = PhaseOf(tool);
  if (phase == 0) {
    for (uint32_t i = 0; i < 2; ++i) pan->SetAppData(i, static_cast<uint32_t>(bars[i]->value()));
    return kOk;
  }
  if (phase != 1) return kOk;
  const auto* two = PayloadOf<Penvale::ToolNotifyTwoPoints>(notification);
  if (two == nullptr) return kInvalidArg;
  if (window_.DisplayList() != nullptr) box->Invalidate();
  // From the scroll position at the press: the image follows the pointer.
  const int32_t moved[2] = {two->p1.device.x - two->p2.device.x, two->p1.device.y - two->p2.device.y};
  for (uint32_t i = 0; i < 2; ++i) {
    uint32_t stored = 0;
    pan->GetAppData(i, &stored);
    bars[i]->setValue(static_cast<int32_t>(stored) + moved[i]);
    pan->SetAppData(i, static_cast<uint32_t>(bars[i]->value()));
  }
  box->UpdateNow();
  window_.InvalidateCmdStates(false);
  return kOk;
}

} // namespace Vantor
