// A command handler driven by a script, for tests of the processor and of code that runs commands.
// It logs its protocol calls as "<name1>:<call>" into the script's log: "Start", "Step",
// "Terminate", "Input(<line>)", "Freed". The typed line "end" makes it terminate itself.
//
// Register it with its script as the registration's user pointer:
//   ctx->RegisterCmd("_line;l;;;LINE;", TScriptedCmdHandler::CreateHandler, &script, 0, &id);
// and, for the kept-alive variant, CreateAndKeepAlive afterwards; StartItself then plays the handler's
// tool being activated by the user.
#pragma once

#include <functional>

#include "Ordonna/ICmdHandlerImp.h"
#include "Ordonna/ICmdProcessor.h"
#include "Ordonna/testing/TCallLog.h"

namespace OrdonnaTesting {

struct TCmdHandlerScript {
  TCallLog* log = nullptr;
  uint32_t startState = Ordonna::kCmdRunning; // what InternalStart answers
  bool allowTransparent = false;             // OkToRunOtherTransparently answers kOk for any command
  bool factoryFails = false;                 // CreateHandler answers null
  int* liveHandlers = nullptr;               // counts the handlers alive
  int32_t inputAnswer = 0;                   // what a typed line other than "end" answers
  std::function<void()> onStart;             // runs inside InternalStart (a command opening a window)
};

class TScriptedCmdHandler : public Ordonna::ICmdHandlerImp {
public:
  static Ordonna::ICmdHandler* CreateHandler(const Ordonna::TCmdCtxRegEntry* entry,
                                             Ordonna::ICmdProcessor* processor);

  TScriptedCmdHandler(const Ordonna::TCmdCtxRegEntry* entry, Ordonna::ICmdProcessor* processor,
                      const TCmdHandlerScript& script);
  ~TScriptedCmdHandler() override;

  // Starts as a kept-alive handler does when its tool is activated: Start, whose InternalStart tells
  // the processor KeepAliveCmdHandlerStarted and answers kCmdRunning.
  void StartItself();

  int32_t InternalStart() override;
  int32_t DoStep() override;
  void InternalTerminate() override;
  int32_t InternalHandleUserInput(const char* line) override;
  int32_t OkToRunOtherTransparently(Ordonna::ICmdContext* ctx, const Ordonna::TCmdCtxRegEntry* entry) override;

private:
  void Log(const std::string& call);

  TCmdHandlerScript script_;
  bool startingItself_ = false;
};

} // namespace OrdonnaTesting
