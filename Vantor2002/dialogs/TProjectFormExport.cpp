// The project window's commands on one image: exporting a computed image's vectors and showing an
// image's information.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Pixora/IRasterImage.h"
#include "VantorLib/IVantorCmpImage.h"
#include "VantorLib/IVantorLayers.h"
#include "Pictal/IGfxRotoTrans.h"
#include "VantorLib/IVantorProject.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorVectorsExportParms.h"
#include "Win32/Win32File.h"
#include "dialogs/ProjectFormMessages.h"
#include "dialogs/ProjectPaths.h"
#include "dialogs/TImgInfoDialog.h"
#include "dialogs/TProjectFormImp.h"
#include "dialogs/VectorExport.h"
#include "dialogs/WriteFailure.h"
#include "shell/AppHatchRegistry.h"
#include "shell/DialogService.h"
#include "shell/ExceptionBox.h"
#include "shell/TMainForm.h"
#include "shell/UiGuards.h"

namespace Vantor {

using namespace ProjectFormText;

namespace {

constexpr uint32_t kMsgExportFailed = 4505;
constexpr uint32_t kMsgExportNoMemory = 4506;
constexpr uint32_t kMsgExportNotWritten = 4507; // the cause could not be told
constexpr uint32_t kMsgExportTitle = 4514;
// What to do when the file is protected, its folder is, or the disk is full.
constexpr uint32_t kMsgExportFileProtected = 7064;
constexpr uint32_t kMsgExportFolderProtected = 7065;
constexpr uint32_t kMsgExportDiskFull = 7066;

using CmpImageRef = Fundal::TRefPtr<VantorLib::IVantorCmpImage>;

// The holder of what a getter handed out, and the getter's code (kFailed when it handed out nothing).
template <class T>
int32_t Hold(int32_t code, T* held, Fundal::TRefPtr<T>& out) {
  out = Fundal::TRefPtr<T>::Adopt(held);
  if (code != Fundal::kOk) return code;
  return held != nullptr ? Fundal::kOk : Fundal::kFailed;
}

// The file name without folder and extension.
std::string StemOf(const std::string& path) {
  const std::string file = FileNameOf(path);
  return file.substr(0, file.rfind('.'));
}

// `leftOutText` receives what tells the user of the vectors the file could not take (empty for none).
int32_t ExportVectors(VantorLib::IVantorCmpImage& image, const TVectExportTarget& target,
                      std::string& leftOutText) {
  VantorLib::VantorVectorsExportParms parms{};
  parms.size = sizeof parms;
  const TVectExportCodes codes = VectExportCodesOf(target.filterIndex);
  parms.format = codes.format;
  parms.version = codes.version;
  // A cut path would name another file than the one chosen.
  if (target.fileName.size() >= sizeof parms.fileName) return Fundal::kInvalidArg;
  std::memcpy(parms.fileName, target.fileName.c_str(), target.fileName.size() + 1);
  parms.fonts = &TTFontList();
  const TExportPixelSize pixel = ExportPixelSizeOf(image, AppImgIOExpert);
  parms.pageScaleX = pixel.x;
  parms.pageScaleY = pixel.y;
  parms.hatches = AppHatchRegistry;
  // A circle drawn on the image is written as the figure its georeference makes of it in the world.
  Fundal::TRefPtr<Pictal::IGfxRotoTrans> georeference;
  if (auto* rectified = Fundal::CastTo<VantorLib::IVantorRectifiedImage, VantorLib::IVantorRectifiedImageImp>(&image)) {
    Pictal::IGfxRotoTrans* heldMap = nullptr;
    if (rectified->GetRotoTrans(&heldMap) == Fundal::kOk) georeference = Fundal::TRefPtr<Pictal::IGfxRotoTrans>::Adopt(heldMap);
    if (georeference && georeference->CheckRotoTransValid() == Fundal::kOk) parms.georeference = georeference.get();
  }
  std::vector<VantorLib::VantorLeftOutVector> leftOut;
  parms.leftOut = &leftOut;
  TVectExportProgress progress(MainForm, target.fileName);
  parms.progress = &TVectExportProgress::Report;
  parms.progressUser = &progress;
  VantorLib::IVantorVectors* held = nullptr;
  const int32_t code = image.GetVectors(&held);
  Fundal::TRefPtr<VantorLib::IVantorVectors> vectors;
  if (const int32_t holding = Hold(code, held, vectors); holding != Fundal::kOk) return holding;
  const int32_t exported = vectors->ExportToFile(&parms);
  if (exported != Fundal::kOk || leftOut.empty()) return exported;
  VantorLib::IVantorLayers* heldLayers = nullptr;
  const auto layers = Fundal::TRefPtr<VantorLib::IVantorLayers>::Adopt(
      vectors->GetLayers(&heldLayers) == Fundal::kOk ? heldLayers : nullptr);
  leftOutText = LeftOutText(leftOut, layers.get());
  return Fundal::kOk;
}

// Why the export of `file` failed with `code` and what to do: the cause the write left in the last
// error, as a save names it, or the disk message when none can be told.
std::string ExportFailureText(int32_t code, const std::string& file) {
  using ProjectFormText::Msg;
  if (code == Fundal::kOutOfMemory) return Msg(kMsgExportNoMemory);
  const TWriteFailure cause = LastWriteFailure();
  if (cause == TWriteFailure::kUnknown) return Msg(kMsgExportNotWritten);
  return WriteFailureText(cause, file, {kMsgExportFileProtected, kMsgExportFolderProtected, kMsgExportDiskFull});
}

void ShowExportFailure(int32_t code, const std::string& file) {
  Box(ProjectFormText::Msg(kMsgExportFailed) + "\n" + ExportFailureText(code, file),
      Win32::MB_OK | Win32::MB_ICONERROR);
}

} // namespace

void TProjectFormImp::DoCmd_ExportVectors(int64_t srcId, int64_t cmpId) {
  RunGuarded(kClassName, "DoCmd_ExportVectors", [&] {
    if (srcId == -1 && cmpId == -1) {
      if (SelectedLevel() != 2) return;
      srcId = SelectedIds().src;
      cmpId = SelectedIds().cmp;
    }
    // Only this export's write may name a cause.
    Win32::SetLastError(Win32::ERROR_SUCCESS);
    THeldImage held;
    char file[256] = {};
    std::string leftOutText;
    TVectExportTarget target;
    int32_t code = cmpId >= 0 && HoldImage(srcId, cmpId, held) ? Fundal::kOk : Fundal::kInvalidArg;
    CmpImageRef computed = std::move(held.computed);
    if (code == Fundal::kOk) code = computed->GetFileName(file, nullptr);
    if (code == Fundal::kOk) {
      TFileDialogRequest request;
      request.title = ProjectFormText::Msg(kMsgExportTitle);
      request.filter = kVectExportFilter;
      request.filterIndex = VectExportChoices.lastType;
      request.defaultExt = DefaultExtOfFilter(kVectExportFilter, request.filterIndex);
      request.initialDir = FileDialogFolder(GetPrjFileName());
      request.fileName = StemOf(file);
      request.refuses = [this](const std::string& chosen, int filterIndex) {
        return RefusedAsProjectsFile(VectExportTargetOf(chosen, filterIndex, VectExportChoices).fileName);
      };
      for (;;) {
        TFileDialogAnswer answer;
        if (!Dialogs().GetSaveFileName(request, answer)) return;
        target = VectExportTargetOf(answer.fileName, answer.filterIndex, VectExportChoices);
        if (MayWriteVectExport(answer.fileName, target.fileName, request.title)) break;
        // No to the question: the dialog opens again on what was typed, as after its own question.
        request.filterIndex = answer.filterIndex;
        request.defaultExt = DefaultExtOfFilter(kVectExportFilter, answer.filterIndex);
        request.initialDir = FileDialogFolder(answer.fileName);
        request.fileName = FileNameOf(answer.fileName);
      }
      NoteVectExportChoice(target.filterIndex, VectExportChoices);
      // The dialog and its "replace it?" question go before the figures are taken in and written.
      RepaintAfterDialog();
      code = ExportVectors(*computed.get(), target, leftOutText);
    }
    // Stopped from its progress window: the user knows, and nothing was written.
    if (code == Fundal::kNo) return;
    if (code != Fundal::kOk) ShowExportFailure(code, target.fileName);
    else if (!leftOutText.empty())
      Box(leftOutText, Win32::MB_OK | Win32::MB_ICONINFORMATION);
  });
}

bool TProjectFormImp::ShowImageInfo(VantorLib::IVantorImage* image, Pixora::IRasterImage* raster, int64_t srcId) {
  bool ok = false;
  RunGuarded(kClassName, "ShowImageInfo", [&] {
    Fundal::TRefPtr<VantorLib::IVantorImage> fetched;
    if (image == nullptr) {
      const TPrjItemIds ids = SelectedIds();
      THeldImage held;
      const int32_t level = SelectedLevel();
      if ((level != 1 && level != 2) || !HoldImage(ids.src, level == 2 ? ids.cmp : -1, held)) return;
      if (held.computed) fetched = Fundal::TRefPtr<VantorLib::IVantorImage>(held.computed.get());
      else fetched = Fundal::TRefPtr<VantorLib::IVantorImage>(held.source.get());
      image = fetched.get();
      srcId = ids.src;
    }
    ok = ShowImgInfoDialog(this, Project(), image, raster, static_cast<uint32_t>(srcId));
  });
  return ok;
}

} // namespace Vantor
