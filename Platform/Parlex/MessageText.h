// Text helpers for message texts: filling a text's placeholder without ever reading it as a printf
// format, and UTF-8 measures, so a translation cannot crash or garble what is shown.
#pragma once

#include <cstddef>
#include <string_view>

namespace Parlex {

// Copies `format` into `out` (`outSize` bytes, terminator included, at least 1) with its first "%s"
// replaced by `argument` and every "%%" written as "%"; every other byte, a later "%s" and a lone '%'
// included, is copied as it stands, so no text is ever read as a printf format. The result is cut at
// a character boundary to fit; it never needs more than format + argument + 1 bytes. Answers the
// bytes written, terminator excluded.
size_t FillStringPlaceholder(std::string_view format, std::string_view argument, char* out,
                             size_t outSize);

// Copies the terminated `text` into `out`, cut to outSize - 1 bytes at a character boundary and
// terminated. outSize must be at least 1.
void CopyCut(const char* text, char* out, size_t outSize);

// The longest prefix of `text` of at most `maxBytes` bytes that does not end inside a character.
size_t Utf8PrefixBytes(std::string_view text, size_t maxBytes);
// The number of characters (code points) of valid UTF-8 `text`.
size_t Utf8Length(std::string_view text);
// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or values above U+10FFFF).
bool IsValidUtf8(std::string_view text);

} // namespace Parlex
