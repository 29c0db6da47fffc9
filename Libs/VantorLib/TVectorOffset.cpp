// The offsets of TVectorEdit. Each works on the image points and, alike, on the world x and y; which
// edge is taken on the image points and the world points follow the same edge, each frame towards its
// own side point (a map with mirrored axes turns the image's left into the world's right).
#include "Fundal/PlaneSums.h"
#include "Fundal/ResultCodes.h"
#include "Trigal/TrxCircle2D.h"
#include "VantorLib/TEdgeLine.h"
#include "VantorLib/TVectorEdit.h"
#include "VantorLib/VectorVertices.h"

#include <cmath>
#include <vector>

namespace VantorLib {

using Fundal::kOk;
using Fundal::T_POINT2D;

namespace {

// A through point this close to an edge's line (and within the edge's box) lies on the edge.
constexpr double kOnEdge = 1e-10;
// The start of the search for the nearest edge.
constexpr double kFarAway = 1e300;

using TPoints = std::vector<T_POINT2D>;
using TLines = std::vector<TEdgeLine>;

// The image points and the world x, y of the vertices.
struct TPointSets {
  TPoints image, world;

  explicit TPointSets(const TVertexList& vertices) {
    for (const VS_VANTORVECTORVERTEX& v : vertices) {
      image.push_back(v.image);
      world.push_back(WorldXY(v));
    }
  }
  void StoreInto(TVertexList& vertices) const {
    for (size_t i = 0; i < vertices.size(); ++i) {
      vertices[i].image = image[i];
      SetWorldXY(vertices[i], world[i]);
    }
  }
};

double SignOf(bool positive) { return positive ? 1.0 : -1.0; }

// The lines of the edges from each point to the next, with the edge from the last back to the
// first when `closed`.
TLines EdgeLines(const TPoints& p, bool closed) {
  TLines lines;
  const size_t edges = closed ? p.size() : p.size() - 1;
  for (size_t e = 0; e < edges; ++e) lines.emplace_back(p[e], p[(e + 1) % p.size()]);
  return lines;
}

// Whether `t` lies on one of the edges.
bool OnAnEdge(const TPoints& p, const TLines& lines, const T_POINT2D& t) {
  for (size_t e = 0; e < lines.size(); ++e)
    if (std::fabs(lines[e].Distance(t)) < kOnEdge && InBox(p[e], p[(e + 1) % p.size()], t)) return true;
  return false;
}

// The edge whose line is nearest to `r` among those whose foot of `r` lies within the edge's box
// (the first of equals); false when there is none.
bool NearestEdge(const TPoints& p, const TLines& lines, const T_POINT2D& r, size_t& edge) {
  double best = kFarAway;
  bool found = false;
  for (size_t e = 0; e < lines.size(); ++e) {
    const double distance = std::fabs(lines[e].Distance(r));
    if (distance < best && InBox(p[e], p[(e + 1) % p.size()], lines[e].Foot(r))) {
      best = distance;
      edge = e;
      found = true;
    }
  }
  return found;
}

// The line nearest to `r` (the first of equals), boxes not considered.
size_t NearestLine(const TLines& lines, const T_POINT2D& r) {
  size_t nearest = 0;
  for (size_t e = 1; e < lines.size(); ++e)
    if (std::fabs(lines[e].Distance(r)) < std::fabs(lines[nearest].Distance(r))) nearest = e;
  return nearest;
}

// Moves every edge line of the chain by `d` (lines built from the points as they were) and puts each
// vertex where its two edges' moved lines meet, the ends of an open chain at their feet on their
// edges' moved lines. A vertex whose edges' lines are parallel goes to its foot on its own edge's.
void MoveChain(TPoints& p, TLines lines, bool closed, double d) {
  for (TEdgeLine& line : lines) line = line.Moved(d);
  const size_t n = p.size(), last = lines.size() - 1;
  const auto joint = [&](size_t in, size_t out, T_POINT2D& vertex) {
    if (!lines[in].Meet(lines[out], vertex)) vertex = lines[out].Foot(vertex);
  };
  for (size_t i = 1; i + 1 < n; ++i) joint(i - 1, i, p[i]);
  if (closed) {
    joint(last, 0, p[0]);
    joint(n - 2, last, p[n - 1]);
  } else {
    p[0] = lines[0].Foot(p[0]);
    p[n - 1] = lines[last].Foot(p[n - 1]);
  }
}

// Moves the four lines of a quadrilateral by `d`; corner k becomes the meeting point of moved lines
// k and k + 1 (so the corner list advances by one position).
void MoveQuad(TPoints& p, TLines lines, double d) {
  for (TEdgeLine& line : lines) line = line.Moved(d);
  for (size_t k = 0; k < 4; ++k) lines[k].Meet(lines[(k + 1) % 4], p[k]);
}

// +1 when moving the edges of the quadrilateral left brings them towards the side point, -1
// otherwise: inside the figure (on one side of all four lines; on a line counts as left) the edges
// move towards it, outside away from the inside.
double QuadSide(const TPoints& p, const TLines& lines, const T_POINT2D& side) {
  size_t left = 0;
  for (const TEdgeLine& line : lines) left += line.Side(side) >= 0 ? 1 : 0;
  if (left == lines.size()) return 1.0;
  if (left == 0) return -1.0;
  // From the first corner: over absolute coordinates the sum of a small quadrilateral far from the
  // origin rounds to noise, and its sign with it.
  double twiceArea = 0.0;
  for (size_t k = 1; k + 1 < 4; ++k) twiceArea += Fundal::Cross(p[0], p[k], p[k + 1]);
  return SignOf(twiceArea <= 0.0);  // counter-clockwise corners have the inside on the left
}

}  // namespace

int32_t TVectorEdit::OffsetQuad(const TOffsetOperands& o) {
  TVertexList vertices = VerticesOf(record_);
  if (vertices.size() != 4) return kOk;
  TPointSets sets(vertices);
  bool moved = false;
  for (int pass = 0; pass < (o.through ? 4 : 1); ++pass) {
    const TLines lines = EdgeLines(sets.image, true), worldLines = EdgeLines(sets.world, true);
    double d = 0.0, dw = 0.0;
    if (o.through) {
      if (OnAnEdge(sets.image, lines, o.imageValue)) break;
      const size_t e = NearestLine(lines, o.imageValue);
      d = lines[e].Distance(o.imageValue);
      dw = worldLines[e].Distance(o.worldValue);
    } else {
      // Each frame's side by its own side point: a map with mirrored axes turns left into right.
      d = QuadSide(sets.image, lines, o.imageSide) * o.imageValue.x;
      dw = QuadSide(sets.world, worldLines, o.worldSide) * o.worldValue.x;
    }
    MoveQuad(sets.image, lines, d);
    MoveQuad(sets.world, worldLines, dw);
    moved = true;
  }
  sets.StoreInto(vertices);
  // Corners that changed places keep one level: that of the first corner.
  if (moved)
    for (VS_VANTORVECTORVERTEX& v : vertices) v.world.z = vertices[0].world.z;
  StoreVertices(record_, vertices);
  marked_ = true;
  return kOk;
}

int32_t TVectorEdit::OffsetChain(const TOffsetOperands& o, bool closed) {
  TVertexList vertices = VerticesOf(record_);
  TPointSets sets(vertices);
  const size_t n = vertices.size();
  const T_POINT2D& reference = o.through ? o.imageValue : o.imageSide;
  const T_POINT2D& worldReference = o.through ? o.worldValue : o.worldSide;
  for (size_t pass = 0; n >= 2 && pass < (o.through ? n : 1); ++pass) {
    const TLines lines = EdgeLines(sets.image, closed), worldLines = EdgeLines(sets.world, closed);
    if (o.through && OnAnEdge(sets.image, lines, reference)) break;
    size_t e = 0;
    // Without an edge beside the reference point the distance has no edge to come from.
    if (!NearestEdge(sets.image, lines, reference, e)) break;
    double d = lines[e].Distance(reference), dw = worldLines[e].Distance(worldReference);
    if (!o.through) {
      d = SignOf(d >= 0.0) * o.imageValue.x;
      dw = SignOf(dw >= 0.0) * o.worldValue.x;
    }
    MoveChain(sets.image, lines, closed, d);
    MoveChain(sets.world, worldLines, closed, dw);
  }
  sets.StoreInto(vertices);
  StoreVertices(record_, vertices);
  marked_ = true;
  return kOk;
}

int32_t TVectorEdit::OffsetCircle(const TOffsetOperands& o) {
  TVertexList vertices = VerticesOf(record_);
  if (vertices.size() < 2) return kOk;
  const VS_VANTORVECTORVERTEX& centre = vertices[0];
  VS_VANTORVECTORVERTEX& rim = vertices[1];
  if (o.through) {
    rim.image = o.imageValue;
    SetWorldXY(rim, o.worldValue);
  } else {
    const double r = Distance(rim.image, centre.image);
    const double s = SignOf(r <= Distance(o.imageSide, centre.image));
    const double worldR = Distance(WorldXY(rim), WorldXY(centre));
    const double sw = SignOf(worldR <= Distance(o.worldSide, WorldXY(centre)));
    rim.image = {centre.image.x + r + s * o.imageValue.x, centre.image.y};
    rim.world = {centre.world.x + worldR + sw * o.worldValue.x, centre.world.y, centre.world.z};
  }
  StoreVertices(record_, vertices);
  marked_ = true;
  return kOk;
}

int32_t TVectorEdit::OffsetArc(const TOffsetOperands& o) {
  TVertexList vertices = VerticesOf(record_);
  if (vertices.size() < 3) return kOk;
  TPointSets sets(vertices);
  const Trigal::T_CIRCLE2D circle(sets.image.data()), worldCircle(sets.world.data());
  if (!circle.Valid || !worldCircle.Valid) return kOk;
  const double r = static_cast<double>(circle.R), worldR = static_cast<double>(worldCircle.R);
  double newR = 0.0, newWorldR = 0.0;
  if (o.through) {
    newR = Distance(o.imageValue, circle.Center);
    newWorldR = Distance(o.worldValue, worldCircle.Center);
  } else {
    newR = r + SignOf(r <= Distance(o.imageSide, circle.Center)) * o.imageValue.x;
    newWorldR = worldR + SignOf(worldR <= Distance(o.worldSide, worldCircle.Center)) * o.worldValue.x;
  }
  const auto radial = [](TPoints& points, const T_POINT2D& c, double factor) {
    for (T_POINT2D& p : points) p = {c.x + (p.x - c.x) * factor, c.y + (p.y - c.y) * factor};
  };
  radial(sets.image, circle.Center, newR / r);
  radial(sets.world, worldCircle.Center, newWorldR / worldR);
  sets.StoreInto(vertices);
  StoreVertices(record_, vertices);
  marked_ = true;
  return kOk;
}

int32_t TVectorEdit::OffsetLine(const TOffsetOperands& o) {
  TVertexList vertices = VerticesOf(record_);
  if (vertices.size() < 2) return kOk;
  TPointSets sets(vertices);
  TEdgeLine line(sets.image[0], sets.image[1]), worldLine(sets.world[0], sets.world[1]);
  double d = 0.0, dw = 0.0;
  if (o.through) {
    d = line.Distance(o.imageValue);
    dw = worldLine.Distance(o.worldValue);
  } else {
    d = SignOf(line.Side(o.imageSide) >= 0) * o.imageValue.x;
    dw = SignOf(worldLine.Side(o.worldSide) >= 0) * o.worldValue.x;
  }
  line = line.Moved(d);
  worldLine = worldLine.Moved(dw);
  for (size_t k = 0; k < 2; ++k) {
    sets.image[k] = line.Foot(sets.image[k]);
    sets.world[k] = worldLine.Foot(sets.world[k]);
  }
  sets.StoreInto(vertices);
  StoreVertices(record_, vertices);
  marked_ = true;
  return kOk;
}

}  // namespace VantorLib
