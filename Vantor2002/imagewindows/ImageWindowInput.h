// The keyboard, wheel and popup menu of an image window, one implementation for both windows.
//
// Keys on the paint box go to the tools first; what they leave is the window's navigation (Esc,
// PgUp/PgDn, arrows, Home/End, Del, numpad + - * and Ctrl with arrows, numpad 5 and *), and a key
// nobody uses moves the focus to the command line, the key following it there. The wheel zooms about
// the cursor in steps of 120 units; with the middle button held it selects "_pan". The popup menu of
// the paint box ("SPB_PopupMenu") holds the way back to a suspended tool, the zoom sub-menu, pan,
// select and properties; each window binds its items to command ids and gives them their texts.
//
// What each window supplies (TImageWindowInput::TSite): its tool owner (may be null), the count of its
// drawing's selected entities, its "clear the selection" and "zoom to fit" commands, and whether it
// is going away (then no input is handled).
//
// The activation comes the same way to both windows: the MDI frame is activated, not the window in it,
// so the window follows its frame (FollowFrame at every parent change) and then becomes the linker's,
// the command line's and the command contexts' current window (ActivateImageWindow).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include <Qt>
#include <QMetaObject>
#include <QString>

class QAction;
class QEvent;
class QMenu;
class QObject;
class QPoint;

namespace Gestra {
class IToolManager;
}
namespace Ordonna {
class ICmdContext;
}

namespace Vantor {

class IImageToolOwner;
class TBaseImageForm;

class TImageWindowInput {
public:
  struct TSite {
    std::function<IImageToolOwner*()> tools;
    std::function<uint32_t()> selectedCount;
    std::function<void()> unselectAll; // Esc with "_select" active and a selection
    std::function<void()> zoomFit;     // Ctrl + numpad *
    std::function<bool()> goingAway;
  };

  explicit TImageWindowInput(TBaseImageForm& window) : window_(window) {}

  // Makes the popup menu on the paint box and wires its way back; call once the paint box exists.
  void Install(TSite site);

  // Where a key comes from: the paint box (the tools hear it first; a key nobody uses goes on to the
  // command line), the command line (the tools hear its Escape first, which takes back a typed point),
  // or a menu item standing for the key (neither: the popup's way back).
  enum class TKeyFrom : uint8_t { kPaintBox, kCommandLine, kMenu };
  // Esc, PgUp ... as the paint box's key handler sees them; true when the key was consumed.
  bool KeyDown(int key, Qt::KeyboardModifiers shift, TKeyFrom from = TKeyFrom::kPaintBox);
  // A wheel event's share: answers whether the wheel was handled.
  bool MouseWheel(Qt::KeyboardModifiers shift, Qt::MouseButtons buttons, const QPoint& at, int delta);
  // The window's event filter's share for the paint box: key press and release, and the wheel on its
  // viewport. Answers the filter's result for those events, nothing for the others. `baseFilter` runs
  // the window base's filter (a key ends a long-press watch).
  std::optional<bool> Filter(QObject* watched, QEvent* event, const std::function<bool()>& baseFilter);

  QMenu* PopupMenu() const { return popup_; }
  QAction* GoBackToToolCmd() const { return goBack_; }
  // Gives the popup's items (by object name) and the zoom sub-menu their texts.
  void SetPopupTexts(std::span<const std::pair<const char*, uint32_t>> items, uint32_t zoomSubMenuMessage);
  // Binds the popup's items to their command ids (zoom 1:1 403, in 401, out 402, window 405, pan 406,
  // select 501, properties 701) with the window as owner.
  void RegisterPopupCmds();

  // Calls `activated` whenever the MDI frame the window now lies in becomes the active one; call at
  // every parent change. Nothing while the window lies in no frame.
  void FollowFrame(std::function<void()> activated);

private:
  IImageToolOwner* Tools() const { return site_.tools ? site_.tools() : nullptr; }
  bool GoingAway() const { return site_.goingAway && site_.goingAway(); }
  void ScrollBy(int32_t dh, int32_t dv);
  void Escape();
  bool PlainKey(int key, bool keypad);
  bool ControlKey(int key, bool keypad);
  void HandToCommandLine(int key, Qt::KeyboardModifiers shift);

  TBaseImageForm& window_;
  TSite site_;
  QMenu* popup_ = nullptr;
  QAction* goBack_ = nullptr;
  QAction* afterGoBack_ = nullptr;
  QString lastKeyText_;
  int wheelRest_ = 0;
  QMetaObject::Connection frame_;
};

// The window became its MDI area's active window: the linker's active window (once it knows the window,
// `linked`), the command line's current window and `context` (when there is one) the active context;
// the main window's status line shows the window's next step (ShowNextStep).
void ActivateImageWindow(TBaseImageForm& window, bool linked, Ordonna::ICmdContext* context,
                         uint32_t nextStep = 0, const std::string& detail = {});

// The main window's status line tells the step to take next in the active image window: `detail` (where
// not empty) followed by the text of application message `message`, also as the line's tooltip; or
// nothing for 0 (a hint another window left is not shown on this one).
void ShowNextStep(uint32_t message, const std::string& detail = {});

// Whether the tool of `name` is the active tool or waits suspended (false without a manager): the tick
// of a tool's command.
bool ToolActiveOrSuspended(Gestra::IToolManager* manager, const char* name);

} // namespace Vantor
