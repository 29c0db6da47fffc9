#include "shell/AppCmdProcessor.h"

#include <string>
#include <string_view>
#include <vector>

#include "Fundal/ResultCodes.h"
#include "Handrex/ICHSysInfo.h"
#include "Handrex/ICHVer.h"
#include "Parlex/IMessageLoaderImp.h"
#include "shell/AppMenuCmdHandlers.h"
#include "shell/AppMessages.h"
#include "shell/IVantorCmdIOTarget.h"
#include "shell/TDKGUIMainForm.h"
#include "shell/TMainForm.h"
#include "shell/VantorGlobals.h"

namespace Vantor {

const char* const IAppCmdProc::ClassID = "IAppCmdProc";
const char* const IAppCmdCtx::ClassID = "IAppCmdCtx";

namespace {

// Definition texts are taken into buffers of this many bytes, terminator included.
constexpr size_t kDefinitionSize = 256;

// Consecutive message ids from `firstMessage` bound to consecutive menu codes from `firstCode`.
struct TRowRange {
  uint32_t firstMessage;
  uint16_t firstCode;
  uint16_t count;
};

constexpr TRowRange kMenuRanges[] = {
    {5000, 101, 15}, {5015, 151, 1}, {5016, 305, 1}, {5018, 200, 1},
    {5100, 201, 6},  {5106, 208, 3},
    {5200, 301, 7},
    {5300, 401, 5},  {5305, 408, 1}, {5306, 406, 1}, {5307, 407, 1}, {5308, 410, 1}, {5309, 411, 1},
    {5310, 414, 1},  {5311, 413, 1}, {5312, 415, 1}, {5313, 416, 1},
    {5400, 501, 7},
    {5500, 584, 1},  {5501, 551, 7}, {5508, 585, 1}, {5509, 579, 5},
    {5600, 701, 1},  {5602, 652, 12}, {5614, 667, 1}, {5615, 671, 1}, {5616, 702, 7}, {5623, 664, 1},
    {5800, 904, 1},  {5801, 902, 1}, {5802, 903, 1}, {5803, 901, 1},
    {5900, 1303, 5}, {5905, 1308, 1}, {5906, 1310, 1},
    {6000, 1402, 1}, {6001, 1401, 1},
};

std::vector<TAppCmdRow> MakeAppCmdTable() {
  std::vector<TAppCmdRow> rows;
  for (const TRowRange& range : kMenuRanges)
    for (uint16_t i = 0; i < range.count; ++i)
      rows.push_back({range.firstMessage + i, &CreateAppMenuCmd, static_cast<uint16_t>(range.firstCode + i)});
  rows.push_back({1000, &Handrex::ICHVer::CreateHandler, 0});
  rows.push_back({1001, &Handrex::ICHSysInfo::CreateHandler, 0});
  return rows;
}

// A list name that stays inside the command folder.
bool IsPlainListName(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos && name.find("..") == std::string_view::npos;
}

} // namespace

std::string CmdDefinition(uint32_t messageId) {
  std::string definition = GetCmdTableMessage(messageId);
  if (definition.size() >= kDefinitionSize) definition.resize(kDefinitionSize - 1);
  return definition;
}

std::span<const TAppCmdRow> AppCmdTable() {
  static const std::vector<TAppCmdRow> table = MakeAppCmdTable();
  return table;
}

void* IAppCmdProc::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return this;
  return ICmdProcessorImp::CastTo(classId);
}

int32_t IAppCmdProc::ExecAppCmd(uint32_t code, void* /*data*/) {
  TDKGUIMainForm* form = ApplicationMainForm();
  return form != nullptr && form->ExecuteCmd(static_cast<uint16_t>(code)) ? Fundal::kOk : Fundal::kNo;
}

void* IAppCmdCtx::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return this;
  return IRootCmdContextImp::CastTo(classId);
}

int32_t IAppCmdCtx::QueryInterfaceByName(const char* name, Fundal::IStdInterface** out) {
  if (name == nullptr || out == nullptr) return Fundal::kInvalidArg;
  *out = nullptr;
  const std::string_view wanted = name;
  if (!wanted.starts_with('*')) return IRootCmdContextImp::QueryInterfaceByName(name, out);
  const std::string_view list = wanted.substr(1);
  if (!IsPlainListName(list)) return Fundal::kInvalidArg;
  auto* loader = new Parlex::IMessageLoaderImp;
  loader->SetTextFilter(&ExpandMessageMacrosFilter, nullptr);
  const std::string path = AppGlobals->ExeDir + "Support/Cmds/" + std::string(list);
  if (loader->LoadFromFile(path.c_str()) != Fundal::kOk) {
    Fundal::StdClassFree(loader);
    return Fundal::kInvalidArg;
  }
  *out = loader;
  return Fundal::kOk;
}

int32_t IAppCmdCtx::RegisterCmds() {
  for (const TAppCmdRow& row : AppCmdTable()) {
    const std::string definition = CmdDefinition(row.messageId);
    if (definition.empty()) continue;
    RegisterCmd(definition.c_str(), row.factory, nullptr, row.messageId, nullptr);
  }
  return Fundal::kOk;
}

int32_t IAppCmdCtx::UnregisterCmds() { return UnregisterAllCmds(); }

void CreateAppCmdObjects() {
  auto* target = new IVantorCmdIOTarget;
  AppCmdIOTarget = target;
  auto* processor = new IAppCmdProc;
  AppCmdProcessor = processor;
  processor->SetGetMsgProc(&AppGetMsgProc, nullptr);
  processor->SetIOTarget(target);
  auto* root = new IAppCmdCtx;
  AppRootCmdCtx = root;
  processor->SetRootCtx(root);
  root->SetCmdProcessor(processor);
}

void FreeAppCmdObjects() {
  if (AppRootCmdCtx != nullptr) AppRootCmdCtx->SetCmdProcessor(nullptr);
  Fundal::StdClassFree(std::exchange(AppCmdProcessor, nullptr));
  Fundal::StdClassFree(std::exchange(AppRootCmdCtx, nullptr));
  Fundal::StdClassFree(std::exchange(AppCmdIOTarget, nullptr));
}

} // namespace Vantor
