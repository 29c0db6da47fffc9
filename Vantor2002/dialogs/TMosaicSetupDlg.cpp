/*
 * Runs a paged wizard that sets up a mosaic of rectified images and leaves the caller a configured
 * mosaicator. The choice of images lives in candidates_, into which the items of both lists point;
 * leaving the image page first checks that the chosen images can be joined. For that check and for
 * the placement report, free functions work out the shared points and the placement of all ordered
 * pairs of images, then follow chains of such links from the first image. On the last page
 * BuildMosaicator turns the controls into parameters and the component, and the settings are kept
 * for the next run.
 */
#include "dialogs/TMosaicSetupDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <utility>

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Pictal/IGfxZoomerImp.h"
#include "Pixora/IBaseImage.h"
#include "Pixora/IRasterImage.h"
#include "Toolra/CheckedFormat.h"
#include "VantorLib/IVantorCmpImage.h"
#include "VantorLib/VantorRotoTransJudge.h"
#include "VantorLib/IVantorMosaicatorImp.h"
#include "VantorLib/IVantorProject.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/TMosaicChains.h"
#include "VantorLib/TMosaicPairs.h"
#include "VantorLib/VantorLayoutJudge.h"
#include "VantorLib/VantorText.h"
#include "Vcl/SysUtils.h"
#include "dialogs/DlgShared.h"
#include "dialogs/PrjImgListItem.h"
#include "dialogs/ProjectFormMessages.h"
#include "dialogs/ProjectPaths.h"
#include "dialogs/TProjectFormImp.h"
#include "shell/AppMessages.h"
#include "shell/DialogService.h"
#include "shell/ExceptionBox.h"
#include "shell/TDKGUIMDIChildForm.h"

namespace Vantor {

// Settings of the last wizard that ended with a component, kept while the program runs. As long as
// `held` is false the constructor takes the defaults instead.
TMosaicSetupMemory MosaicSetupDlgLP;

TMosaicSetupParms DefaultMosaicSetupParms() {
  // Initialised by position, so the values must follow the order of the members of
  // TMosaicSetupParms; a member added in the middle shifts all those behind it.
  return {kMosaicRegistered, 24, 0, 2, 1, 0, 32, false, kMosaicDefaultTranspColor, nullptr};
}

// Scalings are kept in all cases; scaleMode 2 adds the second scale, and any rotation other than 0
// adds the keeping of rotations. MosaicPlacementFlags(2, 0) so gives kMosaicKeepScalings with
// kMosaicTwoScales.
int32_t MosaicPlacementFlags(int32_t scaleMode, int32_t rotation) {
  return VantorLib::kMosaicKeepScalings | (scaleMode == 2 ? VantorLib::kMosaicTwoScales : 0) |
         (rotation != 0 ? VantorLib::kMosaicKeepRotations : 0);
}

TMosaicItemGeometry MosaicItemGeometry(Pictal::IGfxZoomer& zoomer, const QRect& item, uint32_t thumbWidth,
                                       uint32_t thumbHeight, const QFontMetrics& metrics, const QString& text) {
  // Edges as the class library gives them: right and bottom outside the rectangle.
  const int left = item.x(), top = item.y(), right = item.x() + item.width(), bottom = item.y() + item.height();
  TMosaicItemGeometry geometry;
  // The picture gets the left half of the item and the name the right half, each with a margin of
  // 2 pixels. For an item 200 by 83 at the origin the left half runs from (2, 2) to (98, 81), and
  // the picture must fit a square with the smaller side, min(96, 79) = 79.
  const int halfLeft = left + 2, halfTop = top + 2, halfRight = left + (right - left) / 2 - 2, halfBottom = bottom - 2;
  const int side = std::min(halfRight - halfLeft, halfBottom - halfTop);
  // Without a thumbnail, in an item too small for one, or when the zoomer refuses, the picture
  // rectangle stays empty, which the drawing code takes as nothing to draw.
  if (thumbWidth > 0 && thumbHeight > 0 && side > 0 && zoomer.SetBaseExts(thumbWidth, thumbHeight) == Fundal::kOk &&
      zoomer.CalcZoomFit(side, side) == Fundal::kOk) {
    double zoomedWidth = 0, zoomedHeight = 0;
    zoomer.GetZoomedExts(&zoomedWidth, &zoomedHeight);
    // Centres the zoomed picture in the square. If a side of 79 gives a zoomed height of 59.25,
    // the top lies at 2 + 9.875, cut to 11, and the bottom at 11 + 59.25, cut to 70. Right and
    // bottom are counted from the cut corner, not from the exact one.
    const auto boxLeft = static_cast<int>(std::trunc(halfLeft + (side - zoomedWidth) * 0.5));
    const auto boxTop = static_cast<int>(std::trunc(halfTop + (side - zoomedHeight) * 0.5));
    const auto boxRight = static_cast<int>(std::trunc(boxLeft + zoomedWidth));
    const auto boxBottom = static_cast<int>(std::trunc(boxTop + zoomedHeight));
    geometry.picture = QRect(boxLeft, boxTop, boxRight - boxLeft, boxBottom - boxTop);
  }
  QRect textRect(left + (right - left) / 2 + 2, top + 2, 0, 0);
  textRect.setWidth(right - 2 - textRect.x());
  textRect.setHeight(bottom - 2 - textRect.y());
  // Measured with word wrap at the column's width, so a long file name gets the height of all its
  // lines.
  const int textHeight = metrics.boundingRect(textRect, Qt::TextWordWrap, text).height();
  textRect.setHeight(textHeight);
  // Moves the text down by half the height it leaves free: text 30 pixels high in an item of 83
  // goes down by 26.
  geometry.text = textRect.translated(0, (item.height() - textHeight) / 2);
  return geometry;
}

namespace {

constexpr uint32_t kMsgCannotJoin = 8321, kMsgSharesAtMost = 8322, kMsgGiveSharedCodes = 8323;
constexpr uint32_t kMsgSharedTooClose = 22100, kMsgSpreadOverTheOverlap = 22101;
constexpr uint32_t kMsgPlacedByTwoScales = 22102, kMsgPlacedByOneScale = 22103, kMsgPlacedByOneScaleChosen = 22104;
constexpr uint32_t kMsgPlacedNot = 22105, kMsgPlacedHeading = 22106;
constexpr uint32_t kMsgSpreadTheCodes = 22120, kMsgOverlapTooNarrow = 22121, kMsgUnequalScalesMiss = 22122,
                   kMsgSharedResidual = 22126, kMsgCheckSharedCodes = 22127;
constexpr uint32_t kMsgSharedLoose = 22750, kMsgCheckTheWorstCode = 22751, kMsgPlacedWithin = 22752,
                   kMsgAlmostUnchecked = 22753, kMsgSharedDisagree = 22757, kMsgTwoScalesNotTaken = 22758,
                   kMsgWorstForTwoScales = 22759, kMsgSharedSlipped = 22810, kMsgNoSecondScale = 22820,
                   kMsgSecondScaleNotFixed = 22821;
constexpr uint32_t kMsgThreeCodesUntold = 23300, kMsgGiveAFourthCode = 23301, kMsgPlacedByThreeCodes = 23302,
                   kMsgReachBoundsHiddenScales = 23303, kMsgSharedCodeAlone = 23310;
// How much tiles' two scales may differ, for what a placement by one scale would miss by: a photo
// rectified from lines a little off, or scanned with unequal axes, keeps a couple of per cent.
constexpr double kUnequalScales = 0.02;
constexpr char kUnequalScalesText[] = "2 %";
// The most codes of a pair that disagree that the box lists with their residuals.
constexpr size_t kSharedResidualsListed = 4;

constexpr uint32_t kMsgCreate = 510;
constexpr uint32_t kMsgCutBorder = 4355;
constexpr uint32_t kMsgOverlayBorder = 4357;
constexpr int kItemHeight = 83;

// These strings are the object names of the pages as well as the keys by which the buttons'
// handlers tell which page is shown.
constexpr const char* kIntro = "PG_INTRO";
constexpr const char* kMosType = "PG_MOSTYPE";
constexpr const char* kSelImgs = "PG_SELIMGS";
constexpr const char* kParams = "PG_PARAMS";
constexpr const char* kParams2 = "PG_PARAMS2";
constexpr const char* kPages[] = {kIntro, kMosType, kSelImgs, kParams, kParams2};

// A label's text: its messages joined by one blank.
struct TLabelText {
  const char* name;
  // Places not filled are 0, and JoinedText stops at the first of them; a label with one message
  // so needs no count.
  uint32_t ids[3];
};

// The names must match the object names given while the pages are built, since SetTexts finds the
// controls by them. An entry whose control is neither a label nor a button is passed over there.
const TLabelText kLabels[] = {
    {"PG_INTRO_TitleLabel", {4150}},           {"PG_INTRO_Label1", {4151, 4152}},
    {"PG_INTRO_Label2", {4153, 4154}},         {"PG_INTRO_Label3", {4155, 4156}},
    {"PG_INTRO_Label4", {4157, 4158}},         {"PG_INTRO_Label5", {4159, 4160}},
    {"PG_INTRO_Label6", {4161, 4162}},         {"PG_INTRO_Label7", {4163, 4164}},
    {"PG_INTRO_Label8", {4165, 4166}},         {"PG_INTRO_Label9", {4167, 4168}},
    {"PG_MOSTYPE_TitleLabel", {4200}},         {"PG_MOSTYPE_Label1", {4201, 4202}},
    {"PG_MOSTYPE_Label2", {4203, 4204, 4205}}, {"PG_MOSTYPE_Label3", {4206, 4207, 4208}},
    {"PG_MOSTYPE_Label4", {4209, 4210}},       {"PG_MOSTYPE_Label5", {4211, 4212}},
    {"PG_MOSTYPE_Label6", {4213}},             {"MosType_Registered_RB", {4214}},
    {"MosType_GeoReferenced_RB", {4215}},      {"PG_MOSTYPE_Label7", {4216, 4217}},
    {"PG_SELIMGS_TitleLabel", {4250}},         {"PG_SELIMGS_Label1", {4251}},
    {"PG_SELIMGS_Label2", {4252}},             {"PG_SELIMGS_Label3", {4253}},
    {"PG_SELIMGS_Label4", {4254}},             {"PG_SELIMGS_Label5", {4255, 4256, 4257}},
    {"PG_SELIMGS_Label6", {4258}},             {"PG_SELIMGS_Label7", {4259}},
    {"PG_PARAMS_TitleLabel", {4300}},          {"PG_PARAMS_Label1", {4301}},
    {"MaxColorsLabel", {4302}},                {"DigitalMethodLabel", {4303}},
    {"DigitalMethodNoteLabel1", {4304}},       {"DigitalMethodNoteLabel2", {4305, 4306, 4307}},
    {"DigitalMethodNoteLabel3", {4308, 4309, 4310}}, {"DigitalMethodNoteLabel4", {4311, 4312, 4313}},
    {"DigitalMethodNoteLabel5", {4314, 4315, 4316}}, {"ImgPosMethodLabel", {4317}},
    {"ImgPosMethodNoteLabel1", {4318}},        {"ImgPosMethodNoteLabel2", {4319, 4320, 4321}},
    {"PG_PARAMS_Label2", {4322, 4323}},        {"PG_PARAMS_Label3", {4324, 4325}},
    {"PG_PARAMS2_TitleLabel", {4350}},         {"PG_PARAMS2_Label1", {4351, 4352, 4353}},
    {"CutBorderSzTBLabel", {4354}},            {"OverlayBorderSzTBLabel", {4356}},
    {"PG_PARAMS2_Label2", {4358, 4359, 4360}}, {"PG_PARAMS2_Label3", {4361, 4362, 4363}},
    {"TranspColorLabel1", {8800}},             {"TranspColorCheckBox", {8801}},
    {"TranspColorLabell2", {8802}},
};

// The hints of the buttons that move images between the lists.
const std::pair<const char*, uint32_t> kHints[] = {{"AddAllImgsButton", 8803},
                                                   {"AddImgButton", 8804},
                                                   {"RemoveImgButton", 8805},
                                                   {"RemoveAllImgsButton", 8806}};

// The drop-down lists' items.
struct TComboItems {
  const char* name;
  uint32_t first, last;
};
// Message numbers run from first to last inclusive, so ImgPosMethodCB gets four items, 4332 to
// 4335. Their order carries meaning: FormShow and BuildMosaicator translate item positions into
// settings. SetTexts uses the box it finds without a test, so a name here needs an existing combo
// box.
const TComboItems kCombos[] = {{"MaxColorsCB", 4326, 4328}, {"DigitalMethodCB", 4329, 4330}, {"ImgPosMethodCB", 4332, 4335}};

// Indexed by the position in MaxColorsCB; FormShow holds the reverse mapping, and the two must
// change together.
constexpr int32_t kColorDepths[] = {8, 16, 24};

QString JoinedText(const TLabelText& text) {
  QString joined;
  for (size_t i = 0; i < std::size(text.ids) && text.ids[i] != 0; ++i)
    joined += (i > 0 ? QStringLiteral(" ") : QString()) + Msg(text.ids[i]);
  return joined;
}

bool IsPage(const QString& name, const char* page) { return name == QLatin1String(page); }

QLabel* AddLabel(QLayout& layout, const char* name) {
  // Created without a parent: the layout hands the label to the widget it is installed on, which
  // then deletes it. That parentage is also what lets findChild reach it in SetTexts.
  auto* label = new QLabel;
  label->setObjectName(QString::fromLatin1(name));
  label->setWordWrap(true);
  layout.addWidget(label);
  return label;
}

template <class T>
T* AddControl(QLayout& layout, const char* name) {
  auto* control = new T;
  control->setObjectName(QString::fromLatin1(name));
  layout.addWidget(control);
  return control;
}

QSlider* AddTrackBar(QLayout& layout, const char* name, int maximum, int lineSize, int tickEvery) {
  auto* bar = AddControl<QSlider>(layout, name);
  bar->setOrientation(Qt::Horizontal);
  bar->setRange(0, maximum);
  bar->setSingleStep(lineSize);
  bar->setPageStep(10);
  bar->setTickInterval(tickEvery);
  bar->setTickPosition(QSlider::TicksBelow);
  return bar;
}

QString BorderText(uint32_t formatId, int position) {
  return QString::fromStdString(Toolra::FormatChecked(GetAppMessage(formatId), {position}));
}

// Both lists' items are drawn by the wizard, each as high as a thumbnail row.
class TMosaicListDelegate : public QStyledItemDelegate {
public:
  explicit TMosaicListDelegate(TMosaicSetupDlg& wizard) : QStyledItemDelegate(&wizard), wizard_(wizard) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto* list = qobject_cast<const QListWidget*>(option.widget);
    const QListWidgetItem* item = list != nullptr ? list->item(index.row()) : nullptr;
    // A list without that row gives no item, and an empty rectangle would make a null image that
    // cannot be painted on.
    if (item == nullptr || option.rect.isEmpty()) return;
    // The item is drawn into an image of its own size, with its corner at (0, 0), and then copied
    // to its place in the list, because the wizard's drawing routine needs an image that the
    // thumbnail can be written into.
    QImage image(option.rect.size(), QImage::Format_RGB32);
    const bool selected = (option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) != 0;
    wizard_.AllImgsListBoxDrawItem(image, QRect(QPoint(0, 0), option.rect.size()), *item, selected);
    painter->drawImage(option.rect.topLeft(), image);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), kItemHeight};
  }

private:
  TMosaicSetupDlg& wizard_;
};

// The colour swatch takes clicks as a button does.
class TClickFilter : public QObject {
public:
  TClickFilter(QObject* parent, std::function<void()> click) : QObject(parent), click_(std::move(click)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Qt shows mouse events to the event filters of a disabled widget too, so the state has to be
    // tested here; this is what makes the swatch dead while transparency is off. The cast requires
    // that the filter be installed on widgets.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QWidget*>(watched)->isEnabled()) click_();
    return QObject::eventFilter(watched, event);
  }

private:
  std::function<void()> click_;
};

} // namespace

namespace {

// An image of a mosaic as the component places it: the control points it uses, its outline (its
// trapezium) and the region its placement must hold over.
struct TMosaicImage {
  std::vector<VantorLib::TMosaicPoint> points;
  std::array<Fundal::T_POINT2D, 4> outline{};
  VantorLib::TPhotoBox box{};
};

TMosaicImage MosaicImageOf(VantorLib::IVantorCmpImage* image) {
  TMosaicImage mosaicImage;
  auto* rectified = Fundal::CastTo<VantorLib::IVantorRectifiedImage, VantorLib::IVantorRectifiedImageImp>(image);
  // An image that is not a rectified one yields an entry without points and is not left out, so
  // that index i keeps meaning the same image in all the tables built from it.
  if (rectified == nullptr) return mosaicImage;
  mosaicImage.points = VantorLib::MosaicPointsOf(*rectified);
  rectified->GetTrapezium(mosaicImage.outline.data());
  // Comes last because the box is worked out from both the points and the outline.
  mosaicImage.box = VantorLib::MosaicImageBox(mosaicImage.points, mosaicImage.outline);
  return mosaicImage;
}

// The pair links of a mosaic's images, as the component makes them (VantorLib's PlaceMosaicPair): the
// codes each pair shares and how image i is placed on image j.
struct TMosaicLinks {
  uint32_t n = 0;
  std::vector<TMosaicImage> images;
  // This table and the next are n by n, stored row after row: with 4 images the pair (2, 1) is
  // entry 2 * 4 + 1 = 9. The entries of an image with itself are left as constructed.
  std::vector<std::vector<Pictal::GfxRotoTransPoint>> pairs;
  std::vector<VantorLib::TMosaicPlacement> placements;

  const VantorLib::TMosaicPlacement& At(uint32_t i, uint32_t j) const { return placements[i * n + j]; }
  // A null link means that the pair gives no usable placement; the verdict beside it then tells
  // why.
  bool Linked(uint32_t i, uint32_t j) const { return At(i, j).link != nullptr; }
  uint32_t Shared(uint32_t i, uint32_t j) const { return static_cast<uint32_t>(pairs[i * n + j].size()); }
};

// Works out i on j and j on i separately, as each direction gets a placement and a verdict of its
// own; 10 images so take 90 placements. Both the check on leaving the image page and the placement
// report start from this table.
TMosaicLinks LinksOf(std::span<VantorLib::IVantorCmpImage* const> images, bool twoScales) {
  TMosaicLinks links;
  links.n = static_cast<uint32_t>(images.size());
  const uint32_t n = links.n;
  for (VantorLib::IVantorCmpImage* image : images) links.images.push_back(MosaicImageOf(image));
  links.pairs.resize(std::size_t{n} * n);
  links.placements.resize(links.pairs.size());
  for (uint32_t i = 0; i < n; ++i) {
    for (uint32_t j = 0; j < n; ++j) {
      if (i == j) continue;
      links.pairs[i * n + j] = VantorLib::MosaicSharedPairs(links.images[i].points, links.images[j].points);
      // Running out of memory ends the whole calculation. Any other failure is left in the entry
      // as its verdict, from which the refusal texts are made.
      if (VantorLib::PlaceMosaicPair(links.pairs[i * n + j], links.images[i].box, links.images[j].box, twoScales,
                                     links.placements[i * n + j]) == Fundal::kOutOfMemory)
        throw std::bad_alloc();
    }
  }
  return links;
}

// The chain of links by which image `target` is placed on the first, as the component picks it (the
// least reach); false where there is none.
bool ChainOf(const TMosaicLinks& links, uint32_t target, std::vector<uint32_t>& chain) {
  // Infinity stands for a pair without a link, so that a missing link cannot pass for a cheap one.
  std::vector<double> reaches(links.placements.size(), std::numeric_limits<double>::infinity());
  for (size_t k = 0; k < reaches.size(); ++k)
    if (links.placements[k].link != nullptr) reaches[k] = links.placements[k].verdict.reachPx;
  return VantorLib::FindLeastReachChain(reaches, links.n, target, chain);
}

std::string ImageName(VantorLib::IVantorCmpImage* image) { return FileNameOf(FileNameOfImage(image)); }

std::string SharedCodeList(std::span<const Pictal::GfxRotoTransPoint> pairs) {
  std::string list;
  for (const Pictal::GfxRotoTransPoint& pair : pairs)
    list += (list.empty() ? "" : ", ") + std::string(VantorLib::FieldText(pair.name));
  return list;
}

// Pixels as the page says them: one decimal.
std::string PixelsText(double pixels) { return FixedText(pixels, 1).toStdString(); }
// A share as the page says it: per cent, one decimal.
std::string PercentText(double share) { return FixedText(100 * share, 1).toStdString(); }

// The first `count` residuals of a verdict of a placed on b, each with how far its code lies from the
// placement on either image, a line each: on a then on b, or the other way round where `bFirst`.
std::string SharedResidualLines(const VantorLib::TFitVerdict& verdict, size_t count, bool bFirst) {
  std::string text;
  for (size_t k = 0; k < verdict.residuals.size() && k < count; ++k) {
    const VantorLib::TPointResidual& residual = verdict.residuals[k];
    // A residual is held twice, as `pixels` on image a and as `world` on image b, since b is the
    // world that a is placed in. With bFirst set, a code 2.0 off on a and 3.0 off on b is listed
    // as 3.0, then 2.0.
    const double onA = residual.pixels, onB = residual.world;
    text.append("\n").append(ProjectFormText::Msg(
        kMsgSharedResidual, {residual.name, PixelsText(bFirst ? onB : onA), PixelsText(bFirst ? onA : onB)}));
  }
  return text;
}

// Whether a pair's three codes show a second scale, which they cannot tell from a slipped code, where
// they are not too close together to place it at all.
bool ScalesUntold(const VantorLib::TMosaicPlacement& placed) {
  return placed.ScalesUntold() && placed.verdict.reason != VantorLib::kRotoTransOnOneLine;
}

// Why the pair `a` on `b`, refused, links nothing: codes that show two scales but fix them only loosely,
// codes that disagree (each of the most that disagree with its residual on either image), codes that fix
// the placement only near them (the one that fits worst with its residuals, and how far the placement
// could be off), one code alone fixing the turn and scale far from the others, or codes laid out too close
// together. The two images, their codes and each code's residuals are said in the mosaic's order (the
// user's), whichever of them is placed on the other.
std::string PairRefusal(const TMosaicLinks& links, std::span<VantorLib::IVantorCmpImage* const> images, uint32_t a,
                        uint32_t b) {
  // The tests below run from the more particular causes to the general one and the first that
  // applies gives the text, so their order matters. The last return has no test of its own and
  // takes what remains.
  const VantorLib::TFitVerdict& verdict = links.At(a, b).verdict;
  const bool bFirst = b < a;
  const uint32_t first = std::min(a, b), second = std::max(a, b);
  // Taken from the entry in the user's order even when the refused direction is the other one, so
  // that codes and image names appear in the same order in the message.
  const std::string codes = SharedCodeList(links.pairs[first * links.n + second]);
  const std::string nameFirst = ImageName(images[first]), nameSecond = ImageName(images[second]);
  const uint32_t slipped = links.At(a, b).slipped;
  // kNoPoint means that no code was singled out as slipped. Otherwise the message names the code
  // of the first residual, which therefore must exist, and up to four residuals follow.
  if (slipped != VantorLib::kNoPoint)
    return ProjectFormText::Msg(kMsgSharedSlipped, {nameFirst, nameSecond, codes, verdict.residuals.front().name,
                                                    PixelsText(links.At(a, b).slipFloorPx), nameFirst, nameSecond}) +
           SharedResidualLines(verdict, kSharedResidualsListed, bFirst);
  // Three codes that by one scale lie beyond the clicks: a difference of scales or a slipped code, which
  // they cannot tell apart, nor fix two scales.
  if (ScalesUntold(links.At(a, b))) return ProjectFormText::Msg(kMsgThreeCodesUntold, {nameFirst, nameSecond, codes});
  // Codes that show two scales (one would not fit them) but lie so that they fix two only loosely.
  if (links.At(a, b).secondScale.Shown() && verdict.reason != VantorLib::kRotoTransPointsDisagree)
    return ProjectFormText::Msg(kMsgSecondScaleNotFixed, {nameFirst, nameSecond, codes});
  if (verdict.reason == VantorLib::kRotoTransPointsDisagree)
    return ProjectFormText::Msg(kMsgSharedDisagree, {nameFirst, nameSecond, codes, nameFirst, nameSecond}) +
           SharedResidualLines(verdict, kSharedResidualsListed, bFirst);
  // Lists as many residuals as the verdict counts wrong points, but at least one: a count of 0
  // still shows the first, a count of 3 shows three.
  if (verdict.reason == VantorLib::kRotoTransMapLoose)
    return ProjectFormText::Msg(kMsgSharedLoose, {nameFirst, nameSecond, codes, PixelsText(verdict.reachPx),
                                                  PercentText(verdict.reachShare), PercentText(VantorLib::kMosaicReach),
                                                  nameFirst, nameSecond}) +
           SharedResidualLines(verdict, std::max<size_t>(verdict.wrongPoints, 1), bFirst);
  // One code far from the others, which lie too close together to check it: it alone turns and scales.
  const std::vector<Pictal::GfxRotoTransPoint>& fitted = links.pairs[a * links.n + b];
  // `unchecked` is an index into the codes as they were fitted, a on b, hence the entry a * n + b
  // and not the one in the user's order used for the list of codes. A value past the end means
  // that no single code stands alone.
  if (verdict.reason == VantorLib::kRotoTransOnOneLine && verdict.unchecked < fitted.size())
    return ProjectFormText::Msg(kMsgSharedCodeAlone,
                                {nameFirst, nameSecond, codes, std::string(VantorLib::FieldText(fitted[verdict.unchecked].name))});
  return ProjectFormText::Msg(kMsgSharedTooClose, {nameFirst, nameSecond, codes});
}

} // namespace

// Explains why images cannot be joined to the first one, directly or through others. An empty
// string means that all of them can, and ChosenImagesLinked takes it as leave to go on.
std::string MosaicLinkRefusal(std::span<VantorLib::IVantorCmpImage* const> images, int32_t placement) {
  const TMosaicLinks links = LinksOf(images, (placement & VantorLib::kMosaicTwoScales) != 0);
  const uint32_t n = links.n;
  std::vector<bool> joined(n, false);
  std::vector<uint32_t> chain;
  // The chain itself is not needed here, just whether there is one.
  for (uint32_t i = 0; i < n; ++i) joined[i] = ChainOf(links, i, chain);
  // Refusals by their remedy: codes too close together (or too few or too narrow for the two scales
  // they show), codes that disagree, codes that fix the placement only near them, three codes that
  // cannot tell a difference of scales from a slip.
  std::string lines, refusals[4];
  for (uint32_t u = 0; u < n; ++u) {
    if (joined[u]) continue;
    // Looks for the joined image that shares most codes with u, the likeliest place to mend the
    // join. On a tie the earlier image stays: with 2, 5 and 5 shared codes it is the second.
    uint32_t best = 0; // the first image is always joined
    for (uint32_t r = 1; r < n; ++r)
      if (joined[r] && links.Shared(u, r) > links.Shared(u, best)) best = r;
    // Either direction may hold the refusal. The first one found is reported and the loop left, so
    // an image appears once in the refusals even when both directions failed.
    for (const auto& [a, b] : {std::pair{u, best}, std::pair{best, u}}) {
      if (!links.At(a, b).Refused()) continue;
      const int32_t reason = links.At(a, b).verdict.reason;
      const bool shown = links.At(a, b).secondScale.Shown();
      // The number selects the group of refusals and with it the remedy printed below them. A
      // loose placement whose codes show a second scale belongs to group 0 and not 2, because
      // spreading the codes is what helps there.
      const size_t kind = ScalesUntold(links.At(a, b))                       ? 3
                          : reason == VantorLib::kRotoTransPointsDisagree     ? 1
                          : reason == VantorLib::kRotoTransMapLoose && !shown ? 2
                                                                             : 0;
      refusals[kind].append("\n").append(PairRefusal(links, images, a, b));
      break;
    }
    // An image with a refusal has been dealt with above. What is left are images for which no
    // placement was refused, and these are reported by the number of codes they share.
    if (links.At(u, best).Refused() || links.At(best, u).Refused()) continue;
    lines += '\n';
    lines += ProjectFormText::Msg(kMsgSharesAtMost, {ImageName(images[u]), static_cast<int>(links.Shared(u, best)),
                                                     ImageName(images[best])});
  }
  std::string text;
  const int needed = static_cast<int>(VantorLib::kMosaicLinkPoints);
  // Appends a group and its remedy once, after a blank line if there is text already. Each refusal
  // was added with a line break in front, so substr(1) drops the first of them; an empty group
  // adds nothing.
  const auto add = [&text](const std::string& found, const std::string& remedy) {
    if (!found.empty()) text += (text.empty() ? "" : "\n\n") + found.substr(1) + "\n\n" + remedy;
  };
  if (!lines.empty()) text = ProjectFormText::Msg(kMsgCannotJoin, {needed}) + lines + "\n\n" + ProjectFormText::Msg(kMsgGiveSharedCodes);
  add(refusals[0], ProjectFormText::Msg(kMsgSpreadOverTheOverlap));
  add(refusals[1], ProjectFormText::Msg(kMsgCheckSharedCodes));
  add(refusals[2], ProjectFormText::Msg(kMsgCheckTheWorstCode));
  add(refusals[3], ProjectFormText::Msg(kMsgGiveAFourthCode));
  return text;
}

namespace {

// What the page says of the links of an image's chain: how far the image may lie off at its far corners
// (each link's reach where the chain carries its corners, added up: a link's error moves every image
// placed through it), the fewest checks of any link, the most a link by one scale would miss by were
// the tiles' scales unequal, and, where two scales were asked and a link has one, why: codes that would
// fix two scales and show no second one; codes laid out so that they fix two scales but disagree with
// them name the code that fits them worst (spreading them is met already); otherwise whether its
// overlap could hold codes fixing two.
struct TChainNotes {
  // Starts at the largest value so that the first link's count replaces it in the minimum.
  int32_t fewestChecks = std::numeric_limits<int32_t>::max();
  double reachPx = 0, reachShare = 0, oneScaleMiss = 0;
  bool noSecondScale = false, fellBack = false, overlapHoldsTwo = false;
  // A link by one scale whose reach counts a difference of scales its codes cannot show, up to
  // VantorLib::kMostHiddenScales; a link whose three codes show a second scale they cannot tell from a
  // slipped code.
  bool hiddenBound = false, untold = false;
  // The link whose codes fix two scales by their layout but were placed by one, and its code that fits
  // two scales worst (its residual on a, then on b).
  bool worstNamed = false;
  uint32_t worstA = 0, worstB = 0;
  VantorLib::TPointResidual worst{};
};

// Whether the codes `pairs` of a link lie so that they fix two scales and check them: at least one
// check, and a click carried no further than the layout rule allows over `region`.
bool CodesFixTwoScales(const VantorLib::TMosaicPlacement& placed, std::span<const Pictal::GfxRotoTransPoint> pairs) {
  std::vector<Fundal::T_POINT2D> pixels;
  for (const Pictal::GfxRotoTransPoint& pair : pairs) pixels.push_back(pair.first);
  // More observations than the fit needs leave at least one check. The residuals must not be empty
  // because ChainNotesOf takes the first of them when this returns true.
  return placed.asked.freedom > 0 && !placed.asked.residuals.empty() &&
         VantorLib::JudgeLayout(VantorLib::TLayoutModel::kAffine, pixels, placed.region) == VantorLib::kRotoTransSound;
}

TChainNotes ChainNotesOf(const TMosaicLinks& links, const std::vector<uint32_t>& chain, uint32_t target, bool twoScales) {
  TChainNotes notes;
  const VantorLib::TPhotoBox& targetBox = links.images[target].box;
  std::vector<Fundal::T_POINT2D> corners = VantorLib::CornersOf(targetBox);
  // Walks from the target back to the first image. For the chain {0, 2} and target 5 the links are
  // 2 to 5, then 0 to 2. The test decrements k before the body runs, which keeps the unsigned
  // index from wrapping below 0.
  for (size_t k = chain.size(); k-- > 0;) {
    const uint32_t a = chain[k], b = k + 1 < chain.size() ? chain[k + 1] : target;
    const VantorLib::TMosaicPlacement& placed = links.At(a, b);
    // The corners are carried in place, from the pixels of b to those of a, so that the next round
    // starts where this one ended. This is why the links must be taken from the target backwards,
    // and why the reach is asked for after the move.
    for (Fundal::T_POINT2D& corner : corners) placed.link->ApplyRotoTransInv(&corner, &corner);
    notes.reachPx += VantorLib::PlacementReachPx(placed, corners);
    const TMosaicImage &imageA = links.images[a], &imageB = links.images[b];
    const std::vector<Pictal::GfxRotoTransPoint>& pairs = links.pairs[a * links.n + b];
    notes.fewestChecks = std::min(notes.fewestChecks, placed.verdict.freedom);
    notes.oneScaleMiss = std::max(notes.oneScaleMiss, VantorLib::OneScaleMissPx(placed, pairs, placed.region, kUnequalScales));
    // One scale was used either because the user chose it or because the pair fell back to it; in
    // both cases a difference of scales that its codes do not show stays hidden.
    const bool byOneScale = !twoScales || placed.model == 1;
    notes.hiddenBound = notes.hiddenBound || (byOneScale && !placed.secondScale.Shown());
    // The rest is for links that were asked for two scales and got one. Model 0 means that the
    // link was placed as asked, so there is nothing to explain.
    if (!twoScales || placed.model == 0) continue;
    if (ScalesUntold(placed)) {
      notes.untold = true;
      continue;
    }
    // The fit by two scales was sound in itself, so the link has one scale because its codes show
    // no second one, and more or better codes are not called for.
    if (placed.asked.reason == VantorLib::kRotoTransSound) {
      notes.noSecondScale = true;
      continue;
    }
    notes.fellBack = true;
    // The first such link met is the one named, that is, the one nearest to the target; later ones
    // do not replace it.
    if (!notes.worstNamed && CodesFixTwoScales(placed, pairs)) {
      notes.worstNamed = true;
      notes.worstA = a, notes.worstB = b, notes.worst = placed.asked.residuals.front();
    }
    notes.overlapHoldsTwo = notes.overlapHoldsTwo || VantorLib::OverlapFixesTwoScales(placed, imageA.outline, imageA.box,
                                                                                      imageB.outline, imageB.box);
  }
  // Measured against the longer side of the target's region: 12 pixels on a region of 2400 by 1600
  // give 0.005, shown as 0.5 per cent.
  notes.reachShare = notes.reachPx / std::max(targetBox.max.x - targetBox.min.x, targetBox.max.y - targetBox.min.y);
  return notes;
}

// The page's line of image `target`, placed through `chain` (on the chain's last image).
std::string PlacementLine(std::span<VantorLib::IVantorCmpImage* const> images, const std::vector<uint32_t>& chain,
                          uint32_t target, bool twoScales, const TChainNotes& notes) {
  // A chain can have several of these marks at once, and the first in this order decides the
  // sentence. worstNamed must come before fellBack, since it is set just where fellBack is set as
  // well and would otherwise not be seen.
  const uint32_t message = !twoScales           ? kMsgPlacedByOneScaleChosen
                           : notes.worstNamed     ? kMsgTwoScalesNotTaken
                           : notes.untold         ? kMsgPlacedByThreeCodes
                           : notes.fellBack       ? kMsgPlacedByOneScale
                           : notes.noSecondScale ? kMsgNoSecondScale
                                                  : kMsgPlacedByTwoScales;
  std::string text = ProjectFormText::Msg(message, {ImageName(images[target]), ImageName(images[chain.back()])});
  const auto add = [&text](const std::string& sentence) { text += " " + sentence; };
  add(ProjectFormText::Msg(kMsgPlacedWithin, {PixelsText(notes.reachPx), PercentText(notes.reachShare)}));
  // Past the share a pair is accepted under only by what a difference of scales no code shows could do.
  if (notes.hiddenBound && notes.reachShare > VantorLib::kMosaicReach)
    add(ProjectFormText::Msg(kMsgReachBoundsHiddenScales, {PercentText(VantorLib::kMostHiddenScales)}));
  // With two checks or fewer the fit says little about its own errors, so a warning is added. The
  // count is kept from showing below 0.
  if (notes.fewestChecks <= 2) add(ProjectFormText::Msg(kMsgAlmostUnchecked, {std::max(notes.fewestChecks, 0)}));
  if (notes.oneScaleMiss > 0)
    add(ProjectFormText::Msg(kMsgUnequalScalesMiss, {kUnequalScalesText, PixelsText(notes.oneScaleMiss)}));
  // The two remedies exclude each other: either the code that spoils the fit by two scales is
  // named, or the user is told whether the overlap has room to spread the codes.
  if (notes.worstNamed)
    add(ProjectFormText::Msg(kMsgWorstForTwoScales, {notes.worst.name, PixelsText(notes.worst.pixels),
                                                     ImageName(images[notes.worstA]), PixelsText(notes.worst.world),
                                                     ImageName(images[notes.worstB])}));
  else if (notes.fellBack)
    add(ProjectFormText::Msg(notes.overlapHoldsTwo ? kMsgSpreadTheCodes : kMsgOverlapTooNarrow));
  if (notes.untold) add(ProjectFormText::Msg(kMsgGiveAFourthCode));
  return text;
}

} // namespace

std::string MosaicPlacementText(std::span<VantorLib::IVantorCmpImage* const> images, int32_t placement) {
  const bool twoScales = (placement & VantorLib::kMosaicTwoScales) != 0;
  const TMosaicLinks links = LinksOf(images, twoScales);
  std::string text;
  std::vector<uint32_t> chain;
  // Starts at 1 because the first image is the base the others are placed on. Three images so give
  // two lines, and one image or none gives an empty text.
  for (uint32_t i = 1; i < links.n; ++i) {
    if (!text.empty()) text += '\n';
    if (!ChainOf(links, i, chain)) {
      text += ProjectFormText::Msg(kMsgPlacedNot, {ImageName(images[i])});
      continue;
    }
    text += PlacementLine(images, chain, i, twoScales, ChainNotesOf(links, chain, i, twoScales));
  }
  return text;
}

void ShowNoMosaic(const std::string& why) {
  ProjectFormText::Box(ProjectFormText::Msg(kMsgNoMosaic) + "\n\n" + why, Win32::MB_OK | Win32::MB_ICONERROR);
}

// -- Construction -----------------------------------------------------------------------------------------

TMosaicSetupDlg::TMosaicSetupDlg(QWidget* owner, VantorLib::IVantorProject* project, TProjectFormImp* projectForm,
                                 TMosaicSetupParms* parms)
    : TVantorDialog(owner), project_(project), projectForm_(projectForm), parms_(parms),
      zoomer_(new Pictal::IGfxZoomerImp()) {
  *parms_ = MosaicSetupDlgLP.held ? MosaicSetupDlgLP.parms : DefaultMosaicSetupParms();
  // The parameters belong to the caller, are written in place and must outlive the dialog. The
  // component stays null until BuildMosaicator has succeeded, so a cancelled wizard leaves none
  // behind.
  parms_->mosaicator = nullptr;
  listType_ = parms_->mosaicType;
  zoomer_->SetMaxZoomedExts(32000, 32000);
  BuildControls();
}

TMosaicSetupDlg::~TMosaicSetupDlg() = default;

// Creates the controls without most of their texts, which SetTexts supplies in FormShow. The pages
// are built before the signals are connected, since most of the connections refer to controls on
// them.
void TMosaicSetupDlg::BuildControls() {
  setObjectName(QStringLiteral("TMosaicSetupDlg"));
  auto* layout = new QVBoxLayout(this);
  notebook_ = Make<QStackedWidget>("MainNotebook");
  layout->addWidget(notebook_, 1);
  for (const char* name : kPages) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    notebook_->addWidget(page);
  }
  // Finds a page by its object name, which works because the pages were added to the notebook just
  // above.
  const auto page = [this](const char* name) { return notebook_->findChild<QWidget*>(QString::fromLatin1(name)); };

  auto* intro = new QVBoxLayout(page(kIntro));
  for (const char* name : {"PG_INTRO_TitleLabel", "PG_INTRO_Label1", "PG_INTRO_Label2", "PG_INTRO_Label3",
                           "PG_INTRO_Label4", "PG_INTRO_Label5", "PG_INTRO_Label6", "PG_INTRO_Label7",
                           "PG_INTRO_Label8", "PG_INTRO_Label9"})
    AddLabel(*intro, name);
  intro->addStretch(1);

  auto* mosType = new QVBoxLayout(page(kMosType));
  for (const char* name : {"PG_MOSTYPE_TitleLabel", "PG_MOSTYPE_Label1", "PG_MOSTYPE_Label2", "PG_MOSTYPE_Label3",
                           "PG_MOSTYPE_Label4", "PG_MOSTYPE_Label5", "PG_MOSTYPE_Label6"})
    AddLabel(*mosType, name);
  registered_ = AddControl<QRadioButton>(*mosType, "MosType_Registered_RB");
  geoReferenced_ = AddControl<QRadioButton>(*mosType, "MosType_GeoReferenced_RB");
  registered_->setChecked(true);
  // The component cannot compute a georeferenced mosaic.
  geoReferenced_->setEnabled(false);
  AddLabel(*mosType, "PG_MOSTYPE_Label7");
  mosType->addStretch(1);

  BuildSelectionPage(*page(kSelImgs));
  BuildParamsPage(*page(kParams));
  BuildParams2Page(*page(kParams2));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  prevBtn_ = Make<QPushButton>("PrevBtn");
  nextBtn_ = Make<QPushButton>("NextBtn");
  cancelBtn_ = Make<QPushButton>("CancelButton");
  nextBtn_->setDefault(true);
  for (QPushButton* button : {prevBtn_, nextBtn_, cancelBtn_}) buttons->addWidget(button);
  layout->addLayout(buttons);

  // Makes a slot that runs a handler through RunGuarded under the given method name. The slot
  // takes no arguments and still suits signals that have some, such as clicked and valueChanged,
  // because Qt drops the arguments a functor does not accept.
  const auto guarded = [this](const char* method, void (TMosaicSetupDlg::*handler)()) {
    return [this, method, handler] { RunGuarded("TMosaicSetupDlg", method, [this, handler] { (this->*handler)(); }); };
  };
  connect(prevBtn_, &QPushButton::clicked, this, guarded("PrevBtnClick", &TMosaicSetupDlg::PrevBtnClick));
  connect(nextBtn_, &QPushButton::clicked, this, guarded("NextBtnClick", &TMosaicSetupDlg::NextBtnClick));
  connect(cancelBtn_, &QPushButton::clicked, this, &TMosaicSetupDlg::reject);
  connect(allImgs_, &QListWidget::itemDoubleClicked, this,
          guarded("AllImgsListBoxDblClick", &TMosaicSetupDlg::AllImgsListBoxDblClick));
  // The button shares the handler of the double click, which acts on the list's current item and
  // so needs no item passed to it.
  connect(add_, &QPushButton::clicked, this, guarded("AllImgsListBoxDblClick", &TMosaicSetupDlg::AllImgsListBoxDblClick));
  connect(selImgs_, &QListWidget::itemDoubleClicked, this,
          guarded("SelImgsListBoxDblClick", &TMosaicSetupDlg::SelImgsListBoxDblClick));
  connect(remove_, &QPushButton::clicked, this, guarded("SelImgsListBoxDblClick", &TMosaicSetupDlg::SelImgsListBoxDblClick));
  connect(addAll_, &QPushButton::clicked, this, guarded("AddAllImgsButtonClick", &TMosaicSetupDlg::AddAllImgsButtonClick));
  connect(removeAll_, &QPushButton::clicked, this,
          guarded("RemoveAllImgsButtonClick", &TMosaicSetupDlg::RemoveAllImgsButtonClick));
  connect(cutBorder_, &QSlider::valueChanged, this, guarded("CutBorderSzTBChange", &TMosaicSetupDlg::CutBorderSzTBChange));
  connect(overlayBorder_, &QSlider::valueChanged, this,
          guarded("OverlayBorderSzTBChange", &TMosaicSetupDlg::OverlayBorderSzTBChange));
  connect(transparency_, &QCheckBox::clicked, this,
          guarded("TranspColorCheckBoxClick", &TMosaicSetupDlg::TranspColorCheckBoxClick));
  // The swatch is a label and has no click signal, so a filter stands in for one. The panel is the
  // filter's parent and deletes it.
  transpPanel_->installEventFilter(
      new TClickFilter(transpPanel_, guarded("TranspColorPanelClick", &TMosaicSetupDlg::TranspColorPanelClick)));
}

void TMosaicSetupDlg::BuildSelectionPage(QWidget& page) {
  auto* column = new QVBoxLayout(&page);
  for (const char* name : {"PG_SELIMGS_TitleLabel", "PG_SELIMGS_Label1"}) AddLabel(*column, name);
  auto* lists = new QGridLayout;
  column->addLayout(lists, 1);
  auto* available = new QVBoxLayout;
  auto* moves = new QVBoxLayout;
  auto* chosen = new QVBoxLayout;
  lists->addLayout(available, 0, 0);
  lists->addLayout(moves, 0, 1);
  lists->addLayout(chosen, 0, 2);
  AddLabel(*available, "PG_SELIMGS_Label2");
  allImgs_ = AddControl<QListWidget>(*available, "AllImgsListBox");
  AddLabel(*chosen, "PG_SELIMGS_Label3");
  selImgs_ = AddControl<QListWidget>(*chosen, "SelImgsListBox");
  for (QListWidget* list : {allImgs_, selImgs_}) {
    list->setItemDelegate(new TMosaicListDelegate(*this));
    list->setUniformItemSizes(true);
  }
  moves->addStretch(1);
  const auto button = [&](const char* name, const char* caption) {
    auto* control = AddControl<QPushButton>(*moves, name);
    control->setText(QString::fromLatin1(caption));
    return control;
  };
  addAll_ = button("AddAllImgsButton", ">>");
  add_ = button("AddImgButton", ">");
  remove_ = button("RemoveImgButton", "<");
  removeAll_ = button("RemoveAllImgsButton", "<<");
  moves->addStretch(1);
  for (const char* name : {"PG_SELIMGS_Label4", "PG_SELIMGS_Label5", "PG_SELIMGS_Label6", "PG_SELIMGS_Label7"})
    AddLabel(*column, name);
}

void TMosaicSetupDlg::BuildParamsPage(QWidget& page) {
  auto* column = new QVBoxLayout(&page);
  for (const char* name : {"PG_PARAMS_TitleLabel", "PG_PARAMS_Label1", "MaxColorsLabel"}) AddLabel(*column, name);
  maxColors_ = AddControl<QComboBox>(*column, "MaxColorsCB");
  AddLabel(*column, "DigitalMethodLabel");
  digitalMethod_ = AddControl<QComboBox>(*column, "DigitalMethodCB");
  for (const char* name : {"DigitalMethodNoteLabel1", "DigitalMethodNoteLabel2", "DigitalMethodNoteLabel3",
                           "DigitalMethodNoteLabel4"})
    AddLabel(*column, name);
  // Nearest and bilinear reads are all the list offers.
  AddLabel(*column, "DigitalMethodNoteLabel5")->hide();
  for (const char* name : {"ImgPosMethodLabel", "ImgPosMethodNoteLabel1", "ImgPosMethodNoteLabel2"}) AddLabel(*column, name);
  imgPosMethod_ = AddControl<QComboBox>(*column, "ImgPosMethodCB");
  // One line an image, up to 63 of them: they scroll in a few lines' room, so the page keeps its size.
  auto* placedByRoom = AddControl<QScrollArea>(*column, "ImgPosModelsScroll");
  placedByRoom->setWidgetResizable(true);
  placedByRoom->setFrameShape(QFrame::NoFrame);
  // Room for six lines of text and 4 pixels more; further lines are reached by scrolling.
  placedByRoom->setFixedHeight(6 * placedByRoom->fontMetrics().lineSpacing() + 4);
  placedBy_ = new QLabel;
  placedBy_->setObjectName(QStringLiteral("ImgPosModelsLabel"));
  placedBy_->setWordWrap(true);
  placedBy_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  placedByRoom->setWidget(placedBy_);
  connect(imgPosMethod_, &QComboBox::currentIndexChanged, this, [this] { ImgPosMethodCBChange(); });
  for (const char* name : {"PG_PARAMS_Label2", "PG_PARAMS_Label3"}) AddLabel(*column, name);
  column->addStretch(1);
}

void TMosaicSetupDlg::BuildParams2Page(QWidget& page) {
  auto* column = new QVBoxLayout(&page);
  for (const char* name : {"PG_PARAMS2_TitleLabel", "PG_PARAMS2_Label1", "CutBorderSzTBLabel"}) AddLabel(*column, name);
  cutBorder_ = AddTrackBar(*column, "CutBorderSzTB", 300, 10, 6);
  cutBorderLabel_ = AddLabel(*column, "CutBorderSzLabel");
  AddLabel(*column, "OverlayBorderSzTBLabel");
  overlayBorder_ = AddTrackBar(*column, "OverlayBorderSzTB", 100, 3, 2);
  overlayBorderLabel_ = AddLabel(*column, "OverlayBorderSzLabel");
  for (const char* name : {"PG_PARAMS2_Label2", "PG_PARAMS2_Label3"}) AddLabel(*column, name);
  auto* transparency = new QHBoxLayout;
  column->addLayout(transparency);
  AddLabel(*transparency, "TranspColorLabel1");
  transparency_ = AddControl<QCheckBox>(*transparency, "TranspColorCheckBox");
  transpLabel2_ = AddLabel(*transparency, "TranspColorLabell2");
  transpPanel_ = AddControl<QLabel>(*transparency, "TranspColorPanel");
  transpPanel_->setFixedSize(40, 20);
  // ShowTranspColor colours the swatch through the Window colour of its palette, and a label
  // paints that colour just when it fills its own background.
  transpPanel_->setAutoFillBackground(true);
  transpPanel_->setFrameShape(QFrame::Box);
  transpPanel_->setCursor(Qt::PointingHandCursor);
  column->addStretch(1);
}

void TMosaicSetupDlg::SetTexts() {
  setWindowTitle(Msg(4100));
  for (const TLabelText& text : kLabels) {
    QWidget* control = findChild<QWidget*>(QString::fromLatin1(text.name));
    if (auto* label = qobject_cast<QLabel*>(control)) label->setText(JoinedText(text));
    else if (auto* button = qobject_cast<QAbstractButton*>(control)) button->setText(JoinedText(text));
  }
  for (const auto& [name, id] : kHints) findChild<QWidget*>(QString::fromLatin1(name))->setToolTip(Msg(id));
  for (const TComboItems& combo : kCombos) {
    auto* box = findChild<QComboBox*>(QString::fromLatin1(combo.name));
    // Emptied first, so that showing the form again does not add the items a second time.
    box->clear();
    for (uint32_t id = combo.first; id <= combo.last; ++id) box->addItem(Msg(id));
  }
  prevBtn_->setText(Msg(kMsgBack));
  nextBtn_->setText(Msg(kMsgNext));
  cancelBtn_->setText(Msg(kMsgCancel));
}

void TMosaicSetupDlg::FormShow() {
  // Has to come first: it fills the combo boxes, and an index set on an empty box would not hold.
  SetTexts();
  maxColors_->setCurrentIndex(parms_->colorDepth == 8 ? 0 : parms_->colorDepth == 16 ? 1 : 2);
  digitalMethod_->setCurrentIndex(parms_->resampling == 1 ? 1 : 0);
  // Packs two settings into one list position: 1 for two scales and 2 for kept rotations. Scale
  // mode 2 with a rotation so selects item 3. ChosenPlacement and BuildMosaicator take the same
  // two bits apart again.
  imgPosMethod_->setCurrentIndex((parms_->scaleMode == 2 ? 1 : 0) + (parms_->rotation != 0 ? 2 : 0));
  {
    // The sliders are set silently and their labels written by the two calls below. Waiting for
    // the signal would leave a label empty when the slider already stands at the value, as no
    // change is reported then.
    const QSignalBlocker quietCut(cutBorder_), quietOverlay(overlayBorder_);
    // The low 16 bits are shown, and the slider itself holds the value to its range of 0 to 300.
    cutBorder_->setValue(parms_->cutBorder & 0xFFFF);
    overlayBorder_->setValue(parms_->overlayBorder);
  }
  CutBorderSzTBChange();
  OverlayBorderSzTBChange();
  transparency_->setChecked(parms_->transparency);
  // Called by hand because setChecked does not raise clicked, and the swatch would otherwise not
  // follow the box.
  TranspColorCheckBoxClick();
  ShowTranspColor(parms_->transpColor);
  // One size for every page, so that the buttons stay where they are.
  WidenForCaptions({prevBtn_, nextBtn_, cancelBtn_}, {kMsgBack, kMsgNext, kMsgCreate, kMsgCancel});
  resize(EveryPageSize());
  ShowPage(kIntro);
}

QString TMosaicSetupDlg::CurrentPageName() const { return NotebookPageName(*notebook_); }

// -- Pages --------------------------------------------------------------------------------------------------

void TMosaicSetupDlg::ShowPage(const char* name) {
  SetNotebookPage(*notebook_, name);
  MainNotebookPageChanged();
}

void TMosaicSetupDlg::MainNotebookPageChanged() {
  const QString page = CurrentPageName();
  // The last page has nothing to refill and keeps the button states of the parameter page before
  // it, where both Back and Next are enabled.
  if (IsPage(page, kParams2)) return;
  // Done before UpdateButtons, which counts the rows of the two lists.
  if (IsPage(page, kSelImgs)) FillImageLists();
  // The report is worked out again on entry, since the chosen images may have changed since the
  // page was last shown.
  if (IsPage(page, kParams)) ImgPosMethodCBChange();
  UpdateButtons();
  QWidget* focus = IsPage(page, kParams) ? static_cast<QWidget*>(maxColors_) : nextBtn_;
  // Next can be disabled on the image page while fewer than two images are chosen, and a disabled
  // button cannot take the focus.
  if (focus->isEnabled()) focus->setFocus();
}

void TMosaicSetupDlg::UpdateButtons() {
  const QString page = CurrentPageName();
  prevBtn_->setEnabled(!IsPage(page, kIntro));
  if (IsPage(page, kSelImgs)) {
    const int selected = SelectedCount();
    addAll_->setEnabled(allImgs_->count() > 0);
    add_->setEnabled(addAll_->isEnabled() && selected < static_cast<int>(kMaxMosaicImages));
    removeAll_->setEnabled(selected > 0);
    remove_->setEnabled(removeAll_->isEnabled());
    // A mosaic needs at least two images; the upper limit is kept by the handlers that add images.
    nextBtn_->setEnabled(selected >= 2);
  } else if (!IsPage(page, kParams2)) {
    nextBtn_->setEnabled(true);
  }
}

void TMosaicSetupDlg::NextBtnClick() {
  const QString page = CurrentPageName();
  if (IsPage(page, kIntro)) {
    ShowPage(kMosType);
  } else if (IsPage(page, kMosType)) {
    // The type is set before the page is shown, because showing it fills the lists from the
    // candidates this call prepares.
    SetMosaicType(geoReferenced_->isChecked() ? kMosaicGeoReferenced : kMosaicRegistered);
    ShowPage(kSelImgs);
  } else if (IsPage(page, kSelImgs)) {
    // On a refusal the message has been shown, and the wizard stays on the page so that the choice
    // can be changed.
    if (ChosenImagesLinked()) ShowPage(kParams);
  } else if (IsPage(page, kParams)) {
    nextBtn_->setText(Msg(kMsgCreate));
    ShowPage(kParams2);
  } else if (IsPage(page, kParams2)) {
    // A failure leaves the wizard open on its last page, and the remembered settings stay those of
    // the last success.
    if (!BuildMosaicator()) return;
    MosaicSetupDlgLP.parms = *parms_;
    // The component is the caller's; the kept copy never names it.
    MosaicSetupDlgLP.parms.mosaicator = nullptr;
    MosaicSetupDlgLP.held = true;
    done(kModalOk);
  }
}

void TMosaicSetupDlg::PrevBtnClick() {
  const QString page = CurrentPageName();
  if (IsPage(page, kMosType)) {
    ShowPage(kIntro);
  } else if (IsPage(page, kSelImgs)) {
    ShowPage(kMosType);
  } else if (IsPage(page, kParams)) {
    ShowPage(kSelImgs);
  } else if (IsPage(page, kParams2)) {
    // Undoes the caption Create that NextBtnClick set on the way to the last page.
    nextBtn_->setText(Msg(kMsgNext));
    ShowPage(kParams);
  }
}

// -- Candidates -------------------------------------------------------------------------------------------

void TMosaicSetupDlg::SetMosaicType(int32_t type) {
  // Building the list again would clear the marks of the chosen images. With the type unchanged
  // the list is kept, so the choice survives going back and forth between the pages.
  if (listBuilt_ && listType_ == type) return;
  listType_ = type;
  BuildCandidateList();
}

void TMosaicSetupDlg::BuildCandidateList() {
  candidates_.clear();
  // Set even when the list stays empty, so that a project without usable images is not searched
  // again on each visit.
  listBuilt_ = true;
  // Candidates are gathered for a registered mosaic; any other type, or no project, leaves the
  // list empty.
  if (listType_ != kMosaicRegistered || project_ == nullptr) return;
  uint32_t sourceCount = 0;
  project_->GetSourceImageCount(&sourceCount);
  for (uint32_t s = 0; s < sourceCount; ++s) {
    VantorLib::IVantorSrcImage* heldSource = nullptr;
    if (project_->GetSourceImage(s, &heldSource) != Fundal::kOk || heldSource == nullptr) continue;
    const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource);
    uint32_t srcId = 0, computedCount = 0;
    source->GetID(&srcId);
    source->GetComputedImageCount(&computedCount);
    for (uint32_t c = 0; c < computedCount; ++c) {
      VantorLib::IVantorCmpImage* heldComputed = nullptr;
      if (source->GetComputedImage(c, &heldComputed) != Fundal::kOk || heldComputed == nullptr) continue;
      const auto computed = Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(heldComputed);
      uint32_t kind = 0, cmpId = 0, points = 0, used = 0;
      auto* rectified = Fundal::CastTo<VantorLib::IVantorRectifiedImage, VantorLib::IVantorRectifiedImageImp>(computed.get());
      if (computed->GetCompKindID(&kind) != Fundal::kOk || kind != VantorLib::kCmpKindRectified || rectified == nullptr)
        continue;
      rectified->GetGCPointCount(&points);
      // Stops at the third point in use, since three are what an image must have to be offered; a
      // picture with 40 points is not read through. Points marked as not used do not count.
      for (uint32_t p = 0; p < points && used < 3; ++p) {
        VantorLib::VantorRctfdGCPoint point{};
        point.size = sizeof point;
        if (rectified->GetGCPoint(p, &point) == Fundal::kOk && (point.flags & VantorLib::kGCPointNotUsed) == 0) ++used;
      }
      if (used < 3) continue;
      computed->GetID(&cmpId);
      // Keeps the two IDs and not the image, so the list holds no references; ComputedImageOf
      // looks the image up when it is needed and returns an empty pointer if it is gone.
      candidates_.push_back({srcId, cmpId, false});
    }
  }
}

void TMosaicSetupDlg::FillImageLists() {
  allImgs_->clear();
  selImgs_->clear();
  for (size_t k = 0; k < candidates_.size(); ++k) {
    auto* item = new QListWidgetItem(candidates_[k].selected ? selImgs_ : allImgs_);
    // The item carries its position in candidates_, so the vector must not be reordered or
    // shortened while items exist. Both lists come out in candidate order; an order made by moving
    // items lasts until the page is shown again.
    item->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(k));
  }
}

size_t TMosaicSetupDlg::CandidateIndex(const QListWidgetItem* item) const {
  // A missing item gives the number one past the last candidate, which the callers' range test
  // turns into a null pointer.
  return item != nullptr ? item->data(Qt::UserRole).toULongLong() : candidates_.size();
}

TMosaicSetupDlg::TMosaicCandidate* TMosaicSetupDlg::CandidateOf(const QListWidgetItem* item) {
  const size_t index = CandidateIndex(item);
  return index < candidates_.size() ? &candidates_[index] : nullptr;
}

const TMosaicSetupDlg::TMosaicCandidate* TMosaicSetupDlg::ItemCandidate(const QListWidgetItem& item) const {
  const size_t index = CandidateIndex(&item);
  return index < candidates_.size() ? &candidates_[index] : nullptr;
}

int TMosaicSetupDlg::SelectedCount() const { return selImgs_->count(); }

// Moves the item itself, so its stored position goes along, and marks the candidate so that
// FillImageLists can restore the choice later. An item without a valid candidate stays where it
// is.
void TMosaicSetupDlg::MoveItem(QListWidget& from, QListWidgetItem* item, QListWidget& to, bool selected) {
  TMosaicCandidate* candidate = CandidateOf(item);
  if (candidate == nullptr) return;
  // takeItem releases the item without deleting it, and addItem then gives it to the other list;
  // in between it belongs to no list.
  from.takeItem(from.row(item));
  to.addItem(item);
  candidate->selected = selected;
}

void TMosaicSetupDlg::AllImgsListBoxDblClick() {
  if (QListWidgetItem* item = allImgs_->currentItem(); item != nullptr && SelectedCount() < static_cast<int>(kMaxMosaicImages))
    MoveItem(*allImgs_, item, *selImgs_, true);
  UpdateButtons();
}

void TMosaicSetupDlg::SelImgsListBoxDblClick() {
  if (QListWidgetItem* item = selImgs_->currentItem()) MoveItem(*selImgs_, item, *allImgs_, false);
  UpdateButtons();
}

void TMosaicSetupDlg::AddAllImgsButtonClick() {
  // Ends when the source list is empty or the limit is reached. Each pass takes the first item
  // away, which relies on the items having a valid candidate, as those made by FillImageLists do.
  while (allImgs_->count() > 0 && SelectedCount() < static_cast<int>(kMaxMosaicImages))
    MoveItem(*allImgs_, allImgs_->item(0), *selImgs_, true);
  UpdateButtons();
}

void TMosaicSetupDlg::RemoveAllImgsButtonClick() {
  while (selImgs_->count() > 0) MoveItem(*selImgs_, selImgs_->item(0), *allImgs_, false);
  UpdateButtons();
}

// Goes from source image to computed image by ID. The source is held just for the lookup; the
// caller gets a reference of its own, or an empty one when either step fails.
Fundal::TRefPtr<VantorLib::IVantorCmpImage> TMosaicSetupDlg::ComputedImageOf(const TMosaicCandidate& candidate) const {
  VantorLib::IVantorSrcImage* heldSource = nullptr;
  VantorLib::IVantorCmpImage* heldComputed = nullptr;
  if (project_ == nullptr || project_->GetSourceImageByID(candidate.srcId, &heldSource) != Fundal::kOk || heldSource == nullptr)
    return {};
  const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource);
  // Set to null on failure, so that Adopt is not given whatever the call may have left in the
  // pointer.
  if (source->GetComputedImageByID(candidate.cmpId, &heldComputed) != Fundal::kOk) heldComputed = nullptr;
  return Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(heldComputed);
}

void TMosaicSetupDlg::AllImgsListBoxDrawItem(QImage& target, const QRect& rect, const QListWidgetItem& item, bool selected) {
  const TMosaicCandidate* candidate = CandidateOf(&item);
  if (candidate == nullptr) return;
  const Fundal::TRefPtr<VantorLib::IVantorCmpImage> computed = ComputedImageOf(*candidate);
  if (!computed) return;

  const QPalette palette = QApplication::palette();
  // The list's own font, as the list draws its items with.
  const QFont itemFont = item.listWidget() != nullptr ? item.listWidget()->font() : font();
  QPainter painter(&target);
  painter.setFont(itemFont);
  painter.fillRect(rect, palette.color(selected ? QPalette::Highlight : QPalette::Base));
  Pixora::IBaseImage* heldThumbnail = nullptr;
  computed->GetThumbnail(&heldThumbnail);
  const auto thumbnail = Fundal::TRefPtr<Pixora::IBaseImage>::Adopt(heldThumbnail);
  uint32_t width = 0, height = 0;
  if (thumbnail) thumbnail->GetDimensions(&width, &height);
  const QString name = QString::fromStdString(FileNameOf(FileNameOfImage(computed.get())));
  const TMosaicItemGeometry geometry = MosaicItemGeometry(*zoomer_, rect, width, height, painter.fontMetrics(), name);
  if (thumbnail && !geometry.picture.isEmpty()) {
    // The painter is closed while DrawThumbnail writes to the same image, and opened again for the
    // name. Opening resets its state, which is why the font is set a second time.
    painter.end();
    const QRect& box = geometry.picture;
    // The box is passed by its edges, with right and bottom just outside the picture, as
    // MosaicItemGeometry computed them.
    DrawThumbnail(target, *thumbnail.get(), width, height, {box.x(), box.y(), box.x() + box.width(), box.y() + box.height()});
    painter.begin(&target);
    painter.setFont(itemFont);
  }
  painter.setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  painter.drawText(geometry.text, Qt::TextWordWrap, name);
}

// -- Parameters -------------------------------------------------------------------------------------------

void TMosaicSetupDlg::CutBorderSzTBChange() { cutBorderLabel_->setText(BorderText(kMsgCutBorder, cutBorder_->value())); }

void TMosaicSetupDlg::OverlayBorderSzTBChange() {
  overlayBorderLabel_->setText(BorderText(kMsgOverlayBorder, overlayBorder_->value()));
}

void TMosaicSetupDlg::TranspColorCheckBoxClick() {
  const bool on = transparency_->isChecked();
  transpLabel2_->setEnabled(on);
  transpPanel_->setEnabled(on);
}

void TMosaicSetupDlg::ShowTranspColor(uint32_t colorRef) {
  // Drops the top byte, so that the value kept, shown and later handed to the component is a plain
  // colour.
  transpColor_ = colorRef & 0x00FFFFFF;
  QPalette palette = transpPanel_->palette();
  palette.setColor(QPalette::Window, ColorOfRef(transpColor_));
  transpPanel_->setPalette(palette);
}

void TMosaicSetupDlg::TranspColorPanelClick() {
  QColorDialog dialog(ColorOfRef(transpColor_), this);
  dialog.setObjectName(QStringLiteral("ColorDialog1"));
  // A cancelled dialog leaves the colour and the swatch as they were.
  if (Dialogs().RunModal(dialog) != QDialog::Accepted) return;
  const QColor chosen = dialog.selectedColor().isValid() ? dialog.selectedColor() : dialog.currentColor();
  // Packed with red in the lowest byte: red 255, green 128 and blue 0 make 0x0080FF.
  ShowTranspColor(static_cast<uint32_t>(chosen.red()) | static_cast<uint32_t>(chosen.green()) << 8 |
                  static_cast<uint32_t>(chosen.blue()) << 16);
}

// -- The component ----------------------------------------------------------------------------------------

bool TMosaicSetupDlg::BuildMosaicator() {
  // The parameters are filled from the controls before any image is opened, so they hold the new
  // settings even if a later step fails; what tells success is the component.
  parms_->mosaicType = listType_;
  // The clamp covers a list without a choice: index -1 is taken as 0, that is, 8 bits.
  parms_->colorDepth = kColorDepths[std::clamp(maxColors_->currentIndex(), 0, 2)];
  parms_->resampling = digitalMethod_->currentIndex() == 1 ? 1 : 0;
  const int placement = std::max(imgPosMethod_->currentIndex(), 0);
  // The reverse of FormShow's packing: item 3 gives scale mode 2 and rotation 1, item 2 scale mode
  // 1 and rotation 1.
  parms_->scaleMode = (placement & 1) != 0 ? 2 : 1;
  parms_->rotation = (placement & 2) != 0 ? 1 : 0;
  parms_->cutBorder = cutBorder_->value();
  parms_->overlayBorder = overlayBorder_->value();
  parms_->transparency = transparency_->isChecked();
  parms_->transpColor = transpColor_;
  parms_->mosaicator = nullptr;

  // Owned here until all the images are in, so that an early return deletes the component.
  Fundal::TOwnedPtr<VantorLib::IVantorMosaicator> mosaicator(new VantorLib::IVantorMosaicatorImp());
  // Images go in by their rows in the list. The first row is the image the others are placed on,
  // as it was in the check and in the report.
  for (int row = 0; row < selImgs_->count(); ++row) {
    const TMosaicCandidate* candidate = CandidateOf(selImgs_->item(row));
    ORTIVEX_ASSERT(candidate != nullptr && candidate->selected);
    const int32_t added = AddChosenImage(*mosaicator, *candidate);
    if (added == Fundal::kOk) continue;
    // kNo means that the image's window could not be opened and has reported that itself, so no
    // second message is shown.
    if (added != Fundal::kNo)
      ShowNoMosaic(ProjectFormText::Msg(added == Fundal::kOutOfMemory ? kMsgMosaicNoMemory : kMsgMosaicNotComputed));
    return false;
  }
  mosaicator->SetOption(VantorLib::kMosaicOptionDepth, parms_->colorDepth);
  mosaicator->SetOption(VantorLib::kMosaicOptionMethod, parms_->resampling);
  mosaicator->SetOption(VantorLib::kMosaicOptionPlacement, MosaicPlacementFlags(parms_->scaleMode, parms_->rotation));
  mosaicator->SetOption(VantorLib::kMosaicOptionCut, parms_->cutBorder);
  mosaicator->SetOption(VantorLib::kMosaicOptionBand, parms_->overlayBorder);
  // The option is left unset when transparency is off, as no colour value is set apart here to
  // mean "none".
  if (parms_->transparency)
    mosaicator->SetOption(VantorLib::kMosaicOptionTransparent, static_cast<int32_t>(parms_->transpColor));
  // From here on the component belongs to the caller, who finds it in the parameters.
  parms_->mosaicator = mosaicator.release();
  return true;
}

int32_t TMosaicSetupDlg::AddChosenImage(VantorLib::IVantorMosaicator& mosaicator, const TMosaicCandidate& candidate) {
  // Held for the whole call, since the record below carries a plain pointer to the image.
  const Fundal::TRefPtr<VantorLib::IVantorCmpImage> computed = ComputedImageOf(candidate);
  auto* rectified = Fundal::CastTo<VantorLib::IVantorRectifiedImage, VantorLib::IVantorRectifiedImageImp>(computed.get());
  if (rectified == nullptr) return Fundal::kFailed;
  // The window reports its own failure to open; the set-up then stops with nothing made.
  auto* window = dynamic_cast<TDKGUIMDIChildForm*>(
      projectForm_ != nullptr ? projectForm_->OpenCmpImageForm(candidate.srcId, candidate.cmpId) : nullptr);
  // Also the result when there is no project form to open the window. The caller stays silent on
  // kNo, unlike on kFailed.
  if (window == nullptr) return Fundal::kNo;
  const Fundal::TRefPtr<Pixora::IRasterImage> raster(window->ImageRaster());
  if (!raster) return Fundal::kFailed;
  VantorLib::VantorMosaicatorSrcImage record{};
  record.size = sizeof record;
  record.image = computed.get();
  record.raster = raster.get();
  rectified->GetTrapezium(record.corners);
  // Tells the component that the corners in the record are filled in, here with the image's
  // trapezium.
  record.flags = VantorLib::kMosaicCornersGiven;
  return mosaicator.AddSrcImage(&record, nullptr);
}

// The plain pointers returned are good for as long as `held` keeps its references, so the caller
// declares `held` itself and keeps it until it is done with the images.
std::vector<VantorLib::IVantorCmpImage*> TMosaicSetupDlg::ChosenImages(std::vector<Fundal::TRefPtr<VantorLib::IVantorCmpImage>>& held) {
  std::vector<VantorLib::IVantorCmpImage*> images;
  held.clear();
  for (int row = 0; row < selImgs_->count(); ++row) {
    const TMosaicCandidate* candidate = CandidateOf(selImgs_->item(row));
    // A row whose image cannot be found puts a null in both vectors, so that positions go on
    // matching the rows of the list.
    held.push_back(candidate != nullptr ? ComputedImageOf(*candidate) : Fundal::TRefPtr<VantorLib::IVantorCmpImage>());
    images.push_back(held.back().get());
  }
  return images;
}

bool TMosaicSetupDlg::ChosenImagesLinked() {
  std::vector<Fundal::TRefPtr<VantorLib::IVantorCmpImage>> held;
  // Uses the placement now set on the parameter page, though that page comes later: whether a pair
  // links can depend on asking for two scales.
  const std::string refusal = MosaicLinkRefusal(ChosenImages(held), ChosenPlacement());
  if (!refusal.empty()) ShowNoMosaic(refusal);
  return refusal.empty();
}

int32_t TMosaicSetupDlg::ChosenPlacement() const {
  // The list has no choice while it is being cleared and refilled, and its change signal can
  // arrive then; -1 is therefore taken as item 0, one scale without kept rotations.
  const int index = std::max(imgPosMethod_->currentIndex(), 0);
  return MosaicPlacementFlags((index & 1) != 0 ? 2 : 1, (index & 2) != 0 ? 1 : 0);
}

// Runs on a change of method and each time the parameter page is shown. All links are worked out
// again, because the method decides whether two scales are tried. With no images chosen the
// heading stands alone.
void TMosaicSetupDlg::ImgPosMethodCBChange() {
  std::vector<Fundal::TRefPtr<VantorLib::IVantorCmpImage>> held;
  placedBy_->setText(QString::fromStdString(ProjectFormText::Msg(kMsgPlacedHeading) + "\n" +
                                            MosaicPlacementText(ChosenImages(held), ChosenPlacement())));
}

} // namespace Vantor
