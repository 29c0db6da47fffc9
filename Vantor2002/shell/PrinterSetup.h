// The current printer of the program (one QPrinter that all printing uses) and the two set-up
// dialogs over it. Each dialog works on a copy of the current printer's settings: confirming makes
// the copy the current printer, cancelling changes nothing. The page set-up edits the print margins
// (left, top, right, bottom in hundredths of a millimetre, the settings record's MarginL, MarginT,
// MarginR, MarginB) in place. The dialogs run through the dialog service.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class QPrinter;
class QWidget;

namespace Vantor {

// Made at the first use (after the application object) at the device's own resolution (a PDF file:
// 1200 dpi), freed by FreeCurrentPrinter.
QPrinter& CurrentPrinter();
void FreeCurrentPrinter();

// The judge of the file a print to a file would write, run as the user confirms the printer set-up and
// before the dialog asks whether to replace that file: true refuses it, the judge having said why in a
// box of its own, and the dialog stays open on it.
using TOutputFileJudge = std::function<bool(const std::string& file)>;

// Whether the user confirmed. Without a judge every file is let through.
bool ExecPrinterSetupDlg(QWidget* owner, const TOutputFileJudge& refuses = {});
bool ExecPageSetupDlg(QWidget* owner, int32_t (&margins)[4]);

} // namespace Vantor
