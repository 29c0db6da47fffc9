#include "Vcl/FileIO.h"

#include "Win32/Win32File.h"

#include <new>

namespace Vcl {

bool ReadWholeFile(const AnsiString& fileName, AnsiString& text) {
  text.clear();
  const Win32::HANDLE file =
      Win32::CreateFileA(fileName.c_str(), Win32::GENERIC_READ, Win32::FILE_SHARE_READ, Win32::OPEN_EXISTING);
  if (file == Win32::INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  try {
    char chunk[65536];
    for (;;) {
      uint32_t got = 0;
      ok = Win32::ReadFile(file, chunk, sizeof chunk, &got);
      if (!ok || got == 0) break;
      text.append(chunk, got);
    }
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  Win32::CloseHandle(file);
  if (!ok) text.clear();
  return ok;
}

} // namespace Vcl
