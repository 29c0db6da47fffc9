#include "Trimesa/testing/TinFixtures.h"

#include "Contara/IPtrListImp.h"
#include "Fundal/ResultCodes.h"

#include <random>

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

void* AddTriangle(TinLists& tin, Xyz a, Xyz b, Xyz c) {
  void* trg = nullptr;
  tin.trgs->AddTrgBy3P(AddPoint(tin.points.get(), a), AddPoint(tin.points.get(), b),
                       AddPoint(tin.points.get(), c), &trg);
  return trg;
}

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

void* AddEnclosingTriangle(TinLists& tin, double x0, double y0, double size) {
  const double cx = x0 + size / 2, cy = y0 + size / 2, r = 10 * size;
  // The hint grid covers the data, not the enclosing triangle, as a builder sets it.
  const Fundal::T_POINT2D lo{x0, y0}, hi{x0 + size, y0 + size};
  tin.trgs->SetHashRanges(&lo, &hi);
  return AddTriangle(tin, {cx - r, cy - r}, {cx + r, cy - r}, {cx, cy + r});
}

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
