#include "VantorLib/TTTFontList.h"

#include "Fundal/OutOfMemory.h"
#include "Vcl/SysUtils.h"

bool TTTFontList::GetFont(int index, TTTFontInfo* info) const {
  if (info == nullptr || index < 0 || index >= GetCount()) return false;
  *info = fonts_[static_cast<std::size_t>(index)];
  return true;
}

int TTTFontList::Add(const TTTFontInfo& info) {
  return Fundal::AnswerOnOutOfMemory(-1, [&] {
    fonts_.push_back(info);
    return GetCount() - 1;
  });
}

int TTTFontList::IndexOfFace(std::string_view faceName) const {
  for (int i = 0; i < GetCount(); ++i)
    if (Vcl::SameText(fonts_[static_cast<std::size_t>(i)].faceName, faceName)) return i;
  return -1;
}
