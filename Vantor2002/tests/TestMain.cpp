// The shell's test program: one application object on the offscreen platform for every test, the
// program's fonts, and a dialog service that fails any test showing a dialog it did not script.
#include "TScriptedDialogService.h"
#include "dialogs/TProjectFormImp.h"
#include "dialogs/TRectificationSetupDlg.h"
#include "imagewindows/ImageCmdCtx.h"
#include "shell/ProgramFonts.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// QTest and the application keep the buttons a test pressed for every later test: one press with no
// release (a double click on a widget is one) turns the next tests' mouse moves into drags, far from the
// test at fault. The test that leaves a button held fails, and the button is let go for the tests after it.
class TMouseButtonsLetGo : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo&) override {
    const Qt::MouseButtons held = QTestPrivate::qtestMouseButtons | QGuiApplication::mouseButtons();
    if (held == Qt::NoButton) return;
    ADD_FAILURE() << "the test leaves mouse buttons 0x" << std::hex << held.toInt()
                  << " held: release what it presses";
    QWidget scratch;
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
      if (held.testFlag(button)) QTest::mouseRelease(&scratch, button);
  }
};

// The rectification set-up's choices (and each photograph's method) last as long as the program: each
// test starts with those of a program just started, whatever the test before it chose or reset them to.
class TRectificationChoicesAtStart : public testing::EmptyTestEventListener {
public:
  TRectificationChoicesAtStart() : atStart_(Vantor::RectificationSetupDlgLP) {}
  void OnTestStart(const testing::TestInfo&) override {
    Vantor::RectificationSetupDlgLP = atStart_;
    Vantor::RectificationMethodOfPhoto.clear();
  }

private:
  const Vantor::TRectificationSetupLP atStart_;
};

} // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  Vantor::InstallProgramFonts();
  Vantor::NewAppProjectForm = &Vantor::NewProjectFormImp;
  Vantor::InstallImageWindowOffering();
  testing::InitGoogleTest(&argc, argv);
  // Death tests start the test program again instead of forking a process that holds Qt's state.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // After the result printer in the list, so called before it at a test's end: the failure is the test's.
  testing::UnitTest::GetInstance()->listeners().Append(new TMouseButtonsLetGo);
  testing::UnitTest::GetInstance()->listeners().Append(new TRectificationChoicesAtStart);
  VantorTesting::TScriptedDialogService noDialogs;
  return RUN_ALL_TESTS();
}
