/*
 * Builds filled containers for the tests, reads their contents back into plain vectors and logs
 * what their clear and visit procedures are handed. The readers for both list kinds share one walk
 * over GetFirst and GetNext; arrays are read by index instead. The callbacks reach their log
 * through the untyped `user` pointer, so a test must register a log of the matching type and keep
 * it alive as long as the container may call back.
 */
#include "ContaraFixtures.h"

#include <cstring>

#include "Contara/IPtrArrayImp.h"
#include "Contara/IPtrListImp.h"
#include "Contara/IRecListImp.h"

namespace Contara::testing {

Owned<IRecList> MakeIntList(std::initializer_list<int32_t> values) {
  Owned<IRecList> list(new IRecListImp(sizeof(int32_t)));
  // The address handed over is that of the loop variable, so this relies on Append copying the
  // record.
  for (int32_t value : values) list->Append(&value, nullptr);
  return list;
}

Owned<IPtrList> MakePtrList(std::initializer_list<uintptr_t> values) {
  Owned<IPtrList> list(new IPtrListImp());
  for (uintptr_t value : values) list->Append(P(value), nullptr);
  return list;
}

Owned<IPtrArray> MakePtrArray(std::initializer_list<uintptr_t> values) {
  Owned<IPtrArray> array(new IPtrArrayImp());
  for (uintptr_t value : values) array->Append(P(value), nullptr);
  return array;
}

namespace {

// Walks a list by GetFirst/GetNext and hands each node to `visit`.
template <class List, class Visit>
void WalkNodes(List* list, Visit visit) {
  // Null to start with, so the loop ends at once if GetFirst writes no node for an empty list.
  typename List::Node* node = nullptr;
  list->GetFirst(&node);
  while (node != nullptr) {
    // `visit` must leave the node in the list, since the step to the next node starts from it
    // afterwards.
    visit(node);
    list->GetNext(node, &node);
  }
}

template <class List>
LastAccess LastAccessOfList(List* list) {
  typename List::Node* node = nullptr;
  uint32_t index = 0;
  list->GetLastAccess(&node, &index);
  return {node, index};
}

} // namespace

std::vector<int32_t> IntsOf(IRecList* list) {
  std::vector<int32_t> values;
  WalkNodes(list, [&](IRecList::Node* node) {
    int32_t value = 0;
    list->CopyDataEx(node, &value);
    values.push_back(value);
  });
  return values;
}

std::vector<uintptr_t> PtrsOf(IPtrList* list) {
  std::vector<uintptr_t> values;
  WalkNodes(list, [&](IPtrList::Node* node) {
    void* pointer = nullptr;
    list->GetDataEx(node, &pointer);
    values.push_back(reinterpret_cast<uintptr_t>(pointer));
  });
  return values;
}

std::vector<uintptr_t> PtrsOf(IPtrArray* array) {
  std::vector<uintptr_t> values;
  for (uint32_t index = 0; index < array->GetCount(); ++index) {
    values.push_back(reinterpret_cast<uintptr_t>(array->GetEx(index)));
  }
  return values;
}

std::vector<IRecList::Node*> NodesOf(IRecList* list) {
  std::vector<IRecList::Node*> nodes;
  WalkNodes(list, [&](IRecList::Node* node) { nodes.push_back(node); });
  return nodes;
}

std::vector<IPtrList::Node*> NodesOf(IPtrList* list) {
  std::vector<IPtrList::Node*> nodes;
  WalkNodes(list, [&](IPtrList::Node* node) { nodes.push_back(node); });
  return nodes;
}

LastAccess LastAccessOf(IRecList* list) { return LastAccessOfList(list); }
LastAccess LastAccessOf(IPtrList* list) { return LastAccessOfList(list); }

void ClearLog::Record(void* record, TRecListNodeType_Dummy*, void* user) {
  int32_t value = 0;
  // Copies exactly four bytes, so the log fits only lists of int32_t records; memcpy makes no
  // demand on the record's alignment.
  std::memcpy(&value, record, sizeof value);
  static_cast<ClearLog*>(user)->records.push_back(value);
}

void ClearLog::Pointer(void* pointer, TPtrListNodeType_Dummy*, void* user) {
  static_cast<ClearLog*>(user)->pointers.push_back(reinterpret_cast<uintptr_t>(pointer));
}

void ClearLog::ArrayPointer(void* pointer, void* user, uint32_t index) {
  auto* log = static_cast<ClearLog*>(user);
  // Both vectors grow together, so entry i of one belongs to entry i of the other, as long as no
  // pointer list writes to the same log.
  log->pointers.push_back(reinterpret_cast<uintptr_t>(pointer));
  log->indexes.push_back(index);
}

int32_t CollectElement(void* element, void* user) {
  static_cast<std::vector<const void*>*>(user)->push_back(element);
  return 0;
}

} // namespace Contara::testing
