#include "shell/DialogService.h"

#include "ShellFixtures.h"
#include "TInstallTree.h"
#include "TScriptedDialogService.h"
#include "Win32/MessageBox.h"
#include "dialogs/OpenImageProgress.h"
#include "dialogs/TProgressWaitDialog.h"
#include "dialogs/VectorExport.h"
#include "shell/TAboutBoxForm_Aurevia.h"
#include "shell/TQtDialogService.h"

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace Vantor {
namespace {

using namespace Win32;
using Answers = std::vector<int32_t>;

TEST(NameFiltersOf, TurnsDescriptionPatternPairsIntoQtFilters) {
  struct Case { const char* filter; std::vector<std::string> expected; };
  const Case cases[] = {
      {"", {}},
      {"Projects|*.vpf", {"Projects (*.vpf)"}},
      {"Images|*.jpg;*.jpeg; *.tif|All files|*.*", {"Images (*.jpg *.jpeg *.tif)", "All files (*.*)"}},
      {"JPEG images (*.jpg;*.jpeg)|*.jpg;*.jpeg", {"JPEG images (*.jpg *.jpeg)"}},
      {"Bitmaps (*.bmp)|*.bmp", {"Bitmaps (*.bmp)"}},
      {"Drawing (version 2)|*.dxf", {"Drawing (version 2) (*.dxf)"}},
      {"|*.txt", {"(*.txt)"}},
      {"No patterns||Text|*.txt", {"Text (*.txt)"}},
      {"Dangling description", {}},
      {"Text|*.txt|Dangling", {"Text (*.txt)"}},
  };
  for (const Case& c : cases) EXPECT_EQ(NameFiltersOf(c.filter), c.expected) << c.filter;
}

TEST(ButtonsOfMessageBox, GivesTheButtonsDefaultAndEscapeOfEachType) {
  struct Case { uint32_t type; Answers answers; int32_t defaultAnswer; int32_t escape; };
  const Case cases[] = {
      {MB_OK, {IDOK}, IDOK, IDOK},
      {MB_OK | MB_ICONERROR | MB_DEFBUTTON3, {IDOK}, IDOK, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE, IDABORT},
      {MB_YESNOCANCEL | MB_ICONQUESTION, {IDYES, IDNO, IDCANCEL}, IDYES, IDCANCEL},
      {MB_YESNO | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO, IDNO},
      {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL},
      {0x0E, {IDOK}, IDOK, IDOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const TMessageBoxButtons buttons = ButtonsOfMessageBox(c.type);
    EXPECT_EQ(buttons.answers, c.answers);
    EXPECT_EQ(buttons.defaultAnswer, c.defaultAnswer);
    EXPECT_EQ(buttons.escapeAnswer, c.escape);
  }
}

TEST(InstallDialogService, RoutesTheLibrariesMessageBoxesWhileInstalled) {
  IDialogService* before = &Dialogs();
  {
    VantorTesting::TScriptedDialogService dialogs;
    EXPECT_EQ(&Dialogs(), &dialogs);
    dialogs.ExpectMessageBox(IDNO);
    dialogs.ExpectMessageBox(IDOK);
    EXPECT_EQ(MessageBoxA("Save the project?", "ORTIVEX 2003", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, nullptr, MB_OK), IDOK);
    ASSERT_EQ(dialogs.Calls().size(), 2u);
    EXPECT_EQ(dialogs.Calls()[0].text, "Save the project?");
    EXPECT_EQ(dialogs.Calls()[0].caption, "ORTIVEX 2003");
    EXPECT_EQ(dialogs.Calls()[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(dialogs.Calls()[1].text, "");
  }
  EXPECT_EQ(&Dialogs(), before);
}

// Runs `act` on the modal window as soon as it shows.
void WhenModalShows(std::function<void(QWidget&)> act) {
  QTimer::singleShot(0, [act] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    act(*modal);
  });
}

TEST(TQtDialogServiceMessageBox, AnswersTheButtonClickedOrTheEscapeAnswer) {
  struct Case { uint32_t type; QMessageBox::StandardButton clicked; int32_t answer; };
  const Case cases[] = {
      {MB_OK, QMessageBox::Ok, IDOK},
      {MB_OKCANCEL, QMessageBox::Cancel, IDCANCEL},
      {MB_ABORTRETRYIGNORE, QMessageBox::Retry, IDRETRY},
      {MB_YESNOCANCEL | MB_ICONWARNING, QMessageBox::No, IDNO},
      {MB_YESNO, QMessageBox::Yes, IDYES},
      {MB_RETRYCANCEL, QMessageBox::NoButton, IDCANCEL}, // Escape
      {MB_YESNO, QMessageBox::NoButton, IDNO},           // Escape
      {MB_OK | MB_ICONINFORMATION, QMessageBox::NoButton, IDOK},
  };
  TQtDialogService service;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    WhenModalShows([&c](QWidget& modal) {
      auto& box = static_cast<QMessageBox&>(modal);
      EXPECT_EQ(box.text(), "Text");
      EXPECT_EQ(box.windowTitle(), "Caption");
      if (c.clicked == QMessageBox::NoButton)
        QTest::keyClick(&box, Qt::Key_Escape);
      else
        box.button(c.clicked)->click();
    });
    EXPECT_EQ(service.MessageBox("Text", "Caption", c.type), c.answer);
  }
}

// The start-up window as start-up leaves it (on top of every window, the active one) while it lives.
struct TStartupWindowUp {
  TStartupWindowUp() {
    OpenStartupWindow();
    for (int i = 0; i < 100 && QApplication::activeWindow() != StartupWindow; ++i) QCoreApplication::processEvents();
  }
  ~TStartupWindowUp() {
    VantorTesting::ProcessDeferredDeletes();
    delete StartupWindow;
  }
  TStartupWindowUp(const TStartupWindowUp&) = delete;
  TStartupWindowUp& operator=(const TStartupWindowUp&) = delete;
};

// A project named on the command line opened under the start-up window, which stays on top, and its
// note came under it holding the keys: Escape, the key that closes the start-up window, answered the
// note unseen. Every kind of box the service shows stands in front of the start-up window, active and
// modal to the whole program (never the child of the start-up window, which goes on the first key); a
// click on the start-up window leaves it; the first key closes the start-up window and not the box,
// whichever key it is (Escape, Enter on the default button, a button's letter); only then does the box
// take its answer.
TEST(TQtDialogServiceBoxes, EachShowsInFrontOfTheStartupWindowAndOnlyAKeySeenAnswersIt) {
  const VantorTesting::TInstallTree tree;
  const VantorTesting::TLoadedGlobals loaded(tree);
  TQtDialogService service;
  const struct Row {
    const char* name;
    std::function<int32_t()> show;
    Qt::Key key; // pressed while the start-up window is up
    int32_t answer; // that of the Escape after
  } rows[] = {
      {"Note", [&] { return service.MessageBox("Left out: a line.", "", MB_OK | MB_ICONWARNING); }, Qt::Key_Escape, IDOK},
      {"NoteWithDetails",
       [&] { return service.MessageBoxWithDetails("Left out: 2 lines.", "line 1\nline 2", "", MB_OK | MB_ICONWARNING); },
       Qt::Key_Return, IDOK},
      {"Question", [&] { return service.MessageBox("Save it?", "", MB_YESNOCANCEL | MB_ICONQUESTION); }, Qt::Key_Return,
       IDCANCEL},
      {"QuestionsLetter", [&] { return service.MessageBox("Save it?", "", MB_YESNO | MB_ICONQUESTION); }, Qt::Key_Y, IDNO},
      {"FileDialog",
       [&] {
         TFileDialogRequest request;
         request.initialDir = tree.Dir();
         TFileDialogAnswer answer;
         return service.GetOpenFileName(request, answer) ? 1 : 0;
       },
       Qt::Key_Escape, 0},
      {"Dialog",
       [&] {
         QDialog dialog;
         (new QVBoxLayout(&dialog))->addWidget(new QLineEdit(&dialog));
         return service.RunModal(dialog);
       },
       Qt::Key_Escape, QDialog::Rejected},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TStartupWindowUp startup;
    VantorTesting::TBoxOverStartup seen;
    bool acted = false;
    VantorTesting::ActOnNextBoxOverStartupWindow(seen, acted, row.key);
    EXPECT_EQ(row.show(), row.answer);
    ASSERT_TRUE(acted);
    VantorTesting::ExpectInFrontAndAnsweredOnlyWhenSeen(seen);
    VantorTesting::ProcessDeferredDeletes();
    EXPECT_EQ(StartupWindow, nullptr);
  }
}

// A box answered with a click while the start-up window is still up: the start-up window takes its
// place on top again, in front of the main window it introduces. Without a window on top a box does
// not take that place (it is modal and active all the same).
TEST(TQtDialogServiceBoxes, TheStartupWindowLeftUpIsOnTopAgainAfterTheBox) {
  const VantorTesting::TInstallTree tree;
  const VantorTesting::TLoadedGlobals loaded(tree);
  TQtDialogService service;
  const auto clickOk = [](QWidget& modal) { static_cast<QMessageBox&>(modal).button(QMessageBox::Ok)->click(); };
  {
    const TStartupWindowUp startup;
    WhenModalShows(clickOk);
    EXPECT_EQ(service.MessageBox("Note.", "", MB_OK), IDOK);
    ASSERT_NE(StartupWindow, nullptr);
    EXPECT_TRUE(StartupWindow->isVisible());
    EXPECT_TRUE(StartupWindow->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(StartupWindow->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
  }
  WhenModalShows([&](QWidget& modal) {
    EXPECT_FALSE(modal.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(modal.windowModality(), Qt::ApplicationModal);
    clickOk(modal);
  });
  EXPECT_EQ(service.MessageBox("Note.", "", MB_OK), IDOK);
}

// One progress window's run over `mainWindow`, `act` done on the window while it runs.
using TProgressRunner = std::function<void(QWidget& mainWindow, const std::function<void(TProgressWaitDialog&)>& act)>;

template <class Window>
TProgressRunner RunnerOf(QPointer<Window>& slot) {
  return [&slot](QWidget& mainWindow, const std::function<void(TProgressWaitDialog&)>& act) {
    const TProgressWindowRun<Window> run(slot, &mainWindow, QStringLiteral("Looking for facade.jpg (1 of 1)..."));
    act(*run);
  };
}

// During an opening's search for a moved photo, Escape meant for the start-up window cancelled the search,
// and a note shown meanwhile put the start-up window back over the search's window; under a window
// manager the main window, raised with the modal search window, hid the start-up window. Every progress window
// stands in front of the start-up window (which gives way) and of the main window; the first key closes
// the start-up window and leaves the run going; a box over the run, once answered, leaves the progress
// window in front and the start-up window behind it, which stays on top again only once the run is over.
TEST(ProgressWindowsInFront, StandInFrontOfTheStartupWindowAndLeaveItItsKey) {
  const VantorTesting::TInstallTree tree;
  const VantorTesting::TLoadedGlobals loaded(tree);
  TQtDialogService service;
  const struct {
    const char* name;
    TProgressRunner run;
  } rows[] = {{"rectification", RunnerOf(RectifyWaitDialog)},     {"mosaic", RunnerOf(MosaicizingWaitDialog)},
              {"print", RunnerOf(PrintWaitDialog)},               {"opening", RunnerOf(OpenImageWaitDialog)},
              {"addition", RunnerOf(AddImagesWaitDialog)},        {"save", RunnerOf(SaveProjectWaitDialog)},
              {"search", RunnerOf(FindMovedImagesWaitDialog)},    {"export", RunnerOf(VectExportWaitDialog)}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const VantorTesting::TStacking stacking;
    QWidget mainWindow;
    mainWindow.show();
    const TStartupWindowUp startup;
    const auto inFront = [&](const TProgressWaitDialog& window) {
      EXPECT_TRUE(stacking.Above(&window, StartupWindow));
      EXPECT_TRUE(stacking.Above(StartupWindow, &mainWindow)) << "the start-up window seen behind it";
      EXPECT_FALSE(StartupWindow->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
      EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
      // A window manager raises a modal window's owner with it: the main window hid the start-up window.
      EXPECT_EQ(window.windowHandle()->transientParent(), StartupWindow->windowHandle())
          << "raised with the start-up window, not with the main window";
    };
    row.run(mainWindow, [&](TProgressWaitDialog& window) {
      inFront(window);
      WhenModalShows([](QWidget& modal) { static_cast<QMessageBox&>(modal).button(QMessageBox::Ok)->click(); });
      EXPECT_EQ(service.MessageBox("2 photos not found.", "", MB_OK | MB_ICONWARNING), IDOK);
      ASSERT_NE(StartupWindow, nullptr);
      inFront(window);
    });
    ASSERT_NE(StartupWindow, nullptr);
    EXPECT_TRUE(StartupWindow->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << "on top again after the run";
    row.run(mainWindow, [&](TProgressWaitDialog& window) {
      QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
      VantorTesting::ProcessDeferredDeletes();
      EXPECT_EQ(StartupWindow, nullptr);
      EXPECT_FALSE(window.Cancelled()) << "the key was the start-up window's";
      QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
      EXPECT_TRUE(window.Cancelled());
    });
    // The window it stood over gone, a window manager gave the keys to none, and the next box none too.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &mainWindow) << "the keys back to the main window";
  }
}

// A progress window grown for a long file name on a small screen put its Cancel past the screen's right
// edge. Grown, it is placed again within the screen.
TEST(ProgressWindowsInFront, GrownForALongNameStaysOnTheScreen) {
  const VantorTesting::TInstallTree tree;
  const VantorTesting::TLoadedGlobals loaded(tree);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget mainWindow;
  mainWindow.show();
  const TProgressWindowRun<TFindMovedImagesWaitDialog> run(FindMovedImagesWaitDialog, &mainWindow, "Looking...");
  // Where Qt centres the window on a screen, before the name comes.
  run->move(screen.center() - QPoint(run->width() / 2, run->height() / 2));
  run->SetPhase("Looking for " + QString(200, QLatin1Char('W')) + ".jpg in the project's folder (1 of 40)...");
  QApplication::processEvents();
  const QRect cancel(run->CancelButton()->mapToGlobal(QPoint(0, 0)), run->CancelButton()->size());
  EXPECT_TRUE(screen.contains(run->frameGeometry())) << run->frameGeometry().x() << " + " << run->frameGeometry().width();
  EXPECT_TRUE(screen.contains(cancel));
}

// A window grown past an edge of a screen from 768 x 590 to 1920 x 1080 comes back within it, moved
// no more than it must; one that fits stays where it is.
TEST(ProgressWindowsInFront, PlacedWithinTheScreenMovedNoMoreThanItMust) {
  const struct {
    QSize screen;
    QRect frame;
    QPoint placed;
  } rows[] = {{{768, 590}, {181, 249, 760, 92}, {8, 249}},      {{768, 590}, {181, 249, 406, 92}, {181, 249}},
              {{768, 590}, {181, 520, 406, 120}, {181, 470}},   {{768, 590}, {-30, -10, 406, 92}, {0, 0}},
              {{768, 590}, {100, 100, 900, 700}, {0, 0}},       {{1024, 768}, {309, 338, 900, 92}, {124, 338}},
              {{1920, 1080}, {757, 494, 1200, 92}, {720, 494}}, {{1920, 1080}, {757, 494, 406, 92}, {757, 494}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.screen.width() << " x " << row.screen.height() << ", frame at "
                                      << row.frame.x() << ", " << row.frame.y());
    EXPECT_EQ(PlacedWithin(row.frame, QRect(QPoint(0, 0), row.screen)), row.placed);
  }
}

// The question before a project is closed is titled with the project window's caption, and the title
// bar cut it: Qt sizes a box by its text. The box is as wide as its whole title needs where the screen
// has the room, whatever its text; a caption wider than the screen leaves the box on the screen.
TEST(TQtDialogServiceMessageBox, IsAsWideAsItsWholeTitleNeeds) {
  const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
  const struct Row {
    const char* name;
    QString caption;
    const char* text;
  } rows[] = {{"AProjectsName", "Project BUILDING_NORTH_FACADE_SURVEY_2024_Q.prj", "Save it?"},
              {"AShortTextUnderALongCaption", "Georeferencing of BUILDING_NORTH_FACADE_SURVEY_2024_Q_R1.bmp", "No."},
              {"ACaptionWiderThanTheScreen", QString(400, 'W'), "No."}};
  TQtDialogService service;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WhenModalShows([&](QWidget& modal) {
      const int needed = std::min(TitleBarWidth(modal, row.caption), screenWidth);
      EXPECT_GE(modal.width(), needed);
      EXPECT_LE(modal.width(), screenWidth);
      QTest::keyClick(&modal, Qt::Key_Escape);
    });
    service.MessageBox(row.text, row.caption.toStdString(), MB_YESNOCANCEL | MB_ICONQUESTION);
  }
}

// The window manager is given the title with the program's name after it, as Qt adds it, and the
// wizard sized for "Georeferencing" alone had "Georeferencing — ORTIVEX 2003" cut in its title bar. The
// width is that of the title shown, with the room of the bar's icon and buttons.
TEST(TitleShown, IsTheTitleWithTheProgramsNameAsQtGivesItToTheWindowManager) {
  const QString saved = QGuiApplication::applicationDisplayName();
  QGuiApplication::setApplicationDisplayName(QStringLiteral("ORTIVEX 2003"));
  EXPECT_EQ(TitleShown(QStringLiteral("Georeferencing")), QString::fromUtf8("Georeferencing \u2014 ORTIVEX 2003"));
  EXPECT_EQ(TitleShown(QStringLiteral("ORTIVEX 2003")), QStringLiteral("ORTIVEX 2003"));
  EXPECT_EQ(TitleShown(QString()), QStringLiteral("ORTIVEX 2003"));
  QWidget window;
  QFont bold = QApplication::font("QMdiSubWindowTitleBar");
  bold.setBold(true);
  EXPECT_GE(TitleBarWidth(window, QStringLiteral("Georeferencing")),
            QFontMetrics(bold).horizontalAdvance(QString::fromUtf8("Georeferencing \u2014 ORTIVEX 2003")));
  QGuiApplication::setApplicationDisplayName(saved);
}

TEST(TQtDialogServiceGetSaveFileName, AnswersTheNameAndTheFilterInUse) {
  const VantorTesting::TInstallTree tree;
  TQtDialogService service;
  TFileDialogRequest request;
  request.title = "Save the project";
  request.filter = "Projects|*.vpf|All files|*.*";
  request.filterIndex = 1;
  request.defaultExt = "vpf";
  request.initialDir = tree.Dir();
  WhenModalShows([](QWidget& modal) {
    auto& dialog = static_cast<QFileDialog&>(modal);
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog.nameFilters(), (QStringList{"Projects (*.vpf)", "All files (*.*)"}));
    EXPECT_EQ(dialog.selectedNameFilter(), "Projects (*.vpf)");
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText("facade");
    static_cast<QDialog&>(dialog).accept(); // QFileDialog's own accept is protected
  });
  TFileDialogAnswer answer;
  ASSERT_TRUE(service.GetSaveFileName(request, answer));
  EXPECT_EQ(answer.fileName, tree.Dir() + "facade.vpf");
  EXPECT_EQ(answer.filterIndex, 1);

  WhenModalShows([](QWidget& modal) { static_cast<QDialog&>(modal).reject(); });
  TFileDialogAnswer untouched{"kept", 7};
  EXPECT_FALSE(service.GetOpenFileName(request, untouched));
  EXPECT_EQ(untouched.fileName, "kept");
}

} // namespace
} // namespace Vantor

namespace Vantor {
namespace {

TEST(DefaultExtOfFilter, ThePickedPairsFirstPlainExtension) {
  const std::string filter = "JPEG|*.jpg;*.jpeg|Bitmap|*.bmp|All files|*.*|Odd|x*.t?f";
  const std::pair<int, const char*> cases[] = {{1, "jpg"}, {2, "bmp"}, {3, ""}, {4, ""}, {5, ""}, {0, ""}};
  for (const auto& [index, expected] : cases) EXPECT_EQ(DefaultExtOfFilter(filter, index), expected) << index;
}

TEST(TQtDialogServiceGetSaveFileName, TheAppendedExtensionFollowsThePickedFilter) {
  const VantorTesting::TInstallTree tree;
  TQtDialogService service;
  TFileDialogRequest request;
  request.filter = "JPEG|*.jpg|Bitmap|*.bmp";
  request.defaultExt = "jpg";
  request.initialDir = tree.Dir();
  WhenModalShows([](QWidget& modal) {
    auto& dialog = static_cast<QFileDialog&>(modal);
    dialog.selectNameFilter("Bitmap (*.bmp)");
    emit dialog.filterSelected("Bitmap (*.bmp)");
    dialog.findChild<QLineEdit*>("fileNameEdit")->setText("facade");
    static_cast<QDialog&>(dialog).accept();
  });
  TFileDialogAnswer answer;
  ASSERT_TRUE(service.GetSaveFileName(request, answer));
  EXPECT_EQ(answer.fileName, tree.Dir() + "facade.bmp");
  EXPECT_EQ(answer.filterIndex, 2);
}

// Every message box Qt's dialogs ask over the dialog, while it lives: its text recorded, answered with
// `answer`.
class TQuestionsAnswered {
public:
  explicit TQuestionsAnswered(QMessageBox::StandardButton answer) {
    QObject::connect(&timer_, &QTimer::timeout, [this, answer] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      asked.push_back(box->text().toStdString());
      box->button(answer)->click();
    });
    timer_.start(5);
  }
  std::vector<std::string> asked;

private:
  QTimer timer_;
};

// A request for a project's file in `tree`'s folder under `filter`, whose first pair is the projects'.
TFileDialogRequest ProjectFileRequest(const VantorTesting::TInstallTree& tree, const char* filter) {
  TFileDialogRequest request;
  request.filter = filter;
  request.defaultExt = "vpj";
  request.initialDir = tree.Dir();
  return request;
}

// File > Open with "site" typed said "File not found" beside site.vpj. The name typed without an
// extension takes the one of the filter in use, in the open dialog as in the save dialog; the filter
// picked sets it, and a filter of all files adds none.
TEST(TQtDialogServiceGetOpenFileName, ANameTypedWithoutExtensionTakesTheFiltersOne) {
  const VantorTesting::TInstallTree tree;
  tree.Write("site.vpj", "project");
  tree.Write("site.jpg", "photo");
  tree.Write("notes", "no extension");
  TQtDialogService service;
  const TFileDialogRequest request = ProjectFileRequest(tree, "Projects|*.vpj|JPEG images|*.jpg|All files|*.*");
  const struct Row {
    const char* filter; // picked in the dialog; null: the first, as it opens
    const char* typed;
    const char* opened; // null: not found
  } rows[] = {{nullptr, "site", "site.vpj"},           {nullptr, "site.jpg", "site.jpg"},
              {"JPEG images (*.jpg)", "site", "site.jpg"}, {"All files (*.*)", "notes", "notes"},
              {"All files (*.*)", "site", nullptr}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.filter != nullptr ? row.filter : "as opened") + ", " + row.typed);
    TQuestionsAnswered notFound(QMessageBox::Ok);
    WhenModalShows([&row](QWidget& modal) {
      auto& dialog = static_cast<QFileDialog&>(modal);
      if (row.filter != nullptr) {
        dialog.selectNameFilter(row.filter);
        emit dialog.filterSelected(row.filter);
      }
      dialog.findChild<QLineEdit*>("fileNameEdit")->setText(row.typed);
      static_cast<QDialog&>(dialog).accept();
      if (dialog.isVisible()) dialog.reject(); // the name was not found
    });
    TFileDialogAnswer answer;
    EXPECT_EQ(service.GetOpenFileName(request, answer), row.opened != nullptr);
    if (row.opened != nullptr) {
      EXPECT_EQ(answer.fileName, tree.Dir() + row.opened);
      EXPECT_TRUE(notFound.asked.empty());
    } else {
      EXPECT_EQ(notFound.asked.size(), 1u) << "Qt's own \"File not found\"";
    }
  }
}

// An export, a print or a save onto the project's own file asked the dialog's "already exists. Do you
// want to replace it?" first and was refused only after Yes. The request's judge sees the name as the user
// confirms it (with its extension added, and the filter in use) before that question: a name it refuses
// keeps the dialog open on it, unasked; a name it lets through that names a file is asked about as before.
TEST(TQtDialogServiceGetSaveFileName, TheJudgeRefusesANameBeforeTheDialogAsksToReplaceIt) {
  const VantorTesting::TInstallTree tree;
  tree.Write("site.vpj", "the project");
  tree.Write("mine.vpj", "the user's");
  TQtDialogService service;
  TFileDialogRequest request = ProjectFileRequest(tree, "Projects|*.vpj|All files|*.*");
  std::vector<std::pair<std::string, int>> judged;
  request.refuses = [&](const std::string& file, int filterIndex) {
    judged.emplace_back(file, filterIndex);
    return file == tree.Dir() + "site.vpj";
  };
  TQuestionsAnswered replace(QMessageBox::Yes);
  bool stayedOpen = false;
  WhenModalShows([&](QWidget& modal) {
    auto& dialog = static_cast<QFileDialog&>(modal);
    dialog.selectFile("site");
    static_cast<QDialog&>(dialog).accept();
    stayedOpen = dialog.isVisible() && dialog.result() != QDialog::Accepted;
    EXPECT_TRUE(replace.asked.empty()) << "asked before it was refused: " << replace.asked.front();
    if (!stayedOpen) return;
    dialog.selectFile("mine");
    static_cast<QDialog&>(dialog).accept();
    if (dialog.isVisible()) dialog.reject(); // refused too: a failure below
  });
  TFileDialogAnswer answer;
  ASSERT_TRUE(service.GetSaveFileName(request, answer));
  EXPECT_TRUE(stayedOpen) << "the dialog closed on the name refused";
  EXPECT_EQ(judged, (std::vector<std::pair<std::string, int>>{{tree.Dir() + "site.vpj", 1}, {tree.Dir() + "mine.vpj", 1}}));
  EXPECT_EQ(replace.asked.size(), 1u) << "the name let through was not asked about";
  EXPECT_EQ(answer.fileName, tree.Dir() + "mine.vpj");
}

TEST(TQtDialogServiceGetOpenFileName, AMultipleChoiceAnswersEveryFileInOrder) {
  const VantorTesting::TInstallTree tree;
  tree.Write("a.txt", "a");
  tree.Write("b.txt", "b");
  TQtDialogService service;
  TFileDialogRequest request;
  request.initialDir = tree.Dir();
  request.multiSelect = true;
  WhenModalShows([](QWidget& modal) {
    auto& dialog = static_cast<QFileDialog&>(modal);
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
    dialog.findChild<QLineEdit*>("fileNameEdit")->setText("\"a.txt\" \"b.txt\"");
    static_cast<QDialog&>(dialog).accept();
  });
  TFileDialogAnswer answer;
  ASSERT_TRUE(service.GetOpenFileName(request, answer));
  EXPECT_EQ(ChosenFiles(answer), (std::vector<std::string>{tree.Dir() + "a.txt", tree.Dir() + "b.txt"}));
  EXPECT_EQ(ChosenFiles(TFileDialogAnswer{"one", 1}), (std::vector<std::string>{"one"}));
}

} // namespace
} // namespace Vantor
