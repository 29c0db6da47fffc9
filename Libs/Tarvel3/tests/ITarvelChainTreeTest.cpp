// The chain tree: red-black insertion, search and deletion by point, building from a database,
// joining chains across gaps (against a brute force on random drawings), closing nearly closed chains.
#include "Tarvel3/ITarvelChainTreeImp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <numeric>
#include <set>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "Fundal/ResultCodes.h"
#include "Fundal/testing/NewFailure.h"
#include "Tarvel3/ITarvelChainDBImp.h"
#include "Tarvel3/Tarvel3Steps.h"
#include "Tarvel3Fixtures.h"

namespace Tarvel3 {
namespace {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_IPOINT2D;
using Testing::MakeChain;
using Testing::StepsOf;
using Key = TTarvelChainTreeKey;
using Node = TTarvelChainTreeNodeRec;

using Testing::kDone;
using Testing::kNotDone;

// Orders by x and then by y, the order the tree's in-order walk has to follow. Equal points
// compare as neither before the other, so duplicates may stand side by side.
bool Before(const Key& a, const Key& b) { return std::tie(a.x, a.y) < std::tie(b.x, b.y); }

// Checks the red-black rules below `node` and answers its black height; the keys in order go to `keys`.
int CheckRedBlack(const Node* node, const Node* sentinel, std::vector<Key>& keys, bool parentRed) {
  // The sentinel stands in for every missing child and counts as one black node. A black leaf thus
  // has height 1 + 1 = 2 and a red leaf 1.
  if (node == sentinel) return 1;
  EXPECT_FALSE(parentRed && node->red != 0) << "red under red at " << node->key.x << ", " << node->key.y;
  const int left = CheckRedBlack(node->left, sentinel, keys, node->red != 0);
  // Adding the key between the two recursive calls makes the list come out in tree order.
  keys.push_back(node->key);
  const int right = CheckRedBlack(node->right, sentinel, keys, node->red != 0);
  EXPECT_EQ(left, right) << "black heights differ at " << node->key.x << ", " << node->key.y;
  return left + (node->red != 0 ? 0 : 1);
}

// The keys in order; checks the order and, when `balanced`, the red-black rules.
std::vector<Key> InOrder(const ITarvelChainTreeImp& tree, bool balanced) {
  // With `balanced` false only the order is checked. The deletion tests use that form: they ask
  // for a sorted walk with the right keys, not for the colour rules.
  std::vector<Key> keys;
  if (balanced) {
    EXPECT_EQ(tree.Root()->red, 0u) << "red root";
    CheckRedBlack(tree.Root(), tree.Sentinel(), keys, false);
  } else {
    // An explicit stack replaces recursion here, since without the balance rules nothing limits
    // the depth. The walk goes left while pushing, and at a sentinel it pops a node, records it
    // and turns right; it ends when both the position and the stack are exhausted.
    std::vector<const Node*> stack;
    for (const Node* x = tree.Root(); x != tree.Sentinel() || !stack.empty();) {
      if (x != tree.Sentinel()) {
        stack.push_back(x);
        x = x->left;
      } else {
        x = stack.back();
        stack.pop_back();
        keys.push_back(x->key);
        x = x->right;
      }
    }
  }
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end(), Before)) << "in-order walk not sorted";
  return keys;
}

// The record repeats the key's coordinates, so a deleted record can be matched with its key; chain
// and partner stay null because these tests need no chains.
TTarvelChainTreeData DataAt(const Key& key) { return {key.x, key.y, nullptr, nullptr, 0}; }

// The keys are centred on zero: range 4 gives -2 to 1, only 16 different points for 3000
// insertions, so long runs of equal keys go through the rebalancing. Range 4000 gives mostly
// distinct keys.
TEST(ITarvelChainTreeInsert, KeepsTheRedBlackRulesWithDuplicatesAndNegativeKeys) {
  std::mt19937 random(3);
  for (const int range : {4, 40, 4000}) { // small ranges give many equal keys
    ITarvelChainTreeImp tree;
    std::vector<Key> inserted;
    for (int i = 0; i < 3000; ++i) {
      // Braces evaluate from left to right, so x is always drawn before y and the fixed seed gives
      // the same keys on each platform. The cast comes before the subtraction, because the
      // unsigned remainder could not go below zero.
      const Key key{static_cast<int32_t>(random() % range) - range / 2, static_cast<int32_t>(random() % range) - range / 2};
      ASSERT_EQ(tree.Insert(key, DataAt(key), nullptr), kDone);
      inserted.push_back(key);
      // Walking the whole tree after each insertion would be slow, so it is done for the first 50,
      // where the root and its near levels change most, then every 500th time and once more after
      // the loop.
      if (i % 500 == 0 || i < 50) {
        SCOPED_TRACE("range " + std::to_string(range) + " after " + std::to_string(i + 1));
        ASSERT_EQ(InOrder(tree, /*balanced=*/true).size(), inserted.size());
      }
    }
    std::sort(inserted.begin(), inserted.end(), Before);
    const std::vector<Key> keys = InOrder(tree, /*balanced=*/true);
    ASSERT_EQ(keys.size(), inserted.size());
    for (size_t i = 0; i < keys.size(); ++i) {
      ASSERT_TRUE(keys[i].x == inserted[i].x && keys[i].y == inserted[i].y) << i;
    }
    for (const Key& key : {inserted.front(), inserted[inserted.size() / 2], inserted.back()}) {
      EXPECT_NE(tree.Search(key, nullptr), nullptr) << key.x << ", " << key.y;
    }
  }
}

TEST(ITarvelChainTreeDelete, RandomInsertsAndDeletesKeepTheWalkSortedAndTheKeysRight) {
  std::mt19937 random(11);
  ITarvelChainTreeImp tree;
  // The multiset mirrors the tree, duplicates included. About two of three rounds insert, so the
  // tree grows over the run while deletions meet both present and absent points.
  std::multiset<std::pair<int32_t, int32_t>> model;
  for (int i = 0; i < 6000; ++i) {
    const Key key{static_cast<int32_t>(random() % 60) - 30, static_cast<int32_t>(random() % 60) - 30};
    if (random() % 3 != 0) {
      ASSERT_EQ(tree.Insert(key, DataAt(key), nullptr), kDone);
      model.insert({key.x, key.y});
    } else {
      TTarvelChainTreeData out{};
      const bool present = model.count({key.x, key.y}) != 0;
      ASSERT_EQ(tree.Delete(key, &out), present ? kDone : kNotDone) << key.x << ", " << key.y;
      if (present) {
        EXPECT_TRUE(out.x == key.x && out.y == key.y);
        // Erasing by iterator removes a single copy, as Delete does; erasing by value would drop
        // all equal points and the sizes would part.
        model.erase(model.find({key.x, key.y}));
      }
    }
    if (i % 250 == 0) {
      const std::vector<Key> keys = InOrder(tree, /*balanced=*/false);
      ASSERT_EQ(keys.size(), model.size()) << "after " << i;
    }
  }
  const std::vector<Key> keys = InOrder(tree, /*balanced=*/false);
  ASSERT_EQ(keys.size(), model.size());
  auto expected = model.begin();
  for (const Key& key : keys) {
    ASSERT_TRUE(key.x == expected->first && key.y == expected->second);
    ++expected;
  }
}

// Equal keys are separate nodes, and Search may answer any one of them. The data pointer it
// returns points into the node itself, so it is valid only as long as that node is.
TEST(ITarvelChainTreeSearch, FindsEqualKeysAndCountsThem) {
  ITarvelChainTreeImp tree;
  EXPECT_EQ(tree.Search({1, 1}, nullptr), nullptr);
  Node* first = nullptr;
  Node* second = nullptr;
  ASSERT_EQ(tree.Insert({1, 1}, DataAt({1, 1}), &first), kDone);
  ASSERT_EQ(tree.Insert({5, 0}, DataAt({5, 0}), nullptr), kDone);
  ASSERT_EQ(tree.Insert({1, 1}, DataAt({1, 1}), &second), kDone); // the same point again: a second node
  ASSERT_EQ(tree.Insert({-7, -9}, DataAt({-7, -9}), nullptr), kDone);
  ASSERT_NE(first, second);

  Node* found = nullptr;
  TTarvelChainTreeData* data = tree.Search({1, 1}, &found);
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(found == first || found == second);
  EXPECT_EQ(data, &found->data);
  EXPECT_EQ(tree.SearchMulti({1, 1}, nullptr), 2u);
  EXPECT_EQ(tree.SearchMulti({-7, -9}, data), 1u);
  EXPECT_EQ(tree.SearchMulti({2, 1}, nullptr), 0u);
  // A miss also sets the node out to null; found still held a node from the earlier hit.
  EXPECT_EQ(tree.Search({2, 1}, &found), nullptr);
  EXPECT_EQ(found, nullptr);
  EXPECT_NE(tree.Search({-7, -9}, nullptr), nullptr); // keys below the head's (0, 0) are found too
}

// DeleteFromData picks among equal keys by the address of the record, not by its contents. An
// unrelated record is therefore kNotDone although (3, 3) exists twice, and &b->data removes
// exactly the node with flags 2. The record is copied to out, so it can be read once the node is
// gone.
TEST(ITarvelChainTreeDelete, RemovesOneEqualNodeAtATimeOrTheNodeOfAGivenRecord) {
  ITarvelChainTreeImp tree;
  Node* a = nullptr;
  Node* b = nullptr;
  tree.Insert({3, 3}, {3, 3, nullptr, nullptr, 1}, &a);
  tree.Insert({3, 3}, {3, 3, nullptr, nullptr, 2}, &b);
  tree.Insert({0, 9}, DataAt({0, 9}), nullptr);
  a->data.partner = b;
  b->data.partner = a;

  TTarvelChainTreeData unrelated{};
  EXPECT_EQ(tree.DeleteFromData({3, 3}, &unrelated, nullptr), kNotDone);
  TTarvelChainTreeData out{};
  ASSERT_EQ(tree.DeleteFromData({3, 3}, &b->data, &out), kDone);
  EXPECT_EQ(out.flags, 2);
  // Reading through a also requires that removing b leaves the surviving node at its address.
  EXPECT_EQ(a->data.partner, nullptr); // the link to the removed node is cleared
  EXPECT_EQ(tree.SearchMulti({3, 3}, nullptr), 1u);
  ASSERT_EQ(tree.Delete({3, 3}, &out), kDone);
  EXPECT_EQ(out.flags, 1);
  EXPECT_EQ(tree.Delete({3, 3}, nullptr), kNotDone);
  EXPECT_EQ(tree.Search({0, 9}, nullptr)->y, 9);
  EXPECT_EQ(tree.DeleteThisNode(nullptr), kNotDone);
}

// Emptying an already empty tree is no error. Afterwards the root is the sentinel again, the state
// from which Insert must be able to start.
TEST(ITarvelChainTreeEmpty, LeavesAUsableEmptyTree) {
  ITarvelChainTreeImp tree;
  EXPECT_EQ(tree.Empty(), kDone);
  tree.Insert({1, 2}, DataAt({1, 2}), nullptr);
  tree.Insert({2, 2}, DataAt({2, 2}), nullptr);
  EXPECT_EQ(tree.Empty(), kDone);
  EXPECT_EQ(tree.Root(), tree.Sentinel());
  EXPECT_EQ(tree.Search({1, 2}, nullptr), nullptr);
  ASSERT_EQ(tree.Insert({1, 2}, DataAt({1, 2}), nullptr), kDone);
  EXPECT_NE(tree.Search({1, 2}, nullptr), nullptr);
}

TEST(ITarvelChainTreeInsert, AnswersNotDoneWhenNoNodeCanBeMade) {
  ITarvelChainTreeImp tree;
  int32_t next = 0;
  Fundal::Testing::ForEveryNewFailure(
      [&] {
        // The address is never used as a node; it only has to be non-null, so that a null after a
        // failure was written by Insert.
        Node* node = reinterpret_cast<Node*>(&tree); // must be set to null on failure
        const Key key{next, 0};
        const int32_t done = tree.Insert(key, DataAt(key), &node);
        // The key advances only on success, so the number of nodes at the end must equal next. A
        // node left linked in by a failed insertion would show up as one too many.
        if (done == kDone) ++next;
        // Besides the answer, the node out is judged: non-null belongs to success and null to
        // failure. Any other combination becomes kFailed, which the check below refuses.
        return done == kDone ? (node != nullptr ? kOk : Fundal::kFailed) : (node == nullptr ? kOutOfMemory : Fundal::kFailed);
      },
      [](int32_t code, uint32_t failing) { EXPECT_EQ(code, failing == 0 ? kOk : kOutOfMemory); });
  EXPECT_EQ(InOrder(tree, /*balanced=*/true).size(), static_cast<size_t>(next));
}

// -- Chains ------------------------------------------------------------------------------------

struct TChainList {
  std::vector<ITarvelChain*> chains;
  static int32_t Proc(ITarvelChain* chain, void* user) {
    static_cast<TChainList*>(user)->chains.push_back(chain);
    return 1;
  }
};

// The list keeps bare pointers and takes no references, so it may be used only while the owners of
// the chains live.
std::vector<ITarvelChain*> Enumerate(ITarvelChainTree& tree) {
  TChainList list;
  EXPECT_EQ(tree.EnumChains(&TChainList::Proc, &list), kOk);
  return list.chains;
}

// A database of the chains, in order, and the tree built from it.
struct TTreeOf {
  // The database is declared before the tree, so the tree is destroyed first, while the database's
  // references to the chains still stand.
  ITarvelChainDBImp db;
  ITarvelChainTreeImp tree;
  explicit TTreeOf(std::initializer_list<ITarvelChain*> chains) {
    for (ITarvelChain* chain : chains) db.AddChain(chain);
    EXPECT_EQ(tree.BuildFromChainDB(&db), kOk);
  }
};

// Each chain is two nodes, one per end, linked through partner; only the start carries
// kChainTreeStart. Chain a thus sits at (0, 0) and (3, 0). Enumeration must still report a chain
// once, in the order of the database.
TEST(ITarvelChainTreeBuildFromChainDB, InsertsBothEndsAsPartners) {
  auto a = MakeChain({0, 0}, "000");
  auto b = MakeChain({10, 10}, "");
  TTreeOf built({a.get(), b.get()});
  ITarvelChainTreeImp& tree = built.tree;
  Node* start = nullptr;
  Node* end = nullptr;
  tree.Search({0, 0}, &start);
  tree.Search({3, 0}, &end);
  ASSERT_NE(start, nullptr);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(start->data.chain, static_cast<ITarvelChain*>(a.get()));
  EXPECT_EQ(start->data.flags, kChainTreeStart);
  EXPECT_EQ(end->data.flags, 0);
  EXPECT_EQ(start->data.partner, end);
  EXPECT_EQ(end->data.partner, start);
  EXPECT_EQ(tree.SearchMulti({10, 10}, nullptr), 2u); // a chain without steps: both ends at one point
  EXPECT_EQ(Enumerate(tree), (std::vector<ITarvelChain*>{a.get(), b.get()}));
  EXPECT_EQ(tree.BuildFromChainDB(nullptr), kInvalidArg);
}

// The limit is inclusive: ends 3 apart stay separate for a gap of 2 and join for 3. In the first
// case both chains are reported unchanged.
TEST(ITarvelChainTreeJoinSplittedChains, JoinsEndsWithinTheGapOnly) {
  // Facing ends 3 pixels apart: (2, 0) and (5, 0).
  for (const uint32_t gap : {2u, 3u}) {
    SCOPED_TRACE(gap);
    auto a = MakeChain({0, 0}, "00");
    auto b = MakeChain({5, 0}, "00");
    TTreeOf built({a.get(), b.get()});
    ASSERT_EQ(built.tree.JoinSplittedChains(gap), kOk);
    const auto chains = Enumerate(built.tree);
    uint32_t count = 0;
    built.db.GetChainCount(&count);
    EXPECT_EQ(count, 2u); // joined or not, both stay in the database
    if (gap == 2) {
      EXPECT_EQ(chains, (std::vector<ITarvelChain*>{a.get(), b.get()}));
      continue;
    }
    // Either chain may take the other in; the other keeps its steps and is reported no more.
    ASSERT_EQ(chains.size(), 1u);
    ITarvelChain* other = chains[0] == static_cast<ITarvelChain*>(a.get()) ? b.get() : a.get();
    EXPECT_EQ(StepsOf(other), "00");
    const auto points = Testing::PointsOf(chains[0]);
    EXPECT_EQ(points.size(), 8u); // the gap bridged by three straight steps
    for (size_t i = 0; i < points.size(); ++i) {
      EXPECT_EQ(points[i].y, 0);
      // The merged chain may run either way, so only the distance from its first point is checked:
      // it must grow by one pixel per step, with no turning back in the bridge.
      EXPECT_EQ(std::abs(points[i].x - points.front().x), static_cast<int32_t>(i));
    }
  }
}

// The facing ends are 1 pixel apart and the gap is 5, so the closed mark alone keeps them
// separate.
TEST(ITarvelChainTreeJoinSplittedChains, NeverJoinsClosedChains) {
  auto a = MakeChain({0, 0}, "00");
  auto b = MakeChain({3, 0}, "00");
  b->OpenClose(0);
  TTreeOf built({a.get(), b.get()});
  ASSERT_EQ(built.tree.JoinSplittedChains(5), kOk);
  EXPECT_EQ(Enumerate(built.tree).size(), 2u);
  EXPECT_EQ(StepsOf(a.get()), "00");
  EXPECT_EQ(built.tree.JoinSplittedChains(0), kInvalidArg);
}

TEST(ITarvelChainTreeJoinSplittedChains, JoinsAChainCutAtAJunctionAndTheNewEndsJoinOn) {
  // Three chains end to end with gaps of 1 and 2 pixels; the middle one runs backwards.
  auto a = MakeChain({0, 0}, "000");  // to (3, 0)
  auto b = MakeChain({9, 1}, "4444"); // from (9, 1) to (5, 1): its end faces a's end
  auto c = MakeChain({10, 1}, "00");  // from (10, 1)
  TTreeOf built({a.get(), b.get(), c.get()});
  // The middle chain has to be joined at both ends. Whichever join comes first, the far end of the
  // merged chain must still be found in the tree under the chain that now holds it, or the second
  // join would miss it or extend the wrong chain.
  ASSERT_EQ(built.tree.JoinSplittedChains(2), kOk);
  const auto chains = Enumerate(built.tree);
  ASSERT_EQ(chains.size(), 1u);
  const auto points = Testing::PointsOf(chains[0]);
  const T_IPOINT2D ends[2] = {points.front(), points.back()};
  EXPECT_TRUE((ends[0] == T_IPOINT2D{0, 0} && ends[1] == T_IPOINT2D{12, 1}) ||
              (ends[1] == T_IPOINT2D{0, 0} && ends[0] == T_IPOINT2D{12, 1}));
  EXPECT_EQ(points.size(), 1u + 3u + 2u + 4u + 1u + 2u); // steps of the three chains and two bridges
}

TEST(ITarvelChainTreeAutoCloseChains, ClosesChainsWhoseEndsLieWithinTheDistance) {
  struct Case {
    uint32_t distance;
    int32_t closed;
  };
  for (const Case& c : {Case{3, kNo}, Case{4, kOk}}) {
    // Two steps down, four right and two up leave the ends 4 apart in x and 0 in y. The limit is
    // inclusive, so 3 leaves the chain open and 4 closes it. Closing only sets the mark: no step
    // is added to bridge the ends.
    auto chain = MakeChain({0, 0}, "66000022"); // a U from (0, 0) to (4, 0)
    TTreeOf built({chain.get()});
    ASSERT_EQ(built.tree.AutoCloseChains(c.distance), kOk);
    EXPECT_EQ(chain->IsClosed(), c.closed) << c.distance;
    EXPECT_EQ(StepsOf(chain.get()), "66000022");
  }
  ITarvelChainTreeImp tree;
  EXPECT_EQ(tree.AutoCloseChains(0), kInvalidArg);
}

TEST(ITarvelChainTreeEnumChains, StopsOnZeroAndRefusesNull) {
  auto a = MakeChain({0, 0}, "0");
  auto b = MakeChain({9, 9}, "0");
  TTreeOf built({a.get(), b.get()});
  int calls = 0;
  // A zero from the callback ends the walk with kNo, as in the database's enumeration. The lambda
  // captures nothing, which lets it convert to a plain function pointer, so the counter travels
  // through the user pointer.
  EXPECT_EQ(built.tree.EnumChains(
                [](ITarvelChain*, void* user) -> int32_t {
                  ++*static_cast<int*>(user);
                  return 0;
                },
                &calls),
            kNo);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(built.tree.EnumChains(nullptr, nullptr), kInvalidArg);
}

TEST(ITarvelChainTreeBuildFromChainDB, MemoryFailuresAnswer30) {
  std::vector<Fundal::TOwnedPtr<ITarvelChainImp>> chains;
  ITarvelChainDBImp db;
  for (int32_t i = 0; i < 40; ++i) {
    chains.push_back(MakeChain({i * 10, 0}, "00"));
    db.AddChain(chains.back().get());
  }
  // The tree is made anew in each attempt, so each failure strikes a build from the start. It then
  // goes out of scope partly built, which its destructor must cope with; 40 chains mean up to 80
  // nodes and as many places to fail.
  Fundal::Testing::ExpectFailureAnswersWhenNewFails([&] {
    ITarvelChainTreeImp tree;
    return tree.BuildFromChainDB(&db);
  });
}

// -- Joins against a brute force ---------------------------------------------------------------

// Paths cut into chains at joints; at each joint the two facing ends lie within the gap of each
// other and far from every other end, so the pairs are unambiguous.
struct TDrawing {
  std::vector<Fundal::TOwnedPtr<ITarvelChainImp>> chains;
};

// A path has 2 to 6 joints, hence 1 to 5 chains. Facing ends differ by at most the gap on each
// axis. With gaps up to 4, a joint's ends stay between 4 pixels left and 8 right of its column, so
// ends of different joints are at least 28 pixels apart and cannot be paired by mistake.
TDrawing MakeDrawing(std::mt19937& random, uint32_t gap) {
  TDrawing drawing;
  int32_t column = 0; // every joint gets an x of its own, 40 pixels from the others
  for (int path = 0; path < 12; ++path) {
    const int joints = 2 + static_cast<int>(random() % 5);
    T_IPOINT2D from{column * 40, static_cast<int32_t>(random() % 200)};
    ++column;
    for (int j = 1; j < joints; ++j) {
      const T_IPOINT2D to{column * 40 + static_cast<int32_t>(random() % 5), static_cast<int32_t>(random() % 200)};
      ++column;
      // With gaps up to 4 no line spans more than 203 pixels on either axis (y from -4 to 199, or
      // from 203 to 0), so 400 entries leave room.
      std::vector<uint32_t> steps(400);
      uint32_t count = 0;
      LinearStepsDDA(&from, &to, steps.data(), &count);
      std::string text;
      for (uint32_t i = 0; i < count; ++i) text += static_cast<char>('0' + steps[i]);
      auto chain = MakeChain(from, text);
      // Turning some chains round makes the facing ends meet in all combinations of start and end.
      // The next chain is placed from `to`, which the inversion does not touch.
      if (random() % 2 != 0) chain->Invert();
      drawing.chains.push_back(std::move(chain));
      // The next chain starts within the gap of this one's end.
      const auto g = static_cast<int32_t>(gap);
      // For a gap of 2 the remainder is 0 to 4 and the offset -2 to 2. An offset of (0, 0) is
      // possible too: ends that touch and need no bridge.
      from = {to.x + static_cast<int32_t>(random() % (2 * gap + 1)) - g,
              to.y + static_cast<int32_t>(random() % (2 * gap + 1)) - g};
    }
  }
  return drawing;
}

struct TJoined {
  T_IPOINT2D a;
  T_IPOINT2D b;
  uint64_t steps;
  friend bool operator<(const TJoined& l, const TJoined& r) {
    return std::tie(l.a.x, l.a.y, l.b.x, l.b.y, l.steps) < std::tie(r.a.x, r.a.y, r.b.x, r.b.y, r.steps);
  }
  friend bool operator==(const TJoined& l, const TJoined& r) { return !(l < r) && !(r < l); }
};

// Either chain of a pair may take the other in, so the direction of the result is arbitrary.
// Putting the smaller end first makes both directions compare equal.
TJoined Normalised(T_IPOINT2D a, T_IPOINT2D b, uint64_t steps) {
  if (std::tie(b.x, b.y) < std::tie(a.x, a.y)) std::swap(a, b);
  return {a, b, steps};
}

// Every pair of ends of different chains within the gap joins their chains; a joined chain runs
// between the ends that found no partner and has the steps of its parts and of one bridge per pair.
std::vector<TJoined> BruteForceJoin(const TDrawing& drawing, uint32_t gap) {
  const size_t n = drawing.chains.size();
  // End 2i is the start of chain i and 2i + 1 its end, so e / 2 gives back the chain of end e.
  std::vector<T_IPOINT2D> ends(2 * n);
  std::vector<size_t> group(n);
  // Each chain starts as its own group. A join hangs one group's root under the other's, and
  // chains with the same root belong to one joined chain.
  std::iota(group.begin(), group.end(), 0);
  auto root = [&](size_t i) {
    while (group[i] != i) i = group[i];
    return i;
  };
  for (size_t i = 0; i < n; ++i) {
    ends[2 * i] = drawing.chains[i]->Start();
    ends[2 * i + 1] = drawing.chains[i]->End();
  }
  std::vector<bool> paired(2 * n, false);
  std::vector<uint64_t> bridges(n, 0);
  for (size_t i = 0; i < 2 * n; ++i) {
    for (size_t j = i + 1; j < 2 * n; ++j) {
      if (i / 2 == j / 2) continue;
      // The coordinates are widened before the subtraction, so the difference cannot overflow 32
      // bits.
      const int64_t dx = std::abs(static_cast<int64_t>(ends[i].x) - ends[j].x);
      const int64_t dy = std::abs(static_cast<int64_t>(ends[i].y) - ends[j].y);
      // The gap is a limit per axis, not a straight-line distance: with a gap of 4, an offset of
      // (4, 4) is joined although it is about 5.66 long.
      if (dx > gap || dy > gap) continue;
      paired[i] = paired[j] = true;
      // A diagonal step covers both axes, so a bridge over (2, 1) takes 2 steps and touching ends
      // take 0. It is booked on one of the two chains only, since the group adds up all of its
      // members and would otherwise count it twice.
      bridges[i / 2] += static_cast<uint64_t>(std::max(dx, dy));
      group[root(i / 2)] = root(j / 2);
    }
  }
  std::map<size_t, std::vector<size_t>> components;
  for (size_t i = 0; i < n; ++i) components[root(i)].push_back(i);
  std::vector<TJoined> joined;
  for (const auto& [r, members] : components) {
    std::vector<T_IPOINT2D> free;
    uint64_t steps = 0;
    for (const size_t i : members) {
      steps += drawing.chains[i]->Steps().size() + bridges[i];
      for (const size_t e : {2 * i, 2 * i + 1}) {
        if (!paired[e]) free.push_back(ends[e]);
      }
    }
    // A path of three chains has 6 ends, and its two joints use 4 of them, so 2 remain. Another
    // number would mean that the drawing was ambiguous and the comparison worthless.
    EXPECT_EQ(free.size(), 2u);
    joined.push_back(Normalised(free[0], free[1], steps));
  }
  std::sort(joined.begin(), joined.end());
  return joined;
}

TEST(ITarvelChainTreeJoinSplittedChains, EqualsABruteForceOnRandomDrawings) {
  std::mt19937 random(2024);
  for (int trial = 0; trial < 40; ++trial) {
    const uint32_t gap = 1 + static_cast<uint32_t>(trial % 4);
    SCOPED_TRACE("trial " + std::to_string(trial) + " gap " + std::to_string(gap));
    TDrawing drawing = MakeDrawing(random, gap);
    // The tree must give the same result whatever order the chains arrive in. How std::shuffle
    // uses the generator is left to the library, so a trial number may stand for a different
    // drawing elsewhere.
    std::shuffle(drawing.chains.begin(), drawing.chains.end(), random);
    // The expected result has to be computed before the join, which lengthens and turns the
    // drawing's own chains in place.
    const std::vector<TJoined> expected = BruteForceJoin(drawing, gap);

    ITarvelChainDBImp db;
    for (const auto& chain : drawing.chains) db.AddChain(chain.get());
    ITarvelChainTreeImp tree;
    ASSERT_EQ(tree.BuildFromChainDB(&db), kOk);
    ASSERT_EQ(tree.JoinSplittedChains(gap), kOk);
    std::vector<TJoined> joined;
    for (ITarvelChain* chain : Enumerate(tree)) {
      const auto points = Testing::PointsOf(chain);
      // A chain has one point more than it has steps, hence the 1 taken off.
      joined.push_back(Normalised(points.front(), points.back(), points.size() - 1));
    }
    std::sort(joined.begin(), joined.end());
    ASSERT_EQ(joined.size(), expected.size());
    EXPECT_TRUE(joined == expected);
  }
}

// The k-th allocation of the join fails, for k = 1, 2 and so on. The same seed in each round gives
// the same drawing, so k moves through the same sequence of allocations. A failure may leave some
// joins done and others not; the tree must stay consistent enough for a second call to reach the
// full result.
TEST(ITarvelChainTreeJoinSplittedChains, AfterAMemoryFailureARetryFinishesTheJoins) {
  const uint32_t gap = 2;
  for (uint32_t k = 1; k < 400; ++k) {
    SCOPED_TRACE("allocation " + std::to_string(k));
    std::mt19937 random(99);
    TDrawing drawing = MakeDrawing(random, gap);
    const std::vector<TJoined> expected = BruteForceJoin(drawing, gap);
    ITarvelChainDBImp db;
    for (const auto& chain : drawing.chains) db.AddChain(chain.get());
    ITarvelChainTreeImp tree;
    ASSERT_EQ(tree.BuildFromChainDB(&db), kOk);
    Fundal::Testing::FailNthNew(k);
    const int32_t code = tree.JoinSplittedChains(gap);
    // If the armed failure is no longer pending, it has struck. This must be read before the next
    // line disarms it, and the disarming must precede the retry and the checks, whose own
    // allocations could otherwise fail.
    const bool failed = !Fundal::Testing::NewFailurePending();
    Fundal::Testing::FailNthNew(0);
    ASSERT_EQ(code, failed ? kOutOfMemory : kOk);
    if (failed) {
      ASSERT_EQ(tree.JoinSplittedChains(gap), kOk);
    }
    std::vector<TJoined> joined;
    for (ITarvelChain* chain : Enumerate(tree)) {
      const auto points = Testing::PointsOf(chain);
      joined.push_back(Normalised(points.front(), points.back(), points.size() - 1));
    }
    std::sort(joined.begin(), joined.end());
    ASSERT_TRUE(joined == expected);
    // The join finished with fewer than k allocations, so every place to fail has been tried and
    // larger values of k would only repeat this round.
    if (!failed) break;
  }
}

} // namespace
} // namespace Tarvel3
