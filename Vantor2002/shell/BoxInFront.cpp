#include "shell/BoxInFront.h"

#include "shell/TAboutBoxForm_Aurevia.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QWindow>
#include <algorithm>
#include <vector>

namespace Vantor {

namespace {

bool StaysOnTop(const QWidget& window) { return window.windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

// Whether `window` stays on top, changed without making its platform window again: setWindowFlags
// would hide the window and show it anew.
void SetStaysOnTop(QWidget& window, bool onTop) {
  Qt::WindowFlags flags = window.windowFlags();
  flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
  window.overrideWindowFlags(flags);
  if (QWindow* handle = window.windowHandle(); handle != nullptr) handle->setFlag(Qt::WindowStaysOnTopHint, onTop);
}

bool AnotherWindowStaysOnTop(const QWidget& box) {
  const QWidgetList windows = QApplication::topLevelWidgets();
  return std::any_of(windows.begin(), windows.end(),
                     [&](const QWidget* window) { return window != &box && window->isVisible() && StaysOnTop(*window); });
}

bool StartupWindowUp() { return StartupWindow != nullptr && StartupWindow->isVisible(); }

// The front windows' guards alive, oldest first.
std::vector<TBoxInFront*>& Fronts() {
  static std::vector<TBoxInFront*> fronts;
  return fronts;
}

} // namespace

QWidget* BoxOwner() {
  if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != StartupWindow) return modal;
  QWidget* active = QApplication::activeWindow();
  return active == StartupWindow ? nullptr : active;
}

TBoxInFront::TBoxInFront(QDialog& box, TModality modality) : box_(box) {
  if (!box_.isVisible()) {
    if (modality == TModality::kWholeProgram) box_.setWindowModality(Qt::ApplicationModal);
    // The window manager keeps a window that stays on top above every other, a box too.
    if (AnotherWindowStaysOnTop(box_) && !StaysOnTop(box_)) box_.setWindowFlag(Qt::WindowStaysOnTopHint);
    StandOverStartupWindow();
  }
  StartupWindowGivesWay();
  Fronts().push_back(this);
  QCoreApplication::instance()->installEventFilter(this);
}

TBoxInFront::~TBoxInFront() {
  QCoreApplication::instance()->removeEventFilter(this);
  std::vector<TBoxInFront*>& fronts = Fronts();
  fronts.erase(std::remove(fronts.begin(), fronts.end(), this), fronts.end());
  OwnerTakesTheKeys();
  if (gaveWay_.isNull() || !gaveWay_->isVisible()) return;
  // A front window still up (a progress window under this box) keeps it behind it: the last one puts it
  // back.
  if (!fronts.empty()) {
    fronts.back()->gaveWay_ = gaveWay_;
    return;
  }
  // The start-up window, still up, is in front of the main window again, as before the box.
  SetStaysOnTop(*gaveWay_, true);
  gaveWay_->raise();
}

void TBoxInFront::StandOverStartupWindow() {
  // A window manager raises the owner of a modal window with it: the main window, raised over the
  // start-up window that gave way, hid it, and the first key closed a window the user did not see.
  // Transient for the start-up window, the box is raised with it instead, the start-up window right
  // under it. The window system reads this when the box is shown; the box keeps its owner.
  if (!StartupWindowUp() || StartupWindow->windowHandle() == nullptr) return;
  box_.createWinId();
  box_.windowHandle()->setTransientParent(StartupWindow->windowHandle());
  overStartup_ = true;
}

void TBoxInFront::OwnerTakesTheKeys() {
  // The window manager gives the keys of a window that goes to the window it was transient for; the
  // start-up window gone, to none, and then refuses them to the program's next box too.
  QWidget* owner = box_.parentWidget();
  if (!overStartup_ || owner == nullptr || !box_.isActiveWindow() || StartupWindowUp()) return;
  owner->window()->activateWindow();
}

void TBoxInFront::StartupWindowGivesWay() {
  // A box in front of a box finds the start-up window given way already: the first one puts it back.
  if (!StartupWindowUp() || !StaysOnTop(*StartupWindow)) return;
  gaveWay_ = StartupWindow;
  SetStaysOnTop(*StartupWindow, false);
}

bool TBoxInFront::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &box_ && event->type() == QEvent::Show) {
    // The start-up window behind the front windows, where the user sees the window the first key
    // closes, and never over a progress window still running; the box over every window shown before
    // it, and the active one, which the keys go to.
    if (StartupWindowUp()) StartupWindow->raise();
    for (TBoxInFront* front : Fronts())
      if (front->box_.isVisible()) front->box_.raise();
    box_.activateWindow();
    return false;
  }
  return TakenByStartupWindow(watched, event);
}

bool TBoxInFront::TakenByStartupWindow(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) return false;
  const auto* widget = qobject_cast<const QWidget*>(watched);
  if (widget == nullptr || widget->window() != &box_) return false;
  const auto& key = *static_cast<const QKeyEvent*>(event);
  // Held down, the key that closed the start-up window repeats; its release ends it.
  const bool repeat = takenKey_ != 0 && key.key() == takenKey_ && (key.isAutoRepeat() || type == QEvent::KeyRelease);
  if (repeat) {
    if (type == QEvent::KeyRelease && !key.isAutoRepeat()) takenKey_ = 0;
  } else if (!StartupWindowUp() || type == QEvent::KeyRelease) {
    return false;
  } else if (type == QEvent::KeyPress) {
    takenKey_ = key.key();
    StartupWindow->close();
  }
  // A shortcut of the box (a button's mnemonic) is overridden, so that the key press comes here.
  event->accept();
  return true;
}

} // namespace Vantor
