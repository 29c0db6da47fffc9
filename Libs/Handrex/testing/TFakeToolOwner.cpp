#include "Handrex/testing/TFakeToolOwner.h"

#include "Contara/ITaggedValSet.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Ordonna/testing/TRecordingCmdIOTarget.h"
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

#include <algorithm>
#include <cstring>
#include <string_view>

namespace HandrexTesting {

using namespace Penvale;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::TRefPtr;
using Gestra::ITool;

namespace {

ITool* Zoom(uint32_t mode) {
  auto* tool = new ICADToolZoomImp();
  tool->SetMode(mode);
  return tool;
}

ITool* NonCyclicPoint() {
  auto* tool = new ICADToolPointImp();
  tool->SetIsCyclic(0);
  return tool;
}

ITool* Polygon() {
  auto* tool = new ICADToolPolylineImp();
  tool->SetMinPtCount(3);
  return tool;
}

ITool* Text() {
  auto* tool = new ICADToolTextImp();
  tool->SetText("Text");
  return tool;
}

template <class T>
ITool* Make() {
  return new T();
}

struct TToolRow {
  const char* name;
  ITool* (*make)();
};

const TToolRow kRectifiedTools[] = {
    {"*dummy*", Make<ICADToolPointImp>},
    {"_zoomin", [] { return Zoom(0); }},
    {"_zoomout", [] { return Zoom(0); }},
    {"_zoomwindow", [] { return Zoom(1); }},
    {"_pan", Make<ICADToolHandPanImp>},
    {"_select", Make<ICADToolSelectImp>},
    {"_add_k_measure", Make<ICADToolLineImp>},
    {"_query_measure", Make<ICADToolLineImp>},
    {"_gcpoint", Make<ICADToolPointImp>},
    {"_v_xline", Make<ICADToolXLineImp>},
    {"_v_point", Make<ICADToolPointImp>},
    {"_v_line", Make<ICADToolLineImp>},
    {"_v_pgon", Polygon},
    {"_v_rect", Make<ICADToolRectangleImp>},
    {"_v_square", Make<ICADToolSquareImp>},
    {"_v_circle2p", Make<ICADToolCircle2PImp>},
    {"_v_circle3p", Make<ICADToolCircle3PImp>},
    {"_v_arc3p", Make<ICADToolArc3PImp>},
    {"_v_pline", Make<ICADToolPolylineImp>},
    {"_v_spline", Make<ICADToolSplineImp>},
    {"_v_text", Text},
    {"_v_freehand", Make<ICADToolFreeHandImp>},
    {"_dragmove", Make<ICADToolDrag2PImp>},
    {"_dragcopy", Make<ICADToolDrag2PImp>},
    {"_mirror", Make<ICADToolMirrorImp>},
    {"_rotate", Make<ICADToolRotateImp>},
    {"_scale", Make<ICADToolScaleImp>},
    {"_stretch", Make<ICADToolStretchImp>},
    {"_align", Make<ICADToolAlignImp>},
    {"_offset", Make<ICADToolOffsetImp>},
    {"_setz", NonCyclicPoint},
    {"_setzdef", NonCyclicPoint},
    {"_setelev", NonCyclicPoint},
    {"_setelevdef", NonCyclicPoint},
    {"_selectcroprect", Make<ICADToolRectangleImp>},
    {"_handlemover", Make<ICADToolHandleDragImp>},
};

const TToolRow kSourceTools[] = {
    {"_zoomin", [] { return Zoom(0); }},
    {"_zoomout", [] { return Zoom(0); }},
    {"_zoomwindow", [] { return Zoom(1); }},
    {"_pan", Make<ICADToolHandPanImp>},
    {"_select", Make<ICADToolSelectImp>},
    {"_opticalaxis", Make<ICADToolPointImp>},
    {"_cadenteh", Make<ICADToolLineImp>},
    {"_cadentev", Make<ICADToolLineImp>},
    {"_gcpoint", Make<ICADToolPointImp>},
    {"_v_xline", Make<ICADToolXLineImp>},
    {"_dragmove", Make<ICADToolDrag2PImp>},
    {"_dragcopy", Make<ICADToolDrag2PImp>},
    {"_selectcroprect", Make<ICADToolRectangleImp>},
    {"_handlemover", Make<ICADToolHandleDragImp>},
};

bool IsZoomOrPan(std::string_view name) {
  return name == "_zoomin" || name == "_zoomout" || name == "_zoomwindow" || name == "_pan";
}

}  // namespace

std::string ToolName(ITool* tool) {
  const char* name = nullptr;
  if (tool == nullptr || tool->GetName(&name) != kOk || name == nullptr) return "";
  return name;
}

TFakeToolOwner::TFakeToolOwner(TWindowKind kind, OrdonnaTesting::TCallLog* log,
                               Contara::ITaggedValSet* settings)
    : registry(new Gestra::IToolRegistryImp()),
      manager(new Gestra::IToolManagerImp()),
      kind_(kind),
      log_(log),
      settings_(settings),
      toolWatch_(new GestraTesting::TRecordingFriend("watch")) {
  SetManager(manager.get());
  manager->SetOwner(this);
  toolWatch_->onCall = [this](GestraTesting::TFriendCall& call) {
    if (!call.isEvent || call.pass != 1) return;
    if (call.code == Gestra::kToolEventKeyDown) {
      Gestra::ToolEventKeyDown key{};
      std::memcpy(&key, call.bytes.data(), std::min(sizeof key, call.bytes.size()));
      Log("ToolKey(" + ToolName(call.tool) + "|" + std::to_string(key.key) + ")");
    } else if (call.code == Gestra::kToolEventDoAction) {
      Gestra::ToolEventDoAction action{};
      std::memcpy(&action, call.bytes.data(), std::min(sizeof action, call.bytes.size()));
      Log("ToolFinish(" + ToolName(call.tool) + "|" + std::to_string(action.closed) + ")");
    }
  };
}

TFakeToolOwner::~TFakeToolOwner() {
  DoneTools();
  manager->SetOwner(nullptr);
}

void TFakeToolOwner::Log(std::string entry) {
  if (log_ != nullptr) log_->push_back(std::move(entry));
}

int32_t TFakeToolOwner::InitTools() {
  const std::span<const TToolRow> rows =
      kind_ == TWindowKind::kRectifiedImage ? std::span<const TToolRow>(kRectifiedTools) : kSourceTools;
  for (const TToolRow& row : rows) {
    ITool* tool = row.make();
    tool->SetName(row.name);
    registry->AddTool(tool, -1);
    tools_.push_back(tool);
  }
  manager->SetToolRegistry(registry.get());
  for (ITool* tool : tools_) manager->AddFriendTool(tool, toolWatch_.get(), 0);
  return kOk;
}

int32_t TFakeToolOwner::DoneTools() {
  manager->SetToolRegistry(nullptr);
  for (ITool* tool : tools_) {
    registry->RemoveTool(tool);
    Fundal::StdClassFree(tool);  // a handler holding the tool keeps it until it goes
  }
  tools_.clear();
  return kOk;
}

ITool* TFakeToolOwner::Tool(const char* name) {
  ITool* tool = nullptr;
  registry->FindTool(name, &tool);
  const auto hold = TRefPtr<ITool>::Adopt(tool);
  return tool;
}

std::string TFakeToolOwner::ActiveToolName() {
  ITool* tool = nullptr;
  manager->GetActiveTool(&tool);
  const auto hold = TRefPtr<ITool>::Adopt(tool);
  return ToolName(tool);
}

int32_t TFakeToolOwner::SelectToolByName(const char* name) {
  Log("Select(" + std::string(name != nullptr ? name : "") + ")");
  if (name == nullptr) return manager->DeactivateTool();
  ITool* found = nullptr;
  if (const int32_t rc = registry->FindTool(name, &found); rc != kOk) return rc;
  const auto tool = TRefPtr<ITool>::Adopt(found);
  if (!IsZoomOrPan(name)) return manager->ActivateTool(tool.get(), 0);
  int32_t rc = kOk;
  if (manager->HasSuspendedTool() == kOk) rc = manager->DeactivateTool();
  if (rc != kOk) return rc;
  // Choosing the active zoom or pan tool again switches it off.
  return manager->IsActiveTool(tool.get()) == kNo ? manager->ActivateTool(tool.get(), 1)
                                                  : manager->DeactivateTool();
}

int32_t TFakeToolOwner::RouteEvent(Gestra::ToolEventHdr* event) {
  if (event == nullptr || event->size < sizeof(Gestra::ToolEventHdr)) return kInvalidArg;
  const auto* bytes = reinterpret_cast<const uint8_t*>(event);
  routed_.emplace_back(bytes, bytes + event->size);
  return manager->HandleEvent(event);
}

int32_t TFakeToolOwner::HandleToolNotification(Gestra::IToolManager* mgr, ITool* tool,
                                               Gestra::ToolNotificationHdr* notification) {
  const int32_t answer = TToolRecorder::HandleToolNotification(mgr, tool, notification);
  if (mgr == nullptr || tool == nullptr || notification == nullptr) return kInvalidArg;
  switch (notification->code) {
    case Gestra::kToolNotifyPhaseChanged:
    case Gestra::kToolNotifyFeedback:
    case Gestra::kToolNotifyFeedback2:
      return answer;
    case Gestra::kToolNotifyActionDone:
      return ActionDone(tool, answer);
    case Gestra::kToolNotifyEndOfCycle:
      return EndOfCycle();
    default:
      return kNo;
  }
}

int32_t TFakeToolOwner::ActionDone(ITool* tool, int32_t answer) {
  const std::string name = ToolName(tool);
  Log("Done(" + name + "|" + PenvaleTesting::RenderCall(Calls().back()) + ")");
  if (answer != kOk) return answer;
  if (name != "_setz" && name != "_setelev" && name != "_setzdef" && name != "_setelevdef") return kOk;
  Penvale::ToolNotifyOnePoint point{};
  std::memcpy(&point, Calls().back().bytes.data(), std::min(sizeof point, Calls().back().bytes.size()));
  const double z = point.p1.real.z;
  const std::string value = OrdonnaTesting::RealText(z);
  if (name == "_setzdef" || name == "_setelevdef") {
    const uint32_t tag = name == "_setzdef" ? 1 : 2;
    if (settings_ != nullptr) settings_->RepFloatValue(tag, z);
    Log("Tag(" + std::to_string(tag) + "=" + value + ")");
    return kOk;
  }
  Log((name == "_setz" ? "SetZ(" : "SetElev(") + value + ")");
  SelectToolByName(Gestra::kSelectToolName);
  return kOk;
}

int32_t TFakeToolOwner::EndOfCycle() {
  SelectToolByName(nullptr);
  if (manager->ResumeSuspendedTool() == kNo) return SelectToolByName(Gestra::kSelectToolName);
  return kInvalidArg;
}

int32_t TFakeToolOwner::HandleToolQuery(Gestra::IToolManager* mgr, ITool* tool, Gestra::ToolQueryHdr* query) {
  const std::string name = ToolName(tool);
  const bool fine = name == "_dragmove" || name == "_dragcopy" ||
                    (name == "_stretch" && kind_ == TWindowKind::kRectifiedImage);
  minTrack = routingTypedClick ? Fundal::T_POINT3D{0.0, 0.0, 0.0}
             : fine              ? Fundal::T_POINT3D{0.0001, 0.0001, 0.0}
                                 : Fundal::T_POINT3D{4.0, 4.0, 0.0};
  const int32_t answer = TToolRecorder::HandleToolQuery(mgr, tool, query);
  if (answer == kOk && query != nullptr && query->kind == Gestra::kToolQueryScreenPixel &&
      query->size >= sizeof(Gestra::ToolScreenPixelQuery))
    reinterpret_cast<Gestra::ToolScreenPixelQuery*>(query)->size = screenPixel;
  return answer;
}

}  // namespace HandrexTesting
