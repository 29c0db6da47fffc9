/*
 * Stores a tree of tagged values in two pointer lists: one of heap records the set owns outright,
 * one of sub-sets held by reference and linked back through their owner. The lists are made on
 * first use, and their clear procedures free or release the entries. Typed Add and Rep calls build
 * a shallow record over the caller's data and pass it to AddValue or ReplaceValue, which makes a
 * deep copy where one is needed. The EasyGet calls resolve a path, look up a tag and copy out of a
 * view.
 */
#include "Contara/ITaggedValSetImp.h"

#include "Contara/IPtrListImp.h"
#include "Contara/ITaggedValSetValues.h"
#include "Fundal/DSStruct.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Toolra/TMakeAllocSafe.h"

#include <cstring>
#include <memory>
#include <utility>

namespace Contara {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::kOutOfMemory;

const char* const ITaggedValSetImp::ClassID = "ITaggedValSetImp";

namespace {

constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

// A new set nobody else holds yet: freed when a failure path leaves it unowned.
using TNewSet = Fundal::TOwnedPtr<ITaggedValSetImp>;

// A set's name fetched through its interface: short names in place, long ones on the heap, so that
// names of any length compare and copy whole.
class TSetName {
public:
  // kOutOfMemory when a long name cannot be held; a set that cannot tell its name has none.
  int32_t Fetch(ITaggedValSet* set) {
    uint32_t len = 0;
    if (set->GetSetName(nullptr, &len) != kOk || len == 0) return kOk;
    char* room = inline_;
    // The length excludes the terminator: a name of 255 characters fills inline_ to its last byte,
    // one of 256 goes to the heap in 257 bytes.
    if (len >= sizeof inline_) {
      Toolra::TMakeAllocSafe guard;
      heap_.reset(Toolra::NewArrayNoThrow<char>(std::size_t{len} + 1));
      if (!heap_) return kOutOfMemory;
      room = heap_.get();
    }
    if (set->GetSetName(room, nullptr) != kOk) return kOk;
    // Set only once the copy has worked; until then the object reads as an empty name.
    text_ = room;
    length_ = len;
    return kOk;
  }
  const char* Text() const { return text_; }
  uint32_t Length() const { return length_; }

private:
  char inline_[256] = {};
  std::unique_ptr<char[]> heap_;
  // May point into this object's own inline_, so it holds only while the object stays where it is.
  const char* text_ = "";
  uint32_t length_ = 0;
};

// Only A to Z change: 'Q' is 81, and 81 - 65 + 97 gives 113, 'q'. Other bytes pass through
// whatever the locale, so accented letters must match exactly.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool BeginsWithNoCase(const TSetName& name, const char* part, std::size_t partLen) {
  // Keeps the loop inside the name. A part of length 0 runs no round and matches any name, even an
  // empty one.
  if (name.Length() < partLen) return false;
  for (std::size_t i = 0; i < partLen; ++i) {
    if (AsciiLower(name.Text()[i]) != AsciiLower(part[i])) return false;
  }
  return true;
}

// True when `target` is `root` or lies anywhere below it.
bool Contains(ITaggedValSet* root, ITaggedValSet* target) {
  if (root == target) return true;
  uint32_t count = 0;
  root->GetSubSetCount(&count);
  for (uint32_t i = 0; i < count; ++i) {
    ITaggedValSet* sub = nullptr;
    if (root->GetSubSet(i, &sub) != kOk) continue;
    // Takes over the reference GetSubSet added, so it is released at the end of the round and on
    // the early return alike.
    auto held = Fundal::TRefPtr<ITaggedValSet>::Adopt(sub);
    if (Contains(sub, target)) return true;
  }
  return false;
}

// A view record handed out by GetValue: the interface reference it may carry is released unless
// the caller takes it.
void ReleaseViewInterface(TaggedValSetValue& view) {
  if (view.type == kTaggedValInterface && view.data.intf != nullptr) {
    // The field is emptied along with the release, so a second call on the same view does nothing.
    std::exchange(view.data.intf, nullptr)->Release();
  }
}

TaggedValSetValue MakeRecord(uint32_t tag, uint32_t type, uint32_t count) {
  // The zeroing reaches the data union too: pointers start null, and a 4-byte number copied in
  // later leaves the remaining bytes 0.
  TaggedValSetValue v{};
  v.size = sizeof(TaggedValSetValue);
  v.tag = tag;
  v.type = type;
  v.count = count;
  return v;
}

// A record over the caller's numbers: one number goes inline, more are pointed to.
using TBuilt = ITaggedValSetImp::TBuilt;

// The record borrows the array, and const is cast away only to fit the field. AddValue copies the
// elements; ReplaceValue keeps the pointer only when it is the array the stored value already
// owns. The result must therefore not outlive the caller's numbers.
template <class T>
TBuilt BuildNumbers(uint32_t tag, uint32_t type, uint32_t count, const T* values) {
  if (values == nullptr) return {kInvalidArg, {}};
  TBuilt built{kOk, MakeRecord(tag, type, count)};
  if (count == 1) {
    std::memcpy(&built.value.data, values, sizeof(T));
  } else {
    built.value.data.bytes = const_cast<T*>(values);
  }
  return built;
}

TBuilt BuildText(uint32_t tag, const char* text) {
  if (text == nullptr) return {kInvalidArg, {}};
  const std::size_t length = std::strlen(text);
  // The count includes the terminator, so length + 1 has to stay within the limit. "abc" gives a
  // count of 4.
  if (length >= kTaggedValMaxDataBytes) return {kInvalidArg, {}};
  TBuilt built{kOk, MakeRecord(tag, kTaggedValString, static_cast<uint32_t>(length + 1))};
  built.value.data.text = const_cast<char*>(text);
  return built;
}

// A null pointer is not refused here; for a non-empty block the record check on the add and
// replace paths does that.
TBuilt BuildBlock(uint32_t tag, const void* data, uint32_t size) {
  TBuilt built{kOk, MakeRecord(tag, kTaggedValBinary, size)};
  built.value.data.bytes = const_cast<void*>(data);
  return built;
}

// Takes no reference. The deep copy, or the in-place branch of ReplaceValue, adds the one the set
// keeps.
TBuilt BuildInterface(uint32_t tag, Fundal::IStdInterface* intf) {
  TBuilt built{kOk, MakeRecord(tag, kTaggedValInterface, 1)};
  built.value.data.intf = intf;
  return built;
}

template <class T>
TBuilt BuildSingle(uint32_t tag, uint32_t type, T value) {
  TBuilt built{kOk, MakeRecord(tag, type, 1)};
  // Copies exactly sizeof(T) bytes, so the argument's type must match the field it is later read
  // through: int32_t for asSInt, uint32_t for asUInt, double for asFloat.
  std::memcpy(&built.value.data, &value, sizeof value);
  return built;
}

// Whether a stored value can take v in place: the same type, and elements that are inline or are
// the very array the stored value owns.
bool SameShape(const TaggedValSetValue& stored, const TaggedValSetValue& v) {
  if (stored.type != v.type) return false;
  if (v.type == kTaggedValInterface) return true;
  if (stored.count != v.count) return false;
  if (IsInlineValue(v)) return true;
  // An equal pointer means the caller worked on the stored elements through a view, so there is
  // nothing to copy. Equal contents in another array do not count: taking that pointer over would
  // make the set own the caller's memory.
  return stored.data.bytes == v.data.bytes;
}

} // namespace

// A value found by path, with the reference on the set that holds it and on its interface.
class ITaggedValSetImp::TFoundValue {
public:
  // GetValueByTag refuses a record whose size word is not filled in.
  TFoundValue() { value.size = sizeof value; }
  // The body runs before the members are destroyed, so the interface is released while its set is
  // still held.
  ~TFoundValue() { ReleaseViewInterface(value); }
  // A copy would release the same interface reference twice.
  TFoundValue(const TFoundValue&) = delete;
  TFoundValue& operator=(const TFoundValue&) = delete;

  Fundal::TRefPtr<ITaggedValSet> set;
  TaggedValSetValue value{};
};

ITaggedValSetImp::~ITaggedValSetImp() {
  // Runs the clear procedures, so a sub-set that others still hold does not keep an owner link to
  // a destroyed set.
  FreeLists();
  delete[] name_;
}

void* ITaggedValSetImp::CastTo(Fundal::ClassIdRef classId) {
  // The caller must cast the result back to ITaggedValSet and no other type; with virtual bases in
  // play, another part of the object can have another address.
  if (classId == &ClassID) return static_cast<ITaggedValSet*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

// -- Identifier and name -----------------------------------------------------

int32_t ITaggedValSetImp::GetSetID(uint32_t* id) {
  if (id == nullptr) return kInvalidArg;
  *id = setId_;
  return kOk;
}

int32_t ITaggedValSetImp::SetSetID(uint32_t id) {
  if (id == setId_) return kOk;
  setId_ = id;
  return SetModified(1);
}

int32_t ITaggedValSetImp::GetSetName(char* dst, uint32_t* len) {
  if (dst == nullptr && len == nullptr) return kInvalidArg;
  const char* name = name_ != nullptr ? name_ : "";
  const std::size_t length = std::strlen(name);
  if (dst != nullptr) std::memcpy(dst, name, length + 1);
  if (len != nullptr) *len = static_cast<uint32_t>(length);
  return kOk;
}

int32_t ITaggedValSetImp::SetSetName(const char* name) {
  char* copy = nullptr;
  if (name != nullptr) {
    // Copied before the old name goes, so a caller may hand in text that aliases it.
    const std::size_t length = std::strlen(name);
    Toolra::TMakeAllocSafe guard;
    copy = Toolra::NewArrayNoThrow<char>(length + 1);
    if (copy != nullptr) std::memcpy(copy, name, length + 1);
  }
  // The copy is null both for a null name and after a failed allocation. Both drop the old name,
  // and the next line tells them apart.
  delete[] std::exchange(name_, copy);
  return name != nullptr && copy == nullptr ? kOutOfMemory : kOk;
}

// -- Whole set -----------------------------------------------------------------

int32_t ITaggedValSetImp::Clear() {
  if (values_ == nullptr && subSets_ == nullptr) return kOk;
  // Comes before the lists are freed, so a code other than kOk leaves the contents in place.
  const int32_t code = SetModified(1);
  if (code != kOk) return code;
  FreeLists();
  return kOk;
}

// The copy sits in an owning pointer until the end, so a failure return frees the half-built set
// with whatever it already holds. Sub-sets are cloned through their own Clone, which carries the
// copy down the whole tree.
int32_t ITaggedValSetImp::Clone(ITaggedValSet** out) {
  if (out == nullptr) return kInvalidArg;
  *out = nullptr;
  Toolra::TMakeAllocSafe guard;
  TNewSet copy(Toolra::NewNoThrow<ITaggedValSetImp>());
  if (!copy) return kOutOfMemory;
  copy->setId_ = setId_;
  int32_t code = copy->SetSetName(name_);
  // Both loops test the code before each round, so the first failure, a failed name copy included,
  // skips the rest and is the one returned.
  for (uint32_t i = 0, n = ValueCount(); code == kOk && i < n; ++i) {
    code = copy->AddValue(StoredValue(i), nullptr);
  }
  for (uint32_t i = 0, n = SubSetCount(); code == kOk && i < n; ++i) {
    ITaggedValSet* subCopy = nullptr;
    code = StoredSubSet(i)->Clone(&subCopy);
    if (code == kOk) code = copy->AdoptNewSubSet(subCopy);
  }
  if (code != kOk) return code;
  *out = copy.release();
  return kOk;
}

// -- Sub-sets --------------------------------------------------------------------

int32_t ITaggedValSetImp::GetSubSetCount(uint32_t* n) {
  if (n == nullptr) return kInvalidArg;
  *n = SubSetCount();
  return kOk;
}

int32_t ITaggedValSetImp::GetSubSet(uint32_t index, ITaggedValSet** out) {
  if (out == nullptr) return kInvalidArg;
  *out = nullptr;
  if (index >= SubSetCount()) return kInvalidArg;
  ITaggedValSet* sub = StoredSubSet(index);
  sub->AddRef();
  *out = sub;
  return kOk;
}

int32_t ITaggedValSetImp::GetSubSetByID(uint32_t id, ITaggedValSet** out, uint32_t* index) {
  if (out == nullptr && index == nullptr) return kInvalidArg;
  if (out != nullptr) *out = nullptr;
  if (index != nullptr) *index = kNoIndex;
  for (uint32_t i = 0, n = SubSetCount(); i < n; ++i) {
    ITaggedValSet* sub = StoredSubSet(i);
    uint32_t subId = 0;
    // A sub-set that cannot tell its identifier is passed over, not reported.
    if (sub->GetSetID(&subId) != kOk || subId != id) continue;
    if (out != nullptr) {
      sub->AddRef();
      *out = sub;
    }
    if (index != nullptr) *index = i;
    return kOk;
  }
  return kInvalidArg;
}

int32_t ITaggedValSetImp::GetSubSetByName(const char* path, ITaggedValSet** out) {
  if (out == nullptr) return kInvalidArg;
  *out = nullptr;
  if (path == nullptr) {
    AddRef();
    *out = this;
    return kOk;
  }
  const char* colon = std::strchr(path, ':');
  // Only the part before the first colon is matched at this level: for "au:vol" partLen is 2, and
  // the sub-set found resolves "vol" itself.
  const std::size_t partLen = colon != nullptr ? static_cast<std::size_t>(colon - path) : std::strlen(path);
  for (uint32_t i = 0, n = SubSetCount(); i < n; ++i) {
    ITaggedValSet* sub = StoredSubSet(i);
    TSetName name;
    const int32_t code = name.Fetch(sub);
    if (code != kOk) return code;
    if (!BeginsWithNoCase(name, path, partLen)) continue;
    // The first match decides. With sub-sets "Audio" and "Aux" in that order, "au:x" looks only
    // inside "Audio"; when nothing there begins with "x", "Aux" is not tried.
    if (colon != nullptr) return sub->GetSubSetByName(colon + 1, out);
    sub->AddRef();
    *out = sub;
    return kOk;
  }
  return kInvalidArg;
}

int32_t ITaggedValSetImp::AddSubSet(ITaggedValSet* sub, uint32_t* index) {
  if (index != nullptr) *index = kNoIndex;
  if (sub == nullptr) return kInvalidArg;
  // A set that contains this one, directly or further down, would make the tree a cycle: every
  // walk over it (saving, cloning, freeing) would never end.
  if (Contains(sub, this)) return kInvalidArg;
  return AppendSubSet(sub, index);
}

int32_t ITaggedValSetImp::RemoveSubSet(uint32_t index) {
  // SubSetCount is 0 while there is no list, so an index that passes this test also proves that
  // subSets_ is not null.
  if (index >= SubSetCount()) return kInvalidArg;
  // The clear flag has the list run SubSetList_ClearProc on the entry, which drops the owner link
  // and the reference.
  const int32_t code = subSets_->RemoveRange(index, 1, /*clear=*/1);
  if (code != kOk) return code;
  return SetModified(1);
}

int32_t ITaggedValSetImp::RemoveSubSetEx(ITaggedValSet* sub) {
  if (SubSetCount() == 0) return kInvalidArg;
  // The list's own search starts at its cached node, which may hold a later copy of a sub-set stored
  // twice; the first copy is the one to go.
  for (uint32_t i = 0, n = SubSetCount(); i < n; ++i) {
    if (StoredSubSet(i) == sub) return RemoveSubSet(i);
  }
  return kNo;
}

int32_t ITaggedValSetImp::EnumSubSets(TaggedValSetEnumSubSetsProc proc, void* user) {
  if (proc == nullptr) return kInvalidArg;
  // The count is read again each round because proc may add or remove sub-sets. It gets the
  // pointer without a reference of its own and must add one to keep the sub-set.
  for (uint32_t i = 0; i < SubSetCount(); ++i) {
    if (proc(StoredSubSet(i), i, user) == 0) break;
  }
  return kOk;
}

// -- Value records -----------------------------------------------------------------

int32_t ITaggedValSetImp::AllocValue(uint32_t type, uint32_t count, TaggedValSetValue** out) {
  return NewTaggedValue(type, count, out);
}

int32_t ITaggedValSetImp::CloneValue(const TaggedValSetValue* src, TaggedValSetValue** out) {
  return CloneTaggedValue(src, out);
}

int32_t ITaggedValSetImp::FreeValue(TaggedValSetValue* v) {
  const int32_t code = CheckTaggedValue(v);
  if (code == kOk) FreeTaggedValue(v);
  return code;
}

int32_t ITaggedValSetImp::CheckTaggedValSetValue(const TaggedValSetValue* v) { return CheckTaggedValue(v); }

// -- Stored values -------------------------------------------------------------------

int32_t ITaggedValSetImp::GetValueCount(uint32_t* n) {
  if (n == nullptr) return kInvalidArg;
  *n = ValueCount();
  return kOk;
}

int32_t ITaggedValSetImp::GetValue(uint32_t index, TaggedValSetValue* out) {
  // The size word is the caller's and is tested before anything is written. Clearing then comes
  // ahead of the index test, so an index out of range leaves an empty view and no old pointers.
  if (out == nullptr || out->size < sizeof(TaggedValSetValue)) return kInvalidArg;
  Fundal::DSStructInit(out);
  if (index >= ValueCount()) return kInvalidArg;
  ViewTaggedValue(*StoredValue(index), out);
  return kOk;
}

int32_t ITaggedValSetImp::GetValueByTag(uint32_t tag, TaggedValSetValue* out, uint32_t* index) {
  if (out == nullptr && index == nullptr) return kInvalidArg;
  if (out != nullptr && out->size < sizeof(TaggedValSetValue)) return kInvalidArg;
  if (out != nullptr) Fundal::DSStructInit(out);
  if (index != nullptr) *index = kNoIndex;
  uint32_t found = kNoIndex;
  const int32_t code = FindTag(tag, &found);
  if (code != kOk) return code;
  // FindTag succeeded, so the list exists and the index is in range, as StoredValue requires.
  if (out != nullptr) ViewTaggedValue(*StoredValue(found), out);
  if (index != nullptr) *index = found;
  return kOk;
}

int32_t ITaggedValSetImp::AddValue(const TaggedValSetValue* v, uint32_t* index) {
  if (index != nullptr) *index = kNoIndex;
  if (v == nullptr || v->size < sizeof(TaggedValSetValue)) return kInvalidArg;
  TaggedValSetValue* copy = nullptr;
  const int32_t code = CloneTaggedValue(v, &copy);
  if (code != kOk) return code;
  // The copy belongs to StoreValue from here on, which frees it when the list cannot take it.
  return StoreValue(copy, index);
}

int32_t ITaggedValSetImp::ReplaceValue(uint32_t index, const TaggedValSetValue* v) {
  if (v == nullptr || v->size < sizeof(TaggedValSetValue) || ValueCount() == 0) return kInvalidArg;
  int32_t code = CheckTaggedValue(v);
  if (code != kOk) return code;
  if (index >= ValueCount()) return kInvalidArg;
  TaggedValSetValue* stored = StoredValue(index);
  // Overwriting in place keeps the stored record and its array where they are. A view of 4
  // numbers, edited and handed back, has the same type, count and pointer, so only the tag and
  // data fields are written; the same view cut to a count of 3 takes the copying branch.
  if (SameShape(*stored, *v)) {
    if (v->type == kTaggedValInterface) {
      // Reference first, release second: the two may be the same interface.
      if (v->data.intf != nullptr) v->data.intf->AddRef();
      if (stored->data.intf != nullptr) stored->data.intf->Release();
    }
    stored->tag = v->tag;
    stored->data = v->data;
  } else {
    TaggedValSetValue* copy = nullptr;
    // Copied before the stored value is freed, since v may be a view whose data points into that
    // very value. A failed copy leaves the list untouched.
    code = CloneTaggedValue(v, &copy);
    if (code != kOk) return code;
    values_->SetData(index, copy);
    FreeTaggedValue(stored);
  }
  return SetModified(1);
}

int32_t ITaggedValSetImp::ReplaceValueByTag(const TaggedValSetValue* v) {
  if (v == nullptr || v->size < sizeof(TaggedValSetValue)) return kInvalidArg;
  // The record is passed on as it stands, without an added reference, and is used only during this
  // call. Its full check happens in ReplaceValue, so a missing tag is reported ahead of a
  // malformed record.
  return ReplaceBuilt({kOk, *v});
}

int32_t ITaggedValSetImp::EnumValues(TaggedValSetEnumValuesProc, void*) { return kNotImplemented; }

// -- Adding typed values ---------------------------------------------------------------

int32_t ITaggedValSetImp::AddSIntValue(uint32_t tag, int32_t value) {
  return AddBuilt(BuildSingle(tag, kTaggedValSInt, value));
}

int32_t ITaggedValSetImp::AddSIntValues(uint32_t tag, uint32_t count, const int32_t* values) {
  // A count of 1 is stored inline, giving the same record as AddSIntValue.
  return AddBuilt(BuildNumbers(tag, kTaggedValSInt, count, values));
}

int32_t ITaggedValSetImp::AddUIntValue(uint32_t tag, uint32_t value) {
  return AddBuilt(BuildSingle(tag, kTaggedValUInt, value));
}

int32_t ITaggedValSetImp::AddUIntValues(uint32_t tag, uint32_t count, const uint32_t* values) {
  return AddBuilt(BuildNumbers(tag, kTaggedValUInt, count, values));
}

int32_t ITaggedValSetImp::AddFloatValue(uint32_t tag, double value) {
  return AddBuilt(BuildSingle(tag, kTaggedValFloat, value));
}

int32_t ITaggedValSetImp::AddFloatValues(uint32_t tag, uint32_t count, const double* values) {
  return AddBuilt(BuildNumbers(tag, kTaggedValFloat, count, values));
}

int32_t ITaggedValSetImp::AddStrValue(uint32_t tag, const char* text) {
  // BuildText turns null or overlong text into a code, which AddBuilt returns without touching the
  // set.
  return AddBuilt(BuildText(tag, text));
}

int32_t ITaggedValSetImp::AddBinValue(uint32_t tag, const void* data, uint32_t size) {
  return AddBuilt(BuildBlock(tag, data, size));
}

int32_t ITaggedValSetImp::AddIntfValue(uint32_t tag, Fundal::IStdInterface* intf) {
  return AddBuilt(BuildInterface(tag, intf));
}

// -- Replacing typed values --------------------------------------------------------------

int32_t ITaggedValSetImp::RepSIntValue(uint32_t tag, int32_t value) {
  // The old value may have another type: the shapes then differ, and a fresh copy takes over the
  // same index.
  return ReplaceBuilt(BuildSingle(tag, kTaggedValSInt, value));
}

int32_t ITaggedValSetImp::RepSIntValues(uint32_t tag, uint32_t count, const int32_t* values) {
  return ReplaceBuilt(BuildNumbers(tag, kTaggedValSInt, count, values));
}

int32_t ITaggedValSetImp::RepUIntValue(uint32_t tag, uint32_t value) {
  return ReplaceBuilt(BuildSingle(tag, kTaggedValUInt, value));
}

int32_t ITaggedValSetImp::RepUIntValues(uint32_t tag, uint32_t count, const uint32_t* values) {
  return ReplaceBuilt(BuildNumbers(tag, kTaggedValUInt, count, values));
}

int32_t ITaggedValSetImp::RepFloatValue(uint32_t tag, double value) {
  return ReplaceBuilt(BuildSingle(tag, kTaggedValFloat, value));
}

int32_t ITaggedValSetImp::RepFloatValues(uint32_t tag, uint32_t count, const double* values) {
  return ReplaceBuilt(BuildNumbers(tag, kTaggedValFloat, count, values));
}

int32_t ITaggedValSetImp::RepStrValue(uint32_t tag, const char* text) {
  // Text in the caller's own buffer is copied. Only the stored pointer itself, as GetValue hands
  // it out, with an unchanged length is accepted in place.
  return ReplaceBuilt(BuildText(tag, text));
}

int32_t ITaggedValSetImp::RepBinValue(uint32_t tag, const void* data, uint32_t size) {
  return ReplaceBuilt(BuildBlock(tag, data, size));
}

int32_t ITaggedValSetImp::RepIntfValue(uint32_t tag, Fundal::IStdInterface* intf) {
  return ReplaceBuilt(BuildInterface(tag, intf));
}

// -- Reading typed values by path ---------------------------------------------------------

int32_t ITaggedValSetImp::EasyGetSIntValue(const char* path, uint32_t tag, int32_t* value) {
  if (value != nullptr) *value = 0;
  TFoundValue found;
  // Asking for a single value demands a count of 1, the case in which the number lies inline and
  // can be read straight from data.
  const int32_t code = FindEasyValue(path, tag, kTaggedValSInt, /*single=*/true, found);
  if (code != kOk) return code;
  // Tested after the lookup, so a missing set or tag or a wrong type is reported ahead of the null
  // pointer. The other EasyGet methods keep this order.
  if (value == nullptr) return kInvalidArg;
  *value = found.value.data.asSInt;
  return kOk;
}

int32_t ITaggedValSetImp::EasyGetSIntValues(const char* path, uint32_t tag, uint32_t* count,
                                              int32_t* values) {
  // The element type comes from the values pointer and must fit the type constant given here:
  // EasyGetArray checks the constant but sizes its copy by the pointer's type.
  return EasyGetArray(path, tag, kTaggedValSInt, count, values);
}

int32_t ITaggedValSetImp::EasyGetUIntValue(const char* path, uint32_t tag, uint32_t* value) {
  if (value != nullptr) *value = 0;
  TFoundValue found;
  const int32_t code = FindEasyValue(path, tag, kTaggedValUInt, /*single=*/true, found);
  if (code != kOk) return code;
  if (value == nullptr) return kInvalidArg;
  *value = found.value.data.asUInt;
  return kOk;
}

int32_t ITaggedValSetImp::EasyGetUIntValues(const char* path, uint32_t tag, uint32_t* count,
                                              uint32_t* values) {
  return EasyGetArray(path, tag, kTaggedValUInt, count, values);
}

int32_t ITaggedValSetImp::EasyGetFloatValue(const char* path, uint32_t tag, double* value) {
  if (value != nullptr) *value = 0.0;
  TFoundValue found;
  const int32_t code = FindEasyValue(path, tag, kTaggedValFloat, /*single=*/true, found);
  if (code != kOk) return code;
  if (value == nullptr) return kInvalidArg;
  *value = found.value.data.asFloat;
  return kOk;
}

int32_t ITaggedValSetImp::EasyGetFloatValues(const char* path, uint32_t tag, uint32_t* count,
                                              double* values) {
  return EasyGetArray(path, tag, kTaggedValFloat, count, values);
}

int32_t ITaggedValSetImp::EasyGetStrValue(const char* path, uint32_t tag, uint32_t* len, char* dst) {
  // The count includes the terminator, so a stored "abc" reports 4 and copies 4 bytes.
  return EasyGetArray(path, tag, kTaggedValString, len, dst);
}

int32_t ITaggedValSetImp::EasyGetBinValue(const char* path, uint32_t tag, uint32_t* len, void* dst) {
  // As unsigned char one element is one byte, so the count serves as the byte count.
  return EasyGetArray(path, tag, kTaggedValBinary, len, static_cast<unsigned char*>(dst));
}

int32_t ITaggedValSetImp::EasyGetIntfValue(const char* path, uint32_t tag, Fundal::IStdInterface** out) {
  if (out != nullptr) *out = nullptr;
  TFoundValue found;
  // The count is not tested, because AllocValue makes interface records with a count of 1 only.
  const int32_t code = FindEasyValue(path, tag, kTaggedValInterface, /*single=*/false, found);
  if (code != kOk) return code;
  if (out == nullptr) return kInvalidArg;
  // The reference the lookup added goes to the caller.
  *out = std::exchange(found.value.data.intf, nullptr);
  return kOk;
}

// -- Combining -----------------------------------------------------------------------------

int32_t ITaggedValSetImp::Merge(ITaggedValSet* other) {
  if (other == nullptr) return kInvalidArg;
  // Both counts are taken before anything is added, so merging a set into itself ends.
  uint32_t valueCount = 0;
  other->GetValueCount(&valueCount);
  // When a set is merged with itself, new values land behind the counted range: 3 values become 6,
  // while indexes 0 to 2 still name the originals.
  for (uint32_t i = 0; i < valueCount; ++i) {
    TaggedValSetValue view{};
    view.size = sizeof view;
    int32_t code = other->GetValue(i, &view);
    if (code == kOk) code = AddValue(&view, nullptr);
    // The stored copy has its own reference, so the view's is dropped whether or not the add
    // worked.
    ReleaseViewInterface(view);
    if (code != kOk) return code;
  }
  uint32_t subSetCount = 0;
  other->GetSubSetCount(&subSetCount);
  Toolra::TMakeAllocSafe guard;
  for (uint32_t i = 0; i < subSetCount; ++i) {
    ITaggedValSet* source = nullptr;
    int32_t code = other->GetSubSet(i, &source);
    if (code != kOk) return code;
    // Keeps the source alive through the recursive merge below.
    auto held = Fundal::TRefPtr<ITaggedValSet>::Adopt(source);
    TNewSet fresh(Toolra::NewNoThrow<ITaggedValSetImp>());
    if (!fresh) return kOutOfMemory;
    TSetName name;
    code = name.Fetch(source);
    // An unnamed source leaves the new set without a name, so no empty string is allocated.
    if (code == kOk && name.Length() > 0) code = fresh->SetSetName(name.Text());
    // The new sub-set is filled before it joins this set: when `other` is this set or one of its
    // ancestors, a joined set would be part of what it is merged from, and the merge would follow
    // itself down without end.
    if (code == kOk) code = fresh->Merge(source);
    if (code == kOk) code = AdoptNewSubSet(fresh.release());
    if (code != kOk) return code;
  }
  return kOk;
}

int32_t ITaggedValSetImp::SwapSubSets(uint32_t i, uint32_t j) {
  const uint32_t count = SubSetCount();
  if (i >= count || j >= count) return kInvalidArg;
  // Both pointers are read before either slot is written. The same set holds them before and
  // after, so owner links and reference counts stay as they are.
  ITaggedValSet* first = StoredSubSet(i);
  ITaggedValSet* second = StoredSubSet(j);
  subSets_->SetData(i, second);
  subSets_->SetData(j, first);
  return kOk;
}

// -- Clear procedures ----------------------------------------------------------------------

void ITaggedValSetImp::Values_ClearProc(void* value, TPtrListNodeType_Dummy*, void*) {
  InternalFreeValue(static_cast<TaggedValSetValue*>(value));
}

void ITaggedValSetImp::SubSetList_ClearProc(void* subSet, TPtrListNodeType_Dummy*, void* user) {
  // A void pointer carries no type, so these casts must name exactly the types that went in:
  // AppendSubSet stores an ITaggedValSet*, and SubSetList registers an ITaggedValSetImp* as user.
  // With virtual bases, another type could yield a wrong address.
  auto* sub = static_cast<ITaggedValSet*>(subSet);
  auto* parent = static_cast<ITaggedValSetImp*>(user);
  // The owner link goes only when it names this parent and the parent keeps no other occurrence: a
  // sub-set stored in several places keeps the link to a set that still holds it.
  if (sub->GetOwner() == static_cast<Fundal::IStdDataInterface*>(parent) && !parent->HoldsSubSet(sub)) {
    sub->SetOwner(nullptr);
  }
  // Comes last, since this may be the final reference and the sub-set may be gone afterwards.
  sub->Release();
}

void ITaggedValSetImp::InternalFreeValue(TaggedValSetValue* value) { FreeTaggedValue(value); }

// -- Private helpers -------------------------------------------------------------------------

void ITaggedValSetImp::FreeLists() {
  // Detached first, so nothing a freed sub-set does can reach a half-emptied list.
  if (IPtrList* list = std::exchange(subSets_, nullptr)) {
    // With subSets_ already null, HoldsSubSet answers false for each entry. A sub-set stored twice
    // therefore loses its owner link at the first entry; at the second the link no longer names
    // this set, and only the reference is released.
    list->Clear(/*clear=*/1);
    Fundal::StdClassFree(list);
  }
  if (IPtrList* list = std::exchange(values_, nullptr)) {
    list->Clear(/*clear=*/1);
    Fundal::StdClassFree(list);
  }
}

IPtrList* ITaggedValSetImp::ValueList() {
  // Made on first use, so reading an empty set allocates nothing. After a failed allocation
  // values_ stays null and the next call tries again.
  if (values_ == nullptr) {
    Toolra::TMakeAllocSafe guard;
    values_ = Toolra::NewNoThrow<IPtrListImp>();
    // This procedure is what makes the list free its records when it is cleared.
    if (values_ != nullptr) values_->SetClearProc(&Values_ClearProc, nullptr);
  }
  return values_;
}

IPtrList* ITaggedValSetImp::SubSetList() {
  if (subSets_ == nullptr) {
    Toolra::TMakeAllocSafe guard;
    subSets_ = Toolra::NewNoThrow<IPtrListImp>();
    if (subSets_ != nullptr) {
      // The set passes itself as user so that the procedure can compare owners and look for
      // further occurrences.
      subSets_->SetClearProc(&SubSetList_ClearProc, this);
    }
  }
  return subSets_;
}

uint32_t ITaggedValSetImp::ValueCount() const {
  uint32_t count = 0;
  // No list reads as a count of 0, so loops bounded by this count do not reach StoredValue without
  // one.
  if (values_ != nullptr) values_->GetCount(&count);
  return count;
}

uint32_t ITaggedValSetImp::SubSetCount() const {
  uint32_t count = 0;
  if (subSets_ != nullptr) subSets_->GetCount(&count);
  return count;
}

// Needs an existing list and an index below ValueCount. Neither is checked here, so callers must
// have done so.
TaggedValSetValue* ITaggedValSetImp::StoredValue(uint32_t index) const {
  void* value = nullptr;
  values_->GetData(index, &value);
  return static_cast<TaggedValSetValue*>(value);
}

// The same conditions hold as for StoredValue. The pointer is borrowed: whoever hands it out as an
// owned result adds the reference.
ITaggedValSet* ITaggedValSetImp::StoredSubSet(uint32_t index) const {
  void* sub = nullptr;
  subSets_->GetData(index, &sub);
  return static_cast<ITaggedValSet*>(sub);
}

bool ITaggedValSetImp::HoldsSubSet(ITaggedValSet* sub) const {
  return subSets_ != nullptr && subSets_->Find(sub, nullptr) == kOk;
}

int32_t ITaggedValSetImp::FindTag(uint32_t tag, uint32_t* index) const {
  const uint32_t count = ValueCount();
  // Having no values at all is told apart from a missing tag: kFailed here, kNo at the end.
  // ReplaceBuilt and the EasyGet methods pass both codes on.
  if (count == 0) return kFailed;
  for (uint32_t i = 0; i < count; ++i) {
    // Tags may repeat; scanning up from 0 makes the lowest index win.
    if (StoredValue(i)->tag == tag) {
      *index = i;
      return kOk;
    }
  }
  return kNo;
}

// Takes ownership of the record: it goes into the list, or is freed here when there is no list or
// the append fails.
int32_t ITaggedValSetImp::StoreValue(TaggedValSetValue* value, uint32_t* index) {
  IPtrList* list = ValueList();
  const int32_t code = list != nullptr ? list->Append(value, nullptr) : kOutOfMemory;
  if (code != kOk) {
    FreeTaggedValue(value);
    return code;
  }
  // Append puts the record at the end, so its index is the new count less one.
  if (index != nullptr) *index = ValueCount() - 1;
  return SetModified(1);
}

int32_t ITaggedValSetImp::AppendSubSet(ITaggedValSet* sub, uint32_t* index) {
  IPtrList* list = SubSetList();
  if (list == nullptr) return kOutOfMemory;
  const int32_t code = list->Append(sub, nullptr);
  if (code != kOk) return code;
  // A sub-set may sit in several parents but names one owner, the latest. Added to one set and
  // then to a second, it names the second; removing it from the first leaves that link alone,
  // because SubSetList_ClearProc compares it beforehand.
  sub->SetOwner(this);
  // One reference per entry, matched by one release per entry in the clear procedure, so a sub-set
  // stored twice is held twice.
  sub->AddRef();
  if (index != nullptr) *index = SubSetCount() - 1;
  return SetModified(1);
}

// Takes over a set just built by Clone or Merge, both of which give up their pointer with the call
// whatever the answer. The cycle test of AddSubSet is left out, as a set built only from new
// copies cannot contain this one.
int32_t ITaggedValSetImp::AdoptNewSubSet(ITaggedValSet* sub) {
  const int32_t code = AppendSubSet(sub, nullptr);
  if (code != kOk) {
    Fundal::StdClassFree(sub);
    return code;
  }
  // The list now holds its own reference; the creator's hold ends here.
  sub->Release();
  return kOk;
}

int32_t ITaggedValSetImp::AddBuilt(const TBuilt& built) {
  return built.code != kOk ? built.code : AddValue(&built.value, nullptr);
}

int32_t ITaggedValSetImp::ReplaceBuilt(const TBuilt& built) {
  if (built.code != kOk) return built.code;
  uint32_t index = kNoIndex;
  const int32_t code = FindTag(built.value.tag, &index);
  return code != kOk ? code : ReplaceValue(index, &built.value);
}

int32_t ITaggedValSetImp::FindEasyValue(const char* path, uint32_t tag, uint32_t type, bool single,
                                        TFoundValue& found) {
  ITaggedValSet* set = nullptr;
  int32_t code = GetSubSetByName(path, &set);
  if (code != kOk) return code;
  // Held in found before the lookup, because the view's data may point into this set's records and
  // the caller copies from them after this method returns.
  found.set = Fundal::TRefPtr<ITaggedValSet>::Adopt(set);
  code = set->GetValueByTag(tag, &found.value, nullptr);
  if (code != kOk) return code;
  // On a mismatch the view stays filled, and the destructor of found releases any interface it
  // carries.
  if (found.value.type != type || (single && found.value.count != 1)) return kFailed;
  return kOk;
}

template <class T>
int32_t ITaggedValSetImp::EasyGetArray(const char* path, uint32_t tag, uint32_t type, uint32_t* count,
                                       T* values) {
  if (count != nullptr) *count = 0;
  TFoundValue found;
  const int32_t code = FindEasyValue(path, tag, type, /*single=*/false, found);
  if (code != kOk) return code;
  if (count == nullptr && values == nullptr) return kInvalidArg;
  if (count != nullptr) *count = found.value.count;
  if (values != nullptr) {
    // Elements may lie inline or behind a pointer, and TaggedValueElements gives the address for
    // either. Three doubles copy 3 * 8 = 24 bytes; the count is converted to std::size_t first, so
    // the product is not confined to 32 bits where that type is wider.
    std::memcpy(values, TaggedValueElements(found.value), std::size_t{found.value.count} * sizeof(T));
  }
  return kOk;
}

} // namespace Contara
