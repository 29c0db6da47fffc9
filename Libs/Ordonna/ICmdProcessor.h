// The command processor: runs typed lines and chosen commands. A line goes to the running handler,
// or is looked up as a command name in the context tree, whose handler is made (or the kept-alive one
// reused) and started. A command typed with a leading apostrophe may run over the running one
// (transparently): the running handler is suspended on its context's stack and resumed when the new
// one ends. Switching windows suspends the left window's handler and brings back the entered one's.
//
// Handlers call back into the processor while it is inside RunCmd or DoCancel (they start, end and
// are cancelled): every operation copes with being re-entered. References: the processor holds one on
// its root context and one on its input/output target.
#pragma once

#include <cstdint>

#include "Fundal/IStdInterface.h"
#include "Ordonna/TCmdCtxRegEntry.h"

namespace Ordonna {

class ICmdIOTarget;

// Fills `buffer` (`size` bytes) with the text of message `id`; nonzero when it did.
using TCmdGetMsgProc = int32_t (*)(uint32_t id, char* buffer, uint32_t size);

// Start states a handler's Start answers.
enum TCmdStartState : uint32_t {
  kCmdFinished = 0,     // done at once
  kCmdRunning = 1,      // waits for input or tool events
  kCmdFailed = 2,       // also any state above kCmdRefused
  kCmdFinishedToo = 3,  // done at once, as kCmdFinished
  kCmdRefused = 4,
};

class ICmdProcessor : public virtual Fundal::IStdInterface {
public:
  // -- Messages, target, root ---------------------------------------------------------
  // Fills whichever is given. kInvalidArg when both are null.
  virtual int32_t GetGetMsgProc(TCmdGetMsgProc* proc, void** user) = 0;
  // Stores both; the user pointer is only handed back by GetGetMsgProc. kOk.
  virtual int32_t SetGetMsgProc(TCmdGetMsgProc proc, void* user) = 0;
  // Clears the buffer and asks the message procedure: kOk when it filled it, kNo when not, kFailed
  // without a procedure. The buffer ends terminated. kInvalidArg for a null buffer or size 0.
  virtual int32_t GetMsg(uint32_t id, char* buffer, uint32_t size) = 0;
  // The getters add a reference (out null when there is none); the setters hold one on the new
  // object and drop the old one.
  virtual int32_t GetIOTarget(ICmdIOTarget** out) = 0;
  virtual int32_t SetIOTarget(ICmdIOTarget* target) = 0;
  virtual int32_t GetRootCtx(ICmdContext** out) = 0;
  virtual int32_t SetRootCtx(ICmdContext* root) = 0;
  // The context of the running handler, or the one last activated.
  virtual int32_t GetActiveCmdCtx(ICmdContext** out) = 0;

  // -- Window switches (told by the root, for its direct children) --------------------------
  // A running handler is suspended; the context becomes the active one and its most recently
  // suspended handler, if any, the running one (without a prompt). kOk.
  virtual int32_t CmdCtxActivated(ICmdContext* ctx) = 0;
  // When the active context is `ctx` or lies below it, a running handler is suspended on its own
  // context's stack and the processor is left without active context and handler; otherwise
  // nothing changes. kOk.
  virtual int32_t CmdCtxDeactivated(ICmdContext* ctx) = 0;

  // -- Running commands ------------------------------------------------------------------
  // Runs a typed command name (a leading apostrophe asks for a transparent run while a handler
  // runs). An unknown name prints standard message 1 and shows the idle prompt. kOk whatever ran;
  // kFailed without a root.
  virtual int32_t RunCmd(const char* text) = 0;
  // Cancels whatever runs, then starts the registration's handler in `ctx` and ends it unless it
  // answers kCmdRunning (standard message 2 for a failed start, 7 for a refused one). kOutOfMemory,
  // after standard message 2, when the factory makes no handler. kFailed without a root.
  virtual int32_t RunCmd(ICmdContext* ctx, const TCmdCtxRegEntry* entry) = 0;
  // A line typed in the command-line editor: to the running handler as typed; otherwise a non-empty
  // line is remembered (767 bytes kept) and run as a command name; an empty line echoes and reruns
  // the remembered one, or shows the idle prompt and answers kNo when there is none.
  virtual int32_t HandleUserInput(const char* line) = 0;
  // Runs an application (menu) command code. Base: kNotImplemented.
  virtual int32_t ExecAppCmd(uint32_t code, void* data) = 0;
  // Passes the code down the active branch of contexts; kNo without a root.
  virtual int32_t DispatchAppCmd(uint32_t code, void* data) = 0;
  // kOk when the running handler runs over a suspended one, else kNo.
  virtual int32_t CmdHandlerRunningTrasparently() = 0;
  // Aborts the running handler, and every handler that becomes the running one through it, then
  // prints standard message 0 and the idle prompt: the processor is idle afterwards. With nothing
  // running only the idle prompt, and only when `showIdle` is nonzero. A failing Abort's code is
  // answered as it came.
  virtual int32_t DoCancel(int32_t showIdle) = 0;
  // A kept-alive handler started itself (from its tool): it leaves its stack if it waited there,
  // a running handler is suspended and it becomes the running one; its shown name (ShownName: the
  // name in the language in use) is printed, with standard message 5 over a suspended handler. kOk.
  virtual int32_t KeepAliveCmdHandlerStarted(ICmdHandler* handler) = 0;
  // A handler ended. The running one is freed (unless kept alive) and the handler it ran over, if
  // any, resumed and re-prompted, else the idle prompt shown; then its context is told. A suspended
  // one leaves its stack and is freed (unless kept alive); the running handler stays as it is. kOk.
  virtual int32_t CmdHandlerTerminated(ICmdHandler* handler) = 0;
};

} // namespace Ordonna
