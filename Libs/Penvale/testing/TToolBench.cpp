#include "Penvale/testing/TToolBench.h"

#include "Fundal/ResultCodes.h"

namespace PenvaleTesting {

using namespace Gestra;

ToolEventCoords Point(int32_t x, int32_t y) {
  ToolEventCoords point{};
  point.device = {x, y};
  point.logic = {double(x), double(y)};
  point.real = {double(x), double(y), 0.0};
  return point;
}

ToolEventMouseClick MakeClickRecord(uint32_t type, int32_t x, int32_t y, uint32_t button) {
  ToolEventMouseClick event{};
  event.hdr = {sizeof event, type};
  event.pt = Point(x, y);
  event.button = button;
  return event;
}

ToolEventMouseMove MakeMoveRecord(int32_t x, int32_t y, uint32_t buttons) {
  ToolEventMouseMove event{};
  event.hdr = {sizeof event, kToolEventMouseMove};
  event.pt = Point(x, y);
  event.buttons = buttons;
  return event;
}

ToolEventKeyDown MakeKeyRecord(uint32_t key) {
  ToolEventKeyDown event{};
  event.hdr = {sizeof event, kToolEventKeyDown};
  event.key = key;
  return event;
}

ToolEventDocDisplay MakeDisplayRecord(uint32_t code) {
  return ToolEventDocDisplay{{sizeof(ToolEventDocDisplay), kToolEventDocDisplay}, code};
}

ToolEventDoAction MakeActionRecord(uint32_t action, uint32_t closed) {
  ToolEventDoAction event{};
  event.hdr = {sizeof event, kToolEventDoAction};
  event.action = action;
  event.closed = closed;
  return event;
}

TToolBench::TToolBench(ITool* toolToHold, const char* name)
    : tool(toolToHold), registry(new IToolRegistryImp()), manager(new IToolManagerImp()) {
  owner.SetManager(manager.get());
  manager->SetOwner(&owner);
  manager->SetToolRegistry(registry.get());
  tool->SetName(name);
  registry->AddTool(tool.get(), -1);
}

TToolBench::~TToolBench() {
  manager->SetToolRegistry(nullptr);
  manager->SetOwner(nullptr);
}

int32_t TToolBench::Send(const TEvent& event) {
  switch (event.kind) {
    case TEventKind::kPress:
    case TEventKind::kRelease:
    case TEventKind::kClick:
    case TEventKind::kDoubleClick: {
      const uint32_t type = event.kind == TEventKind::kPress     ? kToolEventMouseDown
                            : event.kind == TEventKind::kRelease ? kToolEventMouseUp
                                                                 : kToolEventMouseClick;
      auto record = MakeClickRecord(type, event.x, event.y, event.arg);
      record.dblClick = event.kind == TEventKind::kDoubleClick ? 1 : 0;
      return manager->HandleEvent(&record.hdr);
    }
    case TEventKind::kMove:
    case TEventKind::kDrag: {
      auto record = MakeMoveRecord(event.x, event.y, event.arg);
      return manager->HandleEvent(&record.hdr);
    }
    case TEventKind::kKey: {
      auto record = MakeKeyRecord(event.arg);
      return manager->HandleEvent(&record.hdr);
    }
    case TEventKind::kDisplay: {
      auto record = MakeDisplayRecord(event.arg);
      return manager->HandleEvent(&record.hdr);
    }
    case TEventKind::kAction: {
      auto record = MakeActionRecord(kToolActionFinish, event.arg);
      return manager->HandleEvent(&record.hdr);
    }
    case TEventKind::kActivate: return manager->ActivateTool(tool.get(), 0);
    case TEventKind::kDeactivate: return manager->DeactivateTool();
  }
  return Fundal::kInvalidArg;
}

std::string TToolBench::Step(const TEvent& event) {
  owner.ClearCalls();
  Send(event);
  return owner.Log();
}

int32_t TToolBench::Phase() const {
  int32_t phase = -1;
  tool->GetPhase(&phase);
  return phase;
}

}  // namespace PenvaleTesting
