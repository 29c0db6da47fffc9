/*
 * Keeps an optional private copy of the layer collection and, independently of it, sums areas over
 * an image's vectors. Setting or removing the copy ends in SetModified, while reading it changes
 * nothing. ComputeAreas finds the main polygon first, then passes the vectors behind it one by one
 * to AddFigure. An answer other than kOk stops the run there and leaves in the result what was
 * added so far.
 */
#include "VantorLib/ITolvexLayersImp.h"

#include "Fundal/DSStruct.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Toolra/TMakeAllocSafe.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorRecordHelpers.h"
#include "VantorLib/VantorText.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace VantorLib {

using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::kOutOfMemory;

namespace {

constexpr uint32_t kDefaultLayerFlags = 0x3;
constexpr VantorVectorKind kMainPolygon{kVectorPolygon, 1};

// Relies on the numeric order of the kind constants: a kind numbered between square and circle
// counts as a figure.
bool IsFigure(int32_t kind) { return kind >= kVectorSquare && kind <= kVectorCircle; }

// The sum a figure on `layer` adds to: layers 3 and 4 go to each other's sums.
uint32_t SumOfLayer(uint32_t layer) {
  if (layer == 3) return 4;
  if (layer == 4) return 3;
  return layer;
}

// A vector got by a lookup, released when the holder goes.
using THeldVector = Fundal::TOwnedPtr<IVantorVector>;

int32_t VectorAt(IVantorVectors& vectors, uint32_t index, THeldVector& held) {
  IVantorVector* vector = nullptr;
  const int32_t answer = vectors.GetVectorByIndex(index, &vector);
  // The holder takes the vector before the caller looks at the answer, so a reference handed out
  // with a failure is released too.
  held.reset(vector);
  return answer;
}

// Adds the area of the vector at `index` to its layer's sum when it is a figure of the main polygon.
int32_t AddFigure(IVantorVectors& vectors, uint32_t index, VantorVectorUniqueID_Dymmy mainId,
                  TolvexLayerComputeResult& result) {
  THeldVector vector;
  if (const int32_t answer = VectorAt(vectors, index, vector); answer != kOk) return answer;
  VantorVectorUniqueID_Dymmy parent = 0;
  if (const int32_t answer = vector->GetParentUniqueID(&parent); answer != kOk) return answer;
  // Vectors of other parents leave before their area is asked for, so one without a usable area
  // cannot end the computation.
  if (parent != mainId) return kOk;
  VantorVectorKind kind{};
  if (const int32_t answer = vector->GetKind(&kind); answer != kOk) return answer;
  if (!IsFigure(kind.kind)) return kOk;
  double area = 0.0;
  if (const int32_t answer = vector->GetArea(&area); answer != kOk) return answer;
  uint32_t layer = 0;
  if (const int32_t answer = vector->GetLayerIndex(&layer); answer != kOk) return answer;
  // The range check guards the array: layer 7 would lie past the end of sums. An area of 12.5 on
  // layer 3 lands in sums[4].
  if (layer < kTolvexLayerCount) result.sums[SumOfLayer(layer)] += area;
  return kOk;
}

bool HasUtf8Texts(const TolvexLayerCollection& collection) {
  return std::all_of(std::begin(collection.layers), std::end(collection.layers), [](const TolvexLayerEntry& entry) {
    return IsUtf8(FieldText(entry.name)) && IsUtf8(FieldText(entry.code)) && IsUtf8(FieldText(entry.shortText));
  });
}

}  // namespace

int32_t ITolvexLayersImp::Clear() {
  // With nothing held the object stays unmodified.
  if (collection_ == nullptr) return kOk;
  collection_.reset();
  return SetModified(1);
}

int32_t ITolvexLayersImp::CheckLayerCollectionDefined() { return collection_ != nullptr ? kOk : Fundal::kNo; }

int32_t ITolvexLayersImp::GetLayerCollection(TolvexLayerCollection* collection) {
  if (ShortRecord(collection)) return kInvalidArg;
  Fundal::DSStructInit(collection);
  if (collection_ != nullptr) {
    Fundal::DSStructCopy(collection, collection_.get());
    return kOk;
  }
  for (uint32_t i = 0; i < kTolvexLayerCount; ++i) {
    TolvexLayerEntry& layer = collection->layers[i];
    // Values count from 1 but names from 0: entry 2 becomes "Layer 2" with value 3.
    layer.value = i + 1;
    layer.flags = kDefaultLayerFlags;
    FillField(layer.name, "Layer " + std::to_string(i));
  }
  return kOk;
}

int32_t ITolvexLayersImp::SetLayerCollection(const TolvexLayerCollection* collection) {
  if (collection == nullptr) return Clear();
  // The size test must come first, because HasUtf8Texts reads all seven entries.
  if (ShortRecord(collection) || !HasUtf8Texts(*collection)) return kInvalidArg;
  if (collection_ == nullptr) {
    Toolra::TMakeAllocSafe guard;
    collection_.reset(Toolra::NewNoThrow<TolvexLayerCollection>());
    if (collection_ == nullptr) return kOutOfMemory;
    // The copy is bounded by both size words, so the new record needs its own before DSStructCopy.
    collection_->size = sizeof(TolvexLayerCollection);
  }
  Fundal::DSStructCopy(collection_.get(), collection);
  return SetModified(1);
}

int32_t ITolvexLayersImp::GetMainPolygonIndex(IVantorVectors* vectors, uint32_t* index) {
  if (vectors == nullptr || index == nullptr) return kInvalidArg;
  return vectors->GetFirstVectorIndexByKind(&kMainPolygon, index);
}

int32_t ITolvexLayersImp::ComputeAreas(IVantorVectors* vectors, TolvexLayerComputeResult* result) {
  if (ShortRecord(result)) return kInvalidArg;
  Fundal::DSStructInit(result);
  uint32_t mainIndex = 0, count = 0;
  // This call also rejects null vectors, which the lines below dereference.
  if (const int32_t answer = GetMainPolygonIndex(vectors, &mainIndex); answer != kOk) return answer;
  if (const int32_t answer = vectors->GetCount(&count); answer != kOk) return answer;
  VantorVectorUniqueID_Dymmy mainId = 0;
  {
    THeldVector main;
    if (const int32_t answer = VectorAt(*vectors, mainIndex, main); answer != kOk) return answer;
    main->GetUniqueID(&mainId);
    double area = 0.0;
    if (const int32_t answer = main->GetArea(&area); answer != kOk) return answer;
    result->mainArea = area;
  }
  // Figures stored before the main polygon are not counted: with it at index 2 of 6, indexes 3 to
  // 5 are examined.
  for (uint32_t index = mainIndex + 1; index < count; ++index)
    if (const int32_t answer = AddFigure(*vectors, index, mainId, *result); answer != kOk) return answer;
  return kOk;
}

}  // namespace VantorLib
