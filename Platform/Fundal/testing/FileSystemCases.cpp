#include "FileSystemCases.h"

#include <algorithm>
#include <stdexcept>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Fundal::Testing {

std::string MakeNestedPath(const std::string& folder, std::size_t total) {
  if (folder.empty() || folder.back() != '/' || total <= folder.size())
    throw std::invalid_argument("no room for a file name");
  std::string path = folder;
  // Each folder takes a full component and its '/'; the last piece is the file's own name.
  while (total - path.size() > kNameMaxBytes) {
    // A folder of up to 255 bytes, leaving at least one byte for the name after its '/'.
    path.append(std::min(total - path.size() - 2, kNameMaxBytes), 'd');
    path += '/';
    ::mkdir(path.c_str(), 0777);
  }
  path.append(total - path.size(), 'f');
  return path;
}

int32_t AsOrdinaryUser(const std::function<int32_t()>& work, std::string* reason) {
  const pid_t child = ::fork();
  if (child == -1) {
    *reason = "fork failed";
    return -1;
  }
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(255);
    const int32_t answer = work();
    ::_exit(answer < 0 || answer > 254 ? 254 : answer);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    *reason = "the child did not end normally";
    return -1;
  }
  if (WEXITSTATUS(status) == 255) {
    *reason = "the user and group 65534 cannot be taken";
    return -1;
  }
  return WEXITSTATUS(status);
}

} // namespace Fundal::Testing
