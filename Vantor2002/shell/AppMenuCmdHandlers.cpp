#include "shell/AppMenuCmdHandlers.h"

#include <algorithm>

#include "Fundal/ResultCodes.h"
#include "Ordonna/ICmdProcessor.h"
#include "Toolra/CheckedFormat.h"
#include "Win32/MessageBox.h"
#include "shell/AppCmdProcessor.h"
#include "shell/TMainForm.h"
#include "shell/VantorGlobals.h"

namespace Vantor {

const char* const ICHMenuCmdBase::ClassID = "ICHMenuCmdBase";
const char* const ICHAppMenuCmd::ClassID = "ICHAppMenuCmd";

ICHMenuCmdBase::ICHMenuCmdBase(const Ordonna::TCmdCtxRegEntry* entry, Ordonna::ICmdProcessor* processor,
                               uint32_t menuCode, int32_t refusal)
    : ICmdHandlerImp(entry, processor), menuCode_(menuCode), refusal_(refusal) {
  if (Ordonna::FieldText(cmdEntry_.msgListName).empty() || LoadCmdDef(nullptr) != 0) return;
  auto field = [](const auto& f) { return std::string(Ordonna::FieldText(f)); };
  const std::string text = Toolra::FormatChecked(
      "%s\n\rCmd def. is [%s;%s;%s;%s;%s;].",
      {"ICADToolCmdHandler: message file not found!", field(cmdEntry_.name1), field(cmdEntry_.shortName1),
       field(cmdEntry_.name2), field(cmdEntry_.shortName2), field(cmdEntry_.msgListName)});
  Win32::MessageBoxA(text.c_str(), AppGlobals != nullptr ? AppGlobals->AppTitle.c_str() : "", Win32::MB_OK);
}

ICHMenuCmdBase::~ICHMenuCmdBase() { Terminate(); }

void* ICHMenuCmdBase::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return this;
  return ICmdHandlerImp::CastTo(classId);
}

int32_t ICHMenuCmdBase::InternalStart() {
  if (refusal_ != 0) return Ordonna::kCmdFailed;
  if (cmdProcessor_->ExecAppCmd(menuCode_, nullptr) == Fundal::kOk) return Ordonna::kCmdFinished;
  // The refusal says why in place of the processor's bare "could not be started".
  const std::string why =
      MainForm != nullptr ? MainForm->CmdRefusal(static_cast<uint16_t>(menuCode_), std::string(Ordonna::ShownName(cmdEntry_))) : "";
  if (why.empty() || Say(why.c_str()) == 0) return Ordonna::kCmdFailed;
  return Ordonna::kCmdFinished;
}

void* ICHAppMenuCmd::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return this;
  return ICHMenuCmdBase::CastTo(classId);
}

Ordonna::ICmdHandler* CreateAppMenuCmd(const Ordonna::TCmdCtxRegEntry* entry, Ordonna::ICmdProcessor* processor) {
  if (entry == nullptr) return nullptr;
  const auto table = AppCmdTable();
  const auto row = std::find_if(table.begin(), table.end(), [&](const TAppCmdRow& r) {
    return r.messageId == entry->userValue && r.menuCode != 0;
  });
  if (row == table.end()) return nullptr;
  Toolra::TMakeAllocSafe guard;
  return Toolra::NewNoThrow<ICHAppMenuCmd>(entry, processor, uint32_t{row->menuCode}, 0);
}

} // namespace Vantor
