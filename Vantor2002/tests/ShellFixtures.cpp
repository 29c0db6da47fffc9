/*
 * Sets up and takes down the shell's global state around a test, and plays the user on its
 * windows. The guards publish something on construction and withdraw it on destruction, so their
 * scope must enclose the code that relies on it. The start-up window helpers queue work on Qt
 * timers before the blocking call is made, and that work runs inside the event loop the call
 * spins. What they observe is collected in a plain record that is judged afterwards.
 */
#include "ShellFixtures.h"

#include "TInstallTree.h"
#include "shell/AppHatchRegistry.h"
#include "shell/AppMessages.h"
#include "shell/StepTrace.h"
#include "shell/TAboutBoxForm_Aurevia.h"
#include "shell/TMainForm.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <QCoreApplication>
#include <QWindow>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace VantorTesting {

TLoadedGlobals::TLoadedGlobals(const TInstallTree& tree) { Vantor::LoadGlobals(tree.ExePath()); }

TLoadedGlobals::~TLoadedGlobals() { Vantor::SaveGlobals(); }

// AppGlobals points into this object, which is why it must not be copied and must outlive the code
// under test.
TFakeGlobals::TFakeGlobals() : record_("/nowhere/Vantor2002") {
  record_.AppName = Vantor::kAppName;
  record_.AppTitle = "ORTIVEX 2003";
  record_.AppVersion = "ORTIVEX 3.0.2003 B310";
  Vantor::AppGlobals = &record_;
}

// Runs before record_ is destroyed, so the global pointer never dangles.
TFakeGlobals::~TFakeGlobals() { Vantor::AppGlobals = nullptr; }

TStepRecorder::TStepRecorder() {
  // The tracer is a plain function pointer, so the lambda captures nothing and receives steps_
  // through the user argument.
  Vantor::SetStepTracer(
      [](const char* step, void* user) { static_cast<std::vector<std::string>*>(user)->push_back(step); },
      &steps_);
}

TStepRecorder::~TStepRecorder() { Vantor::SetStepTracer(nullptr, nullptr); }

void ClickStartupWindowSoon() {
  // Nothing happens until events are processed, so call this before the code that waits on the
  // window.
  QTimer::singleShot(0, [] {
    ASSERT_NE(Vantor::StartupWindow, nullptr);
    QTest::mouseClick(Vantor::StartupWindow, Qt::LeftButton, {}, QPoint(20, 200));
  });
}

TBoxOverStartup ActOnBoxOverStartupWindow(QWidget& box, Qt::Key key) {
  TBoxOverStartup seen;
  // The window system hands the activation over as events.
  for (int i = 0; i < 100 && QApplication::activeWindow() != &box; ++i) QCoreApplication::processEvents();
  const Vantor::TAboutBoxForm_Aurevia* startup = Vantor::StartupWindow;
  if (startup == nullptr || !startup->isVisible()) {
    ADD_FAILURE() << "no start-up window under the box" << (startup == nullptr ? " (gone)" : " (hidden)");
    // Answered, so that the opening waiting for it goes on and the test ends.
    QTest::keyClick(box.windowHandle(), Qt::Key_Escape);
    return seen;
  }
  // The standing is noted before any input, since the click and the key may change it.
  seen.boxOnTop = box.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
  // The widget and its native window each keep their own flags, and both must have dropped the
  // hint.
  seen.startupGaveWay = !startup->windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
                        !startup->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
  seen.boxActive = QApplication::activeWindow() == &box;
  seen.boxModal = box.windowModality() == Qt::ApplicationModal && QApplication::activeModalWidget() == &box;
  seen.ownedByStartup = box.parentWidget() == startup;
  QTest::mouseClick(Vantor::StartupWindow->windowHandle(), Qt::LeftButton, {}, QPoint(40, 200));
  QCoreApplication::processEvents();
  seen.boxLeftByClick = box.isVisible();
  QTest::keyClick(box.windowHandle(), key);
  seen.boxLeftByKey = box.isVisible();
  // Reads the global again instead of `startup`, because the key may have destroyed that window.
  seen.startupClosedByKey = Vantor::StartupWindow == nullptr || !Vantor::StartupWindow->isVisible();
  // A box that survived the key would keep its caller waiting.
  if (box.isVisible()) QTest::keyClick(box.windowHandle(), Qt::Key_Escape);
  return seen;
}

void ActOnNextBoxOverStartupWindow(TBoxOverStartup& seen, bool& acted, Qt::Key key) {
  // On the heap because this function returns before the box appears. `seen` and `acted` are held
  // by reference and must live until then.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, &seen, &acted, key] {
    QWidget* modal = QApplication::activeModalWidget();
    // The start-up window may itself be the modal one, so it is passed over and polling goes on.
    if (modal == nullptr || modal == Vantor::StartupWindow || !modal->isVisible()) return;
    // Stopped first: the call below processes events, and a running timer would enter this handler
    // again.
    poll->stop();
    poll->deleteLater();
    acted = true;
    seen = ActOnBoxOverStartupWindow(*modal, key);
  });
  poll->start(0);
}

void ExpectInFrontAndAnsweredOnlyWhenSeen(const TBoxOverStartup& seen) {
  EXPECT_TRUE(seen.boxOnTop);
  EXPECT_TRUE(seen.startupGaveWay);
  EXPECT_TRUE(seen.boxActive);
  EXPECT_TRUE(seen.boxModal);
  EXPECT_FALSE(seen.ownedByStartup);
  EXPECT_TRUE(seen.boxLeftByClick);
  EXPECT_TRUE(seen.boxLeftByKey);
  EXPECT_TRUE(seen.startupClosedByKey);
}

// A filter on the application object sees the events of all widgets in the main thread, so the
// application must already exist.
TStacking::TStacking() { QCoreApplication::instance()->installEventFilter(this); }

TStacking::~TStacking() { QCoreApplication::instance()->removeEventFilter(this); }

bool TStacking::Above(const QWidget* upper, const QWidget* lower) const {
  const auto at = [this](const QWidget* window) { return std::find(order_.begin(), order_.end(), window); };
  // A window never recorded is found at the end, so both are checked before positions are
  // compared. With the order {A, B}, Above(B, A) is true.
  return at(upper) != order_.end() && at(lower) != order_.end() && at(upper) > at(lower);
}

bool TStacking::eventFilter(QObject* watched, QEvent* event) {
  auto* window = qobject_cast<QWidget*>(watched);
  const QEvent::Type type = event->type();
  if (window != nullptr && window->isWindow() && (type == QEvent::Show || type == QEvent::ZOrderChange)) {
    // Removing the old entry first keeps each window in the list once: raising A turns {A, B} into
    // {B, A}.
    order_.erase(std::remove(order_.begin(), order_.end(), window), order_.end());
    order_.push_back(window);
  }
  // False lets the event carry on to its receiver.
  return false;
}

// Pending deletions normally wait for control to return to an event loop; naming the event type
// delivers them at once, for all receivers.
void ProcessDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

void ExpectShellShutDown() {
  EXPECT_EQ(Vantor::AppGlobals, nullptr);
  EXPECT_EQ(Vantor::AppMsgLoader, nullptr);
  EXPECT_EQ(Vantor::CmdTableMsgLoader, nullptr);
  EXPECT_EQ(Vantor::AppHatchRegistry, nullptr);
  EXPECT_EQ(Vantor::MainForm, nullptr);
  EXPECT_EQ(Vantor::StartupWindow, nullptr);
}

} // namespace VantorTesting
