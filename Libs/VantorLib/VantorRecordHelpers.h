// Small helpers the library's operations share for the records and out-pointers callers pass.
#pragma once

namespace VantorLib {

// Whether a size-prefixed record is missing or smaller than the library's record of its type.
template <class Record>
bool ShortRecord(const Record* record) {
  return record == nullptr || record->size < sizeof(Record);
}

// Writes an optional out-parameter.
template <class Out>
void SetIfGiven(Out* out, Out value) {
  if (out != nullptr) *out = value;
}

}  // namespace VantorLib
