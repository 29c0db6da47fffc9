// How a hatch boundary's stored vertices (Stripel::HatchFigurePt records in order) make shapes. A shape is
// a run of consecutive vertices with the same path and kind. In a run of circle kind the vertices pair
// up from the run's first one: even offsets are centres, each followed by its rim point; a centre that
// ends its run has no rim. Every other vertex is a point of its path's polygon. The entity's box, its
// handles and the selector's window test all read the boundary this way.
#pragma once

#include "Contara/IRecList.h"
#include "Fundal/ResultCodes.h"
#include "Planora/CADEntityData.h"
#include "Stripel/HatchRecords.h"

#include <cmath>

namespace Planora {

// Whether `b` continues the shape of `a`.
inline bool SameHatchShape(const Stripel::HatchFigurePt& a, const Stripel::HatchFigurePt& b) {
  return a.path == b.path && a.kind == b.kind;
}

inline double HatchCircleRadius(const Stripel::HatchFigurePt& centre, const Stripel::HatchFigurePt& rim) {
  return std::hypot(rim.x - centre.x, rim.y - centre.y);
}

// Calls circle(centre, rim), loneCentre(centre) or point(vertex) for the boundary's elements in order,
// until one answers false; answers whether the walk went to the end.
template <class Circle, class LoneCentre, class Point>
bool ForEachHatchElement(Contara::IRecList* vertices, Circle&& circle, LoneCentre&& loneCentre,
                         Point&& point) {
  if (vertices == nullptr) return true;
  using Node = Contara::TRecListNodeType_Dummy;
  Node* node = nullptr;
  vertices->GetFirst(&node);
  while (node != nullptr) {
    void* item = nullptr;
    vertices->GetDataEx(node, &item);
    const auto& v = *static_cast<const Stripel::HatchFigurePt*>(item);
    Node* next = nullptr;
    vertices->GetNext(node, &next);
    if (v.kind != kCADPathCircleCentre) {
      if (!point(v)) return false;
      node = next;
      continue;
    }
    const Stripel::HatchFigurePt* rim = nullptr;
    if (next != nullptr) {
      void* nextItem = nullptr;
      vertices->GetDataEx(next, &nextItem);
      rim = static_cast<const Stripel::HatchFigurePt*>(nextItem);
      if (!SameHatchShape(v, *rim)) rim = nullptr;
    }
    if (rim == nullptr) {
      if (!loneCentre(v)) return false;
      node = next;
      continue;
    }
    if (!circle(v, *rim)) return false;
    vertices->GetNext(next, &node);
  }
  return true;
}

} // namespace Planora

namespace Planora {

// Point i of a hatch's boundary as hatching reads it: the stored vertex, flagged 1 as a path to cut out
// when the fill mode cuts flagged paths and the path is not the first. The list's answer on failure.
inline int32_t ReadHatchFigurePt(const CADEntityData_Hatch& hatch, uint32_t index,
                                 Stripel::HatchFigurePt* point) {
  if (point == nullptr) return Fundal::kInvalidArg;
  if (hatch.PathVertices == nullptr) return Fundal::kFailed;
  void* stored = nullptr;
  if (const int32_t answer = hatch.PathVertices->GetData(index, &stored); answer != Fundal::kOk)
    return answer;
  *point = *static_cast<const Stripel::HatchFigurePt*>(stored);
  point->flag = hatch.HatchFillMode == Stripel::kHatchFillCutFlagged && point->path > 0 ? 1 : 0;
  return Fundal::kOk;
}

} // namespace Planora
