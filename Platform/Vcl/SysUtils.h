// The few string and file-name helpers of the class library's runtime that the libraries use.
// Paths are split at '/' and at '\', so names written on either platform split alike. The helpers that
// answer a string throw std::bad_alloc when memory runs out, as the string they answer does (and as the
// class library's runtime raises its own exception); the libraries call them only inside entry points
// that turn that into their failure answer.
#pragma once

#include <string_view>

#include "Vcl/AnsiString.h"

namespace Vcl {

// `text` without its leading and trailing characters of codes 0 to 32 (blanks and control characters).
AnsiString Trim(std::string_view text);

// True when the texts are equal with ASCII letters compared without regard to case (bytes above 127
// compare as they are).
bool SameText(std::string_view a, std::string_view b);

// The folder part of `fileName` with its trailing separator ("" when there is none).
AnsiString ExtractFilePath(std::string_view fileName);

// The part after the last separator.
AnsiString ExtractFileName(std::string_view fileName);

// The extension with its dot: from the last dot after the last separator to the end ("" without a dot).
// A name that starts with a dot is all extension (".bashrc").
AnsiString ExtractFileExt(std::string_view fileName);

// True when `fileName` names an existing file that is not a folder (links are followed).
bool FileExists(const AnsiString& fileName);

} // namespace Vcl
