// Group-code/value pairs of a DXF file, collected in a buffer and handed to the target file in large
// pieces. Every value takes one line; each line ends with CR LF. Reals are written in their shortest
// form that reads back to the same double.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Fundal/FundalTypes.h"

namespace Win32 {
class TReplacingFile;
}

namespace Autrel {

class TDxfStream {
public:
  // Throws std::bad_alloc when the buffer cannot be made.
  explicit TDxfStream(Win32::TReplacingFile& file);

  // A value that needs no conversion (names checked by the caller, fixed texts).
  void Raw(int code, std::string_view value);
  // A text of the user's: converted to the code page, control characters in caret form. Throws
  // std::bad_alloc.
  void Text(int code, std::string_view utf8);
  void Int(int code, int64_t value);
  void Real(int code, double value);
  void Handle(int code, uint64_t handle);
  // x, y and z under `code`, `code` + 10 and `code` + 20.
  void Point(int code, const Fundal::T_POINT3D& point);
  void Point(int code, double x, double y);

  // Writes what is buffered. False when any write failed.
  bool Finish();

private:
  static constexpr std::size_t kCapacity = 1 << 20;
  static constexpr std::size_t kLongestPiece = 64; // a code or a number with its line end

  void Code(int code);
  void EndLine() { Put("\r\n"); }
  void Put(std::string_view bytes);
  // Room for kLongestPiece more bytes.
  void Need() {
    if (used_ + kLongestPiece > kCapacity) Flush();
  }
  void Flush();

  Win32::TReplacingFile& file_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  bool failed_ = false;
  std::string scratch_; // a converted text
};

} // namespace Autrel
