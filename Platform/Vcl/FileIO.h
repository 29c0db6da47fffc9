// Whole-file reading and the safe replacement of a file, for the layers and libraries that read and
// save text files (profile files, CSV, DXF, backup copies).
#pragma once

#include "Vcl/AnsiString.h"
#include "Win32/TReplacingFile.h"

namespace Vcl {

enum class TReadResult { kRead, kFailed, kOutOfMemory };

// Reads the whole regular file into `text`. kFailed when it cannot be opened or read or is not a
// regular file (FIFOs and devices are refused without waiting); kOutOfMemory when memory runs out; the
// text is empty unless the answer is kRead.
TReadResult ReadWholeFile(const AnsiString& fileName, AnsiString& text);

// Saves go through the platform's file replacement: a temporary file renamed over the target.
using TReplacingFile = Win32::TReplacingFile;

} // namespace Vcl
