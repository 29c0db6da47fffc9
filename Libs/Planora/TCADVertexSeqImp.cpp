/*
 * Vertex editing, queries and transformations are written once here for two entity kinds; the Seq
 * parameter supplies the record type, its list and the access to a vertex's point and Z. Methods
 * that work on vertices fetch the record through SeqRecord first and return early if that fails,
 * and VertexOf then turns an index into a vertex. The modified mark and the box in the record
 * header have to stay in step with the vertices, so both are updated after the vertices change.
 * Single edits and stretches do that through Changed(), whole-entity moves through Transform, and
 * an added vertex through VertexAdded.
 */
#include "Planora/TCADVertexSeqImp.h"

#include "Planora/CADBBox.h"
#include "Planora/CADChainOffset.h"
#include "Planora/CADPointFamily.h"
#include "Planora/CADVertexMap.h"
#include "Planora/ICADEntityHatch.h"
#include "Planora/ICADEntityPolyline.h"
#include "Planora/ICADEntitySpline.h"
#include "Toolra/TMakeAllocSafe.h"

#include <algorithm>
#include <new>
#include <vector>

namespace Planora {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT2D;

namespace {

template <class Seq>
uint32_t CountOf(typename Seq::List* list) {
  // The answer of GetCount is dropped, so a call that fails without writing reads as an empty
  // list.
  uint32_t count = 0;
  list->GetCount(&count);
  return count;
}

} // namespace

template <class Seq>
int32_t TCADVertexSeqImp<Seq>::SeqRecord(typename Seq::Record*& record) const {
  // KindRecord has to succeed before ListOf may dereference the record.
  if (const int32_t answer = KindRecord(record); answer != kOk) return answer;
  return Seq::ListOf(*record) == nullptr ? kFailed : kOk;
}

template <class Seq>
int32_t TCADVertexSeqImp<Seq>::VertexOf(typename Seq::Record& record, uint32_t index,
                                        typename Seq::Vertex*& vertex) const {
  void* item = nullptr;
  // The range check is left to the list: a refused index and a null entry both become kInvalidArg,
  // and `vertex` is not written then.
  if (Seq::ListOf(record)->GetData(index, &item) != kOk || item == nullptr) return kInvalidArg;
  vertex = static_cast<typename Seq::Vertex*>(item);
  return kOk;
}

template <class Seq>
int32_t TCADVertexSeqImp<Seq>::CheckRoom(uint32_t& count) {
  uint32_t limit = 0;
  if (const int32_t answer = GetPtCount(&count); answer != kOk) return answer;
  if (const int32_t answer = GetMaxPtCount(&limit); answer != kOk) return answer;
  // With a limit of 4, a count of 3 still has room and a count of 4 does not. `count` is filled in
  // either case.
  return count >= limit ? kFailed : kOk;
}

template <class Seq>
void TCADVertexSeqImp<Seq>::VertexAdded(typename Seq::Record& record, const typename Seq::Vertex& vertex) {
  SetModified(1);
  // One more vertex can only widen the box, so extending it is enough and no full walk is needed.
  // This relies on the box already covering the other vertices.
  AddVertexToBox<Seq>(record.Hdr.BBox, record.Hdr, vertex);
  NotifyBBoxModified();
}

// -- Limit, deletion and the closed flag ----------------------------------------------------------

template <class Seq>
int32_t TCADVertexSeqImp<Seq>::GetMaxPtCount(uint32_t* count) {
  typename Seq::Record* record = nullptr;
  if (count == nullptr) return kInvalidArg;
  // KindRecord instead of SeqRecord: the limit is a field of the record and can be read or set
  // without a vertex list.
  if (const int32_t answer = KindRecord(record); answer != kOk) return answer;
  *count = record->MaxPtCount;
  return kOk;
}

template <class Seq>
int32_t TCADVertexSeqImp<Seq>::SetMaxPtCount(uint32_t count) {
  typename Seq::Record* record = nullptr;
  // A limit below the present vertex count is accepted and removes nothing. From then on CheckRoom
  // answers kFailed and AddBoundaryToHatch answers kNo until the count fits again.
  if (count < 2) return kInvalidArg;
  if (const int32_t answer = KindRecord(record); answer != kOk) return answer;
  // Setting the same limit again must not mark the entity as modified.
  if (record->MaxPtCount == count) return kOk;
  record->MaxPtCount = count;
  SetModified(1);
  return kOk;
}

template <class Seq>
int32_t TCADVertexSeqImp<Seq>::DeletePoints(uint32_t first, uint32_t count) {
  typename Seq::Record* record = nullptr;
  if (const int32_t answer = SeqRecord(record); answer != kOk) return answer;
  typename Seq::List* list = Seq::ListOf(*record);
  // A refused range returns here, before the modified mark, the closed flag or the box is touched.
  if (const int32_t answer = list->RemoveRange(first, count, 1); answer != kOk) return answer;
  SetModified(1);
  // Two vertices enclose nothing, so the flag goes: a closed chain of 5 that loses 3 becomes open,
  // while one that loses 2 keeps 3 vertices and stays closed.
  if (CountOf<Seq>(list) <= 2) record->Hdr.Flags &= ~kCADFlagClosed;
  // Removing vertices can shrink the box, so it is rebuilt from those that remain.
  CalcBBox();
  return kOk;
}

template <class Seq>
int32_t TCADVertexSeqImp<Seq>::CheckClosed() {
  if (Record() == nullptr) return kFailed;
  // The flag sits in the common header, so neither the kind's record nor its list is checked. kNo
  // is the normal answer for an open chain, not an error.
  return (Record()->Flags & kCADFlagClosed) != 0 ? kOk : kNo;
}

template <class Seq>
int32_t TCADVertexSeqImp<Seq>::SetClosed(int32_t closed) {
  if (Record() == nullptr) return kFailed;
  // Clearing first and then setting makes any nonzero argument count as closed and leaves the
  // other flag bits alone. No vertex moves, so the box stays as it is.
  Record()->Flags &= ~kCADFlagClosed;
  if (closed != 0) Record()->Flags |= kCADFlagClosed;
  SetModified(1);
  return kOk;
}

// -- Handles and points ---------------------------------------------------------------------------

template <class Seq>
int32_t TCADVertexSeqImp<Seq>::GetNumHandles(uint32_t* count) {
  return GetPtCount(count);
}

template <class Seq>
int32_t TCADVertexSeqImp<Seq>::GetHandleInfo(uint32_t index, CADEntityHandleInfo* info) {
  typename Seq::Record* record = nullptr;
  if (!IsHandleInfo(info)) return kInvalidArg;
  if (const int32_t answer = SeqRecord(record); answer != kOk) return answer;
  const uint32_t count = CountOf<Seq>(Seq::ListOf(*record));
  typename Seq::Vertex* vertex = nullptr;
  // Once this passes, count is at least 1, which keeps `count - 1` below from wrapping around.
  if (index >= count || VertexOf(*record, index, vertex) != kOk) return kInvalidArg;
  if (const int32_t answer = BeginHandleInfo(index, count, kCADHandleVertex, Seq::PointOf(*vertex), info);
      answer != kOk)
    return answer;
  const TCADVertexZ z = Seq::ZOf(record->Hdr, *vertex);
  // A vertex without Z reports 0 for both values, even if the header holds an elevation.
  info->Z = z.has ? z.z : 0.0;
  info->ZElevation = z.has ? record->Hdr.ZElevation : 0.0;
  const bool closed = (record->Hdr.Flags & kCADFlagClosed) != 0;
  typename Seq::Vertex* neighbour = nullptr;
  // In a closed chain of 4, handle 0 gets 3 as its previous neighbour and handle 3 gets 0 as its
  // next. In an open chain the first handle has no previous neighbour set and the last no next
  // one. A closed chain of one vertex names itself on both sides.
  if (index > 0 || closed) {
    const uint32_t previous = index > 0 ? index - 1 : count - 1;
    if (const int32_t answer = VertexOf(*record, previous, neighbour); answer != kOk) return answer;
    SetFirstNeighbour(*info, previous, Seq::PointOf(*neighbour), kCADHandleVertex);
  }
  if (index + 1 < count || closed) {
    const uint32_t next = index + 1 < count ? index + 1 : 0;
    if (const int32_t answer = VertexOf(*record, next, neighbour); answer != kOk) return answer;
    SetSecondNeighbour(*info, next, Seq::PointOf(*neighbour), kCADHandleVertex);
  }
  return kOk;
}

template <class Seq>
int32_t TCADVertexSeqImp<Seq>::HandleMoved(const CADEntityHandleInfo* info) {
  if (!IsHandleInfo(info)) return kInvalidArg;
  T_POINT2D point{};
  // The point read here is not used; the call only stops a bad index or a missing record before
  // SetPoint.
  if (const int32_t answer = GetPoint(info->index, &point); answer != kOk) return answer;
  return SetPoint(info->index, &info->position);
}

template <class Seq>
int32_t TCADVertexSeqImp<Seq>::GetPtCount(uint32_t* count) {
  typename Seq::Record* record = nullptr;
  if (count == nullptr) return kInvalidArg;
  if (const int32_t answer = SeqRecord(record); answer != kOk) return answer;
  return Seq::ListOf(*record)->GetCount(count);
}

template <class Seq>
int32_t TCADVertexSeqImp<Seq>::GetPoint(uint32_t index, T_POINT2D* point) {
  typename Seq::Record* record = nullptr;
  typename Seq::Vertex* vertex = nullptr;
  if (point == nullptr) return kInvalidArg;
  if (const int32_t answer = SeqRecord(record); answer != kOk) return answer;
  if (const int32_t answer = VertexOf(*record, index, vertex); answer != kOk) return answer;
  *point = Seq::PointOf(*vertex);
  return kOk;
}

template <class Seq>
int32_t TCADVertexSeqImp<Seq>::SetPoint(uint32_t index, const T_POINT2D* point) {
  typename Seq::Record* record = nullptr;
  typename Seq::Vertex* vertex = nullptr;
  if (point == nullptr) return kInvalidArg;
  if (const int32_t answer = SeqRecord(record); answer != kOk) return answer;
  if (const int32_t answer = VertexOf(*record, index, vertex); answer != kOk) return answer;
  Seq::SetPointOf(*vertex, *point);
  // A moved vertex may have been the one holding an edge of the box, so extending the old box
  // would not do.
  return Changed();
}

// -- Box and hatch boundary -----------------------------------------------------------------------

template <class Seq>
int32_t TCADVertexSeqImp<Seq>::CalcBBox() {
  typename Seq::Record* record = nullptr;
  if (const int32_t answer = SeqRecord(record); answer != kOk) return answer;
  // Without this reset the box could only grow and would keep edges that no vertex reaches any
  // more. This method does not set the modified mark; that is left to the callers.
  EmptyBBox(record->Hdr.BBox);
  ForEachVertex<Seq>(Seq::ListOf(*record), [&](const typename Seq::Vertex& vertex) {
    AddVertexToBox<Seq>(record->Hdr.BBox, record->Hdr, vertex);
  });
  NotifyBBoxModified();
  return kOk;
}

template <class Seq>
int32_t TCADVertexSeqImp<Seq>::AddBoundaryToHatch(ICADEntityHatch* hatch) {
  typename Seq::Record* record = nullptr;
  if (hatch == nullptr) return kInvalidArg;
  if (const int32_t answer = SeqRecord(record); answer != kOk) return answer;
  typename Seq::List* list = Seq::ListOf(*record);
  if (list->CheckCount(2, record->MaxPtCount) != kOk) return kNo;
  uint32_t path = 0;
  // The count before anything is added serves as the number of the new path: with 3 paths present,
  // numbered from 0, the vertices go to path 3. It is read once so that they all carry the same
  // number.
  if (const int32_t answer = hatch->GetPathCount(&path); answer != kOk) return answer;
  int32_t answer = kOk;
  ForEachVertex<Seq>(list, [&](const typename Seq::Vertex& vertex) {
    // After the first failure the walk runs on but adds nothing more. Vertices added before it
    // stay in the hatch.
    if (answer == kOk) answer = AddHatchPathVertex(hatch, kCADPathCorner, path, Seq::PointOf(vertex));
  });
  if (answer != kOk || (record->Hdr.Flags & kCADFlagClosed) == 0) return answer;
  typename Seq::Vertex* first = nullptr;
  // Vertex 0 exists because CheckCount required at least two. A closed chain of 4 thus gives 5
  // path vertices.
  VertexOf(*record, 0, first);
  return AddHatchPathVertex(hatch, kCADPathCorner, path, Seq::PointOf(*first));
}

// -- Transformations ------------------------------------------------------------------------------

template <class Seq>
template <class Op>
int32_t TCADVertexSeqImp<Seq>::Transform(bool argumentsGiven, Op&& op) {
  typename Seq::Record* record = nullptr;
  // Lets a caller pass its null check along as a flag, provided `op` can be built without
  // dereferencing the missing argument.
  if (!argumentsGiven) return kInvalidArg;
  if (const int32_t answer = SeqRecord(record); answer != kOk) return answer;
  // The box is taken in the same walk while the vertex is at hand; the change sequence (marked
  // modified, then the new box and its notice) stays that of Changed() with CalcBBox.
  const Trigal::T_BBOX3D box = MapVertices<Seq>(*record, op);
  SetModified(1);
  record->Hdr.BBox = box;
  NotifyBBoxModified();
  return kOk;
}

template <class Seq>
int32_t TCADVertexSeqImp<Seq>::ApplyDelta(const T_POINT2D* delta) {
  // The null test cannot be left to Transform, since `*delta` is evaluated while the argument is
  // being built. Scaling and rotation test their pointers first for the same reason.
  return delta == nullptr ? kInvalidArg : Transform(true, TMovePoint{*delta});
}

template <class Seq>
int32_t TCADVertexSeqImp<Seq>::ApplyScaling(const T_POINT2D* base, const T_POINT2D* factors) {
  return base == nullptr || factors == nullptr ? kInvalidArg : Transform(true, TScalePoint{*base, *factors});
}

template <class Seq>
int32_t TCADVertexSeqImp<Seq>::ApplyRotation(const T_POINT2D* centre, double angleRad) {
  return centre == nullptr ? kInvalidArg : Transform(true, TRotatePoint(*centre, angleRad));
}

template <class Seq>
int32_t TCADVertexSeqImp<Seq>::ApplyMirror(const T_POINT2D* axis) {
  // The mirror operation takes the pointer itself, so it can be built from null; Transform then
  // returns before running it.
  return Transform(axis != nullptr, TMirrorPoint{axis});
}

template <class Seq>
int32_t TCADVertexSeqImp<Seq>::ApplyStretch(const T_POINT2D* corner1, const T_POINT2D* corner2,
                                            const T_POINT2D* delta) {
  typename Seq::Record* record = nullptr;
  if (corner1 == nullptr || corner2 == nullptr || delta == nullptr) return kInvalidArg;
  if (const int32_t answer = SeqRecord(record); answer != kOk) return answer;
  TStretchPoint stretch{*corner1, *corner2, *delta};
  ForEachVertex<Seq>(Seq::ListOf(*record), [&](typename Seq::Vertex& vertex) {
    T_POINT2D p = Seq::PointOf(vertex);
    // The lambda holds `stretch` by reference, so its `moved` member carries over from vertex to
    // vertex and can be read after the walk.
    stretch(p);
    Seq::SetPointOf(vertex, p);
  });
  // Transform would mark the entity modified in any case; here a stretch that moves no vertex
  // answers kOk and leaves the mark and the box alone.
  return stretch.moved != 0 ? Changed() : kOk;
}

template <class Seq>
int32_t TCADVertexSeqImp<Seq>::ApplyOffset(const T_POINT2D* p, const T_POINT2D* q, int32_t byDistance) {
  typename Seq::Record* record = nullptr;
  if (p == nullptr || q == nullptr) return kInvalidArg;
  if (const int32_t answer = SeqRecord(record); answer != kOk) return answer;
  typename Seq::List* list = Seq::ListOf(*record);
  const bool closed = (record->Hdr.Flags & kCADFlagClosed) != 0;
  try {
    // The offset is worked out on a copy, so a failure of OffsetChain or of an allocation returns
    // with the vertices as they were.
    std::vector<T_POINT2D> points;
    points.reserve(CountOf<Seq>(list));
    ForEachVertex<Seq>(list,
                       [&](const typename Seq::Vertex& vertex) { points.push_back(Seq::PointOf(vertex)); });
    if (const int32_t answer = OffsetChain(points, closed, *p, *q, byDistance != 0); answer != kOk)
      return answer;
    size_t i = 0;
    // Writing back relies on the same walk order as the copy and on `points` still holding one
    // entry per vertex after OffsetChain.
    ForEachVertex<Seq>(list, [&](typename Seq::Vertex& vertex) { Seq::SetPointOf(vertex, points[i++]); });
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  return Changed();
}

// The member bodies are in this source file, so other files can link only against the kinds
// instantiated here. A further Seq needs its own line.
template class TCADVertexSeqImp<CADPolylineSeq>;
template class TCADVertexSeqImp<CADSplineSeq>;

} // namespace Planora
