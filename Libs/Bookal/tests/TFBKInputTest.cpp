#include "Bookal/TFBKInput.h"
#include "BookalFixtures.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Streamel/IFIOIStreamImp.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace Bookal {
namespace {

using Fundal::kOk;

// Bytes no two nearby positions share, so that a read from the wrong place shows.
std::string NumberedBytes(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) % 256);
  return bytes;
}

class TInputOverFile {
public:
  explicit TInputOverFile(const std::string& bytes) : file_(bytes), stream_(new Streamel::IFIOIStreamImp()) {
    EXPECT_EQ(stream_->SetFileName(file_.Path().c_str()), kOk);
    EXPECT_EQ(stream_->Open(0), kOk);
  }
  Streamel::IFIOIStream* Stream() { return stream_.get(); }
  TMemoryFile& File() { return file_; }

private:
  TMemoryFile file_;
  Fundal::TOwnedPtr<Streamel::IFIOIStreamImp> stream_;
};

// Reads and skips of every size around the read-ahead block's (16 KiB): each read gives the file's
// bytes at its position, and Settle leaves the stream where the reader stands.
TEST(TFBKInput, ReadsAndSkipsAcrossBlocksGiveTheFilesBytes) {
  const std::string bytes = NumberedBytes(140000);
  struct Step {
    bool read;
    uint32_t n;
  };
  const Step steps[] = {{true, 0},      {true, 1},     {true, 60},     {false, 100},   {true, 16300},
                        {true, 100},    {false, 16000}, {true, 500},   {true, 16384},  {true, 20000},
                        {false, 3},     {true, 16383}, {false, 40000}, {true, 9}};
  TInputOverFile over(bytes);
  TFBKInput in(over.Stream());
  ASSERT_EQ(in.Start(), kOk);
  EXPECT_EQ(in.Size(), bytes.size());
  uint32_t pos = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE((step.read ? "read " : "skip ") + std::to_string(step.n) + " at " + std::to_string(pos));
    if (step.read) {
      std::vector<char> got(step.n + 1, '\0');
      ASSERT_EQ(in.Read(got.data(), step.n), kOk);
      EXPECT_EQ(std::memcmp(got.data(), bytes.data() + pos, step.n), 0);
    } else {
      ASSERT_EQ(in.Skip(step.n), kOk);
    }
    pos += step.n;
    EXPECT_EQ(in.Pos(), pos);
    EXPECT_EQ(in.Remaining(), bytes.size() - pos);
  }
  ASSERT_EQ(in.Settle(), kOk);
  uint32_t streamPos = 0;
  ASSERT_EQ(over.Stream()->GetPos(&streamPos), kOk);
  EXPECT_EQ(streamPos, pos);
}

TEST(TFBKInput, MoreThanRemainsIsBadDataAndMovesNothing) {
  const std::string bytes = NumberedBytes(20000);
  TInputOverFile over(bytes);
  TFBKInput in(over.Stream());
  ASSERT_EQ(in.Start(), kOk);
  char got[64];
  ASSERT_EQ(in.Skip(19950), kOk);
  EXPECT_EQ(in.Read(got, 51), Fundal::kFailed);
  EXPECT_EQ(in.Skip(51), Fundal::kFailed);
  EXPECT_EQ(in.Pos(), 19950u);
  ASSERT_EQ(in.Read(got, 50), kOk);
  EXPECT_EQ(std::memcmp(got, bytes.data() + 19950, 50), 0);
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(in.Read(got, 0), kOk);
}

// A file cut shorter after its size was taken: a read past what was read ahead is bad data, not
// bytes from nowhere.
TEST(TFBKInput, AFileCutUnderTheReaderIsBadData) {
  const std::string bytes = NumberedBytes(60000);
  TInputOverFile over(bytes);
  TFBKInput in(over.Stream());
  ASSERT_EQ(in.Start(), kOk);
  char got[100];
  ASSERT_EQ(in.Read(got, 100), kOk);
  over.File().Truncate(30000);
  ASSERT_EQ(in.Skip(29000), kOk);
  EXPECT_EQ(in.Read(got, 100), Fundal::kFailed);
}

} // namespace
} // namespace Bookal
