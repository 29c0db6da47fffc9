// The edge list. Clients construct it with `new ITINEdgeListImp()` (no point list) and free it through
// the base object model. The triangle list of this library edits edges through the non-virtual
// members below, which keep the same count and placement rules as the interface.
#pragma once

#include "Fundal/IStdDataInterfaceImp.h"
#include "Fundal/TRefPtr.h"
#include "Trimesa/ITINEdgeList.h"
#include "Trimesa/ITINPointsImp.h"
#include "Trimesa/TTINItemStore.h"

#include <vector>

namespace Trimesa {

class ITINTrgListImp;

class ITINEdgeListImp : public ITINEdgeList, public virtual Fundal::IStdDataInterfaceImp {
 public:
  static const char* const ClassID;

  ITINEdgeListImp();
  // Frees every edge (lowering the counts), then releases the point list.
  ~ITINEdgeListImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetPoints(ITINPoints** out) override;
  int32_t SetPoints(ITINPoints* points) override;
  int32_t Clear() override;
  int32_t CloneIndexed(ITINTrgList* trgs, ITINEdgeList** out) override;
  int32_t SolveIndexing(ITINTrgList* trgs, int32_t keepPoints) override;
  int32_t GetCount(uint32_t* out) override;
  int32_t HandleByIndex(uint32_t index, void** out) override;
  int32_t IndexByHandle(void* handle, uint32_t* out) override;
  int32_t GetPrevByHandle(void* handle, void** out) override;
  int32_t GetNextByHandle(void* handle, void** out) override;
  int32_t AddEdge(const TTINEdgeData* record, void** out, int32_t toTail) override;
  int32_t GetEdge(void* handle, TTINEdgeData* record) override;
  int32_t SetEdge(void* handle, TTINEdgeData* record) override;
  int32_t DelEdge(void* handle) override;
  int32_t EnumEdges(TTINEnumEdgesProc proc, void* user) override;
  int32_t CopyHandlesToList(Contara::IPtrList* destination) override;
  int32_t CheckEdgeExists(void* first, void* second) override;
  int32_t FindEdgeWith2P(void* first, void* second, void** out) override;
  int32_t FindEdgeWith2PC(const Fundal::T_POINT2D* first, const Fundal::T_POINT2D* second,
                          void** out) override;
  int32_t EdgesAreIntersecting(void* edge, void* other) override;
  int32_t EdgeIntersects2P(void* edge, void* first, void* second) override;
  int32_t EdgeIntersects2PC(void* edge, const Fundal::T_POINT3D* first,
                            const Fundal::T_POINT3D* second) override;
  int32_t FindEdgesIntersecting2P(void* first, void* second, Contara::IPtrList** out,
                                  uint32_t* flags) override;
  int32_t FindEdgesIntersecting2PC(const Fundal::T_POINT3D* first, const Fundal::T_POINT3D* second,
                                   Contara::IPtrList** out, uint32_t* flags) override;
  int32_t FindEdgesIntersecting2PEx(void* first, void* second, ITINTrgList* trgs, void* startAtFirst,
                                    void* startAtSecond, Contara::IPtrList** out, uint32_t* flags) override;
  int32_t ComposePolysFromEdges(Contara::IPtrList* crossed, void* first, void* second,
                                Contara::IRecList** left, Contara::IRecList** right,
                                Contara::IRecList** both) override;
  int32_t GetEdgesSharingSamePt(void* point, void* startEdge, ITINTrgList* trgs, uint32_t maximum,
                                void** edges, uint32_t* count) override;
  int32_t BuildAbsoluteIndexMap() override;
  int32_t HandleByAbsIndex(uint32_t index, void** out) override;
  int32_t AbsIndexByHandle(void* handle, uint32_t* out) override;
  int32_t DebugExportToDXF(void* dxf) override;

  // -- Conversions and the clear procedure ---------------------------------------------------
  static void CvtEdgeData(const TTINEdgeData& from, TTINCoreEdgeData& to);
  static void CvtEdgeData(const TTINCoreEdgeData& from, TTINEdgeData& to);
  // Lowers the counts of a freed edge's end points (user: the edge list).
  static void EdgesClearProc(void* record, Contara::TRecListNodeType_Dummy* node, void* user);

  // kOk when segment a-b crosses c-d properly: the exact orientation signs of c and d against a-b are
  // strictly opposite, and those of a and b against c-d too.
  static int32_t SegmentsCross(const Fundal::T_POINT2D& a, const Fundal::T_POINT2D& b,
                               const Fundal::T_POINT2D& c, const Fundal::T_POINT2D& d);

  // -- Segment walks (ITINEdgeListCrossings.cpp) -----------------------------------------------
  // Where a walk along a segment stopped.
  struct TSegmentWalk {
    std::vector<void*> crossed;  // the crossed edges in the order met
    uint32_t flags = 0;          // the OR of their flags words
    // The segment's far end when the walk reached a triangle at it; a vertex lying exactly on the open
    // segment when the walk met one (it cannot cross it); null when the walk ended elsewhere.
    void* stop = nullptr;
    void* trg = nullptr;  // the triangle the walk stopped in
  };
  // Walks from `trg`, a triangle at `from` (or holding it), towards `to`: turns around `from` to the
  // triangle whose far side the segment crosses, then crosses edge after edge. kNo when the turn or a
  // step runs off the hull or the turn finds no way on. May throw std::bad_alloc.
  int32_t WalkSegment(const ITINTrgListImp& trgs, void* from, void* to, void* trg, TSegmentWalk& walk) const;
  // The position of a point (which must exist).
  Fundal::T_POINT2D Position(void* point) const {
    const TTINCorePointData& p = *points_->Core(point);
    return Fundal::T_POINT2D{p.x, p.y};
  }

  // -- Direct access for the triangle list -----------------------------------------------------
  ITINPointsImp* Points() const { return points_.get(); }
  TTINCoreEdgeData* Core(void* handle) const {
    TTINEdgeRecord* record = store_.Record<TTINEdgeRecord>(handle);
    return record != nullptr ? &record->core : nullptr;
  }
  // AddEdge of a core record.
  int32_t AddCore(const TTINCoreEdgeData& core, void** out, bool toTail);
  // Puts `trg` into the first free triangle link (the second when both are taken) and moves the edge
  // to the head when both links are then set.
  void AttachTrg(void* edge, void* trg);
  // Clears the link naming `trg` (the first when it does, else the second); true when the edge then
  // has no triangle.
  bool DetachTrg(void* edge, void* trg);
  const TTINItemStore& Store() const { return store_; }
  // The stamp of the Delaunay optimisation that last found the edge's triangles in order (0: none
  // since they changed); the triangle list's to read and write.
  uint32_t& CheckedStamp(void* edge) const { return store_.Record<TTINEdgeRecord>(edge)->checked; }
  // Sets every stamp to 0.
  void ClearCheckedStamps();
  // Calls fn(first end, second end, edge) for every edge from the head whose two points exist.
  template <class Fn>
  void ForEachSegment(Fn fn) const {
    if (!points_) return;
    for (void* h = store_.First(); h != nullptr; h = store_.Next(h)) {
      const TTINCoreEdgeData& edge = *Core(h);
      const TTINCorePointData* p = points_->Core(edge.pts[0]);
      const TTINCorePointData* q = points_->Core(edge.pts[1]);
      if (p != nullptr && q != nullptr) fn(*p, *q, edge);
    }
  }

 private:
  // Raises or lowers the edgeCount of a non-null point.
  void CountEnd(void* point, int delta);
  void CountEnds(const TTINCoreEdgeData& edge, int delta);
  void MoveToHeadIfClosed(void* edge);
  // The two end points of an edge as positions; false when the edge or a point is missing.
  bool EndPositions(void* edge, Fundal::T_POINT2D& a, Fundal::T_POINT2D& b) const;
  int32_t ScanCrossings(const Fundal::T_POINT2D& a, const Fundal::T_POINT2D& b, Contara::IPtrList** out,
                        uint32_t* flags);

  Fundal::TRefPtr<ITINPointsImp> points_;
  TTINItemStore store_;  // after points_: its clear procedure needs the point list
};

} // namespace Trimesa
