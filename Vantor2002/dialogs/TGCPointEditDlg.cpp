#include "dialogs/TGCPointEditDlg.h"

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Toolra/CheckedFormat.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/VantorDrawingMap.h"
#include "Win32/MessageBox.h"
#include "dialogs/ProjectFormMessages.h"
#include "shell/DialogService.h"
#include "shell/ExceptionBox.h"

#include <cmath>
#include <string>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace Vantor {

namespace {

constexpr const char* kCoordEdits[5] = {"P_U_Edit", "P_V_Edit", "O_X_Edit", "O_Y_Edit", "O_Z_Edit"};
constexpr uint32_t kCoordUnits[5] = {kMsgUnitPixels, kMsgUnitPixels, kMsgUnitMetres, kMsgUnitMetres,
                                     kMsgUnitMetres};

constexpr TGCPointForm kSourceForm = {
    .photoGroupName = "PhotoCoordsGroupBox", .optsGroupName = "OptionsGroupBox",
    .coordLabels = {"ULabel", "VLabel", "XLabel", "YLabel", "ZLabel"},
    .form = 1600, .codeGroup = 1601, .codeLabel = 1602, .photoGroup = 1603, .objGroup = 1606,
    .optsGroup = 1612, .dontUse = 1613, .coordCaptions = {1604, 1605, 1607, 1608, 1609},
    .code = {.empty = 1615, .taken = 1616, .second = 1617},
    .coordRefusals = {1618, 1619, 1621, 1622, 1623}, .photoSecond = 1620, .objSecond = 1624};
constexpr TGCPointForm kRectifiedForm = {
    .photoGroupName = "PhCoordsGroupBox", .optsGroupName = "OptsGroupBox",
    .coordLabels = {"XLabel", "YLabel", "ObjXLabel", "ObjYLabel", "ObjZLabel"},
    .form = 5200, .codeGroup = 5201, .codeLabel = 5202, .photoGroup = 5203, .objGroup = 5206,
    .optsGroup = 5210, .dontUse = 5211, .coordCaptions = {5204, 5205, 5207, 5208, 5209},
    .code = {.empty = 5212, .taken = 5214, .second = 5213},
    .coordRefusals = {5215, 5217, 5218, 5220, 5221}, .photoSecond = 5216, .objSecond = 5219};
constexpr uint32_t kWeightCaption = 1611;
constexpr uint32_t kWeightGroup = 1610;
constexpr uint32_t kDontTransferCaption = 1614;
// "%s", "%s", "%s": how far the typed X, Y lie from where the georeference puts the point's pixel, that
// place, the image's size (metres).
constexpr uint32_t kFarObjectPointQuestion = 22834;

QString Numbered(const char* name, int number) { return QString::fromLatin1(name) + QString::number(number); }

} // namespace

// -- The shared part ---------------------------------------------------------------------------------

TGCPointDlgBase::TGCPointDlgBase(QWidget* owner, const TGCPointForm& form)
    : TRecordEditDlg(owner),
      form_(form),
      dontUse_(Make<QCheckBox>("DontUseInCalcCB")),
      options_(Make<QGroupBox>(form.optsGroupName)),
      columns_(new QHBoxLayout) {
  auto* layout = new QVBoxLayout(this);
  auto* codeBox = Make<QGroupBox>("CodeGroupBox");
  auto* codeRow = new QHBoxLayout(codeBox);
  codeRow->addWidget(Make<QLabel>("CodeLabel"));
  codeRow->addWidget(CodeEdit(), 1);
  layout->addWidget(codeBox);

  auto* coords = new QVBoxLayout;
  QGroupBox* groups[2] = {Make<QGroupBox>(form.photoGroupName), Make<QGroupBox>("ObjCoordsGroupBox")};
  QGridLayout* grids[2] = {new QGridLayout(groups[0]), new QGridLayout(groups[1])};
  for (int coord = 0; coord < 5; ++coord) {
    QGridLayout* grid = grids[coord < 2 ? 0 : 1];
    const int row = coord < 2 ? coord : coord - 2;
    auto* caption = new QLabel(this);
    caption->setObjectName(Numbered(form.coordLabels[coord], 1));
    auto* unit = new QLabel(this);
    unit->setObjectName(Numbered(form.coordLabels[coord], 2));
    coordEdits_[coord] = Make<QLineEdit>(kCoordEdits[coord]);
    grid->addWidget(caption, row, 0);
    grid->addWidget(coordEdits_[coord], row, 1);
    grid->addWidget(unit, row, 2);
  }
  coords->addWidget(groups[0]);
  coords->addWidget(groups[1]);
  columns_->addLayout(coords, 1);
  layout->addLayout(columns_);
  auto* optionRows = new QVBoxLayout(options_);
  optionRows->addWidget(dontUse_);
  layout->addWidget(options_);

  layout->addLayout(MakeOkCancelRow("OkBtn", "CancelButton", [this] { OkBtnClick(); }));
}

void TGCPointDlgBase::ShowPoint(const char* code, const Fundal::T_POINT2D& photo,
                                const Fundal::T_POINT3D& object) {
  setWindowTitle(Msg(form_.form));
  findChild<QGroupBox*>("CodeGroupBox")->setTitle(Msg(form_.codeGroup));
  findChild<QLabel*>("CodeLabel")->setText(Msg(form_.codeLabel));
  findChild<QGroupBox*>(form_.photoGroupName)->setTitle(Msg(form_.photoGroup));
  findChild<QGroupBox*>("ObjCoordsGroupBox")->setTitle(Msg(form_.objGroup));
  options_->setTitle(Msg(form_.optsGroup));
  dontUse_->setText(Msg(form_.dontUse));
  SetOkCancelTexts(*this, "OkBtn", "CancelButton");
  const double values[5] = {photo.x, photo.y, object.x, object.y, object.z};
  for (int coord = 0; coord < 5; ++coord) {
    findChild<QLabel*>(Numbered(form_.coordLabels[coord], 1))->setText(Msg(form_.coordCaptions[coord]));
    findChild<QLabel*>(Numbered(form_.coordLabels[coord], 2))->setText(UnitCaption(kCoordUnits[coord]));
    ShowNumber(*coordEdits_[coord], values[coord], 6);
  }
  ShowCode(code);
  // Both dialogs open on the object X, selected: what a user types at once after clicking a point is its
  // surveyed coordinates, which replace the value shown. Opened on the code, the photo's dialog took
  // them for the point's name and kept X = Y = 0.
  coordEdits_[2]->setFocus();
  coordEdits_[2]->selectAll();
}

bool TGCPointDlgBase::ReadPoint(char (&code)[64], uint32_t ownId, const TIdOfCode& idOfCode,
                                Fundal::T_POINT2D& photo, Fundal::T_POINT3D& object) {
  if (!TakeCode(code, sizeof code, ownId, idOfCode, form_.code)) return false;
  double* fields[5] = {&photo.x, &photo.y, &object.x, &object.y, &object.z};
  for (int coord = 0; coord < 5; ++coord) {
    const uint32_t second = coord < 2 ? form_.photoSecond : form_.objSecond;
    if (!ReadNumber(*coordEdits_[coord], kCoordinateRange, *fields[coord], form_.coordRefusals[coord], second,
                    /*focus=*/false))
      return false;
  }
  return true;
}

bool TGCPointDlgBase::ObjectXYTyped() const { return !Unedited(*coordEdits_[2]) || !Unedited(*coordEdits_[3]); }

void TGCPointDlgBase::FocusObjectX() {
  coordEdits_[2]->setFocus();
  coordEdits_[2]->selectAll();
}

// -- Source image ------------------------------------------------------------------------------------

TGCPointEditDlg::TGCPointEditDlg(QWidget* owner, VantorLib::IVantorSrcImage& image,
                                 VantorLib::VantorSrcGCPoint& point)
    : TGCPointDlgBase(owner, kSourceForm),
      image_(image),
      point_(point),
      weightTrackBar_(Make<QSlider>("WeightTrackBar")),
      weightLabel_(Make<QLabel>("WeightLabel")),
      dontTransfer_(Make<QCheckBox>("DontTxToRImgCB")) {
  auto* weightBox = Make<QGroupBox>("WeightGroupBox");
  auto* weight = new QVBoxLayout(weightBox);
  auto* high = Make<QLabel>("Label6");
  auto* low = Make<QLabel>("Label5");
  low->setText(QStringLiteral("0"));
  high->setText(QStringLiteral("100"));
  weight->addWidget(high);
  weight->addWidget(weightTrackBar_, 1);
  weight->addWidget(low);
  weight->addWidget(weightLabel_);
  Columns()->addWidget(weightBox);
  SetUpWeight(*weightTrackBar_, *weightLabel_, kWeightCaption);
  OptionsBox()->layout()->addWidget(dontTransfer_);
}

void TGCPointEditDlg::FormShow() {
  ShowPoint(point_.code, point_.photoPt, point_.objPt);
  findChild<QGroupBox*>("WeightGroupBox")->setTitle(Msg(kWeightGroup));
  dontTransfer_->setText(Msg(kDontTransferCaption));
  ShowWeight(*weightTrackBar_, *weightLabel_, kWeightCaption, point_.weight);
  DontUseInCalcCB()->setChecked((point_.flags & VantorLib::kGCPointNotUsed) != 0);
  dontTransfer_->setChecked((point_.flags & VantorLib::kGCPointNotTransferred) != 0);
}

void TGCPointEditDlg::OkBtnClick() {
  const TIdOfCode idOfCode = [this](const char* code) {
    return IdOfCode<VantorLib::VantorSrcGCPoint>(image_, code,
                                                 &VantorLib::IVantorSrcImage::IndexOfGCPointByCode,
                                                 &VantorLib::IVantorSrcImage::GetGCPoint);
  };
  VantorLib::VantorSrcGCPoint point = point_;
  if (!ReadPoint(point.code, point.id, idOfCode, point.photoPt, point.objPt)) return;
  point.weight = ReadWeight(*weightTrackBar_, point.weight);
  point.flags &= ~(VantorLib::kGCPointNotUsed | VantorLib::kGCPointNotTransferred);
  if (DontUseInCalcCB()->isChecked()) point.flags |= VantorLib::kGCPointNotUsed;
  if (dontTransfer_->isChecked()) point.flags |= VantorLib::kGCPointNotTransferred;
  point_ = point;
  done(kModalOk);
}

// -- Rectified image ---------------------------------------------------------------------------------

TRctfdGCPointEditDlg::TRctfdGCPointEditDlg(QWidget* owner, VantorLib::IVantorRectifiedImage& image,
                                           VantorLib::VantorRctfdGCPoint& point)
    : TGCPointDlgBase(owner, kRectifiedForm), image_(image), point_(point) {
  // Kept for the form's layout; the plane's reference points are chosen elsewhere.
  auto* planeReference = Make<QCheckBox>("PtRefOfPlaneCB");
  OptionsBox()->layout()->addWidget(planeReference);
  planeReference->hide();
}

void TRctfdGCPointEditDlg::FormShow() {
  ShowPoint(point_.code, point_.photoPt, point_.objPt);
  DontUseInCalcCB()->setChecked((point_.flags & VantorLib::kGCPointNotUsed) != 0);
  findChild<QCheckBox*>("PtRefOfPlaneCB")->hide();
}

void TRctfdGCPointEditDlg::OkBtnClick() {
  const TIdOfCode idOfCode = [this](const char* code) {
    return IdOfCode<VantorLib::VantorRctfdGCPoint>(image_, code,
                                                   &VantorLib::IVantorRectifiedImage::IndexOfGCPointByCode,
                                                   &VantorLib::IVantorRectifiedImage::GetGCPoint);
  };
  VantorLib::VantorRctfdGCPoint point = point_;
  if (!ReadPoint(point.code, point.id, idOfCode, point.photoPt, point.objPt)) return;
  if (ObjectXYTyped() && !ObjectPointKept(point)) {
    FocusObjectX();
    return;
  }
  point.flags &= ~VantorLib::kGCPointNotUsed;
  if (DontUseInCalcCB()->isChecked()) point.flags |= VantorLib::kGCPointNotUsed;
  point_ = point;
  done(kModalOk);
}

bool TRctfdGCPointEditDlg::ObjectPointKept(const VantorLib::VantorRctfdGCPoint& point) {
  Pictal::IGfxRotoTrans* held = nullptr;
  if (image_.GetRotoTrans(&held) != Fundal::kOk || held == nullptr) return true;
  const auto map = Fundal::TRefPtr<Pictal::IGfxRotoTrans>::Adopt(held);
  if (!VantorLib::FramedOnControlPoints(*map.get())) return true;
  Fundal::T_POINT2D mapped{};
  if (map->ApplyRotoTrans(&point.photoPt, &mapped) != Fundal::kOk) return true;
  const double off = std::hypot(point.objPt.x - mapped.x, point.objPt.y - mapped.y);
  const double size = VantorLib::ImageWorldSize(image_);
  if (!(size > 0.0) || !(off > size)) return true;
  const std::string place = DistanceText(mapped.x) + ", " + DistanceText(mapped.y);
  const std::string question =
      Toolra::FormatChecked(Msg(kFarObjectPointQuestion).toStdString(), {DistanceText(off), place, DistanceText(size)});
  // No by default: Enter pressed twice over a slip leaves the record as it was.
  return Dialogs().MessageBox(question, "", Win32::MB_YESNO | Win32::MB_ICONQUESTION | Win32::MB_DEFBUTTON2) ==
         Win32::IDYES;
}

} // namespace Vantor
