/*
 * Checks contents, positions, answers and reference counts of the memory stream, then what happens
 * when memory runs out. Positions are read back with a move of zero from the current position.
 * Failures come from two sources: a hook that the task allocator asks, and forced failures of new,
 * which reach the stream's vector.
 */
#include "Com/MemoryStream.h"

#include "Fundal/AllocFailure.h"
#include "Fundal/testing/NewFailure.h"

#include <string>

#include <gtest/gtest.h>

namespace Com {
namespace {

// The stream's destructor is private, so unique_ptr cannot delete it. Release gives up the one
// reference a new stream starts with.
struct Releaser {
  void operator()(MemoryStream* s) const { s->Release(); }
};
using Holder = std::unique_ptr<MemoryStream, Releaser>;

// The size is passed along, so zero bytes inside the contents survive.
std::string Contents(const MemoryStream& s) { return std::string(reinterpret_cast<const char*>(s.Data()), s.Size()); }

TEST(MemoryStreamWrite, GrowsOverwritesAndFillsGapsWithZeros) {
  Holder stream(new MemoryStream);
  ULONG written = 0;
  ASSERT_EQ(stream->Write("abcdef", 6, &written), S_OK);
  EXPECT_EQ(written, 6u);
  ASSERT_EQ(stream->Seek(2, STREAM_SEEK_SET, nullptr), S_OK);
  ASSERT_EQ(stream->Write("XY", 2, nullptr), S_OK);
  // Two past the end of six bytes is position 8: bytes 6 and 7 become zeros and the z makes nine
  // bytes. The expected string needs its length for the same zeros.
  ASSERT_EQ(stream->Seek(2, STREAM_SEEK_END, nullptr), S_OK);
  ASSERT_EQ(stream->Write("z", 1, nullptr), S_OK);
  EXPECT_EQ(Contents(*stream), std::string("abXYef\0\0z", 9));
  EXPECT_EQ(stream->Write(nullptr, 1, &written), E_INVALIDARG);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(stream->Write(nullptr, 0, nullptr), S_OK);
}

TEST(MemoryStreamWrite, LimitIsRefusedWithoutWriting) {
  Holder stream(new MemoryStream);
  // Seeking allocates nothing, so the limit can be tested on an empty block.
  ASSERT_EQ(stream->Seek(kMaxMemoryStreamSize - 1, STREAM_SEEK_SET, nullptr), S_OK);
  // Starts at 9 to show that a refused write sets the count to 0.
  ULONG written = 9;
  EXPECT_EQ(stream->Write("ab", 2, &written), E_OUTOFMEMORY);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(stream->Size(), 0u);
  EXPECT_EQ(stream->SetSize(kMaxMemoryStreamSize + 1), E_OUTOFMEMORY);
}

TEST(MemoryStreamRead, ShortAtTheEndAndNothingPastIt) {
  Holder stream(new MemoryStream);
  ASSERT_EQ(stream->Assign("0123456789", 10), S_OK);
  char buf[8];
  ULONG read = 0;
  // Position 10 - 3 = 7 leaves three of the eight bytes asked for.
  ASSERT_EQ(stream->Seek(-3, STREAM_SEEK_END, nullptr), S_OK);
  EXPECT_EQ(stream->Read(buf, 8, &read), S_OK);
  EXPECT_EQ(std::string(buf, read), "789");
  ASSERT_EQ(stream->Seek(50, STREAM_SEEK_SET, nullptr), S_OK);
  EXPECT_EQ(stream->Read(buf, 8, &read), S_OK);
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(stream->Read(nullptr, 1, &read), E_INVALIDARG);
}

TEST(MemoryStreamSeek, OriginsAndRefusals) {
  Holder stream(new MemoryStream);
  ASSERT_EQ(stream->Assign("0123456789", 10), S_OK);
  struct Case {
    int64_t move;
    DWORD origin;
    HRESULT hr;
    uint64_t pos; // afterwards (starts at 4)
  };
  // From 4, a move of -4 reaches 0 and is allowed, while -5 would give -1. INT64_MAX from the end
  // overflows when the size of 10 is added.
  const Case cases[] = {{3, STREAM_SEEK_SET, S_OK, 3},     {-1, STREAM_SEEK_CUR, S_OK, 3},
                        {-4, STREAM_SEEK_CUR, S_OK, 0},    {-5, STREAM_SEEK_CUR, E_INVALIDARG, 4},
                        {0, STREAM_SEEK_END, S_OK, 10},    {-11, STREAM_SEEK_END, E_INVALIDARG, 4},
                        {0, 7, E_INVALIDARG, 4},           {INT64_MAX, STREAM_SEEK_END, E_INVALIDARG, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.move << " from " << c.origin);
    // Goes back to 4 before each case, so that a refused move shows as an unchanged 4.
    ASSERT_EQ(stream->Seek(4, STREAM_SEEK_SET, nullptr), S_OK);
    uint64_t pos = 99;
    EXPECT_EQ(stream->Seek(c.move, c.origin, &pos), c.hr);
    uint64_t now = 0;
    ASSERT_EQ(stream->Seek(0, STREAM_SEEK_CUR, &now), S_OK);
    EXPECT_EQ(now, c.pos);
    if (c.hr == S_OK) {
      EXPECT_EQ(pos, c.pos);
    }
  }
}

TEST(MemoryStreamSetSize, CutsAndZeroExtendsKeepingThePosition) {
  Holder stream(new MemoryStream);
  ASSERT_EQ(stream->Assign("abcdef", 6), S_OK);
  ASSERT_EQ(stream->Seek(5, STREAM_SEEK_SET, nullptr), S_OK);
  // The position stays at 5, now past the end. Growing again must bring zeros and not the old
  // "de".
  EXPECT_EQ(stream->SetSize(3), S_OK);
  EXPECT_EQ(Contents(*stream), "abc");
  EXPECT_EQ(stream->SetSize(5), S_OK);
  EXPECT_EQ(Contents(*stream), std::string("abc\0\0", 5));
  uint64_t pos = 0;
  ASSERT_EQ(stream->Seek(0, STREAM_SEEK_CUR, &pos), S_OK);
  EXPECT_EQ(pos, 5u);
  STATSTG stat;
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_DEFAULT), S_OK);
  EXPECT_EQ(stat.type, STGTY_STREAM);
  EXPECT_EQ(stat.cbSize, 5u);
  EXPECT_EQ(stat.pwcsName, nullptr);
  EXPECT_EQ(stream->Stat(nullptr, 0), E_INVALIDARG);
}

TEST(MemoryStreamRelease, CountStartsAtOneAndQueryInterfaceFails) {
  // Held by a plain pointer, since the test itself counts the references down to 0.
  auto* stream = new MemoryStream;
  void* out = stream;
  EXPECT_EQ(stream->QueryInterface(IID{}, &out), E_FAIL);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(stream->AddRef(), 2u);
  EXPECT_EQ(stream->Release(), 1u);
  IStream* clone = nullptr;
  EXPECT_EQ(stream->Clone(&clone), E_NOTIMPL);
  EXPECT_EQ(stream->Commit(0), S_OK);
  EXPECT_EQ(stream->Release(), 0u); // deleted: LeakSanitizer would report otherwise
}

TEST(CoTaskMemAlloc, FollowsTheAllocationHook) {
  void* block = CoTaskMemAlloc(16);
  EXPECT_NE(block, nullptr);
  CoTaskMemFree(block);
  CoTaskMemFree(nullptr);
  // The hook fails just the next allocation. The one after it succeeds, and also shows that zero
  // bytes still give a block.
  Fundal::FailNthAllocation(1);
  EXPECT_EQ(CoTaskMemAlloc(16), nullptr);
  EXPECT_NE(block = CoTaskMemAlloc(0), nullptr);
  CoTaskMemFree(block);
}

TEST(MemoryStream, OutOfMemoryAnswersOutOfMemoryAndKeepsTheContents) {
  using Fundal::Testing::ForEveryNewFailure;
  Holder stream(new MemoryStream);
  ASSERT_EQ(stream->Write("abc", 3, nullptr), S_OK);
  const std::string more(1000, 'm');
  // The action is repeated with a different failing allocation until it succeeds, which is
  // reported as 0. A failed write leaves the position at 3, so the retry appends at the same place
  // and the stream ends with 1003 bytes.
  ForEveryNewFailure([&] { return stream->Write(more.data(), static_cast<ULONG>(more.size()), nullptr); },
                     [&](HRESULT hr, uint32_t failing) {
                       EXPECT_EQ(hr, failing == 0 ? S_OK : E_OUTOFMEMORY) << failing;
                       EXPECT_EQ(Contents(*stream), failing == 0 ? "abc" + more : "abc");
                     });
  ForEveryNewFailure([&] { return stream->SetSize(5000); },
                     [&](HRESULT hr, uint32_t failing) {
                       EXPECT_EQ(hr, failing == 0 ? S_OK : E_OUTOFMEMORY) << failing;
                       EXPECT_EQ(stream->Size(), failing == 0 ? 5000u : 1003u);
                     });
  // Assign allocates its copy even when the new contents are shorter, so it can fail here too, and
  // then all 5000 bytes must remain.
  ForEveryNewFailure([&] { return stream->Assign(more.data(), 10); },
                     [&](HRESULT hr, uint32_t failing) {
                       EXPECT_EQ(hr, failing == 0 ? S_OK : E_OUTOFMEMORY) << failing;
                       EXPECT_EQ(stream->Size(), failing == 0 ? 10u : 5000u);
                     });
}

} // namespace
} // namespace Com
