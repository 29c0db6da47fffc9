/*
 * Turns group code and value pairs into DXF text, two CRLF-ended lines per pair, gathered in a
 * fixed-size buffer and passed on to the replacement file. The typed writers all begin with Code
 * and then add their value to the same buffer. A failed write is remembered rather than reported
 * at once, so callers can write everything and look only at the result of Finish, which must come
 * last.
 */
#include "Autrel/TDxfStream.h"

#include <charconv>
#include <cstring>

#include "Autrel/ACADStrings.h"
#include "Win32/TReplacingFile.h"

namespace Autrel {

TDxfStream::TDxfStream(Win32::TReplacingFile& file) : file_(file), buffer_(new char[kCapacity]) {}

void TDxfStream::Flush() {
  // Once a write has failed, later bytes are dropped, yet the buffer is still emptied so that
  // writers never run out of room.
  if (used_ != 0 && !failed_) failed_ = !file_.Write(std::string_view(buffer_.get(), used_));
  used_ = 0;
}

void TDxfStream::Put(std::string_view bytes) {
  if (used_ + bytes.size() > kCapacity) {
    // Buffered bytes must go out first, or an oversized value written directly would land ahead of
    // its own group code.
    Flush();
    if (bytes.size() > kCapacity) {
      if (!failed_) failed_ = !file_.Write(bytes);
      return;
    }
  }
  std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

// Codes right-aligned in three columns, as AutoCAD writes them.
void TDxfStream::Code(int code) {
  Need();
  char* out = buffer_.get() + used_;
  if (code < 100) *out++ = ' ';
  if (code < 10) *out++ = ' ';
  char* end = std::to_chars(out, out + 8, code).ptr;
  end[0] = '\r';
  end[1] = '\n';
  used_ = static_cast<std::size_t>(end + 2 - buffer_.get());
}

void TDxfStream::Raw(int code, std::string_view value) {
  Code(code);
  Put(value);
  EndLine();
}

void TDxfStream::Text(int code, std::string_view utf8) {
  scratch_.clear();
  AppendCodePage1252(utf8, /*caret=*/true, scratch_);
  Raw(code, scratch_);
}

void TDxfStream::Int(int code, int64_t value) {
  Code(code);
  char* out = buffer_.get() + used_;
  char* end = std::to_chars(out, out + 24, value).ptr;
  end[0] = '\r';
  end[1] = '\n';
  used_ = static_cast<std::size_t>(end + 2 - buffer_.get());
}

void TDxfStream::Real(int code, double value) {
  Code(code);
  char* out = buffer_.get() + used_;
  // -0 reads back as 0 everywhere that matters; "0" is what readers expect to see.
  char* end = std::to_chars(out, out + 32, value == 0.0 ? 0.0 : value).ptr;
  end[0] = '\r';
  end[1] = '\n';
  used_ = static_cast<std::size_t>(end + 2 - buffer_.get());
}

void TDxfStream::Handle(int code, uint64_t handle) {
  Code(code);
  char* out = buffer_.get() + used_;
  char* end = std::to_chars(out, out + 20, handle, 16).ptr;
  for (char* c = out; c != end; ++c)
    if (*c >= 'a') *c = static_cast<char>(*c - 'a' + 'A');
  end[0] = '\r';
  end[1] = '\n';
  used_ = static_cast<std::size_t>(end + 2 - buffer_.get());
}

void TDxfStream::Point(int code, const Fundal::T_POINT3D& point) {
  // Code 10 puts x, y and z under 10, 20 and 30.
  Real(code, point.x);
  Real(code + 10, point.y);
  Real(code + 20, point.z);
}

void TDxfStream::Point(int code, double x, double y) {
  Real(code, x);
  Real(code + 10, y);
}

bool TDxfStream::Finish() {
  Flush();
  return !failed_;
}

} // namespace Autrel
