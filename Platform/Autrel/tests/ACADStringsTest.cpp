#include "Autrel/ACADStrings.h"

#include <string>

#include <gtest/gtest.h>

namespace Autrel {
namespace {

struct Case {
  const char* name;
  std::string utf8;
  bool caret;
  std::string written;
};

TEST(AppendCodePage1252, ConvertsToTheCodePageAndEscapesTheRest) {
  const Case cases[] = {
      {"Ascii", "Wall 12", true, "Wall 12"},
      {"Latin1", "Grüße", true, "Gr\xFC\xDF" "e"},
      {"CodePageHighBlock", "€ – ‰ Ÿ", true, "\x80 \x96 \x89 \x9F"},
      {"Greek", "αβ", true, "\\U+03B1\\U+03B2"},
      {"OutsideTheBasicPlane", "\xF0\x9F\x98\x80", true, "\\U+D83D\\U+DE00"},
      {"C1ControlIsNoCodePageByte", "\xC2\x81", true, "\\U+0081"},
      {"Delete", "\x7F", true, "\\U+007F"},
      {"LineFeedInCaretForm", "a\nb", true, "a^Jb"},
      {"TabAndCarriageReturn", "\t\r", true, "^I^M"},
      {"CaretItself", "x^y", true, "x^ y"},
      {"NoCaretsWhenNotAsked", "a\nb^", false, "a\nb^"},
      {"BackslashBeforeEscape", "\\U+0041", true, "\\U+005CU+0041"},
      {"OtherBackslashes", "C:\\u+x\\", true, "C:\\u+x\\"},
      {"MalformedLead", "a\xFF" "b", true, "a\\U+FFFDb"},
      {"TruncatedSequence", "a\xE2\x82", true, "a\\U+FFFD\\U+FFFD"},
      {"OverlongForm", "\xC0\xAF", true, "\\U+FFFD\\U+FFFD"},
      {"EncodedSurrogate", "\xED\xA0\x80", true, "\\U+FFFD\\U+FFFD\\U+FFFD"},
      {"Empty", "", true, ""},
  };
  for (const Case& c : cases) {
    std::string out = "<";
    AppendCodePage1252(c.utf8, c.caret, out);
    EXPECT_EQ(out, "<" + c.written) << c.name;
  }
}

} // namespace
} // namespace Autrel
