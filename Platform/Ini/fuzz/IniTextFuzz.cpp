// The INI text reader on arbitrary bytes, with one edit whose names come from the input too. Input:
// the text, then optionally a zero byte and "section", zero, "key", zero, "value".
//
// Checks: the text written back reads as itself; a Set that is accepted is found again, once, also
// after a round trip through the text; a refused Set changes nothing; a section added is found again.
#include "Fundal/ResultCodes.h"
#include "Ini/TIniText.h"
#include "Vcl/SysUtils.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace OrtivexFuzz {

namespace {

// The next part of `rest` up to a zero byte (or all of it); `rest` keeps what follows the zero.
std::string_view NextPart(std::string_view& rest, std::string_view fallback) {
  if (rest.empty()) return fallback;
  const size_t zero = rest.find('\0');
  const std::string_view part = rest.substr(0, zero);
  rest.remove_prefix(zero == std::string_view::npos ? rest.size() : zero + 1);
  return part;
}

} // namespace

int IniText(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string_view text = NextPart(rest, "");
  const std::string_view section = NextPart(rest, "Section");
  const std::string_view key = NextPart(rest, "Key");
  const std::string_view value = NextPart(rest, "Value");

  Ini::TIniText ini(text);
  const std::string written = ini.ToText();
  ORTIVEX_ASSERT(Ini::TIniText(written).ToText() == written);
  const auto before = ini.Find(section, key);
  ORTIVEX_ASSERT(Ini::TIniText(written).Find(section, key) == before);

  // A section added reads back as that section: adding it again, also to the text written, is refused.
  Ini::TIniText withSection(text);
  const int32_t added = withSection.AddSection(section);
  if (added == Fundal::kOk) {
    ORTIVEX_ASSERT(withSection.AddSection(section) == Fundal::kNo);
    ORTIVEX_ASSERT(Ini::TIniText(withSection.ToText()).AddSection(section) == Fundal::kNo);
  } else {
    ORTIVEX_ASSERT(withSection.ToText() == written);
  }

  if (ini.Set(section, key, value) != Fundal::kOk) {
    ORTIVEX_ASSERT(ini.ToText() == written);
    return 0;
  }
  const std::string expected = Vcl::Trim(value);
  ORTIVEX_ASSERT(ini.Find(section, key) == expected);
  const std::string once = ini.ToText();
  ORTIVEX_ASSERT(ini.Set(section, key, value) == Fundal::kOk && ini.ToText() == once); // no second line
  ORTIVEX_ASSERT(Ini::TIniText(once).Find(section, key) == expected);
  ORTIVEX_ASSERT(ini.Remove(section, key) && !ini.Find(section, key));
  return 0;
}

} // namespace OrtivexFuzz
