// The tagged value set. Values are heap records kept in a pointer list created at the first value;
// sub-sets are interface pointers kept in a pointer list created at the first sub-set. Other
// libraries construct it with `new` (and may derive from it); the stream members live in
// ITaggedValSetStream.cpp.
#pragma once

#include <cstdint>

#include "Contara/IPtrList.h"
#include "Contara/ITaggedValSet.h"
#include "Fundal/IStdDataInterfaceImp.h"

namespace Contara {

class ITaggedValSetImp : public ITaggedValSet, public virtual Fundal::IStdDataInterfaceImp {
public:
  static const char* const ClassID;

  // Internal: a record the typed Add/Rep members build on the stack from their arguments, or the
  // code that refused those arguments.
  struct TBuilt {
    int32_t code;
    TaggedValSetValue value;
  };

  ITaggedValSetImp() = default;
  ~ITaggedValSetImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetSetID(uint32_t* id) override;
  int32_t SetSetID(uint32_t id) override;
  int32_t GetSetName(char* dst, uint32_t* len) override;
  int32_t SetSetName(const char* name) override;

  int32_t Clear() override;
  int32_t Clone(ITaggedValSet** out) override;

  int32_t GetSubSetCount(uint32_t* n) override;
  int32_t GetSubSet(uint32_t index, ITaggedValSet** out) override;
  int32_t GetSubSetByID(uint32_t id, ITaggedValSet** out, uint32_t* index) override;
  int32_t GetSubSetByName(const char* path, ITaggedValSet** out) override;
  int32_t AddSubSet(ITaggedValSet* sub, uint32_t* index) override;
  int32_t RemoveSubSet(uint32_t index) override;
  int32_t RemoveSubSetEx(ITaggedValSet* sub) override;
  int32_t EnumSubSets(TaggedValSetEnumSubSetsProc proc, void* user) override;

  int32_t AllocValue(uint32_t type, uint32_t count, TaggedValSetValue** out) override;
  int32_t CloneValue(const TaggedValSetValue* src, TaggedValSetValue** out) override;
  int32_t FreeValue(TaggedValSetValue* v) override;
  int32_t CheckTaggedValSetValue(const TaggedValSetValue* v) override;

  int32_t GetValueCount(uint32_t* n) override;
  int32_t GetValue(uint32_t index, TaggedValSetValue* out) override;
  int32_t GetValueByTag(uint32_t tag, TaggedValSetValue* out, uint32_t* index) override;
  int32_t AddValue(const TaggedValSetValue* v, uint32_t* index) override;
  int32_t ReplaceValue(uint32_t index, const TaggedValSetValue* v) override;
  int32_t ReplaceValueByTag(const TaggedValSetValue* v) override;
  int32_t EnumValues(TaggedValSetEnumValuesProc proc, void* user) override;

  int32_t AddSIntValue(uint32_t tag, int32_t value) override;
  int32_t AddSIntValues(uint32_t tag, uint32_t count, const int32_t* values) override;
  int32_t AddUIntValue(uint32_t tag, uint32_t value) override;
  int32_t AddUIntValues(uint32_t tag, uint32_t count, const uint32_t* values) override;
  int32_t AddFloatValue(uint32_t tag, double value) override;
  int32_t AddFloatValues(uint32_t tag, uint32_t count, const double* values) override;
  int32_t AddStrValue(uint32_t tag, const char* text) override;
  int32_t AddBinValue(uint32_t tag, const void* data, uint32_t size) override;
  int32_t AddIntfValue(uint32_t tag, Fundal::IStdInterface* intf) override;

  int32_t RepSIntValue(uint32_t tag, int32_t value) override;
  int32_t RepSIntValues(uint32_t tag, uint32_t count, const int32_t* values) override;
  int32_t RepUIntValue(uint32_t tag, uint32_t value) override;
  int32_t RepUIntValues(uint32_t tag, uint32_t count, const uint32_t* values) override;
  int32_t RepFloatValue(uint32_t tag, double value) override;
  int32_t RepFloatValues(uint32_t tag, uint32_t count, const double* values) override;
  int32_t RepStrValue(uint32_t tag, const char* text) override;
  int32_t RepBinValue(uint32_t tag, const void* data, uint32_t size) override;
  int32_t RepIntfValue(uint32_t tag, Fundal::IStdInterface* intf) override;

  int32_t EasyGetSIntValue(const char* path, uint32_t tag, int32_t* value) override;
  int32_t EasyGetSIntValues(const char* path, uint32_t tag, uint32_t* count, int32_t* values) override;
  int32_t EasyGetUIntValue(const char* path, uint32_t tag, uint32_t* value) override;
  int32_t EasyGetUIntValues(const char* path, uint32_t tag, uint32_t* count, uint32_t* values) override;
  int32_t EasyGetFloatValue(const char* path, uint32_t tag, double* value) override;
  int32_t EasyGetFloatValues(const char* path, uint32_t tag, uint32_t* count, double* values) override;
  int32_t EasyGetStrValue(const char* path, uint32_t tag, uint32_t* len, char* dst) override;
  int32_t EasyGetBinValue(const char* path, uint32_t tag, uint32_t* len, void* dst) override;
  int32_t EasyGetIntfValue(const char* path, uint32_t tag, Fundal::IStdInterface** out) override;

  int32_t Merge(ITaggedValSet* other) override;
  int32_t SwapSubSets(uint32_t i, uint32_t j) override;

  int32_t LoadFromStream(Streamel::IFIOIStream* stream) override;
  int32_t SaveToStream(Streamel::IFIOOStream* stream) override;

  // Clear procedures of the two lists: a value record is freed; a sub-set loses the parent's
  // reference, and its owner link when that names the parent (`user`) and the parent holds it no more.
  static void Values_ClearProc(void* value, TPtrListNodeType_Dummy* node, void* user);
  static void SubSetList_ClearProc(void* subSet, TPtrListNodeType_Dummy* node, void* user);
  // Frees a stored record: its element array, its interface reference, then the record.
  static void InternalFreeValue(TaggedValSetValue* value);

private:
  class TFoundValue;

  // Empties and frees both lists without marking the set modified.
  void FreeLists();
  // The list, created with its clear procedure on first use; null when that fails.
  IPtrList* ValueList();
  IPtrList* SubSetList();
  uint32_t ValueCount() const;
  uint32_t SubSetCount() const;
  TaggedValSetValue* StoredValue(uint32_t index) const;
  ITaggedValSet* StoredSubSet(uint32_t index) const;
  // Whether the sub-set list (still) stores sub.
  bool HoldsSubSet(ITaggedValSet* sub) const;
  // Index of the first stored value with the tag: kFailed without values, kNo when none has it.
  int32_t FindTag(uint32_t tag, uint32_t* index) const;

  // Appends a record the set takes over (freed when it cannot be stored) and marks the set modified.
  int32_t StoreValue(TaggedValSetValue* value, uint32_t* index);
  // AddSubSet without the cycle check, for sets this class has just made.
  int32_t AppendSubSet(ITaggedValSet* sub, uint32_t* index);
  // Hands a set this call created (and still holds) to AppendSubSet, then drops the creator's hold;
  // a set that cannot be added is freed.
  int32_t AdoptNewSubSet(ITaggedValSet* sub);

  // AddValue / ReplaceValue-by-tag of a built record; a refused one answers its code.
  int32_t AddBuilt(const TBuilt& built);
  int32_t ReplaceBuilt(const TBuilt& built);
  // The value with the tag in the set named by path, checked for type (and count 1 when asked).
  int32_t FindEasyValue(const char* path, uint32_t tag, uint32_t type, bool single, TFoundValue& found);
  template <class T>
  int32_t EasyGetArray(const char* path, uint32_t tag, uint32_t type, uint32_t* count, T* values);

  int32_t LoadAtDepth(Streamel::IFIOIStream* stream, uint32_t depth);
  int32_t LoadValue(Streamel::IFIOIStream* stream);
  int32_t SaveValue(Streamel::IFIOOStream* stream, const TaggedValSetValue& v);

  uint32_t setId_ = 0;
  char* name_ = nullptr;
  IPtrList* values_ = nullptr;
  IPtrList* subSets_ = nullptr;
};

} // namespace Contara
