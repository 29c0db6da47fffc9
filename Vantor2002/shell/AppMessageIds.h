// The application messages the program shows, by id, each with the arguments it is filled with. Both
// languages' message files hold every id listed, and a text's conversions take exactly these
// arguments (checked by the tests over the shipped files). A new use of a message adds its row.
#pragma once

#include <cstdint>

namespace Vantor {

inline constexpr uint32_t kMsgStartupWindowHint = 1056; // hint of the start-up window

// `arguments` has one letter per argument in order: 'd' int, 'l' long, 'f' double, 's' text.
struct TAppMessageUse {
  uint32_t id;
  const char* arguments;
};

inline constexpr TAppMessageUse kAppMessageUses[] = {
    {kMsgStartupWindowHint, ""},
};

} // namespace Vantor
