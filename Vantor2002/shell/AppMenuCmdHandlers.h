// The handlers of the typed menu commands: each run hands its fixed application command id (its menu
// code) to the processor's ExecAppCmd and ends at once.
#pragma once

#include "Ordonna/ICmdHandlerImp.h"

namespace Vantor {

class ICHMenuCmdBase : public Ordonna::ICmdHandlerImp {
public:
  static const char* const ClassID;

  // Loads the definition's message list when it names one; a list that cannot be loaded is reported
  // in a message box (the handler still works).
  ICHMenuCmdBase(const Ordonna::TCmdCtxRegEntry* entry, Ordonna::ICmdProcessor* processor, uint32_t menuCode,
                 int32_t refusal);
  ~ICHMenuCmdBase() override;
  void* CastTo(Fundal::ClassIdRef classId) override;

  // kCmdFailed when refusing; kCmdFinished when ExecAppCmd answered kOk, and also when it did not but
  // the main window could say why (that line printed); else kCmdFailed.
  int32_t InternalStart() override;

  uint32_t MenuCode() const { return menuCode_; }
  int32_t Refusal() const { return refusal_; }

private:
  uint32_t menuCode_;
  int32_t refusal_;
};

class ICHAppMenuCmd : public ICHMenuCmdBase {
public:
  static const char* const ClassID;
  using ICHMenuCmdBase::ICHMenuCmdBase;
  void* CastTo(Fundal::ClassIdRef classId) override;
};

// The factory of every menu-command row: an ICHAppMenuCmd bound to the menu code of the row whose
// message id is the registration's user value (null when no row has it or memory runs out).
Ordonna::ICmdHandler* CreateAppMenuCmd(const Ordonna::TCmdCtxRegEntry* entry, Ordonna::ICmdProcessor* processor);

} // namespace Vantor
