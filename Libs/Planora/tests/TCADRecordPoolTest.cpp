// The record pool: records in the order they were made, each 16 bytes past a cache line; given-back
// records handed out again by size; records that outlive their pool; large records on their own.
#include "Planora/TCADRecordPool.h"

#include "Planora/CADEntityData.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace Planora {
namespace {

uintptr_t Address(const void* record) { return reinterpret_cast<uintptr_t>(record); }

TEST(TCADRecordPool, RecordsLieSideBySideInOrderEachPastALineStart) {
  TCADRecordPool pool;
  const size_t sizes[] = {sizeof(CADEntityData_Point), sizeof(CADEntityData_Line), sizeof(CADEntityData_Polyline),
                          sizeof(CADEntityData_Text), 1, 48, 49, 64};
  std::vector<void*> records;
  for (int round = 0; round < 3; ++round)
    for (const size_t size : sizes) {
      void* record = pool.Take(size);
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(Address(record) % 64, 16u) << size;
      std::memset(record, 0xA5, size);
      if (!records.empty()) {
        const size_t previous = sizes[(records.size() - 1) % std::size(sizes)];
        // The slot of the one before: its bytes and the 16-byte head, rounded up to whole lines.
        EXPECT_EQ(Address(record) - Address(records.back()), (previous + 16 + 63) / 64 * 64) << size;
      }
      records.push_back(record);
    }
  for (void* record : records) pool.Give(record);
}

TEST(TCADRecordPool, GivenBackRecordsComeBackForTheirSlotSizeOnly) {
  TCADRecordPool pool;
  void* small = pool.Take(100);
  void* large = pool.Take(400);
  pool.Give(small);
  pool.Give(large);
  void* other = pool.Take(200); // another slot size: a fresh slot
  EXPECT_NE(other, small);
  EXPECT_NE(other, large);
  EXPECT_EQ(pool.Take(110), small); // the same number of lines
  EXPECT_EQ(pool.Take(400), large);
  void* fresh = pool.Take(400);
  EXPECT_NE(fresh, large);
  for (void* record : {small, large, other, fresh}) pool.Give(record);
}

TEST(TCADRecordPool, ARecordOutlivesItsPoolAndJoinsTheChainsOfAnother) {
  std::optional<TCADRecordPool> maker(std::in_place);
  void* record = maker->Take(300);
  std::memset(record, 1, 300);
  maker.reset();
  std::memset(record, 2, 300); // still the record's memory (the sanitizers would say otherwise)
  TCADRecordPool other;
  other.Give(record);
  void* again = other.Take(300);
  EXPECT_EQ(again, record);
  other.Give(again); // freed with the other pool's chains; LeakSanitizer sees the chunk go
}

TEST(TCADRecordPool, ManyChunksAndLargeRecordsAreFreedEachOnItsOwn) {
  TCADRecordPool pool;
  std::vector<void*> records;
  for (int i = 0; i < 10000; ++i) records.push_back(pool.Take(i % 7 == 0 ? 5000 : 440 + 8 * (i % 9)));
  for (void* record : records) {
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(Address(record) % 16, 0u);
  }
  std::memset(records[0], 3, 5000);
  // Every other one back, then the pool ends with the rest still out, and they go back to no pool's
  // chains but a later one's.
  for (size_t i = 0; i < records.size(); i += 2) pool.Give(records[i]);
  TCADRecordPool later;
  for (size_t i = 1; i < records.size(); i += 2) later.Give(records[i]);
}

TEST(TCADRecordPool, RecordsAboutTheLargestPooledSizeAreRecordsOfTheirOwn) {
  // Up to and past the largest slot: the 16-byte head takes a record of the last 16 bytes below the
  // limit into one line more than the pool keeps chains for.
  TCADRecordPool pool;
  std::vector<void*> records{pool.Take(100)}; // so that the pool cuts from a chunk
  for (size_t size = 2000; size <= 2100; size += 4) records.push_back(pool.Take(size));
  for (size_t i = 0; i < records.size(); ++i) {
    ASSERT_NE(records[i], nullptr);
    EXPECT_EQ(Address(records[i]) % 64, 16u) << i;
    for (size_t j = 0; j < i; ++j) EXPECT_NE(records[i], records[j]) << i << " " << j;
  }
  for (size_t i = 1; i < records.size(); ++i) std::memset(records[i], 7, 2000 + 4 * (i - 1));
  for (void* record : records) pool.Give(record);
  for (size_t size = 2000; size <= 2100; size += 4) {
    void* again = pool.Take(size);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Address(again) % 64, 16u) << size;
    std::memset(again, 8, size);
    pool.Give(again);
  }
}

TEST(TCADRecordPool, SizesBeyondAnyHeapAnswerNull) {
  TCADRecordPool pool;
  EXPECT_EQ(pool.Take(SIZE_MAX), nullptr);
  EXPECT_EQ(pool.Take(SIZE_MAX / 2 + 1), nullptr);
}

} // namespace
} // namespace Planora
