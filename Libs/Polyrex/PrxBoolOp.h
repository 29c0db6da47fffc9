// The boolean operation on the shapes of one set, and DXF dumps of shapes, sets and edge buffers for
// looking at intermediate results. The dumps are DXF release 12 text on layer "0".
#pragma once

#include "Polyrex/PrxTypes.h"

namespace Polyrex {

// Kinds 0 to 5. A set of exactly one shape: a clone of the set for every kind. Other sets: kind 5
// computes the edges of the outline of the union of the shapes and writes them to "EDGEBUF.DXF" in the
// system's temporary folder (the code of that write, no set); kinds 0 to 4: kPrxNotImplemented, no set.
// A null argument or a kind above 5: kPrxInvalidArg.
int32_t PrxShpSetBoolOp(PRX_HSHPSET set, uint32_t kind, PRX_HSHPSET* result);

// The shape as one 3D polyline of colour 7, closed when the shape is. kPrxCannotCreateFile.
int32_t PrxShpDXFOut(PRX_HSHP shape, const char* fileName);
// One 3D polyline per shape, coloured by the shape's index in the set.
int32_t PrxShpSetDXFOut(PRX_HSHPSET set, const char* fileName);
// One line per edge whose flags hold all bits of `mask`, coloured by the edge's value.
int32_t PrxEdgeBufDXFOut(PRX_HEDGEBUF buffer, const char* fileName, uint32_t mask);

} // namespace Polyrex
