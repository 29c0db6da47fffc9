#include "Com/MemoryStream.h"
#include "Fundal/ResultCodes.h"
#include "Trigal/TrxPlane.h"
#include "Trimesa/ITINHolderImp.h"
#include "Trimesa/testing/TinFixtures.h"
#include "Trimesa/testing/TinValidator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace Trimesa::testing {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;

TTINHolderLists ListsOf(TinLists& tin) {
  return TTINHolderLists{sizeof(TTINHolderLists), tin.points.get(), tin.edges.get(), tin.trgs.get()};
}

TTINHolderLists EmptyLists() { return TTINHolderLists{sizeof(TTINHolderLists), nullptr, nullptr, nullptr}; }

uint32_t Count(ITINTrgList* trgs) {
  uint32_t n = 0;
  trgs->GetCount(&n);
  return n;
}

// -- Reference counts -------------------------------------------------------------------------

struct RefCase {
  const char* name;
  uint32_t afterSetLists;  // the lists' counts once the holder holds them
  uint32_t afterGetLists;  // ... and a caller borrowed them
  uint32_t afterGiveBack;  // ... and gave them back
};

TEST(ITINHolderLists, EachHolderOfAReferenceCountsOnce) {
  TinLists tin = MakeTinLists();  // the edge list holds the points, the triangle list holds both
  Owned<ITINHolderImp> holder(new ITINHolderImp());
  const uint32_t base[3] = {tin.points->GetRefCount(), tin.edges->GetRefCount(), tin.trgs->GetRefCount()};
  TTINHolderLists mine = ListsOf(tin);
  ASSERT_EQ(holder->SetLists(&mine), kOk);
  const auto expectCounts = [&](uint32_t added) {
    EXPECT_EQ(tin.points->GetRefCount(), base[0] + added);
    EXPECT_EQ(tin.edges->GetRefCount(), base[1] + added);
    EXPECT_EQ(tin.trgs->GetRefCount(), base[2] + added);
  };
  expectCounts(1);
  TTINHolderLists borrowed = EmptyLists();
  ASSERT_EQ(holder->GetLists(&borrowed), kOk);
  EXPECT_EQ(Val(borrowed.points), static_cast<ITINPoints*>(tin.points.get()));
  expectCounts(2);
  ASSERT_EQ(holder->WeDoneWithLists(&borrowed), kOk);
  expectCounts(1);
  EXPECT_NE(Val(borrowed.trgs), nullptr);  // the lists live on: the fields stay
  ASSERT_EQ(holder->SetLists(nullptr), kOk);
  expectCounts(0);
  TTINHolderLists after = EmptyLists();
  holder->GetLists(&after);
  EXPECT_EQ(Val(after.points), nullptr);  // given up lists are forgotten
}

TEST(ITINHolderLists, GivingBackTheLastReferenceFreesTheListAndNullsItsField) {
  Owned<ITINHolderImp> holder(new ITINHolderImp());
  TTINHolderLists lists = EmptyLists();
  lists.points = new ITINPointsImp();  // count 0: this record is its only holder
  ASSERT_EQ(holder->WeDoneWithLists(&lists), kOk);
  EXPECT_EQ(Val(lists.points), nullptr);
  TTINHolderLists shortRecord = EmptyLists();
  shortRecord.size = sizeof shortRecord - 1;
  EXPECT_EQ(holder->WeDoneWithLists(&shortRecord), kInvalidArg);
  EXPECT_EQ(holder->GetLists(&shortRecord), kInvalidArg);
  EXPECT_EQ(holder->SetLists(&shortRecord), kInvalidArg);
}

TEST(ITINHolderLists, ANewHolderHandsOutThreeNullLists) {
  Owned<ITINHolderImp> holder(new ITINHolderImp());
  TTINHolderLists lists{sizeof(TTINHolderLists), reinterpret_cast<ITINPoints*>(8), nullptr, nullptr};
  ASSERT_EQ(holder->GetLists(&lists), kOk);
  EXPECT_EQ(Val(lists.points), nullptr);
  EXPECT_EQ(Val(lists.edges), nullptr);
  EXPECT_EQ(Val(lists.trgs), nullptr);
  EXPECT_EQ(holder->CheckValid(), kNo);
}

// -- Checks and queries -------------------------------------------------------------------------

TEST(ITINHolderCheckValid, NeedsThreeNonEmptyLists) {
  TinLists tin = MakeTinLists();
  Owned<ITINHolderImp> holder(new ITINHolderImp());
  TTINHolderLists lists = ListsOf(tin);
  holder->SetLists(&lists);
  EXPECT_EQ(holder->CheckValid(), kNo);
  AddTriangle(tin, {0, 0}, {1, 0}, {0, 1});
  EXPECT_EQ(holder->CheckValid(), kOk);
  tin.trgs->Clear();
  EXPECT_EQ(holder->CheckValid(), kNo);
}

TEST(ITINHolderQueries, BoundsAreRecomputedAndFlatnessForwarded) {
  TinLists tin = MakeTinLists();
  Owned<ITINHolderImp> holder(new ITINHolderImp());
  Fundal::T_POINT3D lo{9, 9, 9}, hi{};
  EXPECT_EQ(holder->GetBounds(&lo, &hi), kOutOfMemory);
  EXPECT_EQ(lo.x, 0);
  EXPECT_EQ(holder->GetBounds(nullptr, nullptr), kInvalidArg);
  Trigal::T_PLANE flat(2.0);
  EXPECT_EQ(holder->AllPtsOnPlane(&flat, 0.1), kNo);
  const std::vector<void*> p = AddPoints(tin.points.get(), {{0, 0, 2}, {5, 1, 2}, {9, 9, 9}});
  TTINHolderLists lists = ListsOf(tin);
  holder->SetLists(&lists);
  tin.points->DelPoint(p[2]);  // the cached box still reaches (9, 9, 9)
  ASSERT_EQ(holder->GetBounds(&lo, &hi), kOk);
  EXPECT_EQ(hi.x, 5);
  EXPECT_EQ(hi.z, 2);
  EXPECT_EQ(holder->AllPtsOnPlane(&flat, 0.1), kOk);
}

// -- Streams ----------------------------------------------------------------------------------

TEST(ITINHolderStreams, SaveWritesTheHeldTinAndLoadReplacesItOnSuccessOnly) {
  TinLists tin = MakeTinLists();
  AddEnclosingTriangle(tin, 0, 0, 1);
  InsertAndOptimize(tin.trgs.get(), AddPoints(tin.points.get(), RandomPoints(50, 4)), 1);
  Owned<ITINHolderImp> source(new ITINHolderImp());
  TTINHolderLists lists = ListsOf(tin);
  source->SetLists(&lists);
  Com::MemoryStream* stream = new Com::MemoryStream();
  ASSERT_EQ(source->SaveTINToStream(stream, 0), kOk);

  Owned<ITINHolderImp> target(new ITINHolderImp());
  stream->Seek(0, Com::STREAM_SEEK_SET, nullptr);
  ASSERT_EQ(target->LoadTINFromStream(stream, 0), kOk);
  EXPECT_EQ(target->CheckValid(), kOk);
  TTINHolderLists loaded = EmptyLists();
  target->GetLists(&loaded);
  EXPECT_EQ(Count(loaded.trgs), Count(tin.trgs.get()));
  EXPECT_TRUE(ValidateTin(loaded.trgs));
  ITINTrgList* before = loaded.trgs;
  target->WeDoneWithLists(&loaded);

  const uint8_t garbage[200] = {};
  stream->Assign(garbage, sizeof garbage);
  EXPECT_EQ(target->LoadTINFromStream(stream, 0), kFailed);
  target->GetLists(&loaded);
  EXPECT_EQ(Val(loaded.trgs), before);  // the held TIN stays
  target->WeDoneWithLists(&loaded);
  stream->Release();

  Owned<ITINHolderImp> empty(new ITINHolderImp());
  Com::MemoryStream* out = new Com::MemoryStream();
  EXPECT_EQ(empty->SaveTINToStream(out, 0), kFailed);
  out->Release();
}

using Bytes = std::vector<uint8_t>;

Bytes ReadData(const std::string& name) {
  Bytes bytes;
  if (FILE* file = std::fopen((std::string(ORTIVEX_TEST_DATA) + "/" + name).c_str(), "rb")) {
    for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(file);
  }
  return bytes;
}

template <class T>
T At(const Bytes& bytes, size_t at) {
  T value{};
  std::memcpy(&value, bytes.data() + at, sizeof value);  // the tests run on little-endian machines
  return value;
}

// The triangles of a stream by their corners (x, y, z each, the corners in order), read from its
// bytes as the format lays them out: the writer's and the reader's own walks play no part.
using TCorners = std::array<std::array<double, 3>, 3>;
std::multiset<TCorners> TrianglesByCorners(const Bytes& bytes) {
  std::multiset<TCorners> trgs;
  const uint32_t pointAt = At<uint32_t>(bytes, 68), trgCount = At<uint32_t>(bytes, 88), trgAt = At<uint32_t>(bytes, 92);
  for (uint32_t t = 0; t < trgCount; ++t) {
    TCorners corners{};
    for (int k = 0; k < 3; ++k) {
      const uint32_t point = At<uint32_t>(bytes, trgAt + 24 * t + 4 * k);
      for (int c = 0; c < 3; ++c) corners[k][c] = At<double>(bytes, pointAt + 24 * point + 8 * c);
    }
    std::sort(corners.begin(), corners.end());
    trgs.insert(corners);
  }
  return trgs;
}

Bytes SavedBy(ITINHolderImp& holder) {
  Com::MemoryStream* stream = new Com::MemoryStream();
  EXPECT_EQ(holder.SaveTINToStream(stream, 0), kOk);
  Bytes bytes(stream->Data(), stream->Data() + stream->Size());
  stream->Release();
  return bytes;
}

int32_t LoadInto(ITINHolderImp& holder, const Bytes& bytes) {
  Com::MemoryStream* stream = new Com::MemoryStream();
  stream->Assign(bytes.data(), bytes.size());
  const int32_t answer = holder.LoadTINFromStream(stream, 0);
  stream->Release();
  return answer;
}

// What the holder's load takes, its save writes readable, at every limit the stream reaches: read,
// written, read and written twice more, every reading is taken with the triangles the stream holds,
// and the writings repeat each other. Corners a few denormals apart (tests/data/README.md): the
// load took the stream and refused the one the save wrote (answer 2).
TEST(ITINHolderStreams, WhatTheLoadTakesTheSaveWritesReadable) {
  const Bytes original = ReadData("corners-denormals-apart.tin");
  ASSERT_EQ(original.size(), 712u);
  Owned<ITINHolderImp> first(new ITINHolderImp()), second(new ITINHolderImp()), third(new ITINHolderImp());
  ASSERT_EQ(LoadInto(*first, original), kOk);
  const Bytes written = SavedBy(*first);
  EXPECT_EQ(written.size(), original.size());
  EXPECT_EQ(TrianglesByCorners(written), TrianglesByCorners(original));
  ASSERT_EQ(LoadInto(*second, written), kOk);
  const Bytes again = SavedBy(*second);
  ASSERT_EQ(LoadInto(*third, again), kOk);
  // A reading moves the edges with two triangles to the head: the third writing repeats the first.
  EXPECT_EQ(SavedBy(*third), written);
  EXPECT_EQ(TrianglesByCorners(again), TrianglesByCorners(original));
  EXPECT_EQ(second->CheckValid(), kOk);
}

// -- Merge ------------------------------------------------------------------------------------

TEST(ITINHolderSimpleTINMerge, TwoTinsSharingAnEdgeBecomeOneValidTin) {
  // Left triangle (0,0) (1,0) (0,1); right triangle (1,0) (1,1) (0,1): they share (1,0)-(0,1).
  TinLists left = MakeTinLists(), right = MakeTinLists();
  AddTriangle(left, {0, 0}, {1, 0}, {0, 1});
  AddTriangle(right, {1, 0}, {1, 1}, {0, 1});
  Owned<ITINHolderImp> mine(new ITINHolderImp()), theirs(new ITINHolderImp());
  TTINHolderLists l = ListsOf(left), r = ListsOf(right);
  mine->SetLists(&l);
  theirs->SetLists(&r);
  const uint32_t theirCounts[3] = {right.points->GetRefCount(), right.edges->GetRefCount(),
                                   right.trgs->GetRefCount()};
  ASSERT_EQ(mine->SimpleTINMerge(theirs.get()), kOk);
  EXPECT_EQ(Count(left.trgs.get()), 2u);
  EXPECT_EQ(HandlesOf(left.points.get()).size(), 4u);  // two points shared
  EXPECT_EQ(HandlesOf(left.edges.get()).size(), 5u);   // the shared edge found, not doubled
  EXPECT_TRUE(ValidateTin(left.trgs.get()));
  EXPECT_EQ(right.points->GetRefCount(), theirCounts[0]);  // their lists were given back
  EXPECT_EQ(right.edges->GetRefCount(), theirCounts[1]);
  EXPECT_EQ(right.trgs->GetRefCount(), theirCounts[2]);
}

TEST(ITINHolderSimpleTINMerge, MergingWithItselfDoublesTheTrianglesAndEnds) {
  TinLists tin = MakeTinLists();
  AddEnclosingTriangle(tin, 0, 0, 1);
  InsertAndOptimize(tin.trgs.get(), AddPoints(tin.points.get(), RandomPoints(30, 8)), 1);
  const uint32_t trgs = Count(tin.trgs.get());
  const size_t points = HandlesOf(tin.points.get()).size();
  Owned<ITINHolderImp> holder(new ITINHolderImp());
  TTINHolderLists lists = ListsOf(tin);
  holder->SetLists(&lists);
  ASSERT_EQ(holder->SimpleTINMerge(holder.get()), kOk);
  EXPECT_EQ(Count(tin.trgs.get()), 2 * trgs);
  EXPECT_EQ(HandlesOf(tin.points.get()).size(), points);
}

TEST(ITINHolderSimpleTINMerge, NeedsBothHoldersLists) {
  Owned<ITINHolderImp> mine(new ITINHolderImp()), theirs(new ITINHolderImp());
  EXPECT_EQ(mine->SimpleTINMerge(nullptr), kInvalidArg);
  EXPECT_EQ(mine->SimpleTINMerge(theirs.get()), kInvalidArg);  // no point list over there
  TinLists tin = MakeTinLists();
  TTINHolderLists lists = ListsOf(tin);
  theirs->SetLists(&lists);
  EXPECT_EQ(mine->SimpleTINMerge(theirs.get()), kFailed);  // none here
}

} // namespace
} // namespace Trimesa::testing
