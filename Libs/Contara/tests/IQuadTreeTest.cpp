/*
 * Checks a quadtree whose nodes are plain numbers: the root is 0, the children of n are 4n + 1 to
 * 4n + 4, and level, cell and father follow from the number alone. A slower model subdivides a
 * grid from the root with the same child order, and the tests compare the tree's answers with it
 * cell by cell. Neighbour steps need SetTreeDepth first and read distance tables made on demand
 * for a level, while number arithmetic also works on a tree without depth. Hand-worked examples
 * cover codes, limits and failed allocations.
 */
#include "Contara/IQuadTreeImp.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"

namespace Contara {
namespace {

using namespace Fundal;

// Node numbers of every cell of levels 0 ... maxLevel, built by subdividing from the root with the
// child order: under a parent on an even level 4n + 1 ... 4n + 4 are top-right, top-left,
// bottom-right, bottom-left; under an odd level top-left, top-right, bottom-left, bottom-right.
struct Grids {
  explicit Grids(uint32_t maxLevel) : levels(maxLevel + 1) {
    levels[0] = {{0}};
    for (uint32_t level = 0; level < maxLevel; ++level) {
      const uint32_t side = 1u << level;
      auto& finer = levels[level + 1];
      finer.assign(2 * side, std::vector<uint32_t>(2 * side));
      for (uint32_t y = 0; y < side; ++y) {
        for (uint32_t x = 0; x < side; ++x) {
          const uint32_t n = levels[level][y][x];
          // The child order depends on the parent's level. Root 0 (even) gives the rows {2, 1} and
          // {4, 3}; node 2 at (0, 0) of level 1 (odd) then gives {9, 10} and {11, 12}.
          const bool even = level % 2 == 0;
          finer[2 * y][2 * x + 1] = 4 * n + (even ? 1 : 2);
          finer[2 * y][2 * x] = 4 * n + (even ? 2 : 1);
          finer[2 * y + 1][2 * x + 1] = 4 * n + (even ? 3 : 4);
          finer[2 * y + 1][2 * x] = 4 * n + (even ? 4 : 3);
        }
      }
    }
  }
  // The node at (x, y) of a level, wrapping around its grid.
  uint32_t At(uint32_t level, int64_t x, int64_t y) const {
    const int64_t side = int64_t{1} << level;
    // % keeps the sign of the dividend, so -1 % 4 is -1; adding the side and taking % again gives
    // 3. The arguments are signed so that a step left of column 0 arrives as -1.
    return levels[level][((y % side) + side) % side][((x % side) + side) % side];
  }
  std::vector<std::vector<std::vector<uint32_t>>> levels; // [level][y][x]
};

// Holds one tree for a test. Depth 0 skips SetTreeDepth, so the test starts with a tree that has
// no slots.
struct QuadTree {
  explicit QuadTree(uint32_t depth = 0) {
    if (depth != 0) {
      EXPECT_EQ(tree->SetTreeDepth(depth), kOk);
    }
  }
  ~QuadTree() { StdClassFree(tree); }
  // Initialised before the constructor body runs, although it stands last, so the body above can
  // already call the tree.
  IQuadTreeImp* tree = new IQuadTreeImp();
};

TEST(IQuadTreeSetTreeDepth, MakesOneSlotPerNodeOfTheLevels) {
  struct Case { uint32_t depth; int32_t code; uint32_t nodes; };
  // A tree of depth d has (4^d - 1) / 3 nodes: 1 + 4 + 16 = 21 for depth 3. The refused depths 0
  // and 15 leave a fresh tree with 0 nodes and depth 0.
  const Case kCases[] = {{1, kOk, 1}, {3, kOk, 21}, {5, kOk, 341}, {0, kInvalidArg, 0}, {15, kInvalidArg, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.depth);
    QuadTree t;
    EXPECT_EQ(t.tree->SetTreeDepth(c.depth), c.code);
    uint32_t nodes = 99;
    uint32_t depth = 99;
    EXPECT_EQ(t.tree->TreeSize(&nodes), kOk);
    EXPECT_EQ(t.tree->GetTreeDepth(&depth), kOk);
    EXPECT_EQ(nodes, c.nodes);
    EXPECT_EQ(depth, c.code == kOk ? c.depth : 0u);
  }
}

TEST(IQuadTreeGetNode, ReadsTheCallersSlots) {
  QuadTree t(2);
  void** slots = nullptr;
  ASSERT_EQ(t.tree->GetHeadNodes(&slots), kOk);
  ASSERT_NE(slots, nullptr);
  std::vector<int> data(5);
  for (uint32_t i = 0; i < 5; ++i) slots[i] = &data[i]; // the tree leaves the slots to the caller
  void* out = nullptr;
  EXPECT_EQ(t.tree->GetNode(4, &out), kOk);
  EXPECT_EQ(out, &data[4]);
  EXPECT_EQ(t.tree->GetNode(5, &out), kInvalidArg);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(t.tree->GetNode(0, nullptr), kInvalidArg);
  EXPECT_EQ(t.tree->Clear(), kOk);
  EXPECT_EQ(t.tree->GetHeadNodes(&slots), kOk);
  // Clear gives up the slot array, so a pointer fetched before it must not be used again.
  EXPECT_EQ(slots, nullptr);
  uint32_t depth = 9;
  EXPECT_EQ(t.tree->TreeDepth(&depth), kOk);
  EXPECT_EQ(depth, 0u);
}

TEST(IQuadTreeNodeLevel, CountsTheSubdivisions) {
  QuadTree t;
  // Level L starts at node (4^L - 1) / 3, and the cases sit on both sides of such starts: 20 and
  // 21, 84 and 85. Level 16 starts at 0x55555555, and the next start no longer fits in 32 bits, so
  // 0xFFFFFFFF is still on level 16.
  const uint32_t kCases[][2] = {{0, 0}, {1, 1}, {4, 1}, {5, 2}, {20, 2}, {21, 3}, {84, 3}, {85, 4},
                                {0x55555554u, 15}, {0x55555555u, 16}, {0x80000001u, 16}, {0xFFFFFFFFu, 16}};
  for (const auto& c : kCases) {
    uint32_t level = 99;
    EXPECT_EQ(t.tree->NodeLevel(c[0], &level), kOk);
    EXPECT_EQ(level, c[1]) << c[0];
  }
}

TEST(IQuadTreeChildren, FollowTheChildOrderOfTheParentsLevel) {
  QuadTree t;
  struct Case { uint32_t node; uint32_t tl, tr, bl, br; };
  // Nodes 0 and 5 are on even levels, so their top-right child is 4n + 1: 1 and 21. Node 1 is on
  // an odd level, where top-left comes first: 4 * 1 + 1 = 5.
  const Case kCases[] = {{0, 2, 1, 4, 3}, {1, 5, 6, 7, 8}, {5, 22, 21, 24, 23}};
  for (const Case& c : kCases) {
    uint32_t children[4] = {};
    EXPECT_EQ(t.tree->GetTLChildNode(c.node, &children[0]), kOk);
    EXPECT_EQ(t.tree->GetTRChildNode(c.node, &children[1]), kOk);
    EXPECT_EQ(t.tree->GetBLChildNode(c.node, &children[2]), kOk);
    EXPECT_EQ(t.tree->GetBRChildNode(c.node, &children[3]), kOk);
    const uint32_t expected[] = {c.tl, c.tr, c.bl, c.br};
    for (size_t q = 0; q < 4; ++q) {
      EXPECT_EQ(children[q], expected[q]) << "node " << c.node << " quadrant " << q;
      uint32_t father = 0;
      EXPECT_EQ(t.tree->GetFatherNode(children[q], &father), kOk);
      EXPECT_EQ(father, c.node);
    }
  }
  const uint32_t kFathers[][2] = {{0, 0}, {8, 1}, {20, 4}};
  for (const auto& f : kFathers) {
    uint32_t father = 99;
    t.tree->GetFatherNode(f[0], &father);
    EXPECT_EQ(father, f[1]) << f[0];
  }
  uint32_t level = 0;
  uint32_t father = 99;
  // The root is its own father, but the level passed as 0 comes back as 0xFFFFFFFF, what unsigned
  // 0 - 1 gives. A caller climbing up has to stop at the root before this call.
  EXPECT_EQ(t.tree->GetFatherNode2(0, &level, &father), kOk);
  EXPECT_EQ(father, 0u);
  EXPECT_EQ(level, 0xFFFFFFFFu);
  EXPECT_EQ(t.tree->GetTLChildNode(0, nullptr), kInvalidArg);
}

TEST(IQuadTreeGetNodeCoordinates, AgreesWithTheSubdividedGrids) {
  QuadTree t;
  struct Case { uint32_t node; uint32_t x, y, level; };
  const Case kCases[] = {{0, 0, 0, 0}, {2, 0, 0, 1}, {3, 1, 1, 1}, {5, 2, 0, 2}, {20, 1, 3, 2}, {21, 5, 0, 3}};
  for (const Case& c : kCases) {
    TQuadTreeCoords cell{99, 99};
    uint32_t level = 99;
    EXPECT_EQ(t.tree->GetNodeCoordinates(c.node, &cell, &level), kOk);
    EXPECT_EQ(cell.x, c.x) << c.node;
    EXPECT_EQ(cell.y, c.y) << c.node;
    EXPECT_EQ(level, c.level) << c.node;
  }
  // One level more than the loop visits, because the children of level 6 are compared with level
  // 7.
  const Grids grids(7);
  for (uint32_t level = 0; level <= 6; ++level) {
    const uint32_t side = 1u << level;
    for (uint32_t y = 0; y < side; ++y) {
      for (uint32_t x = 0; x < side; ++x) {
        const uint32_t node = grids.levels[level][y][x];
        TQuadTreeCoords cell{};
        uint32_t got = 0;
        t.tree->GetNodeCoordinates(node, &cell, &got);
        ASSERT_TRUE(cell.x == x && cell.y == y && got == level) << node;
        // Going down to each child and back up returns to the same node and cell.
        TQuadTreeCoords down = cell;
        uint32_t downLevel = level;
        uint32_t child = 0;
        ASSERT_EQ(t.tree->GotoBRChildNode(node, &downLevel, &down, &child), kOk);
        ASSERT_EQ(child, grids.levels[level + 1][2 * y + 1][2 * x + 1]);
        ASSERT_TRUE(down.x == 2 * x + 1 && down.y == 2 * y + 1 && downLevel == level + 1);
        uint32_t father = 0;
        ASSERT_EQ(t.tree->GotoFatherNode(child, &downLevel, &down, &father), kOk);
        ASSERT_TRUE(father == node && down.x == x && down.y == y && downLevel == level) << node;
      }
    }
  }
}

TEST(IQuadTreeNodeLocation, NamesTheEdgeOrCorner) {
  QuadTree t;
  const uint32_t kNodes[][2] = {{0, kQuadSingleCell}, {2, kQuadTopLeftCorner}, {3, kQuadBottomRightCorner},
                                {1, kQuadTopRightCorner}, {4, kQuadBottomLeftCorner}, {10, kQuadTopEdge}, {12, kQuadInside}};
  for (const auto& c : kNodes) {
    uint32_t location = 99;
    EXPECT_EQ(t.tree->NodeLocation(c[0], &location), kOk);
    EXPECT_EQ(location, c[1]) << c[0];
  }
  // max is the last valid index, not the side: 3 stands for a 4 by 4 grid. With max 0 the answer
  // is the single cell, even for 7 and 9; otherwise a coordinate above max answers kFailed and the
  // location keeps its 99.
  struct Case { uint32_t x, y, max; int32_t code; uint32_t location; };
  const Case kCases[] = {{1, 1, 3, kOk, kQuadInside},       {2, 0, 3, kOk, kQuadTopEdge},
                         {2, 3, 3, kOk, kQuadBottomEdge},   {0, 1, 3, kOk, kQuadLeftEdge},
                         {3, 2, 3, kOk, kQuadRightEdge},    {3, 0, 3, kOk, kQuadTopRightCorner},
                         {0, 0, 3, kOk, kQuadTopLeftCorner}, {3, 3, 3, kOk, kQuadBottomRightCorner},
                         {0, 3, 3, kOk, kQuadBottomLeftCorner}, {7, 9, 0, kOk, kQuadSingleCell},
                         {4, 0, 3, kFailed, 99},            {0, 4, 3, kFailed, 99}};
  for (const Case& c : kCases) {
    uint32_t location = 99;
    EXPECT_EQ(t.tree->NodeLocationCoords(c.x, c.y, c.max, &location), c.code) << c.x << "," << c.y;
    EXPECT_EQ(location, c.location) << c.x << "," << c.y;
  }
}

// The tables of a level, read back through the neighbour steps of row 0 and column 0:
// H[x] = node(x) - node(x - 1), both ends the wrap-around step; likewise V by rows.
void ReadTables(IQuadTree* tree, const Grids& grids, uint32_t level, std::vector<int32_t>* h,
                std::vector<int32_t>* v) {
  // The results go out through pointers because ASSERT_EQ needs a function returning void. A
  // failed one ends this function but not the calling test.
  const uint32_t side = 1u << level;
  h->assign(side + 1, 0);
  v->assign(side + 1, 0);
  for (uint32_t i = 0; i < side; ++i) {
    // The differences below are taken unsigned and then cast: in row 0 of level 2 node 5 follows
    // 10, and the wrapped 5 - 10 becomes -5.
    uint32_t left = 0;
    uint32_t above = 0;
    ASSERT_EQ(tree->GetNeighbor(grids.levels[level][0][i], kQuadLeft, &left), kOk);
    ASSERT_EQ(tree->GetNeighbor(grids.levels[level][i][0], kQuadAbove, &above), kOk);
    (*h)[i] = static_cast<int32_t>(grids.levels[level][0][i] - left);
    (*v)[i] = static_cast<int32_t>(grids.levels[level][i][0] - above);
  }
  (*h)[side] = (*h)[0];
  (*v)[side] = (*v)[0];
}

TEST(IQuadTreeDistanceTables, MatchTheLevelsOneToThree) {
  QuadTree t(4);
  const Grids grids(3);
  struct Case { uint32_t level; std::vector<int32_t> h, v; };
  // Row 0 of level 2 is 9, 10, 5, 6, so h is 9 - 6 = 3, then 1, -5, 1 and the wrap-around 3 again.
  // Column 0 is 9, 11, 17, 19, so v starts with 9 - 19 = -10.
  const Case kCases[] = {{1, {1, -1, 1}, {-2, 2, -2}},
                         {2, {3, 1, -5, 1, 3}, {-10, 2, 6, 2, -10}},
                         {3, {13, -1, 5, -1, -19, -1, 5, -1, 13}, {-42, 2, 6, 2, 22, 2, 6, 2, -42}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.level);
    std::vector<int32_t> h;
    std::vector<int32_t> v;
    ReadTables(t.tree, grids, c.level, &h, &v);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(v, c.v);
    // dht and dvt are indexed by level - 1 and give the size of the wrap-around step: 3 and 10 for
    // level 2. The vertical one changes sign because column 0 starts with a smaller number than it
    // ends with.
    EXPECT_EQ(h.back(), IQuadTreeImp::dht(c.level - 1));
    EXPECT_EQ(v[0], -IQuadTreeImp::dvt(c.level - 1));
  }
}

TEST(IQuadTreeGetNeighbor, LevelTwoExamplesWrapAroundTheGrid) {
  QuadTree t(3);
  struct Case { uint32_t node; uint32_t direction; uint32_t neighbour; };
  // Node 12 is at (1, 1): left 11 and above 10 share its father 2, while right 7 and below 18
  // belong to fathers 1 and 4. Node 9 at (0, 0) wraps to the last column, 6, and the last row, 19.
  const Case kCases[] = {{12, kQuadRight, 7}, {12, kQuadLeft, 11}, {12, kQuadAbove, 10}, {12, kQuadBelow, 18},
                         {9, kQuadLeft, 6},   {9, kQuadAbove, 19}};
  for (const Case& c : kCases) {
    uint32_t out = 0;
    EXPECT_EQ(t.tree->GetNeighbor(c.node, c.direction, &out), kOk);
    EXPECT_EQ(out, c.neighbour) << c.node << " direction " << c.direction;
  }
}

TEST(IQuadTreeGotoNextNode, FinerDirectionsMoveToTheNextLevel) {
  QuadTree t(3);
  struct Case { uint32_t direction; uint32_t out; TQuadTreeCoords cell; };
  // The children of cell (1, 1) start at (2, 2) on level 2. Finer above-left is (2 - 1, 2 - 1) =
  // (1, 1), node 12; above-right is (2 + 2, 2 - 1) = (4, 1), which wraps to (0, 1), node 11.
  const Case kCases[] = {{kQuadFinerAboveLeft, 12, {1, 1}}, {kQuadFinerAboveRight, 11, {0, 1}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.direction);
    uint32_t level = 1;
    TQuadTreeCoords cell{1, 1}; // node 3
    uint32_t out = 0;
    EXPECT_EQ(t.tree->GotoNextNode(3, c.direction, &level, &cell, &out), kOk);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(level, 2u);
    EXPECT_EQ(cell.x, c.cell.x);
    EXPECT_EQ(cell.y, c.cell.y);
  }
}

// Every node of levels 1 to 5 in every direction, against the subdivided grids.
TEST(IQuadTreeNeighbours, AgreeWithTheGridsInEveryDirection) {
  // Depth 6 has the levels 0 to 5. A finer step from level 5 lands on level 6, which has no slots
  // in this tree, yet its node number is still answered.
  QuadTree t(6);
  const Grids grids(6);
  struct Step { int32_t dx, dy; bool finer; };
  // Directions 2 ... 13; the finer ones step from the corner child's cell on the next level.
  const Step kSteps[] = {{0, -1, false}, {0, 1, false},  {-1, 0, false}, {1, 0, false},
                         {-1, -1, false}, {1, -1, false}, {1, 1, false},  {-1, 1, false},
                         {-1, -1, true},  {2, -1, true},  {2, 2, true},   {-1, 2, true}};
  for (uint32_t level = 1; level <= 5; ++level) {
    const int64_t side = int64_t{1} << level;
    for (int64_t y = 0; y < side; ++y) {
      for (int64_t x = 0; x < side; ++x) {
        const uint32_t node = grids.levels[level][y][x];
        // Runs over the directions as numbers, so kSteps must keep the order of the constants and
        // start at kQuadAbove.
        for (uint32_t direction = kQuadAbove; direction <= kQuadFinerBelowLeft; ++direction) {
          const Step& s = kSteps[direction - kQuadAbove];
          const uint32_t expected =
              s.finer ? grids.At(level + 1, 2 * x + s.dx, 2 * y + s.dy) : grids.At(level, x + s.dx, y + s.dy);
          uint32_t out = 0;
          ASSERT_EQ(t.tree->GetNeighbor(node, direction, &out), kOk);
          ASSERT_EQ(out, expected) << "node " << node << " direction " << direction;
          uint32_t movedLevel = level;
          TQuadTreeCoords moved{static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
          ASSERT_EQ(t.tree->GotoNextNode(node, direction, &movedLevel, &moved, &out), kOk);
          TQuadTreeCoords cell{};
          uint32_t cellLevel = 0;
          // GotoNextNode updates level and cell beside the node. Working both out again from the
          // new number shows that the three stay in step, which a walk of many steps relies on.
          t.tree->GetNodeCoordinates(out, &cell, &cellLevel);
          ASSERT_TRUE(cell.x == moved.x && cell.y == moved.y && cellLevel == movedLevel)
              << "node " << node << " direction " << direction;
        }
      }
    }
  }
}

TEST(IQuadTreeGetNextNode, RefusesWhatItCannotAnswer) {
  struct Case {
    const char* name;
    uint32_t depth, direction, level;
    TQuadTreeCoords cell;
    int32_t code;
    uint32_t out; // 77: untouched
  };
  // A direction outside 2 to 13 sets the node to 0, while a bad level or cell leaves it at 77.
  // Level 15 is refused, whether given or reached by a finer step from 14. On level 2 the side is
  // 4, so column 4 is the first outside.
  const Case kCases[] = {
      {"DirectionBelowRange", 3, 1, 1, {0, 0}, kFailed, 0},
      {"DirectionAboveRange", 3, 14, 1, {0, 0}, kFailed, 0},
      {"LevelZero", 3, kQuadLeft, 0, {0, 0}, kFailed, 77},
      {"BeforeSetTreeDepth", 0, kQuadLeft, 1, {0, 0}, kFailed, 77},
      {"LevelAboveFourteen", 3, kQuadLeft, 15, {0, 0}, kInvalidArg, 77},
      {"FinerStepFromLevelFourteen", 3, kQuadFinerAboveLeft, 14, {0, 0}, kInvalidArg, 77},
      {"CellOutsideTheGrid", 3, kQuadRight, 2, {4, 0}, kInvalidArg, 77},
      {"RowOutsideTheGrid", 3, kQuadBelow, 2, {0, 0xFFFFFFFFu}, kInvalidArg, 77},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    QuadTree t(c.depth);
    uint32_t out = 77;
    EXPECT_EQ(t.tree->GetNextNode(5, c.direction, c.level, &c.cell, &out), c.code);
    EXPECT_EQ(out, c.out);
    // The moving form has to refuse before it writes level or cell, so that the caller still knows
    // where it stands.
    uint32_t level = c.level;
    TQuadTreeCoords cell = c.cell;
    out = 77;
    EXPECT_EQ(t.tree->GotoNextNode(5, c.direction, &level, &cell, &out), c.code);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(level, c.level);
    EXPECT_EQ(cell.x, c.cell.x);
    EXPECT_EQ(cell.y, c.cell.y);
  }
  QuadTree t(2);
  uint32_t out = 0;
  EXPECT_EQ(t.tree->GetNextNode(5, kQuadLeft, 1, nullptr, &out), kInvalidArg);
  EXPECT_EQ(t.tree->ComputeDistanceVector(0), kFailed);
  EXPECT_EQ(t.tree->ComputeDistanceVector(15), kInvalidArg);
  EXPECT_EQ(t.tree->ComputeDistanceVector(14), kOk); // any level up to 14, whatever the depth
}

TEST(IQuadTreeOutOfMemory, LeavesTheTreeClearedOrTheLevelUnmade) {
  QuadTree t(2);
  FailNthAllocation(1);
  // The tree had depth 2 before. A failed change does not bring that back, so the caller must set
  // a depth again before going on.
  EXPECT_EQ(t.tree->SetTreeDepth(3), kOutOfMemory);
  uint32_t depth = 9;
  uint32_t nodes = 9;
  t.tree->GetTreeDepth(&depth);
  t.tree->TreeSize(&nodes);
  EXPECT_EQ(depth, 0u);
  EXPECT_EQ(nodes, 0u);
  ASSERT_EQ(t.tree->SetTreeDepth(3), kOk);
  for (uint32_t failing : {1u, 2u}) { // the horizontal, then the vertical table
    // Node 5 is on level 2, whose tables do not exist yet, so this GetNeighbor has to allocate.
    // With 2 the first table succeeds and the second fails.
    FailNthAllocation(failing);
    uint32_t out = 0;
    EXPECT_EQ(t.tree->GetNeighbor(5, kQuadLeft, &out), kOutOfMemory);
  }
  FailNthAllocation(0);
  uint32_t out = 0;
  // Node 12 is on level 2 as well, so this right answer shows that the half-made level was not
  // taken for a finished one.
  EXPECT_EQ(t.tree->GetNeighbor(12, kQuadLeft, &out), kOk);
  EXPECT_EQ(out, 11u);
}

} // namespace
} // namespace Contara
