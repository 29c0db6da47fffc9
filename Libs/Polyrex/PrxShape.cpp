#include "Polyrex/PrxShape.h"

#include "Fundal/PlaneSums.h"
#include "Polyrex/PrxObjects.h"
#include "Polyrex/PrxPtBuf.h"

#include <cmath>
#include <cstddef>

namespace Polyrex {

namespace {

bool IsClosed(PRX_HSHP shape) { return (shape->flags & kPrxShapeClosed) != 0; }
uint32_t VertexCount(PRX_HSHP shape) { return shape->points->records.Count(); }
const PRX_POINT& Vertex(PRX_HSHP shape, uint32_t i) { return shape->points->Point(i); }

// Calls fn(from, to) for every edge of the ring: vertex i to (i + 1) mod n.
template <class Fn>
void ForEachRingEdge(PRX_HSHP shape, Fn fn) {
  const uint32_t n = VertexCount(shape);
  for (uint32_t i = 0; i < n; ++i) fn(Vertex(shape, i), Vertex(shape, i + 1 == n ? 0 : i + 1));
}

double TwiceSignedArea(PRX_HSHP shape) {
  return Fundal::TwiceSignedArea(VertexCount(shape), [shape](std::size_t i) -> const PRX_POINT& {
    return Vertex(shape, static_cast<uint32_t>(i));
  });
}

} // namespace

int32_t PrxShpAlloc(PRX_HSHP* shape, uint32_t extraVertexSize, uint32_t poolSize) {
  if (shape == nullptr) return kPrxInvalidArg;
  *shape = nullptr;
  PRX_HSHP made = NewObject<PRX_SHP_T>();
  if (made == nullptr) return kPrxOutOfMemory;
  if (int32_t rc = PrxPtBufAlloc(&made->points, extraVertexSize, poolSize); rc != kPrxOk) {
    delete made;
    return rc;
  }
  *shape = made;
  return kPrxOk;
}

int32_t PrxShpFree(PRX_HSHP shape) {
  if (shape == nullptr) return kPrxInvalidArg;
  delete shape;
  return kPrxOk;
}

int32_t PrxShpGetExtraVtxSz(PRX_HSHP shape, uint32_t* extraSize) {
  if (shape == nullptr) {
    if (extraSize != nullptr) *extraSize = 0;
    return kPrxInvalidArg;
  }
  return PrxPtBufGetExtraSz(shape->points, extraSize);
}

int32_t PrxShpClone(PRX_HSHP shape, PRX_HSHP* clone) {
  if (clone != nullptr) *clone = nullptr;
  if (shape == nullptr || clone == nullptr) return kPrxInvalidArg;
  PRX_HSHP made = NewObject<PRX_SHP_T>();
  if (made == nullptr) return kPrxOutOfMemory;
  if (int32_t rc = PrxPtBufClone(shape->points, &made->points); rc != kPrxOk) {
    delete made;
    return rc;
  }
  made->flags = shape->flags;
  made->link = shape->link;
  *clone = made;
  return kPrxOk;
}

int32_t PrxShpSetLink(PRX_HSHP shape, PRX_LINK link) { return SetLinkOf(shape, link); }

int32_t PrxShpGetLink(PRX_HSHP shape, PRX_LINK* link) { return GetLinkOf(shape, link); }

int32_t PrxShpClear(PRX_HSHP shape) {
  if (shape == nullptr) return kPrxInvalidArg;
  shape->flags &= ~kPrxShapeClosed;
  return PrxPtBufClear(shape->points);
}

int32_t PrxShpGetFlags(PRX_HSHP shape, uint32_t* flags) {
  if (flags != nullptr) *flags = 0;
  if (shape == nullptr || flags == nullptr) return kPrxInvalidArg;
  *flags = shape->flags;
  return kPrxOk;
}

int32_t PrxShpSetFlags(PRX_HSHP shape, uint32_t flags) {
  if (shape == nullptr) return kPrxInvalidArg;
  shape->flags = flags;
  return kPrxOk;
}

int32_t PrxShpCheckFlags(PRX_HSHP shape, uint32_t bits) {
  if (shape == nullptr) return kPrxInvalidArg;
  return (shape->flags & bits) == bits ? kPrxOk : 1;
}

int32_t PrxShpModifyFlags(PRX_HSHP shape, uint32_t bits, int32_t set) {
  if (shape == nullptr) return kPrxInvalidArg;
  shape->flags = set != 0 ? shape->flags | bits : shape->flags & ~bits;
  return kPrxOk;
}

// -- Vertices: the point buffer's functions -------------------------------------------------------------

int32_t PrxShpGetSize(PRX_HSHP shape, uint32_t* size) {
  return PrxPtBufGetSize(shape != nullptr ? shape->points : nullptr, size);
}
int32_t PrxShpAddVtx(PRX_HSHP shape, const PRX_POINT* vertex, const void* data, uint32_t* index) {
  return PrxPtBufAddPt(shape != nullptr ? shape->points : nullptr, vertex, data, index);
}
int32_t PrxShpInsVtx(PRX_HSHP shape, uint32_t index, const PRX_POINT* vertex, const void* data) {
  return PrxPtBufInsPt(shape != nullptr ? shape->points : nullptr, index, vertex, data);
}
int32_t PrxShpGetVtx(PRX_HSHP shape, uint32_t index, PRX_POINT* vertex, void* data) {
  return PrxPtBufGetPt(shape != nullptr ? shape->points : nullptr, index, vertex, data);
}
int32_t PrxShpSetVtx(PRX_HSHP shape, uint32_t index, const PRX_POINT* vertex, const void* data) {
  return PrxPtBufSetPt(shape != nullptr ? shape->points : nullptr, index, vertex, data);
}
int32_t PrxShpDelVtx(PRX_HSHP shape, uint32_t index) {
  return PrxPtBufDelPt(shape != nullptr ? shape->points : nullptr, index);
}
int32_t PrxShpInvert(PRX_HSHP shape) { return PrxPtBufInvert(shape != nullptr ? shape->points : nullptr); }
int32_t PrxShpGetBounds(PRX_HSHP shape, PRX_XYZ* minimum, PRX_XYZ* maximum) {
  return PrxPtBufGetBounds(shape != nullptr ? shape->points : nullptr, minimum, maximum);
}
int32_t PrxShpRotate(PRX_HSHP shape, const PRX_XY* centre, double angleRad) {
  return PrxPtBufRotate(shape != nullptr ? shape->points : nullptr, centre, angleRad);
}

// -- Measures -------------------------------------------------------------------------------------------

int32_t PrxShpGetOrder(PRX_HSHP shape, int32_t* order) {
  if (order != nullptr) *order = 0;
  if (shape == nullptr || order == nullptr) return kPrxInvalidArg;
  if (!IsClosed(shape)) return kPrxNotClosed;
  if (VertexCount(shape) < 3) return kPrxTooFewVertices;
  // The sign of the signed area holds for every simple polygon, not just for convex ones.
  *order = TwiceSignedArea(shape) >= 0.0 ? 1 : -1;
  return kPrxOk;
}

int32_t PrxShpCalcPerimeter(PRX_HSHP shape, double* perimeter, int32_t planar) {
  if (perimeter != nullptr) *perimeter = 0.0;
  if (shape == nullptr || perimeter == nullptr) return kPrxInvalidArg;
  const uint32_t n = VertexCount(shape);
  if (n <= 1) return kPrxOk;
  const uint32_t edges = IsClosed(shape) ? n : n - 1;
  double sum = 0.0;
  for (uint32_t i = 0; i < edges; ++i) {
    const PRX_POINT& a = Vertex(shape, i);
    const PRX_POINT& b = Vertex(shape, i + 1 == n ? 0 : i + 1);
    sum += planar != 0 ? std::hypot(b.x - a.x, b.y - a.y) : std::hypot(b.x - a.x, b.y - a.y, b.z - a.z);
  }
  *perimeter = sum;
  return kPrxOk;
}

int32_t PrxShpCalcArea(PRX_HSHP shape, double* area) {
  if (area != nullptr) *area = 0.0;
  if (shape == nullptr || area == nullptr) return kPrxInvalidArg;
  if (VertexCount(shape) < 3) return kPrxOk;
  *area = std::fabs(TwiceSignedArea(shape) / 2);
  return kPrxOk;
}

int32_t PrxShpCalcAreaXRng(PRX_HSHP shape, double xMin, double xMax, double* area) {
  if (area != nullptr) *area = 0.0;
  if (shape == nullptr || area == nullptr || !(xMin < xMax)) return kPrxInvalidArg;
  if (VertexCount(shape) < 3) return kPrxOk;
  const double y0 = shape->points->Bounds().min.y;
  double sum = 0.0;
  ForEachRingEdge(shape, [&](const PRX_POINT& s, const PRX_POINT& e) {
    if ((s.x < xMin && e.x < xMin) || (s.x > xMax && e.x > xMax)) return;
    // Clip both ends into [xMin, xMax] along the edge; an edge reaching past a bound is not vertical.
    // Heights are taken above y0 before they are interpolated: at survey coordinates a clipped end's
    // own y would round to a spacing of doubles that is much of a small figure's height.
    auto clip = [&](const PRX_POINT& p, const PRX_POINT& q) {
      const double x = std::clamp(p.x, xMin, xMax);
      const double height = p.y - y0;
      return x == p.x ? PRX_XY{p.x, height} : PRX_XY{x, height + (q.y - p.y) * (x - p.x) / (q.x - p.x)};
    };
    const PRX_XY a = clip(s, e);
    const PRX_XY b = clip(e, s);
    sum += (a.y + b.y) * (a.x - b.x);
  });
  *area = std::fabs(sum / 2);
  return kPrxOk;
}

int32_t PrxShpPtInsideCheck(PRX_HSHP shape, const PRX_XY* point) {
  if (shape == nullptr || point == nullptr) return kPrxInvalidArg;
  if (!IsClosed(shape) || VertexCount(shape) < 3) return 1;
  bool inside = false;
  ForEachRingEdge(shape, [&](const PRX_POINT& a, const PRX_POINT& b) {
    if (!(std::min(a.y, b.y) < point->y && point->y <= std::max(a.y, b.y)) || point->x > std::max(a.x, b.x) ||
        a.y == b.y) {
      return;
    }
    if (a.x == b.x || point->x <= a.x + (point->y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
  });
  return inside ? kPrxOk : 1;
}

} // namespace Polyrex
