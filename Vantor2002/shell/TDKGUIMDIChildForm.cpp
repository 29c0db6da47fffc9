#include "shell/TDKGUIMDIChildForm.h"

#include "shell/TDKGUIMainForm.h"

#include <QEvent>

namespace Vantor {

TDKGUIMDIChildForm::TDKGUIMDIChildForm(QWidget* parent) : QWidget(parent) {}

void TDKGUIMDIChildForm::RegisterCmd(QObject* control, uint16_t cmdId, const void* owner) {
  if (TDKGUIMainForm* main = ApplicationMainForm()) main->RegisterCmd(control, cmdId, owner);
}

void TDKGUIMDIChildForm::UnregisterCmd(QObject* control) {
  if (TDKGUIMainForm* main = ApplicationMainForm()) main->UnregisterCmd(control);
}

void TDKGUIMDIChildForm::UnregisterCmds(const void* owner) {
  if (TDKGUIMainForm* main = ApplicationMainForm()) main->UnregisterCmds(owner);
}

void TDKGUIMDIChildForm::InvalidateCmdStates(bool now) {
  if (TDKGUIMainForm* main = ApplicationMainForm()) main->InvalidateCmdStates(now);
}

void TDKGUIMDIChildForm::UpdateSets(TDKGUICmdSet&, TDKGUICmdSet&) {}

bool TDKGUIMDIChildForm::ProcessOnClick(uint16_t) { return false; }

bool TDKGUIMDIChildForm::ProcessOnChange(uint16_t) { return false; }

bool TDKGUIMDIChildForm::ExecuteCmd(uint16_t cmdId) {
  TDKGUIMainForm* main = ApplicationMainForm();
  if (main == nullptr || !main->IsCmdEnabled(cmdId)) return false;
  return ProcessOnClick(cmdId) || main->ProcessOnClick(cmdId);
}

bool TDKGUIMDIChildForm::IsCmdChecked(uint16_t cmdId) {
  TDKGUIMainForm* main = ApplicationMainForm();
  return main != nullptr && main->IsCmdChecked(cmdId);
}

void TDKGUIMDIChildForm::AppIsIdle(bool&) {}

void TDKGUIMDIChildForm::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange) InvalidateCmdStates(false);
  QWidget::changeEvent(event);
}

} // namespace Vantor
