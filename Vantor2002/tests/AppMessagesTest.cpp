#include "shell/AppMessages.h"

#include "Parlex/IMessageLoader.h"
#include "ShellFixtures.h"
#include "TInstallTree.h"
#include "TScriptedDialogService.h"
#include "Win32/MessageBox.h"

#include <QCoreApplication>

#include <filesystem>
#include <string>
#include <system_error>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Vantor {
namespace {

using VantorTesting::TInstallTree;
using VantorTesting::TLoadedGlobals;

struct TMacroCase {
  const char* name;
  std::string text;
  std::string expanded;
};

TEST(ExpandMessageMacros, ExpandsTheTwoNamesAndTrimsOnlySpaces) {
  const VantorTesting::TFakeGlobals globals;
  const TMacroCase cases[] = {
      {"NameBetweenBlanks", "   %%APPNAME%%  ", "ORTIVEX"},
      {"BothNames", "%%APPNAME%% %%APPVER%%", "ORTIVEX ORTIVEX 3.0.2003 B310"},
      {"AdjacentNames", "%%APPVER%%%%APPNAME%%", "ORTIVEX 3.0.2003 B310ORTIVEX"},
      {"OtherNameRemoved", "a%%OTHER%%b", "ab"},
      {"OtherNameAlone", "%%appname%%", ""},
      {"EmptyName", "x%%%%y", "xy"},
      // The lone mark pairs with the name's opening mark; the name and its closing mark stay as text.
      {"LoneMarkBeforeAName", "50%% off %%APPNAME%%", "50APPNAME%%"},
      {"LoneMarkStays", "100%% sure", "100%% sure"},
      {"ThirdPercentJoinsTheName", "%%%APPNAME%%", ""},
      {"TabsStay", "\t%%APPNAME%%\t", "\tORTIVEX\t"},
      {"InnerBlanksStay", " a  b ", "a  b"},
      {"OnlyBlanks", "    ", ""},
  };
  for (const TMacroCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExpandMessageMacros(c.text), c.expanded);
  }
}

TEST(ExpandMessageMacrosFilter, CutsALongResultAtACharacterBoundary) {
  const VantorTesting::TFakeGlobals globals;
  // 2039 + 7 bytes leave one of the 2047 a buffer of 2048 takes: the two-byte "é" after them is left
  // out, not cut in half.
  const std::string text = std::string(2039, 'a') + "%%APPNAME%%\xC3\xA9z";
  char buffer[kMessageBufferSize];
  EXPECT_EQ(ExpandMessageMacrosFilter(1, nullptr, text.c_str(), buffer, sizeof buffer), buffer);
  EXPECT_EQ(std::string(buffer), std::string(2039, 'a') + "ORTIVEX");
  char small[10];
  ExpandMessageMacrosFilter(1, nullptr, " x\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 ", small, sizeof small);
  EXPECT_EQ(std::string(small), "x\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"); // 9 bytes fit exactly
  ExpandMessageMacrosFilter(1, nullptr, "xx\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", small, sizeof small);
  EXPECT_EQ(std::string(small), "xx\xC3\xA9\xC3\xA9\xC3\xA9");
}

TEST(LanguageCodeOfEntry, IsTheTextAfterTheFirstBar) {
  const std::pair<std::string, std::string> cases[] = {
      {"Italiano|ITA", "ITA"}, {"ENG", "ENG"},   {"a|b|c", "b|c"},    {"English|", ""},
      {"|", ""},               {"", ""},         {"Deutsch | DEU", " DEU"},
      {"x|" + std::string(300, 'C'), std::string(255, 'C')},
      {"x|" + std::string(254, 'C') + "\xC3\xA9", std::string(254, 'C')}, // 255 bytes would split the é
  };
  for (const auto& [entry, code] : cases) {
    SCOPED_TRACE(entry);
    EXPECT_EQ(LanguageCodeOfEntry(entry), code);
  }
}

TEST(ChangeFileExt, ReplacesOrAppendsTheExtensionOfTheLastName) {
  const std::pair<const char*, const char*> cases[] = {
      {"/opt/ortivex/Vantor2002", "/opt/ortivex/Vantor2002.ENG"},
      {"/opt/ortivex/Vantor2002.bin", "/opt/ortivex/Vantor2002.ENG"},
      {"/opt/ortivex.1/Vantor2002", "/opt/ortivex.1/Vantor2002.ENG"},
      {"/opt/Support/Cmds/CMDTABLES.ITA", "/opt/Support/Cmds/CMDTABLES.ENG"},
      {"/opt/a.b.c", "/opt/a.b.ENG"},
  };
  for (const auto& [name, changed] : cases) EXPECT_EQ(ChangeFileExt(name, ".ENG"), changed) << name;
}

TEST(StartMessageLoaders, LoadsBothFilesOfTheCurrentLanguage) {
  const TInstallTree tree;
  tree.Write("Ortivex.ini", "[StartUp]\nLanguage=2\nLanguage1=English|ENG\nLanguage2=Italiano|ITA\n");
  const TLoadedGlobals loaded(tree);
  EXPECT_EQ(AppMessageFileName("ITA"), tree.Dir() + "Vantor2002.ITA");
  EXPECT_EQ(CmdTableFileName("ENG"), tree.Dir() + "Support/Cmds/CMDTABLES.ENG");
  EXPECT_EQ(GetCmdTableMessage(110), "Comando:");
  EXPECT_EQ(GetAppMessage(1056), "ORTIVEX: fai clic qui o premi un tasto per chiudere questa finestra");
  EXPECT_EQ(GetAppMessage(999999), "");
  char buffer[16] = "stale";
  EXPECT_EQ(AppGetMsgProc(110, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "Comando:");
  EXPECT_EQ(AppGetMsgProc(999999, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(AppGetMsgProc(110, buffer, 4), 1);
  EXPECT_STREQ(buffer, "Com");

  StopMessageLoaders();
  EXPECT_EQ(GetAppMessage(1056), "");
  EXPECT_EQ(AppGetMsgProc(110, buffer, sizeof buffer), 0);
  StopMessageLoaders(); // null loaders are fine
}

// Qt's own texts (a message box's Yes) follow the language of the loaders: Italian at a start in
// Italian, English after a switch to English, a language Qt has no translation of or a code it does not
// know, and once the loaders are stopped.
TEST(UseQtTextsOf, QtsOwnTextsFollowTheLanguageOfTheLoaders) {
  const auto yes = [] { return QCoreApplication::translate("QPlatformTheme", "&Yes").toStdString(); };
  const TInstallTree tree;
  tree.Write("Ortivex.ini", "[StartUp]\nLanguage=2\nLanguage1=English|ENG\nLanguage2=Italiano|ITA\n");
  {
    const TLoadedGlobals loaded(tree);
    EXPECT_EQ(yes(), "&S\u00EC");
    ASSERT_TRUE(SwitchMessageLoaders("ENG"));
    EXPECT_EQ(yes(), "&Yes");
    ASSERT_TRUE(SwitchMessageLoaders("ITA"));
    EXPECT_EQ(yes(), "&S\u00EC");
    for (const char* code : {"XYZ", "XHO"}) { // no language; a language Qt has no translation of
      UseQtTextsOf(code);
      EXPECT_EQ(yes(), "&Yes") << code;
    }
    UseQtTextsOf("ita"); // a code in any case
    EXPECT_EQ(yes(), "&S\u00EC");
  }
  EXPECT_EQ(yes(), "&Yes") << "the loaders stopped";
}

// An unreadable message file ends the process with exit code 1 after the message; the command
// tables are not tried when the application messages failed.
struct TMissingFileCase {
  const char* name;
  std::vector<const char*> removed;
  std::vector<std::pair<const char*, std::string>> written;
  std::string reported;
};

// The box that comes before the process ends: the process ends without destructors (std::_Exit), so the
// installation's folder is removed as the box shows, or every run would leave it in the temporary folder.
class TRemovingDialogs : public VantorTesting::TScriptedDialogService {
public:
  explicit TRemovingDialogs(const TInstallTree& tree) : folder_(tree.Dir()) {}
  int32_t MessageBox(const std::string& text, const std::string& caption, uint32_t type) override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    return TScriptedDialogService::MessageBox(text, caption, type);
  }

private:
  std::string folder_;
};

void StartOnDamagedTree(const TMissingFileCase& c) {
  const TInstallTree tree;
  for (const char* name : c.removed) tree.Remove(name);
  for (const auto& [name, bytes] : c.written) tree.Write(name, bytes);
  TRemovingDialogs dialogs(tree);
  dialogs.ExpectMessageBox(Win32::IDOK);
  dialogs.EchoMessageBoxes();
  LoadGlobals(tree.ExePath());
}

TEST(StartMessageLoaders, AnUnreadableFileEndsTheProgramWithCodeOne) {
  const TMissingFileCase cases[] = {
      {"ApplicationMessages", {"Vantor2002.ENG"}, {}, "/Vantor2002.ENG"},
      {"CommandTables", {"Support/Cmds/CMDTABLES.ENG"}, {}, "/Support/Cmds/CMDTABLES.ENG"},
      {"BothReportTheFirst", {"Vantor2002.ENG", "Support/Cmds/CMDTABLES.ENG"}, {}, "/Vantor2002.ENG"},
      {"BrokenFile", {}, {{"Vantor2002.ENG", "1056 a space instead of the tab\n"}}, "/Vantor2002.ENG"},
      {"EmptyLanguageCode", {}, {{"Ortivex.ini", "[StartUp]\nLanguage1=English|\n"}}, "/Vantor2002."},
      {"DefaultLanguageMissing", {"Vantor2002.ITA", "Ortivex.ini"}, {}, "/Vantor2002.ITA"},
  };
  for (const TMissingFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(StartOnDamagedTree(c), testing::ExitedWithCode(1),
        testing::AllOf(testing::HasSubstr("MessageBox: Error: could not read the file\n/"),
                       testing::HasSubstr(c.reported + ".\n\nThe application will now be terminated.\n")));
  }
}

} // namespace
} // namespace Vantor
