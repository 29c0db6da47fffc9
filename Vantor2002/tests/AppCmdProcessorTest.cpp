#include "shell/AppCmdProcessor.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "ImageCmdTableChecks.h"
#include "Ordonna/ICmdProcessor.h"
#include "Ordonna/IRootCmdContext.h"
#include "Parlex/IMessageLoader.h"
#include "Parlex/IMessageLoaderImp.h"
#include "TMainFormFixtures.h"
#include "TScriptedDialogService.h"
#include "Win32/MessageBox.h"
#include "shell/AppMenuCmdHandlers.h"
#include "shell/AppMessages.h"
#include "shell/TCmdEditorFrameType.h"
#include "shell/TMainForm.h"

namespace Vantor {
namespace {

using VantorTesting::TFormOverInstall;
using VantorTesting::TRecordingMainForm;

// Types a line into the main window's command line and presses Enter.
void Type(const std::string& line) {
  QTest::keyClicks(&AppCmdEditor->CmdRE(), QString::fromStdString(line));
  QTest::keyClick(&AppCmdEditor->CmdRE(), Qt::Key_Return);
}

using VantorTesting::FirstName;

std::vector<std::string> Names(Ordonna::IRootCmdContext& root) {
  std::vector<std::string> names;
  root.EnumCmds([](const Ordonna::TCmdCtxRegEntry* entry, void* user) -> int32_t {
    static_cast<std::vector<std::string>*>(user)->emplace_back(Ordonna::FieldText(entry->name2));
    return 0;
  }, &names);
  return names;
}

TEST(AppCmdTable, HoldsTheRowsOfEveryMenuCommandAndTheTwoLibraryCommands) {
  const auto table = AppCmdTable();
  ASSERT_EQ(table.size(), 107u);
  std::set<uint32_t> messages;
  for (const TAppCmdRow& row : table) messages.insert(row.messageId);
  EXPECT_EQ(messages.size(), 107u);
  EXPECT_EQ(messages.count(5017), 0u);
  EXPECT_EQ(messages.count(5601), 0u);
  auto code = [&](uint32_t message) {
    return std::find_if(table.begin(), table.end(), [&](const TAppCmdRow& r) { return r.messageId == message; })->menuCode;
  };
  const std::pair<uint32_t, uint16_t> samples[] = {
      {5000, 101}, {5014, 115}, {5015, 151}, {5016, 305}, {5018, 200}, {5105, 206}, {5106, 208}, {5305, 408},
      {5306, 406}, {5310, 414}, {5311, 413}, {5500, 584}, {5508, 585}, {5513, 583}, {5600, 701}, {5602, 652},
      {5614, 667}, {5615, 671}, {5622, 708}, {5623, 664}, {5800, 904}, {5803, 901}, {5904, 1307}, {5905, 1308},
      {5906, 1310}, {6000, 1402}, {6001, 1401},
  };
  for (const auto& [message, menuCode] : samples) EXPECT_EQ(code(message), menuCode) << message;
  EXPECT_EQ(table[105].messageId, 1000u);
  EXPECT_EQ(table[106].messageId, 1001u);
}

TEST(ShippedCommandTables, EveryLanguageDefinesEveryRowWithFiveFieldsAndExistingLists) {
  for (const char* language : {"ENG", "ITA"}) {
    SCOPED_TRACE(language);
    Parlex::IMessageLoaderImp tables;
    tables.AddRef();
    ASSERT_EQ(tables.LoadFromFile(VantorTesting::SourceFile(std::string("Support/Cmds/CMDTABLES.") + language).c_str()),
              Fundal::kOk);
    auto* root = new IAppCmdCtx;
    for (const TAppCmdRow& row : AppCmdTable()) {
      SCOPED_TRACE(row.messageId);
      char definition[256];
      ASSERT_EQ(tables.GetMsg(row.messageId, definition, sizeof definition), Fundal::kOk);
      const std::string text = definition;
      EXPECT_EQ(std::count(text.begin(), text.end(), ';'), 5);
      EXPECT_TRUE(text.ends_with(';'));
      uint16_t id = 0;
      EXPECT_EQ(root->RegisterCmd(definition, row.factory, nullptr, row.messageId, &id), Fundal::kOk);
      const std::string list = text.substr(text.rfind(';', text.size() - 2) + 1, std::string::npos);
      const std::string listName = list.substr(0, list.size() - 1);
      if (!listName.empty()) {
        EXPECT_TRUE(std::filesystem::exists(VantorTesting::SourceFile("Support/Cmds/" + listName))) << listName;
      }
    }
    Fundal::StdClassFree(root);
  }
}

TEST(IAppCmdCtxRegisterCmds, ATypedMenuCommandRunsItsIdOnTheMainWindow) {
  TFormOverInstall<TRecordingMainForm> over;
  auto* form = over.form;
  form->enabled = {101, 114};
  form->InvalidateCmdStates(/*now=*/true);
  for (const auto& [message, id] : {std::pair{5000u, 101}, std::pair{5013u, 114}}) {
    form->log.clear();
    Type(FirstName(message));
    EXPECT_EQ(form->log, std::vector<std::string>{"click:" + std::to_string(id)}) << message;
  }
  // Busy: nothing runs and the processor says the command could not start.
  form->log.clear();
  form->BeginBusy();
  Type(FirstName(5000));
  form->EndBusy();
  EXPECT_TRUE(form->log.empty());
  // Named as the user knows it: its second name, "new".
  const std::string definition = GetCmdTableMessage(5000);
  const std::string shown = definition.substr(definition.find(';', definition.find(';') + 1) + 1);
  const std::string refused = "The command \"" + shown.substr(0, shown.find(';')) + "\" could not be started.";
  EXPECT_EQ(refused, "The command \"new\" could not be started.");
  EXPECT_TRUE(AppCmdEditor->HistoryLines().contains(QString::fromStdString(refused)));
  // An id the window does not enable (closing without a project) is refused the same way.
  Type(FirstName(5014));
  EXPECT_TRUE(form->log.empty());
}

TEST(IAppCmdCtxRegisterCmds, MissingDefinitionsAreSkippedAndALanguageSwitchReplacesTheNames) {
  TFormOverInstall<TRecordingMainForm> over;
  std::vector<std::string> names = Names(*AppRootCmdCtx);
  EXPECT_EQ(names.size(), 107u);
  EXPECT_NE(std::find(names.begin(), names.end(), "new"), names.end());
  // Italian command tables without the definition of 5600.
  const std::string italian = over.tree.Read("Support/Cmds/CMDTABLES.ITA");
  std::string without;
  for (size_t at = 0; at < italian.size();) {
    const size_t end = italian.find('\n', at);
    const std::string line = italian.substr(at, end - at + 1);
    if (!line.starts_with("5600\t")) without += line;
    at = end == std::string::npos ? italian.size() : end + 1;
  }
  over.tree.Write("Support/Cmds/CMDTABLES.ITA", without);
  AppGlobals->IniFile.WriteInteger("StartUp", "Language", 2);
  StopMessageLoaders();
  StartMessageLoaders();
  over.form->ApplyLanguage();
  names = Names(*AppRootCmdCtx);
  EXPECT_EQ(names.size(), 106u);
  EXPECT_EQ(std::find(names.begin(), names.end(), "new"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "nuovo"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "proprieta"), names.end());
}

TEST(IAppCmdCtxQueryInterfaceByName, ServesMessageListsOfTheCommandFolderOnly) {
  TFormOverInstall<TRecordingMainForm> over;
  struct Case {
    const char* name;
    int32_t answer;
  };
  const Case cases[] = {
      {"*VER.ENG", Fundal::kOk},        {"*NOPE.ENG", Fundal::kInvalidArg}, {"*../Vantor2002.ENG", Fundal::kInvalidArg},
      {"*sub/VER.ENG", Fundal::kInvalidArg}, {"*", Fundal::kInvalidArg},  {"Drawing", Fundal::kNotImplemented},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fundal::IStdInterface* out = reinterpret_cast<Fundal::IStdInterface*>(&over);
    EXPECT_EQ(AppRootCmdCtx->QueryInterfaceByName(c.name, &out), c.answer);
    EXPECT_EQ(out != nullptr, c.answer == Fundal::kOk);
    auto* loader = Fundal::CastTo<Parlex::IMessageLoader, Parlex::IMessageLoaderImp>(out);
    if (out != nullptr) {
      ASSERT_NE(loader, nullptr);
      char text[64];
      EXPECT_EQ(loader->GetMsg(1000, text, sizeof text), Fundal::kOk);
      Fundal::StdClassFree(out);
    }
  }
  Fundal::IStdInterface* out = nullptr;
  EXPECT_EQ(AppRootCmdCtx->QueryInterfaceByName(nullptr, &out), Fundal::kInvalidArg);
  EXPECT_EQ(AppRootCmdCtx->QueryInterfaceByName("*VER.ENG", nullptr), Fundal::kInvalidArg);
}

TEST(ICHMenuCmdBase, AMissingMessageListIsReportedAndTheCommandStillRuns) {
  TFormOverInstall<TRecordingMainForm> over;
  over.form->enabled = {101};
  over.form->InvalidateCmdStates(/*now=*/true);
  VantorTesting::TScriptedDialogService dialogs;
  dialogs.ExpectMessageBox(Win32::IDOK);
  ASSERT_EQ(AppRootCmdCtx->RegisterCmd("typed;ty;typed2;ty2;NOPE.ENG;", &CreateAppMenuCmd, nullptr, 5000, nullptr),
            Fundal::kOk);
  Type("typed");
  ASSERT_EQ(dialogs.Calls().size(), 1u);
  EXPECT_EQ(dialogs.Calls()[0].text,
            "ICADToolCmdHandler: message file not found!\n\rCmd def. is [typed;ty;typed2;ty2;NOPE.ENG;].");
  EXPECT_EQ(dialogs.Calls()[0].caption, AppGlobals->AppTitle);
  EXPECT_EQ(over.form->log, std::vector<std::string>{"click:101"});
}

TEST(ICHMenuCmdBase, ARefusingHandlerAnswersFailedWithoutRunningAnything) {
  TFormOverInstall<TRecordingMainForm> over;
  over.form->enabled = {101};
  over.form->InvalidateCmdStates(/*now=*/true);
  Ordonna::TCmdCtxRegEntry entry{};
  entry.ownerCtx = AppRootCmdCtx;
  for (const auto& [refusal, state, log] :
       {std::tuple{1, Ordonna::kCmdFailed, 0u}, std::tuple{0, Ordonna::kCmdFinished, 1u}}) {
    over.form->log.clear();
    auto* handler = new ICHAppMenuCmd(&entry, AppCmdProcessor, 101, refusal);
    uint32_t started = 99;
    EXPECT_EQ(handler->Start(&started), Fundal::kOk);
    EXPECT_EQ(started, static_cast<uint32_t>(state));
    EXPECT_EQ(over.form->log.size(), log);
    Fundal::StdClassFree(handler);
  }
}

TEST(TMainFormFormShow, AnEmptyStartUpCommandRunsNothing) {
  for (const char* startup : {"", "   "}) {
    SCOPED_TRACE(startup);
    VantorTesting::TInstallTree tree;
    std::string tables = tree.Read("Support/Cmds/CMDTABLES.ENG");
    tables.replace(tables.find("100\t_version"), 12, std::string("100\t") + startup);
    tree.Write("Support/Cmds/CMDTABLES.ENG", tables);
    LoadGlobals(tree.ExePath());
    auto* form = new TRecordingMainForm;
    // An empty-named command would match an empty start-up text.
    ASSERT_EQ(AppRootCmdCtx->RegisterCmd(";;;;;", &CreateAppMenuCmd, nullptr, 1002, nullptr), Fundal::kOk);
    form->show();
    QCoreApplication::processEvents();
    for (const QString& line : AppCmdEditor->HistoryLines())
      EXPECT_FALSE(line.contains("Unknown") || line.contains("could not")) << line.toStdString();
    delete form;
  }
}

} // namespace
} // namespace Vantor
