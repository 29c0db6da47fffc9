/*
 * Holds the text as raw lines and parses a line afresh whenever it is looked at, so there is no
 * parsed copy to keep in step with an edit. A lookup narrows in two steps: the section name gives
 * a range of line indices, then the key is sought inside that range. Edits first prove a name by
 * parsing the line it would produce, then replace, insert or erase single lines. Indices and
 * ranges hold only until the next insertion or erasure.
 */
#include "Ini/TIniText.h"

#include "Fundal/ResultCodes.h"
#include "Vcl/SysUtils.h"

namespace Ini {

namespace {

enum class TLineKind { kOther, kSection, kEntry };

// `rawKey` and `value` are views into the line given to ParseLine, so that line must outlive them
// and stay unchanged; `name` is a copy of its own.
struct TParsedLine {
  TLineKind kind = TLineKind::kOther;
  std::string name; // section name or key, trimmed
  std::string_view rawKey;
  std::string_view value;
};

// Editors on other systems often start a UTF-8 file with a byte-order mark. It belongs to the text, not
// to its first line: kept aside, it cannot hide the first section's name, and a mark inside the text
// stays part of the name it begins.
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The trimmed copy decides the kind of line, but an entry's views are cut from the caller's line,
// since the copy dies on return. "  Left = 10 " gives name "Left", rawKey "  Left " and value " 10
// ".
TParsedLine ParseLine(std::string_view line) {
  TParsedLine parsed;
  const std::string trimmed = Vcl::Trim(line);
  if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#') return parsed;
  if (trimmed[0] == '[') {
    // A header lacking ']' still opens a section, named by the rest of the line. Text after the
    // first ']' is ignored: in "[ab]x" the bracket is at 3, so 2 characters from index 1 make the
    // name.
    const std::size_t close = trimmed.find(']');
    parsed.kind = TLineKind::kSection;
    parsed.name = Vcl::Trim(std::string_view(trimmed).substr(1, close == std::string::npos ? close : close - 1));
    return parsed;
  }
  // The first '=' splits the line, so "k=a=b" has the key "k" and the value "a=b".
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return parsed;
  parsed.kind = TLineKind::kEntry;
  parsed.rawKey = line.substr(0, equals);
  parsed.name = Vcl::Trim(parsed.rawKey);
  parsed.value = line.substr(equals + 1);
  return parsed;
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

std::string EntryLine(std::string_view key, std::string_view value) {
  return Vcl::Trim(key) + "=" + Vcl::Trim(value);
}

// A name the format can hold is one whose written line reads back as the same kind of line with the
// same name (and, for an entry, the same value).
bool IsValidSection(std::string_view section) {
  const std::string name = Vcl::Trim(section);
  // Line breaks are sought in the untrimmed name, because trimming would silently drop one at
  // either end.
  if (name.empty() || HasLineBreak(section)) return false;
  const std::string line = "[" + name + "]";
  const TParsedLine read = ParseLine(line);
  return read.kind == TLineKind::kSection && read.name == name;
}

bool IsValidEntry(std::string_view key, std::string_view value) {
  const std::string name = Vcl::Trim(key);
  if (name.empty() || HasLineBreak(key) || HasLineBreak(value)) return false;
  // The line needs a variable of its own: `read.value` below is a view into it.
  const std::string line = EntryLine(key, value);
  const TParsedLine read = ParseLine(line);
  // The key "a=b" comes back as "a", ";k" as a comment and "[k" as a section, so each fails here.
  return read.kind == TLineKind::kEntry && read.name == name && Vcl::Trim(read.value) == Vcl::Trim(value);
}

} // namespace

TIniText::TIniText(std::string_view text) : lineEnd_("\n") {
  if (text.starts_with(kUtf8ByteOrderMark)) {
    byteOrderMark_ = kUtf8ByteOrderMark;
    text.remove_prefix(kUtf8ByteOrderMark.size());
  }
  const std::size_t firstEnd = text.find_first_of("\r\n");
  if (firstEnd != std::string_view::npos && text.substr(firstEnd, 2) == "\r\n") lineEnd_ = "\r\n";
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    lines_.emplace_back(text.substr(start, end - start));
    // CR LF is one line end; without this step its LF would add an empty line. `end` is at most
    // the size, which substr accepts.
    if (text.substr(end, 2) == "\r\n") ++end;
    start = end + 1;
  }
}

// The range leaves out the header and stops at the next header or the end of the text; for a
// section without lines, begin equals end.
std::optional<TIniText::TLineRange> TIniText::FindSection(std::string_view section) const {
  const std::string wanted = Vcl::Trim(section);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const TParsedLine header = ParseLine(lines_[i]);
    if (header.kind != TLineKind::kSection || !Vcl::SameText(header.name, wanted)) continue;
    std::size_t end = i + 1;
    while (end < lines_.size() && ParseLine(lines_[end]).kind != TLineKind::kSection) ++end;
    return TLineRange{i + 1, end};
  }
  return std::nullopt;
}

std::optional<std::size_t> TIniText::FindEntry(TLineRange range, std::string_view key) const {
  const std::string wanted = Vcl::Trim(key);
  for (std::size_t i = range.begin; i < range.end; ++i) {
    const TParsedLine entry = ParseLine(lines_[i]);
    if (entry.kind == TLineKind::kEntry && Vcl::SameText(entry.name, wanted)) return i;
  }
  return std::nullopt;
}

std::optional<std::string> TIniText::Find(std::string_view section, std::string_view key) const {
  const auto range = FindSection(section);
  if (!range) return std::nullopt;
  const auto line = FindEntry(*range, key);
  if (!line) return std::nullopt;
  // The view points into `lines_`, not into the temporary parse result.
  return Vcl::Trim(ParseLine(lines_[*line]).value);
}

void TIniText::AppendSectionHeader(std::string_view section) {
  std::string header(1, '[');
  header.append(Vcl::Trim(section)).append(1, ']');
  lines_.push_back(std::move(header));
}

int32_t TIniText::AddSection(std::string_view section) {
  if (!IsValidSection(section)) return Fundal::kInvalidArg;
  if (FindSection(section)) return Fundal::kNo;
  AppendSectionHeader(section);
  return Fundal::kOk;
}

int32_t TIniText::Set(std::string_view section, std::string_view key, std::string_view value) {
  // Both checks come before the first change, so a refusal leaves the lines untouched.
  if (!IsValidSection(section) || !IsValidEntry(key, value)) return Fundal::kInvalidArg;
  const auto range = FindSection(section);
  if (!range) {
    AppendSectionHeader(section);
    lines_.push_back(EntryLine(key, value));
    return Fundal::kOk;
  }
  // `rawKey` views the line being replaced; this works because EntryLine finishes the new string
  // before the assignment.
  if (const auto line = FindEntry(*range, key)) {
    // Keep the key as the file spells it; only the value changes.
    lines_[*line] = EntryLine(ParseLine(lines_[*line]).rawKey, value);
    return Fundal::kOk;
  }
  // The new line goes below the last entry, or right under the header if there is none, so
  // trailing blanks and comments stay beneath it. With "[S]", "a=1", "", "[T]" the range is 1 to 3
  // and the insertion is at 2.
  std::size_t insertAt = range->begin;
  for (std::size_t i = range->begin; i < range->end; ++i)
    if (ParseLine(lines_[i]).kind == TLineKind::kEntry) insertAt = i + 1;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), EntryLine(key, value));
  return Fundal::kOk;
}

bool TIniText::Remove(std::string_view section, std::string_view key) {
  const auto range = FindSection(section);
  if (!range) return false;
  bool removed = false;
  std::size_t end = range->end;
  // After an erasure the next line sits at the same index, so the search resumes there, and `end`
  // shrinks to keep it out of the next section.
  for (auto line = FindEntry({range->begin, end}, key); line; line = FindEntry({*line, end}, key)) {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*line));
    --end;
    removed = true;
  }
  return removed;
}

// The last line gets a line end even if the text read had none.
std::string TIniText::ToText() const {
  std::string text = byteOrderMark_;
  for (const std::string& line : lines_) text.append(line).append(lineEnd_);
  return text;
}

} // namespace Ini
