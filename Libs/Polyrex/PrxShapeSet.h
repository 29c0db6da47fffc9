// Shape sets: an ordered list of shapes, each with extra-size bytes of caller data, and a link. A set
// owns the shapes it holds: they are freed with the set, when it is cleared and when their entry is
// deleted. A shape handle read from a set is valid while the shape is in it; a shape is in at most one
// set, once.
#pragma once

#include "Polyrex/PrxTypes.h"

namespace Polyrex {

int32_t PrxShpSetAlloc(PRX_HSHPSET* set, uint32_t extraSize, uint32_t poolSize);
int32_t PrxShpSetFree(PRX_HSHPSET set);
// A new set (no entry data) with the same link and clones of all shapes; nothing is left of a clone
// that fails part-way.
int32_t PrxShpSetClone(PRX_HSHPSET set, PRX_HSHPSET* clone);
int32_t PrxShpSetSetLink(PRX_HSHPSET set, PRX_LINK link);
int32_t PrxShpSetGetLink(PRX_HSHPSET set, PRX_LINK* link);
int32_t PrxShpSetClear(PRX_HSHPSET set);
int32_t PrxShpSetGetSize(PRX_HSHPSET set, uint32_t* size);
// Appends the shape (the set owns it from now on) with a copy of extra-size bytes of `data` (zeros for
// null). kPrxInvalidArg when the list cannot grow: the shape stays the caller's.
int32_t PrxShpSetAddShape(PRX_HSHPSET set, PRX_HSHP shape, const void* data, uint32_t* index);
int32_t PrxShpSetInsShape(PRX_HSHPSET set, uint32_t index, PRX_HSHP shape, const void* data);
// The shape (still the set's) and/or a copy of its data; at least one out-pointer.
int32_t PrxShpSetGetShape(PRX_HSHPSET set, uint32_t index, PRX_HSHP* shape, void* data);
// Removes the entry and frees its shape.
int32_t PrxShpSetDelShape(PRX_HSHPSET set, uint32_t index);
// The union of the bounds of the shapes that have vertices; zeros when none has. At least one out.
int32_t PrxShpSetGetBounds(PRX_HSHPSET set, PRX_XYZ* minimum, PRX_XYZ* maximum);
int32_t PrxShpSetRotate(PRX_HSHPSET set, const PRX_XY* centre, double angleRad);

} // namespace Polyrex
