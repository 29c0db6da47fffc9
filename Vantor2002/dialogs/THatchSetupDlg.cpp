/*
 * Lets the user pick a hatch pattern, angle, scale and fill mode, starting from HatchSetupChoices
 * and writing back to it when OK accepts the input. Building the controls comes first, then their
 * captions, then FormCreate, which fills the category list and from it the pattern list. Each list
 * item carries only its pattern's id; the item delegate looks the definition up in the registry at
 * every paint and draws name, description and preview through PaintHatchItem. OK checks angle,
 * scale and mode before it stores anything, so a refused value leaves the dialog open and the
 * choices unchanged.
 */
#include "dialogs/THatchSetupDlg.h"

#include "Fundal/ResultCodes.h"
#include "Stripel/HatchFigureYDown.h"
#include "Stripel/HatchScaleRange.h"
#include "Stripel/IHatchRegistry.h"
#include "Toolra/CheckedFormat.h"
#include "dialogs/DlgShared.h"
#include "shell/AppHatchRegistry.h"
#include "shell/AppMessages.h"
#include "shell/DialogService.h"
#include "shell/ExceptionBox.h"
#include "shell/UiGuards.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Vantor {

// Both the input and the result of the dialog: FormCreate shows these values, OkButtonClick
// replaces them. Angle is held in radians though the field shows degrees. Two fields can change
// without OK: CompactView, which reject stores as well, and HatchID, which FormCreate replaces
// when the registry does not know it.
THatchSetupChoices HatchSetupChoices;

namespace {

using Stripel::HatchDefinitionHdr;
using Stripel::HatchID_Dummy;

constexpr int kCompactColumns = 4;
constexpr int kCompactItemHeight = 58;
constexpr int kItemHeight = 60;
// Rows shown without scrolling; LayOutPatternList turns them into the list's fixed height.
constexpr int kVisibleItemRows = 5;
constexpr int kTextColumnWidth = 120;
// Taken where a definition states a preview scale of 0.
constexpr double kDefaultPreviewScale = 40.0;
// Item data under this role is the pattern's id, a pointer stored as qulonglong; writer and
// readers must keep to that type.
constexpr int kIdRole = Qt::UserRole;

// The position in this array is the fill mode itself: it becomes the button's id in the group and
// is stored as FillMode. Reordering it would change the meaning of stored modes, and kModeLabels
// has to stay in step.
constexpr const char* kModeButtons[] = {"AlternateSpeedBtn", "XORSpeedBtn",   "ANDSpeedBtn",
                                        "PartialANDSpeedBtn", "ORSpeedBtn", "PerimAndHolesSpeedBtn"};
// Stems of the label names: "XOR" gives "XOR_L1" for the title and "XOR_L2" for the description.
// SetCaptions finds the labels by these.
constexpr const char* kModeLabels[] = {"Normal", "XOR", "AND", "PAND", "OR", "HOLES"};
constexpr uint32_t kFirstModeMsg = 17112; // title and description of each mode in turn
constexpr const char* kAngleItems[] = {"0", "15", "30", "45", "60", "75", "90", "105", "120", "135", "150", "165", "180"};

// Null for no item, and also for an item without data under kIdRole, since the conversion then
// yields 0.
HatchID_Dummy* IdOf(const QListWidgetItem* item) {
  return item == nullptr ? nullptr : reinterpret_cast<HatchID_Dummy*>(item->data(kIdRole).value<qulonglong>());
}

// A device coordinate truncated toward zero, kept inside int.
int PixelOf(double value) {
  // Written as a negated comparison so that NaN, for which every comparison is false, ends here as
  // well and never reaches the cast. Within the limits 3.7 gives 3 and -3.7 gives -3.
  if (!(value > -1e9)) return -1000000000;
  if (!(value < 1e9)) return 1000000000;
  return static_cast<int>(value);
}

// What the drawing callback needs, reached through the integer drawUser of the figure.
struct TPreviewPen {
  QPainter* painter;
};

QPoint PreviewPixel(const Fundal::T_POINT2D& p) { return {PixelOf(p.x), PixelOf(p.y)}; }

// Called for the pieces of the hatched figure; kinds other than segments are passed over. A dot
// uses p1 alone.
int32_t DrawPreviewSegment(Stripel::HatchFigDrawProcParms* record) {
  if (record->kind != Stripel::kHatchDrawSegment) return 0;
  const TPreviewPen& pen = *reinterpret_cast<const TPreviewPen*>(record->user);
  const QPoint from = PreviewPixel(record->p1);
  if ((record->segFlags & Stripel::kHatchSegmentDot) == 0) {
    const QPoint to = PreviewPixel(record->p2);
    pen.painter->drawLine(from, to);
    // The end pixel is set on its own, so a dash whose two ends truncate to the same pixel still
    // leaves a mark.
    pen.painter->drawPoint(to);
  } else {
    pen.painter->drawPoint(from);
  }
  return 0;
}

// The preview inside the frame: (left, top) its first pixel, w x h its size. It is hatched in the
// list's pixels as the window and the page hatch theirs, so that a pattern turns the same way in all.
void HatchPreview(QPainter& painter, Stripel::IHatchRegistry& registry, HatchID_Dummy* id,
                  const HatchDefinitionHdr& def, int left, int top, int w, int h) {
  // The figure holds the address of this local as an integer, so the pointer is good only until
  // this function returns.
  TPreviewPen pen{&painter};
  // The right and bottom edges lie one past the last pixel: left 127 with w 350 gives r = 477,
  // while the last column is 476.
  const double l = left, t = top, r = left + w, b = top + h;
  // y grows downwards here, so b is the lower edge; the corners run from bottom left to bottom
  // right, top right and top left, counter-clockwise as seen.
  const Stripel::HatchFigurePt corners[] = {{0, Stripel::kHatchPtVertex, 0, l, b},
                                            {0, Stripel::kHatchPtVertex, 0, r, b},
                                            {0, Stripel::kHatchPtVertex, 0, r, t},
                                            {0, Stripel::kHatchPtVertex, 0, l, t}};
  Stripel::HatchFigureParms figure{};
  // The structure tells its own size; members not set below stay zero from the initialisation.
  figure.size = sizeof figure;
  figure.defId = id;
  figure.pathCount = 1;
  figure.pointCount = 4;
  figure.points = corners;
  figure.drawProc = &DrawPreviewSegment;
  figure.drawUser = reinterpret_cast<uintptr_t>(&pen);
  // The pattern is anchored at the middle of the frame, so the same part of it stays central
  // whatever the item's size.
  figure.basePoint = {l + w * 0.5, t + h * 0.5};
  figure.scale = def.previewScale != 0.0 ? def.previewScale : kDefaultPreviewScale;
  figure.clipRect = {l, t, r, b};
  // Finer than this the registry fills the preview solid: lines closer than a tenth of a pixel are grey.
  figure.minSpacing = 0.1;
  figure.minPatternLength = 0.05;
  Stripel::HatchFigureYDown(registry, &figure);
}

// Fills only the box of the text, cut to `area`, before writing, so that a name stays readable
// over whatever was drawn beneath it.
void DrawOpaqueText(QPainter& painter, const QRect& area, int alignment, const QString& text, const QColor& ink,
                    const QColor& back) {
  const QRect bounds = painter.fontMetrics().boundingRect(area, alignment | Qt::TextSingleLine, text) & area;
  painter.fillRect(bounds, back);
  painter.setPen(ink);
  painter.drawText(area, alignment | Qt::TextSingleLine, text);
}

// Degrees, as the command line takes them; any turn is taken modulo a whole one.
constexpr TNumberRange kAngleRange{-kTypedNumberLimit, kTypedNumberLimit};

// Any finite scale is read; the pattern's own scales then judge it (a value past them, or too near 0
// for any, is refused with those).
constexpr TNumberRange kScaleReadRange{-std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
constexpr uint32_t kMsgScaleNotValid = 17130;
constexpr uint32_t kMsgScaleNotPositive = 17131;
constexpr uint32_t kMsgScaleRange = 7061; // the two ends
constexpr uint32_t kMsgScaleRangeWhy = 7062;
constexpr uint32_t kMsgScaleNoneDrawn = 7063;

// Why the scale typed is refused: the scales the chosen pattern is drawn at and why no others, or that
// it needs a positive one; and, for a text that is no number read whole, why not.
std::string ScaleRefusal(const Stripel::HatchScaleRange& range, const TTypedNumber& typed) {
  // The reader's own explanation is added only where the text is at fault. A number that was read
  // but does not suit the pattern is explained by the scales below instead.
  const bool typing = typed.fault == TNumberFault::kNotANumber || typed.fault == TNumberFault::kDecimalComma ||
                      typed.fault == TNumberFault::kTextAfter;
  const std::string refused = GetAppMessage(kMsgScaleNotValid) + (typing ? FaultText(typed) + "\n" : "");
  if (!range.scaled) return refused + GetAppMessage(kMsgScaleNotPositive);
  // Ends in the wrong order stand for an empty range: no scale would do, so there are no two ends
  // to name.
  if (range.smallest > range.largest) return refused + GetAppMessage(kMsgScaleNoneDrawn);
  const TNumberRange ends{range.smallest, range.largest};
  const std::string shown = Toolra::FormatChecked(
      GetAppMessage(kMsgScaleRange), {RangeEndText(range.smallest, ends), RangeEndText(range.largest, ends)});
  return refused + shown + "\n" + GetAppMessage(kMsgScaleRangeWhy);
}

// The pattern list's items, drawn by PaintHatchItem; their size follows the view.
class THatchItemPainter : public QStyledItemDelegate {
public:
  // The list is the delegate's parent and takes it along when destroyed. The check box is only
  // referred to, and must exist as long as items are measured or painted.
  THatchItemPainter(QListWidget& list, const QCheckBox& compact) : QStyledItemDelegate(&list), list_(list), compact_(compact) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Reads the global registry at each paint, not the dialog's copy; without one the items stay
    // unpainted.
    if (AppHatchRegistry == nullptr) return;
    PaintHatchItem(*painter, option.rect, *AppHatchRegistry,
                   reinterpret_cast<HatchID_Dummy*>(index.data(kIdRole).value<qulonglong>()),
                   (option.state & QStyle::State_Selected) != 0, compact_.isChecked(), option.palette);
  }
  // A viewport 482 wide gives compact items of 482 / 4 = 120 by 58. The division rounds down, so
  // four columns never exceed the width.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    const int width = list_.viewport()->width();
    return compact_.isChecked() ? QSize(width / kCompactColumns, kCompactItemHeight) : QSize(width, kItemHeight);
  }

private:
  QListWidget& list_;
  const QCheckBox& compact_;
};

} // namespace

// Paints background, description, framed preview and name in that order, with all painter state
// put back at the end. Colours come from `palette`, so a selected item is hatched in the
// highlighted text colour too.
void PaintHatchItem(QPainter& painter, const QRect& item, Stripel::IHatchRegistry& registry, HatchID_Dummy* id,
                    bool selected, bool compact, const QPalette& palette) {
  painter.save();
  painter.setClipRect(item);
  // The preview places its lines on whole pixels; smoothing would blur them.
  painter.setRenderHint(QPainter::Antialiasing, false);
  const QColor back = palette.color(selected ? QPalette::Highlight : QPalette::Base);
  const QColor ink = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
  painter.fillRect(item, back);
  HatchDefinitionHdr* def = nullptr;
  // An id the registry does not know leaves just the background; the painter's state must be
  // restored on this way out as well.
  if (registry.GetHatchDefByID(id, &def) != Fundal::kOk || def == nullptr) return painter.restore();
  // Rectangles as (left, top, right, bottom) with right and bottom outside, as the form lays them out.
  const int right = item.left() + item.width();
  const int bottom = item.top() + item.height();
  // A QRect made of two points includes both, hence the 3: for an item from 0, 100 wide, the text
  // runs from 2 to 97, leaving two pixels free on each side.
  const QRect textRect(QPoint(item.left() + 2, item.top() + 2), QPoint(right - 3, bottom - 3));
  const QRect textColumn(textRect.left(), textRect.top(), std::min(kTextColumnWidth, textRect.width()), textRect.height());
  if (!compact) {
    painter.setFont(QFont(QStringLiteral("Arial"), 8));
    painter.setPen(ink);
    painter.drawText(textColumn, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     TextOfField(def->description));
  }
  // The frame's outer edges. An item of 480 x 60 at the origin gives 126, 2, 478, 58; a compact
  // one of 120 x 58 gives 2, 2, 118, 42, where the 14 pixels taken off below make room for the
  // name.
  int l = item.left() + 2 + (compact ? 0 : 124);
  int t = item.top() + 2;
  int r = right - 2;
  int b = bottom - 2 - (compact ? 14 : 0);
  painter.setPen(ink);
  // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and height, so
  // both are reduced by one: from l = 126 and r = 478 the outline covers columns 126 to 477.
  if (r > l && b > t) painter.drawRect(QRect(QPoint(l, t), QPoint(r - 1, b - 1)).adjusted(0, 0, -1, -1));
  // From the frame to its inside. The examples above become 350 x 54 and 114 x 38 pixels; a very
  // small item can give zero or less, which the test below leaves out.
  ++l, ++t, --r, --b;
  const int w = r - l;
  const int h = b - t;
  if (w > 0 && h > 0) {
    // Keeps the hatching off the frame and the text.
    painter.setClipRect(QRect(l, t, w, h));
    // A solid fill has no lines to generate and is painted directly.
    if (Stripel::IsSolidHatchDef(*def)) painter.fillRect(QRect(l, t, w, h), ink);
    else HatchPreview(painter, registry, id, *def, l, t, w, h);
    // The name lies outside the preview, so the clip must be widened again before it is drawn.
    painter.setClipRect(item);
  }
  painter.setFont(QFont(QStringLiteral("Small Fonts"), 6));
  const QString name = TextOfField(def->name);
  // Compact items have the name centred under the frame. The others have it at the bottom right of
  // the text column, where its opaque ground covers a description that reaches down so far.
  if (compact) DrawOpaqueText(painter, textRect, Qt::AlignHCenter | Qt::AlignBottom, name, ink, back);
  else DrawOpaqueText(painter, textColumn.adjusted(2, 2, -2, -2), Qt::AlignRight | Qt::AlignBottom, name, ink, back);
  painter.restore();
}

// -- The dialog -----------------------------------------------------------------------------------------------

THatchSetupDlg::THatchSetupDlg(QWidget* owner) : TVantorDialog(owner), registry_(AppHatchRegistry) {
  // The order matters: SetCaptions finds controls by name, and FormCreate fills them, so both need
  // the controls built.
  BuildControls();
  SetCaptions();
  RunGuarded("THatchSetupDlg", "FormCreate", [this] { FormCreate(); });
}

void THatchSetupDlg::BuildControls() {
  // Sets the object name and returns the widget with its own type, so creation and naming fit in
  // one expression. SetCaptions depends on these names.
  const auto named = [](auto* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
  };
  auto* layout = new QVBoxLayout(this);
  auto* pages = named(new QTabWidget(this), "PageControl");
  layout->addWidget(pages);

  auto* patternPage = named(new QWidget(pages), "TabSheet1");
  auto* patternLayout = new QGridLayout(patternPage);
  categories_ = named(new QComboBox(patternPage), "CategoryComboBox");
  patterns_ = named(new QListWidget(patternPage), "HatchesListBox");
  compactView_ = named(new QCheckBox(patternPage), "CompactViewCB");
  patterns_->setItemDelegate(new THatchItemPainter(*patterns_, *compactView_));
  patterns_->setFlow(QListView::TopToBottom);
  // sizeHint does not depend on the item, so the list may measure one and use that for the rest.
  patterns_->setUniformItemSizes(true);
  patterns_->setMinimumWidth(480);
  // Reads the compact check box, so it must follow the creation of both the list and the box.
  LayOutPatternList();
  angleEdit_ = named(new QLineEdit(patternPage), "AngleEdit");
  // Replaces the field's usual context menu with the one of ready angles, opened by the request
  // handler connected below.
  angleEdit_->setContextMenuPolicy(Qt::CustomContextMenu);
  anglesMenu_ = named(new QMenu(angleEdit_), "AnglesPopupMenu");
  // The name, not the text, tells the menu's handler that this entry changes the sign; the others
  // are put into the field as they read.
  named(anglesMenu_->addAction(QStringLiteral("+ / -")), "N2");
  anglesMenu_->addSeparator();
  for (const char* angle : kAngleItems) anglesMenu_->addAction(QString::fromLatin1(angle));
  scaleEdit_ = named(new QLineEdit(patternPage), "ScaleEdit");
  auto* associativity = named(new QGroupBox(patternPage), "AssociativeRG");
  auto* associativityLayout = new QVBoxLayout(associativity);
  associative_ = new QRadioButton(associativity);
  notAssociative_ = new QRadioButton(associativity);
  associativityLayout->addWidget(associative_);
  associativityLayout->addWidget(notAssociative_);
  // Hidden, yet its buttons still carry the Associative value from FormCreate through to OK.
  associativity->hide();
  patternLayout->addWidget(named(new QLabel(patternPage), "CatLabel"), 0, 0);
  patternLayout->addWidget(categories_, 0, 1, 1, 3);
  patternLayout->addWidget(patterns_, 1, 0, 1, 4);
  patternLayout->addWidget(compactView_, 2, 0, 1, 4);
  patternLayout->addWidget(named(new QLabel(patternPage), "AngLabel1"), 3, 0);
  patternLayout->addWidget(angleEdit_, 3, 1);
  patternLayout->addWidget(named(new QLabel(patternPage), "AngLabel2"), 3, 2);
  patternLayout->addWidget(named(new QLabel(patternPage), "ScaleLabel"), 4, 0);
  patternLayout->addWidget(scaleEdit_, 4, 1);
  patternLayout->addWidget(associativity, 5, 0, 1, 4);
  pages->addTab(patternPage, QString());

  auto* advancedPage = named(new QWidget(pages), "TabSheet2");
  auto* modeBox = named(new QGroupBox(advancedPage), "ModeGroupBox");
  auto* modeLayout = new QGridLayout(modeBox);
  modes_ = new QButtonGroup(this);
  modes_->setExclusive(true);
  for (int mode = 0; mode < static_cast<int>(std::size(kModeButtons)); ++mode) {
    auto* button = named(new QToolButton(modeBox), kModeButtons[mode]);
    button->setCheckable(true);
    // The id given here is the fill mode that checkedId returns on OK.
    modes_->addButton(button, mode);
    // Each mode takes two grid rows: mode 2 has its button across rows 4 and 5 and its labels
    // beside it in those rows.
    modeLayout->addWidget(button, 2 * mode, 0, 2, 1);
    for (int line = 1; line <= 2; ++line) {
      auto* label = new QLabel(modeBox);
      label->setObjectName(QString::fromLatin1(kModeLabels[mode]) + QStringLiteral("_L") + QString::number(line));
      // Links the label to its button; eventFilter reads it to find which mode was clicked.
      label->setProperty("modeButton", mode);
      label->installEventFilter(this);
      modeLayout->addWidget(label, 2 * mode + line - 1, 1);
    }
  }
  (new QVBoxLayout(advancedPage))->addWidget(modeBox);
  pages->addTab(advancedPage, QString());

  auto* buttons = new QHBoxLayout;
  auto* preview = named(new QPushButton(this), "PreviewButton");
  preview->hide();
  okButton_ = named(new QPushButton(this), "OkButton");
  okButton_->setDefault(true);
  auto* cancel = named(new QPushButton(this), "CancelButton");
  buttons->addWidget(preview);
  buttons->addStretch();
  buttons->addWidget(okButton_);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  // `activated` comes from the user's choice only, not from setCurrentIndex, so FormCreate has to
  // fill the pattern list by its own call.
  connect(categories_, &QComboBox::activated, this, [this] {
    RunGuarded("THatchSetupDlg", "CategoryComboBoxClick", [this] { CategoryComboBoxClick(); });
  });
  // `toggled` also comes when code changes the state, which FormCreate relies on to lay out the
  // compact view.
  connect(compactView_, &QCheckBox::toggled, this, [this] {
    RunGuarded("THatchSetupDlg", "CompactViewCBClick", [this] { CompactViewCBClick(); });
  });
  connect(angleEdit_, &QLineEdit::customContextMenuRequested, this,
          [this](const QPoint& at) { anglesMenu_->popup(angleEdit_->mapToGlobal(at)); });
  connect(anglesMenu_, &QMenu::triggered, this, [this](QAction* item) {
    RunGuarded("THatchSetupDlg", "N2Click", [this, item] {
      if (item->objectName() == QStringLiteral("N2")) NegateAngle();
      else angleEdit_->setText(item->text());
    });
  });
  connect(okButton_, &QPushButton::clicked, this, [this] { OkButtonClick(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

void THatchSetupDlg::SetCaptions() {
  setWindowTitle(Msg(17100));
  auto* pages = findChild<QTabWidget*>(QStringLiteral("PageControl"));
  pages->setTabText(0, Msg(17101));
  pages->setTabText(1, Msg(17102));
  const std::pair<const char*, uint32_t> labels[] = {{"CatLabel", 17103}, {"AngLabel1", 17105}, {"ScaleLabel", 17106}};
  for (const auto& [name, id] : labels) findChild<QLabel*>(QString::fromLatin1(name))->setText(Msg(id));
  findChild<QLabel*>(QStringLiteral("AngLabel2"))->setText(QLatin1Char('[') + Msg(kMsgUnitDegrees) + QLatin1Char(']'));
  compactView_->setText(Msg(17104));
  findChild<QGroupBox*>(QStringLiteral("AssociativeRG"))->setTitle(GroupCaption(17107));
  associative_->setText(Msg(17108));
  notAssociative_->setText(Msg(17109));
  findChild<QPushButton*>(QStringLiteral("PreviewButton"))->setText(Msg(17110));
  findChild<QGroupBox*>(QStringLiteral("ModeGroupBox"))->setTitle(GroupCaption(17111));
  // Two messages follow each other for each mode: mode 0 has 17112 and 17113, mode 5 has 17122 and
  // 17123.
  for (int mode = 0; mode < static_cast<int>(std::size(kModeLabels)); ++mode)
    for (int line = 1; line <= 2; ++line)
      findChild<QLabel*>(QString::fromLatin1(kModeLabels[mode]) + QStringLiteral("_L") + QString::number(line))
          ->setText(Msg(kFirstModeMsg + 2 * mode + line - 1));
  SetOkCancelTexts(*this, "OkButton", "CancelButton");
}

// A click on either label of a fill mode puts its button down.
bool THatchSetupDlg::eventFilter(QObject* watched, QEvent* event) {
  // Only the mode labels carry this property, so other watched objects pass through untouched.
  if (event->type() == QEvent::MouseButtonPress && watched->property("modeButton").isValid())
    modes_->button(watched->property("modeButton").toInt())->setChecked(true);
  // The click is not swallowed; the label still gets it.
  return TVantorDialog::eventFilter(watched, event);
}

// Fills the controls from HatchSetupChoices. The steps depend on each other: categories, then the
// patterns of the chosen one, then the pattern's row, and the compact view last.
void THatchSetupDlg::FormCreate() {
  {
    // While the flag is up, CategoryComboBoxClick returns at once, so the half-filled category
    // list sets nothing off.
    const TUpdatingFlagGuard updating(updating_);
    findChild<QTabWidget*>(QStringLiteral("PageControl"))->setCurrentIndex(0);
    struct TCategory {
      QString name;
      uint32_t index;
    };
    std::vector<TCategory> found;
    if (registry_ != nullptr)
      registry_->EnumAllHatchDefs(
          [](HatchDefinitionHdr* def, uintptr_t, Stripel::IHatchHandler*, void* user) -> int32_t {
            auto& list = *static_cast<std::vector<TCategory>*>(user);
            const QString name = TextOfField(def->categoryName);
            // One entry for each category name, with the index of the first definition that bears
            // it. The comparison heeds case, unlike the sort below.
            if (std::none_of(list.begin(), list.end(), [&](const TCategory& c) { return c.name == name; }))
              list.push_back({name, def->category});
            return 1;
          },
          &found);
    // Stable, so names that differ only in case stay in the registry's order.
    std::stable_sort(found.begin(), found.end(), [](const TCategory& a, const TCategory& b) {
      return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    for (const TCategory& category : found) categories_->addItem(category.name, category.index);
    HatchDefinitionHdr* def = nullptr;
    // A remembered pattern may no longer be registered. The registry's first one then takes its
    // place in HatchSetupChoices itself, and stays there even if the dialog is cancelled.
    if (registry_ != nullptr && registry_->GetHatchDefByID(HatchSetupChoices.HatchID, &def) != Fundal::kOk) {
      HatchSetupChoices.HatchID = nullptr;
      if (registry_->GetHatchDefIDByIndex(0, &HatchSetupChoices.HatchID) != Fundal::kOk) HatchSetupChoices.HatchID = nullptr;
      if (registry_->GetHatchDefByID(HatchSetupChoices.HatchID, &def) != Fundal::kOk) def = nullptr;
    }
    // Opens at the pattern's own category, since SelectPattern can find it only in that list; the
    // first category serves where there is no definition or no match.
    const int category = def != nullptr ? categories_->findData(def->category) : -1;
    categories_->setCurrentIndex(category >= 0 ? category : 0);
  }
  // Must come after the block above has ended and the flag is down, or the list would stay empty.
  CategoryComboBoxClick();
  // CategoryComboBoxClick returns before its own update when there is no registry or no category;
  // this call then disables OK.
  UpdateOkButton();
  SelectPattern(HatchSetupChoices.HatchID);
  // Radians to degrees, the last factor being 1 / pi: 0.785398 shows as 45.
  ShowText(*angleEdit_, GeneralText(HatchSetupChoices.Angle * 180 * 0.3183098861837907));
  ShowText(*scaleEdit_, GeneralText(HatchSetupChoices.HatchScale));
  (HatchSetupChoices.Associative != 0 ? associative_ : notAssociative_)->setChecked(true);
  // Any stored mode outside 1 to 5 opens as 0, which keeps the button lookup below from returning
  // null.
  const int mode = HatchSetupChoices.FillMode >= 1 && HatchSetupChoices.FillMode <= 5 ? HatchSetupChoices.FillMode : 0;
  modes_->button(mode)->setChecked(true);
  // Sets off CompactViewCBClick, which rebuilds the list and keeps the current row. It therefore
  // has to follow SelectPattern.
  if (HatchSetupChoices.CompactView != 0) compactView_->setChecked(true);
}

// Selects the first row when the id is not in the list, and none when the list is empty.
void THatchSetupDlg::SelectPattern(HatchID_Dummy* id) {
  int row = 0;
  for (int i = 0; i < patterns_->count(); ++i)
    if (IdOf(patterns_->item(i)) == id) {
      row = i;
      break;
    }
  patterns_->setCurrentRow(patterns_->count() > 0 ? row : -1);
}

// Rebuilds the pattern list for the chosen category, sorted by description without regard to case,
// and selects the first row. A caller that wants another row sets it afterwards.
void THatchSetupDlg::CategoryComboBoxClick() {
  if (updating_ || categories_->currentIndex() < 0 || registry_ == nullptr) return;
  const uint32_t category = categories_->currentData().toUInt();
  patterns_->clear();
  struct TPattern {
    QString description;
    HatchID_Dummy* id;
  };
  std::vector<TPattern> found;
  registry_->EnumHatchDefsByCategory(
      category,
      [](HatchDefinitionHdr* def, uintptr_t id, Stripel::IHatchHandler*, void* user) -> int32_t {
        // Solid patterns are left out here, so the one put in front below cannot appear twice.
        if (!Stripel::IsSolidHatchDef(*def))
          static_cast<std::vector<TPattern>*>(user)->push_back(
              {TextOfField(def->description), reinterpret_cast<HatchID_Dummy*>(id)});
        return 1;
      },
      &found);
  std::stable_sort(found.begin(), found.end(), [](const TPattern& a, const TPattern& b) {
    return a.description.compare(b.description, Qt::CaseInsensitive) < 0;
  });
  // The solid fill heads the first category only.
  HatchDefinitionHdr* solid = nullptr;
  HatchID_Dummy* solidId = nullptr;
  // Inserted after the sort, or it would be moved to its alphabetical place.
  if (category == 1 && registry_->GetHatchDefByName("SOLID", &solid, &solidId) == Fundal::kOk)
    found.insert(found.begin(), {TextOfField(solid->description), solidId});
  for (const TPattern& pattern : found) {
    // Given the list as parent, the item appends itself and belongs to the list, whose clear()
    // deletes it.
    auto* item = new QListWidgetItem(pattern.description, patterns_);
    item->setData(kIdRole, QVariant::fromValue(static_cast<qulonglong>(reinterpret_cast<uintptr_t>(pattern.id))));
  }
  patterns_->setCurrentRow(patterns_->count() > 0 ? 0 : -1);
  UpdateOkButton();
}

// Without a pattern there is nothing OK could choose.
void THatchSetupDlg::UpdateOkButton() { okButton_->setEnabled(patterns_->count() > 0); }

// Compact: four columns of items flowing down, then across; else one column. The list shows whole items.
void THatchSetupDlg::LayOutPatternList() {
  const bool compact = compactView_->isChecked();
  patterns_->setWrapping(compact);
  const int itemHeight = compact ? kCompactItemHeight : kItemHeight;
  // Five rows plus the frame: 300 pixels of items in the plain view, 290 in the compact one.
  // Compact columns run on to the right, so the horizontal scroll bar gets its own height and
  // covers no row.
  patterns_->setFixedHeight(kVisibleItemRows * itemHeight + 2 * patterns_->frameWidth() +
                            (compact ? patterns_->horizontalScrollBar()->sizeHint().height() : 0));
}

void THatchSetupDlg::CompactViewCBClick() {
  const int kept = patterns_->currentRow();
  // The items are made anew because their size differs between the two views.
  patterns_->clear();
  LayOutPatternList();
  CategoryComboBoxClick();
  // The category is unchanged and is sorted the same way, so the old row number still means the
  // same pattern.
  if (kept >= 0 && kept < patterns_->count()) patterns_->setCurrentRow(kept);
}

void THatchSetupDlg::NegateAngle() {
  // A text that is no angle is left as typed: OK then says why, where a 0 would have dropped it unsaid.
  const TTypedNumber angle = ReadTypedNumber(*angleEdit_, kAngleRange);
  if (angle.fault == TNumberFault::kNone) angleEdit_->setText(GeneralText(-angle.value));
}

void THatchSetupDlg::OkButtonClick() {
  RunGuarded("THatchSetupDlg", "OkButtonClick", [this] {
    if (patterns_->currentItem() == nullptr) return;
    HatchID_Dummy* id = IdOf(patterns_->currentItem());
    // A field left as shown keeps the value its four digits round, where the new pattern takes it.
    const bool angleKept = Unedited(*angleEdit_);
    // The 0 for an untouched field only marks that there is nothing to refuse; it is never stored,
    // as the assignment below is skipped then.
    const std::optional<double> angle =
        angleKept ? std::optional<double>(0) : ReadFieldNumber(*angleEdit_, kAngleRange, JoinedMessages(17128, 17129, ""));
    if (!angle) return;
    TTypedNumber scale = ReadTypedNumber(*scaleEdit_, kScaleReadRange);
    // An untouched field yields the stored scale at full precision. It is still tested below,
    // since the pattern may have changed to one that does not take it.
    if (Unedited(*scaleEdit_)) scale.value = HatchSetupChoices.HatchScale;
    HatchDefinitionHdr* def = nullptr;
    if (registry_ == nullptr || registry_->GetHatchDefByID(id, &def) != Fundal::kOk) def = nullptr;
    // Two conditions: the text must read as a number, and the chosen pattern must be drawable at
    // it. The refusal names the pattern's own limits and puts the cursor back in the field.
    if (scale.fault != TNumberFault::kNone || !Stripel::IsDrawableHatchScale(def, scale.value)) {
      ShowInputError(ScaleRefusal(Stripel::DrawableHatchScales(def), scale));
      scaleEdit_->setFocus();
      return;
    }
    const int mode = modes_->checkedId();
    // checkedId gives -1 when no mode button is down.
    if (mode < 0) return Dialogs().Beep();
    // Stored only from here on, past the last check, so no refusal leaves the choices half
    // changed.
    HatchSetupChoices.HatchID = id;
    // Reduced to less than one turn with its sign kept, then turned into radians: 450 gives 90 and
    // 1.5708, -45 stays -45 and gives -0.7854.
    if (!angleKept) HatchSetupChoices.Angle = std::fmod(*angle, 360.0) * 3.141592653589793 * 0.005555555555555556;
    HatchSetupChoices.HatchScale = scale.value;
    HatchSetupChoices.Associative = associative_->isChecked() ? 1 : 0;
    HatchSetupChoices.FillMode = static_cast<uint8_t>(mode);
    HatchSetupChoices.CompactView = compactView_->isChecked() ? 1 : 0;
    done(1);
  });
}

// The compact view is a matter of display, not of the hatch, so it is remembered on cancelling
// too; the values typed are dropped.
void THatchSetupDlg::reject() {
  HatchSetupChoices.CompactView = compactView_->isChecked() ? 1 : 0;
  TVantorDialog::reject();
}

} // namespace Vantor
