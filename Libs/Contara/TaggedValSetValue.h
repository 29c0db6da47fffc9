// The value record of a tagged value set: a size-prefixed record that carries one typed value (a
// number, an array of numbers, a text, a byte block or an interface) under a 32-bit tag.
//
// Small numbers live in the record itself; everything else lives in an element array the record
// points to. A record made by the set's AllocValue or CloneValue owns its array (and, for an
// interface value, one reference) and is freed with FreeValue; a record filled by GetValue is a
// shallow view of a stored value.
#pragma once

#include <cstdint>

namespace Fundal {
class IStdInterface;
}

namespace Contara {

// Value types, stored in TaggedValSetValue::type.
inline constexpr uint32_t kTaggedValSInt = 0;      // signed 32-bit integers
inline constexpr uint32_t kTaggedValUInt = 1;      // unsigned 32-bit integers
inline constexpr uint32_t kTaggedValFloat = 2;     // doubles
inline constexpr uint32_t kTaggedValString = 3;    // zero-terminated text
inline constexpr uint32_t kTaggedValBinary = 4;    // byte block
inline constexpr uint32_t kTaggedValInterface = 5; // an IStdInterface, held by one reference
inline constexpr uint32_t kTaggedValLastType = kTaggedValInterface;

// The largest element array a value may have, in bytes: its stored form must fit a 32-bit size
// word together with the 20-byte header of the stream format.
inline constexpr uint64_t kTaggedValMaxDataBytes = 0xFFFFFFFFu - 20u;

struct TaggedValSetValue {
  uint32_t size;  // sizeof(TaggedValSetValue); records handed to a set must say at least that
  uint32_t tag;   // the value's key; tags need not be unique
  uint32_t type;  // kTaggedValSInt ... kTaggedValInterface
  // Elements for numbers; bytes including the terminator for text; bytes for a block; 1 for an
  // interface (the interface itself is in `data`, and its count is not looked at).
  uint32_t count;
  // Numbers with count 1 are held inline (asSInt, asUInt, asFloat); larger counts, texts and
  // blocks always point to their element array; an interface value holds its pointer here.
  union {
    int32_t asSInt;
    uint32_t asUInt;
    double asFloat;
    int32_t* sInts;
    uint32_t* uInts;
    double* floats;
    char* text;
    void* bytes;
    Fundal::IStdInterface* intf;
  } data;
};

static_assert(sizeof(TaggedValSetValue) == 24, "four 32-bit words and one 8-byte data field");

} // namespace Contara
