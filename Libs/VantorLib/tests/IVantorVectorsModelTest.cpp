// Seeded random sequences of new, clone, delete, code, clear and layer operations on a collection,
// checked step by step against a plain model of what it must hold.
#include "VantorLib/IVantorLayers.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "VantorLibFixtures.h"
#include "Vcl/SysUtils.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace VantorLib {
namespace {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Testing::VectorRef;

// What the collection is expected to report for one vector. The position in the model's list is
// the expected index. The runtime identifier is copied from the collection's answer because it
// cannot be predicted; the rest is worked out here.
struct ModelVector {
  VantorVectorUniqueID_Dymmy uniqueId;
  VantorVectorRuntimeID_Dymmy runtimeId;
  std::string code;
  uint32_t layer;
};

class Model {
 public:
  std::vector<ModelVector> vectors;
  // Counts up with each new vector and clone and is not set back by delete or clear, so an
  // identifier is not given twice.
  VantorVectorUniqueID_Dymmy next = 1;

  bool Taken(const std::string& code) const {
    for (const ModelVector& v : vectors)
      if (Vcl::SameText(v.code, code)) return true;
    return false;
  }
  // The code a vector just put at the end gets: "V<n>" from the count down, the first not taken.
  std::string FreshCode() const {
    // The vector being named is already in the list with an empty code, so n vectors hold at most
    // n - 1 of the n candidates and one from V1 to V<n> is free. With three vectors and "v3"
    // taken, the answer is "V2".
    for (long n = long(vectors.size());; --n)
      if (!Taken(Testing::DefaultCode(n))) return Testing::DefaultCode(n);
  }
  int FirstWithCode(const std::string& code) const {
    for (size_t i = 0; i < vectors.size(); ++i)
      if (Vcl::SameText(vectors[i].code, code)) return int(i);
    return -1;
  }
};

// A failed ASSERT leaves only this function, so the caller has to ask HasFatalFailure afterwards.
void ExpectSame(IVantorVectorsImp& vectors, const Model& model) {
  uint32_t count = 0;
  vectors.GetCount(&count);
  ASSERT_EQ(count, model.vectors.size());
  const Testing::TCollectionState state = Testing::StateOf(vectors);
  for (size_t i = 0; i < model.vectors.size(); ++i) {
    SCOPED_TRACE(i);
    const ModelVector& m = model.vectors[i];
    EXPECT_EQ(state.records[i].uniqueId, m.uniqueId);
    EXPECT_EQ(state.records[i].runtimeId, m.runtimeId);
    EXPECT_EQ(state.records[i].code, m.code);
    EXPECT_EQ(state.records[i].layer, m.layer);
    uint32_t index = 0;
    ASSERT_EQ(vectors.IndexByRuntimeID(m.runtimeId, &index), kOk);
    EXPECT_EQ(index, i);
    // Codes may repeat, so the expected index is that of the first match, not i: with "Wall" at 1
    // and "WALL" at 4, looking up the code of 4 answers 1.
    EXPECT_EQ(vectors.IndexOfVectorByCode(m.code.c_str(), &index), kOk);
    EXPECT_EQ(int(index), model.FirstWithCode(m.code));
  }
  Testing::ExpectCodeCountsMatchScan(vectors);
  // A fresh code is never taken.
  char code[64];
  ASSERT_EQ(vectors.NewVectorCode(0, "V", code), kOk);
  EXPECT_FALSE(model.Taken(code));
}

TEST(IVantorVectorsModel, RandomSequencesAgreeWithTheModel) {
  // Three spellings of one word give duplicates that differ only in case; "V1", "v2" and "V3" get
  // in the way of the generated codes.
  const char* codes[] = {"Wall", "WALL", "wall", "Door", "V1", "v2", "V3", "Z"};
  for (const uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    const auto pick = [&](size_t n) {
      // The range includes both ends, so n must be at least 1: n - 1 would wrap for 0. The n == 0
      // test below keeps an empty list away from the other branches.
      return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(random));
    };
    auto vectors = Testing::MakeVectors();
    Model model;
    for (int step = 0; step < 300; ++step) {
      SCOPED_TRACE(step);
      const size_t op = pick(100);
      const size_t n = model.vectors.size();
      // Out of 100 draws 35 make a vector, 15 clone, 15 delete, 17 set a code, 10 set a layer, 5
      // renumber and 3 clear.
      if (op < 35 || n == 0) {  // new
        const VantorVectorKind kind{int32_t(1 + pick(17)), 0};
        IVantorVector* made = nullptr;
        VantorVectorUniqueID_Dymmy uid = 0;
        VantorVectorRuntimeID_Dymmy rid = 0;
        ASSERT_EQ(vectors->NewVector(&kind, &made, &uid, &rid), kOk);
        // Gives up the interface object only; the vector stays in the collection.
        made->Release();
        model.vectors.push_back({model.next++, rid, "", kNoLayer});
        model.vectors.back().code = model.FreshCode();
        EXPECT_EQ(uid, model.vectors.back().uniqueId);
      } else if (op < 50) {  // clone
        const size_t from = pick(n);
        VantorVectorRuntimeID_Dymmy rid = 0;
        ASSERT_EQ(vectors->MakeVectorCloneByRuntimeID(model.vectors[from].runtimeId, nullptr, &rid), kOk);
        ModelVector copy = model.vectors[from];
        copy.uniqueId = model.next++;
        copy.runtimeId = rid;
        // Emptied first, so that the copied code does not count as taken when the clone's own is
        // chosen.
        copy.code = "";
        model.vectors.push_back(copy);
        model.vectors.back().code = model.FreshCode();
      } else if (op < 65) {  // delete by one of the keys
        const size_t at = pick(n);
        const ModelVector& m = model.vectors[at];
        const size_t key = pick(3);
        const int32_t answer = key == 0   ? vectors->DeleteVectorByIndex(uint32_t(at))
                               : key == 1 ? vectors->DeleteVectorByUniqueID(m.uniqueId)
                                          : vectors->DeleteVectorByRuntimeID(m.runtimeId);
        ASSERT_EQ(answer, kOk);
        // Erased only after the call, since m refers into this list.
        model.vectors.erase(model.vectors.begin() + long(at));
      } else if (op < 82) {  // a code, perhaps one another vector has
        const size_t at = pick(n);
        const char* code = codes[pick(std::size(codes))];
        IVantorVector* vector = nullptr;
        ASSERT_EQ(vectors->GetVectorByRuntimeID(model.vectors[at].runtimeId, &vector), kOk);
        ASSERT_EQ(vector->SetCode(code), kOk);
        vector->Release();
        model.vectors[at].code = code;
      } else if (op < 92) {  // a layer
        const size_t at = pick(n);
        const uint32_t layer = pick(5) == 0 ? kNoLayer : uint32_t(pick(6));
        VectorRef vector;
        {
          IVantorVector* got = nullptr;
          ASSERT_EQ(vectors->GetVectorByIndex(uint32_t(at), &got), kOk);
          vector = VectorRef::Adopt(got);
        }
        vector->SetLayerIndex(layer);
        model.vectors[at].layer = layer;
      } else if (op < 97) {  // renumber the layers from a level
        const uint32_t from = uint32_t(pick(6)), to = uint32_t(pick(6));
        ASSERT_EQ(vectors->RemapLayersAboveIndex(from, to), kOk);
        // The unsigned difference may wrap and still gives the right sum: from 4 to 1, layer 5
        // becomes 2. Vectors without a layer are left out because kNoLayer is a marker, not a
        // level.
        for (ModelVector& m : model.vectors)
          if (m.layer != kNoLayer && m.layer >= from) m.layer += to - from;
      } else {  // clear
        ASSERT_EQ(vectors->Clear(), kOk);
        model.vectors.clear();
      }
      ExpectSame(*vectors, model);
      if (HasFatalFailure()) return;
    }
    EXPECT_EQ(vectors->NextUniqueID(), model.next);
  }
}

}  // namespace
}  // namespace VantorLib
