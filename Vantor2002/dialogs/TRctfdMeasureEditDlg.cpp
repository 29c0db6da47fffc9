#include "dialogs/TRctfdMeasureEditDlg.h"

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Pictal/IGfxRotoTrans.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/VantorText.h"
#include "VantorLib/VantorUsableNumbers.h"
#include "dialogs/DlgShared.h"
#include "imagewindows/SelectionEdits.h"
#include "shell/AppMessageIds.h"
#include "shell/AppMessages.h"
#include "shell/DialogService.h"
#include "shell/ExceptionBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Vantor {

namespace {

constexpr uint32_t kMsgPixels = 600;
constexpr uint32_t kMsgMetres = 603;
constexpr int kCodeChars = 63;
constexpr double kMinKnownLength = 0.00001;
constexpr uint32_t kMsgSamePoints = 5624;
constexpr double kLargestImageSide = 65535;

constexpr const char* kPointEdits[] = {"P1_U_Edit", "P1_V_Edit", "P2_U_Edit", "P2_V_Edit"};

QString Unit(uint32_t id) { return QLatin1Char('[') + Msg(id) + QLatin1Char(']'); }

} // namespace

// The message ids of one kind of measure.
struct TMeasureDlgIds {
  uint32_t caption, codeGroup, codeLabel, coordsGroup;
  uint32_t p1Labels, p2Labels; // the first of three: the point, "u", "v"
  uint32_t emptyCode, otherCode, codeHint;
  uint32_t coordinates[4]; // P1 u, P1 v, P2 u, P2 v not numbers
  uint32_t coordinateHint;
};

namespace {

constexpr TMeasureDlgIds kKnownIds{5600, 5601, 5602, 5603, 5604, 5607, 5614, 5616,
                                                 5615, {5617, 5619, 5620, 5621}, 5618};
constexpr TMeasureDlgIds kComputedIds{5100, 5102, 5103, 5104, 5105, 5108, 5113, 5115,
                                                    5114, {5116, 5118, 5119, 5120}, 5117};

} // namespace

// -- Construction -----------------------------------------------------------------------------------------

TRctfdMeasureEditDlg::TRctfdMeasureEditDlg(QWidget* owner, VantorLib::IVantorRectifiedImage* image,
                                           VantorLib::VantorRctfdMeasure& record, bool known)
    : TVantorDialog(owner), image_(image), record_(record), known_(known), ids_(known ? kKnownIds : kComputedIds) {
  BuildControls();
}

void TRctfdMeasureEditDlg::BuildControls() {
  const auto named = [](auto* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
  };
  auto* layout = new QVBoxLayout(this);
  if (!known_) {
    auto* recalc = named(new QPushButton, "ReCalcButton");
    layout->addWidget(recalc, 0, Qt::AlignRight);
    connect(recalc, &QPushButton::clicked, this, [this] {
      RunGuarded("TRctfdCMeasureEditDlg", "ReCalcButtonClick", [this] { RecalculateLength(); });
    });
  }
  auto* codeBox = named(new QGroupBox, "CodeGroupBox");
  auto* codeRow = new QHBoxLayout(codeBox);
  codeRow->addWidget(named(new QLabel, "CodeLabel"));
  codeEdit_ = named(new QLineEdit, "CodeEdit");
  codeEdit_->setMaxLength(kCodeChars);
  codeRow->addWidget(codeEdit_, 1);
  layout->addWidget(codeBox);

  auto* coords = named(new QGroupBox, "PhCoordsGroupBox");
  auto* grid = new QGridLayout(coords);
  for (int point = 0; point < 2; ++point) {
    const QString prefix = QStringLiteral("P%1Label").arg(point + 1);
    for (int label = 0; label < 5; ++label) {
      auto* text = new QLabel;
      text->setObjectName(prefix + QString::number(label + 1));
      constexpr int kLabelColumns[] = {0, 1, 3, 4, 6};
      grid->addWidget(text, point, kLabelColumns[label]);
    }
    for (int axis = 0; axis < 2; ++axis) {
      QLineEdit*& edit = pointEdits_[point * 2 + axis];
      edit = named(new QLineEdit, kPointEdits[point * 2 + axis]);
      grid->addWidget(edit, point, axis == 0 ? 2 : 5);
    }
  }
  layout->addWidget(coords);

  if (known_) {
    auto* lengthBox = named(new QGroupBox, "LenGroupBox");
    auto* row = new QHBoxLayout(lengthBox);
    row->addWidget(named(new QLabel, "LenLabel1"));
    row->addWidget(named(new QLineEdit, "LengthEdit"), 1);
    row->addWidget(named(new QLabel, "LenLabel2"));
    layout->addWidget(lengthBox);
    auto* options = named(new QGroupBox, "OptsGroupBox");
    (new QVBoxLayout(options))->addWidget(named(new QCheckBox, "DontUseInCalcCB"));
    layout->addWidget(options);
  } else {
    auto* lengthBox = named(new QGroupBox, "LengthGroupBox");
    auto* row = new QHBoxLayout(lengthBox);
    row->addWidget(named(new QLabel, "LengthLabel1"));
    row->addWidget(named(new QLabel, "LengthLabel"), 1);
    row->addWidget(named(new QLabel, "LengthLabel2"));
    layout->addWidget(lengthBox);
  }

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* ok = named(new QPushButton, "OkBtn");
  ok->setDefault(true);
  auto* cancel = named(new QPushButton, "CancelButton");
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  const char* className = known_ ? "TRctfdKMeasureEditDlg" : "TRctfdCMeasureEditDlg";
  connect(ok, &QPushButton::clicked, this, [this, className] { RunGuarded(className, "OkBtnClick", [this] { OkBtnClick(); }); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
}

void TRctfdMeasureEditDlg::SetCaptions() {
  setWindowTitle(Msg(ids_.caption));
  findChild<QGroupBox*>(QStringLiteral("CodeGroupBox"))->setTitle(GroupCaption(ids_.codeGroup));
  findChild<QLabel*>(QStringLiteral("CodeLabel"))->setText(Msg(ids_.codeLabel));
  findChild<QGroupBox*>(QStringLiteral("PhCoordsGroupBox"))->setTitle(GroupCaption(ids_.coordsGroup));
  for (int point = 0; point < 2; ++point) {
    const uint32_t first = point == 0 ? ids_.p1Labels : ids_.p2Labels;
    const QString texts[] = {Msg(first), Msg(first + 1), Unit(kMsgPixels), Msg(first + 2), Unit(kMsgPixels)};
    for (int label = 0; label < 5; ++label)
      findChild<QLabel*>(QStringLiteral("P%1Label%2").arg(point + 1).arg(label + 1))->setText(texts[label]);
  }
  if (known_) {
    findChild<QGroupBox*>(QStringLiteral("LenGroupBox"))->setTitle(GroupCaption(5610));
    findChild<QLabel*>(QStringLiteral("LenLabel1"))->setText(Msg(5611));
    findChild<QLabel*>(QStringLiteral("LenLabel2"))->setText(Unit(kMsgMetres));
    findChild<QGroupBox*>(QStringLiteral("OptsGroupBox"))->setTitle(GroupCaption(5612));
    findChild<QCheckBox*>(QStringLiteral("DontUseInCalcCB"))->setText(Msg(5613));
  } else {
    findChild<QPushButton*>(QStringLiteral("ReCalcButton"))->setText(Msg(5101));
    findChild<QGroupBox*>(QStringLiteral("LengthGroupBox"))->setTitle(GroupCaption(5111));
    findChild<QLabel*>(QStringLiteral("LengthLabel1"))->setText(Msg(5112));
  }
  SetOkCancelTexts(*this, "OkBtn", "CancelButton");
}

void TRctfdMeasureEditDlg::showEvent(QShowEvent* event) {
  TVantorDialog::showEvent(event);
  if (event->spontaneous()) return;
  SetCaptions();
  codeEdit_->setText(TextOfField(record_.code));
  const double coordinates[] = {record_.p1.x, record_.p1.y, record_.p2.x, record_.p2.y};
  for (int i = 0; i < 4; ++i) ShowNumber(*pointEdits_[i], coordinates[i], 6);
  if (known_) {
    auto* length = findChild<QLineEdit*>(QStringLiteral("LengthEdit"));
    ShowNumber(*length, record_.length, 4);
    findChild<QCheckBox*>(QStringLiteral("DontUseInCalcCB"))->setChecked((record_.flags & VantorLib::kMeasureNotUsed) != 0);
    length->setFocus();
  } else {
    ShowComputedLength();
    findChild<QPushButton*>(QStringLiteral("OkBtn"))->setFocus();
  }
  // Its texts came after the base placed it: grown to them, it is placed again within the screen.
  FitToTexts();
  PlaceAtItsSize();
}

// -- OK -----------------------------------------------------------------------------------------------------

void TRctfdMeasureEditDlg::Refuse(QWidget* focus, uint32_t firstMsg, uint32_t secondMsg) {
  ShowInputError(JoinedMessages(firstMsg, secondMsg, "\n"));
  focus->setFocus();
}

bool TRctfdMeasureEditDlg::CodeOfAnother(const std::string& code) const {
  if (image_ == nullptr) return false;
  uint32_t index = 0;
  VantorLib::VantorRctfdMeasure found{};
  found.size = sizeof found;
  const int32_t looked = known_ ? image_->IndexOfKnownMeasureByCode(code.c_str(), &index)
                                : image_->IndexOfComputedMeasureByCode(code.c_str(), &index);
  if (looked != Fundal::kOk) return false;
  const int32_t read = known_ ? image_->GetKnownMeasure(index, &found) : image_->GetComputedMeasure(index, &found);
  return read == Fundal::kOk && found.id != record_.id;
}

bool TRctfdMeasureEditDlg::ReadCoordinate(QLineEdit* edit, uint32_t firstMsg, double& value) {
  if (KeepsShown(*edit, value, kCoordinateRange)) return true;
  const std::optional<double> read =
      ReadFieldNumber(*edit, kCoordinateRange, JoinedMessages(firstMsg, ids_.coordinateHint, "\n"));
  if (read) value = *read;
  return read.has_value();
}

TNumberRange KnownLengthRange(const Fundal::T_POINT2D& p1, const Fundal::T_POINT2D& p2) {
  const double pixels = std::hypot(p2.x - p1.x, p2.y - p1.y);
  // The image's coordinates are its pixels' times the scale: the largest picture the program opens, or
  // the measure's own end points where they lie farther out, must stay within what the command line takes.
  const double farthest = std::max({kLargestImageSide, std::fabs(p1.x), std::fabs(p1.y), std::fabs(p2.x), std::fabs(p2.y)});
  const double most = kTypedNumberLimit / farthest * pixels;
  // A scale (metres per pixel) below the normal doubles maps nothing back.
  const double least = std::max(kMinKnownLength, std::numeric_limits<double>::min() * pixels);
  return {least, most};
}

void TRctfdMeasureEditDlg::OkBtnClick() {
  VantorLib::VantorRctfdMeasure read = record_;
  const std::string code = TrimmedText(*codeEdit_);
  if (code.empty()) {
    codeEdit_->setText(TextOfField(record_.code));
    Refuse(codeEdit_, ids_.emptyCode, ids_.codeHint);
    return;
  }
  if (CodeOfAnother(code)) {
    Refuse(codeEdit_, ids_.otherCode, ids_.codeHint);
    return;
  }
  VantorLib::FillField(read.code, sizeof read.code, code);
  if (!ReadEnds(read)) return;
  if (!known_) MeasureEnds(read);
  if (!EndsWithinLimit(read)) {
    Refuse(pointEdits_[0], kMsgEditPastLimit, ids_.coordinateHint);
    return;
  }
  if (known_) {
    if (read.p1.x == read.p2.x && read.p1.y == read.p2.y) {
      // No length in metres gives a scale to a segment of no pixels.
      Refuse(pointEdits_[2], kMsgSamePoints, ids_.coordinateHint);
      return;
    }
    auto* lengthEdit = findChild<QLineEdit*>(QStringLiteral("LengthEdit"));
    const TNumberRange range = KnownLengthRange(read.p1, read.p2);
    if (!KeepsShown(*lengthEdit, read.length, range)) {
      const std::optional<double> length = ReadFieldNumber(*lengthEdit, range, JoinedMessages(5622, 5623, "\n"));
      if (!length) return;
      read.length = *length;
    }
    const bool notUsed = findChild<QCheckBox*>(QStringLiteral("DontUseInCalcCB"))->isChecked();
    read.flags = notUsed ? read.flags | VantorLib::kMeasureNotUsed : read.flags & ~VantorLib::kMeasureNotUsed;
  }
  record_ = read;
  done(1);
}

// -- Computed length ----------------------------------------------------------------------------------------

void TRctfdMeasureEditDlg::ShowComputedLength() {
  findChild<QLabel*>(QStringLiteral("LengthLabel"))->setText(QString::number(record_.length, 'f', 4));
  findChild<QLabel*>(QStringLiteral("LengthLabel2"))
      ->setText(Unit((record_.flags & VantorLib::kMeasureInMetres) != 0 ? kMsgMetres : kMsgPixels));
}

bool TRctfdMeasureEditDlg::ReadEnds(VantorLib::VantorRctfdMeasure& measure) {
  double* coordinates[] = {&measure.p1.x, &measure.p1.y, &measure.p2.x, &measure.p2.y};
  for (int i = 0; i < 4; ++i)
    if (!ReadCoordinate(pointEdits_[i], ids_.coordinates[i], *coordinates[i])) return false;
  return true;
}

bool TRctfdMeasureEditDlg::MeasureEnds(VantorLib::VantorRctfdMeasure& measure) const {
  Pictal::IGfxRotoTrans* rotoTrans = nullptr;
  if (image_ != nullptr && image_->GetRotoTrans(&rotoTrans) != Fundal::kOk) return false;
  const auto held = Fundal::TRefPtr<Pictal::IGfxRotoTrans>::Adopt(rotoTrans);
  RecalcComputedMeasure(measure, rotoTrans);
  return true;
}

bool TRctfdMeasureEditDlg::EndsWithinLimit(const VantorLib::VantorRctfdMeasure& measure) const {
  if (!VantorLib::UsableRecord(measure)) return false;
  Pictal::IGfxRotoTrans* rotoTrans = nullptr;
  if (image_ == nullptr || image_->GetRotoTrans(&rotoTrans) != Fundal::kOk || rotoTrans == nullptr) return true;
  const auto held = Fundal::TRefPtr<Pictal::IGfxRotoTrans>::Adopt(rotoTrans);
  for (const Fundal::T_POINT2D& end : {measure.p1, measure.p2}) {
    Fundal::T_POINT2D world{};
    if (rotoTrans->ApplyRotoTrans(&end, &world) == Fundal::kOk && !VantorLib::UsablePoint(world)) return false;
  }
  return true;
}

void TRctfdMeasureEditDlg::RecalculateLength() {
  VantorLib::VantorRctfdMeasure read = record_;
  if (!ReadEnds(read) || !MeasureEnds(read)) return;
  if (!EndsWithinLimit(read)) {
    Refuse(pointEdits_[0], kMsgEditPastLimit, ids_.coordinateHint);
    return;
  }
  record_ = read;
  ShowComputedLength();
}

// -- The two kinds ------------------------------------------------------------------------------------------

TRctfdKMeasureEditDlg::TRctfdKMeasureEditDlg(QWidget* owner, VantorLib::IVantorRectifiedImage* image,
                                             VantorLib::VantorRctfdKnownMeasure& record)
    : TRctfdMeasureEditDlg(owner, image, record, /*known=*/true) {}

TRctfdCMeasureEditDlg::TRctfdCMeasureEditDlg(QWidget* owner, VantorLib::IVantorRectifiedImage* image,
                                             VantorLib::VantorRctfdComputedMeasure& record)
    : TRctfdMeasureEditDlg(owner, image, record, /*known=*/false) {}

void TRctfdCMeasureEditDlg::ReCalcButtonClick() { RecalculateLength(); }


int ShowRctfdKMeasureEditDlg(QWidget* owner, VantorLib::IVantorRectifiedImage* image,
                             VantorLib::VantorRctfdKnownMeasure& record) {
  TRctfdKMeasureEditDlg dialog(owner, image, record);
  return Dialogs().RunModal(dialog);
}

} // namespace Vantor
