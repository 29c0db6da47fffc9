/*
 * Builds a text in memory and writes it to disk in one go. The line and number writers all pass
 * through Append, the one place that extends the bytes and sets the failure flag. Nothing here
 * clears that flag, so a caller can write everything first and look at the result of Code or Save
 * once.
 */
#include "Toolra/TCrLfText.h"

#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Win32/TReplacingFile.h"

#include <algorithm>
#include <charconv>
#include <new>

namespace Toolra {

namespace {
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kLineEndChars = "\r\n";
} // namespace

void TCrLfText::Append(std::string_view piece) {
  if (failed_) return;
  // Growing the text is a guarded allocation, so tests can make it fail.
  const bool grows = bytes_.size() + piece.size() > bytes_.capacity();
  try {
    if (grows && Fundal::AllocationShouldFail()) throw std::bad_alloc();
    bytes_.append(piece);
  } catch (const std::bad_alloc&) {
    // A throwing append leaves the string as it was, so the text ends with the last piece that
    // fitted.
    failed_ = true;
  }
}

void TCrLfText::WriteStrLn(std::string_view line) {
  line = line.substr(0, line.find('\0'));
  if (line.empty()) return Append(kLineEnd);
  size_t start = 0;
  while (start < line.size()) {
    const size_t end = std::min(line.find_first_of(kLineEndChars, start), line.size());
    Append(line.substr(start, end - start));
    Append(kLineEnd);
    if (end == line.size()) break;
    start = end + 1;
    // CR LF and LF CR are one line end; CR CR and LF LF are two.
    const bool pair = start < line.size() && line[start] != line[end] &&
                      kLineEndChars.find(line[start]) != std::string_view::npos;
    // "a\r\nb" gives two lines, "a\n\nb" three with an empty one between; after a closing line end
    // the loop stops without adding another.
    if (pair) ++start;
  }
}

void TCrLfText::WriteValue(std::string_view value, std::string_view tag) {
  Append(" ");
  Append(value);
  if (!tag.empty()) {
    Append(" ");
    Append(tag);
  }
  Append(kLineEnd);
}

void TCrLfText::WriteInt(uint32_t value, std::string_view tag) {
  char digits[16];
  // 0xFFFFFFFF is written as -1; the longest result, -2147483648, takes 11 characters.
  const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<int32_t>(value)).ptr;
  WriteValue(std::string_view(digits, static_cast<size_t>(end - digits)), tag);
}

namespace {

// Fills `digits` and answers the text's length.
size_t FixedInto(char (&digits)[400], double value, int decimals) {
  // the longest double in fixed notation has 309 integer digits
  return static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals).ptr -
                             digits);
}

} // namespace

std::string FixedText(double value, int decimals) {
  // A sign, 309 digits and the point leave room for 89 decimals.
  char digits[400];
  return std::string(digits, FixedInto(digits, value, decimals));
}

void TCrLfText::WriteReal(double value, std::string_view tag, int decimals) {
  char digits[400];
  WriteValue(std::string_view(digits, FixedInto(digits, value, decimals)), tag);
}

int32_t TCrLfText::Code() const { return failed_ ? Fundal::kOutOfMemory : Fundal::kOk; }

int32_t TCrLfText::Save(std::string_view fileName) const {
  if (failed_) return Code();
  Win32::TReplacingFile file;
  // Commit is reached only after the whole text was written, which keeps a partial file from
  // replacing the old one.
  return file.Open(fileName) && file.Write(bytes_) && file.Commit() ? Fundal::kOk : Fundal::kFailed;
}

} // namespace Toolra
