// Computed images stored into the project (rectified images and mosaics) and the mosaic command.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <QLabel>

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Pixora/IBaseImage.h"
#include "Pixora/IImgIOExpert.h"
#include "Pixora/IImgSaver.h"
#include "Pixora/IRasterImage.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "Toolra/FileNames.h"
#include "Toolra/TMakeAllocSafe.h"
#include "VantorLib/IVantorCmpImage.h"
#include "VantorLib/IVantorMosaicator.h"
#include "VantorLib/IVantorProject.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/VantorText.h"
#include "Win32/Win32File.h"
#include "dialogs/ProjectFormMessages.h"
#include "dialogs/ProjectPaths.h"
#include "dialogs/TMosaicSetupDlg.h"
#include "dialogs/TProgressWaitDialog.h"
#include "dialogs/TProjectFormImp.h"
#include "dialogs/WriteFailure.h"
#include "shell/DialogService.h"
#include "shell/ExceptionBox.h"
#include "shell/TMainForm.h"

namespace Vantor {

using namespace ProjectFormText;

namespace {

constexpr uint32_t kMsgMosaicStart = 4495;
constexpr uint32_t kPhaseTexts[] = {4495, 4496, 4497};
constexpr uint32_t kMsgMosaicTooLarge = 8324, kMsgMosaicNotRectified = 8325, kMsgMosaicNotStored = 8328;
constexpr uint32_t kMsgMosaicLinkUnfixed = 22107;
// The largest side of a mosaic, pixels (the component's limit).
constexpr int kMosaicLargestSide = 32000;

// Why the component made no mosaic (`answer`, then its fail reason), as the box says it.
std::string MosaicFailureText(int32_t answer, VantorLib::IVantorMosaicator& mosaicator) {
  uint32_t reason = VantorLib::kMosaicOtherFailure;
  mosaicator.GetComputeFailReason(&reason);
  if (answer == Fundal::kOutOfMemory || reason == VantorLib::kMosaicOutOfMemory) return ProjectFormText::Msg(kMsgMosaicNoMemory);
  if (reason == VantorLib::kMosaicTooLarge) return ProjectFormText::Msg(kMsgMosaicTooLarge, {kMosaicLargestSide});
  if (reason == VantorLib::kMosaicNotRectified) return ProjectFormText::Msg(kMsgMosaicNotRectified);
  if (reason == VantorLib::kMosaicUnlinkable || reason == VantorLib::kMosaicLinkOnOneLine) {
    uint32_t count = 0;
    mosaicator.GetNumSrcImages(&count);
    std::vector<Fundal::TRefPtr<VantorLib::IVantorCmpImage>> held;
    std::vector<VantorLib::IVantorCmpImage*> images;
    for (uint32_t k = 0; k < count; ++k) {
      VantorLib::VantorMosaicatorSrcImage record{};
      record.size = sizeof record;
      mosaicator.GetSrcImageAt(k, &record);
      // The copy's raster reference is the caller's to release; the image's is held until the text is made.
      if (record.raster != nullptr) record.raster->Release();
      held.push_back(Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(record.image));
      images.push_back(record.image);
    }
    int32_t placement = 0;
    mosaicator.GetOption(VantorLib::kMosaicOptionPlacement, &placement);
    if (std::string refusal = MosaicLinkRefusal(images, placement); !refusal.empty()) return refusal;
  }
  if (reason == VantorLib::kMosaicLinkOnOneLine) return ProjectFormText::Msg(kMsgMosaicLinkUnfixed);
  return ProjectFormText::Msg(kMsgMosaicNotComputed);
}

} // namespace

int32_t TProjectFormImp::BitmapSaver(Fundal::TRefPtr<Pixora::IImgSaver>& out) {
  Pixora::IImgSaver* held = nullptr;
  const int32_t code = AppImgIOExpert == nullptr ? Fundal::kFailed : AppImgIOExpert->GetImgSaver(&held);
  out = Fundal::TRefPtr<Pixora::IImgSaver>::Adopt(held);
  return code != Fundal::kOk ? code : held == nullptr ? Fundal::kFailed : Fundal::kOk;
}

int32_t TProjectFormImp::WriteNewBitmap(Pixora::IImgSaver& saver, Pixora::IRasterImage& raster, const std::string& prefix,
                                        std::string& path) {
  const std::string folder = FolderOf(GetPrjFileName());
  std::vector<std::string> recorded;
  if (const int32_t code = RecordedFileNames(folder, recorded); code != Fundal::kOk) return code;
  // The bitmap is removed when the project does not take it, so no file is left that nothing refers to.
  TClaimedFile written;
  if (!Toolra::ClaimFileInFolder(folder.c_str(), prefix.c_str(), ".bmp", recorded, written.Buffer()))
    return Fundal::kFailed;
  // A longer path would be cut in the image's record, which would name another file.
  if (!FitsImageRecord(written.Path())) {
    Win32::SetLastError(Win32::ERROR_FILENAME_EXCED_RANGE);
    return Fundal::kFailed;
  }
  if (const int32_t code = saver.SaveImageFile(Pixora::kFmtBmp, written.Path(), &raster); code != Fundal::kOk) return code;
  path = written.Path();
  written.Keep();
  return Fundal::kOk;
}

int32_t TProjectFormImp::WriteComputedBitmap(Pixora::IRasterImage& raster, const std::string& prefix, std::string& path) {
  Fundal::TRefPtr<Pixora::IImgSaver> saver;
  if (const int32_t code = BitmapSaver(saver); code != Fundal::kOk) return code;
  return WriteNewBitmap(*saver.get(), raster, prefix, path);
}

int32_t TProjectFormImp::NewThumbnail(const std::string& path, Fundal::TRefPtr<Pixora::IBaseImage>& out) {
  Pixora::IBaseImage* made = nullptr;
  const int32_t code = AppImgIOExpert == nullptr
                           ? Fundal::kFailed
                           : AppImgIOExpert->CreateThumbnailForFile(path.c_str(), 160, 128, 24, &made);
  if (code != Fundal::kOk || made == nullptr) return code != Fundal::kOk ? code : Fundal::kFailed;
  out = Fundal::TRefPtr<Pixora::IBaseImage>::Adopt(made);
  made->SetQualityLevel(100);
  return Fundal::kOk;
}

void TProjectFormImp::StoreThumbnail(VantorLib::IVantorImage& image, const std::string& path) {
  Fundal::TRefPtr<Pixora::IBaseImage> thumbnail;
  if (NewThumbnail(path, thumbnail) == Fundal::kOk) image.SetThumbnail(thumbnail.get());
}

int32_t TProjectFormImp::AddRectifiedImgToPrj(VantorLib::IVantorSrcImage* source, Pixora::IRasterImage* raster,
                                              uint32_t* cmpId) {
  int32_t answer = Fundal::kFailed;
  const bool ran = RunGuarded(kClassName, "AddRectifiedImgToPrj", [&] {
    if (source == nullptr || raster == nullptr || cmpId == nullptr) {
      answer = Fundal::kInvalidArg;
      return;
    }
    std::string path;
    answer = WriteComputedBitmap(*raster, ComputedImagePrefix(FileNameOfImage(source), "_R"), path);
    if (answer != Fundal::kOk) return;
    // Removed when the project does not take it, so no file is left that nothing refers to.
    TClaimedFile written(path);
    Pixora::IIL_IMGINFO info{};
    info.size = sizeof info;
    VantorLib::FillField(info.fileName, path);
    if (answer = source->AddComputedImage(VantorLib::kCmpKindRectified, &info, cmpId); answer != Fundal::kOk) return;
    written.Keep();
    VantorLib::IVantorCmpImage* held = nullptr;
    answer = source->GetComputedImageByID(*cmpId, &held);
    if (answer == Fundal::kOk && held != nullptr) {
      const auto computed = Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(held);
      StoreThumbnail(*computed.get(), path);
    }
    uint32_t srcId = 0, index = 0;
    source->GetID(&srcId);
    source->GetComputedImageIndex(*cmpId, &index);
    UpdatePrjTV_CmpImageAdded(srcId, index);
    UpdatePrjTVItemCaptions(); // the source's node counts its computed images
    InvalidateCmdStates(false);
  });
  return ran ? answer : Fundal::kFailed;
}

int32_t TProjectFormImp::AddMosaicizedImgToPrj(Pixora::IRasterImage* raster, uint32_t* srcId) {
  int32_t answer = Fundal::kFailed;
  const bool ran = RunGuarded(kClassName, "AddMosaicizedImgToPrj", [&] {
    if (raster == nullptr || srcId == nullptr) {
      answer = Fundal::kInvalidArg;
      return;
    }
    std::string path;
    answer = WriteComputedBitmap(*raster, ComputedImagePrefix(GetPrjFileName(), "_M"), path);
    if (answer != Fundal::kOk) return;
    // Removed when the project does not take it, so no file is left that nothing refers to.
    TClaimedFile written(path);
    Pixora::IIL_IMGINFO info{};
    info.size = sizeof info;
    if (answer = AppImgIOExpert->GetImageInfoFromFile(path.c_str(), &info); answer != Fundal::kOk) return;
    VantorLib::FillField(info.fileName, path);
    if (answer = Project()->AddSourceImage(&info, srcId); answer != Fundal::kOk) return;
    written.Keep();
    VantorLib::IVantorSrcImage* held = nullptr;
    if (Project()->GetSourceImageByID(*srcId, &held) == Fundal::kOk && held != nullptr) {
      const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(held);
      StoreThumbnail(*source.get(), path);
    }
    uint32_t count = 0;
    Project()->GetSourceImageCount(&count);
    UpdatePrjTV_SrcImageAdded(count - 1);
    UpdatePrjTVRoot();
    InvalidateCmdStates(false);
  });
  return ran ? answer : Fundal::kFailed;
}

void TProjectFormImp::DoCmd_Mosaicize() {
  RunGuarded(kClassName, "DoCmd_Mosaicize", [&] {
    TMosaicSetupParms parms{};
    {
      TMosaicSetupDlg wizard(this, Project(), this, &parms);
      if (Dialogs().RunModal(wizard) != kModalOk) return;
    }
    // The component is this command's from here on, whatever happens.
    const Fundal::TOwnedPtr<VantorLib::IVantorMosaicator> mosaicator(parms.mosaicator);
    if (!mosaicator) return;
    const std::optional<uint32_t> id = MakeMosaic(*mosaicator, parms.mosaicType);
    // Opened once the progress window has gone and the main window takes input again: opened under it,
    // the window was drawn in front while the one before kept the activation, and the commands.
    if (id.has_value()) OpenSrcImageForm(*id);
  });
}

std::optional<uint32_t> TProjectFormImp::MakeMosaic(VantorLib::IVantorMosaicator& mosaicator, int32_t mosaicType) {
  const TProgressWindowRun<TMosaicizingWaitDialog> progress(MosaicizingWaitDialog, MainForm,
                                                            QString::fromStdString(ProjectFormText::Msg(kMsgMosaicStart)));
  const Toolra::TMakeAllocSafe allocSafe;
  int32_t answer = Fundal::kOutOfMemory;
  // Held here, the only holder: storing the mosaic never frees it.
  const auto raster = Fundal::TRefPtr<Pixora::IRasterImage>::Adopt(
      Toolra::NewNoThrow<Pixora::ILTRasterImageImp>(AppImgIOExpert));
  if (raster && mosaicType == kMosaicRegistered)
    answer = mosaicator.ComputeByPoints(raster.get(), VantorImgMosCB, nullptr);
  else if (raster && mosaicType == kMosaicGeoReferenced)
    answer = mosaicator.ComputeByGeoRef(raster.get(), VantorImgMosCB, nullptr, nullptr);
  // A cancel is the user's own; every other end without a mosaic says why.
  if (answer == Fundal::kNo) return std::nullopt;
  if (answer != Fundal::kOk) {
    progress->hide();
    ShowNoMosaic(MosaicFailureText(answer, mosaicator));
    return std::nullopt;
  }
  uint32_t id = 0;
  if (const int32_t stored = AddMosaicizedImgToPrj(raster.get(), &id); stored != Fundal::kOk) {
    progress->hide();
    const std::string folder = FolderOf(GetPrjFileName());
    ShowNoMosaic(ProjectFormText::Msg(kMsgMosaicNotStored, {folder}) + "\n" +
                 (stored == Fundal::kOutOfMemory ? ProjectFormText::Msg(kMsgMosaicNoMemory) : PictureWriteFailureText(folder)));
    return std::nullopt;
  }
  return id;
}

int32_t VantorImgMosCB(uint32_t phase, uint32_t value, void* /*user*/) {
  int32_t answer = 0;
  RunGuarded(kClassName, "VantorImgMosCB", [&] {
    TMosaicizingWaitDialog* window = MosaicizingWaitDialog;
    if (window == nullptr) {
      answer = 1;
      return;
    }
    if (phase < std::size(kPhaseTexts)) window->SetPhase(QString::fromStdString(ProjectFormText::Msg(kPhaseTexts[phase])));
    answer = window->Step(static_cast<int>(std::min<uint32_t>(value, 100)));
  });
  return answer;
}

} // namespace Vantor
