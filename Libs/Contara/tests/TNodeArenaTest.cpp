#include "Contara/TNodeArena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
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
    keeper.Adopt(other);
    const std::vector<unsigned char*> fresh = TakeMany(other, 2); // the other arena starts afresh
    for (unsigned char* node : fresh) other.Give(node);
  }
  EXPECT_EQ(moved[49][0], 49); // still the keeper's memory
  EXPECT_EQ(keeper.Take(kBytes), moved[10]); // given-back nodes came along
  for (size_t i = 0; i < moved.size(); ++i) keeper.Give(moved[i]);
  for (unsigned char* node : own) keeper.Give(node);
}

} // namespace
} // namespace Contara
