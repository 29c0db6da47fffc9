#include "dialogs/OpenImageProgress.h"

#include "dialogs/ProjectFormMessages.h"
#include "imagewindows/ImageWindowSeams.h"
#include "shell/ExceptionBox.h"

#include <QCoreApplication>
#include <QPushButton>
#include <algorithm>

namespace Vantor {

QPointer<TOpenImageWaitDialog> OpenImageWaitDialog;
QPointer<TAddImagesWaitDialog> AddImagesWaitDialog;
QPointer<TSaveProjectWaitDialog> SaveProjectWaitDialog;

namespace {

constexpr uint32_t kMsgCaption = 4523;
constexpr uint32_t kMsgStatusCaption = 4524;
constexpr uint32_t kMsgReading = 4525;
constexpr uint32_t kMsgLoadingDrawing = 4526;
constexpr uint32_t kMsgDisplayingDrawing = 4527;
constexpr uint32_t kMsgAddCaption = 8500;
constexpr uint32_t kMsgAddReading = 8501;
constexpr uint32_t kMsgAddCopying = 8502;
constexpr uint32_t kMsgSaveCaption = 21701;
constexpr uint32_t kMsgSaving = 21702;
constexpr uint32_t kMsgWritingToDisk = 21703;

IClock* progressClock = nullptr;
thread_local TOpenImageProgress* currentOpening = nullptr;

IClock& ProgressClock() { return progressClock != nullptr ? *progressClock : SystemClock(); }

} // namespace

TOpenImageWaitDialog::TOpenImageWaitDialog(QWidget* owner) : TProgressWaitDialog(owner) {
  setWindowModality(Qt::ApplicationModal);
  RunGuarded("TOpenImageWaitDialog", "TOpenImageWaitDialog", [this] { SetTexts(kMsgCaption, kMsgStatusCaption); });
}

TAddImagesWaitDialog::TAddImagesWaitDialog(QWidget* owner) : TProgressWaitDialog(owner) {
  setWindowModality(Qt::ApplicationModal);
  RunGuarded("TAddImagesWaitDialog", "TAddImagesWaitDialog", [this] { SetTexts(kMsgAddCaption, kMsgStatusCaption); });
}

TSaveProjectWaitDialog::TSaveProjectWaitDialog(QWidget* owner) : TProgressWaitDialog(owner) {
  setWindowModality(Qt::ApplicationModal);
  RunGuarded("TSaveProjectWaitDialog", "TSaveProjectWaitDialog", [this] { SetTexts(kMsgSaveCaption, kMsgStatusCaption); });
  CancelButton()->setEnabled(false); // a save goes to its end
}

void SetImageProgressClock(IClock* clock) { progressClock = clock; }

TOpenImageProgress::TOpenImageProgress(QWidget* mainWindow, const std::string& fileName)
    : fileName_(fileName),
      outer_(currentOpening),
      steps_(OpenImageWaitDialog, mainWindow, ProgressClock(), kImageProgressQuietMs),
      observer_([this](uint64_t done, uint64_t total) { return GoOn(kMsgReading, done, total); }) {
  currentOpening = this;
}

TOpenImageProgress::~TOpenImageProgress() { currentOpening = outer_; }

QString TOpenImageProgress::Phase(uint32_t phaseId) const {
  return QString::fromStdString(ProjectFormText::Msg(phaseId, {fileName_}));
}

bool TOpenImageProgress::GoOn(uint32_t phaseId, uint64_t done, uint64_t total) {
  return steps_.GoOn(phaseId, [&] { return Phase(phaseId); }, done, total);
}

bool OpeningGoesOn(uint64_t done, uint64_t total) {
  TOpenImageProgress* opening = currentOpening;
  // Once the window shows, nothing is cancelled any more: a drawing reloaded meanwhile (another window's)
  // must load whole.
  if (opening == nullptr || opening->showing_) return true;
  opening->figures_ = std::max(opening->figures_, total);
  return opening->GoOn(kMsgLoadingDrawing, std::min(done, total), std::max<uint64_t>(total, 1));
}

bool OpeningCancelled() { return currentOpening != nullptr && currentOpening->Cancelled(); }

bool OpeningStepWithoutShare() {
  TOpenImageProgress* opening = currentOpening;
  if (opening == nullptr || opening->Cancelled()) return false;
  opening->showing_ = true;
  const auto phase = [opening] { return opening->Phase(kMsgDisplayingDrawing); };
  const bool slowly = opening->figures_ >= kFiguresDisplayedSlowly;
  if (!(slowly ? opening->steps_.ShowNow(kMsgDisplayingDrawing, phase, /*busy=*/true)
               : opening->steps_.Show(kMsgDisplayingDrawing, phase, /*busy=*/true)))
    return false;
  QCoreApplication::processEvents();
  return true;
}

TAddImagesProgress::TAddImagesProgress(QWidget* mainWindow, std::size_t files)
    : files_(files),
      steps_(AddImagesWaitDialog, mainWindow, ProgressClock(), kImageProgressQuietMs),
      observer_([this](uint64_t done, uint64_t total) { return GoOn(done, total); }) {}

void TAddImagesProgress::Begin(TStepKind kind, std::size_t index, const std::string& fileName) {
  kind_ = kind;
  index_ = index;
  fileName_ = fileName;
}

bool TAddImagesProgress::GoOn(uint64_t done, uint64_t total) {
  const auto words = [this] {
    const int position = static_cast<int>(index_ + 1), count = static_cast<int>(files_);
    const uint32_t id = kind_ == kCopying ? kMsgAddCopying : kMsgAddReading;
    return QString::fromStdString(ProjectFormText::Msg(id, {fileName_, position, count}));
  };
  return steps_.GoOn(2 * uint64_t{index_} + kind_, words, done, total);
}

TSaveProjectProgress::TSaveProjectProgress(QWidget* mainWindow, const std::string& fileName, uint64_t expectedBytes)
    : fileName_(fileName),
      expectedBytes_(expectedBytes),
      steps_(SaveProjectWaitDialog, mainWindow, ProgressClock(), kImageProgressQuietMs, /*cancellable=*/false),
      observer_([this](uint64_t written, bool flushing) { Report(written, flushing); }) {}

void TSaveProjectProgress::Report(uint64_t written, bool flushing) {
  const uint32_t step = flushing ? kMsgWritingToDisk : kMsgSaving;
  const auto words = [this, step] { return QString::fromStdString(ProjectFormText::Msg(step, {fileName_})); };
  // Without a size to expect, and while the disk takes the file, a busy bar: nothing tells how long.
  if (flushing || expectedBytes_ == 0) {
    if (steps_.Show(step, words, /*busy=*/true)) QCoreApplication::processEvents();
    return;
  }
  steps_.GoOn(step, words, written, expectedBytes_);
}

} // namespace Vantor
