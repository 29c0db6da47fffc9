/*
 * Checks the text helpers on literal inputs, with no loader or file involved. Fill runs the
 * placeholder function in a buffer of a chosen size and compares the count it answers with the
 * text it wrote, so each fill or cut case tests both. The UTF-8 cases pair byte counts with
 * character boundaries.
 */
#include "Parlex/MessageText.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace Parlex {
namespace {

// `size` must be at least 1, for the terminator. The '#' filling would show up in the result if
// the terminator came late.
std::string Fill(std::string_view format, std::string_view argument, size_t size = 256) {
  std::string out(size, '#');
  const size_t written = FillStringPlaceholder(format, argument, out.data(), size);
  EXPECT_EQ(written, std::strlen(out.c_str()));
  return out.c_str();
}

// Texts are never read as printf formats: the first "%s" takes the argument, "%%" is "%", and
// anything else, however hostile, is shown as written.
TEST(FillStringPlaceholder, FillsOnlyTheFirstStringPlaceholder) {
  struct Case {
    const char* format;
    const char* argument;
    const char* result;
  };
  // In "%%s" the first two bytes are used up as a pair, so the 's' is plain text and the argument
  // goes unused.
  const Case cases[] = {
      {"Unknown command \"%s\".", "_lnie", "Unknown command \"_lnie\"."},
      {"%n%s%d", "x", "%nx%d"},
      {"%s and %s", "a", "a and %s"},
      {"no placeholder", "x", "no placeholder"},
      {"100%% of %s", "x", "100% of x"},
      {"%s: 50%%", "x", "x: 50%"},
      {"%%s", "x", "%s"},
      {"%", "x", "%"},
      {"ends with %", "x", "ends with %"},
      {"%s", "%s%n%%", "%s%n%%"}, // the argument is copied, never read
      {"", "x", ""},
      {"%s", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(Fill(c.format, c.argument), c.result);
  }
}

TEST(FillStringPlaceholder, CutsToTheBufferAtACharacterBoundary) {
  EXPECT_EQ(Fill("ab%scd", "XYZ", 1), "");
  // Three bytes of room: "ab", then one byte of the argument. The writer is then full and drops
  // "cd".
  EXPECT_EQ(Fill("ab%scd", "XYZ", 4), "abX");
  EXPECT_EQ(Fill("ab%scd", "XYZ", 8), "abXYZcd");
  EXPECT_EQ(Fill("%s", "\xC3\xA0\xC3\xA8", 4), "\xC3\xA0");
  // format + argument + 1 is always enough.
  EXPECT_EQ(Fill("100%% %s", "ok", 11), "100% ok");
}

TEST(Utf8Helpers, MeasureAndValidate) {
  EXPECT_EQ(Utf8Length("abc"), 3u);
  EXPECT_EQ(Utf8Length("Perch\xC3\xA9 \xE2\x82\xAC"), 8u);
  // Offset 4 is inside the three-byte character that starts at 2.
  EXPECT_EQ(Utf8PrefixBytes("ab\xE2\x82\xAC", 4), 2u);
  EXPECT_EQ(Utf8PrefixBytes("ab\xE2\x82\xAC", 5), 5u);
  EXPECT_EQ(Utf8PrefixBytes("abc", 9), 3u);
  struct Case {
    const char* bytes;
    bool valid;
  };
  // "\xE0\x80\xAF" decodes to 0x2F, below the 0x800 a three-byte form must reach;
  // "\xF4\x90\x80\x80" decodes to 0x110000, one past the largest code point.
  const Case cases[] = {{"plain", true},          {"\xC3\xA9", true},         {"\xF0\x9D\x84\x9E", true},
                        {"\xC3", false},          {"\xC3\x28", false},        {"\xC0\xAF", false},
                        {"\xE0\x80\xAF", false},  {"\xED\xA0\x80", false},    {"\xF4\x90\x80\x80", false},
                        {"\x80", false},          {"\xF8\x88\x80\x80\x80", false}};
  for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
  char out[4];
  CopyCut("abcdef", out, sizeof out);
  EXPECT_STREQ(out, "abc");
}

} // namespace
} // namespace Parlex
