// The root context. The program derives its application context from it and overrides the hooks
// for its own command table.
#pragma once

#include "Ordonna/ICmdContextImp.h"
#include "Ordonna/IRootCmdContext.h"
#include "Toolra/TCommandSet.h"

namespace Ordonna {

class IRootCmdContextImp : public ICmdContextImp, public virtual IRootCmdContext {
public:
  static const char* const ClassID;

  IRootCmdContextImp();
  // Ends the handlers of the root (as every context does) while the processor is still linked, then
  // drops the processor.
  ~IRootCmdContextImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t ChildCtxActivated(ICmdContext* child) override;
  int32_t ChildCtxDeactivated(ICmdContext* child) override;
  int32_t FindUnusedCmdID(uint16_t* id) override;
  int32_t CheckCmdIDIsUsed(uint16_t id) override;
  int32_t MarkCmdIDAsUsed(uint16_t id) override;
  int32_t MarkCmdIDAsUnused(uint16_t id) override;

  int32_t GetCmdProcessor(ICmdProcessor** out) override;
  int32_t SetCmdProcessor(ICmdProcessor* processor) override;
  int32_t RegisterCmds() override;
  int32_t UnregisterCmds() override;

private:
  Toolra::TCommandSet cmdIDs_;
  ICmdProcessor* cmdProcessor_ = nullptr;
};

} // namespace Ordonna
