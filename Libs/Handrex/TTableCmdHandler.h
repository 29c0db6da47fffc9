// What every handler class of the tool-driven commands has besides its behaviour: its factory, its
// constant table and its constructor. A class is
//   class ICHLine final : public TTableCmdHandler<ICHLine, kLineTable> {
//     using TTableCmdHandler::TTableCmdHandler;
//   };
// and overrides what departs from the pattern of its base.
#pragma once

#include "Handrex/TCmdPatternTable.h"
#include "Handrex/TPatternCmdHandler.h"

namespace Handrex {

template <class Self, const TCmdPatternTable& Table, class Base = TPatternCmdHandler>
class TTableCmdHandler : public Base {
 public:
  // A new handler, or null when memory runs out.
  static Ordonna::ICmdHandler* CreateHandler(const Ordonna::TCmdCtxRegEntry* entry,
                                             Ordonna::ICmdProcessor* processor) {
    return Ordonna::NewCmdHandler<Self>(entry, processor);
  }
  static const TCmdPatternTable& CmdTable() { return Table; }

  TTableCmdHandler(const Ordonna::TCmdCtxRegEntry* entry, Ordonna::ICmdProcessor* processor)
      : Base(entry, processor, Table) {}
};

}  // namespace Handrex
