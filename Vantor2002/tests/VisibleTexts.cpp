#include "VisibleTexts.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTextDocument>

#include <gtest/gtest.h>

#include "Fundal/IStdInterface.h"
#include "Fundal/ResultCodes.h"
#include "Parlex/IMessageLoaderImp.h"
#include "TInstallTree.h"
#include "shell/AppMessages.h"

namespace VantorTesting {

namespace {

std::string Cut(const QWidget& widget, const QString& text, int width, int needed) {
  return widget.objectName().toStdString() + " \"" + text.toStdString() + "\" (" + std::to_string(width) + " < " +
         std::to_string(needed) + ")";
}

// A label's text is drawn in its contents rectangle less its margin and indent.
void CheckLabel(const QLabel& label, std::vector<std::string>& cut) {
  const QString text = label.text();
  if (text.isEmpty() || Qt::mightBeRichText(text)) return;
  const QRect area = label.contentsRect().adjusted(label.margin(), label.margin(), -label.margin(), -label.margin());
  const QFontMetrics metrics(label.font());
  if (label.wordWrap()) {
    const int needed = metrics.boundingRect(QRect(0, 0, area.width(), 100000), Qt::TextWordWrap, text).height();
    if (area.height() < needed) cut.push_back(Cut(label, text, area.height(), needed) + " high");
    return;
  }
  const QRect needed = metrics.boundingRect(QRect(0, 0, 100000, 100000), 0, text);
  if (area.width() < needed.width()) cut.push_back(Cut(label, text, area.width(), needed.width()));
}

// A check box or radio button narrower than its size hint (indicator, spacing, text) cuts its text; a
// push button needs its text and a few pixels of bevel (its hint has a least width of its own).
void CheckButton(const QAbstractButton& button, std::vector<std::string>& cut) {
  if (button.text().isEmpty()) return;
  const bool pushButton = qobject_cast<const QPushButton*>(&button) != nullptr;
  const int needed = pushButton ? button.fontMetrics().horizontalAdvance(button.text()) + 6 : button.sizeHint().width();
  if (button.width() < needed) cut.push_back(Cut(button, button.text(), button.width(), needed));
}

void CheckGroupBox(const QGroupBox& box, std::vector<std::string>& cut) {
  if (box.title().isEmpty()) return;
  const int needed = box.minimumSizeHint().width();
  if (box.width() < needed) cut.push_back(Cut(box, box.title(), box.width(), needed));
}

// A line edit shows its text inside its frame and Qt's two pixels on either side.
void CheckLineEdit(const QLineEdit& edit, std::vector<std::string>& cut) {
  if (edit.text().isEmpty() || edit.echoMode() != QLineEdit::Normal) return;
  const QMargins margins = edit.textMargins();
  const int frame = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &edit) : 0;
  const int available = edit.contentsRect().width() - 2 * frame - 4 - margins.left() - margins.right();
  const int needed = edit.fontMetrics().horizontalAdvance(edit.text());
  if (available < needed) cut.push_back(Cut(edit, edit.text(), available, needed));
}

// A heading is drawn in its section less the style's header margin on either side.
void CheckHeadings(const QTableWidget& table, std::vector<std::string>& cut) {
  const QHeaderView& header = *table.horizontalHeader();
  if (!header.isVisible()) return;
  const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
  for (int column = 0; column < table.columnCount(); ++column) {
    const QTableWidgetItem* item = table.horizontalHeaderItem(column);
    if (item == nullptr || item->text().isEmpty() || header.isSectionHidden(column)) continue;
    const int needed = header.fontMetrics().horizontalAdvance(item->text()) + 2 * margin;
    if (header.sectionSize(column) < needed)
      cut.push_back(Cut(table, item->text(), header.sectionSize(column), needed) + " heading");
  }
}

} // namespace

std::vector<std::string> CutTexts(const QWidget& root) {
  std::vector<std::string> cut;
  std::vector<const QWidget*> widgets{&root};
  for (const QWidget* child : root.findChildren<QWidget*>()) widgets.push_back(child);
  for (const QWidget* widget : widgets) {
    if (!widget->isVisible()) continue;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) CheckLabel(*label, cut);
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) CheckButton(*button, cut);
    else if (const auto* box = qobject_cast<const QGroupBox*>(widget)) CheckGroupBox(*box, cut);
    else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) CheckLineEdit(*edit, cut);
    else if (const auto* table = qobject_cast<const QTableWidget*>(widget)) CheckHeadings(*table, cut);
  }
  return cut;
}

TShippedMessages::TShippedMessages(const char* languageCode)
    : loader_(new Parlex::IMessageLoaderImp), previous_(Vantor::AppMsgLoader) {
  loader_->SetTextFilter(&Vantor::ExpandMessageMacrosFilter, nullptr);
  EXPECT_EQ(loader_->LoadFromFile(SourceFile(std::string("Vantor2002/data/Vantor2002.") + languageCode).c_str()),
            Fundal::kOk);
  Vantor::AppMsgLoader = loader_;
}

TShippedMessages::~TShippedMessages() {
  Vantor::AppMsgLoader = previous_;
  Fundal::StdClassFree(loader_);
}

} // namespace VantorTesting
