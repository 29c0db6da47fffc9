#include "imagewindows/ImageWindowInput.h"

#include <cstdlib>

#include <QApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QStatusBar>
#include <QWheelEvent>

#include "Fundal/ResultCodes.h"
#include "Gestra/ITool.h"
#include "Gestra/IToolManager.h"
#include "Ordonna/ICmdContext.h"
#include "Pictal/IGfxZoomer.h"
#include "imagewindows/IImageToolOwner.h"
#include "imagewindows/TBaseImageForm.h"
#include "shell/AppMessages.h"
#include "shell/ExceptionBox.h"
#include "shell/TCmdEditorFrameType.h"
#include "shell/TMainForm.h"
#include "shell/TMainFormDataLinker.h"
#include "shell/TScrollPaintBox.h"

namespace Vantor {

using Fundal::kOk;
using Fundal::T_POINT2D;

namespace {

constexpr int kWheelStep = 120;
constexpr uint16_t kCmdDelete = 206, kCmdZoomFit = 403, kCmdFocusCommandLine = 1309;

// A scroll bar's whole range: what it scrolls plus the page it shows.
int32_t RangeOf(const QScrollBar* bar) { return bar->maximum() + bar->pageStep(); }

} // namespace

void TImageWindowInput::Install(TSite site) {
  site_ = std::move(site);
  // The command line sends its Escape to the window itself, not to the paint box.
  window_.installEventFilter(&window_);
  popup_ = new QMenu(&window_);
  popup_->setObjectName("SPB_PopupMenu");
  goBack_ = popup_->addAction(QString());
  goBack_->setObjectName("GoBackToToolCmd");
  afterGoBack_ = popup_->addSeparator();
  afterGoBack_->setObjectName("AfterGoBackToToolCmd");
  QMenu* zoom = popup_->addMenu(QString());
  zoom->setObjectName("ZoomSubMenu");
  for (const char* name : {"Zoom1_1Cmd", "ZoomInCmd", "ZoomOutCmd", "ZoomWindowCmd"})
    zoom->addAction(QString())->setObjectName(name);
  for (const char* name : {"PanCmd", "SelectCmd"}) popup_->addAction(QString())->setObjectName(name);
  QAction* n1 = popup_->addSeparator();
  n1->setObjectName("N1");
  n1->setVisible(false);
  QAction* properties = popup_->addAction(QString());
  properties->setObjectName("PropertiesCmd");
  properties->setVisible(false);
  const char* className = window_.ClassName();
  QObject::connect(popup_, &QMenu::aboutToShow, &window_, [this, className] {
    RunGuarded(className, "SPB_PopupMenuPopup", [&] {
      window_.InvalidateCmdStates(true);
      IImageToolOwner* tools = Tools();
      const bool suspended = tools != nullptr && tools->HasSuspendedTool();
      goBack_->setVisible(suspended);
      afterGoBack_->setVisible(suspended);
    });
  });
  // The way back runs Esc without a sender, so no key reaches the tools.
  QObject::connect(goBack_, &QAction::triggered, &window_, [this, className] {
    RunGuarded(className, "GoBackToToolCmdClick", [&] { KeyDown(Qt::Key_Escape, {}, TKeyFrom::kMenu); });
  });
  TScrollPaintBox* box = window_.PaintBox();
  box->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(box, &QWidget::customContextMenuRequested, &window_,
                   [this](const QPoint& at) { popup_->popup(window_.PaintBox()->mapToGlobal(at)); });
}

void TImageWindowInput::SetPopupTexts(std::span<const std::pair<const char*, uint32_t>> items,
                                      uint32_t zoomSubMenuMessage) {
  if (popup_ == nullptr) return;
  for (const auto& [name, id] : items)
    if (auto* action = popup_->findChild<QAction*>(name); action != nullptr)
      action->setText(QString::fromStdString(GetAppMessage(id)));
  if (auto* zoom = popup_->findChild<QMenu*>("ZoomSubMenu"); zoom != nullptr)
    zoom->setTitle(QString::fromStdString(GetAppMessage(zoomSubMenuMessage)));
}

void TImageWindowInput::RegisterPopupCmds() {
  constexpr std::pair<const char*, uint16_t> kPopupCmds[] = {
      {"Zoom1_1Cmd", 403}, {"ZoomInCmd", 401}, {"ZoomOutCmd", 402}, {"ZoomWindowCmd", 405},
      {"PanCmd", 406},     {"SelectCmd", 501}, {"PropertiesCmd", 701}};
  if (popup_ == nullptr) return;
  for (const auto& [name, id] : kPopupCmds)
    if (auto* item = popup_->findChild<QAction*>(name); item != nullptr) window_.RegisterCmd(item, id, &window_);
}

void TImageWindowInput::FollowFrame(std::function<void()> activated) {
  QObject::disconnect(frame_);
  auto* sub = qobject_cast<QMdiSubWindow*>(window_.parentWidget());
  if (sub == nullptr) return;
  frame_ = QObject::connect(sub, &QMdiSubWindow::windowStateChanged, &window_,
                            [activated = std::move(activated)](Qt::WindowStates before, Qt::WindowStates now) {
                              if (now.testFlag(Qt::WindowActive) && !before.testFlag(Qt::WindowActive)) activated();
                            });
}

void ActivateImageWindow(TBaseImageForm& window, bool linked, Ordonna::ICmdContext* context, uint32_t nextStep,
                         const std::string& detail) {
  RunGuarded(window.ClassName(), "FormActivate", [&] {
    // Before its first show the linker does not know the window: asking would leave none active.
    if (linked) MainFormDataLinker().SetActiveForm(&window, true);
    if (AppCmdEditor != nullptr) AppCmdEditor->SelectForm(&window);
    if (context != nullptr) context->Activate();
    ShowNextStep(nextStep, detail);
  });
}

void ShowNextStep(uint32_t message, const std::string& detail) {
  if (MainForm == nullptr) return;
  QStatusBar& line = *MainForm->statusBar();
  if (message == 0) {
    line.clearMessage();
    line.setToolTip({});
    return;
  }
  // What the run fixed comes first: the step's text is long, and the status line, one line cut at the
  // window's edge, showed nothing of a detail after it. The whole text is the line's tooltip.
  const QString text = QString::fromStdString(detail.empty() ? GetAppMessage(message) : detail + " " + GetAppMessage(message));
  line.showMessage(text);
  line.setToolTip(text);
}

void TImageWindowInput::ScrollBy(int32_t dh, int32_t dv) {
  QScrollBar* h = window_.PaintBox()->horizontalScrollBar();
  QScrollBar* v = window_.PaintBox()->verticalScrollBar();
  h->setValue(h->value() + dh);
  v->setValue(v->value() + dv);
}

void TImageWindowInput::Escape() {
  window_.ResetSnapAndGrips();
  IImageToolOwner* tools = Tools();
  if (tools != nullptr && !tools->SelectToolActive()) {
    tools->SelectToolByName(nullptr);
    if (!tools->ResumeSuspendedTool()) tools->SelectToolByName("_select");
  } else if (site_.selectedCount && site_.selectedCount() != 0) {
    if (site_.unselectAll) site_.unselectAll();
  } else if (tools != nullptr) {
    tools->SelectToolByName("_select");
  }
  window_.InvalidateCmdStates(false);
}

// Navigation keys are consumed after scrolling: else they go on to the command line.
bool TImageWindowInput::PlainKey(int key, bool keypad) {
  QScrollBar* h = window_.PaintBox()->horizontalScrollBar();
  QScrollBar* v = window_.PaintBox()->verticalScrollBar();
  switch (key) {
  case Qt::Key_Escape: Escape(); return true;
  case Qt::Key_PageUp: ScrollBy(0, -RangeOf(v) / 10); return true;
  case Qt::Key_PageDown: ScrollBy(0, RangeOf(v) / 10); return true;
  case Qt::Key_Left: ScrollBy(-RangeOf(h) / 40, 0); return true;
  case Qt::Key_Right: ScrollBy(RangeOf(h) / 40, 0); return true;
  case Qt::Key_Up: ScrollBy(0, -RangeOf(v) / 40); return true;
  case Qt::Key_Down: ScrollBy(0, RangeOf(v) / 40); return true;
  case Qt::Key_End: {
    const int32_t oldH = h->value(), oldV = v->value();
    h->setValue(RangeOf(h));
    v->setValue(RangeOf(v));
    if (h->value() != oldH || v->value() != oldV) {
      window_.ChangeView(oldH, oldV, 0);
      window_.InvalidateCmdStates(false);
    }
    return true;
  }
  case Qt::Key_Home:
    if (h->value() != 0 || v->value() != 0) {
      window_.ChangeView(-1, -1, 0);
      h->setValue(0);
      v->setValue(0);
      window_.InvalidateCmdStates(false);
    }
    return true;
  case Qt::Key_Delete: window_.ExecuteCmd(kCmdDelete); return true;
  case Qt::Key_Asterisk: return keypad && window_.ExecuteCmd(kCmdZoomFit);
  case Qt::Key_Plus:
  case Qt::Key_Minus: {
    if (!keypad) return false;
    const bool in = key == Qt::Key_Plus;
    if (window_.Zoomer()->CheckCanZoom(1, in ? kZoomInStep : kZoomOutStep) != kOk) return false;
    const QWidget* view = window_.PaintBox()->viewport();
    T_POINT2D at{};
    window_.ClientToImage(view->width() / 2, view->height() / 2, &at);
    if (in)
      window_.DoCmd_ZoomInAt(&at);
    else
      window_.DoCmd_ZoomOutAt(&at);
    return true;
  }
  default: return false;
  }
}

bool TImageWindowInput::ControlKey(int key, bool keypad) {
  QScrollBar* h = window_.PaintBox()->horizontalScrollBar();
  QScrollBar* v = window_.PaintBox()->verticalScrollBar();
  if (key == Qt::Key_Left || key == Qt::Key_Right) {
    ScrollBy((key == Qt::Key_Left ? -1 : 1) * RangeOf(h) / 10, 0);
    return true;
  }
  if (keypad && key == Qt::Key_Clear) { // numpad 5 without NumLock
    const int32_t oldH = h->value(), oldV = v->value();
    h->setValue(h->maximum() / 2);
    v->setValue(v->maximum() / 2);
    if (h->value() != oldH || v->value() != oldV) {
      window_.ChangeView(oldH, oldV, 0);
      window_.InvalidateCmdStates(false);
    }
    return true;
  }
  if (keypad && key == Qt::Key_Asterisk) {
    if (site_.zoomFit) site_.zoomFit();
    return true;
  }
  return false;
}

// Nobody used the key: the command line takes the focus, and the key follows it there, so the first
// letter of a typed command is not lost. It is handed over at once: keys typed after it may already
// wait in the queue, and they now go to the command line; a posted key came after them.
void TImageWindowInput::HandToCommandLine(int key, Qt::KeyboardModifiers shift) {
  window_.ExecuteCmd(kCmdFocusCommandLine);
  if (AppCmdEditor == nullptr) return;
  QKeyEvent handed(QEvent::KeyPress, key, shift, lastKeyText_);
  QApplication::sendEvent(&AppCmdEditor->CmdRE(), &handed);
}

bool TImageWindowInput::KeyDown(int key, Qt::KeyboardModifiers shift, TKeyFrom from) {
  bool consumed = false;
  if (GoingAway()) return false;
  RunGuarded(window_.ClassName(), "FormKeyDown", [&] {
    IImageToolOwner* tools = Tools();
    const auto code = static_cast<uint32_t>(key);
    const bool toolsUsed = tools != nullptr && (from == TKeyFrom::kPaintBox ? window_.PaintBoxKeyDown(code, shift)
                                                : from == TKeyFrom::kCommandLine && window_.ToolKeyDown(code, shift));
    if (toolsUsed) {
      consumed = true;
      return;
    }
    const Qt::KeyboardModifiers mods = shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool keypad = shift & Qt::KeypadModifier;
    if (mods == Qt::NoModifier)
      consumed = PlainKey(key, keypad);
    else if (mods == Qt::ControlModifier)
      consumed = ControlKey(key, keypad);
    // A modifier alone starts a chord (Ctrl+arrow, Ctrl+wheel): it must not move the focus away.
    const bool modifierKey = key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
                             key == Qt::Key_Meta || key == Qt::Key_AltGr;
    if (!consumed && from == TKeyFrom::kPaintBox && !modifierKey) {
      consumed = true;
      // Enter runs the line at once, and a command may close this window.
      const QPointer<TBaseImageForm> alive(&window_);
      HandToCommandLine(key, shift);
      if (alive.isNull()) return;
    }
    if (tools != nullptr) tools->UpdateToolCursor();
  });
  return consumed;
}

bool TImageWindowInput::MouseWheel(Qt::KeyboardModifiers shift, Qt::MouseButtons buttons, const QPoint& at,
                                   int delta) {
  if (GoingAway()) return false;
  // The middle button pans; a wheel turned while it is held would zoom under the pan.
  if (QApplication::mouseButtons() & Qt::MiddleButton) return false;
  bool handled = false;
  RunGuarded(window_.ClassName(), "FormMouseWheel", [&] {
    const Qt::KeyboardModifiers mods = shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::NoModifier && buttons == Qt::NoButton) {
      handled = true;
      // Touchpads send small deltas: a step is taken per 120 units.
      wheelRest_ += delta;
      while (std::abs(wheelRest_) >= kWheelStep) {
        const bool out = wheelRest_ < 0;
        wheelRest_ += out ? kWheelStep : -kWheelStep;
        T_POINT2D point{};
        window_.ClientToImage(at.x(), at.y(), &point);
        const double factor = out ? kZoomOutStep : kZoomInStep;
        if (window_.Zoomer()->CheckCanZoom(1, factor) == kOk)
          window_.ZoomAt(0, true, &point, window_.ZoomFactor() * factor);
      }
      return;
    }
    if (buttons == Qt::MiddleButton) {
      if (IImageToolOwner* tools = Tools(); tools != nullptr) tools->SelectToolByName("_pan");
      handled = true;
    }
  });
  return handled;
}

std::optional<bool> TImageWindowInput::Filter(QObject* watched, QEvent* event,
                                              const std::function<bool()>& baseFilter) {
  if (GoingAway()) return std::nullopt;
  TScrollPaintBox* box = window_.PaintBox();
  if (watched == box && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    lastKeyText_ = key->text();
    baseFilter(); // a key ends a long-press watch
    return KeyDown(key->key(), key->modifiers());
  }
  // Escape typed in the command line does what it does on the paint box: the tool takes back its last
  // point, or the window ends the tool's command.
  if (watched == &window_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
    return KeyDown(Qt::Key_Escape, static_cast<QKeyEvent*>(event)->modifiers(), TKeyFrom::kCommandLine);
  if (watched == box && event->type() == QEvent::KeyRelease) {
    if (IImageToolOwner* tools = Tools(); tools != nullptr)
      RunGuarded(window_.ClassName(), "FormKeyUp", [&] { tools->UpdateToolCursor(); });
    return false;
  }
  if (watched == box->viewport() && event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    MouseWheel(wheel->modifiers(), wheel->buttons(), wheel->position().toPoint(), wheel->angleDelta().y());
    return true; // never scroll the paint box: the wheel zooms
  }
  return std::nullopt;
}

bool ToolActiveOrSuspended(Gestra::IToolManager* manager, const char* name) {
  if (manager == nullptr) return false;
  if (manager->IsActiveToolByName(name) == Fundal::kOk) return true;
  Gestra::ITool* suspended = nullptr;
  if (manager->GetSuspendedTool(&suspended) != Fundal::kOk || suspended == nullptr) return false;
  const bool same = suspended->CheckName(name) == Fundal::kOk;
  suspended->Release();
  return same;
}

} // namespace Vantor
