#include "shell/TMainForm.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>
#include <QEventLoop>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "Fundal/ResultCodes.h"
#include "Toolra/CheckedFormat.h"
#include "ShellFixtures.h"
#include "TMainFormFixtures.h"
#include "TScriptedDialogService.h"
#include "Vcl/tests/TempFolder.h"
#include "VantorLib/IVantorProjectImp.h"
#include "Win32/MessageBox.h"
#include "shell/AppMessageIds.h"
#include "shell/AppMessages.h"
#include "shell/MainFormControls.h"
#include "shell/MainFormTables.h"
#include "shell/TAboutBoxForm_Aurevia.h"
#include "shell/TCmdEditorFrameType.h"
#include "dialogs/TProjectFormImp.h"
#include "shell/TProjectForm.h"
#include "shell/TQtDialogService.h"

namespace Vantor {
namespace {

using VantorTesting::TFormOverInstall;
using VantorTesting::TScriptedDialogService;

// A project whose file operations answer as the test says: loads give `loadVersion` (or fail), saves
// succeed and name the project after the file.
class TFakeProject : public VantorLib::IVantorProjectImp {
public:
  static inline bool loads = true;
  static inline uint32_t loadVersion = 0x30000;
  static inline int made = 0;

  TFakeProject() : IVantorProjectImp(nullptr) { ++made; }
  int32_t LoadFromFile(const char* path, uint32_t* version) override { return Load(path, version); }
  int32_t LoadFromImgFileWithVectors(const char* path, uint32_t* version) override { return Load(path, version); }
  int32_t SaveToFile(const char* path, uint32_t) override {
    name = path;
    return Fundal::kOk;
  }
  int32_t GetFileName(char* buffer, uint32_t* length) override {
    if (buffer != nullptr) std::strncpy(buffer, name.c_str(), 255);
    if (length != nullptr) *length = static_cast<uint32_t>(name.size());
    return Fundal::kOk;
  }
  std::string name;

private:
  int32_t Load(const char* path, uint32_t* version) {
    *version = loadVersion;
    if (!loads) return Fundal::kFailed;
    name = path;
    SetModified(1);
    return Fundal::kOk;
  }
};

// The main window (of kind `MainWindow`) over a fresh installation, making fake projects, with project
// files recognised by their extension ".vpj".
template <class MainWindow>
struct TCommandsRigOf {
  TCommandsRigOf() {
    TFakeProject::loads = true;
    TFakeProject::loadVersion = 0x30000;
    TFakeProject::made = 0;
    NewAppProject = [](Pixora::IImgIOExpert*) -> VantorLib::IVantorProject* { return new TFakeProject; };
    IsAppProjectFile = [](const std::string& path) { return path.ends_with(".vpj"); };
  }
  ~TCommandsRigOf() {
    delete ProjectForm.data();
    NewAppProject = savedNew;
    IsAppProjectFile = savedIs;
  }
  MainWindow& Form() { return *over.form; }
  TProjectForm* Project() { return dynamic_cast<TProjectForm*>(ProjectForm.data()); }
  std::string OpenName() { return Project() != nullptr ? Project()->GetPrjFileName() : std::string("<none>"); }
  bool DockShown() { return !Vantor::Control<QDockWidget>(Form(), "ProjectDockableWnd").isHidden(); }

  decltype(NewAppProject) savedNew = NewAppProject;
  decltype(IsAppProjectFile) savedIs = IsAppProjectFile;
  TFormOverInstall<MainWindow> over;
};
using TCommandsRig = TCommandsRigOf<TMainForm>;

TEST(TMainFormEnableCommands, WindowCommandsFollowTheNumberOfChildren) {
  TCommandsRig rig;
  std::vector<QWidget*> children;
  for (int count : {0, 1, 2}) {
    SCOPED_TRACE(count);
    while (static_cast<int>(children.size()) < count) {
      children.push_back(new QWidget);
      rig.Form().MDIClient()->addSubWindow(children.back())->show();
    }
    rig.Form().InvalidateCmdStates(/*now=*/true);
    EXPECT_EQ(rig.Form().IsCmdEnabled(1301), count > 1);
    EXPECT_EQ(rig.Form().IsCmdEnabled(1302), count > 1);
    for (uint16_t id : {1303, 1304, 1305, 1306, 1307, 1308}) EXPECT_EQ(rig.Form().IsCmdEnabled(id), count > 0) << id;
    for (uint16_t id : {101, 102, 200, 1309, 1310, 1311, 1401, 1402, 1421, 1440}) EXPECT_TRUE(rig.Form().IsCmdEnabled(id));
    for (uint16_t id : {113, 114, 115}) EXPECT_FALSE(rig.Form().IsCmdEnabled(id));
  }
  for (QWidget* child : children) delete child->parentWidget();
}

// A typed command whose id is disabled says why on the command line: no project, then no image window,
// naming the kind of window that offers it where only one does (it used to print only that it could not
// be started). It names the command by its name in the
// language in use, as the user knows it: the Italian screens said "_line" and "_georef" where the user
// typed "li" or "geo".
TEST(TMainFormCmdRefusal, ATypedCommandThatCannotRunSaysWhyByItsName) {
  struct Case {
    uint16_t language;
    const char* typed;
    const char* name;
    uint32_t withoutImageWindow; // the refusal in the project window: which image window to open, if one kind
  };
  constexpr uint32_t kEither = 7041, kRectified = 22803, kPhoto = 22804;
  const Case cases[] = {{1421, "km", "knownmeasure", kRectified}, {1421, "l", "line", kRectified},
                        {1421, "gr", "georef", kEither},          {1421, "cp", "controlpoint", kEither},
                        {1421, "zi", "zoomin", kEither},          {1422, "mn", "misuranota", kRectified},
                        {1422, "li", "linea", kRectified},        {1422, "geo", "georeferenzia", kEither},
                        {1422, "_line", "linea", kRectified},     {1422, "pap", "puntoappoggio", kEither},
                        {1421, "hv", "hvanish", kPhoto},          {1422, "ao", "asseottico", kPhoto}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TCommandsRig rig;
    rig.Form().DoCmd_SwitchLanguage(c.language);
    const auto typed = [&] {
      QTest::keyClicks(&AppCmdEditor->CmdRE(), c.typed);
      QTest::keyClick(&AppCmdEditor->CmdRE(), Qt::Key_Return);
      const QStringList history = AppCmdEditor->HistoryLines();
      return history.isEmpty() ? std::string() : history.back().toStdString();
    };
    rig.Form().InvalidateCmdStates(/*now=*/true);
    EXPECT_EQ(typed(), Toolra::FormatChecked(GetAppMessage(7040), {c.name}));
    rig.Form().DoCmd_FileOpen("/data/a.vpj", -1);
    ASSERT_NE(rig.Project(), nullptr);
    rig.Form().InvalidateCmdStates(/*now=*/true);
    EXPECT_EQ(typed(), Toolra::FormatChecked(GetAppMessage(c.withoutImageWindow), {c.name}));
  }
  // An enabled command has no refusal.
  TCommandsRig rig;
  rig.Form().InvalidateCmdStates(/*now=*/true);
  EXPECT_EQ(rig.Form().CmdRefusal(101, "new"), "");
}

// With the command line floating, a command typed once the last image window had closed did not run: the
// main window, active again, handed the line the characters only, and Enter was lost with the command (a
// docked line takes the focus with the first character, and Enter after it). Docked or floating, the
// command typed where the keys go now gets the same answer, and the line is empty again.
TEST(TMainFormKeys, ACommandTypedAfterTheLastWindowClosedRunsWithTheLineDockedOrFloating) {
  for (const bool floating : {false, true}) {
    SCOPED_TRACE(floating ? "floating" : "docked");
    TCommandsRig rig;
    rig.Form().DoCmd_SwitchLanguage(1421);
    rig.Form().show();
    QDockWidget& editor = Vantor::Control<QDockWidget>(rig.Form(), "CmdEditorDockableWnd");
    editor.setFloating(floating);
    rig.Form().DoCmd_FileOpen("/data/a.vpj", -1);
    ASSERT_NE(rig.Project(), nullptr);
    auto* image = new QLineEdit;
    QMdiSubWindow* frame = rig.Form().MDIClient()->addSubWindow(image);
    frame->show();
    QApplication::setActiveWindow(&rig.Form());
    image->setFocus();
    frame->close();
    delete frame;
    QApplication::processEvents();
    QApplication::setActiveWindow(&rig.Form());
    rig.Form().InvalidateCmdStates(/*now=*/true);
    // Each key goes where the platform sends it: the focus widget of the active window.
    const auto press = [](Qt::Key key) {
      QWidget* to = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : QApplication::activeWindow();
      ASSERT_NE(to, nullptr);
      QTest::keyClick(to, key);
    };
    press(Qt::Key_L);
    press(Qt::Key_Return);
    const QStringList history = AppCmdEditor->HistoryLines();
    ASSERT_FALSE(history.isEmpty());
    EXPECT_EQ(history.back().toStdString(), Toolra::FormatChecked(GetAppMessage(22803), {"line"}));
    EXPECT_FALSE(AppCmdEditor->CmdRE().text().endsWith("l")) << AppCmdEditor->CmdRE().text().toStdString();
    editor.setFloating(false);
  }
}

// The project dialogs' filters are the language's, after a switch either way: the Italian open dialog
// read "Projects (*.vpj)", set once at the start in English.
TEST(TMainFormApplyLanguage, TheProjectDialogsFiltersFollowTheLanguage) {
  TCommandsRig rig;
  for (const uint16_t language : {1422, 1421, 1422}) {
    SCOPED_TRACE(language);
    rig.Form().DoCmd_SwitchLanguage(language);
    const std::string projects = GetAppMessage(7006), backups = GetAppMessage(7011);
    EXPECT_EQ(projects.rfind(language == 1422 ? "Progetti (" : "Projects (", 0), 0u) << projects;
    EXPECT_EQ(Vantor::Control<QObject>(rig.Form(), "OpenDialog").property("filter").toString().toStdString(),
              projects + "|" + GetAppMessage(7007) + "|" + GetAppMessage(7001) + "|" + GetAppMessage(7002) + "|" +
                  backups);
    EXPECT_EQ(savePrjFilter, projects + "|" + backups);
  }
}

// The language menu ticks the language in use, and only that one.
TEST(TMainFormEnableCommands, TheLanguageInUseIsTicked) {
  TCommandsRig rig;
  for (const int32_t language : {1, 2}) {
    AppGlobals->Language = language;
    rig.Form().InvalidateCmdStates(/*now=*/true);
    EXPECT_EQ(rig.Form().IsCmdChecked(1421), language == 1);
    EXPECT_EQ(rig.Form().IsCmdChecked(1422), language == 2);
  }
}

TEST(TMainFormUpdateMRUFileListMenu, NumbersTheRecentProjectsAndDoublesAmpersands) {
  TCommandsRig rig;
  AppGlobals->MRUFileList.Add("/p/old.vpj");
  AppGlobals->MRUFileList.Add("/p/R&D.vpj");
  rig.Form().UpdateMRUFileListMenu();
  for (const char* name : {"FileReopenMenu", "MRUFilesPopupMenu"}) {
    SCOPED_TRACE(name);
    const QList<QAction*> items = Vantor::Control<QMenu>(rig.Form(), name).actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text().toStdString(), "&0: /p/R&&D.vpj");
    EXPECT_EQ(items[1]->text().toStdString(), "&1: /p/old.vpj");
    EXPECT_FALSE(items[0]->isEnabled()); // until the next idle refresh
  }
  rig.Form().InvalidateCmdStates(/*now=*/true);
  EXPECT_TRUE(Vantor::Control<QMenu>(rig.Form(), "FileReopenMenu").actions()[1]->isEnabled());
  EXPECT_TRUE(rig.Form().IsCmdEnabled(104));
  EXPECT_FALSE(rig.Form().IsCmdEnabled(105));
}

// A file that is there and does not load is named by its name, as damaged or no project; one that is
// not there (a name mistyped on the command line) is said as missing, by its whole path: it used to be
// called "damaged or not a project file" too. A named pipe or a folder of the name is said to be no
// regular file (a pipe was called damaged), and is never opened for reading, which would wait.
TEST(TMainFormDoCmdFileOpen, AFileThatDoesNotLoadShowsItsBoxAndChangesNothing) {
  enum class TThere { kFile, kNothing, kPipe, kFolder };
  struct Case {
    const char* name;
    TThere there;
    std::vector<uint32_t> messages;
  };
  const Case cases[] = {
      {"site.vpj", TThere::kFile, {7022, 7023, 7024}},
      {"site.Jpeg", TThere::kFile, {7025, 7026, 7027, 7028, 7029, 7030}},
      {"site.vpj", TThere::kNothing, {7022, 22628, 7024}},
      {"site.Jpeg", TThere::kNothing, {7022, 22628, 7024}},
      {"site.vpj", TThere::kPipe, {7022, 22836, 7024}},
      {"site.Jpeg", TThere::kPipe, {7022, 22836, 7024}},
      {"site.vpj", TThere::kFolder, {7022, 22836, 7024}},
  };
  for (const Case& c : cases) {
    const bool there = c.there != TThere::kNothing;
    SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(static_cast<int>(c.there)));
    const OrtivexTest::TTempFolder folder;
    const std::string file = folder.File(c.name);
    if (c.there == TThere::kFile) std::ofstream(file) << "no project";
    if (c.there == TThere::kPipe) {
      ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    }
    if (c.there == TThere::kFolder) std::filesystem::create_directory(file);
    TCommandsRig rig;
    TFakeProject::loads = false;
    AppGlobals->MRUFileList.Add(file.c_str());
    TScriptedDialogService dialogs;
    dialogs.ExpectMessageBox(Win32::IDOK);
    rig.Form().DoCmd_FileOpen(file, -1);
    ASSERT_EQ(dialogs.Calls().size(), 1u);
    const std::string& text = dialogs.Calls()[0].text;
    EXPECT_EQ(text.rfind(Toolra::FormatChecked(GetAppMessage(c.messages[0]), {std::string(c.name)}), 0), 0u) << text;
    // The whole path only where the file is not there, to say where it was looked for.
    EXPECT_EQ(text.find(folder.Path().string()) != std::string::npos, !there) << text;
    for (uint32_t id : c.messages) {
      const std::string message = GetAppMessage(id);
      const size_t placeholder = message.find("%s");
      const std::string fixed = placeholder == std::string::npos ? message : message.substr(placeholder + 2);
      EXPECT_NE(text.find(fixed), std::string::npos) << id;
    }
    if (!there) {
      EXPECT_NE(text.find(Toolra::FormatChecked(GetAppMessage(22628), {file})), std::string::npos);
    }
    EXPECT_EQ(dialogs.Calls()[0].type, Win32::MB_OK | Win32::MB_ICONERROR);
    EXPECT_EQ(dialogs.Calls()[0].caption, AppGlobals->AppTitle);
    EXPECT_TRUE(ProjectForm.isNull());
    EXPECT_EQ(AppGlobals->MRUFileList.Count(), 1u);
  }
}

// An image opened as a project becomes its computed image, whose record holds 255 bytes of path: one
// longer is refused before anything is read, naming why, where the record would have named another file.
TEST(TMainFormDoCmdFileOpen, AnImageWhosePathNoRecordHoldsIsNotOpened) {
  const OrtivexTest::TTempFolder folder;
  const std::string stem = folder.Path().string() + "/";
  const std::filesystem::path dir = stem + std::string(256 - stem.size() - std::string("/site.jpg").size(), 'd');
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "site.jpg").string();
  ASSERT_EQ(file.size(), 256u);
  std::ofstream(file) << "a picture";
  TCommandsRig rig;
  TScriptedDialogService dialogs;
  dialogs.ExpectMessageBox(Win32::IDOK);
  rig.Form().DoCmd_FileOpen(file, -1);
  ASSERT_EQ(dialogs.Calls().size(), 1u);
  EXPECT_EQ(dialogs.Calls()[0].text, Toolra::FormatChecked(GetAppMessage(7025), {std::string("site.jpg")}) + "\n\n" +
                                         GetAppMessage(23055) + "\n" + GetAppMessage(7028));
  EXPECT_EQ(dialogs.Calls()[0].type, Win32::MB_OK | Win32::MB_ICONERROR);
  EXPECT_EQ(TFakeProject::made, 0);
  EXPECT_TRUE(ProjectForm.isNull());
}

TEST(TMainFormDoCmdFileOpen, OpensTheProjectAndTellsAboutAnotherVersion) {
  struct Case {
    uint32_t version;
    uint32_t firstMessage; // 0: no box
  };
  for (const Case& c : {Case{0x30000, 0}, Case{0x30001, 7014}, Case{0x20000, 7018}}) {
    SCOPED_TRACE(c.version);
    TCommandsRig rig;
    TFakeProject::loadVersion = c.version;
    AppGlobals->MRUFileList.Add("/data/a.vpj");
    TScriptedDialogService dialogs;
    if (c.firstMessage != 0) dialogs.ExpectMessageBox(Win32::IDOK);
    rig.Form().DoCmd_FileOpen("/data/a.vpj", -1);
    EXPECT_EQ(rig.OpenName(), "/data/a.vpj");
    EXPECT_EQ(AppGlobals->MRUFileList.Count(), 0u);
    EXPECT_NE(rig.Project()->Project()->CheckModified(), Fundal::kOk);
    EXPECT_TRUE(rig.DockShown());
    // Only the form's panel is shown, in the dock; the form itself is kept hidden, outside the MDI area.
    EXPECT_TRUE(rig.Project()->isHidden());
    EXPECT_TRUE(rig.Form().MDIClient()->subWindowList().isEmpty());
    if (c.firstMessage != 0) {
      ASSERT_EQ(dialogs.Calls().size(), 1u);
      EXPECT_EQ(dialogs.Calls()[0].text.substr(0, GetAppMessage(c.firstMessage).size()), GetAppMessage(c.firstMessage));
      EXPECT_NE(dialogs.Calls()[0].text.find("ORTIVEX"), std::string::npos);
      EXPECT_EQ(dialogs.Calls()[0].type, Win32::MB_OK | Win32::MB_ICONINFORMATION);
    }
  }
}

TEST(TMainFormDoCmdFileOpen, TheOpenProjectIsKeptWhenNamedAgainOrWhenItsSaveQuestionIsCancelled) {
  TCommandsRig rig;
  rig.Form().DoCmd_FileOpen("/data/a.vpj", -1);
  ASSERT_EQ(TFakeProject::made, 1);
  // The same path written otherwise names the same file.
  for (const char* same : {"/data/a.vpj", "/data/./a.vpj", "/data/b/../a.vpj"}) {
    rig.Form().DoCmd_FileOpen(same, -1);
    EXPECT_EQ(TFakeProject::made, 1) << same;
  }
  rig.Project()->Project()->SetModified(1);
  rig.Form().InvalidateCmdStates(/*now=*/true);
  TScriptedDialogService dialogs;
  dialogs.ExpectMessageBox(Win32::IDCANCEL);
  rig.Form().DoCmd_FileOpen("/data/b.vpj", -1);
  EXPECT_EQ(rig.OpenName(), "/data/a.vpj");
  EXPECT_EQ(TFakeProject::made, 1);
  ASSERT_EQ(dialogs.Calls().size(), 1u);
  EXPECT_EQ(dialogs.Calls()[0].type, Win32::MB_YESNOCANCEL | Win32::MB_ICONQUESTION);
  // Answering No closes it without saving and opens the other one; the closed one is recent again.
  dialogs.ExpectMessageBox(Win32::IDNO);
  rig.Form().DoCmd_FileOpen("/data/b.vpj", -1);
  EXPECT_EQ(rig.OpenName(), "/data/b.vpj");
  char first[256] = {};
  AppGlobals->MRUFileList.Get(0, first);
  EXPECT_STREQ(first, "/data/a.vpj");
}

TEST(TMainFormProjectDock, ClosingTheDockAsksTheProjectWindowAndClosesTheProject) {
  TCommandsRig rig;
  rig.Form().show();
  rig.Form().DoCmd_FileOpen("/data/a.vpj", -1);
  ASSERT_TRUE(rig.DockShown());
  rig.Project()->Project()->SetModified(1);
  QDockWidget& dock = Vantor::Control<QDockWidget>(rig.Form(), "ProjectDockableWnd");
  TScriptedDialogService dialogs;
  dialogs.ExpectMessageBox(Win32::IDCANCEL);
  dock.close();
  EXPECT_TRUE(rig.DockShown());
  EXPECT_EQ(rig.OpenName(), "/data/a.vpj");
  dialogs.ExpectMessageBox(Win32::IDYES); // saved under its name, then closed
  dock.close();
  EXPECT_FALSE(rig.DockShown());
  EXPECT_TRUE(ProjectForm.isNull());
}

TEST(TMainFormDoCmdFileNew, ANewProjectThatIsNotSavedIsClosedAgain) {
  TCommandsRig rig;
  TScriptedDialogService dialogs;
  dialogs.ExpectSaveFileName({}); // cancelled
  rig.Form().DoCmd_FileNew();
  EXPECT_TRUE(ProjectForm.isNull());
  EXPECT_FALSE(rig.DockShown());
  // Saved into a folder that exists: one that does not is refused, naming it.
  const OrtivexTest::TTempFolder folder;
  const std::string file = folder.File("new.vpj");
  dialogs.ExpectSaveFileName({file, 1});
  rig.Form().DoCmd_FileNew();
  EXPECT_EQ(rig.OpenName(), file);
  EXPECT_TRUE(rig.DockShown());
}

// A project window that notes the image files handed to it instead of reading them.
class TRecordingProjectForm : public TProjectFormImp {
public:
  using TProjectFormImp::TProjectFormImp;
  void DoCmd_AddSrcImage(const std::string& path) override { paths.push_back(path); }
  std::vector<std::string> paths;
};

TEST(TMainFormOnDropFiles, OneProjectFileOpensOtherFilesJoinTheOpenProject) {
  TCommandsRig rig;
  struct TRestoreMaker {
    decltype(NewAppProjectForm) saved = NewAppProjectForm;
    ~TRestoreMaker() { NewAppProjectForm = saved; }
  } restore;
  NewAppProjectForm = [](QWidget* owner, VantorLib::IVantorProject* project) -> TProjectForm* {
    return new TRecordingProjectForm(owner, project);
  };
  rig.Form().OnDropFiles({"/data/photo.jpg"}); // no project: ignored
  EXPECT_TRUE(ProjectForm.isNull());
  rig.Form().OnDropFiles({"/data/a.vpj"});
  EXPECT_EQ(rig.OpenName(), "/data/a.vpj");
  rig.Form().OnDropFiles({"/data/b.vpj", "/data/c.vpj"});
  EXPECT_EQ(rig.OpenName(), "/data/a.vpj");
  ASSERT_NE(dynamic_cast<TRecordingProjectForm*>(rig.Project()), nullptr);
  EXPECT_EQ(dynamic_cast<TRecordingProjectForm*>(rig.Project())->paths,
            (std::vector<std::string>{"/data/b.vpj", "/data/c.vpj"}));
  // A single project file: the open project is saved, closed and the dropped one opened.
  rig.Form().InvalidateCmdStates(/*now=*/true);
  rig.Form().OnDropFiles({"/data/d.vpj"});
  EXPECT_EQ(rig.OpenName(), "/data/d.vpj");
}

TEST(TMainFormDoCmdSwitchLanguage, ALanguageWhoseFileIsMissingKeepsTheOldOne) {
  TCommandsRig rig;
  AppGlobals->IniFile.WriteString("StartUp", "Language3", "Deutsch|DEU");
  const std::string before = GetCmdTableMessage(110);
  TScriptedDialogService dialogs;
  dialogs.ExpectMessageBox(Win32::IDOK);
  rig.Form().DoCmd_SwitchLanguage(1423);
  ASSERT_EQ(dialogs.Calls().size(), 1u);
  EXPECT_NE(dialogs.Calls()[0].text.find("Vantor2002.DEU"), std::string::npos);
  EXPECT_EQ(AppGlobals->Language, 1);
  EXPECT_EQ(AppGlobals->IniFile.ReadInteger("StartUp", "Language", 0), 1);
  EXPECT_EQ(GetCmdTableMessage(110), before);
  // A language whose files exist is taken.
  rig.Form().DoCmd_SwitchLanguage(1422);
  EXPECT_EQ(AppGlobals->Language, 2);
  EXPECT_EQ(AppGlobals->IniFile.ReadInteger("StartUp", "Language", 0), 2);
  EXPECT_NE(GetCmdTableMessage(110), before);
}

TEST(TMainFormProcessOnClick, AnOrthoModeRebindsTheOrthoButtonWithItsPicture) {
  TCommandsRig rig;
  ASSERT_TRUE(rig.Form().ProcessOnClick(826));
  QAction& ortho = Vantor::Control<QAction>(rig.Form(), "Snap_OrthoToolButton");
  uint16_t bound = 0;
  for (const TDKGUICmdControl& r : rig.Form().Registrations())
    if (r.control == &ortho) bound = r.cmdId;
  EXPECT_EQ(bound, 826);
  EXPECT_EQ(ortho.icon().cacheKey(), Vantor::Control<QAction>(rig.Form(), "Snap_45OrthoToolButton").icon().cacheKey());
}

TEST(TMainFormProcessOnClick, DockCommandsToggleTheirDocks) {
  TCommandsRig rig;
  rig.Form().show();
  QDockWidget& tables = Vantor::Control<QDockWidget>(rig.Form(), "DataTabsDockableWnd");
  QDockWidget& editor = Vantor::Control<QDockWidget>(rig.Form(), "CmdEditorDockableWnd");
  const bool tablesShown = !tables.isHidden();
  ASSERT_TRUE(rig.Form().ProcessOnClick(1310));
  EXPECT_EQ(!tables.isHidden(), !tablesShown);
  ASSERT_TRUE(rig.Form().ProcessOnClick(1311));
  EXPECT_TRUE(editor.isHidden());
  ASSERT_TRUE(rig.Form().ProcessOnClick(1311));
  EXPECT_FALSE(editor.isHidden());
  QApplication::setActiveWindow(&rig.Form());
  ASSERT_TRUE(rig.Form().ProcessOnClick(1309));
  EXPECT_EQ(QApplication::focusWidget(), &AppCmdEditor->CmdRE());
}

// Window > Command line (F11) brings back a command line that was hidden or left floating off the
// screen (it did nothing then: the line stayed missing); the window's own moves of the focus to the
// command line (its activation, a key nobody took) leave a hidden one hidden.
TEST(TMainFormProcessOnClick, F11BringsBackAHiddenOrOffScreenCommandLine) {
  TCommandsRig rig;
  rig.Form().show();
  QApplication::setActiveWindow(&rig.Form());
  QDockWidget& editor = Vantor::Control<QDockWidget>(rig.Form(), "CmdEditorDockableWnd");
  const QRect screen = rig.Form().screen()->availableGeometry();
  struct Case {
    const char* name;
    bool floating;
    QPoint at; // where a floating one was left
  };
  const Case cases[] = {{"docked", false, {}},
                        {"floating on the screen", true, screen.topLeft() + QPoint(40, 40)},
                        {"floating off the screen", true, screen.bottomRight() + QPoint(3000, 3000)},
                        {"floating left of the screen", true, screen.topLeft() - QPoint(5000, 0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    editor.setFloating(c.floating);
    if (c.floating) editor.move(c.at);
    editor.hide();
    rig.Form().ExecuteCmd(kCmdFocusCmdEditor);
    EXPECT_TRUE(editor.isHidden()) << "the window's own focus";
    QTest::keyClick(&rig.Form(), Qt::Key_F11);
    QApplication::processEvents();
    EXPECT_FALSE(editor.isHidden());
    EXPECT_EQ(editor.isFloating(), c.floating);
    if (c.floating) {
      const QRect frame = editor.frameGeometry();
      EXPECT_TRUE(screen.contains(QPoint(frame.center().x(), frame.top() + 4)))
          << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
      if (screen.contains(c.at)) {
        EXPECT_EQ(editor.pos(), c.at) << "left where it was";
      }
    }
    // A floating line has the focus of its own window.
    EXPECT_EQ(c.floating ? editor.focusWidget() : QApplication::focusWidget(), &AppCmdEditor->CmdRE());
  }
  editor.setFloating(false);
}

TEST(TMainFormDoCmdHelpOpenHelp, OpensTheLanguagesHelpOrSaysItIsMissing) {
  TCommandsRig rig;
  TScriptedDialogService dialogs;
  dialogs.ExpectOpenDocument(true);
  rig.Form().DoCmd_HelpOpenHelp();
  ASSERT_EQ(dialogs.Calls().size(), 1u);
  EXPECT_EQ(dialogs.Calls()[0].text, rig.over.tree.Dir() + "Support/Help/ENG/index.html");
  rig.over.tree.Remove("Support/Help/ENG/index.html");
  dialogs.ExpectMessageBox(Win32::IDOK);
  rig.Form().DoCmd_HelpOpenHelp();
  ASSERT_EQ(dialogs.Calls().size(), 2u);
  EXPECT_EQ(dialogs.Calls()[1].text, Toolra::FormatChecked(GetAppMessage(7035), {"Support/Help/ENG/index.html"}));
  EXPECT_EQ(dialogs.Calls()[1].type, Win32::MB_OK | Win32::MB_ICONERROR);
}

TEST(TMainFormDoCmdHelpOpenHelp, WithoutABrowserABoxNamesTheHelpFile) {
  TCommandsRig rig;
  TScriptedDialogService dialogs;
  // Where no program opens it (no web browser: F1 used to show nothing), a box names the file. In Italian
  // the Italian pages, in Italian.
  struct Case {
    uint16_t language;
    const char* file;
  };
  for (const Case& c : {Case{1421, "Support/Help/ENG/index.html"}, Case{1422, "Support/Help/ITA/index.html"}}) {
    SCOPED_TRACE(c.file);
    rig.Form().DoCmd_SwitchLanguage(c.language);
    dialogs.ExpectOpenDocument(false);
    dialogs.ExpectMessageBox(Win32::IDOK);
    const size_t before = dialogs.Calls().size();
    rig.Form().DoCmd_HelpOpenHelp();
    ASSERT_EQ(dialogs.Calls().size(), before + 2);
    EXPECT_EQ(dialogs.Calls()[before].text, rig.over.tree.Dir() + c.file);
    EXPECT_EQ(dialogs.Calls()[before + 1].text, Toolra::FormatChecked(GetAppMessage(kMsgHelpNotOpened),
                                                                      {rig.over.tree.Dir() + c.file}));
    EXPECT_EQ(dialogs.Calls()[before + 1].type, Win32::MB_OK | Win32::MB_ICONINFORMATION);
  }
  rig.Form().DoCmd_SwitchLanguage(1421);
}

TEST(TMainFormAppIdle, TheFirstIdleMomentWaitsForTheStartUpWindowAndOpensTheCommandLineProjectOnce) {
  TCommandsRig rig;
  CommandLineProject = "/data/cl.vpj";
  StartupWindow = new TAboutBoxForm_Aurevia;
  bool disabledWhileWaiting = false;
  QTimer::singleShot(0, [&] {
    disabledWhileWaiting = !rig.Form().isEnabled();
    delete StartupWindow;
  });
  bool done = true;
  rig.Form().AppIdle(done);
  CommandLineProject.clear();
  EXPECT_TRUE(disabledWhileWaiting);
  EXPECT_TRUE(rig.Form().isEnabled());
  EXPECT_EQ(rig.OpenName(), "/data/cl.vpj");
  rig.Form().AppIdle(done);
  rig.Form().AppIdle(done);
  EXPECT_EQ(TFakeProject::made, 1);
}

// A project named on the command line whose opening shows a box while the start-up window is up (its
// file written by an earlier or a later version; a file that cannot be read), with the program's own
// boxes: the box stands in front of the start-up window, active; a click on the start-up window leaves
// it, and so does Escape, which closes the start-up window; Escape again answers the box; the first
// idle moment then ends with the main window enabled.
TEST(TMainFormAppIdle, TheBoxOfTheCommandLineProjectIsInFrontOfTheStartupWindow) {
  const struct Row {
    const char* name;
    bool loads;
    uint32_t version;
  } rows[] = {{"EarlierVersion", true, 0x20000}, {"LaterVersion", true, 0x40000}, {"Unreadable", false, 0x30000}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TCommandsRig rig;
    TFakeProject::loads = row.loads;
    TFakeProject::loadVersion = row.version;
    rig.Form().show();
    TQtDialogService boxes;
    IDialogService* scripted = InstallDialogService(&boxes);
    CommandLineProject = "/data/cl.vpj";
    const VantorTesting::TStacking stacking;
    OpenStartupWindow();
    rig.Form().raise(); // a window manager that put the main window over it
    // The start-up window, which the first key closes, is seen: right behind the box, over the main window.
    bool startupSeen = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
      QWidget* box = QApplication::activeModalWidget();
      if (box == nullptr || box == StartupWindow || !box->isVisible()) return;
      look.stop();
      startupSeen = stacking.Above(box, StartupWindow) && stacking.Above(StartupWindow, &rig.Form());
    });
    look.start(0);
    VantorTesting::TBoxOverStartup seen;
    bool acted = false;
    VantorTesting::ActOnNextBoxOverStartupWindow(seen, acted);
    // Should the start-up window outlive the box (a fault), the first idle moment would wait for it.
    QTimer fault;
    fault.setSingleShot(true);
    QObject::connect(&fault, &QTimer::timeout, [] { delete StartupWindow; });
    fault.start(10000);
    // The program's loop runs the first idle moment, as at a start: it is never entered again from
    // inside the box's loop nor from the start-up window's wait.
    QEventLoop program;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (acted && StartupWindow == nullptr && QApplication::activeModalWidget() == nullptr && rig.Form().isEnabled())
        program.quit();
    });
    poll.start(20);
    QTimer::singleShot(20000, &program, &QEventLoop::quit);
    program.exec();
    CommandLineProject.clear();
    InstallDialogService(scripted);
    ASSERT_TRUE(acted);
    VantorTesting::ExpectInFrontAndAnsweredOnlyWhenSeen(seen);
    EXPECT_TRUE(startupSeen);
    EXPECT_EQ(StartupWindow, nullptr);
    EXPECT_TRUE(rig.Form().isEnabled());
    EXPECT_EQ(rig.OpenName(), row.loads ? "/data/cl.vpj" : "<none>");
  }
}

// A main window that counts how deep its idle handling is nested.
class TIdleDepthMainForm : public TMainForm {
public:
  void AppIdle(bool& done) override {
    deepest = std::max(deepest, ++depth);
    TMainForm::AppIdle(done);
    --depth;
  }
  int depth = 0;
  int deepest = 0;
};

// A message box that, as a real one, runs its own event loop until the user answers, with events
// coming in all the while (a user moving the mouse).
class TBoxWithItsOwnLoop : public TScriptedDialogService {
public:
  int32_t MessageBox(const std::string& text, const std::string& caption, uint32_t type) override {
    QEventLoop box;
    QTimer events;
    QObject::connect(&events, &QTimer::timeout, [] {});
    events.start(5);
    QTimer::singleShot(150, &box, &QEventLoop::quit);
    box.exec();
    return TScriptedDialogService::MessageBox(text, caption, type);
  }
};

// The project named on the command line opens at the first idle moment, under the start-up window,
// and its opening shows a box: the idle handling is not entered again from inside the box's loop
// (it used to be, at every idle moment of the loop, until the stack overflowed).
TEST(TMainFormAppIdle, AProjectNamedOnTheCommandLineWhoseOpeningShowsABoxOpensOnce) {
  TCommandsRigOf<TIdleDepthMainForm> rig;
  TFakeProject::loadVersion = 0x20000;
  TIdleDepthMainForm& form = rig.Form();
  form.show();
  CommandLineProject = "/data/cl.vpj";
  StartupWindow = new TAboutBoxForm_Aurevia;
  StartupWindow->show();
  TBoxWithItsOwnLoop dialogs;
  dialogs.ExpectMessageBox(Win32::IDOK);
  // The user clicks the start-up window away once the box is answered.
  QTimer::singleShot(400, [] { delete StartupWindow; });
  QEventLoop program;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (StartupWindow == nullptr && !ProjectForm.isNull() && form.isEnabled()) program.quit();
  });
  poll.start(20);
  QTimer::singleShot(10000, &program, &QEventLoop::quit);
  program.exec();
  CommandLineProject.clear();
  EXPECT_EQ(form.deepest, 1);
  ASSERT_EQ(dialogs.Calls().size(), 1u);
  EXPECT_EQ(dialogs.Calls()[0].type, Win32::MB_OK | Win32::MB_ICONINFORMATION);
  EXPECT_EQ(TFakeProject::made, 1);
  EXPECT_EQ(rig.OpenName(), "/data/cl.vpj");
  EXPECT_TRUE(form.isEnabled());
}

} // namespace
} // namespace Vantor
