/*
 * Does number arithmetic on the quadtree: a node's level and cell are worked out from its number
 * alone, and a neighbour's number from the node, its cell and its level. The Goto operations check
 * their pointers, then move number, level and cell together, so that the three keep describing one
 * node. Neighbour steps go through GetNextNode, which has ComputeDistanceVector fill the tables of
 * the level it needs and Step add up their entries. Those tables and the slot array are the only
 * state. SetTreeDepth must succeed before neighbours can be asked for; levels, fathers, children
 * and cells need no tree.
 */
#include "Contara/IQuadTreeImp.h"

#include "Fundal/ResultCodes.h"
#include "Toolra/TMakeAllocSafe.h"

namespace Contara {

using namespace Fundal;

namespace {

// 64 bits because dvt(14) forms 2 * 4^15 = 2^31, one more than an int32_t holds, before it
// divides.
constexpr int64_t PowerOf4(uint32_t i) { return int64_t{1} << (2 * i); }
constexpr int64_t PowerOfMinus1(uint32_t i) { return (i & 1u) != 0 ? -1 : 1; }
// The number of the first node of a level: (4^level - 1) / 3.
constexpr uint64_t FirstOfLevel(uint32_t level) { return ((uint64_t{1} << (2 * level)) - 1) / 3; }

// Child numbers 4n + 1 ... 4n + 4 by quadrant (top-left, top-right, bottom-left, bottom-right), for
// a parent on an even and on an odd level: the left-right order mirrors at every other level.
constexpr uint32_t kChildOffset[2][4] = {{2, 1, 4, 3}, {1, 2, 3, 4}};
// The cell of each quadrant's child relative to (2x, 2y).
constexpr TQuadTreeCoords kChildCell[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};

struct DirectionStep {
  int32_t dx;
  int32_t dy;
};
// Directions 2 ... 9 on the same level.
constexpr DirectionStep kSameLevelStep[8] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
// Directions 10 ... 13: from which child, and the diagonal step on the finer level.
struct FinerStep {
  // Counts in the order of IQuadTreeImp::Quadrant: GetNextNode casts it to that enum, and MoveCell
  // indexes kChildCell with it.
  uint32_t quadrant;
  DirectionStep step;
};
// The directions run clockwise from the top left while quadrants run row by row, hence the order
// 0, 1, 3, 2.
constexpr FinerStep kFinerStep[4] = {{0, {-1, -1}}, {1, {1, -1}}, {3, {1, 1}}, {2, {-1, 1}}};

bool IsDirection(uint32_t direction) { return direction >= kQuadAbove && direction <= kQuadFinerBelowLeft; }
// Has no upper bound of its own, so it means something only for a direction that IsDirection
// accepts.
bool IsFinerDirection(uint32_t direction) { return direction >= kQuadFinerAboveLeft; }

// The side is a power of two, so the mask is the remainder even after the unsigned sum wraps. On
// level 2, coordinate 0 with delta -1 gives (0 + 4 - 1) & 3 = 3, the last cell.
uint32_t Wrap(uint32_t coordinate, int32_t delta, uint32_t level) {
  const uint32_t side = 1u << level;
  return (coordinate + side + static_cast<uint32_t>(delta)) & (side - 1);
}

// The cell a direction leads to, with the level it lies on.
void MoveCell(uint32_t direction, uint32_t* level, TQuadTreeCoords* cell) {
  // The direction must already have passed IsDirection, as it indexes the step tables unchecked.
  // Direction 10 from (1, 1) on level 2 goes to child cell (2, 2), then by (-1, -1) to (1, 1) on
  // level 3.
  DirectionStep step{};
  if (IsFinerDirection(direction)) {
    const FinerStep& finer = kFinerStep[direction - kQuadFinerAboveLeft];
    cell->x = 2 * cell->x + kChildCell[finer.quadrant].x;
    cell->y = 2 * cell->y + kChildCell[finer.quadrant].y;
    step = finer.step;
    // Raised before the wrap below, which must use the side of the finer grid.
    ++*level;
  } else {
    step = kSameLevelStep[direction - kQuadAbove];
  }
  cell->x = Wrap(cell->x, step.dx, *level);
  cell->y = Wrap(cell->y, step.dy, *level);
}

} // namespace

const char* const IQuadTreeImp::ClassID = "IQuadTreeImp";

IQuadTreeImp::~IQuadTreeImp() { Clear(); }

void* IQuadTreeImp::CastTo(ClassIdRef classId) {
  // A class is recognised by the address of its ClassID, not by the text. The cast comes before
  // the conversion to void*, so the caller must take the result back as an IQuadTree*.
  if (classId == &ClassID) return static_cast<IQuadTree*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

// -- The tree ---------------------------------------------------------------

int32_t IQuadTreeImp::Clear() {
  nodes_.reset();
  for (auto& table : horizontal_) table.reset();
  for (auto& table : vertical_) table.reset();
  nodeCount_ = 0;
  depth_ = 0;
  return kOk;
}

int32_t IQuadTreeImp::GetTreeDepth(uint32_t* out) {
  if (out == nullptr) return kInvalidArg;
  *out = depth_;
  return kOk;
}

int32_t IQuadTreeImp::SetTreeDepth(uint32_t depth) {
  // Tested before Clear, so a refused depth leaves the present tree and its tables as they were.
  if (depth == 0 || depth > kQuadTreeMaxLevel) return kInvalidArg;
  if (const int32_t rc = Clear(); rc != kOk) return rc;
  // Depth 3 gives (64 - 1) / 3 = 21 slots: 1 + 4 + 16. The largest depth, 14, gives 89478485,
  // which still fits 32 bits.
  const auto count = static_cast<uint32_t>(FirstOfLevel(depth));
  {
    // The slots are the caller's to fill: they are not cleared, so a deep tree costs no page it
    // does not touch.
    Toolra::TMakeAllocSafe guard;
    nodes_.reset(static_cast<void**>(Toolra::AllocNoThrow(sizeof(void*) * count)));
  }
  if (nodes_ == nullptr) {
    Clear();
    return kOutOfMemory;
  }
  nodeCount_ = count;
  depth_ = depth;
  return kOk;
}

int32_t IQuadTreeImp::GetNode(uint32_t node, void** out) {
  // The node is tested before the pointer so that a bad node also nulls *out. Before SetTreeDepth
  // the count is 0 and every node is refused.
  if (node >= nodeCount_) {
    if (out != nullptr) *out = nullptr;
    return kInvalidArg;
  }
  if (out == nullptr) return kInvalidArg;
  *out = nodes_[node];
  return kOk;
}

int32_t IQuadTreeImp::GetHeadNodes(void*** out) {
  // Hands out the array itself, and the caller fills the slots through it. The pointer dies with
  // the next Clear or accepted SetTreeDepth.
  if (out == nullptr) return kInvalidArg;
  *out = nodes_.get();
  return kOk;
}

int32_t IQuadTreeImp::TreeDepth(uint32_t* out) { return GetTreeDepth(out); }

int32_t IQuadTreeImp::TreeSize(uint32_t* out) {
  if (out == nullptr) return kInvalidArg;
  *out = nodeCount_;
  return kOk;
}

// -- Levels, children and fathers -------------------------------------------

int32_t IQuadTreeImp::NodeLevel(uint32_t node, uint32_t* level) {
  if (level == nullptr) return kInvalidArg;
  // 64-bit, so that node numbers of 2^31 and above keep their level.
  uint32_t found = 0;
  // Counts the steps up to the root, with m always one less than the node reached. Node 9 gives m
  // = 8, then 1, then -1: two rounds, level 2. The root starts at -1 and stays on level 0.
  for (int64_t m = int64_t{node} - 1; m >= 0; m = (m >> 2) - 1) ++found;
  *level = found;
  return kOk;
}

int32_t IQuadTreeImp::GetTLChildNodeCoords(TQuadTreeCoords* coords) { return ChildCoords(kTopLeft, coords); }
int32_t IQuadTreeImp::GetTRChildNodeCoords(TQuadTreeCoords* coords) { return ChildCoords(kTopRight, coords); }
int32_t IQuadTreeImp::GetBLChildNodeCoords(TQuadTreeCoords* coords) { return ChildCoords(kBottomLeft, coords); }
int32_t IQuadTreeImp::GetBRChildNodeCoords(TQuadTreeCoords* coords) { return ChildCoords(kBottomRight, coords); }

int32_t IQuadTreeImp::GetFatherNodeCoords(TQuadTreeCoords* coords) {
  if (coords == nullptr) return kInvalidArg;
  // Halving drops the bit that told the quadrant, so all four children come back to one cell: (3,
  // 1) gives (1, 0).
  coords->x /= 2;
  coords->y /= 2;
  return kOk;
}

int32_t IQuadTreeImp::GetTLChildNode(uint32_t node, uint32_t* child) {
  // The level is needed for its parity, which decides the left-right order of the children. The
  // raised level stays in this local; a null child is refused further down in ChildNode2.
  uint32_t level = 0;
  NodeLevel(node, &level);
  return GetTLChildNode2(node, &level, child);
}

int32_t IQuadTreeImp::GetTLChildNode2(uint32_t node, uint32_t* level, uint32_t* child) {
  return ChildNode2(kTopLeft, node, level, child);
}

int32_t IQuadTreeImp::GetTRChildNode(uint32_t node, uint32_t* child) {
  uint32_t level = 0;
  NodeLevel(node, &level);
  return GetTRChildNode2(node, &level, child);
}

int32_t IQuadTreeImp::GetTRChildNode2(uint32_t node, uint32_t* level, uint32_t* child) {
  return ChildNode2(kTopRight, node, level, child);
}

int32_t IQuadTreeImp::GetBLChildNode(uint32_t node, uint32_t* child) {
  uint32_t level = 0;
  NodeLevel(node, &level);
  return GetBLChildNode2(node, &level, child);
}

int32_t IQuadTreeImp::GetBLChildNode2(uint32_t node, uint32_t* level, uint32_t* child) {
  return ChildNode2(kBottomLeft, node, level, child);
}

int32_t IQuadTreeImp::GetBRChildNode(uint32_t node, uint32_t* child) {
  uint32_t level = 0;
  NodeLevel(node, &level);
  return GetBRChildNode2(node, &level, child);
}

int32_t IQuadTreeImp::GetBRChildNode2(uint32_t node, uint32_t* level, uint32_t* child) {
  return ChildNode2(kBottomRight, node, level, child);
}

int32_t IQuadTreeImp::GetFatherNode(uint32_t node, uint32_t* father) {
  if (father == nullptr) return kInvalidArg;
  *father = node == 0 ? 0 : (node - 1) / 4;
  return kOk;
}

int32_t IQuadTreeImp::GetFatherNode2(uint32_t node, uint32_t* level, uint32_t* father) {
  if (level == nullptr || father == nullptr) return kInvalidArg;
  GetFatherNode(node, father);
  --*level;
  return kOk;
}

// -- Cells ------------------------------------------------------------------

int32_t IQuadTreeImp::NodeLocation(uint32_t node, uint32_t* location) {
  if (location == nullptr) return kInvalidArg;
  TQuadTreeCoords cell{};
  uint32_t level = 0;
  if (const int32_t rc = GetNodeCoordinates(node, &cell, &level); rc != kOk) return rc;
  // The root has level 0 and so max 0, which makes it a single cell.
  return NodeLocationCoords(cell.x, cell.y, (1u << level) - 1, location);
}

int32_t IQuadTreeImp::NodeLocationCoords(uint32_t x, uint32_t y, uint32_t max, uint32_t* location) {
  if (location == nullptr) return kInvalidArg;
  // Decided before the range test, so x and y are ignored here. With max above 0, left and right
  // cannot both hold, nor can top and bottom, and the order of the tests below does not matter
  // within a pair.
  if (max == 0) {
    *location = kQuadSingleCell;
    return kOk;
  }
  if (x > max || y > max) return kFailed;
  const bool left = x == 0;
  const bool right = x == max;
  const bool top = y == 0;
  const bool bottom = y == max;
  if (top) *location = right ? kQuadTopRightCorner : left ? kQuadTopLeftCorner : kQuadTopEdge;
  else if (bottom) *location = right ? kQuadBottomRightCorner : left ? kQuadBottomLeftCorner : kQuadBottomEdge;
  else *location = left ? kQuadLeftEdge : right ? kQuadRightEdge : kQuadInside;
  return kOk;
}

// The place of a node within its level, read as base-4 digits from the least significant, gives one
// bit of each coordinate per digit: the row bit as it is, the column bit complemented where the
// parent of that subdivision lies on an even level.
int32_t IQuadTreeImp::GetNodeCoordinates(uint32_t node, TQuadTreeCoords* coords, uint32_t* level) {
  if (coords == nullptr || level == nullptr) return kInvalidArg;
  uint32_t nodeLevel = 0;
  NodeLevel(node, &nodeLevel);
  const uint64_t place = node - FirstOfLevel(nodeLevel);
  TQuadTreeCoords cell{0, 0};
  // Node 6 is on level 2 at place 6 - 5 = 1. Digit 0 is 1 under an odd parent level, so x gets bit
  // 1; digit 1 is 0 under the even root level, so x gets bit 2. The cell is (3, 0).
  for (uint32_t j = 0; j < nodeLevel; ++j) {
    const auto digit = static_cast<uint32_t>(place >> (2 * j)) & 3u;
    const uint32_t parentLevel = nodeLevel - 1 - j;
    cell.x |= ((digit & 1u) ^ ((parentLevel & 1u) == 0 ? 1u : 0u)) << j;
    cell.y |= (digit >> 1) << j;
  }
  *coords = cell;
  *level = nodeLevel;
  return kOk;
}

// -- Neighbours -------------------------------------------------------------

int32_t IQuadTreeImp::GetNeighbor(uint32_t node, uint32_t direction, uint32_t* out) {
  if (out == nullptr) return kInvalidArg;
  TQuadTreeCoords cell{};
  uint32_t level = 0;
  if (const int32_t rc = GetNodeCoordinates(node, &cell, &level); rc != kOk) return rc;
  return GetNextNode(node, direction, level, &cell, out);
}

int32_t IQuadTreeImp::GetNextNode(uint32_t node, uint32_t direction, uint32_t level, const TQuadTreeCoords* coords,
                                  uint32_t* out) {
  // The node is not checked against coords and level: a mismatch still answers kOk, with a
  // meaningless number. Nor does the tree's depth limit the level, so the answer may lie beyond
  // the node count.
  if (coords == nullptr || out == nullptr) return kInvalidArg;
  if (!IsDirection(direction)) {
    *out = 0;
    return kFailed;
  }
  const bool finer = IsFinerDirection(direction);
  // Failures from here on leave *out untouched, unlike a bad direction, which sets it to 0.
  if (level == 0) return kFailed;
  if (level > kQuadTreeMaxLevel - (finer ? 1 : 0)) return kInvalidArg;
  // The tables are indexed by the cell: one outside the level's grid would read past them.
  const uint32_t side = 1u << level;
  if (coords->x >= side || coords->y >= side) return kInvalidArg;
  if (const int32_t rc = ComputeDistanceVector(level); rc != kOk) return rc;
  if (!finer) {
    const DirectionStep& step = kSameLevelStep[direction - kQuadAbove];
    *out = Step(node, *coords, level, step.dx, step.dy);
    return kOk;
  }
  // A finer direction steps on the child's level, so that level needs its tables too; this is why
  // the limit above is one lower for it.
  if (const int32_t rc = ComputeDistanceVector(level + 1); rc != kOk) return rc;
  const FinerStep& finerStep = kFinerStep[direction - kQuadFinerAboveLeft];
  uint32_t childLevel = level;
  uint32_t child = 0;
  // Node 2 at (0, 0) on level 1 in direction 12: the bottom-right child is 4 * 2 + 4 = 12 at (1,
  // 1). Stepping right adds -5 and down adds 6, which gives 13, the node at (2, 2) on level 2.
  ChildNode2(static_cast<Quadrant>(finerStep.quadrant), node, &childLevel, &child);
  TQuadTreeCoords childCell = *coords;
  ChildCoords(static_cast<Quadrant>(finerStep.quadrant), &childCell);
  *out = Step(child, childCell, childLevel, finerStep.step.dx, finerStep.step.dy);
  return kOk;
}

int32_t IQuadTreeImp::GotoNextNode(uint32_t node, uint32_t direction, uint32_t* level, TQuadTreeCoords* coords,
                                   uint32_t* out) {
  if (level == nullptr || coords == nullptr || out == nullptr) return kInvalidArg;
  // Must come before MoveCell, since it reads the old level and cell; on failure both stay
  // unchanged.
  if (const int32_t rc = GetNextNode(node, direction, *level, coords, out); rc != kOk) return rc;
  MoveCell(direction, level, coords);
  return kOk;
}

int32_t IQuadTreeImp::GotoFatherNode(uint32_t node, uint32_t* level, TQuadTreeCoords* coords, uint32_t* out) {
  // All pointers are tested first, because the coordinates change before GetFatherNode2 makes its
  // own tests.
  if (level == nullptr || coords == nullptr || out == nullptr) return kInvalidArg;
  GetFatherNodeCoords(coords);
  return GetFatherNode2(node, level, out);
}

int32_t IQuadTreeImp::GotoTLChildNode(uint32_t node, uint32_t* level, TQuadTreeCoords* coords, uint32_t* out) {
  return GotoChild(kTopLeft, node, level, coords, out);
}

int32_t IQuadTreeImp::GotoTRChildNode(uint32_t node, uint32_t* level, TQuadTreeCoords* coords, uint32_t* out) {
  return GotoChild(kTopRight, node, level, coords, out);
}

int32_t IQuadTreeImp::GotoBLChildNode(uint32_t node, uint32_t* level, TQuadTreeCoords* coords, uint32_t* out) {
  return GotoChild(kBottomLeft, node, level, coords, out);
}

int32_t IQuadTreeImp::GotoBRChildNode(uint32_t node, uint32_t* level, TQuadTreeCoords* coords, uint32_t* out) {
  return GotoChild(kBottomRight, node, level, coords, out);
}

// -- Distance tables --------------------------------------------------------

int32_t IQuadTreeImp::ComputeDistanceVector(uint32_t level) {
  if (level == 0) return kFailed;
  if (level > kQuadTreeMaxLevel) return kInvalidArg;
  if (depth_ == 0) return kFailed;
  // Both tables of a level are stored together, so the horizontal one answers for the pair.
  if (horizontal_[level] != nullptr) return kOk;
  const uint32_t entries = (1u << level) + 1;
  // Held in locals until both exist, so running out of memory leaves the level unmade and a later
  // call can try again.
  std::unique_ptr<int32_t[]> h;
  std::unique_ptr<int32_t[]> v;
  {
    Toolra::TMakeAllocSafe guard;
    h.reset(Toolra::NewArrayNoThrow<int32_t>(entries));
    if (h != nullptr) v.reset(Toolra::NewArrayNoThrow<int32_t>(entries));
  }
  if (h == nullptr || v == nullptr) return kOutOfMemory;
  // The inner entries 1 ... 2^level - 1 grow by doubling: S becomes (S', middle, S'), where the
  // horizontal S' is S negated (the column order mirrors at every other level) and the vertical is S.
  h[1] = -dh(0);
  v[1] = dv(0);
  // Length is the number of inner entries done so far: 1, 3, 7 and so on up to 2^level - 1. For
  // level 2, h goes from (-1) to (1, -5, 1) and v from (2) to (2, 6, 2), matching the top row 9,
  // 10, 5, 6 and the left column 9, 11, 17, 19.
  for (uint32_t i = 1, length = 1; i < level; ++i, length = 2 * length + 1) {
    for (uint32_t k = 1; k <= length; ++k) {
      // Negated in place before it is copied, so that both halves get the changed sign.
      h[k] = -h[k];
      h[length + 1 + k] = h[k];
      v[length + 1 + k] = v[k];
    }
    h[length + 1] = -dh(i);
    v[length + 1] = dv(i);
  }
  // The wrap entry cancels the sum of the inner ones, so a full turn comes back to the same node.
  // On level 2 the inner sums are -3 and 10, and the ends are 3 and -10.
  h[0] = h[entries - 1] = dht(level - 1);
  v[0] = v[entries - 1] = -dvt(level - 1);
  horizontal_[level] = std::move(h);
  vertical_[level] = std::move(v);
  return kOk;
}

int32_t IQuadTreeImp::dh(uint32_t i) {
  // The division is exact: 4 leaves the remainder -1 by 5, so 4^i and (-1)^i leave the same one.
  // The values start 1, 5, 19.
  return i > kQuadTreeMaxLevel ? 0 : static_cast<int32_t>((6 * PowerOf4(i) - PowerOfMinus1(i)) / 5);
}

int32_t IQuadTreeImp::dht(uint32_t i) {
  return i > kQuadTreeMaxLevel ? 0 : static_cast<int32_t>((PowerOf4(i + 1) + PowerOfMinus1(i)) / 5);
}

int32_t IQuadTreeImp::dv(uint32_t i) {
  // The step down across the middle of a level i + 1 grid: 2, 6, 22 for i = 0, 1, 2.
  return i > kQuadTreeMaxLevel ? 0 : static_cast<int32_t>((PowerOf4(i + 1) + 2) / 3);
}

int32_t IQuadTreeImp::dvt(uint32_t i) {
  // The distance from the top to the bottom row of a level i + 1 grid: 2, 10, 42 for i = 0, 1, 2.
  return i > kQuadTreeMaxLevel ? 0 : static_cast<int32_t>((2 * PowerOf4(i + 1) - 2) / 3);
}

// -- Helpers ----------------------------------------------------------------

int32_t IQuadTreeImp::ChildCoords(Quadrant quadrant, TQuadTreeCoords* coords) {
  if (coords == nullptr) return kInvalidArg;
  coords->x = 2 * coords->x + kChildCell[quadrant].x;
  coords->y = 2 * coords->y + kChildCell[quadrant].y;
  return kOk;
}

// The level must be the node's own, as its parity picks the row of kChildOffset and is read before
// the level is raised. Node 2 on level 1 has its top-right child at 4 * 2 + 2 = 10. The child may
// lie beyond the tree's node count.
int32_t IQuadTreeImp::ChildNode2(Quadrant quadrant, uint32_t node, uint32_t* level, uint32_t* child) {
  if (level == nullptr || child == nullptr) return kInvalidArg;
  *child = 4 * node + kChildOffset[*level & 1u][quadrant];
  ++*level;
  return kOk;
}

int32_t IQuadTreeImp::GotoChild(Quadrant quadrant, uint32_t node, uint32_t* level, TQuadTreeCoords* coords,
                                uint32_t* out) {
  // Tested here because ChildCoords changes the cell before ChildNode2 would find a null level or
  // out.
  if (level == nullptr || coords == nullptr || out == nullptr) return kInvalidArg;
  ChildCoords(quadrant, coords);
  return ChildNode2(quadrant, node, level, out);
}

// Entry k is the difference from cell k - 1 to cell k, so a step back subtracts the entry at the
// cell and a step forward adds the next one. A column step is the same in every row and a row step
// in every column, so a diagonal is their sum. Node 5 at (2, 0) on level 2, up and left: 5 + 5 +
// 10 = 20, the node at (1, 3).
uint32_t IQuadTreeImp::Step(uint32_t node, TQuadTreeCoords cell, uint32_t level, int32_t dx, int32_t dy) const {
  const int32_t* h = horizontal_[level].get();
  const int32_t* v = vertical_[level].get();
  // Unsigned arithmetic: the differences wrap exactly, whatever the node number.
  uint32_t result = node;
  if (dx < 0) result -= static_cast<uint32_t>(h[cell.x]);
  if (dx > 0) result += static_cast<uint32_t>(h[cell.x + 1]);
  if (dy < 0) result -= static_cast<uint32_t>(v[cell.y]);
  if (dy > 0) result += static_cast<uint32_t>(v[cell.y + 1]);
  return result;
}

} // namespace Contara
