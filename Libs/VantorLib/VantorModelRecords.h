// The coded elements of an image's lists, as callers pass them (size-prefixed: size at least sizeof):
// vanishing-line segments and control points of a source image; control points, known measures and
// computed measures of a rectified image. Each carries an identifier from its list's counter (from 1;
// 0xFFFFFFFF is none) and a code of at most 63 bytes compared without regard to ASCII case. Points
// are image pixels unless named object points (metres).
#pragma once

#include "Fundal/FundalTypes.h"

#include <cstdint>

namespace VantorLib {

// A vanishing-line segment drawn on a photograph.
struct VantorSrcCadente {
  uint32_t size;
  uint32_t id;
  char code[64];
  Fundal::T_POINT2D p1, p2;
  double angle;    // the segment's direction on the object, radians: 0 vertical, pi/2 horizontal
  double length;   // the segment's real length, metres
  double weight;   // 0 to 1, its weight in the orientation's error sum
  uint32_t flags;  // kCadente... below; other bits are not kept
};

inline constexpr uint32_t kCadenteNoDirection = 1u << 0;  // `angle` is not given
inline constexpr uint32_t kCadenteNoLength = 1u << 1;     // `length` is not given
inline constexpr uint32_t kCadenteFlag2 = 1u << 2;        // kept and stored, read by nothing here

// A control point of a source image.
struct VantorSrcGCPoint {
  uint32_t size;
  uint32_t id;
  char code[64];
  Fundal::T_POINT2D photoPt;
  Fundal::T_POINT3D objPt;
  double weight;   // 0 to 1
  uint32_t flags;  // kGCPoint... below; other bits are not kept
};

// Control-point flags. Bit 1 means "not transferred" on a source image and "reference point of the
// object plane" on a rectified one.
inline constexpr uint32_t kGCPointNotUsed = 1u << 0;  // left out of computations
inline constexpr uint32_t kGCPointNotTransferred = 1u << 1;
inline constexpr uint32_t kGCPointPlaneReference = 1u << 1;
// A rectified image's point that a rectification by control points carried onto its pixel from the
// photo's point it was computed with: no click, its error is the rectification's. Dropped when its
// pixel or its X, Y is changed.
inline constexpr uint32_t kGCPointCarried = 1u << 2;

// A control point of a rectified image: photoPt in its pixels, objPt in world coordinates.
struct VantorRctfdGCPoint {
  uint32_t size;
  uint32_t id;
  char code[64];
  Fundal::T_POINT2D photoPt;
  Fundal::T_POINT3D objPt;
  uint32_t flags;
};

// A linear measure on a rectified image between two of its pixels: known (its real length is given)
// or computed (measured on the image).
struct VantorRctfdMeasure {
  uint32_t size;
  uint32_t id;
  char code[64];
  Fundal::T_POINT2D p1, p2;
  double length;
  uint32_t flags;  // bit 0 only
};
using VantorRctfdKnownMeasure = VantorRctfdMeasure;
using VantorRctfdComputedMeasure = VantorRctfdMeasure;

// Known measures: left out of computations.
inline constexpr uint32_t kMeasureNotUsed = 1u << 0;
// Computed measures: `length` in world units, else in pixels.
inline constexpr uint32_t kMeasureInMetres = 1u << 0;

}  // namespace VantorLib
