// The pointer list. Other libraries construct it with `new IPtrListImp()` and free it through the
// base object model (StdClassFree or the final Release).
#pragma once

#include "Contara/IPtrList.h"
#include "Contara/TNodeList.h"
#include "Fundal/IStdDataInterfaceImp.h"

namespace Contara {

struct TPtrListTraits {
  using Handle = TPtrListNodeType_Dummy;
  using ClearProc = TPtrListClearProc;
  static constexpr bool kStoresPointer = true;
};

class IPtrListImp : public IPtrList, public virtual Fundal::IStdDataInterfaceImp {
public:
  static const char* const ClassID;

  // An empty list; pooling off, pool limit 64.
  IPtrListImp();
  // Clears the list with the clear procedure called for every pointer, then frees the pool.
  ~IPtrListImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetOption(uint32_t option, int32_t* value) override;
  int32_t SetOption(uint32_t option, int32_t value) override;
  int32_t ClearNodePool() override;
  int32_t Append(const void* pointer, Node** out) override;
  int32_t Prepend(const void* pointer, Node** out) override;
  int32_t InsertEx(const void* pointer, Node* after, Node** out) override;
  int32_t Insert(const void* pointer, uint32_t index, Node** out) override;
  int32_t InsertSorted(const void* pointer, TPtrListSortedInsertProc proc, const void* user,
                       Node** out) override;
  int32_t ReleaseControl(Node** first, Node** last) override;
  int32_t Concat(IPtrList* other) override;
  int32_t Remove(const void* pointer, int32_t clear) override;
  int32_t RemoveRange(uint32_t start, uint32_t count, int32_t clear) override;
  int32_t RemoveLink(Node* node) override;
  int32_t RemoveNode(Node* node, int32_t clear) override;
  int32_t Reverse() override;
  int32_t Copy(IPtrList* source) override;
  int32_t AppendEx(IPtrList* source, uint32_t start, uint32_t count) override;
  int32_t Get(uint32_t index, Node** out) override;
  int32_t GetNext(Node* node, Node** out) override;
  int32_t GetPrev(Node* node, Node** out) override;
  int32_t Find(const void* pointer, Node** out) override;
  int32_t FindCustom(const void* key, TPtrListMatchProc proc, const void* user, uint32_t* index,
                     Node** out) override;
  int32_t FindIndex(const void* pointer, uint32_t* index) override;
  int32_t GetNodeIndex(Node* node, uint32_t* index) override;
  int32_t GetLast(Node** out) override;
  int32_t GetFirst(Node** out) override;
  int32_t GetCount(uint32_t* count) override;
  int32_t CheckCount(uint32_t min, uint32_t max) override;
  int32_t ForEach(TPtrListVisitProc proc, void* user) override;
  int32_t ForEachEx(TPtrListVisitExProc proc, void* user, void** slot) override;
  int32_t SwapNodes(Node* a, Node* b) override;
  int32_t Sort(TPtrListCompareProc proc, void* user) override;
  int32_t GetData(uint32_t index, void** pointer) override;
  int32_t GetDataEx(Node* node, void** pointer) override;
  int32_t SetData(uint32_t index, const void* pointer) override;
  int32_t SetDataEx(Node* node, const void* pointer) override;
  int32_t Clear(int32_t clear) override;
  int32_t IsEmpty() override;
  int32_t Pack() override;
  int32_t GetClearProc(TPtrListClearProc* proc, void** user) override;
  int32_t SetClearProc(TPtrListClearProc proc, void* user) override;
  int32_t GetLastAccess(Node** out, uint32_t* index) override;
  int32_t MoveToHead(Node* node) override;
  int32_t MoveToTail(Node* node) override;

private:
  TNodeList<TPtrListTraits> list_;
};

// A new empty pointer list whose object is cut from `region` (from the heap when the region has no
// room), for a loader that makes a list per record; null when memory runs out (the allocation hook is
// asked as for any list). Free it through the base object model as any list.
IPtrList* NewPointerListIn(TNodeRegion& region);

} // namespace Contara
