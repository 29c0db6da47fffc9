/*
 * Turns reports from image decodes, drawing loads and file writes into steps of a progress window,
 * and carries its cancel back as a false answer. Four scope objects, for opening, adding, finding
 * moved images and saving, each hold the quiet steps and an observer feeding them. An opening also
 * registers itself in currentOpening, where the free functions find it: OpeningGoesOn while the
 * drawing loads, OpeningShows before the window shows, then OpeningDisplayGoesOn. Adding and
 * finding merge their files into one bar through TRunShare.
 */
#include "dialogs/OpenImageProgress.h"

#include "dialogs/ProjectFormMessages.h"
#include "imagewindows/ImageWindowSeams.h"
#include "shell/ExceptionBox.h"

#include <QCoreApplication>
#include <QPushButton>
#include <algorithm>

namespace Vantor {

// A QPointer turns null by itself when its dialog is destroyed, so nothing here has to reset
// these.
QPointer<TOpenImageWaitDialog> OpenImageWaitDialog;
QPointer<TAddImagesWaitDialog> AddImagesWaitDialog;
QPointer<TSaveProjectWaitDialog> SaveProjectWaitDialog;
QPointer<TFindMovedImagesWaitDialog> FindMovedImagesWaitDialog;

namespace {

// In openings and saves the id of a step's text is also the key that tells the steps apart, so two
// steps must not share an id.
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
constexpr uint32_t kMsgComparing = 21710;
constexpr uint32_t kMsgCopyingBackup = 22301;
constexpr uint32_t kMsgFindCaption = 22302;
constexpr uint32_t kMsgLookingFor = 22303;

IClock* progressClock = nullptr;
// Kept per thread: work on another thread finds no opening here, and the Opening functions then
// give their answers for "outside an opening".
thread_local TOpenImageProgress* currentOpening = nullptr;

IClock& ProgressClock() { return progressClock != nullptr ? *progressClock : SystemClock(); }

} // namespace

TOpenImageWaitDialog::TOpenImageWaitDialog(QWidget* owner) : TProgressWaitDialog(owner) {
  // Set before the dialog is first shown, because Qt ignores a change of modality on a visible
  // window.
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

TFindMovedImagesWaitDialog::TFindMovedImagesWaitDialog(QWidget* owner) : TProgressWaitDialog(owner) {
  setWindowModality(Qt::ApplicationModal);
  RunGuarded("TFindMovedImagesWaitDialog", "TFindMovedImagesWaitDialog",
             [this] { SetTexts(kMsgFindCaption, kMsgStatusCaption); });
}

// A scope asks for the clock as it is built, so a test sets its clock before it makes the scope.
void SetImageProgressClock(IClock* clock) { progressClock = clock; }

// With two files, file 1 half through a step from 0.5 to 1.0 gives 0.75 of kItem, 786432; added to
// the 1048576 of file 0 that makes 1835008 of 2097152. A step with a total of 0 counts as
// finished.
uint64_t TRunShare::At(std::size_t index, double from, double to, uint64_t done, uint64_t total) {
  const double step = total > 0 ? static_cast<double>(std::min(done, total)) / static_cast<double>(total) : 1.0;
  const auto within = static_cast<uint64_t>((from + (to - from) * step) * static_cast<double>(kItem));
  // The inner min keeps a file within its own part, the max with done_ stops the bar from going
  // back when a file is read again, and the outer min holds an index past the end at Total().
  done_ = std::min(Total(), std::max(done_, kItem * uint64_t{index} + std::min(within, kItem)));
  return done_;
}

TOpenImageProgress::TOpenImageProgress(QWidget* mainWindow, const std::string& fileName)
    : fileName_(fileName),
      outer_(currentOpening),
      steps_(OpenImageWaitDialog, mainWindow, ProgressClock(), kImageProgressQuietMs),
      observer_([this](uint64_t done, uint64_t total) { return GoOn(kMsgReading, done, total); }) {
  // Registered only here, after every member is built. The destructor puts outer_ back, so nested
  // scopes must end in the reverse order of their making, on the thread that made them.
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
  // Once the window shows, its loading is over: a drawing reloaded meanwhile (another window's) must load
  // whole.
  if (opening == nullptr || opening->shown_ != nullptr) return true;
  // Remembers the size of the largest drawing reported, by which OpeningShows decides whether to
  // bring the progress window up at once.
  opening->figures_ = std::max(opening->figures_, total);
  // A total of 0 is raised to 1, so an empty drawing reports 0 of 1 and the steps never get a zero
  // total.
  return opening->GoOn(kMsgLoadingDrawing, std::min(done, total), std::max<uint64_t>(total, 1));
}

bool OpeningCancelled() { return currentOpening != nullptr && currentOpening->Cancelled(); }

bool OpeningShows(const QWidget& window) {
  TOpenImageProgress* opening = currentOpening;
  if (opening == nullptr || opening->Cancelled()) return false;
  // Ends the loading phase: from here OpeningGoesOn answers true without reporting, and
  // OpeningDisplayGoesOn begins to report for this window. The pointer is only compared, never
  // followed.
  opening->shown_ = &window;
  if (opening->figures_ >= kFiguresDisplayedSlowly)
    opening->steps_.ShowNow(kMsgDisplayingDrawing, [opening] { return opening->Phase(kMsgDisplayingDrawing); },
                            /*busy=*/false);
  // The share from 0, the cancel answered: the window paints before the display begins.
  return opening->GoOn(kMsgDisplayingDrawing, 0, 1) && opening->steps_.Showing();
}

bool OpeningDisplays(const QWidget& window) {
  const TOpenImageProgress* opening = currentOpening;
  return opening != nullptr && opening->shown_ == &window;
}

// A match in OpeningDisplays implies that currentOpening is set, which is why it is used below
// without a test.
bool OpeningDisplayGoesOn(const QWidget& window, uint64_t done, uint64_t total) {
  if (!OpeningDisplays(window)) return true;
  return currentOpening->GoOn(kMsgDisplayingDrawing, std::min(done, total), std::max<uint64_t>(total, 1));
}

TAddImagesProgress::TAddImagesProgress(QWidget* mainWindow, std::size_t files)
    : files_(files),
      share_(files),
      steps_(AddImagesWaitDialog, mainWindow, ProgressClock(), kImageProgressQuietMs),
      observer_([this](uint64_t done, uint64_t total) { return GoOn(done, total); }) {}

void TAddImagesProgress::Begin(TStepKind kind, std::size_t index, const std::string& fileName) {
  // Must come before kind_ and index_ are overwritten, as it compares them with the new step. Only
  // a reading that directly follows the copy of the same file is a second half; a further reading
  // of that file runs from 0 again, and TRunShare holds the bar still until it catches up.
  copied_ = kind == kReading && kind_ == kCopying && index_ == index;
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
  // A copy fills 0 to 0.5 of the file's part, a reading after it 0.5 to 1, and a reading without a
  // copy the whole part.
  const double from = copied_ ? 0.5 : 0.0, to = kind_ == kCopying ? 0.5 : 1.0;
  // The key differs for each file and step: file 1 has 2 for its copy and 3 for its reading.
  return steps_.GoOn(2 * uint64_t{index_} + kind_, words, share_.At(index_, from, to, done, total), share_.Total());
}

TFindMovedImagesProgress::TFindMovedImagesProgress(QWidget* mainWindow, std::size_t images)
    : images_(images),
      share_(images),
      steps_(FindMovedImagesWaitDialog, mainWindow, ProgressClock(), kImageProgressQuietMs),
      observer_([this](uint64_t done, uint64_t total) { return GoOn(done, total); }) {}

// Reports 0 of 1 at once, so that the new name and a cancel are taken up even for an image whose
// file is never decoded.
bool TFindMovedImagesProgress::Looking(std::size_t index, const std::string& fileName) {
  index_ = index;
  fileName_ = fileName;
  return GoOn(0, 1);
}

bool TFindMovedImagesProgress::GoOn(uint64_t done, uint64_t total) {
  const auto words = [this] {
    const int position = static_cast<int>(index_ + 1), count = static_cast<int>(images_);
    return QString::fromStdString(ProjectFormText::Msg(kMsgLookingFor, {fileName_, position, count}));
  };
  return steps_.GoOn(index_, words, share_.At(index_, 0.0, 1.0, done, total), share_.Total());
}

TSaveProjectProgress::TSaveProjectProgress(QWidget* mainWindow, const std::string& fileName)
    : fileName_(fileName),
      steps_(SaveProjectWaitDialog, mainWindow, ProgressClock(), kImageProgressQuietMs, /*cancellable=*/false),
      observer_([this](uint64_t written, bool flushing) { Report(written, flushing); }) {}

// Driven by the caller as it reads the old file, not by the write observer. The answer of the
// steps is dropped, since a save has no cancel.
void TSaveProjectProgress::Comparing(uint64_t done, uint64_t total) {
  const auto words = [this] {
    return QString::fromStdString(ProjectFormText::Msg(kMsgComparing, {fileName_}));
  };
  steps_.GoOn(kMsgComparing, words, done, std::max<uint64_t>(total, 1));
}

void TSaveProjectProgress::Begin(TStep step, uint64_t expectedBytes) {
  step_ = step;
  expectedBytes_ = expectedBytes;
  // The observer counts bytes over the whole scope, so each step notes where it began. After a
  // backup of 300 bytes, a report of 450 while saving means 150 bytes of the project.
  stepBegan_ = written_;
}

void TSaveProjectProgress::Report(uint64_t written, bool flushing) {
  written_ = written;
  // Flushing goes before the step, so the flush of a backup shows the writing-to-disk text too.
  const uint32_t phase = flushing ? kMsgWritingToDisk : step_ == kCopyingBackup ? kMsgCopyingBackup : kMsgSaving;
  const auto words = [this, phase] { return QString::fromStdString(ProjectFormText::Msg(phase, {fileName_})); };
  // Without a size to expect, and while the disk takes the file, a busy bar: nothing tells how long.
  if (flushing || expectedBytes_ == 0) {
    // processEvents runs whatever events are pending, paints among them, inside the write that
    // reported.
    if (steps_.Show(phase, words, /*busy=*/true)) QCoreApplication::processEvents();
    return;
  }
  steps_.GoOn(phase, words, written - stepBegan_, expectedBytes_);
}

} // namespace Vantor
