#include "Ordonna/CmdAnswerMatch.h"

#include "Parlex/MessageText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

namespace Ordonna {

namespace {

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

// The digits and the point at the front of the unsigned `text`, no exponent read: their length.
size_t ReadDecimals(std::string_view text, TNumberForm& form) {
  size_t at = DigitsAt(text, 0);
  form.integer = text.substr(0, at);
  if (at < text.size() && text[at] == '.') {
    form.fraction = text.substr(at + 1, DigitsAt(text, at + 1));
    at += 1 + form.fraction.size();
  }
  return at;
}

// Reads the unsigned `word` whole as a number's form; false for any other word.
bool ReadNumberForm(std::string_view word, TNumberForm& form) {
  size_t at = ReadDecimals(word, form);
  if (form.integer.empty() && form.fraction.empty()) return false;
  if (at < word.size() && (word[at] == 'e' || word[at] == 'E')) {
    const size_t sign = at + 1 < word.size() && (word[at + 1] == '+' || word[at + 1] == '-') ? 1 : 0;
    const size_t digits = DigitsAt(word, at + 1 + sign);
    if (digits == 0) return false;
    form.exponent = word.substr(at + 1, sign + digits);
    at += 1 + sign + digits;
  }
  return at == word.size();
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

// The value of `text`, an optional sign and the number `form` reads of the rest, correctly rounded as
// strtod gives it (too small for a double it is zero); false when it is larger than kTypedNumberLimit in
// size. What answers take and what refusals name are judged here alike.
bool TypedValue(std::string_view text, const TNumberForm& form, double& value) {
  // 1e15 and all below it have an order up to 15; the orders past the doubles need no value.
  if (const std::optional<int64_t> order = DecimalOrder(form); order.has_value() && *order > 15) return false;
  // from_chars takes no '+'.
  const std::string_view digits = WithoutSign(text);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error == std::errc::result_out_of_range) {
    value = 0.0; // an order up to 15 leaves only what is too small
  } else if (error != std::errc() || end != digits.data() + digits.size()) {
    return false;
  }
  if (text.starts_with('-')) value = -value;
  return std::fabs(value) <= kTypedNumberLimit;
}

// Reads numbers and words from the front of a typed line.
class TLineScanner {
public:
  explicit TLineScanner(std::string_view line) : rest_(line) {}

  void SkipBlanks() { rest_.remove_prefix(std::min(rest_.find_first_not_of(" \t"), rest_.size())); }
  bool AtEnd() {
    SkipBlanks();
    return rest_.empty();
  }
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
    const size_t sign = rest_.size() - WithoutSign(rest_).size();
    TNumberForm form;
    const size_t length = sign + ReadDecimals(rest_.substr(sign), form);
    if (form.integer.empty() || !TypedValue(rest_.substr(0, length), form, value)) return false;
    rest_.remove_prefix(length);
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

bool MatchRealAndWord(std::string_view word, std::string_view line, double& value) {
  TLineScanner scan(line);
  return scan.ReadReal(value) && scan.ReadWord(word);
}

bool MatchReal(std::string_view line, double& value) {
  TLineScanner scan(line);
  return scan.ReadReal(value) && scan.AtEnd();
}

bool MatchPoint2D(std::string_view line, Fundal::T_POINT2D& point) {
  TLineScanner scan(line);
  return scan.ReadReal(point.x) && scan.ReadComma() && scan.ReadReal(point.y) && scan.AtEnd();
}

bool MatchPoint3D(std::string_view line, Fundal::T_POINT3D& point) {
  TLineScanner scan(line);
  if (!scan.ReadReal(point.x) || !scan.ReadComma() || !scan.ReadReal(point.y)) return false;
  point.z = 0.0;
  if (scan.ReadComma() && !scan.ReadReal(point.z)) return false;
  return scan.AtEnd();
}

bool Matched(TCmdHandlerParsedAnswer& answer, TCmdAnswerKind kind) {
  answer.kind = kind;
  return true;
}

bool NamesNoFiniteNumber(std::string_view word) {
  word = WithoutSign(word);
  return EqualNoCase(word, "nan") || EqualNoCase(word, "inf") || EqualNoCase(word, "infinity");
}

std::string Shown(std::string_view word) {
  if (word.size() <= kRefusedNumberShown) return std::string(word);
  return std::string(word.substr(0, kRefusedNumberShown)) + "...";
}

// Why no answer can take `word`, where it is a number.
TNumberRefusal RefusalOf(std::string_view word) {
  if (NamesNoFiniteNumber(word)) return TNumberRefusal::kNotFinite;
  TNumberForm form;
  if (!ReadNumberForm(WithoutSign(word), form)) return TNumberRefusal::kNone;
  double value = 0;
  if (!TypedValue(word, form, value)) return TNumberRefusal::kOutOfRange;
  return form.exponent.empty() ? TNumberRefusal::kNone : TNumberRefusal::kExponent;
}

} // namespace

bool IsNumberAnswerType(std::string_view type) {
  return type == "I" || type.starts_with('F') || type.starts_with('A') || type.starts_with("P2") ||
         type.starts_with("P3");
}

TRefusedNumber RefusedNumberOf(std::string_view line) {
  while (!line.empty()) {
    const size_t start = line.find_first_not_of(" \t,");
    if (start == std::string_view::npos) break;
    line.remove_prefix(start);
    const std::string_view word = line.substr(0, line.find_first_of(" \t,"));
    line.remove_prefix(word.size());
    const TNumberRefusal reason = RefusalOf(word);
    if (reason != TNumberRefusal::kNone) return {reason, Shown(word)};
  }
  return {};
}

bool MatchAnswerType(std::string_view type, std::string_view line, TCmdHandlerParsedAnswer& answer) {
  if (type.empty()) return line.empty() && Matched(answer, kAnswerEmpty);
  if (type.starts_with("C[")) return EqualNoCase(line, BracketWord(type)) && Matched(answer, kAnswerWord);
  if (type == "S") {
    const size_t length = Parlex::Utf8PrefixBytes(line, kAnswerTextSize - 1);
    std::memcpy(answer.value.text, line.data(), length);
    answer.value.text[length] = '\0';
    return Matched(answer, kAnswerText);
  }
  if (type == "I") return TLineScanner(line).ReadInt(answer.value.asInt) && Matched(answer, kAnswerInt);
  if (type.starts_with("F[") && MatchRealAndWord(BracketWord(type), line, answer.value.asReal)) {
    return Matched(answer, kAnswerRealAndWord);
  }
  if (type.starts_with('F')) return MatchReal(line, answer.value.asReal) && Matched(answer, kAnswerReal);
  if (type.starts_with('A')) return TLineScanner(line).ReadReal(answer.value.asReal) && Matched(answer, kAnswerAngle);
  if (type.starts_with("P2")) return MatchPoint2D(line, answer.value.asPoint2D) && Matched(answer, kAnswerPoint2D);
  if (type.starts_with("P3")) return MatchPoint3D(line, answer.value.asPoint3D) && Matched(answer, kAnswerPoint3D);
  return false;
}

} // namespace Ordonna
