/*
 * Names result codes and gives corrupt input and broken invariants an exit each: the first returns
 * to its caller, the second ends the process.
 */
#include "Fundal/ResultCodes.h"

#include <cstdio>
#include <cstdlib>

namespace Fundal {

const char* ResultName(int32_t code) {
  switch (code) {
    case kOk: return "kOk";
    case kNo: return "kNo";
    case kFailed: return "kFailed";
    case kInvalidArg: return "kInvalidArg";
    case kNotImplemented: return "kNotImplemented";
    case kOutOfMemory: return "kOutOfMemory";
    default: return "unknown";
  }
}

// The default argument is evaluated where the call is written, so `where` names the caller.
int32_t BadData(std::source_location where) {
  (void)where; // kept so a debugger shows the reader that refused the bytes
  return kFailed;
}

void AssertFailed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "Assertion failed: %s (%s:%d)\n", condition, file, line);
  std::abort();
}

} // namespace Fundal
