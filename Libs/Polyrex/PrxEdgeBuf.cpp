/*
 * Holds a growing list of edges and the operations on it: adding, inserting, cutting, deleting,
 * sorting, turning, casting a vertical ray and joining a run of edges into a shape. Each edge
 * carries a link, a number that follows edge positions, so inserting and deleting shift the links
 * past the place of change. The buffer also keeps a bounding box: new edges extend it, while
 * replacing, deleting or turning edges marks it invalid. Code that writes edges directly has to do
 * the same before the box is read again through Bounds().
 */
#include "Polyrex/PrxEdgeBuf.h"

#include "Fundal/OutOfMemory.h"
#include "Polyrex/PrxObjects.h"
#include "Polyrex/PrxPieceBuilder.h"
#include "Polyrex/PrxPtBuf.h"
#include "Polyrex/PrxRayCrossings.h"
#include "Polyrex/PrxShape.h"

#include <cstring>
#include <vector>

namespace Polyrex {

namespace {

constexpr uint32_t kNoIndex = 0xFFFFFFFFu;
constexpr uint32_t kAllEdges = 0xFFFFFFFFu;

// Adds `amount` (mode 0) to, or subtracts it (mode 1) from, every link >= from.
void Renumber(PRX_HEDGEBUF buffer, uint32_t mode, int64_t from, int64_t amount) {
  if (mode > 1) return;
  // The sum is done in 64 bits, so subtracting an unsigned amount cannot wrap. Inserting one edge
  // at 2 turns links 0, 1, 2, 3 into 0, 1, 3, 4; a link of -1 stays, as callers here pass a `from`
  // of 0 or more.
  const int64_t delta = mode == 0 ? amount : -amount;
  for (uint32_t i = 0; i < buffer->records.Count(); ++i) {
    int32_t& link = buffer->Edge(i).link;
    if (link >= from) link = static_cast<int32_t>(link + delta);
  }
}

} // namespace

// The third argument is accepted but has no effect.
int32_t PrxEdgeBufAlloc(PRX_HEDGEBUF* buffer, uint32_t extraSize, uint32_t) {
  return AllocContainer(buffer, extraSize);
}

int32_t PrxEdgeBufFree(PRX_HEDGEBUF buffer) { return FreeContainer(buffer); }

int32_t PrxEdgeBufGetExtraSz(PRX_HEDGEBUF buffer, uint32_t* extraSize) {
  return ExtraSizeOf(buffer, extraSize);
}

int32_t PrxEdgeBufClone(PRX_HEDGEBUF buffer, PRX_HEDGEBUF* clone) { return CloneBuffer(buffer, clone); }

// This is the link of the buffer as a whole, not the link field of its edges that Renumber shifts.
int32_t PrxPtBufSetLink(PRX_HEDGEBUF buffer, PRX_LINK link) { return SetLinkOf(buffer, link); }

int32_t PrxPtBufGetLink(PRX_HEDGEBUF buffer, PRX_LINK* link) { return GetLinkOf(buffer, link); }

int32_t PrxEdgeBufClear(PRX_HEDGEBUF buffer) { return ClearBuffer(buffer); }

int32_t PrxEdgeBufGetSize(PRX_HEDGEBUF buffer, uint32_t* size) { return CountOf(buffer, size); }

int32_t PrxEdgeBufUpdate(PRX_HEDGEBUF buffer, uint32_t mode, uint32_t from, uint32_t amount) {
  if (buffer == nullptr) return kPrxInvalidArg;
  // A mode above 1 changes no link and is still answered with kPrxOk.
  Renumber(buffer, mode, from, amount);
  return kPrxOk;
}

int32_t PrxEdgeBufAddEdge(PRX_HEDGEBUF buffer, PRX_EDGE* edge, const void* data, uint32_t* index) {
  if (index != nullptr) *index = kNoIndex;
  if (buffer == nullptr || edge == nullptr) return kPrxInvalidArg;
  const uint32_t at = buffer->records.Count();
  if (!buffer->records.Insert(at)) return kPrxOutOfMemory;
  // The new link is also written into the caller's edge: added to a buffer of 4 edges, an edge
  // with link -1 comes back with link 4. This follows the insertion, so a failed one leaves the
  // caller's edge as it was.
  if (edge->link == -1) edge->link = static_cast<int32_t>(at);
  buffer->records.Store(at, edge, data);
  buffer->bounds.Extend(edge->start);
  buffer->bounds.Extend(edge->end);
  if (index != nullptr) *index = at;
  return kPrxOk;
}

int32_t PrxEdgeBufInsEdge(PRX_HEDGEBUF buffer, uint32_t index, const PRX_EDGE* edge, const void* data) {
  if (buffer == nullptr || edge == nullptr || index > buffer->records.Count()) return kPrxInvalidArg;
  // Room first, so that a failure leaves the links as they were.
  if (!buffer->records.Reserve(uint64_t{buffer->records.Count()} + 1)) return kPrxOutOfMemory;
  // The links move before the new record exists, so a link the caller gave is stored as it is and
  // not shifted.
  Renumber(buffer, 0, index, 1);
  buffer->records.Insert(index);
  PRX_EDGE stored = *edge;
  if (stored.link == -1) stored.link = static_cast<int32_t>(index);
  buffer->records.Store(index, &stored, data);
  buffer->bounds.Extend(stored.start);
  buffer->bounds.Extend(stored.end);
  return kPrxOk;
}

int32_t PrxEdgeBufGetEdge(PRX_HEDGEBUF buffer, uint32_t index, PRX_EDGE* edge, void* data) {
  return GetRecordOf(buffer, index, edge, data);
}

int32_t PrxEdgeBufSetEdge(PRX_HEDGEBUF buffer, uint32_t index, const PRX_EDGE* edge, const void* data) {
  if (buffer == nullptr || (edge == nullptr && data == nullptr) || index >= buffer->records.Count()) {
    return kPrxInvalidArg;
  }
  if (edge != nullptr) {
    // The edge at this position keeps its link; the one in the caller's edge is ignored.
    const int32_t link = buffer->Edge(index).link;
    buffer->Edge(index) = *edge;
    buffer->Edge(index).link = link;
    buffer->bounds.valid = false;
  }
  if (data != nullptr) std::memcpy(buffer->records.Extra(index), data, buffer->records.ExtraSize());
  return kPrxOk;
}

int32_t PrxEdgeBufDelEdge(PRX_HEDGEBUF buffer, uint32_t index) {
  if (buffer == nullptr || index >= buffer->records.Count()) return kPrxInvalidArg;
  return PrxEdgeBufDelRange(buffer, index, 1);
}

int32_t PrxEdgeBufDelRange(PRX_HEDGEBUF buffer, uint32_t start, uint32_t count) {
  if (buffer == nullptr) return kPrxInvalidArg;
  const uint32_t size = buffer->records.Count();
  if (count == kAllEdges || (start == 0 && count == size)) return PrxEdgeBufClear(buffer);
  // Comparing with size - count avoids the overflow that start + count could have in 32 bits.
  if (count > size || start > size - count) return kPrxInvalidArg;
  buffer->records.Erase(start, count);
  // Deleting 2 edges from position 1 turns links 3 and 4 into 1 and 2.
  Renumber(buffer, 1, int64_t{start} + count, count);
  buffer->bounds.valid = false;
  return kPrxOk;
}

int32_t PrxEdgeBufGetBounds(PRX_HEDGEBUF buffer, PRX_XYZ* minimum, PRX_XYZ* maximum) {
  if (minimum != nullptr) *minimum = {};
  if (maximum != nullptr) *maximum = {};
  if (buffer == nullptr || minimum == nullptr || maximum == nullptr) return kPrxInvalidArg;
  const TBounds& bounds = buffer->Bounds();
  *minimum = bounds.min;
  *maximum = bounds.max;
  return kPrxOk;
}

int32_t PrxEdgeBufRotate(PRX_HEDGEBUF buffer, const PRX_XY* centre, double angleRad) {
  if (buffer == nullptr || centre == nullptr) return kPrxInvalidArg;
  const TTurn turn(*centre, angleRad);
  for (uint32_t i = 0; i < buffer->records.Count(); ++i) {
    turn.Apply(buffer->Edge(i).start);
    turn.Apply(buffer->Edge(i).end);
  }
  // The box of the turned edges is not the turned box, so it has to be worked out anew.
  buffer->bounds.valid = false;
  return kPrxOk;
}

int32_t PrxEdgeBufMaskFlags(PRX_HEDGEBUF buffer, uint32_t mask) {
  if (buffer == nullptr) return kPrxInvalidArg;
  for (uint32_t i = 0; i < buffer->records.Count(); ++i) buffer->Edge(i).flags &= mask;
  return kPrxOk;
}

int32_t PrxEdgeBufAddShape(PRX_HEDGEBUF buffer, PRX_HSHP shape, uint32_t value) {
  if (buffer == nullptr || shape == nullptr) return kPrxInvalidArg;
  const uint32_t n = shape->points->records.Count();
  if (n < 2) return kPrxTooFewForEdges;
  // Four points give 4 edges when the shape is closed, the last running from point 3 back to point
  // 0, and 3 when it is open.
  const uint32_t edges = (shape->flags & kPrxShapeClosed) != 0 ? n : n - 1;
  const uint32_t first = buffer->records.Count();
  // Room for all edges is made at once, so a failure adds none of them.
  if (!buffer->records.Insert(first, edges)) return kPrxOutOfMemory;
  for (uint32_t i = 0; i < edges; ++i) {
    const PRX_EDGE edge{shape,
                        value,
                        static_cast<int32_t>(first + i),
                        XYZOf(shape->points->Point(i)),
                        XYZOf(shape->points->Point(i + 1 == n ? 0 : i + 1)),
                        0};
    buffer->records.Store(first + i, &edge, nullptr);
    buffer->bounds.Extend(edge.start);
    buffer->bounds.Extend(edge.end);
  }
  return kPrxOk;
}

int32_t PrxEdgeBufAddShapes(PRX_HEDGEBUF buffer, PRX_HSHPSET set, uint32_t baseValue) {
  if (buffer == nullptr || set == nullptr) return kPrxInvalidArg;
  for (uint32_t i = 0; i < set->records.Count(); ++i) {
    // The value tells which shape an edge came from; with a base of 0 it is the shape's index,
    // which MarkOutline counts by. A failure stops the loop, and the edges of earlier shapes stay
    // in the buffer.
    if (int32_t rc = PrxEdgeBufAddShape(buffer, set->Shape(i), baseValue + i); rc != kPrxOk) return rc;
  }
  return kPrxOk;
}

int32_t PrxEdgeBufSort(PRX_HEDGEBUF buffer, uint32_t kind) {
  if (buffer == nullptr || kind > kPrxEdgeSortYX) return kPrxInvalidArg;
  // The kind is the index into this table, so the rows must keep the order of the sort constants,
  // with kPrxEdgeSortYX last.
  static constexpr bool (*kLess[])(const uint8_t*, const uint8_t*) = {
      &EdgeLess<&PRX_XYZ::x, &PRX_XYZ::x>, &EdgeLess<&PRX_XYZ::y, &PRX_XYZ::y>,
      &EdgeLess<&PRX_XYZ::x, &PRX_XYZ::y>, &EdgeLess<&PRX_XYZ::y, &PRX_XYZ::x>};
  return buffer->records.StableSort(kLess[kind]) ? kPrxOk : kPrxOutOfMemory;
}

int32_t PrxEdgeBufVRayInt(PRX_HEDGEBUF buffer, double x, PRX_HPTBUF* crossings, uint32_t mask) {
  if (crossings != nullptr) *crossings = nullptr;
  if (buffer == nullptr || crossings == nullptr) return kPrxInvalidArg;
  PRX_HPTBUF result = nullptr;
  if (int32_t rc = PrxPtBufAlloc(&result, sizeof(PRX_CROSSDATA), 32); rc != kPrxOk) return rc;
  const TBounds& bounds = buffer->Bounds();
  // A ray beside the box is no error: the caller gets an empty point buffer, which it must free
  // like any other result.
  if (x < bounds.min.x || x > bounds.max.x) {
    *crossings = result;
    return kPrxOk;
  }
  const int32_t rc = Fundal::AnswerOnOutOfMemory(kPrxOutOfMemory, [&] {
    std::vector<TRayCrossing> found;
    for (uint32_t i = 0; i < buffer->records.Count(); ++i) {
      const PRX_EDGE& e = buffer->Edge(i);
      // Edges that hold all bits of the mask are left out, so a mask of 0 leaves out every edge.
      if ((e.flags & mask) != mask) AddRayCrossings(e, i, x, kRayEpsilon, &found);
    }
    SortRayCrossings(&found);
    if (!result->records.Insert(0, static_cast<uint32_t>(found.size()))) return kPrxOutOfMemory;
    // Each crossing is stored as a point, with its PRX_CROSSDATA in the extra bytes reserved at
    // allocation.
    for (uint32_t i = 0; i < found.size(); ++i) result->records.Store(i, &found[i].point, &found[i].data);
    return kPrxOk;
  });
  if (rc != kPrxOk) {
    PrxPtBufFree(result);
    return rc;
  }
  *crossings = result;
  return kPrxOk;
}

int32_t PrxEdgeBufSplitEdge(PRX_HEDGEBUF buffer, uint32_t index, const PRX_POINT* point) {
  if (buffer == nullptr || point == nullptr || index >= buffer->records.Count()) return kPrxInvalidArg;
  PRX_EDGE tail = buffer->Edge(index);
  tail.link = -1;
  tail.start = XYZOf(*point);
  // The second half keeps the shape and value of the edge but takes its flags from the point.
  tail.flags = point->flags;
  if (int32_t rc = PrxEdgeBufInsEdge(buffer, index + 1, &tail, nullptr); rc != kPrxOk) return rc;
  // The first half is shortened only after the insertion worked, so a failure leaves the edge
  // whole. Cutting edge 2 from (0,0) to (10,0) at (4,0) leaves edge 2 ending at (4,0) and puts the
  // rest at 3; later edges move up one, which is why CutFirstCrossingPair then cuts at bi + 1.
  buffer->Edge(index).end = XYZOf(*point);
  return kPrxOk;
}

int32_t PrxEdgeBufFndByFlg(PRX_HEDGEBUF buffer, uint32_t start, uint32_t bits, uint32_t* index) {
  if (index != nullptr) *index = kNoIndex;
  // A start past the last edge gives kPrxInvalidArg, not kPrxNotFound; a search resumed after a
  // hit on the last edge ends this way.
  if (buffer == nullptr || index == nullptr || start >= buffer->records.Count()) return kPrxInvalidArg;
  for (uint32_t i = start; i < buffer->records.Count(); ++i) {
    if ((buffer->Edge(i).flags & bits) == bits) {
      *index = i;
      return kPrxOk;
    }
  }
  return kPrxNotFound;
}

int32_t PrxEdgeBufRange2Shp(PRX_HEDGEBUF buffer, uint32_t start, uint32_t count, PRX_HSHP* shape) {
  if (shape != nullptr) *shape = nullptr;
  if (buffer == nullptr || shape == nullptr) return kPrxInvalidArg;
  if (start >= buffer->records.Count() || count > buffer->records.Count()) return kPrxInvalidArg;
  PRX_HSHP made = nullptr;
  if (int32_t rc = PrxShpAlloc(&made, 0, 32); rc != kPrxOk) return rc;
  if (int32_t rc = PrxEdgeBufRange2Shp2(buffer, start, count, made); rc != kPrxOk) {
    PrxShpFree(made);
    return rc;
  }
  *shape = made;
  return kPrxOk;
}

// Adds to the shape given, so on a failure the vertices added so far remain in it;
// PrxEdgeBufRange2Shp frees its own shape in that case.
int32_t PrxEdgeBufRange2Shp2(PRX_HEDGEBUF buffer, uint32_t start, uint32_t count, PRX_HSHP shape) {
  if (buffer == nullptr || shape == nullptr) return kPrxInvalidArg;
  const uint32_t size = buffer->records.Count();
  if (start >= size || count > size) return kPrxInvalidArg;
  TPieceBuilder piece(kRange2ShpSquaredTolerance);
  auto emit = [shape](const PRX_XYZ& p) {
    const PRX_POINT vertex{p.x, p.y, p.z, 0};
    return PrxShpAddVtx(shape, &vertex, nullptr, nullptr) == kPrxOk;
  };
  for (uint32_t k = 0; k < count; ++k) {
    // The run wraps round the end of the buffer: of 5 edges, start 3 and count 4 take 3, 4, 0 and
    // 1. The 64-bit sum keeps start + k from overflowing.
    const PRX_EDGE& e = buffer->Edge(static_cast<uint32_t>((uint64_t{start} + k) % size));
    if (!piece.Add(e.start, e.end, k + 1 == count, emit)) return kPrxOutOfMemory;
  }
  return kPrxOk;
}

} // namespace Polyrex
