// printf-style formatting of texts that come from message files, checked before anything is read: a
// translation with a wrong conversion shows a wrong text, never reads an argument it was not given.
//
// A format is formatted only when every conversion is one of these and the conversions take the
// arguments' kinds in number and order:
//   %[flags][width][.precision][length]conversion
//   flags "-+ #0" ('#' only with o x X f e g, '0' not with s); width and precision at most three
//   digits each; length none, "l" or "ll" for d i u x X o, none or "l" for f e g, none for s;
//   and "%%" for a percent sign.
// Then the text is exactly what snprintf makes of it (in the process's LC_NUMERIC, which the program
// keeps at "C"). Any other text, with "%n", '*', a positional "%1$s", an unknown conversion or a
// trailing '%', is shown as it stands followed by the arguments, each after a blank.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Toolra {

// What a conversion reads: d i u x X o by their length (none int, l long, ll long long; signed and
// unsigned arguments of that width both match), f e g a double, s a text.
enum class TFormatArgKind : unsigned char { kInt, kLong, kLongLong, kDouble, kText };

// One argument, made implicitly from the value passed. Narrower integers and float promote as in a
// call to printf; a null text shows as empty.
class TFormatArg {
public:
  TFormatArg(int value) : kind_(TFormatArgKind::kInt), signed_(value) {}
  TFormatArg(unsigned value) : kind_(TFormatArgKind::kInt), unsigned_(value), isUnsigned_(true) {}
  TFormatArg(long value) : kind_(TFormatArgKind::kLong), signed_(value) {}
  TFormatArg(unsigned long value) : kind_(TFormatArgKind::kLong), unsigned_(value), isUnsigned_(true) {}
  TFormatArg(long long value) : kind_(TFormatArgKind::kLongLong), signed_(value) {}
  TFormatArg(unsigned long long value)
      : kind_(TFormatArgKind::kLongLong), unsigned_(value), isUnsigned_(true) {}
  TFormatArg(double value) : kind_(TFormatArgKind::kDouble), double_(value) {}
  TFormatArg(const char* text) : kind_(TFormatArgKind::kText), text_(text != nullptr ? text : "") {}
  TFormatArg(const std::string& text) : kind_(TFormatArgKind::kText), text_(text.c_str()) {}

  TFormatArgKind Kind() const { return kind_; }

private:
  friend class TFormatWriter;

  TFormatArgKind kind_;
  union {
    long long signed_;
    unsigned long long unsigned_;
    double double_;
    const char* text_;
  };
  bool isUnsigned_ = false;
};

// The kinds the conversions of `format` read, in order; nothing when `format` is not a text this
// formatter formats (see above).
std::optional<std::vector<TFormatArgKind>> FormatArgKinds(std::string_view format);

// `format` filled with `args` as snprintf would when the kinds match, else the text as it stands and
// the arguments. Throws only std::bad_alloc.
std::string FormatChecked(std::string_view format, std::initializer_list<TFormatArg> args);

} // namespace Toolra
