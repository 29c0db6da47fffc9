// Replay: the calls a recording renderer gets for small scripts, hatches through the fake registry,
// and what a replay leaves in the list.
#include "VistaraFixtures.h"

#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Stripel/testing/TFakeHatchRegistry.h"
#include "Vistara/testing/TRecordingRenderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Vistara::Testing {
namespace {

using Fundal::kInvalidArg;
using Fundal::kOk;

using Log = std::vector<std::string>;

// The first drawing of a replay is preceded by all three pen calls, even when the recorded values
// are still 0. A script that draws nothing gets none of them.
const Log kPens0 = {"SetPenColor 0", "SetPenWidth 0", "SetPenStyle 0"};

// Concatenates the parts in order, so that kPens0 can stand in the middle of an expected log. The
// case table calls this during static initialization and copies kPens0, which therefore has to be
// defined above the table in this same file.
Log Join(std::initializer_list<Log> parts) {
  Log log;
  for (const Log& part : parts) log.insert(log.end(), part.begin(), part.end());
  return log;
}

struct ReplayCase {
  const char* name;
  const char* script;
  // Runs after the script is recorded and before the replay, so it can change the parameters and
  // the renderer but not what the list holds. Null keeps the values of ExecParms.
  std::function<void(TVistaraExecuteParms&, TRecordingRenderer&)> setUp;
  Log log;
  int32_t answer;
};

// The index in a group line is the slot of the op in the list, counted from 0. A seg takes a
// pen-up and a pen-down move, so in "group 1; seg 1,1,2,2; end 1; group 2" the first group holds
// slots 0 to 3 and the second begins at index 4.
const ReplayCase kReplayCases[] = {
    {"ASegmentIsALine", "seg 1,2,5,7", nullptr,
     Join({{"BeginRender"}, kPens0, {"Line 1,2-5,7 [1,2,5,7]", "EndRender"}}), kOk},
    // -1 and 0 plus 0.5 both truncate toward zero to 0: a pen-down move to the point it starts from.
    {"PenDownToTheSamePointIsAPoint", "up; move -1,3; down; move 0,3",
     [](TVistaraExecuteParms& p, TRecordingRenderer&) { p.inputOffsetX = 0.5; },
     Join({{"BeginRender"}, kPens0, {"Point 0,3", "EndRender"}}), kOk},
    {"APointOutsideTheClipIsNotDrawn",
     "up; move -1,3; down; move 0,3",
     [](TVistaraExecuteParms& p, TRecordingRenderer&) {
       p.inputOffsetX = 0.5;
       // Both moves land on (0, 3), which is left of xMin 1. As the point is dropped, the pens are
       // not sent either.
       p.clipRect = {1, 1, 10, 10};
     },
     {"BeginRender", "EndRender"},
     kOk},
    {"ASegmentIsClippedAndKeepsItsEnds", "seg -5,5,15,5",
     [](TVistaraExecuteParms& p, TRecordingRenderer&) {
       // The edges belong to the clip: x from -5 to 15 is cut to 0 and 10. The renderer gets the
       // cut ends as coordinates and the uncut ones through the extra pointer, shown in brackets.
       p.clipRect = {0, 0, 10, 10};
     },
     Join({{"BeginRender"}, kPens0, {"Line 0,5-10,5 [-5,5,15,5]", "EndRender"}}), kOk},
    {"ASegmentOutsideTheClipIsNotDrawn",
     "seg 20,20,30,30",
     [](TVistaraExecuteParms& p, TRecordingRenderer&) {
       p.clipRect = {0, 0, 10, 10};
     },
     {"BeginRender", "EndRender"},
     kOk},
    // Colour 1 is replaced before anything is drawn; later only what changed is sent.
    {"PensAreSentJustBeforeDrawing",
     "color 1; color 2; seg 1,1,2,2; width 3; style 4; color 5; seg 3,3,4,4",
     nullptr,
     {"BeginRender", "SetPenColor 2", "SetPenWidth 0", "SetPenStyle 0", "Line 1,1-2,2 [1,1,2,2]",
      "SetPenColor 5", "SetPenWidth 3", "SetPenStyle 4", "Line 3,3-4,4 [3,3,4,4]", "EndRender"},
     kOk},
    // (3, 3) - (0.5, 1.5) = (2.5, 1.5) -> (2, 1); (1, -1) -> (0.5, -2.5) -> (0, -2); then
    // (2, 1) + (-0.5, 0.25) -> (1, 1) and (0, -2) -> (-0.5, -1.75) -> (0, -1).
    {"OffsetsTruncateTowardZero", "seg 3,3,1,-1",
     [](TVistaraExecuteParms& p, TRecordingRenderer&) {
       // The bracketed ends have gone through both offsets and truncations too, so they equal the
       // drawn ends when nothing is clipped.
       p.inputOffsetX = -0.5;
       p.inputOffsetY = -1.5;
       p.outputOffsetX = -0.5;
       p.outputOffsetY = 0.25;
     },
     Join({{"BeginRender"}, kPens0, {"Line 1,1-0,-1 [1,1,0,-1]", "EndRender"}}), kOk},
    // A group starts at the input offset, unconverted; every recorded point is converted.
    {"CvtPointConvertsRecordedPoints", "group 1; move 5,5; end 1",
     [](TVistaraExecuteParms&, TRecordingRenderer& r) { r.convert = [](int32_t& x, int32_t&) { x += 100; }; },
     Join({{"BeginRender", "BeginGroup 1 sel=0 index=0 box=5,5,5,5"},
           kPens0,
           {"Line 0,0-105,5 [0,0,105,5]", "EndGroup 1 index=2 box=5,5,5,5", "EndRender"}}),
     kOk},
    {"GroupBoxesGetTheOutputOffset", "group 1; move 5,5; end 1",
     [](TVistaraExecuteParms& p, TRecordingRenderer&) {
       // The box corner (5, 5) becomes (15, 4.5) and is truncated to (15, 4); the group's start
       // (0, 0) becomes (10, -0.5) and then (10, 0). Only BeginGroup gets the moved box: EndGroup
       // still shows the recorded 5,5,5,5.
       p.outputOffsetX = 10;
       p.outputOffsetY = -0.5;
     },
     Join({{"BeginRender", "BeginGroup 1 sel=0 index=0 box=15,4,15,4"},
           kPens0,
           {"Line 10,0-15,4 [10,0,15,4]", "EndGroup 1 index=2 box=5,5,5,5", "EndRender"}}),
     kOk},
    {"SelectedOnlyJumpsUnselectedGroups", "group 1; seg 1,1,2,2; end 1; group 2 sel; seg 3,3,4,4; end 2",
     [](TVistaraExecuteParms& p, TRecordingRenderer&) { p.flags = kDLExecSelectedOnly; },
     Join({{"BeginRender", "BeginGroup 2 sel=1 index=4 box=3,3,4,4"},
           kPens0,
           {"Line 3,3-4,4 [3,3,4,4]", "EndGroup 2 index=7 box=3,3,4,4", "EndRender"}}),
     kOk},
    {"ARefusedGroupIsJumpedWithItsNestedGroups",
     "group 1; seg 1,1,2,2; group 3; seg 5,5,6,6; end 3; end 1; group 2; seg 3,3,4,4; end 2",
     [](TVistaraExecuteParms&, TRecordingRenderer& r) { r.refusedGroups = {Obj(1)}; },
     Join(
         {{"BeginRender", "BeginGroup 1 sel=0 index=0 box=1,1,6,6", "BeginGroup 2 sel=0 index=8 box=3,3,4,4"},
          kPens0,
          {"Line 3,3-4,4 [3,3,4,4]", "EndGroup 2 index=11 box=3,3,4,4", "EndRender"}}),
     kOk},
    {"AGroupOutsideTheClipIsJumped", "group 1; seg 20,20,30,30; end 1; group 2; seg 1,1,2,2; end 2",
     [](TVistaraExecuteParms& p, TRecordingRenderer&) {
       // The box of group 1 begins at 20, beyond the clip's 10, so the renderer is not even asked
       // about it. Group 2 keeps its recorded index 4.
       p.clipRect = {0, 0, 10, 10};
     },
     Join({{"BeginRender", "BeginGroup 2 sel=0 index=4 box=1,1,2,2"},
           kPens0,
           {"Line 1,1-2,2 [1,1,2,2]", "EndGroup 2 index=7 box=1,1,2,2", "EndRender"}}),
     kOk},
    // A nested group jumped as outside the clip leaves what its parent draws after it as a replay of
    // the group would: colour 5 again.
    {"AJumpedGroupLeavesWhatFollowsIt",
     "group 1; color 5; seg 1,1,2,2; group 2; color 5; seg 500,500,501,501; end 2; color 5; seg 2,2,3,3; end "
     "1",
     [](TVistaraExecuteParms& p, TRecordingRenderer&) {
       // The box of group 1 includes its nested group and so reaches 501, but it overlaps the clip
       // and is replayed. The box of group 2, from 500 to 501, does not. After the jump width and
       // style are sent again along with the colour, though they are still 0.
       p.clipRect = {0, 0, 100, 100};
     },
     {"BeginRender", "BeginGroup 1 sel=0 index=0 box=1,1,501,501", "SetPenColor 5", "SetPenWidth 0",
      "SetPenStyle 0", "Line 1,1-2,2 [1,1,2,2]", "SetPenColor 5", "SetPenWidth 0", "SetPenStyle 0",
      "Line 2,2-3,3 [2,2,3,3]", "EndGroup 1 index=12 box=1,1,501,501", "EndRender"},
     kOk},
    {"TextsAreNotClipped", "up; move 20,20; text 30,40,Hi",
     [](TVistaraExecuteParms& p, TRecordingRenderer&) {
       // The text runs from (20, 20) to (30, 40), wholly outside this clip, and is still handed
       // over with its pens.
       p.clipRect = {0, 0, 10, 10};
     },
     Join({{"BeginRender"}, kPens0, {"Text2P 20,20-30,40 \"Hi\" \"Arial\"", "EndRender"}}), kOk},
    // The third CheckBreak comes before the third op: two ops were replayed.
    {"CheckBreakEndsTheReplayWithItsAnswer", "seg 1,1,2,2; seg 3,3,4,4",
     [](TVistaraExecuteParms&, TRecordingRenderer& r) {
       // The first two checks come before the two moves of the first segment, the second of which
       // draws it. The third answers 7, which Execute returns as it is, and EndRender is still
       // called.
       r.logCheckBreak = true;
       r.breakAtCall = 3;
       r.breakAnswer = 7;
     },
     Join({{"BeginRender", "CheckBreak", "CheckBreak"},
           kPens0,
           {"Line 1,1-2,2 [1,1,2,2]", "CheckBreak", "EndRender"}}),
     7},
    {"ARunOfDeletedSlotsIsOneCheck",
     "group 1; move 1,1; end 1; group 2; up; move 2,2; end 2; delete 1",
     [](TVistaraExecuteParms&, TRecordingRenderer& r) { r.logCheckBreak = true; },
     {"BeginRender", "CheckBreak", "CheckBreak", "BeginGroup 2 sel=0 index=3 box=2,2,2,2", "CheckBreak",
      "CheckBreak", "EndGroup 2 index=5 box=2,2,2,2", "EndRender"},
     kOk},
    {"BeginRenderRefusingDrawsNothing",
     "seg 1,1,2,2",
     [](TVistaraExecuteParms&, TRecordingRenderer& r) { r.beginRenderAnswer = 2; },
     {"BeginRender"},
     kOk},
    {"AnEmptyListCallsNothing", "", nullptr, {}, kOk},
    // A group left open runs to the end of the list: replayed without EndGroup, or jumped with it.
    {"AnOpenGroupRunsToTheEnd", "group 1; seg 1,1,2,2", nullptr,
     Join({{"BeginRender", "BeginGroup 1 sel=0 index=0 box=1,1,2,2"},
           kPens0,
           {"Line 1,1-2,2 [1,1,2,2]", "EndRender"}}),
     kOk},
    {"AJumpedOpenGroupEndsTheWalk",
     "group 1; seg 1,1,2,2",
     [](TVistaraExecuteParms& p, TRecordingRenderer&) {
       // The box from 1 to 2 lies before the clip's 5. With no end record to jump to, the walk
       // stops at the end of the list, but EndRender still follows.
       p.clipRect = {5, 5, 10, 10};
     },
     {"BeginRender", "EndRender"},
     kOk},
};

class ExecuteLog : public testing::TestWithParam<ReplayCase> {};

TEST_P(ExecuteLog, CallsTheRendererInOrder) {
  const ReplayCase& c = GetParam();
  IDisplayListImp list(nullptr);
  ASSERT_EQ(Record(list, c.script), kOk);
  TRecordingRenderer renderer;
  TVistaraExecuteParms parms = ExecParms(&renderer);
  // Has to follow ExecParms, which fills the whole structure and would overwrite the case's
  // changes.
  if (c.setUp) c.setUp(parms, renderer);
  EXPECT_EQ(list.Execute(&parms), c.answer);
  // Compares the complete log, so one extra, missing or reordered call fails the case.
  EXPECT_EQ(renderer.log, c.log);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Scripts, ExecuteLog, testing::ValuesIn(kReplayCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Execute, NullOrShortParmsOrNoRendererAnswerInvalidArg) {
  IDisplayListImp list(nullptr);
  TRecordingRenderer renderer;
  EXPECT_EQ(list.Execute(nullptr), kInvalidArg);
  TVistaraExecuteParms parms = ExecParms(&renderer);
  // One byte short of the full structure is already refused.
  parms.size -= 1;
  EXPECT_EQ(list.Execute(&parms), kInvalidArg);
  // Filled afresh to restore the size; otherwise the short size could be what is refused, and not
  // the missing renderer.
  parms = ExecParms(nullptr);
  EXPECT_EQ(list.Execute(&parms), kInvalidArg);
}

// The using-declaration makes the inherited LastExecuteParms callable from the test; nothing else
// differs from the base class.
class TListShowingLastParms : public IDisplayListImp {
public:
  TListShowingLastParms() : IDisplayListImp(nullptr) {}
  using IDisplayListImp::LastExecuteParms;
};

TEST(Execute, KeepsTheParametersOfTheCurrentListsLastReplay) {
  TListShowingLastParms list;
  // Before any replay the kept parameters already have a valid size, but no renderer.
  EXPECT_EQ(list.LastExecuteParms().size, sizeof(TVistaraExecuteParms));
  EXPECT_EQ(list.LastExecuteParms().renderer, nullptr);
  TRecordingRenderer renderer;
  TVistaraExecuteParms parms = ExecParms(&renderer);
  parms.outputOffsetX = 12.5;
  ASSERT_EQ(list.Execute(&parms), kOk);
  EXPECT_EQ(list.LastExecuteParms().outputOffsetX, 12.5);
  EXPECT_EQ(list.LastExecuteParms().renderer, &renderer);
  // The kept parameters belong to the selected list: secondary list 1 has not been replayed, so
  // its renderer is null although the first list's was set above.
  ASSERT_EQ(list.NewSecondaryDList(nullptr), kOk);
  ASSERT_EQ(list.SelectSecondaryDList(1), kOk);
  EXPECT_EQ(list.LastExecuteParms().renderer, nullptr);
}

TEST(Execute, HandsTheRendererTheTextsKeptBytesTerminated) {
  IDisplayListImp list(nullptr);
  // Two more than the 128 bytes a text op keeps. The renderer prints the text with %s, so the cut
  // text must reach it with a terminator. Nothing moved the pen before, hence the start at 0,0.
  const std::string text(130, 'x');
  const DLFontDef font = TestFont();
  ASSERT_EQ(list.Text2P(1, 2, text.c_str(), &font), kOk);
  TRecordingRenderer renderer;
  const TVistaraExecuteParms parms = ExecParms(&renderer);
  ASSERT_EQ(list.Execute(&parms), kOk);
  EXPECT_EQ(renderer.log,
            Join({{"BeginRender"},
                  kPens0,
                  {"Text2P 0,0-1,2 \"" + std::string(128, 'x') + "\" \"Arial\"", "EndRender"}}));
}

// -- What a replay leaves -----------------------------------------------------------------------------------

TEST(Execute, MarksTheGroupsItFoundOutsideTheClipForPicking) {
  // Picking passes over a group that the last replay to look at it found outside the clip. Three
  // replays show the mark being set, left alone and cleared.
  IDisplayListImp list(nullptr);
  ASSERT_EQ(Record(list, "group 1; seg 20,20,30,30; end 1; group 2 sel; seg 1,1,2,2; end 2"), kOk);
  TRecordingRenderer renderer;
  TVistaraExecuteParms parms = ExecParms(&renderer, {0, 0, 10, 10});
  ASSERT_EQ(list.Execute(&parms), kOk);
  EXPECT_EQ(KeysOf(PickGroups(list)), std::vector{Obj(2)});
  // A selected-only replay skips group 1 and leaves its mark as it was.
  parms = ExecParms(&renderer);
  // The wider clip now takes in group 1, but the group is not selected and is jumped before its
  // mark is updated, so picking still finds only group 2.
  parms.flags = kDLExecSelectedOnly;
  ASSERT_EQ(list.Execute(&parms), kOk);
  EXPECT_EQ(KeysOf(PickGroups(list)), std::vector{Obj(2)});
  // Without the flag group 1 is tested against the wider clip, found inside it and unmarked.
  parms.flags = 0;
  ASSERT_EQ(list.Execute(&parms), kOk);
  EXPECT_EQ(KeysOf(PickGroups(list)), (std::vector{Obj(1), Obj(2)}));
}

// Starts with group 1 unselected and group 2 selected, and swaps them. The value 5 arrives at the
// renderer as sel=1, so a nonzero value counts as selected whatever its size. A key that no group
// has is answered with kNo.
TEST(GroupSelFlagChange, SelectsAndUnselectsForTheSelectedOnlyReplay) {
  IDisplayListImp list(nullptr);
  ASSERT_EQ(Record(list, "group 1; seg 1,1,2,2; end 1; group 2 sel; end 2"), kOk);
  TVistaraOpInfo info = GroupInfo(1);
  ASSERT_EQ(list.GroupSelFlagChange(&info, 5), kOk);
  info = GroupInfo(2);
  ASSERT_EQ(list.GroupSelFlagChange(&info, 0), kOk);
  info = GroupInfo(3);
  EXPECT_EQ(list.GroupSelFlagChange(&info, 1), Fundal::kNo);
  TRecordingRenderer renderer;
  TVistaraExecuteParms parms = ExecParms(&renderer);
  parms.flags = kDLExecSelectedOnly;
  ASSERT_EQ(list.Execute(&parms), kOk);
  // Stops the test here if the log is too short, because the next line indexes it.
  ASSERT_GE(renderer.log.size(), 2u);
  EXPECT_EQ(renderer.log[1], "BeginGroup 1 sel=1 index=0 box=1,1,2,2");
  // BeginRender, BeginGroup, three pens, one line, EndGroup and EndRender make 8, which leaves no
  // room for a call from group 2.
  EXPECT_EQ(renderer.log.size(), 8u);
}

// -- Hatches ------------------------------------------------------------------------------------------------

constexpr const char* kTwoPathHatch =
    "hatch 10,5,2,0.5; vtx 0,3,4,0,0; vtx 0,0,0,10,0; vtx 1,0,0,20,20; vtx 1,0,0,20,30; endhatch";

TEST(ExecuteHatch, HandsTheRecordedFigureToTheRegistryAndDrawsItsElements) {
  Stripel::TFakeHatchRegistry registry;
  IDisplayListImp list(&registry);
  ASSERT_EQ(Record(list, kTwoPathHatch), kOk);
  TRecordingRenderer renderer;
  TVistaraExecuteParms parms = ExecParms(&renderer, {-100, -50, 100, 120});
  // The offset (1, 2) shows only in the drawn lines: the path from (0, 0) to (10, 0) comes out as
  // 1,2-11,2 and back again, since the fake registry closes the path. These lines have no
  // bracketed ends because hatch elements come with a null pointer for them.
  parms.inputOffsetX = 1;
  parms.inputOffsetY = 2;
  parms.hatchScale = 3;
  ASSERT_EQ(list.Execute(&parms), kOk);

  // Fatal on failure, because the parameters read below exist only once the registry was called.
  ASSERT_EQ(registry.HatchFigureCalls(), 1u);
  const Stripel::HatchFigureParms& figure = registry.LastParms();
  // The script writes the definition id in hexadecimal, so its 10 is 0x10.
  EXPECT_EQ(figure.defId, reinterpret_cast<Stripel::HatchID_Dummy*>(0x10));
  EXPECT_EQ(figure.fillMode, 5u);
  // The recorded scale 2 times the hatchScale 3.
  EXPECT_EQ(figure.scale, 6.0);
  // The registry hatches the mirror image of the device's frame (y up): the recorded angle as it
  // stands, the clip rectangle mirrored.
  EXPECT_EQ(figure.angle, 0.5);
  EXPECT_EQ(figure.pathCount, 2u);
  EXPECT_EQ(figure.pointCount, 4u);
  // Mirroring negates y and swaps its bounds: 50 above and 120 below, given as -50 to 120, become
  // -120 to 50. The x bounds stay.
  EXPECT_EQ(figure.clipRect.xMin, -100);
  EXPECT_EQ(figure.clipRect.yMin, -120);
  EXPECT_EQ(figure.clipRect.xMax, 100);
  EXPECT_EQ(figure.clipRect.yMax, 50);
  EXPECT_EQ(figure.minSpacing, 1.0);
  EXPECT_EQ(figure.minPatternLength, 1.0);
  // Still 0 with an input offset of 1: the registry is not told of the offset.
  EXPECT_EQ(figure.basePoint.x, 0.0);
  // The registry hatches the recorded vertices; their elements get the offset when drawn.
  EXPECT_EQ(renderer.log, Join({{"BeginRender"}, kPens0,
                                {"Line 1,2-11,2", "Line 11,2-1,2", "Line 21,22-21,32", "Line 21,32-21,22",
                                 "EndRender"}}));
}

TEST(ExecuteHatch, DrawsNothingWithHatchReplayOffOrWithoutRegistry) {
  Stripel::TFakeHatchRegistry registry;
  IDisplayListImp withRegistry(&registry);
  IDisplayListImp withoutRegistry(nullptr);
  ASSERT_EQ(withRegistry.SetOption(kDLOptionHatchReplay, 0), kOk);
  // Either condition alone is enough: the first list has a registry but the option off, the second
  // has the option untouched but no registry.
  for (IDisplayListImp* list : {&withRegistry, &withoutRegistry}) {
    ASSERT_EQ(Record(*list, kTwoPathHatch), kOk);
    TRecordingRenderer renderer;
    TVistaraExecuteParms parms = ExecParms(&renderer);
    ASSERT_EQ(list->Execute(&parms), kOk);
    EXPECT_EQ(renderer.DrawnSorted(), Log{});
  }
  EXPECT_EQ(registry.HatchFigureCalls(), 0u);
}

TEST(ExecuteHatch, ASingleVertexIsNoFigure) {
  Stripel::TFakeHatchRegistry registry;
  IDisplayListImp list(&registry);
  // The segment after the hatch shows that the replay goes on when the figure is dropped.
  ASSERT_EQ(Record(list, "hatch 1,0,1,0; vtx 0,0,0,5,5; endhatch; seg 1,1,2,2"), kOk);
  TRecordingRenderer renderer;
  TVistaraExecuteParms parms = ExecParms(&renderer);
  ASSERT_EQ(list.Execute(&parms), kOk);
  EXPECT_EQ(registry.HatchFigureCalls(), 0u);
  EXPECT_EQ(renderer.DrawnSorted(), Log{"Line 1,1-2,2 [1,1,2,2]"});
}

TEST(ExecuteHatch, WithoutMemoryForItsVerticesOnlyTheHatchIsLeftOut) {
  Stripel::TFakeHatchRegistry registry;
  IDisplayListImp list(&registry);
  ASSERT_EQ(Record(list, std::string(kTwoPathHatch) + "; seg 1,1,2,2"), kOk);
  TRecordingRenderer renderer;
  const TVistaraExecuteParms parms = ExecParms(&renderer);
  // Armed only after the recording and the set-up, so that the failure falls inside Execute.
  Fundal::FailNthAllocation(1); // the vertex list of the replay
  const int32_t rc = list.Execute(&parms);
  // Switched off before the expectations, which allocate strings of their own; this is why the
  // answer is kept in rc.
  Fundal::FailNthAllocation(0);
  EXPECT_EQ(rc, kOk);
  EXPECT_EQ(registry.HatchFigureCalls(), 0u);
  EXPECT_EQ(renderer.DrawnSorted(), Log{"Line 1,1-2,2 [1,1,2,2]"});
}

// A break asked for inside a hatch ends that hatch only: the fake registry goes on calling, but
// nothing more of the hatch is drawn, and the replay goes on after it.
TEST(ExecuteHatch, ABreakEndsOnlyTheHatch) {
  Stripel::TFakeHatchRegistry registry;
  IDisplayListImp list(&registry);
  ASSERT_EQ(list.BeginHatch(nullptr, 0, 1, 0), kOk);
  // A zigzag in one path, with vertices (0, 0), (1, 1), (2, 0) and so on, long enough for the draw
  // procedure to reach its 201st call.
  for (int32_t i = 0; i < 300; ++i) ASSERT_EQ(list.HatchVertex(0, 0, 0, i, i % 2), kOk);
  ASSERT_EQ(Record(list, "endhatch; seg 1000,0,1001,0"), kOk);
  TRecordingRenderer renderer;
  // 302 ops each asked once; in the hatch the draw procedure asks on its 201st call, which comes
  // after the begin record and 199 segments.
  renderer.breakAtCall = 303;
  TVistaraExecuteParms parms = ExecParms(&renderer);
  // The break's answer stays inside the hatch: Execute returns kOk, not 1. The renderer answers
  // the break only once, so the checks that follow let the replay go on.
  EXPECT_EQ(list.Execute(&parms), kOk);
  const Log drawn = renderer.DrawnSorted();
  // The 199 hatch segments and the one after the hatch.
  EXPECT_EQ(drawn.size(), 200u);
  // The last entry is EndRender, so the one before it is the last thing drawn.
  EXPECT_EQ(renderer.log.at(renderer.log.size() - 2), "Line 1000,0-1001,0 [1000,0,1001,0]");
  // 302 for the ops of the hatch, 1 inside it, and 2 for the moves of the final segment. A higher
  // count would mean that the draw procedure went on asking after the break.
  EXPECT_EQ(renderer.checkBreakCalls, 305u);
}

} // namespace
} // namespace Vistara::Testing
