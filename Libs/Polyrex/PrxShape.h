// Shapes: a point buffer with flags (bit 0 closed, the others the caller's) and a link; an open
// polyline, or a polygon when closed. The vertex functions behave as their point-buffer counterparts.
#pragma once

#include "Polyrex/PrxTypes.h"

namespace Polyrex {

// A new open shape (flags 0, link 0) whose vertices carry `extraVertexSize` bytes of data.
int32_t PrxShpAlloc(PRX_HSHP* shape, uint32_t extraVertexSize, uint32_t poolSize);
int32_t PrxShpFree(PRX_HSHP shape);
int32_t PrxShpGetExtraVtxSz(PRX_HSHP shape, uint32_t* extraSize);
// A new shape with the same flags, link, vertices and data.
int32_t PrxShpClone(PRX_HSHP shape, PRX_HSHP* clone);
int32_t PrxShpSetLink(PRX_HSHP shape, PRX_LINK link);
int32_t PrxShpGetLink(PRX_HSHP shape, PRX_LINK* link);
// Removes every vertex and clears the closed flag; the other flags stay.
int32_t PrxShpClear(PRX_HSHP shape);
int32_t PrxShpGetFlags(PRX_HSHP shape, uint32_t* flags);
int32_t PrxShpSetFlags(PRX_HSHP shape, uint32_t flags);
// kPrxOk when every one of `bits` is set, 1 otherwise.
int32_t PrxShpCheckFlags(PRX_HSHP shape, uint32_t bits);
// Sets `bits` when `set` is non-zero, else clears them.
int32_t PrxShpModifyFlags(PRX_HSHP shape, uint32_t bits, int32_t set);

int32_t PrxShpGetSize(PRX_HSHP shape, uint32_t* size);
int32_t PrxShpAddVtx(PRX_HSHP shape, const PRX_POINT* vertex, const void* data, uint32_t* index);
int32_t PrxShpInsVtx(PRX_HSHP shape, uint32_t index, const PRX_POINT* vertex, const void* data);
// The vertex is zeroed when it cannot be read.
int32_t PrxShpGetVtx(PRX_HSHP shape, uint32_t index, PRX_POINT* vertex, void* data);
int32_t PrxShpSetVtx(PRX_HSHP shape, uint32_t index, const PRX_POINT* vertex, const void* data);
int32_t PrxShpDelVtx(PRX_HSHP shape, uint32_t index);
int32_t PrxShpInvert(PRX_HSHP shape);
int32_t PrxShpGetBounds(PRX_HSHP shape, PRX_XYZ* minimum, PRX_XYZ* maximum);
int32_t PrxShpRotate(PRX_HSHP shape, const PRX_XY* centre, double angleRad);

// -- Measures --------------------------------------------------------------------------------------------
// The orientation of a closed shape from its signed area: +1 counterclockwise (or no area), -1
// clockwise. kPrxNotClosed; kPrxTooFewVertices below 3 vertices.
int32_t PrxShpGetOrder(PRX_HSHP shape, int32_t* order);
// The length of the outline (the closing edge only when closed), planar when `planar` is non-zero.
int32_t PrxShpCalcPerimeter(PRX_HSHP shape, double* perimeter, int32_t planar);
// The area of the ring of the vertices, closed or not (0 below 3 vertices).
int32_t PrxShpCalcArea(PRX_HSHP shape, double* area);
// The area of the part of the ring between the abscissas xMin and xMax; kPrxInvalidArg unless
// xMin < xMax.
int32_t PrxShpCalcAreaXRng(PRX_HSHP shape, double xMin, double xMax, double* area);
// kPrxOk when the point lies inside the closed shape, 1 otherwise (also for an open shape).
int32_t PrxShpPtInsideCheck(PRX_HSHP shape, const PRX_XY* point);

} // namespace Polyrex
