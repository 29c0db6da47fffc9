// The point list of a TIN: one stored record per point, handed out in TTINPointData, with a cached
// bounding box, point-in-polygon, nearest-point and distance queries, a merge of another point list
// and a diagnostic DXF dump. Handles are those of TINRecords.h.
//
// Without storage (its creation failed for want of memory) the handle operations answer kInvalidArg
// with null handles and kTINNoIndex indices, GetCount reports 0, and the queries answer as noted.
#pragma once

#include "Fundal/IStdDataInterface.h"
#include "Trimesa/TINRecords.h"

#include <cstdint>

namespace Contara {
class IPtrList;
class IRecList;
} // namespace Contara

namespace Trigal {
class T_PLANE;
}

namespace Trimesa {

class ITINPoints : public virtual Fundal::IStdDataInterface {
public:
  // -- Whole list -------------------------------------------------------------------
  // Removes every point; the box becomes valid at (0, 0, 0). kOk, also without storage.
  virtual int32_t Clear() = 0;
  // A new list holding a copy of every stored record (absolute index included) and the box state.
  // kInvalidArg for a null out; kOutOfMemory when the copy cannot be made (*out null).
  virtual int32_t CloneIndexed(ITINPoints** out) = 0;
  // Points hold no references to resolve: kOk.
  virtual int32_t SolveIndexing() = 0;

  // -- Handles --------------------------------------------------------------------------
  virtual int32_t GetCount(uint32_t* out) = 0;
  // The handle at a position counted from the head; kInvalidArg past the end (*out null).
  virtual int32_t HandleByIndex(uint32_t index, void** out) = 0;
  // The position of a handle's point; kFailed (kTINNoIndex) when it is not in this list.
  virtual int32_t IndexByHandle(void* handle, uint32_t* out) = 0;
  // The neighbouring handle, null at either end.
  virtual int32_t GetPrevByHandle(void* handle, void** out) = 0;
  virtual int32_t GetNextByHandle(void* handle, void** out) = 0;

  // -- Items ----------------------------------------------------------------------------
  // Appends a point filled from every field after the size word (which is not tested). While the box
  // is valid it widens to the point. kInvalidArg for a null record, kOutOfMemory without storage or
  // node; `out` (optional) gets the handle, null on failure.
  virtual int32_t AddPoint(const TTINPointData* record, void** out) = 0;
  // kInvalidArg for a null handle or record or a size word below sizeof(TTINPointData) (the record is
  // then untouched); otherwise clears the record after its size word and fills it.
  virtual int32_t GetPoint(void* handle, TTINPointData* record) = 0;
  // Fetches three points. kInvalidArg for a null array, handle or record, or a short size word; when a
  // fetch fails, that record and the later ones are cleared after their size words.
  virtual int32_t Get3Points(void* const* handles, TTINPointData* records) = 0;
  // Overwrites the stored point (size word excluded) and marks the box invalid. Checks as GetPoint.
  virtual int32_t SetPoint(void* handle, TTINPointData* record) = 0;
  // Removes the point. The box, the edges and the point's edgeCount are not consulted.
  virtual int32_t DelPoint(void* handle) = 0;
  // Calls `proc` for every point from the head with a public record, then writes the (possibly
  // changed) record back, size word excluded. The answer of `proc` is ignored. kInvalidArg for a null
  // procedure; kOk without calls when there is no storage.
  virtual int32_t EnumPoints(TTINEnumPointsProc proc, void* user) = 0;
  // Appends every handle in list order; answers the first failing append. kInvalidArg for null.
  virtual int32_t CopyHandlesToList(Contara::IPtrList* destination) = 0;

  // -- Point in polygon -----------------------------------------------------------------
  // Polygons are closed implicitly. kOk: inside, or within squared distance 1e-8 of a vertex, which
  // also sets *onBoundary to 1; kNo: outside, or fewer than 3 vertices. *onBoundary is 0 otherwise.
  // kInvalidArg for a null point or polygon or no storage.
  // The point of `handle`; when `onBoundary` is given and the handle is itself a polygon vertex,
  // *onBoundary is 1 and the answer kOk without any geometry.
  virtual int32_t CheckPtInsidePgon(const void* handle, Contara::IPtrList* polygon, int32_t* onBoundary) = 0;
  // A position against a polygon of point handles.
  virtual int32_t CheckPtInsidePgonEx(const Fundal::T_POINT2D* point, Contara::IPtrList* polygon,
                                      int32_t* onBoundary) = 0;
  // A position against a record list of T_POINT2D vertices.
  virtual int32_t CheckPtInsidePgonExC(const Fundal::T_POINT2D* point, Contara::IRecList* polygon,
                                       int32_t* onBoundary) = 0;

  // -- Bounding box ---------------------------------------------------------------------
  // The cached box while it is valid, else CalcBoundingBox. kInvalidArg when both outputs are null.
  virtual int32_t GetBoundingBox(Fundal::T_POINT3D* minimum, Fundal::T_POINT3D* maximum) = 0;
  // Recomputes the box from all points ((0, 0, 0) for none), marks it valid and copies it to the
  // outputs given. kOutOfMemory without storage.
  virtual int32_t CalcBoundingBox(Fundal::T_POINT3D* minimum, Fundal::T_POINT3D* maximum) = 0;

  // -- Nearest point and distances --------------------------------------------------------
  // The first point from the head with the smallest squared 2D (3D) distance. *out is null first;
  // kInvalidArg for a null argument, kOutOfMemory without storage, kNo for an empty list.
  virtual int32_t FindNearest(const Fundal::T_POINT2D* point, void** out) = 0;
  virtual int32_t FindNearest3D(const Fundal::T_POINT3D* point, void** out) = 0;
  // As FindNearest; a nearest point farther than `maxDistance` gives kNo with *out null.
  virtual int32_t FindNearestEx(const Fundal::T_POINT2D* point, double maxDistance, void** out) = 0;
  virtual int32_t FindNearestEx3D(const Fundal::T_POINT3D* point, double maxDistance, void** out) = 0;
  // The squared 2D distance of two points. kInvalidArg for a null argument or no storage.
  virtual int32_t CalcPtsDist(void* first, void* second, double* out) = 0;
  // The squared 2D distance of a point and a position; when the point cannot be read *out is 0.0 and
  // the failure is answered.
  virtual int32_t CalcPtsDist2(void* handle, const Fundal::T_POINT2D* point, double* out) = 0;

  // -- Absolute index map -----------------------------------------------------------------
  // Numbers the points 0, 1, 2 ... from the head. kOutOfMemory without storage.
  virtual int32_t BuildAbsoluteIndexMap() = 0;
  // The handle at a list position: the map is positional, so it names the numbered point only while
  // the order is the numbered one.
  virtual int32_t HandleByAbsIndex(uint32_t index, void** out) = 0;
  // The number the last BuildAbsoluteIndexMap gave the point; kInvalidArg and kTINNoIndex for null.
  virtual int32_t AbsIndexByHandle(void* handle, uint32_t* out) = 0;

  // -- Queries and maintenance --------------------------------------------------------------
  // kOk when every point's z lies within `tolerance` of the plane's height at its x and y, kNo as
  // soon as one does not (a plane without a height there, a vertical one, counts as off). kInvalidArg
  // for a null or invalid plane; kOutOfMemory without storage.
  virtual int32_t AllPtsOnPlane(Trigal::T_PLANE* plane, double tolerance) = 0;
  // Adds the points of `other` not within 2D distance 1e-8 of a point of this list (the record
  // unchanged but for edgeCount, which starts at 0: no edge of this list names the point). `map` (optional)
  // receives a new record list of TTINPointsMergeMapRec, one per point of `other` in its order; the caller
  // frees it. A failing add stops the merge with its code and frees the map (*map null). kInvalidArg for a
  // null other.
  virtual int32_t SimpleMerge(ITINPoints* other, Contara::IRecList** map) = 0;
  // Removes every point whose edgeCount is 0. kOk.
  virtual int32_t ClearUnusedPts() = 0;
  // Writes every point as a DXF POINT on the layer "BASE_POINTS" through a handle of Toolra's DXF
  // writer. kInvalidArg for a null handle.
  virtual int32_t DebugExportToDXF(void* dxf) = 0;
};

} // namespace Trimesa
