// One word of a shell command line that a test runs (an independent tool, a Python oracle): a path of
// the checkout or of the build may hold blanks and accented letters, wherever the checkout lies, and must
// reach the tool as one argument. Header-only, so that every test binary can use it without a link.
#pragma once

#include <string>
#include <string_view>

namespace Fundal::Testing {

// `text` in single quotes, each single quote in it written as '\'': the shell passes it on unchanged as
// one word, blanks, quotes and the shell's special characters included.
inline std::string ShellWord(std::string_view text) {
  std::string word = "'";
  for (const char c : text) {
    if (c == '\'')
      word += "'\\''";
    else
      word += c;
  }
  return word + "'";
}

}  // namespace Fundal::Testing
