// The progress of a photo being opened. Most photos open within a second, under the wait cursor alone;
// one that takes longer (a large JPEG or TIFF) shows the program's progress window after that second,
// with the share of the file read, and its cancel stops the reading: the load then answers kNo and
// nothing is opened.
#pragma once

#include <cstdint>
#include <optional>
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

// While it lives, the image decodes of this thread report to it: for the first second nothing is
// shown; from then on the progress window over `mainWindow` shows "Reading <fileName>..." and the
// share done, and its cancel stops the decode. The window goes with the scope.
class TOpenImageProgress {
public:
  TOpenImageProgress(QWidget* mainWindow, const std::string& fileName);
  TOpenImageProgress(const TOpenImageProgress&) = delete;
  TOpenImageProgress& operator=(const TOpenImageProgress&) = delete;

  // How long an opening goes on before its window shows.
  static constexpr uint32_t kQuietMs = 1000;

private:
  bool GoOn(uint64_t done, uint64_t total);

  QWidget* mainWindow_;
  std::string fileName_;
  IClock& clock_;
  uint32_t startMs_;
  uint32_t lastStepMs_ = 0;
  int lastPercent_ = -1;
  std::optional<TProgressWindowRun<TOpenImageWaitDialog>> window_;
  Imaging::TDecodeProgress observer_; // last: reports only reach a whole object
};

// The clock an opening's second is measured by: tests give their own; null gives the steady clock back.
void SetOpenImageClock(IClock* clock);

} // namespace Vantor
