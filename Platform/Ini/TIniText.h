// The lines of a profile (INI) file held in memory, with lookups and edits that leave every other
// line (comments, blank lines, unknown text) as it was and where it was.
//
// Dialect: "[name]" starts a section; "key=value" inside a section is an entry, key and value trimmed
// of characters 0 to 32; lines starting with ';' or '#' are comments. A UTF-8 byte-order mark at the
// start of the text is kept but belongs to no line. Section and key names compare
// without regard to the case of ASCII letters; the first matching section and the first matching key
// in it win. Entries before the first section belong to no section and are never matched.
//
// A value of the standard library's kind: it throws std::bad_alloc when memory runs out. TIniFile, the
// layer's interface to the libraries, turns that into its failure answers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Ini {

class TIniText {
public:
  // Splits `text` at CR, LF and CR LF. New lines are later written with the file's first line end
  // (LF when it has none).
  explicit TIniText(std::string_view text = {});

  // The trimmed value of the entry, or nothing when the section or the key is missing.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;

  // Sets the entry to the trimmed value: replaces the first matching entry in place, else adds it
  // after the last entry of the section, else adds the section with the entry at the end. Answers
  // kInvalidArg (nothing changed) for a name or value the format cannot hold, that is one whose line
  // would not read back as written: an empty name, a line break anywhere, ']' in a section name, '='
  // in a key or a key starting with '[', ';' or '#'.
  int32_t Set(std::string_view section, std::string_view key, std::string_view value);

  // Adds the section, empty, at the end: kOk; kNo when it is there already; kInvalidArg for a name
  // the format cannot hold (as Set).
  int32_t AddSection(std::string_view section);

  // Removes every entry of the key in the first matching section; true when a line was removed.
  bool Remove(std::string_view section, std::string_view key);

  // The whole text, each line ended with the text's line end.
  std::string ToText() const;

private:
  struct TLineRange {
    std::size_t begin;
    std::size_t end;
  };

  std::optional<TLineRange> FindSection(std::string_view section) const;
  void AppendSectionHeader(std::string_view section);
  std::optional<std::size_t> FindEntry(TLineRange range, std::string_view key) const;

  std::string byteOrderMark_; // the text's UTF-8 byte-order mark, or empty
  std::vector<std::string> lines_;
  std::string lineEnd_;
};

} // namespace Ini
