#include "dialogs/OpenImageProgress.h"

#include "dialogs/ProjectFormMessages.h"
#include "imagewindows/ImageWindowSeams.h"
#include "shell/ExceptionBox.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

namespace Vantor {

QPointer<TOpenImageWaitDialog> OpenImageWaitDialog;

namespace {

constexpr uint32_t kMsgCaption = 4523;
constexpr uint32_t kMsgStatusCaption = 4524;
constexpr uint32_t kMsgReading = 4525;
constexpr uint32_t kMsgLoadingDrawing = 4526;
constexpr uint32_t kMsgDisplayingDrawing = 4527;
// Between two looks at the cancel button when the share read has not grown by a percent.
constexpr uint32_t kStepMs = 100;

IClock* openClock = nullptr;
thread_local TOpenImageProgress* currentOpening = nullptr;

} // namespace

TOpenImageWaitDialog::TOpenImageWaitDialog(QWidget* owner) : TProgressWaitDialog(owner) {
  setWindowModality(Qt::ApplicationModal);
  RunGuarded("TOpenImageWaitDialog", "TOpenImageWaitDialog", [this] { SetTexts(kMsgCaption, kMsgStatusCaption); });
}

void SetOpenImageClock(IClock* clock) { openClock = clock; }

TOpenImageProgress::TOpenImageProgress(QWidget* mainWindow, const std::string& fileName)
    : fileName_(fileName),
      clock_(openClock != nullptr ? *openClock : SystemClock()),
      outer_(currentOpening),
      window_(OpenImageWaitDialog, mainWindow, clock_.NowMs()),
      observer_([this](uint64_t done, uint64_t total) { return GoOn(kMsgReading, done, total); }) {
  currentOpening = this;
}

TOpenImageProgress::~TOpenImageProgress() { currentOpening = outer_; }

bool TOpenImageProgress::ShowPhase(uint32_t phaseId, uint32_t nowMs, bool busy) {
  const auto text = [&] { return QString::fromStdString(ProjectFormText::Msg(phaseId, {fileName_})); };
  const bool made = window_.Shown() == nullptr;
  TOpenImageWaitDialog* window = window_.At(nowMs, kQuietMs, text);
  if (window == nullptr) return false;
  if (made) phaseId_ = phaseId;
  // The bar and the button first: the bar repaints the window at once.
  window->CancelButton()->setEnabled(!busy);
  window->ProgressBar()->setRange(0, busy ? 0 : 100);
  if (phaseId != phaseId_) {
    window->StatusLabel()->setText(text());
    phaseId_ = phaseId;
    lastPercent_ = -1;
  }
  return true;
}

bool TOpenImageProgress::GoOn(uint32_t phaseId, uint64_t done, uint64_t total) {
  if (cancelled_) return false;
  const uint32_t now = clock_.NowMs();
  if (!ShowPhase(phaseId, now, /*busy=*/false)) return true;
  const int percent = static_cast<int>(done * 100 / total);
  if (percent == lastPercent_ && now - lastStepMs_ < kStepMs) return true;
  lastPercent_ = percent;
  lastStepMs_ = now;
  cancelled_ = window_.Shown()->Step(percent) == 0;
  return !cancelled_;
}

bool OpeningGoesOn(uint64_t done, uint64_t total) {
  TOpenImageProgress* opening = currentOpening;
  // Once the window shows, nothing is cancelled any more: a drawing reloaded meanwhile (another window's)
  // must load whole.
  return opening == nullptr || opening->showing_ || opening->GoOn(kMsgLoadingDrawing, std::min(done, total), std::max<uint64_t>(total, 1));
}

bool OpeningCancelled() { return currentOpening != nullptr && currentOpening->cancelled_; }

bool OpeningStepWithoutShare() {
  TOpenImageProgress* opening = currentOpening;
  if (opening == nullptr || opening->cancelled_) return false;
  opening->showing_ = true;
  if (!opening->ShowPhase(kMsgDisplayingDrawing, opening->clock_.NowMs(), /*busy=*/true)) return false;
  QCoreApplication::processEvents();
  return true;
}

} // namespace Vantor
