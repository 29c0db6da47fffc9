/*
 * Edits a settings record that the caller owns and the dialog holds by reference. Each of three
 * groups pairs a default control with a selection control and an arrow button that copies the
 * first to the second. FormShow loads the defaults and starts the selection side as "nothing
 * given"; OkButtonClick reads the fields into a copy and assigns it to the record only once they
 * are accepted. Bits in flags tell the caller which selection values count, so a value without its
 * bit is to be ignored.
 */
#include "dialogs/TZEPNDialog.h"

#include "dialogs/DlgShared.h"
#include "shell/ExceptionBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace Vantor {

namespace {

// Items of the solid-type lists, in this order; the selection list adds "keep".
constexpr int kPositiveItem = 0;
constexpr int kNegativeItem = 1;
// Exists in the selection list only; the default list ends at index 1.
constexpr int kKeepItem = 2;

// The object names and message ids of one group. The constructor creates the controls under these
// names and FormShow finds them again by the same names, so a renamed entry stays consistent in
// both.
struct TGroupIds {
  const char* box;
  const char* defLabel;
  const char* selLabel;
  const char* putButton;
  uint32_t caption, defCaption, selCaption;
};
constexpr TGroupIds kGroups[] = {{"ZGB", "ZDefLabel", "ZSelLabel", "PutDefZBtn", 17351, 17357, 17360},
                                 {"EGB", "EDefLabel", "ESelLabel", "PutDefEBtn", 17352, 17358, 17361},
                                 {"PNGB", "PNDefLabel", "PNSelLabel", "PutDefPNBtn", 17353, 17359, 17362}};

} // namespace

// Keeps a reference to the record, which must therefore outlive the dialog.
TZEPNDialog::TZEPNDialog(QWidget* owner, TZEPNSettings& settings)
    : TVantorDialog(owner),
      settings_(settings),
      zDefEdit_(Make<QLineEdit>("ZDefEdit")),
      eDefEdit_(Make<QLineEdit>("EDefEdit")),
      zSelEdit_(Make<QLineEdit>("ZSelEdit")),
      eSelEdit_(Make<QLineEdit>("ESelEdit")),
      pnDefCB_(Make<QComboBox>("PNDefCB")),
      pnSelCB_(Make<QComboBox>("PNSelCB")) {
  // Both arrays follow the row order of kGroups, since the loop uses one index for the three. A
  // changed order would put an edit into the wrong box.
  QWidget* defControls[] = {zDefEdit_, eDefEdit_, pnDefCB_};
  QWidget* selControls[] = {zSelEdit_, eSelEdit_, pnSelCB_};
  auto* layout = new QVBoxLayout(this);
  // The count is written out: a fourth row in kGroups also needs a new limit here and an entry in
  // both arrays.
  for (int group = 0; group < 3; ++group) {
    const TGroupIds& ids = kGroups[group];
    auto* box = Make<QGroupBox>(ids.box);
    auto* grid = new QGridLayout(box);
    auto* put = Make<QToolButton>(ids.putButton);
    put->setArrowType(Qt::RightArrow);
    put->setAutoRaise(true);
    grid->addWidget(Make<QLabel>(ids.defLabel), 0, 0);
    grid->addWidget(Make<QLabel>(ids.selLabel), 0, 2);
    grid->addWidget(defControls[group], 1, 0);
    grid->addWidget(put, 1, 1);
    grid->addWidget(selControls[group], 1, 2);
    layout->addWidget(box);
  }
  auto* remark = Make<QLabel>("CSGRemarkLabel");
  remark->setWordWrap(true);
  QFont small = remark->font();
  // A 10 point font becomes 8.5 points.
  small.setPointSizeF(small.pointSizeF() * 0.85);
  remark->setFont(small);
  auto* star = Make<QLabel>("Label8");
  auto* remarkRow = new QHBoxLayout;
  remarkRow->addWidget(star, 0, Qt::AlignTop);
  remarkRow->addWidget(remark, 1);
  layout->addLayout(remarkRow);
  layout->addLayout(MakeOkCancelRow("OkButton", "CancelButton", [this] { OkButtonClick(); }));
  // Copies the text as it stands, not the stored value: a default of 1.23456 shown as 1.2346
  // reaches the selection as 1.2346. The text is checked only on OK.
  connect(findChild<QToolButton*>("PutDefZBtn"), &QToolButton::clicked, this,
          [this] { zSelEdit_->setText(QString::fromStdString(TrimmedText(*zDefEdit_))); });
  connect(findChild<QToolButton*>("PutDefEBtn"), &QToolButton::clicked, this,
          [this] { eSelEdit_->setText(QString::fromStdString(TrimmedText(*eDefEdit_))); });
  // The index can be copied because both lists begin with positive and negative in the same order.
  connect(findChild<QToolButton*>("PutDefPNBtn"), &QToolButton::clicked, this,
          [this] { pnSelCB_->setCurrentIndex(pnDefCB_->currentIndex()); });
}

void TZEPNDialog::FormShow() {
  setWindowTitle(Msg(17350));
  for (const TGroupIds& ids : kGroups) {
    findChild<QGroupBox*>(ids.box)->setTitle(GroupCaption(ids.caption));
    findChild<QLabel*>(ids.defLabel)->setText(Msg(ids.defCaption));
    findChild<QLabel*>(ids.selLabel)->setText(Msg(ids.selCaption));
  }
  findChild<QLabel*>("CSGRemarkLabel")->setText(Msg(17354) + Msg(17355) + Msg(17356));
  findChild<QLabel*>("Label8")->setText(QStringLiteral("*"));
  SetOkCancelTexts(*this, "OkButton", "CancelButton");
  // Cleared before filling, so showing the dialog again does not double the items.
  pnDefCB_->clear();
  pnDefCB_->addItems({Msg(17367), Msg(17368)});
  pnSelCB_->clear();
  pnSelCB_->addItems({Msg(17367), Msg(17368), Msg(17369)});

  // OkButtonClick relies on this enabling: it reads a selection field only if its control is
  // enabled.
  const bool selection = (settings_.flags & kZEPNNothingSelected) == 0;
  for (const TGroupIds& ids : kGroups) {
    findChild<QLabel*>(ids.selLabel)->setEnabled(selection);
    findChild<QToolButton*>(ids.putButton)->setEnabled(selection);
  }
  zSelEdit_->setEnabled(selection);
  eSelEdit_->setEnabled(selection);
  pnSelCB_->setEnabled(selection);

  ShowNumber(*zDefEdit_, settings_.defZ, 4);
  ShowNumber(*eDefEdit_, settings_.defElevation, 4);
  // A value of 0 is shown as negative, like those below it.
  pnDefCB_->setCurrentIndex(settings_.defSolidType > 0 ? kPositiveItem : kNegativeItem);
  // Must follow the setting of the index, as the shown item is what OK later compares with to tell
  // whether the user changed it.
  Remember(*pnDefCB_);
  // Selection values already in the record are not shown. OK with these fields untouched therefore
  // clears their "given" bits.
  zSelEdit_->clear();
  eSelEdit_->clear();
  pnSelCB_->setCurrentIndex(kKeepItem);
}

void TZEPNDialog::OkButtonClick() {
  // Read into a copy: a refused field leaves the caller's record as it was.
  TZEPNSettings read = settings_;
  // Takes the text apart from the edit because the selection's Z may start with a mark that is no
  // part of the number. On a refusal it shows the box, focuses the edit and leaves the value
  // alone.
  const auto number = [this](QLineEdit* edit, std::string_view text, uint32_t first, uint32_t second, double& value) {
    // A default left as shown keeps its value, which its four decimals may round.
    if (KeepsShown(*edit, value, kCoordinateRange)) return true;
    const TTypedNumber typed = ReadTypedNumber(text, kCoordinateRange);
    if (typed.fault == TNumberFault::kNone) {
      value = typed.value;
      return true;
    }
    RefuseNumber(JoinedMessages(first, second, ""), kCoordinateRange, typed);
    edit->setFocus();
    return false;
  };
  // The first refused field ends the reading, so one press of OK shows one refusal at most.
  if (!number(zDefEdit_, TrimmedText(*zDefEdit_), 17373, 17374, read.defZ) ||
      !number(eDefEdit_, TrimmedText(*eDefEdit_), 17375, 17376, read.defElevation))
    return;
  // A default left as shown keeps its value, which the list shows as one of its two signs.
  if (!Unedited(*pnDefCB_)) read.defSolidType = pnDefCB_->currentIndex() == kPositiveItem ? 1 : -1;

  if (zSelEdit_->isEnabled()) {
    const std::string text = TrimmedText(*zSelEdit_);
    // Both bits are cleared before the text is looked at, so an emptied field leaves neither
    // behind. The other bits stay.
    read.flags &= static_cast<uint8_t>(~(kZEPNSelZGiven | kZEPNSelZRelative));
    if (!text.empty()) {
      // A leading @ makes the value relative: "@2.5" stores 2.5 with both the given and the
      // relative bit, "2.5" stores the same number with the given bit alone.
      const bool relative = text.starts_with('@');
      if (!number(zSelEdit_, std::string_view(text).substr(relative ? 1 : 0), 17377, 17378, read.selZ)) return;
      read.flags |= static_cast<uint8_t>(kZEPNSelZGiven | (relative ? kZEPNSelZRelative : 0));
    }
  }
  if (eSelEdit_->isEnabled()) {
    const std::string text = TrimmedText(*eSelEdit_);
    read.flags &= static_cast<uint8_t>(~kZEPNSelElevationGiven);
    if (!text.empty()) {
      if (!number(eSelEdit_, text, 17379, 17380, read.selElevation)) return;
      read.flags |= kZEPNSelElevationGiven;
    }
  }
  if (pnSelCB_->isEnabled()) {
    const int item = pnSelCB_->currentIndex();
    // With any other item the type in the record stays as it was and only the cleared bit says
    // that it does not count.
    if (item == kPositiveItem || item == kNegativeItem) {
      read.flags |= kZEPNSelSolidTypeGiven;
      read.selSolidType = item == kPositiveItem ? 1 : -1;
    } else {
      read.flags &= static_cast<uint8_t>(~kZEPNSelSolidTypeGiven);
    }
  }
  settings_ = read;
  done(kModalOk);
}

} // namespace Vantor
