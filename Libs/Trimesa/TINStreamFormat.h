// The TIN stream format. All integers are unsigned 32-bit little-endian, coordinates IEEE doubles
// little-endian; offsets count from the stream position where the TIN begins ("start").
//
//   start + 0    header, 60 bytes: signature "CORVA.TINSTREAM\0", its mirror "maertsnit.avroc\0",
//                version 0x00010000, second version word 256, header size 60, 16 zero bytes
//   start + 60   directory, 100 bytes: total length, point count, point section offset (0 without
//                points), two reserved words, edge count, edge section offset (0 without edges),
//                triangle count, triangle section offset (always), 64 zero bytes
//   start + 160  point records (x, y, z: 24 bytes), edge records (point 1, point 2, triangle 1,
//                triangle 2 as absolute indices, 0xFFFFFFFF for no triangle, then flags: bit 0 a
//                constraint edge; 20 bytes), triangle records (three point and three edge indices;
//                24 bytes), each in its list's order
//
// A reader takes the directory from start + 60 whatever the header size says.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Trimesa::TINStream {

inline constexpr char kSignature[16] = "CORVA.TINSTREAM";
inline constexpr char kMirrorSignature[16] = "maertsnit.avroc";
inline constexpr uint32_t kVersion = 0x00010000u;
inline constexpr uint32_t kSecondVersion = 256;

inline constexpr size_t kHeaderBytes = 60;
inline constexpr size_t kDirectoryBytes = 100;
inline constexpr size_t kDataStart = kHeaderBytes + kDirectoryBytes;
inline constexpr size_t kPointBytes = 24;
inline constexpr size_t kEdgeBytes = 20;
inline constexpr size_t kTrgBytes = 24;

// Header fields.
inline constexpr size_t kSignatureAt = 0;
inline constexpr size_t kMirrorAt = 16;
inline constexpr size_t kVersionAt = 32;
inline constexpr size_t kSecondVersionAt = 36;
inline constexpr size_t kHeaderSizeAt = 40;

// Directory fields, counted from the directory's own start.
inline constexpr size_t kTotalAt = 0;
inline constexpr size_t kPointCountAt = 4;
inline constexpr size_t kPointOffsetAt = 8;
inline constexpr size_t kEdgeCountAt = 20;
inline constexpr size_t kEdgeOffsetAt = 24;
inline constexpr size_t kTrgCountAt = 28;
inline constexpr size_t kTrgOffsetAt = 32;

// The edge flags word stored as bit 0: a constraint edge, whose top byte is exactly 0x80.
inline constexpr uint32_t kStoredConstraint = 1;

// An edge and a triangle record as read, their indices not yet checked.
struct TStoredEdge {
  uint32_t pts[2];
  uint32_t trgs[2];
  uint32_t flags;
};
struct TStoredTrg {
  uint32_t pts[3];
  uint32_t edges[3];
};

} // namespace Trimesa::TINStream
