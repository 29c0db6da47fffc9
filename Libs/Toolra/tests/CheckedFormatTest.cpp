/*
 * Checks FormatChecked, which formats like snprintf when the conversions in a format fit the
 * arguments given, and otherwise shows the format unchanged with the arguments after it. Random
 * valid formats are compared with the C library itself, and fixed tables cover refused formats and
 * mismatched arguments. FormatArgKinds is tested on its own: it lists the argument kind each
 * conversion reads, or answers nullopt for a format that is not accepted.
 */
#include "Toolra/CheckedFormat.h"

#include <cstdio>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace Toolra {
namespace {

using Kinds = std::vector<TFormatArgKind>;
constexpr TFormatArgKind kInt = TFormatArgKind::kInt;
constexpr TFormatArgKind kLong = TFormatArgKind::kLong;
constexpr TFormatArgKind kLongLong = TFormatArgKind::kLongLong;
constexpr TFormatArgKind kDouble = TFormatArgKind::kDouble;
constexpr TFormatArgKind kText = TFormatArgKind::kText;

// The whole text formatted by the C library in one call, the reference for valid formats.
template <class... T>
std::string Snprintf(const std::string& format, T... values) {
  char buffer[8192];
  const int length = std::snprintf(buffer, sizeof buffer, format.c_str(), values...);
  EXPECT_GE(length, 0);
  // snprintf returns the length the whole text would need, so a value below the buffer size proves
  // that nothing was cut off.
  EXPECT_LT(length, static_cast<int>(sizeof buffer));
  return std::string(buffer, static_cast<std::size_t>(length));
}

// A random conversion of the kind given, using every flag, digit count and length the formatter
// accepts for it.
std::string RandomConversion(std::mt19937& random, char conversion, const char* length) {
  const bool integer = std::string_view("diuxXo").find(conversion) != std::string_view::npos;
  std::string flags;
  for (const char flag : std::string_view("-+ #0")) {
    if (random() % 3 != 0) continue;
    // C leaves the # flag undefined for d, i, u and s, and the 0 flag undefined for s, so snprintf
    // could not serve as a reference for them.
    if (flag == '#' && (conversion == 'd' || conversion == 'i' || conversion == 'u' || conversion == 's'))
      continue;
    if (flag == '0' && conversion == 's') continue;
    flags += flag;
  }
  std::string spec(1, '%');
  spec.append(flags);
  // The width stays at three digits or fewer, because FormatChecked refuses a fourth one.
  if (random() % 2 != 0) spec.append(std::to_string(random() % 1000));
  if (random() % 2 != 0) {
    spec.append(1, '.');
    // One time in four the dot stands without digits, which C reads as precision 0.
    if (random() % 4 != 0) spec.append(std::to_string(random() % (integer ? 40 : 400)));
  }
  return spec.append(length).append(1, conversion);
}

TEST(FormatChecked, GeneratedValidFormatsMatchSnprintf) {
  // A fixed seed gives the same 4000 formats in each run, so the round number in the trace is
  // enough to find a failing one again.
  std::mt19937 random(20030310);
  const double doubles[] = {0.0, -0.0, 1.5, -2.25e-7, 3.0e300, 1.0 / 3.0, 255.0};
  const long long integers[] = {0, 1, -1, 42, -2147483647LL - 1, 2147483647, 9223372036854775807LL};
  for (int round = 0; round < 4000; ++round) {
    SCOPED_TRACE(round);
    const std::string prefix = round % 5 == 0 ? "100%% " : "x=";
    const long long integer = integers[random() % std::size(integers)];
    const double real = doubles[random() % std::size(doubles)];
    switch (random() % 6) {
    case 0: {
      const std::string format = prefix + RandomConversion(random, "diuxXo"[random() % 6], "") + "|";
      EXPECT_EQ(FormatChecked(format, {static_cast<int>(integer)}),
                Snprintf(format, static_cast<int>(integer)));
      break;
    }
    case 1: {
      const char conversion = "diuxXo"[random() % 6];
      const std::string format = prefix + RandomConversion(random, conversion, "l");
      const bool isSigned = conversion == 'd' || conversion == 'i';
      // FormatChecked gets a signed long for both kinds of conversion, while the reference gets
      // the signedness its conversion reads. Equal texts show that only the width of the argument
      // matters.
      EXPECT_EQ(FormatChecked(format, {static_cast<long>(integer)}),
                isSigned ? Snprintf(format, static_cast<long>(integer))
                         : Snprintf(format, static_cast<unsigned long>(integer)));
      break;
    }
    case 2: {
      const std::string format = RandomConversion(random, "diuxXo"[random() % 6], "ll") + "%%";
      EXPECT_EQ(FormatChecked(format, {static_cast<unsigned long long>(integer)}),
                Snprintf(format, static_cast<unsigned long long>(integer)));
      break;
    }
    case 3: {
      const std::string format =
          prefix + RandomConversion(random, "feg"[random() % 3], random() % 2 ? "l" : "");
      EXPECT_EQ(FormatChecked(format, {real}), Snprintf(format, real));
      break;
    }
    case 4: {
      const std::string format =
          RandomConversion(random, 's', "") + " and " + RandomConversion(random, 'd', "");
      EXPECT_EQ(FormatChecked(format, {"Ortivex", static_cast<int>(integer)}),
                Snprintf(format, "Ortivex", static_cast<int>(integer)));
      break;
    }
    default: {
      const std::string format = prefix + "%s %ld.%ld.%ld B%ld";
      EXPECT_EQ(FormatChecked(format, {"ORTIVEX", 3L, 0L, 2003L, 310L}),
                Snprintf(format, "ORTIVEX", 3L, 0L, 2003L, 310L));
    }
    }
  }
}

TEST(FormatChecked, ArgumentsOfEitherSignednessFillTheirWidth) {
  EXPECT_EQ(FormatChecked("%d %u %x", {-1, -1, 255u}), "-1 4294967295 ff");
  // The short is promoted to the long -2, which a 64-bit unsigned long shows as 2^64 - 2 =
  // 18446744073709551614.
  EXPECT_EQ(FormatChecked("%lu %lld", {static_cast<short>(-2) * 1L, 7ULL}), "18446744073709551614 7");
  // A null text counts as an empty one; handed to snprintf it would be undefined behaviour.
  EXPECT_EQ(FormatChecked("%s|%s", {static_cast<const char*>(nullptr), std::string("b")}), "|b");
  EXPECT_EQ(FormatChecked("%f", {1.5f}), "1.500000");
  EXPECT_EQ(FormatChecked("%d%%", {static_cast<short>(50)}), "50%");
}

// Texts that must never reach snprintf: shown as they stand, then the arguments.
struct HostileCase {
  const char* name;
  const char* format;
  // The expected result is the format, a blank and the single argument 7 that each row is called
  // with.
  std::string shown;
};

TEST(FormatChecked, HostileTextsAreShownAsTheyStand) {
  const HostileCase cases[] = {
      {"WritesThroughN", "%n%d", "%n%d 7"},
      {"TextForAnInteger", "%s items", "%s items 7"},
      {"TwoTextsOneInteger", "%s of %s", "%s of %s 7"},
      {"WidthFromTheArguments", "%*d", "%*d 7"},
      {"Positional", "%1$s", "%1$s 7"},
      {"TrailingPercent", "50%", "50% 7"},
      {"FewerConversions", "plain", "plain 7"},
      {"LongDouble", "%Lf", "%Lf 7"},
      {"Char", "%c", "%c 7"},
      {"Pointer", "%p", "%p 7"},
      {"ShortLength", "%hd", "%hd 7"},
      {"WideText", "%ls", "%ls 7"},
      {"FourDigitWidth", "%1000d", "%1000d 7"},
      {"FourDigitPrecision", "%.1000d", "%.1000d 7"},
      {"AlternateDecimal", "%#d", "%#d 7"},
      {"PercentWithWidth", "%5%%d", "%5%%d 7"},
      {"TripleL", "%llld", "%llld 7"},
  };
  for (const HostileCase& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(FormatChecked(row.format, {7}), row.shown);
  }
  // One wrong argument refuses the whole format: the 1 would fit the first %d, yet nothing is
  // filled in.
  EXPECT_EQ(FormatChecked("%d and %d", {1, "two", 2.5}), "%d and %d 1 two 2.5");
  // The length must match the type even if the value would fit: an int is refused for %ld, and a
  // long for %d.
  EXPECT_EQ(FormatChecked("%ld", {7}), "%ld 7");
  EXPECT_EQ(FormatChecked("%d", {7L}), "%d 7");
  EXPECT_EQ(FormatChecked("%llf", {7.0}), "%llf 7");
  EXPECT_EQ(FormatChecked("%s", {}), "%s");
}

TEST(FormatArgKinds, NamesWhatEachConversionReads) {
  struct Row {
    const char* format;
    // An empty list means a valid format that reads no arguments, while nullopt means a refused
    // one. Comparing the optional as a whole keeps the two apart.
    std::optional<Kinds> kinds;
  };
  const Row rows[] = {
      {"", Kinds{}},
      {"100%% sure", Kinds{}},
      {"%s %ld.%ld", Kinds{kText, kLong, kLong}},
      {"%-8.3lf|%+lli|%#o|%X", Kinds{kDouble, kLongLong, kInt, kInt}},
      {"%.s%.e", Kinds{kText, kDouble}},
      {"%n", std::nullopt},
      {"%", std::nullopt},
      {"%l", std::nullopt},
      {"%05s", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.format);
    EXPECT_EQ(FormatArgKinds(row.format), row.kinds);
  }
}

} // namespace
} // namespace Toolra
