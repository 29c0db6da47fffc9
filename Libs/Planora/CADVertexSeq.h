// The vertex lists of the polyline (CADEntityPolylineVertex records in an IRecList) and of the spline
// (T_POINT2D blocks in an IPtrList) seen alike, for the entity classes and the snapper: the list, one
// vertex's x and y, and its Z by the kind's rule. A list pointer may be null: it holds no vertex.
#pragma once

#include "Contara/IPtrList.h"
#include "Contara/IRecList.h"
#include "Planora/CADEntityData.h"

namespace Planora {

class ICADEntityPolyline;
class ICADEntitySpline;

// The Z of one vertex: with one, the vertex spans z to z + the header's ZElevation; without, it lies at
// height 0.
struct TCADVertexZ {
  bool has;
  double z;
};

struct CADPolylineSeq {
  using Record = CADEntityData_Polyline;
  using List = Contara::IRecList;
  using Node = Contara::TRecListNodeType_Dummy;
  using Vertex = CADEntityPolylineVertex;
  using KindInterface = ICADEntityPolyline;

  static List* ListOf(const Record& record) { return record.Vertices; }
  static Fundal::T_POINT2D PointOf(const Vertex& v) { return {v.x, v.y}; }
  static void SetPointOf(Vertex& v, const Fundal::T_POINT2D& p) {
    v.x = p.x;
    v.y = p.y;
  }
  // With the entity-wide Z every vertex has the header's Z when it has one (kCADFlagHasZ) and none
  // otherwise; without it a vertex has its own z while bit 0 of its flags is set.
  static TCADVertexZ ZOf(const CADEntityDataHdr& header, const Vertex& v) {
    if ((header.Flags & kCADFlagEntityZ) != 0) return {(header.Flags & kCADFlagHasZ) != 0, header.Z};
    return {(v.flags & 1u) != 0, v.z};
  }
};

struct CADSplineSeq {
  using Record = CADEntityData_Spline;
  using List = Contara::IPtrList;
  using Node = Contara::TPtrListNodeType_Dummy;
  using Vertex = Fundal::T_POINT2D;
  using KindInterface = ICADEntitySpline;

  static List* ListOf(const Record& record) { return record.CtrlPoints; }
  static Fundal::T_POINT2D PointOf(const Vertex& v) { return v; }
  static void SetPointOf(Vertex& v, const Fundal::T_POINT2D& p) { v = p; }
  // Control points lie at the header's Z, whatever the flags say.
  static TCADVertexZ ZOf(const CADEntityDataHdr& header, const Vertex&) { return {true, header.Z}; }
};

// Calls visit(vertex) for every vertex in list order until it answers true; answers whether it did.
template <class Seq, class Visit>
bool VisitVerticesUntil(typename Seq::List* list, Visit&& visit) {
  if (list == nullptr) return false;
  struct TWalk {
    Visit& visit;
    bool stopped;
  } walk{visit, false};
  list->ForEach(
      [](void* item, void* user, typename Seq::Node*) -> int32_t {
        auto& w = *static_cast<TWalk*>(user);
        w.stopped = w.visit(*static_cast<typename Seq::Vertex*>(item));
        return w.stopped ? 0 : 1;
      },
      &walk);
  return walk.stopped;
}

// Calls visit(vertex) for every vertex in list order.
template <class Seq, class Visit>
void ForEachVertex(typename Seq::List* list, Visit&& visit) {
  VisitVerticesUntil<Seq>(list, [&](typename Seq::Vertex& vertex) {
    visit(vertex);
    return false;
  });
}

} // namespace Planora
