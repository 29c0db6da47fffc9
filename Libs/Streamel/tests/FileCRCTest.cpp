#include "Streamel/FileCRC.h"

#include "Fundal/AllocFailure.h"
#include "Fundal/LittleEndian.h"
#include "Fundal/ResultCodes.h"
#include "Streamel/CRC32.h"
#include "StreamelFixtures.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Streamel {
namespace {

using namespace Fundal;

TEST(UpdateCRC32, MatchesTheStandardCheckValueAndTheBitwiseDefinition) {
  EXPECT_EQ(UpdateCRC32(0, "123456789", 9), 0xCBF43926u); // the published check value
  EXPECT_EQ(UpdateCRC32(0, "", 0), 0u);
  EXPECT_EQ(UpdateCRC32(0x12345678u, nullptr, 5), 0u);
  const std::string bytes = PseudoRandomBytes(1000, 11);
  for (size_t n : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 1000u}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(UpdateCRC32(0, bytes.data(), n), ReferenceCRC32(bytes.substr(0, n)));
    // Block by block equals one pass, whatever the split.
    const size_t split = n / 3;
    EXPECT_EQ(UpdateCRC32(UpdateCRC32(0, bytes.data(), split), bytes.data() + split, n - split),
              ReferenceCRC32(bytes.substr(0, n)));
  }
}

// Sizes around the 32000-byte read block.
const size_t kSizes[] = {0, 1, 4, 31999, 32000, 32001, 64000};

TEST(CalcFileCRC, EqualsOnePassOverTheBytes) {
  TTempDir dir;
  for (size_t size : kSizes) {
    SCOPED_TRACE(size);
    const std::string bytes = PseudoRandomBytes(size, static_cast<uint32_t>(size));
    WriteFileBytes(dir.File("a"), bytes);
    uint32_t crc = 99;
    EXPECT_EQ(CalcFileCRC(dir.File("a").c_str(), &crc), kOk);
    EXPECT_EQ(crc, ReferenceCRC32(bytes));
  }
}

// A reader of a large file on a slow disk hears of each block as it is read, the share growing to the
// whole file, and the checksum is the same as without an observer.
TEST(CalcFileCRCWithProgress, AnObserverHearsOfEachBlockRead) {
  TTempDir dir;
  for (size_t size : kSizes) {
    SCOPED_TRACE(size);
    const std::string bytes = PseudoRandomBytes(size, static_cast<uint32_t>(size) + 3);
    WriteFileBytes(dir.File("a"), bytes);
    std::vector<uint64_t> heard;
    uint32_t crc = 99;
    EXPECT_EQ(CalcFileCRCWithProgress(dir.File("a").c_str(), &crc,
                                      [&](uint64_t done, uint64_t total) {
                                        EXPECT_EQ(total, size);
                                        heard.push_back(done);
                                      }),
              kOk);
    EXPECT_EQ(crc, ReferenceCRC32(bytes));
    std::vector<uint64_t> blocks;
    for (size_t done = 0; done < size;) blocks.push_back(done = std::min(size, done + kCRCBlockSize));
    EXPECT_EQ(heard, blocks);
  }
}

TEST(WriteFileCRC, AppendsTheTrailerThatCheckFileCRCAccepts) {
  TTempDir dir;
  for (size_t size : kSizes) {
    SCOPED_TRACE(size);
    const std::string bytes = PseudoRandomBytes(size, static_cast<uint32_t>(size) + 1);
    WriteFileBytes(dir.File("a"), bytes);
    uint32_t written = 99, checked = 99;
    ASSERT_EQ(WriteFileCRC(dir.File("a").c_str(), &written), kOk);
    EXPECT_EQ(written, ReferenceCRC32(bytes));
    const std::string withTrailer = ReadFileBytes(dir.File("a"));
    ASSERT_EQ(withTrailer.size(), size + 4);
    EXPECT_EQ(withTrailer.substr(0, size), bytes);
    EXPECT_EQ(GetLE<uint32_t>(withTrailer.data() + size), written); // least significant byte first
    EXPECT_EQ(CheckFileCRC(dir.File("a").c_str(), &checked), kOk);
    EXPECT_EQ(checked, written);
  }
}

TEST(CheckFileCRC, EveryFlippedByteAnswersNo) {
  TTempDir dir;
  const std::string bytes = PseudoRandomBytes(32001, 5);
  WriteFileBytes(dir.File("a"), bytes);
  uint32_t crc = 0;
  ASSERT_EQ(WriteFileCRC(dir.File("a").c_str(), &crc), kOk);
  const std::string good = ReadFileBytes(dir.File("a"));
  // First byte, both sides of the block border, the last data byte and each trailer byte.
  for (size_t at : {size_t{0}, size_t{31999}, size_t{32000}, size_t{32000}, good.size() - 5, good.size() - 4,
                    good.size() - 1}) {
    SCOPED_TRACE(at);
    std::string bad = good;
    bad[at] = static_cast<char>(bad[at] ^ 0x01);
    WriteFileBytes(dir.File("a"), bad);
    uint32_t checked = 0;
    EXPECT_EQ(CheckFileCRC(dir.File("a").c_str(), &checked), kNo);
    EXPECT_EQ(checked, UpdateCRC32(0, bad.data(), bad.size() - 4));
  }
}

TEST(CheckFileCRC, ShortAndEmptyFiles) {
  TTempDir dir;
  uint32_t crc = 99;
  WriteFileBytes(dir.File("three"), "abc");
  EXPECT_EQ(CheckFileCRC(dir.File("three").c_str(), &crc), kNo);
  EXPECT_EQ(crc, 0u);
  WriteFileBytes(dir.File("empty"), "");
  ASSERT_EQ(WriteFileCRC(dir.File("empty").c_str(), &crc), kOk);
  EXPECT_EQ(crc, 0u);
  EXPECT_EQ(ReadFileBytes(dir.File("empty")), std::string(4, '\0'));
  crc = 99;
  EXPECT_EQ(CheckFileCRC(dir.File("empty").c_str(), &crc), kOk);
  EXPECT_EQ(crc, 0u);
}

TEST(FileCRCFunctions, BadArgumentsMissingFilesAndMemory) {
  TTempDir dir;
  WriteFileBytes(dir.File("a"), "abcdef");
  const std::string missing = dir.File("missing");
  const std::string tooLong(kMaxFileName, 'p'); // refused by the stream, so the open fails
  uint32_t crc = 99;
  for (auto* function : {&CalcFileCRC, &WriteFileCRC, &CheckFileCRC}) {
    EXPECT_EQ(function(nullptr, &crc), kInvalidArg);
    EXPECT_EQ(function(dir.File("a").c_str(), nullptr), kInvalidArg);
    crc = 99;
    EXPECT_EQ(function(missing.c_str(), &crc), kFailed);
    EXPECT_EQ(crc, 0u);
    EXPECT_EQ(function(tooLong.c_str(), &crc), kFailed);
    for (uint32_t nth : {1u, 2u}) { // the stream, then the read buffer
      FailNthAllocation(nth);
      EXPECT_EQ(function(dir.File("a").c_str(), &crc), kOutOfMemory);
      FailNthAllocation(0);
    }
  }
  EXPECT_FALSE(FileExists(missing)); // WriteFileCRC creates nothing
  EXPECT_EQ(ReadFileBytes(dir.File("a")), "abcdef");
  EXPECT_EQ(InternalCalcFileCRC(nullptr, 0, 0, &crc), kInvalidArg);
}

TEST(InternalCalcFileCRC, ContinuesOverARangeAndFailsPastTheEnd) {
  TTempDir dir;
  const std::string bytes = PseudoRandomBytes(40000, 9);
  WriteFileBytes(dir.File("a"), bytes);
  TInputHolder stream = OpenInput(dir.File("a"));
  ASSERT_TRUE(stream);
  uint32_t crc = UpdateCRC32(0, bytes.data(), 100);
  EXPECT_EQ(InternalCalcFileCRC(stream.get(), 100, 35000, &crc), kOk);
  EXPECT_EQ(crc, UpdateCRC32(0, bytes.data(), 35100));
  EXPECT_EQ(InternalCalcFileCRC(stream.get(), 39000, 2000, &crc), kFailed); // a short exact read
}

// Run by the CTest step that checks the trailers against Python's zlib.crc32: appends a trailer to
// every file of the folder named by ORTIVEX_CRC_FIXTURES. Skipped in the ordinary run.
TEST(WriteFileCRCExternal, AppendsTrailersToGivenFiles) {
  const char* folder = std::getenv("ORTIVEX_CRC_FIXTURES");
  if (folder == nullptr) GTEST_SKIP() << "run through the zlib CTest step";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    uint32_t crc = 0;
    EXPECT_EQ(WriteFileCRC(entry.path().c_str(), &crc), kOk) << entry.path();
    ++files;
  }
  EXPECT_GT(files, 0);
}

} // namespace
} // namespace Streamel
