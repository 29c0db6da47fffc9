#include "dialogs/TRctfParmsDialog.h"

#include "Toolra/CheckedFormat.h"
#include "VantorLib/IVantorProject.h"
#include "Vcl/SysUtils.h"
#include "dialogs/DialogSettings.h"
#include "dialogs/DlgShared.h"
#include "shell/AppMessages.h"
#include "shell/DialogService.h"
#include "shell/ExceptionBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <charconv>
#include <limits>

namespace Vantor {

namespace {

// The edits in the order the form shows them: label, edit, unit label, caption, unit, decimals.
struct TEditRow {
  const char* label;
  const char* edit;
  const char* unit;
  uint32_t caption;
  uint32_t unitCaption; // 0: a caption of its own, not a bracketed unit
  int decimals;
};
constexpr TEditRow kAWnd = {"AWndLabel1", "AWndEdit", "AWndLabel2", 5702, kMsgUnitDegrees, 2};
constexpr TEditRow kAStep = {"AStepLabel1", "AStepEdit", "AStepLabel2", 5703, kMsgUnitDegrees, 2};
constexpr TEditRow kFDMin = {"FDMinLabel1", "FDMinEdit", "FDMinLabel2", 5704, kMsgUnitMillimetres, 2};
constexpr TEditRow kFDMax = {"FDMaxLabel1", "FDMaxEdit", "FDMaxLabel2", 5705, kMsgUnitMillimetres, 2};
constexpr TEditRow kFDStep = {"FDStepLabel1", "FDStepEdit", "FDStepLabel2", 5706, kMsgUnitMillimetres, 4};
constexpr TEditRow kStepsXWnd = {"StepsXWndLabel1", "StepsXWndEdit", "StepsXWndLabel2", 5707, 0, 3};
constexpr TEditRow kStepDiv = {"StepDivLabel1", "StepDivEdit", nullptr, 5709, 0, 3};
constexpr TEditRow kMaxError = {"MaxErrorLabel1", "MaxErrorEdit", "MaxErrorLabel2", 5710, 0, 5};
constexpr const TEditRow* kEditRows[] = {&kAWnd,   &kAStep,     &kFDMin,   &kFDMax,
                                         &kFDStep, &kStepsXWnd, &kStepDiv, &kMaxError};
// The second captions that are texts of their own rather than units.
constexpr uint32_t kStepsXWndUnit = 5708;
constexpr uint32_t kMaxErrorNote = 5711;

// The items of the cycles list: the lines of one message.
QStringList CycleItems() {
  QStringList items = Msg(5713).split(QLatin1Char('\n'));
  for (QString& item : items) item = item.trimmed();
  return items;
}

// The count an item names, as "%ld" reads it from the item's text; 1000 when it names none.
uint32_t CyclesOfItem(const QString& item) {
  const std::string text = Vcl::Trim(item.toStdString());
  std::string_view digits(text);
  if (digits.starts_with('+')) digits.remove_prefix(1);
  long cycles = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), cycles);
  if (error != std::errc() || cycles < 0) return 1000;
  return static_cast<uint32_t>(cycles);
}

} // namespace

TRctfParmsDialog::TRctfParmsDialog(QWidget* owner, VantorLib::IVantorProject& project)
    : TVantorDialog(owner), project_(project), maxCyclesCombo_(Make<QComboBox>("MaxCyclesCombo")) {
  parms_.size = sizeof parms_;
  project_.GetRctfISearchParms(&parms_);
  // A setting below the dialogs' reach would refuse the focal distances of today's photographs; it is
  // raised and written back, and a missing one (NaN here) is written too.
  if (!(ReadMaxFocalDistMm(std::numeric_limits<double>::quiet_NaN()) >= kFocalDistReachMm))
    WriteMaxFocalDistMm(kFocalDistReachMm);
  maxFocalDistM_ = MetresFromMillimetres(LargestFocalDistMm());

  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  int row = 0;
  for (const TEditRow* edit : kEditRows) {
    grid->addWidget(Make<QLabel>(edit->label), row, 0);
    grid->addWidget(Make<QLineEdit>(edit->edit), row, 1);
    if (edit->unit != nullptr) grid->addWidget(Make<QLabel>(edit->unit), row, 2);
    ++row;
  }
  grid->addWidget(Make<QLabel>("MaxCyclesLabel1"), row, 0);
  grid->addWidget(maxCyclesCombo_, row, 1);
  layout->addLayout(grid);
  auto* restore = Make<QPushButton>("RestoreDefsButton");
  QHBoxLayout* buttons = MakeOkCancelRow("OkButton", "CancelButton", [this] { OkButtonClick(); });
  buttons->insertWidget(0, restore);
  layout->addLayout(buttons);
  connect(restore, &QPushButton::clicked, this, [this] {
    RunGuarded("TRctfParmsDialog", "RestoreDefsButtonClick", [this] { RestoreDefsButtonClick(); });
  });
}

void TRctfParmsDialog::FormShow() { FillControls(); }

void TRctfParmsDialog::FillControls() {
  setWindowTitle(Msg(5700));
  for (const TEditRow* edit : kEditRows) {
    findChild<QLabel*>(edit->label)->setText(Msg(edit->caption));
    if (edit->unitCaption != 0) findChild<QLabel*>(edit->unit)->setText(UnitCaption(edit->unitCaption));
  }
  findChild<QLabel*>(kStepsXWnd.unit)->setText(Msg(kStepsXWndUnit));
  findChild<QLabel*>(kMaxError.unit)->setText(Msg(kMaxErrorNote));
  findChild<QLabel*>("MaxCyclesLabel1")->setText(Msg(5712));
  SetOkCancelTexts(*this, "OkButton", "CancelButton");
  findChild<QPushButton*>("RestoreDefsButton")->setText(Msg(5701));
  maxCyclesCombo_->clear();
  maxCyclesCombo_->addItems(CycleItems());

  const auto show = [this](const TEditRow& row, double value) {
    findChild<QLineEdit*>(row.edit)->setText(FixedText(value, row.decimals));
  };
  show(kAWnd, DegreesFromRadians(parms_.omegaRange));
  show(kAStep, DegreesFromRadians(parms_.angleStep));
  show(kFDMin, MillimetresFromMetres(parms_.focalMin));
  show(kFDMax, MillimetresFromMetres(parms_.focalMax));
  show(kFDStep, MillimetresFromMetres(parms_.focalStep));
  show(kStepsXWnd, parms_.windowFactor);
  show(kStepDiv, parms_.stepDivisor);
  show(kMaxError, parms_.focalTol);
  // An item past the list (a count from elsewhere) leaves nothing selected; OK then keeps the count, as
  // it keeps a count between two items (250 shown on 200) while the list is left as shown.
  maxCyclesCombo_->setCurrentIndex(static_cast<int>(parms_.cycles / 100));
  Remember(*maxCyclesCombo_);
}

bool TRctfParmsDialog::ReadControls() {
  // Each edit is read whole and then rounded once to single precision, as the search keeps its
  // parameters; a text that reads no number gives negative infinity, which every check refuses.
  TTypedNumber typed;
  const auto read = [this, &typed](const TEditRow& row) -> double {
    typed = ReadTypedNumber(*findChild<QLineEdit*>(row.edit), kPositiveRange);
    return typed.fault == TNumberFault::kNone ? Vcl::ScanSingleG(typed.typed)
                                              : -std::numeric_limits<double>::infinity();
  };
  // The edit last read is refused: what it holds, and the field's range.
  const auto refuse = [&typed](uint32_t first, const std::string& second) {
    if (typed.fault == TNumberFault::kNone) typed.fault = TNumberFault::kOutOfRange;
    ShowInputError(GetAppMessage(first) + "\n" + FaultText(typed) + "\n\n" + second);
    return false;
  };
  const double maxMm = MillimetresFromMetres(maxFocalDistM_);
  VantorLib::VantorRctfISearchParms fresh{};
  fresh.size = sizeof fresh;

  const double window = read(kAWnd);
  if (!(window >= 0.1 && window <= 60.00001)) return refuse(5714, GetAppMessage(5715));
  fresh.omegaRange = fresh.fiRange = fresh.kappaRange = RadiansFromDegrees(window);

  const double step = read(kAStep);
  if (!(step >= 0.009 && RadiansFromDegrees(step) <= fresh.omegaRange))
    return refuse(5716, Toolra::FormatChecked(GetAppMessage(5717), {window}));
  fresh.angleStep = RadiansFromDegrees(step);

  const double focalMin = read(kFDMin);
  if (!(focalMin >= kSmallestFocalDistMm && focalMin <= maxMm + 0.00001))
    return refuse(5718, Toolra::FormatChecked(GetAppMessage(5719), {maxMm}));
  fresh.focalMin = MetresFromMillimetres(focalMin);

  const double focalMax = MetresFromMillimetres(read(kFDMax));
  if (!(focalMax >= fresh.focalMin && focalMax <= maxFocalDistM_ + 0.00001))
    return refuse(5720, Toolra::FormatChecked(GetAppMessage(5721), {focalMin, maxMm}));
  fresh.focalMax = focalMax;
  fresh.reserved = fresh.focalMax - fresh.focalMin;

  const double focalStep = read(kFDStep);
  if (!(focalStep >= 0.00099 && MetresFromMillimetres(focalStep) <= fresh.reserved + 0.00001))
    return refuse(5722, Toolra::FormatChecked(GetAppMessage(5723), {MillimetresFromMetres(fresh.reserved)}));
  fresh.focalStep = MetresFromMillimetres(focalStep);

  const double growth = read(kStepsXWnd);
  if (!(growth >= 0.1 && growth <= 2)) return refuse(5724, GetAppMessage(5725));
  fresh.windowFactor = growth;

  const double divisor = read(kStepDiv);
  if (!(divisor >= 1 && divisor <= 8)) return refuse(5726, GetAppMessage(5727));
  fresh.stepDivisor = divisor;

  const double maxError = read(kMaxError);
  if (!(maxError >= 1e-8 && maxError <= 0.10001)) return refuse(5728, GetAppMessage(5729));
  fresh.focalTol = fresh.angleTol = maxError;

  const int item = maxCyclesCombo_->currentIndex();
  const bool chosen = item >= 0 && !Unedited(*maxCyclesCombo_);
  fresh.cycles = !chosen ? parms_.cycles : item == 0 ? 0 : CyclesOfItem(maxCyclesCombo_->itemText(item));
  parms_ = fresh;
  return true;
}

void TRctfParmsDialog::OkButtonClick() {
  if (!ReadControls()) return;
  project_.SetRctfISearchParms(&parms_);
  done(kModalOk);
}

void TRctfParmsDialog::RestoreDefsButtonClick() {
  project_.GetDefRctfISearchParms(&parms_);
  FillControls();
  findChild<QLineEdit*>(kAWnd.edit)->setFocus();
}

} // namespace Vantor
