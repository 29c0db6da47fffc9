// The definition of a pattern-file pattern: the common header, then the tail below with room for
// `capacity` line families. A family is a set of parallel lines `spacing` apart, each line shifted by
// `shift` along itself against the one before, and dashed by up to six entries (a positive length is
// a dash, a negative one a gap, 0 a dot); no entries means continuous lines. Lengths are pattern units;
// the size word of the definition covers the header, the two counters and `capacity` families.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Stripel/HatchRecords.h"

namespace Stripel {

inline constexpr uint32_t kHatchMaxDashes = 6;

struct HatchPatDash {
  double length;
  double start; // fraction of the pattern length where the entry begins
  double end;   // where it ends; the last entry ends at 1.0
};

struct HatchPatLine {
  double angle;   // radians
  double originX; // a point the first line passes through
  double originY;
  double spacing;     // between neighbouring lines; its sign sets the direction the shift runs
  double shift;       // along the line, from one line to the next
  uint32_t dashCount; // 0 to kHatchMaxDashes
  HatchPatDash dashes[kHatchMaxDashes];
  double patternLength; // sum of the absolute dash lengths
};

struct HatchPatTail {
  uint32_t capacity;
  uint32_t lineCount;
};

// The families start right after the tail, on an 8-byte boundary.
inline constexpr std::size_t kHatchPatLinesOffset = sizeof(HatchDefinitionHdr) + sizeof(HatchPatTail);
static_assert(kHatchPatLinesOffset % alignof(HatchPatLine) == 0);

// Bytes after the header for a definition with room for `capacity` families.
inline constexpr uint64_t HatchPatExtraSize(uint64_t capacity) {
  return sizeof(HatchPatTail) + capacity * sizeof(HatchPatLine);
}

inline HatchPatTail* PatTail(HatchDefinitionHdr* def) {
  return reinterpret_cast<HatchPatTail*>(reinterpret_cast<char*>(def) + sizeof(HatchDefinitionHdr));
}
inline const HatchPatTail* PatTail(const HatchDefinitionHdr* def) {
  return reinterpret_cast<const HatchPatTail*>(reinterpret_cast<const char*>(def) +
                                               sizeof(HatchDefinitionHdr));
}
inline HatchPatLine* PatLines(HatchDefinitionHdr* def) {
  return reinterpret_cast<HatchPatLine*>(reinterpret_cast<char*>(def) + kHatchPatLinesOffset);
}
inline const HatchPatLine* PatLines(const HatchDefinitionHdr* def) {
  return reinterpret_cast<const HatchPatLine*>(reinterpret_cast<const char*>(def) + kHatchPatLinesOffset);
}

// Whether `def` is the solid fill, which hatching fills whatever families it has: its name is "SOLID"
// in any case.
inline bool IsSolidHatchDef(const HatchDefinitionHdr& def) {
  constexpr char kSolid[] = "solid";
  for (std::size_t i = 0; i < sizeof kSolid; ++i) {
    const char c = def.name[i];
    if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != kSolid[i]) return false;
  }
  return true;
}

// True when the size word covers the tail and `lineCount` families within `capacity`.
inline bool IsWellFormedPatDef(const HatchDefinitionHdr* def) {
  if (def == nullptr || def->size < kHatchPatLinesOffset) return false;
  const HatchPatTail* tail = PatTail(def);
  return tail->lineCount <= tail->capacity &&
         HatchPatExtraSize(tail->capacity) <= def->size - sizeof(HatchDefinitionHdr);
}

} // namespace Stripel
