// The few Win32 records and constants the libraries rely on, laid over POSIX: a file handle is a file
// descriptor, and a FILETIME counts 100-nanosecond intervals since 1601-01-01 UTC.
#pragma once

#include <cstdint>

namespace Win32 {

// An open file (or file mapping): a POSIX file descriptor. INVALID_HANDLE_VALUE (all bits set) is none.
using HANDLE = int;
inline constexpr HANDLE INVALID_HANDLE_VALUE = -1;

struct FILETIME {
  uint32_t dwLowDateTime;
  uint32_t dwHighDateTime;
};

// The file attribute record: attributes, the three file times and the size split in two words.
struct WIN32_FILE_ATTRIBUTE_DATA {
  uint32_t dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  uint32_t nFileSizeHigh;
  uint32_t nFileSizeLow;
};
static_assert(sizeof(WIN32_FILE_ATTRIBUTE_DATA) == 36, "the attribute record has no padding");

// A colour as 0x00BBGGRR: red in the low byte.
using COLORREF = uint32_t;

// A font description: LONG members are 32 bits, the face name is zero-terminated in its 32 bytes.
struct LOGFONTA {
  int32_t lfHeight;
  int32_t lfWidth;
  int32_t lfEscapement;
  int32_t lfOrientation;
  int32_t lfWeight;
  uint8_t lfItalic;
  uint8_t lfUnderline;
  uint8_t lfStrikeOut;
  uint8_t lfCharSet;
  uint8_t lfOutPrecision;
  uint8_t lfClipPrecision;
  uint8_t lfQuality;
  uint8_t lfPitchAndFamily;
  char lfFaceName[32];
};
static_assert(sizeof(LOGFONTA) == 60, "the font record has no padding");

inline constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;

// Desired access.
inline constexpr uint32_t GENERIC_READ = 0x80000000u;
inline constexpr uint32_t GENERIC_WRITE = 0x40000000u;
// Share modes: accepted for the callers' sake, not enforced (POSIX has no mandatory share modes).
inline constexpr uint32_t FILE_SHARE_READ = 0x01;
inline constexpr uint32_t FILE_SHARE_WRITE = 0x02;
// Creation dispositions.
inline constexpr uint32_t CREATE_ALWAYS = 2;
inline constexpr uint32_t OPEN_EXISTING = 3;
// Seek origins.
inline constexpr uint32_t FILE_BEGIN = 0;
inline constexpr uint32_t FILE_CURRENT = 1;
inline constexpr uint32_t FILE_END = 2;

} // namespace Win32
