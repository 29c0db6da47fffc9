/*
 * Checked entry points over the inline helpers for moving a point and walking a digital line. The
 * four step functions differ only in the sign they pass to MoveBy, which refuses bad arguments
 * before the offset table is indexed.
 */
#include "Tarvel3/Tarvel3Steps.h"

#include "Fundal/ResultCodes.h"
#include "Tarvel3/TDigitalLine.h"

namespace Tarvel3 {

using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::T_IPOINT2D;

namespace {

int32_t MoveBy(T_IPOINT2D* point, uint32_t direction, int32_t sign) {
  if (point == nullptr || direction > kDirSouthEast) return kInvalidArg;
  *point = Moved(*point, direction, sign);
  return kOk;
}

} // namespace

uint32_t Step2ReverseStep(uint32_t direction) {
  return direction <= kDirSouthEast ? (direction + 4) % 8 : kDirNone;
}

int32_t RelStep(T_IPOINT2D* point, uint32_t direction) { return MoveBy(point, direction, +1); }

int32_t ReverseRelStep(T_IPOINT2D* point, uint32_t direction) { return MoveBy(point, direction, -1); }

int32_t RelStepInvertY(T_IPOINT2D* point, uint32_t direction) { return MoveBy(point, direction, -1); }

int32_t ReverseStepInvertY(T_IPOINT2D* point, uint32_t direction) { return MoveBy(point, direction, +1); }

int32_t LinearStepsDDA(const T_IPOINT2D* from, const T_IPOINT2D* to, uint32_t* steps, uint32_t* count) {
  if (count != nullptr) *count = 0;
  if (from == nullptr || to == nullptr || steps == nullptr || count == nullptr) return kInvalidArg;
  // *count, zeroed above, doubles as the write index. From (0, 0) to (5, 2) the steps are 0, 7, 0,
  // 0, 7.
  ForEachLineStep(*from, *to, [&](uint32_t direction) { steps[(*count)++] = direction; });
  return kOk;
}

} // namespace Tarvel3
