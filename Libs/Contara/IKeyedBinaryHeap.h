// A priority queue of caller pointers ordered by a double key that a key procedure computes once, at
// insertion: a binary heap of pairs kept in a pointer array, smallest key first. Each waiting element
// has a pair whose recorded position (1-based) follows every move, so the caller can remove it or
// decrease its key wherever it stands. A pair is valid from its Insert until its element leaves the
// heap (RemoveTop, Remove, Clear, destruction), when the heap frees it. The heap never owns the
// elements. While frozen, insertions and key decreases skip the ordering work and Thaw rebuilds the
// order in one pass; freezing does not nest.
//
// Procedures are passed as the address of a variable that holds the procedure, read at every call;
// a null address, or a variable holding null, counts as no procedure.
#pragma once

#include <cstdint>

#include "Contara/IBinaryHeap.h"
#include "Fundal/IStdDataInterface.h"

namespace Contara {

struct TKeyedBinaryHeapPair {
  void* element;
  double key;
  uint32_t position; // 1-based place in the heap
};

// The element's key; `data` is the heap's data pointer.
using TKeyedBinaryHeapKeyProc = double (*)(const void* element, void* data);

class IKeyedBinaryHeap : public virtual Fundal::IStdDataInterface {
public:
  // -- Freezing ---------------------------------------------------------------
  virtual int32_t Freeze() = 0;
  // kOk when frozen, kNo when not.
  virtual int32_t IsFrozen() = 0;

  // -- Keys -------------------------------------------------------------------
  // The pointer handed to the key procedure from now on; keys already computed stay.
  virtual int32_t SetData(void* data) = 0;
  virtual int32_t SetKeyFn(const TKeyedBinaryHeapKeyProc* keyFn) = 0;

  // -- Elements ---------------------------------------------------------------
  // Makes the element's pair, computes its key and, unless frozen, restores the order; *out (when
  // given) receives the pair, null on failure. kFailed without a key procedure or for a key that is not
  // a number; kOutOfMemory or the array's answer when the pair cannot be made or stored (nothing added).
  virtual int32_t Insert(const void* element, const TKeyedBinaryHeapPair** out) = 0;
  // Takes the element with the smallest key (while frozen: whatever stands first) into *out (when
  // given) and frees its pair; an empty heap gives null with kOk.
  virtual int32_t RemoveTop(void** out) = 0;
  // Rebuilds the order and unfreezes; kOk.
  virtual int32_t Thaw() = 0;
  // Visits every element (not the pairs) in array order, the top first; kInvalidArg without a visitor.
  virtual int32_t ForEach(const TBinaryHeapVisitProc* visit, void* user) = 0;
  // Takes the pair's element out of the heap wherever it stands and frees the pair. kInvalidArg for
  // null; kFailed for a pair that is not where its position says.
  virtual int32_t Remove(const TKeyedBinaryHeapPair* pair) = 0;
  // Lowers the pair's key (an equal key is accepted) and, unless frozen, restores the order.
  // kInvalidArg for null; kFailed for a pair not where its position says, or a key that is greater
  // (or not a number), the key kept.
  virtual int32_t DecreaseKey(const TKeyedBinaryHeapPair* pair, double key) = 0;
  // Frees every pair and the array, and unfreezes; the elements are untouched; kOk.
  virtual int32_t Clear() = 0;
};

} // namespace Contara
