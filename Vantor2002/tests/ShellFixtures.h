// Small builders and guards the shell's tests share.
#pragma once

#include <string>
#include <vector>

#include <QObject>
#include <qnamespace.h>

#include "shell/VantorGlobals.h"

class QWidget;

namespace VantorTesting {

class TInstallTree;

// LoadGlobals on the tree while it lives; SaveGlobals (when the record still exists) when it goes.
class TLoadedGlobals {
public:
  explicit TLoadedGlobals(const TInstallTree& tree);
  ~TLoadedGlobals();
  TLoadedGlobals(const TLoadedGlobals&) = delete;
  TLoadedGlobals& operator=(const TLoadedGlobals&) = delete;
};

// A settings record of the built version that is AppGlobals while it lives (no file is read), for
// code that only needs the name texts.
class TFakeGlobals {
public:
  TFakeGlobals();
  ~TFakeGlobals();
  TFakeGlobals(const TFakeGlobals&) = delete;
  TFakeGlobals& operator=(const TFakeGlobals&) = delete;

private:
  Vantor::VantorGlobalsRec record_;
};

// Records the steps announced while it lives.
class TStepRecorder {
public:
  TStepRecorder();
  ~TStepRecorder();
  TStepRecorder(const TStepRecorder&) = delete;
  TStepRecorder& operator=(const TStepRecorder&) = delete;

  const std::vector<std::string>& Steps() const { return steps_; }

private:
  std::vector<std::string> steps_;
};

// Clicks the start-up window with the left button as soon as the event loop runs (inside its wait).
void ClickStartupWindowSoon();

// The stacking of the program's windows as a window system without a window manager keeps it while it
// lives: a window shown or raised goes on top of the others.
class TStacking : public QObject {
public:
  TStacking();
  ~TStacking() override;
  TStacking(const TStacking&) = delete;
  TStacking& operator=(const TStacking&) = delete;

  // Whether `upper` lies above `lower`, both shown or raised while the recorder lived.
  bool Above(const QWidget* upper, const QWidget* lower) const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  std::vector<const QWidget*> order_; // the lowest first
};

// How a box shown while the start-up window is up stood, as Qt reports it, and what the user's click
// and keys did (ActOnBoxOverStartupWindow).
struct TBoxOverStartup {
  bool boxOnTop = false;        // the box stays on top of every window
  bool startupGaveWay = false;  // the start-up window no longer does
  bool boxActive = false;       // the box is the active window: the keys go to it
  bool boxModal = false;        // modal to the whole program
  bool ownedByStartup = false;  // a child of the start-up window (which goes on the first key)
  bool boxLeftByClick = false;  // still shown after a click on the start-up window
  bool boxLeftByKey = false;    // still shown after a key at it while the start-up window was up
  bool startupClosedByKey = false; // that key closed the start-up window
};
// On `box`, shown while the start-up window (StartupWindow) is up: notes how it stands, then, as a user
// would, clicks the start-up window (through the window system, as a real click comes), presses `key`
// (any key closes the start-up window) with the box holding the keys, and then Escape, which answers
// the box.
TBoxOverStartup ActOnBoxOverStartupWindow(QWidget& box, Qt::Key key = Qt::Key_Escape);
// The box the program shows next, acted on by ActOnBoxOverStartupWindow (with `key`) into `seen` as soon
// as it is the modal window; `acted` is set then.
void ActOnNextBoxOverStartupWindow(TBoxOverStartup& seen, bool& acted, Qt::Key key = Qt::Key_Escape);
// What `seen` must show: the box on top of every window, the start-up window given way, the box active,
// modal to the whole program and no child of the start-up window; left by the click and by the key,
// which closed the start-up window.
void ExpectInFrontAndAnsweredOnlyWhenSeen(const TBoxOverStartup& seen);
// Deletes the widgets whose deletion is pending (a closed window that deletes itself).
void ProcessDeferredDeletes();
// After a test: nothing of the shell is left (settings record, loaders, registry, windows).
void ExpectShellShutDown();

} // namespace VantorTesting
