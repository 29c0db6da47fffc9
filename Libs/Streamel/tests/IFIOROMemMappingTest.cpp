/*
 * Checks the read-only memory mapping an input stream hands out: its range checks, its numbered
 * marks, its lifetime and the refusals when none can be made. Mappings come from an open stream
 * where real bytes matter, and are built directly without a view where only the answers do. A
 * mapping made by a stream holds a reference to it, which is why the view stays readable after the
 * stream is closed and let go by its creator.
 */
#include "Streamel/IFIOROMemMappingImp.h"

#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "StreamelFixtures.h"

#include <string>

#include <gtest/gtest.h>

namespace Streamel {
namespace {

using namespace Fundal;

using TMappingHolder = Fundal::TOwnedPtr<IFIOROMemMapping>;

// Puts the out parameter into an owning holder. A failure is recorded but does not stop the
// caller, which has to assert the holder before using it.
TMappingHolder MapFile(IFIOIStream* stream) {
  IFIOROMemMapping* mapping = nullptr;
  EXPECT_EQ(stream->CreateReadOnlyMemMapping(&mapping), kOk);
  return TMappingHolder(mapping);
}

TEST(IFIOROMemMappingReadBlk, RangesAreCheckedWithoutWrapAround) {
  TTempDir dir;
  WriteFileBytes(dir.File("a"), "0123456789");
  TInputHolder stream = OpenInput(dir.File("a"));
  ASSERT_TRUE(stream);
  TMappingHolder mapping = MapFile(stream.get());
  ASSERT_TRUE(mapping);
  uint32_t size = 0;
  EXPECT_EQ(mapping->GetMapSize(&size), kOk);
  EXPECT_EQ(size, 10u);
  struct Case {
    uint32_t ofs, n;
    int32_t code;
    const char* bytes;
  };
  // The offset must lie inside the ten bytes even for an empty read, so {3, 0} passes and {10, 0}
  // does not. In 32 bits 0xFFFFFFFF + 2 wraps to 1 and 5 + 0xFFFFFFFE wraps to 3; both sums look
  // smaller than 10, so a check on the plain sum would accept them.
  const Case cases[] = {{0, 10, kOk, "0123456789"}, {9, 1, kOk, "9"},        {3, 0, kOk, ""},
                        {10, 0, kInvalidArg, ""},    {9, 2, kInvalidArg, ""}, {0, 11, kInvalidArg, ""},
                        {0xFFFFFFFFu, 2, kInvalidArg, ""}, {5, 0xFFFFFFFEu, kInvalidArg, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ofs " << c.ofs << " n " << c.n);
    char buf[16] = "untouched";
    EXPECT_EQ(mapping->ReadBlk(c.ofs, buf, c.n), c.code);
    // In refused rows the expected text is empty and this compares nothing; the check below then
    // shows that the buffer was not written.
    EXPECT_EQ(std::string(buf, std::strlen(c.bytes)), c.bytes);
    if (c.code != kOk) {
      EXPECT_STREQ(buf, "untouched");
    }
  }
  EXPECT_EQ(mapping->ReadBlk(0, nullptr, 1), kInvalidArg);
  const void* base = nullptr;
  EXPECT_EQ(mapping->GetBaseAddress(&base), kOk);
  // The view has no terminator, so the string is built with the known size.
  EXPECT_EQ(std::string(static_cast<const char*>(base), 10), "0123456789");
  EXPECT_EQ(mapping->GetBaseAddress(nullptr), kInvalidArg);
  EXPECT_EQ(mapping->GetMapSize(nullptr), kInvalidArg);
}

TEST(IFIOROMemMappingReadBlk, WithoutViewAnswersFailed) {
  // No stream and no valid handle give a mapping without a view, whose size starts at 0.
  TMappingHolder mapping(new IFIOROMemMappingImp(nullptr, Win32::INVALID_HANDLE_VALUE));
  char buf[4];
  EXPECT_EQ(mapping->ReadBlk(0, buf, 1), kInvalidArg); // size 0: nothing lies in range
  // With a size set, the same read passes the range check and only then meets the missing view, so
  // the code changes from kInvalidArg to kFailed.
  ASSERT_EQ(mapping->SetMapSize(4), kOk);
  EXPECT_EQ(mapping->ReadBlk(0, buf, 1), kFailed);
}

TEST(IFIOROMemMappingMarks, SixtyFourMarksStartAtZero) {
  // Marks are plain stored values and need no view behind them.
  TMappingHolder mapping(new IFIOROMemMappingImp(nullptr, Win32::INVALID_HANDLE_VALUE));
  for (uint32_t i = 0; i < kMemMappingMarks; ++i) {
    uint32_t mark = 99;
    ASSERT_EQ(mapping->GetMark(i, &mark), kOk);
    EXPECT_EQ(mark, 0u);
  }
  uint32_t mark = 0;
  // Index 63 is the last of the 64; index 64 must be refused for both setting and getting.
  EXPECT_EQ(mapping->SetMark(63, 0xDEADBEEF), kOk);
  EXPECT_EQ(mapping->GetMark(63, &mark), kOk);
  EXPECT_EQ(mark, 0xDEADBEEFu);
  EXPECT_EQ(mapping->SetMark(64, 1), kInvalidArg);
  EXPECT_EQ(mapping->GetMark(64, &mark), kInvalidArg);
  EXPECT_EQ(mapping->GetMark(0, nullptr), kInvalidArg);
}

TEST(IFIOROMemMappingLifetime, ViewOutlivesTheStreamsCloseAndFree) {
  TTempDir dir;
  const std::string bytes = PseudoRandomBytes(50000, 3);
  WriteFileBytes(dir.File("a"), bytes);
  TInputHolder stream = OpenInput(dir.File("a"));
  ASSERT_TRUE(stream);
  TMappingHolder mapping = MapFile(stream.get());
  ASSERT_TRUE(mapping);
  // The creator's holder is not counted: a stream without a mapping stands at 0, as the refusal
  // test below shows.
  EXPECT_EQ(stream->GetRefCount(), 1u); // the mapping's reference
  ASSERT_EQ(stream->Close(), kOk);
  stream.reset(); // the creator lets go; the mapping still holds the stream
  std::string back(bytes.size(), '\0');
  ASSERT_EQ(mapping->ReadBlk(0, back.data(), static_cast<uint32_t>(back.size())), kOk);
  EXPECT_EQ(back, bytes);
  // Asking for the object's own class must give back the very same pointer.
  EXPECT_EQ(mapping->CastTo(&IFIOROMemMappingImp::ClassID), mapping.get());
}

TEST(IFIOIStreamCreateReadOnlyMemMapping, RefusalsAnswerTheirCodesWithNull) {
  TTempDir dir;
  WriteFileBytes(dir.File("empty"), "");
  WriteFileBytes(dir.File("a"), "abc");
  // A pointer that is not null and is never followed, so finding null later proves that the
  // refused call stored it. It is set again before each further refusal.
  IFIOROMemMapping* mapping = reinterpret_cast<IFIOROMemMapping*>(&dir);

  TInputHolder empty = OpenInput(dir.File("empty"));
  ASSERT_TRUE(empty);
  // A file without bytes gives nothing to map, and this is answered with the same code as a failed
  // allocation.
  EXPECT_EQ(empty->CreateReadOnlyMemMapping(&mapping), kOutOfMemory);
  EXPECT_EQ(mapping, nullptr);
  EXPECT_EQ(empty->CreateReadOnlyMemMapping(nullptr), kInvalidArg);

  TInputHolder stream = OpenInput(dir.File("a"));
  ASSERT_TRUE(stream);
  mapping = reinterpret_cast<IFIOROMemMapping*>(&dir);
  // Armed only after the stream is open, so the first allocation to fail is one made by the
  // mapping call. The 0 afterwards switches it off before anything else allocates.
  FailNthAllocation(1);
  EXPECT_EQ(stream->CreateReadOnlyMemMapping(&mapping), kOutOfMemory);
  FailNthAllocation(0);
  EXPECT_EQ(mapping, nullptr);
  // A creation that fails must leave no reference on the stream, or the stream would outlive its
  // holder.
  EXPECT_EQ(stream->GetRefCount(), 0u);

  TOutputHolder output = OpenOutput(dir.File("a"), kFIOOpenExisting);
  ASSERT_TRUE(output);
  mapping = reinterpret_cast<IFIOROMemMapping*>(&dir);
  EXPECT_EQ(output->CreateReadOnlyMemMapping(&mapping), kNotImplemented);
  EXPECT_EQ(mapping, nullptr);
}

} // namespace
} // namespace Streamel
