/*
 * Keeps the state common to the tools and carries traffic both ways between a tool and its
 * manager. Input enters at HandleEvent, passes the manager's friends, goes through Dispatch to a
 * virtual handler and is then shown to the friends again. Output leaves through the manager's
 * ToolNotify, with SendState building the bare records for state changes, while draw requests and
 * queries have their own manager calls. The manager link is not counted and may turn null during a
 * callback.
 */
#include "Gestra/IToolImp.h"

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Gestra/IToolManager.h"
#include "Gestra/IToolRegistry.h"
#include "Gestra/TOutParams.h"

#include <new>

namespace Gestra {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::kOutOfMemory;

const char* const IToolImp::ClassID = "IToolImp";

void* IToolImp::CastTo(Fundal::ClassIdRef classId) {
  // The match is on the address of the ClassID variable, not on its text. The caller must turn the
  // void pointer back into an ITool pointer, since the cast here fixes that type.
  if (classId == &ClassID) return static_cast<ITool*>(this);
  return IStdInterfaceImp::CastTo(classId);
}

// -- Links ---------------------------------------------------------------------

int32_t IToolImp::GetToolRegistry(IToolRegistry** out) { return HandOut(registry_, out); }

int32_t IToolImp::SetToolRegistry(IToolRegistry* registry) {
  // A plain pointer without a count: the registry has to pass null before it goes away, or
  // GetToolRegistry would hand out a dead object.
  registry_ = registry;
  return kOk;
}

int32_t IToolImp::GetToolManager(IToolManager** out) { return HandOut(manager_, out); }

int32_t IToolImp::SetToolManager(IToolManager* manager) {
  manager_ = manager;
  return kOk;
}

// -- Identity ----------------------------------------------------------------------

int32_t IToolImp::GetName(const char** out) { return CopyOut(name_.c_str(), out); }

int32_t IToolImp::SetName(const char* name) {
  if (name == nullptr) return kInvalidArg;
  try {
    // The assignment either completes or throws with name_ unchanged, which is what keeps the old
    // name on kOutOfMemory.
    name_ = name;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  return kOk;
}

int32_t IToolImp::CheckName(const char* name) {
  if (name == nullptr) return kInvalidArg;
  return name_ == name ? kOk : kNo;
}

int32_t IToolImp::GetID(uint32_t* out) { return CopyOut(id_, out); }

int32_t IToolImp::SetID(uint32_t id) {
  id_ = id;
  return kOk;
}

// -- Activity ----------------------------------------------------------------------

int32_t IToolImp::Activate() {
  // Set before the notification, so code run by the callback finds the tool active already.
  active_ = true;
  SendState(kToolNotifyActivated);
  return kOk;
}

int32_t IToolImp::Deactivate() {
  active_ = false;
  SendState(kToolNotifyDeactivated);
  return kOk;
}

int32_t IToolImp::HandleEvent(ToolEventHdr* event) {
  if (event == nullptr || event->size < sizeof(ToolEventHdr) || !EventIsWhole(*event)) return kInvalidArg;
  // A friend or the owner may free the tool from inside a callback; it lives until the event is done.
  Fundal::TRefPtr<IToolImp> self(this);
  if (manager_ != nullptr) {
    int32_t swallow = 0;
    // A preview that fails, for example for lack of memory to copy the friends, ends the event
    // with its code. A swallowed event ends here too: neither the handler nor the second pass sees
    // it.
    const int32_t code = manager_->PreviewToolEvent(this, 1, event, &swallow);
    if (code != kOk) return code;
    if (swallow != 0) return kOk;
  }
  const int32_t code = Dispatch(*event);
  // Tested again because the handler may have led to the tool being unlinked, which sets manager_
  // to null.
  if (manager_ != nullptr) {
    int32_t ignored = 0;
    manager_->PreviewToolEvent(this, 0, event, &ignored);
  }
  return code;
}

int32_t IToolImp::Dispatch(ToolEventHdr& event) {
  // EventIsWhole has checked that the record holds the type's whole layout.
  switch (event.type) {
    // Down, up and click share one layout, so the type alone picks the handler. The casts rely on
    // each record beginning with its ToolEventHdr.
    case kToolEventMouseDown: return DoMouseDown(reinterpret_cast<ToolEventMouseClick&>(event));
    case kToolEventMouseMove: return DoMouseMove(reinterpret_cast<ToolEventMouseMove&>(event));
    case kToolEventMouseUp: return DoMouseUp(reinterpret_cast<ToolEventMouseClick&>(event));
    case kToolEventMouseClick: return DoMouseClick(reinterpret_cast<ToolEventMouseClick&>(event));
    case kToolEventKeyDown: return DoKeyDown(reinterpret_cast<ToolEventKeyDown&>(event));
    case kToolEventDocDisplay: return DoDocDisplay(reinterpret_cast<ToolEventDocDisplay&>(event));
    case kToolEventDoAction: return DoAction(reinterpret_cast<ToolEventDoAction&>(event));
    default: return kInvalidArg;
  }
}

int32_t IToolImp::GetPhase(int32_t* out) { return CopyOut(phase_, out); }

int32_t IToolImp::GetPrevPhase(int32_t* out) { return CopyOut(prevPhase_, out); }

int32_t IToolImp::ChangePhase(int32_t phase, int32_t again) {
  if (phase == phase_ && again == 0) return kOk;
  // Both fields are set before the notification, so receivers read the new pair. From phase 1,
  // ChangePhase(2, 0) leaves 1 as the previous phase; a following ChangePhase(2, 1) reports again
  // and makes the previous phase 2.
  prevPhase_ = phase_;
  phase_ = phase;
  SendState(kToolNotifyPhaseChanged);
  return kOk;
}

int32_t IToolImp::PostActionDone(ToolNotificationHdr* given, int32_t* answer) {
  if (answer == nullptr) return kInvalidArg;
  ToolNotificationHdr bare{sizeof(ToolNotificationHdr), kToolNotifyActionDone, id_};
  return NotifyToMgrActionDone(given != nullptr ? given : &bare, answer);
}

int32_t IToolImp::SetIsCyclic(int32_t cyclic) {
  cyclic_ = cyclic != 0;
  return kOk;
}

int32_t IToolImp::IsCyclic() { return cyclic_ ? kOk : kNo; }

int32_t IToolImp::GetKnownPt(uint32_t, ToolEventCoords* out) {
  if (out == nullptr) return kInvalidArg;
  *out = ToolEventCoords{};
  return kNo;
}

int32_t IToolImp::GetOption(uint32_t option, uint32_t* value) {
  return option == 0 ? CopyOut(options_, value) : kInvalidArg;
}

int32_t IToolImp::SetOption(uint32_t option, uint32_t value) {
  if (option != 0) return kInvalidArg;
  options_ = value;
  return kOk;
}

// -- Event handlers --------------------------------------------------------------------

int32_t IToolImp::DoMouseDown(ToolEventMouseClick&) { return kNo; }
int32_t IToolImp::DoMouseMove(ToolEventMouseMove&) { return kNo; }
int32_t IToolImp::DoMouseUp(ToolEventMouseClick&) { return kNo; }
int32_t IToolImp::DoMouseClick(ToolEventMouseClick&) { return kNo; }
int32_t IToolImp::DoKeyDown(ToolEventKeyDown&) { return kNo; }
int32_t IToolImp::DoDocDisplay(ToolEventDocDisplay&) { return kNo; }
int32_t IToolImp::DoAction(ToolEventDoAction&) { return kNo; }

// -- Channel to friends and owner -------------------------------------------------------

int32_t IToolImp::NotifyToMgrActionDone(ToolNotificationHdr* record, int32_t* answer) {
  if (record == nullptr || answer == nullptr || record->size < sizeof(ToolNotificationHdr))
    return kInvalidArg;
  if (manager_ == nullptr) {
    *answer = kFailed;
    return kFailed;
  }
  record->code = kToolNotifyActionDone;
  // The code may come from the manager itself: without an owner, or when the friends cannot be
  // copied, its failure lands in *answer as a refusal while this method still returns kOk. Callers
  // must look at both.
  const int32_t ownerCode = manager_->ToolNotify(this, record);
  // An owner that answers 1 has handled the action and had nothing to do (a pan, an empty window);
  // the tool goes on as after 0. Codes from 2 up are refusals.
  *answer = ownerCode == kNo ? kOk : ownerCode;
  return kOk;
}

int32_t IToolImp::NotifyToMgrEndOfCycle() { return SendState(kToolNotifyEndOfCycle); }

int32_t IToolImp::SendNotification(ToolNotificationHdr* record) {
  if (manager_ == nullptr) return kFailed;
  return manager_->ToolNotify(this, record);
}

int32_t IToolImp::SendState(uint32_t code) {
  ToolNotificationHdr record{sizeof(ToolNotificationHdr), code, id_};
  return SendNotification(&record);
}

int32_t IToolImp::PostDrawRequest(ToolDrawRequestHdr* request) {
  if (request == nullptr) return kInvalidArg;
  if (manager_ == nullptr) return kFailed;
  return manager_->ToolDrawRequest(this, request);
}

int32_t IToolImp::ReqMinTrackSize(Fundal::T_POINT3D* size) {
  if (size == nullptr) return kInvalidArg;
  if (manager_ == nullptr) return kFailed;
  // The owner fills a copy, so a failed query cannot leave *size half changed. The size counts
  // header and payload: 8 bytes plus three doubles of 8 make 32.
  ToolMinTrackQuery query{{sizeof(ToolMinTrackQuery), kToolQueryMinTrackSize}, *size};
  const int32_t code = manager_->ToolQuery(this, &query.hdr);
  if (code == kOk) *size = query.size;
  return code;
}

int32_t IToolImp::QueryAcceptPt(const ToolEventCoords* point) {
  return point == nullptr ? kInvalidArg : kNotImplemented;
}

}  // namespace Gestra
