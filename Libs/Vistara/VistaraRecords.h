// The records that cross the display list's boundary: a group's application references, the record
// that names a group, the font of a text op and the parameters of one replay.
//
// Size-prefixed records hold sizeof(record) in their size word; receivers refuse a smaller one.
// Coordinates are integer device coordinates.
#pragma once

#include <cstdint>
#include <cstring>

#include "Fundal/FundalTypes.h"

namespace Contara {
struct TRecListNodeType_Dummy;
}

namespace Vistara {

class IDisplayListRender;

// -- Groups -------------------------------------------------------------------------------------------------

// 16 bytes the application chooses for each group. The display list stores and returns them and
// compares only the key, the first sizeof(void*) bytes: the main program puts the drawn object's
// interface pointer there.
struct TVistaraGroupAppRefs {
  uint8_t bytes[16];
};

inline constexpr std::size_t kGroupKeyBytes = sizeof(void*);

// References whose key is `object`'s address, the other bytes zero.
inline TVistaraGroupAppRefs GroupRefsOf(const void* object) {
  TVistaraGroupAppRefs refs{};
  std::memcpy(refs.bytes, &object, kGroupKeyBytes);
  return refs;
}

// The object whose address is the key.
inline void* GroupKeyObject(const TVistaraGroupAppRefs& refs) {
  void* object = nullptr;
  std::memcpy(&object, refs.bytes, kGroupKeyBytes);
  return object;
}

inline bool SameGroupKey(const TVistaraGroupAppRefs& a, const TVistaraGroupAppRefs& b) {
  return std::memcmp(a.bytes, b.bytes, kGroupKeyBytes) == 0;
}

// The block of a recorded op: the node of its block in the list's block list.
using DLBlockHandle = Contara::TRecListNodeType_Dummy*;

// Names a group (size-prefixed; the complete record is required where the size is checked).
struct TVistaraOpInfo {
  uint32_t size;
  TVistaraGroupAppRefs refs;
  DLBlockHandle block; // the begin op's block; null: find the group by its references
  uint32_t opIndex;    // the begin op's index in its block; the low 16 bits are used
  Fundal::T_IRECT2D box;
};

// Flag bits of a recorded group, also the renderer's BeginGroup flags (bit 0 only).
inline constexpr uint8_t kDLGroupSelected = 0x01;
inline constexpr uint8_t kDLGroupHasSubgroups = 0x02;
inline constexpr uint8_t kDLGroupOutsideClip = 0x04; // the group missed the clip at the last replay

// -- Texts --------------------------------------------------------------------------------------------------

// Flag word of DLFontDef.
inline constexpr uint16_t kDLFontBold = 0x0001;
inline constexpr uint16_t kDLFontItalic = 0x0002;
inline constexpr uint16_t kDLFontStyle2 = 0x0004;
inline constexpr uint16_t kDLFontUnderline = 0x0008;
inline constexpr uint16_t kDLFontStyle4 = 0x0010;
inline constexpr uint16_t kDLFontAlignMask = 0x0060; // 0 from the first point, 1 centred, 2 to the second
inline constexpr int kDLFontAlignShift = 5;
inline constexpr uint16_t kDLFontField7Mask = 0x0180; // a two-bit field the display list carries

// The font of a text op.
struct DLFontDef {
  char faceName[64]; // zero-terminated
  int16_t height;    // device pixels, negative for a character height (the platform's convention)
  uint16_t flags;    // kDLFont...
};

// Longest text a text op keeps, in bytes.
inline constexpr std::size_t kDLTextBytes = 128;

// -- Replay -------------------------------------------------------------------------------------------------

// Flag bit of TVistaraExecuteParms::flags: replay only selected groups.
inline constexpr uint32_t kDLExecSelectedOnly = 0x02;

// The parameters of one replay (size-prefixed; the complete record is required).
//
// A recorded point (x, y) reaches the renderer as: c = trunc(x + inputOffsetX, y + inputOffsetY);
// the renderer's CvtPoint converts c; lines and points are clipped to clipRect (borders included);
// out = trunc(c + outputOffset). Truncation is toward zero. Group boxes are tested against clipRect
// as recorded.
struct TVistaraExecuteParms {
  uint32_t size;
  Fundal::T_RECT2D clipRect;
  double inputOffsetX;
  double inputOffsetY;
  double outputOffsetX;
  double outputOffsetY;
  double hatchScale; // multiplies the scale recorded with each hatch
  IDisplayListRender* renderer;
  uint32_t flags; // kDLExecSelectedOnly; no other bit is read
};

// -- Options ------------------------------------------------------------------------------------------------

// Option 0: hatches are replayed (1 after construction) or drawn as nothing (0).
inline constexpr uint32_t kDLOptionHatchReplay = 0;

} // namespace Vistara
