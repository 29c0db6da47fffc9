#include "dialogs/DlgShared.h"

#include "Toolra/CheckedFormat.h"
#include "VantorLib/VantorText.h"
#include "Vcl/SysUtils.h"
#include "shell/AppMessages.h"

#include <QLineEdit>
#include <QStackedWidget>

#include <charconv>
#include <limits>
#include <string_view>

namespace Vantor {

QString TextOfField(const char* field, size_t size) {
  const std::string_view text = VantorLib::FieldText(field, size);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QColor ColorOfRef(uint32_t colorRef) { return QColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF); }

QString NotebookPageName(const QStackedWidget& notebook) {
  return notebook.currentWidget() != nullptr ? notebook.currentWidget()->objectName() : QString();
}

void SetNotebookPage(QStackedWidget& notebook, const char* name) {
  notebook.setCurrentWidget(notebook.findChild<QWidget*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly));
}

namespace {

// The refusals' reasons.
constexpr uint32_t kMsgNotANumber = 8200;
constexpr uint32_t kMsgEmptyField = 8201;
constexpr uint32_t kMsgOutOfRange = 8202;
constexpr uint32_t kMsgTypePointed = 8203;
constexpr uint32_t kMsgCommaNotRead = 8204;
constexpr uint32_t kMsgTextAfter = 8205;

std::string ShortestText(double value) {
  char text[32];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
  return std::string(text, written.ptr);
}

// The number that starts `text`, of `kind`: a whole number is read up to its digits' end.
Ordonna::TTypedDecimal ReadFront(std::string_view text, TNumberKind kind) {
  return Ordonna::ReadTypedDecimal(text, kind == TNumberKind::kReal ? Ordonna::TDecimalForm::kPointAndExponent
                                                                    : Ordonna::TDecimalForm::kDigits);
}

// `typed` with its one comma made a point, where that is a real read whole; else empty.
std::string PointedText(const std::string& typed) {
  const size_t comma = typed.find(',');
  if (comma == std::string::npos || typed.find(',', comma + 1) != std::string::npos) return {};
  std::string pointed = typed;
  pointed[comma] = '.';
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
  number.typed = Vcl::Trim(text);
  const Ordonna::TTypedDecimal read = ReadFront(number.typed, kind);
  if (read.length == number.typed.size() && read.length > 0) {
    number.fault = FaultOfValue(read, range);
    if (number.fault == TNumberFault::kNone) number.value = read.value + 0.0; // -0 becomes 0
    return number;
  }
  number.unread = Vcl::Trim(std::string_view(number.typed).substr(read.length));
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

TTypedNumber ReadTypedNumber(const QLineEdit& edit, const TNumberRange& range, TNumberKind kind) {
  return ReadTypedNumber(edit.text().toStdString(), range, kind);
}

std::string RangeText(const TNumberRange& range) {
  return Toolra::FormatChecked(GetAppMessage(kMsgNumberRange), {ShortestText(range.least), ShortestText(range.most)});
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

std::optional<double> ReadFieldNumber(QLineEdit& edit, const TNumberRange& range, const std::string& refusal,
                                      TNumberKind kind) {
  const TTypedNumber read = ReadTypedNumber(edit, range, kind);
  if (read.fault == TNumberFault::kNone) return read.value;
  RefuseNumber(refusal, range, read);
  edit.setFocus();
  return std::nullopt;
}

} // namespace Vantor
