#include "Bookal/TFBKInput.h"
#include "BookalFixtures.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Streamel/IFIOIStreamImp.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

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

// The reader starts where the stream stands; a skip past the bytes read ahead moves the stream at once
// (its failure answers there), one inside them does not, and Settle leaves the stream where the reader
// stands. The reading itself is the block reader's, tested with it.
TEST(TFBKInput, StartsAtTheStreamAndSettlesItAtPos) {
  const std::string bytes = NumberedBytes(140000);
  TInputOverFile over(bytes);
  ASSERT_EQ(over.Stream()->SeekAbs(1000), kOk);
  TFBKInput in(over.Stream());
  ASSERT_EQ(in.Start(), kOk);
  EXPECT_EQ(in.Size(), bytes.size());
  EXPECT_EQ(in.Pos(), 1000u);
  EXPECT_EQ(in.Remaining(), bytes.size() - 1000);
  char got[64];
  ASSERT_EQ(in.Read(got, 60), kOk);
  EXPECT_EQ(std::memcmp(got, bytes.data() + 1000, 60), 0);
  uint32_t streamPos = 0;
  ASSERT_EQ(in.Skip(100), kOk);
  ASSERT_EQ(over.Stream()->GetPos(&streamPos), kOk);
  EXPECT_NE(streamPos, in.Pos());  // read ahead
  ASSERT_EQ(in.Skip(TFBKInput::kBlockSize), kOk);
  ASSERT_EQ(over.Stream()->GetPos(&streamPos), kOk);
  EXPECT_EQ(streamPos, in.Pos());
  EXPECT_EQ(in.Pos(), 1160u + TFBKInput::kBlockSize);
  ASSERT_EQ(in.Read(got, 9), kOk);
  EXPECT_EQ(std::memcmp(got, bytes.data() + in.Pos() - 9, 9), 0);
  ASSERT_EQ(in.Settle(), kOk);
  ASSERT_EQ(over.Stream()->GetPos(&streamPos), kOk);
  EXPECT_EQ(streamPos, in.Pos());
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
