/*
 * Checks a container of pending handles against a plain vector that loses an element at each take.
 * The randomized tests peek, take, then erase from the vector at the same position, so the two
 * must agree at each step until both are empty. Each of them seeds its generator from the size or
 * count under test, so a failing case repeats exactly.
 */
#include "Trimesa/TTINPendingPoints.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace Trimesa {
namespace {

// Made-up identities that the tests compare but do not dereference; the + 1 keeps index 0 from
// becoming a null pointer.
void* Handle(uintptr_t i) { return reinterpret_cast<void*>(i + 1); }

TEST(TTINPendingPointsTake, GivesAndPeeksThePointAtAPositionAmongThoseLeftLikeAShrinkingList) {
  for (const uint32_t n : {1u, 2u, 7u, 64u, 1000u}) {
    SCOPED_TRACE(n);
    std::vector<void*> handles, naive;
    for (uint32_t i = 0; i < n; ++i) handles.push_back(Handle(i));
    naive = handles;
    TTINPendingPoints pending;
    pending.Assign(handles);
    std::mt19937 random(n);
    while (!naive.empty()) {
      ASSERT_EQ(pending.Count(), naive.size());
      const auto position = static_cast<uint32_t>(random() % naive.size());
      const auto peeked = static_cast<uint32_t>(random() % naive.size());
      // Peeking comes before the take and must remove nothing, or the take below would no longer
      // match the vector.
      ASSERT_EQ(pending.Peek(peeked), naive[peeked]);
      ASSERT_EQ(pending.Take(position), naive[position]);
      naive.erase(naive.begin() + position);
    }
    EXPECT_EQ(pending.Count(), 0u);
  }
}

TEST(TTINPendingPointsTake, FirstAndLastPositionsWalkTheListFromBothEnds) {
  TTINPendingPoints pending;
  pending.Assign({Handle(0), Handle(1), Handle(2), Handle(3)});
  // Positions count among the handles left: after 3 and 0 are gone, 1 and 2 remain, so position 1
  // is handle 2.
  EXPECT_EQ(pending.Take(3), Handle(3));
  EXPECT_EQ(pending.Take(0), Handle(0));
  EXPECT_EQ(pending.Take(1), Handle(2));
  EXPECT_EQ(pending.Take(0), Handle(1));
}

// A build takes from the front only; a take from elsewhere after a run of front takes must still see
// those gone, and a second Assign starts over.
TEST(TTINPendingPointsTake, FrontTakesThenTakesFromAnywhereAnswerLikeAShrinkingList) {
  for (const uint32_t fronts : {0u, 1u, 5u, 63u, 64u, 199u, 200u}) {
    SCOPED_TRACE(fronts);
    std::vector<void*> handles;
    for (uint32_t i = 0; i < 200; ++i) handles.push_back(Handle(i));
    TTINPendingPoints pending;
    // A shorter list with a take from its middle leaves state behind that the second Assign must
    // replace.
    pending.Assign(std::vector<void*>(handles.begin(), handles.begin() + 50));
    pending.Take(3);
    pending.Assign(handles);
    std::vector<void*> naive = handles;
    std::mt19937 random(fronts);
    for (uint32_t k = 0; !naive.empty(); ++k) {
      ASSERT_EQ(pending.Count(), naive.size());
      const auto position = k < fronts ? 0u : static_cast<uint32_t>(random() % naive.size());
      // Looks up to eight places ahead, clamped to the last handle: with three left it peeks
      // position 2.
      const auto peeked = std::min<uint32_t>(8, static_cast<uint32_t>(naive.size() - 1));
      ASSERT_EQ(pending.Peek(peeked), naive[peeked]);
      ASSERT_EQ(pending.Take(position), naive[position]);
      naive.erase(naive.begin() + position);
    }
  }
}

} // namespace
} // namespace Trimesa
