// The system-information command: prints the operating system, its version, the number and kind of
// processors and the physical memory, each value after its label from the command's message list,
// and ends at once.
//
// Its message list: 1000 the title line; labels 1001 system name, 1002 version, 1003 kernel version
// text, 1004 number of processors, 1005 processor, 1013 total memory, 1014 available memory, 1015
// memory load; 1006 to 1009 the processor kinds 386, 486, 586 and any other.
#pragma once

#include "Ordonna/ICmdHandlerImp.h"
#include "SysInfo/SysInfo.h"

namespace Handrex {

// Fills the record the report is made of.
using TSysInfoProvider = void (*)(SysInfo::TSysInfo& info);

class ICHSysInfo : public Ordonna::ICmdHandlerImp {
public:
  // A new handler, or null when memory runs out.
  static Ordonna::ICmdHandler* CreateHandler(const Ordonna::TCmdCtxRegEntry* entry,
                                             Ordonna::ICmdProcessor* processor);
  // Where the report's values come from (null: the running system); answers the provider replaced.
  static TSysInfoProvider SetSysInfoProvider(TSysInfoProvider provider);

  ICHSysInfo(const Ordonna::TCmdCtxRegEntry* entry, Ordonna::ICmdProcessor* processor);
  ~ICHSysInfo() override;

  // Does the whole run: kCmdFinished, kCmdRefused when the message list cannot be loaded, kCmdFailed
  // when memory runs out. kInvalidArg for null.
  //
  // Lines: the title; then each label right-aligned in 40 characters, a blank and the value: the
  // system name, "major.minor build N", the kernel version text, the processor count, the processor
  // ("<name> @ <MHz> MHz" when the name and clock are known, else the kind's message followed by
  // " @<MHz> MHz " when the clock is known, "-1" without processor description), "<total> MB" and
  // "<available> MB" with two decimals, and "<load>%".
  int32_t Start(uint32_t* startState) override;

private:
  void PrintReport();
  std::string Msg(uint32_t id);
  void PrintLabelled(uint32_t labelId, const std::string& value);
};

} // namespace Handrex
