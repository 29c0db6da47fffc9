#include "FileSystemCases.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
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

namespace {

std::size_t ThreadsOfThisProcess() {
  std::error_code error;
  std::size_t threads = 0;
  for (std::filesystem::directory_iterator task("/proc/self/task", error), end; !error && task != end;
       task.increment(error))
    ++threads;
  return threads;
}

// Runs `work` in a child once `prepare` succeeded there; an exit code of 255 says it did not, and then
// `refusal` is the reason.
int32_t InChild(const std::function<bool()>& prepare, const std::function<int32_t()>& work, const char* refusal,
                std::string* reason) {
  LetEndingThreadsEnd();
  const pid_t child = ::fork();
  if (child == -1) {
    *reason = "fork failed";
    return -1;
  }
  if (child == 0) {
    if (!prepare()) ::_exit(255);
    const int32_t answer = work();
    ::_exit(answer < 0 || answer > 254 ? 254 : answer);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    *reason = "the child did not end normally";
    return -1;
  }
  if (WEXITSTATUS(status) == 255) {
    *reason = refusal;
    return -1;
  }
  return WEXITSTATUS(status);
}

} // namespace

void LetEndingThreadsEnd() {
  for (int wait = 0; wait < 500 && ThreadsOfThisProcess() > 1; ++wait) ::usleep(10'000);
}

int32_t AsOrdinaryUser(const std::function<int32_t()>& work, std::string* reason) {
  const auto become = [] { return ::geteuid() != 0 || (::setgid(65534) == 0 && ::setuid(65534) == 0); };
  return InChild(become, work, "the user and group 65534 cannot be taken", reason);
}

int32_t OnASmallDisk(const std::string& folder, std::size_t bytes, const std::function<int32_t()>& work,
                     std::string* reason) {
  const auto mountDisk = [&] {
    // The mount stays in the child's own namespace, so nothing is left mounted if the test dies.
    if (::unshare(CLONE_NEWNS) != 0) return false;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    return ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
  };
  return InChild(mountDisk, work, "no file system can be mounted here", reason);
}

int32_t InAReadOnlyFolder(const std::string& folder, const std::function<int32_t()>& work, std::string* reason) {
  const auto mountReadOnly = [&] {
    if (::unshare(CLONE_NEWNS) != 0) return false;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
    return ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
  };
  return InChild(mountReadOnly, work, "no folder can be mounted read-only here", reason);
}

namespace {

// The file-size limit and its signal as they were, put back when the work ends however it ends.
class TFileSizeLimitScope {
public:
  bool Set(std::size_t bytes) {
    if (::getrlimit(RLIMIT_FSIZE, &before_) != 0) return false;
    if (before_.rlim_max != RLIM_INFINITY && before_.rlim_max < bytes) return false;
    signalBefore_ = ::signal(SIGXFSZ, SIG_IGN);
    if (signalBefore_ == SIG_ERR) return false;
    rlimit size = before_;
    size.rlim_cur = bytes;
    set_ = ::setrlimit(RLIMIT_FSIZE, &size) == 0;
    return set_;
  }
  ~TFileSizeLimitScope() {
    if (set_) ::setrlimit(RLIMIT_FSIZE, &before_);
    if (signalBefore_ != SIG_ERR) ::signal(SIGXFSZ, signalBefore_);
  }

private:
  rlimit before_{};
  void (*signalBefore_)(int) = SIG_ERR;
  bool set_ = false;
};

} // namespace

int32_t WithFileSizeLimit(std::size_t bytes, const std::function<int32_t()>& work, std::string* reason) {
  // In this process rather than a child: a fork beside the threads a library keeps could inherit a
  // lock one of them held, or hand work to a thread the child does not have, and wait for ever.
  TFileSizeLimitScope limit;
  if (!limit.Set(bytes)) {
    *reason = "the file-size limit cannot be set";
    return -1;
  }
  return work();
}

void LiftFileSizeLimit() {
  rlimit size{};
  if (::getrlimit(RLIMIT_FSIZE, &size) != 0) return;
  size.rlim_cur = size.rlim_max;
  ::setrlimit(RLIMIT_FSIZE, &size);
}

} // namespace Fundal::Testing
