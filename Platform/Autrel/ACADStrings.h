// Text as AutoCAD files of releases 14 and 2000 carry it: bytes of the drawing's code page
// (Windows-1252), any other character as "\U+XXXX" (its UTF-16 units in upper-case hexadecimal).
#pragma once

#include <string>
#include <string_view>

namespace Autrel {

// Appends `utf8` converted; malformed UTF-8 bytes become U+FFFD. A backslash that would read as the
// start of a "\U+" escape is itself escaped. With `caret`, control characters are written in caret
// form (line feed as "^J") and '^' as "^ ", so that no value spans two lines of a DXF file.
// Throws std::bad_alloc when memory runs out.
void AppendCodePage1252(std::string_view utf8, bool caret, std::string& out);

} // namespace Autrel
