/*
 * Ties a command handler to one drawing tool, so that typing the command and picking the tool lead
 * to the same run. The constructor finds the tool by the name held in the registration and
 * registers the handler as its friend; from then on the tool's notifications arrive in
 * PreviewNotification. Activation starts a run when none is on, deactivation terminates it, and
 * the other codes go to hooks only while a run lasts. In the other direction, InternalStart
 * selects the tool, and SimulateClick and SendKey replay typed answers to it.
 */
#include "Handrex/ICADToolCmdHandler.h"

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Gestra/IToolManagerImp.h"
#include "Gestra/IToolRegistry.h"
#include "Handrex/AppTitle.h"
#include "Ordonna/ICmdContext.h"
#include "Ordonna/ICmdProcessor.h"
#include "Penvale/ICADToolImp.h"
#include "Win32/MessageBox.h"

#include <cstdio>
#include <string_view>
#include <utility>

namespace Handrex {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kOk;

namespace {

// Folds ASCII letters only, whatever the locale; other bytes compare as they are.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// The registration's user pointer is read as a C string, so whoever registers the command must put
// a tool name or null there. Null gives an empty name.
const char* ToolNameOf(const Ordonna::TCmdCtxRegEntry* entry) {
  const auto* name = entry != nullptr ? static_cast<const char*>(entry->userPointer) : nullptr;
  return name != nullptr ? name : "";
}

// Restores a flag when a scope ends, so nested notifications see their callers' state again.
class TFlagScope {
 public:
  // With two nested scopes on a flag that was false, the inner one saves true and puts true back;
  // only the outer one returns it to false.
  TFlagScope(bool& flag, bool value) : flag_(flag), saved_(std::exchange(flag, value)) {}
  ~TFlagScope() { flag_ = saved_; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& flag_;
  bool saved_;
};

}  // namespace

// CastTo compares the address of this variable, not its text, so the class needs exactly one
// definition of it.
const char* const ICADToolCmdHandler::ClassID = "ICADToolCmdHandler";

ICADToolCmdHandler::ICADToolCmdHandler(const Ordonna::TCmdCtxRegEntry* entry,
                                       Ordonna::ICmdProcessor* processor)
    : ICmdHandlerImp(entry, processor), toolName_(ToolNameOf(entry)) {
  AttachToTool();
  if (LoadCmdDef(nullptr) == 0) ReportMissingList();
  realCoords_ = CanUseRealCoords() != 0;
}

// The friend entry goes first, while both references are still held: it names this object and must
// not outlive it.
ICADToolCmdHandler::~ICADToolCmdHandler() {
  Terminate();
  if (toolManager_ != nullptr && tool_ != nullptr) toolManager_->RemoveFriendTool(tool_, this);
  if (tool_ != nullptr) std::exchange(tool_, nullptr)->Release();
  if (toolManager_ != nullptr) std::exchange(toolManager_, nullptr)->Release();
}

// The references obtained from the context and the registry pass to toolManager_ and tool_ when
// the cast succeeds, and the destructor releases them; a failed cast releases them here. Any early
// return leaves tool_ null, which InternalStart later reports as a failed start.
void ICADToolCmdHandler::AttachToTool() {
  Ordonna::ICmdContext* ctx = cmdEntry_.ownerCtx;
  if (ctx == nullptr) return;
  Fundal::IStdInterface* answer = nullptr;
  if (ctx->QueryInterfaceByName("ToolManager", &answer) != kOk || answer == nullptr) return;
  toolManager_ = Fundal::CastTo<Gestra::IToolManager, Gestra::IToolManagerImp>(answer);
  if (toolManager_ == nullptr) {
    answer->Release();
    return;
  }
  Gestra::IToolRegistry* registry = nullptr;
  if (toolManager_->GetToolRegistry(&registry) != kOk || registry == nullptr) return;
  const auto registryHold = Fundal::TRefPtr<Gestra::IToolRegistry>::Adopt(registry);
  Gestra::ITool* tool = nullptr;
  if (registry->FindTool(toolName_, &tool) != kOk || tool == nullptr) return;
  tool_ = Fundal::CastTo<Penvale::ICADTool, Penvale::ICADToolImp>(tool);
  if (tool_ == nullptr) {
    tool->Release();
    return;
  }
  toolManager_->AddFriendTool(tool_, this, 0);
}

void ICADToolCmdHandler::ReportMissingList() {
  const Ordonna::TCmdCtxRegEntry& e = cmdEntry_;
  // The precision of "%.*s" must be an int, and it bounds the read, so a field needs no
  // terminating zero.
  const auto field = [](std::string_view text) { return static_cast<int>(text.size()); };
  const std::string_view fields[] = {Ordonna::FieldText(e.name1), Ordonna::FieldText(e.shortName1),
                                     Ordonna::FieldText(e.name2), Ordonna::FieldText(e.shortName2),
                                     Ordonna::FieldText(e.msgListName)};
  // Our own constant format over the registration's bounded fields: the text fits and needs no heap.
  char text[512];
  std::snprintf(text, sizeof text, "%s\n\rCmd def. is [%.*s;%.*s;%.*s;%.*s;%.*s;].",
                "ICADToolCmdHandler: message file not found!", field(fields[0]), fields[0].data(),
                field(fields[1]), fields[1].data(), field(fields[2]), fields[2].data(), field(fields[3]),
                fields[3].data(), field(fields[4]), fields[4].data());
  Win32::MessageBoxA(text, AppTitle(), Win32::MB_ICONWARNING);
}

void* ICADToolCmdHandler::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<ICADToolCmdHandler*>(this);
  return ICmdHandlerImp::CastTo(classId);
}

bool ICADToolCmdHandler::IsDummyTool() const { return EqualNoCase(toolName_, kDummyToolName); }

int32_t ICADToolCmdHandler::HandleUserInput(const char* line) {
  // The line may end the run and with it the last outside reference; this one keeps the object
  // alive until the base class returns.
  const Fundal::TRefPtr<ICADToolCmdHandler> self(this);
  return ICmdHandlerImp::HandleUserInput(line);
}

// -- IFriendTool -----------------------------------------------------------------------------

int32_t ICADToolCmdHandler::PreviewEvent(Gestra::ITool*, int32_t, Gestra::ToolEventHdr*, int32_t* answer) {
  if (answer != nullptr) *answer = 0;
  return kOk;
}

int32_t ICADToolCmdHandler::PreviewNotification(Gestra::ITool* tool,
                                                Gestra::ToolNotificationHdr* notification) {
  // The size is checked before the code is read, so a shorter structure is refused.
  if (notification == nullptr || notification->size < kLeastNotificationSize) return kInvalidArg;
  if (tool == nullptr || tool != static_cast<Gestra::ITool*>(tool_)) return kOk;
  // A deactivation can end the run, and the processor frees a one-run handler when it ends.
  const Fundal::TRefPtr<ICADToolCmdHandler> self(this);
  // Declared after the self reference and so destroyed before it: the flag is restored while the
  // object still exists.
  const TFlagScope inNotification(inToolNotification_, true);
  switch (notification->code) {
    case Gestra::kToolNotifyActivated:
      // An activation during a run, such as one brought about by InternalStart's own SelectTool,
      // must not start a second one.
      return terminated_ ? HandleActivation(notification) : kOk;
    case Gestra::kToolNotifyDeactivated:
      return HandleDeactivation(notification);
    default:
      break;
  }
  if (terminated_) return kOk;
  switch (notification->code) {
    case Gestra::kToolNotifyPhaseChanged:
      return HandlePhaseChange(notification);
    case Gestra::kToolNotifyActionDone:
      return HandleActionDone(notification);
    case Gestra::kToolNotifyFeedback:
    case Gestra::kToolNotifyFeedback2:
      return HandleFeedback(notification);
    case Gestra::kToolNotifyEndOfCycle:
      return HandleEndOfCycle(notification);
    default:
      return kOk;
  }
}

// -- Notification hooks --------------------------------------------------------------------------

int32_t ICADToolCmdHandler::HandleActivation(Gestra::ToolNotificationHdr*) {
  if (IsDummyTool()) return kOk;
  // Asked again at each activation, since the roto-translation may have come or gone since
  // construction.
  SwitchToRealMode();
  uint32_t state = 0;
  Start(&state);
  return kOk;
}

int32_t ICADToolCmdHandler::HandleDeactivation(Gestra::ToolNotificationHdr*) {
  Terminate();
  return kOk;
}

int32_t ICADToolCmdHandler::HandlePhaseChange(Gestra::ToolNotificationHdr*) { return kOk; }

int32_t ICADToolCmdHandler::HandleFeedback(Gestra::ToolNotificationHdr*) { return kOk; }

int32_t ICADToolCmdHandler::HandleActionDone(Gestra::ToolNotificationHdr*) { return kOk; }

int32_t ICADToolCmdHandler::HandleEndOfCycle(Gestra::ToolNotificationHdr*) { return kOk; }

// -- Coordinates and the tool ----------------------------------------------------------------------

int32_t ICADToolCmdHandler::CanUseRealCoords() {
  if (cmdEntry_.ownerCtx == nullptr) return 0;
  Fundal::IStdInterface* rotoTrans = nullptr;
  const int32_t rc = cmdEntry_.ownerCtx->QueryInterfaceByName("RotoTranslation", &rotoTrans);
  if (rotoTrans != nullptr) rotoTrans->Release();
  // After the release the pointer serves only as a null test; it is not followed.
  return rc == kOk && rotoTrans != nullptr ? 1 : 0;
}

int32_t ICADToolCmdHandler::SwitchToRealMode() {
  realCoords_ = CanUseRealCoords() != 0;
  return realCoords_ ? 1 : 0;
}

int32_t ICADToolCmdHandler::SwitchToLogicMode() {
  realCoords_ = false;
  return 1;
}

int32_t ICADToolCmdHandler::SimulateClick(const Fundal::T_POINT3D* point, int32_t flag) {
  if (cmdEntry_.ownerCtx == nullptr) return kFailed;
  return cmdEntry_.ownerCtx->SimulateClick(point, flag);
}

// ICHOffset::TakeDistance relies on this to make the tool drop a first point it holds alone.
int32_t ICADToolCmdHandler::StepBack() { return SendKey(Gestra::kToolKeyEscape); }

int32_t ICADToolCmdHandler::SendKey(uint32_t key) {
  Gestra::ToolEventKeyDown event{};
  // The size is that of the whole key event, not of its header.
  event.hdr = {sizeof event, Gestra::kToolEventKeyDown};
  event.key = key;
  return SendToTool(event.hdr);
}

int32_t ICADToolCmdHandler::SendToTool(Gestra::ToolEventHdr& event) {
  if (tool_ == nullptr) return kFailed;
  // Handling the event can end the run and free this handler, which releases tool_; the local
  // reference keeps the tool until HandleEvent returns.
  const Fundal::TRefPtr<Penvale::ICADTool> tool(tool_);
  return tool->HandleEvent(&event);
}

Gestra::ToolEventCoords ICADToolCmdHandler::KnownPoint(uint32_t index) {
  Gestra::ToolEventCoords point{};
  // A failed query may have written part of the point, so it is cleared. Callers cannot tell this
  // from a true point at the origin.
  if (tool_ != nullptr && tool_->GetKnownPt(index, &point) != kOk) point = {};
  return point;
}

// -- Handler protocol ------------------------------------------------------------------------------

int32_t ICADToolCmdHandler::InternalStart() {
  // Inside a notification the tool is already active, so selecting it again is skipped and the
  // processor is only told that the handler has started.
  if (inToolNotification_) {
    if (cmdProcessor_ != nullptr) cmdProcessor_->KeepAliveCmdHandlerStarted(this);
    return Ordonna::kCmdRunning;
  }
  if (tool_ == nullptr || cmdEntry_.ownerCtx == nullptr) return Ordonna::kCmdFailed;
  if (cmdEntry_.ownerCtx->SelectTool(toolName_) != kOk) return Ordonna::kCmdFailed;
  // SelectTool can deliver notifications before it returns; if the run was terminated meanwhile,
  // it is reported finished, not running.
  return terminated_ ? Ordonna::kCmdFinished : Ordonna::kCmdRunning;
}

int32_t ICADToolCmdHandler::DoStep() { return kOk; }

}  // namespace Handrex
