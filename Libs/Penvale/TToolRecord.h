// Room for any notification record a CAD tool sends: every member begins with the notification header,
// so the header can be read whatever record was built.
#pragma once

#include "Penvale/CADToolRecords.h"

namespace Penvale {

union TToolRecord {
  ToolNotificationHdr hdr;
  ToolNotifyOnePoint one;
  ToolNotifyTwoPoints two;
  ToolNotifyThreePoints three;
  ToolNotifyFourPoints four;
  ToolNotifyTwoPointsValue twoValue;
  ToolNotifyVertexList vertexList;
  ToolNotifyPolyline polyline;
  ToolNotifyText text;
  ToolNotifyZoom zoom;
  ToolNotifySelect select;
  ToolNotifyHandleDrag handleDrag;
};

}  // namespace Penvale
