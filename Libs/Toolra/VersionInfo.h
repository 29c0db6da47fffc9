// The product version of a module, read from the fixed version block that every Ortivex deliverable
// carries in its ELF section ".ortivex_version" (13 little-endian 32-bit words: signature 0xFEEF04BD,
// structure version, file version high and low, product version high and low, flags mask, flags, OS,
// type, subtype, date high and low; see cmake/Ortivex.cmake).
#pragma once

#include <cstdint>

namespace Toolra {

struct TModuleVersionInfo {
  uint16_t major;
  uint16_t minor;
  uint16_t release;
  uint16_t build;
  uint32_t preRelease; // the block's flags masked with 2: 2 for a pre-release build, else 0
};

// 1 with `info` filled from the file's version block; 0, `info` unchanged, when the file cannot be
// read, is not a little-endian ELF file, is damaged, or has no valid block, or memory runs out.
int32_t GetModuleVersionInfo(const char* fileName, TModuleVersionInfo* info);

// The same for the loaded module that contains the address `module` (any address inside it, such as
// a function of it); null stands for the program (a bare nullptr needs a cast to choose this overload). 0 when no loaded module contains the address or its
// file name is longer than 511 characters.
int32_t GetModuleVersionInfo(const void* module, TModuleVersionInfo* info);

} // namespace Toolra
