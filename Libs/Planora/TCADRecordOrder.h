// The drawing's records in drawing order as one array beside the entity list, so that walks over a large
// drawing read the next records from contiguous memory and ask for them ahead instead of following one
// list node after another. The array is a copy: the drawing calls Forget around every change of the
// list, and the next complete walk over an unchanged list records it again. A walk visits exactly what
// the plain list walk would, in the same order, also when a visit changes the list (then it goes on
// through the list from the node taken before that visit).
#pragma once

#include "Contara/IPtrList.h"
#include "Fundal/ResultCodes.h"
#include "Planora/CADEntityData.h"

#include <cstddef>
#include <cstdint>

namespace Planora {

class TCADRecordOrder {
public:
  using Node = Contara::TPtrListNodeType_Dummy;

  TCADRecordOrder() = default;
  ~TCADRecordOrder();
  TCADRecordOrder(const TCADRecordOrder&) = delete;
  TCADRecordOrder& operator=(const TCADRecordOrder&) = delete;

  // The list changes (or is about to): the array no longer describes it.
  void Forget() {
    ++generation_;
    count_ = 0;
    recorded_ = false;
  }
  // Whether the array holds the list as it is now (for the tests).
  bool Recorded() const { return recorded_; }
  // Asks for the cache lines of the record's head up to the layer and of its box.
  static void Prefetch(const CADEntityDataHdr* record);

  // Calls visit(record) in drawing order, taking the next node before each visit (a visit may remove its
  // own record). A visit answer other than kOk ends the walk with that answer; `stop` is turned into kOk.
  template <class Visit>
  int32_t ForEach(Contara::IPtrList* list, int32_t stop, Visit&& visit);

private:
  struct Entry {
    Node* node;
    CADEntityDataHdr* record;
  };
  // How many records ahead the array walk asks for the header and the box.
  static constexpr size_t kLookAhead = 8;

  static CADEntityDataHdr* RecordOf(Contara::IPtrList* list, Node* node) {
    void* record = nullptr;
    list->GetDataEx(node, &record);
    return static_cast<CADEntityDataHdr*>(record);
  }
  // Appends to the array being recorded; false when memory runs out (the array is then dropped). The
  // array lives on the C heap: a walk allocates nothing through operator new, whose failures tests
  // inject to see an entry point answer them.
  bool Record(Node* node, CADEntityDataHdr* record);

  template <class Visit>
  int32_t WalkArray(Contara::IPtrList* list, int32_t stop, Visit& visit);
  // The plain list walk from `node`; records the array when it starts at the head of an unchanged list
  // and reaches the end with the list still unchanged.
  template <class Visit>
  int32_t WalkList(Contara::IPtrList* list, Node* node, bool fromHead, int32_t stop, Visit& visit);

  Entry* entries_ = nullptr;
  size_t count_ = 0;
  size_t capacity_ = 0;
  uint64_t generation_ = 0; // raised by every Forget
  uint64_t recording_ = 0;  // raised by every walk that begins to record
  bool recorded_ = false;
};

// Every cache line of the head up to the layer (flags, entity object, selection links, layer) and of the
// box: what the walks and the selectors read of every record.
inline void TCADRecordOrder::Prefetch(const CADEntityDataHdr* record) {
  const auto lines = [](const void* from, const void* to) {
    constexpr uintptr_t kLine = 64;
    for (uintptr_t at = reinterpret_cast<uintptr_t>(from) & ~(kLine - 1); at < reinterpret_cast<uintptr_t>(to);
         at += kLine)
      __builtin_prefetch(reinterpret_cast<const void*>(at));
  };
  lines(record, &record->Layer + 1);
  lines(&record->BBox, &record->BBox + 1);
}

template <class Visit>
int32_t TCADRecordOrder::ForEach(Contara::IPtrList* list, int32_t stop, Visit&& visit) {
  if (recorded_) return WalkArray(list, stop, visit);
  Node* first = nullptr;
  list->GetFirst(&first);
  return WalkList(list, first, true, stop, visit);
}

template <class Visit>
int32_t TCADRecordOrder::WalkArray(Contara::IPtrList* list, int32_t stop, Visit& visit) {
  const uint64_t generation = generation_;
  const Entry* entries = entries_;
  const size_t count = count_;
  for (size_t i = 0; i < count && i < kLookAhead; ++i) Prefetch(entries[i].record);
  for (size_t i = 0; i < count; ++i) {
    if (i + kLookAhead < count) Prefetch(entries[i + kLookAhead].record);
    Node* next = i + 1 < count ? entries[i + 1].node : nullptr;
    if (const int32_t answer = visit(entries[i].record); answer != Fundal::kOk)
      return answer == stop ? Fundal::kOk : answer;
    // The visit changed the list (and may have recorded a new array): on through the list itself.
    if (generation_ != generation) return WalkList(list, next, false, stop, visit);
  }
  return Fundal::kOk;
}

template <class Visit>
int32_t TCADRecordOrder::WalkList(Contara::IPtrList* list, Node* node, bool fromHead, int32_t stop,
                                  Visit& visit) {
  const uint64_t generation = generation_;
  // A walk inside a visit may begin to record too; then this one leaves the array to it.
  const uint64_t recording = fromHead ? ++recording_ : 0;
  bool mine = fromHead;
  if (mine) count_ = 0;
  while (node != nullptr) {
    Node* next = nullptr;
    list->GetNext(node, &next);
    CADEntityDataHdr* record = RecordOf(list, node);
    __builtin_prefetch(next);
    Prefetch(record);
    mine = mine && Record(node, record);
    if (const int32_t answer = visit(record); answer != Fundal::kOk)
      return answer == stop ? Fundal::kOk : answer;
    mine = mine && generation_ == generation && recording_ == recording;
    node = next;
  }
  if (mine) recorded_ = true;
  return Fundal::kOk;
}

} // namespace Planora
