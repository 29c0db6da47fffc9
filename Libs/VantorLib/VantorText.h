// Fixed-size text fields of the vector records: filling them with a cut that never splits a UTF-8
// character, and handing their text out through the (buffer, length) pair of the getters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace VantorLib {

// The text of a zero-terminated field of `size` bytes (all of it when no terminator is found).
std::string_view FieldText(const char* field, size_t size);

template <size_t N>
std::string_view FieldText(const char (&field)[N]) {
  return FieldText(field, N);
}

// The longest start of `text` of at most `maxBytes` bytes that ends on a UTF-8 character boundary.
std::string_view CutOnCharBoundary(std::string_view text, size_t maxBytes);

// Copies in as much of `text` as leaves room for a terminator and zeroes the rest. `text` may lie in
// the field itself.
void FillField(char* field, size_t size, std::string_view text);

template <size_t N>
void FillField(char (&field)[N], std::string_view text) {
  FillField(field, N, text);
}

// Whether `text` is valid UTF-8. The setters refuse other bytes (kInvalidArg): the project file's reader
// takes a field that is not UTF-8 for Windows-1252 text of the older files, so it would come back as
// other characters.
bool IsUtf8(std::string_view text);

// The getters' pair: `buffer` (if given) receives the text and a terminator, `length` (if given)
// its length in bytes. Both null: kInvalidArg; else kOk.
int32_t GiveText(std::string_view text, char* buffer, uint32_t* length);

}  // namespace VantorLib
