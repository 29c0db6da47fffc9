// A profile (INI) file on disk, read and written one value at a time in the manner of the platform's
// profile-string calls: every write goes to the file at once (write-through), and the rest of the file
// (other sections, comments, line order) stays as it was. The dialect is TIniText's.
//
// A file that exists is replaced through a temporary file in the same folder (Vcl::TReplacingFile), so
// a failed save leaves the previous file intact.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace Ini {

class TIniFile {
public:
  explicit TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

  const std::string& FileName() const { return fileName_; }

  // The trimmed value of the key into `value`: kOk; kNo when the file, the section or the key is
  // missing; kFailed when the file exists but cannot be read; kOutOfMemory when memory runs out. `value`
  // is empty unless the answer is kOk.
  int32_t ReadValue(std::string_view section, std::string_view key, std::string& value) const;

  // The trimmed value of the key, or `defaultValue` whenever ReadValue does not answer kOk (an empty
  // string when memory runs out).
  std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;

  // Sets the key to the trimmed value, creating the file and the section when missing. kOk;
  // kInvalidArg for a name or value the format cannot hold (see TIniText::Set), nothing written;
  // kFailed when the file exists but cannot be read, or cannot be saved (the old file then stays);
  // kOutOfMemory, nothing written, when memory runs out.
  int32_t WriteString(std::string_view section, std::string_view key, std::string_view value);

  // Adds the section, empty, when the file lacks it (creating the file when missing): kOk also when
  // it is there (the file is then not written); otherwise the answers of WriteString.
  int32_t WriteSection(std::string_view section);

  // -- Typed values --------------------------------------------------------------------------------
  // Numbers are read and written without regard to the locale. A read answers `defaultValue` whenever
  // ReadValue does not answer kOk or the whole trimmed value is not a number of the type: an integer
  // is decimal digits with an optional sign and fits 32 bits ("0x10", "1.0" and "" are not integers);
  // a float is what strtod reads in the "C" locale without hexadecimal forms, finite, with "." as the
  // decimal separator ("512,5", "inf" and "nan" are not floats). A leading '+' is accepted.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;
  // An integer as above; any value but 0 is true.
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
  double ReadFloat(std::string_view section, std::string_view key, double defaultValue) const;

  // The writes answer as WriteString. The integer is written in decimal, the Boolean as "0" or "1",
  // the float as the shortest text that reads back as the same double; a float that is not finite
  // answers kInvalidArg and writes nothing.
  int32_t WriteInteger(std::string_view section, std::string_view key, int32_t value);
  int32_t WriteBool(std::string_view section, std::string_view key, bool value);
  int32_t WriteFloat(std::string_view section, std::string_view key, double value);

  // Removes the key from the section. kOk also when it was not there (the file is then not written);
  // kFailed when the file cannot be read or saved; kOutOfMemory, nothing written, when memory runs out.
  int32_t DeleteKey(std::string_view section, std::string_view key);

private:
  std::string fileName_;
};

} // namespace Ini
