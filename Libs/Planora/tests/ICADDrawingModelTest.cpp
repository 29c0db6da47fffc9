// Seeded random sequences of the drawing's record and selection operations, checked after every step
// against the invariants and against a model of the drawing order and the selection order.
#include "Planora/testing/TBoxSelector.h"
#include "PlanoraFixtures.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace Planora::Testing {
namespace {

using Fundal::kOk;

using TRecordList = std::vector<CADEntityDataHdr*>;

// True when none of the bits in the mask is set, so a single one of them is enough to keep a
// record out of the modelled selection.
bool Selectable(const CADEntityDataHdr* record) { return (record->Flags & kCADFlagsUnselectable) == 0; }
bool InSet(const TRecordList& set, const CADEntityDataHdr* record) {
  return std::find(set.begin(), set.end(), record) != set.end();
}
// Matches by pointer and does nothing if the record is absent, so callers need not test membership
// first.
void Erase(TRecordList& set, const CADEntityDataHdr* record) { std::erase(set, record); }

// Accepts the entities with an odd application id.
int32_t OddAppID(ICADEntity* entity, void*) { return RecordOf(entity)->AppID % 2; }
// The model's copy of the OddAppID test; the two must change together.
bool Accepted(const CADEntityDataHdr* record) { return record->AppID % 2 == 1; }

// Applies each random operation to the real drawing and then, by simpler means, to order_ and
// selection_, which Check compares with it. The lists hold plain record pointers, so a deleted
// record must leave both.
class TModelRun {
public:
  explicit TModelRun(uint32_t seed) : rng_(seed) {
    AddLayer(*drawing_, "open", kCADLayerVisible | kCADLayerPrintable);
    drawing_->SetEntitySelector(selector_.get());
  }

  // Pick(13) gives 0 to 12, so a new case needs a larger bound. Creation has two of the thirteen
  // cases.
  void Step() {
    switch (Pick(13)) {
    case 0:
    case 1: New(); break;
    case 2: Clone(); break;
    case 3: DeleteAt(); break;
    case 4: SelectOne(); break;
    case 5: UnselectOne(); break;
    case 6: Invert(); break;
    case 7: Range(); break;
    case 8: SelectAll(); break;
    case 9: UnselectFiltered(); break;
    case 10: DeleteSelected(); break;
    case 11: Unselectable(); break;
    case 12: WindowSelect(); break;
    }
  }

  ::testing::AssertionResult Check() { return Holds(*drawing_, order_, selection_); }

private:
  // The distribution includes both ends, hence n - 1; n must be at least 1, as 0 would wrap
  // around.
  uint32_t Pick(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng_); }
  // Null while the drawing is empty, which callers turn into a step that does nothing.
  CADEntityDataHdr* Any() { return order_.empty() ? nullptr : order_[Pick(uint32_t(order_.size()))]; }
  EntityRef EntityOf(CADEntityDataHdr* record) {
    ICADEntity* entity = nullptr;
    // EXPECT rather than ASSERT, because a fatal assertion returns no value and so compiles only
    // in void functions.
    EXPECT_EQ(drawing_->GetEntityByID(record->RuntimeID, &entity), kOk);
    return Adopt(entity);
  }
  void Place(CADEntityDataHdr* record, uint32_t flags) {
    if ((flags & kCADInsertFirst) != 0)
      order_.insert(order_.begin(), record);
    else
      order_.push_back(record);
  }

  void New() {
    const uint32_t flags = Pick(4) == 0 ? kCADInsertFirst : 0;
    EntityRef entity = NewEntity(*drawing_, kMadeKinds[Pick(std::size(kMadeKinds))], Pick(4), flags);
    CADEntityDataHdr* record = RecordOf(entity.get());
    const double x = Pick(20);
    // The box is one unit wide, and its y range lies inside that of every window in WindowSelect,
    // so x alone decides a hit.
    record->BBox = {{x, 0, 0}, {x + 1, 1, 0}, false};
    Place(record, flags);
  }
  void Clone() {
    CADEntityDataHdr* source = Any();
    if (source == nullptr) return;
    const uint32_t flags = Pick(2) == 0 ? kCADInsertFirst : 0;
    ICADEntity* copy = nullptr;
    ASSERT_EQ(drawing_->CloneEntity(EntityOf(source).get(), &copy, flags), kOk);
    // Only the drawing order changes: a copy is expected to start unselected even if its source is
    // selected.
    Place(RecordOf(Adopt(copy).get()), flags);
  }
  void DeleteAt() {
    if (order_.empty()) return;
    const uint32_t index = Pick(uint32_t(order_.size()));
    // Fetched before the deletion; afterwards the pointer is only compared, never followed.
    CADEntityDataHdr* record = order_[index];
    ASSERT_EQ(drawing_->DeleteEntityAt(index), kOk);
    Erase(order_, record);
    Erase(selection_, record);
  }
  void SelectOne() {
    CADEntityDataHdr* record = Any();
    if (record == nullptr) return;
    const int32_t exclusive = int32_t(Pick(2));
    ASSERT_EQ(EntityOf(record)->Select(exclusive), kOk);
    // An exclusive call empties the selection even when the record itself cannot be selected.
    if (exclusive != 0) selection_.clear();
    if (Selectable(record) && !InSet(selection_, record)) selection_.push_back(record);
  }
  void UnselectOne() {
    CADEntityDataHdr* record = Any();
    if (record == nullptr) return;
    ASSERT_EQ(EntityOf(record)->Unselect(), kOk);
    Erase(selection_, record);
  }
  void Invert() {
    const bool filtered = Pick(2) == 0;
    ASSERT_EQ(drawing_->InvertSelection(filtered ? &OddAppID : nullptr, nullptr), kOk);
    TRecordList next;
    for (CADEntityDataHdr* record : order_) {
      const bool toggle = Selectable(record) && (!filtered || Accepted(record));
      // Keeps a record if exactly one of "was selected" and "is toggled" holds. The result follows
      // drawing order: with A, B, C drawn, C, A selected and only B accepted, it becomes A, B, C.
      if (InSet(selection_, record) != toggle) next.push_back(record);
    }
    selection_ = next;
  }
  void Range() {
    // Positions count in selection order and end is exclusive: 1 to 3 on A, B, C, D leaves A, D.
    // The range may be empty or run past the selection.
    const uint32_t from = Pick(6), end = from + Pick(6);
    ASSERT_EQ(drawing_->UnselectRange(from, end), kOk);
    TRecordList next;
    for (uint32_t i = 0; i < selection_.size(); ++i)
      if (i < from || i >= end) next.push_back(selection_[i]);
    selection_ = next;
  }
  void SelectAll() {
    const bool filtered = Pick(2) == 0;
    ASSERT_EQ(drawing_->SelectAll(filtered ? &OddAppID : nullptr, nullptr), kOk);
    // Selecting all replaces the selection, so with a filter, earlier picks it rejects are
    // dropped.
    selection_.clear();
    for (CADEntityDataHdr* record : order_)
      if (Selectable(record) && (!filtered || Accepted(record))) selection_.push_back(record);
  }
  void UnselectFiltered() {
    ASSERT_EQ(drawing_->UnselectAll(&OddAppID, nullptr), kOk);
    std::erase_if(selection_, Accepted);
  }
  void DeleteSelected() {
    if (Pick(3) != 0) return; // now and then, so that the drawing grows
    ASSERT_EQ(drawing_->DeleteSelectedEntities(), kOk);
    for (CADEntityDataHdr* record : selection_) Erase(order_, record);
    selection_.clear();
  }
  void Unselectable() {
    CADEntityDataHdr* record = Any();
    if (record == nullptr) return;
    const int32_t set = int32_t(Pick(2));
    ASSERT_EQ(EntityOf(record)->ChangeFlag(kCADFlagNotSelectable, set), kOk);
    // Setting the flag also deselects the record, while clearing it does not select it again.
    if (set != 0) Erase(selection_, record);
  }
  void WindowSelect() {
    CADSelectParams params{};
    params.size = sizeof params;
    params.Window = 1;
    params.SelectMode = Pick(2);
    const double x = Pick(20);
    params.Pt1 = {x, -1};
    params.Pt2 = {x + 1 + Pick(6), 2};
    params.KeepSelection = 1;
    params.AllCandidates = Pick(2);
    const bool all = params.AllCandidates != 0, selecting = params.SelectMode != 0;
    ASSERT_EQ(drawing_->Select(&params), kOk);
    for (CADEntityDataHdr* record : order_) {
      const bool was = InSet(selection_, record);
      if (!Selectable(record) || (!all && was == selecting)) continue;
      // The box must fit entirely, edges included: a window from 4 to 7 takes boxes starting at 4,
      // 5 and 6, but not 7.
      if (record->BBox.min.x < params.Pt1.x || record->BBox.max.x > params.Pt2.x) continue;
      if (selecting && !was) selection_.push_back(record);
      if (!selecting && was) Erase(selection_, record);
    }
  }

  std::mt19937 rng_;
  // Declared before drawing_ so that it is destroyed after it, since the drawing is given only a
  // raw pointer.
  Fundal::TOwnedPtr<TBoxSelector> selector_{new TBoxSelector()};
  DrawingPtr drawing_ = MakeDrawing();
  TRecordList order_;
  TRecordList selection_;
};

TEST(ICADDrawingSequence, RandomStepsKeepTheInvariantsAndMatchTheModel) {
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    TModelRun run(seed);
    for (int step = 0; step < 300; ++step) {
      run.Step();
      // Checking after each step ties a failure to the operation that caused it; the first failure
      // ends the whole test, later seeds included.
      ASSERT_TRUE(run.Check()) << "seed " << seed << ", step " << step;
    }
  }
}

} // namespace
} // namespace Planora::Testing
