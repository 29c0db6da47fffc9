// The records of the TIN kernel: the size-prefixed public records handed across the interfaces, the
// core records the lists store, and the flag bits callers read.
//
// Handles: every point, edge and triangle is addressed by an opaque void*, the Contara list node that
// holds its stored record. A handle stays valid while its item lives; the node of a deleted item may
// be handed out again for a new one, so a handle kept in a cache dies with its item.
//
// Layout: the public records are packed to 4 bytes, so a handle field may follow a 32-bit field
// directly. Size words hold sizeof(record) and are checked against it; the sizes below are those of a
// 64-bit build. Read and write their fields by name and index: a reference or pointer bound to a
// packed field (a range-for over `pts`, std::swap of two fields) is a misaligned access. The core and
// stored records keep their natural alignment.
#pragma once

#include "Fundal/FundalTypes.h"

#include <cstdint>

namespace Contara {
class IPtrList;
}

namespace Trimesa {

class ITINPoints;
class ITINEdgeList;
class ITINTrgList;

// -- Flag bits -----------------------------------------------------------------
// Point flags, set and read by the builder; the lists only copy the word.
inline constexpr uint32_t kTINPointExcluded = 0x80000000u;
inline constexpr uint32_t kTINPointConstraintVertex = 0x40000000u;
// Edge flags: a constraint edge is never flipped; a point on it splits it into two constraint edges.
inline constexpr uint32_t kTINConstraintEdge = 0x80000000u;
// TTINTrgsFindTrgResult::flags.
inline constexpr uint32_t kTINFindNotFound = 0x1u;
inline constexpr uint32_t kTINFindInside = 0x2u;
inline constexpr uint32_t kTINFindOnEdge = 0x4u;
inline constexpr uint32_t kTINFindOnVertex = 0x8u;
// TTINAddPtToTINInfo::flags: the point coincides with a vertex, and that vertex is another point.
inline constexpr uint32_t kTINAddPtOnVertex = 0x1u;
inline constexpr uint32_t kTINAddPtOtherPoint = 0x2u;
// Merge map flags: the source point was matched to a point already in the list.
inline constexpr uint32_t kTINMergeMatched = 0x1u;
// TTINComposedPtData::flags: the segment's first and last point, and a record inside a loop.
inline constexpr uint8_t kTINComposedFirst = 0x1u;
inline constexpr uint8_t kTINComposedLast = 0x2u;
inline constexpr uint8_t kTINComposedInLoop = 0x4u;
// TTINProfilePtData::flags: the height is known; a polyline vertex; from a segment along a TIN edge.
inline constexpr uint32_t kTINProfileHeightKnown = 0x1u;
inline constexpr uint32_t kTINProfileVertex = 0x2u;
inline constexpr uint32_t kTINProfileAlongEdge = 0x4u;
// TTINConstraintData::kind: a constraint counts when bit 30 is set and bit 31 clear; the top byte
// without bit 30 is its kind, bit 24 meaning closed.
inline constexpr uint32_t kTINConstraintActive = 0x40000000u;
inline constexpr uint32_t kTINConstraintDisabled = 0x80000000u;
inline constexpr uint32_t kTINConstraintClosed = 0x01000000u;
inline constexpr uint32_t kTINConstraintBreakline = 0x00u;
inline constexpr uint32_t kTINConstraintClosedBreakline = 0x01u;
inline constexpr uint32_t kTINConstraintHole = 0x03u;
inline constexpr uint32_t kTINConstraintOuter = 0x05u;
inline bool TINConstraintIsActive(uint32_t kind) {
  return (kind & kTINConstraintActive) != 0 && (kind & kTINConstraintDisabled) == 0;
}
// The kind byte: kTINConstraintBreakline, kTINConstraintHole ... (bit 0: closed).
inline uint32_t TINConstraintKind(uint32_t kind) { return (kind >> 24) & ~0x40u; }
// TTINBuilderCBData::kind, which is also the index of the callback slot that receives it.
inline constexpr uint32_t kTINBuildInsertion = 0;
inline constexpr uint32_t kTINBuildConstraints = 1;
inline constexpr uint32_t kTINBuildStart = 2;
inline constexpr uint32_t kTINBuildPoint = 3;
// "No index": an absolute index that could not be found, or a null handle in a stored file.
inline constexpr uint32_t kTINNoIndex = 0xFFFFFFFFu;

#pragma pack(push, 4)

// -- Public records ---------------------------------------------------------------
struct TTINPointData {
  uint32_t size;
  uint32_t value;  // carried, never interpreted by the lists
  double x, y, z;
  uint32_t flags;
  uint32_t edgeCount;  // edge ends naming this point, kept by the edge list; 0: the point is not in use
  uint16_t counter;    // builder's inside-boundary counter
  uint16_t threshold;  // builder's exclusion threshold
};

struct TTINEdgeData {
  uint32_t size;
  void* pts[2];   // end points
  void* trgs[2];  // the triangles on its two sides; null on the hull
  uint32_t value;
  uint32_t flags;  // kTINConstraintEdge
};

// Points are stored counter-clockwise; edge slot i is not tied to the side from point i to i + 1.
struct TTINTrgData {
  uint32_t size;
  void* pts[3];
  void* edges[3];
  uint32_t flags;
  uint32_t reserved;  // neither filled nor read by the conversions
};

struct TTINConstraintData {
  uint32_t size;
  uint32_t value1;
  Contara::IPtrList* points;  // point handles of the polyline or polygon
  uint32_t kind;
  uint32_t value2;
};

struct TTINTrgsFindTrgResult {
  uint32_t size;
  uint32_t flags;  // kTINFind*
  void* hTrg;
  uint32_t index;  // the vertex 0..2, or the side 0..2 (side i runs from point i to point i + 1)
  void* item;      // the vertex's point handle, or the side's edge handle
};

struct TTINAddPtToTINInfo {
  uint32_t size;
  uint32_t flags;  // kTINAddPt*
  void* hPt;       // replaced by the vertex's point on a coincidence
  uint32_t vertex;
  void* hTrg;  // the triangle holding that vertex
};

struct TTINTrgGridCell {
  uint32_t size;
  void* hTrg;
  Fundal::T_POINT2D pt;  // the centroid of hTrg
};

struct TTINHolderLists {
  uint32_t size;
  ITINPoints* points;
  ITINEdgeList* edges;
  ITINTrgList* trgs;
};

// One record of the polygons composed on the two sides of a segment (ITINEdgeList::ComposePolysFromEdges).
struct TTINComposedPtData {
  uint32_t size;
  void* hPt;
  void* hEdge;    // the crossed edge the point came from; null for the segment's end points
  void* next;     // the next record of the same list naming the same point (a record list node), or null
  void* prev;     // the previous such record, or null
  uint8_t flags;  // kTINComposed*
};

// One point of a height profile (ITINTrgList::GetProfileQuota), in a record list of these records.
struct TTINProfilePtData {
  uint32_t segment;  // the polyline segment (or vertex) the record belongs to
  double distance2;  // squared plan distance from the segment's start vertex; 0 for a vertex
  double x, y, z;
  uint32_t flags;  // kTINProfile*
};

// What a builder callback receives; the kind says which member of `data` is filled.
struct TTINBuilderCBData {
  uint32_t size;
  uint32_t kind;  // kTINBuild*
  void* user;     // the callback slot's user value
  union {
    struct {
      uint32_t done, left, trgCount, percent;
    } insertion;  // kTINBuildInsertion
    struct {
      uint32_t done, left, percent;
    } constraints;  // kTINBuildConstraints
    struct {
      uint32_t handleCount;  // points to take, the three enclosing points included
    } start;                 // kTINBuildStart
    struct {
      void* hPt;
      TTINPointData point;
    } point;  // kTINBuildPoint
  } data;
};

#pragma pack(pop)

#pragma pack(push, 1)
// One outline edge reported by ITINTrgList::BuildConvexHull; packed without padding.
struct TTINHullRecord {
  uint8_t flags;  // reserved, 0
  void* hEdge;
  void* pts[2];  // the edge's points in its stored order
};
#pragma pack(pop)

// One record per point of a merged list: which point of this list a point of the other list became.
// Naturally aligned, like the records below.
struct TTINPointsMergeMapRec {
  void* source;
  void* target;
  uint32_t flags;  // kTINMergeMatched
};

// -- Core records: the public records without their size word ------------------------
// The edge count fills the word beside the value, so that the stored point with its links is one
// 64-byte cache line and the count the builder keeps lies in the line of the coordinates.
struct TTINCorePointData {
  uint32_t value;
  uint32_t edgeCount;
  double x, y, z;
  uint32_t flags;
  uint16_t counter;
  uint16_t threshold;
};

struct TTINCoreEdgeData {
  void* pts[2];
  void* trgs[2];
  uint32_t value;
  uint32_t flags;
};

struct TTINCoreTrgData {
  void* pts[3];
  void* edges[3];
  uint32_t flags;
};

struct TTINCoreConstraintData {
  uint32_t value1;
  Contara::IPtrList* points;
  uint32_t kind;
  uint32_t value2;
};

// -- Stored list records: the core record and its absolute index ------------------------
struct TTINPointRecord {
  TTINCorePointData core;
  uint32_t absIndex;
};

struct TTINEdgeRecord {
  TTINCoreEdgeData core;
  uint32_t absIndex;
  // The Delaunay optimisation that found the edge's two triangles in order; 0 once they change.
  uint32_t checked;
};

struct TTINTrgRecord {
  TTINCoreTrgData core;
  uint32_t absIndex;
  // How often the triangle stands in the work lists of the running insertion and optimisation
  // (TTINTrgQueue): 0 spares them a search.
  uint32_t queued;
};

static_assert(sizeof(void*) == 8, "the record sizes below are those of a 64-bit build");
static_assert(sizeof(TTINPointData) == 44);
static_assert(sizeof(TTINEdgeData) == 44);
static_assert(sizeof(TTINTrgData) == 60);
static_assert(sizeof(TTINConstraintData) == 24);
static_assert(sizeof(TTINTrgsFindTrgResult) == 28);
static_assert(sizeof(TTINAddPtToTINInfo) == 28);
static_assert(sizeof(TTINTrgGridCell) == 28);
static_assert(sizeof(TTINHolderLists) == 28);
static_assert(sizeof(TTINComposedPtData) == 40);
static_assert(sizeof(TTINProfilePtData) == 40);
static_assert(sizeof(TTINBuilderCBData) == 68);
static_assert(sizeof(TTINHullRecord) == 25);
static_assert(sizeof(TTINPointRecord) == 48 && sizeof(TTINEdgeRecord) == 48);

// Enumeration callbacks: (record converted into a template of the public record, handle, user value).
// Their answer is ignored; the walk always goes to the end.
using TTINEnumPointsProc = int32_t (*)(TTINPointData* record, void* handle, void* user);
using TTINEnumEdgesProc = int32_t (*)(const TTINEdgeData* record, void* handle, void* user);
using TTINEnumTrgsProc = int32_t (*)(const TTINTrgData* record, void* handle, void* user);
using TTINEnumConstraintsProc = int32_t (*)(const TTINConstraintData* record, void* handle, void* user);

} // namespace Trimesa
