/*
 * Collects the system name, kernel version, processor and memory figures of a Linux machine into
 * one TSysInfo. ReadSysInfo resets the record and then lets one reader per topic fill its part,
 * from text files named by TSysInfoSources or from uname; the processor count comes from sysconf.
 * The file readers share ForEachKeyValue, which splits the text into lines, and ParseNumber, which
 * converts the figures. A reader whose source cannot be read leaves its fields at their defaults,
 * so a partly filled record is a normal result.
 */
#include "SysInfo/SysInfo.h"

#include "Vcl/FileIO.h"

#include <charconv>
#include <cmath>

#include <sys/utsname.h>
#include <unistd.h>

namespace SysInfo {

namespace {

constexpr std::string_view kBlanks = " \t";

// A text of blanks alone gives an empty view. For "  4 kB\t" the first kept character is at 2 and
// the last at 5, so 5 - 2 + 1 = 4 characters remain.
std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Calls fn(key, value) for each "key<sep>value" line of `text` (both trimmed) until fn answers false.
// Lines without the separator are passed with an empty key, so a caller can stop at a blank line.
template <class Fn>
void ForEachKeyValue(std::string_view text, char separator, Fn&& fn) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // A last line without a newline uses up the rest of the text, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Splits at the first separator only, so a value may contain the character itself.
    const size_t at = line.find(separator);
    const std::string_view key = at == std::string_view::npos ? std::string_view() : Trim(line.substr(0, at));
    const std::string_view value = at == std::string_view::npos ? Trim(line) : Trim(line.substr(at + 1));
    if (!fn(key, value)) return;
  }
}

bool ReadFile(const std::string& path, std::string& text) {
  return Vcl::ReadWholeFile(path, text) == Vcl::TReadResult::kRead;
}

// Reads the number at the start and ignores what follows it, such as a unit or a newline. Leading
// blanks make it fail, so callers trim first; on failure `value` stays as it was.
template <class T>
bool ParseNumber(std::string_view text, T& value) {
  return std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc();
}

// An os-release value: unquoted, with the backslash escapes of double quotes resolved.
std::string OsReleaseValue(std::string_view raw) {
  // The length check keeps a single quote character from being taken for both the opening and the
  // closing one.
  if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front()) {
    const bool doubleQuoted = raw.front() == '"';
    raw = raw.substr(1, raw.size() - 2);
    if (!doubleQuoted) return std::string(raw);
    std::string value;
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\\' && i + 1 < raw.size() && std::string_view("$\"\\`").find(raw[i + 1]) != std::string_view::npos) ++i;
      value.push_back(raw[i]);
    }
    return value;
  }
  return std::string(raw);
}

void ReadOsName(const TSysInfoSources& sources, TSysInfo& info) {
  // Set first, so it remains when neither file can be read or PRETTY_NAME is absent or empty. The
  // fallback file is read only if the first cannot be, not when that one lacks the key.
  info.osName = "Linux";
  std::string text;
  if (!ReadFile(sources.osRelease, text) && !ReadFile(sources.osReleaseFallback, text)) return;
  ForEachKeyValue(text, '=', [&](std::string_view key, std::string_view value) {
    if (key != "PRETTY_NAME") return true;
    if (std::string name = OsReleaseValue(value); !name.empty()) info.osName = std::move(name);
    return false;
  });
}

void ReadKernel(TSysInfo& info) {
  struct utsname names {};
  if (::uname(&names) != 0) return;
  // The result can be ignored because the parser zeroes all three numbers before it reads.
  ParseKernelRelease(names.release, info.majorVersion, info.minorVersion, info.buildNumber);
  info.servicePack = names.version;
}

uint32_t ProcessorTypeOfFamily(long family) {
  switch (family) {
  case 3: return 386;
  case 4: return 486;
  case 5: return 586;
  default: return 0;
  }
}

void ReadProcessor(const TSysInfoSources& sources, TSysInfo& info) {
  std::string text;
  if (!ReadFile(sources.cpuInfo, text)) return;
  info.cpuInfoRead = true;
  double mhz = 0.0;
  ForEachKeyValue(text, ':', [&](std::string_view key, std::string_view value) {
    // Only a blank line has neither key nor value; a line without a colon arrives with its text as
    // the value and is passed over.
    if (key.empty() && value.empty()) return false; // the first processor's block ends
    long family = 0;
    if (key == "model name") info.processorName = value;
    else if (key == "cpu MHz") ParseNumber(value, mhz);
    else if (key == "cpu family" && ParseNumber(value, family)) info.processorType = ProcessorTypeOfFamily(family);
    return true;
  });
  // Not every cpuinfo gives a clock rate. The other file counts in kHz, so 3600000 becomes 3600
  // MHz.
  if (mhz <= 0.0) {
    long maxKHz = 0;
    if (ReadFile(sources.cpuMaxFreqKHz, text) && ParseNumber(Trim(text), maxKHz)) mhz = maxKHz / 1000.0;
  }
  // The bounds also keep out infinity and NaN, which from_chars accepts as text and lround could
  // not convert.
  if (mhz > 0.0 && mhz < 1e9) info.processorMHz = std::lround(mhz);
}

void ReadMemory(const TSysInfoSources& sources, TSysInfo& info) {
  std::string text;
  if (!ReadFile(sources.memInfo, text)) return;
  uint64_t totalKB = 0, availableKB = 0, freeKB = 0;
  bool hasAvailable = false;
  ForEachKeyValue(text, ':', [&](std::string_view key, std::string_view value) {
    // Cuts off the unit: "16384 kB" becomes "16384".
    const std::string_view number = value.substr(0, value.find(' '));
    if (key == "MemTotal") ParseNumber(number, totalKB);
    else if (key == "MemAvailable") hasAvailable = ParseNumber(number, availableKB);
    else if (key == "MemFree") ParseNumber(number, freeKB);
    return true;
  });
  // Without MemAvailable the free memory stands in, a lower figure since it leaves out caches that
  // could be reclaimed.
  if (!hasAvailable) availableKB = freeKB;
  // Beyond 2^54 kB the byte counts would not fit; no machine comes near.
  if (totalKB >= (uint64_t{1} << 54) || availableKB > totalKB) return;
  info.totalPhysBytes = totalKB * 1024;
  info.availPhysBytes = availableKB * 1024;
  // Adding half the total rounds to the nearest percent: 8000 kB with 3000 available gives (500000
  // + 4000) / 8000 = 63. The check above keeps the subtraction from wrapping, and below 2^54 the
  // product with 100 still fits into 64 bits.
  if (totalKB > 0) info.memoryLoadPercent = static_cast<uint32_t>(((totalKB - availableKB) * 100 + totalKB / 2) / totalKB);
}

} // namespace

void ReadSysInfo(TSysInfo& info, const TSysInfoSources& sources) {
  // The readers skip fields they cannot fill, so values from an earlier call would otherwise
  // survive.
  info = TSysInfo();
  ReadOsName(sources, info);
  ReadKernel(info);
  info.processorCount = ::sysconf(_SC_NPROCESSORS_ONLN);
  ReadProcessor(sources, info);
  ReadMemory(sources, info);
}

// Reads up to three numbers joined by dots and ignores the rest: "6.8.0-45-generic" gives 6, 8 and
// 0, and "6.8" gives 6, 8 and 0 as well. False means that not even the first number could be read.
bool ParseKernelRelease(std::string_view release, long& major, long& minor, long& build) {
  major = minor = build = 0;
  long* const parts[] = {&major, &minor, &build};
  for (size_t i = 0; i < 3; ++i) {
    if (i > 0 && !release.starts_with('.')) break;
    if (i > 0) release.remove_prefix(1);
    // Requires a digit because from_chars would also take a minus sign. Once the major number is
    // known, a bad later part just stays 0.
    if (release.empty() || release.front() < '0' || release.front() > '9') return i > 0;
    const auto [next, error] = std::from_chars(release.data(), release.data() + release.size(), *parts[i]);
    if (error != std::errc()) {
      *parts[i] = 0; // too long to be a version number
      return i > 0;
    }
    // Drops the digits just read, so that the next round starts at the dot or ends the loop.
    release.remove_prefix(static_cast<size_t>(next - release.data()));
  }
  return true;
}

} // namespace SysInfo
