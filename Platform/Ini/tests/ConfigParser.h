// Test helper: reads one section of an INI file with Python's configparser (Debian's /usr/bin/python3,
// installed by scripts/install-deps), an independent reader of the format our files must satisfy.
// Strict mode: a duplicate section or key makes the read fail.
#pragma once

#include <cstdio>
#include <map>
#include <optional>
#include <string>

namespace OrtivexTest {

// The keys and values of `section` in the file's order of keys as a map, or nothing when Python fails
// (missing file or section, duplicates, unparsable text). Paths must not hold a single quote.
inline std::optional<std::map<std::string, std::string>> ReadSectionWithConfigParser(
    const std::string& fileName, const std::string& section) {
  static const char kScript[] =
      "import configparser, sys\n"
      "c = configparser.ConfigParser(interpolation=None, strict=True)\n"
      "c.optionxform = str\n"
      "with open(sys.argv[1], encoding='utf-8') as f:\n"
      "    c.read_file(f)\n"
      "for k, v in c[sys.argv[2]].items():\n"
      "    print(k + '=' + v)\n";
  const std::string command = std::string("/usr/bin/python3 -c \"") + kScript + "\" '" + fileName + "' '" +
                              section + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string output;
  char chunk[4096];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, got);
  if (::pclose(pipe) != 0) return std::nullopt;
  std::map<std::string, std::string> entries;
  for (std::size_t start = 0; start < output.size();) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(start, end - start);
    const std::size_t equals = line.find('=');
    entries[line.substr(0, equals)] = equals == std::string::npos ? "" : line.substr(equals + 1);
    start = end + 1;
  }
  return entries;
}

} // namespace OrtivexTest
