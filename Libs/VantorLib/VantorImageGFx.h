// How an image applies a VantorVectorGFx to its own points before its drawing: a move or a turn of
// the image points by the image operands and of the object points by the world operands; the other
// operations concern the drawing only.
#pragma once

#include "Fundal/FundalTypes.h"
#include "Fundal/LittleEndian.h"
#include "Fundal/ResultCodes.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorGeometry.h"
#include "VantorLib/VantorRecordHelpers.h"

#include <cmath>

namespace VantorLib {

// A move of an image's own points: calls map(moves image points, moves object points, imageFn,
// worldFn) with the shift of each operand given. Both null: kInvalidArg, nothing called.
template <class Map>
int32_t MoveImagePoints(const Fundal::T_POINT2D* image, const Fundal::T_POINT2D* world, Map&& map) {
  if (image == nullptr && world == nullptr) return Fundal::kInvalidArg;
  map(
      image != nullptr, world != nullptr, [&](const Fundal::T_POINT2D& p) { return Plus(p, *image); },
      [&](const Fundal::T_POINT2D& p) { return Plus(p, *world); });
  return Fundal::kOk;
}

// The same for a counter-clockwise turn by `angleRad` about the centres given.
template <class Map>
int32_t TurnImagePoints(const Fundal::T_POINT2D* image, const Fundal::T_POINT2D* world, double angleRad,
                        Map&& map) {
  if (image == nullptr && world == nullptr) return Fundal::kInvalidArg;
  const double c = std::cos(angleRad), s = std::sin(angleRad);
  map(
      image != nullptr, world != nullptr,
      [&](const Fundal::T_POINT2D& p) { return Rotated(p, *image, c, s); },
      [&](const Fundal::T_POINT2D& p) { return Rotated(p, *world, c, s); });
  return Fundal::kOk;
}

// A control point of either image kind: its photo point through imageFn, its object X, Y through
// worldFn (Z stays), each when asked.
template <class Point, class ImageFn, class WorldFn>
void MapControlPoint(Point& point, bool image, bool world, ImageFn&& imageFn, WorldFn&& worldFn) {
  if (image) point.photoPt = imageFn(point.photoPt);
  if (!world) return;
  const Fundal::T_POINT2D xy = worldFn(Fundal::T_POINT2D{point.objPt.x, point.objPt.y});
  point.objPt.x = xy.x;
  point.objPt.y = xy.y;
}

// move(image shift or null, world shift or null) and turn(image centre or null, world centre or null,
// angleRad) answer result codes. Null or short record, or an operation above kGFxOffset: kInvalidArg.
// A failure of the image's own step is answered; then `vectors` (when there are) apply the record.
template <class Move, class Turn>
int32_t ApplyImageGFx(const VantorVectorGFx* fx, IVantorVectors* vectors, Move&& move, Turn&& turn) {
  if (ShortRecord(fx)) return Fundal::kInvalidArg;
  const Fundal::T_POINT2D imageOperand = GFxOperandPoint(*fx, 0), worldOperand = GFxOperandPoint(*fx, 16);
  const Fundal::T_POINT2D* image = (fx->flags & kGFxImage) != 0 ? &imageOperand : nullptr;
  const Fundal::T_POINT2D* world = (fx->flags & kGFxWorld) != 0 ? &worldOperand : nullptr;
  int32_t answer = Fundal::kOk;
  switch (fx->operation) {
    case kGFxMove:
      answer = move(image, world);
      break;
    case kGFxRotate:
      answer = turn(image, world, Fundal::GetLE<double>(fx->operands + 32));
      break;
    case kGFxScale:
    case kGFxMirror:
    case kGFxStretch:
    case kGFxOffset:
      break;
    default:
      return Fundal::kInvalidArg;
  }
  if (answer != Fundal::kOk || vectors == nullptr) return answer;
  return vectors->ApplyGeometricFx(fx);
}

}  // namespace VantorLib
