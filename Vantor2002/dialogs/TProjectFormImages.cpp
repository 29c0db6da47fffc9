// Adding, removing and acquiring the project's images.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QListWidget>
#include <QTreeWidget>

#include "Contara/ITaggedValSet.h"
#include "Contara/TaggedValSetValue.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Pixora/IBaseImage.h"
#include "Pixora/IImgIOExpert.h"
#include "Pixora/IImgIOProvider.h"
#include "Pixora/IImgLoader.h"
#include "Pixora/IImgSaver.h"
#include "Pixora/IRasterImage.h"
#include "Rastrel/IImgIOTWAINExpert.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "Toolra/FileNames.h"
#include "VantorLib/IVantorCmpImage.h"
#include "VantorLib/IVantorProject.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/VantorText.h"
#include "Win32/TReplacingFile.h"
#include "Win32/Win32File.h"
#include "dialogs/ExifFocalDistance.h"
#include "dialogs/ExifTree.h"
#include "dialogs/FileOwnershipText.h"
#include "dialogs/MovedImageFile.h"
#include "dialogs/OpenImageProgress.h"
#include "dialogs/ProjectFormMessages.h"
#include "dialogs/ProjectImageWindows.h"
#include "dialogs/ProjectPaths.h"
#include "dialogs/SrcImgPointsLayout.h"
#include "dialogs/SrcImgRectificationRun.h"
#include "dialogs/TProjectFormImp.h"
#include "dialogs/WriteFailure.h"
#include "shell/DialogService.h"
#include "shell/ExceptionBox.h"
#include "shell/TMainForm.h"
#include "shell/UiGuards.h"

namespace Vantor {

using namespace ProjectFormText;

namespace {

// The lines, one under the other.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text.append(text.empty() ? "" : "\n").append(line);
  return text;
}

constexpr uint32_t kExifMainSet = 0;
constexpr uint32_t kExifSubSet = 1;
// A damaged file, with the size its header declares: in the add box (between 11000 and 11002), and
// in the open box (for 4484).
constexpr uint32_t kMsgDamagedNotAdded = 4521;
constexpr uint32_t kMsgDamagedNotShown = 4522;
constexpr uint32_t kMsgDataUnreadable = 21700; // in the add box, between 11000 and 11002
// A file to read that is no regular file (a named pipe, a device, a folder): in the add box, between 11000
// and 11002; in the open box, in place of 4484.
constexpr uint32_t kMsgNoRegularFileNotAdded = 22835, kMsgNoRegularFile = 22836;
// The part of a refusal for a photo whose path the project could not record whole.
constexpr uint32_t kMsgPathNotRecordedNotAdded = 23054;
constexpr uint32_t kMsgNotInProjectFolder = 8350; // "%s": the path looked for in the project's folder
constexpr uint32_t kMsgOtherInProjectFolder = 21507; // "%s": the file of that name in the project's folder
// Where to put a photo not found so that it is found: "%s", "%s" its path and the project's folder's
// file of its name; "%s" its path alone.
constexpr uint32_t kMsgPutPhotoEitherPlace = 22626, kMsgPutPhotoAtItsPath = 22627;
constexpr uint32_t kMsgAddNoMemory = 8311, kMsgAddPathNotUtf8 = 8312; // "%s": the image's path

template <std::size_t N>
void FillIfEmpty(char (&field)[N], std::string_view text) {
  if (field[0] == '\0') VantorLib::FillField(field, text);
}

// "year:month:day hour:minute:second" into the record while its date is unset; a text out of range
// leaves it unset.
void TakeDate(const Contara::TaggedValSetValue& value, VantorLib::VantorImageInfo& info) {
  if (value.type != Contara::kTaggedValString || value.count < 20 || info.year != VantorLib::kImageDateUnset) return;
  const std::string text(ExifText(value));
  long year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (std::sscanf(text.c_str(), "%ld:%ld:%ld %ld:%ld:%ld", &year, &month, &day, &hour, &minute, &second) != 6) return;
  if (year <= 1900 || year >= VantorLib::kImageDateUnset || month < 1 || month > 12 || day < 1 || day > 31 ||
      hour < 0 || hour > 24 || minute < 0 || minute > 59 || second < 0 || second > 59)
    return;
  info.year = static_cast<uint16_t>(year);
  info.month = static_cast<uint16_t>(month);
  info.day = static_cast<uint16_t>(day);
  info.hour = static_cast<uint8_t>(hour);
  info.minute = static_cast<uint8_t>(minute);
  info.second = static_cast<uint8_t>(second);
}

void TakeValue(uint32_t setId, const Contara::TaggedValSetValue& value, VantorLib::VantorImageInfo& info) {
  const bool text = value.type == Contara::kTaggedValString;
  const bool single = value.type == Contara::kTaggedValFloat && value.count == 1;
  if (setId == kExifMainSet) {
    switch (value.tag) {
    case 270: if (text) FillIfEmpty(info.subject, ExifText(value)); break;
    case 306: TakeDate(value, info); break;
    case 315: if (text) FillIfEmpty(info.author, ExifText(value)); break;
    default: break;
    }
  } else if (setId == kExifSubSet) {
    switch (value.tag) {
    case 36867:
    case 36868: TakeDate(value, info); break;
    case 37382: if (single && !(info.objDist > 0)) info.objDist = value.data.asFloat; break;
    case 37510: if (text) FillIfEmpty(info.description, ExifText(value)); break;
    default: break;
    }
  }
}

// The size a damaged file's header declares, as its information gives it; false when that fails too.
bool DeclaredSize(const std::string& file, uint32_t& width, uint32_t& height) {
  Pixora::IIL_IMGINFO info{};
  info.size = sizeof info;
  if (AppImgIOExpert == nullptr || file.size() >= sizeof info.fileName) return false;
  const int32_t code = AppImgIOExpert->GetImageInfoFromFile(file.c_str(), &info);
  if (code != Fundal::kOk && code != Pixora::kImgDamaged) return false;
  width = info.width;
  height = info.height;
  return true;
}

} // namespace

void ExifToImageInfo(Contara::ITaggedValSet* set, const Pixora::IIL_IMGINFO& photo, VantorLib::VantorImageInfo& info) {
  if (set == nullptr) return;
  uint32_t setId = 0, count = 0, subSets = 0;
  set->GetSetID(&setId);
  set->GetValueCount(&count);
  for (uint32_t k = 0; k < count; ++k) {
    Contara::TaggedValSetValue value{};
    value.size = sizeof value;
    if (set->GetValue(k, &value) == Fundal::kOk) TakeValue(setId, value, info);
  }
  // The focal distance comes from the Exif IFD's tags together (the focal length or the 35-mm
  // equivalent alone), as the rectification run converts them, with the photo's own size and density.
  if (setId == kExifSubSet && !(info.focalDist > 0)) {
    const TExifFocal focal = ExifFocalDistance(*set, PhotoDpi(photo.horzDpi), PhotoDpi(photo.vertDpi), photo.width, photo.height);
    if (focal.kind == TExifFocalKind::kFixed) info.focalDist = focal.metres;
  }
  set->GetSubSetCount(&subSets);
  for (uint32_t k = 0; k < subSets; ++k) {
    Contara::ITaggedValSet* sub = nullptr;
    if (set->GetSubSet(k, &sub) != Fundal::kOk || sub == nullptr) continue;
    const auto held = Fundal::TRefPtr<Contara::ITaggedValSet>::Adopt(sub);
    ExifToImageInfo(sub, photo, info);
  }
}

int32_t TProjectFormImp::ForEachImage(const std::function<void(VantorLib::IVantorImage&)>& visit) const {
  int32_t answer = Fundal::kOk;
  // Whether a step gave nothing; its code (kFailed for an image that is null) is kept when first.
  const auto failed = [&](int32_t code, bool given) {
    if (code == Fundal::kOk && given) return false;
    if (answer == Fundal::kOk) answer = code != Fundal::kOk ? code : Fundal::kFailed;
    return true;
  };
  uint32_t count = 0;
  failed(Project()->GetSourceImageCount(&count), true);
  for (uint32_t k = 0; k < count; ++k) {
    VantorLib::IVantorSrcImage* heldSource = nullptr;
    const int32_t sourceCode = Project()->GetSourceImage(k, &heldSource);
    if (failed(sourceCode, heldSource != nullptr)) continue;
    const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource);
    visit(*source.get());
    uint32_t computedCount = 0;
    failed(source->GetComputedImageCount(&computedCount), true);
    for (uint32_t c = 0; c < computedCount; ++c) {
      VantorLib::IVantorCmpImage* heldComputed = nullptr;
      const int32_t computedCode = source->GetComputedImage(c, &heldComputed);
      if (failed(computedCode, heldComputed != nullptr)) continue;
      const auto computed = Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(heldComputed);
      visit(*computed.get());
    }
  }
  return answer;
}

int32_t TProjectFormImp::RecordedFileNames(const std::string& folder, std::vector<std::string>& names) const {
  names.push_back(FileNameOf(GetPrjFileName()));
  const int32_t answer = ForEachImage(
      [&](VantorLib::IVantorImage& image) {
        names.push_back(Toolra::RecordedFileName(VantorLib::FileNameOfImage(&image)));
      });
  if (answer != Fundal::kOk) return answer;
  return VantorLib::AddNamesRecordedIn(folder.c_str(), GetPrjFileName().c_str(), names);
}

bool TProjectFormImp::ImageFileInUse(const std::string& path) const {
  bool used = false;
  ForEachImage([&](VantorLib::IVantorImage& image) {
    char name[256] = {};
    if (!used && image.GetFileName(name, nullptr) == Fundal::kOk && name[0] != '\0') used = Toolra::SameFile(name, path.c_str());
  });
  return used;
}

bool TProjectFormImp::ClaimProjectFile(const std::string& folder, const std::string& name, TClaimedFile& claimed,
                                       bool* renamed) const {
  std::vector<std::string> recorded;
  return RecordedFileNames(folder, recorded) == Fundal::kOk &&
         Toolra::ClaimFileNamed(folder.c_str(), name.c_str(), recorded, claimed.Buffer(), renamed);
}

void TProjectFormImp::ShowRenamedCopies(const std::vector<std::string>& lines) {
  if (!lines.empty()) Box(Msg(kMsgCopiesRenamed) + "\n" + JoinLines(lines), Win32::MB_OK | Win32::MB_ICONINFORMATION);
}

void TProjectFormImp::ShowCopiesNotMade(uint32_t heading, const std::string& folder, const std::vector<std::string>& lines) {
  if (!lines.empty()) Box(Msg(heading, {folder}) + "\n" + JoinLines(lines), Win32::MB_OK | Win32::MB_ICONWARNING);
}

void TProjectFormImp::UpdateImageWindowCaptions() {
  for (const TImgForm& form : imgForms_)
    if (form.window != nullptr) UpdateImageWindowCaption(*form.window);
}

void TProjectFormImp::ShowImageFileNames() {
  UpdateImageWindowCaptions();
  UpdatePrjTVItemCaptions();
  PrjImgList().viewport()->update();
}

void TProjectFormImp::DoCmd_AddSrcImage(const std::string& path) {
  RunGuarded(kClassName, "DoCmd_AddSrcImage", [&] {
    uint32_t count = 0;
    const int32_t counted = Project()->GetSourceImageCount(&count);
    if (counted == Fundal::kOk && count >= kMaxSourceImages) {
      Box(Msg(4454) + "\r\n" + Msg(4455, {static_cast<int>(kMaxSourceImages)}), Win32::MB_OK | Win32::MB_ICONINFORMATION);
      return;
    }
    if (!path.empty()) {
      uint32_t id = 0;
      AddSourceImgToPrj(path, &id);
      return;
    }
    if (counted != Fundal::kOk) {
      Box(Msg(4462), Win32::MB_OK | Win32::MB_ICONERROR);
      return;
    }
    TFileDialogRequest request;
    request.title = Msg(4512);
    request.initialDir = FileDialogFolder(GetPrjFileName());
    request.multiSelect = true;
    TFileDialogAnswer answer;
    if (!Dialogs().GetOpenFileName(request, answer)) return;
    AddChosenFiles(ChosenFiles(answer));
  });
}

void TProjectFormImp::AddChosenFiles(const std::vector<std::string>& files) {
  // Without a project file there is no project folder to copy into. A file that is refused unread (a
  // named pipe, a device, a folder) is nothing to copy: the user is not asked about it.
  const std::string folder = FolderOf(GetPrjFileName());
  bool copy = false;
  if (!folder.empty())
    for (const std::string& file : files)
      if (!SameFolder(FolderOf(file), folder) && !Toolra::NoRegularFile(file.c_str())) {
        copy = Box(Msg(4550), Win32::MB_YESNO | Win32::MB_ICONQUESTION) == Win32::IDYES;
        break;
      }
  AddImageFiles(files, copy, /*limited=*/true, nullptr);
}

int32_t TProjectFormImp::AddSourceImgToPrj(const std::string& path, uint32_t* id) {
  int32_t answer = Fundal::kFailed;
  const bool ran = RunGuarded(kClassName, "AddSourceImgToPrj",
                              [&] { answer = AddImageFiles({path}, /*copy=*/false, /*limited=*/false, id); });
  if (!ran) answer = Fundal::kFailed;
  if (id != nullptr && answer != Fundal::kOk) *id = VantorLib::VPRJ_BADIMGID;
  return answer;
}

// One file of an addition, read before the project takes anything: its information, EXIF values and
// thumbnail, and its copy into the project folder, which takes its name only when the addition is kept.
struct TProjectFormImp::TImageToAdd {
  std::string file;   // as chosen
  std::string target; // the copy's name in the project folder; empty when it is not copied
  Pixora::IIL_IMGINFO info{};
  Fundal::TRefPtr<Metavue::IExifInfoSet> exif;
  Fundal::TRefPtr<Pixora::IBaseImage> thumbnail;
  TClaimedFile claimed; // the copy's name, removed unless the project takes the copy
  std::unique_ptr<Win32::TReplacingFile> copy;
  std::string notCopied; // the line of a copy asked for and not made, with its cause
  bool added = false;    // the project took the image
};

namespace {

// `source` copied into `out`, a replacement of `target` with the source's permissions, with the
// addition's progress, and finished: it holds no file open while the rest of the choice is read (a
// choice of hundreds of files would pass the files a process may hold open). kOk, kNo when cancelled,
// kFailed when it cannot be made (`out` then discarded).
int32_t CopyAside(const std::string& source, const std::string& target, TAddImagesProgress& progress,
                  Win32::TReplacingFile& out) {
  const auto report = [&progress](uint64_t done, uint64_t total) { return progress.GoOn(done, total); };
  if (Win32::CopyFileToReplacement(source.c_str(), target.c_str(), 0, out, report) && out.Finish())
    return Fundal::kOk;
  return progress.Cancelled() ? Fundal::kNo : Fundal::kFailed;
}

// The box text of a chosen file that is not added, by the `code` its reading answered: damaged, with
// the size its header declares; data that cannot be read once the header was (`headerRead`); else no
// image of a known format.
std::string NotAddedText(int32_t code, const std::string& name, const Pixora::IIL_IMGINFO& info, bool headerRead) {
  if (code == Pixora::kImgDamaged)
    return Toolra::FormatChecked(Msg(11000) + Msg(kMsgDamagedNotAdded) + Msg(11002), {name, info.width, info.height});
  return Toolra::FormatChecked(Msg(11000) + Msg(headerRead ? kMsgDataUnreadable : 11001) + Msg(11002), {name});
}

} // namespace

int32_t TProjectFormImp::AddImageFiles(const std::vector<std::string>& files, bool copy, bool limited,
                                       uint32_t* id) {
  RepaintAfterDialog();
  std::vector<TImageToAdd> read;
  std::vector<std::string> refusals, renamings;
  int32_t answer = Fundal::kFailed;
  {
    TAddImagesProgress progress(MainForm, files.size());
    const THourglassGuard hourglass;
    for (std::size_t k = 0; k < files.size(); ++k) {
      uint32_t count = 0;
      const bool counted = Project()->GetSourceImageCount(&count) == Fundal::kOk;
      if (limited && (!counted || count + read.size() >= kMaxSourceImages)) break;
      TImageToAdd item;
      item.file = files[k];
      answer = ReadImageToAdd(item, k, copy, renamings, progress, refusals);
      if (answer == Fundal::kNo || progress.Cancelled()) return Fundal::kNo; // nothing added, nothing said
      if (answer == Fundal::kOk) read.push_back(std::move(item));
    }
  }
  for (const std::string& text : refusals) Box(text, Win32::MB_OK | Win32::MB_ICONERROR);
  std::vector<std::string> notCopied;
  for (TImageToAdd& item : read) {
    answer = AddReadImage(item, id);
    if (item.added && !item.notCopied.empty()) notCopied.push_back(item.notCopied);
  }
  ShowRenamedCopies(renamings);
  ShowCopiesNotMade(kMsgPhotoCopiesNotMade, FolderOf(GetPrjFileName()), notCopied);
  return answer;
}

int32_t TProjectFormImp::ReadImageToAdd(TImageToAdd& item, std::size_t index, bool copy,
                                        std::vector<std::string>& renamings, TAddImagesProgress& progress,
                                        std::vector<std::string>& refusals) {
  const std::string folder = FolderOf(GetPrjFileName());
  const std::string name = FileNameOf(item.file);
  // Said for what it is before anything reads it: no image, whatever its name says.
  if (Toolra::NoRegularFile(item.file.c_str())) {
    refusals.push_back(Toolra::FormatChecked(Msg(11000) + Msg(kMsgNoRegularFileNotAdded) + Msg(11002), {name}));
    return Fundal::kFailed;
  }
  // A copy not made leaves the chosen file to be added, and says why.
  const auto notCopied = [&](TWriteFailure cause) {
    item.notCopied = Msg(kMsgCopyNotMadeLine, {item.file, PictureWriteFailureText(cause, folder)});
  };
  // The copy keeps its name unless a file there has it or the project names it (a file another image
  // refers to, one this choice already brings in, the user's own file): then it takes the next free
  // numbered name, and says so.
  bool renamed = false;
  if (copy && !folder.empty() && !SameFolder(FolderOf(item.file), folder)) {
    if (!ClaimProjectFile(folder, name, item.claimed, &renamed)) {
      notCopied(LastWriteFailure());
    } else if (!FitsImageRecord(item.claimed.Path())) {
      item.claimed.Drop();
      notCopied(TWriteFailure::kNameTooLong);
    }
  }
  if (item.claimed.Held()) {
    progress.Copying(index, name);
    item.copy = std::make_unique<Win32::TReplacingFile>();
    const int32_t copied = CopyAside(item.file, item.claimed.Path(), progress, *item.copy);
    if (copied == Fundal::kNo) return copied;
    if (copied == Fundal::kOk) {
      item.target = item.claimed.Path();
      if (renamed) renamings.push_back(Msg(kMsgCopyRenamed, {name, FileNameOf(item.target)}));
    } else {
      notCopied(LastWriteFailure());
      item.copy.reset();
      item.claimed.Drop();
    }
  }
  progress.Reading(index, name);
  item.info.size = sizeof item.info;
  // A path the record cannot hold whole would name another file: the record names the copy where one
  // was made, else the file chosen.
  if (!FitsImageRecord(item.target.empty() ? item.file : item.target)) {
    refusals.push_back(Toolra::FormatChecked(Msg(11000) + Msg(kMsgPathNotRecordedNotAdded) + Msg(11002), {name}));
    return Fundal::kFailed;
  }
  const int32_t answer = AppImgIOExpert == nullptr ? Fundal::kFailed
                                                   : AppImgIOExpert->GetImageInfoFromFile(item.file.c_str(), &item.info);
  if (answer == Fundal::kNo) return answer;
  if (answer != Fundal::kOk) {
    refusals.push_back(NotAddedText(answer, name, item.info, /*headerRead=*/false));
    return answer;
  }
  Metavue::IExifInfoSet* exif = nullptr;
  if (AppImgIOExpert->GetExifInfoSetFromFile(item.file.c_str(), &exif) == Fundal::kOk && exif != nullptr)
    item.exif = Fundal::TRefPtr<Metavue::IExifInfoSet>::Adopt(exif);
  // The thumbnail reads the whole file: a file whose header reads but whose data do not is refused
  // now, not when it is first opened. A thumbnail memory does not allow leaves the image without one;
  // a cancelled one stops the addition.
  const int32_t read = NewThumbnail(item.file, item.thumbnail);
  if (read != Pixora::kImgDamaged && read != Fundal::kFailed) return read == Fundal::kNo ? read : Fundal::kOk;
  refusals.push_back(NotAddedText(read, name, item.info, /*headerRead=*/true));
  return read;
}

int32_t TProjectFormImp::AddReadImage(TImageToAdd& item, uint32_t* id) {
  // A copy that cannot take its name leaves the chosen file to be added.
  const bool copied = item.copy && item.copy->Commit();
  if (item.copy && !copied)
    item.notCopied = Msg(kMsgCopyNotMadeLine, {item.file, PictureWriteFailureText(FolderOf(item.target))});
  // Both were measured against the record when they were read.
  VantorLib::FillField(item.info.fileName, copied ? item.target : item.file);
  uint32_t newId = VantorLib::VPRJ_BADIMGID;
  if (const int32_t code = Project()->AddSourceImage(&item.info, &newId); code != Fundal::kOk) {
    ShowAddFailure(item.info.fileName, code);
    return code;
  }
  item.added = true;
  if (copied) item.claimed.Keep();
  if (id != nullptr) *id = newId;
  uint32_t count = 0;
  Project()->GetSourceImageCount(&count);
  const uint32_t position = count - 1;
  VantorLib::IVantorSrcImage* held = nullptr;
  const int32_t fetched = Project()->GetSourceImageByID(newId, &held);
  if (fetched == Fundal::kOk && held != nullptr) {
    const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(held);
    // A photo added where it lies stays the user's: only the project's copy is its own.
    if (copied) VantorLib::SetFileOrigin(source.get(), VantorLib::TFileOrigin::kCopied);
    if (item.exif) {
      VantorLib::VantorImageInfo record{};
      record.size = sizeof record;
      source->GetImageInfo(&record);
      ExifToImageInfo(item.exif.get(), item.info, record);
      source->SetImageInfo(&record);
    }
    if (item.thumbnail) source->SetThumbnail(item.thumbnail.get());
  }
  UpdatePrjTV_SrcImageAdded(position);
  UpdatePrjTVRoot();
  InvalidateCmdStates(false);
  if (fetched != Fundal::kOk) return fetched;
  return held != nullptr ? Fundal::kOk : Fundal::kFailed;
}

int32_t TProjectFormImp::LoadImageFromFile(const std::string& path, Pixora::IRasterImage** out) {
  *out = nullptr;
  int32_t answer = Fundal::kFailed;
  const bool ran = RunGuarded(kClassName, "LoadImageFromFile", [&] {
    if (AppImgIOExpert == nullptr) return;
    Pixora::IImgLoader* held = nullptr;
    answer = AppImgIOExpert->GetImgLoader(&held);
    if (answer != Fundal::kOk || held == nullptr) return;
    const auto loader = Fundal::TRefPtr<Pixora::IImgLoader>::Adopt(held);
    const THourglassGuard hourglass;
    try {
      Pixora::IBaseImage* image = nullptr;
      answer = loader->LoadImageFile(path.c_str(), &image);
      if (answer == Fundal::kOk && image != nullptr) {
        *out = Fundal::CastTo<Pixora::IRasterImage, Pixora::ILTRasterImageImp>(image);
        if (*out == nullptr) {
          Fundal::StdClassFree(image);
          answer = Fundal::kFailed;
        }
      }
    } catch (...) {
      answer = Fundal::kFailed;
    }
  });
  if (!ran) answer = Fundal::kFailed;
  return answer;
}

void TProjectFormImp::ShowAddFailure(const std::string& path, int32_t code) {
  std::string text;
  if (code == Fundal::kOutOfMemory) text = Msg(kMsgAddNoMemory, {path});
  else if (code == Fundal::kInvalidArg) text = Msg(kMsgAddPathNotUtf8, {path});
  else text = Msg(4454) + "\r\n" + Msg(4455, {static_cast<int>(kMaxSourceImages)});
  Box(text, Win32::MB_OK | Win32::MB_ICONERROR);
}

void TProjectFormImp::ShowLoadFailure(const std::string& path, int32_t code) {
  // The whole path of the file read, or of both places a missing file was looked for: a file name
  // alone does not say where. A file of that name beside the project was not taken for it (the project
  // window takes only the same picture, before it loads).
  const TImageFileSearch search = FindImageFile(path, GetPrjFileName(), nullptr, {});
  const bool other = search.found == TImageFileFound::kOtherPicture;
  const bool besideFree = search.found == TImageFileFound::kNowhere && !search.beside.empty() && search.beside != path;
  std::string text = Msg(4480, {path});
  if (besideFree) text.append("\n").append(Msg(kMsgNotInProjectFolder, {search.beside}));
  if (other) text.append("\n").append(Msg(kMsgOtherInProjectFolder, {search.beside}));
  text.append("\n\n").append(Msg(4481)).append("\n");
  uint32_t width = 0, height = 0;
  // A file not found: where to put it so that the next opening finds it (at its path, or under its
  // name in the project's folder where no other picture holds that name).
  const bool missing = search.found == TImageFileFound::kNowhere || other;
  if (code == Fundal::kOutOfMemory)
    text.append(Msg(4482)).append("\n").append(Msg(4483));
  else if (code == Pixora::kImgDamaged && DeclaredSize(path, width, height))
    text.append(Msg(kMsgDamagedNotShown, {width, height}));
  else if (besideFree)
    text.append(Msg(kMsgPutPhotoEitherPlace, {path, search.beside}));
  else if (missing)
    text.append(Msg(kMsgPutPhotoAtItsPath, {path}));
  else if (Toolra::NoRegularFile(path.c_str()))
    text.append(Msg(kMsgNoRegularFile));
  else
    text.append(Msg(4484));
  Box(text, Win32::MB_OK | Win32::MB_ICONERROR);
}

namespace {

bool FileThere(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

// Whether the folder `path` lies in is gone (renamed or moved while the project was open, or on a disk
// taken out): its file cannot be found to be deleted, wherever it went.
bool FolderGone(const std::string& path) {
  std::error_code error;
  const std::string folder = FolderOf(path);
  return !folder.empty() && !std::filesystem::exists(folder, error) && !error;
}

// The line of a deletion's question saying that `file` stays, and why; empty where it goes, or where a
// file elsewhere is not there.
std::string StayingLine(const TDeletedImageFile& file) {
  if (file.ownership.owner == VantorLib::TFileOwner::kElsewhere && !FileThere(file.path)) return {};
  return FileStaysText(file.path, file.ownership);
}

// The lines under a deletion's question naming each file that stays, and why.
std::string FilesStayingText(const std::vector<TDeletedImageFile>& files) {
  std::string text;
  for (const TDeletedImageFile& file : files)
    if (const std::string line = StayingLine(file); !line.empty()) text.append("\n").append(line);
  return text;
}

// The question before a source image goes with its computed images, `files` theirs. Where every file
// goes it says so in one line (a photo without computed images speaks of none); else it names each
// file, deleted or staying and why.
std::string SourceDeletionQuestion(const std::vector<TDeletedImageFile>& files) {
  if (files.empty()) return Msg(4486) + "\n" + Msg(kMsgPhotoStays);
  if (FilesStayingText(files).empty()) return Msg(4486) + "\n" + Msg(4487);
  std::string text = Msg(4486) + "\n" + Msg(kMsgComputedImagesRemoved) + "\n";
  for (const TDeletedImageFile& file : files) {
    const bool goes = file.ownership.owner == VantorLib::TFileOwner::kProject;
    std::string line = StayingLine(file);
    if (line.empty() && goes && FileThere(file.path)) line = Msg(kMsgFileDeleted, {file.path});
    if (!line.empty()) text.append("\n").append(line);
  }
  return text;
}

// Why deleting `path` failed with `error`: the folder's protection, or the system's word.
std::string DeleteFailureText(const std::string& path, const std::error_code& error) {
  if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
      error == std::errc::read_only_file_system)
    return Msg(kMsgFolderRefusesDelete, {FolderOf(path)});
  return Msg(kMsgDeleteRefused, {error.message()});
}

// Deletes the project's own files of `files`, each judged again right before it goes (a variant saved
// beside while the question was up may name it now); the others stay. The lines naming every file that
// stays: those of other folders (as ever), those another project names, the user's, those nothing can
// judge, and those whose deletion failed, each with its cause (then `anyFailed` is set).
std::string DeleteOwnFiles(const std::vector<TDeletedImageFile>& files, const std::string& project, bool& anyFailed) {
  std::vector<std::string> elsewhere, named, users, notKnown, failed;
  for (const TDeletedImageFile& file : files) {
    std::error_code error;
    const VantorLib::TFileOwnership now = VantorLib::FileOwnership(file.path.c_str(), project.c_str(), file.origin);
    switch (now.owner) {
    case VantorLib::TFileOwner::kElsewhere:
      if (FileThere(file.path)) elsewhere.push_back(file.path);
      break;
    case VantorLib::TFileOwner::kOtherProject:
      named.push_back(Msg(kMsgFileNamedByOtherLine, {file.path, now.otherProject}));
      break;
    case VantorLib::TFileOwner::kUsers:
      if (FileThere(file.path)) users.push_back(file.path);
      break;
    case VantorLib::TFileOwner::kNotKnown:
      notKnown.push_back(Msg(kMsgFileNotKnownLine, {file.path, NotKnownText(now)}));
      break;
    case VantorLib::TFileOwner::kProject:
      if (FolderGone(file.path)) failed.push_back(file.path + "\n" + Msg(4503, {FolderOf(file.path)}));
      else if (!std::filesystem::remove(file.path, error) && error && error != std::errc::no_such_file_or_directory)
        failed.push_back(file.path + "\n" + DeleteFailureText(file.path, error));
      break;
    }
  }
  std::string text;
  const auto section = [&](uint32_t heading, const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    if (!text.empty()) text.append("\n\n");
    text.append(Msg(heading)).append("\n").append(JoinLines(lines));
  };
  section(kMsgFilesLeftElsewhere, elsewhere);
  section(kMsgFilesLeftNamedByOther, named);
  section(kMsgFilesLeftUsers, users);
  section(kMsgFilesLeftNotKnown, notKnown);
  section(kMsgFilesNotDeleted, failed);
  anyFailed = !failed.empty();
  return text;
}

} // namespace

void TProjectFormImp::DoCmd_DelSelPrjItem() {
  RunGuarded(kClassName, "DoCmd_DelSelPrjItem", [&] {
    QTreeWidgetItem* node = PrjTV().currentItem();
    const int level = SelectedLevel();
    const TPrjItemIds ids = SelectedIds();
    // What happens to each file is said in the question and done as said: the project removes the
    // images and keeps every file, then deletes its own.
    std::vector<TDeletedImageFile> files;
    if (level == 1) {
      std::vector<TPrjItemIds> computed;
      for (int k = 0; k < node->childCount(); ++k) computed.push_back({ids.src, node->child(k)->data(0, kCmpIdRole).toLongLong()});
      files = FilesOfDeletion(computed);
      if (Box(SourceDeletionQuestion(files), Win32::MB_OKCANCEL | Win32::MB_ICONQUESTION) != Win32::IDOK) return;
      if (ids.src < 0) return;
      const auto srcId = static_cast<uint32_t>(ids.src);
      CloseAllCmpImgForms(srcId);
      if (QWidget* window = GetSrcImageForm(srcId)) CloseThisForm(window);
      if (Project()->RemoveSourceImageByID(srcId, 0) != Fundal::kOk) return Dialogs().Beep();
      // The list loses the computed images from the last to the first, then the source image.
      for (int k = node->childCount() - 1; k >= 0; --k) {
        const QTreeWidgetItem* child = node->child(k);
        RemoveListItem({child->data(0, kSrcIdRole).toLongLong(), child->data(0, kCmpIdRole).toLongLong()});
      }
      RemoveListItem(ids);
      delete node;
    } else if (level == 2) {
      files = FilesOfDeletion({ids});
      const std::string staying = FilesStayingText(files);
      const std::string fate = staying.empty() ? Msg(4489) : staying.substr(1);
      if (Box(Msg(4488) + "\n\n" + fate + "\n" + Msg(4490), Win32::MB_OKCANCEL | Win32::MB_ICONQUESTION) != Win32::IDOK)
        return;
      const auto srcId = static_cast<uint32_t>(ids.src);
      const auto cmpId = static_cast<uint32_t>(ids.cmp);
      if (QWidget* window = GetCmpImageForm(srcId, cmpId)) CloseThisForm(window);
      VantorLib::IVantorSrcImage* held = nullptr;
      if (Project()->GetSourceImageByID(srcId, &held) != Fundal::kOk || held == nullptr) return Dialogs().Beep();
      const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(held);
      if (source->RemoveComputedImageByID(cmpId, 0) != Fundal::kOk) return Dialogs().Beep();
      RemoveListItem(ids);
      delete node;
    } else {
      return;
    }
    UpdatePrjTVRoot();
    UpdatePrjTVItemCaptions();
    InvalidateCmdStates(false);
    bool failed = false;
    if (const std::string left = DeleteOwnFiles(files, GetPrjFileName(), failed); !left.empty())
      Box(left, Win32::MB_OK | (failed ? Win32::MB_ICONWARNING : Win32::MB_ICONINFORMATION));
  });
}

namespace {

VantorLib::IVantorRectifiedImageImp* RectifiedImp(VantorLib::IVantorCmpImage* computed) {
  return dynamic_cast<VantorLib::IVantorRectifiedImageImp*>(
      Fundal::CastTo<VantorLib::IVantorRectifiedImage, VantorLib::IVantorRectifiedImageImp>(computed));
}

} // namespace

TRectificationFigure TProjectFormImp::RectificationFigure(int64_t srcId, int64_t cmpId) {
  THeldImage held;
  if (cmpId < 0 || !HoldImage(srcId, cmpId, held)) return {};
  const VantorLib::IVantorRectifiedImageImp* rectified = RectifiedImp(held.computed.get());
  return rectified != nullptr ? RectificationFigureOf(rectified->RectificationVerdict(), *held.source.get())
                              : TRectificationFigure{};
}

void TProjectFormImp::JudgeRectificationOnce(const THeldImage& held) {
  VantorLib::IVantorRectifiedImageImp* rectified = RectifiedImp(held.computed.get());
  if (rectified == nullptr || rectified->RectificationVerdict() != nullptr || !CarriesRectifiedPoints(*rectified)) return;
  const std::string photoFile = FileNameOfImage(held.source.get());
  const TOpenImageProgress progress(MainForm, FileNameOf(photoFile));
  Pixora::IRasterImage* loaded = nullptr;
  const int32_t code = LoadImageFromFile(photoFile, &loaded);
  const auto photo = Fundal::TRefPtr<Pixora::IRasterImage>::Adopt(loaded);
  // Cancelled, or the photo unreadable now: nothing is kept, and the next opening judges it.
  if (code != Fundal::kOk || photo.get() == nullptr || progress.Cancelled()) return;
  try {
    const VantorLib::TRectificationVerdict again = RectificationVerdictAgain(*held.source.get(), *photo.get(), *rectified);
    rectified->KeepRectificationVerdict(&again); // marks the project changed
  } catch (const std::bad_alloc&) { // nothing kept: the next opening judges it
  }
}

std::vector<TDeletedImageFile> TProjectFormImp::FilesOfDeletion(const std::vector<TPrjItemIds>& ids) const {
  std::vector<TDeletedImageFile> files;
  const std::string project = GetPrjFileName();
  for (const TPrjItemIds& image : ids) {
    THeldImage held;
    if (!HoldImage(image.src, image.cmp, held) || held.file.empty()) continue;
    const VantorLib::TFileOrigin origin = VantorLib::FileOriginOf(held.computed.get());
    VantorLib::TFileOwnership ownership = VantorLib::FileOwnership(held.file.c_str(), project.c_str(), origin);
    files.push_back({std::move(held.file), origin, std::move(ownership)});
  }
  return files;
}

void TProjectFormImp::DoCmd_TWAINAcquireImage(int32_t /*unused*/) {
  RunGuarded(kClassName, "DoCmd_TWAINAcquireImage", [&] {
    Pixora::IImgIOTWAINExpert* heldExpert = nullptr;
    if (AppImgIOProvider == nullptr || AppImgIOProvider->GetTWAINExpert(&heldExpert) != Fundal::kOk || heldExpert == nullptr)
      return;
    auto twain = Fundal::TRefPtr<Pixora::IImgIOTWAINExpert>::Adopt(heldExpert);
    // The scan is written into the project's folder, so the project needs a file first.
    if (GetPrjFileName().empty() && SavePrj(true) != 1) return;
    twain->SetMainWindowRef(reinterpret_cast<uintptr_t>(static_cast<QWidget*>(MainForm)));
    twain->SetApplicationName(AppGlobals != nullptr ? AppGlobals->AppTitle.c_str() : "");
    Pixora::IRasterImage* scanned = nullptr;
    int32_t code = Fundal::kFailed;
    {
      const TDisabledWindowGuard disabled(MainForm);
      code = twain->Acquire(&scanned);
    }
    twain = {};
    if (code == Fundal::kNo) return;
    if (code != Fundal::kOk || scanned == nullptr) {
      Box(Msg(4500), Win32::MB_OK | Win32::MB_ICONERROR);
      return;
    }
    const auto raster = Fundal::TRefPtr<Pixora::IRasterImage>::Adopt(scanned);
    Fundal::TRefPtr<Pixora::IImgSaver> saver;
    if (BitmapSaver(saver) != Fundal::kOk) {
      Box(Msg(4493) + "\n" + Msg(4494), Win32::MB_OK | Win32::MB_ICONERROR);
      return;
    }
    std::string path;
    if (WriteNewBitmap(*saver.get(), *raster.get(), "Img", path) != Fundal::kOk) {
      Box(Msg(4491) + "\n" + PictureWriteFailureText(FolderOf(GetPrjFileName())), Win32::MB_OK | Win32::MB_ICONERROR);
      return;
    }
    // Removed when the project does not take it (its box said why), so no file is left that nothing
    // refers to.
    TClaimedFile written(path);
    uint32_t id = 0;
    const bool added = AddSourceImgToPrj(path, &id) == Fundal::kOk;
    if (added || ImageFileInUse(path)) written.Keep();
    if (!added) return;
    VantorLib::IVantorSrcImage* scan = nullptr;
    if (Project()->GetSourceImageByID(id, &scan) == Fundal::kOk && scan != nullptr) {
      const auto held = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(scan);
      VantorLib::SetFileOrigin(held.get(), VantorLib::TFileOrigin::kMade);
    }
    OpenSrcImageForm(id);
  });
}

void TProjectFormImp::DoCmd_TWAINSelectSource() {
  RunGuarded(kClassName, "DoCmd_TWAINSelectSource", [&] {
    Pixora::IImgIOTWAINExpert* held = nullptr;
    if (AppImgIOProvider == nullptr || AppImgIOProvider->GetTWAINExpert(&held) != Fundal::kOk || held == nullptr) return;
    const auto twain = Fundal::TRefPtr<Pixora::IImgIOTWAINExpert>::Adopt(held);
    twain->SetMainWindowRef(reinterpret_cast<uintptr_t>(static_cast<QWidget*>(MainForm)));
    twain->DeviceSelect();
  });
}

} // namespace Vantor
