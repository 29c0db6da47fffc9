// The edge list of a TIN. Each edge names its two end points in the attached point list and the
// triangles on its two sides. The list keeps every point's edgeCount equal to the number of edge ends
// naming it, and keeps edges with triangles on both sides towards the head, others towards the tail.
// Operations whose names end in C take positions instead of handles (x and y of a T_POINT3D).
//
// Handles, missing storage and enumeration follow ITINPoints.h.
#pragma once

#include "Fundal/IStdDataInterface.h"
#include "Trimesa/TINRecords.h"

#include <cstdint>

namespace Contara {
class IPtrList;
class IRecList;
} // namespace Contara

namespace Trimesa {

class ITINEdgeList : public virtual Fundal::IStdDataInterface {
 public:
  // -- Point list -------------------------------------------------------------------
  // The attached point list with a reference added (null when none). kInvalidArg for a null out.
  virtual int32_t GetPoints(ITINPoints** out) = 0;
  // Attaches a point list of this library (null detaches): a reference is added to the new one and
  // the old one released. kInvalidArg (nothing changed) for a point list of another implementation.
  virtual int32_t SetPoints(ITINPoints* points) = 0;

  // -- Whole list -------------------------------------------------------------------
  // Removes every edge, lowering the counts of its end points. kOk.
  virtual int32_t Clear() = 0;
  // A new edge list without a point list holding, in list order, a copy of every edge whose point
  // handles are replaced by their absolute indices in this list's point list and whose triangle
  // handles by their absolute indices in `trgs` (build both maps first); null gives kTINNoIndex.
  // Counts are not touched. kInvalidArg for a null argument; kOutOfMemory (*out null).
  virtual int32_t CloneIndexed(ITINTrgList* trgs, ITINEdgeList** out) = 0;
  // Turns the indices of a clone back into handles: triangle indices through `trgs`, and, when
  // `keepPoints` is 0, point indices through this list's point list (set it first; kFailed without
  // one). An index past the end gives null. kInvalidArg for a null list; kOutOfMemory.
  virtual int32_t SolveIndexing(ITINTrgList* trgs, int32_t keepPoints) = 0;

  // -- Handles --------------------------------------------------------------------------
  virtual int32_t GetCount(uint32_t* out) = 0;
  virtual int32_t HandleByIndex(uint32_t index, void** out) = 0;
  virtual int32_t IndexByHandle(void* handle, uint32_t* out) = 0;
  virtual int32_t GetPrevByHandle(void* handle, void** out) = 0;
  virtual int32_t GetNextByHandle(void* handle, void** out) = 0;

  // -- Items ----------------------------------------------------------------------------
  // A new edge filled from the record, at the head when `toTail` is 0 and both triangles are set,
  // otherwise at the tail; the end points' counts rise. kInvalidArg for a null record; kOutOfMemory
  // without storage or node; kFailed when the record names points but no point list is attached.
  // `out` (optional) gets the handle, null on failure.
  virtual int32_t AddEdge(const TTINEdgeData* record, void** out, int32_t toTail) = 0;
  // kInvalidArg for a null handle or record, a size word below sizeof(TTINEdgeData) (the record is
  // then untouched) or no storage; otherwise clears the record after its size word and fills it.
  virtual int32_t GetEdge(void* handle, TTINEdgeData* record) = 0;
  // Overwrites the stored edge; when its end points change, the old ones' counts fall and the new
  // ones' rise. An edge with both triangles set then moves to the head. Checks as GetEdge; kFailed
  // when the end points change without a point list.
  virtual int32_t SetEdge(void* handle, TTINEdgeData* record) = 0;
  // Removes the edge, lowering its end points' counts.
  virtual int32_t DelEdge(void* handle) = 0;
  // Calls `proc` for every edge from the head with a public record; nothing is written back.
  virtual int32_t EnumEdges(TTINEnumEdgesProc proc, void* user) = 0;
  virtual int32_t CopyHandlesToList(Contara::IPtrList* destination) = 0;

  // -- Searches -------------------------------------------------------------------------
  // What FindEdgeWith2P answers for the two points.
  virtual int32_t CheckEdgeExists(void* first, void* second) = 0;
  // The edge nearest the tail joining the two points in either order. *out is null first; kNo when
  // there is none, found without a search when either point has an edgeCount of 0. kInvalidArg for a
  // null argument or no point list.
  virtual int32_t FindEdgeWith2P(void* first, void* second, void** out) = 0;
  // The first edge from the head whose point 1 lies within squared 2D distance 1e-5 of one position
  // and point 2 within 1e-4 of the other. kNo when none; kInvalidArg for a null argument or no point
  // list.
  virtual int32_t FindEdgeWith2PC(const Fundal::T_POINT2D* first, const Fundal::T_POINT2D* second,
                                  void** out) = 0;

  // -- Crossings: kOk when the two segments cross properly (exact orientation signs strictly opposite
  // on both), kNo when they only touch, share an end or overlap. kInvalidArg for a null argument, no
  // storage or no point list.
  virtual int32_t EdgesAreIntersecting(void* edge, void* other) = 0;
  virtual int32_t EdgeIntersects2P(void* edge, void* first, void* second) = 0;
  virtual int32_t EdgeIntersects2PC(void* edge, const Fundal::T_POINT3D* first,
                                    const Fundal::T_POINT3D* second) = 0;

  // -- Edges crossed by a segment, the polygons beside it, the edges around a point ----------------
  // The edges that the open segment between the two points crosses properly, found by scanning every
  // edge: a new pointer list handed to the caller, who frees it, sorted nearest first by the squared
  // distance from the first point to where the edge's line meets the segment's line (ties in list
  // order). `flags` (optional) gets the OR of their flags words (0 first). kInvalidArg for a null
  // argument, no storage or no point list; kOutOfMemory. On failure *out is null.
  virtual int32_t FindEdgesIntersecting2P(void* first, void* second, Contara::IPtrList** out,
                                          uint32_t* flags) = 0;
  virtual int32_t FindEdgesIntersecting2PC(const Fundal::T_POINT3D* first, const Fundal::T_POINT3D* second,
                                           Contara::IPtrList** out, uint32_t* flags) = 0;
  // The same edges found by walking through the triangles of `trgs` (a triangle list of this library
  // over this edge list): from `startAtFirst` (a triangle at the first point) around the first point,
  // else from `startAtSecond` around the second, else from the triangle that locates the first point,
  // else the second when the first is not found or lies on an edge. The walk turns around its point to
  // the triangle whose far side the segment crosses, then steps from edge to edge. kOk with *out null
  // when the point used is not found or lies on an edge; kNo (*out null) when the walk runs off the
  // hull or finds no way; a failing location answers its code. Checks as the scan, and kInvalidArg for
  // a null or foreign triangle list.
  virtual int32_t FindEdgesIntersecting2PEx(void* first, void* second, ITINTrgList* trgs, void* startAtFirst,
                                            void* startAtSecond, Contara::IPtrList** out,
                                            uint32_t* flags) = 0;
  // The outlines on the two sides of the segment first->second from its crossed edges (in their order):
  // record lists of TTINComposedPtData. Each end of each crossed edge goes to the left list when it lies
  // strictly left of the segment, else to the right list; records of one list naming the same point are
  // linked (next/prev), and records between the first and the last record of a repeated point that name
  // other points are marked kTINComposedInLoop. `both` is the first point, the left records, the last
  // point, then the right records, linked as one list; `left` and `right` then get the first point at
  // their head and the last at their tail. Each output (any may be null, not all) gets a new list the
  // caller frees. kInvalidArg for a missing argument, point list or storage; kOutOfMemory. On failure
  // all outputs are null.
  virtual int32_t ComposePolysFromEdges(Contara::IPtrList* crossed, void* first, void* second,
                                        Contara::IRecList** left, Contara::IRecList** right,
                                        Contara::IRecList** both) = 0;
  // The edges around `point`, starting with `startEdge` (which must end at the point) and turning both
  // ways through the triangles of `trgs` until the two ways meet or end at the hull; at most `maximum`
  // (>= 1) go into `edges`, their number into *count. kInvalidArg (count 0) for a null argument, a
  // maximum of 0, or a start edge that does not end at the point.
  virtual int32_t GetEdgesSharingSamePt(void* point, void* startEdge, ITINTrgList* trgs, uint32_t maximum,
                                        void** edges, uint32_t* count) = 0;

  // -- Absolute index map -----------------------------------------------------------------
  virtual int32_t BuildAbsoluteIndexMap() = 0;
  virtual int32_t HandleByAbsIndex(uint32_t index, void** out) = 0;
  virtual int32_t AbsIndexByHandle(void* handle, uint32_t* out) = 0;

  // Writes every edge as a 2D LINE on the layer "EDGES" (colour 1), and a constraint edge also as a
  // 3D LINE on "CONSTRAINT_EDGES" (colour 7), through a handle of Toolra's DXF writer. kInvalidArg for
  // a null handle.
  virtual int32_t DebugExportToDXF(void* dxf) = 0;
};

} // namespace Trimesa
