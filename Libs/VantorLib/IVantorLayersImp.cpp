/*
 * Stores layers as fixed-size records in a list, where a layer's position is also the index by
 * which vectors refer to it. Deleting a layer therefore shifts the identity of those above it, and
 * DeleteLayer has to bring the list, the vectors and the current index back into step. It is the
 * one operation that calls the vector collection, through a plain pointer that ForgetVectors cuts
 * before the collection goes.
 */
#include "VantorLib/IVantorLayersImp.h"

#include "Contara/TRecListAccess.h"
#include "Fundal/DSStruct.h"
#include "Fundal/ResultCodes.h"
#include "Toolra/TMakeAllocSafe.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorPrjFormat.h"
#include "VantorLib/VantorRecordHelpers.h"
#include "VantorLib/VantorText.h"
#include "Vcl/SysUtils.h"

#include <cstring>
#include <string_view>

namespace VantorLib {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;

namespace {

bool HasUtf8Texts(const VantorLayerSettings& layer) {
  return IsUtf8(FieldText(layer.name)) && IsUtf8(FieldText(layer.lineStyle));
}

std::string_view NameOf(const VantorLayerSettings& layer) {
  // The length is bounded by the field, since a name filling all 256 bytes has no terminator.
  return {layer.name, strnlen(layer.name, sizeof layer.name)};
}

}  // namespace

const char* const IVantorLayersImp::ClassID = "IVantorLayersImp";

IVantorLayersImp* IVantorLayersImp::Create(IVantorVectors* vectors) {
  Toolra::TMakeAllocSafe guard;
  Fundal::TOwnedPtr<IVantorLayersImp> table(Toolra::NewNoThrow<IVantorLayersImp>(vectors));
  // The constructor cannot report that its list was not made, so it is checked here; on failure
  // the owning pointer frees the half-made table.
  return table != nullptr && table->layers_ != nullptr ? table.release() : nullptr;
}

IVantorLayersImp::IVantorLayersImp(IVantorVectors* vectors)
    : vectors_(vectors), layers_(Contara::NewRecordList(sizeof(VantorLayerSettings))) {}

void* IVantorLayersImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IVantorLayers*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

// Afterwards DeleteLayer still removes layers but skips the step on the vectors.
void IVantorLayersImp::ForgetVectors() {
  vectors_ = nullptr;
  SetOwner(nullptr);
}

uint32_t IVantorLayersImp::Count() const { return Contara::RecordCount(layers_.get()); }

int32_t IVantorLayersImp::Clear() {
  SetModified(1);
  current_ = kNoLayer;
  return layers_->Clear(1);
}

int32_t IVantorLayersImp::GetCount(uint32_t* count) { return layers_->GetCount(count); }

int32_t IVantorLayersImp::AddLayer(const VantorLayerSettings* layer, uint32_t* index) {
  if (ShortRecord(layer) || !HasUtf8Texts(*layer)) return kInvalidArg;
  if (Count() >= PrjFormat::kMaxLayers) return kFailed;
  VantorLayerSettings kept = *layer;
  // The caller's record may be longer than this one and say so in its size word; the stored copy
  // holds exactly sizeof bytes.
  kept.size = sizeof kept;
  if (const int32_t answer = layers_->Append(&kept, nullptr); answer != kOk) return answer;
  SetModified(1);
  if (index != nullptr) *index = Count() - 1;
  // This also applies after SetCurrentLayer(kNoLayer): with three layers held and none current,
  // the fourth becomes current at index 3.
  if (current_ == kNoLayer) current_ = Count() - 1;
  return kOk;
}

int32_t IVantorLayersImp::GetLayer(uint32_t index, VantorLayerSettings* layer) {
  if (ShortRecord(layer)) return kInvalidArg;
  Fundal::DSStructInit(layer);
  const VantorLayerSettings* kept = Contara::RecordAt<VantorLayerSettings>(layers_.get(), index);
  if (kept == nullptr) return kInvalidArg;
  Fundal::DSStructCopy(layer, kept);
  return kOk;
}

int32_t IVantorLayersImp::SetLayer(uint32_t index, const VantorLayerSettings* layer) {
  if (ShortRecord(layer) || !HasUtf8Texts(*layer)) return kInvalidArg;
  VantorLayerSettings* kept = Contara::RecordAt<VantorLayerSettings>(layers_.get(), index);
  if (kept == nullptr) return kInvalidArg;
  Fundal::DSStructCopy(kept, layer);
  SetModified(1);
  return kOk;
}

int32_t IVantorLayersImp::DeleteLayer(uint32_t index) {
  // Removing from the list first lets a bad index return before any vector is touched.
  if (const int32_t answer = layers_->RemoveRange(index, 1, 1); answer != kOk) return answer;
  if (vectors_ != nullptr) {
    // Emptying must come before renumbering: the vectors of layer index + 1 move onto index, and
    // would be deleted with the old ones if the order were reversed.
    vectors_->EmptyALayer(index);
    vectors_->RemapLayersAboveIndex(index + 1, index);
  }
  SetModified(1);
  const uint32_t count = Count();
  // With current 3, deleting layer 1 gives 2. With three layers and current 2, deleting layer 2
  // leaves two, so current falls to 1. Deleting current 0 of three changes nothing here, as the
  // next layer has moved into position 0.
  if (count == 0)
    current_ = kNoLayer;
  else if (current_ == kNoLayer)
    current_ = 0;
  // Keeps the index on the layer it named, so new vectors do not land on another layer.
  else if (index < current_ || current_ >= count)
    --current_;
  return kOk;
}

int32_t IVantorLayersImp::LayerIndexByName(const char* name, uint32_t* index) {
  if (index != nullptr) *index = kNoLayer;
  if (name == nullptr) return kInvalidArg;
  uint32_t at = 0;
  int32_t answer = kNo;
  Contara::ForEachRecord<VantorLayerSettings>(layers_.get(), [&](const VantorLayerSettings& layer) {
    // The walk visits the remaining records even after a match, so this return keeps the first
    // one: at counts the layers before it. Looking for "ROADS" among "Base", "Roads", "roads"
    // gives 1.
    if (answer == kOk) return;
    if (Vcl::SameText(NameOf(layer), name))
      answer = kOk;
    else
      ++at;
  });
  if (answer == kOk && index != nullptr) *index = at;
  return answer;
}

int32_t IVantorLayersImp::GetCurrentLayer(uint32_t* index) {
  if (index == nullptr) return kInvalidArg;
  *index = current_;
  return kOk;
}

int32_t IVantorLayersImp::SetCurrentLayer(uint32_t index) {
  if (index != kNoLayer && index >= Count()) return kInvalidArg;
  if (index != current_) {
    current_ = index;
    SetModified(1);
  }
  return kOk;
}

}  // namespace VantorLib
