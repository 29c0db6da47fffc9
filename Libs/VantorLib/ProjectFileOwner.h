// Whose a file in a project's folder is. A project writes, turns, crops and deletes only its own files,
// and lying in its folder does not make a file its own: a variant saved beside the original ("Save as"
// under a new name, how users keep versions) names the same computed files, and a change made through
// one project would change the other's images under its drawing. So every other project file of the
// folder is read for the image files it records; and a file the project only found there (the user's
// photo, added where it lies) is never its own.
#pragma once

#include "VantorLib/VantorImageRecords.h"

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

namespace VantorLib {

// The image files the project file `projectFile` records (its source images', then its computed
// images', in the file's order), as stored. kOk; kFailed for a file that cannot be read or is no project
// file, for image lists that break the format, and for a file of a later version than the first that
// ends before both lists (the names read before the break are kept in `files`); kOutOfMemory. Reads
// the two image lists only: the cost does not grow with the drawings.
int32_t ReadRecordedImageFiles(const char* projectFile, std::vector<std::string>& files);

enum class TFileOwner {
  kProject,       // copied or made by the project, in its folder, named by no other project file there
  kOtherProject,  // as kProject, but another project file there names it too
  kNotKnown,      // as kProject, but a file there that may be a project could not be read whole, or the
                  // folder could not be listed: it may name the file
  kUsers,         // lies in the project's folder, but the project found it there (added where it lies)
  kElsewhere,     // lies in another folder (or the project has no file yet): never the project's
};

// Why a file of the folder could not be judged (kNotKnown).
enum class TNotKnownCause {
  kNone,
  kUnreadable,      // a project's file (by its extension) that cannot be opened or read: `error`
  kCut,             // a project file whose image lists break off
  kFolderUnlisted,  // the folder's listing was refused: `error`
};

struct TFileOwnership {
  TFileOwner owner = TFileOwner::kElsewhere;
  // kOtherProject: the first such project file, by name; kNotKnown: the file that could not be read, or
  // the folder that could not be listed.
  std::string otherProject;
  TNotKnownCause cause = TNotKnownCause::kNone;
  std::error_code error;  // kUnreadable, kFolderUnlisted: the system's cause
};

// Whose `file`, whose origin the project recorded as `origin`, is for the project saved as
// `projectFile`. The other project files are the files of the folder that read as project files,
// whatever their extension (a backup's ".~vpj" and a save's temporary file are no projects of their
// own), the project's own file left out; a file names `file` where a record names that file on disk,
// or names a file that is gone whose name (a Windows path's too) lies beside that project (where it
// looks for images moved with it). A file that names it is told first; one that cannot be read whole
// (kNotKnown) is told where none names it. A null or empty name is kElsewhere; memory running out
// answers kNotKnown, which deletes and rewrites nothing. Judged anew at each call, as the folder is now.
TFileOwnership FileOwnership(const char* file, const char* projectFile, TFileOrigin origin);

// Appends to `names` the file names (without folder) every other project file of `folder` records
// (`projectFile`, which may be null, left out): a new file claimed there passes over them, so that it
// never takes a name another project beside still records for a file that is gone. kOk; kInvalidArg for
// a null folder; kOutOfMemory (the names appended before it stay).
int32_t AddNamesRecordedIn(const char* folder, const char* projectFile, std::vector<std::string>& names);

}  // namespace VantorLib
