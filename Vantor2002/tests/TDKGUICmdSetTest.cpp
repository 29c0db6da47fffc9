/*
 * Checks a set of command ids that accepts 1 to 65000, first one id at a time and then with
 * operations between two sets. After an operation the whole content is read back through Check,
 * not just the id in question, so a change to a neighbouring id shows as well. The tables hold the
 * content before, the answer and the content after.
 */
#include "shell/TDKGUICmdSet.h"

#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Vantor {
namespace {

void AddAll(TDKGUICmdSet& set, std::initializer_list<uint32_t> ids) {
  for (uint32_t id : ids) set.Add(id);
}

// The scan goes beyond the valid range at both ends, so an id that should have been refused would
// turn up here. The result is in ascending order, and expected lists have to be written that way.
std::vector<uint32_t> Members(const TDKGUICmdSet& set) {
  std::vector<uint32_t> ids;
  for (uint32_t id = 0; id <= 65536; ++id)
    if (set.Check(id)) ids.push_back(id);
  return ids;
}

// Add and Remove answer whether the id WAS present; ids outside 1..65000 are refused.
TEST(TDKGUICmdSetAddRemove, AnswerWhetherTheIdWasPresentAndRefuseIdsOutside1To65000) {
  struct Case {
    const char* name;
    bool add;
    // The refused ids are tried on a set that is not empty. 65536 + 5 would become 5 if it were
    // cut to 16 bits, and since 5 is present, Add would then wrongly answer true.
    std::vector<uint32_t> before;
    uint32_t id;
    bool answer;
    std::vector<uint32_t> after;
  };
  const Case cases[] = {
      {"AddNew", true, {}, 7, false, {7}},
      {"AddPresent", true, {7}, 7, true, {7}},
      {"AddLowest", true, {}, 1, false, {1}},
      {"AddHighest", true, {}, 65000, false, {65000}},
      {"AddZero", true, {5}, 0, false, {5}},
      {"AddPastTheHighest", true, {5}, 65001, false, {5}},
      {"AddPastSixteenBits", true, {5}, 65536 + 5, false, {5}},
      {"RemovePresent", false, {3, 9}, 9, true, {3}},
      {"RemoveAbsent", false, {3}, 9, false, {3}},
      {"RemoveZero", false, {3}, 0, false, {3}},
      {"RemovePastTheHighest", false, {3}, 65001, false, {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDKGUICmdSet set;
    for (uint32_t id : c.before) set.Add(id);
    EXPECT_EQ(c.add ? set.Add(c.id) : set.Remove(c.id), c.answer);
    EXPECT_EQ(Members(set), c.after);
  }
}

TEST(TDKGUICmdSetCheck, NeighbouringIdsHaveTheirOwnBits) {
  TDKGUICmdSet set;
  // With eight ids to a byte, 8 and 15 are the two ends of one byte and 16 starts the next. 65000
  // is the highest id, so the end of the storage is covered too.
  AddAll(set, {8, 15, 16, 64999, 65000});
  EXPECT_EQ(Members(set), (std::vector<uint32_t>{8, 15, 16, 64999, 65000}));
  set.Clear();
  EXPECT_TRUE(Members(set).empty());
  EXPECT_FALSE(set.HasAny());
}

// Set operations between `mine` and `other`: the answer and the members of `mine` afterwards.
TEST(TDKGUICmdSetOperations, UnionSubtractContainsAndHasAny) {
  enum class Op { kUnion, kSubtract, kContains, kHasAny };
  struct Case {
    const char* name;
    Op op;
    std::vector<uint32_t> mine, other;
    // For Union and Subtract the answer tells whether the two sets differed beforehand, not
    // whether `mine` changed. {1, 2} united with {2} stays the same and still answers true, and so
    // does {4} minus {7}. Only equal sets, two empty ones included, answer false.
    bool answer;
    std::vector<uint32_t> after;
  };
  const Case cases[] = {
      {"UnionOfEqualSetsChangesNothing", Op::kUnion, {1, 2}, {1, 2}, false, {1, 2}},
      {"UnionOfEmptySets", Op::kUnion, {}, {}, false, {}},
      {"UnionAdds", Op::kUnion, {1}, {2, 65000}, true, {1, 2, 65000}},
      {"UnionOfASubset", Op::kUnion, {1, 2}, {2}, true, {1, 2}},
      {"SubtractOfEqualSetsEmpties", Op::kSubtract, {4, 5}, {4, 5}, false, {}},
      {"SubtractOfEmptySets", Op::kSubtract, {}, {}, false, {}},
      {"SubtractRemoves", Op::kSubtract, {4, 5, 6}, {5, 7}, true, {4, 6}},
      {"SubtractOfNothingShared", Op::kSubtract, {4}, {7}, true, {4}},
      {"ContainsAnEqualSet", Op::kContains, {1, 9}, {1, 9}, true, {1, 9}},
      {"ContainsASubset", Op::kContains, {1, 9}, {9}, true, {1, 9}},
      {"ContainsTheEmptySet", Op::kContains, {1}, {}, true, {1}},
      {"DoesNotContainAnOtherId", Op::kContains, {1, 9}, {9, 10}, false, {1, 9}},
      {"HasAnyOfOne", Op::kHasAny, {65000}, {}, true, {65000}},
      {"HasAnyOfNone", Op::kHasAny, {}, {}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDKGUICmdSet mine, other;
    for (uint32_t id : c.mine) mine.Add(id);
    for (uint32_t id : c.other) other.Add(id);
    bool answer = false;
    switch (c.op) {
    case Op::kUnion: answer = mine.Union(other); break;
    case Op::kSubtract: answer = mine.Subtract(other); break;
    case Op::kContains: answer = mine.Contains(other); break;
    // `other` plays no part here; its column stays empty in these rows.
    case Op::kHasAny: answer = mine.HasAny(); break;
    }
    EXPECT_EQ(answer, c.answer);
    // This also holds Contains and HasAny to leaving the set as it was.
    EXPECT_EQ(Members(mine), c.after);
  }
}

} // namespace
} // namespace Vantor
