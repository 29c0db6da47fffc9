// Two handlers for tracing on an image in image coordinates, which no window of the program
// registers: a window may register them with a tool of its own. Area trace follows the pattern with
// two points. Manual trace takes points one at a time; C and O close the traced figure (application
// command 668) and E deletes what is selected (207), each dispatched upwards from the window's
// context and followed by the prompt again.
#pragma once

#include "Handrex/PhotoCmdHandlers.h"
#include "Handrex/TTableCmdHandler.h"

namespace Handrex {

extern const TCmdPatternTable kTraceManualTable;

class ICHTraceArea final : public TTableCmdHandler<ICHTraceArea, kTwoImagePointTable> {
 public:
  using TTableCmdHandler::TTableCmdHandler;
};

class ICHTraceManual final : public TTableCmdHandler<ICHTraceManual, kTraceManualTable> {
 public:
  using TTableCmdHandler::TTableCmdHandler;

 protected:
  void HandleAnswer(const Ordonna::TCmdHandlerParsedAnswer& answer) override;
};

}  // namespace Handrex
