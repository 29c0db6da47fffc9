// A hierarchical property set: an identifier, a name, an ordered list of typed values addressed by
// 32-bit tags (tags may repeat) and an ordered list of named sub-sets, each again a set.
//
// Reference counts: a stored sub-set is held by one reference of its parent and has the parent as
// its owner; getters that hand out a sub-set or an interface value add a reference the caller
// releases. Operations that change the set mark it modified (SetModified(1)), which reaches the
// owners. Indexes written on failure are 0xFFFFFFFF.
#pragma once

#include <cstdint>

#include "Contara/TaggedValSetValue.h"
#include "Fundal/IStdDataInterface.h"

namespace Streamel {
class IFIOIStream;
class IFIOOStream;
} // namespace Streamel

namespace Contara {

class ITaggedValSet;

// Called for each sub-set in list order; answering 0 stops the walk.
using TaggedValSetEnumSubSetsProc = int32_t (*)(ITaggedValSet* subSet, uint32_t index, void* user);
// The value walk is not supported; the type exists for EnumValues' signature.
using TaggedValSetEnumValuesProc = int32_t (*)(ITaggedValSet* set, TaggedValSetValue* value,
                                               uint32_t index, void* user);

// Deepest sub-set nesting LoadFromStream accepts; a deeper stream answers kFailed.
inline constexpr uint32_t kTaggedValSetMaxLoadDepth = 256;

class ITaggedValSet : public virtual Fundal::IStdDataInterface {
public:
  // -- Identifier and name ---------------------------------------------------
  // kInvalidArg for a null id.
  virtual int32_t GetSetID(uint32_t* id) = 0;
  // Stores the identifier and marks the set modified; an equal identifier changes nothing.
  virtual int32_t SetSetID(uint32_t id) = 0;
  // Copies the name with its terminator to dst (the caller's room; empty text when there is no
  // name) and/or its length without the terminator to len. kInvalidArg when both are null.
  virtual int32_t GetSetName(char* dst, uint32_t* len) = 0;
  // Replaces the name with a copy (null: no name). kOutOfMemory leaves no name. Not a modification.
  virtual int32_t SetSetName(const char* name) = 0;

  // -- Whole set -------------------------------------------------------------
  // Removes every value and sub-set (marking the set modified when it had any); the identifier and
  // name stay.
  virtual int32_t Clear() = 0;
  // A deep copy of identifier, name, values and sub-sets, unreferenced and owned by the caller.
  // kInvalidArg for a null out; kOutOfMemory (and others) leave *out null.
  virtual int32_t Clone(ITaggedValSet** out) = 0;

  // -- Sub-sets --------------------------------------------------------------
  // kInvalidArg for a null n; 0 when there are no sub-sets.
  virtual int32_t GetSubSetCount(uint32_t* n) = 0;
  // The sub-set at index with a reference added. kInvalidArg for a null out or an index out of
  // range (*out null).
  virtual int32_t GetSubSet(uint32_t index, ITaggedValSet** out) = 0;
  // The first sub-set with the identifier (reference added) and/or its index. kInvalidArg when both
  // out-pointers are null or no sub-set has it (*out null, *index 0xFFFFFFFF).
  virtual int32_t GetSubSetByID(uint32_t id, ITaggedValSet** out, uint32_t* index) = 0;
  // Resolves "a:b:c": at each level the first sub-set whose name begins with the part, compared
  // without regard to ASCII case (an empty part takes the first sub-set). A null path is this set.
  // The result has a reference added; intermediate sets get none. kInvalidArg for a null out or
  // when a part matches nothing (*out null); kOutOfMemory when a long name cannot be fetched.
  virtual int32_t GetSubSetByName(const char* path, ITaggedValSet** out) = 0;
  // Appends sub (duplicates allowed), adds a reference, makes this set its owner, marks this set
  // modified and gives the new index. kInvalidArg for null, for this set itself and for any set that
  // contains this set (a cycle); kOutOfMemory. On failure *index is 0xFFFFFFFF.
  virtual int32_t AddSubSet(ITaggedValSet* sub, uint32_t* index) = 0;
  // Drops the sub-set at index (owner link cleared, reference released) and marks the set modified.
  // kInvalidArg when there are no sub-sets or the index is out of range.
  virtual int32_t RemoveSubSet(uint32_t index) = 0;
  // Drops the first occurrence of sub as RemoveSubSet does. kInvalidArg when there are no
  // sub-sets; kNo when sub is not among them.
  virtual int32_t RemoveSubSetEx(ITaggedValSet* sub) = 0;
  // Calls proc for each sub-set until it answers 0. kInvalidArg for a null proc.
  virtual int32_t EnumSubSets(TaggedValSetEnumSubSetsProc proc, void* user) = 0;

  // -- Value records ---------------------------------------------------------
  // A zeroed record of the type with `count` zeroed elements, owned by the caller (FreeValue).
  // kInvalidArg for a null out, a type above kTaggedValInterface, a count of 0 or an element array
  // above kTaggedValMaxDataBytes; kFailed for an interface count other than 1; kOutOfMemory.
  // On failure *out is null.
  virtual int32_t AllocValue(uint32_t type, uint32_t count, TaggedValSetValue** out) = 0;
  // A deep copy of src (tag included; an interface gets a reference), owned by the caller. The code
  // of CheckTaggedValSetValue first; a null out then answers kOk and copies nothing.
  virtual int32_t CloneValue(const TaggedValSetValue* src, TaggedValSetValue** out) = 0;
  // Frees a record made by AllocValue or CloneValue, its array, and its interface reference.
  // Answers CheckTaggedValSetValue's code and frees nothing when it is not kOk.
  virtual int32_t FreeValue(TaggedValSetValue* v) = 0;
  // kInvalidArg for null, a size below sizeof(TaggedValSetValue), an unknown type, a number array
  // (count 2 or more) or a non-empty text or block without its data pointer.
  virtual int32_t CheckTaggedValSetValue(const TaggedValSetValue* v) = 0;

  // -- Stored values ---------------------------------------------------------
  // kInvalidArg for a null n; 0 when there are no values.
  virtual int32_t GetValueCount(uint32_t* n) = 0;
  // Clears out after its size word, then fills it with a shallow view of the value at index: the
  // data pointer refers to the stored elements until the value is replaced or the set cleared; an
  // interface value gets a reference the caller releases. kInvalidArg for a null out, a size below
  // sizeof(TaggedValSetValue), or an index out of range.
  virtual int32_t GetValue(uint32_t index, TaggedValSetValue* out) = 0;
  // The first value with the tag (a view as GetValue, when out is given) and/or its index.
  // kInvalidArg when both are null or out is short; kFailed when the set has no values; kNo when
  // no value has the tag. On failure out is cleared and *index is 0xFFFFFFFF.
  virtual int32_t GetValueByTag(uint32_t tag, TaggedValSetValue* out, uint32_t* index) = 0;
  // Appends a deep copy of v and gives its index; the caller keeps v. kInvalidArg for null or short
  // records; CloneValue's codes; kOutOfMemory. On failure *index is 0xFFFFFFFF.
  virtual int32_t AddValue(const TaggedValSetValue* v, uint32_t* index) = 0;
  // Replaces the value at index with v (tag included) and marks the set modified. A stored value of
  // the same shape (same type; numbers: same count and either count 1 or the same array; text and
  // blocks: same count and array; interfaces: always) is overwritten in place, so a view from
  // GetValue whose elements were changed can be handed back; otherwise a deep copy takes its place.
  // kInvalidArg for null or short records, a set without values or an index out of range;
  // CheckTaggedValSetValue's and CloneValue's codes. On failure the stored value stays.
  virtual int32_t ReplaceValue(uint32_t index, const TaggedValSetValue* v) = 0;
  // ReplaceValue at the first value with v's tag; kNo when none has it, kFailed without values.
  virtual int32_t ReplaceValueByTag(const TaggedValSetValue* v) = 0;
  // Not supported: kNotImplemented whatever it is given.
  virtual int32_t EnumValues(TaggedValSetEnumValuesProc proc, void* user) = 0;

  // -- Adding typed values (each answers AddValue) ---------------------------
  virtual int32_t AddSIntValue(uint32_t tag, int32_t value) = 0;
  virtual int32_t AddSIntValues(uint32_t tag, uint32_t count, const int32_t* values) = 0;
  virtual int32_t AddUIntValue(uint32_t tag, uint32_t value) = 0;
  virtual int32_t AddUIntValues(uint32_t tag, uint32_t count, const uint32_t* values) = 0;
  virtual int32_t AddFloatValue(uint32_t tag, double value) = 0;
  virtual int32_t AddFloatValues(uint32_t tag, uint32_t count, const double* values) = 0;
  // kInvalidArg for null text; the stored count includes the terminator.
  virtual int32_t AddStrValue(uint32_t tag, const char* text) = 0;
  virtual int32_t AddBinValue(uint32_t tag, const void* data, uint32_t size) = 0;
  // The stored value holds one reference on intf.
  virtual int32_t AddIntfValue(uint32_t tag, Fundal::IStdInterface* intf) = 0;

  // -- Replacing typed values ------------------------------------------------
  // ReplaceValue at the first value with the tag; kNo when none has it, kFailed without values.
  virtual int32_t RepSIntValue(uint32_t tag, int32_t value) = 0;
  virtual int32_t RepSIntValues(uint32_t tag, uint32_t count, const int32_t* values) = 0;
  virtual int32_t RepUIntValue(uint32_t tag, uint32_t value) = 0;
  virtual int32_t RepUIntValues(uint32_t tag, uint32_t count, const uint32_t* values) = 0;
  virtual int32_t RepFloatValue(uint32_t tag, double value) = 0;
  virtual int32_t RepFloatValues(uint32_t tag, uint32_t count, const double* values) = 0;
  virtual int32_t RepStrValue(uint32_t tag, const char* text) = 0;
  virtual int32_t RepBinValue(uint32_t tag, const void* data, uint32_t size) = 0;
  virtual int32_t RepIntfValue(uint32_t tag, Fundal::IStdInterface* intf) = 0;

  // -- Reading typed values by path ------------------------------------------
  // Each finds the set named by path (as GetSubSetByName; null: this set) and the first value with
  // the tag there. kInvalidArg when the set is not found, kFailed when it has no values or the value
  // has another type (or, for the single members, a count other than 1), kNo when the tag is
  // missing, kInvalidArg for null out-pointers. On failure the value or count out-pointer, when
  // given, gets 0 (an interface out null); arrays and texts are left untouched.
  virtual int32_t EasyGetSIntValue(const char* path, uint32_t tag, int32_t* value) = 0;
  // The count and, when values is given, all elements from element 0 (the caller provides room,
  // typically after a first call with values null). kInvalidArg when both are null.
  virtual int32_t EasyGetSIntValues(const char* path, uint32_t tag, uint32_t* count, int32_t* values) = 0;
  virtual int32_t EasyGetUIntValue(const char* path, uint32_t tag, uint32_t* value) = 0;
  virtual int32_t EasyGetUIntValues(const char* path, uint32_t tag, uint32_t* count, uint32_t* values) = 0;
  virtual int32_t EasyGetFloatValue(const char* path, uint32_t tag, double* value) = 0;
  virtual int32_t EasyGetFloatValues(const char* path, uint32_t tag, uint32_t* count, double* values) = 0;
  // len gets the stored count (bytes with the terminator), dst the text with its terminator.
  virtual int32_t EasyGetStrValue(const char* path, uint32_t tag, uint32_t* len, char* dst) = 0;
  // len gets the byte count, dst the bytes.
  virtual int32_t EasyGetBinValue(const char* path, uint32_t tag, uint32_t* len, void* dst) = 0;
  // The interface with a reference added, which the caller releases.
  virtual int32_t EasyGetIntfValue(const char* path, uint32_t tag, Fundal::IStdInterface** out) = 0;

  // -- Combining -------------------------------------------------------------
  // Appends copies of other's values, then for each of other's sub-sets a new sub-set with its name
  // (identifier 0) merged from it in turn. Existing values and sub-sets are not joined. Stops at the
  // first failure with its code; what was added before stays. Merging a set with itself or with an
  // ancestor ends: the counts of `other` are taken before anything is added to it, and each new
  // sub-set is filled before it joins this set, so it is never part of what it is merged from.
  // kInvalidArg for null.
  virtual int32_t Merge(ITaggedValSet* other) = 0;
  // Exchanges the places of two sub-sets (not a modification). kInvalidArg for an index out of
  // range or when there are no sub-sets.
  virtual int32_t SwapSubSets(uint32_t i, uint32_t j) = 0;

  // -- Streams ---------------------------------------------------------------
  // Replaces the contents with a set read from the stream's position (the stored format is
  // described in ITaggedValSetStream.cpp). kInvalidArg for null. A bad set header answers kFailed
  // and leaves the set as it was; a failure further on answers the read's code, kFailed for bad
  // data (also when a value claims more bytes than the stream holds or sub-sets nest deeper than
  // kTaggedValSetMaxLoadDepth), kInvalidArg for a number or block count of 0, or kOutOfMemory, and
  // leaves the values and sub-sets read so far.
  virtual int32_t LoadFromStream(Streamel::IFIOIStream* stream) = 0;
  // Writes the set with its values (interface values left out) and sub-sets at the stream's
  // position. kInvalidArg for null; the first failing write's code (what was written stays).
  virtual int32_t SaveToStream(Streamel::IFIOOStream* stream) = 0;
};

} // namespace Contara
