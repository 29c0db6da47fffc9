// Who holds what: entity objects, strategies and the hatch registry, counted step by step; LeakSanitizer
// proves that every object named here is freed. And every guarded allocation of NewEntity and
// CloneEntity failing in turn.
#include "Fundal/AllocFailure.h"
#include "Planora/ICADDrawingRenderer.h"
#include "Planora/ICADEntityCreator.h"
#include "Planora/testing/TBoxSelector.h"
#include "Planora/testing/TRecordingDrawTarget.h"
#include "PlanoraFixtures.h"

#include <gtest/gtest.h>

namespace Planora::Testing {
namespace {

using Fundal::kFailed;
using Fundal::kOk;
using Fundal::kOutOfMemory;

// A selector whose destruction the test can see.
class TCountedSelector : public TBoxSelector {
public:
  // The counter is held by reference, so it has to outlive the selector; every path that frees the
  // selector must run while the TLiveCount still exists.
  explicit TCountedSelector(TLiveCount& live) : live_(live) { ++live_.count; }
  ~TCountedSelector() override { --live_.count; }

private:
  TLiveCount& live_;
};

// A script is a plain function pointer, so its lambda cannot capture anything and builds its own
// drawing. It returns void, which lets it use ASSERT macros; a failed one ends that script only.
struct CountCase {
  const char* name;
  void (*script)();
};

// The counts in these scripts start at zero: an object with a single holder reads 0, and one
// shared by the drawing and a caller reads 1.
const CountCase kCountCases[] = {
    {"NewEntityIsHeldByItsReceiverAlone",
     [] {
       DrawingPtr drawing = MakeDrawing();
       ICADEntity* entity = nullptr;
       ASSERT_EQ(drawing->NewEntity(kCADKindLine, 0, &entity, 0), kOk);
       EXPECT_EQ(entity->GetRefCount(), 0u);
       // The record is fetched while the entity is alive, because RecordOf needs the object. The
       // record belongs to the drawing and can still be read after the entity is released.
       CADEntityDataHdr* record = RecordOf(entity);
       EXPECT_EQ(record->EntityIntf, entity);
       EXPECT_EQ(entity->Release(), 0u);
       EXPECT_EQ(record->EntityIntf, nullptr);
     }},
    {"TwoRequestsShareOneObjectUntilBothAreGivenBack",
     [] {
       DrawingPtr drawing = MakeDrawing();
       // The returned reference is a temporary that is gone at the end of this statement, so the
       // record stays in the drawing without an object and GetEntityAt below starts from that
       // state.
       NewEntity(*drawing, kCADKindPoint);
       ICADEntity* first = nullptr;
       ICADEntity* second = nullptr;
       drawing->GetEntityAt(0, &first);
       drawing->GetEntityByID(RecordOf(first)->RuntimeID, &second);
       EXPECT_EQ(first, second);
       EXPECT_EQ(first->GetRefCount(), 1u);
       CADEntityDataHdr* record = RecordOf(first);
       // Two holders minus one leaves the object in place, so the record must still point to it;
       // only the release of the last hold clears EntityIntf.
       second->Release();
       EXPECT_EQ(record->EntityIntf, first);
       first->Release();
       EXPECT_EQ(record->EntityIntf, nullptr);
     }},
    {"ObjectHeldAcrossDrawingDestructionIsDetached",
     [] {
       // Declared outside the block so that it outlives the drawing made inside.
       EntityRef kept;
       {
         DrawingPtr drawing = MakeDrawing();
         kept = NewEntity(*drawing, kCADKindLine);
         kept->Select(0);
         // Capturing starts just before the block ends, because the message comes from the
         // drawing's destruction at the closing brace.
         testing::internal::CaptureStderr();
       }
       EXPECT_NE(testing::internal::GetCapturedStderr().find("still alive"), std::string::npos);
       // A non-null start value shows that GetEntityData really writes null; with nullptr here the
       // check would pass even if the call left the pointer alone.
       CADEntityDataHdr* record = reinterpret_cast<CADEntityDataHdr*>(1);
       EXPECT_EQ(kept->GetEntityData(&record), kOk);
       EXPECT_EQ(record, nullptr);
       // The entity was selected before the drawing went, yet calls that need a record now fail
       // instead of reaching into freed memory.
       EXPECT_EQ(kept->Unselect(), kFailed);
       EXPECT_EQ(kept->SetModified(1), kOk) << "no owner left to tell";
       const Fundal::T_POINT2D delta{1, 1};
       EXPECT_EQ(kept->ApplyDelta(&delta), kFailed);
     }},
    {"InstalledStrategyLivesWhileTheDrawingHoldsIt",
     [] {
       TLiveCount live;
       DrawingPtr drawing = MakeDrawing();
       auto* selector = new TCountedSelector(live);
       EXPECT_EQ(drawing->SetEntitySelector(selector), kOk);
       EXPECT_EQ(selector->GetRefCount(), 1u);
       selector->Release(); // the maker drops its hold
       EXPECT_EQ(live.count, 1);
       ICADEntitySelector* got = nullptr;
       drawing->GetEntitySelector(&got);
       // The getter adds a hold for the caller, so drawing and caller together read 1, and the
       // release below gives that hold back.
       EXPECT_EQ(got->GetRefCount(), 1u);
       got->Release();
       // Installing null drops the drawing's hold, which is the last one, so the selector is
       // destroyed during this call.
       EXPECT_EQ(drawing->SetEntitySelector(nullptr), kOk);
       EXPECT_EQ(live.count, 0);
     }},
    {"ReplacedStrategyHeldByACallerOutlivesTheReplacement",
     [] {
       DrawingPtr drawing = MakeDrawing();
       ICADEntityCreator* standard = nullptr;
       drawing->GetEntityCreator(&standard);
       EXPECT_EQ(standard->GetRefCount(), 1u);
       TLiveCount live;
       auto* selector = new TCountedSelector(live);
       drawing->SetEntitySelector(selector);
       selector->Release();
       drawing->SetEntityCreator(nullptr);
       EXPECT_EQ(standard->GetRefCount(), 0u) << "the caller is its only holder now";
       // The drawing is destroyed here and not at the end of the script: the count can then be
       // checked, and the selector's destructor runs before `live`, which is declared after the
       // drawing and would otherwise go first.
       drawing = DrawingPtr();
       EXPECT_EQ(live.count, 0) << "the drawing released the selector it held";
       standard->Release();
     }},
    {"HatchRegistryGoesWithTheDrawing",
     [] {
       TLiveCount live;
       {
         DrawingPtr drawing = MakeDrawing();
         auto* registry = new TNamedHatchRegistry({"SOLID"}, &live);
         drawing->SetHatchRegistry(registry);
         registry->Release();
         Stripel::IHatchRegistry* got = nullptr;
         drawing->GetHatchRegistry(&got);
         EXPECT_EQ(got, registry);
         got->Release();
         EXPECT_EQ(live.count, 1);
       }
       EXPECT_EQ(live.count, 0);
     }},
    {"StandInRendererIsFreedOnEveryPath",
     [] {
       DrawingPtr drawing = MakeDrawing();
       AddLine(*drawing, {0, 0}, {1, 1});
       Fundal::TOwnedPtr<TRecordingDrawTarget> target(new TRecordingDrawTarget());
       EXPECT_EQ(drawing->DisplayTo(target.get()), kOk);
       // Makes the target refuse the group, so the next two display calls leave through their
       // error paths.
       target->beginGroupAnswer = kFailed;
       EXPECT_EQ(drawing->DisplayTo(target.get()), kFailed);
       ICADEntity* entity = nullptr;
       drawing->GetEntityAt(0, &entity);
       // The adopted reference is a temporary that lasts until the whole expression ends, so the
       // entity stays alive throughout the call.
       EXPECT_EQ(drawing->DisplayEntityTo(Adopt(entity).get(), target.get()), kFailed);
       // Starts non-null to prove that the getter stores null: displaying did not leave a renderer
       // installed in the drawing.
       ICADDrawingRenderer* renderer = reinterpret_cast<ICADDrawingRenderer*>(1);
       drawing->GetDrawingRenderer(&renderer);
       EXPECT_EQ(renderer, nullptr);
       EXPECT_EQ(target->GetRefCount(), 0u) << "the renderer gave the target back";
     }},
    {"CloneAndFreeEveryKindSelectedOrNot",
     [] {
       for (uint32_t kind : kMadeKinds) {
         for (bool selected : {false, true}) {
           SCOPED_TRACE(testing::Message() << kind << (selected ? " selected" : ""));
           DrawingPtr drawing = MakeDrawing();
           EntityRef source = NewEntity(*drawing, kind);
           GiveOwnedContent(source.get());
           if (selected) source->Select(0);
           ICADEntity* copy = nullptr;
           ASSERT_EQ(drawing->CloneEntity(source.get(), &copy, 0), kOk);
           EXPECT_EQ(copy->GetRefCount(), 0u);
           EXPECT_EQ(copy->CheckSelected(), Fundal::kNo);
           // A second hold on the source is taken before `source` is emptied, so the object
           // survives and its last reference goes to DeleteThisEntity. Neither raw pointer is used
           // after its delete call.
           ICADEntity* sourceRaw = nullptr;
           drawing->GetEntityAt(0, &sourceRaw);
           source = EntityRef();
           EXPECT_EQ(drawing->DeleteThisEntity(sourceRaw), kOk);
           EXPECT_EQ(drawing->DeleteThisEntity(copy), kOk);
           EXPECT_TRUE(Holds(*drawing, {}, {}));
         }
       }
     }},
    {"DeleteProcedureGetsAnObjectTheDrawingHolds",
     [] {
       DrawingPtr drawing = MakeDrawing();
       TDeleteLog log;
       // Despite its name, this call hands the procedure and its context to the drawing.
       drawing->GetDeleteProc(&TDeleteLog::Proc, &log);
       // The first arc's reference is dropped at once, so its delete procedure sees an object held
       // by the drawing alone, count 0. The second arc is also held by `held`, which gives 1.
       NewEntity(*drawing, kCADKindArc);
       EntityRef held = NewEntity(*drawing, kCADKindArc);
       EXPECT_EQ(drawing->DeleteEntityAt(0), kOk);
       // The arc is still held while Clear runs, so what is written to stderr is captured and
       // thrown away.
       testing::internal::CaptureStderr();
       EXPECT_EQ(drawing->Clear(), kOk);
       testing::internal::GetCapturedStderr();
       EXPECT_EQ(log.counts, (std::vector<uint32_t>{0, 1})) << "the second one is held by the test too";
     }},
    {"FreedSelectedRecordWhoseEntityCannotBeMadeStillLeavesTheSelection",
     [] {
       DrawingPtr drawing = MakeDrawing();
       EntityRef a = NewEntity(*drawing, kCADKindLine);
       EntityRef b = NewEntity(*drawing, kCADKindLine);
       a->Select(0);
       b->Select(0);
       CADEntityDataHdr* rb = RecordOf(b.get());
       // Both objects are released, so deleting the first record has to make a new one, and that
       // is the allocation made to fail.
       a = b = EntityRef();
       Fundal::FailNthAllocation(1); // the entity object FreeEntityData asks for
       EXPECT_EQ(drawing->DeleteEntityAt(0), kOk);
       // Zero switches the failure off again, so the checks that follow can allocate.
       Fundal::FailNthAllocation(0);
       EXPECT_TRUE(Holds(*drawing, {rb}, {rb}));
     }},
};

class ReferenceCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(ReferenceCount, Script) { GetParam().script(); }

// The case name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Planora, ReferenceCount, ::testing::ValuesIn(kCountCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs `attempt` with the n-th guarded allocation failing, n = 1, 2, ..., until it succeeds; every
// failing run must answer kOutOfMemory and leave the drawing as it was.
template <class Attempt>
void FailEachAllocation(ICADDrawing& drawing, Attempt attempt) {
  // Both snapshots hold record addresses, so the later comparisons notice a record that was added,
  // lost, moved or reordered, but not a change inside one.
  const std::vector<CADEntityDataHdr*> order = Records(drawing);
  const std::vector<CADEntityDataHdr*> selection = SelectionOf(drawing);
  // An operation with three guarded allocations fails for n = 1, 2 and 3 and succeeds at n = 4,
  // where the failure is never reached. The upper limit stops the loop if success never comes.
  for (uint32_t n = 1; n < 50; ++n) {
    Fundal::FailNthAllocation(n);
    // A non-null start value, so the null check below proves that a failing call clears its out
    // pointer.
    ICADEntity* made = reinterpret_cast<ICADEntity*>(1);
    const int32_t answer = attempt(&made);
    // Switched off before anything is checked, because reading the drawing through its interface
    // may allocate too.
    Fundal::FailNthAllocation(0);
    if (answer == kOk) {
      EXPECT_GT(n, 1u) << "nothing was allocated";
      // Gives back only the test's hold; the new record remains in the drawing.
      made->Release();
      return;
    }
    EXPECT_EQ(answer, kOutOfMemory) << "allocation " << n;
    EXPECT_EQ(made, nullptr);
    // Interface objects are allowed here because a caller may hold one, as the clone test does
    // with its source.
    EXPECT_TRUE(IsValid(drawing, /*noObjects=*/false)) << "allocation " << n;
    EXPECT_EQ(Records(drawing), order) << "allocation " << n;
    EXPECT_EQ(SelectionOf(drawing), selection) << "allocation " << n;
  }
  ADD_FAILURE() << "still failing after 50 allocations";
}

TEST(ICADDrawingNewEntity, EveryFailedAllocationAnswersOutOfMemoryAndChangesNothing) {
  for (uint32_t kind : kMadeKinds) {
    SCOPED_TRACE(kind);
    DrawingPtr drawing = MakeDrawing();
    // A selected point makes both snapshots non-empty, so damage to either the order or the
    // selection chain shows. The selection is kept by the record and survives the release of this
    // temporary.
    NewEntity(*drawing, kCADKindPoint)->Select(0);
    FailEachAllocation(*drawing, [&](ICADEntity** made) { return drawing->NewEntity(kind, 0, made, 0); });
  }
}

TEST(ICADDrawingCloneEntity, EveryFailedAllocationAnswersOutOfMemoryAndChangesNothing) {
  for (uint32_t kind : kMadeKinds) {
    SCOPED_TRACE(kind);
    DrawingPtr drawing = MakeDrawing();
    EntityRef source = NewEntity(*drawing, kind);
    // Owned lists and text give the clone more to allocate, so failures also strike when a copy is
    // partly built.
    GiveOwnedContent(source.get());
    source->Select(0);
    // A copy by value, not a pointer, so the source's flags and selection link can be compared
    // after the failed attempts and the final successful one.
    const CADEntityDataHdr before = *RecordOf(source.get());
    FailEachAllocation(*drawing,
                       [&](ICADEntity** made) { return drawing->CloneEntity(source.get(), made, 0); });
    EXPECT_EQ(RecordOf(source.get())->Flags, before.Flags);
    EXPECT_EQ(RecordOf(source.get())->SelNext, before.SelNext);
  }
}

} // namespace
} // namespace Planora::Testing
