/*
 * Checks how snap points and grips are found from mouse moves and how they change the events that
 * follow. A snapping test draws lines, picks a mode with DoCmd_SnapMode and selects a tool before
 * it sends a move, because the move does the search. Each press then comes at the place of the
 * move before it. Outcomes are read from the snap tool itself, from the form's SnapResult and from
 * the first point the drawing tool took.
 */
#include "imagewindows/IVantorSnapToolImp.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Gestra/ITool.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntity.h"
#include "RctfdToolFixtures.h"

namespace Vantor {
namespace {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::T_POINT2D;
using VantorTesting::TRctfdToolRig;
using VantorTesting::WorldOfPixel;

constexpr uint16_t kCmdEndpoint = 812, kCmdMidpoint = 813, kCmdIntersection = 814;

// Two lines crossing at (130, 100): the first from (100, 100) to (200, 100) (middle (150, 100)), the
// second upright through x = 130.
void AddCross(TRctfdToolRig& rig) {
  rig.AddLine({100, 100}, {200, 100});
  // Its own middle is the crossing, (130, 100), so the midpoint row below aims at the first line's
  // middle instead, 20 pixels to the right.
  rig.AddLine({130, 50}, {130, 150});
}

// EXPECT_EQ rather than ASSERT_EQ, which cannot be used in a function that returns a value: on
// failure the caller still gets a point to compare.
Gestra::ToolEventCoords FirstPointOf(TRctfdToolRig& rig, const char* tool) {
  Gestra::ToolEventCoords first{};
  EXPECT_EQ(rig.Tool(tool)->GetKnownPt(0, &first), kOk);
  return first;
}

TEST(PreviewEvent, PressLandsExactlyOnTheSnapPointUnlessCtrlIsHeld) {
  // Each cursor lies a few pixels off its target, (197.25, 102.5) being 2.75 and 2.5 away from
  // (200, 100). The fractions are exact in binary, so the pixel coordinates can be compared with
  // EXPECT_EQ.
  const struct {
    uint16_t command;
    T_POINT2D cursor;
    T_POINT2D snapped;
  } rows[] = {{kCmdEndpoint, {197.25, 102.5}, {200, 100}},
              {kCmdMidpoint, {151.5, 98.25}, {150, 100}},
              {kCmdIntersection, {131.75, 101.5}, {130, 100}}};
  for (const auto& row : rows) {
    for (const bool ctrl : {false, true}) {
      // A new rig for each combination, so that the first known point comes from this press and
      // not from an earlier row.
      TRctfdToolRig rig;
      AddCross(rig);
      rig.form->DoCmd_SnapMode(row.command);
      rig.owner->SelectToolByName("_v_line");
      rig.Move(row.cursor, ctrl, 2.5);
      // Holds with Ctrl too: the key does not stop the search or the marker, it only keeps the
      // press at the cursor.
      ASSERT_EQ(rig.owner->SnapTool()->HasSnapResult(), kOk) << row.command << " shows its marker";
      rig.Press(row.cursor, ctrl, 2.5);
      const Gestra::ToolEventCoords first = FirstPointOf(rig, "_v_line");
      const T_POINT2D at = ctrl ? row.cursor : row.snapped;
      const T_POINT2D world = WorldOfPixel(at);
      EXPECT_EQ(first.logic.x, at.x) << row.command << (ctrl ? " with Ctrl" : "");
      EXPECT_EQ(first.logic.y, at.y);
      EXPECT_NEAR(first.real.x, world.x, 1e-9);
      EXPECT_NEAR(first.real.y, world.y, 1e-9);
      EXPECT_EQ(first.real.z, 2.5) << "the snap keeps the event's z";
    }
  }
}

TEST(PreviewEvent, ReleaseEndsTheSnapAndTakesTheMarkerAway) {
  TRctfdToolRig rig;
  AddCross(rig);
  rig.form->DoCmd_SnapMode(kCmdEndpoint);
  rig.owner->SelectToolByName("_v_line");
  rig.Move({198, 101});
  ASSERT_EQ(rig.form->SnapResult().Head.Count, 1u);
  rig.Press({198, 101});
  // The press uses the result but does not end it; only the release below clears both the result
  // and the form's marker.
  EXPECT_EQ(rig.owner->SnapTool()->HasSnapResult(), kOk);
  rig.Release({198, 101});
  EXPECT_EQ(rig.owner->SnapTool()->HasSnapResult(), kNo);
  EXPECT_EQ(rig.form->SnapResult().Head.Count, 0u);
}

TEST(PreviewEvent, SnapSwitchOffLeavesEveryEvent) {
  TRctfdToolRig rig;
  AddCross(rig);
  rig.form->DoCmd_SnapMode(kCmdEndpoint);
  // Sent after a mode is chosen, so the moves below go unsnapped because of the switch and not for
  // want of a mode.
  rig.form->DoCmd_SnapMode(801);
  ASSERT_FALSE(rig.form->SnapOn());
  rig.owner->SelectToolByName("_v_line");
  rig.Move({198, 101});
  EXPECT_EQ(rig.owner->SnapTool()->HasSnapResult(), kNo);
  rig.Press({198, 101});
  EXPECT_EQ(FirstPointOf(rig, "_v_line").logic.x, 198);
}

// A rectified image not yet georeferenced has its pixels as world points: the world point of a
// snapped press is the snap point too, or the vector would keep the mouse's point beside the snapped one.
TEST(PreviewEvent, WithoutTransformTheSnappedPressTakesTheSnapPointAsWorldPoint) {
  for (const bool ctrl : {false, true}) {
    TRctfdToolRig rig(false);
    AddCross(rig);
    rig.form->DoCmd_SnapMode(kCmdEndpoint);
    rig.owner->SelectToolByName("_v_line");
    rig.Move({198, 101}, ctrl, 2.5);
    rig.Press({198, 101}, ctrl, 2.5);
    const Gestra::ToolEventCoords first = FirstPointOf(rig, "_v_line");
    const T_POINT2D at = ctrl ? T_POINT2D{198, 101} : T_POINT2D{200, 100};
    EXPECT_EQ(first.logic.x, at.x) << (ctrl ? "with Ctrl" : "");
    EXPECT_EQ(first.logic.y, at.y);
    // With no transform there is no arithmetic between pixel and world point, so the two agree
    // exactly and need no tolerance.
    EXPECT_EQ(first.real.x, at.x);
    EXPECT_EQ(first.real.y, at.y);
    EXPECT_EQ(first.real.z, 2.5);
  }
}

TEST(PreviewEvent, SetZTakesTheSnappedEntitysZ) {
  TRctfdToolRig rig;
  Planora::CADEntityRuntimeID_Dummy* id = rig.AddLine({100, 100}, {200, 100});
  Planora::ICADEntity* line = nullptr;
  ASSERT_EQ(rig.form->Drawing()->GetEntityByID(id, &line), kOk);
  line->SetZ(4.25);
  line->Release();
  rig.form->DoCmd_SnapMode(kCmdEndpoint);
  for (const char* name : {"_setz", "_v_point"}) {
    rig.owner->SelectToolByName(name);
    rig.Move({198, 101});
    // The event is built by hand and given straight to PreviewEvent, so that the coordinates it
    // rewrites can be read back from the record.
    Gestra::ToolEventMouseClick press{};
    press.hdr = {sizeof press, Gestra::kToolEventMouseDown};
    press.pt = rig.CoordsAt({198, 101}, 1.0);
    // Starts at a value other than 0, so the 0 expected below must have been written by the call.
    int32_t answer = 7;
    ASSERT_EQ(rig.owner->SnapTool()->PreviewEvent(rig.Tool(name), 1, &press.hdr, &answer), kOk);
    EXPECT_EQ(answer, 0) << "the event goes on to the tool";
    EXPECT_EQ(press.pt.logic.x, 200);
    // Both tools get the snapped x of 200, but only _setz takes the line's z of 4.25; _v_point
    // keeps the event's 1.0.
    EXPECT_EQ(press.pt.real.z, std::string(name) == "_setz" ? 4.25 : 1.0) << name;
  }
}

TEST(FindSnapAt, SameSnapPointKeepsTheMarker) {
  TRctfdToolRig rig;
  AddCross(rig);
  rig.form->DoCmd_SnapMode(kCmdEndpoint);
  rig.owner->SelectToolByName("_v_line");
  rig.Move({198, 101});
  // The first search has no earlier result to match. The next move finds (200, 100) again and
  // counts as unchanged, while the one to (102, 99) finds (100, 100).
  EXPECT_FALSE(rig.owner->SnapTool()->Unchanged());
  rig.Move({198.5, 100.5});
  EXPECT_TRUE(rig.owner->SnapTool()->Unchanged());
  rig.Move({102, 99});
  EXPECT_FALSE(rig.owner->SnapTool()->Unchanged()) << "the other end is another result";
  EXPECT_EQ(rig.form->SnapResult().Results[0].Pt.x, 100);
}

TEST(FindSnapAt, RefusesShortRecords) {
  TRctfdToolRig rig;
  Gestra::ToolEventMouseMove move{};
  // A size below that of the move record is refused. The later calls use the full size, so each
  // has one fault only: a null tool, then a null answer.
  move.hdr = {72, Gestra::kToolEventMouseMove};
  int32_t answer = 0;
  EXPECT_EQ(rig.owner->SnapTool()->FindSnapAt(rig.Tool("_v_line"), &move.hdr, {0, 0}, &answer), kInvalidArg);
  move.hdr.size = sizeof move;
  EXPECT_EQ(rig.owner->SnapTool()->FindSnapAt(nullptr, &move.hdr, {0, 0}, &answer), kInvalidArg);
  EXPECT_EQ(rig.owner->SnapTool()->PreviewEvent(rig.Tool("_v_line"), 1, &move.hdr, nullptr), kInvalidArg);
}

TEST(GripMover, FindsGripsOfSelectedEntitiesOnlyWhileSelectWaits) {
  TRctfdToolRig rig;
  rig.AddLine({100, 100}, {200, 100});
  rig.owner->SelectToolByName("_select");
  rig.Move({198.5, 101});
  EXPECT_EQ(rig.form->SnapResult().Head.Count, 0u) << "an unselected entity shows no grip";
  rig.form->Drawing()->SelectAll(nullptr, nullptr);
  rig.Redraw();
  // The same cursor as before the selection, so the grip appears because the line is now selected.
  rig.Move({198.5, 101});
  ASSERT_EQ(rig.form->SnapResult().Head.Count, 1u);
  EXPECT_EQ(rig.form->SnapResult().Results[0].Pt.x, 200);
  // Past its first phase the selection tool drags a box: no grip search.
  rig.Tool("_select")->ChangePhase(1, 1);
  // Close to the grip at (100, 100), which a search would find; the check after it rules out just
  // that point.
  rig.Move({101, 100.5});
  EXPECT_NE(rig.form->SnapResult().Results[0].Pt.x, 100);
}

} // namespace
} // namespace Vantor
