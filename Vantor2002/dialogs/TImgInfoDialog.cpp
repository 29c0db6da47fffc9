#include "dialogs/TImgInfoDialog.h"

#include "Contara/ITaggedValSet.h"
#include "Fundal/IStdInterface.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Pixora/IImgIOExpert.h"
#include "Pixora/PixoraTypes.h"
#include "Toolra/CheckedFormat.h"
#include "VantorLib/IVantorCmpImageImp.h"
#include "VantorLib/IVantorProject.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/VantorText.h"
#include "dialogs/DialogSettings.h"
#include "dialogs/DlgShared.h"
#include "dialogs/ExifFocalDistance.h"
#include "dialogs/ExifTree.h"
#include "shell/AppMessages.h"
#include "shell/DialogService.h"
#include "shell/ExceptionBox.h"
#include "shell/TMainForm.h"
#include "shell/UiGuards.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <charconv>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <optional>
#include <system_error>
#include <vector>

namespace Vantor {

namespace {

using VantorLib::VantorImageInfo;

constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;
constexpr double kMinFocalDistMm = 0.00099;
constexpr TNumberRange kShootingDistRange{0, 100000}; // metres
// The focal distance's unit at the photograph's dpi, its 35-mm equivalent, and its hint.
constexpr uint32_t kMsgFocalUnitAtDpi = 6244;
constexpr uint32_t kMsgFocal35mm = 6245;
constexpr uint32_t kMsgFocalHint = 6246;

QString TwoDigits(long value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// A date or time part of the general page: its edit, its range and the value meaning "not given".
struct TDatePart {
  QLineEdit* edit;
  int low;
  int high;
  int unset;
  uint32_t refusalMsg;
};

// The focal distances taken, in millimetres.
TNumberRange FocalRange() { return {kMinFocalDistMm, LargestFocalDistMm()}; }

// The distance fields' width, in characters.
constexpr int kDistanceChars = 9;

// An edit left empty or blank gives no value ("not given"); any other text is read whole as a number of
// `kind` in `range`, or refused with message `refusalMsg` and its reason, the edit taking the focus.
bool ReadOptionalNumber(QLineEdit& edit, const TNumberRange& range, TNumberKind kind, uint32_t refusalMsg,
                        std::optional<double>& value) {
  value.reset();
  if (TrimmedText(edit).empty()) return true;
  value = ReadFieldNumber(edit, range, JoinedMessages(refusalMsg, 3031, "\n"), kind);
  return value.has_value();
}

QString LabelText(uint32_t id) { return QLatin1Char('[') + Msg(id) + QLatin1Char(']'); }

// A line feed for each CR LF, lone CR or lone LF.
QString WithLineFeeds(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

} // namespace

std::string DescriptionOfMemo(const QString& memoText) {
  std::string text = WithLineFeeds(memoText).replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toStdString();
  text = std::string(VantorLib::CutOnCharBoundary(text, kImgDescriptionBytes));
  while (text.size() > 1 && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  return text;
}

// -- Construction -----------------------------------------------------------------------------------------

TImgInfoDialog::TImgInfoDialog(QWidget* owner, VantorLib::IVantorProject* project, VantorLib::IVantorImage* image,
                               Pixora::IRasterImage* raster, uint32_t sourceId)
    : TVantorDialog(owner), project_(project), image_(image), raster_(raster), sourceId_(sourceId) {
  info_.size = sizeof info_;
  if (image_ != nullptr) image_->GetImageInfo(&info_);
  BuildControls();
}

TImgInfoDialog::~TImgInfoDialog() { Fundal::StdClassFree(exif_); }

void TImgInfoDialog::BuildControls() {
  setObjectName(QStringLiteral("TImgInfoDialog"));
  setMinimumSize(400, 400);
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  const auto named = [](auto* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
  };
  auto* layout = new QVBoxLayout(this);
  auto* top = named(new QWidget, "Panel1");
  auto* topGrid = new QGridLayout(top);
  topGrid->addWidget(named(new QLabel, "WorkLabel1"), 0, 0);
  topGrid->addWidget(named(new QLabel, "WorkLabel2"), 0, 1);
  topGrid->addWidget(named(new QLabel, "ImageLabel1"), 1, 0);
  topGrid->addWidget(named(new QLabel, "ImageLabel2"), 1, 1);
  topGrid->setColumnStretch(1, 1);
  layout->addWidget(top);
  pages_ = named(new QTabWidget, "ThePageControl");
  layout->addWidget(pages_, 1);

  const auto page = [&](const char* name) {
    auto* area = named(new QScrollArea, name);
    area->setWidgetResizable(true);
    auto* inner = new QWidget;
    inner->setAutoFillBackground(true);
    inner->setBackgroundRole(QPalette::ToolTipBase);
    area->setWidget(inner);
    pages_->addTab(area, QString());
    return new QGridLayout(inner);
  };
  const auto edit = [&](const char* name, int maxLength) {
    auto* e = named(new QLineEdit, name);
    e->setMaxLength(maxLength);
    return e;
  };

  QGridLayout* general = page("TabSheet_General");
  codeEdit_ = edit("Gen_ImgCodeEdit", kImgCodeBytes);
  subjectEdit_ = edit("Gen_ImgSubjEdit", 120);
  descriptionMemo_ = named(new QPlainTextEdit, "Gen_ImgDescrMemo");
  authorEdit_ = edit("Gen_ImgAuthEdit", 80);
  general->addWidget(named(new QLabel, "Gen_ImgCodeLabel"), 0, 0);
  general->addWidget(codeEdit_, 0, 1, 1, 4);
  general->addWidget(named(new QLabel, "Gen_ImgSubjLabel"), 1, 0);
  general->addWidget(subjectEdit_, 1, 1, 1, 4);
  general->addWidget(named(new QLabel, "Gen_ImgDescrLabel"), 2, 0);
  general->addWidget(descriptionMemo_, 2, 1, 1, 4);
  general->addWidget(named(new QLabel, "Gen_ImgAuthLabel"), 3, 0);
  general->addWidget(authorEdit_, 3, 1, 1, 4);
  // A row of three short edits between a caption and a hint.
  const auto threeEdits = [&](int row, const char* caption, const char* hint, std::initializer_list<QLineEdit*> edits) {
    general->addWidget(named(new QLabel, caption), row, 0);
    int column = 1;
    for (QLineEdit* e : edits) general->addWidget(e, row, column++);
    general->addWidget(named(new QLabel, hint), row, column);
  };
  dayEdit_ = edit("Gen_DateDayEdit", 2);
  monthEdit_ = edit("Gen_DateMonthEdit", 2);
  yearEdit_ = edit("Gen_DateYearEdit", 4);
  threeEdits(4, "Gen_DateLabel1", "Gen_DateLabel2", {dayEdit_, monthEdit_, yearEdit_});
  hourEdit_ = edit("Gen_TimeHourEdit", 2);
  minuteEdit_ = edit("Gen_TimeMinuteEdit", 2);
  secondEdit_ = edit("Gen_TimeSecondsEdit", 2);
  threeEdits(5, "Gen_TimeLabel1", "Gen_TimeLabel2", {hourEdit_, minuteEdit_, secondEdit_});
  focalEdit_ = edit("Gen_FDistEdit", kDistanceChars);
  objDistEdit_ = edit("Gen_ObjDistEdit", kDistanceChars);
  general->addWidget(named(new QLabel, "Gen_DFocLabel1"), 6, 0);
  general->addWidget(focalEdit_, 6, 1, 1, 2);
  // The unit names the photograph's dpi and the line under it the focal length in 35-mm terms: both
  // span the columns of the hints, so the page keeps the width of its other rows.
  general->addWidget(named(new QLabel, "Gen_DFocLabel2"), 6, 3, 1, 2);
  focalEquivalent_ = named(new QLabel, "Gen_DFocEquivLabel");
  general->addWidget(focalEquivalent_, 7, 1, 1, 4);
  connect(focalEdit_, &QLineEdit::textChanged, this, [this] { ShowFocalEquivalent(); });
  general->addWidget(named(new QLabel, "Gen_DObjLabel1"), 8, 0);
  general->addWidget(objDistEdit_, 8, 1, 1, 2);
  general->addWidget(named(new QLabel, "Gen_DObjLabel2"), 8, 3);

  QGridLayout* format = page("TabSheet_Format");
  constexpr const char* kFormatRows[][2] = {
      {"Fmt_ImgWHLabel", "Fmt_ImgWH"},         {"Fmt_ImgDPIsLabel", "Fmt_ImgDPIs"},
      {"Fmt_ImgBPPLabel", "Fmt_ImgBPP"},       {"Fmt_ImgFFmtLabel", "Fmt_ImgFFmt"},
      {"Fmt_ImgFSzLabel", "Fmt_ImgFSz"},       {"Fmt_ImgRAMSzLabel", "Fmt_ImgRAMSz"},
      {"Fmt_ImgIsLoadedLabel", "Fmt_ImgIsLoaded"}};
  int row = 0;
  for (const auto& [caption, value] : kFormatRows) {
    format->addWidget(named(new QLabel, caption), row, 0);
    format->addWidget(named(new QLabel, value), row++, 1);
  }
  format->setRowStretch(row, 1);

  QGridLayout* exif = page("TabSheet_Exif");
  exifTree_ = named(new QTreeWidget, "Exif_Tree");
  exifTree_->setHeaderHidden(true);
  exifTree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  showAll_ = named(new QCheckBox, "Exif_ShowAllInfosCB");
  exif->addWidget(exifTree_, 0, 0);
  exif->addWidget(showAll_, 1, 0);
  connect(showAll_, &QCheckBox::clicked, this, [this] { PgSetup_EXIF(); });

  QGridLayout* elab = page("TabSheet_Elab");
  constexpr const char* kElabRows[][2] = {{"Elab_SrcImgLabel1", "Elab_SrcImgLabel2"},
                                          {"Elab_KindLabel1", "Elab_KindLabel2"},
                                          {"Elab_ParamsLabel1", "Elab_ParamsLabel2"},
                                          {"Elab_MoreInfosLabel1", "Elab_MoreInfosLabel2"}};
  row = 0;
  for (const auto& [caption, value] : kElabRows) {
    elab->addWidget(named(new QLabel, caption), row, 0, Qt::AlignTop);
    auto* shown = named(new QLabel, value);
    shown->setWordWrap(true);
    elab->addWidget(shown, row++, 1);
  }
  elab->setRowStretch(row, 1);

  auto* bottom = named(new QWidget, "Panel3");
  auto* buttons = new QHBoxLayout(bottom);
  buttons->addStretch(1);
  auto* ok = named(new QPushButton, "OkBtn");
  ok->setDefault(true);
  auto* cancel = named(new QPushButton, "CancelBtn");
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addWidget(bottom);
  connect(ok, &QPushButton::clicked, this, [this] { RunGuarded("TImgInfoDialog", "OkBtnClick", [this] { OkBtnClick(); }); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
}

void TImgInfoDialog::SetCaptions() {
  setWindowTitle(Msg(3000));
  const std::pair<const char*, uint32_t> kCaptions[] = {
      {"WorkLabel1", 3001},     {"ImageLabel1", 3002},        {"Gen_ImgCodeLabel", 3020},
      {"Gen_ImgSubjLabel", 3021}, {"Gen_ImgDescrLabel", 3022}, {"Gen_ImgAuthLabel", 3023},
      {"Gen_DateLabel1", 3024}, {"Gen_DateLabel2", 3025},     {"Gen_TimeLabel1", 3026},
      {"Gen_TimeLabel2", 3027}, {"Gen_DFocLabel1", 3028},     {"Gen_DObjLabel1", 3029},
      {"Fmt_ImgWHLabel", 3040}, {"Fmt_ImgDPIsLabel", 3041},   {"Fmt_ImgBPPLabel", 3042},
      {"Fmt_ImgFFmtLabel", 3043}, {"Fmt_ImgFSzLabel", 3044},  {"Fmt_ImgRAMSzLabel", 3045},
      {"Fmt_ImgIsLoadedLabel", 3046}, {"Elab_SrcImgLabel1", 3080}, {"Elab_KindLabel1", 3081},
      {"Elab_ParamsLabel1", 3082}, {"Elab_MoreInfosLabel1", 3083}};
  for (const auto& [name, id] : kCaptions) findChild<QLabel*>(QString::fromLatin1(name))->setText(Msg(id));
  const QString focalHint = Msg(kMsgFocalHint);
  for (QWidget* focal : std::initializer_list<QWidget*>{findChild<QLabel*>(QStringLiteral("Gen_DFocLabel1")), focalEdit_,
                                                        findChild<QLabel*>(QStringLiteral("Gen_DFocLabel2")), focalEquivalent_})
    focal->setToolTip(focalHint);
  findChild<QLabel*>(QStringLiteral("Gen_DObjLabel2"))->setText(LabelText(603));
  for (int i = 0; i < 4; ++i) pages_->setTabText(i, Msg(3003 + i));
  showAll_->setText(Msg(3060));
  SetOkCancelTexts(*this, "OkBtn", "CancelBtn");
}

void TImgInfoDialog::showEvent(QShowEvent* event) {
  TVantorDialog::showEvent(event);
  if (event->spontaneous()) return;
  SetCaptions();
  RunGuarded("TImgInfoDialog", "LoadExifInfo", [this] { LoadExifInfo(); });
  RunGuarded("TImgInfoDialog", "AllPagesSetup", [this] { AllPagesSetup(); });
  pages_->setCurrentIndex(0);
  // Its texts came after the base placed it: grown to them, it is placed again within the screen.
  FitToTexts();
  PlaceAtItsSize();
}

// -- Pages ------------------------------------------------------------------------------------------------

std::string TImgInfoDialog::ImageFileName() const { return VantorLib::FileNameOfImage(image_); }

void TImgInfoDialog::ShowFocalUnits() {
  // A computed image keeps the focal distance of the photograph it was made from, in that one's pixels.
  std::string photoFile = ImageFileName();
  VantorLib::IVantorSrcImage* source = nullptr;
  if (project_ != nullptr && project_->GetSourceImageByID(sourceId_, &source) == Fundal::kOk && source != nullptr) {
    const auto held = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(source);
    photoFile = VantorLib::FileNameOfImage(source);
  }
  Pixora::IIL_IMGINFO photo{};
  photo.size = sizeof photo;
  if (AppImgIOExpert == nullptr || AppImgIOExpert->GetImageInfoFromFile(photoFile.c_str(), &photo) != Fundal::kOk)
    photo.width = photo.height = 0;
  photoDpiX_ = PhotoDpi(photo.horzDpi);
  photoDpiY_ = PhotoDpi(photo.vertDpi);
  photoWidth_ = photo.width;
  photoHeight_ = photo.height;
  const std::string dpiText = PhotoDpiText(photoDpiX_, photoDpiY_);
  findChild<QLabel*>(QStringLiteral("Gen_DFocLabel2"))
      ->setText(photoWidth_ == 0 ? LabelText(605)
                                 : QLatin1Char('[') + QString::fromStdString(Toolra::FormatChecked(
                                                          GetAppMessage(kMsgFocalUnitAtDpi), {dpiText})) +
                                       QLatin1Char(']'));
}

void TImgInfoDialog::ShowFocalEquivalent() {
  const TTypedNumber focalMm = ReadTypedNumber(*focalEdit_, FocalRange());
  const double equivalentMm =
      focalMm.fault == TNumberFault::kNone
          ? FocalLength35mm(focalMm.value * 0.001, photoDpiX_, photoDpiY_, photoWidth_, photoHeight_)
          : 0;
  focalEquivalent_->setText(equivalentMm > 0 ? QString::fromStdString(Toolra::FormatChecked(GetAppMessage(kMsgFocal35mm), {equivalentMm}))
                                             : QString());
}

void TImgInfoDialog::LoadExifInfo() {
  const std::string fileName = ImageFileName();
  findChild<QLabel*>(QStringLiteral("ImageLabel2"))->setText(QString::fromStdString(fileName));
  Fundal::StdClassFree(exif_);
  exif_ = nullptr;
  if (AppImgIOExpert != nullptr && AppImgIOExpert->GetExifInfoSetFromFile(fileName.c_str(), &exif_) != Fundal::kOk)
    exif_ = nullptr;
}

void TImgInfoDialog::AllPagesSetup() {
  std::vector<char> projectName(VantorLib::kPrjFileNameRoom, '\0');
  if (project_ != nullptr) project_->GetFileName(projectName.data(), nullptr);
  findChild<QLabel*>(QStringLiteral("WorkLabel2"))
      ->setText(projectName[0] != '\0' ? TextOfField(projectName.data(), projectName.size())
                                       : Msg(3007));
  findChild<QLabel*>(QStringLiteral("ImageLabel2"))->setText(QString::fromStdString(ImageFileName()));
  ShowFocalUnits();
  PgSetup_General();
  RunGuarded("TImgInfoDialog", "PgSetup_Formato", [this] { PgSetup_Formato(); });
  PgSetup_EXIF();
  PgSetup_Elab();
}

void TImgInfoDialog::PgSetup_General() {
  if (busy_) return;
  const TUpdatingFlagGuard busy(busy_);
  codeEdit_->setText(TextOfField(info_.code));
  subjectEdit_->setText(TextOfField(info_.subject));
  descriptionMemo_->setPlainText(WithLineFeeds(TextOfField(info_.description)));
  authorEdit_->setText(TextOfField(info_.author));
  const auto datePart = [](long value, bool given) { return given ? TwoDigits(value) : QString(); };
  dayEdit_->setText(datePart(info_.day, info_.day != VantorLib::kImageDateUnset));
  monthEdit_->setText(datePart(info_.month, info_.month != VantorLib::kImageDateUnset));
  yearEdit_->setText(info_.year != VantorLib::kImageDateUnset ? QStringLiteral("%1").arg(info_.year, 4) : QString());
  hourEdit_->setText(datePart(info_.hour, info_.hour != VantorLib::kImageTimeUnset));
  minuteEdit_->setText(datePart(info_.minute, info_.minute != VantorLib::kImageTimeUnset));
  secondEdit_->setText(datePart(info_.second, info_.second != VantorLib::kImageTimeUnset));
  // A distance not given shows as an empty field.
  if (info_.focalDist > 0) ShowNumber(*focalEdit_, info_.focalDist * 1000, 2);
  else ShowText(*focalEdit_, QString());
  if (info_.objDist > 0) ShowNumber(*objDistEdit_, info_.objDist, 2);
  else ShowText(*objDistEdit_, QString());
}

void TImgInfoDialog::PgSetup_Formato() {
  if (busy_) return;
  const TUpdatingFlagGuard busy(busy_);
  const std::string fileName = ImageFileName();
  Pixora::IIL_IMGINFO file{};
  file.size = sizeof file;
  Pixora::IIOE_FILEFORMAT format{};
  format.size = sizeof format;
  if (AppImgIOExpert != nullptr) {
    if (AppImgIOExpert->GetImageInfoFromFile(fileName.c_str(), &file) != Fundal::kOk) {
      file = {};
      file.size = sizeof file;
    }
    if (AppImgIOExpert->SelectLoader(0, fileName.c_str(), &format) != Fundal::kOk) format.displayName[0] = '\0';
  }
  const auto show = [this](const char* name, const std::string& text) {
    findChild<QLabel*>(QString::fromLatin1(name))->setText(QString::fromStdString(text));
  };
  show("Fmt_ImgWH", Toolra::FormatChecked(GetAppMessage(3047), {static_cast<long>(file.width), static_cast<long>(file.height)}));
  show("Fmt_ImgDPIs", Toolra::FormatChecked(GetAppMessage(3048), {static_cast<long>(file.horzDpi), static_cast<long>(file.vertDpi)}));
  // The number of colours in 64 bits, saturated: a 32-bit shift by the depth would wrap at 32 bits.
  const uint32_t bits = file.bitsPerPixel;
  const uint64_t colours = bits >= 64 ? std::numeric_limits<uint64_t>::max() : uint64_t{1} << bits;
  show("Fmt_ImgBPP", Toolra::FormatChecked(GetAppMessage(bits < 24 ? 3050 : 3049),
                                           {std::to_string(colours), static_cast<long>(bits)}));
  show("Fmt_ImgFFmt", std::string(VantorLib::FieldText(format.displayName)));
  std::error_code error;
  const uintmax_t fileBytes = std::filesystem::is_regular_file(fileName, error) ? std::filesystem::file_size(fileName, error) : 0;
  const std::string megabytes = GetAppMessage(608);
  show("Fmt_ImgFSz", error || fileBytes == 0 ? GetAppMessage(3051)
                                             : Toolra::FormatChecked("%0.2lf %s", {fileBytes / 1048576.0, megabytes}));
  // In floating point: whole bytes a pixel times the pixels cannot wrap whatever the file claims.
  const double ramBytes = static_cast<double>((uint64_t{bits} + 7) / 8) * file.width * file.height;
  show("Fmt_ImgRAMSz", Toolra::FormatChecked("%0.2lf %s", {ramBytes / 1048576.0, megabytes}));
  show("Fmt_ImgIsLoaded", GetAppMessage(raster_ != nullptr ? 509 : 508));
}

void TImgInfoDialog::PgSetup_EXIF() {
  if (busy_) return;
  const TUpdatingFlagGuard busy(busy_);
  RunGuarded("TImgInfoDialog", "PgSetup_EXIF",
             [this] { ShowExifTree(*exifTree_, BuildExifTree(exif_, showAll_->isChecked())); });
}

void TImgInfoDialog::PgSetup_Elab() {
  const int index = pages_->indexOf(findChild<QWidget*>(QStringLiteral("TabSheet_Elab")));
  auto* computed = Fundal::CastTo<VantorLib::IVantorCmpImage, VantorLib::IVantorCmpImageImp>(image_);
  pages_->setTabVisible(index, computed != nullptr);
  if (computed == nullptr) return;
  const auto show = [this](const char* name, const QString& text) {
    findChild<QLabel*>(QString::fromLatin1(name))->setText(text);
  };
  const QString noMoreInfos = QStringLiteral("-\n-\n-\n-\n-\n-");
  uint32_t kind = 0;
  computed->GetCompKindID(&kind);
  auto* rectified = Fundal::CastTo<VantorLib::IVantorRectifiedImage, VantorLib::IVantorRectifiedImageImp>(image_);
  if (kind != VantorLib::kCmpKindRectified || rectified == nullptr) {
    show("Elab_SrcImgLabel2", QStringLiteral("-"));
    show("Elab_KindLabel2", Msg(3089));
    show("Elab_ParamsLabel2", QStringLiteral("-\n-\n-\n-"));
    show("Elab_MoreInfosLabel2", noMoreInfos);
    return;
  }
  QString sourceName = QStringLiteral("-");
  VantorLib::IVantorSrcImage* source = nullptr;
  if (project_ != nullptr && project_->GetSourceImageByID(sourceId_, &source) == Fundal::kOk && source != nullptr) {
    const auto held = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(source);
    char name[260] = {};
    source->GetFileName(name, nullptr);
    sourceName = TextOfField(name);
  }
  show("Elab_SrcImgLabel2", sourceName);
  show("Elab_KindLabel2", Msg(3084));
  double omega = 0, phi = 0, kappa = 0, focal = 0;
  rectified->GetOmega(&omega);
  rectified->GetFi(&phi);
  rectified->GetKappa(&kappa);
  rectified->GetFocalDist(&focal);
  const std::string params = Toolra::FormatChecked(GetAppMessage(3085), {omega * kRadToDeg}) + "\n" +
                             Toolra::FormatChecked(GetAppMessage(3086), {phi * kRadToDeg}) + "\n" +
                             Toolra::FormatChecked(GetAppMessage(3087), {kappa * kRadToDeg}) + "\n" +
                             Toolra::FormatChecked(GetAppMessage(3088), {focal * 1000});
  show("Elab_ParamsLabel2", QString::fromStdString(params));
  show("Elab_MoreInfosLabel2", noMoreInfos);
}

// -- OK -----------------------------------------------------------------------------------------------------

bool TImgInfoDialog::ReadGeneralPage(VantorImageInfo& info) {
  VantorLib::FillField(info.code, sizeof info.code, codeEdit_->text().toStdString());
  VantorLib::FillField(info.subject, sizeof info.subject, subjectEdit_->text().toStdString());
  VantorLib::FillField(info.description, sizeof info.description, DescriptionOfMemo(descriptionMemo_->toPlainText()));
  VantorLib::FillField(info.author, sizeof info.author, authorEdit_->text().toStdString());

  const TDatePart parts[] = {{dayEdit_, 1, 31, VantorLib::kImageDateUnset, 3030},
                             {monthEdit_, 1, 12, VantorLib::kImageDateUnset, 3030},
                             {yearEdit_, 1900, VantorLib::kImageDateUnset - 1, VantorLib::kImageDateUnset, 3030},
                             {hourEdit_, 0, 23, VantorLib::kImageTimeUnset, 3032},
                             {minuteEdit_, 0, 59, VantorLib::kImageTimeUnset, 3032},
                             {secondEdit_, 0, 59, VantorLib::kImageTimeUnset, 3032}};
  int values[6];
  for (size_t i = 0; i < std::size(parts); ++i) {
    const TDatePart& part = parts[i];
    std::optional<double> value;
    if (!ReadOptionalNumber(*part.edit, {static_cast<double>(part.low), static_cast<double>(part.high)},
                            TNumberKind::kWhole, part.refusalMsg, value))
      return false;
    values[i] = value ? static_cast<int>(*value) : part.unset;
  }
  info.day = static_cast<uint16_t>(values[0]);
  info.month = static_cast<uint16_t>(values[1]);
  info.year = static_cast<uint16_t>(values[2]);
  info.hour = static_cast<uint8_t>(values[3]);
  info.minute = static_cast<uint8_t>(values[4]);
  info.second = static_cast<uint8_t>(values[5]);

  // The two distances give the scale of a georeference by focal and shooting distance (metres per
  // pixel: their ratio over the pixels per metre); within these ranges its coordinates stay finite.
  std::optional<double> focalMm;
  std::optional<double> objDist;
  // A field left as shown keeps the value it shows, which its text may round: OK after editing another
  // field must not change a distance the user never touched (one not given shows as an empty field).
  const auto kept = [this](const QLineEdit& edit, double value, const TNumberRange& range) {
    return value > 0 ? KeepsShown(edit, value, range) : Unedited(edit);
  };
  const bool focalTyped = !kept(*focalEdit_, info.focalDist * 1000, FocalRange());
  const bool objDistTyped = !kept(*objDistEdit_, info.objDist, kShootingDistRange);
  if ((focalTyped && !ReadOptionalNumber(*focalEdit_, FocalRange(), TNumberKind::kReal, 3033, focalMm)) ||
      (objDistTyped && !ReadOptionalNumber(*objDistEdit_, kShootingDistRange, TNumberKind::kReal, 3034, objDist)))
    return false;
  if (focalTyped) info.focalDist = focalMm ? *focalMm * 0.001 : -1.0;
  if (objDistTyped) info.objDist = objDist ? *objDist : -1.0;
  return true;
}

void TImgInfoDialog::OkBtnClick() {
  const TUpdatingFlagGuard busy(busy_);
  VantorImageInfo copy = info_;
  if (!ReadGeneralPage(copy)) return;
  info_ = copy;
  if (image_ != nullptr) image_->SetImageInfo(&info_);
  done(1);
}

bool ShowImgInfoDialog(QWidget* owner, VantorLib::IVantorProject* project, VantorLib::IVantorImage* image,
                       Pixora::IRasterImage* raster, uint32_t sourceId) {
  TImgInfoDialog dialog(owner, project, image, raster, sourceId);
  return Dialogs().RunModal(dialog) == 1;
}

} // namespace Vantor
