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

namespace VantorLib {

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
