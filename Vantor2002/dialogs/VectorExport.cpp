/*
 * Supports the export of an image's vectors to CAD files, from the choice of the file to the
 * report afterwards. A filter index and a typed name become a file name, a type and its codes,
 * with a question before an existing file is replaced under a name the user did not type. During
 * the export, TVectExportProgress receives the library's callbacks, drives the wait window and
 * passes a cancel back. Separate helpers work out the pixel size for the exporter and list the
 * vectors left out. The choices, the wait window and the clock are shared by the whole program.
 */
#include "dialogs/VectorExport.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

#include "Fundal/IStdInterface.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Pixora/IImgIOExpert.h"
#include "Pixora/PixoraTypes.h"
#include "Toolra/Units.h"
#include "VantorLib/IVantorLayers.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "VantorLib/VantorVectorsExportParms.h"
#include "dialogs/ProjectFormMessages.h"
#include "dialogs/ProjectPaths.h"
#include "imagewindows/ImageWindowSeams.h"
#include "shell/DataTables.h"
#include "shell/DialogService.h"
#include "shell/ExceptionBox.h"

namespace Vantor {

namespace {

constexpr double kPointsPerInch = 72.0;

constexpr uint32_t kMsgLeftOutCount = 7050;
constexpr uint32_t kMsgLeftOutVector = 7051;
constexpr uint32_t kMsgLeftOutMore = 7052;
// The same number as kMsgLeftOutMore without a clash: the lowest reason is 1, so the reason texts
// start at 7053.
constexpr uint32_t kMsgLeftOutReasonBase = 7052; // + the reason, from kLeftOutNoEntity (1) on

// The codes of the file types, in the order of kVectExportFilter.
constexpr TVectExportCodes kVectExportTypes[] = {{VantorLib::kExportArcPlus, VantorLib::FourCharCode("    ")},
                                                 {VantorLib::kExportDXF, VantorLib::FourCharCode("R14_")},
                                                 {VantorLib::kExportDXF, VantorLib::FourCharCode("R2K_")},
                                                 {VantorLib::kExportDWG, VantorLib::FourCharCode("R14_")},
                                                 {VantorLib::kExportDWG, VantorLib::FourCharCode("R2K_")}};

// Filter indexes count from 1, so with five types 0 and 6 are both refused.
bool IsVectExportType(int filterIndex) {
  return filterIndex >= 1 && filterIndex <= static_cast<int>(std::size(kVectExportTypes));
}

// The window of an export: caption, status caption, taking in the figures, writing the file.
constexpr uint32_t kMsgExportCaption = 7077;
constexpr uint32_t kMsgExportStatusCaption = 4524;
constexpr uint32_t kMsgExportTakingIn = 7078;
constexpr uint32_t kMsgExportWriting = 7079;

// The question before a file is replaced, as the file dialog words it.
constexpr uint32_t kMsgAlreadyExists = 8600;
constexpr uint32_t kMsgReplaceIt = 8601;

// Null means the system clock. It is read when a TVectExportProgress is constructed, so a later
// change does not reach one already running.
IClock* exportClock = nullptr;

// An unknown reason gives "?", so no message id outside the reason texts is asked for.
std::string ReasonText(uint32_t reason) {
  if (reason < VantorLib::kLeftOutNoEntity || reason > VantorLib::kLeftOutHatchValues) return "?";
  return ProjectFormText::Msg(kMsgLeftOutReasonBase + reason);
}

} // namespace

// An index outside the list gives value-initialised codes. Otherwise index 3 reads entry 2, the
// DXF type with "R2K_".
TVectExportCodes VectExportCodesOf(int filterIndex) {
  if (!IsVectExportType(filterIndex)) return {};
  return kVectExportTypes[filterIndex - 1];
}

TVectExportChoices VectExportChoices;

namespace {

// The extension of the file part of `path` in lower case, without its dot; "" without one.
std::string LowerExtensionOf(const std::string& path) {
  // A dot before the last slash belongs to a folder: "/jobs.old/plan" has no extension,
  // "/jobs.old/plan.DXF" gives "dxf".
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string extension = path.substr(dot + 1);
  // The parameter is unsigned char because tolower is undefined for negative values, which bytes
  // above 127 would be where char is signed.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

} // namespace

// A known extension typed by the user wins over the chosen filter. With a DXF type chosen, "plan"
// becomes "plan.dxf", "plan.dwg" keeps its name and switches to the DWG type last used, and
// "plan.txt" keeps both its name and the chosen type.
TVectExportTarget VectExportTargetOf(const std::string& fileName, int filterIndex, const TVectExportChoices& choices) {
  if (!IsVectExportType(filterIndex)) return {fileName, filterIndex};
  const std::string chosen = DefaultExtOfFilter(kVectExportFilter, filterIndex);
  const std::string typed = LowerExtensionOf(fileName);
  // "plan." ends without an extension too.
  if (typed.empty()) return {fileName + (fileName.ends_with('.') ? "" : ".") + chosen, filterIndex};
  // Must come before the tests for "dxf" and "dwg": a user who picked the other DXF version and
  // typed .dxf would otherwise get the version used last time.
  if (typed == chosen) return {fileName, filterIndex};
  if (typed == "dxf") return {fileName, choices.lastDxf};
  if (typed == "dwg") return {fileName, choices.lastDwg};
  if (typed == DefaultExtOfFilter(kVectExportFilter, 1)) return {fileName, 1};
  return {fileName, filterIndex};
}

// True means go ahead. A target equal to the typed name passes without a question; one that got
// its extension added is asked about if it exists.
bool MayWriteVectExport(const std::string& typed, const std::string& target, const std::string& title) {
  // With an error code, exists() does not throw; a path that cannot be examined counts as not
  // existing.
  std::error_code unreadable;
  if (target == typed || !std::filesystem::exists(target, unreadable)) return true;
  const std::string text = ProjectFormText::Msg(kMsgAlreadyExists, {FileNameOf(target)}) + "\n" +
                           ProjectFormText::Msg(kMsgReplaceIt);
  // No is the default button, so Enter alone does not replace the file.
  return Dialogs().MessageBox(text, title, Win32::MB_YESNO | Win32::MB_ICONWARNING | Win32::MB_DEFBUTTON2) ==
         Win32::IDYES;
}

// Remembers the DXF and DWG versions separately, so that VectExportTargetOf can pick the right one
// when only the extension is typed. Choosing a DWG type leaves lastDxf alone.
void NoteVectExportChoice(int filterIndex, TVectExportChoices& choices) {
  if (!IsVectExportType(filterIndex)) return;
  choices.lastType = filterIndex;
  if (filterIndex == kVectExportDxf14 || filterIndex == kVectExportDxf2000) choices.lastDxf = filterIndex;
  if (filterIndex == kVectExportDwg14 || filterIndex == kVectExportDwg2000) choices.lastDwg = filterIndex;
}

// A QPointer turns null by itself when the dialog is destroyed, so it cannot dangle.
QPointer<TVectExportWaitDialog> VectExportWaitDialog;

TVectExportWaitDialog::TVectExportWaitDialog(QWidget* owner) : TProgressWaitDialog(owner) {
  // Blocks input to the program's other windows while the export lets events through.
  setWindowModality(Qt::ApplicationModal);
  RunGuarded("TVectExportWaitDialog", "TVectExportWaitDialog",
             [this] { SetTexts(kMsgExportCaption, kMsgExportStatusCaption); });
}

void SetVectExportClock(IClock* clock) { exportClock = clock; }

// The window takes its starting time from clock_, so clock_ has to be declared before window_ in
// the class.
TVectExportProgress::TVectExportProgress(QWidget* mainWindow, const std::string& fileName)
    : fileName_(fileName),
      clock_(exportClock != nullptr ? *exportClock : SystemClock()),
      window_(VectExportWaitDialog, mainWindow, clock_.NowMs()),
      writes_([this](uint64_t, bool) { RunGuarded("TVectExportProgress", "Wrote", [this] { Wrote(); }); }) {}

// The library's callback: `user` must point to the progress object itself. A result of 0 stops the
// export, and goOn starts as false so that a failure inside the guard ends in 0.
int32_t TVectExportProgress::Report(uint32_t done, uint32_t total, void* user) {
  auto& self = *static_cast<TVectExportProgress*>(user);
  bool goOn = false;
  // Nothing may leave through the library: a failure here shows its box and stops the export.
  RunGuarded("TVectExportProgress", "Report", [&] { goOn = self.GoOn(done, total); });
  return goOn ? 1 : 0;
}

QString TVectExportProgress::Phase(bool writing) const {
  return QString::fromStdString(
      ProjectFormText::Msg(writing ? kMsgExportWriting : kMsgExportTakingIn, {FileNameOf(fileName_)}));
}

// Once done reaches total the figures are in and the file is being written. A total of 0 counts as
// writing too, which keeps the division at the end from dividing by zero.
bool TVectExportProgress::GoOn(uint32_t done, uint32_t total) {
  const bool writing = done >= total;
  TVectExportWaitDialog* window =
      window_.At(clock_.NowMs(), writing ? kQuietMs / 2 : kQuietMs, [&] { return Phase(writing); });
  // No window to show means nothing to cancel, so the export goes on.
  if (window == nullptr) return true;
  if (writing) {
    window->SetPhase(Phase(true));
    // An empty range makes the bar a busy indicator, as the writing has no known share.
    window->ProgressBar()->setRange(0, 0);
  }
  // 50 of 200 gives 25. The product is taken in 64 bits because done * 100 would overflow 32 bits
  // from about 43 million on.
  return window->Step(writing ? 0 : static_cast<int>(uint64_t{done} * 100 / total)) != 0;
}

void TVectExportProgress::Wrote() {
  const uint32_t nowMs = clock_.NowMs();
  // Has to be asked before At(), which may create the window. A window just made is drawn at once;
  // after that, updates closer together than kLookMs are skipped.
  const bool made = window_.Shown() == nullptr;
  TVectExportWaitDialog* window = window_.At(nowMs, kQuietMs / 2, [&] { return Phase(true); });
  if (window == nullptr || (!made && nowMs - lastLookMs_ < TQuietSteps<TVectExportWaitDialog>::kLookMs)) return;
  lastLookMs_ = nowMs;
  window->SetPhase(Phase(true));
  window->ShowShare(/*share=*/false, /*cancel=*/false);
  // Lets the window repaint during the write. No cancel is offered here, as this method has no
  // result that could stop the writing.
  QCoreApplication::processEvents();
}

// Points on paper per image pixel, across and down, for a rectified image. A failed step gives an
// empty size instead of a guess.
TExportPixelSize ExportPixelSizeOf(VantorLib::IVantorCmpImage& image, Pixora::IImgIOExpert* expert) {
  auto* rectified = Fundal::CastTo<VantorLib::IVantorRectifiedImage, VantorLib::IVantorRectifiedImageImp>(&image);
  if (rectified == nullptr || expert == nullptr) return {};
  char file[256] = {};
  if (image.GetFileName(file, nullptr) != Fundal::kOk) return {};
  Pixora::IIL_IMGINFO info{};
  info.size = sizeof info;
  // A size of 0 would divide by it: the exporter would get infinite text heights.
  if (expert->GetImageInfoFromFile(file, &info) != Fundal::kOk || info.width == 0 || info.height == 0) return {};
  Pictal::IGfxRotoTrans* held = nullptr;
  if (rectified->GetRotoTrans(&held) != Fundal::kOk || held == nullptr) return {};
  // Takes over the reference just received, so the returns below need no release of their own.
  const auto rotoTrans = Fundal::TRefPtr<Pictal::IGfxRotoTrans>::Adopt(held);
  const double width = info.width;
  const double height = info.height;
  Fundal::T_POINT2D first{0, 0};
  Fundal::T_POINT2D last{width, height};
  // A transform never computed hands the pixels back unchanged: they are no world extent.
  if (rotoTrans->ApplyRotoTrans(&first, &first) != Fundal::kOk ||
      rotoTrans->ApplyRotoTrans(&last, &last) != Fundal::kOk)
    return {};
  // The transform may mirror an axis, which would make a difference negative; a size needs its
  // amount only.
  const double dx = std::fabs(last.x - first.x);
  const double dy = std::fabs(last.y - first.y);
  // For 7200 pixels spanning 2540 mm: 72 / 7200 * 2540 / 25.4 = 1 point per pixel.
  return {kPointsPerInch / width * dx * Toolra::kInchesPerMm, kPointsPerInch / height * dy * Toolra::kInchesPerMm};
}

std::string LayerNameOf(VantorLib::IVantorLayers* layers, uint32_t index) {
  VantorLib::VantorLayerSettings layer{};
  layer.size = sizeof layer;
  if (layers == nullptr || layers->GetLayer(index, &layer) != Fundal::kOk) return "?";
  // The length is bounded by the array, so a name that fills it without a closing zero is not read
  // past its end.
  return std::string(layer.name, strnlen(layer.name, sizeof layer.name));
}

// Builds a count line, then one line per vector up to kLeftOutListed, then a line with the number
// not listed. Three more than the limit end with a 3; exactly the limit gets no such line. Nothing
// left out gives an empty text.
std::string LeftOutText(const std::vector<VantorLib::VantorLeftOutVector>& leftOut,
                        VantorLib::IVantorLayers* layers) {
  if (leftOut.empty()) return {};
  std::string text = ProjectFormText::Msg(kMsgLeftOutCount, {static_cast<int>(leftOut.size())});
  const std::size_t listed = std::min(leftOut.size(), kLeftOutListed);
  for (std::size_t i = 0; i < listed; ++i) {
    const VantorLib::VantorLeftOutVector& vector = leftOut[i];
    text += '\n';
    text += ProjectFormText::Msg(kMsgLeftOutVector, {VectorTypeName(vector.kind), LayerNameOf(layers, vector.layer),
                                                     vector.first.x, vector.first.y, ReasonText(vector.reason)});
  }
  if (leftOut.size() > listed) {
    text += '\n';
    text += ProjectFormText::Msg(kMsgLeftOutMore, {static_cast<int>(leftOut.size() - listed)});
  }
  return text;
}

} // namespace Vantor
