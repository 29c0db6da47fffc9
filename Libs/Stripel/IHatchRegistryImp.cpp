/*
 * Keeps the registered handlers and their definitions in two record lists and routes hatching work
 * to the handler that owns a definition. The definitions of one handler stand next to each other
 * in defs_, and the handler's record marks the first and last of that run; defNodes_ leads from an
 * id to its list node. Adding and removing must keep all three in step. Removing a record runs its
 * clear procedure, which frees a definition, or frees a handler's definitions and lets the handler
 * go. Geometry calls look up the id, find the owner through the definition's record and pass the
 * caller's record on.
 */
#include "Stripel/IHatchRegistryImp.h"

#include "Contara/TRecListAccess.h"
#include "Fundal/DSStruct.h"
#include "Fundal/OutOfMemory.h"
#include "Fundal/ResultCodes.h"
#include "Stripel/IHatchHandler.h"
#include "Toolra/DXFWriter.h"
#include "Toolra/TMakeAllocSafe.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace Stripel {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;

// CastTo compares the address of this member, not its text, so the string may change but the
// member must stay unique.
const char* const IHatchRegistryImp::ClassID = "IHatchRegistryImp";

// Describes one handler's run in defs_: every node from firstDef to lastDef belongs to this
// handler, and none outside it does. Both ends are null together, exactly when defCount is 0.
struct IHatchRegistryImp::THandlerReg {
  IHatchHandler* handler; // one reference held
  uint32_t defCount;
  Node* firstDef; // null when the handler has no definition
  Node* lastDef;
};

// Points to the handler's list node and not to the handler itself, because removing a definition
// must also update the run and the count kept in the handler's record.
struct IHatchRegistryImp::TDefReg {
  Node* handlerNode;
  HatchDefinitionHdr* def; // owned
  uintptr_t id;
};

namespace {

constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

// Gives a reference into the list's own storage, so writing to it changes the stored record. The
// node must be a live one of that very list, and Rec the type the list was made for: nothing is
// checked here.
template <class Rec>
Rec& RecordOf(Contara::IRecList* list, Contara::TRecListNodeType_Dummy* node) {
  void* record = nullptr;
  list->GetDataEx(node, &record);
  return *static_cast<Rec*>(record);
}

// Shared by all registries, so that an id handed to the wrong registry is not taken for one of its own.
std::atomic<uintptr_t> lastDefId{0};

// Folds A to Z only, whatever the locale; other bytes, accented letters included, must match
// exactly.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The definition's name field (not necessarily terminated) equals `name` without regard to case.
bool NameEquals(const HatchDefinitionHdr& def, const char* name) {
  const std::size_t len = strnlen(def.name, sizeof def.name);
  for (std::size_t i = 0; i < len; ++i) {
    // The test for the end of `name` keeps the loop from reading past a shorter string. With the
    // field "ANSI31", "ansi3" fails here at i = 5, while "ansi310" passes the loop and fails at
    // the final test, since name[6] is '0'.
    if (name[i] == '\0' || AsciiLower(name[i]) != AsciiLower(def.name[i])) return false;
  }
  return name[len] == '\0';
}

// A handler that cannot tell its GUID matches nothing, not even a zero GUID.
bool SameGUID(IHatchHandler* handler, const Fundal::GUID& guid) {
  Fundal::GUID own{};
  return handler->GetInfo(kHatchInfoGUID, &own) == kOk && own == guid;
}

// Draw procedure of HatchFigureToDXF: the user value is the DXF writer's handle.
int32_t DrawIntoDXF(HatchFigDrawProcParms* r) {
  // Begin and end records carry no geometry for the file and are passed over.
  if (r->kind != kHatchDrawSegment) return 0;
  void* dxf = reinterpret_cast<void*>(r->user);
  if ((r->segFlags & kHatchSegmentDot) != 0) {
    Toolra::DXFPoint(dxf, r->p1.x, r->p1.y, 0.0, "HATCH");
  } else {
    Toolra::DXFLineC(dxf, r->p1.x, r->p1.y, 0.0, r->p2.x, r->p2.y, 0.0, "HATCH", 3);
  }
  return 0;
}

// The figure's points as closed polylines, a new one at every change of path.
int32_t WriteFigureOutline(void* dxf, const HatchFigureParms& p) {
  constexpr uint32_t kFigureColor = 7;
  // With a point array the first point's path is the starting value, so a figure that begins with
  // path 2 does not open with an empty polyline.
  uint32_t path = p.points != nullptr && p.pointCount > 0 ? p.points[0].path : 0;
  Toolra::DXFBeginPoly(dxf, "FIGURE", 0.0, 1, kFigureColor);
  for (uint32_t i = 0; i < p.pointCount; ++i) {
    HatchFigurePt pt{};
    if (p.points != nullptr) {
      pt = p.points[i];
    } else if (int32_t rc = p.pointProc(i, &pt, p.pointUser); rc != kOk) {
      // The polyline begun above is ended before the procedure's failure code goes back, so begin
      // and end calls stay paired.
      Toolra::DXFEndPoly(dxf, "FIGURE");
      return rc;
    }
    if (pt.path != path) {
      Toolra::DXFEndPoly(dxf, "FIGURE");
      Toolra::DXFBeginPoly(dxf, "FIGURE", 0.0, 1, kFigureColor);
      path = pt.path;
    }
    Toolra::DXFPolyVertex(dxf, pt.x, pt.y, "FIGURE", kFigureColor);
  }
  Toolra::DXFEndPoly(dxf, "FIGURE");
  return kOk;
}

} // namespace

// A constructor cannot answer a result code, so a list that could not be made stays null and the
// methods have to allow for that. The clear procedures get this registry as their user value, as
// they are static.
IHatchRegistryImp::IHatchRegistryImp() {
  handlers_ = Contara::NewRecordList(sizeof(THandlerReg));
  defs_ = Contara::NewRecordList(sizeof(TDefReg));
  if (handlers_ != nullptr) handlers_->SetClearProc(&ClearHandlerReg, this);
  if (defs_ != nullptr) defs_->SetClearProc(&ClearDefReg, this);
}

IHatchRegistryImp::~IHatchRegistryImp() {
  // Definitions go first, which also empties every handler's run; ClearHandlerReg then finds
  // nothing to walk. Both steps need the two lists, so these are freed last.
  ClearAllHatchDefs();
  UnregisterAllHatchHandlers();
  Fundal::StdClassFree(defs_);
  Fundal::StdClassFree(handlers_);
}

void* IHatchRegistryImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IHatchRegistry*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

// -- Clear procedures -----------------------------------------------------------------------------

// Runs for every handler record removed: its definitions go first (the last one is read before the
// walk, since each removal moves the record's first and last), then the mutual references end.
void IHatchRegistryImp::ClearHandlerReg(void* record, Node*, void* user) {
  auto* self = static_cast<IHatchRegistryImp*>(user);
  auto* reg = static_cast<THandlerReg*>(record);
  Node* const last = reg->lastDef;
  for (Node* node = reg->firstDef; node != nullptr;) {
    // The next node is read before the removal, which makes the current one invalid. The walk ends
    // at the handler's last definition, since the node behind it belongs to another handler.
    // RemoveDefinitionNode writes to this handler's record through its node, so the record must
    // still be readable while this procedure runs.
    Node* next = nullptr;
    if (node != last) self->defs_->GetNext(node, &next);
    self->RemoveDefinitionNode(node);
    node = next;
  }
  IHatchHandler* handler = reg->handler;
  // The handler is told before the release, as that may drop its last reference and destroy it.
  handler->SetHatchRegistry(nullptr);
  handler->Release();
}

// Runs for every definition record removed; the owner's bookkeeping is done before the removal, while
// the node's neighbours can still be read.
void IHatchRegistryImp::ClearDefReg(void* record, Node*, void* user) {
  auto* self = static_cast<IHatchRegistryImp*>(user);
  auto* reg = static_cast<TDefReg*>(record);
  // Forgetting the id here means that an id kept by a caller after the removal is simply unknown
  // to DefinitionNode, and never leads to a dead node.
  self->defNodes_.erase(reg->id);
  self->FreeHatchDef(reg->def);
}

// -- Private helpers ----------------------------------------------------------------------------------

IHatchRegistryImp::Node* IHatchRegistryImp::FindHandler(IHatchHandler* handler) {
  // Searches by address from the front, so the earliest entry is found. Callers must have checked
  // that handlers_ exists.
  Node* node = nullptr;
  for (handlers_->GetFirst(&node); node != nullptr; handlers_->GetNext(node, &node)) {
    if (RecordOf<THandlerReg>(handlers_, node).handler == handler) return node;
  }
  return nullptr;
}

// The id is only used as a search key and never followed as a pointer, so a stale or foreign one
// is harmless to look up. Null needs no test of its own: ids count up from 1, so key 0 is not in
// the map. Without a definition list the map is empty and the answer is null too.
IHatchRegistryImp::Node* IHatchRegistryImp::DefinitionNode(HatchID_Dummy* id) {
  const auto found = defNodes_.find(reinterpret_cast<uintptr_t>(id));
  return found == defNodes_.end() ? nullptr : found->second;
}

// The id is a number in the shape of a pointer; there is no object behind it.
HatchID_Dummy* IHatchRegistryImp::IdOf(Node* defNode) {
  return reinterpret_cast<HatchID_Dummy*>(RecordOf<TDefReg>(defs_, defNode).id);
}

IHatchRegistryImp::THandlerReg& IHatchRegistryImp::HandlerOf(Node* defNode) {
  return RecordOf<THandlerReg>(handlers_, RecordOf<TDefReg>(defs_, defNode).handlerNode);
}

// Takes one definition out of its owner's run and then out of the list. Single removals must come
// through here, because ClearDefReg does not touch the owner's record.
void IHatchRegistryImp::RemoveDefinitionNode(Node* defNode) {
  THandlerReg& owner = HandlerOf(defNode);
  // The only definition of a run is a case of its own: its neighbours in the list, if any, belong
  // to other handlers and must not become this run's ends.
  if (owner.firstDef == defNode && owner.lastDef == defNode) {
    owner.defCount = 0;
    owner.firstDef = owner.lastDef = nullptr;
  } else {
    --owner.defCount;
    // At least one more definition remains, so the neighbour taken as the new end lies in the same
    // run. Removing A from the run A, B, C leaves B as first, C as last and a count of 2.
    if (owner.firstDef == defNode) defs_->GetNext(defNode, &owner.firstDef);
    if (owner.lastDef == defNode) defs_->GetPrev(defNode, &owner.lastDef);
  }
  // Comes last, since the neighbours can no longer be read from a removed node.
  defs_->RemoveNode(defNode, 1);
}

// Walks from `first` to `last` inclusive, or to the end of the list when `last` is null, and calls
// the procedure for the definitions that `keep` accepts. An empty run has a null `first` and
// answers kOk.
template <class Keep>
int32_t IHatchRegistryImp::EnumDefs(Node* first, Node* last, HatchDefEnumProc proc, void* user, Keep keep) {
  for (Node* node = first; node != nullptr;) {
    Node* next = nullptr;
    // Read before the call, so the procedure may remove the definition it is given. It must not
    // remove the following one, whose node is already held here.
    if (node != last) defs_->GetNext(node, &next);
    const TDefReg& reg = RecordOf<TDefReg>(defs_, node);
    if (keep(*reg.def) &&
        proc(reg.def, reg.id, HandlerOf(node).handler, user) == 0) {
      return kNo;
    }
    node = next;
  }
  return kOk;
}

// Common first step of the geometry calls. The owner comes back without a reference added: the
// registry's own keeps it alive, as long as the handler is not unregistered during the call.
int32_t IHatchRegistryImp::OwnerForRecord(const void* record, uint32_t minSize, HatchID_Dummy* id,
                                          IHatchHandler** owner) {
  if (handlers_ == nullptr || defs_ == nullptr) return kOutOfMemory;
  if (Fundal::DSStructSize(record) < minSize) return kInvalidArg;
  Node* node = DefinitionNode(id);
  if (node == nullptr) return kInvalidArg;
  *owner = HandlerOf(node).handler;
  return kOk;
}

// -- Options ----------------------------------------------------------------------------------------

int32_t IHatchRegistryImp::GetOption(uint32_t, int32_t* value) {
  if (value != nullptr) *value = 0;
  return kInvalidArg;
}

int32_t IHatchRegistryImp::SetOption(uint32_t, int32_t) { return kInvalidArg; }

// -- Handlers ---------------------------------------------------------------------------------------

int32_t IHatchRegistryImp::RegisterHatchHandler(IHatchHandler* handler) {
  if (handler == nullptr) return kInvalidArg;
  if (handlers_ == nullptr) return kOutOfMemory;
  const THandlerReg reg{handler, 0, nullptr, nullptr};
  // The record is appended before the handler is touched, so a list that cannot grow leaves the
  // handler without a stray reference or registry link.
  if (int32_t rc = handlers_->Append(&reg, nullptr); rc != kOk) return rc;
  handler->AddRef();
  // From here handler and registry refer to each other; ClearHandlerReg is where that circle is
  // broken.
  handler->SetHatchRegistry(this);
  return kOk;
}

int32_t IHatchRegistryImp::UnregisterHatchHandler(IHatchHandler* handler) {
  if (handler == nullptr || handlers_ == nullptr) return kInvalidArg;
  Node* node = FindHandler(handler);
  if (node == nullptr) return kInvalidArg;
  // The rest happens in ClearHandlerReg, which the removal runs: it frees the definitions and ends
  // the references.
  return handlers_->RemoveNode(node, 1);
}

int32_t IHatchRegistryImp::UnregisterAllHatchHandlers() {
  if (handlers_ != nullptr) handlers_->Clear(1);
  return kOk;
}

int32_t IHatchRegistryImp::GetHatchHandlerCount(uint32_t* count) {
  if (count == nullptr) return kInvalidArg;
  *count = Contara::RecordCount(handlers_);
  return kOk;
}

int32_t IHatchRegistryImp::GetHatchHandlerGUIDByIndex(uint32_t index, Fundal::GUID* guid) {
  if (guid == nullptr) return kInvalidArg;
  *guid = {};
  auto* reg = Contara::RecordAt<THandlerReg>(handlers_, index);
  if (reg == nullptr) return kInvalidArg;
  const int32_t rc = reg->handler->GetInfo(kHatchInfoGUID, guid);
  // A failing handler may have written part of the GUID already, so it is zeroed once more.
  if (rc != kOk) *guid = {};
  return rc;
}

int32_t IHatchRegistryImp::GetHatchHandlerIndexByGUID(const Fundal::GUID* guid, uint32_t* index) {
  if (index != nullptr) *index = kNoIndex;
  if (guid == nullptr || index == nullptr) return kInvalidArg;
  const uint32_t count = Contara::RecordCount(handlers_);
  for (uint32_t i = 0; i < count; ++i) {
    if (SameGUID(Contara::RecordAt<THandlerReg>(handlers_, i)->handler, *guid)) {
      *index = i;
      return kOk;
    }
  }
  return kNo;
}

int32_t IHatchRegistryImp::GetHatchHandlerByIndex(uint32_t index, IHatchHandler** handler) {
  if (handler == nullptr) return kInvalidArg;
  *handler = nullptr;
  auto* reg = Contara::RecordAt<THandlerReg>(handlers_, index);
  if (reg == nullptr) return kInvalidArg;
  reg->handler->AddRef();
  *handler = reg->handler;
  return kOk;
}

int32_t IHatchRegistryImp::GetHatchHandlerByGUID(const Fundal::GUID* guid, IHatchHandler** handler) {
  if (handler != nullptr) *handler = nullptr;
  uint32_t index = kNoIndex;
  if (handler == nullptr) return kInvalidArg;
  // A null GUID is caught by this call, which answers kInvalidArg for it.
  if (int32_t rc = GetHatchHandlerIndexByGUID(guid, &index); rc != kOk) return rc;
  return GetHatchHandlerByIndex(index, handler);
}

int32_t IHatchRegistryImp::EnumHatchHandlers(HatchHandlerEnumProc proc, void* user) {
  if (proc == nullptr) return kInvalidArg;
  // The count is read once and the records are then fetched by position, so the procedure must not
  // unregister handlers during the enumeration.
  const uint32_t count = Contara::RecordCount(handlers_);
  for (uint32_t i = 0; i < count; ++i) {
    IHatchHandler* handler = Contara::RecordAt<THandlerReg>(handlers_, i)->handler;
    Fundal::GUID guid{};
    handler->GetInfo(kHatchInfoGUID, &guid);
    if (proc(handler, i, &guid, user) == 0) return kNo;
  }
  return kOk;
}

// -- Definition memory --------------------------------------------------------------------------------

int32_t IHatchRegistryImp::AllocHatchDef(uint32_t extraSize, HatchDefinitionHdr** def) {
  if (def == nullptr) return kInvalidArg;
  *def = nullptr;
  // Added in 64 bits, because a 32-bit sum would wrap: an extra size of 0xFFFFFFFF would come out
  // as one byte less than the header and pass as a tiny request.
  const uint64_t total = uint64_t{sizeof(HatchDefinitionHdr)} + extraSize;
  if (total > UINT32_MAX) return kInvalidArg;
  Toolra::TMakeAllocSafe guard;
  void* block = Toolra::AllocNoThrow(total);
  if (block == nullptr) return kOutOfMemory;
  std::memset(block, 0, total);
  *def = static_cast<HatchDefinitionHdr*>(block);
  (*def)->size = static_cast<uint32_t>(total);
  return kOk;
}

int32_t IHatchRegistryImp::FreeHatchDef(HatchDefinitionHdr* def) {
  if (def == nullptr) return kInvalidArg;
  std::free(def);
  return kOk;
}

// The definition moves to a new address, so it must not be one the registry already owns: its
// record would keep the old pointer.
int32_t IHatchRegistryImp::ReallocHatchDef(uint32_t extraSize, HatchDefinitionHdr** def, int32_t copy) {
  if (def == nullptr || *def == nullptr || (*def)->size < sizeof(HatchDefinitionHdr)) return kInvalidArg;
  HatchDefinitionHdr* grown = nullptr;
  if (int32_t rc = AllocHatchDef(extraSize, &grown); rc != kOk) return rc;
  // The new block starts zeroed, so growing from 40 to 100 extra bytes keeps the first 40 and
  // leaves the other 60 at zero. Without `copy` everything but the size word is zero.
  if (copy != 0) Fundal::DSStructCopy(grown, *def);
  FreeHatchDef(*def);
  *def = grown;
  return kOk;
}

// -- Definitions --------------------------------------------------------------------------------------

int32_t IHatchRegistryImp::AddHatchDef(IHatchHandler* handler, HatchDefinitionHdr* def, HatchID_Dummy** id) {
  if (id != nullptr) *id = nullptr;
  if (handler == nullptr || def == nullptr || def->size < sizeof(HatchDefinitionHdr)) return kInvalidArg;
  if (handlers_ == nullptr || defs_ == nullptr) return kOutOfMemory;
  Node* handlerNode = FindHandler(handler);
  if (handlerNode == nullptr) return kFailed;
  THandlerReg& owner = RecordOf<THandlerReg>(handlers_, handlerNode);
  // The number is used up even if adding fails below; gaps do no harm, as ids only have to differ.
  const TDefReg reg{handlerNode, def, ++lastDefId};
  // The id's slot is made first: a definition in the list must always be found by its id.
  const int32_t reserved = Fundal::AnswerOnOutOfMemory(kOutOfMemory, [&] {
    defNodes_.emplace(reg.id, nullptr);
    return kOk;
  });
  if (reserved != kOk) return reserved;
  Node* node = nullptr;
  // Inserting behind the handler's last definition keeps its run unbroken. With A1, A2, B1 in the
  // list, a new definition of A gives A1, A2, A3, B1; appended at the end, it would make a walk
  // over A's run pass through B1.
  const int32_t rc =
      owner.lastDef != nullptr ? defs_->InsertEx(&reg, owner.lastDef, &node) : defs_->Append(&reg, &node);
  if (rc != kOk) {
    // Takes the reserved slot back, or the id would be found with a null node. The definition
    // still belongs to the caller.
    defNodes_.erase(reg.id);
    return rc;
  }
  // The slot exists already, so this only fills it and needs no memory that could run out.
  defNodes_[reg.id] = node;
  ++owner.defCount;
  if (owner.firstDef == nullptr) owner.firstDef = node;
  owner.lastDef = node;
  if (id != nullptr) *id = IdOf(node);
  return kOk;
}

int32_t IHatchRegistryImp::RemoveHatchDef(IHatchHandler* handler, HatchDefinitionHdr* def) {
  if (handler == nullptr || def == nullptr || def->size < sizeof(HatchDefinitionHdr)) return kInvalidArg;
  Node* handlerNode = handlers_ != nullptr ? FindHandler(handler) : nullptr;
  if (handlerNode == nullptr) return kInvalidArg;
  const THandlerReg& owner = RecordOf<THandlerReg>(handlers_, handlerNode);
  // Compares addresses within the handler's own run, so a definition of another handler gives kNo
  // even though the registry holds it.
  for (Node* node = owner.firstDef; node != nullptr;) {
    if (RecordOf<TDefReg>(defs_, node).def == def) {
      RemoveDefinitionNode(node);
      return kOk;
    }
    // Going past the last node would enter the next handler's run.
    if (node == owner.lastDef) break;
    defs_->GetNext(node, &node);
  }
  return kNo;
}

int32_t IHatchRegistryImp::RemoveHatchDefByID(HatchID_Dummy* id) {
  Node* node = DefinitionNode(id);
  if (node == nullptr) return kInvalidArg;
  RemoveDefinitionNode(node);
  return kOk;
}

int32_t IHatchRegistryImp::RemoveHatchDefsByHandler(IHatchHandler* handler) {
  Node* handlerNode = handler != nullptr && handlers_ != nullptr ? FindHandler(handler) : nullptr;
  if (handlerNode == nullptr) return kInvalidArg;
  // This refers to the stored record, so the loop below sees firstDef move on with each removal
  // and ends when RemoveDefinitionNode sets it to null.
  const THandlerReg& owner = RecordOf<THandlerReg>(handlers_, handlerNode);
  while (owner.firstDef != nullptr) RemoveDefinitionNode(owner.firstDef);
  return kOk;
}

int32_t IHatchRegistryImp::ClearAllHatchDefs() {
  // Clearing the list runs ClearDefReg for the records but bypasses RemoveDefinitionNode, so the
  // handlers' runs must be reset afterwards or they would point to removed nodes.
  if (defs_ != nullptr) defs_->Clear(1);
  Contara::ForEachRecord<THandlerReg>(handlers_, [](THandlerReg& reg) {
    reg.defCount = 0;
    reg.firstDef = reg.lastDef = nullptr;
  });
  return kOk;
}

int32_t IHatchRegistryImp::EnumAllHatchDefs(HatchDefEnumProc proc, void* user) {
  if (proc == nullptr) return kInvalidArg;
  Node* first = nullptr;
  if (defs_ != nullptr) defs_->GetFirst(&first);
  // The answer is dropped on purpose: a stopped walk counts as kOk here, unlike in the two
  // enumerations below.
  EnumDefs(first, nullptr, proc, user, [](const HatchDefinitionHdr&) { return true; });
  return kOk;
}

int32_t IHatchRegistryImp::EnumHatchDefsByHandler(IHatchHandler* handler, HatchDefEnumProc proc, void* user) {
  Node* handlerNode = handler != nullptr && handlers_ != nullptr ? FindHandler(handler) : nullptr;
  if (handlerNode == nullptr || proc == nullptr) return kInvalidArg;
  const THandlerReg& owner = RecordOf<THandlerReg>(handlers_, handlerNode);
  return EnumDefs(owner.firstDef, owner.lastDef, proc, user, [](const HatchDefinitionHdr&) { return true; });
}

int32_t IHatchRegistryImp::EnumHatchDefsByCategory(uint32_t category, HatchDefEnumProc proc, void* user) {
  if (proc == nullptr) return kInvalidArg;
  Node* first = nullptr;
  if (defs_ != nullptr) defs_->GetFirst(&first);
  // Definitions of one category can be spread over several handlers, so the whole list is walked
  // and filtered.
  return EnumDefs(first, nullptr, proc, user,
                  [category](const HatchDefinitionHdr& def) { return def.category == category; });
}

int32_t IHatchRegistryImp::GetHatchDefIDByIndex(uint32_t index, HatchID_Dummy** id) {
  if (id == nullptr) return kInvalidArg;
  *id = nullptr;
  Node* node = nullptr;
  if (defs_ == nullptr || defs_->Get(index, &node) != kOk) return kInvalidArg;
  *id = IdOf(node);
  return kOk;
}

int32_t IHatchRegistryImp::GetHatchDefIndexByID(HatchID_Dummy* id, uint32_t* index) {
  if (index == nullptr) return kInvalidArg;
  *index = kNoIndex;
  Node* node = DefinitionNode(id);
  if (node == nullptr) return kInvalidArg;
  // A node was found, so defs_ exists. The position holds only until the list changes: a
  // definition added to an earlier handler moves all later ones up by one, while their ids stay
  // the same.
  return defs_->GetNodeIndex(node, index);
}

int32_t IHatchRegistryImp::GetHatchDefByName(const char* name, HatchDefinitionHdr** def, HatchID_Dummy** id) {
  if (def != nullptr) *def = nullptr;
  if (id != nullptr) *id = nullptr;
  if (name == nullptr || (def == nullptr && id == nullptr)) return kInvalidArg;
  Node* node = nullptr;
  if (defs_ != nullptr) defs_->GetFirst(&node);
  // Without a list the node is null from the start, so GetNext is not reached.
  for (; node != nullptr; defs_->GetNext(node, &node)) {
    HatchDefinitionHdr* found = RecordOf<TDefReg>(defs_, node).def;
    if (!NameEquals(*found, name)) continue;
    // The pointer stays the registry's property and is good until the definition is removed; the
    // caller must not free it.
    if (def != nullptr) *def = found;
    if (id != nullptr) *id = IdOf(node);
    return kOk;
  }
  return kNo;
}

int32_t IHatchRegistryImp::GetHatchDefByID(HatchID_Dummy* id, HatchDefinitionHdr** def) {
  if (def == nullptr) return kInvalidArg;
  *def = nullptr;
  Node* node = DefinitionNode(id);
  if (node == nullptr) return kInvalidArg;
  *def = RecordOf<TDefReg>(defs_, node).def;
  return kOk;
}

int32_t IHatchRegistryImp::GetHatchHandlerByHatchDefID(HatchID_Dummy* id, IHatchHandler** handler) {
  if (handler == nullptr) return kInvalidArg;
  *handler = nullptr;
  Node* node = DefinitionNode(id);
  if (node == nullptr) return kInvalidArg;
  *handler = HandlerOf(node).handler;
  (*handler)->AddRef();
  return kOk;
}

// -- Geometry ---------------------------------------------------------------------------------------

int32_t IHatchRegistryImp::CalcGeomInfoOfHatch(CalcGeomInfoOfHatchParms* parms) {
  // Has to come before the lookup, because the argument parms->defId already reads the record.
  if (parms == nullptr) return kInvalidArg;
  IHatchHandler* owner = nullptr;
  if (int32_t rc = OwnerForRecord(parms, sizeof *parms, parms->defId, &owner); rc != kOk) return rc;
  return owner->CalcGeomInfoOfHatch(parms);
}

int32_t IHatchRegistryImp::HatchFigure(HatchFigureParms* parms) {
  if (parms == nullptr) return kInvalidArg;
  IHatchHandler* owner = nullptr;
  if (int32_t rc = OwnerForRecord(parms, sizeof *parms, parms->defId, &owner); rc != kOk) return rc;
  return owner->HatchFigure(parms);
}

int32_t IHatchRegistryImp::ProxySelectHelper(HatchFigureParms* parms, double tolerance,
                                             const Fundal::T_POINT2D* point) {
  if (parms == nullptr) return kInvalidArg;
  IHatchHandler* owner = nullptr;
  if (int32_t rc = OwnerForRecord(parms, sizeof *parms, parms->defId, &owner); rc != kOk) return rc;
  return owner->ProxySelectHelper(parms, tolerance, point);
}

int32_t IHatchRegistryImp::HatchFigureToDXF(const HatchFigureParms* parms, const char* fileName) {
  if (Fundal::DSStructSize(parms) < sizeof(HatchFigureParms) || fileName == nullptr) return kInvalidArg;
  if (handlers_ == nullptr || defs_ == nullptr) return kOutOfMemory;
  if (parms->points == nullptr && parms->pointProc == nullptr) return kInvalidArg;
  // Works on a copy, since the draw procedure and its user value are replaced below and the
  // caller's record is const. What the handler writes into the record stays in the copy as well.
  // The size is set first because the copying goes by the size words of both records.
  HatchFigureParms copy{};
  copy.size = sizeof copy;
  Fundal::DSStructCopy(&copy, parms);
  void* dxf = nullptr;
  if (Toolra::DXFCreate(fileName, &dxf) == 0) return kFailed;
  // A point procedure is asked for the points here and again when the handler hatches, so it must
  // be able to answer the same index more than once.
  int32_t rc = WriteFigureOutline(dxf, copy);
  if (rc == kOk) {
    copy.drawProc = &DrawIntoDXF;
    copy.drawUser = reinterpret_cast<uintptr_t>(dxf);
    // The id is looked up only in this call, so an unknown one is answered after the outline has
    // been written.
    rc = HatchFigure(&copy);
  }
  // A file the writer could not complete is not left behind; that must not pass for success.
  if (Toolra::DXFClose(dxf) == 0 && rc == kOk) rc = kFailed;
  return rc;
}

} // namespace Stripel
