/*
 * Runs the print dialog under a scripted dialog service and checks what clicks and a typed scale
 * do to the global PrintChoices. A test first queues a script with ExpectDialog; the script plays
 * against the shown dialog during Dialogs().RunModal, whose result tells which button closed it.
 * PrintChoices outlives a dialog, so each test holds a guard that sets known start values and
 * later puts the old ones back. The last test also works on the shared printer from CurrentPrinter
 * and queues printer set-up dialogs behind the main one.
 */
#include "DialogTestShell.h"
#include "Win32/MessageBox.h"
#include "dialogs/TVantorPrintDialog.h"
#include "shell/PrinterSetup.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace Vantor {
namespace {

using VantorTesting::Control;
using VantorTesting::TDialogShell;
using VantorTesting::TScriptedDialogService;

// The print choices as the run starts them, put back when the test ends.
struct TFreshPrintChoices {
  // Initialised before the constructor body runs, so it copies the choices before they are
  // overwritten. Saving them inside the body after the assignment would put back the test values.
  TPrintChoices saved = PrintChoices;
  // The order is scale, fit to page, raster only. Fitting starts switched on, so a test that wants
  // a typed scale has to select UseUserScaleRB first.
  TFreshPrintChoices() { PrintChoices = {200.0, 1, 0}; }
  ~TFreshPrintChoices() { PrintChoices = saved; }
};

struct ScaleCase {
  const char* name;
  const char* text;
  // Also picks the checks: a row with text here expects a refusal and has its focus examined, an
  // empty one expects the scale to be taken.
  const char* box;  // "" when accepted
  // In refused rows this is 200, the start value from TFreshPrintChoices, which shows that the
  // refused entry left the choice alone.
  double scale;     // the choice afterwards
};

// The last line of a box text gives the reason and, unless the edit was empty, the offending part:
// "150abc" reports just "abc", while "1,5" is quoted back with a point as "1.5". 1e-320 lies below
// the smallest normal double, about 2.2e-308, and gets the same refusal as 0 and -5. Blanks around
// a number do no harm, as " 12.5 " shows.
const ScaleCase kScaleCases[] = {
    {"NumberFollowedByLettersRefused", "150abc", "#10016\n#10017\n#8205 abc", 200},
    {"DecimalCommaRefused", "1,5", "#10016\n#10017\n#8203 1.5", 200},
    {"DecimalsKept", " 12.5 ", "", 12.5},
    {"ZeroRefused", "0", "#10016\n#10017\n#8202 0", 200},
    {"NearerToZeroThanTheDoublesRefused", "1e-320", "#10016\n#10017\n#8202 1e-320", 200},
    {"NegativeRefused", "-5", "#10016\n#10017\n#8202 -5", 200},
    {"LettersRefused", "abc", "#10016\n#10017\n#8200 abc", 200},
    {"EmptyRefused", "", "#10016\n#10017\n#8201", 200},
    {"NotANumberRefused", "nan", "#10016\n#10017\n#8200 nan", 200},
    {"InfinityRefused", "inf", "#10016\n#10017\n#8200 inf", 200},
};

// Empty because the state lives in locals of the test body, where the order of declaration fixes
// the order of clean-up: the dialog goes first, and the choices are restored after it.
class TVantorPrintDialogScale : public testing::TestWithParam<ScaleCase> {};

TEST_P(TVantorPrintDialogScale, PrintTakesANumberAboveZeroOrRefusesWithTheFocusInTheEdit) {
  const ScaleCase& c = GetParam();
  const TDialogShell shell;
  const TFreshPrintChoices choices;
  TScriptedDialogService service;
  TVantorPrintDialog dialog(nullptr, false, "/prj/site_R1.bmp");
  // The lambda selects the user scale, since the run starts with FitToPage at 1 and ScaleEdit is
  // disabled in that state.
  const VantorTesting::TOkAttempt attempt = VantorTesting::RunTypedRow<TVantorPrintDialog>(
      service, dialog, "ScaleEdit", c.text, c.box, "PrintBtn", "CloseBtn",
      [](TVantorPrintDialog& shown) { VantorTesting::SetChecked(shown, "UseUserScaleRB", true); });
  if (*c.box != '\0') {
    EXPECT_EQ(attempt.focus.toStdString(), "ScaleEdit");
  }
  EXPECT_EQ(PrintChoices.Scale, c.scale);
  // Holds for refused rows too: the radio button writes its choice when it is clicked, not when
  // Print succeeds.
  EXPECT_EQ(PrintChoices.FitToPage, 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, TVantorPrintDialogScale, testing::ValuesIn(kScaleCases),
                         [](const testing::TestParamInfo<ScaleCase>& info) {
                           // GoogleTest needs these names to be unique and made of letters and
                           // digits, so a new row must not reuse a name or put blanks in it.
                           return std::string(info.param.name);
                         });

TEST(TVantorPrintDialogShow, CaptionsAndTheChoicesOfAComputedImage) {
  const TDialogShell shell;
  const TFreshPrintChoices choices;
  // Set after the guard has saved the earlier values and before the dialog is built. Every value
  // differs from the guard's own, so a dialog showing fixed defaults would fail.
  PrintChoices = {1234.5678, 0, 1};
  TScriptedDialogService service;
  TVantorPrintDialog dialog(nullptr, false, "/prj/site_R1.bmp");
  service.ExpectDialog<TVantorPrintDialog>([](TVantorPrintDialog& shown) {
    EXPECT_EQ(shown.windowTitle(), "#10000");
    EXPECT_EQ(Control<QGroupBox>(shown, "PrinterGroupBox")->title(), " #10001 ");
    EXPECT_EQ(Control<QGroupBox>(shown, "ImageGroupBox")->title(), " #10005 ");
    EXPECT_EQ(Control<QLabel>(shown, "ScaleLabel2")->text(), "#10011");
    EXPECT_EQ(Control<QPushButton>(shown, "CloseBtn")->text(), "#10015");
    EXPECT_EQ(Control<QCheckBox>(shown, "RasterOnlyCB")->text(), "#10012");
    EXPECT_EQ(Control<QLabel>(shown, "ImgPathLabel2")->text(), " /prj/site_R1.bmp");
    // A child widget counts as visible only while its window is shown, so visibility has to be
    // checked inside the script.
    EXPECT_FALSE(Control<QPushButton>(shown, "PreviewBtn")->isVisible());
    EXPECT_TRUE(Control<QPushButton>(shown, "PrintBtn")->isDefault());
    EXPECT_TRUE(Control<QRadioButton>(shown, "UseUserScaleRB")->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(shown, "FitToPageRB")->isChecked());
    // The edit shows two decimals: 1234.5678 rounds up to 1234.57.
    EXPECT_EQ(Control<QLineEdit>(shown, "ScaleEdit")->text(), "1234.57");
    EXPECT_EQ(Control<QLineEdit>(shown, "ScaleEdit")->maxLength(), 9);
    for (const char* name : {"ScaleLabel", "ScaleLabel2", "ScaleEdit"})
      EXPECT_TRUE(Control<QWidget>(shown, name)->isEnabled()) << name;
    EXPECT_TRUE(Control<QCheckBox>(shown, "RasterOnlyCB")->isChecked());
    VantorTesting::Click(shown, "CloseBtn");
  });
  EXPECT_EQ(Dialogs().RunModal(dialog), kModalCancel);
}

// A scale left as shown is the scale in force, which its two decimals round: printing keeps 1:1234.5678.
TEST(TVantorPrintDialogPrint, AScaleLeftAsShownIsTheScaleInForce) {
  const TDialogShell shell;
  const TFreshPrintChoices choices;
  PrintChoices = {1234.5678, 0, 1};
  TScriptedDialogService service;
  TVantorPrintDialog dialog(nullptr, false, "/prj/site_R1.bmp");
  service.ExpectDialog<TVantorPrintDialog>([](TVantorPrintDialog& shown) { VantorTesting::Click(shown, "PrintBtn"); });
  EXPECT_EQ(Dialogs().RunModal(dialog), kModalPrint);
  // An exact comparison on purpose: reading the shown text back would store 1234.57, which is off
  // by 0.0022 and would fail here.
  EXPECT_EQ(PrintChoices.Scale, 1234.5678);
}

TEST(TVantorPrintDialogShow, ASourceImageIsAlwaysFitted) {
  const TDialogShell shell;
  const TFreshPrintChoices choices;
  // Contradicts what the dialog must show. With the user scale chosen here, a checked FitToPageRB
  // can only come from the constructor's second argument, true for a source image.
  PrintChoices.FitToPage = 0;
  TScriptedDialogService service;
  TVantorPrintDialog dialog(nullptr, true, "/photos/site.jpg");
  service.ExpectDialog<TVantorPrintDialog>([](TVantorPrintDialog& shown) {
    EXPECT_TRUE(Control<QRadioButton>(shown, "FitToPageRB")->isChecked());
    for (const char* name : {"UseUserScaleRB", "ScaleLabel", "ScaleLabel2", "ScaleEdit"})
      EXPECT_FALSE(Control<QWidget>(shown, name)->isEnabled()) << name;
    VantorTesting::Click(shown, "PrintBtn");
  });
  EXPECT_EQ(Dialogs().RunModal(dialog), kModalPrint);
  EXPECT_EQ(PrintChoices.FitToPage, 0);  // showing the source image's choice changed nothing
}

TEST(TVantorPrintDialogClick, ChoicesChangeAtTheClickAndStayAfterClose) {
  const TDialogShell shell;
  const TFreshPrintChoices choices;
  TScriptedDialogService service;
  {
    // The inner block destroys this dialog before the second one is built, so whatever the second
    // shows must have come through PrintChoices and not from a surviving widget.
    TVantorPrintDialog dialog(nullptr, false, "/prj/site_R1.bmp");
    service.ExpectDialog<TVantorPrintDialog>([](TVantorPrintDialog& shown) {
      EXPECT_FALSE(Control<QWidget>(shown, "ScaleEdit")->isEnabled());
      VantorTesting::SetChecked(shown, "UseUserScaleRB", true);
      // Read while the dialog is still open, which proves that the click itself stores the choice.
      // The scale differs: it waits for Print, so the 75 typed below is dropped by CloseBtn.
      EXPECT_EQ(PrintChoices.FitToPage, 0);
      EXPECT_TRUE(Control<QWidget>(shown, "ScaleEdit")->isEnabled());
      VantorTesting::SetChecked(shown, "RasterOnlyCB", true);
      EXPECT_EQ(PrintChoices.RasterOnly, 1);
      VantorTesting::TypeText(shown, "ScaleEdit", "75");
      VantorTesting::Click(shown, "CloseBtn");
    });
    EXPECT_EQ(Dialogs().RunModal(dialog), kModalCancel);
  }
  EXPECT_EQ(PrintChoices.FitToPage, 0);
  EXPECT_EQ(PrintChoices.RasterOnly, 1);
  EXPECT_EQ(PrintChoices.Scale, 200);  // typed, never accepted
  TVantorPrintDialog again(nullptr, false, "/prj/site_R1.bmp");
  service.ExpectDialog<TVantorPrintDialog>([](TVantorPrintDialog& shown) {
    EXPECT_TRUE(Control<QRadioButton>(shown, "UseUserScaleRB")->isChecked());
    // The scale in force with two decimals, not the 75 left in the first dialog's edit.
    EXPECT_EQ(Control<QLineEdit>(shown, "ScaleEdit")->text(), "200.00");
    VantorTesting::SetChecked(shown, "FitToPageRB", true);
    EXPECT_EQ(PrintChoices.FitToPage, 1);
    EXPECT_FALSE(Control<QWidget>(shown, "ScaleEdit")->isEnabled());
    VantorTesting::SetChecked(shown, "RasterOnlyCB", false);
    VantorTesting::Click(shown, "CloseBtn");
  });
  EXPECT_EQ(Dialogs().RunModal(again), kModalCancel);
  EXPECT_EQ(PrintChoices.FitToPage, 1);
  EXPECT_EQ(PrintChoices.RasterOnly, 0);
}

// The printer field showed the printer's name alone, and a print to a file has none: after Print to
// File was chosen in the printer set-up the field stayed empty. It names the file, follows every
// set-up confirmed, and says when there is neither printer nor file.
TEST(TVantorPrintDialogPrinter, TheFieldFollowsThePrinterSetUpAndNamesTheFileOfAPrintToAFile) {
  const TDialogShell shell;
  const TFreshPrintChoices choices;
  TScriptedDialogService service;
  QPrinter& printer = CurrentPrinter();
  printer.setOutputFormat(QPrinter::PdfFormat);
  // With PDF output and no file name there is neither a printer nor a file to name, which gives
  // the field its first text, #7618.
  printer.setOutputFileName(QString());
  // The inner lambda runs long after setUp has returned, so it copies file and confirmed. The
  // pointer stays good because the callers pass string literals.
  const auto setUp = [&service](const char* file, bool confirmed) {
    service.ExpectRunModal([file, confirmed](QDialog& dialog) {
      auto* setup = qobject_cast<QPrintDialog*>(&dialog);
      // A dialog of another type ends as rejected instead of being used through a null pointer;
      // the field checks in the script then fail.
      if (setup == nullptr) return int(QDialog::Rejected);
      // Written for a cancelled set-up as well, so that the script can show that
      // /prints/cancelled.pdf never reaches the field.
      setup->printer()->setOutputFileName(QString::fromLatin1(file));
      return int(confirmed ? QDialog::Accepted : QDialog::Rejected);
    });
  };
  TVantorPrintDialog dialog(nullptr, false, "/prj/site_R1.bmp");
  service.ExpectDialog<TVantorPrintDialog>([](TVantorPrintDialog& shown) {
    // Looks the label up again at each call, so a check sees the text as it stands after the
    // latest click.
    const auto field = [&shown] { return Control<QLabel>(shown, "PrnNameLabel2")->text().toStdString(); };
    EXPECT_EQ(field(), " #7618");
    VantorTesting::Click(shown, "PrnSetupBtn");
    EXPECT_EQ(field(), " #7617 /prints/site.pdf");
    VantorTesting::Click(shown, "PrnSetupBtn");
    EXPECT_EQ(field(), " #7617 /prints/site.pdf") << "a set-up cancelled changes nothing";
    VantorTesting::Click(shown, "PrnSetupBtn");
    EXPECT_EQ(field(), " #7617 /prints/other.pdf");
    VantorTesting::Click(shown, "CloseBtn");
  });
  // Queued after the main dialog because they open from inside its script, one for each click on
  // PrnSetupBtn. Their order must match the clicks: site.pdf confirmed, cancelled.pdf rejected,
  // other.pdf confirmed.
  setUp("/prints/site.pdf", true);
  setUp("/prints/cancelled.pdf", false);
  setUp("/prints/other.pdf", true);
  EXPECT_EQ(Dialogs().RunModal(dialog), kModalCancel);
  FreeCurrentPrinter();
}

}  // namespace
}  // namespace Vantor
