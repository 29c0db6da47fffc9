#include "shell/TypedNumbers.h"

#include "Toolra/CheckedFormat.h"
#include "shell/AppMessageIds.h"
#include "shell/AppMessages.h"
#include "shell/DialogService.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace Vantor {

namespace {

// The refusals' reasons.
constexpr uint32_t kMsgNotANumber = 8200;
constexpr uint32_t kMsgEmptyField = 8201;
constexpr uint32_t kMsgOutOfRange = 8202;
constexpr uint32_t kMsgTextAfter = 8205;

// Range ends are shown to 6 significant digits, in decimals from 0.000001 to below 10000000.
constexpr int kShownDigits = 6;
constexpr double kLeastShownInDecimals = 1e-6;
constexpr double kLeastShownWithPower = 1e7;

std::string ShortestText(double value) {
  char text[32];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
  return std::string(text, written.ptr);
}

// `value` with `digits` significant digits, in RangeEndText's form.
std::string RoundedText(double value, int digits) {
  char text[40];
  const std::to_chars_result rounded =
      std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, digits - 1);
  double shown = 0;
  std::from_chars(text, rounded.ptr, shown);
  const double size = std::fabs(shown);
  if (size == 0 || (size >= kLeastShownInDecimals && size < kLeastShownWithPower)) {
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, shown, std::chars_format::fixed);
    return std::string(text, written.ptr);
  }
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, shown, std::chars_format::scientific);
  const std::string_view both(text, static_cast<size_t>(written.ptr - text));
  const size_t e = both.find('e');
  const size_t powerAt = e + (both[e + 1] == '+' ? 2 : 1);
  int power = 0;
  std::from_chars(both.data() + powerAt, both.data() + both.size(), power);
  return std::string(both.substr(0, e)) + "E" + std::to_string(power);
}

// The number that starts `text`, of `kind`: a whole number is read up to its digits' end.
Ordonna::TTypedDecimal ReadFront(std::string_view text, TNumberKind kind) {
  return Ordonna::ReadTypedDecimal(text, kind == TNumberKind::kReal ? Ordonna::TDecimalForm::kPointAndExponent
                                                                    : Ordonna::TDecimalForm::kDigits);
}

// `typed` with its one comma made a point, where that is a real read whole; else empty.
std::string PointedText(const std::string& typed) {
  const std::string pointed = Ordonna::PointedWord(typed);
  if (pointed.empty()) return {};
  const Ordonna::TTypedDecimal read = ReadFront(pointed, TNumberKind::kReal);
  return read.length == pointed.size() ? pointed : std::string();
}

// The fault of a number read whole, against `range`.
TNumberFault FaultOfValue(const Ordonna::TTypedDecimal& read, const TNumberRange& range) {
  const bool takesZero = range.least <= 0 && range.most >= 0;
  switch (read.size) {
  case Ordonna::TTypedSize::kTooSmall: return takesZero ? TNumberFault::kTooNearZero : TNumberFault::kOutOfRange;
  case Ordonna::TTypedSize::kPastDoubles: return TNumberFault::kOutOfRange;
  case Ordonna::TTypedSize::kNormal: break;
  }
  return read.value >= range.least && read.value <= range.most ? TNumberFault::kNone : TNumberFault::kOutOfRange;
}

} // namespace

TTypedNumber ReadTypedNumber(std::string_view text, const TNumberRange& range, TNumberKind kind) {
  TTypedNumber number;
  number.typed = std::string(Ordonna::TrimTypedBlanks(text));
  const Ordonna::TTypedDecimal read = ReadFront(number.typed, kind);
  if (read.length == number.typed.size() && read.length > 0) {
    number.fault = FaultOfValue(read, range);
    if (number.fault == TNumberFault::kNone) number.value = read.value + 0.0; // -0 becomes 0
    return number;
  }
  number.unread = std::string(Ordonna::TrimTypedBlanks(std::string_view(number.typed).substr(read.length)));
  if (kind == TNumberKind::kReal && number.typed.find(',') != std::string::npos) {
    number.pointed = PointedText(number.typed);
    if (read.length > 0 || !number.pointed.empty()) {
      number.fault = TNumberFault::kDecimalComma;
      return number;
    }
  }
  number.fault = read.length > 0 ? TNumberFault::kTextAfter : TNumberFault::kNotANumber;
  return number;
}

std::string RangeEndText(double end, const TNumberRange& range) {
  for (int digits = kShownDigits; digits < 17; ++digits) {
    const std::string text = RoundedText(end, digits);
    double shown = 0;
    std::from_chars(text.data(), text.data() + text.size(), shown);
    if (shown >= range.least && shown <= range.most) return text;
  }
  return RoundedText(end, 17);
}

std::string RangeText(const TNumberRange& range) {
  return Toolra::FormatChecked(GetAppMessage(kMsgNumberRange), {RangeEndText(range.least, range), RangeEndText(range.most, range)});
}

std::string FaultText(const TTypedNumber& read) {
  const auto said = [](uint32_t id, const std::string& text) {
    return Toolra::FormatChecked(GetAppMessage(id), {Ordonna::ShownText(text)});
  };
  switch (read.fault) {
  case TNumberFault::kNone: return {};
  case TNumberFault::kNotANumber: return read.typed.empty() ? GetAppMessage(kMsgEmptyField) : said(kMsgNotANumber, read.typed);
  case TNumberFault::kDecimalComma:
    return read.pointed.empty() ? said(kMsgCommaNotRead, read.unread) : said(kMsgTypePointed, read.pointed);
  case TNumberFault::kTextAfter: return said(kMsgTextAfter, read.unread);
  case TNumberFault::kOutOfRange: return said(kMsgOutOfRange, read.typed);
  case TNumberFault::kTooNearZero:
    return Toolra::FormatChecked(GetAppMessage(kMsgNumberNearZero), {ShortestText(std::numeric_limits<double>::min())});
  }
  return {};
}

void RefuseNumber(const std::string& refusal, const TNumberRange& range, const TTypedNumber& read) {
  ShowInputError(refusal + "\n" + FaultText(read) + "\n" + RangeText(range));
}

} // namespace Vantor
