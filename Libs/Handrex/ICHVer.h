// The version command: prints the lines of its message list and ends at once. Message 1000 of the
// list holds the number N of lines as decimal text; messages 1001 to 1000 + N are the lines.
#pragma once

#include "Ordonna/ICmdHandlerImp.h"

namespace Handrex {

class ICHVer : public Ordonna::ICmdHandlerImp {
public:
  // A new handler, or null when memory runs out.
  static Ordonna::ICmdHandler* CreateHandler(const Ordonna::TCmdCtxRegEntry* entry,
                                             Ordonna::ICmdProcessor* processor);

  ICHVer(const Ordonna::TCmdCtxRegEntry* entry, Ordonna::ICmdProcessor* processor);
  ~ICHVer() override;

  // Does the whole run: kCmdFinished, or kCmdRefused when the message list cannot be loaded. N is the
  // value of message 1000's leading digits (0 without any, or when it is too large for 32 bits);
  // printing stops early at the first missing line. kInvalidArg for null.
  int32_t Start(uint32_t* startState) override;
};

} // namespace Handrex
