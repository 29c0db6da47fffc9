#include "Autrel/testing/TRunCommand.h"

#include <array>
#include <cstdio>
#include <memory>

namespace Autrel::Testing {

TRun RunCommand(const std::string& command) {
  TRun run;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), &pclose);
  if (pipe == nullptr) return run;
  std::array<char, 4096> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) run.output += buffer.data();
  run.status = pclose(pipe.release());
  return run;
}

} // namespace Autrel::Testing
