// Small helpers over the Contara lists the kernel makes for itself and hands out: new lists made
// under the allocation guard (null when memory runs out), and the pointer-list edits of work lists.
#pragma once

#include "Contara/IPtrListImp.h"
#include "Contara/IRecListImp.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Toolra/TMakeAllocSafe.h"

#include <cstdint>

namespace Trimesa {

inline Fundal::TOwnedPtr<Contara::IPtrList> NewPtrList() {
  Toolra::TMakeAllocSafe guard;
  return Fundal::TOwnedPtr<Contara::IPtrList>(Toolra::NewNoThrow<Contara::IPtrListImp>());
}

inline Fundal::TOwnedPtr<Contara::IRecList> NewRecList(uint32_t recordSize) {
  Toolra::TMakeAllocSafe guard;
  return Fundal::TOwnedPtr<Contara::IRecList>(Toolra::NewNoThrow<Contara::IRecListImp>(recordSize));
}

// Removes every node holding `pointer` (a null list holds nothing).
inline void RemoveAll(Contara::IPtrList* list, const void* pointer) {
  if (list == nullptr) return;
  while (list->Remove(pointer, 0) == Fundal::kOk) {
  }
}

inline bool Holds(Contara::IPtrList* list, const void* pointer) {
  return list->Find(pointer, nullptr) == Fundal::kOk;
}

// Appends a non-null pointer the list does not hold yet.
inline int32_t AppendOnce(Contara::IPtrList* list, void* pointer) {
  return pointer == nullptr || Holds(list, pointer) ? Fundal::kOk : list->Append(pointer, nullptr);
}

// Calls fn(pointer) for every pointer of the list in its order.
template <class Fn>
void ForEachPointer(Contara::IPtrList* list, Fn fn) {
  Contara::IPtrList::Node* node = nullptr;
  for (list->GetFirst(&node); node != nullptr; list->GetNext(node, &node)) {
    void* pointer = nullptr;
    list->GetDataEx(node, &pointer);
    fn(pointer);
  }
}

} // namespace Trimesa
