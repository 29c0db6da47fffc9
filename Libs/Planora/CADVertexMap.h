// The walk a vertex list's box and its point maps share: each vertex's heights added to a box, and a map
// (move, scale, turn, mirror) run over every vertex while the new box is taken in the same walk. For the
// vertex-list entities and for the record edits that need no entity object (CADRecordEdit.h).
#pragma once

#include "Planora/CADBBox.h"
#include "Planora/CADVertexSeq.h"

#include <algorithm>

namespace Planora {

// Adds the heights the vertex spans at its x and y: z to z + elevation with a Z, else 0 twice.
template <class Seq>
void AddVertexToBox(Trigal::T_BBOX3D& box, const CADEntityDataHdr& header,
                    const typename Seq::Vertex& vertex) {
  const Fundal::T_POINT2D p = Seq::PointOf(vertex);
  const TCADVertexZ z = Seq::ZOf(header, vertex);
  const double low = z.has ? z.z : 0.0, high = z.has ? z.z + header.ZElevation : 0.0;
  AddPointToBBox(box, {p.x, p.y, low});
  // The top has the x and y the box now holds: only its height can widen the box.
  box.min.z = std::min(box.min.z, high);
  box.max.z = std::max(box.max.z, high);
}

// Runs `map` on the x and y of every vertex of the record's list (not null) and answers the box of the
// moved vertices; the record's own box is left to the caller.
template <class Seq, class Map>
Trigal::T_BBOX3D MapVertices(typename Seq::Record& record, const Map& map) {
  Trigal::T_BBOX3D box;
  EmptyBBox(box);
  ForEachVertex<Seq>(Seq::ListOf(record), [&](typename Seq::Vertex& vertex) {
    Fundal::T_POINT2D p = Seq::PointOf(vertex);
    map(p);
    Seq::SetPointOf(vertex, p);
    AddVertexToBox<Seq>(box, record.Hdr, vertex);
  });
  return box;
}

} // namespace Planora
