#include "imagewindows/FigureFrameGrips.h"

#include "Fundal/PointPrecision.h"
#include "Fundal/ResultCodes.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/TVectorEdit.h"
#include "VantorLib/VantorVectorTypes.h"
#include "imagewindows/MapRounding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace Vantor {

using Fundal::kOk;
using Fundal::T_POINT2D;
using VantorLib::VantorVectorVertex;

namespace {

using TCorners = std::array<T_POINT2D, 4>;

constexpr uint32_t kCentreGrip = 4;

T_POINT2D Minus(const T_POINT2D& a, const T_POINT2D& b) { return {a.x - b.x, a.y - b.y}; }
T_POINT2D Plus(const T_POINT2D& a, const T_POINT2D& b) { return {a.x + b.x, a.y + b.y}; }
double Length(const T_POINT2D& v) { return std::hypot(v.x, v.y); }

struct TQuad {
  int32_t kind = 0;
  std::array<VantorVectorVertex, 4> vertices{};

  TCorners Image() const {
    TCorners c;
    for (size_t k = 0; k < 4; ++k) c[k] = vertices[k].image;
    return c;
  }
  TCorners World() const {
    TCorners c;
    for (size_t k = 0; k < 4; ++k) c[k] = {vertices[k].world.x, vertices[k].world.y};
    return c;
  }
};

// The four vertices of a square or rectangle; false for another kind or a vector that cannot be read.
bool ReadQuad(VantorLib::IVantorVector& vector, TQuad& quad) {
  VantorLib::VantorVectorKind kind{};
  uint32_t count = 0;
  if (vector.GetKind(&kind) != kOk ||
      (kind.kind != VantorLib::kVectorSquare && kind.kind != VantorLib::kVectorRectangle) ||
      vector.GetVtxCount(&count) != kOk || count != 4)
    return false;
  quad.kind = kind.kind;
  for (uint32_t k = 0; k < 4; ++k) {
    quad.vertices[k].size = sizeof(VantorVectorVertex);
    if (vector.GetVtx(k, &quad.vertices[k]) != kOk) return false;
  }
  return true;
}

// How far the corners are from right angles, free of the figure's size and place: the largest cosine of
// a corner's angle; infinite for a corner without sides. The sides are taken from the first corner,
// where coordinates of a survey's magnitude lose nothing.
double OffRightAngles(const TCorners& corners) {
  TCorners c;
  for (size_t k = 0; k < 4; ++k) c[k] = Minus(corners[k], corners[0]);
  double worst = 0;
  for (size_t k = 0; k < 4; ++k) {
    const T_POINT2D next = Minus(c[(k + 1) % 4], c[k]), previous = Minus(c[(k + 3) % 4], c[k]);
    const double a = Length(next), b = Length(previous);
    if (!(a > 0 && b > 0)) return std::numeric_limits<double>::infinity();
    worst = std::max(worst, std::fabs(next.x * previous.x + next.y * previous.y) / (a * b));
  }
  return worst;
}

// The shortest and the longest side.
std::pair<double, double> SideRange(const TCorners& corners) {
  double shortest = std::numeric_limits<double>::infinity(), longest = 0;
  for (size_t k = 0; k < 4; ++k) {
    const double side = Length(Minus(corners[(k + 1) % 4], corners[k]));
    shortest = std::min(shortest, side);
    longest = std::max(longest, side);
  }
  return {shortest, longest};
}

// What corners off by `rounding` each may make of a cosine or of two sides' difference over a side: a
// side's two ends turn it, or lengthen it, by up to twice that, and a corner's two sides add up.
double ShapeRounding(const TCorners& corners, double rounding) {
  const double shortest = SideRange(corners).first;
  return shortest > 0 ? 4 * rounding / shortest : std::numeric_limits<double>::infinity();
}

bool RightAngled(const TCorners& corners, double rounding) {
  return OffRightAngles(corners) <= ShapeRounding(corners, rounding);
}

bool EqualSides(const TCorners& corners, double rounding) {
  const auto [shortest, longest] = SideRange(corners);
  return longest > 0 && (longest - shortest) / longest <= ShapeRounding(corners, rounding);
}

// Whether a side that had a size before (a to b, in `before`) lies within `tolerance` after.
bool SideLost(const TCorners& before, const TCorners& after, size_t a, size_t b, double tolerance) {
  return !Fundal::Coincide(before[a], before[b], tolerance) &&
         Fundal::Coincide(after[a], after[b], tolerance);
}

// Whether the figure's two sides (corners 0-1 and 1-2) keep the size they had, in one frame.
bool KeepsSize(const TCorners& before, const TCorners& after, double precision) {
  const double tolerance =
      std::max(precision, Fundal::RoundingAt(std::max(Fundal::Magnitude({before[0], before[1], before[2]}),
                                                      Fundal::Magnitude({after[0], after[1], after[2]}))));
  return !SideLost(before, after, 0, 1, tolerance) && !SideLost(before, after, 1, 2, tolerance);
}

// The corners after the entity's grip dragged to `to`, all in one frame; false for a grip the figure has
// not. Taken about the first corner, so that a survey's coordinates lose nothing more than their last
// rounding.
bool Regripped(int32_t kind, const TCorners& corners, uint32_t grip, const T_POINT2D& to, TCorners& out) {
  const T_POINT2D origin = corners[0];
  for (size_t k = 0; k < 4; ++k) out[k] = Minus(corners[k], origin);
  const T_POINT2D p = Minus(to, origin);
  if (grip == kCentreGrip) {
    const T_POINT2D mean{(out[0].x + out[1].x + out[2].x + out[3].x) / 4,
                         (out[0].y + out[1].y + out[2].y + out[3].y) / 4};
    const T_POINT2D shift = Minus(p, mean);
    for (T_POINT2D& c : out) c = Plus(c, shift);
  } else if (grip > 8 || VantorLib::MoveQuadGrip(kind, out, grip > kCentreGrip ? grip - 1 : grip, p) != kOk) {
    return false;
  }
  for (T_POINT2D& c : out) c = Plus(c, origin);
  return true;
}

}  // namespace

bool KeepsShapeInWorld(VantorLib::IVantorVector& vector, const TWorldOf& worldOf) {
  TQuad quad;
  if (!ReadQuad(vector, quad)) return false;
  // The world the window gives the pixels, which a figure's world points are: a figure whose stored
  // points the map does not give (a photograph's) is kept in its pixels.
  const TCorners image = quad.Image();
  TCorners world;
  TMapRounding rounding;
  for (size_t k = 0; k < 4; ++k) {
    world[k] = worldOf(image[k]);
    const TMapRounding at = MapRoundingAt(worldOf, image[k]);
    rounding = {std::max(rounding.image, at.image), std::max(rounding.world, at.world)};
  }
  if (RightAngled(image, rounding.image) && RightAngled(world, rounding.world))
    return EqualSides(world, rounding.world) && !EqualSides(image, rounding.image);
  return OffRightAngles(world) < OffRightAngles(image);
}

TGripOutcome MoveQuadGripInWorld(const TPointMaps& maps, VantorLib::IVantorVector& vector, uint32_t grip,
                                 const T_POINT2D& at, double clickPrecision) {
  TQuad quad;
  if (!ReadQuad(vector, quad)) return TGripOutcome::kNotMoved;
  const TCorners world = quad.World(), image = quad.Image();
  TCorners newWorld, newImage;
  if (!Regripped(quad.kind, world, grip, maps.worldOf(at), newWorld)) return TGripOutcome::kNotMoved;
  for (size_t k = 0; k < 4; ++k)
    if (!maps.imageOf(newWorld[k], newImage[k])) return TGripOutcome::kNoImagePoint;
  if (!KeepsSize(image, newImage, clickPrecision) || !KeepsSize(world, newWorld, 0))
    return TGripOutcome::kNoSize;
  for (uint32_t k = 0; k < 4; ++k) {
    VantorVectorVertex& v = quad.vertices[k];
    v.image = newImage[k];
    v.world.x = newWorld[k].x;
    v.world.y = newWorld[k].y;
    if (vector.SetVtx(k, &v) != kOk) return TGripOutcome::kNotMoved;
  }
  return TGripOutcome::kMoved;
}

}  // namespace Vantor
