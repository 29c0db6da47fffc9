/*
 * Edits one vector record's vertices in place, keeping two frames in step: the image points and
 * the world x, y. Apply unpacks a packed operand block into points and hands each operation
 * pointers to them, null where the frame's flag is clear. The operations check those pointers
 * before they touch a vertex; move, scale, rotate and mirror then run through MapPoints, while the
 * offsets are passed on by kind. Grip edits change image points alone. Nothing here resets
 * marked_, so it gathers the outcome of all calls made on one object.
 */
#include "VantorLib/TVectorEdit.h"

#include "Fundal/LittleEndian.h"
#include "Fundal/ResultCodes.h"
#include "Pictal/GfxUtils.h"
#include "Toolra/Angles.h"
#include "VantorLib/TEdgeLine.h"
#include "VantorLib/VantorGeometry.h"
#include "VantorLib/VectorVertices.h"

#include <array>
#include <cmath>
#include <numbers>

namespace VantorLib {

using Fundal::kInvalidArg;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::T_POINT2D;

namespace {

// Each axis scales about the base on its own: base 10, p 14 and factor 0.5 give 12. A factor of 0
// drops the coordinate onto the base, a negative one flips it to the other side.
T_POINT2D Scaled(const T_POINT2D& p, const T_POINT2D& base, const T_POINT2D& factors) {
  return {base.x + (p.x - base.x) * factors.x, base.y + (p.y - base.y) * factors.y};
}

bool SamePoint(const T_POINT2D& a, const T_POINT2D& b) { return a.x == b.x && a.y == b.y; }

// Every image point through `image` and every world x, y through `world`, each when given. The choice
// is made once a vector, not once a vertex.
template <class ImageFn, class WorldFn>
void MapPoints(VS_VANTORVECTOR& record, bool image, bool world, ImageFn&& imageFn, WorldFn&& worldFn) {
  // The callers' functions dereference their operand pointers, so a flag may be true only when its
  // operand is not null.
  if (image && world) {
    ForEachVertex(record, [&](VS_VANTORVECTORVERTEX& v) {
      v.image = imageFn(v.image);
      SetWorldXY(v, worldFn(WorldXY(v)));
    });
  } else if (image) {
    ForEachVertex(record, [&](VS_VANTORVECTORVERTEX& v) { v.image = imageFn(v.image); });
  } else if (world) {
    ForEachVertex(record, [&](VS_VANTORVECTORVERTEX& v) { SetWorldXY(v, worldFn(WorldXY(v))); });
  }
}

// The mean does not depend on which corner comes first; for a rectangle it is where the diagonals
// cross.
T_POINT2D Centre(const std::array<T_POINT2D, 4>& c) {
  return {(c[0].x + c[1].x + c[2].x + c[3].x) / 4.0, (c[0].y + c[1].y + c[2].y + c[3].y) / 4.0};
}

T_POINT2D Turned(const T_POINT2D& p, double angleRad, const T_POINT2D& centre) {
  T_POINT2D out;
  Pictal::gfxuSimpleRot(&p, angleRad, &out, &centre);
  return out;
}

// A corner grip: the figure keeps its centre and the directions of its sides, corner `k` lands on
// `p`, measured in the frame of the side from corner k + 1 to corner k.
void MoveCorner(std::array<T_POINT2D, 4>& c, uint32_t k, const T_POINT2D& p) {
  const T_POINT2D centre = Centre(c);
  const double theta = std::numbers::pi / 2 - Toolra::aeCalcAzimut(c[(k + 1) % 4], c[k]);
  // The grip point is turned into the side's frame, where the corners differ only in the signs of
  // dx and dy; the loop turns each one back by the opposite angle.
  const T_POINT2D q = Turned(p, -theta, centre);
  const double dx = q.x - centre.x, dy = q.y - centre.y;
  // Row j belongs to corner k + j. With dx = 3 and dy = 2 the offsets from the centre are (3, 2),
  // (3, -2), (-3, -2) and (-3, 2), so the opposite corner mirrors the dragged one.
  const double signs[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
  for (uint32_t j = 0; j < 4; ++j)
    c[(k + j) % 4] = Turned({centre.x + signs[j][0] * dx, centre.y + signs[j][1] * dy}, theta, centre);
}

// A rectangle's side grip: side a (corners a, a + 1) moves parallel through `p`; its neighbours keep
// their lines.
void MoveRectangleSide(std::array<T_POINT2D, 4>& c, uint32_t a, const T_POINT2D& p) {
  const uint32_t b = (a + 1) % 4, before = (a + 3) % 4, after = (b + 1) % 4;
  const TEdgeLine side = TEdgeLine(c[a], c[b]).Through(p);
  // Both neighbours' lines are taken from the old corners, before Meet overwrites c[a] and c[b].
  // For corners (0,0), (4,0), (4,2), (0,2), side 1 dragged through (6,1) puts corners 1 and 2 at
  // (6,0) and (6,2).
  const TEdgeLine previous(c[before], c[a]), next(c[after], c[b]);
  side.Meet(previous, c[a]);
  side.Meet(next, c[b]);
}

// A square's side grip: the square of the same centre and orientation with side a through `p`.
void MoveSquareSide(std::array<T_POINT2D, 4>& c, uint32_t a, const T_POINT2D& p) {
  const T_POINT2D centre = Centre(c);
  std::array<TEdgeLine, 4> sides;
  // All four lines are needed before any corner is written, because each corner is later rebuilt
  // from two of them.
  for (uint32_t e = 0; e < 4; ++e) sides[e] = TEdgeLine(c[e], c[(e + 1) % 4]);
  T_POINT2D q = p;
  for (uint32_t k = 0; k < 4; ++k) {
    TEdgeLine& side = sides[(a + k) % 4];
    side = side.Through(q);
    // A quarter turn about the centre carries the grip point on to the next side, so all four
    // lines end up equally far from the centre. A square from (0,0) to (2,2) with side 1 dragged
    // through (3,1) gets sides of length 4 about (1,1).
    q = Turned(q, std::numbers::pi / 2, centre);
  }
  // Side e meets side e + 1 at the corner between them, which was corner e + 1, so the corner list
  // advances by one position.
  for (uint32_t e = 0; e < 4; ++e) sides[e].Meet(sides[(e + 1) % 4], c[e]);
}

}  // namespace

int32_t TVectorEdit::Apply(const VantorVectorGFx& fx) {
  const bool image = (fx.flags & kGFxImage) != 0;
  const bool world = (fx.flags & kGFxWorld) != 0;
  std::array<T_POINT2D, 6> p;
  // Read as six 16-byte points whatever the operation; each case below uses only the slots that
  // its own layout fills.
  for (size_t k = 0; k < p.size(); ++k) p[k] = GFxOperandPoint(fx, 16 * k);
  const auto img = [&](size_t k) { return image ? &p[k] : nullptr; };
  const auto wld = [&](size_t k) { return world ? &p[k] : nullptr; };
  switch (fx.operation) {
    case kGFxMove:
      return Move(img(0), wld(1));
    case kGFxScale:
      // The factors are shared by both frames and so do not depend on a flag.
      return Scale(img(0), wld(1), &p[2]);
    case kGFxRotate:
      // The angle follows the two centres: 2 * 16 = 32 bytes in.
      return Rotate(img(0), wld(1), Fundal::GetLE<double>(fx.operands + 32));
    case kGFxMirror:
      // An axis takes two consecutive points, so the world axis starts at slot 2; Mirror reads the
      // second point through the same pointer.
      return Mirror(img(0), wld(2));
    case kGFxStretch:
      return Stretch(img(0), img(1), img(2), wld(3), wld(4), wld(5));
    case kGFxOffset: {
      // A 32-bit mode first, then the four points.
      std::array<T_POINT2D, 4> q;
      // The 4-byte mode shifts the points to bytes 4, 20, 36 and 52, so the slots in p do not fit
      // here.
      for (size_t k = 0; k < q.size(); ++k) q[k] = GFxOperandPoint(fx, 4 + 16 * k);
      return Offset(image ? &q[0] : nullptr, world ? &q[1] : nullptr, image ? &q[2] : nullptr,
                    world ? &q[3] : nullptr, Fundal::GetLE<int32_t>(fx.operands));
    }
    default:
      return kInvalidArg;
  }
}

int32_t TVectorEdit::Move(const T_POINT2D* image, const T_POINT2D* world) {
  if (image == nullptr && world == nullptr) return kInvalidArg;
  MapPoints(
      record_, image != nullptr, world != nullptr, [&](const T_POINT2D& p) { return Plus(p, *image); },
      [&](const T_POINT2D& p) { return Plus(p, *world); });
  marked_ = true;
  return kOk;
}

int32_t TVectorEdit::Scale(const T_POINT2D* imageBase, const T_POINT2D* worldBase, const T_POINT2D* factors) {
  if (imageBase == nullptr || worldBase == nullptr || factors == nullptr) return kInvalidArg;
  MapPoints(
      record_, true, true, [&](const T_POINT2D& p) { return Scaled(p, *imageBase, *factors); },
      [&](const T_POINT2D& p) { return Scaled(p, *worldBase, *factors); });
  marked_ = true;
  return kOk;
}

int32_t TVectorEdit::Rotate(const T_POINT2D* imageCentre, const T_POINT2D* worldCentre, double angleRad) {
  if (imageCentre == nullptr && worldCentre == nullptr) return kInvalidArg;
  // Taken once for the whole vector, since every vertex turns by the same angle.
  const Toolra::TCosSin cs = Toolra::CosSinOf(angleRad);
  const double c = cs.cos, s = cs.sin;
  MapPoints(
      record_, imageCentre != nullptr, worldCentre != nullptr,
      [&](const T_POINT2D& p) { return Rotated(p, *imageCentre, c, s); },
      [&](const T_POINT2D& p) { return Rotated(p, *worldCentre, c, s); });
  marked_ = true;
  return kOk;
}

int32_t TVectorEdit::Mirror(const T_POINT2D* imageAxis, const T_POINT2D* worldAxis) {
  if (imageAxis == nullptr || worldAxis == nullptr) return kInvalidArg;
  // One axis without a direction stops both frames, so that image and world cannot drift apart;
  // the vector stays unmarked.
  if (SamePoint(imageAxis[0], imageAxis[1]) || SamePoint(worldAxis[0], worldAxis[1])) return kOk;
  const TEdgeLine imageLine(imageAxis[0], imageAxis[1]), worldLine(worldAxis[0], worldAxis[1]);
  MapPoints(
      record_, true, true, [&](const T_POINT2D& p) { return imageLine.Reflect(p); },
      [&](const T_POINT2D& p) { return worldLine.Reflect(p); });
  marked_ = true;
  return kOk;
}

int32_t TVectorEdit::Stretch(const T_POINT2D* imageA, const T_POINT2D* imageB, const T_POINT2D* imageShift,
                             const T_POINT2D* worldA, const T_POINT2D* worldB, const T_POINT2D* worldShift) {
  if (imageA == nullptr || imageB == nullptr || imageShift == nullptr || worldA == nullptr ||
      worldB == nullptr || worldShift == nullptr)
    return kInvalidArg;
  const int32_t kind = record_.kind.kind;
  if (kind == kVectorConstructionLine) return kOk;
  // The image point alone decides; the world point of the same vertex follows it.
  const auto inside = [&](const VS_VANTORVECTORVERTEX& v) { return InBox(*imageA, *imageB, v.image); };
  bool all = true;
  // A full pass before anything moves, because a circle with only some of its vertices inside must
  // stay as it is.
  ForEachVertex(record_, [&](const VS_VANTORVECTORVERTEX& v) { all = all && inside(v); });
  if (kind == kVectorCircle && !all) return kOk;
  ForEachVertex(record_, [&](VS_VANTORVECTORVERTEX& v) {
    if (!inside(v)) return;
    v.image = Plus(v.image, *imageShift);
    SetWorldXY(v, Plus(WorldXY(v), *worldShift));
    // Set per moved vertex, so a window that catches nothing leaves the vector unmarked.
    marked_ = true;
  });
  return kOk;
}

int32_t TVectorEdit::Offset(const T_POINT2D* imageValue, const T_POINT2D* worldValue,
                            const T_POINT2D* imageSide, const T_POINT2D* worldSide, int32_t mode) {
  if (imageValue == nullptr || worldValue == nullptr || imageSide == nullptr || worldSide == nullptr)
    return kInvalidArg;
  // The record holds references to the caller's points, so it must not outlive this call.
  const TOffsetOperands o{*imageValue, *worldValue, *imageSide, *worldSide, mode == 0};
  switch (record_.kind.kind) {
    case kVectorSquare:
    case kVectorRectangle:
      return OffsetQuad(o);
    case kVectorPolygon:
      return OffsetChain(o, true);
    case kVectorPolyline:
      return OffsetChain(o, false);
    case kVectorSpline:
      // A spline is open or closed by its flag, whereas polygon and polyline are settled by their
      // kind.
      return OffsetChain(o, (record_.splineFlags & kSplineClosed) != 0);
    case kVectorCircle:
      return OffsetCircle(o);
    case kVectorArc:
      return OffsetArc(o);
    case kVectorText:
    case kVectorLine:
    case kVectorConstructionLine:
      return OffsetLine(o);
    case kVectorPoint:
    case kVectorHatch:
    case kVectorKind14:
    case kVectorKind15:
    case kVectorKind17:
      return kNotImplemented;
    // Kinds not listed succeed without change or mark, unlike those refused just above.
    default:
      return kOk;
  }
}

int32_t TVectorEdit::ChangeVertex(uint32_t index, const T_POINT2D& point) {
  const int32_t kind = record_.kind.kind;
  // For these kinds the index is a grip from 0 to 7, not a vertex number, so it must not reach the
  // lookup below.
  if (kind == kVectorSquare || kind == kVectorRectangle) return ChangeQuadGrip(index, point);
  if (kind == kVectorKind17) return kOk;
  VS_VANTORVECTORVERTEX* vertex = Contara::RecordAt<VS_VANTORVECTORVERTEX>(record_.vertices, index);
  if (vertex == nullptr) return kInvalidArg;
  vertex->image = point;
  marked_ = true;
  return kOk;
}

int32_t MoveQuadGrip(int32_t kind, std::array<T_POINT2D, 4>& corners, uint32_t grip, const T_POINT2D& point) {
  if (grip > 7) return kInvalidArg;
  // Grip 4 + a is the side from corner a to corner a + 1, wrapping at the end: grip 7 is the side
  // from corner 3 to corner 0.
  if (grip < 4)
    MoveCorner(corners, grip, point);
  else if (kind == kVectorRectangle)
    MoveRectangleSide(corners, grip - 4, point);
  else
    MoveSquareSide(corners, grip - 4, point);
  return kOk;
}

int32_t TVectorEdit::ChangeQuadGrip(uint32_t grip, const T_POINT2D& point) {
  // With the grip checked here, MoveQuadGrip cannot refuse it below, which is why its result is
  // not read.
  if (grip > 7 || VertexCount(record_) != 4) return kInvalidArg;
  // The edit works on a copy of the corners, since new positions are derived from several old
  // ones.
  std::array<T_POINT2D, 4> corners;
  for (uint32_t k = 0; k < 4; ++k)
    corners[k] = Contara::RecordAt<VS_VANTORVECTORVERTEX>(record_.vertices, k)->image;
  MoveQuadGrip(record_.kind.kind, corners, grip, point);
  uint32_t k = 0;
  // Relies on the vertices being visited in index order, the order in which the corners were read.
  ForEachVertex(record_, [&](VS_VANTORVECTORVERTEX& v) { v.image = corners[k++]; });
  marked_ = true;
  return kOk;
}

}  // namespace VantorLib
