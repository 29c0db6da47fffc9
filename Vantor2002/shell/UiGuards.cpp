#include "shell/UiGuards.h"

#include "shell/DialogService.h"

#include <QApplication>

namespace Vantor {

THourglassGuard::THourglassGuard() { QApplication::setOverrideCursor(Qt::WaitCursor); }

THourglassGuard::~THourglassGuard() { QApplication::restoreOverrideCursor(); }

TDisabledWindowGuard::TDisabledWindowGuard(QWidget* window)
    : window_(window), wasEnabled_(window != nullptr && window->isEnabled()) {
  if (window_)
    window_->setEnabled(false);
}

TDisabledWindowGuard::~TDisabledWindowGuard() {
  if (window_)
    window_->setEnabled(wasEnabled_);
}

namespace {
bool rectificationRunning = false;
} // namespace

TRectificationLock::TRectificationLock() : held_(!rectificationRunning) { rectificationRunning = true; }

TRectificationLock::~TRectificationLock() {
  if (held_) rectificationRunning = false;
}

bool RectificationRunning() { return rectificationRunning; }

bool RefusedWhileRectifying() {
  if (!rectificationRunning) return false;
  // A box would run one more event loop inside the run's; the beep says enough.
  Dialogs().Beep();
  return true;
}

void RepaintAfterDialog() {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible()) window->repaint();
}

} // namespace Vantor
