// The record list. Other libraries construct it with `new IRecListImp(sizeof(record))` and free it
// through the base object model (StdClassFree or the final Release).
#pragma once

#include "Contara/IRecList.h"
#include "Contara/TNodeList.h"
#include "Fundal/IStdDataInterfaceImp.h"

namespace Contara {

struct TRecListTraits {
  using Handle = TRecListNodeType_Dummy;
  using ClearProc = TRecListClearProc;
  static constexpr bool kStoresPointer = false;
};

class IRecListImp : public IRecList, public virtual Fundal::IStdDataInterfaceImp {
public:
  static const char* const ClassID;

  // An empty list of `recordSize`-byte records; 0 is taken as 4. Pooling off, pool limit 64.
  explicit IRecListImp(uint32_t recordSize);
  // Clears the list with the clear procedure called for every record, then frees the pool.
  ~IRecListImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetOption(uint32_t option, int32_t* value) override;
  int32_t SetOption(uint32_t option, int32_t value) override;
  int32_t ClearNodePool() override;
  int32_t Append(const void* record, Node** out) override;
  int32_t Prepend(const void* record, Node** out) override;
  int32_t InsertEx(const void* record, Node* after, Node** out) override;
  int32_t Insert(const void* record, uint32_t index, Node** out) override;
  int32_t InsertSorted(const void* record, TRecListSortedInsertProc proc, const void* user,
                       Node** out) override;
  int32_t ReleaseControl(Node** first, Node** last) override;
  int32_t Concat(IRecList* other) override;
  int32_t RemoveRange(uint32_t start, uint32_t count, int32_t clear) override;
  int32_t RemoveLink(Node* node) override;
  int32_t RemoveNode(Node* node, int32_t clear) override;
  int32_t Reverse() override;
  int32_t Copy(IRecList* source) override;
  int32_t AppendEx(IRecList* source, uint32_t start, uint32_t count) override;
  int32_t Get(uint32_t index, Node** out) override;
  int32_t GetNext(Node* node, Node** out) override;
  int32_t GetPrev(Node* node, Node** out) override;
  int32_t Find(TRecListFindProc proc, void* user, void* key, Node** out) override;
  int32_t FindCustom(const void* key, TRecListMatchProc proc, const void* user, uint32_t* index,
                     Node** out) override;
  int32_t FindIndex(TRecListMatchProc proc, void* user, void* key, uint32_t* index) override;
  int32_t GetNodeIndex(Node* node, uint32_t* index) override;
  int32_t GetLast(Node** out) override;
  int32_t GetFirst(Node** out) override;
  int32_t GetCount(uint32_t* count) override;
  int32_t CheckCount(uint32_t min, uint32_t max) override;
  int32_t ForEach(TRecListVisitProc proc, void* user) override;
  int32_t ForEachEx(TRecListVisitExProc proc, void* user, void** slot) override;
  int32_t SwapNodes(Node* a, Node* b) override;
  int32_t Sort(TRecListCompareProc proc, void* user) override;
  int32_t GetData(uint32_t index, void** record) override;
  int32_t CopyData(uint32_t index, void* destination) override;
  int32_t GetDataEx(Node* node, void** record) override;
  int32_t CopyDataEx(Node* node, void* destination) override;
  int32_t SetData(uint32_t index, const void* record) override;
  int32_t SetDataEx(Node* node, const void* record) override;
  int32_t Clear(int32_t clear) override;
  int32_t IsEmpty() override;
  int32_t GetClearProc(TRecListClearProc* proc, void** user) override;
  int32_t SetClearProc(TRecListClearProc proc, void* user) override;
  int32_t GetLastAccess(Node** out, uint32_t* index) override;
  int32_t MoveToHead(Node* node) override;
  int32_t MoveToTail(Node* node) override;

  // Room for `more` appended records in one block, so that a list of known length lies in one piece;
  // the block is cut from `region` when given (see TNodeRegion). A hint (false when the heap had no
  // such block), which changes no answer.
  bool Reserve(uint32_t more, TNodeRegion* region = nullptr);
  // A new tail node whose record keeps whatever bytes its memory held, for a caller that writes the
  // whole record at once, before any other call on the list (a copy or the clear procedure would read
  // it). The record's address, and the node in `out` when given; null when memory runs out (the list
  // unchanged). Append with a null record is the form that clears.
  void* AppendUncleared(Node** out = nullptr);

private:
  // kOk when `other` holds records of this list's size, else its GetOption answer or kFailed.
  int32_t CheckSameRecordSize(IRecList* other);

  TNodeList<TRecListTraits> list_;
};

// Asks for the memory of `list` (a record list of any implementation, or null) that a walk over it
// reads first, the object's head: a hint, for a walker over many lists that gives it a little before
// each walk (a list object is a miss of its own, and its nodes cannot be asked for before it comes).
void PrefetchListHead(const IRecList* list);

// A new empty list of `recordSize`-byte records whose object is cut from `region` (from the heap when
// the region has no room), for a loader that makes a list per record; null when memory runs out (the
// allocation hook is asked as for any list). Free it through the base object model as any list.
IRecList* NewRecordListIn(uint32_t recordSize, TNodeRegion& region);

} // namespace Contara
