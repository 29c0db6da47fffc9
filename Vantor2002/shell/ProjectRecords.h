// Reading one record of an image's lists (control points, vanishing lines, measures) into a record
// whose size word is set, by position or by its identifier.
#pragma once

#include <cstdint>

#include "Fundal/ResultCodes.h"

namespace Vantor {

// Record `index` of the list `get` reads; false beyond it or without an object.
template <class Object, class Record>
bool ReadRecord(Object* object, int32_t (Object::*get)(uint32_t, Record*), uint32_t index, Record& record) {
  record = {};
  record.size = sizeof record;
  return object != nullptr && (object->*get)(index, &record) == Fundal::kOk;
}

// The record whose identifier is `id`, searched in list order (the lists hold no index by identifier).
template <class Object, class Record>
bool ReadRecordByID(Object* object, int32_t (Object::*count)(uint32_t*), int32_t (Object::*get)(uint32_t, Record*),
                    uint32_t id, Record& record) {
  uint32_t n = 0;
  if (object == nullptr || (object->*count)(&n) != Fundal::kOk) return false;
  for (uint32_t i = 0; i < n; ++i)
    if (ReadRecord(object, get, i, record) && record.id == id) return true;
  return false;
}

} // namespace Vantor
