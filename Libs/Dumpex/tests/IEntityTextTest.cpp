/*
 * Checks the two strings, the font size and the alignment of a text entity. The strings follow the
 * same rules, so the table kTexts holds a getter and a setter for each and the tests loop over it.
 * Read fetches a string in two calls, first the length and then the characters. Each test, or each
 * round of its loop, makes a new entity, so no state carries over.
 */
#include "Dumpex/IEntityTextImp.h"

#include "DumpexFixtures.h"
#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"

#include <string>

#include <gtest/gtest.h>

namespace Dumpex {
namespace {

using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::kOutOfMemory;

using TTextPtr = Fundal::TOwnedPtr<IEntityTextImp>;
// Plain functions rather than member pointers: GCC 12 with the sanitizers was seen to miscall
// virtual member pointers on classes with virtual bases.
using Getter = int32_t (*)(IEntityText&, char*, uint32_t*);
using Setter = int32_t (*)(IEntityText&, const char*);

// The text a getter hands out, sized from the length as a caller must.
std::string Read(IEntityText& text, Getter get) {
  uint32_t length = 12345;
  EXPECT_EQ(get(text, nullptr, &length), kOk);
  // The length leaves out the terminator, hence one character more. The buffer is filled with 'x'
  // so that the zero checked below must have been written by the getter.
  std::string buffer(size_t{length} + 1, 'x');
  EXPECT_EQ(get(text, buffer.data(), nullptr), kOk);
  EXPECT_EQ(buffer.back(), '\0');
  buffer.pop_back();
  return buffer;
}

const struct {
  const char* name;
  Getter get;
  Setter set;
} kTexts[] = {
    {"Text", [](IEntityText& t, char* b, uint32_t* l) { return t.GetText(b, l); },
     [](IEntityText& t, const char* s) { return t.SetText(s); }},
    {"FaceName", [](IEntityText& t, char* b, uint32_t* l) { return t.GetFaceName(b, l); },
     [](IEntityText& t, const char* s) { return t.SetFaceName(s); }},
};

TEST(IEntityTextText, KeepsAnOwnCopyOfAnyLengthAndNullMeansNone) {
  for (const auto& t : kTexts) {
    SCOPED_TRACE(t.name);
    TTextPtr text(new IEntityTextImp());
    EXPECT_EQ(Read(*text, t.get), "") << "a new text has none";
    // Either output may be null, as Read shows, but a call that asks for neither is refused.
    EXPECT_EQ(t.get(*text, nullptr, nullptr), kInvalidArg);
    std::string source = "two words";
    ASSERT_EQ(t.set(*text, source.c_str()), kOk);
    // Changes the caller's string after the call. An entity that had kept the pointer would now
    // read "Xwo words".
    source[0] = 'X';
    EXPECT_EQ(Read(*text, t.get), "two words");
    const std::string longText(100000, 'w');
    ASSERT_EQ(t.set(*text, longText.c_str()), kOk);
    EXPECT_EQ(Read(*text, t.get), longText);
    ASSERT_EQ(t.set(*text, nullptr), kOk);
    EXPECT_EQ(Read(*text, t.get), "");
  }
}

TEST(IEntityTextText, AnOwnTextMayBeSetFromItself) {
  TTextPtr text(new IEntityTextImp());
  text->SetText("same words");
  char buffer[32];
  text->GetText(buffer, nullptr);
  ASSERT_EQ(text->SetText(buffer), kOk);
  EXPECT_EQ(Read(*text, kTexts[0].get), "same words");
}

TEST(IEntityTextText, ACopyThatCannotBeMadeAnswersOutOfMemoryAndKeepsTheOldText) {
  Testing::TAllocHookReset reset;
  for (const auto& t : kTexts) {
    SCOPED_TRACE(t.name);
    TTextPtr text(new IEntityTextImp());
    t.set(*text, "old");
    // Armed after "old" is stored, so the copy of "new" is what fails. A setter that freed the old
    // string before allocating would lose it here.
    Fundal::FailNthAllocation(1);
    EXPECT_EQ(t.set(*text, "new"), kOutOfMemory);
    EXPECT_EQ(Read(*text, t.get), "old");
  }
}

TEST(IEntityTextFontSize, StartsAtOneAndStoresAnyValue) {
  TTextPtr text(new IEntityTextImp());
  double size = 0;
  ASSERT_EQ(text->GetFontSize(&size), kOk);
  EXPECT_EQ(size, 1.0);
  // Negative sizes are stored as they come, without a range check.
  text->SetFontSize(-2.5);
  text->GetFontSize(&size);
  EXPECT_EQ(size, -2.5);
  EXPECT_EQ(text->GetFontSize(nullptr), kInvalidArg);
}

TEST(IEntityTextAlignment, StoresTheBitwiseOrAndSplitsOffTheLastDigit) {
  const struct {
    const char* name;
    uint32_t first, second;
    // Both come from one stored number, first | second: its last digit, and the rest. 20 | 3 is
    // 23, giving 20 and 3; 1 | 8 is 9, giving 0 and 9. The inputs therefore need not come back.
    uint32_t expectFirst, expectSecond;
  } cases[] = {
      {"TheDefaultAgain", 10, 0, 10, 0},
      {"DisjointBitsAdd", 20, 3, 20, 3},
      {"SharedBitsDoNotAdd", 10, 2, 10, 0},  // 10 | 2 == 10
      {"OrCrossesTheDigit", 1, 8, 0, 9},
      {"Large", 0xFFFFFFF0u, 0, 0xFFFFFFF0u - 0xFFFFFFF0u % 10, 0xFFFFFFF0u % 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTextPtr text(new IEntityTextImp());
    ASSERT_EQ(text->SetAlignment(c.first, c.second), kOk);
    uint32_t first = 99, second = 99;
    ASSERT_EQ(text->GetAlignment(&first, &second), kOk);
    EXPECT_EQ(first, c.expectFirst);
    EXPECT_EQ(second, c.expectSecond);
    // One output may be left out, but not both.
    EXPECT_EQ(text->GetAlignment(nullptr, &second), kOk);
    EXPECT_EQ(text->GetAlignment(nullptr, nullptr), kInvalidArg);
  }
}

} // namespace
} // namespace Dumpex
