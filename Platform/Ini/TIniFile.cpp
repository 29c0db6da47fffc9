/*
 * Reads and writes single values of an INI file, keeping no parsed text between calls: each read
 * or write loads the whole file again. Writers change a TIniText in memory and pass its text to
 * Save, which replaces the file. The typed reads and writes convert numbers to and from text
 * around ReadValue and WriteString. Running out of memory is answered with a result, not an
 * exception.
 */
#include "Ini/TIniFile.h"

#include "Fundal/OutOfMemory.h"
#include "Fundal/ResultCodes.h"
#include "Ini/TIniText.h"
#include "Vcl/FileIO.h"

#include <charconv>
#include <cerrno>
#include <cmath>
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
  // lstat does not follow links, so a link whose target is gone counts as an existing file and
  // gives kFailed, not an empty text that a writer would then save over it.
  struct stat info {};
  return ::lstat(fileName.c_str(), &info) != 0 && errno == ENOENT ? Fundal::kOk : Fundal::kFailed;
}

int32_t Save(const std::string& fileName, const TIniText& ini) {
  Vcl::TReplacingFile file;
  // The && chain stops at the first failure, so Commit runs only once the whole text has been
  // written.
  const bool saved = file.Open(fileName) && file.Write(ini.ToText()) && file.Commit();
  return saved ? Fundal::kOk : Fundal::kFailed;
}

// The whole `text` as a number of type T; from_chars refuses a '+', which the profile reads allow.
template <class T>
std::optional<T> ParseNumber(std::string_view text) {
  // "+5" is read as 5, while "+-5" keeps its plus and is refused instead of becoming -5. A lone
  // "+" is refused too.
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
  T value{};
  const std::from_chars_result parsed = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing characters, as in "12abc"; `ec` reports empty text and values
  // out of T's range.
  if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

template <class T>
std::string NumberText(T value) {
  // 32 characters hold any int32_t (at most 11) and the shortest exact form of any double (at most
  // 24), so the error code needs no check.
  char buffer[32];
  const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, written.ptr);
}

} // namespace

// `value` is filled only with kOk and is empty with any other code; a missing file or key gives
// kNo.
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
    // Out of memory gives an empty string, not the default. A key present with an empty value also
    // returns empty.
    if (code == Fundal::kOk || code == Fundal::kOutOfMemory) return value;
    return std::string(defaultValue);
  });
}

int32_t TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  return Fundal::AnswerOnOutOfMemory(Fundal::kOutOfMemory, [&] {
    std::string text;
    // Stopping here keeps a file that exists but cannot be read from being replaced by one holding
    // just this key.
    if (const int32_t code = LoadText(fileName_, text); code != Fundal::kOk) return code;
    TIniText ini(text);
    if (const int32_t code = ini.Set(section, key, value); code != Fundal::kOk) return code;
    return Save(fileName_, ini);
  });
}

int32_t TIniFile::WriteSection(std::string_view section) {
  return Fundal::AnswerOnOutOfMemory(Fundal::kOutOfMemory, [&] {
    std::string text;
    if (const int32_t code = LoadText(fileName_, text); code != Fundal::kOk) return code;
    TIniText ini(text);
    const int32_t added = ini.AddSection(section);
    // kNo means there was nothing to add: that is success, and the file is not rewritten.
    if (added == Fundal::kNo) return Fundal::kOk;
    if (added != Fundal::kOk) return added;
    return Save(fileName_, ini);
  });
}

int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const {
  std::string value;
  if (ReadValue(section, key, value) != Fundal::kOk) return defaultValue;
  // Text that is no whole number, or is out of range such as "2147483648", gives the default.
  return ParseNumber<int32_t>(value).value_or(defaultValue);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
  // Any number but 0 is true; a word such as "true" is no number and gives the default.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(std::string_view section, std::string_view key, double defaultValue) const {
  std::string value;
  if (ReadValue(section, key, value) != Fundal::kOk) return defaultValue;
  const std::optional<double> number = ParseNumber<double>(value);
  // from_chars accepts "inf" and "nan", so they are turned away here.
  return number && std::isfinite(*number) ? *number : defaultValue;
}

int32_t TIniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  // NumberText runs before WriteString's own guard is entered, so its allocation needs this one.
  return Fundal::AnswerOnOutOfMemory(Fundal::kOutOfMemory,
                                     [&] { return WriteString(section, key, NumberText(value)); });
}

int32_t TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  return WriteString(section, key, value ? "1" : "0");
}

int32_t TIniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
  if (!std::isfinite(value)) return Fundal::kInvalidArg;
  return Fundal::AnswerOnOutOfMemory(Fundal::kOutOfMemory,
                                     [&] { return WriteString(section, key, NumberText(value)); });
}

int32_t TIniFile::DeleteKey(std::string_view section, std::string_view key) {
  return Fundal::AnswerOnOutOfMemory(Fundal::kOutOfMemory, [&] {
    std::string text;
    if (const int32_t code = LoadText(fileName_, text); code != Fundal::kOk) return code;
    TIniText ini(text);
    // A key that is not there counts as deleted, and the file is left as it was.
    if (!ini.Remove(section, key)) return Fundal::kOk;
    return Save(fileName_, ini);
  });
}

} // namespace Ini
