// The class library's string type. Our strings are UTF-8 byte strings, so it is the standard string.
#pragma once

#include <string>

namespace Vcl {

using AnsiString = std::string;

} // namespace Vcl
