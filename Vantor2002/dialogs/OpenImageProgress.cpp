#include "dialogs/OpenImageProgress.h"

#include "dialogs/ProjectFormMessages.h"
#include "imagewindows/ImageWindowSeams.h"
#include "shell/ExceptionBox.h"

#include <QLabel>

namespace Vantor {

QPointer<TOpenImageWaitDialog> OpenImageWaitDialog;

namespace {

constexpr uint32_t kMsgCaption = 4523;
constexpr uint32_t kMsgStatusCaption = 4524;
constexpr uint32_t kMsgReading = 4525;
// Between two looks at the cancel button when the share read has not grown by a percent.
constexpr uint32_t kStepMs = 100;

IClock* openClock = nullptr;

} // namespace

TOpenImageWaitDialog::TOpenImageWaitDialog(QWidget* owner) : TProgressWaitDialog(owner) {
  setWindowModality(Qt::ApplicationModal);
  RunGuarded("TOpenImageWaitDialog", "TOpenImageWaitDialog", [this] { SetTexts(kMsgCaption, kMsgStatusCaption); });
}

void SetOpenImageClock(IClock* clock) { openClock = clock; }

TOpenImageProgress::TOpenImageProgress(QWidget* mainWindow, const std::string& fileName)
    : mainWindow_(mainWindow),
      fileName_(fileName),
      clock_(openClock != nullptr ? *openClock : SystemClock()),
      startMs_(clock_.NowMs()),
      observer_([this](uint64_t done, uint64_t total) { return GoOn(done, total); }) {}

bool TOpenImageProgress::GoOn(uint64_t done, uint64_t total) {
  const uint32_t now = clock_.NowMs();
  if (!window_) {
    if (now - startMs_ < kQuietMs) return true;
    const QString phase = QString::fromStdString(ProjectFormText::Msg(kMsgReading, {fileName_}));
    window_.emplace(OpenImageWaitDialog, mainWindow_, phase);
  }
  const int percent = static_cast<int>(done * 100 / total);
  if (percent == lastPercent_ && now - lastStepMs_ < kStepMs) return true;
  lastPercent_ = percent;
  lastStepMs_ = now;
  return (*window_)->Step(percent) != 0;
}

} // namespace Vantor
