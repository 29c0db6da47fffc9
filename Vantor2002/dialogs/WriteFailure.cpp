#include "dialogs/WriteFailure.h"

#include <filesystem>

#include "Win32/Win32File.h"
#include "dialogs/ProjectFormMessages.h"
#include "dialogs/ProjectPaths.h"

namespace Vantor {

using namespace ProjectFormText;

namespace {

// The folder a write of `file` goes to: for a link, the folder of the file it names (a link to no file
// is replaced in its own folder).
std::string FolderWritten(const std::string& file) {
  std::error_code error;
  const std::filesystem::path written = std::filesystem::weakly_canonical(file, error);
  return FolderOf(error ? file : written.string());
}

// The line naming `cause` for a write into `folder`; the likely causes for kUnknown.
std::string CauseText(TWriteFailure cause, const std::string& folder) {
  switch (cause) {
  case TWriteFailure::kFileProtected: return Msg(4498);
  case TWriteFailure::kFolderProtected: return Msg(4501, {folder});
  case TWriteFailure::kFolderMissing: return Msg(4503, {folder});
  case TWriteFailure::kDiskFull: return Msg(4515, {folder});
  case TWriteFailure::kNameTooLong: return Msg(kMsgPathTooLong, {folder});
  case TWriteFailure::kDiskReadOnly: return Msg(kMsgDiskReadOnly, {folder});
  case TWriteFailure::kUnknown: break;
  }
  return Msg(4476) + "\n" + Msg(4477) + "\n" + Msg(4478);
}

} // namespace

TWriteFailure LastWriteFailure() {
  switch (Win32::GetLastError()) {
  case Win32::ERROR_ACCESS_DENIED: return TWriteFailure::kFileProtected;
  // Not the file's protection: no change of its permissions would let it be written.
  case Win32::ERROR_WRITE_PROTECT: return TWriteFailure::kDiskReadOnly;
  case Win32::ERROR_CANNOT_MAKE: return TWriteFailure::kFolderProtected;
  case Win32::ERROR_PATH_NOT_FOUND: return TWriteFailure::kFolderMissing;
  case Win32::ERROR_DISK_FULL: return TWriteFailure::kDiskFull;
  case Win32::ERROR_FILENAME_EXCED_RANGE: return TWriteFailure::kNameTooLong;
  default: return TWriteFailure::kUnknown;
  }
}

std::string WriteFailureText(TWriteFailure cause, const std::string& file) {
  return CauseText(cause, FolderWritten(file));
}

std::string WriteFailureText(TWriteFailure cause, const std::string& file, const TWriteRemedies& remedies) {
  const std::string text = WriteFailureText(cause, file);
  switch (cause) {
  case TWriteFailure::kFileProtected: return text + "\n" + Msg(remedies.fileProtected);
  case TWriteFailure::kFolderProtected:
  case TWriteFailure::kFolderMissing:
  case TWriteFailure::kDiskReadOnly: return text + "\n" + Msg(remedies.folderProtected);
  case TWriteFailure::kDiskFull: return text + "\n" + Msg(remedies.diskFull);
  case TWriteFailure::kNameTooLong:
  case TWriteFailure::kUnknown: break;
  }
  return text;
}

std::string PictureWriteFailureText(const std::string& folder) {
  return PictureWriteFailureText(LastWriteFailure(), folder);
}

std::string PictureWriteFailureText(TWriteFailure cause, const std::string& folder) {
  return cause == TWriteFailure::kUnknown ? Msg(4492) : CauseText(cause, folder);
}

} // namespace Vantor
