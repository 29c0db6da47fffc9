// The values and records callers exchange with vectors and their collection: kinds, identifiers,
// attribute markers, the exchanged vertex and the geometric transformation record.
//
// Every vertex carries two points: the image point (2D, in the coordinates of the image the drawing
// lies on) and the world point (3D: x and y from the image's roto-translation, z the elevation of
// the vertex). Lengths and areas are measured on world x and y.
#pragma once

#include "Fundal/FundalTypes.h"

#include <cstdint>

namespace VantorLib {

// Kind code and sub-kind; the drawing tools make their vectors with sub-kind 0.
struct VantorVectorKind {
  int32_t kind;
  int32_t subKind;
};

// Kind codes. Vertices, in order: four corners (1, 2, 3); a polygon's vertices with the closing edge
// implied (4); centre and a point on the circle (5); the two ends and a point on the arc between
// them (6); a polyline's vertices (7); the two points that place a text (8); one point (10); two
// ends (11); control points (12); hatch path vertices (13); two points on an infinite line (16).
// Kinds 9, 14, 15 and 17 are the main program's own.
inline constexpr int32_t kVectorFourCorners = 1;
inline constexpr int32_t kVectorSquare = 2;
inline constexpr int32_t kVectorRectangle = 3;
inline constexpr int32_t kVectorPolygon = 4;
inline constexpr int32_t kVectorCircle = 5;
inline constexpr int32_t kVectorArc = 6;
inline constexpr int32_t kVectorPolyline = 7;
inline constexpr int32_t kVectorText = 8;
inline constexpr int32_t kVectorKind9 = 9;
inline constexpr int32_t kVectorPoint = 10;
inline constexpr int32_t kVectorLine = 11;
inline constexpr int32_t kVectorSpline = 12;
inline constexpr int32_t kVectorHatch = 13;
inline constexpr int32_t kVectorKind14 = 14;
inline constexpr int32_t kVectorKind15 = 15;
inline constexpr int32_t kVectorConstructionLine = 16;
inline constexpr int32_t kVectorKind17 = 17;

// A vector's unique identifier: from the collection's counter, kept in the project file.
using VantorVectorUniqueID_Dymmy = uint32_t;
inline constexpr VantorVectorUniqueID_Dymmy kNoVectorUniqueID = 0xFFFFFFFF;
// A vector's runtime identifier: the handle of its record's node in the collection, valid while the
// record lives; 0 means none.
using VantorVectorRuntimeID_Dymmy = uintptr_t;
inline constexpr VantorVectorRuntimeID_Dymmy kNoVectorRuntimeID = 0;
// An index out-parameter with no index to give.
inline constexpr uint32_t kNoVectorIndex = 0xFFFFFFFF;

// Attribute values that defer to the layer or the block.
inline constexpr uint32_t kVectorColorByLayer = 0xFFFFFFFF;    // -1
inline constexpr uint32_t kVectorColorByBlock = 0xFFFFFFFE;    // -2
inline constexpr uint32_t kVectorColorOfBlock = 0xFF0000;      // what a by-block colour resolves to
inline constexpr int32_t kVectorWidthByLayer = INT32_MIN;      // 0x80000000
inline constexpr int32_t kVectorWidthByBlock = INT32_MIN + 1;  // 0x80000001
inline constexpr const char* kLineStyleByLayer = "BYLAYER";
inline constexpr const char* kLineStyleByBlock = "BYBLOCK";
inline constexpr const char* kLineStyleContinuous = "CONTINUOUS";

// Flag bits of a vector. Other bits are the caller's.
inline constexpr uint32_t kVectorOwnZ = 2;   // vertices keep their own world z; clear: z is the vector's Z
inline constexpr uint32_t kVectorFlag4 = 4;  // set by the main program, read by the Arc+ export

// One vertex as callers pass it (size-prefixed: size at least sizeof).
struct VantorVectorVertex {
  uint32_t size;
  Fundal::T_POINT2D image;
  Fundal::T_POINT3D world;
};

// A geometric transformation of vectors (size-prefixed: size at least sizeof). The operands are
// read little-endian from these byte offsets of the operand area (each T_POINT2D is x then y):
//   0 move:    image displacement 0, world displacement 16
//   1 scale:   image base 0, world base 16, factors (x, y) 32
//   2 rotate:  image centre 0, world centre 16, angle (radians, counter-clockwise) 32
//   3 mirror:  image axis first 0 and second 16, world axis first 32 and second 48
//   4 stretch: image window corner A 0, B 16, displacement 32; world corner A 48, B 64, displacement 80
//   5 offset:  mode (int32: 0 through a point, else by a distance) 0, image value 4, world value 20,
//              image side point 36, world side point 52; a value is the through point, or the
//              distance in its x
// Flag bit 0 gives the image operands, bit 1 the world operands; a clear bit makes its set absent.
struct VantorVectorGFx {
  uint32_t size;
  int32_t operation;
  uint32_t flags;
  uint8_t operands[96];
};
static_assert(sizeof(VantorVectorGFx) == 108);

inline constexpr int32_t kGFxMove = 0;
inline constexpr int32_t kGFxScale = 1;
inline constexpr int32_t kGFxRotate = 2;
inline constexpr int32_t kGFxMirror = 3;
inline constexpr int32_t kGFxStretch = 4;
inline constexpr int32_t kGFxOffset = 5;
inline constexpr uint32_t kGFxImage = 1;
inline constexpr uint32_t kGFxWorld = 2;

}  // namespace VantorLib
