// The command processor. The program derives its own from it to run application command codes
// (ExecAppCmd), creates it at start-up and links it with the root context both ways.
//
// Invariant: while a handler runs, the active context is that handler's own context, so every
// suspended handler waits on its own context's stack. A handler started over one suspended in
// another context (a transparent run of a child context's command, a kept-alive handler starting
// itself) remembers that context: when it ends, the handler it ran over is resumed from there.
//
// Destruction ends every handler still running or suspended anywhere in the root's tree, so none is
// left to report to a processor that is gone.
#pragma once

#include <vector>

#include "Fundal/IStdInterfaceImp.h"
#include "Ordonna/ICmdProcessor.h"

namespace Ordonna {

class ICmdProcessorImp : public virtual ICmdProcessor, public virtual Fundal::IStdInterfaceImp {
public:
  static const char* const ClassID;

  ICmdProcessorImp();
  ~ICmdProcessorImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetGetMsgProc(TCmdGetMsgProc* proc, void** user) override;
  int32_t SetGetMsgProc(TCmdGetMsgProc proc, void* user) override;
  int32_t GetMsg(uint32_t id, char* buffer, uint32_t size) override;
  int32_t GetIOTarget(ICmdIOTarget** out) override;
  int32_t SetIOTarget(ICmdIOTarget* target) override;
  int32_t GetRootCtx(ICmdContext** out) override;
  int32_t SetRootCtx(ICmdContext* root) override;
  int32_t GetActiveCmdCtx(ICmdContext** out) override;
  int32_t CmdCtxActivated(ICmdContext* ctx) override;
  int32_t CmdCtxDeactivated(ICmdContext* ctx) override;
  int32_t RunCmd(const char* text) override;
  int32_t RunCmd(ICmdContext* ctx, const TCmdCtxRegEntry* entry) override;
  int32_t HandleUserInput(const char* line) override;
  int32_t ExecAppCmd(uint32_t code, void* data) override;
  int32_t DispatchAppCmd(uint32_t code, void* data) override;
  int32_t CmdHandlerRunningTrasparently() override;
  int32_t DoCancel(int32_t showIdle) override;
  int32_t KeepAliveCmdHandlerStarted(ICmdHandler* handler) override;
  int32_t CmdHandlerTerminated(ICmdHandler* handler) override;

  // Suspends the running handler on the active context's stack; the processor is then without
  // active context and handler. kFailed when nothing runs; the stack's code when the push fails
  // (nothing changed then).
  virtual int32_t PushCurrentCmdHandler();
  // Takes `handler` (null: the most recent one) off its own context's stack (null: the active
  // context's) and makes it the running handler, with its context the active one; no prompt, no
  // Resume. When none is found nothing runs afterwards (kNo), and for a given handler the warning
  // box "handler not in queue" is shown.
  virtual int32_t PopCmdHandler(ICmdHandler* handler);

  // A context is being destroyed: a handler of it that still runs is aborted, and the processor
  // forgets the context. Called by the context's destructor.
  void CmdCtxEnding(ICmdContext* ctx);

  // The running handler (no reference added), or null.
  ICmdHandler* ActiveCmdHandler() const { return activeCmdHandler_; }

private:
  struct TResumeRecord {
    ICmdHandler* handler;   // started over a handler suspended in another context
    ICmdContext* resumeCtx; // that context
  };

  void ShowIdlePrompt();
  void PrintStdMsg(int32_t kind, const char* argument);
  void PrintLine(const char* text);

  bool HandlerRunsLive();
  bool IsActiveCtxOrItsChild(ICmdContext* ctx);
  bool ActiveCtxIsWithin(ICmdContext* ctx);
  // Suspends the running handler; when its stack cannot take it, cancels it instead (false).
  bool SuspendRunning();
  // Aborts the running handler and whatever becomes the running one through it, quietly.
  int32_t AbortRunningHandlers();
  // A kept-alive handler about to run again leaves any stack it waits on.
  void LeaveWaitingStack(ICmdHandler* handler);
  // After the running handler ended: the handler it ran over (from `resumeCtx` when given, else from
  // the active context) becomes the running one, is resumed and re-prompts, or the idle prompt shows.
  void ResumeAfterEnd(ICmdContext* resumeCtx);
  // Ends a handler that waits on its context's stack; `onlyIfWaiting` leaves one that does not wait
  // alone instead of reporting it.
  void EndSuspended(ICmdHandler* handler, TCmdCtxRegEntry& entry, bool onlyIfWaiting = false);
  void RememberResume(ICmdHandler* handler, ICmdContext* resumeCtx);
  // The context `handler` is to resume from, forgotten at once; null when it has none.
  ICmdContext* TakeResume(ICmdHandler* handler);
  bool HasResume(ICmdHandler* handler) const;

  TCmdGetMsgProc getMsgProc_ = nullptr;
  void* getMsgProcUser_ = nullptr;
  ICmdContext* rootCtx_ = nullptr;
  ICmdIOTarget* ioTarget_ = nullptr;
  ICmdContext* activeCmdCtx_ = nullptr; // no reference: a context tells CmdCtxEnding before it goes
  ICmdHandler* activeCmdHandler_ = nullptr;
  bool activeIsKeptAlive_ = false;
  bool cancelling_ = false;
  char lastCmd_[768] = {};
  std::vector<TResumeRecord> resumeRecords_;
  ICmdContext* pendingResumeCtx_ = nullptr; // from RunCmd by text to RunCmd by entry
};

} // namespace Ordonna
