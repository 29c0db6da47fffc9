// Builders shared by the Polyrex tests: handles freed at scope end, shapes from coordinate lists, and
// readers of what a shape or set holds.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Polyrex/PrxEdgeBuf.h"
#include "Polyrex/PrxPtBuf.h"
#include "Polyrex/PrxShape.h"
#include "Polyrex/PrxShapeSet.h"

namespace Polyrex::testing {

struct TShapeFree {
  void operator()(PRX_HSHP shape) const { PrxShpFree(shape); }
};
struct TSetFree {
  void operator()(PRX_HSHPSET set) const { PrxShpSetFree(set); }
};
struct TPtBufFree {
  void operator()(PRX_HPTBUF buffer) const { PrxPtBufFree(buffer); }
};
struct TEdgeBufFree {
  void operator()(PRX_HEDGEBUF buffer) const { PrxEdgeBufFree(buffer); }
};
using TShape = std::unique_ptr<PRX_SHP_T, TShapeFree>;
using TSet = std::unique_ptr<PRX_SHPSET_T, TSetFree>;
using TPtBuf = std::unique_ptr<PRX_PTBUF_T, TPtBufFree>;
using TEdgeBuf = std::unique_ptr<PRX_EDGEBUF_T, TEdgeBufFree>;

// A shape through the points (z 0), closed or open.
TShape MakeShape(const std::vector<PRX_XY>& points, bool closed);
// The shape's vertices' x and y.
std::vector<PRX_XY> Vertices(PRX_HSHP shape);
// "x,y x,y ..." of the vertices with `decimals` decimals (tiny values printed as 0), "closed" or "open"
// in front.
std::string Describe(PRX_HSHP shape, int decimals = 6);
// Every shape of the set described, joined by " | ".
std::string Describe(PRX_HSHPSET set, int decimals = 6);
double AreaOf(PRX_HSHP shape);

} // namespace Polyrex::testing
