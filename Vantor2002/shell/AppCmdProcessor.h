// The program's command processor and root command context. IAppCmdProc runs application command
// ids on the application's main form (ExecuteCmd, so a typed command does what a click on its bound
// control does and is refused in the same cases). IAppCmdCtx registers the application command table
// from the command tables of the current language and serves the handlers' message lists: "*" +
// name loads ExeDir + "Support/Cmds/" + name, filtered like every message text.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "Ordonna/ICmdProcessorImp.h"
#include "Ordonna/IRootCmdContextImp.h"

namespace Vantor {

class IAppCmdProc : public Ordonna::ICmdProcessorImp {
public:
  static const char* const ClassID;
  void* CastTo(Fundal::ClassIdRef classId) override;
  // kOk when the main form handled the id (taken as 16 bits), kNo otherwise (busy, not enabled,
  // nobody handles it, no main form).
  int32_t ExecAppCmd(uint32_t code, void* data) override;
};

class IAppCmdCtx : public Ordonna::IRootCmdContextImp {
public:
  static const char* const ClassID;
  void* CastTo(Fundal::ClassIdRef classId) override;
  // "*" + list name: a filtered message loader of that file (the caller owns it), kOk; kInvalidArg
  // when the file cannot be loaded or the name is empty or leaves the folder ('/' or ".."). Other
  // names: the base's answer (kNotImplemented). Null arguments: kInvalidArg.
  int32_t QueryInterfaceByName(const char* name, Fundal::IStdInterface** out) override;
  // Every row of AppCmdTable whose definition text exists, in table order; kOk.
  int32_t RegisterCmds() override;
  // Every registration of this context.
  int32_t UnregisterCmds() override;
};

// One row of the application command table: the message id of its definition text, the handler
// factory and the application command id that a menu command's handler runs (0 for the others).
struct TAppCmdRow {
  uint32_t messageId;
  Ordonna::TCmdHandlerFactory factory;
  uint16_t menuCode;
};
std::span<const TAppCmdRow> AppCmdTable();

// The definition text of a command-table message as a registration takes it: cut to 255 bytes (the
// buffer of a definition); empty when the current command tables lack the message.
std::string CmdDefinition(uint32_t messageId);

// Creates, wires and frees the process-wide command objects (AppCmdIOTarget, AppCmdProcessor,
// AppRootCmdCtx): the target first, then the processor with the message procedure and the target,
// then the root context linked both ways. Freeing unlinks the processor, then frees the processor,
// the root and the target.
void CreateAppCmdObjects();
void FreeAppCmdObjects();

} // namespace Vantor
