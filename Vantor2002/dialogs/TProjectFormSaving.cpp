// Saving the project and saving its images under new names.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Imaging/ExifCarry.h"
#include "Pixora/IImgIOExpert.h"
#include "Pixora/IImgSaver.h"
#include "Pixora/IRasterImage.h"
#include "Streamel/IFIOOStreamImp.h"
#include "Toolra/FileNames.h"
#include "VantorLib/IVantorCmpImage.h"
#include "VantorLib/IVantorProject.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/VantorText.h"
#include "Win32/TReplacingFile.h"
#include "Win32/Win32File.h"
#include "dialogs/OpenImageProgress.h"
#include "dialogs/ProjectFileStamp.h"
#include "dialogs/ProjectFormMessages.h"
#include "dialogs/ProjectImageWindows.h"
#include "dialogs/ProjectPaths.h"
#include "dialogs/SaveOmissions.h"
#include "dialogs/TProjectFormImp.h"
#include "dialogs/WriteFailure.h"
#include "shell/DialogService.h"
#include "shell/ExceptionBox.h"
#include "shell/TMainForm.h"
#include "shell/UiGuards.h"

namespace Vantor {

using namespace ProjectFormText;

namespace {

// What every project save records in the project file's header.
constexpr uint32_t kPrjSaveValue = 0x30000;
// The file name with its extension replaced by "." may have this many bytes.
constexpr std::size_t kMaxPrjNameWithDot = 23;
// The question about a project file changed on disk takes three messages from this one.
constexpr uint32_t kMsgChangedOnDisk = 4600;
constexpr uint32_t kMsgNoBackupName = 4603;
constexpr uint32_t kMsgBackupNameTaken = 4604;
constexpr uint32_t kMsgBackupNeedsRoom = 4605;

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The project saved to `file`; an exception counts as a failure. A save the protection of the file or
// of its folder refused leaves its cause in the last error, which ShowSaveFailure names.
int32_t SaveProjectFile(VantorLib::IVantorProject& project, const std::string& file) {
  Win32::SetLastError(Win32::ERROR_SUCCESS);
  try {
    return project.SaveToFile(file.c_str(), kPrjSaveValue);
  } catch (...) {
    return Fundal::kFailed;
  }
}

// Told after a failed save (or a save judged unable to go ahead), before any other write: the cause
// and what to do about it. Answers false, the save's answer.
bool ShowSaveFailure(const std::string& file) {
  const std::string why = WriteFailureText(LastWriteFailure(), file, {4499, 4502, 4516});
  Box(Msg(4475, {FileNameOf(file)}) + "\n\n" + why + "\n" + Msg(4479), Win32::MB_OK | Win32::MB_ICONERROR);
  return false;
}

// The size of the file at `path`; 0 when there is none.
uint64_t SizeOfFile(const std::string& path) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

// What the user sees while a save goes on (a large project on a slow disk takes seconds): the wait
// cursor, and after a second the progress window, over what the dialogs answered before painted away.
struct TSaveWait {
  explicit TSaveWait(const std::string& file) : progress(MainForm, FileNameOf(file)) { RepaintAfterDialog(); }
  const THourglassGuard hourglass;
  TSaveProjectProgress progress;
};

// Whether the expert's file-format row `row` is one "Save image as" offers: a format saved to files under
// an extension.
bool OfferedForSaving(const Pixora::IIOE_FILEFORMAT& row) {
  return (row.flags & Pixora::kIIOEFlagFromFile) != 0 && row.extensionCount != 0;
}

// The extensions of the row, as many as it holds.
std::vector<std::string> ExtensionsOf(const Pixora::IIOE_FILEFORMAT& row) {
  std::vector<std::string> extensions;
  for (uint32_t e = 0; e < std::min(row.extensionCount, Pixora::kIIOEMaxExtensions); ++e)
    extensions.emplace_back(VantorLib::FieldText(row.extensions[e]));
  return extensions;
}

// Every row of the expert's file-format table "Save image as" offers, in the table's order.
template <typename TVisit> void ForEachSavedFormat(TVisit visit) {
  uint32_t count = 0;
  if (AppImgIOExpert == nullptr || AppImgIOExpert->GetNumFileFormats(&count) != Fundal::kOk) return;
  for (uint32_t k = 0; k < count; ++k) {
    Pixora::IIOE_FILEFORMAT row = Pixora::EmptyFormatRow();
    if (AppImgIOExpert->GetFileFormat(k, &row) == Fundal::kOk && OfferedForSaving(row)) visit(row);
  }
}

// Whether a format "Save image as" offers is saved under `extension` (case ignored): the saver chooses
// the format by it, and a name no format takes would be refused only after the file was claimed.
bool SavedUnderExtension(const std::string& extension) {
  bool saved = false;
  ForEachSavedFormat([&](const Pixora::IIOE_FILEFORMAT& row) {
    for (const std::string& own : ExtensionsOf(row)) saved = saved || Lower(own) == Lower(extension);
  });
  return saved;
}

// The box of an image that could not be saved as `target`, naming the cause.
void ShowImageSaveFailure(const std::string& target, TWriteFailure cause) {
  Box(Msg(4491) + "\n" + PictureWriteFailureText(cause, FolderOf(target)), Win32::MB_OK | Win32::MB_ICONERROR);
}

// Why the backup copy of `file` could not be made, read right after the copy failed. A full disk is
// the copy's doing: a backup that took no room would not have met it.
std::string BackupFailureText(const std::string& file, const std::string& backup) {
  const TWriteFailure cause = LastWriteFailure();
  if (backup.empty() || backup == file) return Msg(kMsgNoBackupName);
  std::error_code error;
  if (cause == TWriteFailure::kUnknown && std::filesystem::exists(backup, error) &&
      !std::filesystem::is_regular_file(backup, error))
    return Msg(kMsgBackupNameTaken);
  if (cause == TWriteFailure::kDiskFull)
    return WriteFailureText(cause, backup) + "\n" + Msg(kMsgBackupNeedsRoom);
  return WriteFailureText(cause, backup);
}

// Whether the user saves although the backup copy of `file` could not be made (the box names why).
bool SaveWithoutBackup(const std::string& file) {
  const std::string backup = Toolra::BackupNameOf(file);
  const std::string text = Msg(4471, {FileNameOf(file)}) + "\n" + Msg(4472, {backup}) + "\n" +
                           BackupFailureText(file, backup) + "\n\n" + Msg(4473) + "\n" + Msg(4474);
  return Box(text, Win32::MB_OKCANCEL | Win32::MB_ICONINFORMATION) == Win32::IDOK;
}

} // namespace

int TProjectFormImp::SavePrj(bool saveAs) {
  bool saved = false;
  RunGuarded(kClassName, "SavePrj", [&] { saved = SavePrjNow(saveAs); });
  return saved ? 1 : 0;
}

bool TProjectFormImp::AskPrjFileName(const std::string& old, bool saveAs, std::string& file) {
  TFileDialogRequest request;
  request.title = Msg(4511);
  request.filter = savePrjFilter;
  request.defaultExt = savePrjDefExt;
  request.initialDir = FileDialogFolder(old);
  if (saveAs) request.fileName = old;
  request.refuses = [this](const std::string& chosen, int) { return RefusedAsProjectsFile(chosen, /*saveAs=*/true); };
  for (;;) {
    TFileDialogAnswer answer;
    if (!Dialogs().GetSaveFileName(request, answer)) return false;
    request.fileName = answer.fileName;
    if (NameWithBareDot(answer.fileName).size() > kMaxPrjNameWithDot) {
      Box(Msg(4465) + "\n" + Msg(4466) + "\n" + Msg(4467) + "\n" + Msg(4468) + "\n" + Msg(4469) + "\n" + Msg(4470),
          Win32::MB_OK | Win32::MB_ICONERROR);
      continue;
    }
    file = answer.fileName;
    return true;
  }
}

TProjectFormImp::TChangedFileAnswer TProjectFormImp::AskAboutChangedFile(const std::string& file,
                                                                          const TFileStamp& now) const {
  const std::string text = Msg(kMsgChangedOnDisk, {FileNameOf(file), LastWriteText(now)}) + "\n" +
                           Msg(kMsgChangedOnDisk + 1) + "\n\n" + Msg(kMsgChangedOnDisk + 2);
  switch (Box(text, Win32::MB_YESNOCANCEL | Win32::MB_ICONWARNING | Win32::MB_DEFBUTTON3)) {
  case Win32::IDYES: return TChangedFileAnswer::kReplace;
  case Win32::IDNO: return TChangedFileAnswer::kSaveElsewhere;
  default: return TChangedFileAnswer::kDontSave;
  }
}

int32_t TProjectFormImp::SaveAndStamp(const std::string& file, TSaveProjectProgress& progress) {
  Streamel::IFIOOStreamImp::ForgetReplacementDigest();
  progress.Saving(SizeOfFile(file));
  int32_t code = SaveProjectFile(*Project(), file);
  // Written whole but for what it could not hold, which the box after the save names.
  if (code == VantorLib::kPrjSavedLeavingOut) {
    leftOut_ = true;
    code = Fundal::kOk;
  }
  if (code == Fundal::kOk) fileStamp_ = StampOfWritten(file);
  return code;
}

void TProjectFormImp::NoteFileOpened() {
  const std::string file = GetPrjFileName();
  if (file.empty()) return;
  // What a save killed midway left: the project's new version and the backup's (where the project's name
  // is a link, beside the file it names), and those of every other save into its folder (a "Save as"
  // under a name that never came to be), each only where no save holds it.
  Win32::RemoveReplacementLeftovers(file);
  if (const std::string backup = Toolra::BackupNameOf(file); !backup.empty()) Win32::RemoveReplacementLeftovers(backup);
  Win32::RemoveReplacementLeftoversIn(FolderOf(file));
  fileStamp_ = StampOf(file);
}

bool TProjectFormImp::SavePrjNow(bool saveAs) {
  const std::string old = GetPrjFileName();
  std::string file = old;
  if ((old.empty() || saveAs) && !AskPrjFileName(old, saveAs, file)) return false;
  // What stops the save is judged before the backup is made, which a save that does not happen must
  // leave as it is: the protection of the file and of its folder. A refusal the judgement cannot name
  // (a folder that is gone) is left to the save, which meets and reports it.
  if (!Win32::CanReplace(file) && LastWriteFailure() != TWriteFailure::kUnknown) return ShowSaveFailure(file);
  // From here the save's progress window shows once it has taken a second, whatever it is doing: on a
  // slow disk the reading of the file it replaces alone takes seconds. A box comes with the window gone.
  std::optional<TSaveWait> wait(std::in_place, file);
  // Another file named in a save-as was confirmed by the file dialog.
  if (!old.empty() && Toolra::SameFile(file.c_str(), old.c_str())) {
    const TFileStamp now =
        StampOf(file, [&](uint64_t done, uint64_t total) { wait->progress.Comparing(done, total); });
    if (ChangedSince(fileStamp_, now)) {
      wait.reset();
      switch (AskAboutChangedFile(file, now)) {
      case TChangedFileAnswer::kReplace: wait.emplace(file); break;
      case TChangedFileAnswer::kSaveElsewhere: return SavePrjNow(/*saveAs=*/true);
      case TChangedFileAnswer::kDontSave: return false;
      }
    }
  }
  // Kept only once the save succeeded: until then the earlier backup is the file before the last
  // save that did. A second name of the file takes no room; where none can be made (a FAT disk, some
  // network disks) the backup is a copy, which needs as much room as the file and as long to write: the
  // save's progress window shows it.
  Toolra::TBackupCopy backup;
  bool backupIsCopy = false;
  if (std::filesystem::exists(file) && !backup.Link(file.c_str())) {
    wait->progress.CopyingBackup(SizeOfFile(file));
    backupIsCopy = backup.Make(file.c_str());
    if (!backupIsCopy) {
      wait.reset();
      if (!SaveWithoutBackup(file)) return false;
      wait.emplace(file);
    }
  }
  leftOut_ = false;
  int32_t code = SaveAndStamp(file, wait->progress);
  // The copy took the room the save needed: without it the save may fit.
  if (code != Fundal::kOk && backupIsCopy && LastWriteFailure() == TWriteFailure::kDiskFull) {
    backup.Drop();
    wait.reset();
    if (!SaveWithoutBackup(file)) return false;
    wait.emplace(file);
    code = SaveAndStamp(file, wait->progress);
  }
  InvalidateCmdStates(false);
  if (code != Fundal::kOk) {
    wait.reset();
    return ShowSaveFailure(file);
  }
  // A backup that cannot take its place now keeps the earlier one, itself a good file.
  backup.Keep();
  wait.reset();
  if (leftOut_) {
    ReportSaveOmissions(*Project());
  } else {
    Project()->SetModified(0);
  }
  if (old.empty() || saveAs) {
    UpdateCaption();
    UpdatePrjTVRoot();
    // Each open image window names the project it edits.
    UpdateImageWindowCaptions();
  }
  if (!old.empty() && !SameFolder(FolderOf(file), FolderOf(old)) &&
      Box(Msg(4551) + "\n\n" + Msg(kMsgNoKeepsOriginalsFiles, {FolderOf(old)}),
          Win32::MB_YESNO | Win32::MB_ICONQUESTION) == Win32::IDYES) {
    TCopiesMade copies;
    {
      TSaveWait copying(file);
      copies = CopyPrjImagesToFolder(FolderOf(file));
      // The copies are only known to the project once it is saved again.
      code = SaveAndStamp(file, copying.progress);
    }
    UpdatePrjTVRoot();
    ShowImageFileNames();
    ShowRenamedCopies(copies.renamed);
    ShowCopiesNotMade(kMsgCopiesNotMade, FolderOf(file), copies.notCopied);
    if (code != Fundal::kOk) {
      Project()->SetModified(1);
      return ShowSaveFailure(file);
    }
    if (!leftOut_) Project()->SetModified(0);
  }
  return true;
}

TProjectFormImp::TCopiesMade TProjectFormImp::CopyPrjImagesToFolder(const std::string& folder) {
  TCopiesMade made;
  RunGuarded(kClassName, "CopyPrjImagesToFolder", [&] {
    std::vector<std::string> recorded;
    if (RecordedFileNames(folder, recorded) != Fundal::kOk) return;
    ForEachImage([&](VantorLib::IVantorImage& image) {
      char name[256] = {};
      if (image.GetFileName(name, nullptr) != Fundal::kOk || name[0] == '\0' || SameFolder(FolderOf(name), folder)) return;
      std::error_code error;
      if (!std::filesystem::is_regular_file(name, error)) return made.notCopied.push_back(Msg(kMsgNotThere, {name}));
      // The cause is read before the claim's file goes: the one the failed step left.
      const auto notCopied = [&](TWriteFailure cause) {
        made.notCopied.push_back(Msg(kMsgCopyNotMadeLine, {name, PictureWriteFailureText(cause, folder)}));
      };
      const std::string own = FileNameOf(name);
      // The image's own record does not keep its copy from its name; every other does, and a file there
      // (the user's, or one copied before) is never replaced: two images of one name from two folders
      // get two files.
      const auto record = std::find(recorded.begin(), recorded.end(), own);
      if (record != recorded.end()) record->clear();
      TClaimedFile copy;
      bool renamed = false;
      const bool claimed = Toolra::ClaimFileNamed(folder.c_str(), own.c_str(), recorded, copy.Buffer(), &renamed);
      if (record != recorded.end()) *record = own;
      // The project could not name a longer file whole.
      if (claimed && !FitsImageRecord(copy.Path())) return notCopied(TWriteFailure::kNameTooLong);
      if (!claimed || !Win32::CopyFileA(name, copy.Path(), false) || image.SetFileName(copy.Path()) != Fundal::kOk)
        return notCopied(LastWriteFailure());
      VantorLib::SetFileOrigin(&image, VantorLib::TFileOrigin::kCopied);
      if (record != recorded.end()) *record = FileNameOf(copy.Path());
      if (renamed) made.renamed.push_back(Msg(kMsgCopyRenamed, {own, FileNameOf(copy.Path())}));
      copy.Keep();
    });
  });
  return made;
}

bool TProjectFormImp::BuildImageSaveFilter() {
  uint32_t count = 0;
  if (AppImgIOExpert == nullptr || AppImgIOExpert->GetNumFileFormats(&count) != Fundal::kOk) return false;
  std::string filter;
  saveImgDefExt_.clear();
  ForEachSavedFormat([&](const Pixora::IIOE_FILEFORMAT& row) {
    if (!filter.empty()) filter += "|";
    filter += std::string(VantorLib::FieldText(row.displayName)) + "|";
    bool first = true;
    for (const std::string& extension : ExtensionsOf(row)) {
      filter += (first ? "*." : ";*.") + extension;
      first = false;
      if (saveImgDefExt_.empty()) saveImgDefExt_ = Lower(extension);
    }
  });
  saveImgFilter_ = filter;
  return true;
}

bool TProjectFormImp::RefusedAsProjectsFile(const std::string& target, bool saveAs) {
  uint32_t message = 0;
  if (!saveAs && Toolra::SameFile(target.c_str(), GetPrjFileName().c_str())) message = kMsgWriteOverProjectFile;
  else if (ImageFileInUse(target)) message = kMsgWriteOverImageFile;
  if (message == 0) return false;
  Box(Msg(message, {target}), Win32::MB_OK | Win32::MB_ICONERROR);
  return true;
}

bool TProjectFormImp::ClaimChangedImageFile(const std::string& file, TClaimedFile& claimed) const {
  // The turn or crop records the claimed name: a claim holds no path the image's record would cut.
  static_assert(Toolra::kFileNameBufferSize - 1 <= VantorLib::kMaxImagePathBytes);
  bool renamed = false;
  return ClaimProjectFile(FolderOf(GetPrjFileName()), FileNameOf(file), claimed, &renamed);
}

void TProjectFormImp::DoCmd_SaveSelImg(bool copy, int64_t srcId, int64_t cmpId) {
  RunGuarded(kClassName, "DoCmd_SaveSelImg", [&] {
    if (srcId < 0) {
      const int level = SelectedLevel();
      if (level != 1 && level != 2) return;
      srcId = SelectedIds().src;
      cmpId = level == 2 ? SelectedIds().cmp : -1;
    }
    VantorLib::IVantorSrcImage* heldSource = nullptr;
    if (Project()->GetSourceImageByID(static_cast<uint32_t>(srcId), &heldSource) != Fundal::kOk || heldSource == nullptr)
      return;
    const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource);
    Fundal::TRefPtr<VantorLib::IVantorCmpImage> computed;
    VantorLib::IVantorImage* image = source.get();
    if (cmpId >= 0) {
      VantorLib::IVantorCmpImage* heldComputed = nullptr;
      if (source->GetComputedImageByID(static_cast<uint32_t>(cmpId), &heldComputed) != Fundal::kOk || heldComputed == nullptr)
        return;
      computed = Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(heldComputed);
      image = computed.get();
    }
    char name[256] = {};
    if (image->GetFileName(name, nullptr) != Fundal::kOk || name[0] == '\0') return;
    const std::string path = name;
    // Said before a name is asked for: nothing could be saved under it.
    if (std::error_code error; !std::filesystem::exists(path, error) && !error)
      return void(Box(Msg(kMsgImageFileGone, {path}), Win32::MB_OK | Win32::MB_ICONERROR));
    if (AppImgIOExpert != nullptr && saveImgFilter_.empty()) BuildImageSaveFilter();
    TFileDialogRequest request;
    request.title = Msg(4513);
    request.filter = saveImgFilter_;
    request.defaultExt = saveImgDefExt_;
    request.initialDir = FileDialogFolder(GetPrjFileName());
    const std::string fileName = FileNameOf(path);
    request.fileName = fileName.substr(0, std::min(fileName.size(), fileName.rfind('.')));
    request.refuses = [&](const std::string& chosen, int) {
      // Nothing to write, but said: a silent end reads as a save that failed, or as one that was made.
      if (Toolra::SameFile(chosen.c_str(), path.c_str())) {
        Box(Msg(kMsgImagesOwnFile, {chosen}), Win32::MB_OK | Win32::MB_ICONINFORMATION);
        return true;
      }
      // A file the project names (its file gone or not) stays another image's: two images on one file
      // would show each other's picture.
      return RefusedAsProjectsFile(chosen);
    };
    TFileDialogAnswer answer;
    if (!Dialogs().GetSaveFileName(request, answer)) return;
    const std::string target = answer.fileName;
    // The project could not name a longer file whole.
    if (!FitsImageRecord(target)) return ShowImageSaveFailure(target, TWriteFailure::kNameTooLong);
    // A name of the image's own extension takes a copy of its file, whatever its format.
    const bool copied = Upper(ExtensionOf(target)) == Upper(ExtensionOf(path));
    if (const std::string extension = ExtensionOf(target); !copied && !SavedUnderExtension(extension))
      return void(Box(Msg(kMsgNoFormatWritesExtension, {target, extension}), Win32::MB_OK | Win32::MB_ICONERROR));
    // The dialog asked before it let the user choose a file that is there; a new file is claimed, and
    // removed again when the save fails.
    TClaimedFile made;
    std::error_code error;
    if (!std::filesystem::exists(target, error) && !error) {
      // A file made there meanwhile is not the one the user chose to replace.
      bool renamed = false;
      if (!Toolra::ClaimFileNamed(FolderOf(target).c_str(), FileNameOf(target).c_str(), {}, made.Buffer(), &renamed) ||
          renamed)
        return ShowImageSaveFailure(target, LastWriteFailure());
    }
    if (copied) {
      if (!Win32::CopyFileA(path.c_str(), target.c_str(), false)) return ShowImageSaveFailure(target, LastWriteFailure());
    } else {
      Pixora::IRasterImage* loaded = nullptr;
      if (const int32_t code = LoadImageFromFile(path, &loaded); code != Fundal::kOk || loaded == nullptr)
        return ShowLoadFailure(path, code);
      const auto raster = Fundal::TRefPtr<Pixora::IRasterImage>::Adopt(loaded);
      raster->SetQualityLevel(30);
      Pixora::IImgSaver* heldSaver = nullptr;
      if (AppImgIOExpert->GetImgSaver(&heldSaver) != Fundal::kOk || heldSaver == nullptr)
        return void(Box(Msg(4493) + "\n" + Msg(4494), Win32::MB_OK | Win32::MB_ICONERROR));
      const auto saver = Fundal::TRefPtr<Pixora::IImgSaver>::Adopt(heldSaver);
      // The same photo in another coding keeps its camera's data where the new format holds it.
      if (saver->SaveImageFile(Pixora::kFmtAny, target.c_str(), raster.get()) != Fundal::kOk ||
          Imaging::CarryExif(path.c_str(), target.c_str()) != Fundal::kOk)
        return ShowImageSaveFailure(target, LastWriteFailure());
    }
    made.Keep();
    if (copy) return;
    image->SetFileName(target.c_str());
    VantorLib::SetFileOrigin(image, VantorLib::TFileOrigin::kCopied);
    ShowImageFileNames();
  });
}

} // namespace Vantor
