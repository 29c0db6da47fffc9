#include "shell/TMainForm.h"

#include "Ini/tests/ConfigParser.h"
#include "ShellFixtures.h"
#include "TInstallTree.h"
#include "TScriptedDialogService.h"
#include "Win32/MessageBox.h"
#include "shell/ExceptionBox.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <gtest/gtest.h>

namespace Vantor {
namespace {

using VantorTesting::TInstallTree;

// A window that refuses to close while `refuse` is set; when it accepts, it deletes itself as the
// program's windows do. Counts the close requests it gets in `requests`.
class TRefusingWindow : public QWidget {
public:
  explicit TRefusingWindow(int& requests) : requests_(requests) { setAttribute(Qt::WA_DeleteOnClose); }
  bool refuse = true;

protected:
  void closeEvent(QCloseEvent* event) override {
    ++requests_;
    if (refuse)
      event->ignore();
    else
      event->accept();
  }

private:
  int& requests_;
};

QRect ScreenRect() { return QGuiApplication::primaryScreen()->geometry(); }

// The main window made over a settings file and given back to the caller, who closes or deletes it.
TMainForm* MainFormOver(const TInstallTree& tree, const std::string& lastSession) {
  tree.Write("Ortivex.ini", "[LastSession]\n" + lastSession);
  LoadGlobals(tree.ExePath());
  return new TMainForm;
}

TEST(TMainFormLoaded, PlacesTheWindowFromTheStoredRectangleOnlyWhenItFitsTheScreen) {
  const QRect screen = ScreenRect();
  QRect designed(QPoint(), QSize(768, 590));
  designed.moveCenter(screen.center());
  const int right = screen.width() - 1;
  const int bottom = screen.height() - 1;
  struct Case { const char* name; std::string stored; QRect expected; };
  const Case cases[] = {
      {"Nothing", "", designed},
      {"Stored", "MainWindowX1=10\nMainWindowY1=20\nMainWindowX2=609\nMainWindowY2=469\n",
       QRect(10, 20, 600, 450)},
      {"WholeScreen",
       "MainWindowX1=0\nMainWindowY1=0\nMainWindowX2=" + std::to_string(right) +
           "\nMainWindowY2=" + std::to_string(bottom) + "\n",
       QRect(0, 0, right + 1, bottom + 1)},
      {"NarrowerThan401", "MainWindowX1=10\nMainWindowY1=20\nMainWindowX2=409\nMainWindowY2=469\n", designed},
      {"LowerThan301", "MainWindowX1=10\nMainWindowY1=20\nMainWindowX2=609\nMainWindowY2=319\n", designed},
      {"PastTheRightEdge",
       "MainWindowX1=100\nMainWindowY1=20\nMainWindowX2=" + std::to_string(right + 1) +
           "\nMainWindowY2=469\n",
       designed},
      {"LeftOfTheScreen", "MainWindowX1=-1\nMainWindowY1=20\nMainWindowX2=600\nMainWindowY2=469\n", designed},
      {"OverflowingNumbers",
       "MainWindowX1=-2147483648\nMainWindowY1=0\nMainWindowX2=2147483647\nMainWindowY2=469\n", designed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TInstallTree tree;
    TMainForm* form = MainFormOver(tree, c.stored);
    EXPECT_EQ(form->geometry(), c.expected);
    EXPECT_FALSE(form->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(form->minimumSize(), QSize(500, 400));
    delete form;
    VantorTesting::ExpectShellShutDown();
  }
}

TEST(TMainFormClose, StoresThePlacementAndWritesItAtExit) {
  const TInstallTree tree;
  TMainForm* form = MainFormOver(tree, "");
  form->show();
  form->setGeometry(30, 40, 640, 480);
  EXPECT_TRUE(form->close());
  VantorTesting::ProcessDeferredDeletes();
  VantorTesting::ExpectShellShutDown();
  using Entries = std::map<std::string, std::string>;
  EXPECT_EQ(OrtivexTest::ReadSectionWithConfigParser(tree.File("Ortivex.ini"), "LastSession"),
            (Entries{{"MainWindowMaximized", "0"}, {"MainWindowX1", "30"}, {"MainWindowX2", "669"},
                     {"MainWindowY1", "40"}, {"MainWindowY2", "519"}}));
}

TEST(TMainFormClose, AMaximizedWindowOpensMaximizedOverItsDesignedSize) {
  const TInstallTree tree;
  TMainForm* form = MainFormOver(tree, "");
  form->showMaximized();
  EXPECT_TRUE(form->close());
  VantorTesting::ProcessDeferredDeletes();
  const auto session = OrtivexTest::ReadSectionWithConfigParser(tree.File("Ortivex.ini"), "LastSession");
  ASSERT_TRUE(session);
  EXPECT_EQ(session->at("MainWindowMaximized"), "1");
  EXPECT_NE(session->at("MainWindowX2"), "-1"); // the maximized rectangle is written too

  LoadGlobals(tree.ExePath());
  form = new TMainForm;
  EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
  EXPECT_EQ(form->normalGeometry().size(), QSize(768, 590));
  delete form;
}

TEST(TMainFormClose, AnMdiChildLeftKeepsTheWindowOpenWithThePlacementKept) {
  const TInstallTree tree;
  TMainForm* form = MainFormOver(tree, "");
  form->show();
  int requests = 0;
  auto* child = new TRefusingWindow(requests);
  form->MDIClient()->addSubWindow(child)->show();
  form->setGeometry(30, 40, 640, 480);
  EXPECT_FALSE(form->close());
  VantorTesting::ProcessDeferredDeletes();
  ASSERT_EQ(MainForm, form);
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(form->isEnabled());
  EXPECT_EQ(AppGlobals->MainWindowX2, 669); // stored, written only at the final exit
  EXPECT_EQ(OrtivexTest::ReadSectionWithConfigParser(tree.File("Ortivex.ini"), "LastSession"),
            (std::map<std::string, std::string>{}));
  EXPECT_EQ(requests, 0); // only the project window is asked
  delete child->parentWidget();
  EXPECT_TRUE(form->close());
  VantorTesting::ProcessDeferredDeletes();
  VantorTesting::ExpectShellShutDown();
}

TEST(TMainFormClose, AProjectWindowThatRefusesKeepsTheProgramRunning) {
  const TInstallTree tree;
  TMainForm* form = MainFormOver(tree, "");
  form->show();
  int requests = 0;
  auto* project = new TRefusingWindow(requests);
  ProjectForm = project;
  EXPECT_FALSE(form->close());
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(ProjectForm, project);
  EXPECT_EQ(MainForm, form);
  EXPECT_TRUE(form->isEnabled());

  project->refuse = false;
  EXPECT_TRUE(form->close());
  EXPECT_EQ(requests, 2);
  EXPECT_TRUE(ProjectForm.isNull());
  VantorTesting::ProcessDeferredDeletes();
  VantorTesting::ExpectShellShutDown();
}

TEST(TMainFormCloseAllWindows, DeletesTheProjectWindowAtOnceWhenNotAsking) {
  const TInstallTree tree;
  TMainForm* form = MainFormOver(tree, "");
  int requests = 0;
  ProjectForm = new TRefusingWindow(requests);
  EXPECT_TRUE(form->CloseAllWindows(/*askUser=*/false));
  EXPECT_TRUE(ProjectForm.isNull());
  EXPECT_EQ(requests, 0);
  EXPECT_TRUE(form->CloseAllWindows(/*askUser=*/true)); // none left
  delete form;
}

TEST(RunGuarded, ShowsTheExceptionWithClassAndMethodAndAnswersFalse) {
  VantorTesting::TScriptedDialogService dialogs;
  dialogs.ExpectMessageBox(Win32::IDOK);
  dialogs.ExpectMessageBox(Win32::IDOK);
  EXPECT_FALSE(RunGuarded("TMainForm", "FormCreate", [] { throw std::runtime_error("no toolbars.ini"); }));
  EXPECT_FALSE(RunGuarded("TMainForm", "FormClose", [] { throw 42; }));
  EXPECT_TRUE(RunGuarded("TMainForm", "FormShow", [] {}));
  ASSERT_EQ(dialogs.Calls().size(), 2u);
  EXPECT_EQ(dialogs.Calls()[0].text, "[TMainForm::FormCreate()]\n\nException: no toolbars.ini");
  EXPECT_EQ(dialogs.Calls()[1].text, "[TMainForm::FormClose()]\n\nException: ");
}

} // namespace
} // namespace Vantor
