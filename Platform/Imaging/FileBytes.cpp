#include "Imaging/FileBytes.h"

#include "Win32/Win32File.h"

namespace Imaging {

TFileBytes::~TFileBytes() {
  if (data_ != nullptr) Win32::UnmapViewOfFile(data_);
}

bool TFileBytes::Open(const char* fileName) {
  if (fileName == nullptr || data_ != nullptr) return false;
  const Win32::HANDLE file = Win32::CreateFileA(fileName, Win32::GENERIC_READ, Win32::FILE_SHARE_READ, Win32::OPEN_EXISTING);
  if (file == Win32::INVALID_HANDLE_VALUE) return false;
  uint64_t size = 0;
  bool ok = Win32::SetFilePointerEx(file, 0, &size, Win32::FILE_END);
  if (ok && size > 0) {
    const Win32::HANDLE mapping = Win32::CreateFileMappingReadOnly(file, size);
    ok = mapping != Win32::INVALID_HANDLE_VALUE;
    if (ok) {
      data_ = static_cast<const uint8_t*>(Win32::MapViewOfFileReadOnly(mapping, static_cast<size_t>(size)));
      ok = data_ != nullptr;
      size_ = ok ? static_cast<size_t>(size) : 0;
      Win32::CloseHandle(mapping);
    }
  }
  Win32::CloseHandle(file);
  return ok;
}

} // namespace Imaging
