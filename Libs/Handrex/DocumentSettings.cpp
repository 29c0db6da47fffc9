/*
 * Reads and writes single numbers in the handler's settings through its GetSettingValue and
 * RepSettingValue. Both readers go through ReadNumber first and then choose by the stored type, so
 * a failed lookup and an unsuitable value end in the same 0.
 */
#include "Handrex/DocumentSettings.h"

#include "Contara/TaggedValSetValue.h"
#include "Fundal/ResultCodes.h"
#include "Ordonna/ICmdHandlerImp.h"

#include <algorithm>
#include <cstdint>

namespace Handrex {

namespace {

// The stored number, or nothing when the value is missing or no single number.
bool ReadNumber(Ordonna::ICmdHandlerImp& handler, uint32_t tag, Contara::TaggedValSetValue& value) {
  return handler.GetSettingValue(kDocumentSettings, tag, &value) == Fundal::kOk && value.count == 1;
}

}  // namespace

double ReadDocumentReal(Ordonna::ICmdHandlerImp& handler, uint32_t tag) {
  Contara::TaggedValSetValue value{};
  if (!ReadNumber(handler, tag, value)) return 0.0;
  switch (value.type) {
    case Contara::kTaggedValFloat:
      return value.data.asFloat;
    case Contara::kTaggedValSInt:
      // A double holds each 32-bit integer exactly, so nothing is rounded.
      return value.data.asSInt;
    case Contara::kTaggedValUInt:
      return value.data.asUInt;
    default:
      return 0.0;
  }
}

int32_t ReadDocumentInt(Ordonna::ICmdHandlerImp& handler, uint32_t tag) {
  Contara::TaggedValSetValue value{};
  if (!ReadNumber(handler, tag, value)) return 0;
  switch (value.type) {
    case Contara::kTaggedValSInt:
      return value.data.asSInt;
    case Contara::kTaggedValUInt:
      // Capped before the cast: 3000000000 reads as 2147483647 instead of turning negative.
      return static_cast<int32_t>(std::min<uint32_t>(value.data.asUInt, INT32_MAX));
    default:
      // A stored real lands here too: it is not truncated to an integer.
      return 0;
  }
}

int32_t WriteDocumentInt(Ordonna::ICmdHandlerImp& handler, uint32_t tag, int32_t value) {
  Contara::TaggedValSetValue record{};
  record.size = sizeof record;
  record.tag = tag;
  record.type = Contara::kTaggedValSInt;
  record.count = 1;
  record.data.asSInt = value;
  return handler.RepSettingValue(kDocumentSettings, &record);
}

}  // namespace Handrex
