#include "Fundal/ResultCodes.h"
#include "Fundal/testing/NewFailure.h"
#include "Streamel/TBlockInput.h"
#include "Streamel/testing/TFailingIStream.h"
#include "StreamelFixtures.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace Streamel {
namespace {

using Fundal::kFailed;
using Fundal::kOk;
using Fundal::kOutOfMemory;

constexpr uint32_t kBlock = 4096;

// A stream over a file of `bytes` (pseudo-random, so that a byte from the wrong place shows).
struct TOverFile {
  explicit TOverFile(size_t size)
      : bytes(PseudoRandomBytes(size, 7)), stream(new Testing::TFailingIStream()) {
    WriteFileBytes(path, bytes);
    EXPECT_EQ(stream->SetFileName(path.c_str()), kOk);
    EXPECT_EQ(stream->Open(0), kOk);
  }
  bool Holds(const void* at, uint64_t pos, uint64_t n) const {
    return pos + n <= bytes.size() && std::memcmp(at, bytes.data() + pos, n) == 0;
  }
  TTempDir dir;
  std::string path = dir.File("blocks");
  std::string bytes;
  Fundal::TOwnedPtr<Testing::TFailingIStream> stream;
};

enum class TStep { kTake, kRead, kSkip, kMoveStream };

// What holds whichever way a short stream fails.
class TBlockInputEitherWay : public ::testing::TestWithParam<TShortStream> {};
INSTANTIATE_TEST_SUITE_P(ShortStream, TBlockInputEitherWay,
                         ::testing::Values(TShortStream::kAtTheBlock, TShortStream::kAtTheBytes));

// Takes, reads and skips of every size around a block, from a start inside the file: each gives the
// file's bytes at its position, another user moving the stream between them changes nothing, and
// Settle leaves the stream where the reader stands.
TEST_P(TBlockInputEitherWay, TakesReadsAndSkipsAcrossBlocksGiveTheFilesBytes) {
  const TShortStream shortStream = GetParam();
  for (const uint32_t slice : {0u, 1000u}) {
    SCOPED_TRACE(slice);
    TOverFile over(40000);
    over.stream->slice = slice;
    constexpr uint32_t kStart = 100;
    TBlockInput<> in(*over.stream, kStart, 39000, kBlock, shortStream);
    const std::pair<TStep, uint32_t> steps[] = {
        {TStep::kTake, 0},    {TStep::kRead, 1},    {TStep::kTake, 60},      {TStep::kSkip, 100},
        {TStep::kRead, 4000}, {TStep::kTake, 100},  {TStep::kSkip, 5000},    {TStep::kMoveStream, 0},
        {TStep::kRead, 500},  {TStep::kTake, 4096}, {TStep::kRead, 4097},    {TStep::kSkip, 3},
        {TStep::kTake, 9000}, {TStep::kRead, 4095}, {TStep::kMoveStream, 0}, {TStep::kSkip, 7000},
        {TStep::kTake, 9}};
    uint64_t pos = kStart;
    for (const auto& [step, n] : steps) {
      SCOPED_TRACE(std::to_string(int(step)) + " of " + std::to_string(n) + " at " + std::to_string(pos));
      if (step == TStep::kTake) {
        const uint8_t* taken = in.Take(n);
        ASSERT_NE(taken, nullptr);
        EXPECT_TRUE(over.Holds(taken, pos, n));
        EXPECT_EQ(in.OffsetOf(taken), pos - kStart);
      } else if (step == TStep::kRead) {
        std::vector<char> got(n + 1);
        ASSERT_EQ(in.Read(got.data(), n), kOk);
        EXPECT_TRUE(over.Holds(got.data(), pos, n));
      } else if (step == TStep::kSkip) {
        in.Skip(n);
      } else {
        ASSERT_EQ(over.stream->SeekAbs(0), kOk);
      }
      if (step != TStep::kMoveStream) pos += n;
      EXPECT_EQ(in.Pos(), pos);
      EXPECT_EQ(in.Left(), kStart + 39000 - pos);
    }
    EXPECT_EQ(in.Error(), kOk);
    ASSERT_EQ(in.Settle(), kOk);
    uint32_t streamPos = 0;
    ASSERT_EQ(over.stream->GetPos(&streamPos), kOk);
    EXPECT_EQ(streamPos, pos);
  }
}

// Moves to records out of order: a position in the buffer (ahead, or taken since the last read) is
// served without a read of the stream, any other reads a block there; past the bytes given nothing is
// left.
TEST_P(TBlockInputEitherWay, MovesServeTheBufferAndReadElsewhere) {
  const TShortStream shortStream = GetParam();
  TOverFile over(40000);
  constexpr uint32_t kStart = 1000, kSize = 30000;
  TBlockInput<> in(*over.stream, kStart, kSize, kBlock, shortStream);
  struct Move {
    uint64_t to;  // the stream position
    uint32_t take;
    bool reads;   // the stream is read
  };
  const Move moves[] = {{kStart + 10, 20, true},           {kStart + 100, 20, false},
                        {kStart + 12, 20, false},           {kStart + kBlock + 9, 20, true},
                        {kStart + kBlock + 9, 5, false},    {kStart + 200, 8, true},
                        {kStart + 20000, 100, true},        {kStart + 20100, 2 * kBlock + 1, true},
                        {kStart + 20200, 30, false},        {kStart + kSize - 1, 1, true},
                        {kStart, 0, false},                 {500, 10, true},
                        {kStart + kSize + 50, 0, false}};
  for (const Move& move : moves) {
    SCOPED_TRACE(std::to_string(move.to) + " take " + std::to_string(move.take));
    const uint32_t readsBefore = over.stream->reads;
    in.MoveTo(move.to);
    const uint64_t pos = std::clamp<uint64_t>(move.to, kStart, kStart + kSize);
    EXPECT_EQ(in.Pos(), pos);
    EXPECT_EQ(in.Left(), kStart + kSize - pos);
    const uint8_t* taken = in.Take(move.take);
    ASSERT_NE(taken, nullptr);
    EXPECT_TRUE(over.Holds(taken, pos, move.take));
    if (move.take != 0) {
      EXPECT_EQ(in.OffsetOf(taken), pos - kStart);
    }
    EXPECT_EQ(over.stream->reads != readsBefore, move.reads);
  }
  EXPECT_EQ(in.Left(), 0u);
  EXPECT_EQ(in.Take(1), nullptr);
  EXPECT_EQ(in.Error(), kOk);
}

// A take or a read of 0, a block, a block and one, the size given and one past it, from the start:
// the bytes when they are there; past the size nothing is taken or read and the reader stays usable.
TEST_P(TBlockInputEitherWay, TakesAndReadsAtEveryLimit) {
  const TShortStream shortStream = GetParam();
  constexpr uint32_t kSize = 3 * kBlock + 5;
  for (const bool take : {true, false}) {
    for (const uint64_t n :
         {uint64_t{0}, uint64_t{kBlock}, uint64_t{kBlock + 1}, uint64_t{kSize}, uint64_t{kSize + 1}}) {
      SCOPED_TRACE((take ? "take " : "read ") + std::to_string(n));
      TOverFile over(kSize + 100);  // the file goes on past the size given
      TBlockInput<> in(*over.stream, 0, kSize, kBlock, shortStream);
      std::vector<uint8_t> read(kSize + 1);
      const bool there = n <= kSize;
      if (take) {
        const uint8_t* taken = in.Take(n);
        ASSERT_EQ(taken != nullptr, there);
        if (there) {
          EXPECT_TRUE(over.Holds(taken, 0, n));
        }
      } else {
        ASSERT_EQ(in.Read(read.data(), n), there ? kOk : kFailed);
        if (there) {
          EXPECT_TRUE(over.Holds(read.data(), 0, n));
        }
      }
      EXPECT_EQ(in.Error(), kOk);
      EXPECT_EQ(in.Left(), there ? kSize - n : kSize);
      ASSERT_EQ(in.Read(read.data(), in.Left()), kOk);
      EXPECT_TRUE(over.Holds(read.data(), there ? n : 0, kSize - (there ? n : 0)));
      EXPECT_EQ(in.Take(1), nullptr);
    }
  }
}

// The stream failing at its n-th seek or read, for every n a walk over the file makes: the take or read
// that meets it answers the stream's code, which stays; Restart lets the next try work.
TEST_P(TBlockInputEitherWay, AStreamFailingAtEachCallAnswersItsCode) {
  const TShortStream shortStream = GetParam();
  constexpr uint32_t kSize = 8 * kBlock;
  // Takes and reads of a record, a block and more, so that every kind of read meets the failure.
  auto walk = [](TBlockInput<>& in) {
    std::vector<uint8_t> bytes(2 * kBlock);
    for (const uint32_t n : {100u, kBlock + 1, 2 * kBlock, 50u})
      if (in.Read(bytes.data(), n) != kOk || in.Take(n) == nullptr) return in.Error();
    return kOk;
  };
  for (const bool seek : {true, false}) {
    uint32_t calls = 0;
    {
      TOverFile over(kSize);
      TBlockInput<> in(*over.stream, 0, kSize, kBlock, shortStream);
      ASSERT_EQ(walk(in), kOk);
      calls = seek ? over.stream->seeks : over.stream->reads;
    }
    ASSERT_GT(calls, 2u);
    for (uint32_t n = 1; n <= calls; ++n) {
      SCOPED_TRACE((seek ? "seek " : "read ") + std::to_string(n));
      TOverFile over(kSize);
      (seek ? over.stream->failSeek : over.stream->failRead) = n;
      TBlockInput<> in(*over.stream, 0, kSize, kBlock, shortStream);
      EXPECT_EQ(walk(in), Fundal::kNotImplemented);
      EXPECT_EQ(in.Error(), Fundal::kNotImplemented);
      EXPECT_EQ(in.Take(in.Left()), nullptr);
      over.stream->failSeek = over.stream->failRead = 0;
      in.Restart(0, kSize);
      EXPECT_EQ(walk(in), kOk);
    }
  }
}

// A stream that ends before the size given fails as kFailed: at the block that reaches past its end,
// even when the bytes asked for are there, or at the first byte it lacks. A piece of a block or more
// read straight fails either way.
TEST(TBlockInput, AStreamShorterThanItsSizeFails) {
  TOverFile over(10000);
  std::vector<uint8_t> bytes(5000);
  for (const TShortStream shortStream : {TShortStream::kAtTheBlock, TShortStream::kAtTheBytes}) {
    const bool atTheBlock = shortStream == TShortStream::kAtTheBlock;
    SCOPED_TRACE(atTheBlock);
    TBlockInput<> in(*over.stream, 0, 20000, kBlock, shortStream);
    ASSERT_NE(in.Take(2 * kBlock), nullptr);
    if (!atTheBlock) {
      const uint8_t* last = in.Take(10000 - 2 * kBlock);
      ASSERT_NE(last, nullptr);
      EXPECT_TRUE(over.Holds(last, 2 * kBlock, 10000 - 2 * kBlock));
    }
    EXPECT_EQ(in.Read(bytes.data(), 1), kFailed);
    EXPECT_EQ(in.Error(), kFailed);
    TBlockInput<> straight(*over.stream, 9000, 20000, kBlock, shortStream);
    EXPECT_EQ(straight.Read(bytes.data(), 5000), kFailed);
    EXPECT_EQ(straight.Error(), kFailed);
  }
}

// The buffer failing to grow answers kOutOfMemory, nothing thrown, and a reserved buffer serves every
// read without allocating.
TEST_P(TBlockInputEitherWay, MemoryRunningOutAnswersOutOfMemory) {
  const TShortStream shortStream = GetParam();
  TOverFile over(5 * kBlock);
  Fundal::Testing::ExpectFailureAnswersWhenNewFails([&] {
    TBlockInput<> in(*over.stream, 0, 5 * kBlock, kBlock, shortStream);
    in.Take(3 * kBlock);
    return in.Error();
  });
  Fundal::Testing::ExpectFailureAnswersWhenNewFails([&] {
    TBlockInput<> in(*over.stream, 0, 5 * kBlock, kBlock, shortStream);
    return in.Reserve();
  });
  TBlockInput<> in(*over.stream, 0, 5 * kBlock, kBlock, shortStream);
  ASSERT_EQ(in.Reserve(), kOk);
  std::vector<uint8_t> bytes(5 * kBlock);
  Fundal::Testing::FailNthNew(1);
  for (const uint32_t n : {10u, kBlock, kBlock + 1, 100u}) EXPECT_EQ(in.Read(bytes.data(), n), kOk);
  EXPECT_NE(in.Take(kBlock - 100), nullptr);
  EXPECT_TRUE(Fundal::Testing::NewFailurePending());
  Fundal::Testing::FailNthNew(0);
}

} // namespace
} // namespace Streamel
