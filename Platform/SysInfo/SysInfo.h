// What the machine and its system are, read from the kernel and the files Linux keeps for it: the
// operating system's name and version, the processors and the physical memory. One record, filled in
// one call; a value whose source is missing keeps its stated default.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace SysInfo {

struct TSysInfo {
  std::string osName;          // PRETTY_NAME of os-release; "Linux" when there is none
  long majorVersion = 0;       // the first three numbers of the kernel release ("6.1.0-18-amd64":
  long minorVersion = 0;       //   6, 1 and 0); 0 for a number the release lacks
  long buildNumber = 0;
  std::string servicePack;     // the kernel's version text (uname -v)
  long processorCount = 0;     // processors online
  bool cpuInfoRead = false;    // false when the processor description could not be read at all
  std::string processorName;   // "model name" of the first processor; empty when it has none
  long processorMHz = 0;       // its clock ("cpu MHz", else the cpufreq maximum); 0 when unknown
  uint32_t processorType = 0;  // 386, 486 or 586 for x86 families 3, 4 and 5; 0 for any other
  uint64_t totalPhysBytes = 0; // MemTotal
  uint64_t availPhysBytes = 0; // MemAvailable (MemFree on kernels without it)
  uint32_t memoryLoadPercent = 0; // the share of physical memory in use, rounded
};

// Where the file-based values come from; the live system's files by default.
struct TSysInfoSources {
  std::string osRelease = "/etc/os-release";
  std::string osReleaseFallback = "/usr/lib/os-release";
  std::string cpuInfo = "/proc/cpuinfo";
  std::string cpuMaxFreqKHz = "/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq";
  std::string memInfo = "/proc/meminfo";
};

// Fills `info` from the running system. The kernel release and version and the processor count always
// come from the kernel (uname, sysconf); the rest from `sources`. Throws std::bad_alloc when memory
// runs out.
void ReadSysInfo(TSysInfo& info, const TSysInfoSources& sources = TSysInfoSources());

// The first three dot-separated numbers of a kernel release; parsing stops at the first character that
// does not continue the pattern, and a number not reached stays 0. False when the release does not
// begin with a digit.
bool ParseKernelRelease(std::string_view release, long& major, long& minor, long& build);

} // namespace SysInfo
