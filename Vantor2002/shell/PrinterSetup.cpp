#include "shell/PrinterSetup.h"

#include <memory>

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

#include "shell/DialogService.h"

namespace Vantor {

namespace {

std::unique_ptr<QPrinter>& PrinterSlot() {
  static std::unique_ptr<QPrinter> printer;
  return printer;
}

// The settings a dialog may change: the printer, where it prints, the page and the copies.
void CopyPrinter(const QPrinter& from, QPrinter& to) {
  to.setOutputFormat(from.outputFormat());
  if (from.outputFormat() == QPrinter::NativeFormat) to.setPrinterName(from.printerName());
  to.setOutputFileName(from.outputFileName());
  to.setPageLayout(from.pageLayout());
  to.setCopyCount(from.copyCount());
  to.setColorMode(from.colorMode());
  to.setDuplex(from.duplex());
}

// A printer at the device's own resolution: Qt's default is the screen's (1/96 inch), which would
// put every printed length on that grid; a PDF has no pixels and gets the printer's fine one.
std::unique_ptr<QPrinter> NewPrinter() { return std::make_unique<QPrinter>(QPrinter::HighResolution); }

std::unique_ptr<QPrinter> CopyOfCurrent() {
  auto copy = NewPrinter();
  CopyPrinter(CurrentPrinter(), *copy);
  return copy;
}

// Qt's print dialog asks whether to replace the file a print to a file names as its OK is pressed, in
// the same step that accepts it: the judge takes OK's place and hands the press on to that step only for
// a file it lets through.
void JudgeOutputFileFirst(QPrintDialog& dialog, const TOutputFileJudge& refuses) {
  auto* buttons = dialog.findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
  const auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
  if (!refuses || buttons == nullptr || file == nullptr) return;
  QObject::disconnect(buttons, &QDialogButtonBox::accepted, &dialog, nullptr);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, file, refuses] {
    // The file field is enabled only where the printer chosen prints to a file.
    if (file->isEnabled() && !file->text().isEmpty() && refuses(file->text().toStdString())) return;
    if (!QMetaObject::invokeMethod(&dialog, "_q_checkFields")) dialog.accept();
  });
}

} // namespace

QPrinter& CurrentPrinter() {
  std::unique_ptr<QPrinter>& printer = PrinterSlot();
  if (!printer) printer = NewPrinter();
  return *printer;
}

void FreeCurrentPrinter() { PrinterSlot().reset(); }

bool ExecPrinterSetupDlg(QWidget* owner, const TOutputFileJudge& refuses) {
  const std::unique_ptr<QPrinter> scratch = CopyOfCurrent();
  QPrintDialog dialog(scratch.get(), owner);
  // The set-up form: no page range, selection or current page to choose.
  dialog.setOptions(QAbstractPrintDialog::PrintToFile);
  JudgeOutputFileFirst(dialog, refuses);
  if (Dialogs().RunModal(dialog) != QDialog::Accepted) return false;
  CopyPrinter(*scratch, CurrentPrinter());
  return true;
}

bool ExecPageSetupDlg(QWidget* owner, int32_t (&margins)[4]) {
  const std::unique_ptr<QPrinter> scratch = CopyOfCurrent();
  const QMarginsF millimetres(margins[0] / 100.0, margins[1] / 100.0, margins[2] / 100.0, margins[3] / 100.0);
  scratch->setPageMargins(millimetres, QPageLayout::Millimeter);
  QPageSetupDialog dialog(scratch.get(), owner);
  if (Dialogs().RunModal(dialog) != QDialog::Accepted) return false;
  CopyPrinter(*scratch, CurrentPrinter());
  const QMarginsF chosen = scratch->pageLayout().margins(QPageLayout::Millimeter);
  margins[0] = qRound(chosen.left() * 100);
  margins[1] = qRound(chosen.top() * 100);
  margins[2] = qRound(chosen.right() * 100);
  margins[3] = qRound(chosen.bottom() * 100);
  return true;
}

} // namespace Vantor
