#include "dialogs/TColorSelDialog.h"

#include "Autrel/ACADColors.h"
#include "Vcl/SysUtils.h"
#include "dialogs/DlgShared.h"
#include "shell/AppMessages.h"
#include "shell/BoxInFront.h"
#include "shell/DialogService.h"
#include "shell/ExceptionBox.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <charconv>
#include <functional>

namespace Vantor {

namespace {

constexpr int kFirstPaletteIndex = 10;
constexpr int kLastPaletteIndex = 249;
constexpr int kPaletteColumns = 24;
constexpr int kRowsPerBlock = 5;
constexpr int kSwatchSize = 22;

// Index 7 is white on a dark background and black on a light one: half of each.
QPixmap TwoTonePicture(int size) {
  QPixmap picture(size, size);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  const QPoint lowerRight[] = {QPoint(size, 0), QPoint(size, size), QPoint(0, size)};
  painter.drawPolygon(lowerRight, 3);
  return picture;
}

// A clickable area: a swatch of a fixed colour or picture, or the palette.
class TClickArea : public QWidget {
public:
  using TPress = std::function<void(QPoint)>;
  TClickArea(QWidget* parent, TPress press, TPress doubleClick)
      : QWidget(parent), press_(std::move(press)), doubleClick_(std::move(doubleClick)) {
    setCursor(Qt::PointingHandCursor);
  }

protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) press_(event->position().toPoint());
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) doubleClick_(event->position().toPoint());
  }

private:
  TPress press_;
  TPress doubleClick_;
};

class TSwatch : public TClickArea {
public:
  TSwatch(QWidget* parent, QColor color, QPixmap picture, TPress press, TPress doubleClick)
      : TClickArea(parent, std::move(press), std::move(doubleClick)), color_(color), picture_(std::move(picture)) {
    setFixedSize(kSwatchSize, kSwatchSize);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    if (picture_.isNull()) painter.fillRect(inside, color_);
    else painter.drawPixmap(inside, picture_);
  }

private:
  QColor color_;
  QPixmap picture_;
};

class TPalettePaintBox : public TClickArea {
public:
  using TClickArea::TClickArea;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    for (int index = kFirstPaletteIndex; index <= kLastPaletteIndex; ++index) {
      const TVclRect cell = PaletteCell(width(), height(), index);
      painter.fillRect(QRect(QPoint(cell.left, cell.top), QPoint(cell.right - 1, cell.bottom - 1)),
                       ColorOfRef(Autrel::MapACADColorToRGB(static_cast<uint32_t>(index))));
    }
  }
};

struct TFixedSwatch {
  const char* name;
  int index;
  QColor color; // invalid: the two-tone picture
};

const TFixedSwatch kBaseSwatches[] = {
    {"Panel2", 1, QColor(255, 0, 0)},   {"Panel3", 2, QColor(255, 255, 0)}, {"Panel4", 3, QColor(0, 255, 0)},
    {"Panel5", 4, QColor(0, 255, 255)}, {"Panel6", 5, QColor(0, 0, 255)},   {"Panel7", 6, QColor(255, 0, 255)},
    {"Image1", 7, QColor()},            {"Panel9", 8, QColor(128, 128, 128)}, {"Panel10", 9, QColor(192, 192, 192)}};
const TFixedSwatch kGraySwatches[] = {
    {"Panel12", 250, QColor(51, 51, 51)},    {"Panel13", 251, QColor(91, 91, 91)},
    {"Panel14", 252, QColor(132, 132, 132)}, {"Panel15", 253, QColor(173, 173, 173)},
    {"Panel16", 254, QColor(214, 214, 214)}, {"Panel17", 255, QColor(255, 255, 255)}};

// The whole text as a decimal integer (an optional sign), else -1.
int IntegerOrMinusOne(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty() ? value : -1;
}

} // namespace

// -- Palette geometry ---------------------------------------------------------------------------------
// The working rectangle is the paint box shrunk by 10 pixels left and right and 4 top and bottom, its
// width and height counted with both edges, as the form has always laid the palette out.

TVclRect PaletteCell(int width, int height, int index) {
  if (index < kFirstPaletteIndex || index > kLastPaletteIndex) return {0, 0, 0, 0};
  const TVclRect work{10, 4, width - 10, height - 4};
  const int a = work.right - work.left + 1;
  const int b = work.bottom - work.top + 1;
  const int cw = a / kPaletteColumns;
  const int ch = (b - 4) / (2 * kRowsPerBlock);
  const int x0 = work.left + (a - kPaletteColumns * cw) / 2;
  const bool even = index % 2 == 0;
  const int k = (index - (even ? kFirstPaletteIndex : kFirstPaletteIndex + 1)) / 2;
  const int column = k / kRowsPerBlock;
  const int row = kRowsPerBlock - 1 - k % kRowsPerBlock;
  const int left = x0 + column * cw;
  const int top = even ? work.top + row * ch : work.bottom - row * ch - ch + 1;
  return {left, top, left + cw - 1, top + ch - 1};
}

int PaletteIndexAt(int width, int height, int x, int y) {
  for (int index = kFirstPaletteIndex; index <= kLastPaletteIndex; ++index) {
    const TVclRect cell = PaletteCell(width, height, index);
    if (x >= cell.left && x < cell.right && y >= cell.top && y < cell.bottom) return index;
  }
  return -1;
}

// -- The dialog ---------------------------------------------------------------------------------------

TColorSelDialog::TColorSelDialog(QWidget* owner, TColorSelRec& choice) : TVantorDialog(owner), choice_(choice) {
  BuildControls();
  SetCaptions();
  if ((choice_.flags & kColorSelNoColor) != 0) colorEdit_->clear();
  else if (choice_.color == 0) colorEdit_->setText(QStringLiteral("B"));
  else if (choice_.color == 256) colorEdit_->setText(QStringLiteral("L"));
  else if (choice_.color >= 1 && choice_.color <= 255) colorEdit_->setText(QString::number(choice_.color));
  ShowPreview((choice_.flags & kColorSelNoColor) != 0 ? -1 : choice_.color);
  byLayerButton_->setEnabled((choice_.flags & kColorSelByLayerOffered) != 0);
  byBlockButton_->setEnabled((choice_.flags & kColorSelByBlockOffered) != 0);
}

void TColorSelDialog::BuildControls() {
  // A double-click picks again before confirming: it must not depend on the press that came before.
  const auto pick = [this](int index) { return [this, index](QPoint) { ShowIndex(index); }; };
  const auto confirm = [this](int index) {
    return [this, index](QPoint) {
      ShowIndex(index);
      PickAndConfirm();
    };
  };
  const auto swatchBox = [&](const char* name, const auto& swatches) {
    auto* box = new QGroupBox(this);
    box->setObjectName(QString::fromLatin1(name));
    auto* row = new QHBoxLayout(box);
    for (const TFixedSwatch& s : swatches) {
      auto* swatch = new TSwatch(box, s.color, s.color.isValid() ? QPixmap() : TwoTonePicture(kSwatchSize),
                                 pick(s.index), confirm(s.index));
      swatch->setObjectName(QString::fromLatin1(s.name));
      swatch->setProperty("tag", s.index);
      row->addWidget(swatch);
    }
    row->addStretch();
    return box;
  };
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(swatchBox("BaseColorsGroupBox", kBaseSwatches));
  layout->addWidget(swatchBox("GraysGroupBox", kGraySwatches));

  auto* others = new QGroupBox(this);
  others->setObjectName(QStringLiteral("OthersGroupBox"));
  palette_ = new TPalettePaintBox(
      others,
      [this](QPoint at) {
        const int index = PaletteIndexAt(palette_->width(), palette_->height(), at.x(), at.y());
        if (index > 0) ShowIndex(index);
        colorEdit_->setFocus();
      },
      [this](QPoint at) {
        const int index = PaletteIndexAt(palette_->width(), palette_->height(), at.x(), at.y());
        if (index <= 0) return;
        ShowIndex(index);
        PickAndConfirm();
      });
  palette_->setObjectName(QStringLiteral("PalettePaintBox"));
  palette_->setFixedSize(250, 120);
  (new QVBoxLayout(others))->addWidget(palette_);
  layout->addWidget(others);

  auto* logical = new QGroupBox(this);
  logical->setObjectName(QStringLiteral("LogicColsGroupBox"));
  auto* logicalRow = new QHBoxLayout(logical);
  byLayerButton_ = new QPushButton(logical);
  byLayerButton_->setObjectName(QStringLiteral("ByLayerButton"));
  byBlockButton_ = new QPushButton(logical);
  byBlockButton_->setObjectName(QStringLiteral("ByBlockButton"));
  logicalRow->addWidget(byLayerButton_);
  logicalRow->addWidget(byBlockButton_);
  layout->addWidget(logical);
  connect(byLayerButton_, &QPushButton::clicked, this, [this] { ChooseLogical("L"); });
  connect(byBlockButton_, &QPushButton::clicked, this, [this] { ChooseLogical("B"); });

  auto* editRow = new QGridLayout;
  auto* colorLabel = new QLabel(this);
  colorLabel->setObjectName(QStringLiteral("ColorLabel1"));
  colorEdit_ = new QLineEdit(this);
  colorEdit_->setObjectName(QStringLiteral("ColorEdit"));
  colorEdit_->installEventFilter(this);
  colorLabel->setBuddy(colorEdit_);
  selColorPanel_ = new QWidget(this);
  selColorPanel_->setObjectName(QStringLiteral("SelColorPanel"));
  selColorPanel_->setAutoFillBackground(true);
  selColorPanel_->setFixedSize(40, 24);
  selColorPanelBW_ = new QLabel(this);
  selColorPanelBW_->setObjectName(QStringLiteral("SelColorPanelBW"));
  selColorPanelBW_->setPixmap(TwoTonePicture(24));
  auto* info = new QLabel(this);
  info->setObjectName(QStringLiteral("BLInfoLabel"));
  editRow->addWidget(colorLabel, 0, 0);
  editRow->addWidget(colorEdit_, 0, 1);
  editRow->addWidget(selColorPanel_, 0, 2);
  editRow->addWidget(selColorPanelBW_, 0, 3);
  editRow->addWidget(info, 1, 0, 1, 4);
  layout->addLayout(editRow);

  auto* buttons = new QHBoxLayout;
  okButton_ = new QPushButton(this);
  okButton_->setObjectName(QStringLiteral("OkButton"));
  okButton_->setDefault(true);
  auto* cancel = new QPushButton(this);
  cancel->setObjectName(QStringLiteral("CancelButton"));
  buttons->addStretch();
  buttons->addWidget(okButton_);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(okButton_, &QPushButton::clicked, this, [this] { OkButtonClick(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TColorSelDialog::SetCaptions() {
  setWindowTitle(Msg(17019));
  const std::pair<const char*, uint32_t> groups[] = {{"BaseColorsGroupBox", 17011},
                                                     {"GraysGroupBox", 17012},
                                                     {"OthersGroupBox", 17013},
                                                     {"LogicColsGroupBox", 17014}};
  for (const auto& [name, id] : groups) findChild<QGroupBox*>(QString::fromLatin1(name))->setTitle(GroupCaption(id));
  byLayerButton_->setText(Msg(17015));
  byBlockButton_->setText(Msg(17016));
  findChild<QLabel*>(QStringLiteral("ColorLabel1"))->setText(Msg(17017));
  findChild<QLabel*>(QStringLiteral("BLInfoLabel"))->setText(Msg(17018));
  SetOkCancelTexts(*this, "OkButton", "CancelButton");
}

void TColorSelDialog::showEvent(QShowEvent* event) {
  TVantorDialog::showEvent(event);
  colorEdit_->setFocus();
}

// Leaving the edit applies its text at once, so a wrong colour is reported where it was typed. OK
// applies the text itself and Cancel discards it; focus lost to a box or another window, or with the
// dialog going, is no leaving.
bool TColorSelDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == colorEdit_ && event->type() == QEvent::FocusOut && isVisible()) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    const QWidget* next = QApplication::focusWidget();
    const bool toButton = next == okButton_ || next == findChild<QPushButton*>(QStringLiteral("CancelButton"));
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !toButton)
      RunGuarded("TColorSelDialog", "ColorEditExit", [this] { ApplyColorText(); });
  }
  return TVantorDialog::eventFilter(watched, event);
}

void TColorSelDialog::ShowIndex(int index) {
  colorEdit_->setText(QString::number(index));
  ShowPreview(index);
}

void TColorSelDialog::ShowPreview(int index) {
  const bool coloured = index >= 1 && index <= 255 && index != 7;
  selColorPanelBW_->setVisible(index == 7);
  selColorPanel_->setVisible(coloured);
  if (!coloured) return;
  QPalette palette = selColorPanel_->palette();
  palette.setColor(QPalette::Window, ColorOfRef(Autrel::MapACADColorToRGB(static_cast<uint32_t>(index))));
  selColorPanel_->setPalette(palette);
}

void TColorSelDialog::PickAndConfirm() {
  RunGuarded("TColorSelDialog", "Panel2DblClick", [this] {
    if (ApplyColorText() && okButton_->isEnabled()) {
      QCoreApplication::processEvents();
      OkButtonClick();
    } else {
      colorEdit_->setFocus();
    }
  });
}

void TColorSelDialog::ChooseLogical(const char* text) {
  RunGuarded("TColorSelDialog", "ByLayerButtonClick", [this, text] {
    colorEdit_->setText(QString::fromLatin1(text));
    ApplyColorText();
  });
}

void TColorSelDialog::OkButtonClick() {
  RunGuarded("TColorSelDialog", "OkButtonClick", [this] {
    if (ApplyColorText()) done(1);
  });
}

bool TColorSelDialog::ApplyColorText() {
  choice_.flags &= static_cast<uint8_t>(~kColorSelNoColor);
  const std::string text = Vcl::AnsiUpperCase(Vcl::Trim(colorEdit_->text().toStdString()));
  if (text.empty()) {
    choice_.flags |= kColorSelNoColor;
    ShowPreview(-1);
    return false;
  }
  if (text == "L" || text == "B") {
    const bool byLayer = text == "L";
    if ((choice_.flags & (byLayer ? kColorSelByLayerOffered : kColorSelByBlockOffered)) == 0) {
      RefuseWith(byLayer ? 17000 : 17004, byLayer ? 17003 : 17007);
      return false;
    }
    choice_.color = byLayer ? 256 : 0;
    ShowPreview(-1);
    return true;
  }
  const int value = IntegerOrMinusOne(text);
  if (value < 1 || value > 255) {
    RefuseWith(17008, 17010);
    return false;
  }
  choice_.color = value;
  ShowPreview(value);
  return true;
}

void TColorSelDialog::RefuseWith(uint32_t firstId, uint32_t lastId) {
  std::string text;
  for (uint32_t id = firstId; id <= lastId; ++id) text += GetAppMessage(id);
  ShowInputError(text);
  colorEdit_->setFocus();
}

int ExecColorSelDialog(TColorSelRec& choice) {
  TColorSelDialog dialog(BoxOwner(), choice);
  return Dialogs().RunModal(dialog);
}

} // namespace Vantor
