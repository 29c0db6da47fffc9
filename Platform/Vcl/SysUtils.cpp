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

namespace {

// The characters of Windows-1252's bytes 0x80 to 0x9F; the unassigned ones keep their own number.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendUtf8(AnsiString& out, char16_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

} // namespace

AnsiString AnsiToUtf8(std::string_view text) {
  AnsiString out;
  out.reserve(text.size() * 2);
  for (const char byte : text) {
    const auto b = static_cast<unsigned char>(byte);
    AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : char16_t{b});
  }
  return out;
}

AnsiString AnsiUpperCase(std::string_view text) {
  // Latin-1 letters are two bytes, 0xC3 then 0x80 + (code - 0xC0); 0xC3 never continues a character,
  // so a byte pair is recognised without decoding the text around it.
  constexpr unsigned char kLatin1Lead = 0xC3, kSmallA = 0xA0, kDivision = 0xB7, kSmallYDiaeresis = 0xBF;
  AnsiString out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto b = static_cast<unsigned char>(out[i]);
    if (b >= 'a' && b <= 'z') {
      out[i] = static_cast<char>(b - 'a' + 'A');
    } else if (b == kLatin1Lead && i + 1 < out.size()) {
      const auto next = static_cast<unsigned char>(out[i + 1]);
      if (next >= kSmallA && next < kSmallYDiaeresis && next != kDivision) {
        out[++i] = static_cast<char>(next - 0x20);
      } else if (next == kSmallYDiaeresis) { // U+0178 is 0xC5 0xB8
        out[i] = static_cast<char>(0xC5);
        out[++i] = static_cast<char>(0xB8);
      }
    }
  }
  return out;
}

} // namespace Vcl
