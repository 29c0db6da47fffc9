// The progress windows of the long runs: rectification, mosaic, printing, the reading of images. They
// compute nothing: the run goes on in the caller on the user-interface thread, whose progress callback
// writes the phase and percentage here and reads the cancel flag. A window is always on top and shown
// without a modal loop; Enter, Escape, the cancel button and any attempt to close it (close box, Alt+F4)
// all set the cancel flag, which stays set; only the caller ends the window, by destroying it.
#pragma once

#include "imagewindows/ImageWindowSeams.h"
#include "shell/UiGuards.h"

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QPointer>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace Vantor {

class TBoxInFront;

class TProgressWaitDialog : public QDialog {
  Q_OBJECT
public:
  bool Cancelled() const { return cancelled_; }
  QLabel* StatusLabel() const { return statusLabel_; }
  QProgressBar* ProgressBar() const { return progressBar_; }
  QPushButton* CancelButton() const { return cancelButton_; }

  // The callbacks' step: shows `percent`, lets pending input (a click on the cancel button) be
  // handled, and answers 0 to stop the computation once cancelled, else 1.
  int32_t Step(int percent);
  // A share, with a cancel where `cancel`, or (no share) a busy bar without one, for a step that cannot
  // stop.
  void ShowShare(bool share, bool cancel = true);
  // The phase shown, whole: the window grows to the lines it wraps to (wider only for a word longer than
  // a line). Every phase goes through here, never straight into the label.
  void SetPhase(const QString& phase);

  // Escape cancels instead of closing.
  void reject() override;

  // From now until the window goes it stands in front of every window of the program, the start-up
  // window too, and a key meant for the start-up window closes that one (see TBoxInFront).
  void StandInFront();

protected:
  explicit TProgressWaitDialog(QWidget* owner);
  ~TProgressWaitDialog() override;
  // The texts of the twin: the caption and the status caption.
  void SetTexts(uint32_t captionId, uint32_t statusCaptionId);
  void closeEvent(QCloseEvent* event) override;

private:
  // The window's and the phase's sizes for a phase of two lines.
  static constexpr int kWindowWidth = 406, kWindowHeight = 92, kPhaseWidth = 297, kPhaseHeight = 33;

  // The phase `width` wide, as high as its lines, and the window around it.
  void FitPhase(int width);
  // A shown window grown past its screen's edge moved back within it, its Cancel with it.
  void KeepOnScreen();

  QLabel* statusCaption_;
  QLabel* statusLabel_;
  QPushButton* cancelButton_;
  QProgressBar* progressBar_;
  bool cancelled_ = false;
  std::unique_ptr<TBoxInFront> inFront_;
};

// While a source image is rectified; its texts are set when it is made.
class TRectifyWaitDialog : public TProgressWaitDialog {
  Q_OBJECT
public:
  explicit TRectifyWaitDialog(QWidget* owner);
};

// While a mosaic is computed; its texts are set when it is shown.
class TMosaicizingWaitDialog : public TProgressWaitDialog {
  Q_OBJECT
public:
  explicit TMosaicizingWaitDialog(QWidget* owner);

protected:
  void showEvent(QShowEvent* event) override;
};

// While a print runs; its texts are set when it is made. It blocks every other window of the program
// (the print paints the drawing of an image window, which nothing may close meanwhile).
class TPrintWaitDialog : public TProgressWaitDialog {
  Q_OBJECT
public:
  explicit TPrintWaitDialog(QWidget* owner);
};

// The open windows, for the callbacks; null while none is open.
extern QPointer<TRectifyWaitDialog> RectifyWaitDialog;
extern QPointer<TMosaicizingWaitDialog> MosaicizingWaitDialog;
extern QPointer<TPrintWaitDialog> PrintWaitDialog;

// One computation under a progress window: makes the window over `mainWindow`, publishes it in
// `slot`, writes the first phase and 0 %, disables the main window, shows the window (at `at` where
// given, placed before it is shown: a window moved once painted leaves its picture behind where the
// computation keeps the windows below from painting) and paints it. When the run goes (also by an
// exception) the window is destroyed, `slot` cleared and the main window enabled again.
template <class Window>
class TProgressWindowRun {
public:
  TProgressWindowRun(QPointer<Window>& slot, QWidget* mainWindow, const QString& firstPhase,
                     std::optional<QPoint> at = std::nullopt)
      : slot_(slot), window_(new Window(mainWindow)), disabled_(mainWindow) {
    slot_ = window_;
    if (at) window_->move(*at);
    Start(*window_, firstPhase);
  }
  ~TProgressWindowRun() {
    slot_ = nullptr;
    delete window_;
  }
  TProgressWindowRun(const TProgressWindowRun&) = delete;
  TProgressWindowRun& operator=(const TProgressWindowRun&) = delete;

  Window& operator*() const { return *window_; }
  Window* operator->() const { return window_; }

private:
  QPointer<Window>& slot_;
  Window* window_;
  TDisabledWindowGuard disabled_; // made after the window; the main window is enabled once it is gone
};

// A progress window that stays away for a run's first `quietMs` (most runs end sooner, under the wait
// cursor alone) and is then made as TProgressWindowRun makes it. The caller reads its clock.
template <class Window>
class TQuietProgressWindow {
public:
  TQuietProgressWindow(QPointer<Window>& slot, QWidget* mainWindow, uint32_t startMs)
      : slot_(slot), mainWindow_(mainWindow), startMs_(startMs) {}

  // The window, made showing `phase()` once `quietMs` have passed between the start and `nowMs`; null
  // before.
  template <class Phase>
  Window* At(uint32_t nowMs, uint32_t quietMs, const Phase& phase) {
    if (!run_) {
      if (nowMs - startMs_ < quietMs) return nullptr;
      run_.emplace(slot_, mainWindow_, phase());
    }
    return &**run_;
  }
  // The window once made; null before.
  Window* Shown() const { return run_ ? &**run_ : nullptr; }

private:
  QPointer<Window>& slot_;
  QWidget* mainWindow_;
  uint32_t startMs_;
  std::optional<TProgressWindowRun<Window>> run_;
};

// A run of steps under a quiet progress window (see TQuietProgressWindow): once its quiet time is
// over, the window shows the step under way, by its words, with its share done and its cancel, or (busy)
// with a busy bar and no cancel for a step that cannot stop. The bar moves a percent at a time; between
// two looks at the cancel no more than kLookMs pass. A step is told apart from the others by its number;
// its words are made only when the window shows them. Each report reads `clock` once. A run that is not
// `cancellable` shows its shares without a cancel.
template <class Window>
class TQuietSteps {
public:
  TQuietSteps(QPointer<Window>& slot, QWidget* mainWindow, IClock& clock, uint32_t quietMs, bool cancellable = true)
      : clock_(clock), window_(slot, mainWindow, clock.NowMs()), quietMs_(quietMs), cancellable_(cancellable) {}

  // Step `step` (words `words()`) with `done` of `total` (total > 0); false once cancelled, true while
  // quiet.
  template <class Words>
  bool GoOn(uint64_t step, const Words& words, uint64_t done, uint64_t total) {
    const uint32_t nowMs = clock_.NowMs();
    if (cancelled_) return false;
    if (!ShowAt(nowMs, step, words, /*busy=*/false)) return true;
    const int percent = static_cast<int>(std::min(done, total) * 100 / std::max<uint64_t>(total, 1));
    if (percent == lastPercent_ && nowMs - lastLookMs_ < kLookMs) return true;
    lastPercent_ = percent;
    lastLookMs_ = nowMs;
    cancelled_ = window_.Shown()->Step(percent) == 0;
    return !cancelled_;
  }
  // The window showing step `step`, made once the quiet time is over; false while quiet.
  template <class Words>
  bool Show(uint64_t step, const Words& words, bool busy) {
    return ShowAt(clock_.NowMs(), step, words, busy);
  }
  // The window showing step `step` at once, quiet time or not: for a step known to take long that
  // cannot report its share.
  template <class Words>
  bool ShowNow(uint64_t step, const Words& words, bool busy) {
    return ShowAt(clock_.NowMs(), step, words, busy, /*quietMs=*/0);
  }
  bool Cancelled() const { return cancelled_; }
  // Whether the window has been made (the quiet time is over).
  bool Showing() const { return window_.Shown() != nullptr; }

  static constexpr uint32_t kLookMs = 100;

private:
  template <class Words>
  bool ShowAt(uint32_t nowMs, uint64_t step, const Words& words, bool busy) {
    return ShowAt(nowMs, step, words, busy, quietMs_);
  }
  template <class Words>
  bool ShowAt(uint32_t nowMs, uint64_t step, const Words& words, bool busy, uint32_t quietMs) {
    const bool made = window_.Shown() == nullptr;
    Window* window = window_.At(nowMs, quietMs, words);
    if (window == nullptr) return false;
    if (made) step_ = step;
    window->ShowShare(!busy, cancellable_);
    if (step != step_) {
      window->SetPhase(words());
      step_ = step;
      lastPercent_ = -1;
    }
    return true;
  }

  IClock& clock_;
  TQuietProgressWindow<Window> window_;
  uint32_t quietMs_;
  bool cancellable_;
  uint64_t step_ = 0;
  int lastPercent_ = -1;
  uint32_t lastLookMs_ = 0;
  bool cancelled_ = false;
};

// The shared start of a run (see TProgressWindowRun).
void Start(TProgressWaitDialog& window, const QString& firstPhase);

// Where a window whose frame is `frame` goes to lie within `area`: where it is when it does, else moved
// just enough; a window larger than the area at the area's left or top edge.
QPoint PlacedWithin(const QRect& frame, const QRect& area);

// The percentage `done` of `total` makes for the bar, 0 to 100; 100 when there is nothing to do (a
// total of 0 or less), so no count of a run is ever a divisor.
int PercentDone(int32_t done, int32_t total);

} // namespace Vantor
