// A fixed table of size-prefixed records kept by a rectifier (known measures, control points): the
// records are stored, copied and handed back, never read. Every slot holds a record of size
// sizeof(Record); copies in and out are size-safe (DSStructCopy).
#pragma once

#include <array>
#include <cstdint>

#include "Fundal/DSStruct.h"
#include "Fundal/ResultCodes.h"
#include "VantorLib/VantorRecordHelpers.h"

namespace VantorLib {

template <class Record, uint32_t kCapacity>
class TVantorMeasureTable {
public:
  TVantorMeasureTable() { Clear(); }

  void Clear() {
    count_ = 0;
    for (Record& r : slots_) r = Cleared();
  }

  // kInvalidArg for a null or short record; a full table answers kFailed with *index = 0xFFFFFFFF.
  int32_t Add(const Record* record, uint32_t* index) {
    if (record == nullptr || record->cbSize < sizeof(Record)) return Fundal::kInvalidArg;
    if (count_ == kCapacity) {
      if (index != nullptr) *index = 0xFFFFFFFF;
      return Fundal::kFailed;
    }
    Fundal::DSStructCopy(&slots_[count_], record);
    if (index != nullptr) *index = count_;
    ++count_;
    return Fundal::kOk;
  }

  // kInvalidArg for a null or short out; an index past the count clears the out and answers kFailed.
  int32_t Get(uint32_t index, Record* record) const {
    if (record == nullptr || record->cbSize < sizeof(Record)) return Fundal::kInvalidArg;
    if (index >= count_) {
      Fundal::DSStructInit(record);
      return Fundal::kFailed;
    }
    Fundal::DSStructCopy(record, &slots_[index]);
    return Fundal::kOk;
  }

  // Count and capacity where given; both null: kInvalidArg.
  int32_t GetCount(uint32_t* count, uint32_t* capacity) const {
    if (count == nullptr && capacity == nullptr) return Fundal::kInvalidArg;
    SetIfGiven(count, count_);
    SetIfGiven(capacity, kCapacity);
    return Fundal::kOk;
  }

  uint32_t Count() const { return count_; }
  const Record& operator[](uint32_t index) const { return slots_[index]; }

private:
  static Record Cleared() {
    Record r{};
    r.cbSize = sizeof(Record);
    return r;
  }

  std::array<Record, kCapacity> slots_;
  uint32_t count_ = 0;
};

} // namespace VantorLib
