#include "Parlex/MessageText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Parlex {

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Writes bytes into a bounded buffer, keeping room for the terminator; the first byte that does not
// fit ends the output for good.
class TBoundedWriter {
public:
  TBoundedWriter(char* out, size_t size) : out_(out), room_(size - 1) {}
  void Put(std::string_view bytes) {
    if (full_) return;
    if (bytes.size() > room_ - used_) {
      // The pieces are whole characters, so a cut inside one is the only cut to step back from.
      bytes = bytes.substr(0, Utf8PrefixBytes(bytes, room_ - used_));
      full_ = true;
    }
    std::memcpy(out_ + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
  }
  size_t Finish() {
    out_[used_] = '\0';
    return used_;
  }

private:
  char* out_;
  size_t room_;
  size_t used_ = 0;
  bool full_ = false;
};

} // namespace

size_t FillStringPlaceholder(std::string_view format, std::string_view argument, char* out,
                             size_t outSize) {
  TBoundedWriter writer(out, outSize);
  bool filled = false;
  size_t start = 0; // first byte not yet written
  for (size_t i = 0; i + 1 < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (format[i + 1] == '%') {
      writer.Put(format.substr(start, i + 1 - start)); // up to and with the first '%'
    } else if (format[i + 1] == 's' && !filled) {
      writer.Put(format.substr(start, i - start));
      writer.Put(argument);
      filled = true;
    } else {
      continue;
    }
    start = i + 2;
    ++i;
  }
  writer.Put(format.substr(start));
  return writer.Finish();
}

void CopyCut(const char* text, char* out, size_t outSize) {
  const size_t length = Utf8PrefixBytes(std::string_view(text, ::strnlen(text, outSize)), outSize - 1);
  std::memcpy(out, text, length);
  out[length] = '\0';
}

size_t Utf8PrefixBytes(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text.size();
  size_t cut = maxBytes;
  // The byte at `cut` begins the character that does not fit; step back over its start when the cut
  // fell inside it.
  while (cut > 0 && IsContinuation(static_cast<unsigned char>(text[cut]))) --cut;
  return cut;
}

size_t Utf8Length(std::string_view text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(),
                                           [](char c) { return !IsContinuation(static_cast<unsigned char>(c)); }));
}

bool IsValidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const unsigned char lead = *p++;
    if (lead < 0x80) continue;
    int more;
    uint32_t value;
    if ((lead & 0xE0) == 0xC0) {
      more = 1;
      value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      more = 2;
      value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      more = 3;
      value = lead & 0x07;
    } else {
      return false;
    }
    if (end - p < more) return false;
    for (int k = 0; k < more; ++k) {
      if (!IsContinuation(*p)) return false;
      value = (value << 6) | (*p++ & 0x3F);
    }
    static constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[more] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  }
  return true;
}

} // namespace Parlex
