#include "Vcl/SysUtils.h"

#include <sys/stat.h>

namespace Vcl {

namespace {

constexpr bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Index just past the last separator, 0 when the name has none.
std::size_t NameStart(std::string_view fileName) {
  const std::size_t separator = fileName.find_last_of("/\\");
  return separator == std::string_view::npos ? 0 : separator + 1;
}

} // namespace

AnsiString Trim(std::string_view text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && IsTrimmed(text[first])) ++first;
  while (last > first && IsTrimmed(text[last - 1])) --last;
  return AnsiString(text.substr(first, last - first));
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

AnsiString ExtractFilePath(std::string_view fileName) {
  return AnsiString(fileName.substr(0, NameStart(fileName)));
}

AnsiString ExtractFileName(std::string_view fileName) {
  return AnsiString(fileName.substr(NameStart(fileName)));
}

AnsiString ExtractFileExt(std::string_view fileName) {
  const std::size_t nameStart = NameStart(fileName);
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos || dot < nameStart) return AnsiString();
  return AnsiString(fileName.substr(dot));
}

bool FileExists(const AnsiString& fileName) {
  struct stat info {};
  return ::stat(fileName.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

} // namespace Vcl
