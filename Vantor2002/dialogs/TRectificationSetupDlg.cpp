/*
 * Fills the set-up dialog from the choices kept in memory and stores them again when OK is
 * clicked. Positions in the method list and the radio groups serve directly as the stored values,
 * so the order of the captions is part of the data. The method is looked up by the photograph's
 * path, while resampling, focal option and coefficients are shared by all photographs. The
 * parameters button opens a different editor depending on the method selected at that moment.
 */
#include "dialogs/TRectificationSetupDlg.h"

#include "Toolra/CheckedFormat.h"
#include "VantorLib/IVantorSrcImage.h"
#include "Vcl/SysUtils.h"
#include "dialogs/SrcImgRectificationRun.h"
#include "dialogs/TRctfParmsDialog.h"
#include "shell/AppMessages.h"
#include "shell/DialogService.h"
#include "shell/ExceptionBox.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace Vantor {

// No focal distance until one is typed: a run with the typed framing parameters asks for it then.
TRectificationSetupLP RectificationSetupDlgLP = {RSDLG_RMODE_CADENTI, 0, 0, {0.0, 0.0, 0.0, 0.0}};
std::map<std::string, int32_t> RectificationMethodOfPhoto;

namespace {

// A radio group: a titled box of exclusive radio buttons, the items in order.
QButtonGroup& ItemsOf(QGroupBox& group) { return *group.findChild<QButtonGroup*>(); }

void SetItems(QGroupBox& group, std::initializer_list<uint32_t> ids) {
  QButtonGroup& items = ItemsOf(group);
  // Deleting a button also takes it out of the group and the layout; buttons() returns a list of
  // its own, so the loop is not disturbed.
  for (QAbstractButton* old : items.buttons()) delete old;
  int index = 0;
  for (uint32_t id : ids) {
    auto* item = new QRadioButton(Msg(id), &group);
    item->setObjectName(group.objectName() + QLatin1Char('_') + QString::number(index));
    // The position becomes the button's id, which SelectItem and SelectedItem use: the second
    // resampling caption gets id 1, stored as bilinear.
    items.addButton(item, index++);
    group.layout()->addWidget(item);
  }
}

void SelectItem(QGroupBox& group, int index) {
  // An index without a button leaves the selection as it was.
  if (QAbstractButton* item = ItemsOf(group).button(index)) item->setChecked(true);
}

int SelectedItem(QGroupBox& group) { return ItemsOf(group).checkedId(); }

// The photograph's own method; one never rectified takes its control points where its vanishing lines
// do not suffice and its points do, else its vanishing lines.
int32_t MethodOf(VantorLib::IVantorSrcImage& image, const std::string& path) {
  // A method accepted earlier wins, even if the photograph's lines or points have changed since.
  if (const auto own = RectificationMethodOfPhoto.find(path); own != RectificationMethodOfPhoto.end()) return own->second;
  // With neither enough lines nor enough usable points the answer is still the vanishing lines.
  const bool byPoints = !CadentiSuffice(CountCadenti(image)) && CountGCPoints(image).usable >= kLeastOrientationPoints;
  return byPoints ? RSDLG_RMODE_PUNTI_ITER : RSDLG_RMODE_CADENTI;
}

std::string PathOf(VantorLib::IVantorSrcImage& image) {
  // Zeroed so that a call that writes nothing gives an empty path, for which FormCreate puts
  // message 5801 in the title.
  char path[260] = {};
  image.GetFileName(path, nullptr);
  return path;
}

} // namespace

TRectificationSetupDlg::TRectificationSetupDlg(QWidget* owner, VantorLib::IVantorProject& project,
                                               VantorLib::IVantorSrcImage& image)
    : TVantorDialog(owner),
      project_(project),
      image_(image),
      calcModeCB_(Make<QComboBox>("CalcModeCB")),
      digitalAlgoRG_(Make<QGroupBox>("DigitalAlgoRG")),
      focDistOptsRG_(Make<QGroupBox>("FocDistOptsRG")) {
  auto* layout = new QVBoxLayout(this);
  auto* method = Make<QGroupBox>("CalcMethodGroupBox");
  auto* methodRow = new QHBoxLayout(method);
  auto* params = Make<QPushButton>("ParamsButton");
  methodRow->addWidget(calcModeCB_, 1);
  methodRow->addWidget(params);
  layout->addWidget(method);
  for (QGroupBox* group : {digitalAlgoRG_, focDistOptsRG_}) {
    // The layout and the button group must exist before FormCreate runs: SetItems adds to the
    // first and finds the second as a child of the box.
    new QVBoxLayout(group);
    new QButtonGroup(group);
    layout->addWidget(group);
  }
  layout->addLayout(MakeOkCancelRow("OkBtn", "CancelBtn", [this] { OkBtnClick(); }));

  // Runs before the list's signal is connected, so filling the list does not call the change
  // handler; FormCreate calls it once itself at the end.
  RunGuarded("TRectificationSetupDlg", "FormCreate", [this] { FormCreate(); });
  connect(calcModeCB_, &QComboBox::currentIndexChanged, this, [this] {
    RunGuarded("TRectificationSetupDlg", "CalcModeCBChange", [this] { CalcModeCBChange(); });
  });
  connect(params, &QPushButton::clicked, this, [this] {
    RunGuarded("TRectificationSetupDlg", "ParamsButtonClick", [this] { ParamsButtonClick(); });
  });
}

void TRectificationSetupDlg::FormCreate() {
  const std::string path = PathOf(image_);
  const std::string fileName = !path.empty() ? path : GetAppMessage(5801);
  setWindowTitle(QString::fromStdString(
      Toolra::FormatChecked(GetAppMessage(5800), {Vcl::AnsiUpperCase(Vcl::ExtractFileName(fileName))})));
  findChild<QPushButton*>("OkBtn")->setText(Msg(511));
  findChild<QPushButton*>("CancelBtn")->setText(Msg(kMsgCancel));
  findChild<QGroupBox*>("CalcMethodGroupBox")->setTitle(GroupCaption(5802));
  calcModeCB_->clear();
  // These captions must stay in the order of the RSDLG_RMODE constants, 0 to 3, because the list's
  // index is used as the mode.
  calcModeCB_->addItems({Msg(5803), Msg(5804), Msg(5805), Msg(5806)});
  findChild<QPushButton*>("ParamsButton")->setText(Msg(5807));
  digitalAlgoRG_->setTitle(GroupCaption(5808));
  SetItems(*digitalAlgoRG_, {5809, 5810});
  focDistOptsRG_->setTitle(GroupCaption(5812));
  SetItems(*focDistOptsRG_, {5813, 5814, 5815});

  // The method comes from MethodOf and not from the stored calcMode, which may belong to another
  // photograph.
  calcModeCB_->setCurrentIndex(MethodOf(image_, path));
  SelectItem(*digitalAlgoRG_, RectificationSetupDlgLP.resampling);
  SelectItem(*focDistOptsRG_, RectificationSetupDlgLP.focalDistOption);
  CalcModeCBChange();
}

void TRectificationSetupDlg::CalcModeCBChange() {
  // Modes 2 and 3 take the typed orientation as it is: nothing to resample by, no focal distance to find.
  const bool computed = calcModeCB_->currentIndex() <= RSDLG_RMODE_PUNTI_ITER;
  digitalAlgoRG_->setEnabled(computed);
  focDistOptsRG_->setEnabled(computed);
}

void TRectificationSetupDlg::ParamsButtonClick() {
  switch (calcModeCB_->currentIndex()) {
  case RSDLG_RMODE_CADENTI:
  case RSDLG_RMODE_PUNTI_ITER: {
    // This dialog works on the project itself, so cancelling the set-up afterwards does not undo
    // what it changed there.
    TRctfParmsDialog dialog(this, project_);
    Dialogs().RunModal(dialog);
    break;
  }
  case RSDLG_RMODE_PARMS3D:
  case RSDLG_RMODE_PROMOTETORECTIFIED: {
    // A copy is edited, so cancelling the coefficients dialog leaves the stored ones alone.
    // Accepted ones are stored at once, without waiting for this dialog's OK.
    TRctfCoeffs3D coeffs = RectificationSetupDlgLP.coeffs;
    TEditRctfCoeffsDialog dialog(this, coeffs);
    if (Dialogs().RunModal(dialog) == kModalOk) RectificationSetupDlgLP.coeffs = coeffs;
    break;
  }
  default:
    break;
  }
}

void TRectificationSetupDlg::OkBtnClick() {
  RectificationSetupDlgLP.calcMode = calcModeCB_->currentIndex();
  // Filed under the same path MethodOf looks up, so the next set-up of this photograph opens with
  // this method.
  RectificationMethodOfPhoto[PathOf(image_)] = RectificationSetupDlgLP.calcMode;
  // Disabled groups keep their selection, so with modes 2 and 3 both options are stored as they
  // stood and return at the next set-up.
  RectificationSetupDlgLP.resampling = SelectedItem(*digitalAlgoRG_);
  RectificationSetupDlgLP.focalDistOption = SelectedItem(*focDistOptsRG_);
  done(kModalOk);
}

} // namespace Vantor
