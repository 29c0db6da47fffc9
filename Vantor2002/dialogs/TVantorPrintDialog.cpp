/*
 * Shows a modal dialog for choosing how an image is printed, and answers with a result code
 * instead of printing. The constructor creates the controls, captions them by object name and
 * connects the clicks; FormShow then fills in the printer name and the state. PrintChoices is the
 * shared state: clicks on the fit, scale and raster-only buttons write it at once, and
 * UpdateControls then rewrites the controls from it. Print and Preview go through CloseAccepted,
 * which reads the scale, asks the optional check for a print, stores the scale and ends the
 * dialog.
 */
#include "dialogs/TVantorPrintDialog.h"

#include "Toolra/CheckedFormat.h"
#include "dialogs/DlgShared.h"
#include "shell/AppMessages.h"
#include "shell/DialogService.h"
#include "shell/ExceptionBox.h"
#include "shell/PrinterSetup.h"
#include "shell/UiGuards.h"
#include "shell/VantorGlobals.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>


namespace Vantor {

// Filled by position. Swapping the two integer fields in the struct would still compile, and the
// run would then start at 1:200 unfitted and without the drawing.
TPrintChoices PrintChoices{200.0, 1, 0};

namespace {

// Counted in bytes, not characters; a shorter path is kept whole.
constexpr std::size_t kMaxPath = 259;
// Counts the decimal point too, so 123456.78 just fits.
constexpr int kScaleEditMaxLength = 9;

// The captions, messages 10000 on, in this order (the form's own first).
constexpr const char* kCaptioned[] = {"",
                                      "PrinterGroupBox",
                                      "PrnNameLabel1",
                                      "PrnSetupBtn",
                                      "PgSetupBtn",
                                      "ImageGroupBox",
                                      "ImgPathLabel1",
                                      "PrintInScaleLabel",
                                      "FitToPageRB",
                                      "UseUserScaleRB",
                                      "ScaleLabel",
                                      "ScaleLabel2",
                                      "RasterOnlyCB",
                                      "PreviewBtn",
                                      "PrintBtn",
                                      "CloseBtn"};
// A control's message is this plus its index in kCaptioned, so PgSetupBtn at index 4 gets 10004.
// The 16 entries use 10000 to 10015 and the scale refusal follows directly, so one more name at
// the end would take its id.
constexpr uint32_t kMsgFirstCaption = 10000;
constexpr uint32_t kMsgBadScale = 10016;
constexpr uint32_t kMsgBadScaleHint = 10017;

// The printer field: a print to a file, then a printer, then none.
constexpr uint32_t kMsgPrintToFile = 7617;
constexpr uint32_t kMsgNoPrinter = 7618;

// What the printer field names: the file a print to a file goes to (the printer then has no name), else
// the printer.
QString PrinterCaption(const QPrinter& printer) {
  if (!printer.outputFileName().isEmpty())
    return QString::fromStdString(
        Toolra::FormatChecked(GetAppMessage(kMsgPrintToFile), {printer.outputFileName().toStdString()}));
  if (!printer.printerName().isEmpty()) return printer.printerName();
  return Msg(kMsgNoPrinter);
}

// An information label: the information colours of the style.
QLabel* InfoLabel(QLabel* label) {
  // A label does not paint its background by itself; without the fill the background role would
  // have no visible effect.
  label->setAutoFillBackground(true);
  label->setBackgroundRole(QPalette::ToolTipBase);
  label->setForegroundRole(QPalette::ToolTipText);
  return label;
}

}  // namespace

// Only builds and wires the dialog. The path, the printer name and the checked states are written
// by FormShow, so the print check and the output file judge can still be set after construction.
TVantorPrintDialog::TVantorPrintDialog(QWidget* owner, bool isSourceImage, const std::string& path)
    : TVantorDialog(owner),
      path_(path.substr(0, kMaxPath)),
      isSource_(isSourceImage),
      prnNameLabel2_(InfoLabel(Make<QLabel>("PrnNameLabel2"))),
      imgPathLabel2_(InfoLabel(Make<QLabel>("ImgPathLabel2"))),
      fitToPageRB_(Make<QRadioButton>("FitToPageRB")),
      useUserScaleRB_(Make<QRadioButton>("UseUserScaleRB")),
      scaleLabel_(Make<QLabel>("ScaleLabel")),
      scaleLabel2_(Make<QLabel>("ScaleLabel2")),
      scaleEdit_(Make<QLineEdit>("ScaleEdit")),
      rasterOnlyCB_(Make<QCheckBox>("RasterOnlyCB")) {
  scaleEdit_->setMaxLength(kScaleEditMaxLength);
  auto* printerBox = Make<QGroupBox>("PrinterGroupBox");
  auto* printerGrid = new QGridLayout(printerBox);
  printerGrid->addWidget(Make<QLabel>("PrnNameLabel1"), 0, 0);
  printerGrid->addWidget(prnNameLabel2_, 0, 1, 1, 2);
  printerGrid->addWidget(Make<QPushButton>("PrnSetupBtn"), 1, 1);
  printerGrid->addWidget(Make<QPushButton>("PgSetupBtn"), 1, 2);
  // The radio buttons share their group box, which makes them exclusive.
  auto* imageBox = Make<QGroupBox>("ImageGroupBox");
  fitToPageRB_->setParent(imageBox);
  useUserScaleRB_->setParent(imageBox);
  auto* imageGrid = new QGridLayout(imageBox);
  imageGrid->addWidget(Make<QLabel>("ImgPathLabel1"), 0, 0);
  imageGrid->addWidget(imgPathLabel2_, 0, 1, 1, 3);
  imageGrid->addWidget(Make<QLabel>("PrintInScaleLabel"), 1, 0);
  imageGrid->addWidget(fitToPageRB_, 1, 1, 1, 3);
  imageGrid->addWidget(useUserScaleRB_, 2, 1, 1, 3);
  imageGrid->addWidget(scaleLabel_, 3, 1);
  imageGrid->addWidget(scaleLabel2_, 3, 2);
  imageGrid->addWidget(scaleEdit_, 3, 3);
  imageGrid->addWidget(rasterOnlyCB_, 4, 1, 1, 3);
  auto* preview = Make<QPushButton>("PreviewBtn");
  // A hidden button takes no room in the row. Its click handler is connected below all the same.
  preview->hide();
  auto* print = Make<QPushButton>("PrintBtn");
  // Enter presses Print, unless another push button has the focus.
  print->setDefault(true);
  auto* close = Make<QPushButton>("CloseBtn");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(preview);
  buttons->addWidget(print);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(printerBox);
  layout->addWidget(imageBox);
  layout->addLayout(buttons);

  setWindowTitle(Msg(kMsgFirstCaption));
  // Starts at 1 because entry 0 stands for the window title, set just above.
  for (uint32_t k = 1; k < std::size(kCaptioned); ++k) {
    // The search also goes into the group boxes. A name that matches no control gives null, which
    // fails the three casts below, so that control just stays without a caption.
    QWidget* control = findChild<QWidget*>(QString::fromLatin1(kCaptioned[k]));
    const uint32_t id = kMsgFirstCaption + k;
    if (auto* box = qobject_cast<QGroupBox*>(control))
      box->setTitle(GroupCaption(id));
    else if (auto* label = qobject_cast<QLabel*>(control))
      label->setText(Msg(id));
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
      button->setText(Msg(id));
  }

  // Each handler runs guarded under its own name, and does nothing while the dialog writes its controls.
  const auto handle = [this](QAbstractButton* button, const char* method, auto work) {
    // The clicked signal comes after the button has changed, so the handlers can read isChecked().
    // The method name and the work are captured by copy, since both parameters are gone by the
    // time of a click.
    connect(button, &QAbstractButton::clicked, this, [this, method, work] {
      if (!updating_) RunGuarded(metaObject()->className(), method, work);
    });
  };
  handle(fitToPageRB_, "FitToPageRBClick", [this] {
    PrintChoices.FitToPage = fitToPageRB_->isChecked() ? 1 : 0;
    UpdateControls();
  });
  // Writes the opposite of its own state, as the record holds the fit choice: checked gives
  // FitToPage 0.
  handle(useUserScaleRB_, "UseUserScaleRBClick", [this] {
    PrintChoices.FitToPage = useUserScaleRB_->isChecked() ? 0 : 1;
    UpdateControls();
  });
  handle(rasterOnlyCB_, "RasterOnlyCBClick", [this] {
    PrintChoices.RasterOnly = rasterOnlyCB_->isChecked() ? 1 : 0;
    UpdateControls();
  });
  // The judge is read at the click, not when connecting. The name is shown again because the
  // set-up may have changed the printer or the output file.
  handle(findChild<QPushButton*>("PrnSetupBtn"), "PrnSetupBtnClick", [this] {
    ExecPrinterSetupDlg(this, outputFileJudge_);
    ShowPrinterName();
  });
  handle(findChild<QPushButton*>("PgSetupBtn"), "PgSetupBtnClick", [this] {
    if (AppGlobals == nullptr) return;
    // The page set-up works on a copy, in the order left, top, right, bottom. A cancelled set-up
    // returns before the globals are written, so they keep their margins.
    int32_t margins[4] = {AppGlobals->MarginL, AppGlobals->MarginT, AppGlobals->MarginR, AppGlobals->MarginB};
    if (!ExecPageSetupDlg(this, margins)) return;
    AppGlobals->MarginL = margins[0], AppGlobals->MarginT = margins[1];
    AppGlobals->MarginR = margins[2], AppGlobals->MarginB = margins[3];
  });
  handle(print, "PrintBtnClick", [this] { CloseAccepted(kModalPrint); });
  handle(preview, "PreviewBtnClick", [this] { CloseAccepted(kModalPreview); });
  // Goes straight to reject without reading the scale, so an invalid number in the edit cannot
  // keep the dialog open.
  connect(close, &QPushButton::clicked, this, &TVantorDialog::reject);
}

void TVantorPrintDialog::FormShow() {
  ShowPrinterName();
  UpdateControls();
}

void TVantorPrintDialog::ShowPrinterName() {
  prnNameLabel2_->setText(QLatin1Char(' ') + PrinterCaption(CurrentPrinter()));
}

// Carries the record into the controls and never the other way. For a source image with FitToPage
// at 0, the fit button is checked and the scale controls are disabled, while the record keeps its
// 0.
void TVantorPrintDialog::UpdateControls() {
  const TUpdatingFlagGuard updating(updating_);
  imgPathLabel2_->setText(QLatin1Char(' ') + QString::fromStdString(path_));
  const bool fit = isSource_ || PrintChoices.FitToPage != 0;
  // Exclusive buttons uncheck by checking the other.
  (fit ? fitToPageRB_ : useUserScaleRB_)->setChecked(true);
  useUserScaleRB_->setEnabled(!isSource_);
  for (QWidget* control : {static_cast<QWidget*>(scaleLabel_), static_cast<QWidget*>(scaleLabel2_),
                           static_cast<QWidget*>(scaleEdit_)})
    control->setEnabled(!isSource_ && !fit);
  // Replaces a typed scale that was not yet accepted. This matters when switching to fit:
  // ValidateScale reads the edit even while it is disabled, and a bad number left there would
  // refuse the print.
  ShowNumber(*scaleEdit_, PrintChoices.Scale, 2);
  rasterOnlyCB_->setChecked(PrintChoices.RasterOnly != 0);
}

// Gives the full value for an unedited field: a scale of 133.3333 shown as 133.33 comes back as
// 133.3333. Runs for fitted prints too, where the edit still shows the scale in force.
std::optional<double> TVantorPrintDialog::ValidateScale() {
  // Any scale greater than 0 is read (the scales that print are judged when printing, and named there).
  // A scale left as shown is the one in force, which its two decimals may round.
  if (KeepsShown(*scaleEdit_, PrintChoices.Scale, kPositiveRange)) return PrintChoices.Scale;
  const TTypedNumber scale = ReadTypedNumber(*scaleEdit_, kPositiveRange);
  if (scale.fault == TNumberFault::kNone) return scale.value;
  ShowInputError(JoinedMessages(kMsgBadScale, kMsgBadScaleHint, "\n") + "\n" + FaultText(scale));
  scaleEdit_->setFocus();
  return std::nullopt;
}

// A refusal at either stage returns before PrintChoices.Scale is written, so the old scale stays
// in force and the dialog open.
void TVantorPrintDialog::CloseAccepted(int result) {
  const std::optional<double> scale = ValidateScale();
  if (!scale) return;
  // Only a print is checked; a preview needs just a valid scale. The check itself is tested first,
  // because calling an empty std::function throws.
  if (result == kModalPrint && printCheck_ && !printCheck_(*scale)) {
    scaleEdit_->setFocus();
    return;
  }
  // Stored before done(), so the caller finds the new scale when the dialog returns.
  PrintChoices.Scale = *scale;
  done(result);
}

}  // namespace Vantor
