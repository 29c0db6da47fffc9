#include "Ini/TIniFile.h"

#include "Fundal/OutOfMemory.h"
#include "Fundal/ResultCodes.h"
#include "Ini/TIniText.h"
#include "Vcl/FileIO.h"

#include <cerrno>
#include <optional>

#include <sys/stat.h>

namespace Ini {

namespace {

// The file's text; a missing file reads as empty. kFailed when the file exists but cannot be read.
int32_t LoadText(const std::string& fileName, std::string& text) {
  switch (Vcl::ReadWholeFile(fileName, text)) {
  case Vcl::TReadResult::kRead: return Fundal::kOk;
  case Vcl::TReadResult::kOutOfMemory: return Fundal::kOutOfMemory;
  case Vcl::TReadResult::kFailed: break;
  }
  struct stat info {};
  return ::lstat(fileName.c_str(), &info) != 0 && errno == ENOENT ? Fundal::kOk : Fundal::kFailed;
}

int32_t Save(const std::string& fileName, const TIniText& ini) {
  Vcl::TReplacingFile file;
  const bool saved = file.Open(fileName) && file.Write(ini.ToText()) && file.Commit();
  return saved ? Fundal::kOk : Fundal::kFailed;
}

} // namespace

int32_t TIniFile::ReadValue(std::string_view section, std::string_view key, std::string& value) const {
  value.clear();
  return Fundal::AnswerOnOutOfMemory(Fundal::kOutOfMemory, [&] {
    std::string text;
    if (const int32_t code = LoadText(fileName_, text); code != Fundal::kOk) return code;
    std::optional<std::string> found = TIniText(text).Find(section, key);
    if (!found) return Fundal::kNo;
    value = std::move(*found);
    return Fundal::kOk;
  });
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
  return Fundal::AnswerOnOutOfMemory(std::string(), [&] {
    std::string value;
    const int32_t code = ReadValue(section, key, value);
    if (code == Fundal::kOk || code == Fundal::kOutOfMemory) return value;
    return std::string(defaultValue);
  });
}

int32_t TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  return Fundal::AnswerOnOutOfMemory(Fundal::kOutOfMemory, [&] {
    std::string text;
    if (const int32_t code = LoadText(fileName_, text); code != Fundal::kOk) return code;
    TIniText ini(text);
    if (const int32_t code = ini.Set(section, key, value); code != Fundal::kOk) return code;
    return Save(fileName_, ini);
  });
}

int32_t TIniFile::DeleteKey(std::string_view section, std::string_view key) {
  return Fundal::AnswerOnOutOfMemory(Fundal::kOutOfMemory, [&] {
    std::string text;
    if (const int32_t code = LoadText(fileName_, text); code != Fundal::kOk) return code;
    TIniText ini(text);
    if (!ini.Remove(section, key)) return Fundal::kOk;
    return Save(fileName_, ini);
  });
}

} // namespace Ini
