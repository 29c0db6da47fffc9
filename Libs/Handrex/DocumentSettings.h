// The values of a window's "DocumentSettings" set that the handlers read and write. A value is read
// by the type it is stored with: a real from a double, or from an integer converted exactly; an
// integer from a signed integer, or from an unsigned one (kept to the signed range). A missing set or
// tag, or a value of another type, reads as 0.
#pragma once

#include <cstdint>

namespace Ordonna {
class ICmdHandlerImp;
}

namespace Handrex {

inline constexpr const char* kDocumentSettings = "DocumentSettings";

enum TDocumentTag : uint32_t {
  kTagDefaultZ = 1,     // double
  kTagDefaultElev = 2,  // double
  kTagOffset = 3,       // double: the default offset distance
  kTagDefaultPN = 4,    // signed: 0 or more positive, below 0 negative solid
  kTagPN = 5,           // signed: the solid type application command 706 applies, +1 or -1
};

double ReadDocumentReal(Ordonna::ICmdHandlerImp& handler, uint32_t tag);
int32_t ReadDocumentInt(Ordonna::ICmdHandlerImp& handler, uint32_t tag);
// Replaces the value of `tag` by a new signed value (count 1): RepSettingValue's code, which fails
// when the set or the tag is missing.
int32_t WriteDocumentInt(Ordonna::ICmdHandlerImp& handler, uint32_t tag, int32_t value);

}  // namespace Handrex
