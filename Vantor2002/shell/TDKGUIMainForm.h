// The command-id framework of the forms. Every clickable control of the program is bound to a
// command id by the main window (RegisterCmd). A click runs the id of the control's first
// registration through the active MDI child (TDKGUIMDIChildForm::ProcessOnClick) and then the main
// window (ProcessOnClick). At the idle moment after the states were marked dirty, the enabled and the
// ticked sets are cleared, refilled (EnableCommands: the main window's ids, then the active child's
// UpdateSets) and written into every bound control.
//
// Controls are Qt objects. A click is one of the user-only signals `triggered`, `clicked` or
// `activated` (menu items and toolbar buttons are QActions, combos QComboBoxes), a change the signal
// `textEdited` (QLineEdit). The states are written through the objects' properties: "enabled", and
// "checked" for the ticked state (a ticked QAction becomes checkable, an unticked one plain, so only
// ticked menu items show a tick). A checkable control's own toggling on a click is taken back: its
// tick is the framework's alone.
//
// The active MDI child is the current sub-window's widget of the MDI area when it is a
// TDKGUIMDIChildForm (QMdiArea::currentSubWindow, so also while the main window is inactive).
// Re-entrance is guarded by the busy counter and the applying-states flag only: clicks and changes
// that arrive while either is set are dropped. User-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QMainWindow>
#include <QPointer>

#include "shell/TDKGUICmdSet.h"

class QMdiArea;

namespace Vantor {

class TDKGUIMDIChildForm;

// One registration: the control, its id and owner, and what the control offers.
struct TDKGUICmdControl {
  enum TFlag : uint8_t {
    kOnClick = 1,      // has a click signal
    kOnClickCheck = 2, // the class library's second click event; no Qt class has one
    kOnChange = 4,     // has a change signal
    kEnabled = 8,      // has the Boolean property "enabled"
    kChecked = 16,     // has the Boolean property "checked"
    kDown = 32,        // a QAction: its "checked" is also the down state of its toolbar button
  };
  QPointer<QObject> control; // null once the control is gone; such a registration is skipped
  uint16_t cmdId = 0;
  const void* owner = nullptr;
  uint8_t flags = 0;
};

class TDKGUIMainForm : public QMainWindow {
  Q_OBJECT

public:
  // With `mdiFrame` the central widget is an MDI area (MDIClient). Makes both sets and the
  // registration list empty, the busy counter 0, the states dirty, and installs the form's idle
  // handler as the application's (replacing any other). The first main form made is the
  // application's main form (ApplicationMainForm) until it goes.
  explicit TDKGUIMainForm(bool mdiFrame, QWidget* parent = nullptr);
  // Every registration freed (UnregisterCmds(null)), the idle handler removed.
  ~TDKGUIMainForm() override;

  // -- Registrations ---------------------------------------------------------------------------------
  // Appends a registration with the control's flags and connects its click and change signals to
  // this form (once per control, whatever its number of registrations). Duplicates are not looked for;
  // the states are not marked dirty. Ids are taken as given (1..65000 are the ones a set can hold).
  virtual void RegisterCmd(QObject* control, uint16_t cmdId, const void* owner);
  // Removes the first registration of `control`, if any; its signals stay connected (a click of an
  // unregistered control is ignored).
  virtual void UnregisterCmd(QObject* control);
  // Removes every registration of `owner`; a null owner removes every registration, also those made
  // with a null owner. The others keep their order.
  virtual void UnregisterCmds(const void* owner);

  // -- States ----------------------------------------------------------------------------------------
  // false: marks the states dirty. true: refills the sets and writes them into the controls at once,
  // leaving the dirty flag as it is.
  virtual void InvalidateCmdStates(bool now);
  // Fills the two (cleared) sets: the base asks the active MDI child's UpdateSets.
  virtual void EnableCommands(TDKGUICmdSet& enabled, TDKGUICmdSet& checked);

  // -- Commands --------------------------------------------------------------------------------------
  // Whether the id was handled; the base handles nothing.
  virtual bool ProcessOnClick(uint16_t cmdId);
  virtual bool ProcessOnChange(uint16_t cmdId);
  // Runs `cmdId` as a click would, but false without running anything while busy or when the id is
  // not in the enabled set. Does not mark the states dirty.
  virtual bool ExecuteCmd(uint16_t cmdId);
  virtual bool IsCmdChecked(uint16_t cmdId);

  // -- Busy ------------------------------------------------------------------------------------------
  // While busy, clicks and changes are dropped, ExecuteCmd refuses and the idle refresh waits.
  virtual int32_t BeginBusy(); // the new count
  virtual int32_t EndBusy();   // the new count
  virtual bool IsBusy();

  // The idle hook, after the refresh of the states; the base forwards to the active MDI child's
  // AppIsIdle. `done` false asks for another call soon (AppIdle.h).
  virtual void AppIdle(bool& done);

  // -- For the forms and the tests -------------------------------------------------------------------
  QMdiArea* MDIClient() const { return mdiClient_; }
  TDKGUIMDIChildForm* ActiveMDIChild() const;
  // Check on the enabled set, as last filled.
  bool IsCmdEnabled(uint16_t cmdId) const { return enabled_->Check(cmdId); }
  const std::vector<TDKGUICmdControl>& Registrations() const { return registrations_; }
  bool StatesDirty() const { return statesDirty_; }
  bool Destroying() const { return destroying_; }

protected:
  // Marks the states dirty on every activation and deactivation of the window.
  void changeEvent(QEvent* event) override;
  // Set first thing by a destructor: handlers that must not run during the destruction look at it.
  void MarkDestroying() { destroying_ = true; }

private Q_SLOTS:
  void OnCmdControlClick();
  void OnCmdControlChange();

private:
  // Click and change routing: the id of the sender's first registration to the active child's and
  // then this form's handler; handled marks the states dirty.
  void RouteFromSender(bool change);
  void RefillCmdSets();
  void ApplyCmdStates();
  void OnAppIdle(bool& done);

  QMdiArea* mdiClient_ = nullptr;
  std::unique_ptr<TDKGUICmdSet> enabled_;
  std::unique_ptr<TDKGUICmdSet> checked_;
  std::vector<TDKGUICmdControl> registrations_;
  bool statesDirty_ = true;
  bool applyingStates_ = false;
  bool destroying_ = false;
  int32_t busy_ = 0;
};

// The application's main form (the first TDKGUIMainForm made, while it lives), or null.
TDKGUIMainForm* ApplicationMainForm();

} // namespace Vantor
