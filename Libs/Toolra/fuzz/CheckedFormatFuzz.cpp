// The checked formatter on arbitrary format texts, as a translation could hold them. Input: one byte
// choosing the arguments (a row of the table below), then the format text.
//
// Checks: a text the formatter formats gives exactly what snprintf gives for the same text and
// arguments (so anything it lets through is safe for snprintf: the sanitizers watch that call); any
// other text comes back as it stands, followed by the arguments.
#include "Fundal/ResultCodes.h"
#include "Toolra/CheckedFormat.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

namespace OrtivexFuzz {

namespace {

using Toolra::FormatChecked;
using Toolra::TFormatArgKind;

// Formats with snprintf, which must only ever see texts the formatter accepted for these arguments.
template <class... T>
std::string Snprintf(const std::string& format, T... values) {
  const int length = std::snprintf(nullptr, 0, format.c_str(), values...);
  ORTIVEX_ASSERT(length >= 0);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), format.c_str(), values...);
  text.resize(static_cast<size_t>(length));
  return text;
}

bool Accepts(const std::string& format, std::initializer_list<TFormatArgKind> kinds) {
  const auto parsed = Toolra::FormatArgKinds(format);
  return parsed && std::equal(parsed->begin(), parsed->end(), kinds.begin(), kinds.end());
}

void Check(const std::string& format, const std::string& formatted, bool accepted,
           const std::string& reference) {
  if (accepted)
    ORTIVEX_ASSERT(formatted == reference);
  else
    ORTIVEX_ASSERT(formatted.compare(0, format.size(), format) == 0);
}

} // namespace

int CheckedFormat(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string format(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (format.find('\0') != std::string::npos) return 0; // a message text holds no zero byte
  using K = TFormatArgKind;
  switch (data[0] % 6) {
  case 0: {
    const bool accepted = Accepts(format, {});
    Check(format, FormatChecked(format, {}), accepted, accepted ? Snprintf(format, 0) : "");
    break;
  }
  case 1: {
    const bool accepted = Accepts(format, {K::kInt});
    Check(format, FormatChecked(format, {-42}), accepted, accepted ? Snprintf(format, -42) : "");
    break;
  }
  case 2: {
    const bool accepted = Accepts(format, {K::kLongLong});
    Check(format, FormatChecked(format, {1234567890123LL}), accepted,
          accepted ? Snprintf(format, 1234567890123LL) : "");
    break;
  }
  case 3: {
    const bool accepted = Accepts(format, {K::kDouble});
    Check(format, FormatChecked(format, {-1.0e-300}), accepted, accepted ? Snprintf(format, -1.0e-300) : "");
    break;
  }
  case 4: {
    const bool accepted = Accepts(format, {K::kText, K::kLong});
    Check(format, FormatChecked(format, {"ORTIVEX", 2003L}), accepted,
          accepted ? Snprintf(format, "ORTIVEX", 2003L) : "");
    break;
  }
  default: {
    const bool accepted = Accepts(format, {K::kText, K::kText});
    Check(format, FormatChecked(format, {"a", ""}), accepted, accepted ? Snprintf(format, "a", "") : "");
    break;
  }
  }
  return 0;
}

} // namespace OrtivexFuzz
