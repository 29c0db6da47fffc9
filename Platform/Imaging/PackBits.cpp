#include "Imaging/PackBits.h"

#include <cstring>

namespace Imaging {

bool UnpackBits(TByteReader& in, uint8_t* out, size_t size) {
  size_t done = 0;
  while (done < size) {
    uint8_t control = 0;
    if (!in.U8(control)) return false;
    if (control < 128) {
      const size_t n = size_t{control} + 1;
      if (n > size - done || !in.Bytes(out + done, n)) return false;
      done += n;
    } else if (control > 128) {
      const size_t n = 257 - size_t{control};
      uint8_t value = 0;
      if (n > size - done || !in.U8(value)) return false;
      std::memset(out + done, value, n);
      done += n;
    }
  }
  return true;
}

void PackBits(const uint8_t* in, size_t size, std::vector<uint8_t>& out) {
  size_t i = 0;
  while (i < size) {
    size_t run = 1;
    while (i + run < size && run < 128 && in[i + run] == in[i]) ++run;
    if (run >= 2) {
      out.push_back(static_cast<uint8_t>(257 - run));
      out.push_back(in[i]);
      i += run;
      continue;
    }
    // A literal group up to the next run of three or more equal bytes.
    size_t n = 1;
    while (i + n < size && n < 128 && !(i + n + 2 < size && in[i + n] == in[i + n + 1] && in[i + n] == in[i + n + 2])) ++n;
    out.push_back(static_cast<uint8_t>(n - 1));
    out.insert(out.end(), in + i, in + i + n);
    i += n;
  }
}

} // namespace Imaging
