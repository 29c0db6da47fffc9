/*
 * Runs the build as a chain of steps in which the first answer other than kOk ends the work and
 * becomes Execute's answer. Build queues the point handles in pending_, marks points from the
 * constraints, then adds the enclosing corners, forces constraint edges and inserts what is left
 * of the queue. The steps talk through the point records: counter and threshold decide exclusion,
 * and the two mark bits tell the insertion which points to pass over. Execute owns the cleanup,
 * because the corners live in the caller's point list and must leave it on success and failure
 * alike.
 */
#include "Trimesa/ITINBuilderImp.h"

#include "Fundal/HeldReference.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Toolra/TMakeAllocSafe.h"
#include "Trimesa/ITINConstraintSet.h"
#include "Trimesa/ITINHolderImp.h"
#include "Trimesa/TINHeldLists.h"
#include "Trimesa/TINLists.h"
#include "Trimesa/TINSpatialOrder.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace Trimesa {

using Contara::IPtrList;
using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;

namespace {

// Report indexes callbacks_ by kind without a check of its own, so each kind passed to it must
// stay below this.
constexpr uint32_t kCallbackSlots = 4;
// The flags bits a build with constraints resets in every point.
constexpr uint32_t kBuildFlags = 0xF0000000u;
// A point with either bit is passed over by the insertion: an excluded one stays out of the TIN, a
// constraint vertex is in it already.
constexpr uint32_t kMarked = kTINPointExcluded | kTINPointConstraintVertex;
// Optimisation runs every 7 to 17 insertions, each time at most this many passes over the work list.
constexpr uint32_t kMinInterval = 7, kMaxInterval = 17;
constexpr int kOptimizeRounds = 5;
// The hint grid gets this many cells per point to insert, at most kMaxGridSide on a side.
constexpr double kGridCellsPerPoint = 0.5;
// A square box reaches this limit at 980,000 points: half as many cells, 700 on each side.
constexpr int32_t kMaxGridSide = 700;
// Beyond this distance from a polygon's box a point cannot lie within the vertex tolerance (1e-4).
constexpr double kBoxMargin = 2e-4;
// PtsPartialSortProc's grid.
constexpr int kSortCells = 50;
// How many insertions ahead the builder fetches a point's record into the cache.
constexpr uint32_t kPrefetchAhead = 8;

} // namespace

// CastTo compares the address of this variable, not its text.
const char* const ITINBuilderImp::ClassID = "ITINBuilderImp";

// Either allocation may fail and leave its list null. The constructor reports nothing; Execute
// then answers kOutOfMemory.
ITINBuilderImp::ITINBuilderImp() {
  Toolra::TMakeAllocSafe guard;
  edges_ = Fundal::TRefPtr<ITINEdgeListImp>::Adopt(Toolra::NewNoThrow<ITINEdgeListImp>());
  trgs_ = Fundal::TRefPtr<ITINTrgListImp>::Adopt(Toolra::NewNoThrow<ITINTrgListImp>());
  if (trgs_ && edges_) trgs_->SetEdges(edges_.get());
}

ITINBuilderImp::ITINBuilderImp(ITINTrgList* trgs) {
  // The caller's reference is ours now; a list of another implementation is let go at once.
  if (ITINTrgListImp* own = OwnImp<ITINTrgListImp>(trgs); own != nullptr) {
    trgs_ = Fundal::TRefPtr<ITINTrgListImp>::Adopt(own);
  } else if (trgs != nullptr) {
    trgs->Release();
  }
  if (!trgs_) return;
  // Both getters hand out a reference, which Adopt takes over without adding another.
  ITINPoints* points = nullptr;
  ITINEdgeList* edges = nullptr;
  trgs_->GetPoints(&points);
  trgs_->GetEdges(&edges);
  points_ = Fundal::TRefPtr<ITINPointsImp>::Adopt(OwnImp<ITINPointsImp>(points));
  edges_ = Fundal::TRefPtr<ITINEdgeListImp>::Adopt(OwnImp<ITINEdgeListImp>(edges));
}

// The explicit resets fix the release order as points, edges, triangles, whatever order the
// members are declared in.
ITINBuilderImp::~ITINBuilderImp() {
  points_ = {};
  edges_ = {};
  trgs_ = {};
  pending_.Clear();
}

void* ITINBuilderImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<ITINBuilder*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

// -- Lists, options and callbacks ------------------------------------------------------------

int32_t ITINBuilderImp::Clear() {
  // Triangles are made from edges, so they go first. The points stay.
  if (trgs_) trgs_->Clear();
  if (edges_) edges_->Clear();
  return kOk;
}

int32_t ITINBuilderImp::GetPoints(ITINPoints** out) {
  return Fundal::HandOutHeld<ITINPoints>(points_.get(), out);
}

int32_t ITINBuilderImp::SetPoints(ITINPoints* points) {
  // Hold settles first whether the list can be used; the edge and triangle lists hear of it only
  // after a kOk.
  int32_t result = Hold(points_, points);
  if (result == kOk && edges_) result = edges_->SetPoints(points);
  if (result == kOk && trgs_) result = trgs_->SetPoints(points);
  return result;
}

// All the asked bits must be set: with options_ at 1, asking for 3 gives kNo and asking for 0
// gives kOk.
int32_t ITINBuilderImp::CheckOption(uint32_t option) { return (options_ & option) == option ? kOk : kNo; }

int32_t ITINBuilderImp::SetOption(uint32_t option, int32_t on) {
  options_ = on != 0 ? options_ | option : options_ & ~option;
  return kOk;
}

int32_t ITINBuilderImp::GetCallback(uint32_t index, TTINBuilderCallback* proc, void** user) {
  // One output may be null when only the other is wanted.
  if (index >= kCallbackSlots || (proc == nullptr && user == nullptr)) return kInvalidArg;
  if (proc != nullptr) *proc = callbacks_[index].proc;
  if (user != nullptr) *user = callbacks_[index].user;
  return kOk;
}

int32_t ITINBuilderImp::SetCallback(uint32_t index, TTINBuilderCallback proc, void* user) {
  if (index >= kCallbackSlots) return kInvalidArg;
  // A null proc switches the slot off: Report then goes on as if the callback had agreed.
  callbacks_[index] = TCallback{proc, user};
  return kOk;
}

// Answers false only when a callback cancels, which callers turn into kNo. Without a callback
// `fill` is not run, so an unused slot costs one test.
template <class Fill>
bool ITINBuilderImp::Report(uint32_t kind, Fill fill) {
  const TCallback& callback = callbacks_[kind];
  if (callback.proc == nullptr) return true;
  TTINBuilderCBData data{};
  data.size = sizeof data;
  data.kind = kind;
  data.user = callback.user;
  fill(data);
  return callback.proc(this, &data) != 0;
}

// Runs `fn` on the constraints in index order and stops at the first answer other than kOk, a
// cancelling kNo included. The record is valid only during the call: `fn` must add its own
// reference to keep the point list.
template <class Fn>
int32_t ITINBuilderImp::ForEachConstraint(ITINConstraintSet* constraints, Fn fn) {
  uint32_t count = 0;
  constraints->GetCount(&count);
  for (uint32_t i = 0; i < count; ++i) {
    void* handle = nullptr;
    TTINConstraintData record{};
    record.size = sizeof record;
    int32_t result = constraints->HandleByIndex(i, &handle);
    if (result == kOk) result = constraints->GetConstraint(handle, &record);
    if (result == kOk) result = fn(record);
    // Released before the result is looked at, so that a failing `fn` leaks no reference.
    if (record.points != nullptr) record.points->Release();
    if (result != kOk) return result;
  }
  return kOk;
}

// -- Build ------------------------------------------------------------------------------------

int32_t ITINBuilderImp::Execute(ITINConstraintSet* constraints, uint32_t* diag) {
  if (diag != nullptr) *diag = 0;
  skippedSegments_ = 0;
  if (!edges_ || !trgs_) return kOutOfMemory;
  uint32_t count = 0;
  // Without a point list the count stays 0 and the build ends as one with too few points.
  if (points_) points_->GetCount(&count);
  if (count < 3) {
    if (diag != nullptr) *diag |= kTINBuildTooFewPoints;
    return kFailed;
  }
  int32_t result = Build(constraints);
  pending_.Clear();
  // A failed build is cleared first, so that no edge names the enclosing points when they go.
  if (result != kOk) Clear();
  // Needed after a failure too: the corners may already be in the caller's list when a later step
  // fails or is cancelled.
  DeleteEnclosingPoints();
  // The corners lay outside the points' box, so the list's box is taken again once they are gone.
  points_->CalcBoundingBox(nullptr, nullptr);
  // Cutting waits until the corners are deleted, so it sees only triangles between the caller's
  // own points.
  if (result == kOk && constraints != nullptr) result = RemoveTrgsInOutsideConstraints(constraints);
  if (result != kOk) {
    Clear();
    // An emptied TIN has no left-out segments to report, so diag gets no such bit after a failure.
    skippedSegments_ = 0;
  }
  if (diag != nullptr && skippedSegments_ != 0) *diag |= kTINBuildSegmentsSkipped;
  return result;
}

// The order matters: the queue is filled before the corners join the point list, so they are never
// inserted as ordinary points, and marking precedes forcing and insertion, which depend on the
// flags. On failure it returns at once and leaves the cleanup to Execute.
int32_t ITINBuilderImp::Build(ITINConstraintSet* constraints) {
  trgs_->Clear();
  edges_->Clear();
  int32_t result = kOk;
  if ((result = edges_->SetPoints(points_.get())) != kOk ||
      (result = trgs_->SetPoints(points_.get())) != kOk || (result = trgs_->SetEdges(edges_.get())) != kOk)
    return result;
  // A static member outlives a single build, so it is restarted here.
  ITINTrgListImp::actualTrgIndex = 0;
  points_->GetBoundingBox(&boxMin_, &boxMax_);
  // A single point with a NaN or infinite coordinate can spoil the list's box; the box is then
  // taken from the finite points alone.
  if (!Finite(boxMin_) || !Finite(boxMax_)) FiniteBox();
  try {
    std::vector<void*> handles;
    // The vector and the sort may throw; the catch turns that into a result code, so no bad_alloc
    // leaves the build from here.
    handles.reserve(points_->Store().Count());
    for (void* h = points_->Store().First(); h != nullptr; h = points_->Store().Next(h)) handles.push_back(h);
    SortAlongHilbertCurve(handles, *points_.get(), boxMin_, boxMax_);
    pending_.Assign(std::move(handles));
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  if (constraints != nullptr) {
    ResetBuildData();
    if ((result = MarkPointsDueConstraints(constraints)) != kOk) return result;
  }
  const T_POINT2D lo{boxMin_.x, boxMin_.y}, hi{boxMax_.x, boxMax_.y};
  // The ranges and the grid follow the points' box, not the corners added next, so the cells are
  // spent where points will be located.
  trgs_->SetHashRanges(&lo, &hi);
  SizeGrid(pending_.Count());
  if ((result = BuildBigTriangle()) != kOk) return result;
  // Forcing comes before the free insertion: it puts the constraint vertices into the TIN and
  // flags them, and the insertion then passes over them.
  if (constraints != nullptr && (result = TriangulateConstraints(constraints)) != kOk) return result;
  if ((result = BuildUnconstrainedTIN()) != kOk) return result;
  // The hull list is not used here; it is freed whatever the answer, and only the answer is passed
  // on.
  IPtrList* hull = nullptr;
  result = trgs_->BuildConvexHull(enclosing_, &hull);
  Fundal::StdClassFree(hull);
  return result;
}

// Looks at x and y only, as the triangulation is made in the plane; a non-finite z does not keep a
// point out.
bool ITINBuilderImp::Finite(const T_POINT3D& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Takes the box over points with finite x and y, counting a non-finite z as 0. Points (1,2),
// (NaN,5) and (4,0) give x from 1 to 4 and y from 0 to 2. With no finite point the box collapses
// to the origin.
void ITINBuilderImp::FiniteBox() {
  bool first = true;
  for (void* h = points_->Store().First(); h != nullptr; h = points_->Store().Next(h)) {
    const TTINCorePointData& p = *points_->Core(h);
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    const T_POINT3D at{p.x, p.y, std::isfinite(p.z) ? p.z : 0.0};
    if (first) boxMin_ = boxMax_ = at;
    first = false;
    boxMin_ = T_POINT3D{std::min(boxMin_.x, at.x), std::min(boxMin_.y, at.y), std::min(boxMin_.z, at.z)};
    boxMax_ = T_POINT3D{std::max(boxMax_.x, at.x), std::max(boxMax_.y, at.y), std::max(boxMax_.z, at.z)};
  }
  if (first) boxMin_ = boxMax_ = T_POINT3D{0, 0, 0};
}

// Splits the wanted cells so that each is about square: the sides are the roots of cells times
// aspect and cells over aspect. For 800 points in a 400 by 100 box, that is 400 cells at aspect 4,
// hence 40 by 10.
void ITINBuilderImp::SizeGrid(uint32_t count) {
  ITINTrgGrid* grid = nullptr;
  // Failing to get the grid does not end the build; the grid just keeps its size.
  if (trgs_->GetHashGrid(&grid) != kOk) return;
  const Fundal::TRefPtr<ITINTrgGrid> held = Fundal::TRefPtr<ITINTrgGrid>::Adopt(grid);
  const double width = boxMax_.x - boxMin_.x, height = boxMax_.y - boxMin_.y;
  const double cells = std::max(1.0, double(count) * kGridCellsPerPoint);
  // The box's aspect, an axis of no extent taken as one cell thick.
  const double aspect =
      width > 0 && height > 0 ? width / height : (width > 0 ? cells : (height > 0 ? 1 / cells : 1));
  // The negated test also sends NaN to 1, and the upper limit is tested before the cast, since
  // casting a double too large for int32_t is undefined.
  const auto side = [](double v) {
    return !(v >= 1) ? 1 : (v >= kMaxGridSide ? kMaxGridSide : static_cast<int32_t>(v));
  };
  const Fundal::T_IPOINT2D size{side(std::sqrt(cells * aspect)), side(std::sqrt(cells / aspect))};
  Fundal::T_IPOINT2D initial{0, 0};
  grid->GetSize(&initial);
  // A grid already at least as large on both axes is kept. Otherwise both sides are set, even if
  // just one has to grow.
  if (size.x > initial.x || size.y > initial.y) grid->SetSize(&size);
}

void ITINBuilderImp::ResetBuildData() {
  for (void* h = points_->Store().First(); h != nullptr; h = points_->Store().Next(h)) {
    TTINCorePointData& p = *points_->Core(h);
    p.flags &= ~kBuildFlags;
    // TriangulateConstraints reads edgeCount above 0 as "in the TIN", so a count from an earlier
    // build must not survive.
    p.edgeCount = 0;
    p.counter = 0;
    // At 1, a single hole is enough to exclude a point; each outer boundary around it raises the
    // bar by one.
    p.threshold = 1;
  }
}

// Handles still null are skipped and used ones are set to null, so this works after a half-built
// enclosing triangle and can be repeated.
void ITINBuilderImp::DeleteEnclosingPoints() {
  for (void*& p : enclosing_) {
    if (p != nullptr) points_->DelPoint(p);
    p = nullptr;
  }
  enclosingTrg_ = nullptr;
}

// -- Enclosing triangle -------------------------------------------------------------------------

int32_t ITINBuilderImp::BuildBigTriangle() {
  return BuildEnclosingTriangle(boxMin_, boxMax_, kEnclosingFactor);
}

// An equilateral triangle around a circle of radius r about the box centre, listed
// counter-clockwise. With factor 1, a box from (0,0) to (6,8) has centre (3,4) and r = 5, giving
// about (11.66,-1), (3,14) and (-5.66,-1).
void ITINBuilderImp::EnclosingCorners(const T_POINT3D& minimum, const T_POINT3D& maximum, double factor,
                                      T_POINT2D* corners) {
  const double cx = (minimum.x + maximum.x) / 2, cy = (minimum.y + maximum.y) / 2;
  double r = factor * std::hypot(maximum.x - cx, maximum.y - cy);
  // A box without extent, as when all points coincide, would put the three corners on one spot.
  if (r == 0) r = factor;
  const double s = r * std::sqrt(3.0);
  corners[0] = T_POINT2D{cx + s, cy - r};
  corners[1] = T_POINT2D{cx, cy + 2 * r};
  corners[2] = T_POINT2D{cx - s, cy - r};
}

int32_t ITINBuilderImp::BuildEnclosingTriangle(const T_POINT3D& minimum, const T_POINT3D& maximum,
                                               double factor) {
  if (!points_ || !edges_ || !trgs_) return kOutOfMemory;
  T_POINT2D corners[3];
  EnclosingCorners(minimum, maximum, factor, corners);
  for (int i = 0; i < 3; ++i) {
    TTINPointData point{};
    point.size = sizeof point;
    point.x = corners[i].x;
    point.y = corners[i].y;
    // The handle goes straight into enclosing_, so that corners added before a failure are still
    // found by DeleteEnclosingPoints.
    const int32_t result = points_->AddPoint(&point, &enclosing_[i]);
    if (result != kOk) return result;
  }
  void* sides[3] = {nullptr, nullptr, nullptr};
  int32_t result = kOk;
  for (int i = 0; i < 3 && result == kOk; ++i) {
    // Side i runs from corner i to the next, the last back to corner 0. The sides have no triangle
    // yet.
    const TTINCoreEdgeData edge{{enclosing_[i], enclosing_[(i + 1) % 3]}, {nullptr, nullptr}, 0, 0};
    result = edges_->AddCore(edge, &sides[i], /*toTail=*/false);
  }
  if (result == kOk) result = trgs_->InternalNewTrgFromEdges(sides[0], sides[1], sides[2], &enclosingTrg_);
  // Only the sides made so far are taken back here; the corners are left to Execute.
  if (result != kOk) {
    for (void* e : sides) {
      if (e != nullptr) edges_->DelEdge(e);
    }
  }
  return result;
}

// -- Marking by constraints ------------------------------------------------------------------------

int32_t ITINBuilderImp::MarkPointsDueSingleConstraint(const TTINConstraintData& constraint, int pass) {
  if (!TINConstraintIsActive(constraint.kind) || constraint.points == nullptr) return kOk;
  const uint32_t kind = TINConstraintKind(constraint.kind);
  // Pass 0 takes the outer boundaries and pass 1 the holes; other kinds mark nothing.
  if (kind != (pass == 0 ? kTINConstraintOuter : kTINConstraintHole)) return kOk;
  // A point well outside the polygon's box tests outside (no crossing of its ray is odd, no vertex is
  // within reach): the test is spared it. A polygon with a missing point is tested in full, so that
  // the test's failure ends the marking.
  T_POINT2D lo{0, 0}, hi{-1, -1};
  // The box starts inverted, x from 0 to -1, so for an empty polygon every finite x fails one of
  // the comparisons below and no point is tested.
  bool boxed = true, first = true;
  ForEachPointer(constraint.points, [&](void* h) {
    const TTINCorePointData* v = points_->Core(h);
    if (v == nullptr) {
      boxed = false;
      return;
    }
    if (first) lo = hi = T_POINT2D{v->x, v->y};
    first = false;
    lo = T_POINT2D{std::min(lo.x, v->x), std::min(lo.y, v->y)};
    hi = T_POINT2D{std::max(hi.x, v->x), std::max(hi.y, v->y)};
  });
  for (void* h = points_->Store().First(); h != nullptr; h = points_->Store().Next(h)) {
    if (boxed) {
      const TTINCorePointData& p = *points_->Core(h);
      if (p.x < lo.x - kBoxMargin || p.x > hi.x + kBoxMargin || p.y < lo.y - kBoxMargin ||
          p.y > hi.y + kBoxMargin)
        continue;
    }
    int32_t onBoundary = 0;
    const int32_t test = points_->CheckPtInsidePgon(h, constraint.points, &onBoundary);
    // kOk means inside and kNo outside; anything else ends the marking as kFailed.
    if (test != kOk && test != kNo) return kFailed;
    if (test != kOk) continue;
    TTINCorePointData& p = *points_->Core(h);
    // A boundary point counts as inside an outer boundary but not as inside a hole, so the points
    // on a hole's rim stay available as its vertices.
    if (pass == 0) {
      ++p.threshold;
    } else if (onBoundary == 0) {
      ++p.counter;
    }
  }
  return kOk;
}

// Exclusion is decided after both passes, when the counts are final. Inside one outer boundary the
// threshold is 2: one hole gives counter 1 and the point stays, a second gives 2 and it is
// excluded.
int32_t ITINBuilderImp::MarkPointsDueConstraints(ITINConstraintSet* constraints) {
  for (int pass = 0; pass < 2; ++pass) {
    const int32_t result = ForEachConstraint(
        constraints, [&](const TTINConstraintData& c) { return MarkPointsDueSingleConstraint(c, pass); });
    if (result != kOk) return result;
  }
  for (void* h = points_->Store().First(); h != nullptr; h = points_->Store().Next(h)) {
    TTINCorePointData& p = *points_->Core(h);
    p.flags &= ~kBuildFlags;
    if (p.counter >= p.threshold) p.flags |= kTINPointExcluded;
  }
  return kOk;
}

// -- Forcing the constraints ------------------------------------------------------------------------

int32_t ITINBuilderImp::TriangulateConstraints(ITINConstraintSet* constraints) {
  uint32_t count = 0;
  constraints->GetCount(&count);
  uint32_t done = 0;
  // Only a point the forcing put into the TIN counts as a constraint vertex: the end of a segment that
  // could not be forced (an excluded other end) is still to be inserted with the others.
  const auto setConstraintVertex = [&](IPtrList* list, bool on) {
    ForEachPointer(list, [&](void* h) {
      TTINCorePointData* p = points_->Core(h);
      if (p == nullptr) return;
      p->flags = on && p->edgeCount > 0 ? p->flags | kTINPointConstraintVertex
                                        : p->flags & ~kTINPointConstraintVertex;
    });
  };
  return ForEachConstraint(constraints, [&](const TTINConstraintData& c) {
    // Counts inactive constraints too, so that done and left add up to the set's count. The third
    // of eight reports done 2, left 6 and 25 percent.
    const uint32_t i = done++;
    if (!Report(kTINBuildConstraints, [&](TTINBuilderCBData& d) {
          d.data.constraints.done = i;
          d.data.constraints.left = count - i;
          d.data.constraints.percent = static_cast<uint32_t>(uint64_t{i} * 100 / count);
        }))
      return kNo;
    const Fundal::TOwnedPtr<IPtrList> dropped = NewPtrList();
    if (dropped == nullptr) return kOutOfMemory;
    if (TINConstraintIsActive(c.kind) && c.points != nullptr) {
      const int32_t result =
          trgs_->ForceConstraintPoly(c.points, (c.kind & kTINConstraintClosed) != 0, dropped.get(), &skippedSegments_);
      if (result != kOk) return result;
      // Flags are set first and then cleared for the dropped points, so a point on both lists ends
      // without the flag and is inserted later.
      setConstraintVertex(c.points, true);
    }
    // Points the forcing left without triangles are inserted with the others.
    setConstraintVertex(dropped.get(), false);
    return kOk;
  });
}

// -- Inserting the other points -----------------------------------------------------------------------

void ITINBuilderImp::NewTrianglesClearProc(void*, Contara::TPtrListNodeType_Dummy*, void*) {}

// Stops early when the queue is empty. Triangles still queued after the last round are no error:
// they wait for the next call.
int32_t ITINBuilderImp::Optimize(TTINTrgQueue& work) {
  for (int round = 0; round < kOptimizeRounds && !work.Empty(); ++round) {
    const int32_t result = trgs_->OptimizeQueued(work);
    if (result != kOk) return result;
  }
  return kOk;
}

int32_t ITINBuilderImp::BuildUnconstrainedTIN() {
  const uint32_t count = pending_.Count();  // the handle list without its three enclosing points
  if (!Report(kTINBuildStart, [&](TTINBuilderCBData& d) { d.data.start.handleCount = count + 3; }))
    return kNo;
  const uint32_t n = count;
  ORTIVEX_ASSERT(n + 3 >= 3 + 3);
  // Execute has refused fewer than 3 points, so the logarithm is positive. 100 points give 5,
  // raised to 7; 300 give 12.1, so 12; 1000 give 33.3, cut to 17.
  const double perLog = n / (10 * std::log10(double(n)));
  const uint32_t interval = perLog >= kMaxInterval   ? kMaxInterval
                            : perLog <= kMinInterval ? kMinInterval
                                                     : static_cast<uint32_t>(perLog);
  // The new-triangle work list, in contiguous memory.
  TTINTrgQueue work(trgs_->Store());
  // No percentage equals -1, so the first point always reports.
  int64_t lastPercent = -1;
  for (uint32_t left = n; left-- > 0;) {
    // done counts the point about to be handled, so the last one, with left at 0, reports 100
    // percent.
    const auto percent = static_cast<int64_t>(double(n - left) * 100 / n + 0.5);
    if (percent != lastPercent || left % 1000 == 0) {
      lastPercent = percent;
      uint32_t trgCount = 0;
      trgs_->GetCount(&trgCount);
      if (!Report(kTINBuildInsertion, [&](TTINBuilderCBData& d) {
            d.data.insertion.done = n - left;
            d.data.insertion.left = left;
            d.data.insertion.trgCount = trgCount;
            d.data.insertion.percent = static_cast<uint32_t>(percent);
          }))
        return kNo;
    }
    // The points are taken along the Hilbert curve they were sorted by: each lies next to the last, so
    // its location starts close by and its triangles are those just made, still in the cache. Their
    // records lie in the order they were given, scattered over the whole list: the record of a point a
    // few insertions on is fetched now, so that reading it then does not wait for memory.
    if (left >= kPrefetchAhead) points_->Store().Prefetch(pending_.Peek(kPrefetchAhead));
    // Up to here the queue holds left + 1 handles with the current one at index 0, which is why
    // the look-ahead needs left to be at least kPrefetchAhead.
    void* const point = pending_.Take(0);
    TTINCorePointData& p = *points_->Core(point);
    // A point without a finite position has no place in the TIN: it is passed over like a marked one.
    const bool marked = (p.flags & kMarked) != 0 || !std::isfinite(p.x) || !std::isfinite(p.y);
    // Asked before the insertion, and only for points that will be tried; a cancel leaves this
    // point out.
    if (!marked && !Report(kTINBuildPoint, [&](TTINBuilderCBData& d) {
          d.data.point.hPt = point;
          d.data.point.point.size = sizeof(TTINPointData);
          ITINPointsImp::CvtPointData(p, d.data.point.point);
        }))
      return kNo;
    if (!marked) {
      const int32_t result = trgs_->InsertQueued(point, work);
      // kNo from the insertion does not end the build: the loop goes on with the next point.
      if (result != kOk && result != kNo) return result;
    }
    // Counts by queue position, so passed-over points also bring the next optimisation closer.
    if (left % interval == 0) {
      const int32_t result = Optimize(work);
      if (result != kOk) return result;
    }
  }
  // Gives triangles still queued after the loop's last optimisation another set of rounds; with an
  // empty queue it does nothing.
  return Optimize(work);
}

// -- Removal by constraints ------------------------------------------------------------------------------

int32_t ITINBuilderImp::RemoveTrgsInOutsideConstraints(ITINConstraintSet* constraints) {
  // Holds its own references, because ForEachConstraint releases each record's list as soon as the
  // lambda returns.
  std::vector<Fundal::TRefPtr<IPtrList>> outers;
  int32_t result = ForEachConstraint(constraints, [&](const TTINConstraintData& c) {
    if (!TINConstraintIsActive(c.kind) || c.points == nullptr) return kOk;
    switch (TINConstraintKind(c.kind)) {
      case kTINConstraintHole:
        return trgs_->RemoveTrgsInOutsidePoly(c.points, /*removeInside=*/1, /*touching=*/1);
      case kTINConstraintOuter:
        outers.emplace_back(c.points);
        return trgs_->RemoveTrgsInOutsidePoly(c.points, /*removeInside=*/0, /*touching=*/1);
      default:
        return kOk;
    }
  });
  // Without an outer boundary the sweep below must not run: no centroid would be inside any, and
  // every triangle would be deleted.
  if (result != kOk || outers.empty()) return result;
  // The touching rule keeps the triangles of points outside every boundary that touch one of them:
  // a triangle whose centroid lies outside all outer boundaries goes too.
  const ITINTrgListImp& trgs = *trgs_.get();
  for (void* h = trgs.Store().First(); h != nullptr;) {
    // Taken before a possible DelTrg, after which h can no longer be used to step on.
    void* const next = trgs.Store().Next(h);
    const TTINCoreTrgData& t = *trgs.Core(h);
    T_POINT2D centroid{0, 0};
    for (void* p : t.pts) {
      centroid.x += points_->Core(p)->x / 3;
      centroid.y += points_->Core(p)->y / 3;
    }
    // One enclosing boundary is enough to keep a triangle. Corners (0,0), (3,0) and (0,3) are
    // judged by the single point (1,1).
    const bool inside =
        std::any_of(outers.begin(), outers.end(), [&](const Fundal::TRefPtr<IPtrList>& outer) {
          return points_->CheckPtInsidePgonEx(&centroid, outer.get(), nullptr) == kOk;
        });
    if (!inside && (result = trgs_->DelTrg(h)) != kOk) return result;
    h = next;
  }
  return kOk;
}

// -- Output ------------------------------------------------------------------------------------------

int32_t ITINBuilderImp::GetTINHolder(ITINHolder** out) {
  if (out == nullptr) return kInvalidArg;
  *out = nullptr;
  Toolra::TMakeAllocSafe guard;
  // The owned pointer frees the holder if SetLists fails; release passes it to the caller only on
  // kOk, and otherwise the output stays null.
  Fundal::TOwnedPtr<ITINHolderImp> holder(Toolra::NewNoThrow<ITINHolderImp>());
  if (holder == nullptr) return kOutOfMemory;
  TTINHolderLists lists{sizeof(TTINHolderLists), points_.get(), edges_.get(), trgs_.get()};
  const int32_t result = holder->SetLists(&lists);
  if (result == kOk) *out = holder.release();
  return result;
}

int32_t ITINBuilderImp::DebugExportToDXF(void* dxf) {
  if (dxf == nullptr) return kInvalidArg;
  // A missing list is skipped, and the answers of the single exports do not affect the result.
  if (points_) points_->DebugExportToDXF(dxf);
  if (edges_) edges_->DebugExportToDXF(dxf);
  if (trgs_) trgs_->DebugExportToDXF(dxf);
  return kOk;
}

// Three-way comparison by grid cell, row by row from the lowest y; points in one cell compare
// equal. `user` must be the builder, for its points and box. In a box from 0 to 100 on both axes,
// (25,10) falls in column 12 of row 5, so cell 262.
int32_t ITINBuilderImp::PtsPartialSortProc(void* first, void* second, void* user) {
  const auto& builder = *static_cast<const ITINBuilderImp*>(user);
  const auto cell = [&](void* h) {
    const TTINCorePointData& p = *builder.points_->Core(h);
    const auto axis = [](double v, double lo, double hi) {
      // An axis without extent puts all points in cell 0 and avoids a division by zero.
      if (!(hi > lo)) return 0;
      // A point on the upper edge computes to 50 and is clamped to the last cell, 49.
      return std::clamp(static_cast<int>((v - lo) / (hi - lo) * kSortCells), 0, kSortCells - 1);
    };
    return axis(p.y, builder.boxMin_.y, builder.boxMax_.y) * kSortCells +
           axis(p.x, builder.boxMin_.x, builder.boxMax_.x);
  };
  const int a = cell(first), b = cell(second);
  return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace Trimesa
