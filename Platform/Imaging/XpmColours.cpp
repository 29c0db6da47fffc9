#include "Imaging/XpmColours.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <vector>

namespace Imaging {

namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// The quoted strings of the array, outside comments: [first, last) offsets of each one's contents.
std::vector<std::pair<size_t, size_t>> Strings(std::string_view text, size_t count) {
  std::vector<std::pair<size_t, size_t>> strings;
  size_t i = text.find('{');
  while (i != std::string_view::npos && i < text.size() && strings.size() < count) {
    if (text.compare(i, 2, "/*") == 0) {
      i = text.find("*/", i + 2);
      if (i != std::string_view::npos) i += 2;
    } else if (text[i] == '"') {
      const size_t end = text.find('"', i + 1);
      if (end == std::string_view::npos) break;
      strings.emplace_back(i + 1, end);
      i = end + 1;
    } else {
      ++i;
    }
  }
  return strings;
}

bool IsKey(std::string_view word) { return word == "c" || word == "m" || word == "g" || word == "g4" || word == "s"; }

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0) ++i;
    const size_t start = i;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) == 0) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// One colour entry after its pixel code ("c gray m black"), rewritten; empty when nothing changes.
std::string RewriteEntry(std::string_view entry, const TColourOfName& valueOf) {
  const std::vector<std::string_view> words = Words(entry);
  std::string out;
  bool changed = false;
  for (size_t i = 0; i < words.size();) {
    if (!IsKey(words[i])) return ""; // not a key where one belongs: leave the entry to the reader
    size_t end = i + 1;
    while (end < words.size() && !IsKey(words[end])) ++end;
    if (end == i + 1) return "";
    const std::string_view key = words[i];
    const std::string_view value(words[i + 1].data(), static_cast<size_t>(words[end - 1].data() + words[end - 1].size() - words[i + 1].data()));
    out += ' ', out += key, out += ' ';
    RGBQUAD c{};
    if (key != "s" && value[0] != '#' && valueOf(value, &c)) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "#%02X%02X%02X", c.rgbRed, c.rgbGreen, c.rgbBlue);
      out += hex;
      changed = true;
    } else {
      out += value;
    }
    i = end;
  }
  return changed ? out : "";
}

bool ParseCounts(std::string_view values, size_t* colours, size_t* charsPerPixel) {
  const std::vector<std::string_view> words = Words(values);
  if (words.size() < 4) return false;
  const auto number = [](std::string_view w, size_t* n) {
    return std::from_chars(w.data(), w.data() + w.size(), *n).ec == std::errc{};
  };
  return number(words[2], colours) && number(words[3], charsPerPixel) && *charsPerPixel >= 1;
}

} // namespace

bool X11ColourOfDisputedName(std::string_view name, RGBQUAD* colour) {
  struct TEntry {
    const char* name;
    RGBQUAD colour; // blue, green, red
  };
  static const TEntry kEntries[] = {{"gray", {190, 190, 190, 0}}, {"grey", {190, 190, 190, 0}}, {"green", {0, 255, 0, 0}},
                                    {"maroon", {96, 48, 176, 0}}, {"purple", {240, 32, 160, 0}}};
  for (const TEntry& e : kEntries) {
    if (EqualNoCase(name, e.name)) {
      *colour = e.colour;
      return true;
    }
  }
  return false;
}

std::string XpmWithHexColours(std::string_view xpm, const TColourOfName& valueOf) {
  const size_t start = xpm.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos || xpm.compare(start, 9, "/* XPM */") != 0) return "";
  const std::vector<std::pair<size_t, size_t>> values = Strings(xpm, 1);
  size_t colours = 0, charsPerPixel = 0;
  if (values.empty() || !ParseCounts(xpm.substr(values[0].first, values[0].second - values[0].first), &colours, &charsPerPixel)) return "";
  // Only the colour table is looked at, however many pixel rows follow.
  const std::vector<std::pair<size_t, size_t>> strings = Strings(xpm, std::min<size_t>(colours, 1u << 20) + 1);
  std::string out;
  size_t copied = 0;
  for (size_t i = 1; i < strings.size(); ++i) {
    const auto [first, last] = strings[i];
    if (last - first < charsPerPixel) return "";
    const std::string rewritten = RewriteEntry(xpm.substr(first + charsPerPixel, last - first - charsPerPixel), valueOf);
    if (rewritten.empty()) continue;
    out.append(xpm.substr(copied, first + charsPerPixel - copied));
    out += rewritten;
    copied = last;
  }
  if (copied == 0) return "";
  out.append(xpm.substr(copied));
  return out;
}

} // namespace Imaging
