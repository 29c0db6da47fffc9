/*
 * Shared steps for editing one coded record: taking its code, reading its numbers and moving a
 * weight between a double and a track bar of 101 positions. Each take or read answers false after
 * showing its refusal, so a derived dialog can stop at the first bad field. Values are kept unread
 * while their control still shows what it was filled with, which relies on the control having been
 * remembered when shown.
 */
#include "dialogs/TRecordEditDlg.h"

#include "Toolra/CheckedFormat.h"
#include "VantorLib/VantorText.h"
#include "shell/AppMessages.h"
#include "shell/DialogService.h"

#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <cmath>

namespace Vantor {

namespace {
constexpr int kCodeChars = 63;
// The weights the track bar stands for.
constexpr TNumberRange kWeightRange{0, 1};
} // namespace

TRecordEditDlg::TRecordEditDlg(QWidget* owner)
    : TVantorDialog(owner), codeEdit_(Make<QLineEdit>("CodeEdit")) {
  codeEdit_->setMaxLength(kCodeChars);
}

void TRecordEditDlg::ShowCode(const char* code) { codeEdit_->setText(QString::fromUtf8(code)); }

bool TRecordEditDlg::TakeCode(char* field, size_t fieldSize, uint32_t ownId, const TIdOfCode& idOfCode,
                              const TCodeMessages& messages) {
  const std::string trimmed = TrimmedText(*codeEdit_);
  // One byte is left for the terminating zero. The edit's limit counts characters, not bytes: 63
  // accented letters take 126 bytes in UTF-8, so the cut is still needed.
  const std::string code(VantorLib::CutOnCharBoundary(trimmed, fieldSize - 1));
  const auto refuse = [this, &messages](uint32_t first) {
    Refuse(first, messages.second);
    codeEdit_->setFocus();
    return false;
  };
  if (code.empty()) {
    ShowCode(std::string(VantorLib::FieldText(field, fieldSize)).c_str());
    return refuse(messages.empty);
  }
  // A code that only this record carries is its own.
  const std::optional<uint32_t> carrier = idOfCode(code.c_str());
  if (carrier && *carrier != ownId) return refuse(messages.taken);
  VantorLib::FillField(field, fieldSize, code);
  return true;
}

bool TRecordEditDlg::ReadNumber(QLineEdit& edit, const TNumberRange& range, double& field, uint32_t first,
                                uint32_t second, bool focus) {
  // Checked before parsing, so a stored value with more decimals than the edit shows is not
  // rounded by an untouched OK.
  if (KeepsShown(edit, field, range)) return true;
  const TTypedNumber read = ReadTypedNumber(edit, range);
  if (read.fault != TNumberFault::kNone) {
    RefuseNumber(JoinedMessages(first, second, "\n"), range, read);
    if (focus) edit.setFocus();
    return false;
  }
  field = read.value;
  return true;
}

void TRecordEditDlg::Refuse(uint32_t first, uint32_t second) {
  ShowInputError(JoinedMessages(first, second, "\n"));
}

void TRecordEditDlg::SetUpWeight(QSlider& trackBar, QLabel& label, uint32_t captionId) {
  trackBar.setOrientation(Qt::Vertical);
  trackBar.setRange(0, 100);
  trackBar.setTickInterval(5);
  trackBar.setTickPosition(QSlider::TicksBothSides);
  connect(&trackBar, &QSlider::valueChanged, this,
          [&label, captionId](int position) { label.setText(WeightCaption(captionId, position)); });
}

void TRecordEditDlg::ShowWeight(QSlider& trackBar, QLabel& label, uint32_t captionId, double weight) {
  trackBar.setValue(WeightPosition(weight));
  // Set directly as well, since valueChanged is not emitted when the position stays the same, as
  // for weight 0 on a new bar.
  label.setText(WeightCaption(captionId, trackBar.value()));
  Remember(trackBar);
}

QString TRecordEditDlg::WeightCaption(uint32_t captionId, int position) {
  return QString::fromStdString(Toolra::FormatChecked("%s%d", {GetAppMessage(captionId), position}));
}

int TRecordEditDlg::WeightPosition(double weight) {
  const double hundredths = weight * 100;
  if (!(hundredths > 0)) return 0; // NaN too
  // Limited before the cast, because converting a double too large for int is undefined.
  return hundredths >= 100 ? 100 : static_cast<int>(std::trunc(hundredths));
}

double TRecordEditDlg::ReadWeight(const QSlider& trackBar, double stored) const {
  // A stored 1.7 shows as 100 and, lying outside the range, comes back as 1 even when untouched.
  return KeepsShown(trackBar, stored, kWeightRange) ? stored : trackBar.value() * 0.01;
}

} // namespace Vantor
