// Whole-file reading and the safe replacement of a file, shared by the layers and libraries that
// save text files (profile files, backup copies).
//
// A file that already exists is never written in place: the new contents go to a temporary file in
// the same folder, which is flushed to disk and then renamed over the old name, so a failed save
// leaves the last good copy untouched.
#pragma once

#include <string_view>

#include "Vcl/AnsiString.h"

namespace Vcl {

// Reads the whole regular file into `text`. False (text empty) when it cannot be opened or read, when
// it is not a regular file, or when memory runs out.
bool ReadWholeFile(const AnsiString& fileName, AnsiString& text);

// Writes a new version of one file. Open, Write as often as needed, then Commit; a replacement that is
// destroyed without a successful Commit removes its temporary file and leaves the target as it was.
class TReplacingFile {
public:
  TReplacingFile() = default;
  ~TReplacingFile();
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;

  // Creates the temporary file beside `targetName`. It gets the target's permission bits when the
  // target exists, else the ones a newly created file gets. False when it cannot be created.
  bool Open(const AnsiString& targetName);
  // Appends bytes; false on a write error (the replacement is then doomed: Commit fails).
  bool Write(std::string_view bytes);
  // Flushes the temporary file and renames it over the target. False when anything failed.
  bool Commit();

private:
  void Discard();

  AnsiString targetName_;
  AnsiString tempName_;
  int fd_ = -1;
  bool failed_ = false;
};

} // namespace Vcl
