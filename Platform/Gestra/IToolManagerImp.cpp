/*
 * Switches tools between an active and a suspended slot and relays events, notifications and
 * requests between tools, friends and owner. An event goes to the active tool, which calls back
 * into PreviewToolEvent for its friends and into ToolNotify to report its steps. These callbacks
 * can re-enter the manager, so slots are updated before tools are told, local references keep
 * tools alive, and friends are walked over a copy. While a switch runs, switching_ is non-zero and
 * QueryAfterCommand stays passive.
 */
#include "Gestra/IToolManagerImp.h"

#include "Fundal/ResultCodes.h"
#include "Gestra/IToolManagerOwner.h"
#include "Gestra/TOutParams.h"

#include <algorithm>
#include <new>

namespace Gestra {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::TRefPtr;

const char* const IToolManagerImp::ClassID = "IToolManagerImp";

namespace {

int32_t IsHeld(const TRefPtr<ITool>& slot, ITool* tool) {
  // Without this test a null tool would match an empty slot and be reported as held.
  if (tool == nullptr) return kInvalidArg;
  return slot.get() == tool ? kOk : kNo;
}

}  // namespace

IToolManagerImp::~IToolManagerImp() {
  // Clears the manager link in the registry's tools, which would otherwise keep a pointer to a
  // destroyed manager.
  if (registry_) registry_->SetToolManager(nullptr);
}

void* IToolManagerImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IToolManager*>(this);
  return IStdInterfaceImp::CastTo(classId);
}

// -- Owner and registry -------------------------------------------------------------

int32_t IToolManagerImp::GetOwner(IToolManagerOwner** out) { return CopyOut(owner_, out); }

int32_t IToolManagerImp::SetOwner(IToolManagerOwner* owner) {
  owner_ = owner;
  return kOk;
}

int32_t IToolManagerImp::GetToolRegistry(IToolRegistry** out) { return HandOut(registry_.get(), out); }

int32_t IToolManagerImp::SetToolRegistry(IToolRegistry* registry) {
  if (registry == registry_.get()) return kOk;
  // The new registry is linked first because this is the step that can refuse; until it succeeds
  // nothing here has changed.
  if (registry != nullptr && registry->SetToolManager(this) != kOk) return kFailed;
  TSwitchGuard guard(switching_);
  // Tools are deactivated while still linked to this manager. After the old registry is unlinked
  // below, their notification 1 would no longer reach friends or owner.
  if (suspended_) DeactivateHeld(suspended_);
  if (active_) DeactivateHeld(active_);
  // Dropping a link may release the last hold on a tool: the list is empty before that happens.
  std::vector<TFriendLink> dropped = std::move(friends_);
  friends_.clear();
  TRefPtr<IToolRegistry> old = std::move(registry_);
  if (old) old->SetToolManager(nullptr);
  registry_ = TRefPtr<IToolRegistry>(registry);
  return kOk;
}

// -- Active and suspended tool ------------------------------------------------------------

int32_t IToolManagerImp::GetActiveTool(ITool** out) { return HandOut(active_.get(), out); }

int32_t IToolManagerImp::GetSuspendedTool(ITool** out) { return HandOut(suspended_.get(), out); }

int32_t IToolManagerImp::ActivateTool(ITool* tool, int32_t suspend) {
  if (tool == nullptr || !IsLinked(tool)) return kInvalidArg;
  TSwitchGuard guard(switching_);
  TRefPtr<ITool> held(tool);
  // Frees the waiting slot first, so the active tool can take it. With A active and B waiting,
  // ActivateTool(B, 1) deactivates B, suspends A and activates B afresh.
  if (suspended_.get() == tool) DeactivateHeld(suspended_);
  bool suspendedNow = false;
  if (active_) {
    if (suspend != 0 && !suspended_ && active_.get() != tool) {
      suspended_ = std::move(active_);
      // Sent after the move, so a callback already sees the tool as suspended and no active one.
      SendDocDisplay(suspended_.get(), kToolDocBeforeErase);
      suspendedNow = true;
    } else {
      DeactivateHeld(active_);
    }
  }
  if (suspend == 0 && suspended_) DeactivateHeld(suspended_);
  // Filled before Activate, so the owner finds the new tool in place when notification 0 arrives.
  active_ = held;
  const int32_t code = tool->Activate();
  if (code != kOk) {
    // A callback inside Activate may have put another tool in the slot; only this call's own tool
    // is taken out, and the suspended one returns only if the slot is still empty.
    if (active_.get() == tool) active_ = TRefPtr<ITool>();
    if (suspendedNow && !active_ && suspended_) {
      active_ = std::move(suspended_);
      SendDocDisplay(active_.get(), kToolDocAfterErase);
    }
  }
  return code;
}

int32_t IToolManagerImp::DeactivateTool() {
  TSwitchGuard guard(switching_);
  return active_ ? DeactivateHeld(active_) : kOk;
}

int32_t IToolManagerImp::ResumeSuspendedTool() {
  TSwitchGuard guard(switching_);
  if (active_) DeactivateHeld(active_);
  if (!suspended_) return kNo;
  // The tool was never deactivated while it waited, so it goes on in the phase it had.
  active_ = std::move(suspended_);
  SendDocDisplay(active_.get(), kToolDocAfterErase);
  return kOk;
}

int32_t IToolManagerImp::HasSuspendedTool() { return suspended_ ? kOk : kNo; }

int32_t IToolManagerImp::IsActiveTool(ITool* tool) { return IsHeld(active_, tool); }

int32_t IToolManagerImp::IsActiveToolByName(const char* name) {
  if (name == nullptr) return kInvalidArg;
  return active_ && active_->CheckName(name) == kOk ? kOk : kNo;
}

int32_t IToolManagerImp::IsSuspendedTool(ITool* tool) { return IsHeld(suspended_, tool); }

int32_t IToolManagerImp::QueryAfterCommand() {
  if (switching_ != 0) return 0;
  // With no active tool the answer is 1 as well, so the owner selects the fallback tool.
  return active_ && active_->CheckName(kSelectToolName) == kOk ? 0 : 1;
}

int32_t IToolManagerImp::DetachTool(ITool* tool) {
  if (tool == nullptr) return kInvalidArg;
  TSwitchGuard guard(switching_);
  // Keeps the tool alive until the end, so dropping its links below cannot destroy it in the
  // middle of the erase.
  TRefPtr<ITool> held(tool);
  if (active_.get() == tool) DeactivateHeld(active_);
  if (suspended_.get() == tool) DeactivateHeld(suspended_);
  std::erase_if(friends_, [tool](const TFriendLink& link) { return link.tool.get() == tool; });
  return kOk;
}

// The slot is emptied before the tool hears of it, so the owner sees the switch already made.
int32_t IToolManagerImp::DeactivateHeld(TRefPtr<ITool>& slot) {
  // The local reference carries the tool through its own Deactivate even if the slot held the last
  // one. Callers must check that the slot is filled, as the pointer is used untested.
  TRefPtr<ITool> tool = std::move(slot);
  return tool->Deactivate();
}

void IToolManagerImp::SendDocDisplay(ITool* tool, uint32_t code) {
  TRefPtr<ITool> held(tool);
  ToolEventDocDisplay event{{sizeof(ToolEventDocDisplay), kToolEventDocDisplay}, code};
  // Goes straight to the tool, since the manager's HandleEvent reaches only the active slot and a
  // tool being suspended has just left it.
  tool->HandleEvent(&event.hdr);
}

// -- Events -----------------------------------------------------------------------------------

int32_t IToolManagerImp::HandleEvent(ToolEventHdr* event) {
  if (event == nullptr || event->size < sizeof(ToolEventHdr)) return kInvalidArg;
  if (!active_) return kNo;
  // The handler may switch tools and empty active_, so the call runs on its own reference.
  TRefPtr<ITool> tool = active_;
  return tool->HandleEvent(event);
}

int32_t IToolManagerImp::PreviewToolEvent(ITool* tool, int32_t pass, ToolEventHdr* event, int32_t* answer) {
  if (tool == nullptr || event == nullptr || answer == nullptr) return kInvalidArg;
  *answer = 0;
  TFriendWalk walk;
  if (!CopyFriends(tool, walk)) return kOutOfMemory;
  for (auto& friendTool : walk) {
    // Checked against the live list for each friend: one detached by an earlier friend in this
    // walk is skipped.
    if (!IsAttached(tool, friendTool.get())) continue;
    int32_t friendAnswer = 0;
    friendTool->PreviewEvent(tool, pass, event, &friendAnswer);
    if (pass != 0 && friendAnswer != 0) {
      *answer = friendAnswer;
      break;
    }
  }
  return kOk;
}

// -- Channel to the owner ----------------------------------------------------------------------

int32_t IToolManagerImp::ToolNotify(ITool* tool, ToolNotificationHdr* notification) {
  if (tool == nullptr || notification == nullptr || notification->size < sizeof(ToolNotificationHdr)) {
    return kInvalidArg;
  }
  TFriendWalk walk;
  if (!CopyFriends(tool, walk)) return kOutOfMemory;
  for (auto& friendTool : walk) {
    if (IsAttached(tool, friendTool.get())) friendTool->PreviewNotification(tool, notification);
  }
  // owner_ is read after the friends have run, so an owner they changed or detached is respected.
  return owner_ != nullptr ? owner_->HandleToolNotification(this, tool, notification) : kFailed;
}

int32_t IToolManagerImp::ToolDrawRequest(ITool* tool, ToolDrawRequestHdr* request) {
  if (tool == nullptr || request == nullptr || request->size < sizeof(ToolDrawRequestHdr)) return kInvalidArg;
  return owner_ != nullptr ? owner_->HandleDrawRequest(this, tool, request) : kFailed;
}

int32_t IToolManagerImp::ToolQuery(ITool* tool, ToolQueryHdr* query) {
  if (tool == nullptr || query == nullptr || query->size < sizeof(ToolQueryHdr)) return kInvalidArg;
  return owner_ != nullptr ? owner_->HandleToolQuery(this, tool, query) : kFailed;
}

int32_t IToolManagerImp::PostMgrRequest(ToolMgrRequestHdr* request) {
  if (request == nullptr || request->size < sizeof(ToolMgrRequestHdr)) return kInvalidArg;
  return owner_ != nullptr ? owner_->HandleMgrRequest(this, request) : kFailed;
}

// -- Friends --------------------------------------------------------------------------------------

int32_t IToolManagerImp::AddFriendTool(ITool* tool, IFriendTool* friendTool, int32_t reserved) {
  if (tool == nullptr || friendTool == nullptr || reserved != 0 || !IsLinked(tool)) return kInvalidArg;
  // A tool and friend pair is stored once, so a friend sees each record once per tool; the same
  // friend may still be attached to several tools.
  if (IsAttached(tool, friendTool)) return kFailed;
  try {
    friends_.push_back(TFriendLink{TRefPtr<ITool>(tool), friendTool});
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  return kOk;
}

int32_t IToolManagerImp::RemoveFriendTool(ITool* tool, IFriendTool* friendTool) {
  if (tool == nullptr || friendTool == nullptr) return kInvalidArg;
  auto it = std::find_if(friends_.begin(), friends_.end(), [&](const TFriendLink& link) {
    return link.tool.get() == tool && link.friendTool == friendTool;
  });
  if (it == friends_.end()) return kNo;
  // Erasing may release the last hold on the tool; the vector is consistent again before that.
  TFriendLink link = std::move(*it);
  friends_.erase(it);
  return kOk;
}

bool IToolManagerImp::IsLinked(ITool* tool) {
  IToolManager* manager = nullptr;
  if (tool->GetToolManager(&manager) != kOk || manager == nullptr) return false;
  const bool linked = manager == static_cast<IToolManager*>(this);
  // GetToolManager added a reference, which is given back whether or not the manager is this one.
  manager->Release();
  return linked;
}

bool IToolManagerImp::IsAttached(ITool* tool, IFriendTool* friendTool) const {
  return std::any_of(friends_.begin(), friends_.end(), [&](const TFriendLink& link) {
    return link.tool.get() == tool && link.friendTool == friendTool;
  });
}

bool IToolManagerImp::CopyFriends(ITool* tool, TFriendWalk& walk) const {
  try {
    for (const auto& link : friends_) {
      if (link.tool.get() == tool) walk.emplace_back(link.friendTool);
    }
  } catch (const std::bad_alloc&) {
    // The walk may be partly filled here, so callers give up without using it.
    return false;
  }
  return true;
}

}  // namespace Gestra
