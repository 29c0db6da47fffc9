#include "Vcl/FileIO.h"

#include "Win32/Win32File.h"

#include <new>

namespace Vcl {

TReadResult ReadWholeFile(const AnsiString& fileName, AnsiString& text) {
  text.clear();
  const Win32::HANDLE file =
      Win32::CreateFileA(fileName.c_str(), Win32::GENERIC_READ, Win32::FILE_SHARE_READ, Win32::OPEN_EXISTING);
  if (file == Win32::INVALID_HANDLE_VALUE) return TReadResult::kFailed;
  TReadResult result = TReadResult::kRead;
  try {
    char chunk[65536];
    for (;;) {
      uint32_t got = 0;
      if (!Win32::ReadFile(file, chunk, sizeof chunk, &got)) result = TReadResult::kFailed;
      if (result != TReadResult::kRead || got == 0) break;
      text.append(chunk, got);
    }
  } catch (const std::bad_alloc&) {
    result = TReadResult::kOutOfMemory;
  }
  Win32::CloseHandle(file);
  if (result != TReadResult::kRead) text.clear();
  return result;
}

} // namespace Vcl
