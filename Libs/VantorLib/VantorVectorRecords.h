// The records a vector collection keeps: one VS_VANTORVECTOR per vector in the collection's record
// list, each owning its vertex list and, by kind, its text, font and hatch boundary list. The project
// file writer and reader and the exporters read and fill them directly (through IVantorVectorsImp's
// record operations, which keep the collection's indexes in step).
#pragma once

#include "Fundal/FundalTypes.h"
#include "VantorLib/VantorVectorTypes.h"

#include <cstdint>

namespace Contara {
class IPtrList;
class IRecList;
}  // namespace Contara

namespace Pictal {
struct GfxDrawTargetText2PFontSettings;
}

namespace VantorLib {

class IVantorVectorImp;

// A stored vertex. Path index and the two 16-bit values are used by hatch path vertices only.
struct VS_VANTORVECTORVERTEX {
  Fundal::T_POINT2D image;
  Fundal::T_POINT3D world;
  uint32_t path;
  uint16_t segmentKind;  // hatch: 0 polygon vertex, 1 centre or rim point of a circle path
  uint16_t secondValue;  // hatch: kept and given back
};

inline constexpr uint16_t kHatchSegmentPolygon = 0;
inline constexpr uint16_t kHatchSegmentCircle = 1;

// Spline flag byte: bit 0 closed, bits 1 to 5 the degree (3 to 31), bits 6 and 7 kept.
inline constexpr uint8_t kSplineClosed = 0x01;
inline constexpr uint8_t kSplineDegreeShift = 1;
inline constexpr uint8_t kSplineDegreeMask = 0x3E;
inline constexpr uint32_t kSplineMinDegree = 3;
inline constexpr uint32_t kSplineMaxDegree = 31;
inline constexpr uint32_t kSplineDefaultDegree = 4;

// Hatch flag byte: bit 0 associative.
inline constexpr uint8_t kHatchAssociative = 0x01;

struct VantorHatchPart {
  char name[64];  // pattern name; empty: solid fill
  double angle;   // radians
  double scale;
  uint32_t fillMode;            // kept and given back
  Contara::IPtrList* boundary;  // unique identifiers of the boundary vectors, stored as pointer values
  uint8_t flags;
};

struct VS_VANTORVECTOR {
  VantorVectorRuntimeID_Dymmy runtimeId;
  VantorVectorKind kind;
  VantorVectorUniqueID_Dymmy uniqueId;
  void* appRef;  // the main program's; never stored in files
  VantorVectorUniqueID_Dymmy parentUniqueId;
  uint32_t layer;               // index into the collection's layer table
  char code[64];                // unique in the collection without regard to case
  Contara::IRecList* vertices;  // VS_VANTORVECTORVERTEX records
  int32_t color;                // -1 by layer, -2 by block
  int32_t lineWidth;            // kVectorWidthByLayer, kVectorWidthByBlock or a width
  char lineStyle[128];          // "BYLAYER", "BYBLOCK" or a line-type name
  double lineStyleScale;
  char* text;                                     // malloc'd copy or null
  Pictal::GfxDrawTargetText2PFontSettings* font;  // own settings or null
  uint32_t flags;
  double z;  // the z of every vertex while kVectorOwnZ is clear
  double elevation;
  uint8_t splineFlags;       // kind 12
  VantorHatchPart hatch;     // kind 13
  IVantorVectorImp* object;  // the interface object over this record while one exists
};

}  // namespace VantorLib
