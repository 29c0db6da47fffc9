// Reading back what the DWG writer wrote, for tests: the sections ezdxf's DWG add-on reads (through
// /usr/bin/python3), and the object map decoded here from the format's description.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace Autrel::Testing {

// Name -> JSON value of what the add-on read from `path` ("version", "encoding", "section<N>", header
// variables by name, "class<N>"). Empty, with the reader's message in `report`, when it refused the file.
std::map<std::string, std::string> ReadDwgSections(const std::string& path, std::string* report);

struct TDwgMapEntry {
  uint64_t handle;
  int64_t offset;
  bool operator==(const TDwgMapEntry&) const = default;
};

// The entries of the object map in `bytes` (from its first page to the end), each page's size and CRC
// checked (failures reported through gtest).
std::vector<TDwgMapEntry> DecodeDwgObjectMap(std::span<const uint8_t> bytes);

} // namespace Autrel::Testing
