// The project file's record of a rectification's verdict (VantorRectificationVerdict.h): one chunk "RVdL"
// (version 1) per rectified image that keeps one, after every chunk that makes or fills the image and
// before the thumbnails; an older reader passes over it by its size, as over any chunk it does not know.
//
//   offset  type       field
//   0       u32        source-image identifier
//   4       u32        computed-image identifier
//   8       u32        flags (kVerdictFocalGiven, kVerdictNoFigure; others zero)
//   12      u32        count of points (at most kMaxPoints)
//   16      4 x f64    regionOffPerPx, noisePx, regionOff, focalApart
//   48      4 x f64    the camera found: omega, fi, kappa (radians), focal distance (metres)
//   80      T_POINT2D  the photo's optical axis at the run (pixels)
//   96      f64        the focal distance of the photo's image information at the run (metres, -1 not set)
//   104     count x 108-byte points: identifier u32, code char[64], photo point u, v (2 x f64, pixels),
//           object point X, Y, Z (3 x f64, metres)
//
// Chunk size = 104 + 108 x count exactly.
#pragma once

#include <cstdint>

namespace VantorLib {

struct TRectificationVerdict;

namespace PrjFormat {

inline constexpr uint32_t kVerdictHeadSize = 104;
inline constexpr uint32_t kVerdictPointSize = 108;

// The chunk's body, kVerdictHeadSize + kVerdictPointSize x the verdict's points bytes, zero-filled before.
void PutRectificationVerdict(uint8_t* at, uint32_t srcId, uint32_t cmpId, const TRectificationVerdict& verdict);
// The verdict of a body whose size has been checked against its count. Throws std::bad_alloc.
void GetRectificationVerdict(const uint8_t* at, TRectificationVerdict& verdict);

}  // namespace PrjFormat
}  // namespace VantorLib
