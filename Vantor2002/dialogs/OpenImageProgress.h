// The progress of an image being opened: its file read, then the drawing its window loads. Most images
// open within a second, under the wait cursor alone; one that takes longer (a large JPEG or TIFF, a
// drawing of many figures) shows the program's progress window after that second, with the step under
// way and its share done, and its cancel stops the opening: the load then answers kNo, or the window,
// not yet shown, is thrown away; nothing is opened.
#pragma once

#include <cstdint>
#include <string>

#include <QPointer>

#include "Imaging/DecodeProgress.h"
#include "dialogs/TProgressWaitDialog.h"

namespace Vantor {

class IClock;

// The progress window of an opening; its texts are set when it is made. Like the print's, it blocks
// every other window while it is up: nothing may close the project an image is opened into.
class TOpenImageWaitDialog : public TProgressWaitDialog {
  Q_OBJECT
public:
  explicit TOpenImageWaitDialog(QWidget* owner);
};

// The open window, for the tests; null while none is open.
extern QPointer<TOpenImageWaitDialog> OpenImageWaitDialog;

// While it lives, the image decodes of this thread and the loading of the drawing of the image window
// it opens report to it (OpeningGoesOn): for the first second nothing is shown; from then on the
// progress window over `mainWindow` shows the step ("Reading <fileName>...", "Loading the drawing of
// <fileName>...") and the share done, and its cancel stops the opening at its next report. The window
// goes with the scope. Openings do not nest: an inner one leaves the outer in charge of the drawing.
class TOpenImageProgress {
public:
  TOpenImageProgress(QWidget* mainWindow, const std::string& fileName);
  ~TOpenImageProgress();
  TOpenImageProgress(const TOpenImageProgress&) = delete;
  TOpenImageProgress& operator=(const TOpenImageProgress&) = delete;

  // Whether the opening was cancelled: what it made must be thrown away.
  bool Cancelled() const { return cancelled_; }

  // How long an opening goes on before its window shows.
  static constexpr uint32_t kQuietMs = 1000;

private:
  friend bool OpeningGoesOn(uint64_t done, uint64_t total);
  friend bool OpeningStepWithoutShare();
  friend bool OpeningCancelled();

  bool GoOn(uint32_t phaseId, uint64_t done, uint64_t total);
  // The window, made once the quiet second is over, showing the step `phaseId` with its share and
  // cancel, or (busy) a busy bar and no cancel; false while quiet.
  bool ShowPhase(uint32_t phaseId, uint32_t nowMs, bool busy);

  std::string fileName_;
  IClock& clock_;
  uint32_t lastStepMs_ = 0;
  int lastPercent_ = -1;
  uint32_t phaseId_ = 0;
  bool cancelled_ = false;
  bool showing_ = false; // the step without share has begun
  TOpenImageProgress* outer_;
  TQuietProgressWindow<TOpenImageWaitDialog> window_;
  Imaging::TDecodeProgress observer_; // last: reports only reach a whole object
};

// What an image window calls while it loads its drawing as it opens: `done` figures of `total`. False
// once the opening has been cancelled (the window is then thrown away unseen); true outside an opening.
bool OpeningGoesOn(uint64_t done, uint64_t total);

// Whether the opening under way has been cancelled; false outside an opening. The maker of a window
// asks before it shows the window it made.
bool OpeningCancelled();

// Before a step of the opening that reports no share (showing the window: the drawing's display list,
// the first paint of a large image): the progress window, when it is up or the quiet second is over,
// says what is being done, with a busy bar and no cancel, which the step could not heed. True when the
// progress window is up (the main window disabled), so that the step may paint at once.
bool OpeningStepWithoutShare();

// The clock an opening's second is measured by: tests give their own; null gives the steady clock back.
void SetOpenImageClock(IClock* clock);

} // namespace Vantor
