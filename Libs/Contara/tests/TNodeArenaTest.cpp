#include "Contara/TNodeArena.h"

#include "Contara/HugePages.h"
#include "Fundal/AllocFailure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace Contara {
namespace {

constexpr size_t kBytes = 32;

std::vector<unsigned char*> TakeMany(TNodeArena& arena, size_t count) {
  std::vector<unsigned char*> nodes;
  for (size_t i = 0; i < count; ++i) {
    nodes.push_back(static_cast<unsigned char*>(arena.Take(kBytes)));
    EXPECT_NE(nodes.back(), nullptr);
    std::memset(nodes.back(), static_cast<int>(i), kBytes); // ASan: each node is kBytes of its own
  }
  return nodes;
}

TEST(TNodeArenaTake, CutsNodesInOrderAndAligned) {
  TNodeArena arena;
  const std::vector<unsigned char*> nodes = TakeMany(arena, 1000);
  size_t adjacent = 0;
  for (size_t i = 0; i < nodes.size(); ++i) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(nodes[i]) % TNodeArena::kNodeAlign, 0u) << i;
    if (i > 0 && nodes[i] == nodes[i - 1] + kBytes) ++adjacent;
  }
  // Blocks grow by half from four nodes, so only a few steps cross into a new block.
  EXPECT_GE(adjacent, nodes.size() - 20);
  for (size_t i = 0; i < nodes.size(); ++i) EXPECT_EQ(nodes[i][kBytes - 1], static_cast<unsigned char>(i));
}

TEST(TNodeArenaGive, GivenBackNodesAreTakenFirstLastGivenFirst) {
  TNodeArena arena;
  const std::vector<unsigned char*> nodes = TakeMany(arena, 10);
  arena.Give(nodes[3]);
  arena.Give(nodes[7]);
  EXPECT_EQ(arena.Take(kBytes), nodes[7]);
  EXPECT_EQ(arena.Take(kBytes), nodes[3]);
  arena.Give(nodes[5]);
  arena.DropGivenBack(); // of another size now: never handed out again
  EXPECT_NE(arena.Take(kBytes), nodes[5]);
}

TEST(TNodeArenaGive, LastNodeBackFreesTheBlocksAndStartsAfresh) {
  TNodeArena arena;
  std::vector<unsigned char*> nodes = TakeMany(arena, 100);
  for (unsigned char* node : nodes) arena.Give(node);
  // LeakSanitizer and ASan see the blocks gone; the arena works as new.
  nodes = TakeMany(arena, 5);
  for (unsigned char* node : nodes) arena.Give(node);
}

TEST(TNodeArenaAdopt, NodesOutliveTheArenaThatCutThem) {
  TNodeArena keeper;
  const std::vector<unsigned char*> own = TakeMany(keeper, 3);
  std::vector<unsigned char*> moved;
  {
    TNodeArena other;
    moved = TakeMany(other, 50);
    other.Give(moved[10]);
    ASSERT_TRUE(keeper.Adopt(other, 0));
    const std::vector<unsigned char*> fresh = TakeMany(other, 2); // the other arena starts afresh
    for (unsigned char* node : fresh) other.Give(node);
  }
  EXPECT_EQ(moved[49][0], 49); // still the keeper's memory
  EXPECT_EQ(keeper.Take(kBytes), moved[10]); // given-back nodes came along
  for (size_t i = 0; i < moved.size(); ++i) keeper.Give(moved[i]);
  for (unsigned char* node : own) keeper.Give(node);
}

// Nodes still out with the other arena's caller keep its blocks while either arena lives, in whichever
// order the arenas go, also through a chain of adoptions (ASan sees an early free, LeakSanitizer a
// missed one). A refused hold changes nothing.
TEST(TNodeArenaAdopt, NodesKeptOutLiveWhileEitherArenaHoldsTheirBlocks) {
  for (const bool keeperGoesFirst : {false, true}) {
    SCOPED_TRACE(keeperGoesFirst ? "keeper goes first" : "other goes first");
    auto keeper = std::make_unique<TNodeArena>();
    auto other = std::make_unique<TNodeArena>();
    std::vector<unsigned char*> moved = TakeMany(*other, 30);
    unsigned char* const kept = moved.back(); // its caller has it
    moved.pop_back();
    Fundal::FailNthAllocation(1);
    EXPECT_FALSE(keeper->Adopt(*other, 1));
    Fundal::FailNthAllocation(0);
    EXPECT_EQ(other->Out(), 30u);
    ASSERT_TRUE(keeper->Adopt(*other, 1));
    EXPECT_EQ(keeper->Out(), 29u);
    EXPECT_EQ(other->Out(), 0u);
    // The other arena goes on, keeps a node out again and gives its blocks to a third one.
    std::vector<unsigned char*> later = TakeMany(*other, 5);
    unsigned char* const keptLater = later.back();
    later.pop_back();
    TNodeArena third;
    ASSERT_TRUE(third.Adopt(*other, 1));
    for (unsigned char* node : later) third.Give(node); // the third's blocks go back with its last node
    EXPECT_EQ(kept[kBytes - 1], 29);
    EXPECT_EQ(keptLater[kBytes - 1], 4);
    if (keeperGoesFirst) {
      keeper.reset();
      EXPECT_EQ(kept[kBytes - 1], 29); // still the other arena's
      other.reset();
    } else {
      other.reset();
      EXPECT_EQ(moved[0][kBytes - 1], 0); // still the keeper's
      for (unsigned char* node : moved) keeper->Give(node);
      keeper.reset();
    }
  }
}

// Reserved room is one block: every node after the reservation follows the one before; room already
// there adds no block; a reservation the address space cannot hold is refused and changes nothing.
TEST(TNodeArenaReserve, ReservedNodesLieInOneBlock) {
  TNodeArena arena;
  const std::vector<unsigned char*> first = TakeMany(arena, 1); // a block of four
  ASSERT_TRUE(arena.Reserve(3, kBytes));
  const std::vector<unsigned char*> inFirst = TakeMany(arena, 3);
  EXPECT_EQ(inFirst[0], first[0] + kBytes);
  EXPECT_EQ(inFirst[2], first[0] + 3 * kBytes);
  EXPECT_FALSE(arena.Reserve(SIZE_MAX / 8, kBytes));
  for (size_t count : {size_t{1}, size_t{5000}, size_t{200000}}) { // the largest past two huge pages
    SCOPED_TRACE(count);
    ASSERT_TRUE(arena.Reserve(count, kBytes));
    const std::vector<unsigned char*> nodes = TakeMany(arena, count);
    for (size_t i = 1; i < count; ++i) ASSERT_EQ(nodes[i], nodes[i - 1] + kBytes) << i;
    EXPECT_EQ(nodes.back()[0], static_cast<unsigned char>(count - 1));
  }
}

// Blocks cut from a region lie in the order they were reserved (within each of its growing chunks),
// and live on after the region moved on or ended until their arenas free them (ASan sees any early
// free, LeakSanitizer a chunk never freed).
TEST(TNodeRegion, BlocksLieInOrderAndOutliveTheRegion) {
  std::vector<TNodeArena> arenas(3000);
  std::vector<std::vector<unsigned char*>> nodes(arenas.size());
  {
    TNodeRegion region;
    size_t newChunks = 0;
    for (size_t i = 0; i < arenas.size(); ++i) {
      const size_t count = 1 + i % 17;
      ASSERT_TRUE(arenas[i].Reserve(count, kBytes, &region));
      nodes[i] = TakeMany(arenas[i], count);
      for (size_t k = 1; k < count; ++k) ASSERT_EQ(nodes[i][k], nodes[i][k - 1] + kBytes);
      // Within a chunk a block starts past the last one's end, its prefix and its block header.
      if (i > 0 && nodes[i][0] != nodes[i - 1].back() + 2 * kBytes) ++newChunks;
    }
    EXPECT_LE(newChunks, 5u); // about 1 MB in chunks of 64 KB, 128 KB...
    // A block larger than a quarter of a chunk comes from the heap.
    TNodeArena large;
    constexpr size_t kLarge = size_t{3} << 20;
    ASSERT_TRUE(large.Reserve(1, kLarge, &region));
    void* node = large.Take(kLarge);
    std::memset(node, 1, kLarge);
    large.Give(node);
  }
  for (size_t i = 0; i < arenas.size(); i += 2) {
    for (unsigned char* node : nodes[i]) arenas[i].Give(node); // the last one frees its block
    nodes[i].clear();
  }
  for (size_t i = 1; i < arenas.size(); i += 2)
    EXPECT_EQ(nodes[i].back()[kBytes - 1], static_cast<unsigned char>(nodes[i].size() - 1)) << i;
  // A list grown past its reservation takes further blocks from the heap as before.
  const std::vector<unsigned char*> more = TakeMany(arenas[1], 40);
  EXPECT_EQ(more.back()[0], 39);
}

// A region told how much is coming takes its first chunk that large (at most the largest chunk, which
// starts on a huge page), so the same blocks need no further chunk; a small expectation changes nothing.
TEST(TNodeRegion, AnExpectedSizeMakesTheFirstChunkThatLarge) {
  constexpr size_t kNodes = 8;
  const struct {
    size_t expected;
    bool moreChunks;
    bool onHugePage;
  } cases[] = {{0, true, false}, {1, true, false}, {size_t{1} << 20, false, false}, {SIZE_MAX, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    std::vector<TNodeArena> arenas(1000);
    TNodeRegion region;
    region.Expect(c.expected);
    size_t newChunks = 0;
    unsigned char* last = nullptr;
    for (TNodeArena& arena : arenas) {
      ASSERT_TRUE(arena.Reserve(kNodes, kBytes, &region));
      const std::vector<unsigned char*> nodes = TakeMany(arena, kNodes);
      if (last != nullptr && nodes.front() != last + 2 * kBytes) ++newChunks;
      last = nodes.back();
      if (&arena == &arenas.front() && c.onHugePage) {
        EXPECT_LT(reinterpret_cast<uintptr_t>(nodes.front()) % kHugePageBytes, 256u);
      }
    }
    EXPECT_EQ(newChunks > 0, c.moreChunks) << newChunks; // about 300 KB of blocks
  }
}

} // namespace
} // namespace Contara
