// The base of every MDI child window (the project window, the image windows): it fills the enabled
// and ticked sets for its own command ids (UpdateSets), handles its own ids (ProcessOnClick) and gets
// the idle call while it is the active child (AppIsIdle). Its registration operations forward to the
// application's main form (ApplicationMainForm) and do nothing without one. A child registers its
// controls with itself as owner and unregisters them by owner when it goes. The widget sits in a
// QMdiSubWindow of the main form's MDI area.
#pragma once

#include <cstdint>
#include <string>

#include <QWidget>

namespace Pixora {
class IRasterImage;
}

namespace Vantor {

class TDKGUICmdSet;

class TDKGUIMDIChildForm : public QWidget {
public:
  explicit TDKGUIMDIChildForm(QWidget* parent = nullptr);

  virtual void RegisterCmd(QObject* control, uint16_t cmdId, const void* owner);
  virtual void UnregisterCmd(QObject* control);
  virtual void UnregisterCmds(const void* owner);
  virtual void InvalidateCmdStates(bool now);
  // Adds this window's enabled ids to `enabled` and its ticked ids to `checked`; the base adds none.
  virtual void UpdateSets(TDKGUICmdSet& enabled, TDKGUICmdSet& checked);
  // Whether this window handled the id; the base handles nothing.
  virtual bool ProcessOnClick(uint16_t cmdId);
  virtual bool ProcessOnChange(uint16_t cmdId);
  // Runs `cmdId` through this window (active or not) and then the main form: false without a main
  // form or when the id is not in its enabled set. The busy counter is not looked at.
  virtual bool ExecuteCmd(uint16_t cmdId);
  // The main form's ticked set; false without a main form.
  virtual bool IsCmdChecked(uint16_t cmdId);
  // The idle call while this window is the active child; the base does nothing.
  virtual void AppIsIdle(bool& done);
  // What this window says of the command `name` (id `cmdId`) it does not offer, where it has a word of
  // its own, such as where that work is done instead (lines parted by '\n'); empty in the base.
  virtual std::string CmdRefusal(uint16_t /*cmdId*/, const std::string& /*name*/) const { return {}; }
  // The raster an image window shows, without a reference added (a holder adds its own); null for a
  // window that shows none.
  virtual Pixora::IRasterImage* ImageRaster() const { return nullptr; }

protected:
  // Marks the main form's states dirty on every activation change of the window it lies in.
  void changeEvent(QEvent* event) override;
};

} // namespace Vantor
