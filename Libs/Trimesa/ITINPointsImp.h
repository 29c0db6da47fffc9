// The point list. Clients construct it with `new ITINPointsImp()` and free it through the base object
// model. The edge and triangle lists of this library reach its stored records directly through the
// non-virtual members below.
#pragma once

#include "Fundal/IStdDataInterfaceImp.h"
#include "Trimesa/ITINPoints.h"
#include "Trimesa/TTINItemStore.h"

namespace Trimesa {

class ITINPointsImp : public ITINPoints, public virtual Fundal::IStdDataInterfaceImp {
public:
  static const char* const ClassID;

  ITINPointsImp();
  ~ITINPointsImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t Clear() override;
  int32_t CloneIndexed(ITINPoints** out) override;
  int32_t SolveIndexing() override;
  int32_t GetCount(uint32_t* out) override;
  int32_t HandleByIndex(uint32_t index, void** out) override;
  int32_t IndexByHandle(void* handle, uint32_t* out) override;
  int32_t GetPrevByHandle(void* handle, void** out) override;
  int32_t GetNextByHandle(void* handle, void** out) override;
  int32_t AddPoint(const TTINPointData* record, void** out) override;
  int32_t GetPoint(void* handle, TTINPointData* record) override;
  int32_t Get3Points(void* const* handles, TTINPointData* records) override;
  int32_t SetPoint(void* handle, TTINPointData* record) override;
  int32_t DelPoint(void* handle) override;
  int32_t EnumPoints(TTINEnumPointsProc proc, void* user) override;
  int32_t CopyHandlesToList(Contara::IPtrList* destination) override;
  int32_t CheckPtInsidePgon(const void* handle, Contara::IPtrList* polygon, int32_t* onBoundary) override;
  int32_t CheckPtInsidePgonEx(const Fundal::T_POINT2D* point, Contara::IPtrList* polygon,
                              int32_t* onBoundary) override;
  int32_t CheckPtInsidePgonExC(const Fundal::T_POINT2D* point, Contara::IRecList* polygon,
                               int32_t* onBoundary) override;
  int32_t GetBoundingBox(Fundal::T_POINT3D* minimum, Fundal::T_POINT3D* maximum) override;
  int32_t CalcBoundingBox(Fundal::T_POINT3D* minimum, Fundal::T_POINT3D* maximum) override;
  int32_t FindNearest(const Fundal::T_POINT2D* point, void** out) override;
  int32_t FindNearest3D(const Fundal::T_POINT3D* point, void** out) override;
  int32_t FindNearestEx(const Fundal::T_POINT2D* point, double maxDistance, void** out) override;
  int32_t FindNearestEx3D(const Fundal::T_POINT3D* point, double maxDistance, void** out) override;
  int32_t CalcPtsDist(void* first, void* second, double* out) override;
  int32_t CalcPtsDist2(void* handle, const Fundal::T_POINT2D* point, double* out) override;
  int32_t BuildAbsoluteIndexMap() override;
  int32_t HandleByAbsIndex(uint32_t index, void** out) override;
  int32_t AbsIndexByHandle(void* handle, uint32_t* out) override;
  int32_t AllPtsOnPlane(Trigal::T_PLANE* plane, double tolerance) override;
  int32_t SimpleMerge(ITINPoints* other, Contara::IRecList** map) override;
  int32_t ClearUnusedPts() override;
  int32_t DebugExportToDXF(void* dxf) override;

  // -- Conversions: every field after the size word; the absolute index is never public ------
  static void CvtPointData(const TTINPointData& from, TTINCorePointData& to);
  static void CvtPointData(const TTINCorePointData& from, TTINPointData& to);
  // The clear procedure of the storage: a point owns nothing.
  static void PointsClearProc(void* record, Contara::TRecListNodeType_Dummy* node, void* user);

  // -- Direct access for the lists of this library ------------------------------------------
  // The stored record of a handle; null for a null handle or without storage.
  TTINCorePointData* Core(void* handle) const {
    TTINPointRecord* record = store_.Record<TTINPointRecord>(handle);
    return record != nullptr ? &record->core : nullptr;
  }

  // The cached box, so that a reader that fails can put it back as it found it.
  struct TBoxState {
    bool valid;
    Fundal::T_POINT3D minimum;
    Fundal::T_POINT3D maximum;
  };
  TBoxState BoxState() const { return box_; }
  const TTINItemStore& Store() const { return store_; }
  void RestoreBoxState(const TBoxState& state) { box_ = state; }

private:
  template <class Point, class Distance>
  int32_t Nearest(const Point* point, Distance distance, void** out);
  template <class VertexAt>
  int32_t InsideTest(const Fundal::T_POINT2D& p, uint32_t count, VertexAt vertexAt, int32_t* onBoundary);
  void Widen(const TTINCorePointData& point);

  TTINItemStore store_;
  TBoxState box_{true, {0, 0, 0}, {0, 0, 0}};
};

} // namespace Trimesa
