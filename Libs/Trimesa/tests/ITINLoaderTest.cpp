// The TIN stream reader when memory runs out: each single allocation of a read that fails, through
// operator new or the guarded helpers, answers kOutOfMemory and leaves the triangle list empty, with
// nothing thrown or leaked.
#include "Com/MemoryStream.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/testing/NewFailure.h"
#include "Trimesa/ITINLoaderImp.h"
#include "Trimesa/ITINSaverImp.h"
#include "Trimesa/TINRandom.h"
#include "Trimesa/testing/TinFixtures.h"

#include <gtest/gtest.h>
#include <vector>

namespace Trimesa::testing {
namespace {

using Fundal::kOk;

// A small Delaunay TIN at survey coordinates, saved into a memory stream.
Com::MemoryStream* SavedTin() {
  SeedTINRandom(3);
  TinLists tin = MakeTinLists();
  AddEnclosingTriangle(tin, 5e5, 5e6, 10);
  InsertAndOptimize(tin.trgs.get(), AddPoints(tin.points.get(), RandomPoints(40, 5, 5e5, 5e6, 10)), 8);
  auto* stream = new Com::MemoryStream();
  Owned<ITINSaverImp> saver(new ITINSaverImp());
  EXPECT_EQ(saver->Execute(tin.trgs.get(), stream), kOk);
  return stream;
}

TEST(ITINLoaderExecute, EachFailingAllocationAnswersOutOfMemoryAndLeavesNoTriangle) {
  Com::MemoryStream* stream = SavedTin();
  Owned<ITINLoaderImp> loader(new ITINLoaderImp());
  TinLists back;
  // Each run reads into new lists, so that each needs all of its memory.
  const auto load = [&] {
    stream->Seek(0, Com::STREAM_SEEK_SET, nullptr);
    const int32_t answer = loader->Execute(back.trgs.get(), stream);
    return answer == kOk || TriangleCount(back.trgs.get()) == 0 ? answer : Fundal::kFailed;
  };
  back = MakeTinLists();
  ASSERT_EQ(load(), kOk);
  ASSERT_GT(TriangleCount(back.trgs.get()), 40u);
  Fundal::Testing::ExpectFailureAnswersWhenAnyAllocationFailsAfter([&] { back = MakeTinLists(); }, load);
  stream->Release();
}

}  // namespace
}  // namespace Trimesa::testing
