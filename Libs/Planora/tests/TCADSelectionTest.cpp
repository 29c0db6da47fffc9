// The selection chain: members by position against a vector, reading in turn and at random after
// appends and removals anywhere in the chain.
#include "Planora/TCADSelection.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace Planora {
namespace {

TEST(TCADSelectionAt, AgreesWithAVectorAfterRandomAppendsAndRemovals) {
  std::vector<CADEntityDataHdr> records(64);
  for (CADEntityDataHdr& record : records) record.Size = sizeof record;
  std::mt19937 rng(17);
  TCADSelection selection;
  std::vector<CADEntityDataHdr*> model;
  for (int step = 0; step < 4000; ++step) {
    CADEntityDataHdr* record = &records[rng() % records.size()];
    const bool member = std::find(model.begin(), model.end(), record) != model.end();
    switch (rng() % 3) {
    case 0:
      if (!member) {
        selection.Append(record);
        model.push_back(record);
      }
      break;
    case 1:
      if (member) {
        selection.Remove(record);
        std::erase(model, record);
        EXPECT_EQ(record->Flags & kCADFlagSelected, 0u);
        EXPECT_EQ(record->SelPrev, nullptr);
      }
      break;
    default:
      if (!model.empty()) {
        const uint32_t index = uint32_t(rng() % model.size());
        ASSERT_EQ(selection.At(index), model[index]) << "step " << step;
      }
    }
    ASSERT_EQ(selection.Count(), model.size());
    ASSERT_EQ(selection.Oldest(), model.empty() ? nullptr : model.front());
    ASSERT_EQ(selection.Newest(), model.empty() ? nullptr : model.back());
  }
  for (uint32_t i = 0; i < model.size(); ++i) EXPECT_EQ(selection.At(i), model[i]);
  for (uint32_t i = uint32_t(model.size()); i-- > 0;) EXPECT_EQ(selection.At(i), model[i]);
}

TEST(TCADSelectionForget, EmptiesTheSetWithoutTouchingTheRecords) {
  CADEntityDataHdr a{}, b{};
  TCADSelection selection;
  selection.Append(&a);
  selection.Append(&b);
  selection.Forget();
  EXPECT_EQ(selection.Count(), 0u);
  EXPECT_EQ(selection.Oldest(), nullptr);
  EXPECT_EQ(a.SelNext, &b) << "the caller rebuilds from the records";
  TCADSelection::ClearMembership(&a);
  EXPECT_EQ(a.Flags, 0u);
  EXPECT_EQ(a.SelNext, nullptr);
}

TEST(TCADSelectionRemove, FromAnEmptySetStopsTheProgram) {
  CADEntityDataHdr a{};
  a.Flags = kCADFlagSelected;
  TCADSelection selection;
  EXPECT_DEATH(selection.Remove(&a), "count_ != 0");
}

// Emptying reads the members from the array while the set only grew at its newest end, and from the
// chain after a removal before the newest member: either way every member loses its bit and links and
// no other record is touched.
TEST(TCADSelectionClearAll, ClearsEveryMemberFromTheArrayOrTheChain) {
  for (const bool removeInside : {false, true}) {
    SCOPED_TRACE(removeInside);
    std::vector<CADEntityDataHdr> records(300);
    TCADSelection selection;
    for (size_t i = 0; i < records.size(); i += 2) selection.Append(&records[i]);
    if (removeInside) selection.Remove(&records[10]);
    selection.Remove(&records[298]); // the newest
    EXPECT_EQ(selection.At(5), &records[removeInside ? 12 : 10]);
    records[1].SelNext = &records[3]; // not a member: left as it is
    selection.ClearAll();
    EXPECT_EQ(selection.Count(), 0u);
    EXPECT_EQ(selection.Oldest(), nullptr);
    EXPECT_EQ(selection.Newest(), nullptr);
    for (const CADEntityDataHdr& record : records) {
      EXPECT_EQ(record.Flags & kCADFlagSelected, 0u);
      EXPECT_EQ(record.SelPrev, nullptr);
    }
    EXPECT_EQ(records[1].SelNext, &records[3]);
    selection.Append(&records[7]);
    EXPECT_EQ(selection.At(0), &records[7]) << "the set starts anew";
  }
}

} // namespace
} // namespace Planora

namespace Planora {
namespace {

CADEntityDataHdr BoxedRecord(uint16_t kind, const Fundal::T_POINT3D& min, const Fundal::T_POINT3D& max) {
  CADEntityDataHdr record{};
  record.Size = sizeof record;
  record.Type = kind;
  record.BBox.min = min;
  record.BBox.max = max;
  record.BBox.empty = false;
  return record;
}

// The reach holds every member's box as it joined and every later box a member is widened by, never
// narrows on a removal, counts the members that are not polylines, tells a box that is not finite, and
// starts again when the set is emptied.
TEST(TCADSelectionReach, HoldsEveryBoxAMemberHadUntilTheSetIsEmptied) {
  CADEntityDataHdr a = BoxedRecord(kCADKindPolyline, {5e5, 5e6, 0}, {5e5 + 1, 5e6 + 2, 0});
  CADEntityDataHdr b = BoxedRecord(kCADKindLine, {-3, 4, 1}, {-2, 6, 1});
  CADEntityDataHdr empty{};
  empty.Size = sizeof empty;
  TCADSelection selection;
  EXPECT_TRUE(selection.Reach().box.empty);
  selection.Append(&a);
  selection.Append(&empty);
  selection.Append(&b);
  const auto expectBox = [&](double minX, double minY, double maxX, double maxY) {
    const Trigal::T_BBOX3D& box = selection.Reach().box;
    ASSERT_FALSE(box.empty);
    EXPECT_EQ(box.min.x, minX);
    EXPECT_EQ(box.min.y, minY);
    EXPECT_EQ(box.max.x, maxX);
    EXPECT_EQ(box.max.y, maxY);
  };
  expectBox(-3, 4, 5e5 + 1, 5e6 + 2);
  EXPECT_EQ(selection.Reach().otherKinds, 2u) << "the line and the record of no kind";
  selection.Remove(&b);
  expectBox(-3, 4, 5e5 + 1, 5e6 + 2);
  Trigal::T_BBOX3D moved = a.BBox;
  moved.max.x = 7e14;
  selection.Widen(moved);
  expectBox(-3, 4, 7e14, 5e6 + 2);
  EXPECT_TRUE(selection.Reach().finite);
  moved.min.y = std::numeric_limits<double>::quiet_NaN();
  selection.Widen(moved);
  EXPECT_FALSE(selection.Reach().finite);
  selection.ClearAll();
  EXPECT_TRUE(selection.Reach().box.empty);
  EXPECT_TRUE(selection.Reach().finite);
  EXPECT_EQ(selection.Reach().otherKinds, 0u);
}

} // namespace
} // namespace Planora
