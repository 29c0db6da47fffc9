#include "Toolra/StoredSpelling.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

namespace Toolra {

namespace {

namespace fs = std::filesystem;

// The small form of a capital of ASCII, Latin-1, Latin Extended-A, Greek or Cyrillic; any other code
// point as it is.
char32_t Folded(char32_t c) {
  const auto pairedEven = [&](char32_t first, char32_t last) { return c >= first && c <= last && (c - first) % 2 == 0; };
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (pairedEven(0x100, 0x12F) || pairedEven(0x132, 0x137) || pairedEven(0x139, 0x148) ||
      pairedEven(0x14A, 0x177) || pairedEven(0x179, 0x17E))
    return c + 1;
  if (c == 0x178) return 0xFF;
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

// The next code point of `text` from `at` (moved past it), folded. A byte that starts no well-formed
// UTF-8 sequence stands for itself, above every code point, so that it equals only itself.
char32_t NextFolded(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t lead = byte(at);
  const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  bool wellFormed = length != 0 && at + length <= text.size();
  char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1Fu : length == 3 ? lead & 0x0Fu : lead & 0x07u;
  for (std::size_t k = 1; wellFormed && k < length; ++k) {
    wellFormed = (byte(at + k) & 0xC0) == 0x80;
    c = (c << 6) | (byte(at + k) & 0x3Fu);
  }
  if (!wellFormed) {
    ++at;
    return 0x110000 + lead;
  }
  at += length;
  return Folded(c);
}

// The entry of `folder` that the part `name`, which the file system found there, names.
std::string EntryFor(const fs::path& folder, const std::string& name) {
  std::error_code error;
  std::string alike;
  int likeButForCase = 0;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    std::string stored = entry->path().filename().string();
    if (stored == name) return name;
    if (EqualIgnoringCase(stored, name) && ++likeButForCase == 1) alike = std::move(stored);
  }
  return !error && likeButForCase == 1 ? alike : name;
}

} // namespace

std::u32string CaseFolded(std::string_view text) {
  std::u32string folded;
  for (std::size_t at = 0; at < text.size();) folded.push_back(NextFolded(text, at));
  return folded;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  std::size_t atA = 0, atB = 0;
  while (atA < a.size() && atB < b.size())
    if (NextFolded(a, atA) != NextFolded(b, atB)) return false;
  return atA == a.size() && atB == b.size();
}

std::string StoredSpelling(const std::string& path) {
  const fs::path given(path);
  fs::path stored = given.root_path();
  bool found = true;
  for (const fs::path& part : given.relative_path()) {
    if (found) {
      std::error_code error;
      found = fs::exists(fs::symlink_status(stored / part, error)) && !error;
    }
    stored /= found ? fs::path(EntryFor(stored, part.string())) : part;
  }
  return stored.string();
}

bool SameStoredPath(const std::string& a, const std::string& b) {
  if (a == b) return true;
  return EqualIgnoringCase(a, b) && StoredSpelling(a) == StoredSpelling(b);
}

} // namespace Toolra
