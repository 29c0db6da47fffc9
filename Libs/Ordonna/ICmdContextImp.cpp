/*
 * Implements a node in a tree of command contexts: its links, its active branch, its command
 * registrations and its stack of suspended handlers. Activation runs up to the root and is then
 * reported parent by parent, while a typed command is searched down the active branch first. Ids
 * come from a pool reached through the parent chain, so a context has to be linked into a tree
 * before it can register and must give its ids back before it leaves. Handlers and factories can
 * call back into the context, so methods take copies, detach records before freeing a handler and
 * look things up again afterwards.
 */
#include "Ordonna/ICmdContextImp.h"

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Ordonna/CmdInvariant.h"
#include "Fundal/HeldReference.h"
#include "Ordonna/ICmdHandler.h"
#include "Ordonna/ICmdProcessorImp.h"
#include "Ordonna/IRootCmdContextImp.h"
#include "Parlex/MessageText.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Ordonna {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::kOutOfMemory;

namespace {

// Folds only A to Z, whatever the locale: "Line" equals "LINE", but a letter outside ASCII matches
// only byte for byte.
bool EqualNoCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// Copies the next ';'-ended field of `rest` into `field` (size N); false when the ';' is missing or
// the field does not fit.
template <size_t N>
bool TakeDefinitionField(std::string_view& rest, char (&field)[N]) {
  // The terminator needs one of the N bytes: for a 12-byte field a ';' at offset 11 still fits and
  // one at 12 fails. On failure `rest` and `field` stay as they were.
  const size_t end = rest.find(';');
  if (end == std::string_view::npos || end > N - 1) return false;
  std::memcpy(field, rest.data(), end);
  field[end] = '\0';
  rest.remove_prefix(end + 1);
  return true;
}

// The && chain stops at the first bad field, leaving the earlier ones filled in, so the entry is
// usable only on true. "LINE;L;LIGNE;LI;Msgs;" fills all five; without the last ';' it fails, and
// text after the fifth ';' is ignored.
bool SplitDefinition(std::string_view text, TCmdCtxRegEntry& entry) {
  return TakeDefinitionField(text, entry.name1) && TakeDefinitionField(text, entry.shortName1) &&
         TakeDefinitionField(text, entry.name2) && TakeDefinitionField(text, entry.shortName2) &&
         TakeDefinitionField(text, entry.msgListName);
}

// Turns an allocation failure into a result code, so callers can undo their earlier steps instead
// of being left halfway by an exception.
template <class T>
int32_t PushBack(std::vector<T>& list, const T& item) {
  try {
    list.push_back(item);
    return kOk;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

} // namespace

// CastTo compares the address of this variable, not its text, so the address is what identifies
// the class.
const char* const ICmdContextImp::ClassID = "ICmdContextImp";

ICmdContextImp::ICmdContextImp() = default;

// The order matters: finding the processor and giving ids back both go through the parent, so the
// parent link is cut last. ChangeParent is called directly because SetSuperCtx takes a keep-alive
// reference, which must not be taken on an object already being destroyed.
ICmdContextImp::~ICmdContextImp() {
  EndHandlers(Fundal::TRefPtr<ICmdProcessor>::Adopt(ProcessorOfTree()).get());
  UnregisterAllCmds();
  ChangeParent(nullptr);
}

void* ICmdContextImp::CastTo(Fundal::ClassIdRef classId) {
  // The cast comes before the conversion to void*: the interface part can lie at another address
  // than the object, and the receiver casts the void* straight back.
  if (classId == &ClassID) return static_cast<ICmdContext*>(this);
  return IStdInterfaceImp::CastTo(classId);
}

// Deactivates first, so the active branch is closed before handlers end, then empties the stack,
// and only then tells the processor that the context is going. A null processor, or one of another
// class, makes the dynamic_cast null and skips that last step.
void ICmdContextImp::EndHandlers(ICmdProcessor* processor) {
  Deactivate();
  EndWaitingHandlers();
  if (auto* imp = dynamic_cast<ICmdProcessorImp*>(processor)) imp->CmdCtxEnding(this);
}

void ICmdContextImp::EndWaitingHandlers() {
  while (!waitingHandlers_.empty()) {
    // A copy, because Terminate may remove the record from the stack, and the handler is still
    // needed for the comparison below.
    const TWaitingCmdHandlerInfo top = waitingHandlers_.back();
    // The processor takes an ending suspended handler off this stack and frees it unless it is kept
    // alive; a handler that does not report (already terminated, no processor) is taken off here.
    top.handler->Terminate();
    if (!waitingHandlers_.empty() && waitingHandlers_.back().handler == top.handler) {
      waitingHandlers_.pop_back();
      // A kept-alive handler belongs to its registration, which frees it in UnregisterCmd or
      // UnregisterAllCmds; freeing it here as well would free it twice.
      if (top.keptAlive == 0) Fundal::StdClassFree(top.handler);
    }
  }
}

// Empties this context's own stack first, then recurses into the children; a child that is not an
// ICmdContextImp is passed over with its whole branch.
void ICmdContextImp::EndWaitingHandlersOfTree() {
  EndWaitingHandlers();
  const std::vector<ICmdContext*> children = childCtxs_;
  for (ICmdContext* child : children) {
    if (auto* imp = dynamic_cast<ICmdContextImp*>(child)) imp->EndWaitingHandlersOfTree();
  }
}

// Null when the tree has no root. The callers adopt the result, so they drop the processor's
// reference; the root's own reference is dropped here on return.
ICmdProcessor* ICmdContextImp::ProcessorOfTree() {
  IRootCmdContext* root = nullptr;
  if (GetRootCtx(&root) != kOk) return nullptr;
  const auto hold = Fundal::TRefPtr<IRootCmdContext>::Adopt(root);
  ICmdProcessor* processor = nullptr;
  root->GetCmdProcessor(&processor);
  return processor;
}

// -- Tree ---------------------------------------------------------------------

int32_t ICmdContextImp::GetSuperCtx(ICmdContext** out) { return Fundal::HandOutHeld(superCtx_, out); }

int32_t ICmdContextImp::SetSuperCtx(ICmdContext* parent) {
  // Checks both directions of the link: after a failed AddChildCtx superCtx_ is already set but
  // the parent's list lacks this context, and the same call must then try again.
  if (parent != nullptr && parent == superCtx_ && parent->IsChildCtx(this) == kOk) return kOk;
  // Leaving the old parent may drop the last reference to this context.
  const Fundal::TRefPtr<ICmdContext> keepAlive(this);
  return ChangeParent(parent);
}

// superCtx_ still names the old parent while RemoveChildCtx runs, because that may deactivate this
// context, which reports through superCtx_. The new parent gains its reference before the old one
// loses its own, so rejoining the same parent cannot destroy it in between.
int32_t ICmdContextImp::ChangeParent(ICmdContext* parent) {
  ICmdContext* old = superCtx_;
  if (old != nullptr) old->RemoveChildCtx(this);
  if (parent != nullptr) parent->AddRef();
  superCtx_ = parent;
  if (old != nullptr) old->Release();
  return parent != nullptr ? parent->AddChildCtx(this) : kOk;
}

int32_t ICmdContextImp::GetRootCtx(IRootCmdContext** out) {
  if (out == nullptr) return kInvalidArg;
  *out = nullptr;
  if (superCtx_ != nullptr) return superCtx_->GetRootCtx(out);
  // CastTo answers a void*, so the static_cast adjusts nothing: an override must return exactly an
  // IRootCmdContext* for this id.
  auto* root = static_cast<IRootCmdContext*>(CastTo(&IRootCmdContextImp::ClassID));
  if (root == nullptr) return kFailed;
  root->AddRef();
  *out = root;
  return kOk;
}

int32_t ICmdContextImp::GetName(char* buffer, uint32_t* length) {
  if (buffer == nullptr && length == nullptr) return kInvalidArg;
  // Copies the whole array however short the name is, so the buffer must have the full size.
  if (buffer != nullptr) std::memcpy(buffer, name_, sizeof name_);
  if (length != nullptr) *length = static_cast<uint32_t>(std::strlen(name_));
  return kOk;
}

int32_t ICmdContextImp::SetName(const char* name) {
  if (name == nullptr) return kInvalidArg;
  Parlex::CopyCut(name, name_, sizeof name_);
  return kOk;
}

int32_t ICmdContextImp::AddChildCtx(ICmdContext* child) {
  if (child == nullptr) return kInvalidArg;
  // The reference is added only after the append succeeded, so a failure leaves no count behind.
  if (int32_t rc = PushBack(childCtxs_, child); rc != kOk) return rc;
  child->AddRef();
  return kOk;
}

int32_t ICmdContextImp::RemoveChildCtx(ICmdContext* child) {
  if (child == nullptr) return kInvalidArg;
  if (std::find(childCtxs_.begin(), childCtxs_.end(), child) == childCtxs_.end()) return kFailed;
  // A child that leaves must not stay the active one: its parent would point at it afterwards.
  if (child == activeChildCtx_) child->Deactivate();
  // Still set when the child did not report back, for example because it was already inactive and
  // its Deactivate returned at once.
  if (child == activeChildCtx_) activeChildCtx_ = nullptr;
  // Searched again because the deactivation can run code that changes the list, which would make
  // an earlier iterator stale.
  const auto it = std::find(childCtxs_.begin(), childCtxs_.end(), child);
  if (it == childCtxs_.end()) return kFailed;
  childCtxs_.erase(it);
  // Comes last, since it may drop the final reference and destroy the child.
  child->Release();
  return kOk;
}

int32_t ICmdContextImp::IsChildCtx(ICmdContext* child) {
  if (child == nullptr) return kInvalidArg;
  return std::find(childCtxs_.begin(), childCtxs_.end(), child) != childCtxs_.end() ? kOk : kNo;
}

// -- Activation ------------------------------------------------------------------

int32_t ICmdContextImp::Activate() {
  if (active_) return kOk;
  // An inactive context has no active child: Deactivate closes the child before it clears active_.
  CheckInvariant(activeChildCtx_ == nullptr, "FActiveChildCtx == NULL");
  // The parent must be active before it records an active child. With A active under a parent P,
  // B.Activate() finds P already active, sets B's flag, and P then deactivates A before it stores
  // B.
  if (superCtx_ != nullptr) superCtx_->Activate();
  active_ = true;
  if (superCtx_ != nullptr) superCtx_->ChildCtxActivated(this);
  return kOk;
}

int32_t ICmdContextImp::Deactivate() {
  if (!active_) return kOk;
  if (activeChildCtx_ != nullptr) {
    activeChildCtx_->Deactivate();
    // The child is expected to have cleared this field through ChildCtxDeactivated; if it is still
    // set, the two sides disagree about who is active.
    CheckInvariant(activeChildCtx_ == nullptr, "FActiveChildCtx == NULL");
  }
  // Cleared before the parent is told, so a Deactivate called back from there returns at once.
  active_ = false;
  if (superCtx_ != nullptr) superCtx_->ChildCtxDeactivated(this);
  return kOk;
}

int32_t ICmdContextImp::IsActive() { return active_ ? kOk : kNo; }

int32_t ICmdContextImp::ChildCtxActivated(ICmdContext* child) {
  if (child == nullptr) return kInvalidArg;
  if (activeChildCtx_ != nullptr && activeChildCtx_ != child) {
    // The old child goes before the new one is stored, because its report through
    // ChildCtxDeactivated requires that it is still the recorded one and then sets the field to
    // null.
    activeChildCtx_->Deactivate();
    CheckInvariant(activeChildCtx_ == nullptr, "FActiveChildCtx == NULL");
  }
  activeChildCtx_ = child;
  return kOk;
}

int32_t ICmdContextImp::ChildCtxDeactivated(ICmdContext* child) {
  if (child == nullptr) return kInvalidArg;
  CheckInvariant(activeChildCtx_ == child, "FActiveChildCtx == inCtx");
  activeChildCtx_ = nullptr;
  return kOk;
}

// -- Command ids -------------------------------------------------------------------

int32_t ICmdContextImp::FindUnusedCmdID(uint16_t* id) {
  if (id == nullptr) return kInvalidArg;
  *id = 0;
  return superCtx_ != nullptr ? superCtx_->FindUnusedCmdID(id) : kFailed;
}

int32_t ICmdContextImp::CheckCmdIDIsUsed(uint16_t id) {
  // Callers test for kOk, so the kFailed of a context without a parent counts as "not in use".
  return superCtx_ != nullptr ? superCtx_->CheckCmdIDIsUsed(id) : kFailed;
}

int32_t ICmdContextImp::MarkCmdIDAsUsed(uint16_t id) {
  return superCtx_ != nullptr ? superCtx_->MarkCmdIDAsUsed(id) : kFailed;
}

int32_t ICmdContextImp::MarkCmdIDAsUnused(uint16_t id) {
  return superCtx_ != nullptr ? superCtx_->MarkCmdIDAsUnused(id) : kFailed;
}

// -- Registrations -------------------------------------------------------------------

TCmdCtxRegEntry* ICmdContextImp::FindEntry(uint16_t id) {
  // The pointer leads into the vector, so it holds only until a registration is added or removed;
  // code that calls out in between must search again.
  const auto it = std::find_if(regEntries_.begin(), regEntries_.end(),
                               [id](const TCmdCtxRegEntry& e) { return e.cmdID == id; });
  return it != regEntries_.end() ? &*it : nullptr;
}

int32_t ICmdContextImp::RegisterCmd(TCmdCtxRegEntry* entry) {
  if (entry == nullptr) return kInvalidArg;
  if (int32_t rc = FindUnusedCmdID(&entry->cmdID); rc != kOk) {
    entry->cmdID = 0;
    return rc;
  }
  // Set before the append, so that the stored copy carries the owner and the id as well.
  entry->ownerCtx = this;
  entry->keptAliveHandler = nullptr;
  if (int32_t rc = PushBack(regEntries_, *entry); rc != kOk) {
    // FindUnusedCmdID has already reserved the id; without this it would stay taken with no
    // registration behind it.
    MarkCmdIDAsUnused(entry->cmdID);
    entry->cmdID = 0;
    return rc;
  }
  MarkCmdIDAsUsed(entry->cmdID);
  return kOk;
}

int32_t ICmdContextImp::RegisterCmd(const char* definition, TCmdHandlerFactory factory, void* userPointer,
                                    uint32_t userValue, uint16_t* outId) {
  if (outId != nullptr) *outId = 0;
  if (definition == nullptr || factory == nullptr) return kInvalidArg;
  TCmdCtxRegEntry entry{};
  // Splits into a local entry, so a definition that fails halfway leaves no trace in the context.
  if (!SplitDefinition(definition, entry)) return kFailed;
  entry.createHandler = factory;
  entry.userPointer = userPointer;
  entry.userValue = userValue;
  const int32_t rc = RegisterCmd(&entry);
  if (rc == kOk && outId != nullptr) *outId = entry.cmdID;
  return rc;
}

int32_t ICmdContextImp::UnregisterCmd(uint16_t id) {
  if (CheckCmdIDIsUsed(id) != kOk) return kFailed;
  TCmdCtxRegEntry* entry = FindEntry(id);
  if (entry == nullptr) return kNo;
  // Saved before the erase, which shifts later entries into this place and leaves `entry` pointing
  // at the wrong registration or past the end.
  ICmdHandler* keptAlive = entry->keptAliveHandler;
  regEntries_.erase(regEntries_.begin() + (entry - regEntries_.data()));
  MarkCmdIDAsUnused(id);
  // Last: the handler's end reaches the processor, which may run other handlers' code.
  Fundal::StdClassFree(keptAlive);
  return kOk;
}

int32_t ICmdContextImp::UnregisterCmd(TCmdCtxRegEntry* entry) {
  if (entry == nullptr || entry->ownerCtx != static_cast<ICmdContext*>(this)) return kInvalidArg;
  const int32_t rc = UnregisterCmd(entry->cmdID);
  // A second call with the same entry then fails, as 0 is never an id in use.
  if (rc == kOk) entry->cmdID = 0;
  return rc;
}

int32_t ICmdContextImp::UnregisterAllCmds() {
  // Takes the front entry anew each time instead of iterating, because ending a kept-alive handler
  // can change the list. The entry is out and its id free before that handler ends; anything
  // registered meanwhile is removed too.
  while (!regEntries_.empty()) {
    const TCmdCtxRegEntry entry = regEntries_.front();
    regEntries_.erase(regEntries_.begin());
    if (CheckCmdIDIsUsed(entry.cmdID) == kOk) MarkCmdIDAsUnused(entry.cmdID);
    Fundal::StdClassFree(entry.keptAliveHandler);
  }
  return kOk;
}

int32_t ICmdContextImp::CreateAndKeepAlive(ICmdProcessor* processor, uint16_t id) {
  if (CheckCmdIDIsUsed(id) != kOk) return kInvalidArg;
  const TCmdCtxRegEntry* entry = FindEntry(id);
  if (entry == nullptr || entry->keptAliveHandler != nullptr || entry->createHandler == nullptr) return kOk;
  // The factory gets a copy: if it registers a command, the vector may move and `entry` would
  // dangle.
  const TCmdCtxRegEntry stored = *entry;
  ICmdHandler* handler = stored.createHandler(&stored, processor);
  if (handler == nullptr) return kOk;
  // The factory may have changed the registrations.
  TCmdCtxRegEntry* now = FindEntry(id);
  // Either the registration is gone or a nested call has already given it a handler, so this one
  // has no owner and is freed.
  if (now == nullptr || now->keptAliveHandler != nullptr) {
    Fundal::StdClassFree(handler);
    return kOk;
  }
  now->keptAliveHandler = handler;
  return kOk;
}

int32_t ICmdContextImp::CompareTxtCmdWithEntry(const char* text, const TCmdCtxRegEntry* entry) {
  if (text == nullptr || entry == nullptr) return kNo;
  const std::string_view typed = text;
  for (std::string_view name : {FieldText(entry->name1), FieldText(entry->shortName1), FieldText(entry->name2),
                                FieldText(entry->shortName2)}) {
    if (EqualNoCase(typed, name)) return kOk;
  }
  return kNo;
}

int32_t ICmdContextImp::FindCmd(const char* text, ICmdContext** outCtx, TCmdCtxRegEntry* outEntry) {
  if (text == nullptr || outCtx == nullptr || outEntry == nullptr) return kInvalidArg;
  // A failed search below has set the outputs to "not found"; a match in this context overwrites
  // them.
  if (activeChildCtx_ != nullptr && activeChildCtx_->FindCmd(text, outCtx, outEntry) == kOk) return kOk;
  for (const TCmdCtxRegEntry& e : regEntries_) {
    if (CompareTxtCmdWithEntry(text, &e) != kOk) continue;
    // A stored registration's id must stay marked in the pool; freeing it there without
    // unregistering would let another command receive the same id.
    CheckInvariant(CheckCmdIDIsUsed(e.cmdID) == kOk, "CheckCmdIDIsUsed( e->cmdID ) == IR_OK");
    *outCtx = this;
    *outEntry = e;
    return kOk;
  }
  *outCtx = nullptr;
  // Only the id is cleared; the caller's other fields keep their old contents, so they mean
  // nothing after kNo.
  outEntry->cmdID = 0;
  return kNo;
}

int32_t ICmdContextImp::EnumCmds(TCmdCtxEnumProc proc, void* user) {
  if (proc == nullptr) return kInvalidArg;
  std::vector<TCmdCtxRegEntry> entries;
  try {
    // An entry unregistered during the walk is therefore still visited, and one registered during
    // it is not. The pointers passed to `proc` lead into this copy and end with the call.
    entries = regEntries_;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  for (const TCmdCtxRegEntry& e : entries) {
    if (proc(&e, user) != 0) return kOk;
  }
  return kNo;
}

// -- The program's services (hooks) --------------------------------------------------

int32_t ICmdContextImp::QueryInterfaceByName(const char* name, Fundal::IStdInterface** out) {
  if (out != nullptr) *out = nullptr;
  return name != nullptr && out != nullptr ? kNotImplemented : kInvalidArg;
}

int32_t ICmdContextImp::SelectTool(const char*) { return kNotImplemented; }

int32_t ICmdContextImp::SimulateClick(const Fundal::T_POINT3D*, int32_t) { return kNotImplemented; }

int32_t ICmdContextImp::DispatchAppCmd(uint32_t code, void* data, int32_t direction) {
  // The base class only passes the code on, so the deepest active context ends the descent with
  // kNo unless an override takes it.
  if (direction == 0) return activeChildCtx_ != nullptr ? activeChildCtx_->DispatchAppCmd(code, data, 0) : kNo;
  if (direction != 1) return kInvalidArg;
  if (superCtx_ != nullptr) return superCtx_->DispatchAppCmd(code, data, 1);
  const auto processor = Fundal::TRefPtr<ICmdProcessor>::Adopt(ProcessorOfTree());
  return processor ? processor->ExecAppCmd(code, data) : kFailed;
}

// -- Suspended handlers ---------------------------------------------------------------

int32_t ICmdContextImp::PushCmdHandler(const TWaitingCmdHandlerInfo* info) {
  if (info == nullptr) return kInvalidArg;
  return PushBack(waitingHandlers_, *info);
}

int32_t ICmdContextImp::PopCmdHandler(TWaitingCmdHandlerInfo* out) {
  if (out == nullptr) return kInvalidArg;
  if (waitingHandlers_.empty()) return kFailed;
  *out = waitingHandlers_.back();
  waitingHandlers_.pop_back();
  return kOk;
}

int32_t ICmdContextImp::PopCmdHandlerEx(ICmdHandler* handler, TWaitingCmdHandlerInfo* out) {
  if (out == nullptr) return kInvalidArg;
  // Searches from the back, where the most recent record is, so a handler suspended more than once
  // gives up its latest record first.
  const auto it = std::find_if(waitingHandlers_.rbegin(), waitingHandlers_.rend(), [handler](const auto& w) {
    return handler == nullptr || w.handler == handler;
  });
  if (it == waitingHandlers_.rend()) return kFailed;
  *out = *it;
  // A reverse iterator's base() lies one element after the one it refers to. For records a, b, c
  // with `it` at b, it.base() is c, and std::next(it).base() is b, the one to erase.
  waitingHandlers_.erase(std::next(it).base());
  return kOk;
}

bool ICmdContextImp::IsWaiting(const ICmdHandler* handler) const {
  return std::any_of(waitingHandlers_.begin(), waitingHandlers_.end(),
                     [handler](const TWaitingCmdHandlerInfo& info) { return info.handler == handler; });
}

int32_t ICmdContextImp::CanPopCmdHandler() { return waitingHandlers_.empty() ? kNo : kOk; }

int32_t ICmdContextImp::CmdHandlerTerminated(TCmdCtxRegEntry*, int32_t) { return kOk; }

int32_t ICmdContextImp::QueryDataValue(const char*, void*) { return kNo; }

} // namespace Ordonna
