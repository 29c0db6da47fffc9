// The recorded drawing order against the plain list walk it stands in for: two lists built alike, one
// walked through the order and one node by node, must see the same records in the same order and end
// with the same answer, over seeded scripts of inserts, removals and walks whose visits stop, fail,
// remove their own record, append, or walk again inside the walk.
#include "Planora/TCADRecordOrder.h"

#include "Contara/IPtrListImp.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"

#include <deque>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace Planora {
namespace {

using Fundal::kFailed;
using Fundal::kOk;
using Node = Contara::TPtrListNodeType_Dummy;

constexpr int32_t kStop = -1;

// What a visit does, decided by the walk's own seeded draw so both sides do the same.
enum class TAction { Go, Stop, Fail, RemoveSelf, Append, NestedWalk, NestedStoppedWalk };

// One side: a list of records named by AppID, walked through the order or node by node.
class TSide {
public:
  explicit TSide(bool ordered) : ordered_(ordered) {}

  void Insert(uint32_t id, bool first) {
    CADEntityDataHdr& record = records_.emplace_back();
    record.Size = sizeof record;
    record.AppID = id;
    Node* node = nullptr;
    ASSERT_EQ(first ? list_->Prepend(&record, &node) : list_->Append(&record, &node), kOk);
    record.RuntimeID = reinterpret_cast<CADEntityRuntimeID_Dummy*>(node);
    order_.Forget();
  }
  // The same pointer once more at the end, as a list of pointers allows.
  void AppendAgain(CADEntityDataHdr* record) {
    Node* node = nullptr;
    ASSERT_EQ(list_->Append(record, &node), kOk);
    order_.Forget();
  }
  void Remove(CADEntityDataHdr* record) {
    order_.Forget();
    ASSERT_EQ(list_->RemoveNode(reinterpret_cast<Node*>(record->RuntimeID), 0), kOk);
    order_.Forget();
  }
  // The record at `index` in list order, or null.
  CADEntityDataHdr* At(uint32_t index) {
    void* record = nullptr;
    return list_->GetData(index, &record) == kOk ? static_cast<CADEntityDataHdr*>(record) : nullptr;
  }
  uint32_t Count() {
    uint32_t count = 0;
    list_->GetCount(&count);
    return count;
  }

  template <class Visit>
  int32_t Walk(Visit&& visit) {
    if (ordered_) return order_.ForEach(list_.get(), kStop, visit);
    Node* node = nullptr;
    list_->GetFirst(&node);
    while (node != nullptr) {
      Node* next = nullptr;
      list_->GetNext(node, &next);
      void* record = nullptr;
      list_->GetDataEx(node, &record);
      if (const int32_t answer = visit(static_cast<CADEntityDataHdr*>(record)); answer != kOk)
        return answer == kStop ? kOk : answer;
      node = next;
    }
    return kOk;
  }

  // A walk whose visits act as `draw` says; every record met, nested walks included, goes into `seen`
  // (-1 opens a nested walk, -2 closes it).
  int32_t ScriptedWalk(std::mt19937 draw, uint32_t& nextId, std::vector<int64_t>& seen, int depth = 0) {
    return Walk([&](CADEntityDataHdr* record) -> int32_t {
      seen.push_back(record->AppID);
      switch (static_cast<TAction>(draw() % 24 < 17 ? 0 : draw() % 7)) {
      case TAction::Go: return kOk;
      case TAction::Stop: return kStop;
      case TAction::Fail: return kFailed;
      case TAction::RemoveSelf: Remove(record); return kOk;
      case TAction::Append: Insert(nextId++, false); return kOk;
      case TAction::NestedWalk:
      case TAction::NestedStoppedWalk: {
        if (depth > 0) return kOk;
        const bool stopped = draw() % 2 == 0;
        seen.push_back(-1);
        size_t left = draw() % 4;
        const int32_t answer = Walk([&](CADEntityDataHdr* inner) {
          seen.push_back(inner->AppID);
          return stopped && left-- == 0 ? kStop : kOk;
        });
        seen.push_back(answer);
        seen.push_back(-2);
        return kOk;
      }
      }
      return kOk;
    });
  }

  TCADRecordOrder& Order() { return order_; }

private:
  bool ordered_;
  std::deque<CADEntityDataHdr> records_; // never moves a record
  Fundal::TOwnedPtr<Contara::IPtrList> list_{new Contara::IPtrListImp()};
  TCADRecordOrder order_;
};

TEST(TCADRecordOrderForEach, VisitsWhatTheListWalkVisitsOverRandomScripts) {
  for (uint32_t seed : {1u, 2u, 3u, 17u, 2024u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    TSide ordered(true), plain(false);
    uint32_t nextOrdered = 0, nextPlain = 0;
    for (int step = 0; step < 400; ++step) {
      const uint32_t choice = rng() % 10;
      if (choice < 3) {
        const bool first = rng() % 4 == 0;
        ordered.Insert(nextOrdered++, first);
        plain.Insert(nextPlain++, first);
      } else if (choice < 4 && plain.Count() > 0) {
        const uint32_t index = rng() % plain.Count();
        ordered.Remove(ordered.At(index));
        plain.Remove(plain.At(index));
      } else {
        const std::mt19937 draw(rng());
        std::vector<int64_t> seenOrdered, seenPlain;
        const int32_t answerOrdered = ordered.ScriptedWalk(draw, nextOrdered, seenOrdered);
        const int32_t answerPlain = plain.ScriptedWalk(draw, nextPlain, seenPlain);
        ASSERT_EQ(seenOrdered, seenPlain) << "step " << step;
        ASSERT_EQ(answerOrdered, answerPlain) << "step " << step;
      }
      ASSERT_EQ(ordered.Count(), plain.Count());
    }
  }
}

TEST(TCADRecordOrderForEach, RecordsOnlyAFullWalkOfAnUnchangedList) {
  struct TCase {
    const char* name;
    uint32_t records;
    int32_t firstWalkStopsAt; // -1: the first walk runs to the end
    bool changeDuringWalk;
    bool recorded;
  };
  const TCase cases[] = {
      {"empty list", 0, -1, false, true},
      {"one record", 1, -1, false, true},
      {"many records", 300, -1, false, true},
      {"stopped at the first record", 5, 0, false, false},
      {"stopped at the last record", 5, 4, false, false},
      {"list changed by a visit", 5, -1, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TSide side(true);
    for (uint32_t i = 0; i < c.records; ++i) side.Insert(i, false);
    int32_t index = 0;
    bool changed = false;
    side.Walk([&](CADEntityDataHdr*) {
      if (c.changeDuringWalk && !changed) {
        changed = true;
        side.Insert(1000, false);
      }
      return index++ == c.firstWalkStopsAt ? kStop : kOk;
    });
    EXPECT_EQ(side.Order().Recorded(), c.recorded);
    // Whatever the first walk left, the next one sees the list as it is, in order.
    std::vector<uint32_t> seen;
    side.Walk([&](CADEntityDataHdr* record) {
      seen.push_back(record->AppID);
      return kOk;
    });
    std::vector<uint32_t> expected;
    for (uint32_t i = 0; i < side.Count(); ++i) expected.push_back(side.At(i)->AppID);
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(side.Order().Recorded());
    side.Order().Forget();
    EXPECT_FALSE(side.Order().Recorded());
  }
}

TEST(TCADRecordOrderForEach, SeesARecordHeldTwiceAtBothPlaces) {
  TSide side(true);
  side.Insert(7, false);
  side.Insert(8, false);
  side.AppendAgain(side.At(0));
  // The first walk goes through the list and records it, the second reads the array.
  for (int walk = 0; walk < 2; ++walk) {
    std::vector<uint32_t> seen;
    side.Walk([&](CADEntityDataHdr* r) {
      seen.push_back(r->AppID);
      return kOk;
    });
    EXPECT_EQ(seen, (std::vector<uint32_t>{7, 8, 7})) << "walk " << walk;
    EXPECT_TRUE(side.Order().Recorded());
  }
}

} // namespace
} // namespace Planora
