/*
 * Builds filled-in event records for tests. Each record builder stamps the header with the size of
 * its own record type and the event type, since HandleEvent refuses a record shorter than its type
 * needs, then sets the fields it was given and leaves the rest zero. The mouse builders take their
 * coordinates from MakePoint.
 */
#include "Gestra/testing/ToolEvents.h"

namespace GestraTesting {

using namespace Gestra;

ToolEventCoords MakePoint(int32_t x, int32_t y) {
  ToolEventCoords point{};
  point.device = {x, y};
  // Both conversions are exact: a double holds any int32_t.
  point.logic = {double(x), double(y)};
  point.real = {double(x), double(y), 0.0};
  return point;
}

ToolEventMouseClick MakeClick(uint32_t type, int32_t x, int32_t y, uint32_t button) {
  ToolEventMouseClick event{};
  event.hdr = {sizeof event, type};
  event.pt = MakePoint(x, y);
  event.button = button;
  return event;
}

ToolEventMouseMove MakeMove(int32_t x, int32_t y, uint32_t buttons) {
  ToolEventMouseMove event{};
  event.hdr = {sizeof event, kToolEventMouseMove};
  event.pt = MakePoint(x, y);
  event.buttons = buttons;
  return event;
}

ToolEventKeyDown MakeKey(uint32_t key) {
  ToolEventKeyDown event{};
  event.hdr = {sizeof event, kToolEventKeyDown};
  event.key = key;
  return event;
}

ToolEventDocDisplay MakeDocDisplay(uint32_t code) {
  return ToolEventDocDisplay{{sizeof(ToolEventDocDisplay), kToolEventDocDisplay}, code};
}

ToolEventDoAction MakeAction(uint32_t action, uint32_t closed) {
  ToolEventDoAction event{};
  event.hdr = {sizeof event, kToolEventDoAction};
  event.action = action;
  event.closed = closed;
  return event;
}

}  // namespace GestraTesting
