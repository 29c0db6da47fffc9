/*
 * Keeps one set of used command ids for a whole context tree and relays activation changes to the
 * linked processor. Each id method that takes an id refuses one outside 1 to 0x7FFF before it
 * touches the set. FindUnusedCmdID also reserves what it finds, so a caller that doesn't use the
 * id has to give it back through MarkCmdIDAsUnused. Activation changes run through the base class
 * first, and the processor hears of them only if the base answered kOk.
 */
#include "Ordonna/IRootCmdContextImp.h"

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Fundal/HeldReference.h"
#include "Ordonna/ICmdProcessor.h"

namespace Ordonna {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;

namespace {
bool IsCmdID(uint16_t id) { return id != 0 && id <= kMaxCmdID; }
} // namespace

const char* const IRootCmdContextImp::ClassID = "IRootCmdContextImp";

IRootCmdContextImp::IRootCmdContextImp() = default;

IRootCmdContextImp::~IRootCmdContextImp() {
  // Has to come before the link is dropped, since it is handed the processor that the next line
  // lets go.
  EndHandlers(cmdProcessor_);
  SetCmdProcessor(nullptr);
}

void* IRootCmdContextImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IRootCmdContext*>(this);
  return ICmdContextImp::CastTo(classId);
}

int32_t IRootCmdContextImp::ChildCtxActivated(ICmdContext* child) {
  if (int32_t rc = ICmdContextImp::ChildCtxActivated(child); rc != kOk) return rc;
  // The local reference keeps the processor alive through the call, even if the call makes the
  // root drop its link.
  const Fundal::TRefPtr<ICmdProcessor> processor(cmdProcessor_);
  return processor ? processor->CmdCtxActivated(child) : kOk;
}

int32_t IRootCmdContextImp::ChildCtxDeactivated(ICmdContext* child) {
  if (int32_t rc = ICmdContextImp::ChildCtxDeactivated(child); rc != kOk) return rc;
  const Fundal::TRefPtr<ICmdProcessor> processor(cmdProcessor_);
  if (processor) processor->CmdCtxDeactivated(child);
  return kOk;
}

int32_t IRootCmdContextImp::FindUnusedCmdID(uint16_t* id) {
  if (id == nullptr) return kInvalidArg;
  *id = 0;
  // Lowest id first: with 1 and 2 taken, Add refuses both and 3 is returned. The counter can't
  // wrap, since the loop ends at 0x8000.
  for (uint16_t candidate = 1; candidate <= kMaxCmdID; ++candidate) {
    if (cmdIDs_.Add(candidate)) continue; // taken
    // A set whose bit field could not be allocated answers "added" without holding anything.
    if (!cmdIDs_.Check(candidate)) return kOutOfMemory;
    *id = candidate;
    return kOk;
  }
  return kFailed;
}

int32_t IRootCmdContextImp::CheckCmdIDIsUsed(uint16_t id) {
  if (!IsCmdID(id)) return kInvalidArg;
  return cmdIDs_.Check(id) ? kOk : kNo;
}

int32_t IRootCmdContextImp::MarkCmdIDAsUsed(uint16_t id) {
  if (!IsCmdID(id)) return kInvalidArg;
  cmdIDs_.Add(id);
  return kOk;
}

int32_t IRootCmdContextImp::MarkCmdIDAsUnused(uint16_t id) {
  if (!IsCmdID(id)) return kInvalidArg;
  cmdIDs_.Remove(id);
  return kOk;
}

int32_t IRootCmdContextImp::GetCmdProcessor(ICmdProcessor** out) { return Fundal::HandOutHeld(cmdProcessor_, out); }

int32_t IRootCmdContextImp::SetCmdProcessor(ICmdProcessor* processor) {
  Fundal::ReplaceHeld(cmdProcessor_, processor);
  return kOk;
}

int32_t IRootCmdContextImp::RegisterCmds() { return kOk; }

int32_t IRootCmdContextImp::UnregisterCmds() { return kOk; }

} // namespace Ordonna
