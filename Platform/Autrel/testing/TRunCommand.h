// Running a shell command for tests: what it printed and how it ended.
#pragma once

#include <string>

namespace Autrel::Testing {

struct TRun {
  int status = -1; // the wait status; -1 when the command could not be started
  std::string output;
};

// Runs `command` through the shell, its standard error joined to its standard output.
TRun RunCommand(const std::string& command);

} // namespace Autrel::Testing
