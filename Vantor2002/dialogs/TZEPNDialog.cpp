#include "dialogs/TZEPNDialog.h"

#include "Vcl/SysUtils.h"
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
constexpr int kKeepItem = 2;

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

TZEPNDialog::TZEPNDialog(QWidget* owner, TZEPNSettings& settings)
    : TVantorDialog(owner),
      settings_(settings),
      zDefEdit_(Make<QLineEdit>("ZDefEdit")),
      eDefEdit_(Make<QLineEdit>("EDefEdit")),
      zSelEdit_(Make<QLineEdit>("ZSelEdit")),
      eSelEdit_(Make<QLineEdit>("ESelEdit")),
      pnDefCB_(Make<QComboBox>("PNDefCB")),
      pnSelCB_(Make<QComboBox>("PNSelCB")) {
  QWidget* defControls[] = {zDefEdit_, eDefEdit_, pnDefCB_};
  QWidget* selControls[] = {zSelEdit_, eSelEdit_, pnSelCB_};
  auto* layout = new QVBoxLayout(this);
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
  small.setPointSizeF(small.pointSizeF() * 0.85);
  remark->setFont(small);
  auto* star = Make<QLabel>("Label8");
  auto* remarkRow = new QHBoxLayout;
  remarkRow->addWidget(star, 0, Qt::AlignTop);
  remarkRow->addWidget(remark, 1);
  layout->addLayout(remarkRow);
  layout->addLayout(MakeOkCancelRow("OkButton", "CancelButton", [this] { OkButtonClick(); }));
  connect(findChild<QToolButton*>("PutDefZBtn"), &QToolButton::clicked, this,
          [this] { zSelEdit_->setText(QString::fromStdString(TrimmedText(*zDefEdit_))); });
  connect(findChild<QToolButton*>("PutDefEBtn"), &QToolButton::clicked, this,
          [this] { eSelEdit_->setText(QString::fromStdString(TrimmedText(*eDefEdit_))); });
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
  pnDefCB_->clear();
  pnDefCB_->addItems({Msg(17367), Msg(17368)});
  pnSelCB_->clear();
  pnSelCB_->addItems({Msg(17367), Msg(17368), Msg(17369)});

  const bool selection = (settings_.flags & kZEPNNothingSelected) == 0;
  for (const TGroupIds& ids : kGroups) {
    findChild<QLabel*>(ids.selLabel)->setEnabled(selection);
    findChild<QToolButton*>(ids.putButton)->setEnabled(selection);
  }
  zSelEdit_->setEnabled(selection);
  eSelEdit_->setEnabled(selection);
  pnSelCB_->setEnabled(selection);

  zDefEdit_->setText(FixedText(settings_.defZ, 4));
  eDefEdit_->setText(FixedText(settings_.defElevation, 4));
  pnDefCB_->setCurrentIndex(settings_.defSolidType > 0 ? kPositiveItem : kNegativeItem);
  zSelEdit_->clear();
  eSelEdit_->clear();
  pnSelCB_->setCurrentIndex(kKeepItem);
}

bool TZEPNDialog::ReadSelZ(const std::string& text) {
  const bool relative = text.starts_with('@');
  const std::optional<double> z = Vcl::ScanDouble(relative ? std::string_view(text).substr(1) : text);
  if (!z) return false;
  settings_.selZ = *z;
  settings_.flags = static_cast<uint8_t>((settings_.flags & ~kZEPNSelZRelative) | kZEPNSelZGiven |
                                         (relative ? kZEPNSelZRelative : 0));
  return true;
}

void TZEPNDialog::OkButtonClick() {
  // Each check stores its value before the next runs; the caller ignores the record unless OK.
  const auto refuse = [](QLineEdit* edit, uint32_t first, uint32_t second) {
    ShowInputError(JoinedMessages(first, second, ""));
    edit->setFocus();
  };
  const std::optional<double> defZ = Vcl::ScanDouble(TrimmedText(*zDefEdit_));
  if (!defZ) return refuse(zDefEdit_, 17373, 17374);
  settings_.defZ = *defZ;
  const std::optional<double> defElevation = Vcl::ScanDouble(TrimmedText(*eDefEdit_));
  if (!defElevation) return refuse(eDefEdit_, 17375, 17376);
  settings_.defElevation = *defElevation;
  settings_.defSolidType = pnDefCB_->currentIndex() == kPositiveItem ? 1 : -1;

  if (zSelEdit_->isEnabled()) {
    const std::string text = TrimmedText(*zSelEdit_);
    if (text.empty()) {
      settings_.flags &= static_cast<uint8_t>(~(kZEPNSelZGiven | kZEPNSelZRelative));
    } else if (!ReadSelZ(text)) {
      return refuse(zSelEdit_, 17377, 17378);
    }
  }
  if (eSelEdit_->isEnabled()) {
    const std::string text = TrimmedText(*eSelEdit_);
    if (text.empty()) {
      settings_.flags &= static_cast<uint8_t>(~kZEPNSelElevationGiven);
    } else if (const std::optional<double> elevation = Vcl::ScanDouble(text)) {
      settings_.selElevation = *elevation;
      settings_.flags |= kZEPNSelElevationGiven;
    } else {
      return refuse(eSelEdit_, 17379, 17380);
    }
  }
  if (pnSelCB_->isEnabled()) {
    const int item = pnSelCB_->currentIndex();
    if (item == kPositiveItem || item == kNegativeItem) {
      settings_.flags |= kZEPNSelSolidTypeGiven;
      settings_.selSolidType = item == kPositiveItem ? 1 : -1;
    } else {
      settings_.flags &= static_cast<uint8_t>(~kZEPNSelSolidTypeGiven);
    }
  }
  done(kModalOk);
}

} // namespace Vantor
