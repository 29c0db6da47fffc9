#include "dialogs/TEditRctfCoeffsDialog.h"

#include "Toolra/CheckedFormat.h"
#include "dialogs/DialogSettings.h"
#include "shell/AppMessages.h"
#include "shell/ExceptionBox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Vantor {

namespace {

// A value that does not begin with a number: outside every range below.
constexpr double kNotANumber = -1e100;

struct TRow {
  const char* label;
  const char* edit;
  const char* unit;
  uint32_t caption;
  uint32_t unitCaption;
};
constexpr TRow kRows[] = {{"OmegaLabel", "OmegaEdit", "OmegaUMisLabel", 1502, kMsgUnitDegrees},
                          {"PhiLabel", "PhiEdit", "PhiUMisLabel", 1503, kMsgUnitDegrees},
                          {"KappaLabel", "KappaEdit", "KappaUMisLabel", 1504, kMsgUnitDegrees},
                          {"DFocLabel", "DFocEdit", "DFocUMisLabel", 1505, kMsgUnitMillimetres}};
// The refusal messages of the three angles.
constexpr uint32_t kAngleMessages[3][2] = {{1506, 1507}, {1508, 1509}, {1510, 1511}};
constexpr double kLargestAngleDeg = 60;

} // namespace

TEditRctfCoeffsDialog::TEditRctfCoeffsDialog(QWidget* owner, TRctfCoeffs3D& coeffs)
    : TVantorDialog(owner),
      coeffs_(coeffs),
      maxFocalDistM_(MetresFromMillimetres(LargestFocalDistMm())) {
  auto* layout = new QVBoxLayout(this);
  auto* box = Make<QGroupBox>("ParmsGroupBox");
  auto* grid = new QGridLayout(box);
  for (int row = 0; row < 4; ++row) {
    grid->addWidget(Make<QLabel>(kRows[row].label), row, 0);
    grid->addWidget(Make<QLineEdit>(kRows[row].edit), row, 1);
    grid->addWidget(Make<QLabel>(kRows[row].unit), row, 2);
  }
  layout->addWidget(box);
  layout->addLayout(MakeOkCancelRow("OkButton", "CancelButton", [this] { OkButtonClick(); }));
}

void TEditRctfCoeffsDialog::FormShow() {
  setWindowTitle(Msg(1500));
  findChild<QGroupBox*>("ParmsGroupBox")->setTitle(GroupCaption(1501));
  const double shown[] = {DegreesFromRadians(coeffs_.omega), DegreesFromRadians(coeffs_.phi),
                          DegreesFromRadians(coeffs_.kappa), MillimetresFromMetres(coeffs_.focalDist)};
  for (int row = 0; row < 4; ++row) {
    findChild<QLabel*>(kRows[row].label)->setText(Msg(kRows[row].caption));
    findChild<QLabel*>(kRows[row].unit)->setText(UnitCaption(kRows[row].unitCaption));
    findChild<QLineEdit*>(kRows[row].edit)->setText(FixedText(shown[row], 6));
  }
  SetOkCancelTexts(*this, "OkButton", "CancelButton");
}

void TEditRctfCoeffsDialog::OkButtonClick() {
  double read[4];
  for (int row = 0; row < 4; ++row)
    read[row] = ScanEdit(*findChild<QLineEdit*>(kRows[row].edit)).value_or(kNotANumber);
  const auto refuse = [this](int row, const std::string& text) {
    ShowInputError(text);
    findChild<QLineEdit*>(kRows[row].edit)->setFocus();
  };
  for (int row = 0; row < 3; ++row) {
    if (read[row] < -kLargestAngleDeg || read[row] > kLargestAngleDeg)
      return refuse(row, JoinedMessages(kAngleMessages[row][0], kAngleMessages[row][1], "\n\n"));
  }
  const double maxMm = MillimetresFromMetres(maxFocalDistM_);
  if (read[3] < 1 || read[3] > maxMm + 0.001) {
    const std::string format = Toolra::FormatChecked("%s\n\n%s", {GetAppMessage(1512), GetAppMessage(1513)});
    return refuse(3, Toolra::FormatChecked(format, {maxMm}));
  }
  coeffs_ = {RadiansFromDegrees(read[0]), RadiansFromDegrees(read[1]), RadiansFromDegrees(read[2]),
             MetresFromMillimetres(read[3])};
  done(kModalOk);
}

} // namespace Vantor
