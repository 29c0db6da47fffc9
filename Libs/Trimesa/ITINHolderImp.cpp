/*
 * Keeps a TIN as one record of three list pointers, lists_, and owns one reference to each list in
 * it. SetLists takes references and WeDoneWithLists gives them back; loading, replacing and
 * destroying go through this pair, while GetLists lends further references out. LoadTINFromStream
 * fills a fresh set of lists and swaps it in only after the loader succeeds. SimpleTINMerge
 * borrows the other holder's lists, merges their points into its own list, and then adds their
 * triangles over the mapped point handles.
 */
#include "Trimesa/ITINHolderImp.h"

#include "Contara/IRecList.h"
#include "Contara/TRecListAccess.h"
#include "Fundal/DSStruct.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Toolra/TMakeAllocSafe.h"
#include "Trimesa/ITINLoaderImp.h"
#include "Trimesa/ITINSaverImp.h"
#include "Trimesa/ITINTrgListImp.h"
#include "Trimesa/TINHeldLists.h"

#include <array>
#include <new>
#include <unordered_map>
#include <vector>

namespace Trimesa {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;

namespace {

bool ShortRecord(const TTINHolderLists* lists) {
  return lists == nullptr || Fundal::DSStructSize(lists) < sizeof(TTINHolderLists);
}

// The callbacks take each pointer by value, so a field of the packed record is never bound to a
// reference. A callback therefore cannot null a field, which is why WeDoneWithLists handles the
// fields by name instead.
template <class Fn>
void ForEachList(TTINHolderLists& lists, Fn fn) {
  fn(lists.points);
  fn(lists.edges);
  fn(lists.trgs);
}

// Gives another holder's lists back when the merge is done, whatever its outcome.
class TLentLists {
public:
  // The size word lets the record pass the size check in GetLists. The pointers start as null, so
  // if GetLists refuses, the destructor finds nothing to release.
  explicit TLentLists(ITINHolder* owner) : owner_(owner) { lists.size = sizeof lists; }
  ~TLentLists() { owner_->WeDoneWithLists(&lists); }
  TLentLists(const TLentLists&) = delete;
  TLentLists& operator=(const TLentLists&) = delete;

  TTINHolderLists lists{};

private:
  ITINHolder* owner_;
};

using TTriple = std::array<void*, 3>;

// Copies only the three point handles, so nothing depends on the record after the call. push_back
// can throw through the enumeration; SimpleTINMerge catches that around EnumTrgs.
int32_t CollectTriple(const TTINTrgData* record, void*, void* user) {
  static_cast<std::vector<TTriple>*>(user)->push_back(
      TTriple{record->pts[0], record->pts[1], record->pts[2]});
  return 1;
}

} // namespace

const char* const ITINHolderImp::ClassID = "ITINHolderImp";

ITINHolderImp::ITINHolderImp() = default;

// Inside a destructor this call reaches this class's SetLists, even if a derived class overrides
// it.
ITINHolderImp::~ITINHolderImp() { SetLists(nullptr); }

void* ITINHolderImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<ITINHolder*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

int32_t ITINHolderImp::GetLists(TTINHolderLists* lists) {
  if (ShortRecord(lists)) return kInvalidArg;
  Fundal::DSStructInit(lists);
  Fundal::DSStructCopy(lists, &lists_);
  ForEachList(*lists, [](Fundal::IStdInterface* list) {
    if (list != nullptr) list->AddRef();
  });
  return kOk;
}

int32_t ITINHolderImp::SetLists(TTINHolderLists* lists) {
  if (lists == nullptr) {
    const int32_t result = WeDoneWithLists(&lists_);
    // The holder no longer holds a reference to any of them: forget them all, so that a later
    // GetLists cannot hand out a list that others may free.
    lists_ = TTINHolderLists{sizeof(TTINHolderLists), nullptr, nullptr, nullptr};
    return result;
  }
  if (ShortRecord(lists)) return kInvalidArg;
  // The new references are taken before the old ones are released. When the same list is in both
  // records and the holder has its last reference, releasing first would destroy it before it
  // could be held again.
  ForEachList(*lists, [](Fundal::IStdInterface* list) {
    if (list != nullptr) list->AddRef();
  });
  WeDoneWithLists(&lists_);
  Fundal::DSStructCopy(&lists_, lists);
  return kOk;
}

int32_t ITINHolderImp::WeDoneWithLists(TTINHolderLists* lists) {
  if (ShortRecord(lists)) return kInvalidArg;
  // True when the release destroyed the list. The record is packed: its fields are read and
  // written by name, never bound to a reference.
  const auto giveBack = [](Fundal::IStdInterface* list) {
    if (list == nullptr) return false;
    // The count reads 0 while a single reference is left, so 0 here means that the coming Release
    // destroys the list, and 1 means that another owner remains. It has to be read first, because
    // after Release the object may be gone.
    const uint32_t count = list->GetRefCount();
    list->Release();
    return count == 0;
  };
  if (giveBack(lists->points)) lists->points = nullptr;
  if (giveBack(lists->edges)) lists->edges = nullptr;
  if (giveBack(lists->trgs)) lists->trgs = nullptr;
  return kOk;
}

int32_t ITINHolderImp::LoadTINFromStream(Com::IStream* stream, uint32_t) {
  Toolra::TMakeAllocSafe guard;
  Fundal::TOwnedPtr<ITINPointsImp> points(Toolra::NewNoThrow<ITINPointsImp>());
  Fundal::TOwnedPtr<ITINEdgeListImp> edges(Toolra::NewNoThrow<ITINEdgeListImp>());
  Fundal::TOwnedPtr<ITINTrgListImp> trgs(Toolra::NewNoThrow<ITINTrgListImp>());
  Fundal::TOwnedPtr<ITINLoaderImp> loader(Toolra::NewNoThrow<ITINLoaderImp>());
  if (points == nullptr || edges == nullptr || trgs == nullptr || loader == nullptr) return kOutOfMemory;
  // The loader depends on this wiring: the triangle list must know both other lists, and the edge
  // list must use the same point list. Otherwise Execute answers kFailed before it reads a byte.
  edges->SetPoints(points.get());
  trgs->SetPoints(points.get());
  trgs->SetEdges(edges.get());
  const int32_t result = loader->Execute(trgs.get(), stream);
  if (result != kOk) return result;
  // The record only borrows the pointers. SetLists adds the holder's own references, and the
  // owning pointers drop theirs when the function returns.
  TTINHolderLists fresh{sizeof(TTINHolderLists), points.get(), edges.get(), trgs.get()};
  return SetLists(&fresh);
}

int32_t ITINHolderImp::SaveTINToStream(Com::IStream* stream, uint32_t) {
  ITINTrgListImp* trgs = OwnImp<ITINTrgListImp>(lists_.trgs);
  if (trgs == nullptr) return kFailed;
  Toolra::TMakeAllocSafe guard;
  Fundal::TOwnedPtr<ITINSaverImp> saver(Toolra::NewNoThrow<ITINSaverImp>());
  if (saver == nullptr) return kOutOfMemory;
  return saver->Execute(trgs, stream);
}

int32_t ITINHolderImp::CheckValid() {
  if (lists_.points == nullptr || lists_.edges == nullptr || lists_.trgs == nullptr) return kNo;
  // Starting from 0 makes a list whose GetCount writes nothing count as empty.
  uint32_t points = 0, edges = 0, trgs = 0;
  lists_.points->GetCount(&points);
  lists_.edges->GetCount(&edges);
  lists_.trgs->GetCount(&trgs);
  return points != 0 && edges != 0 && trgs != 0 ? kOk : kNo;
}

int32_t ITINHolderImp::AllPtsOnPlane(Trigal::T_PLANE* plane, double tolerance) {
  if (lists_.points == nullptr) return kNo;
  return lists_.points->AllPtsOnPlane(plane, tolerance);
}

int32_t ITINHolderImp::GetBounds(Fundal::T_POINT3D* minimum, Fundal::T_POINT3D* maximum) {
  if (minimum == nullptr && maximum == nullptr) return kInvalidArg;
  if (lists_.points == nullptr) {
    if (minimum != nullptr) *minimum = Fundal::T_POINT3D{0, 0, 0};
    if (maximum != nullptr) *maximum = Fundal::T_POINT3D{0, 0, 0};
    return kOutOfMemory;
  }
  return lists_.points->CalcBoundingBox(minimum, maximum);
}

int32_t ITINHolderImp::SimpleTINMerge(ITINHolder* other) {
  if (other == nullptr) return kInvalidArg;
  TLentLists theirs(other);
  int32_t result = other->GetLists(&theirs.lists);
  if (result != kOk) return result;
  if (theirs.lists.points == nullptr) return kInvalidArg;
  if (lists_.points == nullptr || lists_.trgs == nullptr) return kFailed;
  Contara::IRecList* rawMap = nullptr;
  // The points are merged before any triangle is collected, so a later kOutOfMemory leaves the
  // merged points in this list.
  if ((result = lists_.points->SimpleMerge(theirs.lists.points, &rawMap)) != kOk) return result;
  Fundal::TOwnedPtr<Contara::IRecList> map(rawMap);
  if (theirs.lists.trgs == nullptr) return kOk;
  // A snapshot of their triangles: merging a TIN with itself would otherwise walk into the triangles
  // it is adding and never end.
  std::vector<TTriple> triples;
  std::unordered_map<void*, void*> targets;
  try {
    theirs.lists.trgs->EnumTrgs(&CollectTriple, &triples);
    // Each record pairs one of their point handles with the handle that stands for it here. If
    // their A was merged into our P, their triangle A, B, C is added over P and the targets of B
    // and C. emplace keeps the first target if a source occurs twice.
    Contara::ForEachRecord<TTINPointsMergeMapRec>(
        map.get(), [&](const TTINPointsMergeMapRec& r) { targets.emplace(r.source, r.target); });
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  // Answers null for a handle that the map does not hold; the asserts below state that every
  // corner is expected to have an entry.
  const auto target = [&](void* source) {
    const auto found = targets.find(source);
    return found != targets.end() ? found->second : nullptr;
  };
  for (const TTriple& t : triples) {
    void* const pts[3] = {target(t[0]), target(t[1]), target(t[2])};
    ORTIVEX_ASSERT(pts[0]);
    ORTIVEX_ASSERT(pts[1]);
    ORTIVEX_ASSERT(pts[2]);
    // Only points are passed on. The other edge list is never read here, so its edge flags do not
    // reach this TIN.
    lists_.trgs->AddTrgBy3PEx(pts[0], pts[1], pts[2], nullptr, nullptr, 0, nullptr);
  }
  return kOk;
}

} // namespace Trimesa
