// Hatching a figure given in a device's frame, whose y axis points down (window, page and preview
// pixels). A pattern's angles, its families' and the figure's own, run counter-clockwise with y up,
// as in world coordinates and in the DXF; hatched in the device's frame as they stand they would
// turn the other way, and a family's origin and shift would be mirrored too. So the figure is
// hatched in the mirror image of the device's frame (y negated), which has y up, and every segment
// is mirrored back: the pattern looks on the device as it does in the world.
//
// Inline so that a user of the registry's interface alone (the display lists) needs no library.
#pragma once

#include <cstdint>

#include "Fundal/DSStruct.h"
#include "Fundal/ResultCodes.h"
#include "Stripel/HatchRecords.h"
#include "Stripel/IHatchRegistry.h"

namespace Stripel {

namespace ydown_detail {

inline Fundal::T_POINT2D Mirrored(Fundal::T_POINT2D p) { return {p.x, -p.y}; }

inline int32_t MirroredPoint(uint32_t index, HatchFigurePt* point, uintptr_t user) {
  const HatchFigureParms& device = *reinterpret_cast<const HatchFigureParms*>(user);
  if (device.points != nullptr) {
    *point = device.points[index];
  } else if (const int32_t answer = device.pointProc(index, point, device.pointUser); answer != Fundal::kOk) {
    return answer;
  }
  point->y = -point->y;
  return Fundal::kOk;
}

inline int32_t MirroredRecord(HatchFigDrawProcParms* record) {
  const HatchFigureParms& device = *reinterpret_cast<const HatchFigureParms*>(record->user);
  HatchFigDrawProcParms back = *record;
  back.user = device.drawUser;
  if (back.kind == kHatchDrawSegment) {
    back.p1 = Mirrored(back.p1);
    back.p2 = Mirrored(back.p2);
  }
  return device.drawProc(&back);
}

} // namespace ydown_detail

// IHatchRegistry::HatchFigure for a figure whose points, base point and clip rectangle are device
// coordinates (y down): the same answers, and the same flags and segment count in *parms afterwards;
// the draw procedure gets device coordinates. The angle is the pattern's as seen (counter-clockwise
// on the device). A record the registry would refuse goes to it unchanged, for its answer.
inline int32_t HatchFigureYDown(IHatchRegistry& registry, HatchFigureParms* parms) {
  if (Fundal::DSStructSize(parms) < sizeof(HatchFigureParms) || parms->drawProc == nullptr ||
      (parms->points == nullptr && parms->pointProc == nullptr)) {
    return registry.HatchFigure(parms);
  }
  HatchFigureParms mirrored = *parms;
  mirrored.points = nullptr;
  mirrored.pointProc = &ydown_detail::MirroredPoint;
  mirrored.pointUser = reinterpret_cast<uintptr_t>(parms);
  mirrored.drawProc = &ydown_detail::MirroredRecord;
  mirrored.drawUser = reinterpret_cast<uintptr_t>(parms);
  mirrored.basePoint = ydown_detail::Mirrored(parms->basePoint);
  mirrored.clipRect = {parms->clipRect.xMin, -parms->clipRect.yMax, parms->clipRect.xMax, -parms->clipRect.yMin};
  const int32_t answer = registry.HatchFigure(&mirrored);
  parms->flags = mirrored.flags;
  parms->segmentCount = mirrored.segmentCount;
  return answer;
}

} // namespace Stripel
