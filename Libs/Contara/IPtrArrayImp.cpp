/*
 * Manages a single resizable block of pointers, with slots_ null exactly while capacity_ is 0.
 * Insertions meet in InsertRun, which has Reserve enlarge the block if needed and then opens the
 * gap, while SetCapacity and SetCount ask Reallocate for an exact size. Growth comes before any
 * pointer moves or the count changes, so a failed allocation leaves the contents intact. Remove,
 * Replace, SetCount and Clear pass the pointers they drop through ClearRange while those are still
 * in their slots, and only then overwrite or free them.
 */
#include "Contara/IPtrArrayImp.h"

#include "Fundal/ResultCodes.h"
#include "Toolra/TMakeAllocSafe.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace Contara {

namespace {
// A count cannot exceed 0xFFFFFFFF, so the highest possible index is 0xFFFFFFFE and this value
// never names a real slot.
constexpr uint32_t kNotFound = 0xFFFFFFFF;
constexpr uint64_t kMaxCapacity = std::numeric_limits<uint32_t>::max();
} // namespace

const char* const IPtrArrayImp::ClassID = "IPtrArrayImp";

IPtrArrayImp::IPtrArrayImp() = default;

IPtrArrayImp::IPtrArrayImp(uint32_t capacity) {
  // A failed first allocation leaves an empty array of capacity 0, which is still usable.
  SetCapacity(capacity, 0);
}

IPtrArrayImp::~IPtrArrayImp() { Clear(1); }

void* IPtrArrayImp::CastTo(Fundal::ClassIdRef classId) {
  // The class is recognised by the address of its ClassID variable, not by the text. The cast to
  // the interface comes before the conversion to void*, so the caller must read the result as an
  // IPtrArray*.
  if (classId == &ClassID) return static_cast<IPtrArray*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

// -- Block management ---------------------------------------------------------------
// Slots at or beyond the count are always null, so growing the count never uncovers stale pointers.

int32_t IPtrArrayImp::Reallocate(uint64_t capacity) {
  if (capacity > kMaxCapacity) return Fundal::kOutOfMemory;
  Toolra::TMakeAllocSafe guard;
  // The result is held apart from slots_ so that a failure leaves the old block and its capacity
  // in place.
  void* block = Toolra::ReallocNoThrow(slots_, capacity * sizeof(void*));
  if (block == nullptr) return Fundal::kOutOfMemory;
  slots_ = static_cast<void**>(block);
  // Reallocation does not initialise the added slots. The fill starts at the old capacity, so it
  // has to run before capacity_ is updated.
  if (capacity > capacity_) std::fill(slots_ + capacity_, slots_ + capacity, nullptr);
  capacity_ = static_cast<uint32_t>(capacity);
  return Fundal::kOk;
}

int32_t IPtrArrayImp::Reserve(uint64_t extra, uint64_t slack) {
  if (uint64_t{count_} + extra <= capacity_) return Fundal::kOk;
  if (uint64_t{count_} + extra > kMaxCapacity) return Fundal::kOutOfMemory;
  // Growth is counted from the capacity, not from the needed size, so callers must pass a slack of
  // at least `extra`. With 4 of 4 slots used and step 4, Append grows to 8, and AppendEx of 10
  // pointers passes 14 and grows to 18.
  return Reallocate(uint64_t{capacity_} + slack);
}

int32_t IPtrArrayImp::InsertRun(uint32_t index, const void* pointer, uint32_t n, uint64_t slack) {
  if (int32_t rc = Reserve(n, slack); rc != Fundal::kOk) return rc;
  // Source and destination overlap and the run moves up, so it is copied from its end. With count
  // 5, index 1 and n 2, slots 1 to 4 move to 3 to 6, leaving 1 and 2 to fill.
  std::copy_backward(slots_ + index, slots_ + count_, slots_ + count_ + n);
  std::fill(slots_ + index, slots_ + index + n, const_cast<void*>(pointer));
  count_ += n;
  return Fundal::kOk;
}

void IPtrArrayImp::ClearRange(uint32_t from, uint32_t to, int32_t clear) {
  if (clear == 0 || clearProc_ == nullptr) return;
  // Stored null pointers are handed over too, so the clear procedure must accept null.
  for (uint32_t index = from; index < to; ++index) clearProc_(slots_[index], clearUser_, index);
}

// -- Capacity and count ----------------------------------------------------------

uint32_t IPtrArrayImp::GetCapacity() { return capacity_; }

int32_t IPtrArrayImp::SetCapacity(uint32_t capacity, int32_t clear) {
  if (capacity < count_) return SetCount(capacity, clear);
  // Between the count and the capacity the block is kept: shrinking would buy little and could fail.
  if (capacity <= capacity_) return Fundal::kOk;
  return Reallocate(capacity);
}

uint32_t IPtrArrayImp::GetCount() { return count_; }

int32_t IPtrArrayImp::SetCount(uint32_t count, int32_t clear) {
  if (count == 0) return Clear(clear);
  // A count between the present one and the capacity takes neither branch: the slots gained are
  // already null and only count_ changes.
  if (count > capacity_) {
    if (int32_t rc = Reallocate(count); rc != Fundal::kOk) return rc;
  } else if (count < count_) {
    ClearRange(count, count_, clear);
    std::fill(slots_ + count, slots_ + count_, nullptr);
  }
  count_ = count;
  return Fundal::kOk;
}

uint32_t IPtrArrayImp::GetDeltaAlloc() { return step_; }

int32_t IPtrArrayImp::SetDeltaAlloc(uint32_t step) {
  // A step of 0 would let Append ask for no extra slot when the block is full and then write past
  // its end.
  if (step == 0) return Fundal::kInvalidArg;
  step_ = step;
  return Fundal::kOk;
}

// -- Access and insertion ----------------------------------------------------------

int32_t IPtrArrayImp::Get(uint32_t index, void** pointer) {
  if (pointer == nullptr || index >= count_) return Fundal::kInvalidArg;
  *pointer = slots_[index];
  return Fundal::kOk;
}

void* IPtrArrayImp::GetEx(uint32_t index) { return index < count_ ? slots_[index] : nullptr; }

int32_t IPtrArrayImp::Append(const void* pointer, uint32_t* index) {
  const uint32_t at = count_;
  if (int32_t rc = InsertRun(at, pointer, 1, step_); rc != Fundal::kOk) return rc;
  if (index != nullptr) *index = at;
  return Fundal::kOk;
}

int32_t IPtrArrayImp::AppendEx(const void* pointer, uint32_t n, uint32_t* first) {
  if (n == 0) return Fundal::kOk;
  const uint32_t at = count_;
  // The sum is widened to 64 bits because n plus the step can pass 32 bits; Reallocate then
  // refuses the size instead of receiving a small wrapped one.
  if (int32_t rc = InsertRun(at, pointer, n, n + uint64_t{step_}); rc != Fundal::kOk) return rc;
  if (first != nullptr) *first = at;
  return Fundal::kOk;
}

int32_t IPtrArrayImp::Insert(uint32_t index, const void* pointer) {
  if (index > count_) return Fundal::kInvalidArg;
  return InsertRun(index, pointer, 1, step_);
}

int32_t IPtrArrayImp::InsertEx(uint32_t index, const void* pointer, uint32_t n) {
  if (index > count_) return Fundal::kInvalidArg;
  if (n == 0) return Fundal::kOk;
  return InsertRun(index, pointer, n, n + uint64_t{step_});
}

int32_t IPtrArrayImp::Replace(uint32_t index, const void* pointer, int32_t clear) {
  if (index >= count_) return Fundal::kInvalidArg;
  ClearRange(index, index + 1, clear);
  slots_[index] = const_cast<void*>(pointer);
  return Fundal::kOk;
}

// -- Removal ----------------------------------------------------------------------

int32_t IPtrArrayImp::Remove(uint32_t index, int32_t clear) { return RemoveEx(index, 1, clear); }

int32_t IPtrArrayImp::RemoveEx(uint32_t index, uint32_t n, int32_t clear) {
  // Added in 32 bits, index 1 and n 0xFFFFFFFF would wrap to 0 and pass the test.
  if (uint64_t{index} + n > count_) return Fundal::kInvalidArg;
  if (n == 0) return Fundal::kOk;
  ClearRange(index, index + n, clear);
  // The run moves down, so a forward copy is right despite the overlap. With count 6, index 1 and
  // n 2, slots 3 to 5 move to 1 to 3, slots 4 and 5 become null and the count is 4.
  std::copy(slots_ + index + n, slots_ + count_, slots_ + index);
  std::fill(slots_ + count_ - n, slots_ + count_, nullptr);
  count_ -= n;
  return Fundal::kOk;
}

int32_t IPtrArrayImp::Swap(uint32_t i, uint32_t j) {
  if (i >= count_ || j >= count_) return Fundal::kInvalidArg;
  std::swap(slots_[i], slots_[j]);
  return Fundal::kOk;
}

int32_t IPtrArrayImp::Clear(int32_t clear) {
  // No capacity means no block and no pointers. The growth step and the clear procedure survive a
  // Clear, so the array can be filled again under the same settings.
  if (capacity_ == 0) return Fundal::kOk;
  ClearRange(0, count_, clear);
  std::free(slots_);
  slots_ = nullptr;
  capacity_ = 0;
  count_ = 0;
  return Fundal::kOk;
}

// -- Order ------------------------------------------------------------------------

int32_t IPtrArrayImp::InvertOrder() {
  std::reverse(slots_, slots_ + count_);
  return Fundal::kOk;
}

int32_t IPtrArrayImp::InvertOrderEx(uint32_t first, uint32_t n) {
  if (n == 0 || uint64_t{first} + n > count_) return Fundal::kInvalidArg;
  std::reverse(slots_ + first, slots_ + first + n);
  return Fundal::kOk;
}

int32_t IPtrArrayImp::Sort(TPtrArrayCompareProc) { return Fundal::kNotImplemented; }

// -- Copies --------------------------------------------------------------------------

int32_t IPtrArrayImp::Clone(IPtrArray** copy) { return CloneEx(0, count_, copy); }

int32_t IPtrArrayImp::CloneEx(uint32_t first, uint32_t n, IPtrArray** copy) {
  if (copy == nullptr) return Fundal::kInvalidArg;
  *copy = nullptr;
  if (uint64_t{first} + n > count_) return Fundal::kInvalidArg;
  Toolra::TMakeAllocSafe guard;
  auto* clone = Toolra::NewNoThrow<IPtrArrayImp>();
  if (clone == nullptr) return Fundal::kOutOfMemory;
  // The room is requested here, not through the constructor that takes a capacity, because that
  // one gives no sign of a failed allocation.
  if (int32_t rc = clone->SetCapacity(n, 0); rc != Fundal::kOk) {
    Fundal::StdClassFree(clone);
    return rc;
  }
  // Both arrays now hold the same pointers. The copy has no clear procedure, so destroying it does
  // nothing to the objects they share.
  std::copy(slots_ + first, slots_ + first + n, clone->slots_);
  clone->count_ = n;
  *copy = clone;
  return Fundal::kOk;
}

// -- Clear procedure, packing, search -------------------------------------------------

int32_t IPtrArrayImp::GetClearProc(TPtrArrayClearProc* proc, void** user) {
  if (proc == nullptr && user == nullptr) return Fundal::kInvalidArg;
  if (proc != nullptr) *proc = clearProc_;
  if (user != nullptr) *user = clearUser_;
  return Fundal::kOk;
}

int32_t IPtrArrayImp::SetClearProc(TPtrArrayClearProc proc, void* user) {
  clearProc_ = proc;
  clearUser_ = user;
  return Fundal::kOk;
}

int32_t IPtrArrayImp::Pack() {
  // std::remove moves the kept pointers to the front and leaves unspecified values behind them,
  // which the fill turns to null. For a, null, b, null the result is a, b with count 2.
  void** kept = std::remove(slots_, slots_ + count_, nullptr);
  std::fill(kept, slots_ + count_, nullptr);
  count_ = static_cast<uint32_t>(kept - slots_);
  // The count is already 0, so the clear procedure is not called despite the 1; this only frees
  // the block.
  if (count_ == 0) return Clear(1);
  return Fundal::kOk;
}

int32_t IPtrArrayImp::IndexOf(const void* pointer, uint32_t* index) {
  if (index == nullptr) return Fundal::kInvalidArg;
  *index = kNotFound;
  // Compares addresses within the used slots, so searching for null finds a stored null and not
  // the spare slots after the count.
  void** found = std::find(slots_, slots_ + count_, pointer);
  if (found == slots_ + count_) return Fundal::kNo;
  *index = static_cast<uint32_t>(found - slots_);
  return Fundal::kOk;
}

} // namespace Contara
