/*
 * Measures a vector by walking its vertices in the plane; heights above that plane play no part.
 * VectorArea and VectorLength first match the kind with its vertex count, and that check is what
 * lets the helpers read vertices by index without testing them. Figures made of straight edges go
 * through one edge walk that sums a term per edge, while circles and arcs have their own formulas.
 * Every path without a result ends in NoMeasure, so the output is written whichever code is
 * returned.
 */
#include "VantorLib/VectorMeasures.h"

#include "Fundal/ResultCodes.h"
#include "Pictal/GfxUtils.h"
#include "VantorLib/TEdgeLine.h"
#include "VantorLib/VectorVertices.h"

#include <cmath>
#include <numbers>

namespace VantorLib {

using Fundal::kNo;
using Fundal::kOk;
using Fundal::T_POINT2D;

namespace {

constexpr double kNoMeasure = -1.0;

int32_t NoMeasure(double& value) {
  value = kNoMeasure;
  return kNo;
}

// Sums fn(previous, next) over the world points' edges, with the closing edge when `closed`.
template <class Fn>
double SumOverEdges(const VS_VANTORVECTOR& record, bool closed, Fn&& fn) {
  // An empty list gives 0, and so does a single closed point, whose closing edge runs from the
  // point to itself.
  double sum = 0.0;
  bool first = true;
  T_POINT2D start{}, previous{};
  Contara::ForEachRecord<VS_VANTORVECTORVERTEX>(record.vertices, [&](const VS_VANTORVECTORVERTEX& v) {
    const T_POINT2D p = WorldXY(v);
    if (first)
      start = p;
    else
      sum += fn(previous, p);
    first = false;
    previous = p;
  });
  if (closed && !first) sum += fn(previous, start);
  return sum;
}

// The record's address is dereferenced untested, so the index must be below the vertex count.
T_POINT2D WorldXYAt(const VS_VANTORVECTOR& record, uint32_t index) {
  return WorldXY(*Contara::RecordAt<VS_VANTORVECTORVERTEX>(record.vertices, index));
}

// Heights are taken above the first point: summed over absolute coordinates, the area of a figure of
// a few centimetres 5e6 from the origin rounds away.
double PolygonArea(const VS_VANTORVECTOR& record) {
  const double base = WorldXYAt(record, 0).y;
  // Each edge adds its width times the sum of its end heights, twice a trapezoid's area, hence the
  // halving. For (0,0), (2,0), (2,3), (0,3) the terms are 0, 0, 2 * (3 + 3) = 12 and 0, giving 6.
  // fabs makes the direction of drawing irrelevant, but lobes of a self-crossing outline that run
  // opposite ways cancel.
  return std::fabs(SumOverEdges(record, true,
                                [base](const T_POINT2D& a, const T_POINT2D& b) {
                                  return (a.x - b.x) * ((a.y - base) + (b.y - base));
                                })) /
         2.0;
}

double EdgeLengths(const VS_VANTORVECTOR& record, bool closed) {
  return SumOverEdges(record, closed, Distance);
}

bool ClosedFourCorners(int32_t kind) {
  return kind == kVectorFourCorners || kind == kVectorSquare || kind == kVectorRectangle;
}

double Radius(const VS_VANTORVECTOR& record) { return Distance(WorldXYAt(record, 0), WorldXYAt(record, 1)); }

}  // namespace

int32_t VectorArea(const VS_VANTORVECTOR& record, double& area) {
  const uint32_t n = VertexCount(record);
  const int32_t kind = record.kind.kind;
  if ((ClosedFourCorners(kind) && n == 4) || (kind == kVectorPolygon && n > 2)) {
    area = PolygonArea(record);
    return kOk;
  }
  if (kind == kVectorCircle && n == 2) {
    const double r = Radius(record);
    area = std::numbers::pi * r * r;
    return kOk;
  }
  return NoMeasure(area);
}

int32_t VectorLength(const VS_VANTORVECTOR& record, double& length) {
  const uint32_t n = VertexCount(record);
  switch (record.kind.kind) {
    case kVectorFourCorners:
    case kVectorSquare:
    case kVectorRectangle:
      if (n != 4) break;
      length = EdgeLengths(record, true);
      return kOk;
    case kVectorPolygon:
    case kVectorPolyline:
      // Two vertices 5 apart measure 5 as a polyline but 10 as a polygon, whose closing edge runs
      // back over the first.
      if (n < 2) break;
      length = EdgeLengths(record, record.kind.kind == kVectorPolygon);
      return kOk;
    case kVectorLine:
      if (n != 2) break;
      length = EdgeLengths(record, false);
      return kOk;
    case kVectorCircle:
      if (n != 2) break;
      length = 2.0 * std::numbers::pi * Radius(record);
      return kOk;
    case kVectorArc: {
      if (n != 3) break;
      const T_POINT2D points[3] = {WorldXYAt(record, 0), WorldXYAt(record, 1), WorldXYAt(record, 2)};
      // On failure the break leads to NoMeasure, which overwrites whatever the call may have left
      // in length.
      if (Pictal::gfxuCalcArc3PLength(points, &length) != kOk) break;
      return kOk;
    }
    default:
      break;
  }
  return NoMeasure(length);
}

}  // namespace VantorLib
