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
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>

#include <Qt>
#include <QString>

class QAction;
class QEvent;
class QMenu;
class QObject;
class QPoint;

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

  // Esc, PgUp ... as the paint box's key handler sees them; true when the key was consumed. Keys
  // that do not come from the keyboard (the popup's way back) are not offered to the tools nor
  // handed to the command line.
  bool KeyDown(int key, Qt::KeyboardModifiers shift, bool fromKeyboard = true);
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
};

} // namespace Vantor
