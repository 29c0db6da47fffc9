#include "Ini/TIniFile.h"

#include "Fundal/ResultCodes.h"
#include "Ini/TIniText.h"
#include "Vcl/FileIO.h"

#include <cerrno>

#include <sys/stat.h>

namespace Ini {

namespace {

// The file's text; a missing file reads as empty. False when the file exists but cannot be read.
bool LoadText(const std::string& fileName, std::string& text) {
  if (Vcl::ReadWholeFile(fileName, text)) return true;
  struct stat info {};
  return ::lstat(fileName.c_str(), &info) != 0 && errno == ENOENT;
}

int32_t Save(const std::string& fileName, const TIniText& ini) {
  Vcl::TReplacingFile file;
  const bool saved = file.Open(fileName) && file.Write(ini.ToText()) && file.Commit();
  return saved ? Fundal::kOk : Fundal::kFailed;
}

} // namespace

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
  std::string text;
  if (!Vcl::ReadWholeFile(fileName_, text)) return std::string(defaultValue);
  return TIniText(text).Find(section, key).value_or(std::string(defaultValue));
}

int32_t TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  std::string text;
  if (!LoadText(fileName_, text)) return Fundal::kFailed;
  TIniText ini(text);
  if (const int32_t code = ini.Set(section, key, value); code != Fundal::kOk) return code;
  return Save(fileName_, ini);
}

int32_t TIniFile::DeleteKey(std::string_view section, std::string_view key) {
  std::string text;
  if (!LoadText(fileName_, text)) return Fundal::kFailed;
  TIniText ini(text);
  if (!ini.Remove(section, key)) return Fundal::kOk;
  return Save(fileName_, ini);
}

} // namespace Ini
