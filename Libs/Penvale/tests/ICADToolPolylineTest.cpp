/*
 * Checks the polyline tool, which collects vertices press by press and posts the list on the space
 * key, a double click or a finish action. The first press only sets a base point; the second one
 * stores both ends, so the list goes from no vertices to two. The band is the stored chain plus a
 * segment from the last vertex to the current point. Later tests cover a refused finish, who may
 * read the list and when, and what happens when memory runs out.
 */
#include "Contara/IPtrList.h"
#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Penvale/ICADToolPolylineImp.h"
#include "PenvaleFixtures.h"

#include <cstring>

namespace Penvale::testing {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;

// Escape keeps the current point: after the vertex 10,0 is dropped, the band runs from 0,0
// straight to 10,5. With no stored segment left, the next Escape ends the cycle. The space key
// does nothing until the vertices are enough.
TEST(ICADToolPolylineScript, VerticesEscapeAndSpace) {
  TToolBench bench(new ICADToolPolylineImp());
  RunScript(bench,
            {
                {Activate(), "ON P0", 0},
                {Press(0, 0), "P1 +10[0,0 0,0] F[0,0 0,0]", 1},
                {Press(10, 0), "-10[0,0 0,0] P1 +10[0,0 10,0] +10[10,0 10,0] F[10,0 10,0]", 1,
                 "10[0,0 10,0] 10[10,0 10,0]"},
                // The last vertex again is refused without a sound.
                {Press(10, 0), "", 1},
                {Move(10, 5), "-10[0,0 10,0] -10[10,0 10,0] +10[0,0 10,0] +10[10,0 10,5] F[10,0 10,5]", 1},
                // Escape with two vertices drops the second and draws the band from the first again.
                {Escape(), "-10[0,0 10,0] -10[10,0 10,5] +10[0,0 10,5] P1", 1, "10[0,0 10,5]"},
                {Escape(), "-10[0,0 10,5] P0", 0, ""},
                {Press(0, 0), "P1 +10[0,0 0,0] F[0,0 0,0]", 1},
                {Key(Gestra::kToolKeySpace), "", 1},  // no vertex yet: refused
                {Press(5, 0), "-10[0,0 0,0] P1 +10[0,0 5,0] +10[5,0 5,0] F[5,0 5,0]", 1},
                {Key(Gestra::kToolKeySpace), "-10[0,0 5,0] -10[5,0 5,0] A{0,0 5,0} P0", 0, ""},
                {Key(Gestra::kToolKeySpace), "", 0},
            });
}

// The first click of a double click adds its vertex like a press; the double click itself finishes.
TEST(ICADToolPolylineScript, DoubleClickFinishesWithoutAddingAVertex) {
  // The click at 5,5 has already stored the third vertex, so the double click there posts three
  // vertices and not four. After that the list is empty, and the double click at 1,1 begins a new
  // chain instead.
  TToolBench bench(new ICADToolPolylineImp());
  RunScript(bench, {
                       {Activate(), "ON P0", 0},
                       {Click(0, 0), "P1 +10[0,0 0,0] F[0,0 0,0]", 1},
                       {Click(5, 0), "-10[0,0 0,0] P1 +10[0,0 5,0] +10[5,0 5,0] F[5,0 5,0]", 1},
                       {Click(5, 5),
                        "-10[0,0 5,0] -10[5,0 5,0] P1 +10[0,0 5,0] +10[5,0 5,5] +10[5,5 5,5] F[5,5 5,5]", 1},
                       {DoubleClick(5, 5), "-10[0,0 5,0] -10[5,0 5,5] -10[5,5 5,5] A{0,0 5,0 5,5} P0", 0, ""},
                       // Too few vertices: the double click falls back to a plain click.
                       {DoubleClick(1, 1), "P1 +10[1,1 1,1] F[1,1 1,1]", 1},
                       {Deactivate(), "OFF -10[1,1 1,1] P0", 0, ""},
                   });
}

// The argument of the finish action asks for a closed shape. Closing with two vertices is ignored
// and the chain stays open for more; with a third vertex the same action posts the list marked as
// closed.
TEST(ICADToolPolylineScript, FinishActionMayCloseWithThreeVertices) {
  TToolBench bench(new ICADToolPolylineImp());
  RunScript(
      bench,
      {
          {Activate(), "ON P0", 0},
          {FinishAction(0), "", 0},
          {Press(0, 0), "P1 +10[0,0 0,0] F[0,0 0,0]", 1},
          {Press(5, 0), "-10[0,0 0,0] P1 +10[0,0 5,0] +10[5,0 5,0] F[5,0 5,0]", 1},
          {FinishAction(1), "", 1},  // closed needs more than 2 vertices
          {Press(5, 5), "-10[0,0 5,0] -10[5,0 5,0] P1 +10[0,0 5,0] +10[5,0 5,5] +10[5,5 5,5] F[5,5 5,5]", 1},
          {FinishAction(1), "-10[0,0 5,0] -10[5,0 5,5] -10[5,5 5,5] A{0,0 5,0 5,5}closed P0", 0, ""},
          {Press(0, 0), "P1 +10[0,0 0,0] F[0,0 0,0]", 1},
          {Press(5, 0), "-10[0,0 0,0] P1 +10[0,0 5,0] +10[5,0 5,0] F[5,0 5,0]", 1},
          // The closed flag went with the last record: an open finish is open.
          {FinishAction(0), "-10[0,0 5,0] -10[5,0 5,0] A{0,0 5,0} P0", 0, ""},
      });
}

TEST(ICADToolPolylineDoAction, AnswersPerStateAndAction) {
  TToolBench bench(new ICADToolPolylineImp());
  bench.Send(Activate());
  EXPECT_EQ(bench.Send(FinishAction(0)), kNo);
  bench.Send(Press(0, 0));
  bench.Send(Press(5, 0));
  // An action other than finishing is not used by the tool.
  auto other = MakeAction(1, 0);
  EXPECT_EQ(bench.manager->HandleEvent(&other.hdr), kNo);  // Gestra's answer
  // Two vertices are too few to close, and this refusal must leave them in place, since the open
  // finish right after it succeeds.
  EXPECT_EQ(bench.Send(FinishAction(1)), kNo);
  EXPECT_EQ(bench.Send(FinishAction(0)), kOk);
}

// The lower limit is 2, because a single vertex gives no segment. With the count raised to 3, the
// space key is refused for the vertices 0,0 and 5,0 and accepted once 5,5 is added.
TEST(ICADToolPolylineMinPtCount, BelowTwoIsRefusedAndTheCountGatesFinishing) {
  auto* polyline = new ICADToolPolylineImp();
  TToolBench bench(polyline);
  uint32_t count = 0;
  EXPECT_EQ(polyline->GetMinPtCount(&count), kOk);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(polyline->GetMinPtCount(nullptr), kInvalidArg);
  EXPECT_EQ(polyline->SetMinPtCount(1), kInvalidArg);
  EXPECT_EQ(polyline->SetMinPtCount(3), kOk);
  bench.Send(Activate());
  bench.Send(Press(0, 0));
  bench.Send(Press(5, 0));
  EXPECT_EQ(bench.Send(Key(Gestra::kToolKeySpace)), kNo);
  bench.Send(Press(5, 5));
  EXPECT_EQ(bench.Send(Key(Gestra::kToolKeySpace)), kOk);
  EXPECT_EQ(bench.Phase(), 0);
}

// The point is compared with the last vertex, 5,0, and kNo means it counts as a repeat. A shift of
// 0.0000005 is still a repeat and one of 0.000002 is not. A point in another view is accepted even
// with no shift at all.
TEST(ICADToolPolylineQueryAcceptPt, RepeatNeedsTheSameViewAndAMicroDistance) {
  auto* polyline = new ICADToolPolylineImp();
  TToolBench bench(polyline);
  bench.Send(Activate());
  bench.Send(Press(0, 0));
  bench.Send(Press(5, 0));
  struct Case {
    const char* name;
    double dx;
    uint32_t view1;
    int32_t code;
  };
  const Case cases[] = {{"Same", 0.0, 0, kNo},
                        {"HalfAMillionth", 0.0000005, 0, kNo},
                        {"TwoMillionths", 0.000002, 0, kOk},
                        {"OtherView", 0.0, 1, kOk}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Gestra::ToolEventCoords point = MakePoint(5, 0);
    point.real.x += c.dx;
    point.view1 = c.view1;
    EXPECT_EQ(polyline->QueryAcceptPt(&point), c.code);
  }
  EXPECT_EQ(polyline->QueryAcceptPt(nullptr), kInvalidArg);
}

// The decision to empty the list only after an accepted action: a refused finish keeps every vertex
// and the next finish can post them again.
TEST(ICADToolPolylineActionDone, RefusedFinishKeepsTheVertices) {
  auto* polyline = new ICADToolPolylineImp();
  TToolBench bench(polyline);
  bench.Send(Activate());
  bench.Send(Press(0, 0));
  bench.Send(Press(5, 0));
  bench.owner.notificationAnswers[Gestra::kToolNotifyActionDone] = kFailed;
  // The band is hidden before the owner is asked, and it is not shown again after the refusal.
  EXPECT_EQ(bench.Step(Key(Gestra::kToolKeySpace)), "-10[0,0 5,0] -10[5,0 5,0] A{0,0 5,0}");
  EXPECT_EQ(bench.Phase(), 1);
  EXPECT_EQ(polyline->VertexCount(), 2u);
  bench.owner.notificationAnswers[Gestra::kToolNotifyActionDone] = kOk;
  // With the band already hidden, the second finish logs no hide requests, only the action and the
  // phase.
  EXPECT_EQ(bench.Step(Key(Gestra::kToolKeySpace)), "A{0,0 5,0} P0");
  EXPECT_EQ(polyline->VertexCount(), 0u);
}

TEST(ICADToolPolylineActionDone, ListKeptByTheReceiverIsEmptyAfterTheCall) {
  TToolBench bench(new ICADToolPolylineImp());
  Contara::IPtrList* kept = nullptr;
  uint32_t countDuringCall = 0;
  bench.owner.onCall = [&](GestraTesting::TOwnerCall& call) {
    // The handler sees every call to the owner, and only the record of a finished action holds a
    // list at this offset.
    if (call.kind != GestraTesting::TOwnerCall::Kind::kNotification ||
        call.code != Gestra::kToolNotifyActionDone) {
      return;
    }
    // The record is available as plain bytes, so the list pointer is copied out at its offset
    // instead of being read through a cast.
    std::memcpy(&kept, call.bytes.data() + offsetof(ToolNotifyPolyline, vertices), sizeof kept);
    kept->GetCount(&countDuringCall);
  };
  bench.Send(Activate());
  bench.Send(Press(0, 0));
  bench.Send(Press(5, 0));
  bench.Send(Key(Gestra::kToolKeySpace));
  bench.owner.onCall = nullptr;
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(countDuringCall, 2u);
  uint32_t count = 99;
  kept->GetCount(&count);
  // The tool empties its own list after the accepted action, so a receiver that needs the vertices
  // has to read or copy them during the call. Keeping the pointer gives 0 afterwards where the
  // call itself saw 2.
  EXPECT_EQ(count, 0u);
}

// When the first copy fails, neither point is stored, but the base still moves from 0,0 to 10,0.
// The next press then stores 10,0 and 20,0, which gives two vertices again, and the starting point
// 0,0 is lost.
TEST(ICADToolPolylineAddSegment, OutOfMemoryLosesTheVertexButTheBandMovesOn) {
  auto* polyline = new ICADToolPolylineImp();
  TToolBench bench(polyline);
  bench.Send(Activate());
  bench.Send(Press(0, 0));
  Fundal::FailNthAllocation(1);  // the copy of the first point
  bench.Send(Press(10, 0));
  // The forced failure is switched off before the checks, so that later allocations succeed.
  Fundal::FailNthAllocation(0);
  EXPECT_EQ(polyline->VertexCount(), 0u);
  Gestra::ToolEventCoords first{};
  polyline->GetKnownPt(0, &first);
  EXPECT_EQ(RenderPoint(first), "10,0");
  bench.Send(Press(20, 0));
  EXPECT_EQ(polyline->VertexCount(), 2u);
}

TEST(ICADToolPolylineAddSegment, FailedAppendFreesItsCopy) {
  auto* polyline = new ICADToolPolylineImp();
  TToolBench bench(polyline);
  bench.Send(Activate());
  bench.Send(Press(0, 0));
  // Storing a vertex takes two allocations, first the copy of the point and then the node that
  // holds it. Failing the second leaves a copy that no list owns, so the tool has to free it.
  Fundal::FailNthAllocation(2);  // the list node of the first copy
  bench.Send(Press(10, 0));
  Fundal::FailNthAllocation(0);
  EXPECT_EQ(polyline->VertexCount(), 0u);  // LeakSanitizer checks the copy was freed
}

// Called directly, AddSegment returns the error, and a failed call must leave the two stored
// vertices as they were. Rolling back afterwards removes exactly one of them, which shows that the
// list is still usable.
TEST(ICADToolPolylineAddSegment, AnswersOutOfMemoryDirectly) {
  auto* polyline = new ICADToolPolylineImp();
  TToolBench bench(polyline);
  bench.Send(Activate());
  bench.Send(Press(0, 0));
  bench.Send(Press(5, 0));
  Fundal::FailNthAllocation(1);
  EXPECT_EQ(polyline->AddSegment(), kOutOfMemory);
  Fundal::FailNthAllocation(0);
  EXPECT_EQ(polyline->VertexCount(), 2u);
  EXPECT_EQ(polyline->RollBackOneSegment(), kOk);
  EXPECT_EQ(polyline->VertexCount(), 1u);
}

}  // namespace
}  // namespace Penvale::testing
