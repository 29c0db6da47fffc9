#include "shell/VantorGlobals.h"

#include "Fundal/ResultCodes.h"
#include "Ini/tests/ConfigParser.h"
#include "ShellFixtures.h"
#include "TInstallTree.h"
#include "Toolra/CheckedFormat.h"
#include "shell/AppMessageIds.h"
#include "shell/AppMessages.h"

#include <array>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>

#include <QLocale>
#include <gtest/gtest.h>

namespace Vantor {
namespace {

using Entries = std::map<std::string, std::string>;
using OrtivexTest::ReadSectionWithConfigParser;
using VantorTesting::TInstallTree;
using VantorTesting::TLoadedGlobals;

constexpr char kEnglishAndItalian[] =
    "[StartUp]\nLanguageCount=2\nLanguage1=English|ENG\nLanguage2=Italiano|ITA\n";

TEST(LoadGlobals, FirstStartTakesEveryDefaultAndSavingCreatesTheFile) {
  const TInstallTree tree;
  tree.Remove("Ortivex.ini");
  LoadGlobals(tree.ExePath());
  const VantorGlobalsRec& globals = *AppGlobals;
  EXPECT_EQ(globals.ExeDir, tree.Dir());
  EXPECT_EQ(globals.ExeFileName, "Vantor2002");
  EXPECT_EQ(globals.IniFileName, tree.Dir() + "Ortivex.ini");
  EXPECT_EQ(globals.AppName, "ORTIVEX");
  EXPECT_EQ(globals.AppTitle, "ORTIVEX 2003"); // the release number, not the major one
  EXPECT_EQ(globals.AppVersion, "ORTIVEX 3.0.2003 B310");
  EXPECT_FALSE(globals.MainWindowMaximized);
  EXPECT_EQ(globals.MainWindowX1, -1);
  EXPECT_EQ(globals.MainWindowY2, -1);
  EXPECT_EQ(globals.MarginL + globals.MarginT + globals.MarginR + globals.MarginB, 0);
  EXPECT_EQ(globals.Language, 1);
  EXPECT_FALSE(globals.UseDirectX);
  EXPECT_EQ(AppGlobals->MRUFileList.Count(), 0u);
  // Without a settings file language 1 is "Italiano|ITA".
  EXPECT_EQ(GetAppMessage(kMsgStartupWindowHint).rfind("ORTIVEX: fai clic", 0), 0u);
  SaveGlobals();
  EXPECT_EQ(AppGlobals, nullptr);
  const std::string file = tree.File("Ortivex.ini");
  EXPECT_EQ(ReadSectionWithConfigParser(file, "JobMRUList"), Entries{});
  EXPECT_EQ(ReadSectionWithConfigParser(file, "LastSession"),
            (Entries{{"MainWindowMaximized", "0"}, {"MainWindowX1", "-1"}, {"MainWindowX2", "-1"},
                     {"MainWindowY1", "-1"}, {"MainWindowY2", "-1"}}));
  EXPECT_EQ(ReadSectionWithConfigParser(file, "Printer"),
            (Entries{{"MarginB", "0"}, {"MarginL", "0"}, {"MarginR", "0"}, {"MarginT", "0"}}));
  EXPECT_EQ(ReadSectionWithConfigParser(file, "StartUp"), std::nullopt); // never written
  VantorTesting::ExpectShellShutDown();
}

// What a settings file gives the record.
struct TSettingsCase {
  const char* name;
  std::string file;
  bool maximized;
  int32_t x1, y1, x2, y2;
  int32_t marginL, marginT, marginR, marginB;
  int32_t language;
  bool useDirectX;
};

TEST(LoadGlobals, ReadsTheSettingsTable) {
  const std::string placement = "MainWindowX1=10\nMainWindowY1=20\nMainWindowX2=609\nMainWindowY2=469\n";
  const TSettingsCase cases[] = {
      {"Placement", "[LastSession]\nMainWindowMaximized=0\n" + placement, false, 10, 20, 609, 469, 0, 0, 0, 0,
       1, false},
      {"MaximizedSkipsTheRectangle", "[LastSession]\nMainWindowMaximized=1\n" + placement, true, -1, -1, -1,
       -1, 0, 0, 0, 0, 1, false},
      {"MarginsInTheirOwnSection", "[Printer]\nMarginL=1000\nMarginT=1500\nMarginR=2000\nMarginB=2500\n",
       false, -1, -1, -1, -1, 1000, 1500, 2000, 2500, 1, false},
      {"NotNumbersTakeTheDefaults",
       "[LastSession]\nMainWindowMaximized=yes\nMainWindowX1=ten\nMainWindowY1=2.5\n"
       "[Printer]\nMarginL=512,5\n[StartUp]\nLanguage=second\nUseDirectX=\n",
       false, -1, -1, -1, -1, 0, 0, 0, 0, 1, false},
      {"LanguageAndDirectX", std::string(kEnglishAndItalian) + "Language=2\nUseDirectX=1\n", false, -1, -1,
       -1, -1, 0, 0, 0, 0, 2, true},
  };
  for (const TSettingsCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TInstallTree tree;
    tree.Write("Ortivex.ini", c.file);
    const TLoadedGlobals loaded(tree);
    const VantorGlobalsRec& g = *AppGlobals;
    EXPECT_EQ(g.MainWindowMaximized, c.maximized);
    EXPECT_EQ((std::array{g.MainWindowX1, g.MainWindowY1, g.MainWindowX2, g.MainWindowY2}),
              (std::array{c.x1, c.y1, c.x2, c.y2}));
    EXPECT_EQ((std::array{g.MarginL, g.MarginT, g.MarginR, g.MarginB}),
              (std::array{c.marginL, c.marginT, c.marginR, c.marginB}));
    EXPECT_EQ(g.Language, c.language);
    EXPECT_EQ(g.UseDirectX, c.useDirectX);
  }
}

TEST(LoadGlobals, TheMaximumFocalDistanceIsReadOnlyWithADecimalPoint) {
  const TInstallTree tree;
  const TLoadedGlobals loaded(tree);
  EXPECT_EQ(AppGlobals->IniFile.ReadFloat("Fixes", "MaxDFoc", 0.0), 512.0); // the installation's value
  tree.Write("Ortivex.ini", "[Fixes]\nMaxDFoc=512,5\n");
  EXPECT_EQ(AppGlobals->IniFile.ReadFloat("Fixes", "MaxDFoc", 512.0), 512.0);
  tree.Write("Ortivex.ini", "[Fixes]\nMaxDFoc=350.5\n");
  EXPECT_EQ(AppGlobals->IniFile.ReadFloat("Fixes", "MaxDFoc", 512.0), 350.5);
}

TEST(LoadGlobals, TheVersionComesFromTheProgramFileNamed) {
  // This test program carries no version block: every version number reads as 0.
  const TInstallTree tree("/proc/self/exe");
  const TLoadedGlobals loaded(tree);
  EXPECT_EQ(AppGlobals->AppTitle, "ORTIVEX 0");
  EXPECT_EQ(AppGlobals->AppVersion, "ORTIVEX 0.0.0 B0");
}

TEST(SaveGlobals, WritesPlacementMarginsAndRecentProjectsThatTheNextStartReads) {
  const TInstallTree tree;
  tree.Write("Ortivex.ini", std::string(kEnglishAndItalian) + "Language=2\nUseDirectX=1\n");
  LoadGlobals(tree.ExePath());
  VantorGlobalsRec& g = *AppGlobals;
  std::tie(g.MainWindowX1, g.MainWindowY1, g.MainWindowX2, g.MainWindowY2) = std::tuple(5, 6, 704, 555);
  std::tie(g.MarginL, g.MarginT, g.MarginR, g.MarginB) = std::tuple(100, 200, 300, 400);
  g.Language = 1;     // changed in memory only: the language switch writes the file itself
  g.UseDirectX = false;
  ASSERT_EQ(g.MRUFileList.Add("/projects/old.prj"), Fundal::kOk);
  ASSERT_EQ(g.MRUFileList.Add("/projects/facade one.prj"), Fundal::kOk);
  SaveGlobals();

  const std::string file = tree.File("Ortivex.ini");
  EXPECT_EQ(ReadSectionWithConfigParser(file, "JobMRUList"),
            (Entries{{"0", "/projects/facade one.prj"}, {"1", "/projects/old.prj"}}));
  EXPECT_EQ(ReadSectionWithConfigParser(file, "LastSession"),
            (Entries{{"MainWindowMaximized", "0"}, {"MainWindowX1", "5"}, {"MainWindowX2", "704"},
                     {"MainWindowY1", "6"}, {"MainWindowY2", "555"}}));
  EXPECT_EQ(ReadSectionWithConfigParser(file, "Printer"),
            (Entries{{"MarginB", "400"}, {"MarginL", "100"}, {"MarginR", "300"}, {"MarginT", "200"}}));
  EXPECT_EQ(ReadSectionWithConfigParser(file, "StartUp"),
            (Entries{{"Language", "2"}, {"Language1", "English|ENG"}, {"Language2", "Italiano|ITA"},
                     {"LanguageCount", "2"}, {"UseDirectX", "1"}}));

  const TLoadedGlobals again(tree);
  const VantorGlobalsRec& read = *AppGlobals;
  EXPECT_EQ((std::array{read.MainWindowX1, read.MainWindowY1, read.MainWindowX2, read.MainWindowY2}),
            (std::array{5, 6, 704, 555}));
  EXPECT_EQ((std::array{read.MarginL, read.MarginT, read.MarginR, read.MarginB}),
            (std::array{100, 200, 300, 400}));
  EXPECT_EQ(read.Language, 2);
  char path[Toolra::TMRUFileList::kPathRecordSize];
  ASSERT_EQ(AppGlobals->MRUFileList.Get(0, path), 1);
  EXPECT_STREQ(path, "/projects/facade one.prj");
}

TEST(SaveGlobals, AMaximizedWindowWritesItsRectangleWhichTheNextStartIgnores) {
  const TInstallTree tree;
  LoadGlobals(tree.ExePath());
  AppGlobals->MainWindowMaximized = true;
  std::tie(AppGlobals->MainWindowX1, AppGlobals->MainWindowY1, AppGlobals->MainWindowX2,
           AppGlobals->MainWindowY2) = std::tuple(0, 0, 799, 599);
  SaveGlobals();
  EXPECT_EQ(ReadSectionWithConfigParser(tree.File("Ortivex.ini"), "LastSession"),
            (Entries{{"MainWindowMaximized", "1"}, {"MainWindowX1", "0"}, {"MainWindowX2", "799"},
                     {"MainWindowY1", "0"}, {"MainWindowY2", "599"}}));
  const TLoadedGlobals again(tree);
  EXPECT_TRUE(AppGlobals->MainWindowMaximized);
  EXPECT_EQ(AppGlobals->MainWindowX2, -1);
}

// Registered a second time with LC_ALL=de_DE.UTF-8 (see CMakeLists.txt): the application object
// has given the C library that locale, as it does for a German user; start-up takes it back.
TEST(NumberFormats, StartUpUnderADecimalCommaLocaleKeepsThePoint) {
  std::setlocale(LC_ALL, ""); // what QApplication does with the environment's locale
  if (std::strcmp(std::localeconv()->decimal_point, ",") != 0) {
    std::setlocale(LC_ALL, "C");
    GTEST_SKIP() << "the environment's locale has no decimal comma";
  }
  const TInstallTree tree;
  {
    const TLoadedGlobals loaded(tree);
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
    EXPECT_EQ(Toolra::FormatChecked("%.2f|%g", {2.5, 0.125}), "2.50|0.125");
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 1), "1234.5");
    EXPECT_EQ(QLocale().decimalPoint(), ".");
    AppGlobals->IniFile.WriteFloat("Fixes", "Check", 0.5);
    EXPECT_EQ(AppGlobals->IniFile.ReadString("Fixes", "Check", ""), "0.5");
    EXPECT_EQ(AppGlobals->IniFile.ReadFloat("Fixes", "MaxDFoc", 0.0), 512.0);
  }
  std::setlocale(LC_ALL, "C");
}

} // namespace
} // namespace Vantor
