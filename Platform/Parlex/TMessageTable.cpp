/*
 * Turns the bytes of a message file into one string of terminated texts and an index of ids and
 * offsets, sorted for binary search. Parse checks the encoding of all bytes, then reads line by
 * line, then sorts and looks for duplicate ids. It works in locals and moves them into the members
 * last, so a failure on the way, an exception included, leaves the old table whole.
 */
#include "Parlex/TMessageTable.h"

#include "Fundal/ResultCodes.h"
#include "Parlex/MessageText.h"

#include <algorithm>
#include <charconv>

namespace Parlex {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlankLine(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// The id of a message line: digits up to the TAB. False for anything else.
bool ParseId(std::string_view digits, uint32_t& id) {
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  // All digits is not enough: 4294967296 is one past the range of uint32_t, so from_chars reports
  // an error.
  return error == std::errc() && end == digits.data() + digits.size();
}

// Appends the text with its escapes resolved and a terminator. False for a bad escape.
bool AppendUnescaped(std::string_view text, std::string& out) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out.push_back(text[i]);
      continue;
    }
    if (++i == text.size()) return false;
    switch (text[i]) {
    case 'n': out.push_back('\n'); break;
    case 't': out.push_back('\t'); break;
    case '\\': out.push_back('\\'); break;
    default: return false;
    }
  }
  out.push_back('\0');
  return true;
}

} // namespace

int32_t TMessageTable::Parse(std::string_view bytes) {
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  if (!IsValidUtf8(bytes) || bytes.find('\0') != std::string_view::npos) return Fundal::BadData();

  std::string texts;
  std::vector<TEntry> index;
  while (!bytes.empty()) {
    // With no line feed left, find gives npos and the line is all that remains; the min below then
    // stops remove_prefix at the end.
    const size_t lineEnd = std::min(bytes.find('\n'), bytes.size());
    std::string_view line = bytes.substr(0, lineEnd);
    bytes.remove_prefix(std::min(lineEnd + 1, bytes.size()));
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.find('\r') != std::string_view::npos) return Fundal::BadData();
    if (line.starts_with('#') || IsBlankLine(line)) continue;

    const size_t tab = line.find('\t');
    uint32_t id = 0;
    if (tab == std::string_view::npos || !ParseId(line.substr(0, tab), id)) return Fundal::BadData();
    // Taken before the text is appended, so texts "ab" and "c" get offsets 0 and 3. A pointer
    // would dangle when the string grows.
    index.push_back({id, texts.size()});
    if (!AppendUnescaped(line.substr(tab + 1), texts)) return Fundal::BadData();
  }

  std::sort(index.begin(), index.end(), [](const TEntry& a, const TEntry& b) { return a.id < b.id; });
  const auto duplicate = std::adjacent_find(index.begin(), index.end(),
                                            [](const TEntry& a, const TEntry& b) { return a.id == b.id; });
  if (duplicate != index.end()) return Fundal::BadData();

  texts_ = std::move(texts);
  index_ = std::move(index);
  return Fundal::kOk;
}

const char* TMessageTable::Find(uint32_t id) const {
  const auto it = std::lower_bound(index_.begin(), index_.end(), id,
                                   [](const TEntry& e, uint32_t wanted) { return e.id < wanted; });
  // lower_bound may stop at a larger id: with 100 and 200 stored, 150 lands on 200.
  return it != index_.end() && it->id == id ? texts_.data() + it->offset : nullptr;
}

std::vector<uint32_t> TMessageTable::Ids() const {
  std::vector<uint32_t> ids;
  ids.reserve(index_.size());
  for (const TEntry& e : index_) ids.push_back(e.id);
  return ids;
}

} // namespace Parlex
