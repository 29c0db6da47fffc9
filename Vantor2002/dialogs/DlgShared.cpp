#include "dialogs/DlgShared.h"

#include "Vcl/FloatToStrF.h"
#include "Vcl/SysUtils.h"

#include <QStackedWidget>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace Vantor {

QString TextOfField(const char* field, size_t size) {
  return QString::fromUtf8(field, static_cast<qsizetype>(strnlen(field, size)));
}

QColor ColorOfRef(uint32_t colorRef) { return QColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF); }

bool ReadNumber(const QString& text, double& value) {
  const std::optional<double> read = Vcl::ScanDouble(text.toStdString());
  if (!read) return false;
  value = *read;
  return true;
}

QString GeneralText(double value) {
  return QString::fromStdString(Vcl::FloatToStrF(value, Vcl::TFloatFormat::kFloatGeneral, 4, 0));
}

QString FixedText(double value, int precision, int decimals) {
  return QString::fromStdString(Vcl::FloatToStrF(value, Vcl::TFloatFormat::kFloatFixed, precision, decimals));
}

QString NotebookPageName(const QStackedWidget& notebook) {
  return notebook.currentWidget() != nullptr ? notebook.currentWidget()->objectName() : QString();
}

void SetNotebookPage(QStackedWidget& notebook, const char* name) {
  notebook.setCurrentWidget(notebook.findChild<QWidget*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly));
}

} // namespace Vantor
