// The main program's catalogue of TrueType fonts: face names with the font file of each, in the
// order the program found them. The program fills it from the system's fonts and hands it to vector
// exports, which look faces up to name the font file of a text style.
#pragma once

#include <string_view>
#include <vector>

#include "Vcl/AnsiString.h"

struct TTTFontInfo {
  Vcl::AnsiString faceName;
  Vcl::AnsiString fontFile; // the font file's path
};

class TTTFontList {
public:
  int GetCount() const { return static_cast<int>(fonts_.size()); }
  // Copies the entry at `index`; false (nothing copied) for a bad index or a null `info`. Throws
  // std::bad_alloc when memory runs out.
  bool GetFont(int index, TTTFontInfo* info) const;
  // Appends a copy; its index, or -1 (nothing added) when memory runs out.
  int Add(const TTTFontInfo& info);
  // The index of the first entry whose face name equals `faceName` without regard to case, or -1.
  int IndexOfFace(std::string_view faceName) const;

private:
  std::vector<TTTFontInfo> fonts_;
};
