// The records of hatching: a pattern definition's header, a figure to hatch with its points, the
// record handed to the caller's draw procedure, and the summary of a pattern's geometry.
//
// Every record begins with its own size in bytes (sizeof the record as declared here); receivers
// refuse a record whose size word is smaller. User values are pointer-sized so that callers can
// pass a pointer to their own record. Angles are radians, counterclockwise from +x.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"

namespace Stripel {

class IHatchHandler;

// Opaque identifier of a definition in the registry; stays valid until the definition is removed.
struct HatchID_Dummy;

// The header every pattern definition begins with; the handler's own data follows it and is part of
// `size`. Texts are NUL-terminated.
struct HatchDefinitionHdr {
  uint32_t size;         // the whole definition, tail included
  char categoryName[64]; // filled by the program after loading
  uint32_t category;     // 1-based category number, compared by EnumHatchDefsByCategory
  char name[64];         // pattern name, compared without regard to case
  char description[128]; // shown in the pattern chooser
  uint32_t reserved1;    // 0
  char file[256];        // the pattern file the definition came from
  uint32_t reserved2;    // 0
  uint32_t indexInFile;  // position among the definitions of its file, from 0
  double previewScale;   // absolute; 0 when the file gives none
};

// -- A figure to hatch ---------------------------------------------------------------------------

// Point kinds of HatchFigurePt::kind; any other value is a vertex.
inline constexpr uint16_t kHatchPtVertex = 0;
inline constexpr uint16_t kHatchPtCircleCentre = 1; // the next point lies on the circle
inline constexpr uint16_t kHatchPtArc = 2;          // this point and the next two: skipped by hatching

struct HatchFigurePt {
  uint32_t path; // boundary path, below HatchFigureParms::pathCount; a path's points are consecutive
  uint16_t kind; // kHatchPt...
  int16_t flag;  // 1 on the points of a path whose inside fill mode 6 cuts out
  double x;
  double y;
};

struct HatchFigDrawProcParms;

// Fills point `index`; kOk, or a failure code that ends the operation with that code.
using HatchFigurePtProc = int32_t (*)(uint32_t index, HatchFigurePt* point, uintptr_t user);
// Receives every output record; its answer is not used (stop through the progress procedure).
using HatchFigDrawProc = int32_t (*)(HatchFigDrawProcParms* record);
// Called once per scanline with the family's progress in percent; 0 stops the operation.
using HatchProgressProc = int32_t (*)(int32_t percent, uintptr_t user);

// Fill rules of HatchFigureParms::fillMode (0 to 6).
inline constexpr uint32_t kHatchFillEvenOdd = 0;    // inside where the scanline crossed an odd count
inline constexpr uint32_t kHatchFillNonZero = 1;    // winding by edge direction, runs merged
inline constexpr uint32_t kHatchFillOnePath = 2;    // inside exactly one path
inline constexpr uint32_t kHatchFillAllPaths = 3;   // inside every path
inline constexpr uint32_t kHatchFillTwoPaths = 4;   // inside two or more paths, runs merged
inline constexpr uint32_t kHatchFillAnyPath = 5;    // inside any path, runs merged
inline constexpr uint32_t kHatchFillCutFlagged = 6; // as 5, minus the inside of paths flagged 1

// Bits of HatchFigureParms::flags (out).
inline constexpr uint8_t kHatchStopped = 0x01;         // the progress procedure stopped the operation
inline constexpr uint8_t kHatchSpacingTooFine = 0x02;  // a family's spacing was below the minimum
inline constexpr uint8_t kHatchPatternTooShort = 0x04; // a dashed family's length was below the minimum

struct HatchFigureParms {
  uint32_t size;
  HatchID_Dummy* defId;
  uint32_t pathCount; // path indices run from 0 to pathCount - 1
  uint32_t pointCount;
  const HatchFigurePt* points; // or null: the points come from pointProc
  HatchFigurePtProc pointProc;
  uintptr_t pointUser;
  HatchFigDrawProc drawProc;
  uintptr_t drawUser;             // copied into every draw record
  uint32_t fillMode;              // kHatchFill...
  Fundal::T_POINT2D basePoint;    // centre of the pattern's rotation, where its origin is measured from
  double scale;                   // pattern units to figure units
  double angle;                   // extra rotation of the whole pattern
  Fundal::T_RECT2D clipRect;      // scanlines outside its x range are skipped
  HatchProgressProc progressProc; // optional
  uintptr_t progressUser;
  double minSpacing;       // families with |spacing| x scale below it are filled solid
  double minPatternLength; // dashed families with pattern length x scale below it likewise
  uint8_t flags;           // out: kHatchStopped, kHatchSpacingTooFine, kHatchPatternTooShort
  uint32_t segmentCount;   // out: segments and dots handed to drawProc
};

// -- Output records --------------------------------------------------------------------------------

// Kinds of HatchFigDrawProcParms::kind: one begin, the segments, one end.
inline constexpr uint32_t kHatchDrawBegin = 0;
inline constexpr uint32_t kHatchDrawEnd = 1;
inline constexpr uint32_t kHatchDrawSegment = 2;

inline constexpr uint32_t kHatchSegmentDot = 0x01; // segFlags: a dot, second point equals the first
inline constexpr uint8_t kHatchEndFailed = 0x01;   // endState: stopped or failed

struct HatchFigDrawProcParms {
  uint32_t size;
  uintptr_t user;                // HatchFigureParms::drawUser
  HatchID_Dummy* defId;          // HatchFigureParms::defId
  const HatchDefinitionHdr* def; // the definition drawn; the built-in solid one for a solid fill
  uint32_t kind;                 // kHatchDraw...
  union {
    Fundal::T_POINT2D p1; // segment start
    uint8_t endState;     // kind kHatchDrawEnd: kHatchEndFailed or 0
  };
  Fundal::T_POINT2D p2; // segment end
  uint32_t segFlags;    // kHatchSegmentDot
};

// -- Summary geometry of a pattern -----------------------------------------------------------------

struct CalcGeomInfoOfHatchParms {
  uint32_t size;
  HatchID_Dummy* defId;
  double scale;
  double angle;
  // Results:
  Fundal::T_RECT2D bbox; // of one repeat of every family, from the origin
  uint32_t segmentEstimate;
  double minDashLength;
  double maxDashLength;
  double meanDashLength; // running mean as the families are visited
  double meanSpacing;
  double meanSegmentsPerLine;
};

} // namespace Stripel
