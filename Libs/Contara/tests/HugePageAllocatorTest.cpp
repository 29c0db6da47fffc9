#include "Contara/HugePageAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace Contara::testing {
namespace {

// Arrays below the threshold and from it on (one huge page and past it, and a lowered threshold) keep
// their elements across growth; the large ones start on a huge page.
TEST(THugePageAllocator, ArraysOfEverySizeKeepTheirElementsAndLargeOnesStartOnAHugePage) {
  constexpr size_t kPerPage = kHugePageBytes / sizeof(uint64_t);
  for (const size_t count : {size_t{0}, size_t{1}, size_t{1000}, kPerPage - 1, kPerPage, kPerPage + 1,
                             3 * kPerPage + 5}) {
    SCOPED_TRACE(count);
    std::vector<uint64_t, THugePageAllocator<uint64_t>> large;
    std::vector<uint64_t, THugePageAllocator<uint64_t, kScratchHugePageBytes>> scratch;
    for (uint64_t i = 0; i < count; ++i) {
      large.push_back(i * 7);
      scratch.push_back(i * 7);
    }
    std::vector<uint64_t> expected(count);
    for (uint64_t i = 0; i < count; ++i) expected[i] = i * 7;
    EXPECT_TRUE(std::equal(large.begin(), large.end(), expected.begin(), expected.end()));
    EXPECT_TRUE(std::equal(scratch.begin(), scratch.end(), expected.begin(), expected.end()));
    const auto onHugePage = [](const void* at) { return reinterpret_cast<uintptr_t>(at) % kHugePageBytes == 0; };
    if (large.capacity() * sizeof(uint64_t) >= kHugePageBytes) {
      EXPECT_TRUE(onHugePage(large.data()));
    }
    if (scratch.capacity() * sizeof(uint64_t) >= kScratchHugePageBytes) {
      EXPECT_TRUE(onHugePage(scratch.data()));
    }
  }
}

TEST(THugePageAllocator, ImpossibleSizesThrow) {
  THugePageAllocator<uint64_t> allocator;
  EXPECT_THROW((void)allocator.allocate(SIZE_MAX / 4), std::bad_array_new_length);
  std::vector<uint64_t, THugePageAllocator<uint64_t>> array;
  EXPECT_THROW(array.reserve(array.max_size() + 1), std::length_error);
}

// Sizes that are no multiple of a huge page (a list's block is a header and whole nodes) are taken
// whole: first and last byte writable, the large ones on a huge page; an impossible size is null.
TEST(AllocHugePageBlock, BlocksOfAnySizeAreWholeAndLargeOnesStartOnAHugePage) {
  for (const size_t bytes : {size_t{1}, kHugePageBytes - 1, 2 * kHugePageBytes, 2 * kHugePageBytes + 1,
                             2 * kHugePageBytes + 4095, 3 * kHugePageBytes + 123}) {
    SCOPED_TRACE(bytes);
    auto* block = static_cast<unsigned char*>(AllocHugePageBlock(bytes));
    ASSERT_NE(block, nullptr);
    block[0] = 1;
    block[bytes - 1] = 2;
    if (bytes >= 2 * kHugePageBytes) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kHugePageBytes, 0U);
    }
    std::free(block);
  }
  EXPECT_EQ(AllocWholeHugePages(SIZE_MAX), nullptr);
  EXPECT_EQ(AllocHugePageBlock(SIZE_MAX - 1), nullptr);
}

} // namespace
} // namespace Contara::testing
