// A command handler carries out one command: the processor starts it, hands it the lines typed while
// it runs and learns from it when it ends. Start, Abort and Terminate call back into the processor,
// which may free a handler made by a factory before the call returns.
#pragma once

#include <cstdint>

#include "Fundal/IStdInterface.h"
#include "Ordonna/TCmdCtxRegEntry.h"

namespace Ordonna {

class ICmdHandler : public virtual Fundal::IStdInterface {
public:
  // A copy of the registration the handler was made for. kOk.
  virtual int32_t GetCmdEntry(TCmdCtxRegEntry* out) = 0;
  // Starts a run and gives its start state (TCmdStartState). kOk.
  virtual int32_t Start(uint32_t* startState) = 0;
  // Shows the current step's prompt again. kFailed when not running.
  virtual int32_t Resume() = 0;
  // Ends a running handler (Terminate's answer); kOk when not running.
  virtual int32_t Abort() = 0;
  // Ends a running handler and answers the processor's CmdHandlerTerminated; kOk when not running.
  virtual int32_t Terminate() = 0;
  // A line typed while the handler runs.
  virtual int32_t HandleUserInput(const char* line) = 0;
  // kOk when not running, kNo while running.
  virtual int32_t IsTerminated() = 0;
  // kOk when the command of `ctx` may run over this one, kNo when not.
  virtual int32_t OkToRunOtherTransparently(ICmdContext* ctx, const TCmdCtxRegEntry* entry) = 0;
};

} // namespace Ordonna
