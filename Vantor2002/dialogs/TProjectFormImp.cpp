#include "dialogs/TProjectFormImp.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Pixora/IBaseImage.h"
#include "Pixora/IImgIOExpert.h"
#include "Pixora/IImgLoader.h"
#include "Pixora/IImgSaver.h"
#include "Pixora/IRasterImage.h"
#include "Pixora/PixoraTypes.h"
#include "Toolra/FileNames.h"
#include "VantorLib/IVantorCmpImage.h"
#include "VantorLib/IVantorProject.h"
#include "VantorLib/IVantorProjectImp.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/VantorUsableNumbers.h"
#include "dialogs/MovedImageFile.h"
#include "dialogs/OpenImageProgress.h"
#include "dialogs/PrjImgListItem.h"
#include "dialogs/ProjectFormMessages.h"
#include "dialogs/ProjectImageWindows.h"
#include "dialogs/ProjectPaths.h"
#include "dialogs/SrcImgRectificationRun.h"
#include "dialogs/TMemoryFileStream.h"
#include "imagewindows/TRectifiedImageForm.h"
#include "shell/DataTables.h"
#include "shell/ExceptionBox.h"
#include "shell/TDKGUICmdSet.h"
#include "shell/TMainForm.h"
#include "shell/UiGuards.h"

namespace Vantor {

using namespace ProjectFormText;

namespace {

constexpr uint32_t kMsgNoFile = 4451;
constexpr uint32_t kMsgImages = 4452, kMsgOneImage = 4456;
constexpr uint32_t kMsgSourceNode = 4453;
constexpr uint32_t kMsgCaption = 4485;
constexpr uint32_t kMsgGeoreferenceOmitted = 4457;
constexpr uint32_t kMsgOmissionsHeading = 4459, kMsgOmissionsRemedy = 4460;
// "%s": how far a georeference left out puts the figures' pixels from their world points (the farthest),
// or the control points used from their X and Y (the farthest, and the farthest under the map they fix), metres.
constexpr uint32_t kMsgFiguresElsewhere = 22830, kMsgControlPointsElsewhere = 22831;
// "%s", "%s": how far a scaling left out measures the known lengths used from their lengths, and how far
// the scaling they fix measures them.
constexpr uint32_t kMsgMeasuresElsewhere = 22960;
// "%s", "%s": the same of control points that fix no map, each farther from its X and Y than they lie apart.
constexpr uint32_t kMsgControlPointsApart = 22971;
// Settings given their defaults: the search parameters (the dialog's labels of the fields), a layer's
// line-style value (the image, the layer), an acquisition profile's values (the image, the profile).
constexpr uint32_t kMsgSearchParmsReset = 22961, kMsgLayerNumbersReset = 22962, kMsgAcquisitionReset = 22963;
// A project file cut short in its thumbnails: the section's heading, the thumbnails made again and those
// that could not be (their image's file not read).
constexpr uint32_t kMsgThumbnailsCut = 22964, kMsgThumbnailsRemade = 22965, kMsgThumbnailsNotRemade = 22966;

constexpr uint32_t kMsgFigureOmitted = 21501, kMsgUncodedFigureOmitted = 21502;
// "%s", "%s": the path the project names, the file of that name in the project's folder.
constexpr uint32_t kMsgSamePictureTaken = 21504, kMsgOtherPictureNotTaken = 21505;
constexpr uint32_t kMsgMovedHeading = 21506;
constexpr uint32_t kMsgFigureKindNumber = 21508;  // "%d": a kind code that has no name
constexpr uint32_t kMsgHatchLinkDropped = 21520, kMsgUncodedHatchLinkDropped = 21521;
constexpr uint32_t kMsgMoreInDetails = 22300;     // "%d": the lines of the note left to its details
constexpr uint32_t kMsgInAllByKind = 22620;       // "%s": the kinds a cut section left out, with their counts
constexpr uint32_t kMsgResetInAllByKind = 22638;  // "%s": the kinds it kept with numbers reset, likewise
constexpr uint32_t kMsgKindCount = 22621;         // "%s", "%d": one kind and its count
// "%s", "%s": the path the project names, the file of that name in the project's folder.
constexpr uint32_t kMsgFoundNowhere = 22622;
// "%s", "%s": a path recorded on Windows, and the file name it was looked for by beside the project.
constexpr uint32_t kMsgWindowsPathLookedBeside = 23495;
constexpr uint32_t kMsgPutMovedPhotos = 22623;    // where to put photos not found, so that they are found
constexpr uint32_t kMsgNotLookedFor = 22624;      // "%s": a photo the stopped search did not look for
// What the kinds of record the reader leaves out are called in the note's count by kind.
constexpr uint32_t kMsgKindControlPoint = 6617, kMsgKindKnownMeasure = 22631, kMsgKindComputedMeasure = 22632,
                   kMsgKindVanishingLine = 22633, kMsgKindGeoreference = 22634, kMsgKindOrientation = 22635,
                   kMsgKindImageNumbers = 22636, kMsgKindHatchLink = 22637, kMsgKindSearchParms = 22967,
                   kMsgKindLayer = 22968, kMsgKindAcquisition = 22969;
// Records kept with numbers reset (the image, the code, a figure's kind, the numbers), an orientation's
// numbers reset (not finite, past 1E15: the image, the numbers).
constexpr uint32_t kMsgControlPointReset = 23100, kMsgVanishingLineReset = 23101, kMsgFigureReset = 23102,
                   kMsgUncodedFigureReset = 23103, kMsgOrientationReset = 23104, kMsgOrientationPastLimitReset = 23105;
// What to do: check the values reset; the next save drops what was left out (the backup that keeps it,
// or none where the project has no file yet).
constexpr uint32_t kMsgResetRemedy = 23120, kMsgLeftOutRemedy = 23121, kMsgLeftOutRemedyNoBackup = 23122;
// A project file cut short in its end record: the heading, and that nothing was lost.
constexpr uint32_t kMsgEndRecordCut = 23123, kMsgEndRecordNothingLost = 23124;
// The names of the numbers a reset gave their defaults, by the kReset... bits of the reader.
constexpr struct {
  uint32_t field, name;
} kResetNames[] = {{VantorLib::kResetZ, 23106},          {VantorLib::kResetWeight, 23107},
                   {VantorLib::kResetDirection, 23108},  {VantorLib::kResetLength, 23109},
                   {VantorLib::kResetElevation, 23110},  {VantorLib::kResetLineStyleScale, 23111},
                   {VantorLib::kResetVertexHeights, 23112}, {VantorLib::kResetHatchAngle, 23113},
                   {VantorLib::kResetHatchScale, 23114}, {VantorLib::kResetOmega, 23115},
                   {VantorLib::kResetPhi, 23116},        {VantorLib::kResetKappa, 23117},
                   {VantorLib::kResetFocalDistance, 23118}, {VantorLib::kResetCorners, 23119}};
// The labels of the search parameters dialog's fields, by the kSearch... bits of the reader.
constexpr struct {
  uint32_t field, label;
} kSearchFieldLabels[] = {{VantorLib::kSearchAngularWindow, 5702}, {VantorLib::kSearchAngularStep, 5703},
                          {VantorLib::kSearchFocalMin, 5704},      {VantorLib::kSearchFocalMax, 5705},
                          {VantorLib::kSearchFocalStep, 5706},     {VantorLib::kSearchWindowGrowth, 5707},
                          {VantorLib::kSearchStepDivisor, 5709},   {VantorLib::kSearchEndCondition, 5710}};

// The message naming a record that the opened file held with a number that cannot be used.
uint32_t OmittedRecordMessage(uint32_t part) {
  using Project = VantorLib::IVantorProjectImp;
  switch (part) {
    case Project::kOmittedControlPoint: return 8404;
    case Project::kOmittedKnownMeasure: return 8405;
    case Project::kOmittedVanishingLine: return 21500;
    case Project::kOmittedImageNumbers: return 21503;
    default: return 8406;
  }
}

// The names of the numbers `fields` (kReset... bits), in the order of kResetNames.
std::string ResetNames(uint32_t fields) {
  std::string names;
  for (const auto& [field, name] : kResetNames)
    if ((fields & field) != 0) names.append(names.empty() ? "" : ", ").append(Msg(name));
  return names;
}

// The name of the kind of part the reader left out, as the note counts them.
std::string OmittedKind(const VantorLib::IVantorProjectImp::TLoadOmission& omission) {
  using Project = VantorLib::IVantorProjectImp;
  switch (omission.part) {
    case Project::kOmittedControlPoint:
    case Project::kResetControlPointNumbers: return Msg(kMsgKindControlPoint);
    case Project::kOmittedKnownMeasure: return Msg(kMsgKindKnownMeasure);
    case Project::kOmittedVanishingLine:
    case Project::kResetVanishingLineNumbers: return Msg(kMsgKindVanishingLine);
    case Project::kOmittedImageNumbers: return Msg(kMsgKindImageNumbers);
    case Project::kOmittedGeoreference: return Msg(kMsgKindGeoreference);
    case Project::kOmittedOrientation: return Msg(kMsgKindOrientation);
    case Project::kOmittedHatchLink: return Msg(kMsgKindHatchLink);
    case Project::kOmittedSearchParms: return Msg(kMsgKindSearchParms);
    case Project::kOmittedLayerNumbers: return Msg(kMsgKindLayer);
    case Project::kOmittedAcquisitionNumbers: return Msg(kMsgKindAcquisition);
    case Project::kOmittedVector:
    case Project::kResetVectorNumbers: {
      const VantorLib::VantorVectorKind vectorKind{omission.vectorKind, omission.vectorSubKind};
      const uint32_t named = VectorTypeNameId(vectorKind);
      return named != 0 ? Msg(named) : Msg(kMsgFigureKindNumber, {vectorKind.kind});
    }
    default: return Msg(kMsgKindComputedMeasure);
  }
}

// Why the reader left a georeference out: what makes the map unusable, or how far it puts the drawing
// from the world points stored with it.
std::string GeoreferenceOmittedReason(const VantorLib::IVantorProjectImp::TLoadOmission& omission) {
  if (omission.reason == VantorLib::kRotoTransFiguresElsewhere)
    return Msg(kMsgFiguresElsewhere, {DistanceText(omission.distance)});
  if (omission.reason == VantorLib::kRotoTransControlPointsElsewhere && omission.survey < 0)
    return Msg(kMsgControlPointsApart, {DistanceText(omission.distance), DistanceText(-omission.survey)});
  if (omission.reason == VantorLib::kRotoTransControlPointsElsewhere)
    return Msg(kMsgControlPointsElsewhere, {DistanceText(omission.distance), DistanceText(omission.survey)});
  if (omission.reason == VantorLib::kRotoTransMeasuresElsewhere)
    return Msg(kMsgMeasuresElsewhere, {DistanceText(omission.distance), DistanceText(omission.survey)});
  const uint32_t reason = RotoTransFaultMessage(omission.reason);
  return reason != 0 ? Msg(reason) : std::string();
}

// The opening note's line for one part the reader left out of the image at `path` (its whole path:
// images of one file name in two folders are told apart).
std::string LoadOmissionLine(const VantorLib::IVantorProjectImp::TLoadOmission& omission, const std::string& path) {
  using Project = VantorLib::IVantorProjectImp;
  if (omission.part == Project::kOmittedGeoreference)
    return Msg(kMsgGeoreferenceOmitted, {path, GeoreferenceOmittedReason(omission)});
  if (omission.part == Project::kOmittedOrientation)
    return Msg(omission.reason == VantorLib::kRotoTransNotFinite ? kMsgOrientationReset : kMsgOrientationPastLimitReset,
               {path, ResetNames(omission.fields)});
  if (omission.part == Project::kResetControlPointNumbers)
    return Msg(kMsgControlPointReset, {path, std::string(omission.code), ResetNames(omission.fields)});
  if (omission.part == Project::kResetVanishingLineNumbers)
    return Msg(kMsgVanishingLineReset, {path, std::string(omission.code), ResetNames(omission.fields)});
  if (omission.part == Project::kResetVectorNumbers) {
    const std::string kind = OmittedKind(omission);
    if (omission.code[0] == '\0') return Msg(kMsgUncodedFigureReset, {path, kind, ResetNames(omission.fields)});
    return Msg(kMsgFigureReset, {path, std::string(omission.code), kind, ResetNames(omission.fields)});
  }
  if (omission.part == Project::kOmittedImageNumbers) return Msg(OmittedRecordMessage(omission.part), {path});
  if (omission.part == Project::kOmittedSearchParms) {
    std::string labels;
    for (const auto& [field, label] : kSearchFieldLabels)
      if ((omission.fields & field) != 0) labels.append(labels.empty() ? "" : ", ").append(Msg(label));
    return Msg(kMsgSearchParmsReset, {labels});
  }
  if (omission.part == Project::kOmittedLayerNumbers)
    return Msg(kMsgLayerNumbersReset, {path, std::string(omission.code)});
  if (omission.part == Project::kOmittedAcquisitionNumbers)
    return Msg(kMsgAcquisitionReset, {path, std::string(omission.code)});
  if (omission.part == Project::kOmittedHatchLink) {
    if (omission.code[0] == '\0') return Msg(kMsgUncodedHatchLinkDropped, {path});
    return Msg(kMsgHatchLinkDropped, {path, std::string(omission.code)});
  }
  if (omission.part == Project::kOmittedVector) {
    const std::string kind = OmittedKind(omission);
    if (omission.code[0] == '\0') return Msg(kMsgUncodedFigureOmitted, {path, kind});
    return Msg(kMsgFigureOmitted, {path, std::string(omission.code), kind});
  }
  return Msg(OmittedRecordMessage(omission.part), {path, std::string(omission.code)});
}

// What the user does about a part of the file the reader could not take: georeference again (a
// georeference left out), save knowing what the save drops (a record left out), or check what was reset.
enum TRemedy : uint32_t { kRemedyNone = 0, kRemedyGeoreference = 1, kRemedyLeftOut = 2, kRemedyReset = 4 };

TRemedy RemedyOf(uint32_t part) {
  using Project = VantorLib::IVantorProjectImp;
  switch (part) {
    case Project::kOmittedGeoreference: return kRemedyGeoreference;
    case Project::kOmittedControlPoint:
    case Project::kOmittedKnownMeasure:
    case Project::kOmittedComputedMeasure:
    case Project::kOmittedVanishingLine:
    case Project::kOmittedVector: return kRemedyLeftOut;
    // A hatch no longer associative stays where it is drawn: nothing to do.
    case Project::kOmittedHatchLink: return kRemedyNone;
    default: return kRemedyReset;
  }
}

// The remedies of `remedies` (TRemedy bits), one a line; `file`, the project's file, names the backup the
// next save keeps of it.
std::string RemedyText(uint32_t remedies, const std::string& file) {
  std::vector<std::string> lines;
  if ((remedies & kRemedyGeoreference) != 0) lines.push_back(Msg(kMsgOmissionsRemedy));
  if ((remedies & kRemedyLeftOut) != 0) {
    const std::string backup = file.empty() ? std::string() : Toolra::BackupNameOf(file);
    lines.push_back(backup.empty() ? Msg(kMsgLeftOutRemedyNoBackup) : Msg(kMsgLeftOutRemedy, {backup}));
  }
  if ((remedies & kRemedyReset) != 0) lines.push_back(Msg(kMsgResetRemedy));
  std::string text;
  for (const std::string& line : lines) text.append(text.empty() ? "" : "\n").append(line);
  return text;
}

// How many lines of records the opening's note names one by one: as many as take half the screen's
// height, each allowed two lines of the box (a long path wraps), and never fewer than five.
std::size_t NoteLinesOnScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int height = screen != nullptr ? screen->availableGeometry().height() : 600;
  const int line = std::max(1, QFontMetrics(QApplication::font("QMessageBox")).lineSpacing());
  return static_cast<std::size_t>(std::max(5, height / 2 / (2 * line)));
}

// The kind of one line's record, and whether the reader left the record out (else it kept it with
// numbers reset).
struct TNoteKind {
  std::string name;
  bool leftOut;
};

// One part of the opening's note: a heading, a line for each record, and what to do (may be empty).
// `kinds`, when given, names the kind of each line's record: a section cut short counts its lines by
// kind in the part shown, so that no kind it holds goes unsaid.
struct TNoteSection {
  std::string heading;
  std::vector<std::string> lines;
  std::vector<TNoteKind> kinds;
  std::string remedy;
};

// The line of a section cut short that counts the records its lines left out, or those they kept with
// numbers reset, by kind, the kinds in the order they first come; empty where it has none.
std::string KindCounts(const std::vector<TNoteKind>& kinds, bool leftOut) {
  std::vector<std::pair<std::string, int>> counts;
  for (const TNoteKind& kind : kinds) {
    if (kind.leftOut != leftOut) continue;
    const auto known =
        std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == kind.name; });
    if (known != counts.end()) ++known->second;
    else counts.emplace_back(kind.name, 1);
  }
  std::string list;
  for (const auto& [kind, count] : counts)
    list.append(list.empty() ? "" : ", ").append(Msg(kMsgKindCount, {kind, count}));
  return list.empty() ? list : Msg(leftOut ? kMsgInAllByKind : kMsgResetInAllByKind, {list});
}

// The note's text naming at most `listed` lines of all sections together (but one of each); a section cut short counts
// the lines it leaves out. `whole`, the text of every line, goes in the box's details when a line was
// left out of the text (else it is empty). Built by appending alone: g++ 12 at -O3 warned of a
// restrict overlap, a false alarm, in the inlined concatenation of temporaries.
std::string NoteText(const std::vector<TNoteSection>& sections, std::size_t listed, std::string& whole) {
  std::string text;
  whole.clear();
  bool cut = false;
  const auto both = [&](const std::string& part) {
    text.append(part);
    whole.append(part);
  };
  for (const TNoteSection& section : sections) {
    if (section.lines.empty()) continue;
    if (!text.empty()) both("\n\n");
    both(section.heading);
    both("\n");
    // Each part names one line at least, so that its heading never stands alone.
    const std::size_t shown = std::min(std::max<std::size_t>(listed, 1), section.lines.size());
    for (std::size_t k = 0; k < section.lines.size(); ++k) {
      whole.append("\n").append(section.lines[k]);
      if (k < shown) text.append("\n").append(section.lines[k]);
    }
    if (shown < section.lines.size()) {
      cut = true;
      text.append("\n").append(Msg(kMsgMoreInDetails, {static_cast<int>(section.lines.size() - shown)}));
      for (const bool leftOut : {true, false}) {
        const std::string counts = KindCounts(section.kinds, leftOut);
        if (!counts.empty()) text.append("\n").append(counts);
      }
    }
    listed -= std::min(listed, shown);
    if (section.remedy.empty()) continue;
    both("\n\n");
    both(section.remedy);
  }
  if (!cut) whole.clear();
  return text;
}

// The tree's images: the project, a source image, a computed image.
QIcon NodeIcon(int level) {
  static const QStyle::StandardPixmap pixmaps[] = {QStyle::SP_DirIcon, QStyle::SP_FileIcon,
                                                   QStyle::SP_FileDialogDetailedView};
  return QApplication::style()->standardIcon(pixmaps[std::clamp(level, 0, 2)]);
}

// A page of the page control with `content` filling it; its layout for more below.
QVBoxLayout* AddPage(QTabWidget& pages, const char* name, int image, QWidget* content) {
  auto* page = new QWidget;
  page->setObjectName(name);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content);
  pages.addTab(page, NodeIcon(image), {});
  return layout;
}

// A computed image's node and list item: its number, then its file's name.
QString CmpNodeText(const QString& number, const std::string& path) {
  return number + QStringLiteral(": ") + QString::fromStdString(FileNameOf(path));
}

TPrjItemIds IdsOf(const QTreeWidgetItem* node) {
  if (node == nullptr) return {};
  return {node->data(0, kSrcIdRole).toLongLong(), node->data(0, kCmpIdRole).toLongLong()};
}

TPrjItemIds IdsOf(const QListWidgetItem* item) {
  if (item == nullptr) return {};
  return {item->data(kSrcIdRole).toLongLong(), item->data(kCmpIdRole).toLongLong()};
}

template <class Item>
void SetIds(Item& item, const TPrjItemIds& ids);
template <>
void SetIds(QTreeWidgetItem& item, const TPrjItemIds& ids) {
  item.setData(0, kSrcIdRole, QVariant::fromValue<qlonglong>(ids.src));
  item.setData(0, kCmpIdRole, QVariant::fromValue<qlonglong>(ids.cmp));
}
template <>
void SetIds(QListWidgetItem& item, const TPrjItemIds& ids) {
  item.setData(kSrcIdRole, QVariant::fromValue<qlonglong>(ids.src));
  item.setData(kCmpIdRole, QVariant::fromValue<qlonglong>(ids.cmp));
}

} // namespace

namespace {

// The list's items drawn by the window, as high as its size buttons say.
class TPrjImgListDelegate : public QStyledItemDelegate {
public:
  explicit TPrjImgListDelegate(TProjectFormImp& form) : QStyledItemDelegate(&form), form_(form) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (option.rect.isEmpty()) return;
    QImage item(option.rect.size(), QImage::Format_RGB32);
    RunGuarded(kClassName, "PrjImgListDrawItem", [&] {
      form_.PrjImgListDrawItem(item, QRect(QPoint(0, 0), option.rect.size()), index.row(),
                               (option.state & QStyle::State_Selected) != 0);
    });
    painter->drawImage(option.rect.topLeft(), item);
  }
  // As wide as the list shows, so that the file name gets the room there is.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return {form_.PrjImgList().viewport()->width(), form_.ListItemHeight()};
  }

private:
  TProjectFormImp& form_;
};

} // namespace

TProjectForm* NewProjectFormImp(QWidget* owner, VantorLib::IVantorProject* project) {
  return new TProjectFormImp(owner, project);
}

TProjectFormImp::TProjectFormImp(QWidget* owner, VantorLib::IVantorProject* project)
    : TProjectForm(owner, project) {
  auto* formLayout = new QVBoxLayout(this);
  formLayout->setContentsMargins(0, 0, 0, 0);
  formLayout->addWidget(BottomPanel());
  auto* panelLayout = new QVBoxLayout(BottomPanel());
  panelLayout->setContentsMargins(0, 0, 0, 0);
  pageControl_ = new QTabWidget(BottomPanel());
  pageControl_->setObjectName("PrjPageControl");
  pageControl_->setTabPosition(QTabWidget::East);
  panelLayout->addWidget(pageControl_);

  prjTV_ = new QTreeWidget;
  prjTV_->setObjectName("PrjTV");
  prjTV_->setHeaderHidden(true);
  prjTV_->setIndentation(19);
  prjTV_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  prjTV_->setSelectionMode(QAbstractItemView::SingleSelection);
  // A name wider than the tree scrolls, as a tree view does, instead of being cut with an ellipsis.
  prjTV_->header()->setStretchLastSection(false);
  prjTV_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  AddPage(*pageControl_, "PrtTreeTabSheet", 0, prjTV_);

  prjImgList_ = new QListWidget;
  prjImgList_->setObjectName("PrjImgList");
  prjImgList_->setItemDelegate(new TPrjImgListDelegate(*this));
  prjImgList_->setSelectionMode(QAbstractItemView::SingleSelection);
  prjImgList_->setResizeMode(QListView::Adjust);
  QVBoxLayout* listLayout = AddPage(*pageControl_, "ImgViewTabSheet", 1, prjImgList_);
  auto* sizePanel = new QWidget;
  sizePanel->setObjectName("Panel1");
  sizePanel->setFixedHeight(26);
  auto* sizeLayout = new QHBoxLayout(sizePanel);
  sizeLayout->setContentsMargins(2, 0, 2, 0);
  sizeButtons_ = new QButtonGroup(this);
  for (int k = 1; k <= 4; ++k) {
    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("x%1SpeedButton").arg(k));
    button->setText(QStringLiteral("x%1").arg(k));
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setChecked(k == 2);
    sizeButtons_->addButton(button, k);
    sizeLayout->addWidget(button);
    connect(button, &QToolButton::clicked, this, [this] { RunGuarded(kClassName, "x1SpeedButtonClick", [&] { OnSizeButton(); }); });
  }
  sizeLayout->addStretch();
  listLayout->addWidget(sizePanel);

  connect(prjTV_, &QTreeWidget::currentItemChanged, this,
          [this] { RunGuarded(kClassName, "PrjTVChange", [&] { OnTreeSelectionChanged(); }); });
  // A double-click on an image's node brings its window up and leaves the node as it was (folded or not);
  // the project's node, which opens nothing, folds and unfolds as a tree's node does.
  prjTV_->setExpandsOnDoubleClick(false);
  connect(prjTV_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) {
    if (node != nullptr && node->parent() == nullptr) return node->setExpanded(!node->isExpanded());
    ExecuteCmd(301);
  });
  connect(prjImgList_, &QListWidget::itemDoubleClicked, this, [this] { ExecuteCmd(301); });
  connect(prjImgList_, &QListWidget::itemClicked, this,
          [this] { RunGuarded(kClassName, "PrjImgListClick", [&] { OnListClicked(); }); });
  connect(pageControl_, &QTabWidget::currentChanged, this, [this](int page) {
    if (QWidget* shown = pageControl_->widget(page)) shown->setFocus();
  });
  prjTV_->installEventFilter(this);
  prjImgList_->installEventFilter(this);
  // Enter opens the selected image also while the page tabs have the focus.
  tabBar_ = pageControl_->tabBar();
  pageControl_->tabBar()->installEventFilter(this);

  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub != nullptr && sub->mdiArea() != nullptr)
    sub->setGeometry(0, 0, 240, std::max(0, sub->mdiArea()->height() - 29));
  LocalizeTexts();
  pageControl_->setCurrentIndex(0);
  RunGuarded(kClassName, "TProjectForm", [&] { NoteFileOpened(); });
  RunGuarded(kClassName, "TProjectForm", [&] { ReportLoadOmissions(); });
}

// -- What the opened file could not give -------------------------------------------------------------------

std::string TProjectFormImp::ImagePath(uint32_t srcId, uint32_t cmpId) const {
  VantorLib::IVantorSrcImage* heldSource = nullptr;
  if (Project()->GetSourceImageByID(srcId, &heldSource) != Fundal::kOk || heldSource == nullptr) return {};
  const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource);
  if (cmpId == VantorLib::IVantorProjectImp::kNoCmpImageID) return FileNameOfImage(source.get());
  VantorLib::IVantorCmpImage* heldComputed = nullptr;
  if (source->GetComputedImageByID(cmpId, &heldComputed) != Fundal::kOk || heldComputed == nullptr) return {};
  const auto computed = Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(heldComputed);
  return FileNameOfImage(computed.get());
}

void TProjectFormImp::ReportLoadOmissions() {
  auto* project = static_cast<VantorLib::IVantorProjectImp*>(Project()->CastTo(&VantorLib::IVantorProjectImp::ImpClassID));
  const std::vector<VantorLib::IVantorProjectImp::TLoadOmission> omissions =
      project != nullptr ? project->TakeLoadOmissions() : std::vector<VantorLib::IVantorProjectImp::TLoadOmission>();
  std::vector<TNoteSection> note(4);
  note[0].heading = Msg(kMsgOmissionsHeading);
  note[0].lines.reserve(omissions.size());
  note[0].kinds.reserve(omissions.size());
  bool thumbnailsCut = false, endCut = false;
  uint32_t remedies = kRemedyNone;
  for (const VantorLib::IVantorProjectImp::TLoadOmission& omission : omissions) {
    if (omission.part == VantorLib::IVantorProjectImp::kOmittedThumbnails) {
      thumbnailsCut = true;
      continue;
    }
    if (omission.part == VantorLib::IVantorProjectImp::kEndRecordCut) {
      endCut = true;
      continue;
    }
    note[0].lines.push_back(LoadOmissionLine(omission, ImagePath(omission.srcImageId, omission.cmpImageId)));
    const TRemedy remedy = RemedyOf(omission.part);
    note[0].kinds.push_back({OmittedKind(omission), remedy != kRemedyReset});
    remedies |= remedy;
  }
  note[0].remedy = RemedyText(remedies, GetPrjFileName());
  // A number reset, a record left out or an end record to write again is a change of the project the note
  // asks the user to save: a close asks about it, and a save writes it.
  if (!note[0].lines.empty() || endCut) Project()->SetModified(1);
  note[1].heading = Msg(kMsgMovedHeading);
  bool missing = false;
  note[1].lines = RelocateMovedImages(missing);
  if (missing) note[1].remedy = Msg(kMsgPutMovedPhotos);
  note[2].heading = Msg(kMsgReadFromOtherFolder);
  note[2].lines = ImagesReadFromElsewhere();
  // After the photos are looked for: a photo found beside the project gives its thumbnail too.
  if (thumbnailsCut) {
    note[3].heading = Msg(kMsgThumbnailsCut);
    note[3].lines = RemakeLostThumbnails();
  } else if (endCut) {
    note[3].heading = Msg(kMsgEndRecordCut);
    note[3].lines = {Msg(kMsgEndRecordNothingLost)};
  }
  std::string whole;
  const std::string text = NoteText(note, NoteLinesOnScreen(), whole);
  if (text.empty()) return;
  // Thousands of damaged figures made a box taller than any screen, its OK button out of reach.
  BoxWithDetails(text, whole, Win32::MB_OK | Win32::MB_ICONWARNING);
}

std::vector<std::string> TProjectFormImp::RemakeLostThumbnails() {
  int made = 0, notMade = 0;
  const THourglassGuard hourglass;
  const auto hasThumbnail = [](VantorLib::IVantorImage& image) {
    Pixora::IBaseImage* held = nullptr;
    image.GetThumbnail(&held);
    return static_cast<bool>(Fundal::TRefPtr<Pixora::IBaseImage>::Adopt(held));
  };
  ForEachImage([&](VantorLib::IVantorImage& image) {
    if (hasThumbnail(image)) return;
    StoreThumbnail(image, FileNameOfImage(&image));
    ++(hasThumbnail(image) ? made : notMade);
  });
  std::vector<std::string> lines{Msg(kMsgThumbnailsRemade, {made})};
  if (notMade > 0) lines.push_back(Msg(kMsgThumbnailsNotRemade, {notMade}));
  return lines;
}

// -- Image files not where the project names them ------------------------------------------------------

std::vector<std::string> TProjectFormImp::RelocateMovedImages(bool& missing) {
  missing = false;
  // Most images are where the project names them; only the others are looked for, each file of their
  // name beside the project read whole (seconds for a large photo).
  std::vector<Fundal::TRefPtr<VantorLib::IVantorImage>> moved;
  ForEachImage([&](VantorLib::IVantorImage& image) {
    const std::string path = FileNameOfImage(&image);
    std::error_code error;
    if (!path.empty() && !std::filesystem::exists(path, error)) moved.emplace_back(&image);
  });
  std::vector<std::string> lines;
  if (moved.empty()) return lines;
  TFindMovedImagesProgress progress(MainForm, moved.size());
  const THourglassGuard hourglass;
  std::size_t k = 0;
  for (; k < moved.size(); ++k) {
    const std::string path = FileNameOfImage(moved[k].get());
    if (!progress.Looking(k, FileNameOf(path))) break;
    std::string line = RelocateImage(*moved[k].get());
    // Stopped while its file was read: that image was not judged, and keeps its path.
    if (progress.Cancelled() && FileNameOfImage(moved[k].get()) == path) break;
    missing = missing || FileNameOfImage(moved[k].get()) == path;
    lines.push_back(std::move(line));
  }
  // Those the stopped search did not judge are not where the project names them all the same.
  missing = missing || k < moved.size();
  for (; k < moved.size(); ++k) lines.push_back(Msg(kMsgNotLookedFor, {FileNameOfImage(moved[k].get())}));
  return lines;
}

int32_t TProjectFormImp::ThumbnailsOfFile(const std::string& path,
                                          std::vector<Fundal::TRefPtr<Pixora::IBaseImage>>& out) const {
  Fundal::TRefPtr<Pixora::IBaseImage> made;
  if (const int32_t code = NewThumbnail(path, made); code != Fundal::kOk) return code;
  out.push_back(made);
  // The project file codes a thumbnail as JPEG at its quality level: coded so in memory and read back,
  // as the project file's reader reads it; no folder is written to recognise a photo (the project's may
  // be read-only). Without a loader or a file in memory only the thumbnail as made is compared.
  Pixora::IImgLoader* heldLoader = nullptr;
  if (AppImgIOExpert == nullptr || AppImgIOExpert->GetImgLoader(&heldLoader) != Fundal::kOk || heldLoader == nullptr)
    return Fundal::kOk;
  const auto loader = Fundal::TRefPtr<Pixora::IImgLoader>::Adopt(heldLoader);
  TMemoryFileStream coded;
  uint32_t bytes = 0;
  Pixora::IBaseImage* read = nullptr;
  if (coded.OpenInMemory() && made->SaveToStream(Pixora::kFmtJpeg, &coded, &bytes) == Fundal::kOk &&
      coded.SeekAbs(0) == Fundal::kOk && loader->LoadImageStream(Pixora::kFmtJpeg, bytes, &coded, &read) == Fundal::kOk &&
      read != nullptr)
    out.push_back(Fundal::TRefPtr<Pixora::IBaseImage>::Adopt(read));
  return Fundal::kOk;
}

std::vector<std::string> TProjectFormImp::ImagesReadFromElsewhere() const {
  std::vector<std::string> lines;
  const std::string project = GetPrjFileName(), folder = FolderOf(project);
  if (folder.empty()) return lines;
  ForEachImage([&](VantorLib::IVantorImage& image) {
    const std::string path = FileNameOfImage(&image);
    std::error_code error;
    if (path.empty() || Toolra::LiesBeside(path.c_str(), project.c_str()) || !std::filesystem::exists(path, error))
      return;
    const std::string beside = folder + FileNameOf(path);
    if (std::filesystem::is_regular_file(beside, error) && !Toolra::SameFile(beside.c_str(), path.c_str()))
      lines.push_back(Msg(kMsgReadFromOtherFolderLine, {path, beside}));
  });
  return lines;
}

std::string TProjectFormImp::RelocateImage(VantorLib::IVantorImage& image) {
  const std::string path = FileNameOfImage(&image); // as recorded: the relocation may change it
  std::string line = RelocationLine(image);
  if (Toolra::IsWindowsPath(path))
    line.append(" ").append(Msg(kMsgWindowsPathLookedBeside, {path, Toolra::RecordedFileName(path)}));
  return line;
}

std::string TProjectFormImp::RelocationLine(VantorLib::IVantorImage& image) {
  const std::string path = FileNameOfImage(&image);
  Pixora::IBaseImage* held = nullptr;
  image.GetThumbnail(&held);
  const auto stored = Fundal::TRefPtr<Pixora::IBaseImage>::Adopt(held);
  const TImageFileSearch search = FindImageFile(path, GetPrjFileName(), stored.get(), [this](const std::string& file, auto& out) {
    return ThumbnailsOfFile(file, out);
  });
  if (search.found == TImageFileFound::kOtherPicture) return Msg(kMsgOtherPictureNotTaken, {path, search.beside});
  if (search.found == TImageFileFound::kNowhere)
    return search.beside.empty() || search.beside == path ? Msg(kMsgNotThere, {path})
                                                          : Msg(kMsgFoundNowhere, {path, search.beside});
  if (search.found != TImageFileFound::kSamePicture) return {};
  // A record cut short would name another file: the image keeps the name it has.
  if (!FitsImageRecord(search.beside))
    return Msg(kMsgNotThere, {path}) + " " + Msg(kMsgPathTooLong, {FolderOf(search.beside)});
  // The image keeps the file found (the project is modified by it, so the next save stores it): it is
  // not looked for again at every opening.
  const bool taken = image.SetFileName(search.beside.c_str()) == Fundal::kOk;
  return Msg(taken ? kMsgSamePictureTaken : kMsgOtherPictureNotTaken, {path, search.beside});
}

TProjectFormImp::~TProjectFormImp() {
  closing_ = true;
  RunGuarded(kClassName, "~TProjectForm", [&] { CloseAllImgForms(); });
  DeletePanel();
}

void TProjectFormImp::DeletePanel() {
  // The main window's project dock holds the panel: it is no child of this window and would stay
  // behind, showing a project that is closed.
  QWidget* panel = BottomPanel();
  if (panel == nullptr) return;
  // While the panel lives, so do its parts.
  for (QObject* part : std::initializer_list<QObject*>{prjTV_, prjImgList_, pageControl_, tabBar_}) {
    part->removeEventFilter(this);
    part->disconnect(this);
  }
  delete panel;
}

// -- Texts and the tree ---------------------------------------------------------------------------------

void TProjectFormImp::LocalizeTexts() {
  RunGuarded(kClassName, "LocalizeTexts", [&] {
    pageControl_->setTabText(0, QString::fromStdString(Msg(4570)));
    pageControl_->setTabText(1, QString::fromStdString(Msg(4571)));
    UpdateCaption();
    FillPrjTree();
  });
}

void TProjectFormImp::UpdateCaption() {
  const std::string file = GetPrjFileName();
  setWindowTitle(QString::fromStdString(Msg(kMsgCaption) + " " + (file.empty() ? Msg(kMsgNoFile) : FileNameOf(file))));
}

void TProjectFormImp::UpdatePrjTVRoot() {
  QTreeWidgetItem* root = prjTV_->topLevelItem(0);
  if (root == nullptr) return;
  uint32_t count = 0;
  Project()->GetSourceImageCount(&count);
  const std::string file = GetPrjFileName();
  root->setText(0, QString::fromStdString((file.empty() ? Msg(kMsgNoFile) : FileNameOf(file)) + ": " +
                                          std::to_string(count) + " " + Msg(count == 1 ? kMsgOneImage : kMsgImages)));
}

void TProjectFormImp::FillPrjTree() {
  prjImgList_->clear();
  prjTV_->setUpdatesEnabled(false);
  {
    const QSignalBlocker quiet(prjTV_);
    prjTV_->clear();
    auto* root = new QTreeWidgetItem(prjTV_);
    SetIds(*root, {});
    root->setIcon(0, NodeIcon(0));
    uint32_t count = 0;
    if (Project()->GetSourceImageCount(&count) == Fundal::kOk)
      for (uint32_t index = 0; index < count; ++index) UpdatePrjTV_SrcImageAdded(index);
  }
  prjTV_->setUpdatesEnabled(true);
  UpdatePrjTVRoot();
  prjTV_->topLevelItem(0)->setExpanded(true);
}

QListWidgetItem* TProjectFormImp::NewListItem(const QString& text, const TPrjItemIds& ids) {
  auto* item = new QListWidgetItem(text, prjImgList_);
  SetIds(*item, ids);
  return item;
}

void TProjectFormImp::UpdatePrjTV_SrcImageAdded(uint32_t index) {
  VantorLib::IVantorSrcImage* held = nullptr;
  if (Project()->GetSourceImage(index, &held) != Fundal::kOk || held == nullptr) return;
  const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(held);
  uint32_t id = 0, computed = 0;
  source->GetID(&id);
  source->GetComputedImageCount(&computed);
  const QString text = QString::fromStdString(
      Msg(kMsgSourceNode, {static_cast<int>(index + 1), FileNameOf(FileNameOfImage(source.get())), static_cast<int>(computed)}));
  auto* node = new QTreeWidgetItem(prjTV_->topLevelItem(0), QStringList(text));
  SetIds(*node, {id, -1});
  node->setIcon(0, NodeIcon(1));
  NewListItem(text, {id, -1});
  for (uint32_t k = 0; k < computed; ++k) UpdatePrjTV_CmpImageAdded(id, k);
}

void TProjectFormImp::UpdatePrjTV_CmpImageAdded(uint32_t srcId, uint32_t index) {
  QTreeWidgetItem* parent = GetSrcImageNode(srcId);
  if (parent == nullptr) return;
  VantorLib::IVantorSrcImage* heldSource = nullptr;
  if (Project()->GetSourceImageByID(srcId, &heldSource) != Fundal::kOk || heldSource == nullptr) return;
  const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource);
  VantorLib::IVantorCmpImage* heldComputed = nullptr;
  if (source->GetComputedImage(index, &heldComputed) != Fundal::kOk || heldComputed == nullptr) return;
  const auto computed = Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(heldComputed);
  uint32_t id = 0;
  computed->GetID(&id);
  const QString text = CmpNodeText(QString::number(index + 1), FileNameOfImage(computed.get()));
  auto* node = new QTreeWidgetItem(parent, QStringList(text));
  SetIds(*node, {srcId, id});
  node->setIcon(0, NodeIcon(2));
  NewListItem(text, {srcId, id});
  prjTV_->setCurrentItem(node);
  parent->setExpanded(true);
}

void TProjectFormImp::UpdatePrjTVItemCaptions() {
  QTreeWidgetItem* root = prjTV_->topLevelItem(0);
  if (root == nullptr) return;
  for (int k = 0; k < root->childCount(); ++k) {
    QTreeWidgetItem* node = root->child(k);
    VantorLib::IVantorSrcImage* held = nullptr;
    if (Project()->GetSourceImageByID(static_cast<uint32_t>(IdsOf(node).src), &held) != Fundal::kOk || held == nullptr)
      continue;
    const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(held);
    uint32_t computed = 0;
    source->GetComputedImageCount(&computed);
    SetItemText(*node, QString::fromStdString(Msg(
                           kMsgSourceNode, {k + 1, FileNameOf(FileNameOfImage(source.get())), static_cast<int>(computed)})));
    // A computed image keeps the number it is shown with; its file may have changed (a turn or crop
    // written to a new file, a copy renamed).
    for (int c = 0; c < node->childCount(); ++c) {
      QTreeWidgetItem* child = node->child(c);
      const TPrjItemIds ids = IdsOf(child);
      const std::string path = ImagePath(static_cast<uint32_t>(ids.src), static_cast<uint32_t>(ids.cmp));
      const QString text = child->text(0);
      const qsizetype colon = text.indexOf(QStringLiteral(": "));
      if (path.empty() || colon < 0) continue;
      SetItemText(*child, CmpNodeText(text.left(colon), path));
    }
  }
}

void TProjectFormImp::SetItemText(QTreeWidgetItem& node, const QString& text) {
  node.setText(0, text);
  for (int row = 0; row < prjImgList_->count(); ++row)
    if (IdsOf(prjImgList_->item(row)) == IdsOf(&node)) prjImgList_->item(row)->setText(text);
}

QTreeWidgetItem* TProjectFormImp::GetSrcImageNode(uint32_t srcId) const {
  QTreeWidgetItem* root = prjTV_->topLevelItem(0);
  if (root == nullptr) return nullptr;
  for (int k = 0; k < root->childCount(); ++k)
    if (IdsOf(root->child(k)) == TPrjItemIds{srcId, -1}) return root->child(k);
  return nullptr;
}

QTreeWidgetItem* TProjectFormImp::FindPrjTVNodeByData(const TPrjItemIds& ids) const {
  for (QTreeWidgetItemIterator it(prjTV_); *it != nullptr; ++it)
    if (IdsOf(*it) == ids) return *it;
  return nullptr;
}

void TProjectFormImp::RemoveListItem(const TPrjItemIds& ids) {
  for (int row = 0; row < prjImgList_->count(); ++row)
    if (IdsOf(prjImgList_->item(row)) == ids) {
      delete prjImgList_->takeItem(row);
      return;
    }
}

TPrjItemIds TProjectFormImp::SelectedIds() const { return IdsOf(prjTV_->currentItem()); }

int TProjectFormImp::SelectedLevel() const {
  const QTreeWidgetItem* node = prjTV_->currentItem();
  if (node == nullptr) return -1;
  int level = 0;
  for (const QTreeWidgetItem* up = node->parent(); up != nullptr; up = up->parent()) ++level;
  return level;
}

// -- The thumbnail list ---------------------------------------------------------------------------------

int TProjectFormImp::ListItemHeight() const {
  switch (sizeButtons_->checkedId()) {
  case 1: return 40;
  case 2: return 80;
  case 3: return 120;
  default: return 160;
  }
}

void TProjectFormImp::OnSizeButton() {
  // Items are measured when they are added: taking them out and back in measures them again.
  const int current = prjImgList_->currentRow();
  std::vector<QListWidgetItem*> items;
  prjImgList_->setUpdatesEnabled(false);
  {
    const QSignalBlocker quiet(prjImgList_);
    while (prjImgList_->count() > 0) items.push_back(prjImgList_->takeItem(0));
    for (QListWidgetItem* item : items) prjImgList_->addItem(item);
    prjImgList_->setCurrentRow(current);
  }
  prjImgList_->setUpdatesEnabled(true);
}

void TProjectFormImp::PrjImgListDrawItem(QImage& target, const QRect& rect, int row, bool selected) {
  const TPrjItemIds ids = IdsOf(prjImgList_->item(row));
  TPrjItemContent content;
  content.selected = selected;
  content.computed = ids.cmp >= 0;
  Fundal::TRefPtr<VantorLib::IVantorSrcImage> source;
  Fundal::TRefPtr<VantorLib::IVantorCmpImage> computed;
  VantorLib::IVantorImage* image = nullptr;
  VantorLib::IVantorSrcImage* heldSource = nullptr;
  if (ids.src >= 0 && Project()->GetSourceImageByID(static_cast<uint32_t>(ids.src), &heldSource) == Fundal::kOk) {
    source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource);
    image = source.get();
    VantorLib::IVantorCmpImage* heldComputed = nullptr;
    if (content.computed) {
      image = nullptr;
      if (source->GetComputedImageByID(static_cast<uint32_t>(ids.cmp), &heldComputed) == Fundal::kOk) {
        computed = Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(heldComputed);
        image = computed.get();
      }
    }
  }
  Fundal::TRefPtr<Pixora::IBaseImage> thumbnail;
  if (image != nullptr) {
    content.fileName = FileNameOfImage(image);
    Pixora::IBaseImage* held = nullptr;
    if (image->GetThumbnail(&held) == Fundal::kOk) thumbnail = Fundal::TRefPtr<Pixora::IBaseImage>::Adopt(held);
    content.thumbnail = thumbnail.get();
  }
  DrawPrjImgListItem(target, {rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1}, content);
}

// -- Events ---------------------------------------------------------------------------------------------

void TProjectFormImp::OnTreeSelectionChanged() {
  const TPrjItemIds ids = SelectedIds();
  for (int row = 0; row < prjImgList_->count(); ++row)
    if (IdsOf(prjImgList_->item(row)) == ids) {
      const QSignalBlocker quiet(prjImgList_);
      prjImgList_->setCurrentRow(row);
      break;
    }
  InvalidateCmdStates(true);
}

void TProjectFormImp::OnListClicked() {
  QListWidgetItem* item = prjImgList_->currentItem();
  if (item == nullptr) return;
  if (QTreeWidgetItem* node = FindPrjTVNodeByData(IdsOf(item))) prjTV_->setCurrentItem(node);
}

bool TProjectFormImp::HandleKey(QKeyEvent& key) {
  constexpr Qt::KeyboardModifiers kShiftStates = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
  if ((key.modifiers() & kShiftStates) != 0 || QGuiApplication::mouseButtons() != Qt::NoButton) return false;
  const bool keypad = (key.modifiers() & Qt::KeypadModifier) != 0;
  const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
  uint16_t cmdId = 0;
  if (enter)
    cmdId = 301;
  else if (key.key() == Qt::Key_Insert || (keypad && key.key() == Qt::Key_Plus))
    cmdId = 302;
  else if (key.key() == Qt::Key_Delete || (keypad && key.key() == Qt::Key_Minus))
    cmdId = 303;
  // A key whose command did not run goes on to the control.
  return cmdId != 0 && ExecuteCmd(cmdId);
}

bool TProjectFormImp::eventFilter(QObject* watched, QEvent* event) {
  const bool tabs = watched == tabBar_;
  if ((watched == prjTV_ || watched == prjImgList_ || tabs) && event->type() == QEvent::KeyPress) {
    auto& key = static_cast<QKeyEvent&>(*event);
    if (tabs && key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) return false;
    bool consumed = false;
    RunGuarded(kClassName, "PrjTVKeyDown", [&] { consumed = HandleKey(key); });
    return consumed;
  }
  return TProjectForm::eventFilter(watched, event);
}

void TProjectFormImp::customEvent(QEvent* event) {
  if (event->type() == kLanguageChangedEvent) return LocalizeTexts();
  TProjectForm::customEvent(event);
}

bool TProjectFormImp::IsActive() const {
  return !isVisible() || (MainForm != nullptr && MainForm->ActiveMDIChild() == this);
}

void TProjectFormImp::UpdateSets(TDKGUICmdSet& enabled, TDKGUICmdSet& /*checked*/) {
  RunGuarded(kClassName, "UpdateSets", [&] {
    const int level = SelectedLevel();
    const bool image = level == 1 || level == 2;
    const bool active = IsActive();
    if (active && level == 2)
      for (uint16_t id : {151, 152, 153}) enabled.Add(id);
    if (image)
      for (uint16_t id : {301, 304, 305}) enabled.Add(id);
    for (uint16_t id : {302, 306, 307, 903}) enabled.Add(id);
    if (level >= 1) enabled.Add(303);
    if (active && image) enabled.Add(416);
  });
}

bool TProjectFormImp::ProcessOnClick(uint16_t cmdId) {
  switch (cmdId) {
  case 113: SavePrj(false); return true;
  case 114: SavePrj(true); return true;
  case 115: close(); return true;
  case 151: DoCmd_ExportVectors(-1, -1); return true;
  case 301: RunGuarded(kClassName, "DoCmd_OpenSelPrjItem", [&] { DoCmd_OpenSelPrjItem(); }); return true;
  case 302: DoCmd_AddSrcImage({}); return true;
  case 303: DoCmd_DelSelPrjItem(); return true;
  case 304: DoCmd_SaveSelImg(false, -1, -1); return true;
  case 305: DoCmd_SaveSelImg(true, -1, -1); return true;
  case 306: DoCmd_TWAINAcquireImage(0); return true;
  case 307: DoCmd_TWAINSelectSource(); return true;
  case 416: ShowImageInfo(nullptr, nullptr, -1); return true;
  case 902: return true;
  case 903: DoCmd_Mosaicize(); return true;
  default: return TProjectForm::ProcessOnClick(cmdId);
  }
}

// -- Closing --------------------------------------------------------------------------------------------

bool TProjectFormImp::FormCloseQuery() {
  if (RefusedWhileRectifying()) return false;
  if (Project()->CheckModified() != Fundal::kOk) return true;
  const std::string caption = windowTitle().toStdString();
  const std::string text = caption + "\n\n" + Msg(4463) + "\n" + Msg(4464);
  switch (Win32::MessageBoxA(text.c_str(), caption.c_str(), Win32::MB_YESNOCANCEL | Win32::MB_ICONQUESTION)) {
  case Win32::IDYES: return SavePrj(false) == 1;
  case Win32::IDNO: return true;
  default: return false;
  }
}

void TProjectFormImp::closeEvent(QCloseEvent* event) {
  // Refused before the question, whose failure would count as Yes.
  if (RefusedWhileRectifying()) return event->ignore();
  bool mayClose = false;
  // A failure while asking counts as Yes.
  if (!RunGuarded(kClassName, "FormCloseQuery", [&] { mayClose = FormCloseQuery(); })) mayClose = SavePrj(false) == 1;
  if (!mayClose) return event->ignore();
  event->accept();
}

// -- Image windows --------------------------------------------------------------------------------------

void TProjectFormImp::AddImgForm(QWidget* window, uint32_t srcId, int64_t cmpId) {
  if (window == nullptr) return;
  imgForms_.push_back({window, srcId, cmpId});
  connect(window, &QObject::destroyed, this, [this, window] { RemoveImgForm(window); });
}

void TProjectFormImp::RemoveImgForm(QWidget* window) {
  std::erase_if(imgForms_, [window](const TImgForm& form) { return form.window.isNull() || form.window == window; });
}

QWidget* TProjectFormImp::GetSrcImageForm(uint32_t srcId) const {
  for (const TImgForm& form : imgForms_)
    if (!form.window.isNull() && form.srcId == srcId && form.cmpId < 0) return form.window;
  return nullptr;
}

QWidget* TProjectFormImp::GetCmpImageForm(uint32_t srcId, uint32_t cmpId) const {
  for (const TImgForm& form : imgForms_)
    if (!form.window.isNull() && form.srcId == srcId && form.cmpId == cmpId) return form.window;
  return nullptr;
}

std::string TProjectFormImp::SourceFileName(uint32_t srcId) const {
  VantorLib::IVantorSrcImage* held = nullptr;
  if (Project()->GetSourceImageByID(srcId, &held) != Fundal::kOk || held == nullptr) return {};
  const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(held);
  return FileNameOfImage(source.get());
}

bool TProjectFormImp::HoldImage(int64_t srcId, int64_t cmpId, THeldImage& out) const {
  VantorLib::IVantorSrcImage* heldSource = nullptr;
  if (srcId < 0 || srcId > UINT32_MAX) return false;
  if (Project()->GetSourceImageByID(static_cast<uint32_t>(srcId), &heldSource) != Fundal::kOk ||
      heldSource == nullptr)
    return false;
  out.source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource);
  if (cmpId < 0) {
    out.file = FileNameOfImage(out.source.get());
    return true;
  }
  VantorLib::IVantorCmpImage* heldComputed = nullptr;
  if (cmpId > UINT32_MAX) return false;
  if (out.source->GetComputedImageByID(static_cast<uint32_t>(cmpId), &heldComputed) != Fundal::kOk ||
      heldComputed == nullptr)
    return false;
  out.computed = Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(heldComputed);
  out.file = FileNameOfImage(out.computed.get());
  return true;
}

QWidget* TProjectFormImp::OpenImageForm(uint32_t srcId, int64_t cmpId) {
  if (QWidget* open = cmpId < 0 ? GetSrcImageForm(srcId) : GetCmpImageForm(srcId, static_cast<uint32_t>(cmpId))) {
    open->show();
    MakeActiveSubWindow(*open);
    open->raise();
    return open;
  }
  THeldImage held;
  if (!HoldImage(srcId, cmpId, held)) return nullptr;
  VantorLib::IVantorImage& image = held.computed ? static_cast<VantorLib::IVantorImage&>(*held.computed.get())
                                                 : *held.source.get();
  // A file moved since the project was opened: the same picture beside the project is taken, and said.
  const std::string moved = RelocateImage(image);
  if (!moved.empty() && FileNameOfImage(&image) != held.file) {
    held.file = FileNameOfImage(&image);
    Box(moved, Win32::MB_OK | Win32::MB_ICONINFORMATION);
  }
  const std::string& file = held.file;
  Pixora::IRasterImage* raster = nullptr;
  int32_t code = Fundal::kFailed;
  {
    const TOpenImageProgress progress(MainForm, FileNameOf(file));
    code = LoadImageFromFile(file, &raster);
  }
  if (code == Fundal::kNo) return nullptr; // cancelled in its progress window: nothing to say
  if (code != Fundal::kOk || raster == nullptr) {
    ShowLoadFailure(file, code);
    return nullptr;
  }
  JudgeRectificationOnce(held);
  QWidget* window = NewProjectImageWindow(this, {Project(), srcId, cmpId, file}, raster);
  AddImgForm(window, srcId, cmpId);
  // An image rectified by control points and still in pixels shows the step its rectification showed,
  // with what the points fixed, whenever it is opened.
  if (auto* rectified = dynamic_cast<TRectifiedImageForm*>(window); rectified != nullptr && rectified->Transform() == nullptr) {
    auto* image = Fundal::CastTo<VantorLib::IVantorRectifiedImage, VantorLib::IVantorRectifiedImageImp>(held.computed.get());
    if (image != nullptr && CarriesRectifiedPoints(*image))
      rectified->SetNextStep(kMsgRctfInPixels, RectificationFigure(srcId, cmpId).figure);
  }
  // An opening that showed its progress window left the activation with the window active before: the
  // commands, Window > Close among them, went there or nowhere.
  if (window != nullptr) MakeActiveSubWindow(*window);
  return window;
}

QWidget* TProjectFormImp::OpenSrcImageForm(uint32_t srcId) {
  QWidget* window = nullptr;
  RunGuarded(kClassName, "OpenSrcImageForm", [&] { window = OpenImageForm(srcId, -1); });
  return window;
}

QWidget* TProjectFormImp::OpenCmpImageForm(uint32_t srcId, uint32_t cmpId) {
  QWidget* window = nullptr;
  RunGuarded(kClassName, "OpenCmpImageForm", [&] { window = OpenImageForm(srcId, cmpId); });
  return window;
}

void TProjectFormImp::DoCmd_OpenSelPrjItem() {
  const TPrjItemIds ids = SelectedIds();
  const int level = SelectedLevel();
  if (level == 1 && ids.src >= 0) OpenSrcImageForm(static_cast<uint32_t>(ids.src));
  if (level == 2) OpenCmpImageForm(static_cast<uint32_t>(ids.src), static_cast<uint32_t>(ids.cmp));
}

bool TProjectFormImp::CloseAllImgForms() {
  if (RefusedWhileRectifying()) return false;
  RunGuarded(kClassName, "CloseAllImgForms", [&] {
    const TDisabledWindowGuard disabled(this);
    while (!imgForms_.empty()) {
      QPointer<QWidget> first = imgForms_.front().window;
      if (first.isNull())
        imgForms_.erase(imgForms_.begin());
      else
        delete first.data(); // its end removes it from the list
      QCoreApplication::processEvents();
    }
    if (!closing_) InvalidateCmdStates(true);
  });
  return imgForms_.empty();
}

void TProjectFormImp::CloseAllCmpImgForms(uint32_t srcId) {
  RunGuarded(kClassName, "CloseAllCmpImgForms", [&] {
    const TDisabledWindowGuard disabled(this);
    for (std::size_t k = 0; k < imgForms_.size();) {
      const TImgForm form = imgForms_[k];
      if (form.window.isNull()) {
        imgForms_.erase(imgForms_.begin() + static_cast<std::ptrdiff_t>(k));
      } else if (form.srcId == srcId && form.cmpId >= 0) {
        delete form.window.data();
        QCoreApplication::processEvents();
      } else {
        ++k;
      }
    }
    InvalidateCmdStates(true);
  });
}

void TProjectFormImp::CloseThisForm(QWidget* window) {
  RunGuarded(kClassName, "CloseThisForm", [&] {
    // This window first: disabling the main window disables it too, and its own state is what comes back.
    const TDisabledWindowGuard disabled(this);
    const TDisabledWindowGuard mainDisabled(MainForm);
    // Destroyed here and now: a window that would not close must not leave the program waiting.
    delete window;
    QCoreApplication::processEvents();
    InvalidateCmdStates(false);
  });
}

} // namespace Vantor
