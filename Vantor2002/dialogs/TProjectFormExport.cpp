// The project window's commands on one image: exporting a computed image's vectors and showing an
// image's information.
#include <cstdint>
#include <cstring>

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Pixora/IRasterImage.h"
#include "VantorLib/IVantorCmpImage.h"
#include "VantorLib/IVantorProject.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorVectorsExportParms.h"
#include "dialogs/ProjectFormMessages.h"
#include "dialogs/ProjectPaths.h"
#include "dialogs/TImgInfoDialog.h"
#include "dialogs/TProjectFormImp.h"
#include "dialogs/VectorExport.h"
#include "shell/AppHatchRegistry.h"
#include "shell/DialogService.h"
#include "shell/ExceptionBox.h"
#include "shell/TMainForm.h"

namespace Vantor {

using namespace ProjectFormText;

namespace {

constexpr uint32_t kMsgExportFailed = 4505;
constexpr uint32_t kMsgExportNoMemory = 4506;
constexpr uint32_t kMsgExportNotWritten = 4507;
constexpr uint32_t kMsgExportTitle = 4514;

using SrcImageRef = Fundal::TRefPtr<VantorLib::IVantorSrcImage>;
using CmpImageRef = Fundal::TRefPtr<VantorLib::IVantorCmpImage>;

// The holder of what a getter handed out, and the getter's code (kFailed when it handed out nothing).
template <class T>
int32_t Hold(int32_t code, T* held, Fundal::TRefPtr<T>& out) {
  out = Fundal::TRefPtr<T>::Adopt(held);
  if (code != Fundal::kOk) return code;
  return held != nullptr ? Fundal::kOk : Fundal::kFailed;
}

bool IsId(int64_t id) { return id >= 0 && id <= UINT32_MAX; }

int32_t FetchSrcImage(VantorLib::IVantorProject& project, int64_t srcId, SrcImageRef& out) {
  if (!IsId(srcId)) return Fundal::kInvalidArg;
  VantorLib::IVantorSrcImage* held = nullptr;
  const int32_t code = project.GetSourceImageByID(static_cast<uint32_t>(srcId), &held);
  return Hold(code, held, out);
}

int32_t FetchCmpImage(VantorLib::IVantorProject& project, int64_t srcId, int64_t cmpId, CmpImageRef& out) {
  SrcImageRef source;
  if (const int32_t code = FetchSrcImage(project, srcId, source); code != Fundal::kOk) return code;
  if (!IsId(cmpId)) return Fundal::kInvalidArg;
  VantorLib::IVantorCmpImage* held = nullptr;
  const int32_t code = source->GetComputedImageByID(static_cast<uint32_t>(cmpId), &held);
  return Hold(code, held, out);
}

// The file name without folder and extension.
std::string StemOf(const std::string& path) {
  const std::string file = FileNameOf(path);
  return file.substr(0, file.rfind('.'));
}

int32_t ExportVectors(VantorLib::IVantorCmpImage& image, const TFileDialogAnswer& target) {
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
  VantorLib::IVantorVectors* held = nullptr;
  const int32_t code = image.GetVectors(&held);
  Fundal::TRefPtr<VantorLib::IVantorVectors> vectors;
  if (const int32_t holding = Hold(code, held, vectors); holding != Fundal::kOk) return holding;
  return vectors->ExportToFile(&parms);
}

void ShowExportFailure(int32_t code) {
  const uint32_t reason = code == Fundal::kOutOfMemory ? kMsgExportNoMemory : kMsgExportNotWritten;
  Box(ProjectFormText::Msg(kMsgExportFailed) + "\n" + ProjectFormText::Msg(reason), Win32::MB_OK | Win32::MB_ICONERROR);
}

} // namespace

void TProjectFormImp::DoCmd_ExportVectors(int64_t srcId, int64_t cmpId) {
  RunGuarded(kClassName, "DoCmd_ExportVectors", [&] {
    if (srcId == -1 && cmpId == -1) {
      if (SelectedLevel() != 2) return;
      srcId = SelectedIds().src;
      cmpId = SelectedIds().cmp;
    }
    CmpImageRef computed;
    char file[256] = {};
    int32_t code = FetchCmpImage(*Project(), srcId, cmpId, computed);
    if (code == Fundal::kOk) code = computed->GetFileName(file, nullptr);
    if (code == Fundal::kOk) {
      TFileDialogRequest request;
      request.title = ProjectFormText::Msg(kMsgExportTitle);
      request.filter = kVectExportFilter;
      request.defaultExt = kVectExportDefExt;
      request.fileName = StemOf(file);
      TFileDialogAnswer answer;
      if (!Dialogs().GetSaveFileName(request, answer)) return;
      code = ExportVectors(*computed.get(), answer);
    }
    if (code != Fundal::kOk) ShowExportFailure(code);
  });
}

bool TProjectFormImp::ShowImageInfo(VantorLib::IVantorImage* image, Pixora::IRasterImage* raster, int64_t srcId) {
  bool ok = false;
  RunGuarded(kClassName, "ShowImageInfo", [&] {
    Fundal::TRefPtr<VantorLib::IVantorImage> fetched;
    if (image == nullptr) {
      const TPrjItemIds ids = SelectedIds();
      SrcImageRef source;
      CmpImageRef computed;
      if (SelectedLevel() == 1 && FetchSrcImage(*Project(), ids.src, source) == Fundal::kOk)
        fetched = Fundal::TRefPtr<VantorLib::IVantorImage>(source.get());
      else if (SelectedLevel() == 2 && FetchCmpImage(*Project(), ids.src, ids.cmp, computed) == Fundal::kOk)
        fetched = Fundal::TRefPtr<VantorLib::IVantorImage>(computed.get());
      if (!fetched) return;
      image = fetched.get();
      srcId = ids.src;
    }
    ok = ShowImgInfoDialog(this, Project(), image, raster, static_cast<uint32_t>(srcId));
  });
  return ok;
}

} // namespace Vantor
