// File-system situations that several libraries' tests build: paths of a given length, work done as
// an ordinary user, work done on a small disk that fills up and work whose files cannot grow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace Fundal::Testing {

// Components of at most this many bytes are legal in every Linux file system.
inline constexpr std::size_t kNameMaxBytes = 255;

// The name of a file of exactly `total` bytes under `folder` (which ends in '/'), spread over nested
// folders of legal component length, which are created; the file itself is not. Throws
// std::invalid_argument when `total` leaves no room for one character of a file name.
std::string MakeNestedPath(const std::string& folder, std::size_t total);

// Waits, for five seconds at most, until the calling thread is the process's only one. A thread that
// was told to end and waited for may still be handing its memory back to the allocator, under the
// allocator's lock, and a child forked then would find the lock taken for ever. The helpers below that
// fork call it first.
void LetEndingThreadsEnd();

// Runs `work` in a child process with the user and group 65534 when the test runs as root (else as
// the current user); the child's answer (0-254), or -1 when the child could not become that user or
// did not end normally, and then `reason` says why. The child ends without destructors, so the
// parent's objects are not freed twice and no leak is reported for them.
int32_t AsOrdinaryUser(const std::function<int32_t()>& work, std::string* reason);

// Runs `work` in a child process that sees a new empty file system of `bytes` bytes (a tmpfs in a mount
// namespace of its own, gone with the child) at `folder`, which must be an existing empty folder; the
// rest of the file system stays as it is, so the work can also write elsewhere. Answers as
// AsOrdinaryUser: -1 with the reason when the system does not let the test mount one.
int32_t OnASmallDisk(const std::string& folder, std::size_t bytes, const std::function<int32_t()>& work,
                     std::string* reason);

// Runs `work` in a child process that sees `folder` (an existing folder, with what it holds) on a
// read-only mount of its own (a bind mount in a mount namespace of its own, gone with the child): every
// write into it fails with EROFS, also for root, to whom permission bits deny nothing. Answers as
// OnASmallDisk.
int32_t InAReadOnlyFolder(const std::string& folder, const std::function<int32_t()>& work, std::string* reason);

// Runs `work` in this process with the file-size limit at `bytes` and its signal ignored, both put back
// afterwards: a write that would take a file past `bytes` fails with EFBIG, as on a disk that cannot
// hold the file, wherever it goes, so it needs no mount. LiftFileSizeLimit, called from `work`, lets
// files grow again. Answers what `work` answers, or -1 with the reason when the limit cannot be set.
int32_t WithFileSizeLimit(std::size_t bytes, const std::function<int32_t()>& work, std::string* reason);
void LiftFileSizeLimit();

} // namespace Fundal::Testing
