#include "VantorLib/TVectorCodeCounts.h"

#include <algorithm>

namespace VantorLib {

TVectorCodeCounts::TFolded TVectorCodeCounts::Fold(std::string_view code) noexcept {
  TFolded folded;
  folded.size = std::min(code.size(), kMaxCodeBytes);
  for (size_t i = 0; i < folded.size; ++i) {
    const char c = code[i];
    folded.bytes[i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
  }
  return folded;
}

void TVectorCodeCounts::Add(std::string_view code) {
  if (code.empty()) return;
  const TFolded folded = Fold(code);
  const auto found = counts_.find(folded.View());
  if (found != counts_.end())
    ++found->second;
  else
    counts_.emplace(std::string(folded.View()), 1u);
}

void TVectorCodeCounts::Remove(std::string_view code) noexcept {
  if (code.empty()) return;
  const auto found = counts_.find(Fold(code).View());
  if (found == counts_.end()) return;
  if (--found->second == 0) counts_.erase(found);
}

void TVectorCodeCounts::Change(std::string_view from, std::string_view to) {
  Add(to);
  Remove(from);
}

bool TVectorCodeCounts::Contains(std::string_view code) const noexcept {
  return code.size() <= kMaxCodeBytes && counts_.find(Fold(code).View()) != counts_.end();
}

}  // namespace VantorLib
