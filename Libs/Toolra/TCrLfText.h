// A text file of CR LF lines (the DMP files of the exporters) while it is being written, kept in
// memory so that the file on disk is only ever replaced by a complete one. Lines go in as an output
// file stream's WriteStrLn writes them, and numbers as the C formats "%ld" of a 32-bit word and
// "%0.<n>lf" write them, locale-free.
//
// Memory running out is reported like a failing disk: the text remembers kOutOfMemory, drops every
// later write, and nothing throws.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Toolra {

// `value` in fixed notation with `decimals` decimals and no exponent, as "%0.<decimals>lf" writes it in
// the "C" locale (-0.0 keeps its sign).
std::string FixedText(double value, int decimals = 6);

class TCrLfText {
public:
  // Adds `line` up to its first zero character: every CR, LF, CR LF or LF CR in it becomes CR LF,
  // and CR LF ends it unless it already ends with a line end (an empty line is a bare CR LF).
  void WriteStrLn(std::string_view line);
  // The line " <value> <tag>" (" <value>" for an empty tag), the value read as a signed 32-bit
  // number: 2^31 and above are written negative.
  void WriteInt(uint32_t value, std::string_view tag = {});
  // Adds `text` as it is, without a line end (the last line of a file that has none).
  void WriteStr(std::string_view text) { Append(text); }
  // The line " <value> <tag>" (" <value>" for an empty tag), the value in fixed notation with
  // `decimals` decimals and no exponent.
  void WriteReal(double value, std::string_view tag = {}, int decimals = 6);

  // kOk, or kOutOfMemory once a write was dropped.
  int32_t Code() const;
  // Replaces the file `fileName` with the text (Win32::TReplacingFile): kOk; Code() when a write was
  // dropped; kFailed when the file cannot be written. On failure the old file stays as it was.
  int32_t Save(std::string_view fileName) const;
  const std::string& Bytes() const { return bytes_; }

private:
  void WriteValue(std::string_view value, std::string_view tag);
  void Append(std::string_view piece);

  std::string bytes_;
  bool failed_ = false;
};

} // namespace Toolra
