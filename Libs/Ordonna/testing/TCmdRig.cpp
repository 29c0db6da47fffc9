/*
 * Wires a processor, a root context and a recording target together and takes them apart again in
 * a fixed order. Windows go first because closing one needs the root, then the root's commands
 * while the processor still exists, then the root's link to the processor, and the three objects
 * last. Register and KeptAlive work on whichever context they are given.
 */
#include "Ordonna/testing/TCmdRig.h"

#include <algorithm>

namespace OrdonnaTesting {

TCmdRig::TCmdRig(std::string listFolder, TCallLog* log, Ordonna::ICmdProcessorImp* derived)
    : target(new TRecordingCmdIOTarget(log)), root(new TFakeRootCmdContext(std::move(listFolder))),
      processor(derived != nullptr ? derived : new Ordonna::ICmdProcessorImp()), log_(log) {
  processor->SetIOTarget(target);
  processor->SetRootCtx(root);
  root->SetCmdProcessor(processor);
}

TCmdRig::~TCmdRig() {
  while (!windows_.empty()) CloseWindow(windows_.back());
  root->UnregisterAllCmds();
  root->SetCmdProcessor(nullptr);
  Fundal::StdClassFree(processor);
  Fundal::StdClassFree(root);
  Fundal::StdClassFree(target);
}

TRecordingCmdContext* TCmdRig::AddWindow() {
  auto* window = new TRecordingCmdContext(log_);
  window->SetSuperCtx(root);
  windows_.push_back(window);
  return window;
}

void TCmdRig::CloseWindow(TRecordingCmdContext* window) {
  // Leaving the list is what lets the destructor's loop over windows_.back() come to an end.
  std::erase(windows_, window);
  window->UnregisterAllCmds();
  root->RemoveChildCtx(window);
  Fundal::StdClassFree(window);
}

uint16_t TCmdRig::Register(Ordonna::ICmdContext* ctx, const char* definition, TCmdHandlerScript* script,
                           bool keepAlive) {
  uint16_t id = 0;
  if (ctx->RegisterCmd(definition, TScriptedCmdHandler::CreateHandler, script, 0, &id) != 0) return 0;
  if (keepAlive) ctx->CreateAndKeepAlive(processor, id);
  return id;
}

TScriptedCmdHandler* TCmdRig::KeptAlive(Ordonna::ICmdContext* ctx, uint16_t id) {
  struct TSearch {
    uint16_t id;
    Ordonna::ICmdHandler* found;
  } search{id, nullptr};
  // The callback's 1 stops the walk at the matching id. With no match, found stays null and the
  // cast below gives null too.
  ctx->EnumCmds(
      [](const Ordonna::TCmdCtxRegEntry* entry, void* user) {
        auto* s = static_cast<TSearch*>(user);
        if (entry->cmdID != s->id) return 0;
        s->found = entry->keptAliveHandler;
        return 1;
      },
      &search);
  return dynamic_cast<TScriptedCmdHandler*>(search.found);
}

} // namespace OrdonnaTesting
