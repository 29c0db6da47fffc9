// Why a file could not be written, for the boxes of every command that writes one (the project's save,
// a vector export, a print): each names the cause the same way and adds its own remedy.
#pragma once

#include <cstdint>
#include <string>

namespace Vantor {

enum class TWriteFailure {
  kUnknown,
  kFileProtected,
  kFolderProtected,
  kFolderMissing,
  kDiskFull,
  kNameTooLong,
  kDiskReadOnly, // the file lies on a disk that takes no writes (a card's lock, a read-only mount)
};

// The cause that the last failed write through a safe replacement (or WriteFile) left in Win32's last
// error; kUnknown when it named none.
TWriteFailure LastWriteFailure();

// The line naming `cause` for a write of `file` (the folder named is the one the write goes to, through
// a link); kUnknown gives the three lines that list the likely causes.
std::string WriteFailureText(TWriteFailure cause, const std::string& file);

// The messages saying what the user of a command can do about each named cause; a missing folder and a
// read-only disk take the remedy of a protected folder (write elsewhere), and a path too long says its
// own.
struct TWriteRemedies {
  uint32_t fileProtected, folderProtected, diskFull;
};
// The cause's lines as above, then for a named cause its remedy on a line of its own.
std::string WriteFailureText(TWriteFailure cause, const std::string& file, const TWriteRemedies& remedies);

// Why a picture could not be written into `folder` (its path, ending in '/'): the line naming the cause
// that the last failed write or claim of a file left (LastWriteFailure), or, where it named none, the
// advice to check the folder and the free space (message 4492).
std::string PictureWriteFailureText(const std::string& folder);
// The same for a `cause` told by the caller.
std::string PictureWriteFailureText(TWriteFailure cause, const std::string& folder);

} // namespace Vantor
