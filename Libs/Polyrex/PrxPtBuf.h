// Point buffers: ordered 3D points, each followed by extra-size bytes of caller data, with a link and
// cached bounds. The bounds are computed when asked for and kept while points are only added or
// inserted (which extend them); replacing, deleting, rotating and appending make them stale; clearing
// resets them.
#pragma once

#include "Polyrex/PrxTypes.h"

namespace Polyrex {

// Compares two whole records (point, then data): negative, 0 or positive.
using PrxPtBufCompareProc = int (*)(const PRX_POINT* a, const PRX_POINT* b, void* user);

// A new empty buffer whose points carry `extraSize` bytes of data. `poolSize` is accepted for the
// interface; records are kept in one block. kPrxOutOfMemory.
int32_t PrxPtBufAlloc(PRX_HPTBUF* buffer, uint32_t extraSize, uint32_t poolSize);
int32_t PrxPtBufFree(PRX_HPTBUF buffer);
int32_t PrxPtBufGetExtraSz(PRX_HPTBUF buffer, uint32_t* extraSize);
// A new buffer with the same extra size, link, points and data.
int32_t PrxPtBufClone(PRX_HPTBUF buffer, PRX_HPTBUF* clone);
int32_t PrxPtBufSetLink(PRX_HPTBUF buffer, PRX_LINK link);
int32_t PrxPtBufGetLink(PRX_HPTBUF buffer, PRX_LINK* link);
// Removes every point; bounds zero and stale.
int32_t PrxPtBufClear(PRX_HPTBUF buffer);
int32_t PrxPtBufGetSize(PRX_HPTBUF buffer, uint32_t* size);
// Appends the point with a copy of extra-size bytes of `data` (zeros for null data); *index (when
// given) its position. kPrxOutOfMemory.
int32_t PrxPtBufAddPt(PRX_HPTBUF buffer, const PRX_POINT* point, const void* data, uint32_t* index);
// Inserts before `index` (the size appends). kPrxInvalidArg beyond the size; kPrxOutOfMemory.
int32_t PrxPtBufInsPt(PRX_HPTBUF buffer, uint32_t index, const PRX_POINT* point, const void* data);
// Copies the point and/or its data out; at least one out-pointer. A bad index: kPrxInvalidArg.
int32_t PrxPtBufGetPt(PRX_HPTBUF buffer, uint32_t index, PRX_POINT* point, void* data);
// Replaces the point and/or its data; at least one given. A bad index: kPrxInvalidArg.
int32_t PrxPtBufSetPt(PRX_HPTBUF buffer, uint32_t index, const PRX_POINT* point, const void* data);
int32_t PrxPtBufDelPt(PRX_HPTBUF buffer, uint32_t index);
// Reverses the order of the points.
int32_t PrxPtBufInvert(PRX_HPTBUF buffer);
// The bounds over all points (zeros for an empty buffer); both out-pointers required.
int32_t PrxPtBufGetBounds(PRX_HPTBUF buffer, PRX_XYZ* minimum, PRX_XYZ* maximum);
// Turns x and y of every point about `centre`; z unchanged.
int32_t PrxPtBufRotate(PRX_HPTBUF buffer, const PRX_XY* centre, double angleRad);
// flags &= mask for every point.
int32_t PrxPtBufMaskFlags(PRX_HPTBUF buffer, uint32_t mask);
// Stable sort by a kPrxSort... kind. Another kind, or kPrxSortRayCrossings on a buffer whose data is
// smaller than PRX_CROSSDATA: kPrxInvalidArg, order unchanged. kPrxOutOfMemory.
int32_t PrxPtBufSort(PRX_HPTBUF buffer, uint32_t kind);
// Stable sort by the caller's comparison of whole records. kPrxOutOfMemory.
int32_t PrxPtBufCustomSort(PRX_HPTBUF buffer, PrxPtBufCompareProc compare, void* user);
// Appends copies of the source's points to the destination, with their data when `withData` is
// non-zero (then both extra sizes must be equal), else with zero data. The same buffer twice or
// different extra sizes with data: kPrxInvalidArg; kPrxOutOfMemory leaves the destination unchanged.
int32_t PrxPtBufAppendTo(PRX_HPTBUF source, PRX_HPTBUF destination, int32_t withData);

} // namespace Polyrex
