#include "Planora/TCADRectKindImp.h"

#include "Pictal/GfxUtils.h"
#include "Planora/CADEdgeLines.h"
#include "Planora/CADPointFamily.h"
#include "Toolra/Angles.h"
#include "Trigal/TrxVect2D.h"

#include <cmath>
#include <numbers>

namespace Planora {

using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Trigal::T_LINE2D;

namespace {

constexpr uint32_t kRectHandles = 9;
constexpr uint32_t kCentreHandle = 4;
constexpr uint32_t kFirstEdgeHandle = 5;
// A through point this close to an edge's line (and inside its window) lies on the outline.
constexpr long double kOnOutline = 1e-10L;

using TVertices = T_POINT2D[4];
using TEdgeLines = std::array<T_LINE2D, 4>;

uint32_t Next(uint32_t k) { return (k + 1) % 4; }
uint32_t Previous(uint32_t k) { return (k + 3) % 4; }

T_POINT2D CentreOf(const TVertices& v) {
  return {(v[0].x + v[1].x + v[2].x + v[3].x) * 0.25, (v[0].y + v[1].y + v[2].y + v[3].y) * 0.25};
}

TEdgeLines EdgeLinesOf(const TVertices& v) {
  TEdgeLines lines;
  for (uint32_t k = 0; k < 4; ++k) lines[k].From2P(v[k], v[Next(k)]);
  return lines;
}

// Vertex k becomes the meeting point of lines k and k + 1 (and keeps its value where they do not meet).
void CornersFromEdgeLines(const TEdgeLines& lines, TVertices& v) {
  for (uint32_t k = 0; k < 4; ++k) Meet(lines[k], lines[Next(k)], v[k]);
}

bool OnOutline(const TVertices& v, const TEdgeLines& lines, const T_POINT2D& p) {
  for (uint32_t k = 0; k < 4; ++k)
    if (std::fabs(ValueAt(lines[k], p)) < kOnOutline && T_LINE2D::CheckPtInRect(v[k], v[Next(k)], p))
      return true;
  return false;
}

// The value at p of the edge line whose value has the smallest magnitude (the lowest index of equals).
long double NearestEdgeValue(const TEdgeLines& lines, const T_POINT2D& p) {
  long double best = ValueAt(lines[0], p);
  for (uint32_t k = 1; k < 4; ++k)
    if (std::fabs(ValueAt(lines[k], p)) < std::fabs(best)) best = ValueAt(lines[k], p);
  return best;
}

// d for an offset by `distance` towards q: inwards when q lies on the same side of all four edge lines.
long double SignedDistance(const TVertices& v, const TEdgeLines& lines, const T_POINT2D& q, double distance) {
  const int side = lines[0].PointPos(q);
  bool inside = true;
  for (uint32_t k = 1; k < 4; ++k) inside = inside && lines[k].PointPos(q) == side;
  const long double interior = ValueAt(lines[0], CentreOf(v)) < 0.0L ? -1.0L : 1.0L;
  return (inside ? interior : -interior) * distance;
}

// Moves every edge by d along its left normal and puts the vertices where the moved edges meet.
void OffsetEdges(TVertices& v, long double d) {
  TEdgeLines moved;
  for (uint32_t k = 0; k < 4; ++k) moved[k] = OffsetLineOf(v[k], v[Next(k)], d);
  CornersFromEdgeLines(moved, v);
}

T_POINT2D Rotated(const T_POINT2D& p, double angleRad, const T_POINT2D* centre) {
  T_POINT2D out{};
  Pictal::gfxuSimpleRot(&p, angleRad, &out, centre);
  return out;
}

double SignOf(double value) { return value > 0.0 ? 1.0 : -1.0; }

// The outline re-centred on c with the direction of the edge from V[i + 1] to V[i], the dragged corner at
// `to`: a symmetric box in the turned frame, from V[i] on.
void DragVertex(TVertices& v, uint32_t i, const T_POINT2D& to, bool square) {
  const T_POINT2D c = CentreOf(v);
  const double theta = std::numbers::pi / 2 - Toolra::aeCalcAzimut(v[Next(i)], v[i]);
  T_POINT2D half = Rotated({to.x - c.x, to.y - c.y}, -theta, nullptr);
  if (square) {
    if (std::fabs(half.x) >= std::fabs(half.y))
      half.x = SignOf(half.x) * std::fabs(half.y);
    else
      half.y = SignOf(half.y) * std::fabs(half.x);
  }
  const T_POINT2D frame[4] = {{half.x, half.y}, {half.x, -half.y}, {-half.x, -half.y}, {-half.x, half.y}};
  for (uint32_t r = 0; r < 4; ++r) v[(i + r) % 4] = Rotated({c.x + frame[r].x, c.y + frame[r].y}, theta, &c);
}

// Edge i moves parallel through `to`; its ends slide along the lines of the neighbouring edges.
void DragRectEdge(TVertices& v, uint32_t i, const T_POINT2D& to) {
  const uint32_t j = Next(i);
  const T_LINE2D moved = ParallelThrough(T_LINE2D(v[i], v[j]), to);
  // A vertex keeps its value where the lines do not meet.
  const T_LINE2D before(v[Previous(i)], v[i]), after(v[Next(j)], v[j]);
  Meet(moved, before, v[i]);
  Meet(moved, after, v[j]);
}

// Every side moves to the distance of `to` from the centre: the dragged edge's new line passes through
// `to`, each following edge's through `to` turned on by another quarter turn about the centre.
void DragSquareEdge(TVertices& v, uint32_t k0, T_POINT2D to) {
  const T_POINT2D c = CentreOf(v);
  const TEdgeLines lines = EdgeLinesOf(v);
  TEdgeLines moved;
  for (uint32_t r = 0; r < 4; ++r) {
    const uint32_t f = (k0 + r) % 4;
    moved[f] = ParallelThrough(lines[f], to);
    to = Rotated(to, std::numbers::pi / 2, &c);
  }
  for (uint32_t r = 0; r < 4; ++r) {
    const uint32_t g = (k0 + r) % 4;
    Meet(moved[g], moved[Next(g)], v[g]);
  }
}

} // namespace

TCADRectKindImp::TCADRectKindImp(ICADDrawing* drawing, CADEntityDataHdr* record)
    : ICADEntityImp(drawing, record), TCADPointKindImp(drawing, record) {}

// -- Handles -------------------------------------------------------------------------------------

int32_t TCADRectKindImp::GetNumHandles(uint32_t* count) { return CountOut(count, kRectHandles); }

int32_t TCADRectKindImp::GetHandleInfo(uint32_t index, CADEntityHandleInfo* info) {
  CADEntityData_Rect* rect = nullptr;
  if (const int32_t answer = KindRecord(rect); answer != kOk) return answer;
  const TVertices& v = rect->V;
  if (index < kCentreHandle) {
    if (const int32_t answer = BeginHandleInfo(index, kRectHandles, kCADHandleVertex, v[index], info);
        answer != kOk)
      return answer;
    SetFirstNeighbour(*info, Previous(index), v[Previous(index)], kCADHandleVertex);
    SetSecondNeighbour(*info, Next(index), v[Next(index)], kCADHandleVertex);
    return kOk;
  }
  if (index == kCentreHandle)
    return BeginHandleInfo(index, kRectHandles, kCADHandleCentre, CentreOf(v), info);
  const uint32_t edge = index - kFirstEdgeHandle, end = Next(edge % 4);
  const T_POINT2D mid = index < kRectHandles
                            ? T_POINT2D{(v[edge].x + v[end].x) * 0.5, (v[edge].y + v[end].y) * 0.5}
                            : T_POINT2D{};
  if (const int32_t answer = BeginHandleInfo(index, kRectHandles, kCADHandleMidpoint, mid, info);
      answer != kOk)
    return answer;
  SetFirstNeighbour(*info, edge, v[edge], kCADHandleVertex);
  SetSecondNeighbour(*info, end, v[end], kCADHandleVertex);
  return kOk;
}

int32_t TCADRectKindImp::DragHandle(const CADEntityHandleInfo* info, bool square) {
  if (!IsHandleInfo(info) || info->index >= kRectHandles) return kInvalidArg;
  CADEntityData_Rect* rect = nullptr;
  if (const int32_t answer = KindRecord(rect); answer != kOk) return answer;
  const uint32_t index = info->index;
  if (index == kCentreHandle) {
    const T_POINT2D c = CentreOf(rect->V);
    const T_POINT2D delta{info->position.x - c.x, info->position.y - c.y};
    return ApplyDelta(&delta);
  }
  if (index < kCentreHandle)
    DragVertex(rect->V, index, info->position, square);
  else if (square)
    DragSquareEdge(rect->V, index - kFirstEdgeHandle, info->position);
  else
    DragRectEdge(rect->V, index - kFirstEdgeHandle, info->position);
  return Changed();
}

// -- Box, hatch boundary, stretch and offset ------------------------------------------------------

int32_t TCADRectKindImp::CalcBBox() {
  CADEntityData_Rect* rect = nullptr;
  if (const int32_t answer = KindRecord(rect); answer != kOk) return answer;
  const double z = rect->Hdr.Z, top = z + rect->Hdr.ZElevation;
  const TVertices& v = rect->V;
  return SetBoxOf({{v[0].x, v[0].y, z}, {v[1].x, v[1].y, top}, {v[2].x, v[2].y, z}, {v[3].x, v[3].y, z}});
}

int32_t TCADRectKindImp::AddBoundaryToHatch(ICADEntityHatch* hatch) {
  if (hatch == nullptr) return kInvalidArg;
  CADEntityData_Rect* rect = nullptr;
  if (const int32_t answer = KindRecord(rect); answer != kOk) return answer;
  return AddPathToHatch(hatch, kCADPathCorner, {&rect->V[0], &rect->V[1], &rect->V[2], &rect->V[3]});
}

int32_t TCADRectKindImp::ApplyStretch(const T_POINT2D* corner1, const T_POINT2D* corner2,
                                      const T_POINT2D* delta) {
  return EditKind<CADEntityData_Rect>(corner1 != nullptr && corner2 != nullptr && delta != nullptr,
                                      [&](CADEntityData_Rect& rect) {
                                        for (const T_POINT2D& v : rect.V) {
                                          if (!T_LINE2D::CheckPtInRect(*corner1, *corner2, v)) continue;
                                          MovePoints(RectPoints(rect), *delta);
                                          return true;
                                        }
                                        return false;
                                      });
}

int32_t TCADRectKindImp::ApplyOffset(const T_POINT2D* p, const T_POINT2D* q, int32_t byDistance) {
  return EditKind<CADEntityData_Rect>(p != nullptr && q != nullptr, [&](CADEntityData_Rect& rect) {
    if (byDistance != 0) {
      const TEdgeLines lines = EdgeLinesOf(rect.V);
      OffsetEdges(rect.V, SignedDistance(rect.V, lines, *q, p->x));
      return true;
    }
    for (int pass = 0; pass < 4; ++pass) {
      const TEdgeLines lines = EdgeLinesOf(rect.V);
      if (OnOutline(rect.V, lines, *p)) break;
      OffsetEdges(rect.V, NearestEdgeValue(lines, *p));
    }
    return true;
  });
}

} // namespace Planora
