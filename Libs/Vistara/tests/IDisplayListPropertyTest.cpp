// Random lists against plain models: what a replay draws, what the picks take, holds against
// releases; and every failing allocation of a recording.
#include "VistaraFixtures.h"

#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Trigal/TrxClipper2D.h"
#include "Vistara/testing/TRecordingRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace Vistara::Testing {
namespace {

using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_IPOINT2D;
using Fundal::T_IRECT2D;
using Fundal::T_RECT2D;

// -- The model of a recorded list ---------------------------------------------------------------------------

struct TModelGroup {
  uintptr_t key;
  int parent; // index into the groups, -1 at the top
  T_IRECT2D box;
  bool outside = false; // the mark of the last replay
};

struct TModelSegment {
  T_IPOINT2D a;
  T_IPOINT2D b;
};

struct TModel {
  std::vector<TModelGroup> groups; // in the order of their begin ops
  std::vector<TModelSegment> segments;
};

int Uniform(std::mt19937& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

// Records random nested groups of segments and pen colours as the program's draw targets do
// (PenUp, MoveTo, PenDown, MoveTo per segment, polylines sharing their points). Coordinates stay
// away from 0, where a group's first move would record nothing.
TModel RecordRandomList(IDisplayList& list, std::mt19937& rng, int steps) {
  TModel model;
  std::vector<int> open;
  T_IPOINT2D last{};
  bool polyline = false;
  auto widen = [&](const T_IPOINT2D& p) {
    for (int g : open) {
      T_IRECT2D& box = model.groups[g].box;
      box = {std::min(box.xMin, p.x), std::min(box.yMin, p.y), std::max(box.xMax, p.x),
             std::max(box.yMax, p.y)};
    }
  };
  auto closeOne = [&] {
    const TVistaraOpInfo info = GroupInfo(model.groups[open.back()].key);
    EXPECT_EQ(list.EndGroup(&info), kOk);
    open.pop_back();
    polyline = false;
  };
  for (int step = 0; step < steps; ++step) {
    const int choice = Uniform(rng, 0, 99);
    if (choice < 12 && open.size() < 4) {
      TVistaraOpInfo info = GroupInfo(model.groups.size() + 1);
      EXPECT_EQ(list.BeginGroup(&info, Uniform(rng, 0, 1)), kOk);
      model.groups.push_back({model.groups.size() + 1, open.empty() ? -1 : open.back(), kEmpty});
      open.push_back(static_cast<int>(model.groups.size()) - 1);
      polyline = false;
    } else if (choice < 24 && !open.empty()) {
      closeOne();
    } else if (choice < 32) {
      EXPECT_EQ(list.PenColor(Uniform(rng, 0, 3)), kOk);
    } else {
      const T_IPOINT2D a = polyline ? last : T_IPOINT2D{Uniform(rng, 40, 360), Uniform(rng, 40, 360)};
      T_IPOINT2D b{};
      do {
        b = {a.x + Uniform(rng, -32, 32), a.y + Uniform(rng, -32, 32)};
      } while (b.x == a.x && b.y == a.y);
      for (int32_t rc : {list.PenUp(), list.MoveTo(a.x, a.y), list.PenDown(), list.MoveTo(b.x, b.y)}) {
        EXPECT_EQ(rc, kOk);
      }
      widen(a);
      widen(b);
      model.segments.push_back({a, b});
      last = b;
      polyline = Uniform(rng, 0, 2) != 0;
    }
  }
  while (!open.empty()) closeOne();
  return model;
}

bool Meets(const T_IRECT2D& box, const T_RECT2D& clip) {
  return box.xMin <= clip.xMax && box.yMin <= clip.yMax && box.xMax >= clip.xMin && box.yMax >= clip.yMin;
}

// What a replay without culling draws: every segment clipped on its own.
std::vector<std::string> ModelDrawing(const TModel& model, const TVistaraExecuteParms& parms) {
  auto outX = [&](double x) { return static_cast<int>(std::trunc(x + parms.outputOffsetX)); };
  auto outY = [&](double y) { return static_cast<int>(std::trunc(y + parms.outputOffsetY)); };
  std::vector<std::string> drawn;
  for (const TModelSegment& s : model.segments) {
    Trigal::LBLINECLIPPERPARAMS p = {double(s.a.x), double(s.a.y), double(s.b.x), double(s.b.y),
                                     parms.clipRect.xMin, parms.clipRect.yMin, parms.clipRect.xMax,
                                     parms.clipRect.yMax};
    if (Trigal::LBLineClip2D(p) != 1) continue;
    char line[128];
    std::snprintf(line, sizeof line, "Line %d,%d-%d,%d [%d,%d,%d,%d]", outX(p.x1), outY(p.y1), outX(p.x2),
                  outY(p.y2), outX(s.a.x), outY(s.a.y), outX(s.b.x), outY(s.b.y));
    drawn.push_back(line);
  }
  std::sort(drawn.begin(), drawn.end());
  return drawn;
}

// The marks a replay leaves: a group it reaches (its parent was replayed) is marked when its box
// misses the clip, cleared otherwise.
void ModelReplayMarks(TModel& model, const T_RECT2D& clip) {
  std::vector<bool> entered(model.groups.size());
  for (std::size_t i = 0; i < model.groups.size(); ++i) {
    TModelGroup& g = model.groups[i];
    if (g.parent >= 0 && !entered[g.parent]) continue;
    entered[i] = Meets(g.box, clip);
    g.outside = !entered[i];
  }
}

// The keys a brute-force walk of the model's boxes takes.
std::vector<const void*> ModelPick(const TModel& model, const T_IRECT2D* rect, const T_IPOINT2D* point,
                                   int32_t tolerance) {
  const int64_t t = std::abs(int64_t{tolerance});
  std::vector<bool> taken(model.groups.size());
  std::vector<const void*> keys;
  for (std::size_t i = 0; i < model.groups.size(); ++i) {
    const TModelGroup& g = model.groups[i];
    const T_IRECT2D& b = g.box;
    bool take = g.parent < 0 || taken[g.parent];
    if (rect != nullptr) {
      take = take && b.xMin <= rect->xMax && b.yMin <= rect->yMax && b.xMax >= rect->xMin &&
             b.yMax >= rect->yMin;
    } else {
      take = take && !g.outside;
    }
    if (point != nullptr) {
      take = take && point->x + t >= b.xMin && point->y + t >= b.yMin && point->x - t <= b.xMax &&
             point->y - t <= b.yMax;
    }
    taken[i] = take;
    if (take) keys.push_back(Obj(g.key));
  }
  return keys;
}

// -- Properties ---------------------------------------------------------------------------------------------

TEST(ExecuteProperty, CullingLosesNothingAPlainClippedWalkDraws) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    IDisplayListImp list(nullptr);
    const TModel model = RecordRandomList(list, rng, 300);
    for (int replay = 0; replay < 4; ++replay) {
      TRecordingRenderer renderer;
      const double x = Uniform(rng, -20, 400) + 0.25 * Uniform(rng, 0, 3);
      const double y = Uniform(rng, -20, 400) + 0.25 * Uniform(rng, 0, 3);
      TVistaraExecuteParms parms =
          ExecParms(&renderer, {x, y, x + Uniform(rng, 0, 200), y + Uniform(rng, 0, 200)});
      parms.outputOffsetX = Uniform(rng, -12, 12) * 0.25;
      parms.outputOffsetY = Uniform(rng, -12, 12) * 0.25;
      ASSERT_EQ(list.Execute(&parms), kOk);
      EXPECT_EQ(renderer.DrawnSorted(), ModelDrawing(model, parms));
    }
  }
}

TEST(GetGroupRefsByClipRectAndPtProperty, PicksEqualABruteForceWalkOfTheBoxes) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    IDisplayListImp list(nullptr);
    TModel model = RecordRandomList(list, rng, 300);
    TRecordingRenderer renderer;
    const double x = Uniform(rng, 0, 300), y = Uniform(rng, 0, 300);
    const TVistaraExecuteParms parms =
        ExecParms(&renderer, {x, y, x + Uniform(rng, 0, 150), y + Uniform(rng, 0, 150)});
    ASSERT_EQ(list.Execute(&parms), kOk);
    ModelReplayMarks(model, parms.clipRect);
    EXPECT_EQ(KeysOf(PickGroups(list)), ModelPick(model, nullptr, nullptr, 0));
    for (int pick = 0; pick < 10; ++pick) {
      const int px = Uniform(rng, 0, 400), py = Uniform(rng, 0, 400);
      const T_IRECT2D rect = {px, py, px + Uniform(rng, 0, 60), py + Uniform(rng, 0, 60)};
      const T_IPOINT2D point = {Uniform(rng, 0, 400), Uniform(rng, 0, 400)};
      const int32_t tolerance = Uniform(rng, -20, 20);
      EXPECT_EQ(KeysOf(PickGroups(list, &rect)), ModelPick(model, &rect, nullptr, 0));
      EXPECT_EQ(KeysOf(PickGroups(list, nullptr, &point, tolerance)),
                ModelPick(model, nullptr, &point, tolerance));
      EXPECT_EQ(KeysOf(PickGroups(list, &rect, &point, tolerance)),
                ModelPick(model, &rect, &point, tolerance));
    }
  }
}

// Begins, ends, deletions (by key and by locations that may have gone stale), clears and list
// changes in random order: every key is released as often as it was held, never more at any time.
TEST(HoldReleaseProperty, RandomSequencesReleaseEveryHoldOnce) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    THoldCounts counts;
    {
      TCountingList list(counts);
      list.failingHolds = {Obj(6)};
      std::vector<TVistaraOpInfo> locations;
      const DLFontDef font = TestFont();
      for (int step = 0; step < 600; ++step) {
        switch (Uniform(rng, 0, 13)) {
        case 0:
        case 1:
        case 2: {
          TVistaraOpInfo info = GroupInfo(Uniform(rng, 1, 6));
          if (list.BeginGroup(&info, 0) == kOk) locations.push_back(info);
          break;
        }
        case 3:
        case 4: {
          const TVistaraOpInfo info = GroupInfo(Uniform(rng, 1, 6));
          list.EndGroup(&info);
          break;
        }
        case 5: {
          const TVistaraOpInfo info = GroupInfo(Uniform(rng, 1, 6));
          list.DeleteGroup(&info);
          break;
        }
        case 6:
          if (!locations.empty()) list.DeleteGroup(&locations[Uniform(rng, 0, int(locations.size()) - 1)]);
          break;
        case 7: list.MoveTo(Uniform(rng, 1, 50), Uniform(rng, 1, 50)); break;
        case 8: list.Text2P(Uniform(rng, 1, 50), 1, "t", &font); break;
        case 9:
          if (Uniform(rng, 0, 3) == 0) list.Clear();
          break;
        case 10: list.NewSecondaryDList(nullptr); break;
        case 11: list.DeleleSecondaryDList(Uniform(rng, 1, 7)); break;
        case 12: list.SelectSecondaryDList(Uniform(rng, 1, 7)); break;
        default: list.SelectPrimaryDList(); break;
        }
        for (const auto& [key, n] : counts.releases) ASSERT_LE(n, counts.holds[key]) << "step " << step;
      }
    }
    EXPECT_EQ(counts.releases, counts.holds);
  }
}

// -- Allocation failures ------------------------------------------------------------------------------------

// Single calls, so that a failure of one leaves exactly the dump before it. Group 1 opens the second
// block and is the first to push the open-group stack, so a failing push also takes the new block
// back; the texts make the side store grow.
std::vector<std::string> FailureScript() {
  std::vector<std::string> calls;
  for (int i = 1; i <= 256; ++i) calls.push_back("move " + std::to_string(i) + ",7");
  for (const char* call : {"group 1", "color 5", "width 2", "style 1", "up", "move 1,1", "down", "move 5,5",
                           "text 9,9,Hello", "hatch 1,0,1,0", "vtx 0,0,0,1,1", "vtx 0,0,0,5,1", "endhatch",
                           "group 2", "move 3,3", "end 2", "end 1", "group 3", "text 1,2,Hi", "text 3,4,Ho",
                           "end 3", "delete 1", "group 4"}) {
    calls.push_back(call);
  }
  for (int i = 1; i <= 40; ++i) calls.push_back("text " + std::to_string(i) + ",2,abc");
  calls.push_back("end 4");
  return calls;
}

TEST(RecordingAllocationFailure, EachFailingAllocationAnswersOutOfMemoryAndRecordsNothing) {
  THoldCounts counts;
  {
    TCountingList list(counts);
    std::map<std::string, int> failures;
    for (const std::string& call : FailureScript()) {
      SCOPED_TRACE(call);
      const std::string before = DumpBytes(list);
      for (uint32_t n = 1;; ++n) {
        Fundal::FailNthAllocation(n);
        const int32_t rc = Record(list, call);
        Fundal::FailNthAllocation(0);
        if (rc == kOk) break;
        ++failures[call];
        ASSERT_EQ(rc, kOutOfMemory) << "allocation " << n;
        ASSERT_EQ(DumpBytes(list), before) << "allocation " << n;
      }
    }
    // The first op's block; group 1's block and side store (a node freed by the failure is reused
    // by the next try); side store growth.
    EXPECT_EQ(failures["move 1,7"], 1);
    EXPECT_EQ(failures["group 1"], 2);
    EXPECT_EQ(failures["hatch 1,0,1,0"], 1);
    EXPECT_GE(failures.size(), 6u);
  }
  EXPECT_EQ(counts.releases, counts.holds);
}

// The first group of a list allocates its block, its side store and its open-group entry, in that
// order: a failing entry takes back the op and the block it opened.
TEST(RecordingAllocationFailure, AFailingOpenGroupEntryTakesBackTheGroupAndItsBlock) {
  THoldCounts counts;
  TCountingList list(counts);
  TVistaraOpInfo info = GroupInfo(1);
  Fundal::FailNthAllocation(3);
  const int32_t rc = list.BeginGroup(&info, 0);
  const bool failed = !Fundal::AllocationShouldFail();
  Fundal::FailNthAllocation(0);
  EXPECT_TRUE(failed);
  EXPECT_EQ(rc, kOutOfMemory);
  EXPECT_EQ(list.IsEmpty(), kOk);
  EXPECT_TRUE(counts.holds.empty());
  EXPECT_EQ(Record(list, "end 1"), Fundal::kInvalidArg);
}

} // namespace
} // namespace Vistara::Testing
