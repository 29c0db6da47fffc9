#include "dialogs/TCadenteEditDlg.h"

#include "Toolra/CheckedFormat.h"
#include "VantorLib/IVantorSrcImage.h"
#include "shell/AppMessages.h"
#include "shell/ExceptionBox.h"
#include "shell/MainFormControls.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

namespace Vantor {

namespace {

// Angles within this of 0 or pi/2 show as vertical or horizontal.
constexpr double kKindTolerance = 0.0001;
constexpr double kHalfPi = std::numbers::pi / 2;
constexpr TNumberRange kAngleRange{-90, 90};       // degrees
constexpr TNumberRange kLengthRange{0.001, kTypedNumberLimit}; // metres

// Captions set when the dialog is shown: control, message; a unit in brackets where `unit` is set.
struct TCaption {
  const char* name;
  uint32_t id;
  bool unit;
};
constexpr TCaption kCaptions[] = {{"CodeLabel", 1302, false},
                                  {"P1Label", 1304, false},
                                  {"P2Label", 1305, false},
                                  {"P1_U_Label", 1306, false},
                                  {"P1_V_Label", 1307, false},
                                  {"P2_U_Label", 1306, false},
                                  {"P2_V_Label", 1307, false},
                                  {"P1_U_UnitLabel", kMsgUnitPixels, true},
                                  {"P1_V_UnitLabel", kMsgUnitPixels, true},
                                  {"P2_U_UnitLabel", kMsgUnitPixels, true},
                                  {"P2_V_UnitLabel", kMsgUnitPixels, true},
                                  {"AngleLabel1", 1313, false},
                                  {"AngleLabel2", kMsgUnitDegrees, true},
                                  {"LengthLabel1", 1319, false},
                                  {"LengthLabel2", kMsgUnitMetres, true},
                                  {"LengthInfoLabel", 1320, false}};
constexpr TCaption kGroupCaptions[] = {{"CodeGroupBox", 1301, false},
                                       {"PhotoCoordsGroupBox", 1303, false},
                                       {"KindGroupBox", 1308, false},
                                       {"LengthGroupBox", 1316, false},
                                       {"WeightGroupBox", 1314, false}};
constexpr TCaption kButtonCaptions[] = {
    {"KindIgnoreAngleRB", 1309, false}, {"KindVertRB", 1310, false},        {"KindHorzRB", 1311, false},
    {"KindGenRB", 1312, false},         {"LengthIgnoreRB", 1317, false},    {"LengthUseRB", 1318, false},
    {"OkBtn", kMsgOk, false},           {"CancelButton", kMsgCancel, false}};
constexpr uint32_t kWeightCaption = 1315;
// "select the line, then <menu path>, and under <group> choose <button>..."
constexpr uint32_t kMsgRealLengthHow = 6235;

} // namespace

std::string RealLengthHowText() {
  const std::string path = MenuPathText("ModifyPropertiesCmd", GetAppMessage);
  return Toolra::FormatChecked(GetAppMessage(kMsgRealLengthHow), {path, GetAppMessage(1316), GetAppMessage(1318)});
}

TCadenteEditDlg::TCadenteEditDlg(QWidget* owner, VantorLib::IVantorSrcImage& image,
                                 VantorLib::VantorSrcCadente& cadente)
    : TRecordEditDlg(owner),
      image_(image),
      cadente_(cadente),
      p1U_(Make<QLineEdit>("P1_U_Edit")),
      p1V_(Make<QLineEdit>("P1_V_Edit")),
      p2U_(Make<QLineEdit>("P2_U_Edit")),
      p2V_(Make<QLineEdit>("P2_V_Edit")),
      kindIgnore_(Make<QRadioButton>("KindIgnoreAngleRB")),
      kindVert_(Make<QRadioButton>("KindVertRB")),
      kindHorz_(Make<QRadioButton>("KindHorzRB")),
      kindGen_(Make<QRadioButton>("KindGenRB")),
      angleEdit_(Make<QLineEdit>("AngleEdit")),
      lengthIgnore_(Make<QRadioButton>("LengthIgnoreRB")),
      lengthUse_(Make<QRadioButton>("LengthUseRB")),
      lengthEdit_(Make<QLineEdit>("LengthEdit")),
      weightTrackBar_(Make<QSlider>("WeightTrackBar")),
      weightLabel_(Make<QLabel>("WeightLabel")) {
  const auto label = [this](const char* name) { return Make<QLabel>(name); };
  auto* layout = new QGridLayout(this);

  auto* codeBox = Make<QGroupBox>("CodeGroupBox");
  auto* codeRow = new QHBoxLayout(codeBox);
  codeRow->addWidget(label("CodeLabel"));
  codeRow->addWidget(CodeEdit(), 1);
  layout->addWidget(codeBox, 0, 0, 1, 2);

  auto* photoBox = Make<QGroupBox>("PhotoCoordsGroupBox");
  auto* photo = new QGridLayout(photoBox);
  const char* point[2] = {"P1", "P2"};
  QLineEdit* edits[2][2] = {{p1U_, p1V_}, {p2U_, p2V_}};
  for (int p = 0; p < 2; ++p) {
    const QString prefix = QString::fromLatin1(point[p]);
    photo->addWidget(label(p == 0 ? "P1Label" : "P2Label"), p * 2, 0);
    for (int axis = 0; axis < 2; ++axis) {
      const QString name = prefix + (axis == 0 ? QStringLiteral("_U_") : QStringLiteral("_V_"));
      auto* caption = new QLabel(this);
      caption->setObjectName(name + QStringLiteral("Label"));
      auto* unit = new QLabel(this);
      unit->setObjectName(name + QStringLiteral("UnitLabel"));
      photo->addWidget(caption, p * 2 + axis, 1);
      photo->addWidget(edits[p][axis], p * 2 + axis, 2);
      photo->addWidget(unit, p * 2 + axis, 3);
    }
  }
  layout->addWidget(photoBox, 1, 0);

  auto* kindBox = Make<QGroupBox>("KindGroupBox");
  auto* kind = new QGridLayout(kindBox);
  kind->addWidget(kindIgnore_, 0, 0, 1, 3);
  kind->addWidget(kindVert_, 1, 0, 1, 3);
  kind->addWidget(kindHorz_, 2, 0, 1, 3);
  kind->addWidget(kindGen_, 3, 0, 1, 3);
  kind->addWidget(label("AngleLabel1"), 4, 0);
  kind->addWidget(angleEdit_, 4, 1);
  kind->addWidget(label("AngleLabel2"), 4, 2);
  kind->addWidget(label("Image1"), 0, 3, 5, 1);
  layout->addWidget(kindBox, 2, 0);

  auto* lengthBox = Make<QGroupBox>("LengthGroupBox");
  auto* length = new QGridLayout(lengthBox);
  length->addWidget(lengthIgnore_, 0, 0, 1, 3);
  length->addWidget(lengthUse_, 1, 0, 1, 3);
  length->addWidget(label("LengthLabel1"), 2, 0);
  length->addWidget(lengthEdit_, 2, 1);
  length->addWidget(label("LengthLabel2"), 2, 2);
  auto* info = label("LengthInfoLabel");
  info->setWordWrap(true);
  length->addWidget(info, 3, 0, 1, 3);
  layout->addWidget(lengthBox, 3, 0);

  auto* weightBox = Make<QGroupBox>("WeightGroupBox");
  auto* weight = new QGridLayout(weightBox);
  auto* low = label("Label13");
  auto* high = label("Label14");
  low->setText(QStringLiteral("0"));
  high->setText(QStringLiteral("100"));
  weight->addWidget(high, 0, 0);
  weight->addWidget(weightTrackBar_, 1, 0);
  weight->addWidget(low, 2, 0);
  weight->addWidget(weightLabel_, 3, 0);
  weightTrackBar_->setInvertedAppearance(false);
  layout->addWidget(weightBox, 1, 1, 3, 1);
  SetUpWeight(*weightTrackBar_, *weightLabel_, kWeightCaption);

  layout->addLayout(MakeOkCancelRow("OkBtn", "CancelButton", [this] { OkBtnClick(); }), 4, 0, 1, 2);
  for (QRadioButton* button : {kindIgnore_, kindVert_, kindHorz_, kindGen_})
    connect(button, &QRadioButton::clicked, this, [this] { KindVertRBClick(); });
  for (QRadioButton* button : {lengthIgnore_, lengthUse_})
    connect(button, &QRadioButton::clicked, this, [this] { LengthUseRBClick(); });
}

void TCadenteEditDlg::FormShow() {
  setWindowTitle(Msg(1300));
  for (const TCaption& caption : kCaptions)
    findChild<QLabel*>(caption.name)->setText(caption.unit ? UnitCaption(caption.id) : Msg(caption.id));
  for (const TCaption& caption : kGroupCaptions)
    findChild<QGroupBox*>(caption.name)->setTitle(Msg(caption.id));
  for (const TCaption& caption : kButtonCaptions)
    findChild<QAbstractButton*>(caption.name)->setText(Msg(caption.id));
  ShowCode(cadente_.code);
  ShowNumber(*p1U_, cadente_.p1.x, 6);
  ShowNumber(*p1V_, cadente_.p1.y, 6);
  ShowNumber(*p2U_, cadente_.p2.x, 6);
  ShowNumber(*p2V_, cadente_.p2.y, 6);

  const bool noDirection = (cadente_.flags & VantorLib::kCadenteNoDirection) != 0;
  const double angleDeg = DegreesFromRadians(cadente_.angle);
  if (noDirection) {
    kindIgnore_->setChecked(true);
    ShowNumber(*angleEdit_, angleDeg, 2);
  } else if (std::fabs(cadente_.angle) < kKindTolerance) {
    kindVert_->setChecked(true);
    angleEdit_->clear();
  } else if (std::fabs(cadente_.angle - kHalfPi) < kKindTolerance) {
    kindHorz_->setChecked(true);
    angleEdit_->clear();
  } else {
    kindGen_->setChecked(true);
    ShowNumber(*angleEdit_, angleDeg, 2);
  }
  const bool angleOn = !noDirection && !angleEdit_->text().isEmpty();
  for (const char* name : {"AngleLabel1", "AngleLabel2"}) findChild<QLabel*>(name)->setEnabled(angleOn);
  angleEdit_->setEnabled(angleOn);

  ((cadente_.flags & VantorLib::kCadenteNoLength) != 0 ? lengthIgnore_ : lengthUse_)->setChecked(true);
  ShowNumber(*lengthEdit_, cadente_.length, 6);
  LengthUseRBClick();
  ShowWeight(*weightTrackBar_, *weightLabel_, kWeightCaption, cadente_.weight);
}

void TCadenteEditDlg::KindVertRBClick() {
  const bool general = kindGen_->isChecked();
  for (const char* name : {"AngleLabel1", "AngleLabel2"}) findChild<QLabel*>(name)->setEnabled(general);
  angleEdit_->setEnabled(general);
}

void TCadenteEditDlg::LengthUseRBClick() {
  const bool use = lengthUse_->isChecked();
  for (const char* name : {"LengthLabel1", "LengthLabel2"}) findChild<QLabel*>(name)->setEnabled(use);
  lengthEdit_->setEnabled(use);
}

void TCadenteEditDlg::OkBtnClick() {
  const TIdOfCode idOfCode = [this](const char* code) {
    return IdOfCode<VantorLib::VantorSrcCadente>(image_, code,
                                                 &VantorLib::IVantorSrcImage::IndexOfCadenteByCode,
                                                 &VantorLib::IVantorSrcImage::GetCadente);
  };
  VantorLib::VantorSrcCadente cadente = cadente_;
  if (!TakeCode(cadente.code, sizeof cadente.code, cadente.id, idOfCode, {1330, 1331, 1332})) return;
  if (!ReadNumber(*p1U_, kCoordinateRange, cadente.p1.x, 1333, 1337, /*focus=*/true) ||
      !ReadNumber(*p1V_, kCoordinateRange, cadente.p1.y, 1334, 1337, /*focus=*/true) ||
      !ReadNumber(*p2U_, kCoordinateRange, cadente.p2.x, 1335, 1337, /*focus=*/true) ||
      !ReadNumber(*p2V_, kCoordinateRange, cadente.p2.y, 1336, 1337, /*focus=*/true))
    return;

  const auto setFlag = [&cadente](uint32_t flag, bool on) {
    cadente.flags = on ? cadente.flags | flag : cadente.flags & ~flag;
  };
  setFlag(VantorLib::kCadenteNoDirection, kindIgnore_->isChecked());
  if (kindVert_->isChecked()) {
    cadente.angle = 0;
  } else if (kindHorz_->isChecked()) {
    cadente.angle = kHalfPi;
  } else if (kindGen_->isChecked()) {
    double degrees = 0;
    if (!ReadNumber(*angleEdit_, kAngleRange, degrees, 1338, 1339, /*focus=*/true)) return;
    if (!Unedited(*angleEdit_)) cadente.angle = RadiansFromDegrees(degrees);
  }
  setFlag(VantorLib::kCadenteNoLength, lengthIgnore_->isChecked());
  if (!lengthIgnore_->isChecked() && !ReadNumber(*lengthEdit_, kLengthRange, cadente.length, 1340, 1341, /*focus=*/true))
    return;
  cadente.weight = ReadWeight(*weightTrackBar_, cadente.weight);
  cadente_ = cadente;
  done(kModalOk);
}

} // namespace Vantor
