/*
 * Tests the in-memory text without touching files. Most tests are tables of cases that build a
 * fresh text, edit it and compare the whole result, so a stray change to a neighbouring line fails
 * as surely as a wrong value. Edits are often followed by a lookup, since a written name must also
 * be found again.
 */
#include "Ini/TIniText.h"

#include "Fundal/ResultCodes.h"
#include "Vcl/SysUtils.h"

#include <gtest/gtest.h>

namespace Ini {
namespace {

using Fundal::kInvalidArg;
using Fundal::kOk;

// Holds an entry before the first section, padded text, a comment, and two Printer sections that
// differ in case and disagree on Left.
const char kSample[] =
    "; settings\n"
    "orphan=1\n"
    "[Printer]\n"
    "  Left = 10 \n"
    "\n"
    "[LastSession]\n"
    "Path=/a b/c.prj\n"
    "# note\n"
    "[printer]\n"
    "Left=99\n";

TEST(TIniTextFind, MatchesNamesWithoutCaseAndTrimsTheValue) {
  struct Case { const char* section; const char* key; std::optional<std::string> value; };
  // An empty optional stands for "not found", which an empty string could not express, as a key
  // may have an empty value. The line "# note" must not be reachable as a key.
  const Case kCases[] = {
      {"Printer", "Left", "10"},         {"PRINTER", " left ", "10"}, // first of two sections wins
      {"lastsession", "path", "/a b/c.prj"}, {"LastSession", "# note", std::nullopt},
      {"Printer", "Top", std::nullopt},  {"Missing", "Left", std::nullopt},
      {"", "orphan", std::nullopt},      // entries before the first section belong to none
  };
  const TIniText ini(kSample);
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(ini.Find(c.section, c.key), c.value);
  }
}

TEST(TIniTextFind, ByteOrderMarkDoesNotHideTheFirstSection) {
  // With the mark read as part of "[Printer]" a write used to append a second Printer section.
  TIniText ini("\xEF\xBB\xBF[Printer]\nLeft=10\n");
  EXPECT_EQ(ini.Find("Printer", "Left"), "10");
  ASSERT_EQ(ini.Set("Printer", "Left", "12"), kOk);
  // The mark stays once at the front, and the entry is replaced instead of a section being added.
  EXPECT_EQ(ini.ToText(), "\xEF\xBB\xBF[Printer]\nLeft=12\n");
}

// The mark belongs to the start of the text only. Read at the start of every line, it used to make a
// key that begins with one unfindable (each write added another line), and a key of mark + "[x" was
// written as a line that read back as a section header.
TEST(TIniTextSet, NamesBeginningWithAByteOrderMarkAreFoundAgainAndWrittenOnce) {
  const std::string mark = "\xEF\xBB\xBF";
  struct Case { std::string before; std::string section; std::string key; std::string after; };
  // A mark before "[x" keeps '[' from being the line's first character, so the line is an entry.
  // In the fourth case the leading mark is set aside while the one in the key stays part of its
  // name. The last text is a mark alone and has no lines.
  const Case kCases[] = {
      {"[S]\n", "S", mark + "k", "[S]\n" + mark + "k=v\n"},
      {"[S]\n", "S", mark + "[x", "[S]\n" + mark + "[x=v\n"},
      {"", mark + "S", "k", "[" + mark + "S]\nk=v\n"},
      {mark + "[S]\n", "S", mark + "k", mark + "[S]\n" + mark + "k=v\n"},
      {mark, "S", "k", mark + "[S]\nk=v\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.before + "|" + c.section + "|" + c.key));
    TIniText ini(c.before);
    ASSERT_EQ(ini.Set(c.section, c.key, "v"), kOk);
    // The second call must find the line the first one wrote; if it did not, a further line would
    // show in the text below.
    ASSERT_EQ(ini.Set(c.section, c.key, "v"), kOk);
    EXPECT_EQ(ini.ToText(), c.after);
    EXPECT_EQ(ini.Find(c.section, c.key), "v");
    EXPECT_EQ(TIniText(ini.ToText()).Find(c.section, c.key), "v");
    // For a key without the mark this is the key itself, and the check below is skipped.
    const std::string unmarked = c.key.substr(c.key.starts_with(mark) ? mark.size() : 0);
    if (unmarked != c.key) {
      EXPECT_EQ(ini.Find(c.section, unmarked), std::nullopt) << "a different key";
    }
  }
}

TEST(TIniTextSet, EditsInPlaceAndKeepsEveryOtherLine) {
  struct Case { const char* name; const char* before; const char* section; const char* key; const char* value; const char* after; };
  // Replacing drops the blanks around the key but keeps its spelling. A section without entries
  // takes the new line above its comment, and "a=1" without a line end gains one when the text is
  // written.
  const Case kCases[] = {
      {"ReplaceKeepsKeySpelling", "[S]\n  Key = old \n;c\n", "s", "KEY", " new ", "[S]\nKey=new\n;c\n"},
      {"AddAfterLastEntry", "[S]\na=1\n\n; next\n[T]\n", "S", "b", "2", "[S]\na=1\nb=2\n\n; next\n[T]\n"},
      {"AddToEmptySection", "[S]\n;c\n[T]\n", "S", "b", "2", "[S]\nb=2\n;c\n[T]\n"},
      {"AddSectionAtEnd", ";c\n[S]\na=1", "New", "k", "v", ";c\n[S]\na=1\n[New]\nk=v\n"},
      {"EmptyFile", "", "S", "k", "", "[S]\nk=\n"},
      {"KeepsCrLf", "[S]\r\na=1\r\n", "S", "a", "2", "[S]\r\na=2\r\n"},
      {"ValueMayHoldEquals", "[S]\n", "S", "k", "a=b", "[S]\nk=a=b\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TIniText ini(c.before);
    EXPECT_EQ(ini.Set(c.section, c.key, c.value), kOk);
    EXPECT_EQ(ini.ToText(), c.after);
    // The value is stored trimmed, so " new " is found as "new".
    EXPECT_EQ(ini.Find(c.section, c.key), Vcl::Trim(c.value));
  }
}

TEST(TIniTextSet, RefusesNamesAndValuesTheFormatCannotHold) {
  struct Case { const char* section; const char* key; const char* value; };
  // "k\r" would look valid once trimmed, so it proves that the raw key is checked. The value
  // "1\n[X]" would otherwise smuggle in a section header.
  const Case kCases[] = {
      {"", "k", "v"},    {" ", "k", "v"},     {"a]b", "k", "v"}, {"a\nb", "k", "v"},
      {"S", "", "v"},    {"S", "a=b", "v"},   {"S", "[k", "v"},  {"S", ";k", "v"},
      {"S", "#k", "v"},  {"S", "k\r", "v"},   {"S", "k", "1\n[X]"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.section) + "|" + c.key + "|" + c.value));
    TIniText ini("[S]\nk=1\n");
    EXPECT_EQ(ini.Set(c.section, c.key, c.value), kInvalidArg);
    EXPECT_EQ(ini.ToText(), "[S]\nk=1\n");
  }
}

TEST(TIniTextRemove, RemovesEveryEntryOfTheKeyInTheFirstSectionOnly) {
  TIniText ini("[S]\nk=1\nx=2\nK = 3\n[T]\nk=4\n");
  EXPECT_TRUE(ini.Remove("s", "k"));
  EXPECT_EQ(ini.ToText(), "[S]\nx=2\n[T]\nk=4\n");
  // The key is gone now, so the same call reports that nothing was removed.
  EXPECT_FALSE(ini.Remove("S", "k"));
  EXPECT_FALSE(ini.Remove("Missing", "x"));
  EXPECT_EQ(ini.Find("T", "k"), "4");
}

} // namespace
} // namespace Ini
