#include "Autrel/testing/TDwgCheck.h"

#include <gtest/gtest.h>

#include "Autrel/TDwgBitStream.h"
#include "Autrel/testing/TRunCommand.h"
#include "Fundal/testing/ShellWord.h"

namespace Autrel::Testing {

std::map<std::string, std::string> ReadDwgSections(const std::string& path, std::string* report) {
  const TRun run = RunCommand("/usr/bin/python3 " + Fundal::Testing::ShellWord(AUTREL_DWG_SECTIONS_SCRIPT) +
                              " " + Fundal::Testing::ShellWord(path));
  std::map<std::string, std::string> values;
  report->clear();
  if (run.status != 0) {
    *report = run.output;
    return values;
  }
  const std::string& output = run.output;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(start, end - start);
    const std::size_t tab = line.find('\t');
    if (tab != std::string::npos) values[line.substr(0, tab)] = line.substr(tab + 1);
    start = end + 1;
  }
  return values;
}

namespace {

// A modular char read the way the format describes it: seven bits a byte, bit 6 of the last byte the
// sign.
int64_t ReadModularChar(std::span<const uint8_t> bytes, std::size_t& at) {
  uint64_t value = 0;
  unsigned shift = 0;
  while (at < bytes.size()) {
    const uint8_t byte = bytes[at++];
    if (byte & 0x80) {
      value |= static_cast<uint64_t>(byte & 0x7F) << shift;
      shift += 7;
      continue;
    }
    value |= static_cast<uint64_t>(byte & 0x3F) << shift;
    return (byte & 0x40) ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
  }
  ADD_FAILURE() << "modular char runs past the page";
  return 0;
}

} // namespace

std::vector<TDwgMapEntry> DecodeDwgObjectMap(std::span<const uint8_t> bytes) {
  std::vector<TDwgMapEntry> entries;
  std::size_t at = 0;
  while (at + 2 <= bytes.size()) {
    const std::size_t size = static_cast<std::size_t>(bytes[at]) << 8 | bytes[at + 1];
    EXPECT_GE(size, 2u);
    EXPECT_LE(size, 2032u);
    if (size < 2 || at + size + 2 > bytes.size()) {
      ADD_FAILURE() << "page of " << size << " bytes at " << at << " runs past the map";
      break;
    }
    const uint16_t crc = DwgCrc(bytes.subspan(at, size), kDwgCrcSeed);
    EXPECT_EQ(crc, static_cast<uint16_t>(bytes[at + size] << 8 | bytes[at + size + 1])) << "page at " << at;
    if (size == 2) {
      EXPECT_EQ(at + 4, bytes.size()) << "bytes after the empty last page";
      return entries;
    }
    std::size_t in = at + 2;
    uint64_t handle = 0;
    int64_t offset = 0;
    const std::span<const uint8_t> page = bytes.first(at + size);
    while (in < at + size) {
      handle += static_cast<uint64_t>(ReadModularChar(page, in));
      offset += ReadModularChar(page, in);
      entries.push_back({handle, offset});
    }
    at += size + 2;
  }
  ADD_FAILURE() << "no empty last page";
  return entries;
}

} // namespace Autrel::Testing
