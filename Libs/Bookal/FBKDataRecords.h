// The size-prefixed records a data source fills. Every record begins with its size word, which the
// caller sets to sizeof(record) (at least) before the call; the data source refuses a smaller size with
// kInvalidArg and otherwise clears the record after the size word before filling it. Indices are
// 0-based; texts are zero-terminated.
#pragma once

#include "Fundal/FundalTypes.h"

#include <cstdint>

namespace Bookal {

// -- Points, stations, readings ----------------------------------------------------------------------

// TFBPointData::flags
inline constexpr uint32_t kFBPointFlag = 1u << 0;
inline constexpr uint32_t kFBPointStoredBit1Clear = 1u << 1;
inline constexpr uint32_t kFBPointVariantA = 1u << 2; // stored bit 0 set, variant selector 0
inline constexpr uint32_t kFBPointVariantB = 1u << 3; // stored bit 0 set, variant selector non-zero
inline constexpr uint32_t kFBPointXYPresent = 1u << 4;
inline constexpr uint32_t kFBPointZPresent = 1u << 5;

struct TFBPointData {
  uint32_t size;
  char name[256];
  char description[256];
  uint32_t flags;
  double x, y, z; // 0 when absent, scaled
  uint32_t attribute1, attribute2, attribute3;
  char remark[256];
};

struct TFBStationData {
  uint32_t size;
  uint32_t pointIndex;
  uint32_t reserved;
  double value;
  uint32_t readingCount;
};

struct TFBReadingData {
  uint32_t size;
  uint32_t pointIndex; // the sighted point
  uint32_t reserved;
  double values[9]; // 5 and 6 only with reading layout 0 or 1; 7 to 9 are 100 before 1036
};

// -- Layers, preferences, viewport ------------------------------------------------------------------

// TLTLayerDef::flags
inline constexpr uint32_t kLTLayerFlagA = 1u << 0;
inline constexpr uint32_t kLTLayerFlagB = 1u << 1;

struct TLTLayerDef {
  uint32_t size;
  char name[256];
  int32_t colour; // -1: no colour of its own
  uint32_t lineType;
  uint32_t flags;
};

// Packed: the layout clients of this record rely on has no alignment gaps.
struct [[gnu::packed]] TPreferences {
  uint32_t size;
  char notes[2][256];
  uint8_t angleCode;
  char coordNames[3][16];
  uint8_t coordOrderXY; // non-zero when the file's coordinate order is X, Y
  uint8_t flag23, flag24;
  double real25, real35;
  uint8_t readingLayout;
  double part2Real;
  uint8_t part2Byte10, part2Byte11;
  uint8_t lengthDecimals, angleDecimals, halfDecimal;
  double instrumentErrors[4];
};
static_assert(sizeof(TPreferences) == 630);

// TCADVPSettingsData::flags
inline constexpr uint32_t kCADVPViewFlag = 1u << 0;

struct TCADVPSettingsData {
  uint32_t size;
  uint32_t valueA, valueB;
  int32_t valueC, valueD;
  int32_t widthPx, heightPx;
  double reals1to6[6]; // 1: the drawing scale factor
  double unitsPerPixelX, unitsPerPixelY;
  double reals9to14[6];
  uint32_t flags;
  double real15;
  uint8_t flag2;
};

// -- Entities --------------------------------------------------------------------------------------

enum : uint32_t {
  kFBKEntityNone = 0,
  kFBKEntityPoint = 1,
  kFBKEntityLine = 2,
  kFBKEntityPolyline = 3,
  kFBKEntityPolygon = 4,
  kFBKEntityCircle = 5,
  kFBKEntityArc = 6,
  kFBKEntityText = 7,
  kFBKEntityIsoCurve = 8,
  kFBKEntityArrow = 9,
};

struct TCADEntityHdrData {
  uint32_t size;
  uint32_t kind;
  uint32_t reserved;
  uint32_t layer;
  uint32_t vertexCount;
  uint32_t firstVertex;
  char name[256];
  char description[256];
  int32_t colour; // -1: no colour of its own
  uint32_t font;  // after merging
  int32_t headerValues[7];
};

// Kind-dependent parts of TCADGenericEntityData. Style 1 = stored byte 80, style 2 = byte 88,
// style 3 = the uint16 at 95; pattern 0, 1, 2 or 8 from the line bits.
struct TFBKPointEntity {
  uint32_t pointIndex, style1, style3, pointCode;
};
struct TFBKLineEntity {
  uint32_t style2, style1, style3, pattern;
};
struct TFBKPolylineEntity {
  uint32_t style2, style1, lineBit7, lineBits4to6;
};
struct TFBKPolygonEntity {
  uint32_t style2, style1, pattern;
  double real223;
  uint32_t lineBit7, lineBits4to6;
};
struct TFBKCircleEntity {
  uint32_t style2, style1, style3, pattern;
  double x, y, z; // centre, scaled
  double radius;
};
struct TFBKArcEntity {
  uint32_t style2, style1, style3, pattern;
  double x, y, z;
  double radius;
  double startAngleRad, endAngleRad;
};
struct TFBKTextEntity {
  double x, y, z; // position, scaled
  double text1, text2;
};
struct TFBKIsoCurveEntity {
  uint32_t style2, style1;
  double elevation;
  uint32_t lineBit7, lineBits4to6;
};
struct TFBKArrowEntity {
  uint32_t style2, style1, style3;
};

// TCADGenericEntityData::flags: lines, polylines, polygons
inline constexpr uint32_t kCADLineBit8Clear = 1u << 0;
inline constexpr uint32_t kCADLineBit1Clear = 1u << 1;
inline constexpr uint32_t kCADLineBit15 = 3u << 2; // lines only
inline constexpr uint32_t kCADLineBit12 = 1u << 4; // lines only
// circles, arcs, texts
inline constexpr uint32_t kCADZPresent = 1u << 0;
inline constexpr uint32_t kCADCircleThreeVertices = 1u << 1;
// iso-curves
inline constexpr uint32_t kCADIsoStoredKind4 = 1u << 0;

struct TCADGenericEntityData {
  uint32_t size;
  uint32_t flags;
  union {
    TFBKPointEntity point;
    TFBKLineEntity line;
    TFBKPolylineEntity polyline;
    TFBKPolygonEntity polygon;
    TFBKCircleEntity circle;
    TFBKArcEntity arc;
    TFBKTextEntity text;
    TFBKIsoCurveEntity isoCurve;
    TFBKArrowEntity arrow;
  };
};

// TCADEntityVtxData::flags
inline constexpr uint32_t kCADVertexOwnCoords = 1u << 0;
inline constexpr uint32_t kCADVertexXYPresent = 1u << 1;
inline constexpr uint32_t kCADVertexZPresent = 1u << 2;

struct TCADEntityVtxData {
  uint32_t size;
  uint32_t flags;
  int32_t pointIndex; // -1 for own coordinates
  double x, y, z;     // 0 when absent, scaled
  int32_t colour;     // -1: no colour of its own
};

// -- TIN ---------------------------------------------------------------------------------------------

// TTINSettingsData::flags
inline constexpr uint32_t kTINFlag3 = 1u << 0;
inline constexpr uint32_t kTINFlag1 = 1u << 1;
inline constexpr uint32_t kTINFlag2 = 1u << 2;

struct TTINSettingsData {
  uint32_t size;
  uint32_t triangleCount;
  uint32_t flags;
  char name[256];
  int32_t number; // stored byte minus 1
  uint32_t value;
  double direction[3];
};

struct TTINTrgData {
  uint32_t size;
  uint32_t reserved;
  uint32_t corners[3];
  Fundal::T_POINT3D points[3]; // scaled
};

// A record with its size word set, the rest zero: what an output of a data source starts as.
template <class Record>
Record SizedRecord() {
  Record record{};
  record.size = sizeof record;
  return record;
}

} // namespace Bookal
