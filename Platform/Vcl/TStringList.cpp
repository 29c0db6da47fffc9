#include "Vcl/TStringList.h"

#include "Vcl/FileIO.h"

#include <new>

namespace Vcl {

namespace {

// Splits at CR, LF and CR LF; a line end at the very end does not start another line.
void SplitLines(const AnsiString& text, std::vector<AnsiString>& lines) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == AnsiString::npos) {
      lines.emplace_back(text, start);
      return;
    }
    lines.emplace_back(text, start, end - start);
    if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
}

} // namespace

bool TStringList::LoadFromFile(const AnsiString& fileName) {
  lines_.clear();
  AnsiString text;
  if (ReadWholeFile(fileName, text) != TReadResult::kRead) return false;
  try {
    SplitLines(text, lines_);
  } catch (const std::bad_alloc&) {
    lines_.clear();
    return false;
  }
  return true;
}

int TStringList::Add(const AnsiString& line) {
  try {
    lines_.push_back(line);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return Count() - 1;
}

} // namespace Vcl
