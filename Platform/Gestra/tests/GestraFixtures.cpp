/*
 * Drives the probe tool and wires the bench. The probe shows and hides its request with one and
 * the same post, so shown_ has to match the owner's screen whenever Draw runs. The bench links
 * owner, manager and registry when built and unlinks them when destroyed.
 */
#include "GestraFixtures.h"

namespace Gestra::testing {

using Fundal::kOk;

int32_t TProbeTool::Activate() {
  const int32_t code = IToolImp::Activate();
  if (code != kOk) return code;
  // The second 1 forces a report even if the tool is already in phase 1.
  ChangePhase(1, 1);
  Draw(kToolDrawReasonInput);
  return activateAnswer;
}

int32_t TProbeTool::Deactivate() {
  const int32_t code = IToolImp::Deactivate();
  if (shown_) Draw(kToolDrawReasonInput);
  ChangePhase(0, 0);
  return code;
}

int32_t TProbeTool::DoDocDisplay(ToolEventDocDisplay& event) {
  Handled("display", event.hdr);
  const bool show = event.code == kToolDocAfterErase || event.code == kToolDocAfterPaint;
  // Without the comparison, code 3 after code 1 would toggle the request off again.
  if (Phase() == 1 && show != shown_) Draw(event.code);
  return answer;
}

int32_t TProbeTool::Handled(const char* what, const ToolEventHdr&) {
  handled_.push_back(what);
  if (journal_ != nullptr) journal_->push_back(std::string("tool ") + what);
  return answer;
}

// Showing and hiding post the identical request; the owner's exclusive-or toggles it.
int32_t TProbeTool::Draw(uint32_t reason) {
  shown_ = !shown_;
  ProbeRequest request{{sizeof(ProbeRequest), reason, 1}, kToolDrawFlagDraw};
  return PostDrawRequest(&request.hdr);
}

TBench::TBench() : registry(new IToolRegistryImp()), manager(new IToolManagerImp()) {
  owner.SetManager(manager.get());
  owner.journal = &journal;
  manager->SetOwner(&owner);
  manager->SetToolRegistry(registry.get());
}

TBench::~TBench() {
  // Goes first, while the owner is still attached: it deactivates the tools, and their hiding
  // posts need an owner.
  manager->SetToolRegistry(nullptr);
  manager->SetOwner(nullptr);
}

TProbeTool* TBench::Add(const char* name, int* destroyed) {
  auto* tool = new TProbeTool(&journal, destroyed);
  tools.emplace_back(tool);
  tool->SetName(name);
  registry->AddTool(tool, -1);
  return tool;
}

GestraTesting::TRecordingFriend* TBench::Friend(const char* name) {
  auto* friendTool = new GestraTesting::TRecordingFriend(name);
  friends.emplace_back(friendTool);
  friendTool->journal = &journal;
  return friendTool;
}

}  // namespace Gestra::testing
