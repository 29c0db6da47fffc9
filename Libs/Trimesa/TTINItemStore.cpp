#include "Trimesa/TTINItemStore.h"

#include "Contara/IPtrList.h"
#include "Contara/TRecListAccess.h"
#include "Fundal/ResultCodes.h"
#include "Trimesa/TINRecords.h"

#include <cstring>

namespace Trimesa {

using Fundal::kInvalidArg;
using Fundal::kOk;

namespace {
enum : uint32_t { kOptionRecordSize = 0, kOptionPooling = 1, kOptionPoolLimit = 2 };
constexpr int32_t kPoolLimit = 256;
} // namespace

TTINItemStore::TTINItemStore(uint32_t recordSize, uint32_t indexOffset, Contara::TRecListClearProc clearProc,
                             void* user)
    : list_(Contara::NewRecordList(recordSize)), indexOffset_(indexOffset) {
  if (list_ == nullptr) return;
  list_->SetOption(kOptionRecordSize, static_cast<int32_t>(recordSize));
  list_->SetOption(kOptionPooling, 1);
  list_->SetOption(kOptionPoolLimit, kPoolLimit);
  list_->SetClearProc(clearProc, user);
}

TTINItemStore::~TTINItemStore() { Fundal::StdClassFree(list_); }

// -- Handle operations --------------------------------------------------------

int32_t TTINItemStore::GetCount(uint32_t* out) const {
  if (out == nullptr) return kInvalidArg;
  *out = Count();
  return kOk;
}

uint32_t TTINItemStore::Count() const { return Contara::RecordCount(list_); }

int32_t TTINItemStore::HandleByIndex(uint32_t index, void** out) const {
  if (out == nullptr) return kInvalidArg;
  *out = nullptr;
  if (list_ == nullptr) return kInvalidArg;
  Contara::TRecListNodeType_Dummy* node = nullptr;
  const int32_t result = list_->Get(index, &node);
  *out = node;
  return result;
}

int32_t TTINItemStore::IndexByHandle(void* handle, uint32_t* out) const {
  if (out == nullptr) return kInvalidArg;
  *out = kTINNoIndex;
  if (handle == nullptr || list_ == nullptr) return kInvalidArg;
  return list_->GetNodeIndex(AsNode(handle), out);
}

int32_t TTINItemStore::GetPrevByHandle(void* handle, void** out) const {
  if (out == nullptr) return kInvalidArg;
  *out = nullptr;
  if (handle == nullptr || list_ == nullptr) return kInvalidArg;
  Contara::TRecListNodeType_Dummy* node = nullptr;
  const int32_t result = list_->GetPrev(AsNode(handle), &node);
  *out = node;
  return result;
}

int32_t TTINItemStore::GetNextByHandle(void* handle, void** out) const {
  if (out == nullptr) return kInvalidArg;
  *out = nullptr;
  if (handle == nullptr || list_ == nullptr) return kInvalidArg;
  Contara::TRecListNodeType_Dummy* node = nullptr;
  const int32_t result = list_->GetNext(AsNode(handle), &node);
  *out = node;
  return result;
}

int32_t TTINItemStore::Delete(void* handle) {
  if (handle == nullptr || list_ == nullptr) return kInvalidArg;
  return list_->RemoveNode(AsNode(handle), /*clear=*/1);
}

int32_t TTINItemStore::CopyHandlesToList(Contara::IPtrList* destination) const {
  if (destination == nullptr) return kInvalidArg;
  for (void* h = First(); h != nullptr; h = Next(h)) {
    const int32_t result = destination->Append(h, nullptr);
    if (result != kOk) return result;
  }
  return kOk;
}

// -- Absolute index map ----------------------------------------------------------

int32_t TTINItemStore::BuildAbsoluteIndexMap() {
  if (list_ == nullptr) return Fundal::kOutOfMemory;
  uint32_t index = 0;
  for (void* h = First(); h != nullptr; h = Next(h)) {
    std::memcpy(static_cast<unsigned char*>(RecordOf(h)) + indexOffset_, &index, sizeof index);
    ++index;
  }
  return kOk;
}

int32_t TTINItemStore::AbsIndexByHandle(void* handle, uint32_t* out) const {
  if (out == nullptr) return kInvalidArg;
  *out = kTINNoIndex;
  if (handle == nullptr || list_ == nullptr) return kInvalidArg;
  std::memcpy(out, static_cast<const unsigned char*>(RecordOf(handle)) + indexOffset_, sizeof *out);
  return kOk;
}

// -- Direct access -------------------------------------------------------------------

void* TTINItemStore::First() const {
  Contara::TRecListNodeType_Dummy* node = nullptr;
  if (list_ != nullptr) list_->GetFirst(&node);
  return node;
}

void* TTINItemStore::Last() const {
  Contara::TRecListNodeType_Dummy* node = nullptr;
  if (list_ != nullptr) list_->GetLast(&node);
  return node;
}

void* TTINItemStore::Next(void* handle) const {
  Contara::TRecListNodeType_Dummy* node = nullptr;
  if (list_ != nullptr && handle != nullptr) list_->GetNext(AsNode(handle), &node);
  return node;
}

void* TTINItemStore::Prev(void* handle) const {
  Contara::TRecListNodeType_Dummy* node = nullptr;
  if (list_ != nullptr && handle != nullptr) list_->GetPrev(AsNode(handle), &node);
  return node;
}

} // namespace Trimesa
