#include "Ordonna/CmdAnswerMatch.h"

#include "Parlex/MessageText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace Ordonna {

namespace {

constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// The word of a "C[word]" or "F[word]" type: after the '[' up to the ']' (or the end).
std::string_view BracketWord(std::string_view type) {
  const std::string_view word = type.substr(2);
  return word.substr(0, word.find(']'));
}

std::string_view WithoutSign(std::string_view word) {
  if (!word.empty() && (word[0] == '+' || word[0] == '-')) word.remove_prefix(1);
  return word;
}

size_t DigitsAt(std::string_view text, size_t at) {
  size_t n = at;
  while (n < text.size() && IsDigit(text[n])) ++n;
  return n - at;
}

// A number in decimals: digits with a point among or before them, and an exponent's digits.
struct TNumberForm {
  std::string_view integer;  // the digits before the point
  std::string_view fraction; // the digits after it
  std::string_view exponent; // with its sign; empty without an exponent
};

// The digits and, where `point`, the point at the front of the unsigned `text`, no exponent read: their
// length.
size_t ReadDecimals(std::string_view text, bool point, TNumberForm& form) {
  size_t at = DigitsAt(text, 0);
  form.integer = text.substr(0, at);
  if (point && at < text.size() && text[at] == '.') {
    form.fraction = text.substr(at + 1, DigitsAt(text, at + 1));
    at += 1 + form.fraction.size();
  }
  return at;
}

// The exponent at `at` of `text` ('e' or 'E', an optional sign, digits) into the form: its length, 0
// when there is none.
size_t ReadExponent(std::string_view text, size_t at, TNumberForm& form) {
  if (at >= text.size() || (text[at] != 'e' && text[at] != 'E')) return 0;
  const size_t sign = at + 1 < text.size() && (text[at + 1] == '+' || text[at + 1] == '-') ? 1 : 0;
  const size_t digits = DigitsAt(text, at + 1 + sign);
  if (digits == 0) return 0;
  form.exponent = text.substr(at + 1, sign + digits);
  return 1 + sign + digits;
}

// The power of ten of the form's first significant digit (a number of 1 to 9.99... is 0), or nothing for
// a form of zeros; exponents past the int64 range are held at its ends.
std::optional<int64_t> DecimalOrder(const TNumberForm& form) {
  int64_t order = 0;
  if (const size_t lead = form.integer.find_first_not_of('0'); lead != std::string_view::npos) {
    order = static_cast<int64_t>(form.integer.size() - lead) - 1;
  } else if (const size_t zeros = form.fraction.find_first_not_of('0'); zeros != std::string_view::npos) {
    order = -static_cast<int64_t>(zeros) - 1;
  } else {
    return std::nullopt;
  }
  const std::string_view exponent = WithoutSign(form.exponent);
  int64_t power = 0;
  const auto [end, error] = std::from_chars(exponent.data(), exponent.data() + exponent.size(), power);
  if (!exponent.empty() && error != std::errc()) power = INT64_MAX / 2;
  return order + (form.exponent.starts_with('-') ? -power : power);
}

// Whether a value read whole is taken as a real: normal (or 0 typed as 0) and at most kTypedNumberLimit.
bool IsTakenSize(const TTypedDecimal& read) {
  return read.size == TTypedSize::kNormal && std::fabs(read.value) <= kTypedNumberLimit;
}

// Reads numbers and words from the front of a typed line.
class TLineScanner {
public:
  explicit TLineScanner(std::string_view line) : rest_(line) {}

  void SkipBlanks() {
    while (const size_t blank = BlankLengthAt(rest_, 0)) rest_.remove_prefix(blank);
  }
  bool AtEnd() {
    SkipBlanks();
    return rest_.empty();
  }
  std::string_view Rest() const { return rest_; }
  bool ReadInt(int32_t& value) {
    SkipBlanks();
    const size_t digits = DigitsAt(rest_, 0);
    if (digits == 0) return false;
    const auto [end, error] = std::from_chars(rest_.data(), rest_.data() + digits, value);
    if (error != std::errc()) return false; // beyond the 32-bit range
    rest_.remove_prefix(digits);
    return true;
  }
  // A real: digits before any point, and no exponent.
  bool ReadReal(double& value) {
    SkipBlanks();
    const TTypedDecimal read = ReadTypedDecimal(rest_, TDecimalForm::kPoint);
    if (read.length == 0 || !read.digitFirst || !IsTakenSize(read)) return false;
    value = read.value;
    rest_.remove_prefix(read.length);
    return true;
  }
  bool ReadComma() {
    SkipBlanks();
    if (!rest_.starts_with(',')) return false;
    rest_.remove_prefix(1);
    return true;
  }
  // The word right at the front (no blanks skipped), without regard to ASCII case.
  bool ReadWord(std::string_view word) {
    if (rest_.size() < word.size() || !EqualNoCase(rest_.substr(0, word.size()), word)) return false;
    rest_.remove_prefix(word.size());
    return true;
  }

private:
  std::string_view rest_;
};

// Reads the point of a P2 or P3 answer; a P3 point's z is 0 where the line gives two coordinates.
bool ReadPoint(TLineScanner& scan, bool withZ, Fundal::T_POINT3D& point) {
  if (!scan.ReadReal(point.x) || !scan.ReadComma() || !scan.ReadReal(point.y)) return false;
  point.z = 0.0;
  if (!withZ) return true;
  // A comma not followed by a real is left unread: the point is what came before it.
  TLineScanner third = scan;
  if (third.ReadComma() && third.ReadReal(point.z)) scan = third;
  return true;
}

bool Matched(TCmdHandlerParsedAnswer& answer, TCmdAnswerKind kind) {
  answer.kind = kind;
  return true;
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  return upper;
}

// The answer a type of any case stands for, its word as the type writes it; nothing for a type that
// matches no line. The tests run in the answer types' fixed order.
std::optional<TExpectedAnswer> ExpectedAnswerOf(std::string_view type) {
  const std::string upper = UpperCase(type);
  if (upper.empty()) return TExpectedAnswer{kAnswerEmpty, {}};
  if (upper.starts_with("C[")) return TExpectedAnswer{kAnswerWord, std::string(BracketWord(type))};
  if (upper == "S") return TExpectedAnswer{kAnswerText, {}};
  if (upper == "I") return TExpectedAnswer{kAnswerInt, {}};
  if (upper.starts_with("F[")) return TExpectedAnswer{kAnswerRealAndWord, std::string(BracketWord(type))};
  if (upper.starts_with('F')) return TExpectedAnswer{kAnswerReal, {}};
  if (upper.starts_with('A')) return TExpectedAnswer{kAnswerAngle, {}};
  if (upper.starts_with("P2")) return TExpectedAnswer{kAnswerPoint2D, {}};
  if (upper.starts_with("P3")) return TExpectedAnswer{kAnswerPoint3D, {}};
  return std::nullopt;
}

// Reads the number answer `expected` from the front of `scan`, setting the answer's kind and value:
// false, the scanner anywhere, for an answer that takes no number or a front it cannot read. F[word]
// takes its real alone too, as the type beginning with F that it also is.
bool ReadNumberAnswer(TLineScanner& scan, const TExpectedAnswer& expected, TCmdHandlerParsedAnswer& answer) {
  switch (expected.kind) {
  case kAnswerInt: return scan.ReadInt(answer.value.asInt) && Matched(answer, kAnswerInt);
  case kAnswerReal:
  case kAnswerRealAndWord:
    if (!scan.ReadReal(answer.value.asReal)) return false;
    return Matched(answer, expected.kind == kAnswerRealAndWord && scan.ReadWord(expected.word) ? kAnswerRealAndWord
                                                                                                : kAnswerReal);
  case kAnswerAngle: return scan.ReadReal(answer.value.asReal) && Matched(answer, kAnswerAngle);
  case kAnswerPoint2D: {
    Fundal::T_POINT3D point{};
    if (!ReadPoint(scan, /*withZ=*/false, point)) return false;
    answer.value.asPoint2D = {point.x, point.y};
    return Matched(answer, kAnswerPoint2D);
  }
  case kAnswerPoint3D: return ReadPoint(scan, /*withZ=*/true, answer.value.asPoint3D) && Matched(answer, kAnswerPoint3D);
  default: return false;
  }
}

// The words of `line`: its runs between blanks (and commas, `atCommas`).
std::vector<std::string_view> WordsOf(std::string_view line, bool atCommas) {
  std::vector<std::string_view> words;
  size_t start = 0;
  for (size_t at = 0; at < line.size();) {
    const size_t blank = atCommas && line[at] == ',' ? 1 : BlankLengthAt(line, at);
    if (blank == 0) {
      ++at;
      continue;
    }
    if (at > start) words.push_back(line.substr(start, at - start));
    at += blank;
    start = at;
  }
  if (line.size() > start) words.push_back(line.substr(start));
  return words;
}

bool NamesNoFiniteNumber(std::string_view word) {
  word = WithoutSign(word);
  return EqualNoCase(word, "nan") || EqualNoCase(word, "inf") || EqualNoCase(word, "infinity");
}

// Why no answer can take `word`, where it is a number.
TNumberRefusal RefusalOf(std::string_view word) {
  if (NamesNoFiniteNumber(word)) return TNumberRefusal::kNotFinite;
  const TTypedDecimal read = ReadTypedDecimal(word, TDecimalForm::kPointAndExponent);
  if (read.length == 0 || read.length != word.size()) return TNumberRefusal::kNone;
  if (read.size == TTypedSize::kTooSmall) return TNumberRefusal::kTooSmall;
  if (!IsTakenSize(read)) return TNumberRefusal::kOutOfRange;
  return read.exponent ? TNumberRefusal::kExponent : TNumberRefusal::kNone;
}

} // namespace

TTypedDecimal ReadTypedDecimal(std::string_view text, TDecimalForm written) {
  TTypedDecimal read;
  const size_t sign = text.size() - WithoutSign(text).size();
  TNumberForm form;
  size_t length = sign + ReadDecimals(text.substr(sign), written != TDecimalForm::kDigits, form);
  if (form.integer.empty() && form.fraction.empty()) return read;
  if (written == TDecimalForm::kPointAndExponent) length += ReadExponent(text, length, form);
  read.length = length;
  read.digitFirst = !form.integer.empty();
  read.exponent = !form.exponent.empty();
  const bool negative = text.starts_with('-');
  const std::optional<int64_t> order = DecimalOrder(form);
  if (!order.has_value()) {
    read.value = negative ? -0.0 : 0.0;
    return read;
  }
  // from_chars takes no '+': the digits are read unsigned and the sign put back.
  const std::string_view digits = text.substr(sign, length - sign);
  double value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error == std::errc::result_out_of_range || value == 0 || std::isinf(value)) {
    read.size = *order > 0 ? TTypedSize::kPastDoubles : TTypedSize::kTooSmall;
  } else if (std::fabs(value) < std::numeric_limits<double>::min()) {
    read.size = TTypedSize::kTooSmall;
  } else {
    read.value = negative ? -value : value;
  }
  return read;
}

bool IsNumberAnswerType(std::string_view type) {
  const std::optional<TExpectedAnswer> answer = ExpectedAnswerOf(type);
  return answer.has_value() && answer->kind != kAnswerEmpty && answer->kind != kAnswerWord &&
         answer->kind != kAnswerText;
}

TRefusedNumber RefusedNumberOf(std::string_view line) {
  for (const std::string_view word : WordsOf(line, /*atCommas=*/true)) {
    const TNumberRefusal reason = RefusalOf(word);
    if (reason != TNumberRefusal::kNone) return {reason, ShownText(word)};
  }
  return {};
}

size_t BlankLengthAt(std::string_view text, size_t at) {
  if (at >= text.size()) return 0;
  if (text[at] == ' ' || text[at] == '\t') return 1;
  return text.substr(at).starts_with(kNoBreakSpace) ? kNoBreakSpace.size() : 0;
}

std::string_view TrimTypedBlanks(std::string_view text) {
  const auto control = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  for (;;) {
    if (text.starts_with(kNoBreakSpace)) text.remove_prefix(kNoBreakSpace.size());
    else if (!text.empty() && control(text.front())) text.remove_prefix(1);
    else break;
  }
  for (;;) {
    if (text.ends_with(kNoBreakSpace)) text.remove_suffix(kNoBreakSpace.size());
    else if (!text.empty() && control(text.back())) text.remove_suffix(1);
    else break;
  }
  return text;
}

std::string PointedWord(std::string_view word) {
  const size_t at = word.find(',');
  if (at == std::string_view::npos || word.find(',', at + 1) != std::string_view::npos) return {};
  std::string pointed(word);
  pointed[at] = '.';
  return pointed;
}

std::string PointedLine(std::span<const std::string> types, std::string_view line) {
  std::string pointed;
  bool comma = false;
  for (const std::string_view word : WordsOf(line, /*atCommas=*/false)) {
    const std::string decimal = PointedWord(word);
    if (decimal.empty() && word.find(',') != std::string_view::npos) return {};  // more than one comma
    comma = comma || !decimal.empty();
    if (!pointed.empty()) pointed += ',';
    pointed += decimal.empty() ? std::string(word) : decimal;
  }
  if (!comma) return {};
  for (const std::string& type : types) {
    TCmdHandlerParsedAnswer scratch{};
    if (IsNumberAnswerType(type) && MatchAnswerType(type, pointed, scratch)) return pointed;
  }
  return {};
}

bool TakesAnswerOf(std::span<const std::string> types, std::initializer_list<TCmdAnswerKind> kinds) {
  return std::any_of(types.begin(), types.end(), [&](const std::string& type) {
    const std::optional<TExpectedAnswer> expected = ExpectedAnswerOf(type);
    return expected.has_value() && std::find(kinds.begin(), kinds.end(), expected->kind) != kinds.end();
  });
}

bool MatchAnswerType(std::string_view type, std::string_view line, TCmdHandlerParsedAnswer& answer) {
  const std::optional<TExpectedAnswer> expected = ExpectedAnswerOf(type);
  if (!expected.has_value()) return false;
  switch (expected->kind) {
  case kAnswerEmpty: return line.empty() && Matched(answer, kAnswerEmpty);
  case kAnswerWord: return EqualNoCase(line, expected->word) && Matched(answer, kAnswerWord);
  case kAnswerText: {
    const size_t length = Parlex::Utf8PrefixBytes(line, kAnswerTextSize - 1);
    std::memcpy(answer.value.text, line.data(), length);
    answer.value.text[length] = '\0';
    return Matched(answer, kAnswerText);
  }
  default: {
    TLineScanner scan(line);
    return ReadNumberAnswer(scan, *expected, answer) && scan.AtEnd();
  }
  }
}

std::string_view TextAfterNumber(std::span<const std::string> types, std::string_view line) {
  std::string_view shortest;
  bool read = false;
  for (const std::string& type : types) {
    const std::optional<TExpectedAnswer> expected = ExpectedAnswerOf(type);
    TLineScanner scan(line);
    TCmdHandlerParsedAnswer scratch{};
    if (!expected.has_value() || !ReadNumberAnswer(scan, *expected, scratch)) continue;
    scan.SkipBlanks();
    if (!read || scan.Rest().size() < shortest.size()) shortest = scan.Rest();
    read = true;
  }
  return shortest;
}

std::string ShownText(std::string_view text) {
  if (text.size() <= kRefusedNumberShown) return std::string(text);
  return std::string(text.substr(0, Parlex::Utf8PrefixBytes(text, kRefusedNumberShown))) + "...";
}

std::vector<TExpectedAnswer> ExpectedAnswers(std::string_view types) {
  std::vector<TExpectedAnswer> expected;
  for (;;) {
    const std::string_view type = types.substr(0, types.find('|'));
    if (const std::optional<TExpectedAnswer> answer = ExpectedAnswerOf(type);
        answer.has_value() && std::find(expected.begin(), expected.end(), *answer) == expected.end()) {
      expected.push_back(*answer);
    }
    if (type.size() == types.size()) return expected;
    types.remove_prefix(type.size() + 1);
  }
}

} // namespace Ordonna
