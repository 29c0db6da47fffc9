// The records the CAD tools send: notification payloads (action done, code 3, and feedback, code 4)
// and rubber-band draw requests, with the text tool's font record.
//
// Like the Gestra records they are packed to 4 bytes and begin with their size. Notifications begin
// with the 16-byte Gestra header, so their payload starts at offset 16; pointers (the vertex list, the
// text) and the grip drag's entity reference are 8 bytes wide. Draw requests begin with the 12-byte
// request header and end with the flags word; every tool sets kToolDrawFlagDraw except the selection
// window, whose flags the owner does not read.
#pragma once

#include "Gestra/ToolRecords.h"

#include <cstddef>
#include <cstdint>

namespace Contara {
class IPtrList;
}

namespace Penvale {

using Gestra::ToolDrawRequestHdr;
using Gestra::ToolEventCoords;
using Gestra::ToolNotificationHdr;

// Draw-request kinds.
enum TToolDrawKind : uint32_t {
  kToolDrawWindow = 0,         // dotted window rectangle, corners p1 and p2
  kToolDrawLine = 10,          // line p1 to p2
  kToolDrawRectangle = 20,     // axis-parallel rectangle, corners p1 and p2
  kToolDrawCircle = 30,        // circle centred at p1 through p2
  kToolDrawCircle3P = 31,      // circle through three points
  kToolDrawArc3P = 40,         // arc through three points
  kToolDrawText = 50,          // ToolDrawText
  kToolDrawDisplacement = 90,  // displacement from p1 to p2
  kToolDrawMirror = 120,       // mirror axis p1 p2
  kToolDrawRotation = 121,     // ToolDrawTwoPointsValue with the angle
  kToolDrawScaling = 122,      // ToolDrawTwoPointsValue with the distance
  kToolDrawStretch = 123,      // ToolDrawFourPoints
  kToolDrawGrip = 300,         // ToolDrawHandleDrag
  kToolDrawSpline = 400,       // ToolDrawSpline
  kToolDrawXLine = 500,        // construction line through p1 and p2
};

// The grip drag's references before SetHandleRefs.
inline constexpr uint64_t kNoHandleRef1 = 0xFFFFFFFF;
inline constexpr uint32_t kNoHandleRef2 = 0xFFFFFFFF;

// Flags word of the polyline's action-done record and of the text records.
inline constexpr uint32_t kToolFlagClosed = 1;   // polyline: the figure is closed
inline constexpr uint32_t kToolFlagSnapped = 1;  // text: the snapped group is the one to use

#pragma pack(push, 4)

// -- Notification payloads --------------------------------------------------------------

struct ToolNotifyOnePoint {
  ToolNotificationHdr hdr;
  ToolEventCoords p1;
};

struct ToolNotifyTwoPoints {
  ToolNotificationHdr hdr;
  ToolEventCoords p1;
  ToolEventCoords p2;
};

struct ToolNotifyThreePoints {
  ToolNotificationHdr hdr;
  ToolEventCoords p1;
  ToolEventCoords p2;
  ToolEventCoords p3;
};

struct ToolNotifyFourPoints {
  ToolNotificationHdr hdr;
  ToolEventCoords p1;
  ToolEventCoords p2;
  ToolEventCoords p3;
  ToolEventCoords p4;
};

// Rotate (the angle in radians) and scale (the distance).
struct ToolNotifyTwoPointsValue {
  ToolNotificationHdr hdr;
  ToolEventCoords p1;
  ToolEventCoords p2;
  double value;
};

// Spline and free hand: the tool's own list of ToolEventCoords records, readable during the call only.
struct ToolNotifyVertexList {
  ToolNotificationHdr hdr;
  Contara::IPtrList* vertices;
};

struct ToolNotifyPolyline {
  ToolNotificationHdr hdr;
  Contara::IPtrList* vertices;
  uint32_t flags;  // kToolFlagClosed
};

// The text tool's font; receivers accept any size of at least this record's. The sizes are in tenths of
// a point, the unit of the text entities they make, so that a size of 10.5 points makes texts of 10.5.
struct ToolTextFontSettings {
  uint32_t size;
  char faceName[256];  // zero-terminated
  int32_t height;      // tenths of a point
  int32_t secondSize;  // tenths of a point
  int32_t bold;  // 0 or 1
  int32_t italic;
  int32_t extraStyle;  // carried into the text entity's style bit 4
  int32_t underline;
  int32_t alignment;  // 0 left, 1 centre, 2 right
};

// The anchor, a direction point and the angle (radians) of the vector from the direction point back to
// the anchor.
struct ToolTextPointGroup {
  ToolEventCoords anchor;
  ToolEventCoords direction;
  double angle;
};

// Action done: `first` is the plain group and `second` the snapped one; feedback: the other way round.
// With kToolFlagSnapped set the snapped group is the one to use. `text` is the tool's own text (null
// when it has none), readable during the call only.
struct ToolNotifyText {
  ToolNotificationHdr hdr;
  uint32_t flags;
  ToolTextPointGroup first;
  ToolTextPointGroup second;
  const char* text;
  ToolTextFontSettings font;
};

// Zoom, action done and feedback.
struct ToolNotifyZoom {
  ToolNotificationHdr hdr;
  uint32_t mode;
  ToolEventCoords p1;
  ToolEventCoords p2;
};

// Selection: in the action-done record `flag` is the pick flag (1: the window is a pick), in feedback
// the press flag (1: the press that may start a window).
struct ToolNotifySelect {
  ToolNotificationHdr hdr;
  ToolEventCoords p1;
  ToolEventCoords p2;
  uint32_t flag;
};

// Grip drag, action done and feedback: the grip's new position, the entity and the grip index.
struct ToolNotifyHandleDrag {
  ToolNotificationHdr hdr;
  ToolEventCoords point;
  uint64_t handleRef1;  // the entity's runtime id
  uint32_t handleRef2;  // the grip's index
};

// -- Draw requests ---------------------------------------------------------------------------

struct ToolDrawTwoPoints {
  ToolDrawRequestHdr hdr;
  ToolEventCoords p1;
  ToolEventCoords p2;
  uint32_t flags;
};

struct ToolDrawThreePoints {
  ToolDrawRequestHdr hdr;
  ToolEventCoords p1;
  ToolEventCoords p2;
  ToolEventCoords p3;
  uint32_t flags;
};

struct ToolDrawFourPoints {
  ToolDrawRequestHdr hdr;
  ToolEventCoords p1;
  ToolEventCoords p2;
  ToolEventCoords p3;
  ToolEventCoords p4;
  uint32_t flags;
};

struct ToolDrawTwoPointsValue {
  ToolDrawRequestHdr hdr;
  ToolEventCoords p1;
  ToolEventCoords p2;
  uint32_t reserved;
  double value;
  uint32_t flags;
  uint32_t reserved2;
};

// The owner draws a dotted line from p1 to p2 and the text turned by `angle` minus pi.
struct ToolDrawText {
  ToolDrawRequestHdr hdr;
  ToolEventCoords p1;
  ToolEventCoords p2;
  const char* text;  // may be null
  ToolTextFontSettings font;
  double angle;
  uint32_t flags;
};

struct ToolDrawHandleDrag {
  ToolDrawRequestHdr hdr;
  ToolEventCoords point;
  uint64_t handleRef1;
  uint32_t handleRef2;
  uint32_t flags;
};

// The spline through the listed vertices, then p1 and p2.
struct ToolDrawSpline {
  ToolDrawRequestHdr hdr;
  Contara::IPtrList* vertices;
  ToolEventCoords p1;
  ToolEventCoords p2;
  uint32_t flags;
};

#pragma pack(pop)

static_assert(sizeof(ToolNotifyOnePoint) == 72 && offsetof(ToolNotifyOnePoint, p1) == 16);
static_assert(sizeof(ToolNotifyTwoPoints) == 128 && offsetof(ToolNotifyTwoPoints, p2) == 72);
static_assert(sizeof(ToolNotifyThreePoints) == 184 && offsetof(ToolNotifyThreePoints, p3) == 128);
static_assert(sizeof(ToolNotifyFourPoints) == 240 && offsetof(ToolNotifyFourPoints, p4) == 184);
static_assert(sizeof(ToolNotifyTwoPointsValue) == 136 && offsetof(ToolNotifyTwoPointsValue, value) == 128);
static_assert(sizeof(ToolNotifyVertexList) == 24 && offsetof(ToolNotifyVertexList, vertices) == 16);
static_assert(sizeof(ToolNotifyPolyline) == 28 && offsetof(ToolNotifyPolyline, flags) == 24);
static_assert(sizeof(ToolTextFontSettings) == 288 && offsetof(ToolTextFontSettings, height) == 260 &&
              offsetof(ToolTextFontSettings, secondSize) == 264 &&
              offsetof(ToolTextFontSettings, bold) == 268 && offsetof(ToolTextFontSettings, italic) == 272 &&
              offsetof(ToolTextFontSettings, extraStyle) == 276 &&
              offsetof(ToolTextFontSettings, underline) == 280 &&
              offsetof(ToolTextFontSettings, alignment) == 284);
static_assert(sizeof(ToolNotifyText) == 556 && offsetof(ToolNotifyText, flags) == 16 &&
              offsetof(ToolNotifyText, first) == 20 && offsetof(ToolNotifyText, second) == 140 &&
              offsetof(ToolNotifyText, text) == 260 && offsetof(ToolNotifyText, font) == 268);
static_assert(offsetof(ToolTextPointGroup, direction) == 56 && offsetof(ToolTextPointGroup, angle) == 112);
static_assert(sizeof(ToolNotifyZoom) == 132 && offsetof(ToolNotifyZoom, mode) == 16 &&
              offsetof(ToolNotifyZoom, p1) == 20 && offsetof(ToolNotifyZoom, p2) == 76);
static_assert(sizeof(ToolNotifySelect) == 132 && offsetof(ToolNotifySelect, flag) == 128);
static_assert(sizeof(ToolNotifyHandleDrag) == 84 && offsetof(ToolNotifyHandleDrag, handleRef1) == 72 &&
              offsetof(ToolNotifyHandleDrag, handleRef2) == 80);
static_assert(sizeof(ToolDrawTwoPoints) == 128 && offsetof(ToolDrawTwoPoints, p1) == 12 &&
              offsetof(ToolDrawTwoPoints, p2) == 68 && offsetof(ToolDrawTwoPoints, flags) == 124);
static_assert(sizeof(ToolDrawThreePoints) == 184 && offsetof(ToolDrawThreePoints, flags) == 180);
static_assert(sizeof(ToolDrawFourPoints) == 240 && offsetof(ToolDrawFourPoints, p4) == 180 &&
              offsetof(ToolDrawFourPoints, flags) == 236);
static_assert(sizeof(ToolDrawTwoPointsValue) == 144 && offsetof(ToolDrawTwoPointsValue, value) == 128 &&
              offsetof(ToolDrawTwoPointsValue, flags) == 136);
static_assert(sizeof(ToolDrawText) == 432 && offsetof(ToolDrawText, text) == 124 &&
              offsetof(ToolDrawText, font) == 132 && offsetof(ToolDrawText, angle) == 420 &&
              offsetof(ToolDrawText, flags) == 428);
static_assert(sizeof(ToolDrawHandleDrag) == 84 && offsetof(ToolDrawHandleDrag, handleRef1) == 68 &&
              offsetof(ToolDrawHandleDrag, handleRef2) == 76 && offsetof(ToolDrawHandleDrag, flags) == 80);
static_assert(sizeof(ToolDrawSpline) == 136 && offsetof(ToolDrawSpline, p1) == 20 &&
              offsetof(ToolDrawSpline, p2) == 76 && offsetof(ToolDrawSpline, flags) == 132);

}  // namespace Penvale
