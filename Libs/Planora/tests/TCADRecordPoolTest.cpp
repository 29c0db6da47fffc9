// The record pool: records in the order they were made, each 16 bytes past a cache line; given-back room
// handed out again for records of any size; chunks back to the heap with their last record; records
// that outlive their pool; large records on their own.
#include "Planora/TCADRecordPool.h"

#include "Planora/CADEntityData.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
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

// Slots given back side by side join; a record takes the free slot that fits it best, an exact one
// first, and the rest of a longer one stays free for another.
TEST(TCADRecordPool, GivenBackRoomServesRecordsOfAnySize) {
  TCADRecordPool pool;
  void* small = pool.Take(100);  // 2 lines with the head
  void* large = pool.Take(400);  // 7
  void* between = pool.Take(100);
  void* alone = pool.Take(100);
  void* last = pool.Take(100);   // keeps the others off the room still to cut
  for (void* record : {small, large, alone}) pool.Give(record);
  EXPECT_TRUE(pool.SlotsAreSound());
  EXPECT_EQ(pool.Take(110), alone);  // the exact fit, not a piece of the 9 lines
  void* piece = pool.Take(200);      // 4 lines of the 9 joined
  EXPECT_EQ(piece, small);
  EXPECT_EQ(pool.Take(250), static_cast<unsigned char*>(small) + 4 * 64); // the other 5
  EXPECT_TRUE(pool.SlotsAreSound());
  void* fresh = pool.Take(100);
  EXPECT_EQ(fresh, static_cast<unsigned char*>(last) + 2 * 64);
  for (void* record : {piece, static_cast<void*>(static_cast<unsigned char*>(small) + 4 * 64), between, alone,
                       last, fresh})
    pool.Give(record);
  EXPECT_TRUE(pool.SlotsAreSound());
  void* again = pool.Take(100);
  EXPECT_EQ(again, small); // all back: the chunk is cut from its start again
  pool.Give(again);
}

// A record outlives its pool; given back later (through any pool) it takes its chunk to the heap with it,
// as LeakSanitizer sees.
TEST(TCADRecordPool, ARecordOutlivesItsPoolAndItsChunkGoesWithIt) {
  std::optional<TCADRecordPool> maker(std::in_place);
  void* record = maker->Take(300);
  void* other = maker->Take(300);
  std::memset(record, 1, 300);
  maker->Give(other);
  maker.reset();
  std::memset(record, 2, 300); // still the record's memory (the sanitizers would say otherwise)
  TCADRecordPool later;
  later.Give(record);
  EXPECT_EQ(later.HeldBytes(), 0u);
}

// A chunk goes back to the heap as soon as its last record does; the one being cut starts over instead.
TEST(TCADRecordPool, AChunkWhoseRecordsAllCameBackGoesBackToTheHeap) {
  TCADRecordPool pool;
  std::vector<void*> records;
  for (int i = 0; i < 20000; ++i) records.push_back(pool.Take(480));
  const size_t held = pool.HeldBytes();
  EXPECT_GE(held, records.size() * 512);
  // The first half back: the chunks that held only those go, the one shared with the second half stays.
  for (size_t i = 0; i < records.size() / 2; ++i) pool.Give(records[i]);
  EXPECT_TRUE(pool.SlotsAreSound());
  EXPECT_LE(pool.HeldBytes(), held - (size_t{3} << 20)); // of the 5 MB given back, in growing chunks
  for (size_t i = records.size() / 2; i < records.size(); ++i) pool.Give(records[i]);
  EXPECT_TRUE(pool.SlotsAreSound());
  EXPECT_LE(pool.HeldBytes(), size_t{1} << 20); // the largest chunk, being cut
  EXPECT_GT(pool.HeldBytes(), 0u);
}

// What the issue measured on a drawing, on the pool's own books: records of one size, all back (a Clear)
// or all but one in ten back at random, then records of another size: the pool holds little more than
// a fresh pool holding the same records.
TEST(TCADRecordPool, RecordsOfAnotherSizeTakeTheRoomOfThoseGivenBack) {
  constexpr size_t kLine = 480, kText = 736; // a line's and a text's record
  struct Case {
    size_t keepEvery; // 0: none kept
    double most;      // of a fresh pool's bytes
  } cases[] = {{0, 1.1}, {10, 1.1}};
  for (const Case c : cases) {
    SCOPED_TRACE(c.keepEvery);
    std::mt19937 random(7);
    TCADRecordPool pool;
    std::vector<void*> lines;
    for (int i = 0; i < 50000; ++i) lines.push_back(pool.Take(kLine));
    std::shuffle(lines.begin(), lines.end(), random);
    size_t kept = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (c.keepEvery != 0 && i % c.keepEvery == 0) {
        lines[kept++] = lines[i];
      } else {
        pool.Give(lines[i]);
      }
    }
    lines.resize(kept);
    const size_t texts = 50000 - kept;
    std::vector<void*> records;
    for (size_t i = 0; i < texts; ++i) records.push_back(pool.Take(kText));
    ASSERT_TRUE(pool.SlotsAreSound());
    TCADRecordPool fresh;
    std::vector<void*> freshRecords;
    for (size_t i = 0; i < kept; ++i) freshRecords.push_back(fresh.Take(kLine));
    for (size_t i = 0; i < texts; ++i) freshRecords.push_back(fresh.Take(kText));
    const std::string name = c.keepEvery == 0 ? "AllBack" : "OneInTenKept";
    RecordProperty(name + "HeldBytes", std::to_string(pool.HeldBytes()));
    RecordProperty(name + "FreshBytes", std::to_string(fresh.HeldBytes()));
    EXPECT_LE(static_cast<double>(pool.HeldBytes()), c.most * static_cast<double>(fresh.HeldBytes()))
        << pool.HeldBytes() << " bytes against " << fresh.HeldBytes();
    for (void* record : freshRecords) fresh.Give(record);
    for (void* record : records) pool.Give(record);
    for (void* record : lines) pool.Give(record);
    EXPECT_LE(pool.HeldBytes(), size_t{1} << 20);
  }
}

// Records of random sizes taken and given back at random, checked against a model of the live ones:
// they never overlap, keep their bytes, and the pool's slots stay sound; all back, one chunk remains.
TEST(TCADRecordPool, RandomTakesAndGivesKeepEveryRecordWhole) {
  std::mt19937 random(11);
  TCADRecordPool pool;
  struct Live {
    unsigned char* record;
    size_t bytes;
    unsigned char fill;
  };
  std::vector<Live> live;
  std::map<uintptr_t, uintptr_t> spans; // start -> end of each live record's slot
  const auto check = [&](const Live& l) {
    for (size_t k = 0; k < l.bytes; k += 37) ASSERT_EQ(l.record[k], l.fill);
    ASSERT_EQ(l.record[l.bytes - 1], l.fill);
  };
  for (int step = 0; step < 20000; ++step) {
    if (live.empty() || std::uniform_int_distribution<int>(0, 9)(random) < 6) {
      const size_t bytes = std::uniform_int_distribution<size_t>(1, 2100)(random);
      auto* record = static_cast<unsigned char*>(pool.Take(bytes));
      ASSERT_NE(record, nullptr);
      ASSERT_EQ(Address(record) % 64, 16u);
      const uintptr_t start = Address(record), end = start + bytes;
      const auto next = spans.lower_bound(start);
      ASSERT_TRUE(next == spans.end() || next->first >= end) << step;
      ASSERT_TRUE(next == spans.begin() || std::prev(next)->second <= start) << step;
      spans.emplace(start, end);
      const auto fill = static_cast<unsigned char>(step);
      std::memset(record, fill, bytes);
      live.push_back({record, bytes, fill});
    } else {
      const size_t at = std::uniform_int_distribution<size_t>(0, live.size() - 1)(random);
      check(live[at]);
      spans.erase(Address(live[at].record));
      pool.Give(live[at].record);
      live[at] = live.back();
      live.pop_back();
    }
    if (step % 500 == 0) {
      ASSERT_TRUE(pool.SlotsAreSound()) << step;
    }
  }
  for (const Live& l : live) {
    check(l);
    pool.Give(l.record);
  }
  EXPECT_TRUE(pool.SlotsAreSound());
  EXPECT_LE(pool.HeldBytes(), size_t{1} << 20);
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
  // Every other one back, then the rest through a later pool: each goes back to the pool that cut it.
  for (size_t i = 0; i < records.size(); i += 2) pool.Give(records[i]);
  EXPECT_TRUE(pool.SlotsAreSound());
  TCADRecordPool later;
  for (size_t i = 1; i < records.size(); i += 2) later.Give(records[i]);
  EXPECT_TRUE(pool.SlotsAreSound());
  EXPECT_EQ(later.HeldBytes(), 0u);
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
