// The current printer of the program (one QPrinter that all printing uses) and the two set-up
// dialogs over it. Each dialog works on a copy of the current printer's settings: confirming makes
// the copy the current printer, cancelling changes nothing. The page set-up edits the print margins
// (left, top, right, bottom in hundredths of a millimetre, the settings record's MarginL, MarginT,
// MarginR, MarginB) in place. The dialogs run through the dialog service.
#pragma once

#include <cstdint>

class QPrinter;
class QWidget;

namespace Vantor {

// Made at the first use (after the application object) at the device's own resolution (a PDF file:
// 1200 dpi), freed by FreeCurrentPrinter.
QPrinter& CurrentPrinter();
void FreeCurrentPrinter();

// Whether the user confirmed.
bool ExecPrinterSetupDlg(QWidget* owner);
bool ExecPageSetupDlg(QWidget* owner, int32_t (&margins)[4]);

} // namespace Vantor
