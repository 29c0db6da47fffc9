// Edge buffers: edges of shapes as segments that can be cut, reordered and made into shapes again.
// Each edge is followed by extra-size bytes of caller data; an edge's link names an edge of the same
// buffer by index and follows that edge when edges are inserted or deleted before it. Bounds over the
// edges' ends are cached as for point buffers.
#pragma once

#include "Polyrex/PrxTypes.h"

namespace Polyrex {

int32_t PrxEdgeBufAlloc(PRX_HEDGEBUF* buffer, uint32_t extraSize, uint32_t poolSize);
int32_t PrxEdgeBufFree(PRX_HEDGEBUF buffer);
int32_t PrxEdgeBufGetExtraSz(PRX_HEDGEBUF buffer, uint32_t* extraSize);
// A new buffer with copies of all edges and data, the same link and the same cached bounds.
int32_t PrxEdgeBufClone(PRX_HEDGEBUF buffer, PRX_HEDGEBUF* clone);
int32_t PrxPtBufSetLink(PRX_HEDGEBUF buffer, PRX_LINK link);
int32_t PrxPtBufGetLink(PRX_HEDGEBUF buffer, PRX_LINK* link);
int32_t PrxEdgeBufClear(PRX_HEDGEBUF buffer);
int32_t PrxEdgeBufGetSize(PRX_HEDGEBUF buffer, uint32_t* size);
// Renumbers links: mode 0 adds `amount` to every link >= `from`, mode 1 subtracts it; other modes change
// nothing. kPrxOk.
int32_t PrxEdgeBufUpdate(PRX_HEDGEBUF buffer, uint32_t mode, uint32_t from, uint32_t amount);
// Appends the edge; a link of -1 becomes the new edge's index, also in the caller's record.
int32_t PrxEdgeBufAddEdge(PRX_HEDGEBUF buffer, PRX_EDGE* edge, const void* data, uint32_t* index);
// Inserts before `index` after renumbering the links >= index by +1; a link of -1 becomes `index`.
int32_t PrxEdgeBufInsEdge(PRX_HEDGEBUF buffer, uint32_t index, const PRX_EDGE* edge, const void* data);
// Either out-pointer may be null, not both; the edge is zeroed on failure.
int32_t PrxEdgeBufGetEdge(PRX_HEDGEBUF buffer, uint32_t index, PRX_EDGE* edge, void* data);
// Replaces the edge (keeping its stored link) and/or its data; at least one given.
int32_t PrxEdgeBufSetEdge(PRX_HEDGEBUF buffer, uint32_t index, const PRX_EDGE* edge, const void* data);
// Removes the edge and renumbers the links >= index + 1 by -1.
int32_t PrxEdgeBufDelEdge(PRX_HEDGEBUF buffer, uint32_t index);
// Removes `count` edges from `start` (0xFFFFFFFF: all edges) and renumbers the links >= start + count by
// -count. A range beyond the edges: kPrxInvalidArg.
int32_t PrxEdgeBufDelRange(PRX_HEDGEBUF buffer, uint32_t start, uint32_t count);
int32_t PrxEdgeBufGetBounds(PRX_HEDGEBUF buffer, PRX_XYZ* minimum, PRX_XYZ* maximum);
int32_t PrxEdgeBufRotate(PRX_HEDGEBUF buffer, const PRX_XY* centre, double angleRad);
int32_t PrxEdgeBufMaskFlags(PRX_HEDGEBUF buffer, uint32_t mask);
// Appends the shape's edges: vertex i to i + 1, and the last back to the first when the shape is closed;
// flags 0, link -1. kPrxTooFewForEdges below 2 vertices.
int32_t PrxEdgeBufAddShape(PRX_HEDGEBUF buffer, PRX_HSHP shape, uint32_t value);
// The edges of every shape of the set, each with value `baseValue` + the shape's index; the first
// failure ends.
int32_t PrxEdgeBufAddShapes(PRX_HEDGEBUF buffer, PRX_HSHPSET set, uint32_t baseValue);
// Stable sort by a kPrxEdgeSort... kind; another kind: kPrxInvalidArg.
int32_t PrxEdgeBufSort(PRX_HEDGEBUF buffer, uint32_t kind);
// The crossings of the vertical line at x with every edge whose flags lack some bit of `mask`, as a new
// point buffer of PRX_CROSSDATA points sorted by kPrxSortRayCrossings (positions written). Edges within
// 1e-10 of the line lie on it (both ends reported); others cross when x lies within 1e-10 of their x
// range. Empty when x lies outside the buffer's x bounds.
int32_t PrxEdgeBufVRayInt(PRX_HEDGEBUF buffer, double x, PRX_HPTBUF* crossings, uint32_t mask);
// Cuts edge `index` at `point`: a new edge from the point to the edge's end (same shape and value, own
// link, the point's flags) follows it, and the edge now ends at the point.
int32_t PrxEdgeBufSplitEdge(PRX_HEDGEBUF buffer, uint32_t index, const PRX_POINT* point);
// The first edge from `start` whose flags hold all `bits`: kPrxNotFound when none, kPrxInvalidArg when
// start is not an index.
int32_t PrxEdgeBufFndByFlg(PRX_HEDGEBUF buffer, uint32_t start, uint32_t bits, uint32_t* index);
// A new open shape from `count` edges from `start`, taken cyclically: each edge's start (unless it lies
// within 1e-8 squared of the last vertex) and end (unless within that of the last vertex or, for the
// last edge, of the first). kPrxInvalidArg unless start < size and count <= size.
int32_t PrxEdgeBufRange2Shp(PRX_HEDGEBUF buffer, uint32_t start, uint32_t count, PRX_HSHP* shape);
// The same, appended to an existing shape.
int32_t PrxEdgeBufRange2Shp2(PRX_HEDGEBUF buffer, uint32_t start, uint32_t count, PRX_HSHP shape);

} // namespace Polyrex
