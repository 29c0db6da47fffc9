// A growable array of pointers addressed by index: one block of `capacity` slots, `count` of them in
// use, grown by a step (initially 4). Pointers are stored exactly as passed, null included; the array
// owns the slot block, never the objects: dropped pointers go to the owner's clear procedure, which
// must not call back into the array. An index is out of range when it is not below the count.
// Operations answer Fundal result codes, except the four that answer a plain value.
#pragma once

#include <cstdint>

#include "Fundal/IStdDataInterface.h"

namespace Contara {

// Called with a pointer the array drops and the index it had.
using TPtrArrayClearProc = void (*)(void* pointer, void* user, uint32_t index);
// The array does not sort (Sort answers kNotImplemented); the type is kept for the slot's signature.
using TPtrArrayCompareProc = int32_t (*)(const void* first, const void* second);

class IPtrArray : public virtual Fundal::IStdDataInterface {
public:
  // -- Capacity and count ----------------------------------------------------------
  // The number of allocated slots.
  virtual uint32_t GetCapacity() = 0;
  // Below the count: as SetCount(capacity, clear). Above the capacity: a block of exactly that many
  // slots (new ones null); kOutOfMemory with nothing changed. From the count up to the capacity: the
  // block is kept as it is. kOk.
  virtual int32_t SetCapacity(uint32_t capacity, int32_t clear) = 0;
  // The number of slots in use.
  virtual uint32_t GetCount() = 0;
  // 0: as Clear(clear). Above the capacity: grows to exactly `count` (kOutOfMemory, nothing changed,
  // on failure). Below the count: the dropped pointers go to the clear procedure in increasing index
  // order (when `clear` and one is set). Slots gained are null. kOk.
  virtual int32_t SetCount(uint32_t count, int32_t clear) = 0;
  // The growth step.
  virtual uint32_t GetDeltaAlloc() = 0;
  // 0: kInvalidArg with the step kept. kOk.
  virtual int32_t SetDeltaAlloc(uint32_t step) = 0;

  // -- Access and insertion ----------------------------------------------------------
  // Index out of range or null out: kInvalidArg and nothing written.
  virtual int32_t Get(uint32_t index, void** pointer) = 0;
  // The pointer at `index`; null when the index is out of range.
  virtual void* GetEx(uint32_t index) = 0;
  // Stores at the end, growing by the step when full; *index (if given) receives its index.
  // kOutOfMemory adds nothing.
  virtual int32_t Append(const void* pointer, uint32_t* index) = 0;
  // Stores the pointer n times at the end, growing to capacity + n + step when it does not fit;
  // *first (if given) receives the first new index. A capacity beyond 32 bits or a failed allocation
  // answers kOutOfMemory and adds nothing. n = 0: kOk, no change.
  virtual int32_t AppendEx(const void* pointer, uint32_t n, uint32_t* first) = 0;
  // The pointer takes `index`; the following ones move up. index == count appends; index > count:
  // kInvalidArg. kOutOfMemory adds nothing.
  virtual int32_t Insert(uint32_t index, const void* pointer) = 0;
  // The pointer fills n slots from `index`; the following ones move up n. index > count: kInvalidArg;
  // n = 0: kOk, no change; index == count: as AppendEx. kOutOfMemory adds nothing.
  virtual int32_t InsertEx(uint32_t index, const void* pointer, uint32_t n) = 0;
  // Stores a new pointer at `index`; the old one goes to the clear procedure first (when `clear` and
  // one is set). Index out of range: kInvalidArg.
  virtual int32_t Replace(uint32_t index, const void* pointer, int32_t clear) = 0;

  // -- Removal ----------------------------------------------------------------------
  // The pointer goes to the clear procedure (when `clear` and one is set); the following ones move
  // down. Index out of range: kInvalidArg. The capacity is kept.
  virtual int32_t Remove(uint32_t index, int32_t clear) = 0;
  // n pointers from `index`: each goes to the clear procedure in increasing index order before
  // anything moves; the following ones move down n. index + n > count: kInvalidArg; n = 0: kOk.
  virtual int32_t RemoveEx(uint32_t index, uint32_t n, int32_t clear) = 0;
  // Exchanges two pointers. Either index out of range: kInvalidArg.
  virtual int32_t Swap(uint32_t i, uint32_t j) = 0;
  // Every pointer in use goes to the clear procedure in increasing index order (when `clear` and one
  // is set); the block is freed; capacity and count become 0. kOk.
  virtual int32_t Clear(int32_t clear) = 0;

  // -- Order ------------------------------------------------------------------------
  // Reverses the pointers in use. kOk, also when empty.
  virtual int32_t InvertOrder() = 0;
  // Reverses the n pointers from `first`. n = 0 or first + n > count: kInvalidArg.
  virtual int32_t InvertOrderEx(uint32_t first, uint32_t n) = 0;
  // Not supported: kNotImplemented, the array unchanged.
  virtual int32_t Sort(TPtrArrayCompareProc proc) = 0;

  // -- Copies --------------------------------------------------------------------------
  // A new array (capacity = this count, step 4, no clear procedure) holding this array's pointers;
  // the caller is its first holder. Null out: kInvalidArg; creation failure: kOutOfMemory, *copy null.
  virtual int32_t Clone(IPtrArray** copy) = 0;
  // As Clone with the n pointers from `first` (capacity n; n = 0 gives an empty copy).
  // first + n > count or null out: kInvalidArg.
  virtual int32_t CloneEx(uint32_t first, uint32_t n, IPtrArray** copy) = 0;

  // -- Clear procedure, packing, search -------------------------------------------------
  // Fills whichever is given. Both null: kInvalidArg.
  virtual int32_t GetClearProc(TPtrArrayClearProc* proc, void** user) = 0;
  // Sets both; a null procedure removes it. kOk.
  virtual int32_t SetClearProc(TPtrArrayClearProc proc, void* user) = 0;
  // Removes every null pointer, keeping the order of the others, without the clear procedure; with
  // none left the block is freed (capacity 0). kOk.
  virtual int32_t Pack() = 0;
  // *index is first set to 0xFFFFFFFF; the first index holding `pointer`: kOk; none: kNo.
  // Null index: kInvalidArg.
  virtual int32_t IndexOf(const void* pointer, uint32_t* index) = 0;
};

} // namespace Contara
