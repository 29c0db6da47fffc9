// The records that pass between a window, its tool manager, the tools, their friends and the owner.
//
// Every record begins with its own size in bytes (sizeof the record) and a receiver refuses a record
// smaller than it needs with kInvalidArg. Records are packed to 4 bytes so that the pointer-free ones
// keep the sizes and offsets the tool protocol has always had; the notification header carries a
// 64-bit third word (a tool id, or the address of the event that caused a feedback record).
// Coordinates: device x grows to the right and device y downwards on the view's canvas; the logic
// point is in the view's working coordinates and the real point in the drawing's real coordinates.
#pragma once

#include "Fundal/FundalTypes.h"

#include <cstddef>
#include <cstdint>

namespace Gestra {

#pragma pack(push, 4)

// One point of an event, as the window took it.
struct ToolEventCoords {
  Fundal::T_IPOINT2D device;  // pixel column and row on the view's canvas
  Fundal::T_POINT2D logic;    // the view's working coordinates; feedback is drawn from it
  Fundal::T_POINT3D real;     // the drawing's real coordinates, z the current elevation
  uint32_t view1;             // the two view words name the view the point was taken in;
  uint32_t view2;             // tools only compare them for equality
};

struct ToolEventHdr {
  uint32_t size;
  uint32_t type;  // TToolEventType
};

enum TToolEventType : uint32_t {
  kToolEventMouseDown = 0,   // ToolEventMouseClick, button pressed
  kToolEventMouseMove = 1,   // ToolEventMouseMove
  kToolEventMouseUp = 2,     // ToolEventMouseClick, button released
  kToolEventMouseClick = 3,  // ToolEventMouseClick: a double click, or a typed point fed as a click
  kToolEventKeyDown = 4,     // ToolEventKeyDown
  kToolEventDocDisplay = 5,  // ToolEventDocDisplay
  kToolEventDoAction = 6,    // ToolEventDoAction
};
inline constexpr uint32_t kToolEventTypeCount = 7;

enum TToolButton : uint32_t {
  kToolButtonNone = 0,
  kToolButtonLeft = 1,
  kToolButtonMiddle = 2,
  kToolButtonRight = 3
};

// Virtual-key codes the tools react to.
enum TToolKey : uint32_t { kToolKeyShift = 16, kToolKeyEscape = 27, kToolKeySpace = 32 };

// Press, release and click.
struct ToolEventMouseClick {
  ToolEventHdr hdr;
  ToolEventCoords pt;
  uint32_t button;  // TToolButton
  uint32_t shift;   // 1 while held
  uint32_t alt;
  uint32_t ctrl;
  uint32_t dblClick;  // 1 when this is the click of a double click
};

struct ToolEventMouseMove {
  ToolEventHdr hdr;
  ToolEventCoords pt;
  uint32_t buttons;  // TToolButton held, kToolButtonNone when none
  uint32_t shift;
  uint32_t alt;
  uint32_t ctrl;
};

struct ToolEventKeyDown {
  ToolEventHdr hdr;
  uint32_t key;  // virtual-key code
  uint32_t reserved;
  uint32_t shift;
  uint32_t alt;
  uint32_t ctrl;
};

// Display codes: around an erase or scroll of the view, and around its painting.
enum TToolDocDisplayCode : uint32_t {
  kToolDocBeforeErase = 0,
  kToolDocAfterErase = 1,
  kToolDocBeforePaint = 2,
  kToolDocAfterPaint = 3,
};

struct ToolEventDocDisplay {
  ToolEventHdr hdr;
  uint32_t code;  // TToolDocDisplayCode
};

inline constexpr uint32_t kToolActionFinish = 0;

struct ToolEventDoAction {
  ToolEventHdr hdr;
  uint32_t action;  // kToolActionFinish
  uint32_t closed;  // non-zero: finish the figure closed
  uint32_t reserved[15];
};

// The smallest record an event of `type` may arrive in; 0 for an unknown type.
constexpr uint32_t EventRecordSize(uint32_t type) {
  constexpr uint32_t kSizes[kToolEventTypeCount] = {sizeof(ToolEventMouseClick), sizeof(ToolEventMouseMove),
                                                    sizeof(ToolEventMouseClick), sizeof(ToolEventMouseClick),
                                                    sizeof(ToolEventKeyDown),    sizeof(ToolEventDocDisplay),
                                                    sizeof(ToolEventDoAction)};
  return type < kToolEventTypeCount ? kSizes[type] : 0;
}

// True when the record is of a known type and holds every field of it.
constexpr bool EventIsWhole(const ToolEventHdr& event) {
  const uint32_t need = EventRecordSize(event.type);
  return need != 0 && event.size >= need;
}

enum TToolNotificationCode : uint32_t {
  kToolNotifyActivated = 0,
  kToolNotifyDeactivated = 1,
  kToolNotifyPhaseChanged = 2,
  kToolNotifyActionDone = 3,
  kToolNotifyFeedback = 4,
  kToolNotifyFeedback2 = 5,
  kToolNotifyEndOfCycle = 6,
};

// A notification; the tool's payload follows. The third word is the tool's id in every record Gestra
// and the tools send, except feedback records, where it is the address of the event that caused it
// (valid only during the call).
struct ToolNotificationHdr {
  uint32_t size;
  uint32_t code;  // TToolNotificationCode
  uint64_t third;
};

// The reason of a draw request drawn in answer to input or a setting; a redraw around a repaint
// passes the TToolDocDisplayCode instead.
inline constexpr uint32_t kToolDrawReasonInput = 4;

// Flags word, the last field of every draw request.
inline constexpr uint32_t kToolDrawFlagDraw = 1;      // clear: the owner draws nothing
inline constexpr uint32_t kToolDrawFlagEmphasis = 2;  // a solid, wide line (line requests only)

// A rubber-band request, drawn in exclusive-or mode: the identical request posted again removes it.
// The kind's payload follows, and last a flags word.
struct ToolDrawRequestHdr {
  uint32_t size;
  uint32_t reason;  // kToolDrawReasonInput or a TToolDocDisplayCode
  uint32_t kind;
};

// A question a tool asks its owner through the manager.
struct ToolQueryHdr {
  uint32_t size;
  uint32_t kind;
};

inline constexpr uint32_t kToolQueryMinTrackSize = 0;

// Query kind 0: the owner overwrites `size` with the smallest drag, in device units, that counts as a
// second point (x and y; z unused).
struct ToolMinTrackQuery {
  ToolQueryHdr hdr;
  Fundal::T_POINT3D size;
};

// Query kind 1: the owner overwrites `size` with the size of one device pixel of its view, at the view's
// zoom, in logic units: how precisely a point clicked there is known.
inline constexpr uint32_t kToolQueryScreenPixel = 1;
struct ToolScreenPixelQuery {
  ToolQueryHdr hdr;
  double size;
};

// Query kind 2: whether the tool's action, taking `point` as its next point, would leave a figure of the
// owner's drawing without size; `clicked` non-zero for a point clicked in the view (known to its screen
// pixel), zero for a typed one (known to its rounding). The owner writes `noSize` (1: it would) and
// answers kOk; kNotImplemented where the action reshapes no figure.
inline constexpr uint32_t kToolQueryFigureSize = 2;
struct ToolFigureSizeQuery {
  ToolQueryHdr hdr;
  ToolEventCoords point;
  uint32_t clicked;
  uint32_t noSize;
};

// A request to the owner about the manager itself; the type's fields follow.
struct ToolMgrRequestHdr {
  uint32_t size;
  uint32_t type;
};

#pragma pack(pop)

static_assert(sizeof(ToolEventCoords) == 56 && offsetof(ToolEventCoords, logic) == 8 &&
              offsetof(ToolEventCoords, real) == 24 && offsetof(ToolEventCoords, view1) == 48 &&
              offsetof(ToolEventCoords, view2) == 52);
static_assert(sizeof(ToolEventHdr) == 8);
static_assert(sizeof(ToolEventMouseClick) == 84 && offsetof(ToolEventMouseClick, pt) == 8 &&
              offsetof(ToolEventMouseClick, button) == 64 && offsetof(ToolEventMouseClick, shift) == 68 &&
              offsetof(ToolEventMouseClick, alt) == 72 && offsetof(ToolEventMouseClick, ctrl) == 76 &&
              offsetof(ToolEventMouseClick, dblClick) == 80);
static_assert(sizeof(ToolEventMouseMove) == 80 && offsetof(ToolEventMouseMove, buttons) == 64 &&
              offsetof(ToolEventMouseMove, ctrl) == 76);
static_assert(sizeof(ToolEventKeyDown) == 28 && offsetof(ToolEventKeyDown, key) == 8 &&
              offsetof(ToolEventKeyDown, shift) == 16 && offsetof(ToolEventKeyDown, ctrl) == 24);
static_assert(sizeof(ToolEventDocDisplay) == 12 && offsetof(ToolEventDocDisplay, code) == 8);
static_assert(sizeof(ToolEventDoAction) == 76 && offsetof(ToolEventDoAction, action) == 8 &&
              offsetof(ToolEventDoAction, closed) == 12);
static_assert(sizeof(ToolNotificationHdr) == 16 && offsetof(ToolNotificationHdr, third) == 8);
static_assert(sizeof(ToolDrawRequestHdr) == 12 && offsetof(ToolDrawRequestHdr, kind) == 8);
static_assert(sizeof(ToolMinTrackQuery) == 32 && offsetof(ToolMinTrackQuery, size) == 8);
static_assert(sizeof(ToolMgrRequestHdr) == 8);

}  // namespace Gestra
