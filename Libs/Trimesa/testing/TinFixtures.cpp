/*
 * Builds small TINs for tests and reads results back out of them as plain values. MakeTinLists
 * wires three empty lists together, and the adding functions fill them and hand back the opaque
 * handles that later calls take. A TIN then grows either in one go through BuildTin or point by
 * point through InsertAndOptimize. The remaining functions turn out-parameters and enumeration
 * callbacks into return values for use in assertions.
 */
#include "Trimesa/testing/TinFixtures.h"

#include "Contara/IPtrListImp.h"
#include "Fundal/ResultCodes.h"
#include "Trimesa/ITINBuilderImp.h"

#include <cmath>
#include <random>
#include <utility>

namespace Trimesa::testing {

TinLists MakeTinLists() {
  TinLists tin{Owned<ITINPointsImp>(new ITINPointsImp()), Owned<ITINEdgeListImp>(new ITINEdgeListImp()),
               Owned<ITINTrgListImp>(new ITINTrgListImp())};
  tin.edges->SetPoints(tin.points.get());
  tin.trgs->SetPoints(tin.points.get());
  tin.trgs->SetEdges(tin.edges.get());
  return tin;
}

void* AddPoint(ITINPoints* points, Xyz p) {
  TTINPointData record{};
  record.size = sizeof record;
  record.x = p.x;
  record.y = p.y;
  record.z = p.z;
  // The result code is dropped, so the null set here is what a caller sees if the list writes no
  // handle.
  void* handle = nullptr;
  points->AddPoint(&record, &handle);
  return handle;
}

std::vector<void*> AddPoints(ITINPoints* points, const std::vector<Xyz>& coordinates) {
  std::vector<void*> handles;
  handles.reserve(coordinates.size());
  for (const Xyz& p : coordinates) handles.push_back(AddPoint(points, p));
  return handles;
}

// The AddPoint calls are arguments of one call, so C++ leaves their order open: the point list may
// not hold a, b, c in that order, though each handle still reaches its own corner.
void* AddTriangle(TinLists& tin, Xyz a, Xyz b, Xyz c) {
  void* trg = nullptr;
  tin.trgs->AddTrgBy3P(AddPoint(tin.points.get(), a), AddPoint(tin.points.get(), b),
                       AddPoint(tin.points.get(), c), &trg);
  return trg;
}

// Draws x, y, z per point from one generator, so changing the order of the draws changes the data
// of every seed. The size scales x and y only; z stays in the unit range.
std::vector<Xyz> RandomPoints(uint32_t count, uint64_t seed, double x0, double y0, double size) {
  std::mt19937_64 generator(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<Xyz> points(count);
  for (Xyz& p : points) {
    p.x = x0 + size * unit(generator);
    p.y = y0 + size * unit(generator);
    p.z = unit(generator);
  }
  return points;
}

// For x0 = 0, y0 = 0, size = 1 the corners are (-9.5, -9.5), (10.5, -9.5) and (0.5, 10.5),
// counter-clockwise. At y = 1 the triangle still spans x from -4.25 to 5.25, well clear of the
// square.
void* AddEnclosingTriangle(TinLists& tin, double x0, double y0, double size) {
  const double cx = x0 + size / 2, cy = y0 + size / 2, r = 10 * size;
  // The hint grid covers the data, not the enclosing triangle, as a builder sets it.
  const Fundal::T_POINT2D lo{x0, y0}, hi{x0 + size, y0 + size};
  tin.trgs->SetHashRanges(&lo, &hi);
  return AddTriangle(tin, {cx - r, cy - r}, {cx + r, cy - r}, {cx, cy + r});
}

BuiltTin BuildTin(const std::vector<Xyz>& xyz, ITINConstraintSet* constraints) {
  BuiltTin built{Fundal::kFailed, MakeTinLists(), {}};
  built.points = AddPoints(built.tin.points.get(), xyz);
  built.tin.trgs->AddRef();  // the builder takes over a reference
  ITINBuilderImp builder(built.tin.trgs.get());
  built.result = builder.Execute(constraints, nullptr);
  return built;
}

// The insertions and OptimizeTrgs share one work list. Five points with batch 2 are optimised
// after the second, the fourth and at the end; batch 0 behaves like 1. A failure does not stop the
// loop, and only the first failing code is kept. kNo counts as a refusal from an insertion but as
// a failure from OptimizeTrgs.
InsertStats InsertAndOptimize(ITINTrgList* trgs, const std::vector<void*>& points, uint32_t batch) {
  InsertStats stats;
  Owned<Contara::IPtrList> work = MakePtrList();
  uint32_t pending = 0;
  const auto optimize = [&] {
    const int32_t result = trgs->OptimizeTrgs(work.get());
    if (result != Fundal::kOk && stats.firstFailure == 0) stats.firstFailure = result;
    pending = 0;
  };
  for (void* point : points) {
    const int32_t result = trgs->AddPointToTIN(point, work.get(), nullptr, nullptr);
    if (result == Fundal::kOk) {
      ++stats.inserted;
    } else if (result == Fundal::kNo) {
      ++stats.refused;
    } else if (stats.firstFailure == 0) {
      stats.firstFailure = result;
    }
    if (++pending >= batch) optimize();
  }
  optimize();
  return stats;
}

Owned<Contara::IPtrList> MakePtrList() { return Owned<Contara::IPtrList>(new Contara::IPtrListImp()); }

Owned<Contara::IPtrList> PtrListOf(const std::vector<void*>& pointers) {
  Owned<Contara::IPtrList> list = MakePtrList();
  for (void* p : pointers) list->Append(p, nullptr);
  return list;
}

void* EdgeBetween(ITINEdgeList* edges, void* a, void* b) {
  // Null set beforehand stands for "no such edge", since the result code is not looked at.
  void* edge = nullptr;
  edges->FindEdgeWith2P(a, b, &edge);
  return edge;
}

bool IsConstraintBetween(ITINEdgeList* edges, void* a, void* b) {
  void* edge = EdgeBetween(edges, a, b);
  if (edge == nullptr) return false;
  TTINEdgeData record{};
  record.size = sizeof record;
  edges->GetEdge(edge, &record);
  return (record.flags & kTINConstraintEdge) != 0;
}

uint32_t TriangleCount(ITINTrgList* trgs) {
  uint32_t count = 0;
  trgs->GetCount(&count);
  return count;
}

namespace {
// Takes half the absolute cross product, so a clockwise triangle adds to the sum instead of
// cancelling another. Corners (0, 0), (4, 0), (0, 3) give 0.5 * |4 * 3 - 0 * 0| = 6. Overlapping
// triangles are both counted in full.
int32_t AddArea(const TTINTrgData* trg, void*, void* user) {
  auto& sum = *static_cast<std::pair<ITINPoints*, double>*>(user);
  TTINPointData p[3];
  for (int i = 0; i < 3; ++i) {
    p[i] = TTINPointData{};
    p[i].size = sizeof p[i];
    sum.first->GetPoint(trg->pts[i], &p[i]);
  }
  sum.second +=
      0.5 * std::fabs((p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x));
  return 1;
}
} // namespace

double TinArea(ITINTrgList* trgs) {
  ITINPoints* points = nullptr;
  trgs->GetPoints(&points);
  // The callback gets a single user pointer, so the point list and the running sum travel as a
  // pair. The reference from GetPoints is held until the enumeration is done.
  std::pair<ITINPoints*, double> sum{points, 0.0};
  trgs->EnumTrgs(&AddArea, &sum);
  points->Release();
  return sum.second;
}

std::vector<void*> PointersOf(Contara::IPtrList* list) {
  std::vector<void*> pointers;
  Contara::IPtrList::Node* node = nullptr;
  for (list->GetFirst(&node); node != nullptr; list->GetNext(node, &node)) {
    void* p = nullptr;
    list->GetDataEx(node, &p);
    pointers.push_back(p);
  }
  return pointers;
}

} // namespace Trimesa::testing
