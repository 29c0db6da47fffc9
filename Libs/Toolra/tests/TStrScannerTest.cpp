/*
 * Checks a scanner that reads numbers, angles, quoted strings, separated fields and points from a
 * text, moving its position forward as it goes. For most readers a table gives the text, the
 * answer, the value produced and the text left over, because where a failed read stops is part of
 * the behaviour callers rely on. RunCases drives these tables with a fresh scanner per row. The
 * point and angle readers build on the number reader and share its rules. The angle format
 * outlives a new text, whereas the saved position does not.
 */
#include "Toolra/TStrScanner.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

namespace Toolra {
namespace {

// The expected angles are computed from this one constant, so they carry the rounding of a double
// and not of a typed decimal.
constexpr double kPi = std::numbers::pi;

std::string Rest(const TStrScanner& scanner) { return std::string(scanner.Position(), scanner.Remaining()); }

// One reading: an operation on a fresh scanner of `text`, its answer, what it produced (as text) and
// the text it leaves.
struct ReadCase {
  const char* text;
  bool ok;
  std::string value;
  const char* rest;
};

// The read callback performs the operation and writes its result into the string, which starts out
// empty. Value and leftover text are compared after failures too, so a row also fixes what a
// refused read leaves behind.
void RunCases(const char* operation, const std::vector<ReadCase>& cases,
              const std::function<bool(TStrScanner&, std::string&)>& read) {
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(std::string(operation) + " on [" + c.text + "]");
    TStrScanner scanner(c.text);
    std::string value;
    EXPECT_EQ(read(scanner, value), c.ok);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(Rest(scanner), c.rest);
  }
}

// 17 significant digits tell any two doubles apart. The sign bit is written out as a word, so a
// negative zero shows as "sign -0" and cannot pass for a plain zero.
std::string Number(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%s%.17g", std::signbit(v) ? "sign " : "", v);
  return text;
}

TEST(TStrScannerParseInt, ReadsUnsignedDigitsAndWrapsModulo2To32) {
  RunCases("ParseInt",
           {{"", false, "0", ""},
            {"  42abc", true, "42", "abc"},
            {"\t7 8", true, "7", " 8"},
            {"  -1", false, "0", "-1"},     // no sign: the blanks stay consumed
            {"\n1", false, "0", "\n1"},     // a line break is not a blank
            {"4294967295", true, "-1", ""}, // 2^32 - 1 read as a signed 32-bit value
            {"4294967296", true, "0", ""},
            {"4294967301", true, "5", ""}},
           [](TStrScanner& s, std::string& v) {
             // The 99 shows that a failed read stores 0 rather than leaving the variable alone.
             int32_t value = 99;
             const bool ok = s.ParseInt(value);
             v = std::to_string(value);
             return ok;
           });
}

TEST(TStrScannerParseFloat, ReadsSignDigitsAndFractionOnly) {
  // A number may begin with a point only after a sign, so "-.5" is read and ".5" is refused. A
  // sign counts as a number when some character follows it, which makes "-x" a negative zero, but
  // a sign at the end of the text fails. Exponents and decimal commas are left unread.
  RunCases("ParseFloat",
           {{"", false, "unset", ""},
            {"   ", false, "unset", ""},
            {"12.5", true, "12.5", ""},
            {" 7.", true, "7", ""},
            {"-.5", true, "sign -0.5", ""},
            {"+3", true, "3", ""},
            {".5", false, "unset", ".5"},
            {"+", false, "unset", ""},
            {"-x", true, "sign -0", "x"},
            {"1e3", true, "1", "e3"},
            {"1,5", true, "1", ",5"},
            {"0.125 rest", true, "0.125", " rest"},
            {"2..5", true, "2", ".5"}},
           [](TStrScanner& s, std::string& v) {
             double value = 0.0;
             const bool ok = s.ParseFloat(value);
             v = ok ? Number(value) : "unset";
             return ok;
           });
}

TEST(TStrScannerParseAngle, ConvertsTheUnitAndReducesToOneTurn) {
  struct Case { TStrScannerAngleFmt format; const char* text; double angleRad; };
  // Results lie from 0 up to but not including a full turn, so -90 degrees becomes 270, or 3 * pi
  // / 2. 400 gons make a turn, hence 100 are a quarter.
  const Case kCases[] = {
      {TStrScannerAngleFmt::kDegrees, "90", kPi / 2},
      {TStrScannerAngleFmt::kDegrees, "-90", 3 * kPi / 2},
      {TStrScannerAngleFmt::kDegrees, "360", 0.0}, // a full circle is 0, not 2*pi
      {TStrScannerAngleFmt::kDegrees, "720", 0.0},
      {TStrScannerAngleFmt::kDegrees, "-360", 0.0},
      {TStrScannerAngleFmt::kDegrees, "180", kPi},
      {TStrScannerAngleFmt::kDegrees, "-0", 0.0},
      {TStrScannerAngleFmt::kGons, "100", kPi / 2},
      {TStrScannerAngleFmt::kGons, "400", 0.0},
      {TStrScannerAngleFmt::kGons, "800", 0.0},
      {TStrScannerAngleFmt::kRadians, "7", 7 - 2 * kPi},
      {TStrScannerAngleFmt::kRadiansPlain, "1.5", 1.5},
      {static_cast<TStrScannerAngleFmt>(9), "1.5", 1.5}, // unknown formats read radians
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.text) + " in format " + std::to_string(static_cast<int>(c.format)));
    TStrScanner scanner(c.text);
    scanner.SetAngleFormat(c.format);
    // The format is kept as it was set, even the unknown value 9, which ParseAngle then treats as
    // radians.
    EXPECT_EQ(scanner.GetAngleFormat(), c.format);
    double angleRad = -1.0;
    ASSERT_TRUE(scanner.ParseAngle(angleRad));
    EXPECT_NEAR(angleRad, c.angleRad, 1e-15);
    EXPECT_GE(angleRad, 0.0);
    EXPECT_LT(angleRad, 2 * kPi);
  }
}

// Past 2^64 turns the extended product loses the whole turns; such angles used to come back far
// outside the turn (-663250919440646522788 radians read as -25856).
TEST(TStrScannerParseAngle, HugeAnglesStayInsideOneTurn) {
  const char* const kTexts[] = {"663250919440646522788", "-663250919440646522788",
                                "-78699833172893022859901225509169087", "1000000000000000000000000000000"};
  for (const TStrScannerAngleFmt format : {TStrScannerAngleFmt::kRadians, TStrScannerAngleFmt::kDegrees,
                                           TStrScannerAngleFmt::kGons}) {
    for (const char* text : kTexts) {
      SCOPED_TRACE(std::string(text) + " in format " + std::to_string(static_cast<int>(format)));
      TStrScanner scanner(text);
      scanner.SetAngleFormat(format);
      double angleRad = -1.0;
      ASSERT_TRUE(scanner.ParseAngle(angleRad));
      EXPECT_GE(angleRad, 0.0);
      EXPECT_LT(angleRad, 2 * kPi);
      if (format != TStrScannerAngleFmt::kRadians) continue;
      // Radians are not converted, so the exact remainder of the number read is the answer.
      double value = 0;
      ASSERT_TRUE(TStrScanner(text).ParseFloat(value));
      // fmod is exact and keeps the sign of its first argument, so a negative remainder needs one
      // turn added to fall inside the range.
      double expected = std::fmod(value, 2 * kPi);
      if (expected < 0) expected += 2 * kPi;
      EXPECT_EQ(angleRad, expected);
    }
  }
}

TEST(TStrScannerParseAngle, FailsWithoutANumberOrForOneTooLargeForADouble) {
  // 400 nines are close to 10^400, beyond the largest double of about 1.8 * 10^308.
  const std::string huge(400, '9');
  for (const char* text : {"", "deg", huge.c_str()}) {
    SCOPED_TRACE(std::string(text).substr(0, 10));
    TStrScanner scanner(text);
    double angleRad = 5.0;
    EXPECT_FALSE(scanner.ParseAngle(angleRad));
    // A failed ParseAngle leaves the caller's value untouched, unlike ParseInt, which sets it to
    // 0.
    EXPECT_EQ(angleRad, 5.0);
  }
}

TEST(TStrScannerAngleFormat, DegreesAfterConstructionAndKeptBySetString) {
  TStrScanner scanner;
  EXPECT_EQ(scanner.GetAngleFormat(), TStrScannerAngleFmt::kDegrees);
  EXPECT_TRUE(scanner.NoMoreData());
  scanner.SetAngleFormat(TStrScannerAngleFmt::kGons);
  // 200 gons are half a turn, so the result is pi only if SetString kept the format; read as
  // degrees it would be larger.
  scanner.SetString("200");
  double angleRad = 0.0;
  ASSERT_TRUE(scanner.ParseAngle(angleRad));
  EXPECT_DOUBLE_EQ(angleRad, kPi);
}

TEST(TStrScannerFields, SeparatedFieldsKeepBlanksAndDifferInWhereAFailureLeaves) {
  // Without a separator both functions answer false and still copy the text. ParseSimpleStrSep
  // then stands at the end, while ParseStrSep goes back to where the field began.
  auto simple = [](TStrScanner& s, std::string& v) {
    char buffer[64] = "junk";
    const bool ok = s.ParseSimpleStrSep(';', buffer);
    v = buffer;
    return ok;
  };
  RunCases("ParseSimpleStrSep",
           {{"", false, "", ""}, {"a;b", true, "a", "b"}, {" a b ;", true, " a b ", ""},
            {";x", true, "", "x"}, {"b", false, "b", ""}},
           simple);
  RunCases("ParseStrSep",
           {{"", false, "", ""}, {"x", false, "x", "x"}, {"a|b", true, "a", "b"}, {" |", true, " ", ""}},
           [](TStrScanner& s, std::string& v) {
             char buffer[64] = "junk";
             const bool ok = s.ParseStrSep('|', buffer);
             v = buffer;
             return ok;
           });
}

TEST(TStrScannerParseSimpleStrSep, ReadsEveryFieldOfACommandDefinition) {
  // The text ends with a separator, so all five fields succeed; the sixth call finds no text,
  // answers false and empties the buffer.
  TStrScanner scanner("LINE;_line;1;Draws a line; 0;");
  const char* const kFields[] = {"LINE", "_line", "1", "Draws a line", " 0"};
  char buffer[64];
  for (const char* field : kFields) {
    ASSERT_TRUE(scanner.ParseSimpleStrSep(';', buffer));
    EXPECT_STREQ(buffer, field);
  }
  EXPECT_FALSE(scanner.ParseSimpleStrSep(';', buffer));
  EXPECT_STREQ(buffer, "");
}

TEST(TStrScannerParseStrSep, LosesThePositionTheCallerSaved) {
  TStrScanner scanner("ab|cd");
  scanner.Skip('a');
  scanner.PushPos();
  char buffer[8];
  ASSERT_TRUE(scanner.ParseStrSep('|', buffer));
  scanner.PopPos();
  EXPECT_EQ(Rest(scanner), "b|cd"); // the scanner's own save replaced the caller's
}

TEST(TStrScannerParseStr, ReadsOneQuotedString) {
  // Blanks before the opening quote are skipped. There is no escape for a quote: a doubled one
  // ends the string, and the rest is left to be read. Without a closing quote the text is still
  // copied, but the answer is false.
  RunCases("ParseStr",
           {{"", false, "", ""}, {"  \"a b\" c", true, "a b", " c"}, {"\"\"", true, "", ""},
            {"x\"a\"", false, "", "x\"a\""}, {"\"open", false, "open", ""}, {"\"a\"\"b\"", true, "a", "\"b\""}},
           [](TStrScanner& s, std::string& v) {
             char buffer[64] = "junk";
             const bool ok = s.ParseStr(buffer);
             v = buffer;
             return ok;
           });
}

TEST(TStrScannerSkipStr, MatchesTheQuotedTextFromItsStart) {
  struct Case { const char* text; const char* expected; bool ok; const char* rest; };
  // A failure does not go back to the start. For "MM" the opening quote is already consumed, and
  // for "m" the first letter too. Case matters here, and an empty expected text matches an empty
  // pair of quotes.
  const Case kCases[] = {
      {" \"mm\" x", "mm", true, " x"},   {"\"mmx\"", "mm", true, ""},   // characters after the expected skipped
      {"\"MM\"", "mm", false, "MM\""},   {"\"m\"", "mm", false, "\""},  // quotes close too early
      {"\"mm", "mm", false, ""},         {"mm", "mm", false, "mm"},
      {"\"\"", "", true, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.expected);
    TStrScanner scanner(c.text);
    EXPECT_EQ(scanner.SkipStr(c.expected), c.ok);
    EXPECT_EQ(Rest(scanner), c.rest);
  }
}

TEST(TStrScannerSkipSimpleStr, ComparesWithoutCaseAndConsumesOnlyOnSuccess) {
  struct Case { const char* text; const char* expected; uint32_t length; bool ok; const char* rest; };
  // The length says how many characters to compare, so "Gon" matches the first three of "gons",
  // and an expected text shorter than the length fails. '[' and '{' differ by the same bit as a
  // capital and its small letter, so the case rule may apply to letters alone.
  const Case kCases[] = {
      {"mm)", "MM", 2, true, ")"},  {"Gon", "gons", 3, true, ""}, {" mm", "mm", 2, false, " mm"},
      {"m", "mm", 2, false, "m"},   {"mx", "mm", 2, false, "mx"}, {"mm", "m", 2, false, "mm"},
      {"[", "{", 1, false, "["},    {"x", "", 0, true, "x"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.expected);
    TStrScanner scanner(c.text);
    EXPECT_EQ(scanner.SkipSimpleStr(c.expected, c.length), c.ok);
    EXPECT_EQ(Rest(scanner), c.rest);
  }
}

TEST(TStrScannerParseToken, StopsAtTheSeparatorOrASpaceButNotATab) {
  // A token ended by a space also takes the spaces after it and one separator if that comes next:
  // "  ab  , c" leaves " c". A separator right at the start gives an empty token and still
  // succeeds.
  RunCases("ParseToken",
           {{"", false, "", ""}, {"   ", false, "", ""}, {"ab cd,e", true, "ab", "cd,e"},
            {",x", true, "", "x"}, {"ab,cd", true, "ab", "cd"}, {"a\tb ,c", true, "a\tb", "c"},
            {"  ab  , c", true, "ab", " c"}},
           [](TStrScanner& s, std::string& v) {
             char buffer[64] = "junk";
             const bool ok = s.ParseToken(',', buffer);
             v = buffer;
             return ok;
           });
}

TEST(TStrScannerPoints, ReadCommaSeparatedCoordinates) {
  // The points start as 9 9 9, so a 9 in the result marks a coordinate that was not written. "1,2"
  // takes the default z of 0.5, but once a second comma has been read a number must follow, so
  // "1,2," fails. Blanks around the commas are skipped.
  auto point3 = [](const Fundal::T_POINT3D& p) {
    return Number(p.x) + " " + Number(p.y) + " " + Number(p.z);
  };
  RunCases("ParsePoint3DOptZ",
           {{"1,2", true, "1 2 0.5", ""}, {"1 , 2 , 3 x", true, "1 2 3", " x"}, {"1,2,", false, "1 2 9", ""},
            {"1;2", false, "1 9 9", ";2"}, {"", false, "9 9 9", ""}},
           [&](TStrScanner& s, std::string& v) {
             Fundal::T_POINT3D p{9, 9, 9};
             const bool ok = s.ParsePoint3DOptZ(p, 0.5);
             v = point3(p);
             return ok;
           });
  RunCases("ParsePoint3D",
           {{"1,2,3", true, "1 2 3", ""}, {"1,2", false, "1 2 9", ""}, {"-1,+2,.3", false, "sign -1 2 9", ".3"}},
           [&](TStrScanner& s, std::string& v) {
             Fundal::T_POINT3D p{9, 9, 9};
             const bool ok = s.ParsePoint3D(p);
             v = point3(p);
             return ok;
           });
  RunCases("ParsePoint2D", {{" 1.5 ,\t-2 ", true, "1.5 sign -2", " "}, {"1,", false, "1 9", ""}},
           [](TStrScanner& s, std::string& v) {
             Fundal::T_POINT2D p{9, 9};
             const bool ok = s.ParsePoint2D(p);
             v = Number(p.x) + " " + Number(p.y);
             return ok;
           });
}

TEST(TStrScannerPushPos, PopReturnsToTheSavedPositionAndSetStringResetsIt) {
  TStrScanner scanner("12 34");
  int32_t value = 0;
  scanner.PushPos();
  ASSERT_TRUE(scanner.ParseInt(value));
  scanner.PopPos();
  EXPECT_EQ(Rest(scanner), "12 34");
  ASSERT_TRUE(scanner.ParseInt(value));
  scanner.PushPos();
  // The position saved after "12" belongs to the old text. SetString moves it to the start of the
  // new one, so the later PopPos stays inside "ab".
  scanner.SetString("ab");
  scanner.Skip('a');
  scanner.PopPos();
  EXPECT_EQ(Rest(scanner), "ab");
  EXPECT_FALSE(scanner.SkipComma());
}

TEST(TStrScannerSkip, ConsumesOnlyTheExpectedCharacterAndNeverPastTheEnd) {
  TStrScanner scanner(" ,");
  // Skip compares the very next character, here a blank, and fails; SkipComma passes over the
  // blank first.
  EXPECT_FALSE(scanner.Skip(','));
  EXPECT_TRUE(scanner.SkipComma());
  EXPECT_FALSE(scanner.Skip('\0')); // the terminating zero is not part of the text
  EXPECT_TRUE(scanner.NoMoreData());
  // A null text is treated as an empty one.
  scanner.SetString(nullptr);
  EXPECT_TRUE(scanner.NoMoreData());
}

} // namespace
} // namespace Toolra
