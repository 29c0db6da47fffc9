/*
 * Converts UTF-8 text to Windows-1252 bytes, appended to the caller's string. AppendCodePage1252
 * takes one decoded character at a time from NextCharacter and writes it as a caret pair, a code
 * page byte or a \U+XXXX escape. Malformed input does not stop it, since each step moves at least
 * one byte on.
 */
#include "Autrel/ACADStrings.h"

#include <cstdint>

namespace Autrel {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; 0 where the code page leaves the byte undefined.
constexpr char16_t kHighBlock[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Not in Windows-1252, so a malformed byte comes out as the escape \U+FFFD.
constexpr char32_t kReplacement = 0xFFFD;

// The byte of `c` in Windows-1252, or 0 when the code page lacks it (c is not 0).
unsigned char ToCodePage(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
  for (unsigned i = 0; i < 32; ++i)
    if (kHighBlock[i] != 0 && kHighBlock[i] == c) return static_cast<unsigned char>(0x80 + i);
  return 0;
}

// Decodes one UTF-8 character at text[*at] and moves past it; malformed bytes give U+FFFD one
// byte at a time.
char32_t NextCharacter(std::string_view text, std::size_t* at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(*at);
  std::size_t length = 0;
  char32_t c = 0;
  // The smallest value that needs `length` bytes, to refuse overlong forms: E0 80 80 decodes to 0,
  // below 0x800.
  char32_t lowest = 0;
  if (lead < 0x80) {
    ++*at;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1F, lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0F, lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07, lowest = 0x10000;
  } else {
    ++*at;
    return kReplacement;
  }
  if (*at + length > text.size()) {
    ++*at;
    return kReplacement;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(*at + i) & 0xC0) != 0x80) {
      ++*at;
      return kReplacement;
    }
    c = (c << 6) | (byte(*at + i) & 0x3F);
  }
  if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++*at;
    return kReplacement;
  }
  *at += length;
  return c;
}

void AppendEscape(char16_t unit, std::string& out) {
  constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\U+";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

void AppendEscaped(char32_t c, std::string& out) {
  if (c >= 0x10000) {
    // A surrogate pair: 0x1F600 leaves 0xF600, giving D83D and then DE00.
    AppendEscape(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)), out);
    AppendEscape(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)), out);
  } else {
    AppendEscape(static_cast<char16_t>(c), out);
  }
}

} // namespace

void AppendCodePage1252(std::string_view utf8, bool caret, std::string& out) {
  std::size_t at = 0;
  while (at < utf8.size()) {
    const char32_t c = NextCharacter(utf8, &at);
    if (c < 0x20 && caret) {
      out += '^';
      // A tab, 9, becomes ^I.
      out += static_cast<char>(c + 0x40);
    } else if (c == '^' && caret) {
      // The blank keeps a literal caret from being read as the start of a control pair.
      out += "^ ";
    } else if (c == '\\' && utf8.substr(at, 2) == "U+") {
      // `at` is already past the backslash. Escaping it as \U+005C keeps a literal \U+ in the text
      // from reading as an escape.
      AppendEscaped(c, out);
    } else if (c == 0x7F || ToCodePage(c) == 0) {
      // Without `caret`, a zero character lands here too, as ToCodePage answers 0 for it.
      AppendEscaped(c, out);
    } else {
      out += static_cast<char>(ToCodePage(c));
    }
  }
}

} // namespace Autrel
