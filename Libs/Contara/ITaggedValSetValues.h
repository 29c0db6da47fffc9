// Making, copying, checking and freeing TaggedValSetValue records: the tagged value set's record
// operations and its stream reader share them. Records come from `new`, element arrays from the C
// heap; both go through the allocation helpers so that the out-of-memory paths can be tested.
#pragma once

#include <cstdint>

#include "Contara/TaggedValSetValue.h"

namespace Contara {

// Bytes per element of a type (kTaggedValInterface: 0, it has no array).
uint32_t TaggedValElementSize(uint32_t type);

// Numbers with count 1 live in the record itself.
inline bool IsInlineValue(const TaggedValSetValue& v) { return v.type <= kTaggedValFloat && v.count == 1; }

// Whether the record owns (or, for a view, points to) an element array.
inline bool HasElementArray(const TaggedValSetValue& v) {
  return (v.type <= kTaggedValFloat && v.count >= 2) || v.type == kTaggedValString ||
         v.type == kTaggedValBinary;
}

// The first element: inside the record for inline numbers, else the array.
inline const void* TaggedValueElements(const TaggedValSetValue& v) {
  return IsInlineValue(v) ? static_cast<const void*>(&v.data) : v.data.bytes;
}

// AllocValue: a zeroed record with zeroed elements. kInvalidArg for a null out, an unknown type, a
// count of 0 or an array above kTaggedValMaxDataBytes; kFailed for an interface count other than 1;
// kOutOfMemory. *out is null unless kOk.
int32_t NewTaggedValue(uint32_t type, uint32_t count, TaggedValSetValue** out);
// CheckTaggedValSetValue.
int32_t CheckTaggedValue(const TaggedValSetValue* v);
// CloneValue: a deep copy with the tag; an interface gets a reference. A null out answers the check.
int32_t CloneTaggedValue(const TaggedValSetValue* src, TaggedValSetValue** out);
// Frees a record from NewTaggedValue or CloneTaggedValue: its array, its interface reference, itself.
void FreeTaggedValue(TaggedValSetValue* v);
// Fills `out` (cleared after its size word, at least a full record) with a shallow view of
// `stored`; an interface gets a reference for the receiver.
void ViewTaggedValue(const TaggedValSetValue& stored, TaggedValSetValue* out);

} // namespace Contara
