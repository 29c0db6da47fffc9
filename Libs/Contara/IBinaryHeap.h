// A priority queue of caller pointers ordered by a compare procedure, smallest first: a binary heap
// kept in a pointer array, with 1-based positions (the children of i are 2i and 2i + 1). The heap
// never owns its elements. While frozen, insertions skip the ordering work and Thaw rebuilds the
// order in one pass; freezing does not nest.
//
// Procedures are passed as the address of a variable that holds the procedure: the heap keeps the
// address and calls whatever the variable holds at the time of the call, so the variable must outlive
// its use. A null address, or a variable holding null, counts as no procedure.
#pragma once

#include <cstdint>

#include "Fundal/IStdDataInterface.h"

namespace Contara {

// Greater than 0 when `a` belongs below `b`.
using TBinaryHeapCompareProc = int32_t (*)(const void* a, const void* b);
// Called for each element; its answer is ignored.
using TBinaryHeapVisitProc = int32_t (*)(void* element, void* user);

class IBinaryHeap : public virtual Fundal::IStdDataInterface {
public:
  // -- Freezing ---------------------------------------------------------------
  virtual int32_t Freeze() = 0;
  // kOk when frozen, kNo when not.
  virtual int32_t IsFrozen() = 0;

  // -- Procedures -------------------------------------------------------------
  virtual int32_t SetCompareFn(const TBinaryHeapCompareProc* compare) = 0;

  // -- Elements ---------------------------------------------------------------
  // Adds a non-null element and, unless frozen, restores the order. kInvalidArg for null; kFailed
  // when not frozen and there is no compare procedure (nothing added); kOutOfMemory or the array's
  // answer when it cannot grow (nothing added).
  virtual int32_t Insert(const void* element) = 0;
  // Takes the smallest element (while frozen: whatever stands first) into *out (when given); an empty
  // heap gives null with kOk. kFailed, with nothing taken and *out null, when two or more elements
  // wait and there is no compare procedure.
  virtual int32_t RemoveTop(void** out) = 0;
  // Rebuilds the order and unfreezes; kOk when not frozen. kFailed (the heap stays frozen) when two
  // or more elements wait and there is no compare procedure.
  virtual int32_t Thaw() = 0;
  // Visits every element in array order, the top first; kInvalidArg without a visitor.
  virtual int32_t ForEach(const TBinaryHeapVisitProc* visit, void* user) = 0;
  // Drops every element (untouched) and the array, and unfreezes; kOk.
  virtual int32_t Clear() = 0;
};

} // namespace Contara
