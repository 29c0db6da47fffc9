#include "dialogs/TVantorDialog.h"

#include "Vcl/FloatToStrF.h"
#include "Vcl/SysUtils.h"
#include "Win32/MessageBox.h"
#include "shell/AppMessages.h"
#include "shell/DialogService.h"
#include "shell/ExceptionBox.h"
#include "shell/TQtDialogService.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QTextEdit>
#include <algorithm>
#include <charconv>
#include <vector>

namespace Vantor {

namespace {
// The label that shows a title the title bar cannot hold.
constexpr char kTitleLabel[] = "TitleLabel";

void AddTabStops(QWidget& widget, std::vector<QWidget*>& stops);

// The fields under `item` that Tab stops at, in the layout's order.
void AddTabStops(QLayoutItem& item, std::vector<QWidget*>& stops) {
  if (QLayout* layout = item.layout(); layout != nullptr) {
    for (int i = 0; i < layout->count(); ++i)
      if (QLayoutItem* child = layout->itemAt(i); child != nullptr) AddTabStops(*child, stops);
  } else if (QWidget* widget = item.widget(); widget != nullptr) {
    AddTabStops(*widget, stops);
  }
}

// `widget` where Tab stops at it, then the fields it holds: in its layout (a group box, a page, the pages
// of a stack), on its tabs, or in its scrolled area.
void AddTabStops(QWidget& widget, std::vector<QWidget*>& stops) {
  auto* tabs = qobject_cast<QTabWidget*>(&widget);
  // Tabs by their bar, which takes the focus for them.
  if (tabs != nullptr) stops.push_back(tabs->tabBar());
  else if (widget.focusPolicy() & Qt::TabFocus) stops.push_back(&widget);
  if (QLayout* layout = widget.layout(); layout != nullptr) {
    AddTabStops(*static_cast<QLayoutItem*>(layout), stops);
  } else if (tabs != nullptr) {
    for (int i = 0; i < tabs->count(); ++i) AddTabStops(*tabs->widget(i), stops);
  } else if (auto* scrolled = qobject_cast<QScrollArea*>(&widget); scrolled != nullptr && scrolled->widget() != nullptr) {
    AddTabStops(*scrolled->widget(), stops);
  }
}

// A table or a text of several lines leaves Tab to go on to the next field (Ctrl+Tab and the arrows
// still move within it): one that kept it held the user there.
void LetTabGoOn(QWidget& field) {
  if (auto* view = qobject_cast<QAbstractItemView*>(&field); view != nullptr) view->setTabKeyNavigation(false);
  if (auto* text = qobject_cast<QPlainTextEdit*>(&field); text != nullptr) text->setTabChangesFocus(true);
  if (auto* text = qobject_cast<QTextEdit*>(&field); text != nullptr) text->setTabChangesFocus(true);
}

} // namespace

TVantorDialog::TVantorDialog(QWidget* owner) : QDialog(owner) {}

void TVantorDialog::reject() { done(kModalCancel); }

void TVantorDialog::showEvent(QShowEvent* event) {
  RunGuarded(metaObject()->className(), "FormShow", [this] { FormShow(); });
  FitToTexts();
  PlaceAtItsSize();
  TabInLayoutOrder();
  QDialog::showEvent(event);
}

void TVantorDialog::TabInLayoutOrder() {
  if (layout() == nullptr) return;
  std::vector<QWidget*> stops;
  AddTabStops(*static_cast<QLayoutItem*>(layout()), stops);
  for (QWidget* stop : stops) LetTabGoOn(*stop);
  for (std::size_t i = 1; i < stops.size(); ++i) setTabOrder(stops[i - 1], stops[i]);
}

void TVantorDialog::PlaceAtItsSize() {
  if (testAttribute(Qt::WA_Moved)) return;
  adjustPosition(parentWidget());
  // As QDialog::setVisible leaves it: a place of Qt's choosing is not one the program gave.
  setAttribute(Qt::WA_Moved, false);
}

void TVantorDialog::FitToTexts() {
  const int titleWidth = FitTitle();
  for (QLineEdit* edit : findChildren<QLineEdit*>()) {
    if (edit->text().isEmpty()) continue;
    // The text between the frame and Qt's two pixels either side, and a pixel for the caret.
    const QMargins margins = edit->textMargins();
    const int frame = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
    const int needed = edit->fontMetrics().horizontalAdvance(edit->text()) + 2 * frame + 4 + margins.left() +
                       margins.right() + edit->contentsMargins().left() + edit->contentsMargins().right() + 1;
    if (needed > edit->minimumWidth()) edit->setMinimumWidth(needed);
  }
  FitToContents(titleWidth);
  // A wrapped text gets the height its width needs, which Qt's sizing of a window leaves out when the
  // text sits in a group box's grid.
  bool grown = false;
  for (QLabel* label : findChildren<QLabel*>()) {
    if (!label->wordWrap() || label->text().isEmpty() || !label->isVisibleTo(this)) continue;
    const int needed = label->heightForWidth(label->width());
    if (needed > label->height()) {
      label->setMinimumHeight(needed);
      grown = true;
    }
  }
  if (grown) FitToContents(titleWidth);
}

int TVantorDialog::FitTitle() {
  const QString title = windowTitle();
  const int needed = TitleBarWidth(*this, title);
  // The frame the window manager adds is known once the window has been shown; none before.
  const int frame = frameGeometry().width() - geometry().width();
  const int room = screen() != nullptr ? screen()->availableGeometry().width() - frame : needed;
  auto* shown = findChild<QLabel*>(QLatin1String(kTitleLabel), Qt::FindDirectChildrenOnly);
  // A width, not a minimum: a minimum set on the dialog would take the minimum size's upkeep from its
  // layout, and pages that change their contents would be squeezed.
  if (needed <= room) {
    if (shown != nullptr) shown->hide();
    return needed;
  }
  auto* rows = qobject_cast<QBoxLayout*>(layout());
  if (rows == nullptr) return 0;
  if (shown == nullptr) {
    shown = new QLabel(this);
    shown->setObjectName(QLatin1String(kTitleLabel));
    shown->setWordWrap(true);
    shown->setTextFormat(Qt::PlainText);
    rows->insertWidget(0, shown);
  }
  // A name without blanks breaks anywhere: a zero-width space after each character.
  QString breakable;
  for (const QChar c : title) breakable += QString(c) + QChar(0x200B);
  shown->setText(breakable);
  shown->show();
  return 0;
}

void TVantorDialog::FitToContents(int leastWidth) {
  if (layout() != nullptr) layout()->activate();
  if (testAttribute(Qt::WA_Resized)) {
    resize(size().expandedTo(minimumSizeHint()).expandedTo(QSize(leastWidth, 0)));
  } else {
    adjustSize();
    if (width() < leastWidth) resize(leastWidth, height());
    // Still sized by its contents, not by anyone: the next show fits it again.
    setAttribute(Qt::WA_Resized, false);
  }
  if (layout() != nullptr) layout()->activate();
}

QSize TVantorDialog::EveryPageSize() {
  QLayout* rows = layout();
  if (rows == nullptr) return size();
  // The pages not shown have their layouts' sizes of before their texts changed until they show: a
  // text changed on a hidden page reaches the page's layout by a posted event. Measured afresh here.
  for (QLayout* inner : findChildren<QLayout*>()) inner->invalidate();
  rows->activate();
  const QSize hint = rows->totalSizeHint();
  const QSize least = rows->totalMinimumSize();
  const auto heightAt = [&](int width) {
    return std::max(least.height(), rows->hasHeightForWidth() ? rows->totalHeightForWidth(width) : hint.height());
  };
  int width = std::max({hint.width(), least.width(), FitTitle()});
  if (const QScreen* shown = screen(); shown != nullptr) {
    // The window manager's frame is known once the window has been shown; a title bar before.
    const int frameHeight = std::max(frameGeometry().height() - geometry().height(),
                                     style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    const int roomWidth = shown->availableGeometry().width() - (frameGeometry().width() - geometry().width());
    const int roomHeight = shown->availableGeometry().height() - frameHeight;
    while (heightAt(width) > roomHeight && width < roomWidth) width = std::min(roomWidth, width + width / 16 + 1);
  }
  return {width, heightAt(width)};
}

void WidenForCaptions(std::initializer_list<QPushButton*> buttons, std::initializer_list<uint32_t> captions) {
  for (QPushButton* button : buttons) {
    const QString shown = button->text();
    int widest = 0;
    for (const uint32_t id : captions) {
      button->setText(Msg(id));
      widest = std::max(widest, button->sizeHint().width());
    }
    button->setText(shown);
    button->setMinimumWidth(widest);
  }
}

QHBoxLayout* TVantorDialog::MakeOkCancelRow(const char* okName, const char* cancelName,
                                           std::function<void()> okClick) {
  auto* ok = Make<QPushButton>(okName);
  auto* cancel = Make<QPushButton>(cancelName);
  ok->setDefault(true);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  connect(ok, &QPushButton::clicked, this,
          [this, method = std::string(okName) + "Click", okClick = std::move(okClick)] {
            RunGuarded(metaObject()->className(), method.c_str(), okClick);
          });
  connect(cancel, &QPushButton::clicked, this, &TVantorDialog::reject);
  return row;
}

void SetOkCancelTexts(const QWidget& dialog, const char* okName, const char* cancelName) {
  dialog.findChild<QPushButton*>(QString::fromLatin1(okName))->setText(Msg(kMsgOk));
  dialog.findChild<QPushButton*>(QString::fromLatin1(cancelName))->setText(Msg(kMsgCancel));
}

QString Msg(uint32_t id) { return QString::fromStdString(GetAppMessage(id)); }

QString GroupCaption(uint32_t id) { return QLatin1Char(' ') + Msg(id) + QLatin1Char(' '); }

QString UnitCaption(uint32_t id) { return QLatin1Char('[') + Msg(id) + QLatin1Char(']'); }

std::string JoinedMessages(uint32_t first, uint32_t second, const char* separator) {
  return GetAppMessage(first) + separator + GetAppMessage(second);
}

QString FixedText(double value, int decimals) {
  char text[400]; // room for the largest double written out in full
  const std::to_chars_result written =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  return QString::fromLatin1(text, written.ptr - text);
}

void TVantorDialog::ShowNumber(QLineEdit& edit, double value, int decimals) {
  ShowText(edit, FixedText(value, decimals));
}

void TVantorDialog::ShowText(QLineEdit& edit, const QString& text) {
  edit.setText(text);
  Remember(edit);
}

QString FixedText(double value, int precision, int decimals) {
  return QString::fromStdString(Vcl::FloatToStrF(value, Vcl::TFloatFormat::kFloatFixed, precision, decimals));
}

QString GeneralText(double value) {
  return QString::fromStdString(Vcl::FloatToStrF(value, Vcl::TFloatFormat::kFloatGeneral, 4, 0));
}


std::string TrimmedText(const QLineEdit& edit) { return Vcl::Trim(edit.text().toStdString()); }

namespace {
// The double's pi carried in extended precision: 60 degrees typed give exactly the radians the project
// library's defaults hold (1.0471975511965976), so defaults shown and read back do not drift.
constexpr long double kPi = 3.141592653589793L;
} // namespace

double RadiansFromDegrees(long double degrees) {
  return static_cast<double>(degrees * kPi * (1.0L / 180.0L));
}

double DegreesFromRadians(long double radians) {
  return static_cast<double>(radians * 180.0L * (1.0L / kPi));
}

double MetresFromMillimetres(long double millimetres) { return static_cast<double>(millimetres * 0.001L); }

double MillimetresFromMetres(long double metres) { return static_cast<double>(metres * 1000.0L); }

} // namespace Vantor
