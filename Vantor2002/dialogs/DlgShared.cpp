#include "dialogs/DlgShared.h"

#include "Toolra/CheckedFormat.h"
#include "VantorLib/VantorText.h"
#include "Vcl/SysUtils.h"
#include "shell/AppMessages.h"

#include <QLineEdit>
#include <QStackedWidget>

#include <cctype>
#include <charconv>
#include <cmath>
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

// Whether the digits of the number that starts `text` (before any exponent) are all zeros: a typed 0,
// not a number too small for a double that strtod made 0.
bool DigitsAllZero(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])) != 0) ++at;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  const bool hex = text.substr(at, 2) == "0x" || text.substr(at, 2) == "0X";
  if (hex) at += 2;
  for (bool point = false; at < text.size(); ++at) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c == '.' && !point) {
      point = true;
    } else if (hex ? std::isxdigit(c) != 0 : std::isdigit(c) != 0) {
      if (c != '0') return false;
    } else {
      break;
    }
  }
  return true;
}

std::string ShortestText(double value) {
  char text[32];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
  return std::string(text, written.ptr);
}

} // namespace

TTypedNumber ReadTypedNumber(std::string_view text, const TNumberRange& range) {
  const std::optional<double> read = Vcl::ScanDouble(text);
  if (!read) return {0, TNumberFault::kNotANumber};
  const double value = *read + 0.0; // -0 becomes 0
  if (std::fabs(value) < std::numeric_limits<double>::min() && (value != 0 || !DigitsAllZero(text))) {
    const bool takesZero = range.least <= 0 && range.most >= 0;
    return {0, takesZero ? TNumberFault::kTooNearZero : TNumberFault::kOutOfRange};
  }
  if (!(value >= range.least && value <= range.most)) return {value, TNumberFault::kOutOfRange};
  return {value, TNumberFault::kNone};
}

TTypedNumber ReadTypedNumber(const QLineEdit& edit, const TNumberRange& range) {
  return ReadTypedNumber(edit.text().toStdString(), range);
}

std::optional<double> NumberInRange(const QLineEdit& edit, const TNumberRange& range) {
  const TTypedNumber read = ReadTypedNumber(edit, range);
  if (read.fault != TNumberFault::kNone) return std::nullopt;
  return read.value;
}

std::string RangeText(const TNumberRange& range, TNumberFault fault) {
  std::string text =
      Toolra::FormatChecked(GetAppMessage(kMsgNumberRange), {ShortestText(range.least), ShortestText(range.most)});
  if (fault == TNumberFault::kTooNearZero)
    text += "\n" + Toolra::FormatChecked(GetAppMessage(kMsgNumberNearZero),
                                         {ShortestText(std::numeric_limits<double>::min())});
  return text;
}

void RefuseNumber(const std::string& refusal, const TNumberRange& range, TNumberFault fault) {
  ShowInputError(refusal + "\n" + RangeText(range, fault));
}

} // namespace Vantor
