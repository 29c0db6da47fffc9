/*
 * Writes and reads a verdict's chunk body through a cursor that moves forward field by field. No
 * offsets are named, so the put and get functions must list the same fields in the same order, or
 * everything after the first difference is read wrongly.
 */
#include "VantorLib/VantorPrjVerdict.h"

#include "VantorLib/VantorPrjFormat.h"
#include "VantorLib/VantorRectificationVerdict.h"

#include <array>

namespace VantorLib::PrjFormat {

namespace {

// The doubles of the head from offset 16, in their order.
template <class Verdict>
auto HeadNumbers(Verdict& v) {
  // Pointers let one list serve both directions: the writer reads through them, the reader stores.
  // Eleven doubles from offset 16 end at 16 + 11 x 8 = 104, where the points begin.
  return std::array{&v.regionOffPerPx, &v.noisePx, &v.regionOff, &v.focalApart, &v.omega, &v.fi,
                    &v.kappa,          &v.focalDist, &v.opticalAxis.x, &v.opticalAxis.y, &v.infoFocalDist};
}

}  // namespace

void PutRectificationVerdict(uint8_t* at, uint32_t srcId, uint32_t cmpId, const TRectificationVerdict& verdict) {
  TPutBytes io(at);
  io.U32(srcId), io.U32(cmpId), io.U32(verdict.flags), io.U32(uint32_t(verdict.points.size()));
  for (const double* number : HeadNumbers(verdict)) io.F64(*number);
  for (const TRectificationVerdictPoint& point : verdict.points) {
    io.U32(point.id);
    io.Text(point.code, sizeof point.code);
    io.Point(point.photoPt);
    io.F64(point.objPt.x), io.F64(point.objPt.y), io.F64(point.objPt.z);
  }
}

void GetRectificationVerdict(const uint8_t* at, TRectificationVerdict& verdict) {
  TGetBytes io(at);
  // The identifiers are read only to step over them; the caller doesn't receive them.
  uint32_t ids[2] = {}, count = 0;
  io.U32(ids[0]), io.U32(ids[1]), io.U32(verdict.flags), io.U32(count);
  for (double* number : HeadNumbers(verdict)) io.F64(*number);
  verdict.points.assign(count, {});
  for (TRectificationVerdictPoint& point : verdict.points) {
    io.U32(point.id);
    io.Text(point.code, sizeof point.code);
    io.Point(point.photoPt);
    io.F64(point.objPt.x), io.F64(point.objPt.y), io.F64(point.objPt.z);
  }
}

}  // namespace VantorLib::PrjFormat
