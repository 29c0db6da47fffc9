// Whole-file reading and the safe replacement of a file, for the layers and libraries that read and
// save text files (profile files, CSV, DXF, backup copies).
#pragma once

#include "Vcl/AnsiString.h"
#include "Win32/TReplacingFile.h"

namespace Vcl {

// Reads the whole regular file into `text`. False (text empty) when it cannot be opened or read, when
// it is not a regular file (FIFOs and devices are refused without waiting), or when memory runs out.
bool ReadWholeFile(const AnsiString& fileName, AnsiString& text);

// Saves go through the platform's file replacement: a temporary file renamed over the target.
using TReplacingFile = Win32::TReplacingFile;

} // namespace Vcl
