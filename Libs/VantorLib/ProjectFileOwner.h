// Whose a file in a project's folder is. A project writes, turns, crops and deletes only its own files,
// and lying in its folder does not make a file its own: a variant saved beside the original ("Save as"
// under a new name, how users keep versions) names the same computed files, and a change made through
// one project would change the other's images under its drawing. So every other project file of the
// folder is read for the image files it records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace VantorLib {

// The image files the project file `projectFile` records (its source images', then its computed
// images', in the file's order), as stored. kOk; kFailed for a file that cannot be read or is no project
// file, and for image lists that break the format (the names read before the break are kept in
// `files`); kOutOfMemory. Reads the two image lists only: the cost does not grow with the drawings.
int32_t ReadRecordedImageFiles(const char* projectFile, std::vector<std::string>& files);

enum class TFileOwner {
  kProject,      // lies in the project's folder and no other project file there names it
  kOtherProject, // lies in the project's folder, and another project file there names it too
  kElsewhere,    // lies in another folder (or the project has no file yet): never the project's
};

struct TFileOwnership {
  TFileOwner owner = TFileOwner::kElsewhere;
  std::string otherProject; // for kOtherProject: the first such project file, by name
};

// Whose `file` is for the project saved as `projectFile`. The other project files are the files of the
// folder that read as project files, whatever their extension (a backup's ".~vpj" is no project of its
// own), the project's own file left out; a file names `file`
// where a record names that file on disk, or names a file that is gone whose name lies beside that
// project (where it looks for images moved with it). A null or empty name is kElsewhere; memory running
// out answers kOtherProject, which deletes and rewrites nothing.
TFileOwnership FileOwnership(const char* file, const char* projectFile);

// Appends to `names` the file names (without folder) every other project file of `folder` records
// (`projectFile`, which may be null, left out): a new file claimed there passes over them, so that it
// never takes a name another project beside still records for a file that is gone. kOk; kInvalidArg for
// a null folder; kOutOfMemory (the names appended before it stay).
int32_t AddNamesRecordedIn(const char* folder, const char* projectFile, std::vector<std::string>& names);

}  // namespace VantorLib
