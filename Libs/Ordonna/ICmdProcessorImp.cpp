/*
 * Keeps one command handler at a time in the running slot (activeCmdHandler_, activeCmdCtx_,
 * activeIsKeptAlive_) and moves handlers between that slot and the stacks of their contexts. A
 * typed line passes from HandleUserInput to RunCmd by text, which finds the registration, and on
 * to RunCmd by entry, which fills the slot before it calls Start. An end arrives in
 * CmdHandlerTerminated, which empties the slot, and ResumeAfterEnd refills it from a stack.
 * resumeRecords_ covers the case where the handler to resume waits in another context. While
 * cancelling_ is set, the same path runs without prompts, Resume calls or reports to contexts.
 */
#include "Ordonna/ICmdProcessorImp.h"

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Ordonna/CmdInvariant.h"
#include "Fundal/HeldReference.h"
#include "Ordonna/ICmdContextImp.h"
#include "Ordonna/ICmdHandler.h"
#include "Ordonna/ICmdIOTarget.h"
#include "Parlex/MessageText.h"
#include "Win32/MessageBox.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace Ordonna {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::kOutOfMemory;

namespace {

// A name of a registration as a terminated text.
class TNameText {
public:
  // The copy is not cut, so a name may have at most kCmdNameSize characters; the extra byte of
  // text_ is for the terminator.
  explicit TNameText(std::string_view name) {
    std::memcpy(text_, name.data(), name.size());
    text_[name.size()] = '\0';
  }
  const char* c_str() const { return text_; }

private:
  char text_[kCmdNameSize + 1];
};

TCmdCtxRegEntry EntryOf(ICmdHandler* handler) {
  TCmdCtxRegEntry entry{};
  handler->GetCmdEntry(&entry);
  return entry;
}

void ShowNotInQueueBox() {
  Win32::MessageBoxA("[ICmdProcessorImp::PopCmdHandler()]\n\nWarning: command handler not in queue!", nullptr,
                     Win32::MB_ICONWARNING);
}

// Holds a counted object for a scope.
template <class T>
Fundal::TRefPtr<T> Hold(T* object) {
  // Takes a reference of its own, unlike TRefPtr::Adopt, which takes over one the caller already
  // has.
  return Fundal::TRefPtr<T>(object);
}

} // namespace

const char* const ICmdProcessorImp::ClassID = "ICmdProcessorImp";

ICmdProcessorImp::ICmdProcessorImp() = default;

ICmdProcessorImp::~ICmdProcessorImp() {
  cancelling_ = true; // a quiet end: no prompts, no resumed handlers re-prompting
  // Running handlers end first, then the waiting ones, while the target and the root are still
  // held. AbortRunningHandlers puts cancelling_ back to the value it found, so the flag stays set
  // for the next step too.
  AbortRunningHandlers();
  if (auto* root = dynamic_cast<ICmdContextImp*>(rootCtx_)) root->EndWaitingHandlersOfTree();
  SetIOTarget(nullptr);
  SetRootCtx(nullptr);
}

void* ICmdProcessorImp::CastTo(Fundal::ClassIdRef classId) {
  // Compares the address of ClassID, not its text. The result is an ICmdProcessor pointer, so a
  // caller must cast the void* back to exactly that type.
  if (classId == &ClassID) return static_cast<ICmdProcessor*>(this);
  return IStdInterfaceImp::CastTo(classId);
}

// -- Messages, target, root ---------------------------------------------------------

int32_t ICmdProcessorImp::GetGetMsgProc(TCmdGetMsgProc* proc, void** user) {
  if (proc == nullptr && user == nullptr) return kInvalidArg;
  if (proc != nullptr) *proc = getMsgProc_;
  if (user != nullptr) *user = getMsgProcUser_;
  return kOk;
}

int32_t ICmdProcessorImp::SetGetMsgProc(TCmdGetMsgProc proc, void* user) {
  getMsgProc_ = proc;
  getMsgProcUser_ = user;
  return kOk;
}

int32_t ICmdProcessorImp::GetMsg(uint32_t id, char* buffer, uint32_t size) {
  if (buffer == nullptr || size == 0) return kInvalidArg;
  std::memset(buffer, 0, size);
  if (getMsgProc_ == nullptr) return kFailed;
  const int32_t filled = getMsgProc_(id, buffer, size);
  // The procedure may fill the buffer to its last byte: with size 4 and "abcd" written, the caller
  // reads "abc".
  buffer[size - 1] = '\0';
  return filled != 0 ? kOk : kNo;
}

int32_t ICmdProcessorImp::GetIOTarget(ICmdIOTarget** out) { return Fundal::HandOutHeld(ioTarget_, out); }

int32_t ICmdProcessorImp::SetIOTarget(ICmdIOTarget* target) {
  Fundal::ReplaceHeld(ioTarget_, target);
  return kOk;
}

int32_t ICmdProcessorImp::GetRootCtx(ICmdContext** out) { return Fundal::HandOutHeld(rootCtx_, out); }

int32_t ICmdProcessorImp::SetRootCtx(ICmdContext* root) {
  Fundal::ReplaceHeld(rootCtx_, root);
  return kOk;
}

int32_t ICmdProcessorImp::GetActiveCmdCtx(ICmdContext** out) { return Fundal::HandOutHeld(activeCmdCtx_, out); }

void ICmdProcessorImp::ShowIdlePrompt() {
  // The local reference keeps the target alive should the call lead back into SetIOTarget and
  // replace it; PrintStdMsg and PrintLine do the same.
  if (const auto target = Hold(ioTarget_)) target->ShowIdlePrompt();
}

void ICmdProcessorImp::PrintStdMsg(int32_t kind, const char* argument) {
  if (const auto target = Hold(ioTarget_)) target->PrintStdMsg(kind, argument);
}

void ICmdProcessorImp::PrintLine(const char* text) {
  if (const auto target = Hold(ioTarget_)) target->PrintLine(text);
}

// -- Window switches ------------------------------------------------------------------

int32_t ICmdProcessorImp::CmdCtxActivated(ICmdContext* ctx) {
  if (ctx == nullptr) return kInvalidArg;
  // Must come before activeCmdCtx_ changes, because the push goes to the stack of the active
  // context.
  if (activeCmdCtx_ != nullptr && activeCmdHandler_ != nullptr) SuspendRunning();
  activeCmdCtx_ = ctx;
  PopCmdHandler(nullptr);
  return kOk;
}

int32_t ICmdProcessorImp::CmdCtxDeactivated(ICmdContext* ctx) {
  if (ctx == nullptr) return kInvalidArg;
  // A handler of another branch (the root's own, say) goes on running: clearing it would lose it.
  if (!ActiveCtxIsWithin(ctx)) return kOk;
  if (activeCmdHandler_ != nullptr) SuspendRunning();
  activeCmdCtx_ = nullptr;
  activeCmdHandler_ = nullptr;
  activeIsKeptAlive_ = false;
  return kOk;
}

bool ICmdProcessorImp::ActiveCtxIsWithin(ICmdContext* ctx) {
  // Climbs from the active context through its parents until `ctx` or the top is met. GetSuperCtx
  // hands out a reference, so the parent is adopted rather than held a second time.
  for (auto c = Hold(activeCmdCtx_); c;) {
    if (c.get() == ctx) return true;
    ICmdContext* parent = nullptr;
    c->GetSuperCtx(&parent);
    c = Fundal::TRefPtr<ICmdContext>::Adopt(parent);
  }
  return false;
}

// -- Running commands ------------------------------------------------------------------

bool ICmdProcessorImp::HandlerRunsLive() {
  // A handler that has ended but still sits in the slot does not count as running.
  return activeCmdHandler_ != nullptr && activeCmdHandler_->IsTerminated() != kOk;
}

bool ICmdProcessorImp::IsActiveCtxOrItsChild(ICmdContext* ctx) {
  return activeCmdCtx_ != nullptr && (ctx == activeCmdCtx_ || activeCmdCtx_->IsChildCtx(ctx) == kOk);
}

int32_t ICmdProcessorImp::RunCmd(const char* text) {
  if (text == nullptr) return kInvalidArg;
  const auto root = Hold(rootCtx_);
  if (!root) return kFailed;
  const bool transparent = text[0] == '\'';
  // For "'ZOOM" the lookup and the unknown-command message both use "ZOOM".
  const char* name = transparent ? text + 1 : text;

  ICmdContext* ctx = nullptr;
  TCmdCtxRegEntry entry{};
  const int32_t found = root->FindCmd(name, &ctx, &entry);
  // Nothing has been cancelled or suspended yet, so a mistyped name leaves a running handler in
  // place.
  if (found == kNo) {
    PrintStdMsg(kStdMsgUnknownCmd, name);
    ShowIdlePrompt();
    return kOk;
  }
  if (found != kOk) return found;

  const auto ctxHold = Hold(ctx);
  // A command of any other context gets no transparent run: it falls through to RunCmd by entry,
  // which cancels the running handler.
  if (transparent && activeCmdHandler_ != nullptr && IsActiveCtxOrItsChild(ctx)) {
    if (activeCmdHandler_->OkToRunOtherTransparently(ctx, &entry) != kOk) {
      DoCancel(0);
    } else {
      // Read before SuspendRunning, which clears activeCmdCtx_. When both commands share a context
      // its stack is enough to find the way back. When the running one is in P and the new one in
      // its child C, P is passed on in pendingResumeCtx_.
      ICmdContext* suspendedOn = activeCmdCtx_;
      if (SuspendRunning() && suspendedOn != ctx) pendingResumeCtx_ = suspendedOn;
    }
  }
  // After a suspension the slot is empty, so the DoCancel inside cancels nothing and prints
  // nothing.
  RunCmd(ctx, &entry);
  return kOk;
}

int32_t ICmdProcessorImp::RunCmd(ICmdContext* ctx, const TCmdCtxRegEntry* entry) {
  // Taken and cleared before any return, so that a later or nested run cannot pick up a context
  // meant for this one.
  ICmdContext* const resumeCtx = std::exchange(pendingResumeCtx_, nullptr);
  if (ctx == nullptr || entry == nullptr) return kInvalidArg;
  if (rootCtx_ == nullptr) return kFailed;
  const auto ctxHold = Hold(ctx);
  // A copy: the caller's record may live in a list that the cancelled handler's end changes.
  const TCmdCtxRegEntry e = *entry;
  if (int32_t rc = DoCancel(0); rc != kOk) return rc;

  activeCmdCtx_ = ctx;
  ICmdHandler* handler = e.keptAliveHandler;
  const bool keptAlive = handler != nullptr;
  // Without this a kept-alive handler could be running and waiting at once, and a later pop would
  // bring it back a second time.
  if (keptAlive) LeaveWaitingStack(handler);
  else if (e.createHandler != nullptr) handler = e.createHandler(&e, this);
  if (handler == nullptr) {
    PrintStdMsg(kStdMsgStartFailed, TNameText(ShownName(e)).c_str());
    // Brings back the handler that was suspended for this run, if there is one; the message goes
    // first so that the prompt comes last.
    ResumeAfterEnd(resumeCtx);
    return kOutOfMemory;
  }
  // The slot and the resume record are set before Start, because a handler may report its end from
  // inside Start and CmdHandlerTerminated relies on both.
  activeCmdHandler_ = handler;
  activeIsKeptAlive_ = keptAlive;
  if (resumeCtx != nullptr) RememberResume(handler, resumeCtx);

  // A handler that ends inside its own Start is freed only when Start has returned.
  const auto handlerHold = Hold(handler);
  // A Start that writes no state counts as failed.
  uint32_t state = kCmdFailed;
  handler->Start(&state);
  if (state == kCmdRunning) return kOk;
  // This also holds when the handler reported its own end during Start; it is then on no stack and
  // EndSuspended changes nothing.
  if (activeCmdHandler_ != handler) {
    // A context activated during the start (the command opened a window) put the handler to wait;
    // it has ended all the same, and left waiting it would take the input after the next command.
    TCmdCtxRegEntry ended = EntryOf(handler);
    EndSuspended(handler, ended, /*onlyIfWaiting=*/true);
    return kOk;
  }
  if (state == kCmdRefused) PrintStdMsg(kStdMsgStartRefused, TNameText(ShownName(e)).c_str());
  else if (state != kCmdFinished && state != kCmdFinishedToo) PrintStdMsg(kStdMsgStartFailed, TNameText(ShownName(e)).c_str());
  CmdHandlerTerminated(handler);
  return kOk;
}

int32_t ICmdProcessorImp::HandleUserInput(const char* line) {
  if (line == nullptr) return kInvalidArg;
  if (activeCmdHandler_ != nullptr) return activeCmdHandler_->HandleUserInput(line);
  if (line[0] != '\0') {
    // Remembered before the run, so an unknown name is repeated too. Only the copy is cut: a line
    // of 900 characters runs whole now, but with 767 when repeated.
    Parlex::CopyCut(line, lastCmd_, sizeof lastCmd_);
    return RunCmd(line);
  }
  if (lastCmd_[0] == '\0') {
    ShowIdlePrompt();
    return kNo;
  }
  char repeat[sizeof lastCmd_]; // the run may change the repeat buffer
  std::memcpy(repeat, lastCmd_, sizeof repeat);
  PrintLine(repeat);
  return RunCmd(repeat);
}

int32_t ICmdProcessorImp::ExecAppCmd(uint32_t, void*) { return kNotImplemented; }

int32_t ICmdProcessorImp::DispatchAppCmd(uint32_t code, void* data) {
  const auto root = Hold(rootCtx_);
  return root ? root->DispatchAppCmd(code, data, 0) : kNo;
}

int32_t ICmdProcessorImp::CmdHandlerRunningTrasparently() {
  // A handler suspended in the same context shows on the active stack; one suspended in another
  // context shows only through the resume record.
  if (activeCmdCtx_ != nullptr && activeCmdCtx_->CanPopCmdHandler() == kOk) return kOk;
  return activeCmdHandler_ != nullptr && HasResume(activeCmdHandler_) ? kOk : kNo;
}

int32_t ICmdProcessorImp::DoCancel(int32_t showIdle) {
  if (!HandlerRunsLive()) {
    if (showIdle != 0) ShowIdlePrompt();
    return kOk;
  }
  // If an Abort fails, no message is printed, and RunCmd by entry gives up its new command with
  // the same code.
  if (int32_t rc = AbortRunningHandlers(); rc != kOk) return rc;
  CheckInvariant(activeCmdHandler_ == nullptr, "FActiveCmdHandler == NULL");
  PrintStdMsg(kStdMsgCancelled, nullptr);
  ShowIdlePrompt();
  return kOk;
}

int32_t ICmdProcessorImp::AbortRunningHandlers() {
  // The old value is restored at the end, so a nested call does not switch the prompts back on for
  // the outer one.
  const bool wasCancelling = std::exchange(cancelling_, true);
  int32_t rc = kOk;
  // With B running over A, the end of B puts A in the slot without resuming it, and the next turn
  // aborts A. A handler still in the slot after its turn stops the loop, which would otherwise
  // never end.
  while (activeCmdHandler_ != nullptr) {
    ICmdHandler* handler = activeCmdHandler_;
    // A handler that became the running one already ended only needs its end handled.
    rc = handler->IsTerminated() == kOk ? CmdHandlerTerminated(handler) : handler->Abort();
    if (rc != kOk || activeCmdHandler_ == handler) break;
  }
  cancelling_ = wasCancelling;
  return rc;
}

int32_t ICmdProcessorImp::KeepAliveCmdHandlerStarted(ICmdHandler* handler) {
  if (handler == nullptr) return kInvalidArg;
  // Also drops an old resume record, so the one added below is the only one for this start.
  LeaveWaitingStack(handler);
  ICmdContext* suspendedOn = nullptr;
  if (activeCmdHandler_ != nullptr && activeCmdHandler_ != handler) {
    ICmdContext* runningCtx = activeCmdCtx_;
    if (SuspendRunning()) suspendedOn = runningCtx;
  }
  const TCmdCtxRegEntry entry = EntryOf(handler);
  activeCmdHandler_ = handler;
  activeIsKeptAlive_ = true;
  activeCmdCtx_ = entry.ownerCtx;
  if (suspendedOn != nullptr && suspendedOn != entry.ownerCtx) RememberResume(handler, suspendedOn);

  if (const auto target = Hold(ioTarget_)) target->ShowPrompt("");
  const TNameText name(ShownName(entry));
  if (CmdHandlerRunningTrasparently() == kOk) PrintStdMsg(kStdMsgTransparent, name.c_str());
  else PrintLine(name.c_str());
  return kOk;
}

int32_t ICmdProcessorImp::CmdHandlerTerminated(ICmdHandler* handler) {
  if (handler == nullptr) return kInvalidArg;
  // Copied while the handler still exists: the owner context is told with this entry after the
  // handler may have been freed.
  TCmdCtxRegEntry entry = EntryOf(handler);
  const auto ownerHold = Hold(entry.ownerCtx);
  ICmdContext* const resumeCtx = TakeResume(handler);
  if (handler != activeCmdHandler_) {
    EndSuspended(handler, entry);
    return kOk;
  }
  const bool keptAlive = activeIsKeptAlive_;
  // Emptied before the handler is freed, so that calls made during its destruction find nothing
  // running.
  activeCmdHandler_ = nullptr;
  activeIsKeptAlive_ = false;
  if (!keptAlive) Fundal::StdClassFree(handler); // a factory handler is gone from here on
  ResumeAfterEnd(resumeCtx);
  // Told after the resume, so the last argument says whether a handler is running again (1) or not
  // (0).
  if (!cancelling_ && entry.ownerCtx != nullptr) entry.ownerCtx->CmdHandlerTerminated(&entry, activeCmdHandler_ ? 1 : 0);
  return kOk;
}

void ICmdProcessorImp::ResumeAfterEnd(ICmdContext* resumeCtx) {
  // If nothing waits there any more, the pop tries the context that is already active.
  if (resumeCtx != nullptr && resumeCtx->CanPopCmdHandler() == kOk) activeCmdCtx_ = resumeCtx;
  PopCmdHandler(nullptr);
  // The popped handler stays in the slot unresumed, for the loop in AbortRunningHandlers to end
  // next.
  if (cancelling_) return;
  if (activeCmdHandler_ != nullptr) activeCmdHandler_->Resume();
  else ShowIdlePrompt();
}

void ICmdProcessorImp::EndSuspended(ICmdHandler* handler, TCmdCtxRegEntry& entry, bool onlyIfWaiting) {
  TWaitingCmdHandlerInfo info{};
  if (entry.ownerCtx == nullptr || entry.ownerCtx->PopCmdHandlerEx(handler, &info) != kOk) {
    if (!onlyIfWaiting) ShowNotInQueueBox(); // nothing is freed: the processor does not know whose handler it is
    return;
  }
  // On the other path CmdHandlerTerminated has already taken the record.
  if (onlyIfWaiting) TakeResume(handler);
  // The flag comes from the stack entry, since activeIsKeptAlive_ describes the running handler,
  // not this one.
  if (info.keptAlive == 0) Fundal::StdClassFree(handler);
  if (!cancelling_) entry.ownerCtx->CmdHandlerTerminated(&entry, activeCmdHandler_ ? 1 : 0);
}

// -- Suspending and resuming --------------------------------------------------------------

int32_t ICmdProcessorImp::PushCurrentCmdHandler() {
  if (activeCmdCtx_ == nullptr || activeCmdHandler_ == nullptr) return kFailed;
  const TWaitingCmdHandlerInfo info{activeCmdHandler_, activeIsKeptAlive_ ? 1 : 0};
  if (int32_t rc = activeCmdCtx_->PushCmdHandler(&info); rc != kOk) return rc;
  activeCmdCtx_ = nullptr;
  activeCmdHandler_ = nullptr;
  activeIsKeptAlive_ = false;
  return kOk;
}

int32_t ICmdProcessorImp::PopCmdHandler(ICmdHandler* handler) {
  ICmdContext* from = handler != nullptr ? EntryOf(handler).ownerCtx : activeCmdCtx_;
  TWaitingCmdHandlerInfo info{};
  if (from != nullptr && from->PopCmdHandlerEx(handler, &info) == kOk) {
    activeCmdHandler_ = info.handler;
    activeIsKeptAlive_ = info.keptAlive != 0;
    // Keeps the rule that the active context is the running handler's own. When nothing is found,
    // activeCmdCtx_ is left as it was.
    activeCmdCtx_ = EntryOf(info.handler).ownerCtx;
    return kOk;
  }
  activeCmdHandler_ = nullptr;
  activeIsKeptAlive_ = false;
  if (handler != nullptr) ShowNotInQueueBox();
  return kNo;
}

bool ICmdProcessorImp::SuspendRunning() {
  if (PushCurrentCmdHandler() == kOk) return true;
  AbortRunningHandlers(); // a handler that cannot wait is ended rather than lost
  return false;
}

void ICmdProcessorImp::LeaveWaitingStack(ICmdHandler* handler) {
  ICmdContext* owner = EntryOf(handler).ownerCtx;
  TWaitingCmdHandlerInfo ignored{};
  // Repeats until the stack no longer has the handler, so duplicate entries go as well.
  while (owner != nullptr && owner->PopCmdHandlerEx(handler, &ignored) == kOk) {
  }
  TakeResume(handler);
}

void ICmdProcessorImp::RememberResume(ICmdHandler* handler, ICmdContext* resumeCtx) {
  try {
    resumeRecords_.push_back({handler, resumeCtx});
  } catch (const std::bad_alloc&) {
    // Without the record the handler resumes from its own context when it ends.
  }
}

ICmdContext* ICmdProcessorImp::TakeResume(ICmdHandler* handler) {
  // Searches from the newest record backwards, so the latest start of a handler counts.
  const auto it = std::find_if(resumeRecords_.rbegin(), resumeRecords_.rend(),
                               [handler](const TResumeRecord& r) { return r.handler == handler; });
  if (it == resumeRecords_.rend()) return nullptr;
  ICmdContext* ctx = it->resumeCtx;
  // The base of a reverse iterator lies one past its element, so the step comes first: with three
  // records and a match on the last, next(it).base() points at index 2.
  resumeRecords_.erase(std::next(it).base());
  return ctx;
}

bool ICmdProcessorImp::HasResume(ICmdHandler* handler) const {
  return std::any_of(resumeRecords_.begin(), resumeRecords_.end(),
                     [handler](const TResumeRecord& r) { return r.handler == handler; });
}

void ICmdProcessorImp::CmdCtxEnding(ICmdContext* ctx) {
  // Each end may bring up another handler of the same context, hence the loop. It stops when the
  // slot is empty, when a handler of another context was resumed, which goes on running, or when a
  // handler stays despite its Abort.
  while (activeCmdHandler_ != nullptr && activeCmdCtx_ == ctx) {
    ICmdHandler* handler = activeCmdHandler_;
    if (handler->IsTerminated() == kOk) CmdHandlerTerminated(handler);
    else handler->Abort();
    if (activeCmdHandler_ == handler) break;
  }
  if (activeCmdCtx_ == ctx) {
    activeCmdCtx_ = nullptr;
    activeCmdHandler_ = nullptr;
    activeIsKeptAlive_ = false;
  }
  // Handlers started over one in this context lose their record and later resume from their own
  // context, instead of through a dangling pointer.
  std::erase_if(resumeRecords_, [ctx](const TResumeRecord& r) { return r.resumeCtx == ctx; });
  if (pendingResumeCtx_ == ctx) pendingResumeCtx_ = nullptr;
}

} // namespace Ordonna
