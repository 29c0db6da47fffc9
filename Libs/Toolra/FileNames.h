// Names of backup copies and of new temporary files, and the backup copy itself.
//
// Every name goes into a caller's buffer of kFileNameBufferSize characters (the zero included): a name
// that would not fit is refused, never cut and never written past the buffer. When memory runs out
// the buffer is left empty and the answer is the failure one.
//
// Temporary names are only names: the file is not created, and another process can take the name
// between the test and its use. A caller that creates the file opens it exclusively (O_CREAT | O_EXCL)
// and asks for another name when that fails; ClaimFileInFolder does so itself.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Win32/TReplacingFile.h"

namespace Toolra {

inline constexpr std::size_t kFileNameBufferSize = 256;

// The backup name of `fileName`, of any length: the extension (from the last dot after the last '/' or
// '\') gets a '~' after its dot unless it already starts with one (report.prj gives report.~prj,
// .bashrc gives .~bashrc, report.~prj stays, a name ending in a bare dot gets ".~"). A name without an
// extension gives itself. Empty for an empty name or a lack of memory.
std::string BackupNameOf(std::string_view fileName);

// BackupNameOf in `buffer`, answered as well. A null name, a backup name longer than 255 characters, or
// a lack of memory gives an empty buffer.
char* MakeBackupName(const char* fileName, char* buffer);

// A backup copy made in two steps, so that a save which fails can leave the earlier backup as it was:
// Make copies the file to a new version of its backup (Link gives the file a second name instead),
// Keep puts that version in place, and a copy dropped without Keep (by Drop, destruction, or making it
// again) leaves the earlier backup untouched.
//
// The backup lets its owner write it (a copy gets the file's permission bits with the owner's write
// permission added; a second name gets it once kept), so that the next backup can replace it although
// the file was read-only; an earlier backup of the same owner that lacks that permission (one made
// before this rule) gets it back first.
class TBackupCopy {
public:
  // False when the file has no backup name of its own (no extension, or a name that would not fit),
  // cannot be read, or the copy cannot be written; Win32's last error then names a backup the user may
  // not replace, a folder the user may not make files in, or a full disk (else ERROR_SUCCESS).
  bool Make(const char* fileName);
  // As Make, but the new version is a second name of the file (a hard link), which takes no room on
  // the disk. For a file that is replaced (a new file renamed over its name, as a save does) before
  // Keep: until then the file and its new backup are one file. False, with Win32's last error
  // ERROR_SUCCESS, where the file system gives no second name here (the caller may copy with Make), and
  // for Make's reasons, with its last errors.
  bool Link(const char* fileName);
  // Puts the version made last in place of the earlier backup; false when there is none or that failed
  // (the earlier backup then stays).
  bool Keep();
  // Drops the version made last (the earlier backup stays); Win32's last error is kept.
  void Drop();

private:
  // The backup name of `fileName` in backup_, the earlier backup made writable by its owner; false
  // when the file has no backup name of its own.
  bool PrepareName(const char* fileName);

  Win32::TReplacingFile copy_;
  // Of any length: a project in a folder whose path passes 255 bytes has a backup too.
  std::string backup_;
};

// Copies the file to its backup name at once (TBackupCopy's Make and Keep): 1 when the copy is in
// place, else 0 with the earlier backup as it was.
int MakeBackupCopy(const char* fileName);

// A name "<temp folder>/<prefix><random number><extension>" that no file has, in `buffer`. The folder is
// $TMPDIR or the system's temporary folder ("/" when there is none); prefix and extension may be null;
// the extension gets a leading dot when it lacks one, and ".tmp" stands in for a null or empty one.
// False with an empty buffer when the name would not fit or no free name was found.
bool CreateTempFile(const char* prefix, const char* extension, char* buffer);

// As CreateTempFile in `folder`, numbered from 1 instead of at random: the first free name of
// <prefix>1<ext>, <prefix>2<ext>, ... A null or empty folder means CreateTempFile; a folder of blanks
// only answers false with an empty buffer. The folder is trimmed of blanks; a separator is added unless
// it ends with '/' or '\'.
bool CreateTempFileInFolder(const char* folder, const char* prefix, const char* extension, char* buffer);

// As CreateTempFileInFolder, but a name is passed over also where `taken` holds it (a file name without
// folder, in any case, as a disk that folds case would take it: a name a document records for a file
// that is gone, which a new file must not take), and the file is made there, empty, created exclusively: a name another process
// creates meanwhile is passed over too, never replaced. The owner may read and write the file whatever
// the process's mask, so that its writer can replace it; the caller writes it or removes it. False with
// an empty buffer where CreateTempFileInFolder answers false, where the folder takes no new file (no
// such folder, no permission, a read-only or full disk), and for a null or empty folder: a file of a
// project is never sent to the temporary folder. Win32's last error then names the folder's cause as
// Win32::NoteCreateFailure does, or ERROR_FILENAME_EXCED_RANGE where the name would not fit the buffer,
// and is ERROR_SUCCESS after every other outcome.
bool ClaimFileInFolder(const char* folder, const char* prefix, const char* extension,
                       const std::vector<std::string>& taken, char* buffer);

// As ClaimFileInFolder, for a file that keeps a name of its own (`fileName`, without folder): the name
// itself where no file has it and `taken` does not hold it, else the first free of <stem>_1<ext>,
// <stem>_2<ext>, ... (stem and extension split at the name's last dot; a name without a dot is all
// stem). `renamed`, when given, tells whether a numbered name was made. False with an empty buffer
// where ClaimFileInFolder answers false, and for a null or empty name or one holding a '/'.
bool ClaimFileNamed(const char* folder, const char* fileName, const std::vector<std::string>& taken, char* buffer,
                    bool* renamed = nullptr);

// Whether `file` lies directly in the folder that `ownerFile` lies in (their folders compared as absolute
// paths with links resolved as far as they exist, as SameFile compares them, the files themselves not
// followed: a link lies where its name says; a relative name counts from the current folder).
// False where either is null or empty or `file` names no file of its own: a project deletes only what
// lies in its own folder.
bool LiesBeside(const char* file, const char* ownerFile);

// Whether `a` and `b` name one file: the same file on disk where both are there (through any links or
// second names), else the same absolute path with links resolved as far as they exist, on a disk that
// folds case whatever the case of its parts (StoredSpelling.h); a relative name counts from the current
// folder. False where either is null or empty.
bool SameFile(const char* a, const char* b);

// Whether `path` was recorded on Windows: it begins with a drive ("C:\", "c:/") or a network share
// ("\\server\"). Such a path names no file here; its file is looked for by its name.
bool IsWindowsPath(std::string_view path);
// The file name a recorded path gives: what follows its last '/', and in a path recorded on Windows its
// last '\' as well (on Linux a '\' is a character of a name).
std::string RecordedFileName(std::string_view path);

// Whether `path` names something there that is no regular file (a named pipe, a device, a folder, a
// socket; a link is followed), found without opening it: an open of a named pipe for reading waits for a
// writer. False for a null path, for nothing there and for a regular file.
bool NoRegularFile(const char* path);

} // namespace Toolra
