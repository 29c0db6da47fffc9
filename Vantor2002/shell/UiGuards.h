// Scoped states of the user interface that must be undone on every way out of a handler, an
// exception included: the hourglass, a window disabled while another works, a re-entrancy flag.
#pragma once

#include <QPointer>
#include <QWidget>

namespace Vantor {

// Shows the wait cursor until the guard goes; guards nest.
class THourglassGuard {
public:
  THourglassGuard();
  ~THourglassGuard();
  THourglassGuard(const THourglassGuard&) = delete;
  THourglassGuard& operator=(const THourglassGuard&) = delete;
};

// Disables `window` until the guard goes, then gives it back the state it had; a window destroyed
// meanwhile is left alone.
class TDisabledWindowGuard {
public:
  explicit TDisabledWindowGuard(QWidget* window);
  ~TDisabledWindowGuard();
  TDisabledWindowGuard(const TDisabledWindowGuard&) = delete;
  TDisabledWindowGuard& operator=(const TDisabledWindowGuard&) = delete;

private:
  QPointer<QWidget> window_;
  bool wasEnabled_;
};

// Held while a rectification of a source image runs. The run keeps the user interface working (its
// progress window must answer Cancel), so whatever would free what it works on - a second run, the
// source window, the project, the program - asks RectificationRunning() and refuses while it is true.
// Runs do not nest: a lock made while another is held does not hold (Held() false) and changes nothing.
class TRectificationLock {
public:
  TRectificationLock();
  ~TRectificationLock();
  TRectificationLock(const TRectificationLock&) = delete;
  TRectificationLock& operator=(const TRectificationLock&) = delete;
  bool Held() const { return held_; }

private:
  bool held_;
};

bool RectificationRunning();

// What a dialog just closed left on the screen (a file dialog, its "replace it?" question, a box) is
// painted over before a long step begins, which would keep it there until its progress window showed.
// Paint events only, no input of the user.
void RepaintAfterDialog();
// Whether a rectification runs; when it does, the user hears the refusal (the dialog service's beep).
bool RefusedWhileRectifying();

// Sets `flag` until the guard goes, then restores the value it had, so nested updates keep it set.
class TUpdatingFlagGuard {
public:
  explicit TUpdatingFlagGuard(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
  ~TUpdatingFlagGuard() { flag_ = old_; }
  TUpdatingFlagGuard(const TUpdatingFlagGuard&) = delete;
  TUpdatingFlagGuard& operator=(const TUpdatingFlagGuard&) = delete;

private:
  bool& flag_;
  bool old_;
};

} // namespace Vantor
