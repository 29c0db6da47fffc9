/*
 * Formats text in the manner of printf, but only when the arguments fit the format. ParseFormat
 * cuts the format into literal and conversion pieces, KindsMatch compares the conversions with the
 * arguments in order, and TFormatWriter hands each value to snprintf with its own directive. If
 * parsing or matching fails, the format is put out as it stands with the arguments behind it. The
 * pieces are views into the caller's format, which must outlive them.
 */
#include "Toolra/CheckedFormat.h"

#include <charconv>
#include <cstdio>

namespace Toolra {

namespace {

// One piece of a parsed format: literal text (percent signs already single), or one conversion
// directive with the kind it reads.
struct TFormatPiece {
  // For a conversion this is the whole directive, from the percent sign to its letter.
  std::string_view text;
  bool isConversion = false;
  TFormatArgKind kind = TFormatArgKind::kInt;
  char conversion = 0;
};

constexpr std::string_view kFlags = "-+ #0";
// Limits width and precision to 999 each; a directive such as "%1000d" is refused.
constexpr std::size_t kMaxDigits = 3;

std::size_t SkipDigits(std::string_view format, std::size_t at) {
  while (at < format.size() && format[at] >= '0' && format[at] <= '9') ++at;
  return at;
}

bool HasFlag(std::string_view flags, char flag) { return flags.find(flag) != std::string_view::npos; }

// The kind a conversion reads, or nothing when C leaves the combination undefined or we do not
// format it.
std::optional<TFormatArgKind> ConversionKind(char conversion, int longs, std::string_view flags) {
  switch (conversion) {
  case 'd': case 'i': case 'u':
    // C leaves '#' undefined for the decimal conversions; the other flags go on to the shared
    // length rule below.
    if (HasFlag(flags, '#')) return std::nullopt;
    [[fallthrough]];
  case 'x': case 'X': case 'o':
    return longs == 0 ? TFormatArgKind::kInt : longs == 1 ? TFormatArgKind::kLong : TFormatArgKind::kLongLong;
  case 'f': case 'e': case 'g':
    // One 'l' changes nothing here: "%lf" reads a double just as "%f" does.
    if (longs > 1) return std::nullopt;
    return TFormatArgKind::kDouble;
  case 's':
    // An 'l' would make the directive read wide characters, and C leaves '#' and '0' undefined for
    // 's'.
    if (longs > 0 || HasFlag(flags, '#') || HasFlag(flags, '0')) return std::nullopt;
    return TFormatArgKind::kText;
  // Also ends directives with a '*' width, 'n' or other length letters, so none of them reaches
  // snprintf.
  default:
    return std::nullopt;
  }
}

// Reads the conversion directive starting at the '%' at `at`; false when it is not one we format.
bool ParseConversion(std::string_view format, std::size_t& at, TFormatPiece& piece) {
  // Reads flags, width, precision, length and letter in that order. "%-8.3lf" has the flag '-',
  // width 8, precision 3, one 'l' and the kind kDouble. On failure `at` may already have moved,
  // which does no harm because ParseFormat gives up then.
  const std::size_t start = at++;
  const std::size_t flagsStart = at;
  while (at < format.size() && HasFlag(kFlags, format[at])) ++at;
  const std::string_view flags = format.substr(flagsStart, at - flagsStart);
  std::size_t digitsEnd = SkipDigits(format, at);
  if (digitsEnd - at > kMaxDigits) return false;
  at = digitsEnd;
  if (at < format.size() && format[at] == '.') {
    // A point without digits is accepted; C takes it as precision 0.
    digitsEnd = SkipDigits(format, ++at);
    if (digitsEnd - at > kMaxDigits) return false;
    at = digitsEnd;
  }
  // Takes two at most; a third 'l' is then looked up as the conversion letter and refused.
  int longs = 0;
  while (at < format.size() && format[at] == 'l' && longs < 2) ++at, ++longs;
  // The format ended inside the directive, as in "50%".
  if (at >= format.size()) return false;
  const std::optional<TFormatArgKind> kind = ConversionKind(format[at], longs, flags);
  if (!kind) return false;
  piece = {format.substr(start, at + 1 - start), true, *kind, format[at]};
  ++at;
  return true;
}

// "a%%b%d" gives the pieces "a", "%", "b" and "%d".
std::optional<std::vector<TFormatPiece>> ParseFormat(std::string_view format) {
  std::vector<TFormatPiece> pieces;
  std::size_t at = 0;
  while (at < format.size()) {
    const std::size_t percent = format.find('%', at);
    // Also true when no percent sign is left; the rest is then one literal piece.
    if (percent != at) {
      const std::size_t end = percent == std::string_view::npos ? format.size() : percent;
      pieces.push_back({format.substr(at, end - at)});
      at = end;
      continue;
    }
    if (at + 1 < format.size() && format[at + 1] == '%') {
      pieces.push_back({format.substr(at, 1)});
      at += 2;
      continue;
    }
    TFormatPiece piece;
    if (!ParseConversion(format, at, piece)) return std::nullopt;
    pieces.push_back(piece);
  }
  return pieces;
}

// Needs equal numbers as well as equal kinds: a missing argument fails inside the loop, a surplus
// one at the end.
bool KindsMatch(const std::vector<TFormatPiece>& pieces, std::initializer_list<TFormatArg> args) {
  auto arg = args.begin();
  for (const TFormatPiece& piece : pieces) {
    if (!piece.isConversion) continue;
    if (arg == args.end() || arg->Kind() != piece.kind) return false;
    ++arg;
  }
  return arg == args.end();
}

void AppendNumberText(std::string& out, auto value) {
  // Ample for a 64-bit integer or the shortest text of a double that reads back to the same value.
  char buffer[64];
  const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, written.ptr);
}

} // namespace

// Formats one argument with its own conversion directive; the value is handed to snprintf as exactly the
// type the directive names, so no conversion ever reads a different type.
class TFormatWriter {
public:
  // Requires that KindsMatch accepted the arguments: the member to read is chosen by the piece's
  // kind, not by the argument's.
  static void Append(std::string& out, const TFormatPiece& piece, const TFormatArg& arg) {
    // snprintf needs a terminated string, and the piece is only a view into the format.
    const std::string spec(piece.text);
    const bool signedConversion = piece.conversion == 'd' || piece.conversion == 'i';
    switch (piece.kind) {
    case TFormatArgKind::kInt:
      // The casts give snprintf the exact width and signedness it reads. With a 32-bit int, -1
      // under "%x" becomes the unsigned value ffffffff.
      return signedConversion ? Write(out, spec, static_cast<int>(Signed(arg)))
                              : Write(out, spec, static_cast<unsigned>(Unsigned(arg)));
    case TFormatArgKind::kLong:
      return signedConversion ? Write(out, spec, static_cast<long>(Signed(arg)))
                              : Write(out, spec, static_cast<unsigned long>(Unsigned(arg)));
    case TFormatArgKind::kLongLong:
      return signedConversion ? Write(out, spec, Signed(arg)) : Write(out, spec, Unsigned(arg));
    case TFormatArgKind::kDouble: return Write(out, spec, arg.double_);
    case TFormatArgKind::kText: return Write(out, spec, arg.text_);
    }
  }

  // An argument shown after a text that was not formatted.
  static void AppendPlain(std::string& out, const TFormatArg& arg) {
    out += ' ';
    switch (arg.kind_) {
    case TFormatArgKind::kText: out += arg.text_; return;
    case TFormatArgKind::kDouble: return AppendNumberText(out, arg.double_);
    default:
      // No directive applies here, so the argument's own signedness decides.
      return arg.isUnsigned_ ? AppendNumberText(out, arg.unsigned_) : AppendNumberText(out, arg.signed_);
    }
  }

private:
  static long long Signed(const TFormatArg& arg) {
    return arg.isUnsigned_ ? static_cast<long long>(arg.unsigned_) : arg.signed_;
  }
  static unsigned long long Unsigned(const TFormatArg& arg) {
    return arg.isUnsigned_ ? arg.unsigned_ : static_cast<unsigned long long>(arg.signed_);
  }

  template <class T>
  static void Write(std::string& out, const std::string& spec, T value) {
    // The first call only measures. An empty result or an error appends nothing.
    const int length = std::snprintf(nullptr, 0, spec.c_str(), value);
    if (length <= 0) return;
    const std::size_t at = out.size();
    // One extra character makes room for the terminator snprintf writes; the last resize removes
    // it again.
    out.resize(at + static_cast<std::size_t>(length) + 1);
    std::snprintf(out.data() + at, static_cast<std::size_t>(length) + 1, spec.c_str(), value);
    out.resize(at + static_cast<std::size_t>(length));
  }
};

std::optional<std::vector<TFormatArgKind>> FormatArgKinds(std::string_view format) {
  const std::optional<std::vector<TFormatPiece>> pieces = ParseFormat(format);
  // A malformed format gives no value, while one without conversions gives an empty list.
  if (!pieces) return std::nullopt;
  std::vector<TFormatArgKind> kinds;
  for (const TFormatPiece& piece : *pieces)
    if (piece.isConversion) kinds.push_back(piece.kind);
  return kinds;
}

std::string FormatChecked(std::string_view format, std::initializer_list<TFormatArg> args) {
  std::string out;
  const std::optional<std::vector<TFormatPiece>> pieces = ParseFormat(format);
  if (!pieces || !KindsMatch(*pieces, args)) {
    // The raw format is kept, so "%d%%" with the text x gives "%d%% x", the percent signs still
    // doubled.
    out = format;
    for (const TFormatArg& arg : args) TFormatWriter::AppendPlain(out, arg);
    return out;
  }
  // Advances without an end check, since KindsMatch has proved one argument for each conversion.
  auto arg = args.begin();
  for (const TFormatPiece& piece : *pieces) {
    if (piece.isConversion)
      TFormatWriter::Append(out, piece, *arg++);
    else
      out += piece.text;
  }
  return out;
}

} // namespace Toolra
