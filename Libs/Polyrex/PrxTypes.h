// Polyrex, the planar shape library: a plain function interface over opaque handles (point buffers,
// shapes, shape sets, edge buffers), with no classes crossing its boundary. This header holds the
// records, the handles and the library's own result codes, which every function answers.
//
// Every function checks its handles and required out-pointers first (kPrxInvalidArg). When a function
// fails, its out-values are cleared: counts and sizes to 0, indices to 0xFFFFFFFF, points and bounds to
// zeros, handles to null. A handle lives from its allocation to its own free function; a shape owns its
// point buffer and a set owns the shapes it holds. Angles are radians, counterclockwise.
#pragma once

#include <cstdint>

namespace Polyrex {

// -- Result codes --------------------------------------------------------------------------------------
inline constexpr int32_t kPrxOk = 0;
inline constexpr int32_t kPrxNotFound = 2;
inline constexpr int32_t kPrxInvalidArg = 3; // null argument, bad handle or index, value out of range
inline constexpr int32_t kPrxOutOfMemory = 4;
inline constexpr int32_t kPrxNotClosed = 5;      // the shape is not closed
inline constexpr int32_t kPrxTooFewForEdges = 6; // fewer than 2 vertices for an edge list or a split
inline constexpr int32_t kPrxTooFewVertices = 7; // fewer than 3 vertices for an orientation or a split search
inline constexpr int32_t kPrxCannotCreateFile = 8; // a DXF file cannot be created or written
inline constexpr int32_t kPrxAreaTooSmall = 10;    // the shape's area is below 0.000001
// Boolean operations of kinds 0 to 4 on a set of other than one shape: not available. None of the codes
// above; the value the shared codes give "not implemented".
inline constexpr int32_t kPrxNotImplemented = 21;

// -- Records ---------------------------------------------------------------------------------------------
struct PRX_XY {
  double x;
  double y;
};

struct PRX_XYZ {
  double x;
  double y;
  double z;
};

struct PRX_POINT {
  double x;
  double y;
  double z;
  uint32_t flags; // the caller's; the split writes bits 24 to 26 (kPrxSplit...)
};

// -- Handles -------------------------------------------------------------------------------------------
struct PRX_PTBUF_T;
struct PRX_SHP_T;
struct PRX_SHPSET_T;
struct PRX_EDGEBUF_T;
using PRX_HPTBUF = PRX_PTBUF_T*;     // point buffer: points, each with extra-size bytes of caller data
using PRX_HSHP = PRX_SHP_T*;         // shape: a point buffer with flags (bit 0: closed) and a link
using PRX_HSHPSET = PRX_SHPSET_T*;   // shape set: shapes, each with extra-size bytes of caller data
using PRX_HEDGEBUF = PRX_EDGEBUF_T*; // edge buffer: edges, each with extra-size bytes of caller data

// Links are values of the caller's that the library never interprets; wide enough for a pointer.
using PRX_LINK = uintptr_t;

inline constexpr uint32_t kPrxShapeClosed = 0x1;

// -- Edges -------------------------------------------------------------------------------------------------
inline constexpr uint32_t kPrxEdgeOutline = 0x1;      // an edge of the union's outline
inline constexpr uint32_t kPrxSplitPoint = 0x1000000; // the edge begins at a split point
inline constexpr uint32_t kPrxSplitEven = 0x2000000;  // with kPrxSplitPoint: an even position on the ray
inline constexpr uint32_t kPrxSplitOdd = 0x4000000;   // with kPrxSplitPoint: an odd position on the ray

struct PRX_EDGE {
  PRX_HSHP shape; // the shape the edge was taken from
  uint32_t value; // the caller's; from a set: the base value plus the shape's index
  int32_t link;   // index of an edge of the same buffer (-1 on adding: its own), kept on the same edge
  PRX_XYZ start;
  PRX_XYZ end;
  uint32_t flags; // kPrxEdgeOutline, kPrxSplit...
};

// The data each crossing of a vertical ray carries in the point buffer PrxEdgeBufVRayInt answers.
inline constexpr uint32_t kPrxCrossing = 0; // the ray crosses the edge
inline constexpr uint32_t kPrxOnRay = 1;    // the edge lies on the ray; both its ends are reported

struct PRX_CROSSDATA {
  PRX_HSHP shape;   // the edge's
  uint32_t value;   // the edge's
  uint32_t edge;    // the edge's index in the buffer
  int32_t position; // in the sorted order
  uint32_t kind;    // kPrxCrossing or kPrxOnRay
  double middleY;   // kPrxOnRay: the middle y of the edge
};

// Sort kinds of PrxPtBufSort.
inline constexpr uint32_t kPrxSortXAscending = 0;
inline constexpr uint32_t kPrxSortXDescending = 1;
inline constexpr uint32_t kPrxSortYAscending = 2;
inline constexpr uint32_t kPrxSortYDescending = 3;
inline constexpr uint32_t kPrxSortZAscending = 4;
inline constexpr uint32_t kPrxSortZDescending = 5;
// For buffers of ray crossings: y ascending; on equal y a crossing before an on-ray end, and on-ray ends
// by their edge's middle y.
inline constexpr uint32_t kPrxSortRayCrossings = 6;

// Sort kinds of PrxEdgeBufSort, by the smaller coordinate of the two ends.
inline constexpr uint32_t kPrxEdgeSortX = 0;
inline constexpr uint32_t kPrxEdgeSortY = 1;
inline constexpr uint32_t kPrxEdgeSortXY = 2;
inline constexpr uint32_t kPrxEdgeSortYX = 3;

} // namespace Polyrex
