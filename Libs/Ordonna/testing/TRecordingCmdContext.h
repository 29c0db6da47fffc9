// A window context for tests: it records what the processor and handlers ask of a window
// ("Ended(_line|1)" for CmdHandlerTerminated, "SelectTool(_line)", "SimulateClick(1,2,0|1)") into a
// shared log, and passes the names it does not serve to its parent, as the program's window
// contexts do.
#pragma once

#include <string>

#include "Ordonna/ICmdContextImp.h"
#include "Ordonna/testing/TCallLog.h"

namespace OrdonnaTesting {

class TRecordingCmdContext : public Ordonna::ICmdContextImp {
public:
  explicit TRecordingCmdContext(TCallLog* log = nullptr) : log_(log) {}

  int32_t QueryInterfaceByName(const char* name, Fundal::IStdInterface** out) override;
  int32_t SelectTool(const char* toolName) override;
  int32_t SimulateClick(const Fundal::T_POINT3D* point, int32_t flag) override;
  int32_t CmdHandlerTerminated(Ordonna::TCmdCtxRegEntry* entry, int32_t flag) override;

private:
  void Record(std::string call);

  TCallLog* log_;
};

} // namespace OrdonnaTesting
