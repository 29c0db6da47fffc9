#include "dialogs/TProgressWaitDialog.h"

#include "dialogs/TVantorDialog.h"
#include "shell/BoxInFront.h"
#include "shell/ExceptionBox.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QWindow>
#include <algorithm>

namespace Vantor {

QPointer<TRectifyWaitDialog> RectifyWaitDialog;
QPointer<TMosaicizingWaitDialog> MosaicizingWaitDialog;
QPointer<TPrintWaitDialog> PrintWaitDialog;

TProgressWaitDialog::TProgressWaitDialog(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint),
      statusCaption_(new QLabel(this)),
      statusLabel_(new QLabel(this)),
      cancelButton_(new QPushButton(this)),
      progressBar_(new QProgressBar(this)) {
  statusCaption_->setObjectName(QStringLiteral("StatusLabel1"));
  statusLabel_->setObjectName(QStringLiteral("StatusLabel"));
  cancelButton_->setObjectName(QStringLiteral("CancelButton"));
  progressBar_->setObjectName(QStringLiteral("ProgressBar"));
  statusCaption_->setAlignment(Qt::AlignRight | Qt::AlignTop);
  statusLabel_->setFixedSize(kPhaseWidth, kPhaseHeight);
  statusLabel_->setWordWrap(true);
  progressBar_->setRange(0, 100);
  // Both the default and the cancel button: Enter and Escape press it.
  cancelButton_->setDefault(true);
  auto* layout = new QGridLayout(this);
  layout->addWidget(statusCaption_, 0, 0);
  layout->addWidget(statusLabel_, 0, 1);
  layout->addWidget(cancelButton_, 0, 2);
  layout->addWidget(progressBar_, 1, 0, 1, 3);
  setFixedSize(kWindowWidth, kWindowHeight);
  connect(cancelButton_, &QPushButton::clicked, this, [this] { cancelled_ = true; });
}

TProgressWaitDialog::~TProgressWaitDialog() = default;

void TProgressWaitDialog::StandInFront() {
  if (inFront_ == nullptr) inFront_ = std::make_unique<TBoxInFront>(*this, TBoxInFront::TModality::kOwn);
}

void TProgressWaitDialog::SetTexts(uint32_t captionId, uint32_t statusCaptionId) {
  setWindowTitle(Msg(captionId));
  statusCaption_->setText(Msg(statusCaptionId));
  cancelButton_->setText(Msg(kMsgCancel));
}

int32_t TProgressWaitDialog::Step(int percent) {
  progressBar_->setValue(percent);
  QCoreApplication::processEvents();
  return cancelled_ ? 0 : 1;
}

void TProgressWaitDialog::ShowShare(bool share, bool cancel) {
  // The bar and the button first: the bar repaints the window at once.
  const bool changed = cancelButton_->isEnabled() != (share && cancel) || (progressBar_->maximum() != 0) != share;
  cancelButton_->setEnabled(share && cancel);
  progressBar_->setRange(0, share ? 100 : 0);
  // The whole window with them, the phase too: a step that cannot stop may follow at once.
  if (changed) update();
}

void TProgressWaitDialog::SetPhase(const QString& phase) {
  statusLabel_->setText(phase);
  // The phase whole: as many lines as it wraps to, and wider than the window's own width only for a word
  // (a long file name) that no line of that width holds. Two lines cut a file's name and its count.
  const QFontMetrics metrics(statusLabel_->font());
  int width = kPhaseWidth;
  for (const QString& word : phase.split(QLatin1Char(' '), Qt::SkipEmptyParts))
    width = std::max(width, metrics.horizontalAdvance(word) + 2 * metrics.averageCharWidth());
  FitPhase(width);
  // No wider than the screen, whatever the caption and the button beside the phase take: the Cancel
  // stays on it.
  if (const QScreen* shown = screen(); shown != nullptr) {
    const int beyond = frameGeometry().width() - shown->availableGeometry().width();
    if (beyond > 0 && width > kPhaseWidth) FitPhase(std::max(kPhaseWidth, width - beyond));
  }
  KeepOnScreen();
}

void TProgressWaitDialog::FitPhase(int width) {
  // The width first: the label measures its lines no narrower than its least width.
  statusLabel_->setFixedWidth(width);
  const int height = std::max(kPhaseHeight, statusLabel_->heightForWidth(width));
  statusLabel_->setFixedHeight(height);
  // Never narrower than the caption, the phase and the button side by side need (the style's margins
  // and the translated texts may take more than the window's own size): a squeezed phase is cut.
  layout()->invalidate();
  const QSize needed = layout()->minimumSize();
  setFixedSize(std::max(kWindowWidth + width - kPhaseWidth, needed.width()),
               std::max(kWindowHeight + height - kPhaseHeight, needed.height()));
}

void TProgressWaitDialog::KeepOnScreen() {
  const QScreen* shown = screen();
  if (!isVisible() || shown == nullptr) return;
  const QRect frame = frameGeometry();
  if (const QPoint place = PlacedWithin(frame, shown->availableGeometry()); place != frame.topLeft()) move(place);
}

QPoint PlacedWithin(const QRect& frame, const QRect& area) {
  // Within the right and lower edges first: a window larger than the area keeps its top left in it.
  const int x = std::max(area.left(), std::min(frame.left(), area.left() + area.width() - frame.width()));
  const int y = std::max(area.top(), std::min(frame.top(), area.top() + area.height() - frame.height()));
  return {x, y};
}

void TProgressWaitDialog::reject() { cancelled_ = true; }

void TProgressWaitDialog::closeEvent(QCloseEvent* event) {
  // Closing the window means stopping the computation; the caller destroys the window afterwards.
  cancelled_ = true;
  event->ignore();
}

TRectifyWaitDialog::TRectifyWaitDialog(QWidget* owner) : TProgressWaitDialog(owner) {
  RunGuarded("TRectifyWaitDialog", "TRectifyWaitDialog", [this] { SetTexts(5900, 5901); });
}

TMosaicizingWaitDialog::TMosaicizingWaitDialog(QWidget* owner) : TProgressWaitDialog(owner) {}

void TMosaicizingWaitDialog::showEvent(QShowEvent* event) {
  RunGuarded("TMosaicizingWaitDialog", "FormShow", [this] { SetTexts(4400, 4401); });
  TProgressWaitDialog::showEvent(event);
}

TPrintWaitDialog::TPrintWaitDialog(QWidget* owner) : TProgressWaitDialog(owner) {
  // Without a modal loop still: the print's callback runs the events. A close of the main window would
  // otherwise reach it while the main window is disabled.
  setWindowModality(Qt::ApplicationModal);
  RunGuarded("TPrintWaitDialog", "TPrintWaitDialog", [this] { SetTexts(7603, 7604); });
}

void Start(TProgressWaitDialog& window, const QString& firstPhase) {
  window.SetPhase(firstPhase);
  window.ProgressBar()->setValue(0);
  // The main window is disabled, and with it every window it owns unless enabled on its own.
  window.setEnabled(true);
  window.StandInFront();
  window.show();
  QCoreApplication::processEvents();
  // The window system shows a new window only once it has mapped it, and the run may not look at the
  // events again for a while: an empty frame stood on the screen meanwhile. It is painted whole now,
  // once mapped (a short wait, bounded).
  constexpr int kMapWaitMs = 500, kMapLookMs = 5;
  QWindow* handle = window.windowHandle();
  for (int waited = 0; handle != nullptr && !handle->isExposed() && waited < kMapWaitMs; waited += kMapLookMs) {
    QThread::msleep(kMapLookMs);
    QCoreApplication::processEvents();
  }
  window.repaint();
}

int PercentDone(int32_t done, int32_t total) {
  if (total <= 0) return 100;
  return static_cast<int>(int64_t{std::clamp(done, 0, total)} * 100 / total);
}

} // namespace Vantor
