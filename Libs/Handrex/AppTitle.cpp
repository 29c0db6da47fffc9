/*
 * Holds the title in a function-local static built on first use; a pointer from AppTitle is good
 * until the next SetAppTitle.
 */
#include "Handrex/AppTitle.h"

#include <optional>
#include <string>

namespace Handrex {

namespace {

std::optional<std::string>& Title() {
  static std::optional<std::string> title;
  return title;
}

}  // namespace

void SetAppTitle(const char* title) {
  if (title == nullptr)
    Title().reset();
  else
    Title() = title;
}

const char* AppTitle() { return Title() ? Title()->c_str() : nullptr; }

}  // namespace Handrex
