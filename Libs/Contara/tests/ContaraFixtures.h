// Small builders and readers shared by the container tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Contara/IBinaryHeap.h"
#include "Contara/IPtrArray.h"
#include "Contara/IPtrList.h"
#include "Contara/IRecList.h"
#include "Fundal/IStdInterface.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"

namespace Contara::testing {

// Frees a container through the base object model when the test lets go of it.
template <class T>
using Owned = Fundal::TOwnedPtr<T>;

// The index the containers answer for none (not found, no cache).
inline constexpr uint32_t kNone = 0xFFFFFFFF;

// Small integers stand in for the caller's pointers; 0 is the null pointer.
inline void* P(uintptr_t value) { return reinterpret_cast<void*>(value); }

Owned<IRecList> MakeIntList(std::initializer_list<int32_t> values = {});
Owned<IPtrList> MakePtrList(std::initializer_list<uintptr_t> values = {});
Owned<IPtrArray> MakePtrArray(std::initializer_list<uintptr_t> values = {});

// Contents from head to tail, read through GetFirst/GetNext so the cache is not touched.
std::vector<int32_t> IntsOf(IRecList* list);
std::vector<uintptr_t> PtrsOf(IPtrList* list);
std::vector<uintptr_t> PtrsOf(IPtrArray* array);
std::vector<IRecList::Node*> NodesOf(IRecList* list);
std::vector<IPtrList::Node*> NodesOf(IPtrList* list);

// The cache as GetLastAccess reports it.
struct LastAccess {
  const void* node;
  uint32_t index;
};
LastAccess LastAccessOf(IRecList* list);
LastAccess LastAccessOf(IPtrList* list);

// A clear procedure log: every dropped element with the index or node it came with, in call order.
struct ClearLog {
  std::vector<int32_t> records;     // record lists of int32_t
  std::vector<uintptr_t> pointers;  // pointer lists and arrays
  std::vector<uint32_t> indexes;    // arrays
  static void Record(void* record, TRecListNodeType_Dummy* node, void* user);
  static void Pointer(void* pointer, TPtrListNodeType_Dummy* node, void* user);
  static void ArrayPointer(void* pointer, void* user, uint32_t index);
};

// Visit procedure that appends each element to the std::vector<const void*> at `user`.
int32_t CollectElement(void* element, void* user);
inline constexpr TBinaryHeapVisitProc kCollectElement = CollectElement;

// A heap's elements in array order, through its ForEach (either heap kind).
template <class Heap>
std::vector<const void*> HeapInArrayOrder(Heap* heap) {
  std::vector<const void*> elements;
  EXPECT_EQ(heap->ForEach(&kCollectElement, &elements), Fundal::kOk);
  return elements;
}

// Empties a heap, answering the elements in the order they come out.
template <class Heap>
std::vector<const void*> DrainHeap(Heap* heap) {
  std::vector<const void*> out;
  void* top = nullptr;
  while (heap->RemoveTop(&top) == Fundal::kOk && top != nullptr) out.push_back(top);
  return out;
}

} // namespace Contara::testing
