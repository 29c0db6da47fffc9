// The result codes every library operation answers. A library with codes of its own names them in its
// own header and never gives one of these a second meaning.
#pragma once

#include <cstdint>
#include <source_location>

namespace Fundal {

inline constexpr int32_t kOk = 0;              // success; also "yes" for queries
inline constexpr int32_t kNo = 1;              // no, not found, end, stopped by a callback
inline constexpr int32_t kFailed = 2;          // I/O error, bad data, wrong state, a limit
inline constexpr int32_t kInvalidArg = 10;     // null pointer, out of range, short record
inline constexpr int32_t kNotImplemented = 21; // not implemented or not supported
inline constexpr int32_t kOutOfMemory = 30;    // out of memory, or an object could not be made

// "kOk", "kNo" ... for readable test failures; "unknown" for any other value.
const char* ResultName(int32_t code);

// Every exit on corrupt input goes through here: one breakpoint catches them all. Answers kFailed.
int32_t BadData(std::source_location where = std::source_location::current());

// Reports a broken internal invariant (condition, file, line) on stderr and aborts.
[[noreturn]] void AssertFailed(const char* condition, const char* file, int line);

} // namespace Fundal

#define ORTIVEX_ASSERT(cond) ((cond) ? (void)0 : ::Fundal::AssertFailed(#cond, __FILE__, __LINE__))
