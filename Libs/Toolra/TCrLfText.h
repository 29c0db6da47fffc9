// A DMP file while it is being written, kept in memory so that the file on disk is only ever
// replaced by a complete one. Lines go in as an output file stream's WriteStrLn writes them, and
// numbers in the C formats of the format: "%ld" of a 32-bit word, "%0.6lf" and "%0.2lf".
//
// Memory running out is reported like a failing disk: the text remembers kOutOfMemory, drops every
// later write, and nothing throws.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Dumpex {

class TDMPText {
public:
  // Adds `line` up to its first zero character: every CR, LF, CR LF or LF CR in it becomes CR LF,
  // and CR LF ends it unless it already ends with a line end (an empty line is a bare CR LF).
  void WriteStrLn(std::string_view line);
  // The line " <value> <tag>" (" <value>" for an empty tag), the value read as a signed 32-bit
  // number: 2^31 and above are written negative.
  void WriteInt(uint32_t value, std::string_view tag = {});
  // The line " <value> <tag>" (" <value>" for an empty tag), the value in fixed notation with
  // `decimals` decimals and no exponent.
  void WriteReal(double value, std::string_view tag = {}, int decimals = 6);

  // kOk, or kOutOfMemory once a write was dropped.
  int32_t Code() const;
  const std::string& Bytes() const { return bytes_; }

private:
  void WriteValue(std::string_view value, std::string_view tag);
  void Append(std::string_view piece);

  std::string bytes_;
  bool failed_ = false;
};

} // namespace Dumpex
