// The entity data records: every entity of a drawing is one size-prefixed record that begins with
// CADEntityDataHdr and goes on with the fields of its kind, and the small records callers exchange
// vertices and font settings in.
//
// Records are made, copied and freed only by the drawing's entity creator (ICADEntityCreator): never
// copy one with memcpy into another record, since a record owns its lists and text. Fields keep their
// order with natural alignment (nothing is persisted); size words hold sizeof the record, and every
// operation that takes a record refuses (kInvalidArg) one whose size word is below what it reads.
#pragma once

#include "Fundal/FundalTypes.h"
#include "Trigal/TrxBBox3D.h"

#include <cstdint>

namespace Contara {
class IPtrList;
class IRecList;
} // namespace Contara

namespace Planora {

class ICADEntity;

// The runtime id of an entity: the node of its record in the drawing's entity list. Opaque.
struct CADEntityRuntimeID_Dummy;

// -- Kind codes (CADEntityDataHdr::Type) ----------------------------------------------------------
inline constexpr uint16_t kCADKindPoint = 1;
inline constexpr uint16_t kCADKindLine = 2;
inline constexpr uint16_t kCADKindPolyline = 3;
inline constexpr uint16_t kCADKindRect = 4;
inline constexpr uint16_t kCADKindSquare = 5;
inline constexpr uint16_t kCADKindCircle = 6;
inline constexpr uint16_t kCADKindArc = 7;
inline constexpr uint16_t kCADKindEllipse = 8; // reserved: no record, never made
inline constexpr uint16_t kCADKindTriangle = 9;
inline constexpr uint16_t kCADKindText = 10;
inline constexpr uint16_t kCADKindHatch = 11;
inline constexpr uint16_t kCADKindBlock = 12;  // reserved: the standard creator makes none
inline constexpr uint16_t kCADKindInsert = 13; // reserved: the standard creator makes none
inline constexpr uint16_t kCADKindXLine = 14;
inline constexpr uint16_t kCADKindSpline = 15;
inline constexpr uint16_t kCADKindEllipseArc = 16; // reserved: no record, never made
// From here up the kinds belong to the application (a creator subclass makes them, a render callback
// draws them); the engine treats them through the header alone.
inline constexpr uint16_t kCADKindFirstApplication = 0xF000;

// -- Flag bits (CADEntityDataHdr::Flags) ------------------------------------------------------------
inline constexpr uint32_t kCADFlagSelected = 0x1;     // set and cleared only by the drawing's selection
inline constexpr uint32_t kCADFlagsSuppressed = 0x1E; // any of these: not drawn, not selectable, box
                                                      // changes not reported
inline constexpr uint32_t kCADFlagNotSelectable = 0x40;
inline constexpr uint32_t kCADFlagEntityZ = 0x4000;    // one Z for all points of the entity
inline constexpr uint32_t kCADFlagHasZ = 0x8000;       // Z holds a value
inline constexpr uint32_t kCADFlagWithoutZ = 0x10000;  // read by ChangeFlag (see ICADEntity)
inline constexpr uint32_t kCADFlagClosed = 0x10000000; // polyline and spline
// A copy loses the selection, the suppression bits and the not-selectable bit.
inline constexpr uint32_t kCADFlagsClearedByCopy = 0x5F;
// Selection needs none of these.
inline constexpr uint32_t kCADFlagsUnselectable = kCADFlagsSuppressed | kCADFlagNotSelectable;

// -- Values that defer to the layer or the block --------------------------------------------------
inline constexpr uint32_t kCADColorByLayer = 0x01000000;
inline constexpr uint32_t kCADColorByBlock = 0x02000000;
inline constexpr int16_t kCADWidthByLayer = -32768;
inline constexpr int16_t kCADWidthByBlock = -32767;
inline constexpr char kCADStyleByLayer[] = "BYLAYER";
inline constexpr char kCADStyleByBlock[] = "BYBLOCK";
inline constexpr char kCADStyleContinuous[] = "CONTINUOUS";
// What BYBLOCK resolves to.
inline constexpr uint32_t kCADColorOfBlock = 255;
inline constexpr int16_t kCADWidthOfBlock = 1;

inline constexpr uint32_t kCADLineStyleChars = 256; // line-style and layer names, terminator included

// The header every entity record begins with.
struct CADEntityDataHdr {
  uint32_t Size;  // the whole record, kind fields included
  uint16_t Type;  // kind code
  uint32_t AppID; // free for the application; the drawing searches by it
  uint32_t Flags; // kCADFlag... bits; other bits are stored and copied
  uintptr_t AppData[4];
  CADEntityRuntimeID_Dummy* RuntimeID; // set by the drawing when it inserts the record
  ICADEntity* EntityIntf;              // the record's interface object while one exists
  CADEntityDataHdr* SelPrev;           // towards the oldest selection; null when not selected
  CADEntityDataHdr* SelNext;           // towards the newest
  uint32_t Layer;                      // index into the drawing's layer table
  uint32_t Color;                      // kCADColorByLayer, kCADColorByBlock or a draw-target colour
  char LineStyle[kCADLineStyleChars];  // "BYLAYER", "BYBLOCK" or a style name, zero-terminated
  int16_t LineWidth;                   // kCADWidthByLayer, kCADWidthByBlock or a draw-target width
  double Z;                            // the entity-wide Z while kCADFlagEntityZ and kCADFlagHasZ are set
  double ZElevation;                   // the entity reaches from Z to Z + ZElevation
  Trigal::T_BBOX3D BBox;
};

// -- Kind records ------------------------------------------------------------------------------------

struct CADEntityData_Point {
  CADEntityDataHdr Hdr;
  Fundal::T_POINT2D Pt;
};

struct CADEntityData_Line {
  CADEntityDataHdr Hdr;
  Fundal::T_POINT2D P1;
  Fundal::T_POINT2D P2;
  double Z1; // P1's own Z while bit 0 of PointZFlags is set
  double Z2; // P2's own Z while bit 1 is set
  uint32_t PointZFlags;
};

// One vertex of a polyline, the record type of CADEntityData_Polyline::Vertices.
struct CADEntityPolylineVertex {
  double x;
  double y;
  double z; // the vertex's own Z while bit 0 of flags is set
  uint32_t flags;
};

struct CADEntityData_Polyline {
  CADEntityDataHdr Hdr;
  uint32_t MaxPtCount;         // 0xFFFFFFFF: no limit
  Contara::IRecList* Vertices; // CADEntityPolylineVertex records, owned
};

// Rectangle (kind 4) and square (kind 5); edge k runs from V[k] to V[(k + 1) % 4].
struct CADEntityData_Rect {
  CADEntityDataHdr Hdr;
  Fundal::T_POINT2D V[4];
};

struct CADEntityData_Circle {
  CADEntityDataHdr Hdr;
  Fundal::T_POINT2D Center;
  Fundal::T_POINT2D RadiusPt; // a point on the circle
};

struct CADEntityData_Arc {
  CADEntityDataHdr Hdr;
  Fundal::T_POINT2D P1; // start
  Fundal::T_POINT2D P2; // end
  Fundal::T_POINT2D P3; // a point of the arc between them
};

struct CADEntityData_Triangle {
  CADEntityDataHdr Hdr;
  Fundal::T_POINT2D V[3];
};

struct CADEntityData_Text {
  CADEntityDataHdr Hdr;
  Fundal::T_POINT2D P1; // anchor
  Fundal::T_POINT2D P2; // gives the direction
  // Owned; made with Toolra::NewArrayNoThrow<char>(length + 1), freed with delete[]. Null: no text.
  char* Text;
  char FontFace[256];
  int32_t FontHeight;
  int32_t FontSize2;
  uint32_t FontStyle; // bits 0-11 as GfxDrawTargetText2PFontSettings::flags
};

struct CADEntityData_Hatch {
  CADEntityDataHdr Hdr;
  uint32_t HatchFlags; // bit 0: associative
  char HatchName[64];  // empty: solid fill
  double HatchAngle;   // radians
  double HatchScaleFactor;
  uint32_t HatchFillMode;          // Stripel's kHatchFill... rules
  Contara::IPtrList* PathEntities; // ICADEntity pointers, held without a reference; owned list
  Contara::IRecList* PathVertices; // Stripel::HatchFigurePt records; owned list
};

// The reserved block kind: the header alone.
struct CADEntityData_Block {
  CADEntityDataHdr Hdr;
};

struct CADEntityData_XLine {
  CADEntityDataHdr Hdr;
  Fundal::T_POINT2D P1;
  Fundal::T_POINT2D P2;
};

struct CADEntityData_Spline {
  CADEntityDataHdr Hdr;
  uint32_t MaxPtCount; // 0xFFFFFFFF: no limit
  // Owned; each item a Fundal::T_POINT2D made with Toolra::NewNoThrow and deleted by the list's
  // clear procedure.
  Contara::IPtrList* CtrlPoints;
  uint8_t Degree; // bits 0-4, 1 to 31
};

// The size of the record of a kind the standard creator makes; 0 for every other kind.
inline uint32_t CADEntityRecordSize(uint32_t kind) {
  switch (kind) {
  case kCADKindPoint: return sizeof(CADEntityData_Point);
  case kCADKindLine: return sizeof(CADEntityData_Line);
  case kCADKindPolyline: return sizeof(CADEntityData_Polyline);
  case kCADKindRect:
  case kCADKindSquare: return sizeof(CADEntityData_Rect);
  case kCADKindCircle: return sizeof(CADEntityData_Circle);
  case kCADKindArc: return sizeof(CADEntityData_Arc);
  case kCADKindTriangle: return sizeof(CADEntityData_Triangle);
  case kCADKindText: return sizeof(CADEntityData_Text);
  case kCADKindHatch: return sizeof(CADEntityData_Hatch);
  case kCADKindXLine: return sizeof(CADEntityData_XLine);
  case kCADKindSpline: return sizeof(CADEntityData_Spline);
  default: return 0;
  }
}

// -- Exchange records ----------------------------------------------------------------------------------

// Hatch path vertex kinds (CADEntityHatchPathVertex::kind, Stripel::HatchFigurePt::kind).
inline constexpr uint16_t kCADPathCorner = 0;
inline constexpr uint16_t kCADPathCircleCentre = 1; // the next vertex lies on the circle

// One boundary vertex handed to a hatch.
struct CADEntityHatchPathVertex {
  uint32_t size;
  uint16_t kind;
  int16_t flag; // neither stored nor read by the hatch entity
  uint32_t path;
  Fundal::T_POINT2D point;
};

// The font of a text entity, field for field Pictal's GfxDrawTargetText2PFontSettings.
struct CADEntityTextFontSettings {
  uint32_t size;
  char face[256];
  int32_t height;
  int32_t secondSize;
  uint32_t style;
};

} // namespace Planora
