#include "imagewindows/ImageTurnCrop.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <numbers>
#include <system_error>
#include <utility>

#include "Fundal/LittleEndian.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Gestra/IToolManagerOwner.h"
#include "Imaging/ExifCarry.h"
#include "Pictal/IGfxZoomer.h"
#include "Pixora/IImgIOExpert.h"
#include "Pixora/IImgSaver.h"
#include "Pixora/IRasterImage.h"
#include "Toolra/CheckedFormat.h"
#include "VantorLib/IVantorImage.h"
#include "VantorLib/ProjectFileOwner.h"
#include "Win32/MessageBox.h"
#include "Win32/Win32File.h"
#include "dialogs/FileOwnershipText.h"
#include "dialogs/ProjectImageWindows.h"
#include "dialogs/ProjectPaths.h"
#include "dialogs/TProjectFormImp.h"
#include "dialogs/WriteFailure.h"
#include "imagewindows/TBaseImageForm.h"
#include "imagewindows/TImageMagnifier.h"
#include "shell/AppMessages.h"
#include "shell/DialogService.h"
#include "shell/ExceptionBox.h"
#include "shell/TMainForm.h"
#include "shell/TScrollPaintBox.h"

namespace Vantor {

using namespace Fundal;
using VantorLib::VantorVectorGFx;

namespace {

constexpr uint16_t kCmdTurnCCW = 413, kCmdTurnCW = 414, kCmdCrop = 415;
constexpr uint32_t kWhite = 0xFFFFFF;
// The turned image's new pixels are the nearest old ones: quarter turns move pixels, nothing is resampled.
constexpr int32_t kNearestPixel = 0;

constexpr uint32_t kMsgTurnFailed = 6200, kMsgNoMemory = 6201, kMsgNoMemoryTail = 6202, kMsgErrorCode = 6203,
                   kMsgCropFailed = 6204, kMsgCropped = 6205, kMsgTurned = 6211, kMsgOutsideImage = 6212,
                   kMsgNotTheProjectsFile = 6213, kMsgImageNotSaved = 4491;
// A file outside the project's folder that no project of its own folder names: the user's (a photo added
// without its copy).
constexpr uint32_t kMsgTheUsersFile = 23070;
// The lines under either question: what OK and Cancel do; where the change goes to a new file, the line
// saying so ("%s" the new file, "%s" the file that stays, "%s" the project that names it) stands for
// the first two.
constexpr uint32_t kMsgUndoLines[] = {6208, 6209};
// "OK keeps the change: the file %s is written anew ..., keeping the camera's data it holds".
constexpr uint32_t kMsgRewritesFile = 23404;
constexpr uint32_t kMsgChangeGoesToNewFile = 23010;
// As that line, for a file the project found where it lies ("%s" the new file, "%s" the file that
// stays) and for one nothing can judge (the same, then "%s" why).
constexpr uint32_t kMsgChangeSparesUsersFile = 23491, kMsgChangeSparesUnjudgedFile = 23492;
// OK answered after the file came to be another's: "%s" the sentence saying why it stays.
constexpr uint32_t kMsgOwnerChangedSinceQuestion = 23493;

VantorVectorGFx ImageGFx(int32_t operation) {
  VantorVectorGFx fx{};
  fx.size = sizeof fx;
  fx.operation = operation;
  fx.flags = VantorLib::kGFxImage;
  return fx;
}

constexpr std::size_t kTurnAngleAt = 32; // after the image centre and the world centre

std::string Messages(std::initializer_list<uint32_t> ids) {
  std::string text;
  for (const uint32_t id : ids) text += GetAppMessage(id);
  return text;
}

void ShowError(const std::string& text) { Dialogs().MessageBox(text, "", Win32::MB_OK | Win32::MB_ICONERROR); }

// A raster operation or the records' move failed with `code` under the heading `head`.
void ShowFailure(uint32_t head, int32_t code) {
  if (code == kOutOfMemory) return ShowError(Messages({head, kMsgNoMemory, kMsgNoMemoryTail}));
  ShowError(Toolra::FormatChecked(Messages({head, kMsgErrorCode}), {code}));
}

} // namespace

// -- Records ----------------------------------------------------------------------------------------------

VantorVectorGFx MoveGFx(double dx, double dy) {
  VantorVectorGFx fx = ImageGFx(VantorLib::kGFxMove);
  PutLE(fx.operands, dx);
  PutLE(fx.operands + 8, dy);
  return fx;
}

VantorVectorGFx TurnGFx(double radians) {
  VantorVectorGFx fx = ImageGFx(VantorLib::kGFxRotate); // about the image origin; no world centre
  PutLE(fx.operands + kTurnAngleAt, radians);
  return fx;
}

VantorVectorGFx InverseGFx(const VantorVectorGFx& fx) {
  ORTIVEX_ASSERT(fx.operation == VantorLib::kGFxMove || fx.operation == VantorLib::kGFxRotate);
  if (fx.operation == VantorLib::kGFxRotate) return TurnGFx(-GetLE<double>(fx.operands + kTurnAngleAt));
  return MoveGFx(-GetLE<double>(fx.operands), -GetLE<double>(fx.operands + 8));
}

std::vector<VantorVectorGFx> InverseMoves(const std::vector<VantorVectorGFx>& moves) {
  std::vector<VantorVectorGFx> back;
  back.reserve(moves.size());
  for (auto move = moves.rbegin(); move != moves.rend(); ++move) back.push_back(InverseGFx(*move));
  return back;
}

std::vector<VantorVectorGFx> TurnMoves(int32_t angle, uint32_t width, uint32_t height) {
  const double radians = -(angle * 0.01 * std::numbers::pi / 180);
  // A counter-clockwise turn swings the drawing into negative x, a clockwise one into negative y.
  return {TurnGFx(radians), angle < 0 ? MoveGFx(width, 0) : MoveGFx(0, height)};
}

bool ClipCropRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t width, uint32_t height, T_IRECT2D* kept) {
  if (width == 0 || height == 0) return false;
  const int64_t left = std::max<int64_t>(std::min(x0, x1), 0), top = std::max<int64_t>(std::min(y0, y1), 0);
  const int64_t right = std::min<int64_t>(std::max(x0, x1), int64_t{width} - 1);
  const int64_t bottom = std::min<int64_t>(std::max(y0, y1), int64_t{height} - 1);
  if (left > right || top > bottom) return false;
  *kept = {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
           static_cast<int32_t>(bottom)};
  return true;
}

std::vector<VantorVectorGFx> CropMoves(const T_IRECT2D& kept, uint32_t height) {
  return {MoveGFx(-static_cast<double>(kept.xMin), kept.yMax + 1.0 - height)};
}

int32_t SaveImageOver(Pixora::IImgSaver& saver, Pixora::IBaseImage* image, const std::string& path,
                      const std::string& keptFrom) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  // The saver picks the format by the extension: the temporary name keeps it.
  const std::string extension = target.extension().string();
  std::string name = target.stem().string();
  name.insert(name.begin(), '.');
  name.append("~XXXXXX").append(extension);
  std::string temporary = (target.parent_path() / name).string();
  Win32::SetLastError(Win32::ERROR_SUCCESS);
  const int fd = ::mkstemps(temporary.data(), static_cast<int>(extension.size()));
  if (fd < 0) {
    Win32::NoteCreateFailure();
    return kFailed;
  }
  ::close(fd);
  std::error_code error;
  int32_t code = saver.SaveImageFile(Pixora::kFmtAny, temporary.c_str(), image);
  // A turn or crop is of the same photo: its camera's make, focal length and date stay true of it.
  if (code == kOk) code = Imaging::CarryExif(keptFrom.c_str(), temporary.c_str());
  if (code == kOk) {
    if (const fs::file_status old = fs::status(target, error); !error && fs::exists(old))
      fs::permissions(temporary, old.permissions(), error);
    fs::rename(temporary, target, error);
    if (!error) return kOk;
  }
  fs::remove(temporary, error);
  return code != kOk ? code : kFailed;
}

std::string RewriteQuestionLines(const std::string& file) {
  std::string text = Toolra::FormatChecked(GetAppMessage(kMsgRewritesFile), {file});
  for (const uint32_t id : kMsgUndoLines) text += GetAppMessage(id);
  return text;
}

// -- The window's steps ----------------------------------------------------------------------------------

int32_t TBaseImageForm::MoveImageRecords(const VantorVectorGFx&) { return kNotImplemented; }

VantorLib::IVantorImage* TBaseImageForm::TurnCropImage() const { return nullptr; }

std::string TBaseImageForm::TurnCropFileName() const { return VantorLib::FileNameOfImage(TurnCropImage()); }

int32_t TBaseImageForm::RecordTurnCropFile(const std::string& file) {
  VantorLib::IVantorImage* image = TurnCropImage();
  if (image == nullptr) return kNotImplemented;
  if (const int32_t code = image->SetFileName(file.c_str()); code != kOk) return code;
  return VantorLib::SetFileOrigin(image, VantorLib::TFileOrigin::kMade);
}

// The files the project makes (a rectified image, a mosaic, a scan, a photo's copy) lie in its folder: one
// named elsewhere is another project's, as a copied project folder still names its original's files, or
// the user's own photo, and turning it here would change it under its owner. One in the folder that the
// project did not make, that a variant saved beside names too, or that nothing can judge is kept: a
// change goes to a new file.
VantorLib::TFileOwnership TBaseImageForm::TurnCropFileOwnership() const {
  const auto* projectWindow = dynamic_cast<const TProjectForm*>(ProjectForm.data());
  if (projectWindow == nullptr) return {VantorLib::TFileOwner::kProject, {}, {}, {}};
  return VantorLib::FileOwnership(TurnCropFileName().c_str(), projectWindow->GetPrjFileName().c_str(),
                                  VantorLib::FileOriginOf(TurnCropImage()));
}

// Said before anything changes, so that nothing has to be taken back.
bool TBaseImageForm::RefusedAsNotTheProjects() {
  if (TurnCropFileOwnership().owner != VantorLib::TFileOwner::kElsewhere) return false;
  // Judged from the file's own folder: a project there that names it (a copied project's original) is
  // its owner; with none, the file is the user's.
  const std::string file = TurnCropFileName();
  const VantorLib::TFileOwner owner =
      VantorLib::FileOwnership(file.c_str(), file.c_str(), VantorLib::TFileOrigin::kMade).owner;
  const uint32_t message = owner == VantorLib::TFileOwner::kProject ? kMsgTheUsersFile : kMsgNotTheProjectsFile;
  ShowError(Toolra::FormatChecked(GetAppMessage(message), {file}));
  return true;
}

void TBaseImageForm::ReplaceRaster(Pixora::IRasterImage* raster) {
  Pixora::IRasterImage* old = std::exchange(image_, raster);
  // The magnifier reads the raster it was made with.
  if (magnifier_ != nullptr) {
    HideMagnifier();
    ShowMagnifier();
  }
  if (old != nullptr) old->Release();
  paintBox_->Invalidate();
}

void TBaseImageForm::DoCmd_ImageRotateOrCrop(uint16_t cmdId) {
  if (toolOwner_ != nullptr) toolOwner_->SelectToolByName("_select");
  if (cmdId == kCmdCrop && RefusedAsNotTheProjects()) return;
  switch (cmdId) {
  case kCmdTurnCCW: RotateImage(kQuarterTurnCCW); break;
  case kCmdTurnCW: RotateImage(kQuarterTurnCW); break;
  case kCmdCrop:
    if (toolOwner_ != nullptr) toolOwner_->SelectToolByName("_selectcroprect");
    break;
  default: break;
  }
}

void TBaseImageForm::RotateImage(int32_t angle) {
  RunGuarded(ClassName(), "RotateImage", [&] {
    uint32_t w0 = 0, h0 = 0, w1 = 0, h1 = 0;
    if (image_ == nullptr || image_->GetDimensions(&w0, &h0) != kOk || RefusedAsNotTheProjects()) return;
    if (const int32_t code = image_->Rotate(angle, kWhite, kNearestPixel); code != kOk)
      return ShowFailure(kMsgTurnFailed, code);
    image_->GetDimensions(&w1, &h1);
    const std::vector<VantorVectorGFx> moves = TurnMoves(angle, w1, h1);
    if (const int32_t code = MoveRecordsOrTakeBack(moves); code != kOk) {
      image_->Rotate(-angle, kWhite, kNearestPixel);
      return ShowFailure(kMsgTurnFailed, code);
    }
    ShowResizedImage(w1, h1);
    if (ConfirmAndSave(kMsgTurned, kMsgTurnFailed)) return;
    image_->Rotate(-angle, kWhite, kNearestPixel);
    UndoTurnOrCrop(moves, w0, h0);
  });
}

void TBaseImageForm::CropImage(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  RunGuarded(ClassName(), "CropImage", [&] {
    uint32_t w = 0, h = 0, w1 = 0, h1 = 0;
    if (image_ == nullptr || image_->GetDimensions(&w, &h) != kOk || RefusedAsNotTheProjects()) return;
    // The raster refuses a rectangle reaching past it: the part on it is cut, and the drawing moves by
    // that part's corner, so it stays on its picture whatever was drawn.
    T_IRECT2D kept{};
    if (!ClipCropRect(x0, y0, x1, y1, w, h, &kept)) return ShowError(Messages({kMsgCropFailed, kMsgOutsideImage}));
    if (const int32_t code = image_->Crop(&kept); code != kOk) return ShowFailure(kMsgCropFailed, code);
    image_->GetDimensions(&w1, &h1);
    const std::vector<VantorVectorGFx> moves = CropMoves(kept, h);
    if (const int32_t code = MoveRecordsOrTakeBack(moves); code != kOk) {
      ReloadRaster(); // the cut pixels are only in the file
      return ShowFailure(kMsgCropFailed, code);
    }
    ShowResizedImage(w1, h1);
    if (ConfirmAndSave(kMsgCropped, kMsgCropFailed)) return;
    UndoTurnOrCrop(moves, w, h);
  });
}

void TBaseImageForm::ShowResizedImage(uint32_t width, uint32_t height) {
  zoomer_->SetBaseExts(width, height);
  zoomer_->SetMaxZoomedExts(kMaxZoomedExtent, kMaxZoomedExtent);
  RebuildDisplayList(1);
  UpdateScrollRanges();
}

// Moves the records; when one move fails, the moves made before it are taken back and its code
// answered, so the records never stay half moved.
int32_t TBaseImageForm::MoveRecordsOrTakeBack(const std::vector<VantorVectorGFx>& moves) {
  for (std::size_t i = 0; i < moves.size(); ++i) {
    if (const int32_t code = MoveImageRecords(moves[i]); code != kOk) {
      const std::vector<VantorVectorGFx> made(moves.begin(), moves.begin() + static_cast<std::ptrdiff_t>(i));
      for (const VantorVectorGFx& back : InverseMoves(made)) MoveImageRecords(back);
      return code;
    }
  }
  return kOk;
}

namespace {

// The lines under a turn's or crop's question where the change goes to the new file `target` and
// `file`, which `ownership` keeps, stays.
std::string NewFileLines(const std::string& target, const std::string& file,
                         const VantorLib::TFileOwnership& ownership) {
  std::string text;
  switch (ownership.owner) {
  case VantorLib::TFileOwner::kOtherProject:
    text = Toolra::FormatChecked(GetAppMessage(kMsgChangeGoesToNewFile), {target, file, ownership.otherProject});
    break;
  case VantorLib::TFileOwner::kUsers:
    text = Toolra::FormatChecked(GetAppMessage(kMsgChangeSparesUsersFile), {target, file});
    break;
  default:
    text = Toolra::FormatChecked(GetAppMessage(kMsgChangeSparesUnjudgedFile), {target, file, NotKnownText(ownership)});
    break;
  }
  for (const uint32_t id : kMsgUndoLines) text += GetAppMessage(id);
  return text;
}

} // namespace

// True when the user kept the change and the image file took it (the project is then saved); false
// when the change is to be undone.
bool TBaseImageForm::ConfirmAndSave(uint32_t question, uint32_t failureHead) {
  const VantorLib::TFileOwnership ownership = TurnCropFileOwnership();
  auto* projectWindow = dynamic_cast<TProjectFormImp*>(ProjectForm.data());
  const std::string file = TurnCropFileName();
  // A file that is not the project's to rewrite stays as it is: the change goes to a new file of this
  // project, claimed before the question so that the question names it.
  TClaimedFile claimed;
  const bool toNewFile = ownership.owner != VantorLib::TFileOwner::kProject;
  if (toNewFile && (projectWindow == nullptr || !projectWindow->ClaimChangedImageFile(file, claimed))) {
    ShowError(GetAppMessage(failureHead) + GetAppMessage(kMsgImageNotSaved) + "\n" +
              PictureWriteFailureText(FolderOf(file)));
    return false;
  }
  std::string text = GetAppMessage(question);
  if (toNewFile) {
    text += NewFileLines(claimed.Path(), file, ownership);
  } else {
    text += RewriteQuestionLines(file);
  }
  if (Dialogs().MessageBox(text, "", Win32::MB_OKCANCEL | Win32::MB_ICONQUESTION) != Win32::IDOK) return false;
  // Judged again right before the write: a variant saved beside while the question was up may name the
  // file now, and the question's answer no longer holds.
  if (!toNewFile) {
    if (const VantorLib::TFileOwnership now = TurnCropFileOwnership(); now.owner != VantorLib::TFileOwner::kProject) {
      ShowError(Toolra::FormatChecked(GetAppMessage(kMsgOwnerChangedSinceQuestion), {FileStaysText(file, now)}));
      return false;
    }
  }
  image_->SetQualityLevel(kTurnCropQuality);
  const std::string target = toNewFile ? std::string(claimed.Path()) : file;
  if (SaveRasterTo(target) != kOk) {
    ShowError(GetAppMessage(failureHead) + GetAppMessage(kMsgImageNotSaved) + "\n" +
              PictureWriteFailureText(FolderOf(target)));
    return false;
  }
  if (toNewFile) {
    // Recorded before the file is kept: a record that refuses it leaves the project naming its old file,
    // whose picture the undone change matches, and the new file goes.
    if (RecordTurnCropFile(target) != kOk) {
      ShowError(GetAppMessage(failureHead) + GetAppMessage(kMsgImageNotSaved));
      return false;
    }
    claimed.Keep();
    UpdateImageWindowCaption(*this);
    if (projectWindow != nullptr) projectWindow->UpdatePrjTVItemCaptions();
  }
  if (auto* project = dynamic_cast<TProjectForm*>(ProjectForm.data()); project != nullptr) project->SavePrj(false);
  return true;
}

int32_t TBaseImageForm::SaveRasterTo(const std::string& file) {
  if (file.empty()) return kInvalidArg;
  Pixora::IImgSaver* held = nullptr;
  if (AppImgIOExpert == nullptr || AppImgIOExpert->GetImgSaver(&held) != kOk || held == nullptr) return kFailed;
  const auto saver = TRefPtr<Pixora::IImgSaver>::Adopt(held);
  return SaveImageOver(*saver.get(), image_, file, TurnCropFileName());
}

// The records move back and the view takes the old size; the raster is read again from the file, which
// still holds the picture as it was. A raster that cannot be read leaves the one the window has.
void TBaseImageForm::UndoTurnOrCrop(const std::vector<VantorVectorGFx>& moves, uint32_t width, uint32_t height) {
  for (const VantorVectorGFx& back : InverseMoves(moves)) MoveImageRecords(back);
  ShowResizedImage(width, height);
  ReloadRaster();
}

void TBaseImageForm::ReloadRaster() {
  auto* projectWindow = dynamic_cast<TProjectFormImp*>(ProjectForm.data());
  const std::string file = TurnCropFileName();
  if (projectWindow == nullptr || file.empty()) return;
  Pixora::IRasterImage* loaded = nullptr;
  if (projectWindow->LoadImageFromFile(file, &loaded) == kOk && loaded != nullptr) ReplaceRaster(loaded);
}

} // namespace Vantor
