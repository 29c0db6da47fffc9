// A list of strings in the manner of the class library's TStringList, reduced to what the libraries
// use: loading a text file line by line, the count, indexed reading and appending.
#pragma once

#include <vector>

#include "Vcl/AnsiString.h"

namespace Vcl {

class TStringList {
public:
  // Replaces the contents with the lines of the file: the whole file split at CR, LF and CR LF, the
  // line ends dropped; a last line without a line end counts, an empty file gives no line. False when
  // the file cannot be read or memory runs out; the list is then empty.
  bool LoadFromFile(const AnsiString& fileName);

  int Count() const { return static_cast<int>(lines_.size()); }

  // The line at `index`; the caller keeps 0 <= index < Count().
  const AnsiString& operator[](int index) const { return lines_[static_cast<std::size_t>(index)]; }

  // Appends a copy of `line`; answers its index, or -1 (nothing added) when memory runs out.
  int Add(const AnsiString& line);

private:
  std::vector<AnsiString> lines_;
};

} // namespace Vcl
