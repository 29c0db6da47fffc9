#include "Trimesa/TTINPendingPoints.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace Trimesa {
namespace {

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
  EXPECT_EQ(pending.Take(3), Handle(3));
  EXPECT_EQ(pending.Take(0), Handle(0));
  EXPECT_EQ(pending.Take(1), Handle(2));
  EXPECT_EQ(pending.Take(0), Handle(1));
}

} // namespace
} // namespace Trimesa
