/*
 * Keeps one doubly linked list whose nodes are cut from blocks that grow in size. A new item takes
 * a node from the spare list if there is one, else from the unused run of the newest block, and a
 * new block is made only when both are exhausted. Deleting an item puts its node on the spare
 * list; memory goes back to the heap only when the whole store is cleared. All changing state
 * hangs off one list object, so its absence marks a store without storage. The remembered walk
 * position must be dropped by whatever shifts the positions of existing items.
 */
#include "Trimesa/TTINItemStore.h"

#include "Contara/HugePages.h"
#include "Contara/IPtrList.h"
#include "Contara/MemoryPoison.h"
#include "Fundal/ResultCodes.h"
#include "Toolra/TMakeAllocSafe.h"
#include "Trimesa/TINRecords.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace Trimesa {

using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::kOutOfMemory;

namespace {
// Nodes of the first block; each further block doubles, up to blocks of kLastBlockBytes.
constexpr uint32_t kFirstBlockNodes = 32;
// Two huge pages: a large TIN grows by blocks paged in 2 MB at a time (Contara/HugePages.h); a list
// never holds more than one block it has not filled.
constexpr size_t kLastBlockBytes = 2 * Contara::kHugePageBytes;
// The header in front of the nodes: in the first, small blocks from the heap it keeps the nodes
// aligned as the records need; a large block starts on a huge page and its header takes a cache line,
// so that a 64-byte node (a point or an edge) is one line, not two halves.
constexpr size_t kSmallHeaderBytes = 16;
constexpr size_t kLargeHeaderBytes = 64;
// Records hold pointers, doubles and 32-bit words: 8-byte nodes, not the heap's 16-byte blocks.
constexpr size_t kNodeAlign = alignof(void*);
static_assert(alignof(double) <= kNodeAlign && alignof(uint64_t) <= kNodeAlign);

// Clear gives back both kinds of block with std::free, so either branch must yield memory that
// std::free accepts.
void* AllocBlock(size_t bytes) {
  if (bytes < kLastBlockBytes) return Toolra::AllocNoThrow(bytes);
  if (Fundal::AllocationShouldFail()) return nullptr;
  return Contara::AllocHugePageBlock(bytes);
}
} // namespace

// The node size is rounded up to a multiple of kNodeAlign, so that nodes laid end to end all stay
// aligned: with 16 bytes of links and a 44-byte record, 60 becomes 64.
TTINItemStore::TTINItemStore(uint32_t recordSize, uint32_t indexOffset, Contara::TRecListClearProc clearProc,
                             void* user)
    : recordSize_(recordSize),
      nodeSize_(static_cast<uint32_t>((sizeof(TLinks) + recordSize + kNodeAlign - 1) / kNodeAlign * kNodeAlign)),
      indexOffset_(indexOffset),
      clearProc_(clearProc),
      user_(user) {
  Toolra::TMakeAllocSafe guard;
  list_ = Toolra::NewNoThrow<TList>();
  if (list_ != nullptr) list_->nextBlockNodes = kFirstBlockNodes;
}

TTINItemStore::~TTINItemStore() {
  Clear();
  delete list_;
}

// -- Nodes ------------------------------------------------------------------------------------

bool TTINItemStore::Grow() {
  static_assert(sizeof(TBlock) <= kSmallHeaderBytes);
  // With 4 MB last blocks and 64-byte nodes this is (4194304 - 64) / 64 = 65535 nodes. Blocks then
  // hold 32, 64 and so on up to 32768 nodes, and 65535 from there on.
  const uint32_t lastNodes = static_cast<uint32_t>((kLastBlockBytes - kLargeHeaderBytes) / nodeSize_);
  const uint32_t count = std::min(list_->nextBlockNodes, lastNodes);
  const uint32_t header = count == lastNodes ? kLargeHeaderBytes : kSmallHeaderBytes;
  // A block of the last size asks for the full kLastBlockBytes, remainder included, because that
  // exact size is what sends AllocBlock to huge pages.
  const size_t bytes = count == lastNodes ? kLastBlockBytes : header + size_t{count} * nodeSize_;
  Toolra::TMakeAllocSafe guard;
  auto* block = static_cast<TBlock*>(AllocBlock(bytes));
  // Nothing in the list has changed yet, so a failed growth leaves the store as it was.
  if (block == nullptr) return false;
  block->next = list_->blocks;
  block->nodes = count;
  block->header = header;
  list_->blocks = block;
  unsigned char* nodes = reinterpret_cast<unsigned char*>(block) + header;
  // TakeNode calls this only once the previous run is used up, so overwriting the two pointers
  // loses no node.
  list_->fresh = nodes;
  list_->freshEnd = nodes + size_t{count} * nodeSize_;
  Contara::PoisonMemory(nodes, size_t{count} * nodeSize_);
  list_->nextBlockNodes = std::min(count * 2, lastNodes);
  return true;
}

TTINItemStore::TLinks* TTINItemStore::TakeNode() {
  TLinks* node = list_->spare;
  if (node != nullptr) {
    // FreeNode poisoned the whole node, its links too, so it must be opened before its next link
    // is read.
    Contara::UnpoisonMemory(node, nodeSize_);
    list_->spare = node->next;
  } else {
    if (list_->fresh == list_->freshEnd && !Grow()) return nullptr;
    node = reinterpret_cast<TLinks*>(list_->fresh);
    list_->fresh += nodeSize_;
    Contara::UnpoisonMemory(node, nodeSize_);
  }
  node->prev = node->next = nullptr;
  return node;
}

TTINItemStore::TLinks* TTINItemStore::NewNode(const void* record) {
  TLinks* node = TakeNode();
  if (node == nullptr) return nullptr;
  if (record != nullptr) {
    std::memcpy(node + 1, record, recordSize_);
  } else {
    std::memset(static_cast<void*>(node + 1), 0, recordSize_);
  }
  return node;
}

void TTINItemStore::FreeNode(TLinks* node) {
  // The link is written before the node is poisoned; the other order would write into poisoned
  // memory.
  node->next = list_->spare;
  list_->spare = node;
  Contara::PoisonMemory(node, nodeSize_);
}

// A null neighbour means the node is at that end of the list, so the list's own first or last
// pointer is changed instead.
void TTINItemStore::Unlink(TLinks* node) {
  (node->prev != nullptr ? node->prev->next : list_->first) = node->next;
  (node->next != nullptr ? node->next->prev : list_->last) = node->prev;
  node->prev = node->next = nullptr;
  --list_->count;
  // Every item behind the removed one moves down a position, so the remembered index may no longer
  // fit its node.
  list_->cached = nullptr;
}

void TTINItemStore::LinkFirst(TLinks* node) {
  node->prev = nullptr;
  node->next = list_->first;
  (list_->first != nullptr ? list_->first->prev : list_->last) = node;
  list_->first = node;
  ++list_->count;
  list_->cached = nullptr;
}

// The remembered position stays valid here, since an item added at the tail shifts no other.
void TTINItemStore::LinkLast(TLinks* node) {
  node->next = nullptr;
  node->prev = list_->last;
  (list_->last != nullptr ? list_->last->next : list_->first) = node;
  list_->last = node;
  ++list_->count;
}

int32_t TTINItemStore::Append(const void* record, void** out) {
  if (out != nullptr) *out = nullptr;
  if (list_ == nullptr) return kInvalidArg;
  TLinks* node = NewNode(record);
  if (node == nullptr) return kOutOfMemory;
  LinkLast(node);
  if (out != nullptr) *out = node;
  return kOk;
}

int32_t TTINItemStore::Prepend(const void* record, void** out) {
  if (out != nullptr) *out = nullptr;
  if (list_ == nullptr) return kInvalidArg;
  TLinks* node = NewNode(record);
  if (node == nullptr) return kOutOfMemory;
  LinkFirst(node);
  if (out != nullptr) *out = node;
  return kOk;
}

void TTINItemStore::MoveToHead(void* handle) {
  auto* node = static_cast<TLinks*>(handle);
  // Returning early for the node already at the head also keeps the remembered position.
  if (list_ == nullptr || node == list_->first) return;
  Unlink(node);
  LinkFirst(node);
}

void TTINItemStore::Clear() {
  if (list_ == nullptr) return;
  // All records are cleared while every block still stands, as the nodes in list order may lie in
  // any of them.
  for (TLinks* node = list_->first; node != nullptr;) {
    TLinks* const next = node->next;
    if (clearProc_ != nullptr) clearProc_(node + 1, AsNode(node), user_);
    node = next;
  }
  while (list_->blocks != nullptr) {
    TBlock* const next = list_->blocks->next;
    // The poisoned nodes of a block must be readable again before the heap takes the block back.
    Contara::UnpoisonMemory(list_->blocks, list_->blocks->header + size_t{list_->blocks->nodes} * nodeSize_);
    std::free(list_->blocks);
    list_->blocks = next;
  }
  *list_ = TList{};
  // TList{} leaves this at 0, with which Grow would make a block without nodes and TakeNode would
  // still cut one from it.
  list_->nextBlockNodes = kFirstBlockNodes;
}

int32_t TTINItemStore::Sort(Contara::TRecListCompareProc proc, void* user) {
  if (list_ == nullptr) return kInvalidArg;
  // The order is worked out in a separate table, so running out of memory here leaves the list
  // untouched.
  std::vector<TLinks*> nodes;
  try {
    nodes.reserve(list_->count);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  for (TLinks* node = list_->first; node != nullptr; node = node->next) nodes.push_back(node);
  // Asks whether b belongs after a: with keys 1 and 3 and an ascending proc, proc(3, 1) is above 0
  // and 1 goes first. Equal records answer false both ways and keep their order.
  std::stable_sort(nodes.begin(), nodes.end(),
                   [&](TLinks* a, TLinks* b) { return proc(b + 1, a + 1, user) > 0; });
  // The list is emptied first because LinkLast rebuilds both links of each node from the current
  // tail. The nodes do not move in memory, so handles stay good.
  list_->first = list_->last = nullptr;
  list_->count = 0;
  list_->cached = nullptr;
  for (TLinks* node : nodes) LinkLast(node);
  return kOk;
}

// -- Handle operations --------------------------------------------------------

int32_t TTINItemStore::GetCount(uint32_t* out) const {
  if (out == nullptr) return kInvalidArg;
  *out = Count();
  return kOk;
}

int32_t TTINItemStore::HandleByIndex(uint32_t index, void** out) const {
  if (out == nullptr) return kInvalidArg;
  *out = nullptr;
  if (list_ == nullptr || index >= list_->count) return kInvalidArg;
  const Contara::TListWalkPlan plan =
      Contara::PlanListWalk(list_->count, list_->cached != nullptr, list_->cachedIndex, index);
  TLinks* node = plan.origin == Contara::EListWalkOrigin::kFirst  ? list_->first
                 : plan.origin == Contara::EListWalkOrigin::kLast ? list_->last
                                                                  : list_->cached;
  for (uint32_t i = 0; i < plan.steps; ++i) node = plan.forward ? node->next : node->prev;
  // Even this const lookup writes to the list, so two threads must not call it on one store at the
  // same time. Reading positions in rising order costs one step each.
  list_->cached = node;
  list_->cachedIndex = index;
  *out = node;
  return kOk;
}

int32_t TTINItemStore::IndexByHandle(void* handle, uint32_t* out) const {
  if (out == nullptr) return kInvalidArg;
  *out = kTINNoIndex;
  if (handle == nullptr || list_ == nullptr) return kInvalidArg;
  uint32_t index = 0;
  // The handle is only compared, not read through, so one from another list ends in kFailed. The
  // cost grows with the item's position.
  for (TLinks* node = list_->first; node != nullptr; node = node->next, ++index) {
    if (node == handle) {
      *out = index;
      return kOk;
    }
  }
  return Fundal::kFailed;
}

int32_t TTINItemStore::GetPrevByHandle(void* handle, void** out) const {
  if (out == nullptr) return kInvalidArg;
  *out = nullptr;
  if (handle == nullptr || list_ == nullptr) return kInvalidArg;
  *out = Prev(handle);
  return kOk;
}

int32_t TTINItemStore::GetNextByHandle(void* handle, void** out) const {
  if (out == nullptr) return kInvalidArg;
  *out = nullptr;
  if (handle == nullptr || list_ == nullptr) return kInvalidArg;
  *out = Next(handle);
  return kOk;
}

int32_t TTINItemStore::Delete(void* handle) {
  if (handle == nullptr || list_ == nullptr) return kInvalidArg;
  auto* node = static_cast<TLinks*>(handle);
  Unlink(node);
  // The procedure runs after the unlinking, so it sees a node with null links, and before
  // FreeNode, which poisons the record.
  if (clearProc_ != nullptr) clearProc_(node + 1, AsNode(node), user_);
  FreeNode(node);
  return kOk;
}

int32_t TTINItemStore::CopyHandlesToList(Contara::IPtrList* destination) const {
  if (destination == nullptr) return kInvalidArg;
  for (void* h = First(); h != nullptr; h = Next(h)) {
    const int32_t result = destination->Append(h, nullptr);
    // Handles appended before the failure stay in the destination.
    if (result != kOk) return result;
  }
  return kOk;
}

// -- Absolute index map ----------------------------------------------------------

int32_t TTINItemStore::BuildAbsoluteIndexMap() {
  if (list_ == nullptr) return kOutOfMemory;
  uint32_t index = 0;
  for (void* h = First(); h != nullptr; h = Next(h)) {
    // Later insertions, deletions, moves and sorts do not renumber, so the numbers hold only until
    // the list next changes.
    std::memcpy(static_cast<unsigned char*>(RecordOf(h)) + indexOffset_, &index, sizeof index);
    ++index;
  }
  return kOk;
}

int32_t TTINItemStore::AbsIndexByHandle(void* handle, uint32_t* out) const {
  if (out == nullptr) return kInvalidArg;
  *out = kTINNoIndex;
  if (handle == nullptr || list_ == nullptr) return kInvalidArg;
  // Reads the stored number without a walk, and does not check that the handle belongs to this
  // list or that the numbering is current.
  std::memcpy(out, static_cast<const unsigned char*>(RecordOf(handle)) + indexOffset_, sizeof *out);
  return kOk;
}

} // namespace Trimesa
