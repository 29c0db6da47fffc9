/*
 * Drives ReadSysInfo with small fixture files in place of the system's own, and ParseKernelRelease
 * with literal strings. Sources() builds the set of paths for a test, a missing one being a path
 * to nothing, so each test switches on just the files it is about. Most checks are tables of cases
 * with a trace naming the failing row. The last test alone takes the default sources and compares
 * the record with what the running machine reports by other routes.
 */
#include "SysInfo/SysInfo.h"

#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace SysInfo {
namespace {

// The macro must be a string set by the build: the directory that holds the fixture files.
std::string Data(const char* name) { return std::string(ORTIVEX_TEST_DATA) + "/" + name; }
// No fixture may ever get this name, since the tests count on opening it to fail.
const std::string kAbsent = Data("absent");

// Null stands for a source that is missing. All five paths are replaced, the os-release fallback
// included, or a test of missing files would pick up the host's values.
TSysInfoSources Sources(const char* osRelease, const char* cpuInfo, const char* cpuFreq, const char* memInfo) {
  TSysInfoSources s;
  s.osRelease = osRelease != nullptr ? Data(osRelease) : kAbsent;
  s.osReleaseFallback = kAbsent;
  s.cpuInfo = cpuInfo != nullptr ? Data(cpuInfo) : kAbsent;
  s.cpuMaxFreqKHz = cpuFreq != nullptr ? Data(cpuFreq) : kAbsent;
  s.memInfo = memInfo != nullptr ? Data(memInfo) : kAbsent;
  return s;
}

TEST(ReadSysInfo, ProcessorOfEachKindOfDescription) {
  struct Case {
    const char* name;
    const char* cpuInfo;
    const char* cpuFreq;
    bool read;
    const char* processorName;
    long mhz;
    uint32_t type;
  };
  // The first row has a clock in both files and expects 2600, while the same cpufreq file gives
  // 1800 in the third, so cpuinfo takes precedence. The last row shows that without cpuinfo the
  // clock stays 0 even though the cpufreq file is there.
  const Case cases[] = {
      {"NameAndClockOfTheFirstProcessor", "cpuinfo-x86", "cpufreq-max", true, "Intel(R) Xeon(R) Test CPU", 2600, 0},
      {"Family4IsA486WithoutNameOrClock", "cpuinfo-486", nullptr, true, "", 0, 486},
      {"NoClockInCpuinfoTakesTheCpufreqMaximum", "cpuinfo-arm", "cpufreq-max", true, "", 1800, 0},
      {"NoClockAnywhere", "cpuinfo-arm", nullptr, true, "", 0, 0},
      {"NoCpuinfo", nullptr, "cpufreq-max", false, "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new record for each row, so that no value of the row before can satisfy a check.
    TSysInfo info;
    ReadSysInfo(info, Sources(nullptr, c.cpuInfo, c.cpuFreq, nullptr));
    EXPECT_EQ(info.cpuInfoRead, c.read);
    EXPECT_EQ(info.processorName, c.processorName);
    EXPECT_EQ(info.processorMHz, c.mhz);
    EXPECT_EQ(info.processorType, c.type);
  }
}

TEST(ReadSysInfo, MemoryWithAndWithoutMemAvailable) {
  TSysInfo info;
  ReadSysInfo(info, Sources(nullptr, nullptr, nullptr, "meminfo"));
  EXPECT_EQ(info.totalPhysBytes, 16384000ull * 1024);
  EXPECT_EQ(info.availPhysBytes, 12288000ull * 1024);
  // (16384000 - 12288000) / 16384000 = 0.25; for the older file below, (1024000 - 256000) /
  // 1024000 = 0.75.
  EXPECT_EQ(info.memoryLoadPercent, 25u);
  ReadSysInfo(info, Sources(nullptr, nullptr, nullptr, "meminfo-old"));
  EXPECT_EQ(info.totalPhysBytes, 1024000ull * 1024);
  EXPECT_EQ(info.availPhysBytes, 256000ull * 1024);
  EXPECT_EQ(info.memoryLoadPercent, 75u);
  // The record still holds the values of the call before: a missing file must reset them to 0, and
  // a total of 0 must give a load of 0 instead of a division by zero.
  ReadSysInfo(info, Sources(nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(info.totalPhysBytes, 0u);
  EXPECT_EQ(info.memoryLoadPercent, 0u);
}

TEST(ReadSysInfo, OsNameFromPrettyName) {
  struct Case {
    const char* file;
    const char* name;
  };
  // The first name keeps its inner quotes, one backslash and $HOME as plain text: no variable is
  // expanded.
  const Case cases[] = {{"os-release", "Test \"Linux\" 1.0 \\ $HOME"},
                        {"os-release-single", "Single Quoted 2"},
                        {"os-release-none", "Linux"},
                        {nullptr, "Linux"}};
  for (const Case& c : cases) {
    TSysInfo info;
    ReadSysInfo(info, Sources(c.file, nullptr, nullptr, nullptr));
    EXPECT_EQ(info.osName, c.name) << (c.file != nullptr ? c.file : "none");
  }
  TSysInfoSources fallback = Sources(nullptr, nullptr, nullptr, nullptr);
  fallback.osReleaseFallback = Data("os-release-single");
  TSysInfo info;
  ReadSysInfo(info, fallback);
  EXPECT_EQ(info.osName, "Single Quoted 2");
}

TEST(ParseKernelRelease, TheFirstThreeNumbers) {
  struct Case {
    const char* release;
    bool ok;
    long major, minor, build;
  };
  // A number too large for a long ends the parse like a stray character: in second place it leaves
  // 0 and the call succeeds, in first place the call fails. A sign is not part of a number, and a
  // fourth number is ignored.
  const Case cases[] = {{"6.1.0-18-amd64", true, 6, 1, 0},
                        {"6.18.44-fc-v1607", true, 6, 18, 44},
                        {"5.10", true, 5, 10, 0},
                        {"4", true, 4, 0, 0},
                        {"3.2.x", true, 3, 2, 0},
                        {"2.6.32.71", true, 2, 6, 32},
                        {"4.99999999999999999999", true, 4, 0, 0},
                        {"-1.2.3", false, 0, 0, 0},
                        {"linux", false, 0, 0, 0},
                        {"", false, 0, 0, 0},
                        {"99999999999999999999.1", false, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.release);
    // Starting from -1 shows that all three outputs are written, with 0 for numbers not reached,
    // even when the call returns false.
    long major = -1, minor = -1, build = -1;
    EXPECT_EQ(ParseKernelRelease(c.release, major, minor, build), c.ok);
    EXPECT_EQ(major, c.major);
    EXPECT_EQ(minor, c.minor);
    EXPECT_EQ(build, c.build);
  }
}

// The first number a shell command prints, or -1 when the command cannot be started or prints
// none.
long RunForNumber(const char* command) {
  FILE* pipe = ::popen(command, "r");
  if (pipe == nullptr) return -1;
  long value = -1;
  if (std::fscanf(pipe, "%ld", &value) != 1) value = -1;
  ::pclose(pipe);
  return value;
}

// The live system, against what coreutils and the kernel's own file say. The processors online lie
// between those this process may use (nproc) and those installed (nproc --all).
TEST(ReadSysInfo, LiveSystemAgreesWithNprocAndMemTotal) {
  TSysInfo info;
  ReadSysInfo(info);
  const long usable = RunForNumber("nproc");
  const long installed = RunForNumber("nproc --all");
  ASSERT_GT(usable, 0);
  EXPECT_GE(info.processorCount, usable);
  EXPECT_LE(info.processorCount, installed);
  long memTotalKB = -1;
  std::ifstream meminfo("/proc/meminfo");
  // A line that is not MemTotal fails to match before the conversion and leaves -1, so the loop
  // runs on to the first match or the end of the file.
  for (std::string line; memTotalKB < 0 && std::getline(meminfo, line);) {
    std::sscanf(line.c_str(), "MemTotal: %ld kB", &memTotalKB);
  }
  ASSERT_GT(memTotalKB, 0);
  EXPECT_EQ(info.totalPhysBytes, static_cast<uint64_t>(memTotalKB) * 1024);
  // Available memory changes between two readings, so it is only held against the total.
  EXPECT_LE(info.availPhysBytes, info.totalPhysBytes);
  EXPECT_TRUE(info.cpuInfoRead);
  EXPECT_FALSE(info.osName.empty());
  EXPECT_GT(info.majorVersion, 0);
  EXPECT_FALSE(info.servicePack.empty());
}

} // namespace
} // namespace SysInfo
