// The independent image tools the codec tests make their files with (GraphicsMagick, libtiff's tools).
#pragma once

#include <cstdlib>
#include <string>

namespace Imaging::Testing {

// Runs a shell command, its output thrown away; whether it succeeded.
inline bool RunTool(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

} // namespace Imaging::Testing
