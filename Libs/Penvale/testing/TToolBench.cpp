/*
 * Wires one tool to a real registry, manager and recording owner, and turns scripted events into
 * calls on that manager. Send builds a record for each input event and passes its header to
 * HandleEvent, while activation and deactivation are direct calls on the manager. Step wraps Send
 * between clearing and rendering the owner's calls, so its text covers that single event.
 */
#include "Penvale/testing/TToolBench.h"

#include "Fundal/ResultCodes.h"

namespace PenvaleTesting {

using namespace Gestra;
using namespace GestraTesting;

TToolBench::TToolBench(ITool* toolToHold, const char* name)
    : tool(toolToHold), registry(new IToolRegistryImp()), manager(new IToolManagerImp()) {
  owner.SetManager(manager.get());
  manager->SetOwner(&owner);
  manager->SetToolRegistry(registry.get());
  tool->SetName(name);
  registry->AddTool(tool.get(), -1);
}

TToolBench::~TToolBench() {
  // Both links are cut while everything still exists. The members then go in reverse order of
  // declaration, manager first and owner last.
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
      auto record = MakeClick(type, event.x, event.y, event.arg);
      // A click and a double click share one event type, so this field alone tells them apart.
      record.dblClick = event.kind == TEventKind::kDoubleClick ? 1 : 0;
      return manager->HandleEvent(&record.hdr);
    }
    case TEventKind::kMove:
    case TEventKind::kDrag: {
      auto record = MakeMove(event.x, event.y, event.arg);
      return manager->HandleEvent(&record.hdr);
    }
    case TEventKind::kKey: {
      auto record = MakeKey(event.arg);
      return manager->HandleEvent(&record.hdr);
    }
    case TEventKind::kDisplay: {
      auto record = MakeDocDisplay(event.arg);
      return manager->HandleEvent(&record.hdr);
    }
    case TEventKind::kAction: {
      auto record = MakeAction(kToolActionFinish, event.arg);
      return manager->HandleEvent(&record.hdr);
    }
    case TEventKind::kActivate: return manager->ActivateTool(tool.get(), 0);
    case TEventKind::kDeactivate: return manager->DeactivateTool();
  }
  // Reached only by a kind outside the enumeration.
  return Fundal::kInvalidArg;
}

std::string TToolBench::Step(const TEvent& event) {
  owner.ClearCalls();
  // The result code is dropped here; a test that needs it calls Send directly.
  Send(event);
  return owner.Log();
}

int32_t TToolBench::Phase() const {
  int32_t phase = -1;
  tool->GetPhase(&phase);
  return phase;
}

}  // namespace PenvaleTesting
