#include "Planora/TCADBoxIndex.h"

#include "Planora/CADIndexQuestions.h"

#include <algorithm>
#include <array>
#include <bit>
#include <boost/iterator/function_output_iterator.hpp>
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <cmath>
#include <cstdlib>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Planora {

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

// Hands out C heap memory; a failure throws bad_alloc, which the index turns into dropping itself.
template <class T>
struct TCHeapAllocator {
  using value_type = T;
  TCHeapAllocator() = default;
  template <class U>
  TCHeapAllocator(const TCHeapAllocator<U>&) {}
  T* allocate(size_t n) {
    if (void* memory = std::malloc(n * sizeof(T)); memory != nullptr) return static_cast<T*>(memory);
    throw std::bad_alloc();
  }
  void deallocate(T* memory, size_t) { std::free(memory); }
  template <class U>
  bool operator==(const TCHeapAllocator<U>&) const {
    return true;
  }
};

template <class T>
using TCHeapVector = std::vector<T, TCHeapAllocator<T>>;

using BoxPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using Box = bg::model::box<BoxPoint>;
// What the tree holds of a record besides its box: what a question answers, so that it reads no slot.
struct Filed {
  CADEntityDataHdr* record;
  int64_t key;
  bool operator==(const Filed&) const = default;
};
using Value = std::pair<Box, Filed>;
using Tree = bgi::rtree<Value, bgi::quadratic<16>, bgi::indexable<Value>, bgi::equal_to<Value>,
                        TCHeapAllocator<Value>>;

constexpr uint32_t kNone = UINT32_MAX;

// One group for each standard kind code and one for the application's kinds above them.
constexpr size_t kKindGroups = kCADKindEllipseArc + 2;
size_t GroupOf(uint16_t kind) { return std::min<size_t>(kind, kKindGroups - 1); }
uint16_t KindOfGroup(size_t group) {
  return group == kKindGroups - 1 ? kCADKindFirstApplication : static_cast<uint16_t>(group);
}

struct Slot {
  CADEntityDataHdr* record;
  int64_t key;     // drawing order
  Box box;         // as filed in the tree
  uint32_t loose;  // place in its kind's list of records kept aside, or kNone when filed by its box
  uint32_t reach;  // place in the list of filed records a snap reaches beyond their box, or kNone
  uint16_t group;  // the kind group it was kept aside in: a record image may bring another kind
};

using Candidate = TCADIndexCandidate;

bool IsFinite(const Trigal::T_BBOX3D& box) {
  return std::isfinite(box.min.x) && std::isfinite(box.min.y) && std::isfinite(box.max.x) &&
         std::isfinite(box.max.y) && box.min.x <= box.max.x && box.min.y <= box.max.y;
}

Box BoxOf(const CADEntityDataHdr& record) {
  return Box({record.BBox.min.x, record.BBox.min.y}, {record.BBox.max.x, record.BBox.max.y});
}

// What ordering the candidates by key keeps between questions: a bit for each key of the drawing's range
// and, for each key marked, the candidate's place.
struct KeyMarks {
  TCHeapVector<uint64_t> bits;
  TCHeapVector<uint32_t> places;
};

// Orders by marking each candidate's key in a bitmap of the key range and reading the marks back in
// order: when the candidates are not too sparse in the range, a pass over its words costs less than
// sorting them. Of equal keys the first candidate stays.
void OrderByMarks(TCHeapVector<Candidate>& items, TCHeapVector<Candidate>& scratch, KeyMarks& marks, int64_t low,
                  uint64_t range) {
  const size_t words = static_cast<size_t>((range + 63) / 64);
  marks.bits.assign(words, 0);
  if (marks.places.size() < range) marks.places.resize(static_cast<size_t>(range));
  for (size_t i = 0; i < items.size(); ++i) {
    const auto offset = static_cast<uint64_t>(items[i].key - low);
    uint64_t& word = marks.bits[offset / 64];
    const uint64_t bit = uint64_t{1} << (offset % 64);
    if ((word & bit) != 0) continue;
    word |= bit;
    marks.places[offset] = static_cast<uint32_t>(i);
  }
  size_t out = 0;
  for (size_t w = 0; w < words; ++w)
    for (uint64_t word = marks.bits[w]; word != 0; word &= word - 1)
      scratch[out++] = items[marks.places[w * 64 + static_cast<size_t>(std::countr_zero(word))]];
  scratch.resize(out);
  items.swap(scratch);
}

// Puts the candidates in key order, keys lying in [low, high) (equal keys are one record found twice, so
// their order does not matter). A question finds its candidates in the tree's order, and a comparison
// sort of them cost as much as the query itself: where they are dense enough in the key range they are
// marked in a bitmap of it; otherwise a few are sorted as single words (the key's offset above the
// candidate's place), more by the key's digits, as many passes as the drawing's key range needs.
void OrderByKey(TCHeapVector<Candidate>& items, TCHeapVector<Candidate>& scratch, KeyMarks& marks, int64_t low,
                int64_t high) {
  constexpr size_t kWordSortBelow = 256; // places take 8 bits of a word
  constexpr uint64_t kMarkedKeysPerCandidate = 256; // at most four words of bits a candidate
  // Beyond this the places no longer stay in the nearer caches, and the digits measured as fast.
  constexpr uint64_t kMarkedRangeMax = uint64_t{1} << 18;
  const uint64_t range = static_cast<uint64_t>(high - low);
  scratch.resize(items.size());
  if (range <= kMarkedKeysPerCandidate * items.size() && range <= kMarkedRangeMax)
    return OrderByMarks(items, scratch, marks, low, range);
  if (items.size() < kWordSortBelow && std::bit_width(range) <= 56) {
    std::array<uint64_t, kWordSortBelow> words;
    for (size_t i = 0; i < items.size(); ++i) words[i] = static_cast<uint64_t>(items[i].key - low) << 8 | i;
    std::sort(words.begin(), words.begin() + static_cast<ptrdiff_t>(items.size()));
    for (size_t i = 0; i < items.size(); ++i) scratch[i] = items[words[i] & 0xFF];
    items.swap(scratch);
    return;
  }
  constexpr unsigned kDigitBits = 8;
  constexpr size_t kBuckets = size_t{1} << kDigitBits;
  std::array<uint32_t, kBuckets> counts;
  for (unsigned shift = 0; shift < static_cast<unsigned>(std::bit_width(range)); shift += kDigitBits) {
    const auto digit = [&](const Candidate& c) {
      return static_cast<size_t>((static_cast<uint64_t>(c.key - low) >> shift) & (kBuckets - 1));
    };
    counts.fill(0);
    for (const Candidate& c : items) ++counts[digit(c)];
    uint32_t start = 0;
    for (uint32_t& count : counts) start += std::exchange(count, start);
    for (const Candidate& c : items) scratch[counts[digit(c)]++] = c;
    items.swap(scratch);
  }
}

} // namespace

struct TCADBoxIndex::Store {
  TCHeapVector<Slot> slots;
  TCHeapVector<uint32_t> freeSlots;
  // The slots of the records kept aside, by kind: a question decides once for every record of a kind.
  std::array<TCHeapVector<uint32_t>, kKindGroups> loose;
  TCHeapVector<uint32_t> reaching; // slots of the filed records for which SnapReachesPastBox holds
  std::unordered_map<const CADEntityDataHdr*, uint32_t, std::hash<const CADEntityDataHdr*>,
                     std::equal_to<const CADEntityDataHdr*>,
                     TCHeapAllocator<std::pair<const CADEntityDataHdr* const, uint32_t>>>
      slotOf;
  Tree tree;
  TCHeapVector<Value> staged;
  TCHeapVector<Candidate> candidates;
  TCHeapVector<Candidate> scratch; // the other half of the ordering's passes
  KeyMarks marks;
  TCHeapVector<CADEntityDataHdr*> answer;
  int64_t headKey = 0; // the key of the first record
  int64_t tailKey = 0; // one past the key of the last record
  bool built = false;

  uint32_t NewSlot(CADEntityDataHdr* record, int64_t key) {
    uint32_t slot = 0;
    if (freeSlots.empty()) {
      slots.push_back({record, key, Box(), kNone, kNone, 0});
      slot = static_cast<uint32_t>(slots.size() - 1);
    } else {
      slot = freeSlots.back();
      freeSlots.pop_back();
      slots[slot] = {record, key, Box(), kNone, kNone, 0};
    }
    slotOf.emplace(record, slot);
    return slot;
  }

  // Files the slot by its record's box, or keeps it aside. With `staging` the box waits for the packed
  // build.
  void File(uint32_t slot, bool staging) {
    Slot& s = slots[slot];
    if (IsFiledByBox(*s.record)) {
      s.box = BoxOf(*s.record);
      s.loose = kNone;
      if (SnapReachesPastBox(*s.record)) Enlist(reaching, slot, &Slot::reach);
      if (staging)
        staged.emplace_back(s.box, Filed{s.record, s.key});
      else
        tree.insert(Value(s.box, Filed{s.record, s.key}));
      return;
    }
    s.group = static_cast<uint16_t>(GroupOf(s.record->Type));
    Enlist(loose[s.group], slot, &Slot::loose);
  }

  void Unfile(uint32_t slot) {
    Slot& s = slots[slot];
    if (s.reach != kNone) Delist(reaching, slot, &Slot::reach);
    if (s.loose == kNone)
      tree.remove(Value(s.box, Filed{s.record, s.key}));
    else
      Delist(loose[s.group], slot, &Slot::loose);
  }

  // A list of slots in which each slot knows its place through `place`.
  void Enlist(TCHeapVector<uint32_t>& list, uint32_t slot, uint32_t Slot::*place) {
    list.push_back(slot);
    slots[slot].*place = static_cast<uint32_t>(list.size() - 1);
  }
  void Delist(TCHeapVector<uint32_t>& list, uint32_t slot, uint32_t Slot::*place) {
    const uint32_t last = list.back();
    list[slots[slot].*place] = last;
    slots[last].*place = slots[slot].*place;
    list.pop_back();
    slots[slot].*place = kNone;
  }
};

TCADBoxIndex::TCADBoxIndex() = default;

TCADBoxIndex::~TCADBoxIndex() { Forget(); }

bool TCADBoxIndex::Built() const { return store_ != nullptr && store_->built; }

void TCADBoxIndex::Forget() {
  ++generation_;
  if (store_ == nullptr) return;
  store_->~Store();
  std::free(store_);
  store_ = nullptr;
}

template <class Change>
void TCADBoxIndex::Guarded(Change&& change) {
  if (!Built()) return;
  ++generation_;
  try {
    change(*store_);
  } catch (const std::bad_alloc&) {
    Forget();
  }
}

void TCADBoxIndex::BeginBuild() {
  Forget();
  void* memory = std::malloc(sizeof(Store));
  if (memory == nullptr) return;
  try {
    store_ = new (memory) Store();
  } catch (const std::bad_alloc&) {
    std::free(memory);
  }
}

void TCADBoxIndex::Stage(CADEntityDataHdr* record) {
  if (store_ == nullptr) return;
  try {
    store_->File(store_->NewSlot(record, store_->tailKey++), /*staging=*/true);
  } catch (const std::bad_alloc&) {
    Forget();
  }
}

bool TCADBoxIndex::FinishBuild() {
  if (store_ == nullptr) return false;
  try {
    // The packed build gives a better tree than one insertion after another, and is faster.
    Tree packed(store_->staged.begin(), store_->staged.end(), bgi::quadratic<16>(), bgi::indexable<Value>(),
                bgi::equal_to<Value>(), TCHeapAllocator<Value>());
    store_->tree = std::move(packed);
    TCHeapVector<Value>().swap(store_->staged);
  } catch (const std::bad_alloc&) {
    Forget();
    return false;
  }
  store_->built = true;
  ++generation_;
  return true;
}

void TCADBoxIndex::Add(CADEntityDataHdr* record, bool first) {
  Guarded([&](Store& store) {
    const int64_t key = first ? --store.headKey : store.tailKey++;
    store.File(store.NewSlot(record, key), /*staging=*/false);
  });
}

void TCADBoxIndex::Remove(const CADEntityDataHdr* record) {
  Guarded([&](Store& store) {
    const auto found = store.slotOf.find(record);
    if (found == store.slotOf.end()) return;
    const uint32_t slot = found->second;
    store.Unfile(slot);
    store.slotOf.erase(found);
    store.slots[slot].record = nullptr;
    store.freeSlots.push_back(slot);
  });
}

void TCADBoxIndex::Update(CADEntityDataHdr* record) {
  Guarded([&](Store& store) {
    const auto found = store.slotOf.find(record);
    if (found == store.slotOf.end()) return;
    store.Unfile(found->second);
    store.File(found->second, /*staging=*/false);
  });
}

bool TCADBoxIndex::Holds(const CADEntityDataHdr* record) const {
  return Built() && store_->slotOf.find(record) != store_->slotOf.end();
}

bool TCADBoxIndex::Collect(const TCADIndexBox& box, const TCADIndexBox* within, LooseFilter loose,
                           const void* user, bool withReaching) {
  if (!Built()) return false;
  Store& store = *store_;
  try {
    store.candidates.clear();
    const Box question({box.xMin, box.yMin}, {box.xMax, box.yMax});
    const auto inside = [within](const Box& b) {
      if (within == nullptr) return false;
      const BoxPoint &low = b.min_corner(), &high = b.max_corner();
      return within->xMin <= low.get<0>() && high.get<0>() <= within->xMax && within->yMin <= low.get<1>() &&
             high.get<1>() <= within->yMax;
    };
    const auto take = [&](const Value& value) {
      store.candidates.push_back({value.second.key, value.second.record, inside(value.first)});
    };
    store.tree.query(bgi::intersects(question), boost::make_function_output_iterator(take));
    const auto takeSlot = [&](uint32_t slot) {
      store.candidates.push_back({store.slots[slot].key, store.slots[slot].record, false});
    };
    for (size_t group = 0; group < kKindGroups; ++group)
      if (!store.loose[group].empty() && loose(KindOfGroup(group), user))
        for (const uint32_t slot : store.loose[group]) takeSlot(slot);
    if (withReaching)
      for (const uint32_t slot : store.reaching) takeSlot(slot);
    OrderByKey(store.candidates, store.scratch, store.marks, store.headKey, store.tailKey);
    // A reaching record the tree found too is there twice.
    store.candidates.erase(std::unique(store.candidates.begin(), store.candidates.end(),
                                       [](const Candidate& a, const Candidate& b) { return a.key == b.key; }),
                           store.candidates.end());
  } catch (const std::bad_alloc&) {
    Forget();
    return false;
  }
  return true;
}

bool TCADBoxIndex::Query(const TCADIndexBox& box, LooseFilter loose, const void* user, bool withReaching,
                         std::span<CADEntityDataHdr* const>& found) {
  if (!Collect(box, nullptr, loose, user, withReaching)) return false;
  Store& store = *store_;
  try {
    store.answer.resize(store.candidates.size());
  } catch (const std::bad_alloc&) {
    Forget();
    return false;
  }
  std::transform(store.candidates.begin(), store.candidates.end(), store.answer.begin(),
                 [](const Candidate& c) { return c.record; });
  found = {store.answer.data(), store.answer.size()};
  return true;
}

bool TCADBoxIndex::QueryWithin(const TCADIndexBox& box, const TCADIndexBox& within, LooseFilter loose,
                               const void* user, std::span<const TCADIndexCandidate>& found) {
  if (!Collect(box, &within, loose, user, /*withReaching=*/false)) return false;
  found = {store_->candidates.data(), store_->candidates.size()};
  return true;
}

bool TCADBoxIndex::IsFiledByBox(const CADEntityDataHdr& record) {
  if (record.BBox.empty || !IsFinite(record.BBox)) return false;
  switch (record.Type) {
  case kCADKindPoint:
  case kCADKindLine:
  case kCADKindPolyline:
  case kCADKindRect:
  case kCADKindSquare:
  case kCADKindCircle:
  case kCADKindArc:
  case kCADKindTriangle:
  case kCADKindHatch:
  case kCADKindSpline: return true;
  default: return false;
  }
}

} // namespace Planora
