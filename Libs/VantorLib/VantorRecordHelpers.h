// Small helpers the library's operations share for the records and out-pointers callers pass.
#pragma once

#include <cstdint>

#include "Fundal/DSStruct.h"
#include "Fundal/ResultCodes.h"

namespace VantorLib {

// Whether a size-prefixed record is missing or smaller than the library's record of its type.
template <class Record>
bool ShortRecord(const Record* record) {
  return record == nullptr || record->size < sizeof(Record);
}

// A size-safe copy (DSStructCopy) between two records whose size field is `size`: kInvalidArg when
// either is missing or shorter than the library's record.
template <class Record>
int32_t CopySizedRecord(Record* to, const Record* from) {
  if (ShortRecord(to) || ShortRecord(from)) return Fundal::kInvalidArg;
  Fundal::DSStructCopy(to, from);
  return Fundal::kOk;
}

// Writes an optional out-parameter.
template <class Out>
void SetIfGiven(Out* out, Out value) {
  if (out != nullptr) *out = value;
}

}  // namespace VantorLib
