/*
 * Keeps a drawing's layers as fixed-size records in a list, where a layer's index is its position.
 * Beside the list lies an array of the layers' status bits, a cache for callers that ask for the
 * status of many entities. Operations that may change a layer first mark this cache stale through
 * LayersChanged, and BuildStatusTable fills it again when StatusTable is next asked. A list that
 * could not be made leaves layers_ null, which the operations test before they use it.
 */
#include "Planora/ICADLayersImp.h"

#include "Contara/IRecListImp.h"
#include "Fundal/DSStruct.h"
#include "Fundal/ResultCodes.h"
#include "Toolra/TMakeAllocSafe.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>

namespace Planora {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;

const char* const ICADLayersImp::ClassID = "ICADLayersImp";

namespace {

constexpr uint32_t kNoIndex = 0xFFFFFFFF;

bool IsLayerRecord(const CADLayerSettings* layer) {
  return layer != nullptr && layer->Size >= sizeof(CADLayerSettings);
}

Contara::IRecList* MakeLayerList() {
  Toolra::TMakeAllocSafe guard;
  auto* list = Toolra::NewNoThrow<Contara::IRecListImp>(uint32_t{sizeof(CADLayerSettings)});
  if (list != nullptr) list->SetOption(1, 0);
  return list;
}

} // namespace

ICADLayersImp::ICADLayersImp(ICADDrawing* drawing) : drawing_(drawing), layers_(MakeLayerList()) {}

// The status array comes from realloc, so it goes back with free and not delete.
ICADLayersImp::~ICADLayersImp() { std::free(statuses_); }

void* ICADLayersImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<ICADLayers*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

int32_t ICADLayersImp::Clear() {
  // Marked stale before the list is touched, so the cache is rebuilt even when the list answers
  // with an error.
  LayersChanged();
  return layers_ ? layers_->Clear(1) : kOutOfMemory;
}

int32_t ICADLayersImp::GetCount(uint32_t* count) {
  if (!layers_) return count == nullptr ? kInvalidArg : kOutOfMemory;
  return layers_->GetCount(count);
}

int32_t ICADLayersImp::AddLayer(const CADLayerSettings* layer, uint32_t* index) {
  if (!IsLayerRecord(layer)) return kInvalidArg;
  if (!layers_) return kOutOfMemory;
  LayersChanged();
  // The list stores records of exactly this size. Copying through a zeroed local one cuts a longer
  // record and leaves zeros where a shorter source has no field.
  CADLayerSettings copy{};
  copy.Size = sizeof copy;
  Fundal::DSStructCopy(&copy, layer);
  if (const int32_t answer = layers_->Append(&copy, nullptr); answer != kOk) return answer;
  SetModified(1);
  if (index != nullptr) {
    // The new layer is the last one, so its index is the count less one: the third layer gets 2.
    layers_->GetCount(index);
    --*index;
  }
  return kOk;
}

int32_t ICADLayersImp::GetLayer(uint32_t index, CADLayerSettings* layer) {
  if (!IsLayerRecord(layer)) return kInvalidArg;
  Fundal::DSStructInit(layer);
  if (!layers_) return kOutOfMemory;
  void* stored = nullptr;
  if (const int32_t answer = layers_->GetData(index, &stored); answer != kOk) return answer;
  Fundal::DSStructCopy(layer, stored);
  return kOk;
}

int32_t ICADLayersImp::SetLayer(uint32_t index, const CADLayerSettings* layer) {
  if (!IsLayerRecord(layer)) return kInvalidArg;
  if (!layers_) return kOutOfMemory;
  void* stored = nullptr;
  // The index is checked by this lookup, before the cache is marked stale, so a wrong index costs
  // no rebuild.
  if (const int32_t answer = layers_->GetData(index, &stored); answer != kOk) return answer;
  LayersChanged();
  Fundal::DSStructCopy(stored, layer);
  SetModified(1);
  return kOk;
}

int32_t ICADLayersImp::DeleteLayer(uint32_t index) {
  LayersChanged();
  return layers_ ? layers_->RemoveRange(index, 1, 1) : kOutOfMemory;
}

int32_t ICADLayersImp::LayerIndexByName(const char* name, uint32_t* index) {
  if (name == nullptr || index == nullptr) return kInvalidArg;
  *index = kNoIndex;
  if (!layers_) return kOutOfMemory;
  Contara::TRecListNodeType_Dummy* node = nullptr;
  layers_->GetFirst(&node);
  // `position` advances together with the node, so it is the layer's index when a name matches; of
  // equal names the first one wins.
  for (uint32_t position = 0; node != nullptr; layers_->GetNext(node, &node), ++position) {
    void* stored = nullptr;
    layers_->GetDataEx(node, &stored);
    if (strncasecmp(static_cast<const CADLayerSettings*>(stored)->Name, name, kCADLineStyleChars) == 0) {
      *index = position;
      return kOk;
    }
  }
  return kNo;
}

int32_t ICADLayersImp::FastGetLayerStatus(uint32_t index, uint32_t* status) {
  // The status for a missing layer is written before the list is tested or searched, so both
  // failures below leave it in place.
  if (status == nullptr) return kInvalidArg;
  *status = kCADLayerStatusOfMissing;
  if (!layers_) return kOutOfMemory;
  void* stored = nullptr;
  if (const int32_t answer = layers_->GetData(index, &stored); answer != kOk) return answer;
  *status = static_cast<const CADLayerSettings*>(stored)->Status;
  return kOk;
}

const uint32_t* ICADLayersImp::BuildStatusTable(uint32_t& count) {
  count = 0;
  if (!layers_) return nullptr;
  uint32_t layers = 0;
  layers_->GetCount(&layers);
  // The array only grows; after layers are deleted the larger block is used again.
  if (statuses_ == nullptr || layers > statusCapacity_) {
    const uint32_t capacity = std::max(layers, 1u); // a table without layers is a table too
    // On failure realloc leaves the old block alone, so statuses_ still owns it. The count stays
    // stale, and the next call tries again.
    auto* grown = static_cast<uint32_t*>(std::realloc(statuses_, size_t{capacity} * sizeof *statuses_));
    if (grown == nullptr) return nullptr;
    statuses_ = grown;
    statusCapacity_ = capacity;
  }
  uint32_t at = 0;
  Contara::TRecListNodeType_Dummy* node = nullptr;
  // The bound on `at` keeps the writes within the capacity ensured above, whatever the number of
  // nodes walked.
  for (layers_->GetFirst(&node); node != nullptr && at < layers; layers_->GetNext(node, &node)) {
    void* stored = nullptr;
    layers_->GetDataEx(node, &stored);
    statuses_[at++] = static_cast<const CADLayerSettings*>(stored)->Status;
  }
  // Setting the count ends the stale state. With no layers it is 0 with a non-null array, which a
  // caller can tell from the null of a failure.
  statusCount_ = count = at;
  return statuses_;
}

} // namespace Planora
