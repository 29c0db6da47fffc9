// The handlers that set the Z, the elevation and the PN (solid type) of a rectified image's entities,
// and their defaults in the window's "DocumentSettings" (tags 1 default Z, 2 default elevation,
// 4 default PN, 5 the PN application command 706 applies).
//
// Z and elevation (SetZ, SetElev, SetZDef, SetElevDef) drive a point tool of the window: the value is
// the z of a click at (0, 0, z) with flag 1 and Ordonna::kClickValue, which the window applies to its
// entities or stores as the default. One step, prompt 1000 with the default of the tag, error 1001.
// Answers: Z a real; P a point whose third coordinate is taken (0 when typed with two); X the default,
// read again at that moment (SetZ, SetElev) or the end of the command (the default handlers); A the end
// of the command (SetZ, SetElev; the default handlers take no A). Ending sends nothing to the tool.
//
// PN (SetPN, SetPNDef) drive no tool and live for one run: the start loads the message list (a start
// without it is refused), selects the window's "*dummy*" tool and prompts 1000, whose one "%s" shows
// message 1002 (tag 4 at 0 or more) or 1003 (below 0). P writes +1, N and X write -1, as a new signed
// value: SetPN into tag 5 and then application command 706, SetPNDef into tag 4. The empty line A ends
// without writing. Any written answer ends the command. Error 1001.
#pragma once

#include "Handrex/DocumentSettings.h"
#include "Handrex/TTableCmdHandler.h"

namespace Handrex {

extern const TCmdPatternTable kSetValueTable;
extern const TCmdPatternTable kSetDefaultTable;
extern const TCmdPatternTable kSetPNTable;

// The Z and elevation handlers: the tag whose default they show and whether they set the default.
template <uint32_t Tag, bool SetsDefault>
class TZValueCmdHandler : public TPatternCmdHandler {
 public:
  using TPatternCmdHandler::TPatternCmdHandler;

 protected:
  void HandleAnswer(const Ordonna::TCmdHandlerParsedAnswer& answer) override;
  bool PromptDefault(Ordonna::TApplyPromptDefExtra& extra) override;

 private:
  void ClickZ(double z);
};

extern template class TZValueCmdHandler<kTagDefaultZ, false>;
extern template class TZValueCmdHandler<kTagDefaultZ, true>;
extern template class TZValueCmdHandler<kTagDefaultElev, false>;
extern template class TZValueCmdHandler<kTagDefaultElev, true>;

class ICHSetZ final
    : public TTableCmdHandler<ICHSetZ, kSetValueTable, TZValueCmdHandler<kTagDefaultZ, false>> {
 public:
  using TTableCmdHandler::TTableCmdHandler;
};

class ICHSetZDef final
    : public TTableCmdHandler<ICHSetZDef, kSetDefaultTable, TZValueCmdHandler<kTagDefaultZ, true>> {
 public:
  using TTableCmdHandler::TTableCmdHandler;
};

class ICHSetElev final
    : public TTableCmdHandler<ICHSetElev, kSetValueTable, TZValueCmdHandler<kTagDefaultElev, false>> {
 public:
  using TTableCmdHandler::TTableCmdHandler;
};

class ICHSetElevDef final
    : public TTableCmdHandler<ICHSetElevDef, kSetDefaultTable, TZValueCmdHandler<kTagDefaultElev, true>> {
 public:
  using TTableCmdHandler::TTableCmdHandler;
};

// The PN handlers: the tag they write (kTagPN also runs application command 706).
template <uint32_t WrittenTag>
class TSetPNCmdHandler : public ICADToolCmdHandler {
 public:
  TSetPNCmdHandler(const Ordonna::TCmdCtxRegEntry* entry, Ordonna::ICmdProcessor* processor,
                   const TCmdPatternTable& table);
  ~TSetPNCmdHandler() override;

  // kCmdRefused without the message list; kCmdFinished when selecting "*dummy*" ended the run;
  // otherwise step 1 is prompted and kCmdRunning answered.
  int32_t InternalStart() override;
  int32_t DoStep() override;
  // Releases the message list: the next run loads it again.
  void InternalTerminate() override;
  int32_t InternalHandleUserInput(const char* line) override;

 private:
  void WriteAndEnd(int32_t pn);
};

extern template class TSetPNCmdHandler<kTagPN>;
extern template class TSetPNCmdHandler<kTagDefaultPN>;

class ICHSetPN final : public TTableCmdHandler<ICHSetPN, kSetPNTable, TSetPNCmdHandler<kTagPN>> {
 public:
  using TTableCmdHandler::TTableCmdHandler;
};

class ICHSetPNDef final : public TTableCmdHandler<ICHSetPNDef, kSetPNTable, TSetPNCmdHandler<kTagDefaultPN>> {
 public:
  using TTableCmdHandler::TTableCmdHandler;
};

}  // namespace Handrex
