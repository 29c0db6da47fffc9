/*
 * Checks a text buffer that ends its lines with CR LF, formats integers and reals as tagged lines,
 * and saves itself to a file. Two independent references back the expected bytes: the output file
 * stream for line ends and the C library's formatting for reals. The buffer keeps its first
 * failure as a code, and the later tests check that this code blocks further writes and keeps Save
 * from touching an existing file.
 */
#include "Toolra/TCrLfText.h"

#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Streamel/IFIOOStreamImp.h"
#include "Vcl/tests/TempFolder.h"

#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace Toolra {
namespace {

using namespace std::string_view_literals;

// Disarms the allocation-failure hook whatever a test does.
struct TAllocHookReset {
  // Running in the destructor, this also takes effect when a failed ASSERT leaves the test early.
  ~TAllocHookReset() { Fundal::FailNthAllocation(0); }
};

// What the output file stream's WriteStrLn writes for `line`: the rule the text must follow.
std::string StreamBytes(std::string_view line) {
  OrtivexTest::TTempFolder folder;
  const std::string name = folder.File("line.txt");
  {
    // The inner block destroys the stream before the file is read back.
    Fundal::TOwnedPtr<Streamel::IFIOOStreamImp> stream(new Streamel::IFIOOStreamImp());
    stream->SetFileName(name.c_str());
    EXPECT_EQ(stream->Open(0), Fundal::kOk);
    // A string_view need not end in a zero character, which c_str() below must supply.
    const std::string text(line); // the stream stops at a zero character too
    EXPECT_EQ(stream->WriteStrLn(text.c_str(), static_cast<uint32_t>(text.size())), Fundal::kOk);
  }
  return OrtivexTest::ReadBytes(name);
}

TEST(TCrLfTextWriteStrLn, EndsLinesExactlyAsTheOutputStreamDoes) {
  // CR LF and LF CR each count as one line break, while two equal characters count as two.
  // "\n\r\n" is therefore the pair "\n\r" and a single "\n", two breaks in all. A break at the end
  // already closes the line and gets no second one. The sv suffix keeps the characters after an
  // embedded zero in the view.
  const struct {
    std::string_view line, bytes;
  } cases[] = {
      {""sv, "\r\n"sv},           {"a"sv, "a\r\n"sv},           {"a\n"sv, "a\r\n"sv},
      {"a\r"sv, "a\r\n"sv},       {"a\r\nb"sv, "a\r\nb\r\n"sv}, {"a\n\rb"sv, "a\r\nb\r\n"sv},
      {"a\n\nb"sv, "a\r\n\r\nb\r\n"sv}, {"a\r\rb"sv, "a\r\n\r\nb\r\n"sv}, {"\n"sv, "\r\n"sv},
      {"\r\n\r\n"sv, "\r\n\r\n"sv}, {"\n\r\n"sv, "\r\n\r\n"sv},  {" two\nwords;"sv, " two\r\nwords;\r\n"sv},
      {"ab\0cd"sv, "ab\r\n"sv},   {"\0"sv, "\r\n"sv},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.line)));
    TCrLfText text;
    text.WriteStrLn(c.line);
    EXPECT_EQ(text.Bytes(), c.bytes);
    EXPECT_EQ(StreamBytes(c.line), c.bytes);
    EXPECT_EQ(text.Code(), Fundal::kOk);
  }
}

TEST(TCrLfTextWriteInt, WritesTheWordAsASigned32BitNumber) {
  // The top bit is the sign: 0x7FFFFFFF is the largest value and 0x80000000 the smallest. An empty
  // tag leaves no space before the line end.
  const struct {
    uint32_t value;
    std::string_view tag, bytes;
  } cases[] = {{0, "ENT", " 0 ENT\r\n"}, {4, {}, " 4\r\n"},
               {0x7FFFFFFF, "LYR", " 2147483647 LYR\r\n"}, {0x80000000u, "LYR", " -2147483648 LYR\r\n"},
               {0xFFFFFFFFu, ">SURF", " -1 >SURF\r\n"}};
  for (const auto& c : cases) {
    TCrLfText text;
    text.WriteInt(c.value, c.tag);
    EXPECT_EQ(text.Bytes(), c.bytes) << c.value;
  }
}

// The C library's "%0.<decimals>lf" as the independent reference.
std::string Printf(double value, int decimals) {
  // The longest value here, the lowest double with six decimals, takes 317 characters: a sign, 309
  // digits, the point and 6 more digits.
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%0.*lf", decimals, value);
  return buffer;
}

TEST(TCrLfTextWriteReal, MatchesTheCFixedFormatForEveryKindOfValue) {
  // 0.125 is exact in binary, so with two decimals it is a true tie and tests the rounding rule.
  // Negative zero must keep its sign, and comparing text also lets NaN be checked.
  const double special[] = {0.0, -0.0, 100.0, -0.5, 2.5, 0.125, 1e-7, 5e-7, 0.0000015, 123456789.987654321,
                            1e300, -1.7976931348623157e308, std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
  std::mt19937_64 random(11);
  std::vector<double> values(std::begin(special), std::end(special));
  // Drawing the exponent rather than the value spreads the samples evenly over the magnitudes from
  // 1e-12 to 1e12.
  std::uniform_real_distribution<double> exponent(-12, 12);
  for (int i = 0; i < 2000; ++i) values.push_back(std::pow(10.0, exponent(random)) * (i % 2 ? 1 : -1));
  for (double value : values) {
    for (int decimals : {6, 2}) {
      TCrLfText text;
      text.WriteReal(value, "X", decimals);
      ASSERT_EQ(text.Bytes(), std::string(" ").append(Printf(value, decimals)).append(" X\r\n")) << value;
    }
  }
  TCrLfText untagged;
  untagged.WriteReal(2.5, {}, 2);
  EXPECT_EQ(untagged.Bytes(), " 2.50\r\n");
}

TEST(TCrLfTextCode, AFailedGrowthAnswersOutOfMemoryAndDropsEveryLaterWrite) {
  TAllocHookReset reset;
  TCrLfText text;
  text.WriteStrLn("kept");
  const std::string before = text.Bytes();
  Fundal::FailNthAllocation(1);
  text.WriteStrLn(std::string(1000, 'x')); // must grow
  EXPECT_EQ(text.Code(), Fundal::kOutOfMemory);
  // Later writes are dropped even when they are short, so the text can't continue after a gap.
  text.WriteStrLn("dropped");
  text.WriteInt(5, "ENT");
  // Only the start is compared, which leaves open what the failed line itself added.
  EXPECT_EQ(text.Bytes().substr(0, before.size()), before);
  EXPECT_EQ(text.Bytes().find("dropped"), std::string::npos);
  EXPECT_EQ(text.Bytes().find("ENT"), std::string::npos);
}

} // namespace
} // namespace Toolra

namespace Toolra {
namespace {

TEST(TCrLfTextSave, ReplacesTheFileOnlyWithCompleteText) {
  OrtivexTest::TTempFolder folder;
  const std::string name = folder.File("out.txt");
  TCrLfText text;
  text.WriteStrLn("first");
  EXPECT_EQ(text.Save(name), Fundal::kOk);
  EXPECT_EQ(OrtivexTest::ReadBytes(name), "first\r\n");

  EXPECT_EQ(text.Save(folder.File("missing/out.txt")), Fundal::kFailed) << "no such folder";

  TAllocHookReset reset;
  TCrLfText failed;
  failed.WriteStrLn("partial");
  Fundal::FailNthAllocation(1);
  failed.WriteStrLn(std::string(1000, 'x'));
  // Save answers the code kept from the failed write; "partial" must not reach the file, which
  // still holds the text of the first Save.
  EXPECT_EQ(failed.Save(name), Fundal::kOutOfMemory);
  EXPECT_EQ(OrtivexTest::ReadBytes(name), "first\r\n") << "the old file stays";
}

} // namespace
} // namespace Toolra
