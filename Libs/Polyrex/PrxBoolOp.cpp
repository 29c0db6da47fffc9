#include "Polyrex/PrxBoolOp.h"

#include "Polyrex/PrxEdgeBuf.h"
#include "Polyrex/PrxObjects.h"
#include "Polyrex/PrxPtBuf.h"
#include "Polyrex/PrxShape.h"
#include "Polyrex/PrxShapeSet.h"
#include "Toolra/DXFWriter.h"

#include <cmath>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

namespace Polyrex {

namespace {

constexpr uint32_t kUnionOutline = 5;
constexpr double kTolerance = 0.000001;

// -- Outline of the union ------------------------------------------------------------------------------

// The line through an edge as n . p + c = 0 with n of unit length (to the left of the edge).
struct TLine {
  double nx;
  double ny;
  double c;
  static TLine Of(const PRX_EDGE& e) {
    const double length = std::hypot(e.end.x - e.start.x, e.end.y - e.start.y);
    const double nx = (e.start.y - e.end.y) / length;
    const double ny = (e.end.x - e.start.x) / length;
    return {nx, ny, -(nx * e.start.x + ny * e.start.y)};
  }
  double At(const PRX_XYZ& p) const { return nx * p.x + ny * p.y + c; }
};

bool Apart(const PRX_XYZ& p, double x, double y) {
  return std::fabs(p.x - x) > kTolerance || std::fabs(p.y - y) > kTolerance;
}

// The point (x, y) of the edge's line, with the z of the edge there.
PRX_POINT PointOn(const PRX_EDGE& e, double x, double y) {
  const double dx = e.end.x - e.start.x;
  const double dy = e.end.y - e.start.y;
  const double t = ((x - e.start.x) * dx + (y - e.start.y) * dy) / (dx * dx + dy * dy);
  return {x, y, e.start.z + t * (e.end.z - e.start.z), 0};
}

// Looks for the first pair (A at q, a later B overlapping it) to cut, and cuts it: kPrxOk when it cut
// something, kPrxNotFound when no pair needs a cut, another code when a cut failed.
int32_t CutFirstCrossingPair(PRX_HEDGEBUF edges, uint32_t q) {
  const uint32_t count = edges->records.Count();
  const PRX_EDGE a = edges->Edge(q);
  const double xA = std::max(a.start.x, a.end.x);
  const double yA0 = std::min(a.start.y, a.end.y);
  const double yA1 = std::max(a.start.y, a.end.y);
  if (a.start.x == a.end.x && a.start.y == a.end.y) return kPrxNotFound;
  const TLine lineA = TLine::Of(a);
  for (uint32_t bi = q + 1; bi < count; ++bi) {
    const PRX_EDGE b = edges->Edge(bi);
    if (std::min(b.start.x, b.end.x) > xA) break;
    if (std::max(b.start.y, b.end.y) < yA0 || std::min(b.start.y, b.end.y) > yA1) continue;
    if ((lineA.At(b.start) >= 0.0) == (lineA.At(b.end) >= 0.0)) continue;
    const TLine lineB = TLine::Of(b);
    const double det = lineA.nx * lineB.ny - lineA.ny * lineB.nx;
    if (det == 0.0) continue;
    const double x = (lineA.ny * lineB.c - lineB.ny * lineA.c) / det;
    const double y = (lineB.nx * lineA.c - lineA.nx * lineB.c) / det;
    if (y < yA0 - kTolerance || y > yA1 + kTolerance) continue;
    const bool cutA = Apart(a.start, x, y) && Apart(a.end, x, y);
    const bool cutB = Apart(b.start, x, y) && Apart(b.end, x, y);
    if (!cutA && !cutB) continue;
    if (cutA) {
      const PRX_POINT at = PointOn(a, x, y);
      if (int32_t rc = PrxEdgeBufSplitEdge(edges, q, &at); rc != kPrxOk) return rc;
    }
    if (cutB) {
      const PRX_POINT at = PointOn(b, x, y);
      if (int32_t rc = PrxEdgeBufSplitEdge(edges, cutA ? bi + 1 : bi, &at); rc != kPrxOk) return rc;
    }
    return kPrxOk;
  }
  return kPrxNotFound;
}

// Cuts edges where they cross, restarting at the same edge after each cut. The cuts are bounded by the
// square of the starting edge count: nearly parallel edges could otherwise be cut again and again.
void CutCrossingEdges(PRX_HEDGEBUF edges) {
  const uint64_t start = edges->records.Count();
  uint64_t cuts = 0;
  PrxEdgeBufSort(edges, kPrxEdgeSortXY);
  for (uint32_t q = 0; q + 1 < edges->records.Count() && cuts < start * start;) {
    if (CutFirstCrossingPair(edges, q) == kPrxOk) {
      ++cuts;
      PrxEdgeBufSort(edges, kPrxEdgeSortXY);
    } else {
      ++q;
    }
  }
}

// An edge is on the union's outline when, going up the vertical through its middle, it is the lowest
// or highest crossing, or the walk leaves every shape there.
void MarkOutline(PRX_HEDGEBUF edges, uint32_t shapes) {
  std::vector<uint32_t> inside(shapes);
  for (uint32_t r = 0; r < edges->records.Count(); ++r) {
    PRX_EDGE& edge = edges->Edge(r);
    PRX_HPTBUF crossings = nullptr;
    if (PrxEdgeBufVRayInt(edges, (edge.start.x + edge.end.x) / 2, &crossings, 0xFFFFFFFFu) != kPrxOk) continue;
    const uint32_t n = crossings->records.Count();
    if (n == 0) edge.flags |= kPrxEdgeOutline;
    std::fill(inside.begin(), inside.end(), 0u);
    int64_t winding = 0;
    uint32_t counted = 0xFFFFFFFFu; // the edge of the last crossing counted
    for (uint32_t j = 0; j < n; ++j) {
      const auto& data = *reinterpret_cast<const PRX_CROSSDATA*>(crossings->records.Extra(j));
      if (j == 0 || data.edge != counted || data.edge == r) {
        counted = data.edge;
        if (data.value < shapes) winding += ++inside[data.value] % 2 == 1 ? 1 : -1;
      }
      if (data.edge != r) continue;
      if (j == 0 || j + 1 == n || winding == 0) edge.flags = kPrxEdgeOutline;
      break;
    }
    PrxPtBufFree(crossings);
  }
}

// Each step works on what the steps before left, also when one of them failed.
int32_t UnionOutline(PRX_HSHPSET set) {
  std::error_code noFolder;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(noFolder);
  if (noFolder) return kPrxCannotCreateFile;
  PRX_HEDGEBUF edges = nullptr;
  if (int32_t rc = PrxEdgeBufAlloc(&edges, 0, 32); rc != kPrxOk) return rc;
  int32_t rc = kPrxOk;
  try {
    PrxEdgeBufAddShapes(edges, set, 0);
    CutCrossingEdges(edges);
    MarkOutline(edges, set->entries.Count());
    rc = PrxEdgeBufDXFOut(edges, (folder / "EDGEBUF.DXF").string().c_str(), kPrxEdgeOutline);
  } catch (const std::bad_alloc&) {
    rc = kPrxOutOfMemory;
  }
  PrxEdgeBufFree(edges);
  return rc;
}

// -- DXF ---------------------------------------------------------------------------------------------

// Creates the file, lets `write` fill it and closes it: kPrxCannotCreateFile when the file cannot be
// created or was not written whole.
template <class Write>
int32_t WriteDXF(const char* fileName, Write write) {
  void* dxf = nullptr;
  if (Toolra::DXFCreate(fileName, &dxf) == 0) return kPrxCannotCreateFile;
  write(dxf);
  return Toolra::DXFClose(dxf) != 0 ? kPrxOk : kPrxCannotCreateFile;
}

void WriteShape(void* dxf, PRX_HSHP shape, uint32_t color) {
  Toolra::DXFBeginPoly3D(dxf, "0", (shape->flags & kPrxShapeClosed) != 0 ? 1 : 0, color);
  for (uint32_t i = 0; i < shape->points->records.Count(); ++i) {
    const PRX_POINT& p = shape->points->Point(i);
    Toolra::DXFPolyVertex3D(dxf, p.x, p.y, p.z, "0", color);
  }
  Toolra::DXFEndPoly3D(dxf, "0");
}

} // namespace

int32_t PrxShpSetBoolOp(PRX_HSHPSET set, uint32_t kind, PRX_HSHPSET* result) {
  if (result != nullptr) *result = nullptr;
  if (set == nullptr || result == nullptr || kind > kUnionOutline) return kPrxInvalidArg;
  if (set->entries.Count() == 1) return PrxShpSetClone(set, result);
  return kind == kUnionOutline ? UnionOutline(set) : kPrxNotImplemented;
}

int32_t PrxShpDXFOut(PRX_HSHP shape, const char* fileName) {
  if (shape == nullptr || fileName == nullptr) return kPrxInvalidArg;
  return WriteDXF(fileName, [&](void* dxf) { WriteShape(dxf, shape, 7); });
}

int32_t PrxShpSetDXFOut(PRX_HSHPSET set, const char* fileName) {
  if (set == nullptr || fileName == nullptr) return kPrxInvalidArg;
  return WriteDXF(fileName, [&](void* dxf) {
    for (uint32_t i = 0; i < set->entries.Count(); ++i) WriteShape(dxf, set->Shape(i), i);
  });
}

int32_t PrxEdgeBufDXFOut(PRX_HEDGEBUF buffer, const char* fileName, uint32_t mask) {
  if (buffer == nullptr || fileName == nullptr) return kPrxInvalidArg;
  return WriteDXF(fileName, [&](void* dxf) {
    for (uint32_t i = 0; i < buffer->records.Count(); ++i) {
      const PRX_EDGE& e = buffer->Edge(i);
      if ((e.flags & mask) != mask) continue;
      Toolra::DXFLineC(dxf, e.start.x, e.start.y, e.start.z, e.end.x, e.end.y, e.end.z, "0", e.value);
    }
  });
}

} // namespace Polyrex
