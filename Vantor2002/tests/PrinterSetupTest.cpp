/*
 * Runs the page set-up and printer set-up dialogs against a real printer object that writes PDF,
 * and checks what a confirmed or a cancelled dialog leaves behind. TPdfPrinterRig points the
 * shared current printer at a temporary file; a scripted dialog service then hands the dialog to a
 * lambda that edits it and returns the user's answer. The tests read the outcome from the margins
 * array, from the current printer and, for the page size, from a printed page. One test runs the
 * Qt dialog service instead, and the last works the print dialog's own widgets.
 */
#include "shell/PrinterSetup.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <gtest/gtest.h>

#include "TScriptedDialogService.h"
#include "Vcl/tests/TempFolder.h"
#include "shell/DialogService.h"
#include "shell/TQtDialogService.h"

namespace Vantor {
namespace {

// The current printer writes PDF into a temporary folder on A4 while the rig lives.
struct TPdfPrinterRig {
  // The folder member is constructed before this body runs, so Pdf() already has a path to give.
  TPdfPrinterRig() {
    QPrinter& printer = CurrentPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(Pdf()));
    printer.setPageSize(QPageSize(QPageSize::A4));
  }
  // The body runs before the folder member is destroyed, so the printer is let go while its output
  // folder still exists, and the next rig starts with a fresh one.
  ~TPdfPrinterRig() { FreeCurrentPrinter(); }
  std::string Pdf() const { return folder.File("out.pdf"); }
  // pdfinfo's "Page size:" line of a one-page print of the current printer.
  std::string PrintedPageSize() const {
    {
      // The inner scope ends the painter, which finishes the PDF; pdfinfo would otherwise read an
      // incomplete file.
      QPainter painter(&CurrentPrinter());
      painter.drawText(100, 100, "page");
    }
    // Stays empty when pdfinfo cannot be started or prints no such line, so a search for a page
    // name in it fails the test.
    std::string info;
    if (FILE* pipe = ::popen(("pdfinfo '" + Pdf() + "'").c_str(), "r")) {
      char line[256];
      while (std::fgets(line, sizeof line, pipe) != nullptr)
        if (std::string(line).starts_with("Page size:")) info = line;
      ::pclose(pipe);
    }
    return info;
  }

  OrtivexTest::TTempFolder folder;
};

TEST(ExecPageSetupDlg, ConfirmingTakesThePageAndMarginsCancellingChangesNothing) {
  struct Case {
    const char* name;
    std::function<void(QPageSetupDialog&)> edit;
    int answer;
    bool confirmed;
    // Left, top, right and bottom, in hundredths of a millimetre.
    int32_t margins[4];
    const char* pageSize; // pdfinfo's name of the page
  };
  const Case cases[] = {
      {"CancelledAfterEdits",
       [](QPageSetupDialog& d) {
         // These edits reach the dialog's printer before the answer, so the cancelled case proves
         // that they are not carried over to the current one.
         d.printer()->setPageSize(QPageSize(QPageSize::A5));
         d.printer()->setPageMargins(QMarginsF(1, 1, 1, 1), QPageLayout::Millimeter);
       },
       QDialog::Rejected, false, {1234, 567, 891, 1011}, "(A4)"},
      {"ConfirmedUnchanged", [](QPageSetupDialog&) {}, QDialog::Accepted, true, {1234, 567, 891, 1011}, "(A4)"},
      {"ConfirmedWithAnotherPage",
       [](QPageSetupDialog& d) {
         d.printer()->setPageSize(QPageSize(QPageSize::A5));
         // Millimetres become hundredths: 15.5 is expected back as 1550 and 5.25 as 525.
         d.printer()->setPageMargins(QMarginsF(20, 15.5, 10, 5.25), QPageLayout::Millimeter);
       },
       QDialog::Accepted, true, {2000, 1550, 1000, 525}, "(A5)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPdfPrinterRig rig;
    VantorTesting::TScriptedDialogService dialogs;
    dialogs.ExpectRunModal([&](QDialog& dialog) {
      auto* pageSetup = qobject_cast<QPageSetupDialog*>(&dialog);
      EXPECT_NE(pageSetup, nullptr);
      // The cast gives both returns the type int, which the lambda's deduced return type needs. An
      // ASSERT could not be used here, as it returns no value.
      if (pageSetup == nullptr) return int(QDialog::Rejected);
      // The dialog must open with the caller's margins: 1234 shows as 12.34 mm.
      const QMarginsF shown = pageSetup->printer()->pageLayout().margins(QPageLayout::Millimeter);
      EXPECT_DOUBLE_EQ(shown.left(), 12.34);
      EXPECT_DOUBLE_EQ(shown.bottom(), 10.11);
      c.edit(*pageSetup);
      return c.answer;
    });
    int32_t margins[4] = {1234, 567, 891, 1011};
    EXPECT_EQ(ExecPageSetupDlg(nullptr, margins), c.confirmed);
    // Copied into vectors because comparing the arrays themselves would compare their addresses.
    EXPECT_EQ(std::vector<int32_t>(margins, margins + 4), std::vector<int32_t>(c.margins, c.margins + 4));
    EXPECT_NE(rig.PrintedPageSize().find(c.pageSize), std::string::npos) << rig.PrintedPageSize();
  }
}

TEST(ExecPageSetupDlg, TheQtDialogConfirmedUnchangedWritesTheSameMarginsBack) {
  TPdfPrinterRig rig;
  IDialogService& previous = Dialogs();
  TQtDialogService qt;
  InstallDialogService(&qt);
  // Queued before the blocking call, so that it fires inside the dialog's own event loop and
  // accepts it there.
  QTimer::singleShot(0, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->accept();
  });
  // Odd hundredths reveal rounding on the way through the dialog: at one decimal, 10.01 mm would
  // come back as 1000.
  int32_t margins[4] = {1001, 2002, 1503, 999};
  const bool confirmed = ExecPageSetupDlg(nullptr, margins);
  // The service is a local object, so the previous one goes back before it is destroyed.
  InstallDialogService(&previous);
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(std::vector<int32_t>(margins, margins + 4), (std::vector<int32_t>{1001, 2002, 1503, 999}));
}

TEST(ExecPrinterSetupDlg, ConfirmingMakesTheChosenPrinterCurrentCancellingChangesNothing) {
  for (const int answer : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
    SCOPED_TRACE(answer);
    TPdfPrinterRig rig;
    const QString other = QString::fromStdString(rig.folder.File("other.pdf"));
    VantorTesting::TScriptedDialogService dialogs;
    dialogs.ExpectRunModal([&](QDialog& dialog) {
      auto* print = qobject_cast<QPrintDialog*>(&dialog);
      EXPECT_NE(print, nullptr);
      if (print == nullptr) return int(QDialog::Rejected);
      print->printer()->setOutputFileName(other);
      print->printer()->setPageOrientation(QPageLayout::Landscape);
      return answer;
    });
    EXPECT_EQ(ExecPrinterSetupDlg(nullptr), answer == QDialog::Accepted);
    const bool taken = answer == QDialog::Accepted;
    // Comparing with `taken` checks both ways: the new name must be there after OK and absent
    // after Cancel.
    EXPECT_EQ(CurrentPrinter().outputFileName() == other, taken);
    EXPECT_EQ(CurrentPrinter().pageLayout().orientation() == QPageLayout::Landscape, taken);
  }
}

// A print to the project's own file was refused only when printed, after the set-up's "already exists.
// Do you want to overwrite it?" and its Yes. The set-up's judge sees the file named as the user confirms
// the dialog, before that question: a file it refuses keeps the dialog open, unasked; a new file it lets
// through is taken.
TEST(ExecPrinterSetupDlg, TheJudgeRefusesAFileToPrintToBeforeTheDialogAsksToReplaceIt) {
  TPdfPrinterRig rig;
  const std::string project = rig.folder.File("site.vpj");
  {
    // The file has to exist, or the dialog would have no reason to ask about overwriting it.
    std::FILE* file = std::fopen(project.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("the project", file);
    std::fclose(file);
  }
  const std::string fresh = rig.folder.File("plan.pdf");
  std::vector<std::string> judged;
  // True means refused; each name is recorded to check the order and number of calls.
  const TOutputFileJudge judge = [&](const std::string& file) {
    judged.push_back(file);
    return file == project;
  };
  std::vector<std::string> asked;
  QTimer questions;
  // A message box blocks the click that raised it, but its event loop still runs timers, so this
  // poll notes the box's text and closes it.
  QObject::connect(&questions, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    asked.push_back(box->text().toStdString());
    box->button(QMessageBox::No) != nullptr ? box->button(QMessageBox::No)->click() : box->reject();
  });
  questions.start(5);
  VantorTesting::TScriptedDialogService dialogs;
  bool stayedOpen = false;
  dialogs.ExpectRunModal([&](QDialog& dialog) {
    // Shown by hand because the visibility test below needs a dialog that is on screen.
    dialog.show();
    auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
    EXPECT_TRUE(file != nullptr && buttons != nullptr);
    if (file == nullptr || buttons == nullptr) return int(QDialog::Rejected);
    EXPECT_TRUE(file->isEnabled()) << "the printer does not print to a file";
    file->setText(QString::fromStdString(project));
    buttons->button(QDialogButtonBox::Ok)->click();
    // Taken between the two clicks, since the second one is expected to close the dialog.
    stayedOpen = dialog.isVisible() && dialog.result() != QDialog::Accepted;
    EXPECT_TRUE(asked.empty()) << "asked before it was refused: " << asked.front();
    file->setText(QString::fromStdString(fresh));
    buttons->button(QDialogButtonBox::Ok)->click();
    return dialog.result();
  });
  EXPECT_TRUE(ExecPrinterSetupDlg(nullptr, judge));
  EXPECT_TRUE(stayedOpen) << "the dialog closed on the file refused";
  // One call for each OK, in order; the judge is not asked again after the dialog closes.
  EXPECT_EQ(judged, (std::vector<std::string>{project, fresh}));
  EXPECT_EQ(CurrentPrinter().outputFileName().toStdString(), fresh);
  EXPECT_FALSE(std::filesystem::exists(fresh)) << "the set-up wrote the file";
}

} // namespace
} // namespace Vantor
