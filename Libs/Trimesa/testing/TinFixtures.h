// Small TIN builders for tests and benchmarks: three wired lists, points by coordinates, an enclosing
// triangle, seeded random points, and insertion with optimisation.
#pragma once

#include "Contara/IPtrList.h"
#include "Fundal/TOwnedPtr.h"
#include "Trimesa/ITINEdgeListImp.h"
#include "Trimesa/ITINPointsImp.h"
#include "Trimesa/ITINTrgListImp.h"

#include <cstdint>
#include <vector>

namespace Trimesa {
class ITINConstraintSet;
}

namespace Trimesa::testing {

template <class T>
using Owned = Fundal::TOwnedPtr<T>;

// A field of a packed public record as a value. Assertions take their arguments by reference, and a
// reference to a packed field may be misaligned (TINRecords.h): write EXPECT_EQ(Val(rec.x), 1).
template <class T>
T Val(T value) {
  return value;
}

// A point list, an edge list over it and a triangle list over both.
struct TinLists {
  Owned<ITINPointsImp> points;
  Owned<ITINEdgeListImp> edges;
  Owned<ITINTrgListImp> trgs;
};
TinLists MakeTinLists();

struct Xyz {
  double x, y, z = 0;
};

void* AddPoint(ITINPoints* points, Xyz p);
std::vector<void*> AddPoints(ITINPoints* points, const std::vector<Xyz>& coordinates);
// A triangle over three new points, with its three new hull edges; answers the triangle.
void* AddTriangle(TinLists& tin, Xyz a, Xyz b, Xyz c);

// `count` points uniform in [x0, x0 + size) x [y0, y0 + size), from a fixed seed.
std::vector<Xyz> RandomPoints(uint32_t count, uint64_t seed, double x0 = 0, double y0 = 0, double size = 1);
// A triangle with room around the square [x0, x0 + size] x [y0, y0 + size]; the hint grid's ranges
// become that square.
void* AddEnclosingTriangle(TinLists& tin, double x0, double y0, double size);

struct InsertStats {
  uint32_t inserted = 0;  // answered kOk
  uint32_t refused = 0;   // answered kNo (outside)
  int32_t firstFailure = 0;
};
// A TIN the builder made over the points (with the constraints, when given): kOk and the lists, the
// points' handles in the order given.
struct BuiltTin {
  int32_t result;
  TinLists tin;
  std::vector<void*> points;
};
BuiltTin BuildTin(const std::vector<Xyz>& xyz, ITINConstraintSet* constraints = nullptr);

// Inserts every handle and runs OptimizeTrgs on the collected work list after every `batch`
// insertions and at the end.
InsertStats InsertAndOptimize(ITINTrgList* trgs, const std::vector<void*>& points, uint32_t batch);

Owned<Contara::IPtrList> MakePtrList();
// A pointer list holding the pointers in order.
Owned<Contara::IPtrList> PtrListOf(const std::vector<void*>& pointers);

// The edge joining two points (FindEdgeWith2P), or null.
void* EdgeBetween(ITINEdgeList* edges, void* a, void* b);
// Whether the edge joining two points exists and is a constraint edge.
bool IsConstraintBetween(ITINEdgeList* edges, void* a, void* b);
uint32_t TriangleCount(ITINTrgList* trgs);
// The sum of the triangles' areas in plan.
double TinArea(ITINTrgList* trgs);
// The pointers a Contara pointer list holds, in its order.
std::vector<void*> PointersOf(Contara::IPtrList* list);

// The handles of a list in its order.
template <class List>
std::vector<void*> HandlesOf(List* list) {
  std::vector<void*> handles;
  uint32_t count = 0;
  list->GetCount(&count);
  void* h = nullptr;
  for (list->HandleByIndex(0, &h); h != nullptr && handles.size() < count; list->GetNextByHandle(h, &h)) {
    handles.push_back(h);
  }
  return handles;
}

} // namespace Trimesa::testing
