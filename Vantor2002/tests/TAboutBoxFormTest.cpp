#include "shell/TAboutBoxForm_Aurevia.h"

#include "ShellFixtures.h"
#include "TInstallTree.h"
#include "TScriptedDialogService.h"
#include "shell/VantorGlobals.h"

#include <functional>

#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace Vantor {
namespace {

using VantorTesting::TInstallTree;
using VantorTesting::TLoadedGlobals;

constexpr char kItalian[] = "[StartUp]\nLanguage=2\nLanguage1=English|ENG\nLanguage2=Italiano|ITA\n"
                            "[HelpSystem]\n1=Support/Help/ENG/index.html\n2=Support/Help/ITA/index.html\n";

TEST(TAboutBoxForm, ShowsTheVersionHintAndPictureOfTheLanguage) {
  const TInstallTree tree;
  tree.Write("Ortivex.ini", kItalian);
  const TLoadedGlobals loaded(tree);
  TAboutBoxForm_Aurevia form;
  EXPECT_EQ(form.size(), QSize(510, 384));
  EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(form.VerLabel->text(), "ORTIVEX 3.0.2003 B310");
  const QString hint = "ORTIVEX: fai clic qui o premi un tasto per chiudere questa finestra";
  EXPECT_EQ(form.toolTip(), hint);
  EXPECT_EQ(form.VerLabel->toolTip(), hint);
  EXPECT_EQ(form.Image_Ortivex->toolTip(), hint);
  EXPECT_EQ(form.Image_Ortivex->pixmap().toImage(),
            QImage(QString::fromStdString(tree.File("Support/GUI/Images/AboutBox_ITA.bmp"))));
  EXPECT_EQ(form.Image1->geometry(), QRect(329, 320, 126, 50));
  EXPECT_EQ(form.Image1->cursor().shape(), Qt::PointingHandCursor);
}

TEST(TAboutBoxForm, AMissingPictureShowsTheWindowWithoutIt) {
  const TInstallTree tree;
  tree.Remove("Support/GUI/Images/AboutBox_ENG.bmp");
  const TLoadedGlobals loaded(tree);
  TAboutBoxForm_Aurevia form;
  EXPECT_TRUE(form.Image_Ortivex->pixmap().isNull());
  EXPECT_EQ(form.VerLabel->text(), "ORTIVEX 3.0.2003 B310");
}

TEST(TAboutBoxForm, TheHelpAreaOpensTheHelpIndexOfTheLanguageAndKeepsTheWindow) {
  const TInstallTree tree;
  tree.Write("Ortivex.ini", kItalian);
  const TLoadedGlobals loaded(tree);
  VantorTesting::TScriptedDialogService dialogs;
  dialogs.ExpectOpenDocument(true);
  auto* form = new TAboutBoxForm_Aurevia;
  form->show();
  QTest::mouseClick(form->Image1, Qt::LeftButton);
  ASSERT_EQ(dialogs.Calls().size(), 1u);
  EXPECT_EQ(dialogs.Calls()[0].text, tree.Dir() + "Support/Help/ITA/index.html");
  EXPECT_TRUE(form->isVisible());
  delete form;
}

// How the user ends the start-up window.
struct TCloseCase {
  const char* name;
  std::function<void(TAboutBoxForm_Aurevia&)> act;
};

TEST(ShowStartupWindow, AClickOrAKeyClosesTheWindowAndEndsTheWait) {
  const TCloseCase cases[] = {
      {"ClickOnThePicture",
       [](TAboutBoxForm_Aurevia& w) {
         QTest::mouseClick(&w, Qt::LeftButton, {}, {40, 200});
       }},
      {"ClickOnTheVersion", [](TAboutBoxForm_Aurevia& w) { QTest::mouseClick(w.VerLabel, Qt::LeftButton); }},
      {"ClickOnTheForm",
       [](TAboutBoxForm_Aurevia& w) {
         QTest::mouseClick(&w, Qt::LeftButton, {}, {0, 0});
       }},
      {"Key",
       [](TAboutBoxForm_Aurevia& w) {
         QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
         press.ignore();
         QCoreApplication::sendEvent(&w, &press);
         EXPECT_TRUE(press.isAccepted()); // the key goes no further
       }},
  };
  const TInstallTree tree;
  const TLoadedGlobals loaded(tree);
  for (const TCloseCase& c : cases) {
    SCOPED_TRACE(c.name);
    bool acted = false;
    QTimer::singleShot(0, [&] {
      ASSERT_NE(StartupWindow, nullptr);
      EXPECT_TRUE(StartupWindow->isVisible());
      acted = true;
      c.act(*StartupWindow);
    });
    ShowStartupWindow();
    EXPECT_TRUE(acted);
    // The window went at once; had the second ended the wait, it would still be open.
    EXPECT_EQ(StartupWindow, nullptr);
  }
}

TEST(ShowStartupWindow, WithoutTheUserTheWaitEndsAndTheWindowStays) {
  const TInstallTree tree;
  const TLoadedGlobals loaded(tree);
  ShowStartupWindow();
  ASSERT_NE(StartupWindow, nullptr);
  EXPECT_TRUE(StartupWindow->isVisible());
  EXPECT_TRUE(StartupWindow->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_LE(StartupDeadline, std::chrono::steady_clock::now());
  QTest::keyClick(StartupWindow, Qt::Key_Escape);
  VantorTesting::ProcessDeferredDeletes();
  EXPECT_EQ(StartupWindow, nullptr);
}

TEST(TAboutBoxForm, TheAboutBoxDoesNotForgetTheStartupWindow) {
  const TInstallTree tree;
  const TLoadedGlobals loaded(tree);
  QTimer::singleShot(0, [] {
    delete new TAboutBoxForm_Aurevia; // the modal about box of the help menu, come and gone
    EXPECT_NE(StartupWindow, nullptr);
  });
  VantorTesting::ClickStartupWindowSoon();
  ShowStartupWindow();
  EXPECT_EQ(StartupWindow, nullptr);
}

} // namespace
} // namespace Vantor
