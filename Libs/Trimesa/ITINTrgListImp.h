// The triangle list. Clients construct it with `new ITINTrgListImp()`, attach a point list and an edge
// list of this library, and free it through the base object model. The implementation is spread over
// three files by concern: the triangle store (ITINTrgListImp.cpp), point location and the hint grid
// (ITINTrgListLocate.cpp), insertion and Delaunay optimisation (ITINTrgListInsert.cpp).
#pragma once

#include "Contara/IPtrList.h"
#include "Fundal/IStdDataInterfaceImp.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Trimesa/ITINEdgeListImp.h"
#include "Trimesa/ITINPointsImp.h"
#include "Trimesa/ITINTrgGridImp.h"
#include "Trimesa/ITINTrgList.h"
#include "Trimesa/TTINItemStore.h"
#include "Trimesa/TTINTrgQueue.h"

#include <vector>

namespace Trimesa {

class ITINTrgListImp : public ITINTrgList, public virtual Fundal::IStdDataInterfaceImp {
 public:
  static const char* const ClassID;
  // Set to 0 by the builder at the start of every build; nothing else reads or writes it.
  static uint32_t actualTrgIndex;
  // The grid's size after construction and Clear.
  static constexpr int32_t kInitialGridSide = 13;

  ITINTrgListImp();
  // Frees the grid and the triangles, then releases the edge and point lists.
  ~ITINTrgListImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetPoints(ITINPoints** out) override;
  int32_t SetPoints(ITINPoints* points) override;
  int32_t GetEdges(ITINEdgeList** out) override;
  int32_t SetEdges(ITINEdgeList* edges) override;
  int32_t Clear() override;
  int32_t Clone(ITINTrgList** out) override;
  int32_t GetCount(uint32_t* out) override;
  int32_t HandleByIndex(uint32_t index, void** out) override;
  int32_t IndexByHandle(void* handle, uint32_t* out) override;
  int32_t GetPrevByHandle(void* handle, void** out) override;
  int32_t GetNextByHandle(void* handle, void** out) override;
  int32_t GetHashGrid(ITINTrgGrid** out) override;
  int32_t GetHashRanges(Fundal::T_POINT2D* minimum, Fundal::T_POINT2D* maximum) override;
  int32_t SetHashRanges(const Fundal::T_POINT2D* minimum, const Fundal::T_POINT2D* maximum) override;
  int32_t AddTrg(TTINTrgData* record, void** out) override;
  int32_t AddTrgBy3P(void* a, void* b, void* c, void** out) override;
  int32_t AddTrgBy3PEx(void* a, void* b, void* c, void** out, Contara::IPtrList* candidates, int32_t noSearch,
                       void** newEdges) override;
  int32_t GetTrg(void* handle, TTINTrgData* record) override;
  int32_t SetTrg(void* handle, TTINTrgData* record) override;
  int32_t DelTrg(void* handle) override;
  int32_t DelTrgEx(void* handle, void** removed) override;
  int32_t EnumTrgs(TTINEnumTrgsProc proc, void* user) override;
  int32_t CopyHandlesToList(Contara::IPtrList* destination) override;
  int32_t CheckTrgExists(void* a, void* b, void* c) override;
  int32_t FindTrgWithPts(void* a, void* b, void* c, void** out) override;
  int32_t FindTrgByPt(const Fundal::T_POINT2D* point, TTINTrgsFindTrgResult* result) override;
  int32_t FindTrgByPtHandle(void* point, TTINTrgsFindTrgResult* result) override;
  int32_t PtInsideTrgCheck(void* trg, Fundal::T_POINT2D* point) override;
  int32_t PtIsTrgVertexCheck(void* trg, Fundal::T_POINT2D* point, double* tolerance,
                             uint32_t* vertex) override;
  int32_t PtOnTrgEdgeCheck(void* trg, Fundal::T_POINT2D* point, uint32_t* side) override;
  int32_t AddPointToTIN(void* point, Contara::IPtrList* work, void** newTrgs,
                        TTINAddPtToTINInfo* info) override;
  int32_t AddTwoPointsToTIN(void* a, void* b, Contara::IPtrList* work, void** newTrgs,
                            TTINAddPtToTINInfo* infoA, TTINAddPtToTINInfo* infoB) override;
  int32_t GetEdgeOppositePt(void* trg, void* edge, void** out) override;
  int32_t OptimizeTrgs(Contara::IPtrList* work) override;
  int32_t OptimizeTrgsByEdge(void* edge) override;
  int32_t OptimizeTrgsByEdges(Contara::IPtrList* edges) override;
  int32_t GetTrgsCommonEdge(void* first, void* second, void** edge, uint32_t* slots) override;
  int32_t SwapTriangles(void* edge, void** oldTrgs, void** newTrgs) override;
  int32_t SwapTrianglesEx(void* first, void* second, void** newTrgs) override;
  int32_t GetTrgEdgeFromPts(void* trg, void* a, void* b, void** out) override;
  int32_t BuildConvexHull(void** enclosing, Contara::IPtrList** hull) override;
  int32_t RemoveTrgsInOutsidePoly(Contara::IPtrList* polygon, int32_t removeInside,
                                  int32_t touching) override;
  int32_t RemoveTrgsInOutsidePolyC(Contara::IRecList* polygon, int32_t removeInside) override;
  int32_t RemoveTrgsByEdges(Contara::IPtrList* edges, Contara::IPtrList** boundary) override;
  int32_t ApplyConstraint2P(void* a, void* b, void** edge, Contara::IPtrList* dropped) override;
  int32_t ApplyConstraintPoly(Contara::IPtrList* points, int32_t closed, Contara::IPtrList* dropped) override;
  int32_t BuildAbsoluteIndexMap() override;
  int32_t HandleByAbsIndex(uint32_t index, void** out) override;
  int32_t AbsIndexByHandle(void* handle, uint32_t* out) override;
  int32_t GetQuota(const Fundal::T_POINT2D* point, double* z) override;
  int32_t GetProfileQuota(Contara::IRecList* polyline, Contara::IRecList** profile) override;
  int32_t SortTrgByZMin() override;
  int32_t CalcIntersectionProfiles(ITINTrgList* other, Contara::IPtrList** out) override;
  int32_t DebugExportToDXF(void* dxf) override;

  // -- Conversions and the clear procedure -------------------------------------------------------
  // The three points, three edges and flags; the public record's last word is neither read nor written.
  static void CvtTrgData(const TTINTrgData& from, TTINCoreTrgData& to);
  static void CvtTrgData(const TTINCoreTrgData& from, TTINTrgData& to);
  static void TrgsClearProc(void* record, Contara::TRecListNodeType_Dummy* node, void* user);
  static bool HasVertex(const TTINCoreTrgData& trg, const void* point) {
    return trg.pts[0] == point || trg.pts[1] == point || trg.pts[2] == point;
  }

  // -- Triangle store (ITINTrgListImp.cpp) --------------------------------------------------------
  // Exchanges points 0 and 1 of a clockwise triangle; true when it did. A triangle whose points are
  // not all set is left alone.
  bool InternalForceTrgPtsOrder(TTINCoreTrgData& trg) const;
  int32_t InternalNewTrgFromPts(void* a, void* b, void* c, void** out, Contara::IPtrList* candidates,
                                int32_t noSearch, void** newEdges);
  // A triangle over three edges: points 0 and 1 are e0's ends in e0's order, point 2 e1's other end;
  // each edge then links it. *out null on failure.
  int32_t InternalNewTrgFromEdges(void* e0, void* e1, void* e2, void** out);
  // Each edge of the triangle forgets it; an edge left without triangles and not in `keep` (three
  // entries, optional) is deleted and reported in `removed` (three entries by slot, optional). The
  // grid forgets the triangle and may adapt; the record goes.
  int32_t InternalDestroyTriangle(void* trg, void* const* keep, void** removed);
  // The slot of the first of `edges3` (null entries skipped) joining the two ends that `ea` and `eb`
  // do not share; -1 when none. `ea` and `eb` must share an end (assertion).
  int InternalFindTrg3rdEdge(void* const* edges3, void* ea, void* eb) const;
  int32_t InternalGetEdgeOppositePt(const TTINCoreTrgData& trg, void* edge, void** out) const;
  // Exports every edge as a DXF LINE on the layer "0" (colour 1 for a constraint edge, 7 for any
  // other) into a new file. kOk when the file was written; kInvalidArg for a null path; kFailed
  // without lists or when the file cannot be created or saved.
  int32_t ExportEdgesToDXF(const char* path);

  // -- Point location (ITINTrgListLocate.cpp) ---------------------------------------------------------
  // The next triangle of the walk towards q: across the side with q on its outer side whose neighbour
  // has the largest area, else a random neighbour. kNo when there is none.
  int32_t InternalGetHintToFindTrg(void* trg, const TTINCoreTrgData& core, const Fundal::T_POINT2D& q,
                                   void** next) const;
  // Grows or shrinks the grid by how well it served the lookups since the last adaptation.
  void InternalAdjustGrid();
  // Tests every triangle from the last to the first.
  int32_t FindTrgByPtSimpleScan(const Fundal::T_POINT2D* point, TTINTrgsFindTrgResult* result);
  int32_t InternalPtInsideTrgCheck(const TTINCoreTrgData& trg, const Fundal::T_POINT2D& q) const;
  int32_t InternalPtIsTrgVertexCheck(const TTINCoreTrgData& trg, void* point, const Fundal::T_POINT2D* q,
                                     const double* tolerance, uint32_t* vertex) const;
  int32_t InternalPtOnTrgEdgeCheck(const TTINCoreTrgData& trg, const Fundal::T_POINT2D& q,
                                   uint32_t* side) const;
  // How many searches fell back to the scan since construction.
  uint64_t ScanFallbackCount() const { return scanFallbacks_; }

  // -- Insertion and optimisation (ITINTrgListInsert.cpp) ---------------------------------------------
  int32_t InternalAddPointInsideSplit(void* point, void* trg, void** out);
  int32_t InternalAddPointEdgeSplit(void* edge, void* point, void** out);
  // 1 when the common edge of the two triangles should be flipped, 0 when it stays, kFailed when they
  // share no edge.
  int32_t InternalDelaunayCheck(const TTINCoreTrgData& first, const TTINCoreTrgData& second) const;
  // One pass over `work`; flipped triangles go to `next`.
  int32_t InternalOptimizeTrgs(Contara::IPtrList* work, Contara::IPtrList* next);
  // Pairs the outer edges of a flip with the new diagonal: `outer` holds t1's edges at e1 and e2, then
  // t2's two; `pairs` receives the second and third edge of each new triangle.
  void InternalSolve4EdgesProblem(void* diagonal, void* const* outer, void** pairs) const;

  // -- Hull and removal of triangles (ITINTrgListHull.cpp) ---------------------------------------------
  // The comparison of two hull records for a sorted insertion: 0 when they join the same two points
  // in either order, else -2 when `isLast` is non-zero and 1 when it is zero.
  static int32_t ConvexHullInsertProc(void* newRecord, void* record, const void* user, int32_t isLast);
  // The hull list's clear procedure: frees the record. The temporary list's frees nothing.
  static void ConvexHullClearProc(void* record, Contara::TPtrListNodeType_Dummy* node, void* user);
  static void ConvexHullTmpListClearProc(void* record, Contara::TPtrListNodeType_Dummy* node, void* user);
  // The per-triangle steps of the two removals (user: their state); they always answer 1.
  static int32_t RemoveTrgsInsidePolyCB(const TTINTrgData* record, void* trg, void* user);
  static int32_t RemoveTrgsInsidePolyCCB(const TTINTrgData* record, void* trg, void* user);

  // -- Constraint edges (ITINTrgListConstraints.cpp) ----------------------------------------------------
  // ApplyConstraint2P with one retry allowed while `retried` is 0.
  int32_t InternalApplyConstraint2P(void* a, void* b, void** edge, Contara::IPtrList* dropped,
                                    int32_t retried);
  // ApplyConstraintPoly adding the number of segments it could not force to *skipped (optional).
  int32_t ForceConstraintPoly(Contara::IPtrList* points, bool closed, Contara::IPtrList* dropped,
                              uint32_t* skipped);

  // -- Heights and profiles (ITINTrgListHeights.cpp) -------------------------------------------------
  // The comparison of two stored triangle records by their lowest vertex height (user: the list).
  static int32_t SortTrgByZMinProc(const void* first, const void* second, void* user);
  // CalcIntersectionProfiles writing its diagnostic file to `dxfPath`.
  int32_t CalcIntersectionProfilesTo(ITINTrgList* other, Contara::IPtrList** out, const char* dxfPath);

  // -- The builder's work list ------------------------------------------------------------------
  // AddPointToTIN and OptimizeTrgs over a work list kept in contiguous memory.
  int32_t InsertQueued(void* point, TTINTrgQueue& work);
  int32_t OptimizeQueued(TTINTrgQueue& work);

  // -- Direct access -------------------------------------------------------------------------------
  TTINCoreTrgData* Core(void* handle) const {
    TTINTrgRecord* record = store_.Record<TTINTrgRecord>(handle);
    return record != nullptr ? &record->core : nullptr;
  }
  ITINPointsImp* Points() const { return points_.get(); }
  ITINEdgeListImp* Edges() const { return edges_.get(); }
  const TTINItemStore& Store() const { return store_; }

 private:
  struct TTrgSigns;

  // `orientation`: the sign of the points' turn when the caller knows it, else 0 (computed).
  // `xy` (optional): the points' positions in their order, to spare reading them.
  int32_t AddCoreTrg(TTINCoreTrgData core, void** out, bool* swapped, int orientation = 0,
                     const Fundal::T_POINT2D* xy = nullptr);
  // InternalNewTrgFromEdges with the turn of its points (e0's ends, then the third) and their
  // positions in that order, when known (0, null otherwise).
  int32_t NewTrgFromEdges(void* e0, void* e1, void* e2, void** out, int orientation,
                          const Fundal::T_POINT2D* xy);
  // InternalDestroyTriangle with the triangle's positions in its points' order when known.
  int32_t DestroyTriangle(void* trg, void* const* keep, void** removed, const Fundal::T_POINT2D* xy);
  // InternalAddPointInsideSplit for a point known to lie strictly inside: the new triangles' turns
  // follow from the edges' stored order.
  int32_t SplitInside(void* point, void* trg, void** out, bool knownInside);
  // The quadrilateral of a flip: the points opposite the common edge in the first and the second
  // triangle, the positions of those and of the edge's ends, and the turns of (o1, o2, end 1) and
  // (o1, o2, end 2).
  struct TQuad {
    void *o1, *o2;
    Fundal::T_POINT2D q1, q2, e1, e2;
    int turns[2];
  };
  // The Delaunay test of `trg` (its positions `xy`) and its neighbour across its edge `edge`: 1 flip,
  // 0 keep; `quad` gets what the flip needs.
  int32_t DelaunayAcross(const TTINCoreTrgData& trg, const Fundal::T_POINT2D* xy, void* neighbour, void* edge,
                         TQuad& quad) const;
  // The flip of SwapTrianglesEx with its common edge and the opposite points; `quad` (optional) spares
  // the turns and positions.
  int32_t Flip(void* first, void* second, void* common, void* o1, void* o2, const TQuad* quad, void** made);
  // `xy` (optional): the triangle's positions in its points' order.
  void RegisterInGrid(void* trg, const TTINCoreTrgData& core, const Fundal::T_POINT2D* xy = nullptr);
  void ForgetInGrid(void* trg, const TTINCoreTrgData& core, const Fundal::T_POINT2D* xy = nullptr);
  bool Centroid(const TTINCoreTrgData& core, Fundal::T_POINT2D& centroid,
                const Fundal::T_POINT2D* xy = nullptr) const;
  void* EdgeJoining(const TTINCoreTrgData& trg, const void* a, const void* b) const;
  int32_t Locate(const Fundal::T_POINT2D& q, void* point, TTINTrgsFindTrgResult& result);
  int32_t StartTriangle(const Fundal::T_POINT2D& q, void** start, bool* direct);
  // Tests one triangle as a step of the search: kOk with the result filled, kNo with `signs` set for
  // the walk, or the failure of reading its points.
  int32_t TestTriangle(void* trg, const Fundal::T_POINT2D& q, void* point, TTINTrgsFindTrgResult& result,
                       TTrgSigns& signs) const;
  int32_t Hint(void* trg, const TTINCoreTrgData& core, const TTrgSigns& signs, void** next) const;
  // The triangle across side i (from point i to point i + 1), or null.
  void* Neighbour(void* trg, const TTINCoreTrgData& core, int side) const;
  int32_t ReadSigns(const TTINCoreTrgData& core, const Fundal::T_POINT2D& q, TTrgSigns& signs) const;
  // The triangle's vertices in 2D; false when one cannot be read.
  bool ReadXY(const TTINCoreTrgData& core, Fundal::T_POINT2D* xy) const;
  int32_t Scan(const Fundal::T_POINT2D& q, void* point, TTINTrgsFindTrgResult& result);
  template <class Work>
  int32_t InsertPoint(void* point, Work* work, void** newTrgs, TTINAddPtToTINInfo* info, void** destroyed);
  // One pass of OptimizeTrgs over `work`; flipped triangles go to `next`.
  int32_t OptimizePass(TTINTrgQueue& work, TTINTrgQueue& next);
  // Fetches into the cache the neighbours of `trg` across its sides not yet found in order, and then
  // their points, all before the tests read them one after the other.
  void PrefetchAcross(void* trg, const TTINCoreTrgData& core) const;
  int32_t GrowAndOptimize(Contara::IPtrList* trgs);
  // One segment of InternalApplyConstraint2P. When a vertex lies exactly on the segment, only the
  // piece up to it is forced and *via names the vertex, from which the caller goes on. The edges it
  // makes constraint edges (they were none) are appended to `marked`.
  int32_t ForceSegment(void* from, void* to, void** edge, void** via, std::vector<void*>& marked);
  // Steps 3 to 7 of forcing h-l once both are vertices: *edge gets the segment's edge; new triangles go
  // to `work`. kNo, with the TIN as it was, when the segment cannot be forced.
  int32_t PlaceSegment(void* h, void* l, const TTINAddPtToTINInfo& infoA, const TTINAddPtToTINInfo& infoB,
                       void* const* made, Contara::IPtrList* work, void** edge, void** via,
                       std::vector<void*>& marked);
  // Makes the pieces of a segment that could not be forced whole no constraint edges again and the
  // triangles around them Delaunay again; *edge (optional) becomes null. kNo, or the failure of that.
  int32_t UnforcePieces(const std::vector<void*>& pieces, void** edge);
  // Appends (once each) the triangles that have `point` as a vertex.
  int32_t AppendTrianglesAround(void* point, Contara::IPtrList* list);
  // Flips the edges the open segment h-l crosses until none does; *edge gets the edge h-l and the
  // triangles the flips made go to `work`. kNo (the TIN valid, h-l not forced) only on broken topology.
  int32_t FlipAcross(const std::vector<void*>& crossed, void* h, void* l, Contara::IPtrList* work, void** edge);
  // The first edge joining h and l among at most `maximum` edges around `point`, turning from the
  // first edge of `trg` that ends at the point.
  void* EdgeInFan(void* point, void* trg, void* h, void* l, uint32_t maximum);
  int32_t CloneInto(ITINTrgListImp& clone);

  Fundal::TRefPtr<ITINPointsImp> points_;
  Fundal::TRefPtr<ITINEdgeListImp> edges_;
  TTINItemStore store_;
  Fundal::TOwnedPtr<ITINTrgGridImp> grid_;
  uint64_t scanFallbacks_ = 0;
  // The stamp of the running Delaunay optimisation (ITINEdgeListImp::CheckedStamp).
  uint32_t checkStamp_ = 0;
};

} // namespace Trimesa
