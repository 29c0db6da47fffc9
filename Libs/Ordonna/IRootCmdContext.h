// The root of a context tree: it adds the pool of command ids every registration below it draws from
// and the link to the command processor, which it tells when its direct children are activated and
// deactivated.
#pragma once

#include "Ordonna/ICmdContext.h"

namespace Ordonna {

class IRootCmdContext : public virtual ICmdContext {
public:
  // The processor with a reference added, or null. kOk.
  virtual int32_t GetCmdProcessor(ICmdProcessor** out) = 0;
  // Holds a reference on the new processor (null: none) and drops the old one. kOk.
  virtual int32_t SetCmdProcessor(ICmdProcessor* processor) = 0;
  // Hooks for the program's own command table. Base: kOk.
  virtual int32_t RegisterCmds() = 0;
  virtual int32_t UnregisterCmds() = 0;
};

} // namespace Ordonna
