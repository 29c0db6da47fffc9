// The vector collection: numbering and codes, lookups by every key, deletion, clones, searches by
// kind, layers, walks, export dispatch, the reference rule of the interface objects and failures
// that leave the collection as it was.
#include "Fundal/AllocFailure.h"
#include "Fundal/testing/NewFailure.h"
#include "Pictal/IGfxDrawTarget.h"
#include "VantorLib/IVantorLayers.h"
#include "VantorLib/IVantorVectorHatchImp.h"
#include "VantorLib/IVantorVectorSplineImp.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "VantorLib/VantorText.h"
#include "VantorLib/VantorVectorsExportParms.h"
#include "VantorLib/VectorVertices.h"
#include "VantorLibFixtures.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace VantorLib {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Testing::AddVector;
using Testing::MakeVectors;
using Testing::StateOf;
using Testing::CodeOf;
using Testing::UniqueIdOf;
using Testing::VectorRef;

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; a bad index
// therefore fails the test but lets it run on.
VantorVectorRuntimeID_Dymmy RuntimeIdAt(IVantorVectors& vectors, uint32_t index) {
  VantorVectorRuntimeID_Dymmy id = 0;
  EXPECT_EQ(vectors.RuntimeIDByIndex(index, &id), kOk);
  return id;
}

// Three kinds of answer are kept apart on an empty collection: a search that finds nothing, a key
// or layer that cannot be valid, and an operation on the whole collection that has nothing to do.
TEST(IVantorVectors, NewCollectionAnswersWithoutAList) {
  auto vectors = MakeVectors();
  // Both start at 9, so a value the call failed to write would show.
  uint32_t count = 9, index = 9;
  EXPECT_EQ(vectors->GetCount(&count), kOk);
  EXPECT_EQ(count, 0u);
  const VantorVectorKind point{kVectorPoint, 0};
  EXPECT_EQ(vectors->GetFirstVectorIndexByKind(&point, &index), kFailed);
  EXPECT_EQ(index, kNoVectorIndex);
  EXPECT_EQ(vectors->IndexOfVectorByCode("V1", &index), kNo);
  IVantorVector* vector = nullptr;
  VantorVectorUniqueID_Dymmy uid = 0;
  VantorVectorRuntimeID_Dymmy rid = 0;
  // Index 0 and identifier 1 would be the first valid ones, but with no vector yet they are
  // refused like any other key, and so are the layer operations.
  for (const int32_t answer :
       {vectors->GetVectorByIndex(0, &vector), vectors->GetVectorByUniqueID(1, &vector),
        vectors->IndexByUniqueID(1, &index), vectors->UniqueIDByIndex(0, &uid),
        vectors->RuntimeIDByIndex(0, &rid), vectors->DeleteVectorByIndex(0),
        vectors->DeleteVectorByUniqueID(1), vectors->EmptyALayer(0), vectors->RemapLayerIndex(0, 1),
        vectors->RemapLayersAboveIndex(0, 1), vectors->GetVectorCountOnLayer(0, &count),
        vectors->MakeVectorCloneByIndex(0, &vector, &index),
        vectors->MakeVectorCloneByUniqueID(1, &vector, &uid)})
    EXPECT_EQ(answer, kInvalidArg);
  // Operations on the whole collection succeed with nothing to work on; the walk answers kOk
  // because no callback stopped it.
  EXPECT_EQ(vectors->Clear(), kOk);
  EXPECT_EQ(vectors->EnumVectors([](IVantorVector*, void*) { return 1; }, nullptr), kOk);
  const VantorVectorGFx fx = Testing::Fx(kGFxMove, kGFxImage, {1, 1});
  EXPECT_EQ(vectors->ApplyGeometricFx(&fx), kOk);
  char code[64];
  // The number tried first is the count plus one, here 0 + 1. A null prefix leaves the bare
  // number.
  ASSERT_EQ(vectors->NewVectorCode(0, "P", code), kOk);
  EXPECT_STREQ(code, "P1");
  ASSERT_EQ(vectors->NewVectorCode(0, nullptr, code), kOk);
  EXPECT_STREQ(code, "1");
  // Nothing above, not even Clear on the empty collection, marks it as modified.
  EXPECT_EQ(vectors->CheckModified(), kNo);
}

// Unique identifiers only go up, while the number in a code starts at the current count and goes
// down to the first free one, so the two part ways after a deletion.
TEST(IVantorVectorsNewVector, NumbersAndCodesCountDown) {
  auto vectors = MakeVectors();
  for (uint32_t i = 1; i <= 3; ++i) {
    VantorVectorUniqueID_Dymmy uid = 0;
    VantorVectorRuntimeID_Dymmy rid = 0;
    IVantorVector* made = nullptr;
    const VantorVectorKind kind{kVectorLine, 0};
    ASSERT_EQ(vectors->NewVector(&kind, &made, &uid, &rid), kOk);
    VectorRef vector = VectorRef::Adopt(made);
    EXPECT_EQ(uid, i);
    EXPECT_EQ(UniqueIdOf(*vector), i);
    // The runtime identifier must be the same from all three sources: the creating call, the
    // lookup by index and the vector itself.
    EXPECT_EQ(rid, RuntimeIdAt(*vectors, i - 1));
    VantorVectorRuntimeID_Dymmy stored = 0;
    vector->GetRuntimeID(&stored);
    EXPECT_EQ(stored, rid);
    EXPECT_EQ(CodeOf(*vector), Testing::DefaultCode(i));
  }
  // Removes "V2" and leaves "V1" and "V3", so the next vector is again the third in the list.
  ASSERT_EQ(vectors->DeleteVectorByIndex(1), kOk);
  // "V3" is tried first and taken; "V2" is free again. Identifiers are never reused.
  VectorRef fourth = AddVector(*vectors, kVectorPoint, {});
  EXPECT_EQ(UniqueIdOf(*fourth), 4u);
  EXPECT_EQ(CodeOf(*fourth), "V2");
  EXPECT_EQ(vectors->CheckModified(), kOk);

  // A pointer that must not be followed. It is there so that the null written on refusal can be
  // told from an output left alone; rid starts at 1 for the same reason.
  IVantorVector* made = reinterpret_cast<IVantorVector*>(0x8);
  VantorVectorUniqueID_Dymmy uid = 0;
  VantorVectorRuntimeID_Dymmy rid = 1;
  EXPECT_EQ(vectors->NewVector(nullptr, &made, &uid, &rid), kInvalidArg);
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(uid, kNoVectorUniqueID);
  EXPECT_EQ(rid, kNoVectorRuntimeID);
  const VantorVectorKind kind{kVectorLine, 0};
  // The interface pointer is required here, unlike the two identifier outputs, which may be null.
  EXPECT_EQ(vectors->NewVector(&kind, nullptr, &uid, &rid), kInvalidArg);
}

// The flag decides where the countdown starts: with 0 at the count plus one, for a vector still to
// be added, and with kCodeForListedVector at the count itself, for one already in the list.
TEST(IVantorVectorsNewVectorCode, TakenCodesAreSkippedWithoutRegardToCase) {
  auto vectors = MakeVectors();
  VectorRef a = AddVector(*vectors, kVectorPoint, {});
  VectorRef b = AddVector(*vectors, kVectorPoint, {});
  a->SetCode("v3");
  b->SetCode("V2");
  char code[64];
  ASSERT_EQ(vectors->NewVectorCode(0, "V", code), kOk);  // tries V3 (taken as "v3"), then V2, V1
  EXPECT_STREQ(code, "V1");
  // Two vectors are listed, so the first try is "Q2", and it is free.
  ASSERT_EQ(vectors->NewVectorCode(kCodeForListedVector, "Q", code), kOk);
  EXPECT_STREQ(code, "Q2");
  // 62 letters, one digit and the terminator fill the 64 characters exactly.
  const std::string longest(62, 'p');
  ASSERT_EQ(vectors->NewVectorCode(kCodeForListedVector, longest.c_str(), code), kOk);
  EXPECT_EQ(std::string(code), longest + "2");
  // One letter more would need 65 characters. The call refuses and leaves an empty string rather
  // than a shortened code.
  const std::string tooLong(63, 'p');
  EXPECT_EQ(vectors->NewVectorCode(0, tooLong.c_str(), code), kInvalidArg);
  EXPECT_STREQ(code, "");
  EXPECT_EQ(vectors->NewVectorCode(0, "V", nullptr), kInvalidArg);
}

// A code need not be unique. The lookups compare without case and answer the vector with the
// lowest index, whichever key they return.
TEST(IVantorVectorsCodes, LookupsFindTheFirstWithoutRegardToCase) {
  auto vectors = MakeVectors();
  VectorRef a = AddVector(*vectors, kVectorPoint, {});
  VectorRef b = AddVector(*vectors, kVectorPoint, {});
  VectorRef c = AddVector(*vectors, kVectorPoint, {});
  b->SetCode("Wall");
  c->SetCode("WALL");
  // An empty code is stored and can be found like any other. It also frees "V1", which the table
  // below expects to be missing.
  a->SetCode("");
  struct Case {
    const char* code;
    int32_t answer;
    uint32_t index;
  };
  // "wall" fits both index 1 and index 2 and answers 1. "wal" finds nothing because the whole code
  // has to match.
  for (const Case& k : {Case{"wall", kOk, 1}, Case{"WaLL", kOk, 1}, Case{"", kOk, 0},
                        Case{"V1", kNo, kNoVectorIndex}, Case{"wal", kNo, kNoVectorIndex}}) {
    uint32_t index = 77;
    EXPECT_EQ(vectors->IndexOfVectorByCode(k.code, &index), k.answer) << k.code;
    EXPECT_EQ(index, k.index) << k.code;
  }
  // A null code is an invalid argument, unlike an empty one, which is a valid code to look for.
  EXPECT_EQ(vectors->IndexOfVectorByCode(nullptr, nullptr), kInvalidArg);
  VantorVectorUniqueID_Dymmy uid = 0;
  VantorVectorRuntimeID_Dymmy rid = 0;
  // The second vector made carries identifier 2 and is the first with this code.
  ASSERT_EQ(vectors->UniqueIDOfVectorByCode("wall", &uid), kOk);
  EXPECT_EQ(uid, 2u);
  ASSERT_EQ(vectors->RuntimeIDOfVectorByCode("wall", &rid), kOk);
  EXPECT_EQ(rid, RuntimeIdAt(*vectors, 1));
  EXPECT_EQ(vectors->UniqueIDOfVectorByCode("door", &uid), kNo);
  EXPECT_EQ(uid, kNoVectorUniqueID);
  EXPECT_EQ(vectors->RuntimeIDOfVectorByCode("door", &rid), kNo);
  EXPECT_EQ(rid, kNoVectorRuntimeID);
  EXPECT_EQ(vectors->UniqueIDOfVectorByCode(nullptr, &uid), kInvalidArg);
  EXPECT_EQ(vectors->RuntimeIDOfVectorByCode("wall", nullptr), kInvalidArg);
  Testing::ExpectCodeCountsMatchScan(*vectors);
}

// Lookups differ in how they report a miss. Those that translate a unique identifier succeed with
// a "none" value, while those that fetch or delete a vector, and those given a bad index or
// runtime identifier, refuse.
TEST(IVantorVectorsLookups, IdentifiersIndicesAndNeighbours) {
  auto vectors = MakeVectors();
  // The returned references are dropped at once, so the lookups work on vectors nobody holds.
  for (int i = 0; i < 4; ++i) AddVector(*vectors, kVectorPoint, {});
  const VantorVectorRuntimeID_Dymmy r0 = RuntimeIdAt(*vectors, 0), r3 = RuntimeIdAt(*vectors, 3);
  uint32_t index = 0;
  VantorVectorUniqueID_Dymmy uid = 0;
  VantorVectorRuntimeID_Dymmy rid = 0;
  ASSERT_EQ(vectors->IndexByRuntimeID(r3, &index), kOk);
  EXPECT_EQ(index, 3u);
  ASSERT_EQ(vectors->IndexByUniqueID(3, &index), kOk);
  EXPECT_EQ(index, 2u);
  // An unknown unique identifier gives kOk with kNoVectorIndex here, although the empty collection
  // answers the same call with kInvalidArg. Callers must therefore check the index as well as the
  // answer.
  ASSERT_EQ(vectors->IndexByUniqueID(99, &index), kOk);
  EXPECT_EQ(index, kNoVectorIndex);
  ASSERT_EQ(vectors->RuntimeIDByUniqueID(4, &rid), kOk);
  EXPECT_EQ(rid, r3);
  ASSERT_EQ(vectors->RuntimeIDByUniqueID(99, &rid), kOk);
  EXPECT_EQ(rid, kNoVectorRuntimeID);
  ASSERT_EQ(vectors->UniqueIDByRuntimeID(r0, &uid), kOk);
  EXPECT_EQ(uid, 1u);
  ASSERT_EQ(vectors->UniqueIDByIndex(1, &uid), kOk);
  EXPECT_EQ(uid, 2u);
  // Index 4 is one past the last of four. The output is reset to the "none" value even though the
  // call refuses.
  EXPECT_EQ(vectors->UniqueIDByIndex(4, &uid), kInvalidArg);
  EXPECT_EQ(uid, kNoVectorUniqueID);
  EXPECT_EQ(vectors->RuntimeIDByIndex(4, &rid), kInvalidArg);
  EXPECT_EQ(rid, kNoVectorRuntimeID);
  // Having no neighbour at either end is a normal result, kOk with kNoVectorRuntimeID, so a caller
  // can step along the list until that value comes back.
  ASSERT_EQ(vectors->PrevVectorByRuntimeID(r0, &rid), kOk);
  EXPECT_EQ(rid, kNoVectorRuntimeID);
  ASSERT_EQ(vectors->NextVectorByRuntimeID(r0, &rid), kOk);
  EXPECT_EQ(rid, RuntimeIdAt(*vectors, 1));
  ASSERT_EQ(vectors->NextVectorByRuntimeID(r3, &rid), kOk);
  EXPECT_EQ(rid, kNoVectorRuntimeID);
  ASSERT_EQ(vectors->PrevVectorByRuntimeID(r3, &rid), kOk);
  EXPECT_EQ(rid, RuntimeIdAt(*vectors, 2));
  IVantorVector* vector = nullptr;
  EXPECT_EQ(vectors->GetVectorByUniqueID(99, &vector), kInvalidArg);
  EXPECT_EQ(vectors->GetVectorByRuntimeID(kNoVectorRuntimeID, &vector), kInvalidArg);

  // A runtime identifier of a deleted vector, or one that is no node of this collection.
  ASSERT_EQ(vectors->DeleteVectorByRuntimeID(r3), kOk);
  // Its address serves as an identifier that no vector of this collection can have.
  int local = 0;
  for (const VantorVectorRuntimeID_Dymmy stale :
       {r3, reinterpret_cast<VantorVectorRuntimeID_Dymmy>(&local)}) {
    EXPECT_EQ(vectors->GetVectorByRuntimeID(stale, &vector), kInvalidArg);
    EXPECT_EQ(vectors->IndexByRuntimeID(stale, &index), kInvalidArg);
    EXPECT_EQ(vectors->UniqueIDByRuntimeID(stale, &uid), kInvalidArg);
    EXPECT_EQ(vectors->PrevVectorByRuntimeID(stale, &rid), kInvalidArg);
    EXPECT_EQ(vectors->NextVectorByRuntimeID(stale, &rid), kInvalidArg);
    EXPECT_EQ(vectors->DeleteVectorByRuntimeID(stale), kInvalidArg);
    EXPECT_EQ(vectors->MakeVectorCloneByRuntimeID(stale, &vector, &rid), kInvalidArg);
  }
  // Identifier 4 belonged to the vector just deleted through r3. Removing 2 next leaves the
  // vectors 1 and 3.
  EXPECT_EQ(vectors->DeleteVectorByUniqueID(4), kInvalidArg);
  ASSERT_EQ(vectors->DeleteVectorByUniqueID(2), kOk);
  uint32_t count = 0;
  vectors->GetCount(&count);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(vectors->GetCount(nullptr), kInvalidArg);
}

// Searches by kind go forward through the list and compare both numbers of the kind, so the line
// with sub-kind 1 at index 2 must be passed over.
TEST(IVantorVectorsSearchByKind, KindCodeAndSubKindMustBothMatch) {
  auto vectors = MakeVectors();
  const VantorVectorKind kinds[] = {{kVectorLine, 0}, {kVectorPoint, 0}, {kVectorLine, 1}, {kVectorLine, 0}};
  for (const VantorVectorKind& kind : kinds) {
    IVantorVector* made = nullptr;
    // Both identifier outputs are null, which a caller that wants only the interface may do.
    vectors->NewVector(&kind, &made, nullptr, nullptr);
    made->Release();
  }
  const VantorVectorKind line{kVectorLine, 0};
  uint32_t index = 0;
  ASSERT_EQ(vectors->GetFirstVectorIndexByKind(&line, &index), kOk);
  EXPECT_EQ(index, 0u);
  // The search begins after the given index: from 0 it passes the point at 1 and the other
  // sub-kind at 2 and stops at 3.
  ASSERT_EQ(vectors->GetNextVectorIndexByKind(&line, 0, &index), kOk);
  EXPECT_EQ(index, 3u);
  // A valid start with nothing behind it answers kFailed; a start outside the list, as in the call
  // with 4 below, answers kInvalidArg.
  EXPECT_EQ(vectors->GetNextVectorIndexByKind(&line, 3, &index), kFailed);
  EXPECT_EQ(index, kNoVectorIndex);
  EXPECT_EQ(vectors->GetNextVectorIndexByKind(&line, 4, &index), kInvalidArg);
  VantorVectorRuntimeID_Dymmy rid = 0;
  ASSERT_EQ(vectors->GetFirstVectorRuntimeIDByKind(&line, &rid), kOk);
  EXPECT_EQ(rid, RuntimeIdAt(*vectors, 0));
  // The same variable is start and output, so the start must be taken before the result is
  // written. This lets a caller loop with one variable.
  ASSERT_EQ(vectors->GetNextVectorRuntimeIDByKind(&line, rid, &rid), kOk);
  EXPECT_EQ(rid, RuntimeIdAt(*vectors, 3));
  EXPECT_EQ(vectors->GetNextVectorRuntimeIDByKind(&line, rid, &rid), kFailed);
  EXPECT_EQ(rid, kNoVectorRuntimeID);
  const VantorVectorKind circle{kVectorCircle, 0};
  EXPECT_EQ(vectors->GetFirstVectorRuntimeIDByKind(&circle, &rid), kFailed);
  EXPECT_EQ(vectors->GetFirstVectorIndexByKind(nullptr, &index), kInvalidArg);
  EXPECT_EQ(vectors->GetFirstVectorIndexByKind(&line, nullptr), kInvalidArg);
}

// Works through one list of layers step by step; each expected list is the input of the next
// operation, so the order of the calls matters.
TEST(IVantorVectorsLayers, RemapEmptyAndCount) {
  auto vectors = MakeVectors();
  const uint32_t layers[] = {5, 2, kNoLayer, 3, 5};
  for (const uint32_t layer : layers) AddVector(*vectors, kVectorPoint, {})->SetLayerIndex(layer);
  // Reads the layers in list order until an index is refused, so it needs no count and also shows
  // when vectors have gone.
  const auto layersNow = [&] {
    std::vector<uint32_t> now;
    for (uint32_t i = 0;; ++i) {
      IVantorVector* v = nullptr;
      if (vectors->GetVectorByIndex(i, &v) != kOk) return now;
      uint32_t layer = 0;
      v->GetLayerIndex(&layer);
      now.push_back(layer);
      v->Release();
    }
  };
  // Layers from 3 up move by 2 - 3 = -1: both 5s become 4 and 3 becomes 2. Layer 2 lies below the
  // start and stays, so two layers now share the number 2.
  ASSERT_EQ(vectors->RemapLayersAboveIndex(3, 2), kOk);
  EXPECT_EQ(layersNow(), (std::vector<uint32_t>{4, 2, kNoLayer, 2, 4}));  // no layer stays so
  // Moves only the vectors exactly on layer 4; nothing else is renumbered.
  ASSERT_EQ(vectors->RemapLayerIndex(4, 7), kOk);
  EXPECT_EQ(layersNow(), (std::vector<uint32_t>{7, 2, kNoLayer, 2, 7}));
  uint32_t count = 0;
  ASSERT_EQ(vectors->GetVectorCountOnLayer(2, &count), kOk);
  EXPECT_EQ(count, 2u);
  // Emptying a layer deletes its vectors instead of taking the layer from them, so the list
  // shrinks from five to three.
  ASSERT_EQ(vectors->EmptyALayer(2), kOk);
  EXPECT_EQ(layersNow(), (std::vector<uint32_t>{7, kNoLayer, 7}));
  EXPECT_EQ(vectors->GetVectorCountOnLayer(2, nullptr), kInvalidArg);

  IVantorLayers* table = nullptr;
  EXPECT_EQ(vectors->GetLayers(nullptr), kInvalidArg);
  ASSERT_EQ(vectors->GetLayers(&table), kOk);
  // The table starts with a count of 1, whereas the first interface object handed out for a vector
  // has a count of 0.
  EXPECT_EQ(table->GetRefCount(), 1u);  // a reference for the caller
  table->Release();
}

// Clones are made by index, by unique identifier, by runtime identifier and through the vector
// itself. Originals are then deleted or cleared, so that storage shared with a clone would show.
TEST(IVantorVectorsClone, DeepCopiesOfEveryKind) {
  auto vectors = MakeVectors();
  VectorRef text = AddVector(*vectors, kVectorText, {{0, 0}, {4, 0}});
  text->SetText("Door");
  Pictal::GfxDrawTargetText2PFontSettings font{};
  // The record carries its own size, which is filled in before each call that takes it, for
  // reading back as well.
  font.size = sizeof font;
  FillField(font.faceName, "Courier");
  text->SetFontSettings(&font);
  text->SetColor(kVectorColorByLayer);
  text->SetLineStyleName("DASHED");
  text->SetLayerIndex(0);
  // No vector has identifier 7 at this point; the parent is stored as a number and copied as it
  // is.
  text->SetParentUniqueID(7);
  text->SetFlag(kVectorFlag4, 1);
  text->SetZ(2.5);
  text->SetElevation(-1);
  VectorRef polygon = AddVector(*vectors, kVectorPolygon, {{0, 0}, {4, 0}, {4, 2}});
  VectorRef hatch = AddVector(*vectors, kVectorHatch, {});
  // The hatch members are reached through the implementation class. The pointer is borrowed, and
  // hatch keeps the object alive.
  auto* h = Fundal::CastTo<IVantorVectorHatch, IVantorVectorHatchImp>(hatch.get());
  h->SetIsAssociative(1);  // first: a change of associativity clears the hatch
  h->SetHatchName("BRICK");
  h->SetHatchAngle(0.5);
  // The path names the polygon by its unique identifier, not by a pointer.
  h->AddPathVector(UniqueIdOf(*polygon), 0, nullptr);
  VectorRef spline = AddVector(*vectors, kVectorSpline, {{0, 0}, {1, 1}, {2, 0}});
  auto* s = Fundal::CastTo<IVantorVectorSpline, IVantorVectorSplineImp>(spline.get());
  s->SetDegree(9);
  s->SetIsClosed(1);
  // Cleared so that the check after the first clone shows only what cloning does to the mark.
  vectors->SetModified(0);

  // The text clone.
  IVantorVector* made = nullptr;
  uint32_t index = 0;
  // Four vectors exist, so the clone lands at index 4 with identifier 5. Its code is "V5" because
  // the clone counts as the fifth.
  ASSERT_EQ(vectors->MakeVectorCloneByIndex(0, &made, &index), kOk);
  VectorRef textClone = VectorRef::Adopt(made);
  EXPECT_EQ(index, 4u);
  EXPECT_EQ(UniqueIdOf(*textClone), 5u);
  EXPECT_EQ(CodeOf(*textClone), "V5");
  EXPECT_EQ(vectors->CheckModified(), kNo);  // the clone itself does not mark
  // The original goes before the clone is read, so text and font must be the clone's own copies.
  ASSERT_EQ(vectors->DeleteVectorByIndex(0), kOk);
  char buffer[32];
  textClone->GetText(buffer, nullptr);
  EXPECT_STREQ(buffer, "Door");
  Pictal::GfxDrawTargetText2PFontSettings back{};
  back.size = sizeof back;
  textClone->GetFontSettings(&back);
  EXPECT_STREQ(back.faceName, "Courier");
  // The layer starts at 9 because the expected value is 0, which an output never written could
  // otherwise match.
  uint32_t color = 0, layer = 9;
  VantorVectorUniqueID_Dymmy parent = 0;
  double z = 0, elevation = 0;
  textClone->GetColor(&color);
  textClone->GetLayerIndex(&layer);
  textClone->GetParentUniqueID(&parent);
  textClone->GetZ(&z);
  textClone->GetElevation(&elevation);
  EXPECT_EQ(color, kVectorColorByLayer);
  EXPECT_EQ(layer, 0u);
  EXPECT_EQ(parent, 7u);
  EXPECT_EQ(z, 2.5);
  EXPECT_EQ(elevation, -1.0);
  EXPECT_EQ(textClone->CheckFlag(kVectorFlag4), kOk);
  EXPECT_EQ(Testing::ImagePoints(*textClone).size(), 2u);

  // The hatch clone keeps pattern, associativity, paths and boundary identifiers.
  VantorVectorUniqueID_Dymmy cloneId = 0;
  // Identifier 6 follows 5 although a deletion has left only four vectors: numbering does not
  // depend on the count.
  ASSERT_EQ(vectors->MakeVectorCloneByUniqueID(UniqueIdOf(*hatch), &made, &cloneId), kOk);
  VectorRef hatchClone = VectorRef::Adopt(made);
  EXPECT_EQ(cloneId, 6u);
  auto* hc = Fundal::CastTo<IVantorVectorHatch, IVantorVectorHatchImp>(hatchClone.get());
  ASSERT_NE(hc, nullptr);
  char name[64];
  hc->GetHatchName(name, nullptr);
  EXPECT_STREQ(name, "BRICK");
  EXPECT_EQ(hc->IsAssociative(), kOk);
  uint32_t paths = 0, ids = 0;
  hc->GetPathCount(&paths);
  hc->GetPathVectorCount(&ids);
  EXPECT_EQ(paths, 1u);
  EXPECT_EQ(ids, 1u);
  h->Clear();  // the clone's lists are its own
  hc->GetPathVectorCount(&ids);
  EXPECT_EQ(ids, 1u);

  // The spline clone by runtime identifier, without asking for its interface.
  VantorVectorRuntimeID_Dymmy splineId = 0, cloneRid = 0;
  spline->GetRuntimeID(&splineId);
  // The interface output may be null when only the identifier is wanted; the clone is then fetched
  // with that identifier.
  ASSERT_EQ(vectors->MakeVectorCloneByRuntimeID(splineId, nullptr, &cloneRid), kOk);
  IVantorVector* got = nullptr;
  ASSERT_EQ(vectors->GetVectorByRuntimeID(cloneRid, &got), kOk);
  VectorRef splineClone = VectorRef::Adopt(got);
  auto* sc = Fundal::CastTo<IVantorVectorSpline, IVantorVectorSplineImp>(splineClone.get());
  uint32_t degree = 0;
  sc->GetDegree(&degree);
  EXPECT_EQ(degree, 9u);
  EXPECT_EQ(sc->IsClosed(), kOk);

  // Clone through the vector itself.
  uint32_t at = 0;
  // The clone goes to the end of the list, not next to its original. Three originals and four
  // clones make seven vectors, so the index is 6.
  ASSERT_EQ(polygon->Clone(nullptr, &at), kOk);
  uint32_t count = 0;
  vectors->GetCount(&count);
  EXPECT_EQ(at, count - 1);
  // Through the vector the index output is required, while the interface output may be null, as in
  // the call above.
  EXPECT_EQ(polygon->Clone(nullptr, nullptr), kInvalidArg);
  Testing::ExpectCodeCountsMatchScan(*vectors);
}

// Shows that the answer depends on the format and on the record size, with otherwise empty
// parameters.
TEST(IVantorVectorsExportToFile, DispatchByFormat) {
  struct Case {
    const char* name;
    uint32_t format;
    uint32_t size;
    int32_t answer;
  };
  const uint32_t full = sizeof(VantorVectorsExportParms);
  const Case cases[] = {
      {"FieldBook", kExportFBK, full, kNotImplemented},
      {"ArcPlus", kExportArcPlus, full, kFailed},  // no file name: nothing can be written
      {"DXFWithoutFileName", kExportDXF, full, kInvalidArg},
      {"DWGWithoutFileName", kExportDWG, full, kInvalidArg},
      {"DXFUnderscoreLast", FourCharCode("DXF_"), full, kInvalidArg},
      {"Zero", 0, full, kInvalidArg},
      {"Short", kExportDXF, full - 1, kInvalidArg},
  };
  auto vectors = MakeVectors();
  AddVector(*vectors, kVectorPoint, {{1, 1}});
  for (const Case& c : cases) {
    // Zeroed parameters carry no file name, so only size and format vary from case to case.
    VantorVectorsExportParms parms{};
    parms.size = c.size;
    parms.format = c.format;
    EXPECT_EQ(vectors->ExportToFile(&parms), c.answer) << c.name;
  }
  EXPECT_EQ(vectors->ExportToFile(nullptr), kInvalidArg);
}

TEST(IVantorVectorsApplyGeometricFx, StopsAtTheFirstRefusal) {
  auto vectors = MakeVectors();
  AddVector(*vectors, kVectorPoint, {{1, 1}});
  VectorRef line = AddVector(*vectors, kVectorLine, {{0, 0}, {4, 0}});
  // An offset is an operation not every vector carries out; the refusal becomes the answer of the
  // whole call, and the line keeps its points.
  const VantorVectorGFx offset = Testing::OffsetByDistance(1, {2, 2});
  EXPECT_EQ(vectors->ApplyGeometricFx(&offset), kNotImplemented);
  Testing::ExpectPointsNear(Testing::ImagePoints(*line), {{0, 0}, {4, 0}}, 0);

  // The collection and the vector object each answer for their own mark, so both are cleared
  // before the move.
  vectors->SetModified(0);
  line->SetModified(0);
  // A shift by (1, 2) takes the line from (0, 0)-(4, 0) to (1, 2)-(5, 2).
  const VantorVectorGFx move = Testing::Fx(kGFxMove, kGFxImage | kGFxWorld, {1, 2, 0, 0});
  ASSERT_EQ(vectors->ApplyGeometricFx(&move), kOk);
  Testing::ExpectPointsNear(Testing::ImagePoints(*line), {{1, 2}, {5, 2}}, 0);
  EXPECT_EQ(line->CheckModified(), kOk);  // the vector that has an interface object is marked itself
  EXPECT_EQ(vectors->CheckModified(), kOk);
  VantorVectorGFx shortRecord = move;
  // One byte short of the full record is enough to be refused.
  shortRecord.size = sizeof move - 1;
  EXPECT_EQ(vectors->ApplyGeometricFx(&shortRecord), kInvalidArg);
  EXPECT_EQ(vectors->ApplyGeometricFx(nullptr), kInvalidArg);
}

// The record of a live vector, its vertices edited in one walk over the record: here the image points
// moved and the world points taken from them through a map that is no similarity (an affine with
// mirrored, unequal axes), z kept; the vector without an interface object marks the collection.
TEST(IVantorVectorsLiveRecord, ItsVerticesAreEditedInPlaceAndMarked) {
  auto vectors = MakeVectors();
  {
    // The inner scope drops the only reference, so the vector has no interface object while its
    // record is edited.
    VectorRef polyline = AddVector(*vectors, kVectorPolyline, {{0, 0}, {4, 1}, {7, -3}});
    ASSERT_EQ(polyline->SetFlag(2, 1), kOk);  // the vertices keep their own z
    // Only this vertex gets a z of 3.5, which is looked for again after the edit.
    VantorVectorVertex v = Testing::Vertex({4, 1}, {0, 0, 3.5});
    ASSERT_EQ(polyline->SetVtx(1, &v), kOk);
  }
  // Swaps the axes and scales them differently: image (2, -1) gives world (499999.75, 5000001).
  // These values are exact in a double, so the checks below can compare for equality.
  const auto map = [](const Fundal::T_POINT2D& p) { return Fundal::T_POINT2D{5e5 + 0.25 * p.y, 5e6 + 0.5 * p.x}; };
  // The image point moves first, because the world point is taken from its new place; z is not
  // touched.
  const auto edit = [&map](Fundal::T_POINT2D& image, Fundal::T_POINT3D& world) {
    image = {image.x + 2, image.y - 1};
    const Fundal::T_POINT2D xy = map(image);
    world.x = xy.x;
    world.y = xy.y;
  };
  vectors->SetModified(0);
  // Hands out the collection's own record. Writing through it goes past the setters, so nothing is
  // marked until MarkEdited is called.
  VS_VANTORVECTOR* record = vectors->LiveRecord(RuntimeIdAt(*vectors, 0));
  ASSERT_NE(record, nullptr);
  ForEachVertex(*record, [&edit](VS_VANTORVECTORVERTEX& v) { edit(v.image, v.world); });
  EXPECT_EQ(vectors->CheckModified(), kNo) << "the walk marks what it changed";
  ASSERT_EQ(vectors->MarkEdited(*record), kOk);
  EXPECT_EQ(vectors->CheckModified(), kOk);
  // The interface is asked for only now; an object made earlier would have changed which mark
  // MarkEdited has to set.
  IVantorVector* found = nullptr;
  ASSERT_EQ(vectors->GetVectorByIndex(0, &found), kOk);
  const VectorRef polyline = VectorRef::Adopt(found);
  const auto vertices = Testing::VerticesOf(*polyline);
  ASSERT_EQ(vertices.size(), 3u);
  // Each image point moved by (2, -1): (4, 1) became (6, 0) and (7, -3) became (9, -4).
  Testing::ExpectPointsNear(Testing::ImagePoints(*polyline), {{2, -1}, {6, 0}, {9, -4}}, 0);
  for (const VantorVectorVertex& v : vertices) {
    EXPECT_EQ(v.world.x, map(v.image).x);
    EXPECT_EQ(v.world.y, map(v.image).y);
  }
  EXPECT_EQ(vertices[1].world.z, 3.5);
  EXPECT_EQ(vectors->LiveRecord(0), nullptr) << "no live vector";
}

TEST(IVantorVectorsEnumVectors, WalksInOrderAndStops) {
  auto vectors = MakeVectors();
  for (int i = 0; i < 4; ++i) AddVector(*vectors, kVectorPoint, {});
  // State of one walk, handed to the callback through its user pointer because the lambda captures
  // nothing.
  struct Walk {
    std::vector<VantorVectorUniqueID_Dymmy> seen;
    size_t stopAfter;
    bool deleteSeen;
    IVantorVectors* vectors;
  };
  const auto visit = [](IVantorVector* vector, void* user) -> int32_t {
    auto& walk = *static_cast<Walk*>(user);
    walk.seen.push_back(UniqueIdOf(*vector));
    // The identifier was stored first, so the vector is not needed again after its deletion.
    if (walk.deleteSeen) walk.vectors->DeleteVectorByUniqueID(walk.seen.back());
    // A nonzero result continues the walk and 0 ends it. With stopAfter 1 the first vector ends
    // it; 99 is more than the four vectors, so the walk reaches the end.
    return walk.seen.size() < walk.stopAfter ? 1 : 0;
  };
  Walk stopAtOnce{{}, 1, false, vectors.get()};
  // A walk ended by its callback answers kNo, a complete one kOk, so callers can tell the two
  // apart.
  EXPECT_EQ(vectors->EnumVectors(visit, &stopAtOnce), kNo);
  EXPECT_EQ(stopAtOnce.seen, (std::vector<VantorVectorUniqueID_Dymmy>{1}));
  Walk all{{}, 99, false, vectors.get()};
  EXPECT_EQ(vectors->EnumVectors(visit, &all), kOk);
  EXPECT_EQ(all.seen, (std::vector<VantorVectorUniqueID_Dymmy>{1, 2, 3, 4}));
  // Deleting the vector just handed over is allowed: the walk goes on with the next.
  Walk deleting{{}, 99, true, vectors.get()};
  EXPECT_EQ(vectors->EnumVectors(visit, &deleting), kOk);
  EXPECT_EQ(deleting.seen, (std::vector<VantorVectorUniqueID_Dymmy>{1, 2, 3, 4}));
  uint32_t count = 9;
  vectors->GetCount(&count);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(vectors->EnumVectors(nullptr, nullptr), kInvalidArg);
}

// Children are found by the parent identifier stored in each vector.
TEST(IVantorVectorsDeleteChildVectors, RemovesChildrenButNotTheParent) {
  auto vectors = MakeVectors();
  VectorRef parent = AddVector(*vectors, kVectorPolyline, {});
  // The parent now matches the search for children of 1 as well, and has to be spared.
  parent->SetParentUniqueID(1);  // its own identifier
  // These become vectors 2, 3 and 4. Numbers 2 and 4 name parent 1 and go; 3 names parent 9 and
  // stays, which leaves two with the parent.
  for (const VantorVectorUniqueID_Dymmy p : {1u, 9u, 1u})
    AddVector(*vectors, kVectorPoint, {})->SetParentUniqueID(p);
  vectors->SetModified(0);
  ASSERT_EQ(vectors->DeleteChildVectors(1), kOk);
  uint32_t count = 0;
  vectors->GetCount(&count);
  EXPECT_EQ(count, 2u);
  // Unlike the other edits tested here, this deletion leaves the collection unmarked.
  EXPECT_EQ(vectors->CheckModified(), kNo);
}

TEST(IVantorVectorsCastTo, AnswersTheInterfaceAndTheImplementation) {
  auto vectors = MakeVectors();
  // Starts from the base interface, as a caller without the concrete type would. Each identifier
  // must give the address of the matching base part, hence the casts in the comparisons.
  Fundal::IStdInterface* object = static_cast<IVantorVectors*>(vectors.get());
  EXPECT_EQ(object->CastTo(&IVantorVectorsImp::ClassID), vectors.get());
  EXPECT_EQ(object->CastTo(&IVantorVectorsImp::InterfaceID), static_cast<IVantorVectors*>(vectors.get()));
  EXPECT_NE(object->CastTo(&Fundal::IStdDataInterfaceImp::ClassID), nullptr);
  // The class of a single vector is not one the collection can be cast to, so the answer is null.
  EXPECT_EQ(object->CastTo(&IVantorVectorImp::ClassID), nullptr);
}

// -- The interface objects' reference rule ----------------------------------------------------------

TEST(IVantorVectorsInterfaces, FirstRequestAddsNoReferenceLaterOnesDo) {
  auto vectors = MakeVectors();
  AddVector(*vectors, kVectorPoint, {});
  IVantorVector* first = nullptr;
  IVantorVector* second = nullptr;
  ASSERT_EQ(vectors->GetVectorByIndex(0, &first), kOk);
  EXPECT_EQ(first->GetRefCount(), 0u);
  ASSERT_EQ(vectors->GetVectorByIndex(0, &second), kOk);
  // A vector has at most one interface object at a time, and a second request returns the same
  // one.
  EXPECT_EQ(second, first);
  EXPECT_EQ(first->GetRefCount(), 1u);
  second->Release();
  first->Release();  // the object is gone; the record forgets it
  EXPECT_EQ(StateOf(*vectors).records.size(), 1u);
  IVantorVector* again = nullptr;
  ASSERT_EQ(vectors->GetVectorByIndex(0, &again), kOk);
  // After the last Release a new object is made for the same record, and its count starts at 0
  // again.
  EXPECT_EQ(again->GetRefCount(), 0u);
  uint32_t n = 9;
  EXPECT_EQ(again->GetVtxCount(&n), kOk);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(again->GetOwner(), static_cast<Fundal::IStdDataInterface*>(vectors.get()));
  again->Release();
}

// An interface object may outlive its vector and even the collection. Calls that need the vector's
// data then answer kFailed.
TEST(IVantorVectorsInterfaces, AVectorDeletedWhileHeldAnswersFailed) {
  for (const int how : {0, 1, 2}) {  // delete, clear, collection destroyed
    SCOPED_TRACE(how);
    auto vectors = MakeVectors();
    // A hatch is held, a kind that owns more than its vertices.
    VectorRef held = AddVector(*vectors, kVectorHatch, {{1, 1}});
    VectorRef other = AddVector(*vectors, kVectorLine, {{1, 1}});
    if (how == 0) {
      ASSERT_EQ(vectors->DeleteVectorByIndex(0), kOk);
    } else if (how == 1) {
      ASSERT_EQ(vectors->Clear(), kOk);
    } else {
      // Destroys the collection while both references still exist; they are released only at the
      // end of the round.
      vectors.reset();
    }
    uint32_t n = 0;
    double z = 0;
    const VantorVectorVertex vertex = Testing::Vertex({0, 0}, {0, 0, 0});
    // The union is tried in both directions. After the single deletion only one side is gone, and
    // that must be enough to fail it.
    for (const int32_t answer :
         {held->GetVtxCount(&n), held->AddVtx(&vertex, nullptr), held->SetZ(1), held->GetZ(&z),
          held->SetCode("x"), held->Clear(), held->UnionWith(other.get(), 0), other->UnionWith(held.get(), 0),
          held->Clone(nullptr, &n)})
      EXPECT_EQ(answer, kFailed);
    EXPECT_EQ(held->GetOwner(), nullptr);
    // Setting the mark still succeeds, as it needs neither the vector nor an owner.
    EXPECT_EQ(held->SetModified(1), kOk);  // reaches no collection any more
  }
}

// -- Failures that leave the collection as it was ---------------------------------------------------

// A collection with one vector of each kind that owns something: text and font, vertices, a hatch
// with a path and a boundary identifier, a spline.
Testing::VectorsPtr VectorsOfEveryKind() {
  auto vectors = MakeVectors();
  VectorRef text = AddVector(*vectors, kVectorText, {{0, 0}, {4, 0}});
  text->SetText("Label");
  Pictal::GfxDrawTargetText2PFontSettings font{};
  font.size = sizeof font;
  text->SetFontSettings(&font);
  VectorRef polygon = AddVector(*vectors, kVectorPolygon, {{0, 0}, {4, 0}, {4, 2}});
  VectorRef hatch = AddVector(*vectors, kVectorHatch, {});
  // Path and boundary identifier are allocations of the hatch itself, which a clone has to repeat.
  Fundal::CastTo<IVantorVectorHatch, IVantorVectorHatchImp>(hatch.get())->AddPathVector(2, 0, nullptr);
  AddVector(*vectors, kVectorSpline, {{0, 0}, {1, 1}, {2, 0}});
  AddVector(*vectors, kVectorPoint, {});
  return vectors;
}

// Fails each allocation of a call in turn and compares the collection before and after. The first
// part does so for the library's allocator, the second for operator new.
TEST(IVantorVectorsOutOfMemory, NewVectorAndClonesUndoEverything) {
  auto vectors = VectorsOfEveryKind();
  const VantorVectorKind kinds[] = {
      {kVectorPoint, 0}, {kVectorSpline, 0}, {kVectorHatch, 0}, {kVectorText, 3}};
  // Fails the first allocation, then the second and so on, until the call needs fewer than that
  // and succeeds. A call with three allocations therefore fails three times and succeeds in the
  // fourth round.
  const auto expectEachFailureUndone = [&](const char* what, auto&& call) {
    SCOPED_TRACE(what);
    for (uint32_t failing = 1;; ++failing) {
      // Taken anew in each round, so every failure is compared with the state just before it.
      const Testing::TCollectionState before = StateOf(*vectors);
      Fundal::FailNthAllocation(failing);
      IVantorVector* made = nullptr;
      const int32_t answer = call(&made);
      // Switched off before the checks, which must not run into the failure themselves.
      Fundal::FailNthAllocation(0);
      if (answer == kOk) {
        // Frees the interface only; the added vector stays, so the collection grows by one with
        // each successful call.
        Fundal::StdClassFree(made);
        return;
      }
      EXPECT_EQ(answer, kOutOfMemory) << failing;
      EXPECT_EQ(made, nullptr);
      EXPECT_TRUE(StateOf(*vectors) == before) << failing;
    }
  };
  for (const VantorVectorKind& kind : kinds)
    expectEachFailureUndone(
        "NewVector", [&](IVantorVector** made) { return vectors->NewVector(&kind, made, nullptr, nullptr); });
  // Indices 0 to 4 remain the original five, because everything added so far went to the end.
  for (uint32_t index = 0; index < 5; ++index)
    expectEachFailureUndone(
        "Clone", [&](IVantorVector** made) { return vectors->MakeVectorCloneByIndex(index, made, nullptr); });
  Testing::ExpectCodeCountsMatchScan(*vectors);

  // The same through operator new, which the code counts and the live-node index use.
  for (const VantorVectorKind& kind : kinds) {
    // The first function makes the call and the second judges its answer; failing is 0 for the run
    // in which no allocation was refused.
    Fundal::Testing::ForEveryNewFailure(
        [&] {
          IVantorVector* made = nullptr;
          const int32_t answer = vectors->NewVector(&kind, &made, nullptr, nullptr);
          Fundal::StdClassFree(made);
          return answer;
        },
        [&](int32_t answer, uint32_t failing) {
          EXPECT_EQ(answer, failing == 0 ? kOk : kOutOfMemory) << failing;
        });
  }
  for (uint32_t index = 0; index < 5; ++index) {
    Fundal::Testing::ForEveryNewFailure(
        [&] {
          IVantorVector* made = nullptr;
          const int32_t answer = vectors->MakeVectorCloneByIndex(index, &made, nullptr);
          Fundal::StdClassFree(made);
          return answer;
        },
        [&](int32_t answer, uint32_t failing) {
          EXPECT_EQ(answer, failing == 0 ? kOk : kOutOfMemory) << failing;
        });
  }
  // The code counts are kept apart from the list, so a failure between the two updates would show
  // here as a difference.
  Testing::ExpectCodeCountsMatchScan(*vectors);
}

// A new code that cannot be stored must leave both the old one and its count in place.
TEST(IVantorVectorsOutOfMemory, SetCodeKeepsTheOldCode) {
  auto vectors = MakeVectors();
  VectorRef v = AddVector(*vectors, kVectorPoint, {});
  const std::string code(40, 'k');  // too long for the string's own buffer
  Fundal::Testing::ForEveryNewFailure([&] { return v->SetCode(code.c_str()); },
                                      [&](int32_t answer, uint32_t failing) {
                                        EXPECT_EQ(answer, failing == 0 ? kOk : kOutOfMemory);
                                        EXPECT_EQ(CodeOf(*v), failing == 0 ? code : "V1");
                                        // Puts the old code back after the successful run, so the
                                        // vector ends as it began whatever the order of the runs.
                                        if (failing == 0) v->SetCode("V1");
                                      });
  Testing::ExpectCodeCountsMatchScan(*vectors);
}

}  // namespace
}  // namespace VantorLib
