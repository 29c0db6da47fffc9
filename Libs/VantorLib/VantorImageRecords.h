// The records every image of a project carries (its information and the main program's run-time
// record), the computation kinds of computed images and the "no image" identifier.
#pragma once

#include <cstdint>

namespace VantorLib {

// Identifier out-parameters on failure: no image, no index.
inline constexpr uint32_t VPRJ_BADIMGID = 0xFFFFFFFF;

// Four-character codes whose bytes, lowest first, spell the code.
constexpr uint32_t FourCC(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
         uint32_t(uint8_t(d)) << 24;
}

// Computation kinds of computed images.
inline constexpr uint32_t kCmpKindRectified = FourCC('R', 'e', 'c', 't');  // 0x74636552
inline constexpr uint32_t kCmpKindMosaic = FourCC('M', 'o', 's', 'a');

// Image information (size-prefixed: size at least sizeof). Texts are zero-terminated UTF-8.
struct VantorImageInfo {
  uint32_t size;
  char code[80];  // the image's alphanumeric code
  char subject[120];
  char description[1024];
  char author[80];
  uint16_t year, month, day;     // date taken; 0xFFFF unset
  uint8_t hour, minute, second;  // time taken; 255 unset
  double focalDist;              // metres; 0 or less: unknown
  double objDist;                // object (taking) distance, metres; 0 or less: unknown
  uint32_t kindMark;             // 1 for a source image, 0 for a computed one; read by nothing here
  uint8_t reserved[12];          // kept and stored unchanged
};

inline constexpr uint16_t kImageDateUnset = 0xFFFF;
inline constexpr uint8_t kImageTimeUnset = 255;

// What the main program keeps with each image for its own use (size-prefixed: size at least sizeof);
// never interpreted or stored in the project file.
struct VantorImageAppRuntimeInfo {
  uint32_t size;
  uint8_t data[80];
};

// How an image's file came to the project, recorded when it came: found where it lies (added without a
// copy: the user's file), copied by the project (a photo's copy, the copies of a save into another
// folder) or made by it (a rectified image, a mosaic, a scan, a turn or crop written to a new file).
// Only a file the project copied or made may be its to rewrite or delete.
enum class TFileOrigin : uint32_t { kFound = 0, kCopied = 1, kMade = 2 };

inline bool ProjectWroteFile(TFileOrigin origin) {
  return origin == TFileOrigin::kCopied || origin == TFileOrigin::kMade;
}

}  // namespace VantorLib
