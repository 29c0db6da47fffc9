#include "shell/TDKGUIMainForm.h"

#include "shell/AppIdle.h"
#include "shell/TDKGUIMDIChildForm.h"

#include <algorithm>
#include <initializer_list>

#include <QAction>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaMethod>
#include <QMetaProperty>

namespace Vantor {

namespace {

TDKGUIMainForm* applicationMainForm = nullptr;

// The first signal of `control` with one of `names`, or an invalid method.
QMetaMethod SignalNamed(const QObject* control, std::initializer_list<const char*> names) {
  const QMetaObject* meta = control->metaObject();
  for (int i = 0; i < meta->methodCount(); ++i) {
    const QMetaMethod method = meta->method(i);
    if (method.methodType() != QMetaMethod::Signal) continue;
    for (const char* name : names)
      if (method.name() == name) return method;
  }
  return {};
}

bool HasBoolProperty(const QObject* control, const char* name) {
  const QMetaObject* meta = control->metaObject();
  const int index = meta->indexOfProperty(name);
  return index >= 0 && meta->property(index).metaType().id() == QMetaType::Bool;
}

constexpr std::initializer_list<const char*> kClickSignals = {"triggered", "clicked", "activated"};
constexpr std::initializer_list<const char*> kChangeSignals = {"textEdited"};

uint8_t FlagsOf(const QObject* control) {
  uint8_t flags = 0;
  if (SignalNamed(control, kClickSignals).isValid()) flags |= TDKGUICmdControl::kOnClick;
  if (SignalNamed(control, kChangeSignals).isValid()) flags |= TDKGUICmdControl::kOnChange;
  if (HasBoolProperty(control, "enabled")) flags |= TDKGUICmdControl::kEnabled;
  if (HasBoolProperty(control, "checked")) flags |= TDKGUICmdControl::kChecked;
  if (qobject_cast<const QAction*>(control) != nullptr) flags |= TDKGUICmdControl::kDown;
  return flags;
}

// A QAction shows a tick only while checkable: ticked actions become checkable, unticked ones plain.
void WriteTicked(QObject* control, bool ticked) {
  if (auto* action = qobject_cast<QAction*>(control)) {
    if (ticked) action->setCheckable(true);
    action->setChecked(ticked);
    if (!ticked) action->setCheckable(false);
    return;
  }
  control->setProperty("checked", ticked);
}

// Qt toggles a checkable control before its click signal; the tick belongs to the framework.
void TakeBackOwnToggle(QObject* control) {
  if (auto* action = qobject_cast<QAction*>(control)) {
    if (action->isCheckable()) action->setChecked(!action->isChecked());
  } else if (control->property("checkable").toBool()) {
    control->setProperty("checked", !control->property("checked").toBool());
  }
}

} // namespace

TDKGUIMainForm* ApplicationMainForm() { return applicationMainForm; }

TDKGUIMainForm::TDKGUIMainForm(bool mdiFrame, QWidget* parent)
    : QMainWindow(parent), enabled_(std::make_unique<TDKGUICmdSet>()),
      checked_(std::make_unique<TDKGUICmdSet>()) {
  if (mdiFrame) {
    mdiClient_ = new QMdiArea(this);
    mdiClient_->setObjectName("MDIClient");
    setCentralWidget(mdiClient_);
    connect(mdiClient_, &QMdiArea::subWindowActivated, this, [this] { InvalidateCmdStates(false); });
  }
  if (applicationMainForm == nullptr) applicationMainForm = this;
  SetAppIdleHandler(this, [this](bool& done) { OnAppIdle(done); });
}

TDKGUIMainForm::~TDKGUIMainForm() {
  destroying_ = true;
  // The MDI area outlives this part of the object; its signals must not reach it any more.
  if (mdiClient_ != nullptr) mdiClient_->disconnect(this);
  RemoveAppIdleHandler(this);
  UnregisterCmds(nullptr);
  if (applicationMainForm == this) applicationMainForm = nullptr;
}

// -- Registrations -----------------------------------------------------------------------------------

void TDKGUIMainForm::RegisterCmd(QObject* control, uint16_t cmdId, const void* owner) {
  if (control == nullptr) return;
  TDKGUICmdControl registration{control, cmdId, owner, FlagsOf(control)};
  registrations_.push_back(registration);
  // One connection per control however often it is registered, as a handler is set, not added.
  const QMetaObject* meta = metaObject();
  if (registration.flags & TDKGUICmdControl::kOnClick)
    connect(control, SignalNamed(control, kClickSignals), this,
            meta->method(meta->indexOfSlot("OnCmdControlClick()")), Qt::UniqueConnection);
  if (registration.flags & TDKGUICmdControl::kOnChange)
    connect(control, SignalNamed(control, kChangeSignals), this,
            meta->method(meta->indexOfSlot("OnCmdControlChange()")), Qt::UniqueConnection);
}

void TDKGUIMainForm::UnregisterCmd(QObject* control) {
  const auto first = std::find_if(registrations_.begin(), registrations_.end(),
                                  [control](const TDKGUICmdControl& r) { return r.control == control; });
  if (first != registrations_.end()) registrations_.erase(first);
}

void TDKGUIMainForm::UnregisterCmds(const void* owner) {
  if (owner == nullptr) {
    registrations_.clear();
    return;
  }
  std::erase_if(registrations_, [owner](const TDKGUICmdControl& r) { return r.owner == owner; });
}

// -- States ------------------------------------------------------------------------------------------

void TDKGUIMainForm::InvalidateCmdStates(bool now) {
  if (!now) {
    statesDirty_ = true;
    return;
  }
  RefillCmdSets();
  ApplyCmdStates();
}

void TDKGUIMainForm::EnableCommands(TDKGUICmdSet& enabled, TDKGUICmdSet& checked) {
  if (TDKGUIMDIChildForm* child = ActiveMDIChild()) child->UpdateSets(enabled, checked);
}

void TDKGUIMainForm::RefillCmdSets() {
  enabled_->Clear();
  checked_->Clear();
  EnableCommands(*enabled_, *checked_);
}

void TDKGUIMainForm::ApplyCmdStates() {
  applyingStates_ = true;
  // Indexed: a property write runs other code, which must not find the walk invalid.
  for (size_t i = 0; i < registrations_.size(); ++i) {
    const TDKGUICmdControl r = registrations_[i];
    if (r.control.isNull()) continue;
    if (r.flags & TDKGUICmdControl::kEnabled) r.control->setProperty("enabled", enabled_->Check(r.cmdId));
    if (r.flags & TDKGUICmdControl::kChecked) WriteTicked(r.control, checked_->Check(r.cmdId));
    if (r.flags & TDKGUICmdControl::kDown && !r.control.isNull())
      WriteTicked(r.control, checked_->Check(r.cmdId));
  }
  applyingStates_ = false;
}

// -- Commands ----------------------------------------------------------------------------------------

bool TDKGUIMainForm::ProcessOnClick(uint16_t) { return false; }

bool TDKGUIMainForm::ProcessOnChange(uint16_t) { return false; }

bool TDKGUIMainForm::ExecuteCmd(uint16_t cmdId) {
  if (IsBusy() || !enabled_->Check(cmdId)) return false;
  TDKGUIMDIChildForm* child = ActiveMDIChild();
  return (child != nullptr && child->ProcessOnClick(cmdId)) || ProcessOnClick(cmdId);
}

bool TDKGUIMainForm::IsCmdChecked(uint16_t cmdId) { return checked_->Check(cmdId); }

void TDKGUIMainForm::OnCmdControlClick() { RouteFromSender(/*change=*/false); }

void TDKGUIMainForm::OnCmdControlChange() { RouteFromSender(/*change=*/true); }

void TDKGUIMainForm::RouteFromSender(bool change) {
  QObject* control = sender();
  if (!change && control != nullptr && !applyingStates_) {
    applyingStates_ = true; // taking the toggle back may emit again
    TakeBackOwnToggle(control);
    applyingStates_ = false;
  }
  if (IsBusy() || applyingStates_) return;
  const auto first = std::find_if(registrations_.begin(), registrations_.end(),
                                  [control](const TDKGUICmdControl& r) { return r.control == control; });
  if (first == registrations_.end()) return;
  const uint16_t cmdId = first->cmdId;
  TDKGUIMDIChildForm* child = ActiveMDIChild();
  const bool handled = change ? (child != nullptr && child->ProcessOnChange(cmdId)) || ProcessOnChange(cmdId)
                              : (child != nullptr && child->ProcessOnClick(cmdId)) || ProcessOnClick(cmdId);
  if (handled) InvalidateCmdStates(false);
}

// -- Busy and idle -----------------------------------------------------------------------------------

int32_t TDKGUIMainForm::BeginBusy() { return ++busy_; }

int32_t TDKGUIMainForm::EndBusy() { return --busy_; }

bool TDKGUIMainForm::IsBusy() { return busy_ > 0; }

void TDKGUIMainForm::AppIdle(bool& done) {
  if (TDKGUIMDIChildForm* child = ActiveMDIChild()) child->AppIsIdle(done);
}

void TDKGUIMainForm::OnAppIdle(bool& done) {
  if (!IsBusy() && statesDirty_) {
    statesDirty_ = false;
    RefillCmdSets();
    ApplyCmdStates();
  }
  AppIdle(done);
}

TDKGUIMDIChildForm* TDKGUIMainForm::ActiveMDIChild() const {
  if (mdiClient_ == nullptr) return nullptr;
  QMdiSubWindow* current = mdiClient_->currentSubWindow();
  return current != nullptr ? dynamic_cast<TDKGUIMDIChildForm*>(current->widget()) : nullptr;
}

void TDKGUIMainForm::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && !destroying_) InvalidateCmdStates(false);
  QMainWindow::changeEvent(event);
}

} // namespace Vantor
