// The print dialog: the current printer with its set-up and page set-up, the image's file, and the
// choice between fitting the image to the page and printing it at 1:N (a computed image only; a
// source image is always fitted). The choices live in PrintChoices for the rest of the run: fit and
// raster-only change as soon as they are clicked, also when the dialog is then closed, the scale only
// when Print (or the hidden Preview) accepts it.
//
// Results: kModalPrint, kModalCancel (close without printing), kModalPreview.
#pragma once

#include "dialogs/TVantorDialog.h"
#include "shell/PrinterSetup.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Vantor {

inline constexpr int kModalPrint = 1;
inline constexpr int kModalPreview = 6;

struct TPrintChoices {
  double Scale;        // N of 1:N
  int32_t FitToPage;   // 1: fit to the printable area; 0: print at 1:Scale
  int32_t RasterOnly;  // 1: leave the drawing out
};
// One record for the whole run, never written to the settings file; starts at 1:200, fitted, with
// the drawing.
extern TPrintChoices PrintChoices;

class TVantorPrintDialog : public TVantorDialog {
  Q_OBJECT
 public:
  // `path` is shown as the image's file (at most 259 bytes of it are kept).
  TVantorPrintDialog(QWidget* owner, bool isSourceImage, const std::string& path);

  // The last check of a print about to be accepted at the typed scale (under the choices as they
  // stand): false refuses it, having told the user why, and the dialog stays open with what was
  // typed and the focus in the scale. Without a check every valid scale is accepted.
  using TPrintCheck = std::function<bool(double scale)>;
  void SetPrintCheck(TPrintCheck check) { printCheck_ = std::move(check); }
  // The judge of a print to a file's file in the printer set-up (ExecPrinterSetupDlg).
  void SetOutputFileJudge(TOutputFileJudge judge) { outputFileJudge_ = std::move(judge); }

 private:
  void FormShow() override;
  void ShowPrinterName();
  void UpdateControls();
  // Reads the scale from the start of its edit: a number above 0, else nothing, after the refusal box
  // and with the focus in the edit.
  std::optional<double> ValidateScale();
  // A valid scale that the print check (for a print) accepts becomes PrintChoices.Scale and ends the
  // dialog with `result`.
  void CloseAccepted(int result);

  std::string path_;
  bool isSource_;
  bool updating_ = false;
  TPrintCheck printCheck_;
  TOutputFileJudge outputFileJudge_;
  QLabel* prnNameLabel2_;
  QLabel* imgPathLabel2_;
  QRadioButton* fitToPageRB_;
  QRadioButton* useUserScaleRB_;
  QLabel* scaleLabel_;
  QLabel* scaleLabel2_;
  QLineEdit* scaleEdit_;
  QCheckBox* rasterOnlyCB_;
};

}  // namespace Vantor
