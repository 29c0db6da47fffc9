#include "Polyrex/PrxBoolOp.h"

#include "Fundal/OutOfMemory.h"
#include "Polyrex/PrxEdgeBuf.h"
#include "Polyrex/PrxObjects.h"
#include "Polyrex/PrxPtBuf.h"
#include "Polyrex/PrxRayCrossings.h"
#include "Polyrex/PrxShape.h"
#include "Polyrex/PrxShapeSet.h"
#include "Toolra/DXFWriter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace Polyrex {

namespace {

constexpr uint32_t kUnionOutline = 5;
// The outline is worked out with the edges taken from the corner of their box, with tolerances relative
// to the box: at survey coordinates an absolute ray tolerance of 1e-10 is below the spacing of doubles
// (an edge's end on the ray then counts on one side of 1e6 and not on the other), and a cut tolerance of
// 1e-6 is all of a very small figure.
constexpr double kRelativeCutTolerance = 1e-9;
constexpr double kRelativeRayTolerance = 1e-12;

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

bool Apart(const PRX_XYZ& p, double x, double y, double tolerance) {
  return std::fabs(p.x - x) > tolerance || std::fabs(p.y - y) > tolerance;
}

// The point (x, y) of the edge's line, with the z of the edge there.
PRX_POINT PointOn(const PRX_EDGE& e, double x, double y) {
  const double dx = e.end.x - e.start.x;
  const double dy = e.end.y - e.start.y;
  const double t = ((x - e.start.x) * dx + (y - e.start.y) * dy) / (dx * dx + dy * dy);
  return {x, y, e.start.z + t * (e.end.z - e.start.z), 0};
}

// The side of the edge's line a point lies on: 0 within the tolerance of the line.
int SideOf(const TLine& line, const PRX_XYZ& p, double tolerance) {
  const double d = line.At(p);
  return d > tolerance ? 1 : (d < -tolerance ? -1 : 0);
}

bool WithinBox(const PRX_EDGE& e, double x, double y, double tolerance) {
  return x >= std::min(e.start.x, e.end.x) - tolerance && x <= std::max(e.start.x, e.end.x) + tolerance &&
         y >= std::min(e.start.y, e.end.y) - tolerance && y <= std::max(e.start.y, e.end.y) + tolerance;
}

// Looks for the first edge B after A (at q) that A crosses, and cuts them there: kPrxOk when it cut
// something, kPrxNotFound when nothing needs a cut, another code when a cut failed. B must have its ends
// on either side of A's line, beyond the tolerance (an end on the line needs no cut, and cutting at it
// again and again is how nearly parallel edges would go on for ever), and the point must lie on A.
int32_t CutFirstCrossingPair(PRX_HEDGEBUF edges, uint32_t q, double tolerance) {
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
    if (SideOf(lineA, b.start, tolerance) * SideOf(lineA, b.end, tolerance) >= 0) continue;
    const TLine lineB = TLine::Of(b);
    const double det = lineA.nx * lineB.ny - lineA.ny * lineB.nx;
    if (det == 0.0) continue;
    const double x = (lineA.ny * lineB.c - lineB.ny * lineA.c) / det;
    const double y = (lineB.nx * lineA.c - lineA.nx * lineB.c) / det;
    if (!WithinBox(a, x, y, tolerance)) continue;
    const bool cutA = Apart(a.start, x, y, tolerance) && Apart(a.end, x, y, tolerance);
    const bool cutB = Apart(b.start, x, y, tolerance) && Apart(b.end, x, y, tolerance);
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
void CutCrossingEdges(PRX_HEDGEBUF edges, double tolerance) {
  const uint64_t start = edges->records.Count();
  uint64_t cuts = 0;
  PrxEdgeBufSort(edges, kPrxEdgeSortXY);
  for (uint32_t q = 0; q + 1 < edges->records.Count() && cuts < start * start;) {
    if (CutFirstCrossingPair(edges, q, tolerance) == kPrxOk) {
      ++cuts;
      // A cut leaves the order nearly as it was: sorting by insertion gives the same stable order.
      edges->records.InsertionSort(&EdgeLess<&PRX_XYZ::x, &PRX_XYZ::y>);
    } else {
      ++q;
    }
  }
}

// The crossings of the vertical through every edge's middle, found in one sweep from left to right:
// the same crossings in the same order as a ray cast over all edges (ties in edge order, an on-ray
// edge's start before its end), without walking every edge for every ray.
class TMiddleRays {
public:
  TMiddleRays(PRX_HEDGEBUF edges, double epsilon) : edges_(edges), epsilon_(epsilon) {
    const uint32_t n = edges->records.Count();
    byMiddle_.resize(n);
    byLeft_.resize(n);
    for (uint32_t i = 0; i < n; ++i) byMiddle_[i] = byLeft_[i] = i;
    std::stable_sort(byMiddle_.begin(), byMiddle_.end(),
                     [this](uint32_t a, uint32_t b) { return Middle(a) < Middle(b); });
    std::stable_sort(byLeft_.begin(), byLeft_.end(),
                     [this](uint32_t a, uint32_t b) { return Left(a) < Left(b); });
  }

  // Calls visit(r, crossings) for every edge r, by increasing middle x.
  template <class Visit>
  void ForEach(Visit visit) {
    std::size_t entered = 0;
    for (uint32_t r : byMiddle_) {
      const double x = Middle(r);
      while (entered < byLeft_.size() && Left(byLeft_[entered]) - epsilon_ < x)
        active_.push_back(byLeft_[entered++]);
      std::erase_if(active_, [&](uint32_t i) { return Right(i) + epsilon_ <= x; });
      crossings_.clear();
      for (uint32_t i : active_) AddRayCrossings(edges_->Edge(i), i, x, epsilon_, &crossings_);
      // Ties keep edge order, and an edge's start before its end: the order of a walk over the edges.
      std::stable_sort(
          crossings_.begin(), crossings_.end(),
          [](const TRayCrossing& a, const TRayCrossing& b) { return a.data.edge < b.data.edge; });
      SortRayCrossings(&crossings_);
      visit(r, crossings_);
    }
  }

private:
  double Middle(uint32_t i) const { return (edges_->Edge(i).start.x + edges_->Edge(i).end.x) / 2; }
  double Left(uint32_t i) const { return std::min(edges_->Edge(i).start.x, edges_->Edge(i).end.x); }
  double Right(uint32_t i) const { return std::max(edges_->Edge(i).start.x, edges_->Edge(i).end.x); }

  PRX_HEDGEBUF edges_;
  double epsilon_;
  std::vector<uint32_t> byMiddle_;
  std::vector<uint32_t> byLeft_;
  std::vector<uint32_t> active_;
  std::vector<TRayCrossing> crossings_;
};

// An edge is on the union's outline when, going up the vertical through its middle, the walk enters
// the union there (no shape around below its crossing) or leaves it (none above). Each crossing raises
// its shape's count; an odd count means inside that shape.
void MarkOutline(PRX_HEDGEBUF edges, uint32_t shapes, double epsilon) {
  std::vector<uint32_t> inside(shapes);
  TMiddleRays rays(edges, epsilon);
  rays.ForEach([&](uint32_t r, const std::vector<TRayCrossing>& crossings) {
    PRX_EDGE& edge = edges->Edge(r);
    if (crossings.empty()) edge.flags |= kPrxEdgeOutline;
    std::fill(inside.begin(), inside.end(), 0u);
    int64_t winding = 0;
    uint32_t counted = 0xFFFFFFFFu; // the edge of the last crossing counted
    for (std::size_t j = 0; j < crossings.size(); ++j) {
      const PRX_CROSSDATA& data = crossings[j].data;
      const int64_t before = winding;
      if (j == 0 || data.edge != counted || data.edge == r) {
        counted = data.edge;
        if (data.value < shapes) winding += ++inside[data.value] % 2 == 1 ? 1 : -1;
      }
      if (data.edge != r) continue;
      if (j == 0 || j + 1 == crossings.size() || winding == 0 || before == 0) edge.flags = kPrxEdgeOutline;
      break;
    }
  });
}

// Moves every edge by (dx, dy).
void Shift(PRX_HEDGEBUF edges, double dx, double dy) {
  for (uint32_t i = 0; i < edges->records.Count(); ++i) {
    PRX_EDGE& e = edges->Edge(i);
    e.start.x += dx;
    e.start.y += dy;
    e.end.x += dx;
    e.end.y += dy;
  }
  edges->bounds.valid = false;
}

// Each step works on what the steps before left, also when one of them failed.
int32_t UnionOutline(PRX_HSHPSET set) {
  PRX_HEDGEBUF edges = nullptr;
  if (int32_t rc = PrxEdgeBufAlloc(&edges, 0, 32); rc != kPrxOk) return rc;
  const int32_t rc = Fundal::AnswerOnOutOfMemory(kPrxOutOfMemory, [&] {
    std::error_code noFolder;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(noFolder);
    if (noFolder) return kPrxCannotCreateFile;
    PrxEdgeBufAddShapes(edges, set, 0);
    const TBounds box = edges->Bounds();
    const double extent = std::max(box.max.x - box.min.x, box.max.y - box.min.y);
    Shift(edges, -box.min.x, -box.min.y);
    CutCrossingEdges(edges, kRelativeCutTolerance * extent);
    MarkOutline(edges, set->records.Count(), kRelativeRayTolerance * extent);
    Shift(edges, box.min.x, box.min.y);
    return PrxEdgeBufDXFOut(edges, (folder / "EDGEBUF.DXF").string().c_str(), kPrxEdgeOutline);
  });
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
  if (set->records.Count() == 1) return PrxShpSetClone(set, result);
  return kind == kUnionOutline ? UnionOutline(set) : kPrxNotImplemented;
}

int32_t PrxShpDXFOut(PRX_HSHP shape, const char* fileName) {
  if (shape == nullptr || fileName == nullptr) return kPrxInvalidArg;
  return WriteDXF(fileName, [&](void* dxf) { WriteShape(dxf, shape, 7); });
}

int32_t PrxShpSetDXFOut(PRX_HSHPSET set, const char* fileName) {
  if (set == nullptr || fileName == nullptr) return kPrxInvalidArg;
  return WriteDXF(fileName, [&](void* dxf) {
    for (uint32_t i = 0; i < set->records.Count(); ++i) WriteShape(dxf, set->Shape(i), i);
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
