// Reads values one after another from a zero-terminated text without copying it: unsigned integers,
// decimal numbers, angles, comma-separated 2D and 3D points, quoted strings, fields up to a separator
// and tokens. The text belongs to the caller and must stay alive and unchanged while it is scanned.
//
// Every operation answers true or false; none allocates. Blanks are the space and the tab only. The
// scanner never reads past the terminating zero: `remaining` counts the characters left and the text
// has ended exactly when it is 0. Operations that copy into a caller's buffer copy at most the
// remaining characters plus a terminating zero, so a buffer of (remaining + 1) characters is enough.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"

namespace Toolra {

// Unit of the angles ParseAngle reads. Any value not named here reads as radians.
enum class TStrScannerAngleFmt : uint8_t { kRadiansPlain = 0, kRadians = 1, kDegrees = 2, kGons = 3 };

class TStrScanner {
public:
  // An empty text; angles in degrees.
  TStrScanner() = default;
  // Scans `text` (SetString); angles in degrees.
  explicit TStrScanner(const char* text) { SetString(text); }
  virtual ~TStrScanner() = default;

  // Starts over on `text` (null reads as an empty text); the saved position becomes its start. The
  // angle format is kept.
  virtual void SetString(const char* text);
  // Saves the current position, overwriting an earlier saved one (there is one slot, no stack).
  virtual void PushPos();
  // Goes back to the saved position.
  virtual void PopPos();
  // Consumes blanks; always true.
  virtual bool SkipBlanks();
  // Consumes `c` when it is the next character (no blanks skipped); false otherwise.
  virtual bool Skip(char c);
  // SkipBlanks, then Skip(','); blanks after the comma stay.
  virtual bool SkipComma();
  // SkipBlanks, then true when the text has ended.
  virtual bool NoMoreData();
  // Unsigned decimal digits after blanks; `value` is set to 0 first and wraps modulo 2^32. False when no
  // digit follows the blanks (the blanks stay consumed).
  virtual bool ParseInt(int32_t& value);
  // After blanks: an optional sign, digits, optionally '.' and more digits; no exponent. A sign need not
  // be followed by a digit ("-x" reads -0.0 and stops before the x); without a sign a digit must come
  // first (".5" fails). `value` is written only on success. A failing sign stays consumed.
  virtual bool ParseFloat(double& value);
  // The operations that fill a buffer answer false for a null one.
  // Copies characters into `buffer` up to `separator` or the end, blanks included, and consumes the
  // separator. False when the text had ended before (empty buffer) or ended without a separator (the
  // field in the buffer, the position at the end).
  virtual bool ParseSimpleStrSep(char separator, char* buffer);
  // After blanks, a string in double quotes (no escape) into `buffer`, quotes consumed. False when no
  // opening quote follows (empty buffer) or the closing one is missing (text consumed to its end).
  virtual bool ParseStr(char* buffer);
  // As ParseSimpleStrSep, but without a separator the position returns to where the field began (the
  // buffer keeps the field). Uses the one saved position, losing any the caller saved.
  virtual bool ParseStrSep(char separator, char* buffer);
  // After blanks, a string in double quotes that starts with `expected` (case-sensitive); characters
  // after the expected ones are skipped up to the closing quote. False at the first differing
  // character, when the text ends, and when the quotes close before `expected` is complete.
  virtual bool SkipStr(const char* expected);
  // The next `length` characters equal the first `length` of `expected` without regard to ASCII case:
  // consumes them and answers true. No blanks are skipped; nothing is consumed on false.
  virtual bool SkipSimpleStr(const char* expected, uint32_t length);
  virtual void SetAngleFormat(TStrScannerAngleFmt format);
  virtual TStrScannerAngleFmt GetAngleFormat();
  // ParseFloat in the angle format, converted to radians and reduced to [0, 2*pi): a full circle reads
  // as 0. False, `angleRad` unchanged, when no number follows or it is too large to have a direction.
  virtual bool ParseAngle(double& angleRad);
  // x, comma, y. False at the first step that fails; the coordinates read before it stay in `point`.
  virtual bool ParsePoint2D(Fundal::T_POINT2D& point);
  // x, comma, y, comma, z, as ParsePoint2D.
  virtual bool ParsePoint3D(Fundal::T_POINT3D& point);
  // x, comma, y; then z when a comma follows, else z := defaultZ. A comma without a number after it
  // fails (the comma consumed).
  virtual bool ParsePoint3DOptZ(Fundal::T_POINT3D& point, double defaultZ);
  // After blanks, a token up to `separator`, a space (a tab does not end it) or the end; then blanks
  // and the separator, when it follows, are consumed. False only when the text had ended. An empty
  // token is a success.
  virtual bool ParseToken(char separator, char* buffer);

  // The characters not yet consumed.
  uint32_t Remaining() const { return remaining_; }
  // The current position in the caller's text.
  const char* Position() const { return position_; }

private:
  bool AtEnd() const { return remaining_ == 0; }
  char Peek() const { return *position_; }
  void Advance() {
    ++position_;
    --remaining_;
  }
  // Copies up to the separator (and, with `stopAtSpace`, a space) or the end; terminates the buffer.
  void CopyField(char separator, bool stopAtSpace, char* buffer);

  TStrScannerAngleFmt angleFormat_ = TStrScannerAngleFmt::kDegrees;
  const char* position_ = "";
  uint32_t remaining_ = 0;
  const char* savedPosition_ = "";
  uint32_t savedRemaining_ = 0;
};

} // namespace Toolra
