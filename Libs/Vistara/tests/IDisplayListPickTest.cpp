// Group lookup by rectangle and point.
#include "VistaraFixtures.h"

#include "Contara/IRecList.h"
#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Vistara/testing/TRecordingRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace Vistara::Testing {
namespace {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_IPOINT2D;
using Fundal::T_IRECT2D;

// Group 1 has the box (10, 10)-(20, 20), its nested group 2 (12, 12)-(12, 12), group 3 (100, 100).
constexpr const char* kPickScript =
    "group 1; up; move 10,10; move 20,20; group 2; move 12,12; end 2; end 1; group 3; up; move 100,100; end "
    "3";

// One query and the keys it must take, in recording order. An absent rect or point is passed as
// null, and empty keys stand for the answer kNo with no list.
struct PickCase {
  const char* name;
  std::optional<T_IRECT2D> rect;
  std::optional<T_IPOINT2D> point;
  int32_t tolerance;
  std::vector<uintptr_t> keys;
};

// The tolerance widens the point into a square, borders included. From (25, 25) a tolerance of 5
// reaches down to 20, the edge of group 1's box, while 4 stops at 21. From (14, 14) a tolerance of
// 2 reaches 12, which also takes group 2. When both filters are given, both must hold: (100, 100)
// with 100 covers 0 to 200 and so all three boxes, but the rectangle ending at 50 drops group 3.
const PickCase kPickCases[] = {
    {"RectMeetingAGroupAndItsNestedOne", T_IRECT2D{0, 0, 15, 15}, {}, 0, {1, 2}},
    {"RectMissingTheNestedGroup", T_IRECT2D{13, 13, 50, 50}, {}, 0, {1}},
    {"BordersAreInside", T_IRECT2D{12, 12, 12, 12}, {}, 0, {1, 2}},
    {"RectAroundTheLastGroup", T_IRECT2D{90, 90, 200, 200}, {}, 0, {3}},
    {"RectMeetingNothing", T_IRECT2D{-5, -5, 0, 0}, {}, 0, {}},
    {"PointWithinTheTolerance", {}, T_IPOINT2D{25, 25}, 5, {1}},
    {"NegativeToleranceCountsAsItsMagnitude", {}, T_IPOINT2D{25, 25}, -5, {1}},
    {"PointBeyondTheTolerance", {}, T_IPOINT2D{25, 25}, 4, {}},
    {"PointNearANestedGroup", {}, T_IPOINT2D{14, 14}, 2, {1, 2}},
    {"PointNearButRectMissing", T_IRECT2D{90, 90, 200, 200}, T_IPOINT2D{12, 12}, 0, {}},
    {"PointAndRectBothHolding", T_IRECT2D{0, 0, 50, 50}, T_IPOINT2D{100, 100}, 100, {1, 2}},
    {"ExtremeToleranceOverflowsNothing", {}, T_IPOINT2D{0, 0}, -2147483647 - 1, {1, 2, 3}},
};

class GetGroupRefsByClipRectAndPtCases : public testing::TestWithParam<PickCase> {};

TEST_P(GetGroupRefsByClipRectAndPtCases, TakesTheGroupsWhoseBoxesPassNestedOnesInsideTakenOnes) {
  const PickCase& c = GetParam();
  IDisplayListImp list(nullptr);
  ASSERT_EQ(Record(list, kPickScript), kOk);
  // A non-null start value shows that the call itself writes null when it finds nothing.
  Contara::IRecList* found = reinterpret_cast<Contara::IRecList*>(1);
  const int32_t rc = list.GetGroupRefsByClipRectAndPt(c.rect ? &*c.rect : nullptr,
                                                      c.point ? &*c.point : nullptr, c.tolerance, &found);
  std::vector<const void*> expected;
  for (uintptr_t key : c.keys) expected.push_back(Obj(key));
  if (expected.empty()) {
    EXPECT_EQ(rc, kNo);
    EXPECT_EQ(found, nullptr);
  } else {
    EXPECT_EQ(rc, kOk);
    // Only the code and the pointer of this first answer matter. The list is freed here, and the
    // query runs again through PickGroups to compare the keys.
    Fundal::StdClassFree(found);
    EXPECT_EQ(
        KeysOf(PickGroups(list, c.rect ? &*c.rect : nullptr, c.point ? &*c.point : nullptr, c.tolerance)),
        expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Picks, GetGroupRefsByClipRectAndPtCases, testing::ValuesIn(kPickCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GetGroupRefsByClipRect, AnswersEachGroupsReferencesLocationAndBox) {
  IDisplayListImp list(nullptr);
  TVistaraOpInfo info = GroupInfo(3);
  // A changed last byte shows that the references come back whole, not just the part that
  // GroupInfo fills from the key.
  info.refs.bytes[15] = 0x77;
  ASSERT_EQ(list.BeginGroup(&info, 0), kOk);
  ASSERT_EQ(Record(list, "move -4,9; end 3"), kOk);
  const T_IRECT2D rect = {-10, -10, 10, 10};
  const auto groups = PickGroups(list, &rect);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].size, sizeof(TVistaraOpInfo));
  EXPECT_EQ(groups[0].refs.bytes[15], 0x77);
  // The info passed to BeginGroup is read after the call, so the answer must name the same block
  // and op index that the recording left in it.
  EXPECT_EQ(groups[0].block, info.block);
  EXPECT_EQ(groups[0].opIndex, info.opIndex);
  // A single move makes the box one point, so its minimum x is -4 and its maximum y is 9.
  EXPECT_EQ(groups[0].box.xMin, -4);
  EXPECT_EQ(groups[0].box.yMax, 9);
}

// Without a rectangle the last replay decides: group 1 was outside its clip, and group 2, never
// reached inside it, is not examined.
TEST(GetGroupRefsByClipRect, WithoutRectTakesTheGroupsTheLastReplayDidNotFindOutside) {
  IDisplayListImp list(nullptr);
  ASSERT_EQ(Record(list, kPickScript), kOk);
  // No replay has run yet, so no group is marked outside and all three are taken.
  EXPECT_EQ(KeysOf(PickGroups(list)), (std::vector{Obj(1), Obj(2), Obj(3)}));
  TRecordingRenderer renderer;
  // This clip meets only group 3 at (100, 100); group 1 ends at 20.
  const TVistaraExecuteParms parms = ExecParms(&renderer, {90, 90, 200, 200});
  ASSERT_EQ(list.Execute(&parms), kOk);
  EXPECT_EQ(KeysOf(PickGroups(list)), std::vector{Obj(3)});
}

TEST(GetGroupRefsByClipRect, NullOutOrNoListAnswerTheirCodes) {
  IDisplayListImp list(nullptr);
  EXPECT_EQ(list.GetGroupRefsByClipRect(nullptr, nullptr), kInvalidArg);
  Contara::IRecList* found = nullptr;
  // An empty list is a valid one to query: it answers kNo, unlike the missing list below.
  EXPECT_EQ(list.GetGroupRefsByClipRect(nullptr, &found), kNo);
  ASSERT_EQ(list.NewSecondaryDList(nullptr), kOk);
  ASSERT_EQ(list.SelectSecondaryDList(1), kOk);
  ASSERT_EQ(list.DeleleSecondaryDList(1), kOk); // the current index now names no list
  EXPECT_EQ(list.GetGroupRefsByClipRect(nullptr, &found), kOutOfMemory);
  EXPECT_EQ(found, nullptr);
}

// The result list, then its first node: either failing frees what was made and answers no list.
TEST(GetGroupRefsByClipRect, MemoryRunningOutAnswersOutOfMemoryWithoutList) {
  IDisplayListImp list(nullptr);
  ASSERT_EQ(Record(list, kPickScript), kOk);
  for (uint32_t n : {1u, 2u}) {
    SCOPED_TRACE(n);
    Contara::IRecList* found = reinterpret_cast<Contara::IRecList*>(1);
    Fundal::FailNthAllocation(n);
    const int32_t rc = list.GetGroupRefsByClipRect(nullptr, &found);
    // Disarmed before the checks, so that an allocation made by the test framework cannot be the
    // one that fails.
    Fundal::FailNthAllocation(0);
    EXPECT_EQ(rc, kOutOfMemory);
    EXPECT_EQ(found, nullptr);
  }
}

// -- Answers across changes ---------------------------------------------------------------------------------

// A group a query took: its key and box.
using TTaken = std::tuple<const void*, int32_t, int32_t, int32_t, int32_t>;

// What the list holds, kept apart from it as a tree of groups in recording order, and the answers a
// group query owes by walking that tree: the independent account the list's answers are held to.
class TGroupModel {
public:
  // Groups refer to one another by their index in groups_, which stays valid when that vector
  // reallocates, as pointers would not.
  struct TGroup {
    uintptr_t key;
    T_IRECT2D box;
    // The mark of the last replay that reached this group; queries without a rectangle read it.
    bool outside;
    bool open;
    std::vector<size_t> children;
    bool selected = false;
  };

  // Adds a group under the innermost open one, or at the top if none is open, and returns its
  // index, which holds until Clear.
  size_t Begin(uintptr_t key) {
    // The box starts inside out, so the first move sets all four sides through min and max. A
    // group without moves keeps it and still meets a rectangle spanning the full int32 range,
    // since INT32_MAX <= INT32_MAX.
    groups_.push_back({key, {INT32_MAX, INT32_MAX, -INT32_MAX, -INT32_MAX}, false, true, {}});
    const size_t added = groups_.size() - 1;
    (open_.empty() ? top_ : groups_[open_.back()].children).push_back(added);
    // Pushed only after it was linked to its parent; the other way round the group would become
    // its own child.
    open_.push_back(added);
    // The pen returns to the origin at each begin and end, so a first move to (0, 0) inside a
    // group counts as no move and leaves its box empty.
    pen_ = {0, 0};
    return added;
  }
  // Needs an open group; callers check OpenCount first.
  void End() {
    groups_[open_.back()].open = false;
    open_.pop_back();
    pen_ = {0, 0};
  }
  // A move to where the pen is records nothing, so it widens nothing either.
  void Move(T_IPOINT2D p) {
    if (p.x == pen_.x && p.y == pen_.y) return;
    pen_ = p;
    // Every open group widens, not just the innermost, so a parent's box covers what was recorded
    // in its children. With no group open only the pen moves.
    for (const size_t g : open_) {
      T_IRECT2D& b = groups_[g].box;
      b = {std::min(b.xMin, p.x), std::min(b.yMin, p.y), std::max(b.xMax, p.x), std::max(b.yMax, p.y)};
    }
  }
  // Only unlinks the group. Its entry stays in groups_ so that other indexes keep their meaning,
  // and its children go with it because nothing leads to them any more. The parent's box does not
  // shrink. The group must be closed, or open_ would still name it.
  void Delete(size_t group) {
    for (std::vector<size_t>* siblings : Siblings()) std::erase(*siblings, group);
  }
  // Drops open groups too, and makes indexes handed out earlier meaningless.
  void Clear() {
    top_.clear();
    open_.clear();
    groups_.clear();
    pen_ = {0, 0};
  }
  // A replay flags the groups it meets outside the clip and does not look inside them; one of the
  // selected groups only passes over the others, flags and all.
  void Replay(const T_IRECT2D& clip, bool selectedOnly) { Replay(top_, clip, selectedOnly); }
  void Select(size_t group, bool selected) { groups_[group].selected = selected; }

  std::vector<TTaken> Answer(const T_IRECT2D* rect, const T_IPOINT2D* point,
                                                        int32_t tolerance) const {
    std::vector<TTaken> taken;
    // Widened to 64 bits before taking the magnitude, because that of INT32_MIN, 2147483648, does
    // not fit in an int32_t.
    Collect(top_, rect, point, std::abs(int64_t{tolerance}), taken);
    return taken;
  }
  // A closed group still recorded, or none.
  std::optional<size_t> ClosedGroup(std::mt19937& random) {
    std::vector<size_t> closed;
    for (std::vector<size_t>* siblings : Siblings()) {
      for (const size_t g : *siblings) {
        if (!groups_[g].open) closed.push_back(g);
      }
    }
    if (closed.empty()) return std::nullopt;
    // Draws from the shared generator only when there is something to choose, so the run stays a
    // pure function of its seed.
    return closed[std::uniform_int_distribution<size_t>(0, closed.size() - 1)(random)];
  }
  size_t OpenCount() const { return open_.size(); }
  // Needs at least one open group.
  uintptr_t OpenKey() const { return groups_[open_.back()].key; }
  uintptr_t Key(size_t group) const { return groups_[group].key; }

private:
  // Gathers the top list and the children list of each group still linked, level by level. The
  // pointers hold only until groups_ grows or is cleared.
  std::vector<std::vector<size_t>*> Siblings() {
    std::vector<std::vector<size_t>*> all = {&top_};
    // Walked by index because the loop appends to the vector it walks, which would invalidate
    // iterators.
    for (size_t i = 0; i < all.size(); ++i) {
      for (const size_t g : *all[i]) all.push_back(&groups_[g].children);
    }
    return all;
  }
  void Replay(const std::vector<size_t>& level, const T_IRECT2D& clip, bool selectedOnly) {
    for (const size_t g : level) {
      TGroup& group = groups_[g];
      // A skipped group keeps its old mark and hides its children, so a selected group nested in
      // an unselected one is not reached.
      if (selectedOnly && !group.selected) continue;
      group.outside = !Meets(group.box, clip);
      // Children of a group outside the clip keep their earlier marks. That does not show in
      // queries for now, as Collect stops at the marked parent.
      if (!group.outside) Replay(group.children, clip, selectedOnly);
    }
  }
  // Borders count as inside: a box ending at 12 meets a rectangle starting at 12.
  static bool Meets(const T_IRECT2D& box, const T_IRECT2D& rect) {
    return box.xMin <= rect.xMax && box.yMin <= rect.yMax && box.xMax >= rect.xMin && box.yMax >= rect.yMin;
  }
  // Takes a parent before its children and siblings in recording order, which is the order the
  // list's answer must have. A group that fails takes its whole subtree out of the answer.
  void Collect(const std::vector<size_t>& level, const T_IRECT2D* rect, const T_IPOINT2D* point, int64_t reach,
               std::vector<TTaken>& taken) const {
    for (const size_t g : level) {
      const TGroup& group = groups_[g];
      const T_IRECT2D& b = group.box;
      // The 64-bit reach makes these sums 64-bit as well, so even a reach of 2147483648 cannot
      // overflow them.
      const bool near = point == nullptr || (point->x + reach >= b.xMin && point->x - reach <= b.xMax &&
                                             point->y + reach >= b.yMin && point->y - reach <= b.yMax);
      // A given rectangle replaces the replay's mark instead of adding to it: a group marked
      // outside is still taken if its box meets the rectangle.
      if (!(rect != nullptr ? Meets(b, *rect) : !group.outside) || !near) continue;
      taken.emplace_back(Obj(group.key), b.xMin, b.yMin, b.xMax, b.yMax);
      Collect(group.children, rect, point, reach, taken);
    }
  }

  // Holds deleted groups as well; what is still recorded is what can be reached from top_.
  std::vector<TGroup> groups_;
  std::vector<size_t> top_;
  // Outermost first, so the back is the group that the next End closes.
  std::vector<size_t> open_;
  T_IPOINT2D pen_ = {0, 0};
};

// Brings the list's own answer into the same tuples as TGroupModel::Answer, so that the two
// compare directly, order included.
std::vector<TTaken> Answer(IDisplayList& list, const T_IRECT2D* rect,
                                                      const T_IPOINT2D* point, int32_t tolerance) {
  std::vector<TTaken> taken;
  for (const TVistaraOpInfo& group : PickGroups(list, rect, point, tolerance)) {
    const T_IRECT2D& b = group.box;
    taken.emplace_back(GroupKeyObject(group.refs), b.xMin, b.yMin, b.xMax, b.yMax);
  }
  return taken;
}

// Visitor that copies each record into the vector passed as user; returning kOk keeps the visit
// going.
int32_t KeepGroup(const TVistaraOpInfo& group, void* user) {
  static_cast<std::vector<TVistaraOpInfo>*>(user)->push_back(group);
  return kOk;
}

// VisitGroupsAt hands over the very records GetGroupRefsByClipRectAndPt lists, in its order.
bool VisitsAsItLists(IDisplayListImp& list, const T_IRECT2D* rect, const T_IPOINT2D* point, int32_t tolerance) {
  std::vector<TVistaraOpInfo> visited;
  const int32_t rc = list.VisitGroupsAt(rect, point, tolerance, &KeepGroup, &visited);
  const std::vector<TVistaraOpInfo> listed = PickGroups(list, rect, point, tolerance);
  // Compared field by field, so that padding between the fields cannot make equal records differ.
  const auto same = [](const TVistaraOpInfo& a, const TVistaraOpInfo& b) {
    return a.size == b.size && std::memcmp(a.refs.bytes, b.refs.bytes, sizeof a.refs.bytes) == 0 &&
           a.block == b.block && a.opIndex == b.opIndex && a.box.xMin == b.box.xMin && a.box.yMin == b.box.yMin &&
           a.box.xMax == b.box.xMax && a.box.yMax == b.box.yMax;
  };
  return rc == (listed.empty() ? kNo : kOk) &&
         std::equal(visited.begin(), visited.end(), listed.begin(), listed.end(), same);
}

// Random recordings (nested groups, empty groups, groups left open, moves between groups), changed
// between queries by appends, deletes, clears, selections and replays (of every group or of the
// selected ones) that flag groups outside their clip, each query compared with the walk over the
// model. Enough groups that the index has several levels.
TEST(GetGroupRefsByClipRectAndPt, AnswersAsAWalkOverEveryGroupAcrossChanges) {
  for (const uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    // Fixed seeds make a run repeatable, so a reported seed and step lead back to the same state.
    std::mt19937 random(seed);
    const auto below = [&random](int32_t n) { return std::uniform_int_distribution<int32_t>(0, n - 1)(random); };
    // About one coordinate in twenty is -2000000 or 2000000, which stretches some boxes far beyond
    // the usual -1000 to 999.
    const auto coordinate = [&] { return below(20) == 0 ? below(2) * 4000000 - 2000000 : below(2000) - 1000; };
    IDisplayListImp list(nullptr);
    TRecordingRenderer renderer;
    TGroupModel model;
    uintptr_t nextKey = 1;
    for (int step = 0; step < 6000; ++step) {
      // Shares in a thousand: 150 begins, 200 ends, 350 moves, 40 deletes, 1 clear, 19 replays, 15
      // selections and 225 queries. An end drawn with no group open falls through to a move, so
      // 200 then counts as one.
      const int32_t what = below(1000);
      if (what < 150) {
        TVistaraOpInfo info = GroupInfo(nextKey);
        ASSERT_EQ(list.BeginGroup(&info, 0), kOk);
        // Keys are not reused, even after a clear, so a key names one group throughout the run.
        model.Begin(nextKey++);
      } else if (what < 350 && model.OpenCount() > 0) {
        const TVistaraOpInfo info = GroupInfo(model.OpenKey());
        ASSERT_EQ(list.EndGroup(&info), kOk);
        model.End();
      } else if (what < 700) {
        const T_IPOINT2D p = {coordinate(), coordinate()};
        ASSERT_EQ(list.MoveTo(p.x, p.y), kOk);
        model.Move(p);
      } else if (what < 740) {
        // Only closed groups are deleted; with none, the step does nothing to either side.
        if (const std::optional<size_t> group = model.ClosedGroup(random)) {
          const TVistaraOpInfo info = GroupInfo(model.Key(*group));
          ASSERT_EQ(list.DeleteGroup(&info), kOk);
          model.Delete(*group);
        }
      } else if (what < 741) {
        ASSERT_EQ(list.Clear(), kOk);
        model.Clear();
      } else if (what < 760) {
        const int32_t x = coordinate(), y = coordinate();
        const T_IRECT2D clip = {x, y, x + below(800), y + below(800)};
        TVistaraExecuteParms parms = ExecParms(&renderer, {double(clip.xMin), double(clip.yMin),
                                                           double(clip.xMax), double(clip.yMax)});
        const bool selectedOnly = below(3) == 0;
        parms.flags = selectedOnly ? kDLExecSelectedOnly : 0;
        ASSERT_EQ(list.Execute(&parms), kOk);
        // The model replays the same clip at once, since later queries without a rectangle depend
        // on the marks this replay left.
        model.Replay(clip, selectedOnly);
      } else if (what < 775) {
        if (const std::optional<size_t> group = model.ClosedGroup(random)) {
          const TVistaraOpInfo info = GroupInfo(model.Key(*group));
          const bool selected = below(2) == 0;
          ASSERT_EQ(list.GroupSelFlagChange(&info, selected ? 1 : 0), kOk);
          model.Select(*group, selected);
        }
      } else {
        const int32_t x = coordinate(), y = coordinate();
        // One rectangle in eight spans the full int32 range. The others have a width from -100 to
        // 499, so some end left of where they start; such a one meets just the boxes that cover
        // both its ends.
        const T_IRECT2D rect = below(8) == 0 ? T_IRECT2D{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}
                                             : T_IRECT2D{x, y, x + below(600) - 100, y + below(600)};
        const T_IPOINT2D point = {coordinate(), coordinate()};
        // Usually -200 to 199, so negative tolerances are common; one in ten is INT32_MIN, the
        // value whose magnitude overflows.
        const int32_t tolerance = below(10) == 0 ? INT32_MIN : below(400) - 200;
        // The rectangle is present half the time and the point two times in three, so all four
        // combinations occur, also the one where the marks alone decide.
        const T_IRECT2D* r = below(2) == 0 ? &rect : nullptr;
        const T_IPOINT2D* p = below(3) != 0 ? &point : nullptr;
        ASSERT_EQ(Answer(list, r, p, tolerance), model.Answer(r, p, tolerance)) << "step " << step;
        ASSERT_TRUE(VisitsAsItLists(list, r, p, tolerance)) << "step " << step;
      }
    }
  }
}

// A visit's code other than kOk ends the query and is answered; the groups before it were visited.
TEST(VisitGroupsAt, AVisitsCodeEndsTheQueryAndNothingFoundIsNo) {
  IDisplayListImp list(nullptr);
  ASSERT_EQ(Record(list, "group 1; move 1,1; end 1; group 2; move 5,5; group 3; move 6,6; end 3; end 2"), kOk);
  struct TStop {
    size_t after;
    std::vector<const void*> keys;
  };
  // Captures nothing, so it converts to a plain function pointer; its state travels through user.
  const auto stopAfter = [](const TVistaraOpInfo& group, void* user) {
    auto& stop = *static_cast<TStop*>(user);
    stop.keys.push_back(GroupKeyObject(group.refs));
    return stop.keys.size() == stop.after ? Fundal::kFailed : kOk;
  };
  // With a tolerance of 10 this reaches from -7 to 13 and so takes all three groups, the nested
  // one last.
  const T_IPOINT2D at = {3, 3};
  for (const size_t after : {1u, 2u, 3u}) {
    SCOPED_TRACE(after);
    TStop stop{after, {}};
    EXPECT_EQ(list.VisitGroupsAt(nullptr, &at, 10, stopAfter, &stop), Fundal::kFailed);
    std::vector<const void*> first = {Obj(1), Obj(2), Obj(3)};
    // Cut to the number of visits allowed: the group whose visit failed is included, and nothing
    // follows it.
    first.resize(after);
    EXPECT_EQ(stop.keys, first);
  }
  // The count is at least 1 when compared, so 0 means the visitor would not stop by itself; kNo
  // must come from the query.
  TStop none{0, {}};
  const T_IPOINT2D far = {500, 500};
  EXPECT_EQ(list.VisitGroupsAt(nullptr, &far, 10, stopAfter, &none), kNo);
  EXPECT_TRUE(none.keys.empty());
  EXPECT_EQ(list.VisitGroupsAt(nullptr, &at, 10, nullptr, nullptr), kInvalidArg);
}

// Each list keeps its own groups' index: selecting, creating and deleting lists between queries
// answers each list's own groups.
TEST(GetGroupRefsByClipRectAndPt, AnswersTheCurrentListsGroupsAcrossListChanges) {
  IDisplayListImp list(nullptr);
  const T_IRECT2D all = {-1000, -1000, 1000, 1000};
  // Asks with a rectangle around all the boxes, so replay marks play no part.
  const auto keys = [&] { return KeysOf(PickGroups(list, &all)); };
  ASSERT_EQ(Record(list, "group 1; move 1,1; end 1; group 2; move 5,5; end 2"), kOk);
  EXPECT_EQ(keys(), (std::vector<const void*>{Obj(1), Obj(2)}));
  uint32_t first = 0, second = 0;
  ASSERT_EQ(list.NewSecondaryDList(&first), kOk);
  ASSERT_EQ(list.NewSecondaryDList(&second), kOk);
  ASSERT_EQ(list.SelectSecondaryDList(first), kOk);
  // A new list is empty, and the primary list's groups must not show through.
  EXPECT_EQ(keys(), std::vector<const void*>{});
  ASSERT_EQ(Record(list, "group 3; move 2,2; end 3"), kOk);
  EXPECT_EQ(keys(), std::vector<const void*>{Obj(3)});
  ASSERT_EQ(list.SelectSecondaryDList(second), kOk);
  ASSERT_EQ(Record(list, "group 4; move 3,3; end 4"), kOk);
  EXPECT_EQ(keys(), std::vector<const void*>{Obj(4)});
  ASSERT_EQ(list.SelectPrimaryDList(), kOk);
  EXPECT_EQ(keys(), (std::vector<const void*>{Obj(1), Obj(2)}));
  // The second list moves down into the first one's place.
  ASSERT_EQ(list.DeleleSecondaryDList(first), kOk);
  // The same number now selects the list holding group 4, whose index must have moved with it.
  ASSERT_EQ(list.SelectSecondaryDList(first), kOk);
  EXPECT_EQ(keys(), std::vector<const void*>{Obj(4)});
  // Recording goes on in the moved list, so its index must take in group 5 after group 4.
  ASSERT_EQ(Record(list, "group 5; move 4,4; end 5"), kOk);
  EXPECT_EQ(keys(), (std::vector<const void*>{Obj(4), Obj(5)}));
}

// A group's box widens while it is open, and a query in between must see each widening.
TEST(GetGroupRefsByClipRectAndPt, SeesAnOpenGroupWidenBetweenQueries) {
  IDisplayListImp list(nullptr);
  const T_IPOINT2D far = {500, 500};
  ASSERT_EQ(Record(list, "group 1; move 1,1"), kOk);
  // The point reaches from 490 to 510 and the box is still just (1, 1). This query also gives the
  // list a chance to keep an answer that the next move makes stale.
  EXPECT_EQ(KeysOf(PickGroups(list, nullptr, &far, 10)), std::vector<const void*>{});
  ASSERT_EQ(Record(list, "move 495,495"), kOk);
  // The still open group now spans 1 to 495, past 490, so it is taken.
  EXPECT_EQ(KeysOf(PickGroups(list, nullptr, &far, 10)), std::vector<const void*>{Obj(1)});
}

} // namespace
} // namespace Vistara::Testing
