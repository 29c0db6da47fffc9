/*
 * Keeps caller pointers in linked nodes hung from an array of buckets: the hash procedure picks
 * the bucket, the compare procedure the place or match in its chain. Lookup and Remove share
 * LookupNode, which answers the address of a link, so unlinking treats the head like any other
 * node. Insert, Remove and ForEachRemove update the count and then run the fill check unless
 * frozen; the last Thaw runs the postponed one. That check picks a prime from the count, and
 * SetTableSize moves the existing nodes into a new array. A compare procedure must be set before
 * elements can be inserted or looked up.
 */
#include "Contara/IHashTableImp.h"

#include "Fundal/ResultCodes.h"
#include "Toolra/TMakeAllocSafe.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace Contara {

using namespace Fundal;

namespace {

// Must stay ascending: SpacedPrimesClosest searches it by halving, and its ends serve as the size
// limits.
constexpr std::array<uint32_t, 34> kTablePrimes = {
    11,      19,      37,      73,      109,     163,     251,     367,     557,     823,     1237,    1861,
    2777,    4177,    6247,    9371,    14057,   21089,   31627,   47431,   71143,   106721,  160073,  240101,
    360163,  540217,  810343,  1215497, 1823231, 2734867, 4102283, 6153409, 9230113, 13845163};
constexpr uint32_t kMinTableSize = kTablePrimes.front();
// The constructor pairs kMinTableSize with the in-object array of kInitialTableSize slots; if they
// differed, walks could run past that array.
static_assert(kMinTableSize == IHashTableImp::kInitialTableSize);
constexpr uint32_t kMaxTableSize = kTablePrimes.back();

// The pointer's own value is its hash; only its low 32 bits take part.
uint32_t IdentityHash(uint32_t, const void* element, void*) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(element));
}

} // namespace

uint32_t SpacedPrimesClosest(uint32_t n) {
  // upper_bound finds the first entry strictly greater than n, so 10 gives 11 but 11 gives 19.
  const auto it = std::upper_bound(kTablePrimes.begin(), kTablePrimes.end(), n);
  return it == kTablePrimes.end() ? kMaxTableSize : *it;
}

const char* const IHashTableImp::ClassID = "IHashTableImp";

IHashTableImp::IHashTableImp() : tableSize_(kMinTableSize), buckets_(initialBuckets_), hashFn_(IdentityHash) {}

IHashTableImp::~IHashTableImp() {
  // The nodes go first, because the bucket array is the way to reach them.
  Clear();
  FreeBuckets();
}

void* IHashTableImp::CastTo(ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IHashTable*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

// -- Procedures -------------------------------------------------------------

int32_t IHashTableImp::SetHashFn(THashTableHashFn fn, void* user) {
  // Stored elements are not moved, so changing the hash while elements are held can leave them in
  // buckets where lookups no longer search.
  hashFn_ = fn;
  hashUser_ = user;
  return kOk;
}

int32_t IHashTableImp::SetCmpFn(THashTableCmpFn fn, void* user) {
  cmpFn_ = fn;
  cmpUser_ = user;
  return kOk;
}

// -- Elements ---------------------------------------------------------------

int32_t IHashTableImp::Insert(void* element) {
  if (element == nullptr) return kInvalidArg;
  if (!ProceduresSet()) return kFailed;
  THashNode* node = nullptr;
  // The node is made before any link changes, so a failure here leaves the table as it was.
  if (const int32_t rc = NodeNew(element, &node); rc != kOk) return rc;
  THashNode** link = &buckets_[BucketOf(element, tableSize_)];
  // A tie stops the walk, so a new element lands ahead of its equals. With a procedure answering
  // stored minus new and a chain of 9, 5, 2, inserting 5 passes 9 (4), stops at 5 (0) and gives 9,
  // 5 (new), 5, 2.
  while (*link != nullptr && cmpFn_((*link)->element, element, cmpUser_, kHashCmpInsert) > 0) {
    link = &(*link)->next;
  }
  node->next = *link;
  *link = node;
  ++count_;
  return ResizeUnlessFrozen();
}

int32_t IHashTableImp::Remove(const void* element) {
  THashNode** link = nullptr;
  if (const int32_t rc = LookupNode(/*byIdentity=*/1, element, &link); rc != kOk) return rc;
  THashNode* node = *link;
  *link = node->next;
  NodeDestroy(node);
  --count_;
  return ResizeUnlessFrozen();
}

int32_t IHashTableImp::Lookup(const void* key, void** out) {
  if (key == nullptr || out == nullptr) return kInvalidArg;
  THashNode** link = nullptr;
  // On kFailed the link is still null, so it is followed only after kOk.
  const int32_t rc = LookupNode(/*byIdentity=*/0, key, &link);
  *out = rc == kOk ? (*link)->element : nullptr;
  return rc;
}

int32_t IHashTableImp::CheckBucketEmpty(const void* key) {
  if (key == nullptr) return kInvalidArg;
  if (!ProceduresSet()) return kFailed;
  if (count_ == 0) return kOk;
  return buckets_[BucketOf(key, tableSize_)] == nullptr ? kOk : kNo;
}

int32_t IHashTableImp::CalcHashBucketIdx(const void* key, uint32_t* out) {
  if (key == nullptr || out == nullptr) return kInvalidArg;
  if (!ProceduresSet()) {
    *out = 0xFFFFFFFFu;
    return kFailed;
  }
  *out = BucketOf(key, tableSize_);
  return kOk;
}

int32_t IHashTableImp::GetBucketValue(uint32_t bucket, uint32_t position, void** out) {
  if (out == nullptr) return kInvalidArg;
  *out = nullptr;
  if (bucket >= tableSize_) return kInvalidArg;
  THashNode* node = buckets_[bucket];
  // Stops early at the chain's end, which leaves *out null for a position past it.
  for (; node != nullptr && position > 0; --position) node = node->next;
  if (node != nullptr) *out = node->element;
  return kOk;
}

// -- Resizing ---------------------------------------------------------------

int32_t IHashTableImp::Freeze() {
  ++freezeCount_;
  return kOk;
}

int32_t IHashTableImp::Thaw() {
  // Keeps a surplus Thaw from taking the count below 0, where the test for 0 would hold back later
  // resizes.
  if (freezeCount_ == 0) return kOk;
  return --freezeCount_ == 0 ? TableResize() : kOk;
}

// -- Walks ------------------------------------------------------------------

int32_t IHashTableImp::ForEach(THashTableVisitFn fn, void* user) {
  if (fn == nullptr) return kInvalidArg;
  for (uint32_t b = 0; b < tableSize_; ++b) {
    // The next link is read after the call, so the node must still exist when the procedure
    // returns.
    for (THashNode* node = buckets_[b]; node != nullptr; node = node->next) fn(node->element, user);
  }
  return kOk;
}

int32_t IHashTableImp::ForEachRemove(THashTableRemoveTestFn fn, void* user, uint32_t* removed) {
  if (fn == nullptr) return kInvalidArg;
  uint32_t dropped = 0;
  for (uint32_t b = 0; b < tableSize_; ++b) {
    THashNode** link = &buckets_[b];
    // After a removal the link stays put and already points at the successor; it advances only
    // past kept nodes. The resize check waits until the walk ends, since a rebuild would replace
    // the buckets being walked.
    while (THashNode* node = *link) {
      if (fn(node->element, user) == 0) {
        link = &node->next;
        continue;
      }
      *link = node->next;
      NodeDestroy(node);
      ++dropped;
    }
  }
  count_ -= dropped;
  if (removed != nullptr) *removed = dropped;
  return dropped == 0 ? kOk : ResizeUnlessFrozen();
}

// -- Table ------------------------------------------------------------------

int32_t IHashTableImp::GetTableSize(uint32_t* out) {
  if (out == nullptr) return kInvalidArg;
  *out = tableSize_;
  return kOk;
}

// A size chosen here lasts only until a fill check finds it unsuitable: with the default ratios,
// an empty table set to 1000 drops to 11 at the first unfrozen insertion (1/1000 is below 0.3).
int32_t IHashTableImp::SetTableSize(uint32_t size) {
  size = std::clamp(size, kMinTableSize, kMaxTableSize);
  if (size == tableSize_) return kOk;
  // Rebuilding calls the hash procedure alone, so a missing compare procedure does not matter
  // here.
  if (count_ > 0 && hashFn_ == nullptr) return kFailed;
  THashNode** fresh = nullptr;
  {
    Toolra::TMakeAllocSafe guard;
    // Allocated before the old chains are touched, so failure changes nothing. The rebuild reads
    // each head before writing it and so relies on the slots starting null.
    fresh = Toolra::NewArrayNoThrow<THashNode*>(size);
  }
  if (fresh == nullptr) return kOutOfMemory;
  // Each node is pushed at the head of its new chain, so rebuilt chains come out reversed.
  for (uint32_t b = 0; b < tableSize_; ++b) {
    for (THashNode* node = buckets_[b]; node != nullptr;) {
      // Saved first, because relinking overwrites node->next.
      THashNode* next = node->next;
      THashNode*& head = fresh[BucketOf(node->element, size)];
      node->next = head;
      head = node;
      node = next;
    }
  }
  // Leaves the in-object array alone. A later return to 11 buckets uses an allocated array, not
  // that one.
  FreeBuckets();
  buckets_ = fresh;
  tableSize_ = size;
  return kOk;
}

int32_t IHashTableImp::Clear() {
  for (uint32_t b = 0; b < tableSize_; ++b) {
    NodesDestroy(buckets_[b]);
    buckets_[b] = nullptr;
  }
  count_ = 0;
  freezeCount_ = 0;
  return kOk;
}

int32_t IHashTableImp::GetFillRatios(double* min, double* max) {
  if (min == nullptr && max == nullptr) return kInvalidArg;
  if (min != nullptr) *min = minFillRatio_;
  if (max != nullptr) *max = maxFillRatio_;
  return kOk;
}

int32_t IHashTableImp::SetFillRatios(double min, double max) {
  if (!(min > 0.0 && max >= min)) return kInvalidArg; // also refuses NaN
  minFillRatio_ = min;
  maxFillRatio_ = max;
  return kOk;
}

// -- Nodes and chains -------------------------------------------------------

int32_t IHashTableImp::LookupNode(int32_t byIdentity, const void* key, THashNode*** out) {
  // Removal by identity also passes the procedure check below, though it never calls the compare
  // procedure.
  if (key == nullptr || out == nullptr) return kInvalidArg;
  if (!ProceduresSet()) return kFailed;
  THashNode** link = &buckets_[BucketOf(key, tableSize_)];
  for (; *link != nullptr; link = &(*link)->next) {
    const void* element = (*link)->element;
    if (byIdentity != 0 ? element == key : cmpFn_(element, key, cmpUser_, kHashCmpEqual) == 0) break;
  }
  *out = link;
  return *link == nullptr ? kNo : kOk;
}

int32_t IHashTableImp::NodeNew(void* element, THashNode** out) {
  if (element == nullptr || out == nullptr) return kInvalidArg;
  Toolra::TMakeAllocSafe guard;
  *out = Toolra::NewNoThrow<THashNode>(THashNode{element, nullptr});
  return *out == nullptr ? kOutOfMemory : kOk;
}

int32_t IHashTableImp::NodeDestroy(THashNode* node) {
  if (node == nullptr) return kInvalidArg;
  delete node;
  return kOk;
}

// The next link is read before its node is freed.
void IHashTableImp::NodesDestroy(THashNode* chain) {
  while (chain != nullptr) NodeDestroy(std::exchange(chain, chain->next));
}

// With the default ratios, 33 elements in 11 buckets reach 3.0 and grow the table to 37; falling
// to 11 elements gives 11/37, about 0.297, and shrinks it to 19. The size tests stop a table
// already at a limit from being pushed further.
int32_t IHashTableImp::TableResize() {
  const double ratio = static_cast<double>(count_) / tableSize_;
  const bool tooSparse = ratio <= minFillRatio_ && tableSize_ > kMinTableSize;
  const bool tooDense = ratio >= maxFillRatio_ && tableSize_ < kMaxTableSize;
  if (!tooSparse && !tooDense) return kOk;
  return SetTableSize(SpacedPrimesClosest(count_));
}

} // namespace Contara
