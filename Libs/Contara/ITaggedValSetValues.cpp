/*
 * Builds, checks, copies and releases tagged value records. The type and count alone decide where
 * a payload lives: one number inside the record, longer numbers, strings and binaries in a
 * separate array, an interface as a counted pointer. Cloning runs the check, then the allocator,
 * then fills the payload; freeing reads the same type and count to undo it.
 */
#include "Contara/ITaggedValSetValues.h"

#include "Fundal/DSStruct.h"
#include "Fundal/IStdInterface.h"
#include "Fundal/ResultCodes.h"
#include "Toolra/TMakeAllocSafe.h"

#include <cstdlib>
#include <cstring>

namespace Contara {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::kOutOfMemory;

uint32_t TaggedValElementSize(uint32_t type) {
  // Indexed by type number, so the order must match the type constants.
  constexpr uint32_t kSizes[] = {4, 4, 8, 1, 1, 0};
  return type <= kTaggedValLastType ? kSizes[type] : 0;
}

int32_t NewTaggedValue(uint32_t type, uint32_t count, TaggedValSetValue** out) {
  if (out == nullptr) return kInvalidArg;
  *out = nullptr;
  if (type > kTaggedValLastType || count == 0) return kInvalidArg;
  if (type == kTaggedValInterface && count != 1) return kFailed;
  // In 64 bits: count times the element size must not wrap before it is compared.
  const uint64_t bytes = uint64_t{count} * TaggedValElementSize(type);
  // For example, 536870912 elements of 8 bytes make 4294967296, which would be 0 in 32 bits and
  // pass.
  if (bytes > kTaggedValMaxDataBytes) return kInvalidArg;

  Toolra::TMakeAllocSafe guard;
  auto* v = Toolra::NewNoThrow<TaggedValSetValue>();
  if (v == nullptr) return kOutOfMemory;
  v->size = sizeof(TaggedValSetValue);
  v->type = type;
  v->count = count;
  if (HasElementArray(*v)) {
    v->data.bytes = Toolra::AllocNoThrow(bytes);
    if (v->data.bytes == nullptr) {
      delete v;
      return kOutOfMemory;
    }
    std::memset(v->data.bytes, 0, bytes);
  }
  *out = v;
  return kOk;
}

int32_t CheckTaggedValue(const TaggedValSetValue* v) {
  if (v == nullptr || v->size < sizeof(TaggedValSetValue) || v->type > kTaggedValLastType) return kInvalidArg;
  const bool numberArray = v->type <= kTaggedValFloat && v->count >= 2;
  // Empty text may have null data here, though NewTaggedValue refuses a count of 0, so cloning it
  // gives kInvalidArg.
  const bool filledText = (v->type == kTaggedValString || v->type == kTaggedValBinary) && v->count != 0;
  if ((numberArray || filledText) && v->data.bytes == nullptr) return kInvalidArg;
  return kOk;
}

int32_t CloneTaggedValue(const TaggedValSetValue* src, TaggedValSetValue** out) {
  int32_t code = CheckTaggedValue(src);
  if (code != kOk || out == nullptr) return code;
  const bool isInterface = src->type == kTaggedValInterface;
  // The check ignores an interface's count, and any value but 1 would fail here.
  code = NewTaggedValue(src->type, isInterface ? 1 : src->count, out);
  if (code != kOk) return code;
  TaggedValSetValue* copy = *out;
  copy->tag = src->tag;
  if (isInterface) {
    copy->data.intf = src->data.intf;
    if (copy->data.intf != nullptr) copy->data.intf->AddRef();
  } else if (IsInlineValue(*src)) {
    copy->data = src->data;
  } else {
    std::memcpy(copy->data.bytes, src->data.bytes, uint64_t{src->count} * TaggedValElementSize(src->type));
  }
  return kOk;
}

void FreeTaggedValue(TaggedValSetValue* v) {
  if (v == nullptr) return;
  // Type and count must be unchanged since creation, or the array is missed or a non-array freed.
  if (HasElementArray(*v)) std::free(v->data.bytes);
  if (v->type == kTaggedValInterface && v->data.intf != nullptr) v->data.intf->Release();
  delete v;
}

void ViewTaggedValue(const TaggedValSetValue& stored, TaggedValSetValue* out) {
  Fundal::DSStructInit(out);
  Fundal::DSStructCopy(out, &stored);
  // An array still belongs to `stored`, so a view must not be passed to FreeTaggedValue.
  if (out->type == kTaggedValInterface && out->data.intf != nullptr) out->data.intf->AddRef();
}

} // namespace Contara
