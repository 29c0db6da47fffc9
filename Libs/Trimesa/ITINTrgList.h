// The triangle list of a TIN and the topology around it: triangles stored counter-clockwise over an
// attached point list and edge list, point location through a hint grid and a walk, point insertion
// by splitting, and Delaunay optimisation by edge flips.
//
// Every stored triangle is counter-clockwise: whenever points are stored, a clockwise triple has its
// points 0 and 1 exchanged and the new order is written back into the caller's record. Edge slot i is
// not tied to the side from point i to point i + 1: the edge of a side is found by its end points.
// Each edge of a triangle names the triangle in one of its two links. Handles, missing storage and
// enumeration follow ITINPoints.h. Topology that does not close stops with an assertion report.
#pragma once

#include "Fundal/IStdDataInterface.h"
#include "Trimesa/TINRecords.h"

#include <cstdint>

namespace Contara {
class IPtrList;
class IRecList;
} // namespace Contara

namespace Trimesa {

class ITINTrgGrid;

class ITINTrgList : public virtual Fundal::IStdDataInterface {
 public:
  // -- Attached lists -----------------------------------------------------------------
  // The attached list with a reference added (null when none). kInvalidArg for a null out.
  virtual int32_t GetPoints(ITINPoints** out) = 0;
  // Attaches a list of this library (null detaches), adding a reference to the new one and releasing
  // the old one. kInvalidArg (nothing changed) for a list of another implementation.
  virtual int32_t SetPoints(ITINPoints* points) = 0;
  virtual int32_t GetEdges(ITINEdgeList** out) = 0;
  virtual int32_t SetEdges(ITINEdgeList* edges) = 0;

  // -- Whole list -------------------------------------------------------------------
  // Clears the grid (back to 13 by 13 cells), removes every triangle, then clears the edge list; the
  // point list stays. kOk.
  virtual int32_t Clear() = 0;
  // A new triangle list over clones of the point and edge lists, every handle resolved into the
  // clones; its grid is not filled. Numbers all three lists first. kInvalidArg for a null out; kFailed
  // without a point or edge list; kOutOfMemory (*out null).
  virtual int32_t Clone(ITINTrgList** out) = 0;

  // -- Handles --------------------------------------------------------------------------
  virtual int32_t GetCount(uint32_t* out) = 0;
  virtual int32_t HandleByIndex(uint32_t index, void** out) = 0;
  virtual int32_t IndexByHandle(void* handle, uint32_t* out) = 0;
  virtual int32_t GetPrevByHandle(void* handle, void** out) = 0;
  virtual int32_t GetNextByHandle(void* handle, void** out) = 0;

  // -- Hint grid ----------------------------------------------------------------------------
  // The grid with a reference added. kInvalidArg for a null out.
  virtual int32_t GetHashGrid(ITINTrgGrid** out) = 0;
  // The grid's ranges; without a grid kFailed with both outputs zeroed. kInvalidArg when both are null.
  virtual int32_t GetHashRanges(Fundal::T_POINT2D* minimum, Fundal::T_POINT2D* maximum) = 0;
  // ITINTrgGrid::SetXYRanges; kFailed without a grid.
  virtual int32_t SetHashRanges(const Fundal::T_POINT2D* minimum, const Fundal::T_POINT2D* maximum) = 0;

  // -- Items ----------------------------------------------------------------------------
  // Appends a triangle filled from the record (made counter-clockwise, written back) and registers its
  // centroid in the grid; the edges' links are not touched. A record whose points are not all set
  // (a placeholder) is stored as it is and not registered. kInvalidArg for a null or short record;
  // kFailed without storage. `out` (optional) gets the handle, null on failure.
  virtual int32_t AddTrg(TTINTrgData* record, void** out) = 0;
  // The triangle of three points: each side takes the first edge of `candidates` (optional) joining
  // its points, else (unless `noSearch`) an existing edge of the edge list, else a new edge reported
  // in `newEdges` (optional, three entries for the sides a-b, b-c, c-a, cleared first); the sides'
  // edges then link the triangle. kInvalidArg for a null point.
  virtual int32_t AddTrgBy3P(void* a, void* b, void* c, void** out) = 0;
  virtual int32_t AddTrgBy3PEx(void* a, void* b, void* c, void** out, Contara::IPtrList* candidates,
                               int32_t noSearch, void** newEdges) = 0;
  // kInvalidArg for a null handle or record or a short record (untouched); otherwise clears the
  // record after its size word and copies the triangle out.
  virtual int32_t GetTrg(void* handle, TTINTrgData* record) = 0;
  // Overwrites the triangle (made counter-clockwise, written back), moving its grid registration from
  // the old centroid to the new one. Checks as GetTrg; kInvalidArg without storage.
  virtual int32_t SetTrg(void* handle, TTINTrgData* record) = 0;
  // Destroys the triangle: each of its edges forgets it, and an edge left without triangles is
  // deleted (reported in `removed`, three entries by slot, null elsewhere). On a bad argument all
  // three entries are null and the answer kInvalidArg.
  virtual int32_t DelTrg(void* handle) = 0;
  virtual int32_t DelTrgEx(void* handle, void** removed) = 0;
  // Calls `proc` for every triangle in list order with a fresh public record; kInvalidArg for a null
  // procedure.
  virtual int32_t EnumTrgs(TTINEnumTrgsProc proc, void* user) = 0;
  virtual int32_t CopyHandlesToList(Contara::IPtrList* destination) = 0;
  // What FindTrgWithPts answers.
  virtual int32_t CheckTrgExists(void* a, void* b, void* c) = 0;
  // The first triangle in list order whose points are {a, b, c} in any order; kNo (*out null) when
  // none. kInvalidArg for a null argument.
  virtual int32_t FindTrgWithPts(void* a, void* b, void* c, void** out) = 0;

  // -- Point location -------------------------------------------------------------------------
  // Locates a position: a walk from the triangle in the position's grid cell (or the nearest
  // non-empty ring of cells, or the last triangle), at each triangle testing inside (strict), then on
  // a vertex (within 1e-5), then on a side (exact), else stepping towards the position; after 500
  // steps or a dead end, a scan of every triangle from the last. The result's flags tell which; a
  // position outside the TIN answers kNo with kTINFindNotFound. kInvalidArg for a null argument or a
  // short result; kFailed when the grid has no cells.
  virtual int32_t FindTrgByPt(const Fundal::T_POINT2D* point, TTINTrgsFindTrgResult* result) = 0;
  // The same for a point of the point list; a triangle having the handle itself as a vertex also
  // gives "on vertex".
  virtual int32_t FindTrgByPtHandle(void* point, TTINTrgsFindTrgResult* result) = 0;
  // kOk when the position lies strictly inside the triangle, else kNo.
  virtual int32_t PtInsideTrgCheck(void* trg, Fundal::T_POINT2D* point) = 0;
  // kOk and *vertex (optional) the first vertex within `tolerance` (null: 1e-6), else kNo.
  virtual int32_t PtIsTrgVertexCheck(void* trg, Fundal::T_POINT2D* point, double* tolerance,
                                     uint32_t* vertex) = 0;
  // kOk and *side (optional) when the position lies exactly on one side and strictly inside the
  // other two, else kNo.
  virtual int32_t PtOnTrgEdgeCheck(void* trg, Fundal::T_POINT2D* point, uint32_t* side) = 0;

  // -- Insertion and optimisation -------------------------------------------------------------------
  // Inserts a point of the point list: inside a triangle it splits it into three, on an edge it splits
  // the one or two triangles beside it (a constraint edge becomes two constraint edges). `work`
  // (optional) loses the destroyed triangles and gains the new ones; `newTrgs` (optional, four
  // entries) gets the new triangles, nulls after them. A point on a vertex changes nothing: kOk with
  // kTINAddPtOnVertex in `info` (and kTINAddPtOtherPoint when the vertex is another point, whose
  // handle, index and triangle `info` then names). kNo outside the TIN; kInvalidArg for a null point
  // or a short `info`.
  virtual int32_t AddPointToTIN(void* point, Contara::IPtrList* work, void** newTrgs,
                                TTINAddPtToTINInfo* info) = 0;
  // Inserts `a` then `b`; `newTrgs` (optional) gets up to eight triangles: those of a's insertion that
  // b's insertion left standing, then those of b's. kInvalidArg also for a == b; kOutOfMemory when
  // the temporary work list cannot be made. An insertion that does not answer kOk ends it.
  virtual int32_t AddTwoPointsToTIN(void* a, void* b, Contara::IPtrList* work, void** newTrgs,
                                    TTINAddPtToTINInfo* infoA, TTINAddPtToTINInfo* infoB) = 0;
  // The triangle's point that is not an end of the edge; kInvalidArg (null) when the edge is not one
  // of the triangle's.
  virtual int32_t GetEdgeOppositePt(void* trg, void* edge, void** out) = 0;
  // Runs Delaunay passes over the work list until it is empty, at most 99: a triangle whose neighbour's
  // far point lies strictly inside its circumcircle across a non-constraint edge of a strictly convex
  // quadrilateral is flipped with it, and the two new triangles wait for the next pass. kInvalidArg
  // for a null list.
  virtual int32_t OptimizeTrgs(Contara::IPtrList* work) = 0;
  // Optimises the neighbourhood (at most 11 triangles) of one edge, or of a list of edges.
  virtual int32_t OptimizeTrgsByEdge(void* edge) = 0;
  virtual int32_t OptimizeTrgsByEdges(Contara::IPtrList* edges) = 0;
  // The first edge shared by the two triangles (slot against slot); `slots` (optional, two entries)
  // its slot in each. No shared edge: kOk with *edge null, slots untouched. On failure null and
  // 0xFFFFFFFF.
  virtual int32_t GetTrgsCommonEdge(void* first, void* second, void** edge, uint32_t* slots) = 0;
  // Flips the edge between its two triangles (reported in `oldTrgs`, the new ones in `newTrgs`, both
  // optional, two entries). kNo when the edge does not have two triangles.
  virtual int32_t SwapTriangles(void* edge, void** oldTrgs, void** newTrgs) = 0;
  // Flips the common edge of two triangles, without testing convexity or the constraint mark. kFailed
  // when they share no edge.
  virtual int32_t SwapTrianglesEx(void* first, void* second, void** newTrgs) = 0;
  // The triangle's edge joining a and b; kFailed (null) when none.
  virtual int32_t GetTrgEdgeFromPts(void* trg, void* a, void* b, void** out) = 0;

  // -- Hull and removal of triangles ------------------------------------------------------------
  // Removes every triangle using one of the three points of `enclosing` and hands out a new pointer
  // list of TTINHullRecord (freed through the base object model, which frees the records): one per
  // removed triangle that had exactly one enclosing point, naming its side between two other points,
  // unless that edge went with the removal. kInvalidArg for a null argument; kOutOfMemory (*hull null).
  virtual int32_t BuildConvexHull(void** enclosing, Contara::IPtrList** hull) = 0;
  // Removes the triangles inside (`removeInside`) or outside a polygon of point handles. A triangle
  // is a candidate inside when its three points test inside the polygon (with `touching`, when they
  // are all polygon points), outside when each point tests outside or is a polygon point (with
  // `touching`, at least one is); a candidate goes when its centroid tests inside, or outside.
  // kInvalidArg for a null list or fewer than 3 points; kFailed without storage or point list.
  virtual int32_t RemoveTrgsInOutsidePoly(Contara::IPtrList* polygon, int32_t removeInside,
                                          int32_t touching) = 0;
  // Removes the triangles whose centroid lies inside (or not inside) a record list of T_POINT2D.
  virtual int32_t RemoveTrgsInOutsidePolyC(Contara::IRecList* polygon, int32_t removeInside) = 0;
  // Destroys every triangle of the listed edges; `boundary` (optional) gets a new pointer list of the
  // edges of those triangles that survive. kInvalidArg for a null list; kOutOfMemory.
  virtual int32_t RemoveTrgsByEdges(Contara::IPtrList* edges, Contara::IPtrList** boundary) = 0;

  // -- Constraint edges ---------------------------------------------------------------------------
  // Forces the segment a-b into the TIN as a constraint edge: both points are inserted (a point on a
  // vertex stands for it), then an existing edge is marked, or the one edge the segment crosses is
  // flipped, or the triangles it crosses are replaced by triangulations of its two sides. A vertex
  // lying exactly on the segment splits it into two segments forced in turn. `edge` (optional) gets
  // the constraint edge (null when none came of a flip). The replacement keeps every vertex in the
  // TIN, so `dropped` (optional) receives no point. kNo, with the TIN valid, when an end point is
  // excluded or lies on a constraint edge, or the segment crosses a constraint edge (the points stay
  // inserted, and no piece forced before the one that failed stays a constraint edge: the TIN is
  // Delaunay around them again; `edge` null); kInvalidArg for a null point; kFailed without point or
  // edge list.
  virtual int32_t ApplyConstraint2P(void* a, void* b, void** edge, Contara::IPtrList* dropped) = 0;
  // Forces the segments between consecutive points of the list (and from the last back to the first
  // when `closed`), skipping those whose ends are within squared distance 1e-10 and those answering
  // kNo, optimising around each forced one. Any other failure ends it. kInvalidArg for a null list.
  virtual int32_t ApplyConstraintPoly(Contara::IPtrList* points, int32_t closed,
                                      Contara::IPtrList* dropped) = 0;

  // -- Absolute index map and diagnostics -------------------------------------------------------
  virtual int32_t BuildAbsoluteIndexMap() = 0;
  virtual int32_t HandleByAbsIndex(uint32_t index, void** out) = 0;
  virtual int32_t AbsIndexByHandle(void* handle, uint32_t* out) = 0;

  // -- Heights and profiles ------------------------------------------------------------------------
  // The height of the surface at a position: kOk with *z on the plane of the triangle that holds it;
  // kNo with *z 0.0 outside the point list's box (its edges count as inside), outside the TIN or in a
  // triangle without a plane. kInvalidArg for a null argument.
  virtual int32_t GetQuota(const Fundal::T_POINT2D* point, double* z) = 0;
  // The height profile along a record list of T_POINT3D: a new record list of TTINProfilePtData (the
  // caller frees it) with a record per vertex and per crossing of a TIN edge, a segment that runs
  // along a TIN edge giving its two ends with the polyline's own heights; sorted by segment and
  // distance, near duplicates removed. kInvalidArg for a null argument (*profile null).
  virtual int32_t GetProfileQuota(Contara::IRecList* polyline, Contara::IRecList** profile) = 0;
  // Sorts the triangles by their lowest vertex height, ascending (stable). kFailed without point list
  // or storage.
  virtual int32_t SortTrgByZMin() = 0;
  // Sorts both TINs by lowest height and writes the crossing triangle pairs (on the layers "TRGS-A",
  // "TRGS-B") with their crossing segments ("INTERSECTIONS") into a diagnostic DXF file in the
  // temporary folder. `out` gets a new pointer list holding one empty profile record list. `other`
  // must be a triangle list of this library. kInvalidArg for a null or foreign argument.
  virtual int32_t CalcIntersectionProfiles(ITINTrgList* other, Contara::IPtrList** out) = 0;
  // One DXF 3DFACE per triangle on the layer "TRIANGLES" (colour 6), through a handle of Toolra's DXF
  // writer. kInvalidArg for a null handle.
  virtual int32_t DebugExportToDXF(void* dxf) = 0;
};

} // namespace Trimesa
