// Code-table layers: the default collection, holding and clearing a collection, and the areas of a
// main polygon's figures summed per layer.
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "VantorLib/ITolvexLayersImp.h"
#include "VantorLibFixtures.h"

#include <cstring>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace VantorLib {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Testing::MakeVectors;
using Testing::VectorRef;

using LayersPtr = Fundal::TOwnedPtr<ITolvexLayersImp>;

// All names, codes and values start empty or zero, and size is filled in because
// SetLayerCollection and GetLayerCollection refuse a collection that is too small.
TolvexLayerCollection EmptyCollection() {
  TolvexLayerCollection c{};
  c.size = sizeof c;
  return c;
}

// Without a collection of its own the object still answers with built-in defaults, while
// CheckLayerCollectionDefined says kNo. Callers must ask the latter to tell defaults from a
// collection that was set.
TEST(ITolvexLayers, ANewObjectHasNoCollectionAndShowsTheDefaults) {
  LayersPtr layers(new ITolvexLayersImp());
  EXPECT_EQ(layers->CheckLayerCollectionDefined(), kNo);
  // Plays a caller whose structure is larger than the one the object knows. Filling it with 0xAB
  // first shows that every checked byte is really written, including the five extra ones, which
  // must come back as zero.
  struct {
    TolvexLayerCollection collection;
    uint8_t tail[5];
  } larger;
  std::memset(&larger, 0xAB, sizeof larger);
  larger.collection.size = sizeof larger;
  ASSERT_EQ(layers->GetLayerCollection(&larger.collection), kOk);
  EXPECT_EQ(larger.collection.value, 0u);
  for (uint32_t i = 0; i < kTolvexLayerCount; ++i) {
    SCOPED_TRACE(i);
    const TolvexLayerEntry& layer = larger.collection.layers[i];
    EXPECT_EQ(std::string(layer.name), "Layer " + std::to_string(i));
    EXPECT_EQ(layer.flags, 3u);
    // The default values count from 1 while names and indexes count from 0: "Layer 0" has 1.
    EXPECT_EQ(layer.value, i + 1);
    EXPECT_STREQ(layer.code, "");
    EXPECT_STREQ(layer.shortText, "");
    // The bitwise or is zero only if both bytes are zero, so one check covers the two.
    EXPECT_EQ(layer.tail[0] | layer.tail[1], 0u);
  }
  for (uint8_t b : larger.tail) EXPECT_EQ(b, 0);
  larger.collection.size = sizeof(TolvexLayerCollection) - 1;
  EXPECT_EQ(layers->GetLayerCollection(&larger.collection), kInvalidArg);
  EXPECT_EQ(layers->GetLayerCollection(nullptr), kInvalidArg);
}

// CheckModified answers kOk for changed and kNo for unchanged. Removing a collection that is not
// there and handing over one of a wrong size both leave the mark unset.
TEST(ITolvexLayers, HoldsACopyAndMarksOnlyRealChanges) {
  LayersPtr layers(new ITolvexLayersImp());
  EXPECT_EQ(layers->SetLayerCollection(nullptr), kOk);
  EXPECT_EQ(layers->CheckModified(), kNo);
  TolvexLayerCollection collection = EmptyCollection();
  collection.size = sizeof collection - 1;
  EXPECT_EQ(layers->SetLayerCollection(&collection), kInvalidArg);
  EXPECT_EQ(layers->CheckLayerCollectionDefined(), kNo);
  EXPECT_EQ(layers->CheckModified(), kNo);

  collection = EmptyCollection();
  collection.value = 42;
  std::strcpy(collection.layers[6].name, "Walls");
  std::strcpy(collection.layers[6].code, "W1");
  collection.layers[6].tail[1] = 9;
  ASSERT_EQ(layers->SetLayerCollection(&collection), kOk);
  EXPECT_EQ(layers->CheckModified(), kOk);
  EXPECT_EQ(layers->CheckLayerCollectionDefined(), kOk);
  collection.value = 0;  // the object holds its own copy
  TolvexLayerCollection read = EmptyCollection();
  ASSERT_EQ(layers->GetLayerCollection(&read), kOk);
  EXPECT_EQ(read.value, 42u);
  EXPECT_STREQ(read.layers[6].name, "Walls");
  EXPECT_STREQ(read.layers[6].code, "W1");
  EXPECT_EQ(read.layers[6].tail[1], 9u);
  EXPECT_STREQ(read.layers[0].name, "");  // no defaults mixed in

  // The mark is reset before each step, so that the next check shows the effect of that step
  // alone.
  layers->SetModified(0);
  // Null removes the held collection, and because one was held this time, it counts as a change.
  // The Clear() below finds nothing left to remove and leaves the mark unset.
  ASSERT_EQ(layers->SetLayerCollection(nullptr), kOk);
  EXPECT_EQ(layers->CheckModified(), kOk);
  EXPECT_EQ(layers->CheckLayerCollectionDefined(), kNo);
  layers->SetModified(0);
  ASSERT_EQ(layers->Clear(), kOk);
  EXPECT_EQ(layers->CheckModified(), kNo);
}

// -- Areas ------------------------------------------------------------------------------------------

// Builds a drawing in world coordinates: figures with a layer and a parent.
class ITolvexLayersComputeAreas : public testing::Test {
 protected:
  // Creates the vector inside the collection and appends its vertices in the order given.
  // VectorRef adopts the reference NewVector hands out, so callers may drop the result, as most
  // do. The order of the Add calls matters, since the computation goes through the collection in
  // that order.
  VectorRef Add(int32_t kind, const std::vector<T_POINT2D>& world, uint32_t layer = 0,
                VantorVectorUniqueID_Dymmy parent = 0, int32_t subKind = 0) {
    const VantorVectorKind k{kind, subKind};
    IVantorVector* made = nullptr;
    EXPECT_EQ(vectors_->NewVector(&k, &made, nullptr, nullptr), kOk);
    VectorRef vector = VectorRef::Adopt(made);
    for (const T_POINT2D& p : world) {
      const VantorVectorVertex v = Testing::Vertex({0, 0}, {p.x, p.y, 0});
      EXPECT_EQ(vector->AddVtx(&v, nullptr), kOk);
    }
    vector->SetLayerIndex(layer);
    vector->SetParentUniqueID(parent);
    return vector;
  }
  VantorVectorUniqueID_Dymmy IdOf(IVantorVector& vector) {
    VantorVectorUniqueID_Dymmy id = 0;
    vector.GetUniqueID(&id);
    return id;
  }
  // The result is wiped and its size filled in anew on every call, so nothing carries over from an
  // earlier one. Tests of a wrong size or a null collection have to call ComputeAreas directly.
  int32_t Compute(TolvexLayerComputeResult& result) {
    result = {};
    result.size = sizeof result;
    return layers_->ComputeAreas(vectors_.get(), &result);
  }

  Testing::VectorsPtr vectors_ = MakeVectors();
  // gtest builds a new fixture for each test, so both the collection and the layers object start
  // empty every time.
  LayersPtr layers_{new ITolvexLayersImp()};
};

const std::vector<T_POINT2D> kMainOutline = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};  // area 100

TEST_F(ITolvexLayersComputeAreas, SumsTheFiguresOfTheMainPolygonPerLayer) {
  Add(kVectorSquare, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1);  // before the main polygon: not examined
  // Sub-kind 1 is what makes this polygon the main one. The figures that follow are counted
  // through its identifier as their parent.
  VectorRef main = Add(kVectorPolygon, kMainOutline, 0, 0, 1);
  const VantorVectorUniqueID_Dymmy id = IdOf(*main);
  Add(kVectorSquare, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 0, id);        // 4 to sum 0
  Add(kVectorRectangle, {{0, 0}, {3, 0}, {3, 2}, {0, 2}}, 3, id);     // 6: layer 3 goes to sum 4
  Add(kVectorPolygon, {{0, 0}, {4, 0}, {0, 4}}, 4, id);               // 8: layer 4 goes to sum 3
  Add(kVectorCircle, {{1, 1}, {1, 3}}, 6, id);                        // 4 pi to sum 6
  Add(kVectorSquare, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 6, id);        // 1 more to sum 6
  Add(kVectorSquare, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 7, id);        // a layer past 6: nothing
  Add(kVectorSquare, {{0, 0}, {5, 0}, {5, 5}, {0, 5}}, 2, id + 100);  // another parent: nothing
  Add(kVectorPolyline, {{0, 0}, {5, 0}, {5, 5}}, 2, id);              // no figure: nothing
  Add(kVectorPoint, {{1, 1}}, 2, id);
  Add(kVectorPolygon, {{0, 0}, {9, 0}, {9, 9}}, 5, id, 1);  // a second sub-kind 1: a figure
  TolvexLayerComputeResult result{};
  ASSERT_EQ(Compute(result), kOk);
  EXPECT_EQ(result.mainArea, 100.0);
  // Index 3 holds the triangle of layer 4, 4 * 4 / 2 = 8, and index 4 the rectangle of layer 3, 3
  // * 2 = 6. Index 5 is the second polygon, 9 * 9 / 2 = 40.5. Index 2 stays 0, because its vectors
  // have another parent or are no figures. Index 6 adds the circle of radius 2 and a unit square.
  const double expected[kTolvexLayerCount] = {4, 0, 0, 8, 6, 40.5, 4 * std::numbers::pi + 1};
  for (uint32_t n = 0; n < kTolvexLayerCount; ++n) EXPECT_NEAR(result.sums[n], expected[n], 1e-12) << n;
}

// The steps build on each other: the collection grows from nothing to a plain polygon, then a main
// polygon, then figures of which one cannot be computed. Moving a step changes what the later ones
// see.
TEST_F(ITolvexLayersComputeAreas, AnswersAndStopsAtTheFirstFailure) {
  TolvexLayerComputeResult result{};
  result.size = sizeof result - 1;
  EXPECT_EQ(layers_->ComputeAreas(vectors_.get(), &result), kInvalidArg);
  EXPECT_EQ(layers_->ComputeAreas(vectors_.get(), nullptr), kInvalidArg);
  EXPECT_EQ(Compute(result), kFailed);  // no polygon of sub-kind 1 (the collection has no list yet)
  // Size is valid again, so the refusal on the next line can only come from the missing
  // collection.
  result.size = sizeof result;
  EXPECT_EQ(layers_->ComputeAreas(nullptr, &result), kInvalidArg);
  Add(kVectorPolygon, kMainOutline);  // sub-kind 0 is no main polygon
  result.mainArea = 5;
  EXPECT_EQ(Compute(result), kFailed);
  EXPECT_EQ(result.mainArea, 0.0);

  VectorRef main = Add(kVectorPolygon, kMainOutline, 0, 0, 1);
  ASSERT_EQ(Compute(result), kOk);
  EXPECT_EQ(result.mainArea, 100.0);
  // A main polygon without figures is no failure: its own area is given and all sums are zero.
  for (double sum : result.sums) EXPECT_EQ(sum, 0.0);
  uint32_t index = 9;
  EXPECT_EQ(ITolvexLayersImp::GetMainPolygonIndex(vectors_.get(), &index), kOk);
  // The plain polygon added first has index 0 and is passed over, so the main polygon is found at
  // 1.
  EXPECT_EQ(index, 1u);

  // A circle of one vertex has no area: the computation ends there with kNo.
  Add(kVectorSquare, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 0, IdOf(*main));
  // The circle has a centre but no second point to give the radius. It stands between two equal
  // squares, so the sum shows where the computation ended: 4 if it stopped here, 8 if it had gone
  // on.
  Add(kVectorCircle, {{1, 1}}, 0, IdOf(*main));
  Add(kVectorSquare, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 0, IdOf(*main));
  EXPECT_EQ(Compute(result), kNo);
  EXPECT_EQ(result.sums[0], 4.0);  // the square before it was added, the one after not
}

}  // namespace
}  // namespace VantorLib
