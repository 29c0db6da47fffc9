#include "dialogs/DlgShared.h"

#include "VantorLib/VantorText.h"

#include <QLineEdit>
#include <QStackedWidget>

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

TTypedNumber ReadTypedNumber(const QLineEdit& edit, const TNumberRange& range, TNumberKind kind) {
  return ReadTypedNumber(edit.text().toStdString(), range, kind);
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
