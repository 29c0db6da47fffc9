#include "dialogs/TEditRctfCoeffsDialog.h"

#include "Toolra/CheckedFormat.h"
#include "dialogs/DialogSettings.h"
#include "dialogs/DlgShared.h"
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
constexpr TNumberRange kAngleRange{-60, 60}; // degrees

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
    ShowNumber(*findChild<QLineEdit*>(kRows[row].edit), shown[row], 6);
  }
  SetOkCancelTexts(*this, "OkButton", "CancelButton");
}

void TEditRctfCoeffsDialog::OkButtonClick() {
  const double maxMm = MillimetresFromMetres(maxFocalDistM_);
  const TNumberRange ranges[4] = {kAngleRange, kAngleRange, kAngleRange, {1, maxMm + 0.001}};
  double read[4];
  const double kept[4] = {coeffs_.omega, coeffs_.phi, coeffs_.kappa, coeffs_.focalDist};
  const double shownOf[4] = {DegreesFromRadians(coeffs_.omega), DegreesFromRadians(coeffs_.phi),
                             DegreesFromRadians(coeffs_.kappa), MillimetresFromMetres(coeffs_.focalDist)};
  bool typed[4];
  for (int row = 0; row < 4; ++row) {
    auto* edit = findChild<QLineEdit*>(kRows[row].edit);
    typed[row] = !KeepsShown(*edit, shownOf[row], ranges[row]);
    if (!typed[row]) continue;
    const std::string refusal =
        row < 3 ? JoinedMessages(kAngleMessages[row][0], kAngleMessages[row][1], "\n\n")
                : Toolra::FormatChecked(
                      Toolra::FormatChecked("%s\n\n%s", {GetAppMessage(1512), GetAppMessage(1513)}), {maxMm});
    const std::optional<double> value = ReadFieldNumber(*edit, ranges[row], refusal);
    if (!value) return;
    read[row] = *value;
  }
  // A field left as shown keeps its value, which its six decimals may round.
  const auto take = [&](int row, double converted) { return typed[row] ? converted : kept[row]; };
  coeffs_ = {take(0, RadiansFromDegrees(read[0])), take(1, RadiansFromDegrees(read[1])),
             take(2, RadiansFromDegrees(read[2])), take(3, MetresFromMillimetres(read[3]))};
  done(kModalOk);
}

} // namespace Vantor
