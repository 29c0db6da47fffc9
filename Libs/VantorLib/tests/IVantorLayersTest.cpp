// The layer table of a collection: the default layer, names without regard to case, the current
// layer through additions and deletions, and what a deletion does to the vectors.
#include "VantorLib/IVantorLayersImp.h"
#include "VantorLib/VantorText.h"
#include "VantorLibFixtures.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace VantorLib {
namespace {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Testing::AddVector;
using Testing::Layer;
using Testing::LayersOf;
using Testing::MakeVectors;

using LayersRef = Testing::TRef<IVantorLayers>;


// Reads the count and then each index in turn, so entry i of the result is the name of layer i;
// other tests index the result with the current layer on the strength of that. The checks are
// EXPECT and not ASSERT because a function that returns a value can't use ASSERT.
std::vector<std::string> Names(IVantorLayers& layers) {
  uint32_t n = 0;
  layers.GetCount(&n);
  std::vector<std::string> names;
  for (uint32_t i = 0; i < n; ++i) {
    VantorLayerSettings layer{};
    // The size has to be set before the call: a record that claims to be smaller than the
    // structure is refused, as RecordsAreCheckedAndCopied shows.
    layer.size = sizeof layer;
    EXPECT_EQ(layers.GetLayer(i, &layer), kOk);
    names.emplace_back(layer.name);
  }
  return names;
}

uint32_t Current(IVantorLayers& layers) {
  // A start value no test expects, so an index left unwritten fails the caller's comparison.
  uint32_t index = 12345;
  EXPECT_EQ(layers.GetCurrentLayer(&index), kOk);
  return index;
}

TEST(IVantorLayers, NewCollectionHasTheDefaultLayerAsCurrent) {
  auto vectors = MakeVectors();
  LayersRef layers = LayersOf(*vectors);
  VantorLayerSettings layer{};
  layer.size = sizeof layer;
  ASSERT_EQ(layers->GetLayer(0, &layer), kOk);
  EXPECT_STREQ(layer.name, "0");
  EXPECT_EQ(layer.flags, kLayerVisible | kLayerPrintable);
  EXPECT_EQ(layer.color, 0u);
  EXPECT_STREQ(layer.lineStyle, "CONTINUOUS");
  EXPECT_EQ(layer.lineStyleScale, 1.0);
  EXPECT_EQ(layer.lineWidth, 0);
  EXPECT_EQ(layer.reserved, 0u);
  EXPECT_EQ(Current(*layers), 0u);
  EXPECT_EQ(Names(*layers), std::vector<std::string>{"0"});
  // Making the default layer is no change of the drawing.
  EXPECT_EQ(vectors->CheckModified(), kNo);
}

// The current layer is kept as an index, so a deletion below it must lower that index for it to go
// on naming the same layer. When the current layer itself goes, the index stays and so names the
// layer that moved into its place, or drops to the new last one if there is none.
TEST(IVantorLayersDeleteLayer, CurrentKeepsNamingTheSameLayer) {
  struct Case {
    const char* name;
    uint32_t current, deleted;
    // An index into the table as it stands after the deletion.
    uint32_t expectedCurrent;
  };
  // Layers "0", "A", "B", "C".
  const Case cases[] = {
      {"BelowCurrentLowersIt", 2, 0, 1},           {"AboveCurrentKeepsIt", 1, 3, 1},
      {"CurrentMiddleGivesItsSuccessor", 1, 1, 1}, {"CurrentLastGivesNewLast", 3, 3, 2},
      {"NoCurrentBecomesFirst", kNoLayer, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto vectors = MakeVectors();
    LayersRef layers = LayersOf(*vectors);
    for (const char* name : {"A", "B", "C"}) {
      const VantorLayerSettings layer = Layer(name);
      ASSERT_EQ(layers->AddLayer(&layer, nullptr), kOk);
    }
    ASSERT_EQ(layers->SetCurrentLayer(c.current), kOk);
    // Taken before the deletion, since indexes shift afterwards. Without a current layer the name
    // stays empty, because kNoLayer must not be used as an index into the names.
    std::string currentName = c.current == kNoLayer ? "" : Names(*layers)[c.current];
    ASSERT_EQ(layers->DeleteLayer(c.deleted), kOk);
    EXPECT_EQ(Current(*layers), c.expectedCurrent);
    // The name can be followed only where a current layer existed and survived. With current 2 and
    // deleted 0, "B" moves from index 2 to 1, and the name at 1 must still be "B".
    if (c.current != c.deleted && c.current != kNoLayer) {
      EXPECT_EQ(Names(*layers)[c.expectedCurrent], currentName);
    }
  }
}

// An emptied table answers kNoLayer as its current layer, and the first layer added to it becomes
// current without a call to SetCurrentLayer.
TEST(IVantorLayersDeleteLayer, OnlyLayerLeavesNoneAndTheNextAddedBecomesCurrent) {
  auto vectors = MakeVectors();
  LayersRef layers = LayersOf(*vectors);
  ASSERT_EQ(layers->DeleteLayer(0), kOk);
  EXPECT_EQ(Current(*layers), kNoLayer);
  EXPECT_TRUE(Names(*layers).empty());
  const VantorLayerSettings layer = Layer("New");
  uint32_t index = 99;
  ASSERT_EQ(layers->AddLayer(&layer, &index), kOk);
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(Current(*layers), 0u);
  // One layer is held, so index 1 is the first one out of range.
  EXPECT_EQ(layers->DeleteLayer(1), kInvalidArg);
}

TEST(IVantorLayersDeleteLayer, DeletesTheLayersVectorsAndMovesThoseAboveDown) {
  auto vectors = MakeVectors();
  LayersRef layers = LayersOf(*vectors);
  for (const char* name : {"A", "B"}) {
    const VantorLayerSettings layer = Layer(name);
    layers->AddLayer(&layer, nullptr);
  }
  // With layers "0", "A" and "B", deleting index 1 removes the second and fourth vectors. Those on
  // layer 2 drop to 1, while kNoLayer is no position in the table and must not be lowered with
  // them. That leaves 0, 1, kNoLayer, 1, in the old order.
  const uint32_t vectorLayers[] = {0, 1, 2, 1, kNoLayer, 2};
  for (const uint32_t layer : vectorLayers) AddVector(*vectors, kVectorPoint, {{0, 0}})->SetLayerIndex(layer);
  // Clears the mark after the set-up, so the check at the end sees the deletion alone.
  vectors->SetModified(0);
  ASSERT_EQ(layers->DeleteLayer(1), kOk);
  std::vector<uint32_t> left;
  // The loop has no count: it ends at the first index the collection refuses.
  for (uint32_t i = 0;; ++i) {
    IVantorVector* vector = nullptr;
    if (vectors->GetVectorByIndex(i, &vector) != kOk) break;
    uint32_t layer = 0;
    vector->GetLayerIndex(&layer);
    left.push_back(layer);
    // GetVectorByIndex hands out a reference, which has to be given back on every pass.
    vector->Release();
  }
  EXPECT_EQ(left, (std::vector<uint32_t>{0, 1, kNoLayer, 1}));
  EXPECT_EQ(vectors->CheckModified(), kOk);
}

TEST(IVantorLayers, NamesMatchWithoutRegardToCase) {
  auto vectors = MakeVectors();
  LayersRef layers = LayersOf(*vectors);
  for (const char* name : {"Walls", "doors"}) {
    const VantorLayerSettings layer = Layer(name);
    layers->AddLayer(&layer, nullptr);
  }
  struct Case {
    const char* name;
    int32_t answer;
    uint32_t index;
  };
  // "Wall" is the beginning of "Walls" and must still not match: names are compared whole.
  const Case cases[] = {
      {"walls", kOk, 1}, {"DOORS", kOk, 2}, {"0", kOk, 0}, {"Wall", kNo, kNoLayer}, {"", kNo, kNoLayer}};
  for (const Case& c : cases) {
    // Set anew for each case, so a lookup that finds nothing has to write kNoLayer over it.
    uint32_t index = 77;
    EXPECT_EQ(layers->LayerIndexByName(c.name, &index), c.answer) << c.name;
    EXPECT_EQ(index, c.index) << c.name;
  }
  uint32_t index = 77;
  EXPECT_EQ(layers->LayerIndexByName(nullptr, &index), kInvalidArg);
  EXPECT_EQ(index, kNoLayer);
  // The index may be left out when the caller wants to know only whether the name exists.
  EXPECT_EQ(layers->LayerIndexByName("doors", nullptr), kOk);
}

TEST(IVantorLayers, CurrentLayerRules) {
  auto vectors = MakeVectors();
  LayersRef layers = LayersOf(*vectors);
  const VantorLayerSettings layer = Layer("A");
  layers->AddLayer(&layer, nullptr);
  // Adding makes a layer current only when there is none.
  EXPECT_EQ(Current(*layers), 0u);
  EXPECT_EQ(layers->SetCurrentLayer(2), kInvalidArg);  // the count
  // Adding the layer may have marked the drawing, so the mark is cleared before the two calls that
  // are told apart: setting the current value again leaves it clear, a new value sets it.
  vectors->SetModified(0);
  EXPECT_EQ(layers->SetCurrentLayer(0), kOk);
  EXPECT_EQ(vectors->CheckModified(), kNo);  // the same value again
  EXPECT_EQ(layers->SetCurrentLayer(1), kOk);
  EXPECT_EQ(vectors->CheckModified(), kOk);
  // kNoLayer is accepted as a choice of no layer, though other values outside the table are
  // refused.
  EXPECT_EQ(layers->SetCurrentLayer(kNoLayer), kOk);
  EXPECT_EQ(Current(*layers), kNoLayer);
  EXPECT_EQ(layers->GetCurrentLayer(nullptr), kInvalidArg);

  // Clear takes the default layer too and doesn't make a new one, so the count is 0.
  EXPECT_EQ(layers->Clear(), kOk);
  EXPECT_EQ(Current(*layers), kNoLayer);
  uint32_t count = 9;
  EXPECT_EQ(layers->GetCount(&count), kOk);
  EXPECT_EQ(count, 0u);
  layers->AddLayer(&layer, nullptr);
  EXPECT_EQ(Current(*layers), 0u);
}

TEST(IVantorLayers, RecordsAreCheckedAndCopied) {
  auto vectors = MakeVectors();
  LayersRef layers = LayersOf(*vectors);
  VantorLayerSettings layer = Layer("Red", 0xFF);
  layer.lineStyleScale = 2.5;
  layer.lineWidth = 7;
  layer.reserved = 0xABCD;
  layer.flags = 0x1F;
  VantorLayerSettings shortRecord = layer;
  // One byte short is enough for a refusal.
  shortRecord.size = sizeof layer - 1;
  EXPECT_EQ(layers->AddLayer(&shortRecord, nullptr), kInvalidArg);
  EXPECT_EQ(layers->AddLayer(nullptr, nullptr), kInvalidArg);
  ASSERT_EQ(layers->AddLayer(&layer, nullptr), kOk);

  VantorLayerSettings back{};
  back.size = sizeof back;
  ASSERT_EQ(layers->GetLayer(1, &back), kOk);
  // Compares the whole records, so the reserved field and the flag bits must come back as given.
  EXPECT_EQ(std::memcmp(&back, &layer, sizeof layer), 0);
  // Fills the record with a visible pattern so the clearing can be seen. It overwrites the size
  // too, which is why the size is set again before the call.
  std::memset(&back, 0x55, sizeof back);
  back.size = sizeof back;
  EXPECT_EQ(layers->GetLayer(2, &back), kInvalidArg);
  EXPECT_EQ(back.name[0], '\0');  // cleared before the index was refused
  EXPECT_EQ(back.color, 0u);
  shortRecord.size = 4;
  EXPECT_EQ(layers->GetLayer(0, &shortRecord), kInvalidArg);

  VantorLayerSettings changed = Layer("Blue", 0xFF0000);
  EXPECT_EQ(layers->SetLayer(2, &changed), kInvalidArg);
  ASSERT_EQ(layers->SetLayer(1, &changed), kOk);
  ASSERT_EQ(layers->GetLayer(1, &back), kOk);
  EXPECT_STREQ(back.name, "Blue");
  EXPECT_EQ(back.color, 0xFF0000u);
}

TEST(IVantorLayers, OutlivesItsCollection) {
  LayersRef layers;
  {
    auto vectors = MakeVectors();
    layers = LayersOf(*vectors);
    // Gives layer 0 a vector, so the deletion below concerns a layer that was in use.
    AddVector(*vectors, kVectorPoint, {{0, 0}})->SetLayerIndex(0);
  }
  // The collection is gone: deleting a layer can no longer reach its vectors.
  EXPECT_EQ(layers->DeleteLayer(0), kOk);
  // A layer table that is still held after its collection has gone answers null for its owner.
  EXPECT_EQ(layers->GetOwner(), nullptr);
}

}  // namespace
}  // namespace VantorLib
