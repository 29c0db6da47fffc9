/*
 * Plays a command handler whose answers come from a script found through the registration's user
 * pointer. The handler keeps its own copy of the script, so later changes to the original don't
 * reach it, while the log and the live counter are pointers shared with the test. startingItself_
 * is set only while StartItself runs, and tells InternalStart to report to the processor instead
 * of giving the scripted answer.
 */
#include "Ordonna/testing/TScriptedCmdHandler.h"

#include "Fundal/ResultCodes.h"
#include "Toolra/TMakeAllocSafe.h"

namespace OrdonnaTesting {

Ordonna::ICmdHandler* TScriptedCmdHandler::CreateHandler(const Ordonna::TCmdCtxRegEntry* entry,
                                                         Ordonna::ICmdProcessor* processor) {
  // Used when the registration has no script, so a null user pointer gives a handler with the
  // default answers and no log.
  static const TCmdHandlerScript kNoScript;
  const auto* script = entry != nullptr && entry->userPointer != nullptr
                           ? static_cast<const TCmdHandlerScript*>(entry->userPointer)
                           : &kNoScript;
  if (script->factoryFails) return nullptr;
  Toolra::TMakeAllocSafe guard;
  return Toolra::NewNoThrow<TScriptedCmdHandler>(entry, processor, *script);
}

TScriptedCmdHandler::TScriptedCmdHandler(const Ordonna::TCmdCtxRegEntry* entry, Ordonna::ICmdProcessor* processor,
                                         const TCmdHandlerScript& script)
    : ICmdHandlerImp(entry, processor), script_(script) {
  if (script_.liveHandlers != nullptr) ++*script_.liveHandlers;
}

TScriptedCmdHandler::~TScriptedCmdHandler() {
  // Called here because, once the base destructor runs, a virtual call no longer reaches this
  // class's InternalTerminate.
  Terminate();
  Log("Freed");
  if (script_.liveHandlers != nullptr) --*script_.liveHandlers;
}

void TScriptedCmdHandler::Log(const std::string& call) {
  if (script_.log != nullptr) script_.log->push_back(std::string(Ordonna::FieldText(cmdEntry_.name1)) + ":" + call);
}

void TScriptedCmdHandler::StartItself() {
  startingItself_ = true;
  uint32_t state = 0;
  Start(&state);
  startingItself_ = false;
}

int32_t TScriptedCmdHandler::InternalStart() {
  Log("Start");
  if (script_.onStart) script_.onStart();
  if (!startingItself_) return static_cast<int32_t>(script_.startState);
  // Only a self-made start is reported; in this case startState is ignored.
  cmdProcessor_->KeepAliveCmdHandlerStarted(this);
  return Ordonna::kCmdRunning;
}

int32_t TScriptedCmdHandler::DoStep() {
  Log("Step");
  return Fundal::kOk;
}

void TScriptedCmdHandler::InternalTerminate() { Log("Terminate"); }

int32_t TScriptedCmdHandler::InternalHandleUserInput(const char* line) {
  Log("Input(" + std::string(line) + ")");
  if (std::string_view(line) == "end") return Terminate(); // may free this handler: nothing after
  return script_.inputAnswer;
}

int32_t TScriptedCmdHandler::OkToRunOtherTransparently(Ordonna::ICmdContext* ctx,
                                                       const Ordonna::TCmdCtxRegEntry* entry) {
  // Without the script's permission the base class decides.
  return script_.allowTransparent ? Fundal::kOk : ICmdHandlerImp::OkToRunOtherTransparently(ctx, entry);
}

} // namespace OrdonnaTesting
