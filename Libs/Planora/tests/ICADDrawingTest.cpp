// The drawing: records in drawing order, deletion, enumeration, search, selection, box and copies.
#include "Fundal/AllocFailure.h"
#include "Planora/ICADEntityBlockList.h"
#include "Planora/ICADEntityCreator.h"
#include "Planora/ICADEntitySelector.h"
#include "Planora/testing/TBoxSelector.h"
#include "PlanoraFixtures.h"

#include <cstring>
#include <gtest/gtest.h>
#include <malloc.h>
#include <optional>
#include <string>

namespace Planora::Testing {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::ResultName;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;

// Both bits together make a layer whose entities can be picked. The selection tests start from
// this value and add one further bit, such as the locked one, so a refusal can be traced to that
// bit alone.
constexpr uint32_t kVisiblePrintable = kCADLayerVisible | kCADLayerPrintable;

TEST(ICADDrawingNewEntity, EveryStandardKindIsMadeAndKept) {
  DrawingPtr drawing = MakeDrawing();
  for (uint32_t kind : kMadeKinds) {
    SCOPED_TRACE(kind);
    // The reference ends with each turn of the loop, so the count read after it shows that the
    // drawing keeps its records without anyone outside holding an entity object.
    EntityRef entity = NewEntity(*drawing, kind, 7);
    uint16_t type = 0;
    EXPECT_EQ(entity->GetIntfID(&type), kOk);
    EXPECT_EQ(type, kind);
    EXPECT_EQ(RecordOf(entity.get())->AppID, 7u);
  }
  uint32_t count = 0;
  EXPECT_EQ(drawing->GetEntityCount(&count), kOk);
  EXPECT_EQ(count, std::size(kMadeKinds));
  EXPECT_TRUE(IsValid(*drawing));
}

TEST(ICADDrawingNewEntity, KindsWithoutRecordAnswerInvalidArgAndChangeNothing) {
  DrawingPtr drawing = MakeDrawing();
  AddPoint(*drawing, {1, 1});
  for (uint32_t kind : {0u, 8u, 12u, 13u, 16u, 17u, 0xF000u}) {
    SCOPED_TRACE(kind);
    // The out pointer starts at a dummy non-null address that is never dereferenced. Finding
    // nullptr afterwards proves that the failing call wrote the argument instead of leaving it as
    // it was. Other tests below use the same trick.
    ICADEntity* entity = reinterpret_cast<ICADEntity*>(1);
    EXPECT_EQ(drawing->NewEntity(kind, 0, &entity, 0), kInvalidArg);
    EXPECT_EQ(entity, nullptr);
  }
  EXPECT_EQ(Records(*drawing).size(), 1u);
  EXPECT_TRUE(IsValid(*drawing));
}

TEST(ICADDrawingNewEntity, FlagBitZeroPutsTheEntityFirst) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef a = NewEntity(*drawing, kCADKindLine);
  // Of the three insertions only this one asks for the front, so the order goes from A to B, A and
  // then to B, A, C: the flag affects one call and the next insertion goes to the end again.
  EntityRef b = NewEntity(*drawing, kCADKindPoint, 0, kCADInsertFirst);
  EntityRef c = NewEntity(*drawing, kCADKindArc);
  ICADEntity* first = nullptr;
  ASSERT_EQ(drawing->GetEntityAt(0, &first), kOk);
  EXPECT_EQ(Adopt(first).get(), b.get());
  // The record addresses have to be read while the references still lead to them. The records
  // belong to the drawing and outlive the entity objects that are dropped on the next line.
  const std::vector<CADEntityDataHdr*> order{RecordOf(b.get()), RecordOf(a.get()), RecordOf(c.get())};
  a = b = c = EntityRef();
  // Holds takes the expected records in drawing order and then the expected selection, oldest
  // first. The empty second list says that creating entities selects none of them.
  EXPECT_TRUE(Holds(*drawing, order, {}));
}

TEST(ICADDrawingNewEntity, NullOutAnswersInvalidArg) {
  DrawingPtr drawing = MakeDrawing();
  EXPECT_EQ(drawing->NewEntity(kCADKindLine, 0, nullptr, 0), kInvalidArg);
  EXPECT_TRUE(Records(*drawing).empty());
}

TEST(ICADDrawingGetEntityAt, PastTheEndAnswersTheListsInvalidArgWithNullOut) {
  DrawingPtr drawing = MakeDrawing();
  AddLine(*drawing, {0, 0}, {1, 1});
  ICADEntity* entity = reinterpret_cast<ICADEntity*>(1);
  // With one record in the drawing, 0 is the last valid index and 1 the first invalid one, so this
  // checks the exact boundary.
  EXPECT_EQ(drawing->GetEntityAt(1, &entity), kInvalidArg);
  EXPECT_EQ(entity, nullptr);
  EXPECT_EQ(drawing->GetEntityAt(0, nullptr), kInvalidArg);
}

TEST(ICADDrawingGetEntityByID, NullArgumentsAnswerInvalidArg) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef line = AddLine(*drawing, {0, 0}, {1, 1});
  ICADEntity* entity = nullptr;
  EXPECT_EQ(drawing->GetEntityByID(nullptr, &entity), kInvalidArg);
  EXPECT_EQ(drawing->GetEntityByID(RecordOf(line.get())->RuntimeID, nullptr), kInvalidArg);
}

// -- Deletion --------------------------------------------------------------------------------------

TEST(ICADDrawingDeleteEntityAt, HeldEntityAnswersFailedThenDeletesWithAFreshEntityForTheProcedure) {
  DrawingPtr drawing = MakeDrawing();
  TDeleteLog log;
  // Despite its name, GetDeleteProc is the call that installs the procedure, here with the log as
  // its user pointer.
  drawing->GetDeleteProc(&TDeleteLog::Proc, &log);
  EntityRef line = AddLine(*drawing, {0, 0}, {1, 1});
  CADEntityDataHdr* record = RecordOf(line.get());
  // While `line` holds the entity object, deletion by index is refused before anything happens:
  // the record stays in the drawing and the procedure is not called. A caller must drop its
  // references first, as is done below.
  EXPECT_EQ(drawing->DeleteEntityAt(0), kFailed);
  EXPECT_EQ(Records(*drawing).size(), 1u);
  EXPECT_TRUE(log.records.empty());
  line = EntityRef();
  EXPECT_EQ(drawing->DeleteEntityAt(0), kOk);
  ASSERT_EQ(log.records.size(), 1u);
  // The record is gone by now, so `record` serves as an address to compare and must not be
  // dereferenced.
  EXPECT_EQ(log.records[0], record);
  EXPECT_EQ(log.counts[0], 0u) << "the procedure gets a new object the drawing holds";
  EXPECT_TRUE(Records(*drawing).empty());
  EXPECT_EQ(drawing->DeleteEntityAt(0), kInvalidArg);
}

TEST(ICADDrawingDeleteThisEntity, ReleasesTheCallersReferenceAndDetachesOtherHolders) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef kept = AddPoint(*drawing, {2, 3});
  EntityRef other = AddLine(*drawing, {0, 0}, {1, 1});
  ICADEntity* raw = kept.get();
  raw->AddRef(); // the caller's reference that DeleteThisEntity takes
  // The capture has to surround the deletion, because the message about a surviving object is
  // written to stderr during that call. `kept` still holds the object after the extra reference
  // has been consumed, which is what triggers the message.
  testing::internal::CaptureStderr();
  EXPECT_EQ(drawing->DeleteThisEntity(raw), kOk);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("still alive"), std::string::npos);
  // `other` still has a live entity object at this point, so the check is told not to insist that
  // there are none.
  EXPECT_TRUE(IsValid(*drawing, /*noObjects=*/false));
  EXPECT_EQ(Records(*drawing), std::vector<CADEntityDataHdr*>{RecordOf(other.get())});
  // The object outlived its record: it answers kFailed where it needs one and reaches no drawing.
  uint32_t appId = 0;
  EXPECT_EQ(kept->GetAppID(&appId), kFailed);
  ICADDrawing* owner = reinterpret_cast<ICADDrawing*>(1);
  // A detached object treats having no drawing as a regular answer, kOk with a null owner, while
  // calls that read or select the record answer kFailed.
  EXPECT_EQ(kept->GetDrawing(&owner), kOk);
  EXPECT_EQ(owner, nullptr);
  EXPECT_EQ(kept->SetModified(1), kOk);
  EXPECT_EQ(kept->Select(0), kFailed);
}

TEST(ICADDrawingDeleteThisEntity, AnEntityOfAnotherDrawingAnswersInvalidArg) {
  DrawingPtr drawing = MakeDrawing();
  DrawingPtr other = MakeDrawing();
  AddLine(*drawing, {0, 0}, {1, 1});
  EntityRef foreign = AddLine(*other, {0, 0}, {1, 1});
  // No AddRef precedes this call, unlike the successful deletion in the test above. A refused call
  // has to leave the caller's reference alone, otherwise `foreign` would later release one it no
  // longer owns.
  EXPECT_EQ(drawing->DeleteThisEntity(foreign.get()), kInvalidArg);
  EXPECT_EQ(Records(*drawing).size(), 1u);
  EXPECT_EQ(Records(*other).size(), 1u);
  EXPECT_EQ(drawing->DeleteThisEntity(nullptr), kInvalidArg);
}

TEST(ICADDrawingDeleteThisEntity, ASelectedRecordLeavesTheSelection) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef a = AddLine(*drawing, {0, 0}, {1, 1});
  EntityRef b = AddLine(*drawing, {0, 0}, {2, 2});
  EntityRef c = AddLine(*drawing, {0, 0}, {3, 3});
  // B ends up in the middle of the selection, with a neighbour on either side. Deleting it
  // therefore checks that A and C are joined to each other, in the drawing order as well as in the
  // selection.
  for (ICADEntity* e : {a.get(), b.get(), c.get()}) e->Select(0);
  CADEntityDataHdr* ra = RecordOf(a.get());
  CADEntityDataHdr* rc = RecordOf(c.get());
  ICADEntity* middle = nullptr;
  ASSERT_EQ(drawing->GetEntityAt(1, &middle), kOk); // a second holder of b's object
  b = EntityRef();                                  // leaves `middle` the only one
  EXPECT_EQ(drawing->DeleteThisEntity(middle), kOk);
  a = EntityRef();
  c = EntityRef();
  EXPECT_TRUE(Holds(*drawing, {ra, rc}, {ra, rc}));
}

TEST(ICADDrawingDeleteSelectedEntities, StopsAtTheFirstHeldRecordWithEarlierOnesGone) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef a = AddLine(*drawing, {0, 0}, {1, 1});
  EntityRef b = AddLine(*drawing, {0, 0}, {2, 2});
  EntityRef c = AddLine(*drawing, {0, 0}, {3, 3});
  EntityRef d = AddLine(*drawing, {0, 0}, {4, 4});
  // The selection order C, A, B differs from the drawing order A, B, C, D on purpose. Deletion
  // follows the selection: C and A go, then B is still held and the call stops, leaving B and D.
  // Following the drawing order would have removed A, stopped at B and left C behind.
  for (ICADEntity* e : {c.get(), a.get(), b.get()}) e->Select(0);
  CADEntityDataHdr* rb = RecordOf(b.get());
  CADEntityDataHdr* rd = RecordOf(d.get());
  c = EntityRef();
  a = EntityRef();
  EXPECT_EQ(drawing->DeleteSelectedEntities(), kFailed);
  b = EntityRef();
  // D was never selected, so its reference did not affect the failed call. It is dropped here so
  // that no entity object is held when the drawing is checked.
  d = EntityRef();
  EXPECT_TRUE(Holds(*drawing, {rb, rd}, {rb}));
  EXPECT_EQ(drawing->DeleteSelectedEntities(), kOk);
  EXPECT_TRUE(Holds(*drawing, {rd}, {}));
  // Nothing is selected any more, and deleting an empty selection counts as success.
  EXPECT_EQ(drawing->DeleteSelectedEntities(), kOk);
}

TEST(ICADDrawingClear, EveryRecordPassesTheDeleteProcedureInDrawingOrderAndLayersGo) {
  DrawingPtr drawing = MakeDrawing();
  TDeleteLog log;
  drawing->GetDeleteProc(&TDeleteLog::Proc, &log);
  AddLayer(*drawing, "Walls", kVisiblePrintable);
  std::vector<CADEntityDataHdr*> order;
  for (uint32_t kind : kMadeKinds) {
    EntityRef e = NewEntity(*drawing, kind);
    // Selecting every record makes the later check meaningful for the selection too: Clear has to
    // empty it along with the drawing order.
    e->Select(0);
    order.push_back(RecordOf(e.get()));
  }
  EXPECT_EQ(drawing->Clear(), kOk);
  // Both lists hold addresses of records that Clear has already removed. They are compared as
  // pointers and must not be followed.
  EXPECT_EQ(log.records, order);
  EXPECT_TRUE(Holds(*drawing, {}, {}));
  // The count and the box corners below start at non-zero values, so the zeros expected afterwards
  // must have been written by the calls. For an empty drawing GetBBox succeeds and puts both
  // corners at the origin.
  uint32_t layers = 1;
  ICADLayers* table = nullptr;
  drawing->GetLayers(&table);
  Fundal::TRefPtr<ICADLayers>::Adopt(table)->GetCount(&layers);
  EXPECT_EQ(layers, 0u);
  T_POINT3D min{1, 1, 1}, max{1, 1, 1};
  EXPECT_EQ(drawing->GetBBox(&min, &max), kOk);
  EXPECT_EQ(min, (T_POINT3D{0, 0, 0}));
  EXPECT_EQ(max, (T_POINT3D{0, 0, 0}));
}

// The bytes the C heap has handed out and not taken back; none under the sanitizers, whose allocator
// keeps books of its own. What was freed and not reused does not count, so reuse changes nothing here.
std::optional<size_t> HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return std::nullopt;
#else
  // In glibc, uordblks counts the bytes in use inside the heap arenas and hblkhd those in blocks
  // mapped directly from the system. Large requests take the second route, so leaving out either
  // field would miss part of what the drawing holds.
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

// The memory of the records a cleared drawing held serves records of another kind or goes back: 50,000
// texts after 50,000 lines and a Clear take no more than 10 % beyond what they take in a fresh drawing.
TEST(ICADDrawingClear, RecordsOfAnotherKindAfterAClearTakeWhatAFreshDrawingTakes) {
  if (!HeapInUse()) GTEST_SKIP() << "the heap is measured without the sanitizers (the record pool's own "
                                    "books are checked in every build)";
  constexpr int kRecords = 50000;
  const auto fill = [](ICADDrawing& drawing, uint32_t kind) {
    // The returned reference is a temporary that ends with the statement, so entity objects do not
    // pile up and the measured growth comes from the records and what the drawing keeps for them.
    for (int i = 0; i < kRecords; ++i) NewEntity(drawing, kind);
  };
  size_t fresh = 0;
  {
    // The inner scope ends the life of the fresh drawing before the second baseline is taken. Its
    // size is read while it is still alive, so the difference includes the drawing itself and its
    // 50,000 texts.
    const size_t before = *HeapInUse();
    DrawingPtr drawing = MakeDrawing();
    fill(*drawing, kCADKindText);
    fresh = *HeapInUse() - before;
  }
  const size_t before = *HeapInUse();
  DrawingPtr drawing = MakeDrawing();
  fill(*drawing, kCADKindLine);
  // Clear has to come between the two fills. If the memory of the lines were neither reused for
  // texts nor given back, it would still count as in use and push the second measurement over the
  // limit.
  ASSERT_EQ(drawing->Clear(), kOk);
  fill(*drawing, kCADKindText);
  const size_t afterClear = *HeapInUse() - before;
  RecordProperty("FreshBytes", std::to_string(fresh));
  RecordProperty("AfterClearBytes", std::to_string(afterClear));
  // The division is integral and rounds down. If the fresh drawing took 10,000,000 bytes, up to
  // 11,000,000 would be accepted after the Clear.
  EXPECT_LE(afterClear, fresh + fresh / 10) << "fresh drawing " << fresh << " bytes";
}

TEST(ICADDrawingDeleteProc, InstallsWithGetAndReadsBackWithSet) {
  DrawingPtr drawing = MakeDrawing();
  TDeleteLog log;
  EXPECT_EQ(drawing->GetDeleteProc(&TDeleteLog::Proc, &log), kOk);
  CADEntityDeleteProc proc = nullptr;
  void* user = nullptr;
  // SetDeleteProc is the reading side and takes two out pointers. Either may be null when the
  // caller wants just the other value, but passing null for both is refused, since nothing would
  // be read.
  EXPECT_EQ(drawing->SetDeleteProc(&proc, nullptr), kOk);
  EXPECT_EQ(proc, &TDeleteLog::Proc);
  EXPECT_EQ(drawing->SetDeleteProc(nullptr, &user), kOk);
  EXPECT_EQ(user, &log);
  EXPECT_EQ(drawing->SetDeleteProc(nullptr, nullptr), kInvalidArg);
  // Installing a null procedure is accepted and removes the current one, as the null read back
  // afterwards shows.
  EXPECT_EQ(drawing->GetDeleteProc(nullptr, nullptr), kOk);
  EXPECT_EQ(drawing->SetDeleteProc(&proc, &user), kOk);
  EXPECT_EQ(proc, nullptr);
}

// -- Enumeration and search --------------------------------------------------------------------------

struct EnumLog {
  std::vector<CADEntityDataHdr*> records;
  std::vector<uint32_t> indexes;
  // The default lies far above the number of entities in these tests, so a walk runs to its end
  // unless a test lowers it.
  size_t stopAfter = 1000;
  static int32_t Proc(ICADEntity* entity, uint32_t index, void* user) {
    auto* log = static_cast<EnumLog*>(user);
    log->records.push_back(RecordOf(entity));
    log->indexes.push_back(index);
    // The record is stored before the comparison, so the entity that causes the stop is included.
    // With stopAfter 2 the first call returns 1, the second returns 0, and two records have been
    // seen.
    return log->records.size() < log->stopAfter ? 1 : 0;
  }
};

TEST(ICADDrawingEnumEntities, VisibleOnlySkipsHiddenLayersAndCountsOnlyWhatItHandsOut) {
  DrawingPtr drawing = MakeDrawing();
  AddLayer(*drawing, "shown", kCADLayerVisible);
  // This layer lacks the visible bit but has the printable one, which shows that printing rights
  // do not make a layer count as visible. It is the second layer added, so its index is 1.
  AddLayer(*drawing, "hidden", kCADLayerPrintable);
  EntityRef a = AddPoint(*drawing, {0, 0});
  EntityRef b = AddPoint(*drawing, {1, 0});
  EntityRef c = AddPoint(*drawing, {2, 0});
  EntityRef d = AddPoint(*drawing, {3, 0});
  b->SetLayerIndex(1);
  d->SetLayerIndex(7); // past the table: counts as visible instead of ending the walk
  EnumLog all;
  EXPECT_EQ(drawing->EnumEntities(0, &EnumLog::Proc, &all), kOk);
  EXPECT_EQ(all.records.size(), 4u);
  EnumLog visible;
  EXPECT_EQ(drawing->EnumEntities(kCADEnumVisibleOnly, &EnumLog::Proc, &visible), kOk);
  EXPECT_EQ(visible.records,
            (std::vector<CADEntityDataHdr*>{RecordOf(a.get()), RecordOf(c.get()), RecordOf(d.get())}));
  // The three entities stand at drawing positions 0, 2 and 3, yet the callback receives 0, 1 and
  // 2. The index counts the calls made and cannot be used as a position for GetEntityAt when
  // entities are skipped.
  EXPECT_EQ(visible.indexes, (std::vector<uint32_t>{0, 1, 2}));
  EnumLog stopped;
  stopped.stopAfter = 2;
  // kNo tells the caller that the callback ended the walk, which sets it apart from kOk for a
  // complete one.
  EXPECT_EQ(drawing->EnumEntities(0, &EnumLog::Proc, &stopped), kNo);
  EXPECT_EQ(stopped.records.size(), 2u);
  EXPECT_EQ(drawing->EnumEntities(0, nullptr, nullptr), kInvalidArg);
}

TEST(ICADDrawingGetEntityByType, RepeatedCallsVisitEveryLineInDrawingOrderThenAnswerNo) {
  DrawingPtr drawing = MakeDrawing();
  std::vector<CADEntityDataHdr*> lines;
  for (int i = 0; i < 9; ++i) {
    // Points land at positions 0, 3 and 6 and lines at 1, 2, 4, 5, 7 and 8. The application id
    // equals the position, which lets the checks below derive one from the other.
    EntityRef e = NewEntity(*drawing, i % 3 == 0 ? kCADKindPoint : kCADKindLine, i);
    if (i % 3 != 0) lines.push_back(RecordOf(e.get()));
  }
  std::vector<CADEntityDataHdr*> found;
  // The position is both input and output. kCADPositionNone starts the search at the first record;
  // after a hit it holds the place found, and the next call continues behind it. Passing the same
  // variable back is what moves the loop forward.
  uint32_t position = kCADPositionNone;
  ICADEntity* entity = nullptr;
  // Each successful call hands over a reference, which Adopt takes and drops within the loop body.
  // The final call answers kNo and sets `entity` to null, so no stale pointer is left over.
  while (drawing->GetEntityByType(kCADKindLine, kCADAnyAppID, &entity, &position) == kOk)
    found.push_back(RecordOf(Adopt(entity).get()));
  EXPECT_EQ(found, lines);
  EXPECT_EQ(entity, nullptr);
  // An exact application id, and a start past the end.
  position = kCADPositionNone;
  ASSERT_EQ(drawing->GetEntityByType(kCADKindLine, 5, &entity, &position), kOk);
  EXPECT_EQ(RecordOf(Adopt(entity).get())->AppID, 5u);
  EXPECT_EQ(position, 5u);
  // Position 8 is the last record and is itself a line. The answer is still kNo, because the
  // search begins after the given position and not at it.
  position = 8;
  EXPECT_EQ(drawing->GetEntityByType(kCADKindLine, kCADAnyAppID, &entity, &position), kNo);
  EXPECT_EQ(drawing->GetEntityByType(kCADKindLine, kCADAnyAppID, nullptr, nullptr), kInvalidArg);
  // Without a position the search starts from the beginning, so it finds the line at position 1
  // and skips the point at 0.
  EXPECT_EQ(drawing->GetEntityByType(kCADKindLine, kCADAnyAppID, &entity, nullptr), kOk);
  EXPECT_EQ(RecordOf(Adopt(entity).get()), lines[0]);
}

TEST(ICADDrawingGetEntityByTypeAndAppData, FindsTheEntityWhoseFirstDataEntryMatches) {
  DrawingPtr drawing = MakeDrawing();
  // The drawing contains two near misses: this line has the right kind and application id but no
  // data, and the point below has the same id and data but the wrong kind. Finding the target
  // therefore requires all three criteria to be tested.
  NewEntity(*drawing, kCADKindLine, 3);
  EntityRef target = NewEntity(*drawing, kCADKindLine, 3);
  target->SetAppData(0, 0xBEEF, 0);
  EntityRef otherKind = NewEntity(*drawing, kCADKindPoint, 3);
  otherKind->SetAppData(0, 0xBEEF, 0);
  ICADEntity* entity = nullptr;
  EXPECT_EQ(drawing->GetEntityByTypeAndAppData(kCADKindLine, 3, 0xBEEF, &entity), kOk);
  EXPECT_EQ(Adopt(entity).get(), target.get());
  EXPECT_EQ(drawing->GetEntityByTypeAndAppData(kCADKindLine, 4, 0xBEEF, &entity), kNo);
  EXPECT_EQ(entity, nullptr);
  EXPECT_EQ(drawing->GetEntityByTypeAndAppData(kCADKindLine, 3, 0xBEEF, nullptr), kInvalidArg);
}

TEST(ICADDrawingGetEntityCountOnLayer, CountsRecordsOnTheLayerAndRemapMovesThem) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef a = AddPoint(*drawing, {0, 0});
  EntityRef b = AddPoint(*drawing, {0, 0});
  EntityRef c = AddPoint(*drawing, {0, 0});
  a->SetLayerIndex(2);
  b->SetLayerIndex(2);
  b->Select(0);
  uint32_t count = 9;
  EXPECT_EQ(drawing->GetEntityCountOnLayer(2, &count), kOk);
  EXPECT_EQ(count, 2u);
  // The modified mark is cleared right before each remap that is checked for it, so a kOk from
  // CheckModified can only stem from that remap and not from the earlier layer changes.
  drawing->SetModified(0);
  // A and B are both on layer 2, but only B is selected. With selectedOnly set, B moves to 5 and A
  // stays.
  EXPECT_EQ(drawing->RemapLayerIndex(2, 5, /*selectedOnly=*/1), kOk);
  EXPECT_EQ(drawing->CheckModified(), kOk);
  EXPECT_EQ(RecordOf(a.get())->Layer, 2u);
  EXPECT_EQ(RecordOf(b.get())->Layer, 5u);
  drawing->SetModified(0);
  EXPECT_EQ(drawing->RemapLayerIndex(9, 1, 0), kOk);
  EXPECT_EQ(drawing->CheckModified(), kOk) << "marked even when nothing matched";
  // Without the restriction to selected records A moves as well. Layer 0 is an ordinary target and
  // is not taken to mean that no layer was given.
  EXPECT_EQ(drawing->RemapLayerIndex(2, 0, 0), kOk);
  EXPECT_EQ(RecordOf(a.get())->Layer, 0u);
  EXPECT_EQ(drawing->GetEntityCountOnLayer(2, nullptr), kInvalidArg);
}

// -- Selection -----------------------------------------------------------------------------------------

struct SelectionFixture {
  DrawingPtr drawing = MakeDrawing();
  std::vector<EntityRef> entities;
  // Index i refers to the same entity in `entities` and `records`. The record pointers remain
  // usable after Release, because the drawing owns the records.
  std::vector<CADEntityDataHdr*> records;

  explicit SelectionFixture(int count) {
    for (int i = 0; i < count; ++i) {
      entities.push_back(AddPoint(*drawing, {double(i), 0}));
      records.push_back(RecordOf(entities.back().get()));
    }
  }
  // Drops the entity objects and leaves records and selection in place. Tests call it once they no
  // longer need `entities`, whose elements do not exist afterwards, and go on through the drawing
  // and `records`.
  void Release() { entities.clear(); }
  void SelectInOrder(std::initializer_list<int> order) {
    for (int i : order) EXPECT_EQ(entities[i]->Select(0), kOk);
  }
};

TEST(ICADDrawingUnselectRange, SelectingABCThenRangeOneToThreeLeavesA) {
  SelectionFixture f(3);
  f.SelectInOrder({0, 1, 2});
  f.Release();
  // The range is half open and counts selection positions: from 1 up to but not including 3
  // removes B and C, the second and third selected.
  EXPECT_EQ(f.drawing->UnselectRange(1, 3), kOk);
  EXPECT_TRUE(Holds(*f.drawing, f.records, {f.records[0]}));
  ICADEntity* first = nullptr;
  EXPECT_EQ(f.drawing->GetSelectedEntity(0, &first), kOk);
  EXPECT_EQ(RecordOf(Adopt(first).get()), f.records[0]);
}

TEST(ICADDrawingUnselectRange, RangesOfTheSelectionOrder) {
  struct Case {
    const char* name;
    uint32_t from, end;
    std::vector<int> left; // indexes into the selection order C, A, D, B
  };
  // Each case starts from the selection 2, 0, 3, 1. "Middle" removes positions 1 and 2, which are
  // records 0 and 3, and leaves 2, 1. "EndPastCount" is cut off at the count of four, so positions
  // 2 and 3 go and 2, 0 remain. A start equal to the end or beyond the count removes nothing.
  const Case cases[] = {
      {"Middle", 1, 3, {2, 1}},      {"FromStart", 0, 2, {3, 1}},         {"EndPastCount", 2, 99, {2, 0}},
      {"Empty", 2, 2, {2, 0, 3, 1}}, {"FromPastEnd", 7, 9, {2, 0, 3, 1}}, {"All", 0, 0xFFFFFFFF, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture per case gives every range the full selection of four; the previous case would
    // otherwise have left a shortened one.
    SelectionFixture f(4);
    f.SelectInOrder({2, 0, 3, 1});
    f.Release();
    EXPECT_EQ(f.drawing->UnselectRange(c.from, c.end), kOk);
    std::vector<CADEntityDataHdr*> left;
    for (int i : c.left) left.push_back(f.records[i]);
    EXPECT_TRUE(Holds(*f.drawing, f.records, left));
  }
}

TEST(ICADDrawingSelectThisEntity, NotSelectableSelectsNothingButAddAnswersNo) {
  SelectionFixture f(2);
  f.entities[0]->ChangeFlag(kCADFlagNotSelectable, 1);
  // Select reports success even though the entity refused to be selected, so a caller has to ask
  // CheckSelected for the outcome. AddEntityToSelection tells the difference directly by answering
  // kNo.
  EXPECT_EQ(f.entities[0]->Select(0), kOk);
  EXPECT_EQ(f.entities[0]->CheckSelected(), kNo);
  EXPECT_EQ(f.drawing->AddEntityToSelection(f.records[0]), kNo);
  EXPECT_EQ(f.drawing->AddEntityToSelection(nullptr), kInvalidArg);
  EXPECT_EQ(f.drawing->AddEntityToSelection(f.records[1]), kOk);
  EXPECT_EQ(f.drawing->AddEntityToSelection(f.records[1]), kOk) << "already selected: no change";
  f.Release();
  EXPECT_TRUE(Holds(*f.drawing, f.records, {f.records[1]}));
}

TEST(ICADDrawingSelectThisEntity, ExclusiveEmptiesTheSelectionFirst) {
  SelectionFixture f(3);
  f.SelectInOrder({0, 1});
  // The argument 1 asks for an exclusive selection, so records 0 and 1 leave before record 2
  // enters.
  EXPECT_EQ(f.entities[2]->Select(1), kOk);
  f.Release();
  EXPECT_TRUE(Holds(*f.drawing, f.records, {f.records[2]}));
}

TEST(ICADDrawingRemoveEntityFromSelection, ShortRecordAnswersInvalidArg) {
  SelectionFixture f(1);
  CADEntityDataHdr shortRecord{};
  // The record is a zeroed local that belongs to no drawing. A size one byte below that of the
  // header is enough to have it refused, for removing as well as for selecting.
  shortRecord.Size = sizeof shortRecord - 1;
  EXPECT_EQ(f.drawing->RemoveEntityFromSelection(&shortRecord, 1), kInvalidArg);
  EXPECT_EQ(f.drawing->SelectThisEntity(&shortRecord, 0), kInvalidArg);
  EXPECT_EQ(f.drawing->UnselectThisEntity(nullptr), kInvalidArg);
}

// Accepts exactly the records in its list and counts how often it is asked. The count reveals
// which entities a selection call sorted out by itself before consulting the filter.
struct FilterSet {
  std::vector<CADEntityDataHdr*> accept;
  int calls = 0;
  static int32_t Proc(ICADEntity* entity, void* user) {
    auto* set = static_cast<FilterSet*>(user);
    ++set->calls;
    const auto& a = set->accept;
    return std::find(a.begin(), a.end(), RecordOf(entity)) != a.end() ? 1 : 0;
  }
};

TEST(ICADDrawingSelectAll, SelectsSelectableEntitiesOnPickableLayersInDrawingOrder) {
  SelectionFixture f(6);
  // The layers get the indexes 0 to 3 in the order they are added. Entities 1, 2 and 3 are then
  // put on the three that cannot be picked, each for a different reason, which leaves 0 and 5 as
  // the candidates.
  AddLayer(*f.drawing, "open", kVisiblePrintable);
  AddLayer(*f.drawing, "locked", kVisiblePrintable | kCADLayerLocked);
  AddLayer(*f.drawing, "no hits", kVisiblePrintable | kCADLayerNoHitTest);
  AddLayer(*f.drawing, "hidden", kCADLayerPrintable);
  f.entities[1]->SetLayerIndex(1);
  f.entities[2]->SetLayerIndex(2);
  f.entities[3]->SetLayerIndex(3);
  f.entities[4]->ChangeFlag(0x8, 1); // suppressed
  f.entities[5]->SetLayerIndex(40);  // past the table: visible and pickable
  f.SelectInOrder({3});              // SelectAll replaces the selection
  f.Release();
  EXPECT_EQ(f.drawing->SelectAll(nullptr, nullptr), kOk);
  EXPECT_TRUE(Holds(*f.drawing, f.records, {f.records[0], f.records[5]}));
  FilterSet filter{{f.records[5]}};
  EXPECT_EQ(f.drawing->SelectAll(&FilterSet::Proc, &filter), kOk);
  // The filter is asked about records 0 and 5 alone: entities that are suppressed or on unpickable
  // layers never reach it. It can narrow the choice but cannot bring such an entity in.
  EXPECT_EQ(filter.calls, 2);
  EXPECT_TRUE(Holds(*f.drawing, f.records, {f.records[5]}));
}

TEST(ICADDrawingUnselectAll, TheFilterChoosesWhatLeaves) {
  SelectionFixture f(4);
  f.SelectInOrder({3, 1, 0});
  f.Release();
  FilterSet filter{{f.records[1]}};
  // For UnselectAll a filter result of 1 means that the entity leaves. Record 1 goes, and 3 and 0
  // keep their relative order. Without a filter everything leaves.
  EXPECT_EQ(f.drawing->UnselectAll(&FilterSet::Proc, &filter), kOk);
  EXPECT_TRUE(Holds(*f.drawing, f.records, {f.records[3], f.records[0]}));
  EXPECT_EQ(f.drawing->UnselectAll(nullptr, nullptr), kOk);
  EXPECT_TRUE(Holds(*f.drawing, f.records, {}));
}

TEST(ICADDrawingInvertSelection, TogglesAndReAddsUntoggledSelectedOnesInDrawingOrder) {
  SelectionFixture f(5);
  // The order 4, 1, 2 is deliberately not the drawing order, so the check below can tell that the
  // inversion rebuilds the selection instead of editing it in place.
  f.SelectInOrder({4, 1, 2});
  // Make record 1 unselectable behind the selection's back, as an application's own flag write would.
  f.records[1]->Flags |= kCADFlagNotSelectable;
  f.Release();
  FilterSet filter{{f.records[0], f.records[1], f.records[2], f.records[3]}};
  EXPECT_EQ(f.drawing->InvertSelection(&FilterSet::Proc, &filter), kOk);
  // 0 and 3 turned on, 2 turned off, 1 (unselectable) and 4 (refused) stay selected: drawing order.
  EXPECT_TRUE(Holds(*f.drawing, f.records, {f.records[0], f.records[1], f.records[3], f.records[4]}));
  // Starting from 0, 1, 3, 4 and without a filter, 0, 3 and 4 are turned off and 2 is turned on.
  // Record 1 is still unselectable and so keeps its state, which leaves 1 and 2.
  EXPECT_EQ(f.drawing->InvertSelection(nullptr, nullptr), kOk);
  EXPECT_TRUE(Holds(*f.drawing, f.records, {f.records[1], f.records[2]}));
}

TEST(ICADDrawingGetSelectedEntity, IndexAtOrPastCountAnswersInvalidArgWithNullOut) {
  SelectionFixture f(2);
  f.SelectInOrder({1});
  f.Release();
  ICADEntity* entity = reinterpret_cast<ICADEntity*>(1);
  // One entity is selected, so index 1 equals the count and is the first invalid position,
  // although the drawing itself holds two records.
  EXPECT_EQ(f.drawing->GetSelectedEntity(1, &entity), kInvalidArg);
  EXPECT_EQ(entity, nullptr);
  EXPECT_EQ(f.drawing->GetSelectedEntity(0, nullptr), kInvalidArg);
}

TEST(ICADDrawingGetSelectedEntity, PositionsReadInAnyOrderAfterChanges) {
  SelectionFixture f(8);
  f.SelectInOrder({5, 2, 7, 0, 3});
  f.Release();
  // The positions step forward, jump ahead, run backward and repeat, so an answer that depended on
  // which position was read before would show up.
  const uint32_t reads[] = {0, 1, 4, 3, 2, 2, 0, 4, 1};
  const int order[] = {5, 2, 7, 0, 3};
  for (uint32_t i : reads) {
    ICADEntity* e = nullptr;
    ASSERT_EQ(f.drawing->GetSelectedEntity(i, &e), kOk);
    EXPECT_EQ(RecordOf(Adopt(e).get()), f.records[order[i]]) << i;
  }
  // Record 7 stood at position 2. Once it has left, the order is 5, 2, 0, 3 and the later entries
  // move up, so the same position now has to yield record 0.
  f.drawing->UnselectThisEntity(f.records[7]);
  ICADEntity* e = nullptr;
  ASSERT_EQ(f.drawing->GetSelectedEntity(2, &e), kOk);
  EXPECT_EQ(RecordOf(Adopt(e).get()), f.records[0]);
}

// The selection walk calls back without an index, hence a second log next to EnumLog. It follows
// the same rule: the record is stored first, and returning 0 then ends the walk with that record
// included.
struct EnumSelected {
  std::vector<CADEntityDataHdr*> seen;
  size_t stopAfter = 100;
  static int32_t Proc(ICADEntity* entity, void* user) {
    auto* log = static_cast<EnumSelected*>(user);
    log->seen.push_back(RecordOf(entity));
    return log->seen.size() < log->stopAfter ? 1 : 0;
  }
};

TEST(ICADDrawingEnumSelectedEntities, OldestFirstAndZeroStopsWithNo) {
  SelectionFixture f(3);
  f.SelectInOrder({2, 0});
  f.Release();
  EnumSelected all;
  EXPECT_EQ(f.drawing->EnumSelectedEntities(&EnumSelected::Proc, &all), kOk);
  EXPECT_EQ(all.seen, (std::vector<CADEntityDataHdr*>{f.records[2], f.records[0]}));
  EnumSelected first;
  first.stopAfter = 1;
  EXPECT_EQ(f.drawing->EnumSelectedEntities(&EnumSelected::Proc, &first), kNo);
  EXPECT_EQ(f.drawing->EnumSelectedEntities(nullptr, nullptr), kInvalidArg);
}

// The record walk sees what EnumSelectedEntities sees, in its order, and makes no entity objects.
TEST(ICADDrawingForEachSelectedRecord, OldestFirstWithoutEntityObjectsAndFalseStops) {
  SelectionFixture f(4);
  f.SelectInOrder({3, 1, 2});
  f.Release();
  std::vector<const CADEntityDataHdr*> seen;
  size_t stopAfter = 100;
  const auto visit = [&](const CADEntityDataHdr& record) {
    // A null EntityIntf means that no entity object is attached to the record. The fixture's own
    // objects had to be released beforehand for this to hold.
    EXPECT_EQ(record.EntityIntf, nullptr);
    seen.push_back(&record);
    return seen.size() < stopAfter;
  };
  EXPECT_EQ(f.drawing->ForEachSelectedRecord(visit), kOk);
  EXPECT_EQ(seen, (std::vector<const CADEntityDataHdr*>{f.records[3], f.records[1], f.records[2]}));
  seen.clear();
  // The visitor captures stopAfter by reference, so the same lambda now returns false at its
  // second record.
  stopAfter = 2;
  EXPECT_EQ(f.drawing->ForEachSelectedRecord(visit), kNo);
  EXPECT_EQ(seen.size(), 2u);
  ICADEntityCreator* creator = nullptr;
  // The creator comes with a reference, which keeps it alive while the drawing has none installed.
  // It is put back before that reference is released at the end. The walk answers kFailed in
  // between although it makes no objects.
  ASSERT_EQ(f.drawing->GetEntityCreator(&creator), kOk);
  ASSERT_EQ(f.drawing->SetEntityCreator(nullptr), kOk);
  EXPECT_EQ(f.drawing->ForEachSelectedRecord(visit), kFailed) << "as EnumSelectedEntities";
  EXPECT_EQ(f.drawing->SetEntityCreator(creator), kOk);
  creator->Release();
}

TEST(ICADDrawingGetSelectionInfos, SummarisesOldestNewestAndSameness) {
  SelectionFixture f(3);
  CADSelectionInfos infos{};
  // The caller has to fill in the size before the call, since it is checked first: one byte less
  // is refused at the end of this test.
  infos.size = sizeof infos;
  std::memset(infos.oldestLineStyle, 'x', sizeof infos.oldestLineStyle);
  EXPECT_EQ(f.drawing->GetSelectionInfos(&infos), kOk);
  EXPECT_EQ(infos.count, 0u);
  EXPECT_EQ(infos.oldestLineStyle[0], '\0') << "cleared after the size";

  f.entities[1]->SetLayerIndex(4);
  f.entities[1]->SetColor(kCADColorByLayer);
  f.entities[1]->SetLineStyle("dashed");
  f.entities[1]->SetLineWidth(kCADWidthByBlock);
  f.SelectInOrder({1});
  ASSERT_EQ(f.drawing->GetSelectionInfos(&infos), kOk);
  EXPECT_EQ(infos.count, 1u);
  EXPECT_EQ(infos.oldestLayer, 4u);
  EXPECT_EQ(infos.newestLayer, 4u);
  EXPECT_EQ(infos.oldestColor, kCADColorByLayer);
  EXPECT_STREQ(infos.newestLineStyle, "dashed");
  EXPECT_EQ(infos.oldestWidth, kCADWidthByBlock);
  // The four sameness marks are summed so that one comparison covers them all. With a single
  // entity selected there is nothing to differ from, so each one is 1.
  EXPECT_EQ(infos.sameLayer + infos.sameColor + infos.sameLineStyle + infos.sameWidth, 4u);

  f.entities[2]->SetLayerIndex(4);
  f.entities[2]->SetColor(kCADColorByLayer);
  f.entities[2]->SetLineStyle("DASHED");
  f.entities[2]->SetLineWidth(3);
  // This adds to the selection, so entity 1 stays the oldest and entity 2 becomes the newest. They
  // share layer, colour and style, but the widths are kCADWidthByBlock and 3, so sameWidth alone
  // drops to 0.
  f.SelectInOrder({2});
  ASSERT_EQ(f.drawing->GetSelectionInfos(&infos), kOk);
  EXPECT_EQ(infos.count, 2u);
  EXPECT_EQ(infos.newestWidth, 3);
  EXPECT_EQ(infos.sameLayer, 1u);
  EXPECT_EQ(infos.sameColor, 1u);
  EXPECT_EQ(infos.sameLineStyle, 1u) << "styles compare without regard to case";
  EXPECT_EQ(infos.sameWidth, 0u);

  infos.size = sizeof infos - 1;
  EXPECT_EQ(f.drawing->GetSelectionInfos(&infos), kInvalidArg);
}

// -- Hit-test selection ---------------------------------------------------------------------------------

struct HitFixture {
  DrawingPtr drawing = MakeDrawing();
  std::vector<CADEntityDataHdr*> records; // points at x = 0 .. n-1, y = 0
  // The drawing is given this selector in the constructor, while the fixture keeps access to it so
  // that tests can read and reset its call counter.
  Fundal::TOwnedPtr<TBoxSelector> selector{new TBoxSelector()};

  explicit HitFixture(int count) {
    AddLayer(*drawing, "open", kVisiblePrintable);
    // The references are temporaries, so the points have no entity objects once the fixture is
    // built. Tests therefore set flags and layers directly on the records.
    for (int i = 0; i < count; ++i) records.push_back(RecordOf(AddPoint(*drawing, {double(i), 0}).get()));
    drawing->SetEntitySelector(selector.get());
  }
  // The window reaches from -1 to 1 in y and so contains the line of points at y = 0; x1 and x2
  // alone decide which are hit. A `select` of 1 selects and 0 unselects. KeepSelection is on by
  // default, and tests that want the old selection emptied turn it off.
  static CADSelectParams Window(double x1, double x2, uint32_t select) {
    CADSelectParams params{};
    params.size = sizeof params;
    params.Window = 1;
    params.SelectMode = select;
    params.Pt1 = {x1, -1};
    params.Pt2 = {x2, 1};
    params.KeepSelection = 1;
    return params;
  }
};

TEST(ICADDrawingSelect, WindowSelectsHitsAndCountsChanges) {
  HitFixture f(5);
  CADSelectParams params = HitFixture::Window(0.5, 3.5, 1);
  // The window from 0.5 to 3.5 contains the points at 1, 2 and 3. The three changes are added to
  // the 10 already there, giving 13, so a caller who wants the count of one call has to zero the
  // field first.
  params.ChangedCount = 10;
  EXPECT_EQ(f.drawing->Select(&params), kOk);
  EXPECT_EQ(params.ChangedCount, 13u) << "never reset";
  EXPECT_EQ(params.AllCandidates, 1u);
  EXPECT_TRUE(Holds(*f.drawing, f.records, {f.records[1], f.records[2], f.records[3]}));
  // Without all candidates a second select tests only unselected entities.
  f.selector->calls = 0;
  params.ChangedCount = 0;
  // AllCandidates works in both directions. Going in, it decides whether already selected entities
  // are tested too; coming out, it tells whether a tested entity was hit. It has to be set again
  // before each call whose input matters.
  params.AllCandidates = 0;
  EXPECT_EQ(f.drawing->Select(&params), kOk);
  // Records 1 to 3 are already selected, so the selector is asked about 0 and 4 alone, and neither
  // lies in the window.
  EXPECT_EQ(f.selector->calls, 2u);
  EXPECT_EQ(params.ChangedCount, 0u);
  EXPECT_EQ(params.AllCandidates, 0u) << "cleared, and nothing unselected was hit";
  // With all candidates the selected ones are tested again and reported.
  params.AllCandidates = 1;
  EXPECT_EQ(f.drawing->Select(&params), kOk);
  EXPECT_EQ(params.AllCandidates, 1u);
}

TEST(ICADDrawingSelect, UnselectModeStopAtFirstAndKeepSelection) {
  HitFixture f(5);
  CADSelectParams all = HitFixture::Window(-1, 9, 1);
  EXPECT_EQ(f.drawing->Select(&all), kOk);
  CADSelectParams remove = HitFixture::Window(1.5, 3.5, 0);
  // The window holds the points at 2 and 3, but the walk ends at the first hit. Only record 2 is
  // unselected, which gives a change count of 1.
  remove.StopAtFirst = 1;
  EXPECT_EQ(f.drawing->Select(&remove), kOk);
  EXPECT_EQ(remove.ChangedCount, 1u);
  EXPECT_TRUE(Holds(*f.drawing, f.records, {f.records[0], f.records[1], f.records[3], f.records[4]}));
  CADSelectParams fresh = HitFixture::Window(3.5, 4.5, 1);
  // Record 4 was already selected and is also the one hit. It remains because it is selected anew
  // after the emptying, while 0, 1 and 3 go without being in the window.
  fresh.KeepSelection = 0;
  EXPECT_EQ(f.drawing->Select(&fresh), kOk);
  EXPECT_TRUE(Holds(*f.drawing, f.records, {f.records[4]}));
}

TEST(ICADDrawingSelect, EmptyingFirstHoldsWhenTheWalkEndsEarly) {
  HitFixture f(5);
  CADSelectParams all = HitFixture::Window(-1, 9, 1);
  EXPECT_EQ(f.drawing->Select(&all), kOk);
  CADSelectParams first = HitFixture::Window(1.5, 9, 1);
  first.KeepSelection = 0;
  // All five are selected at this point and the walk ends at record 2. Records 3 and 4 are never
  // reached by it, so emptying the selection cannot be left to the walk.
  first.StopAtFirst = 1;
  EXPECT_EQ(f.drawing->Select(&first), kOk);
  EXPECT_TRUE(Holds(*f.drawing, f.records, {f.records[2]})) << "the records after the hit are unselected too";
  EXPECT_EQ(f.drawing->Select(&all), kOk);
  CADSelectParams failing = HitFixture::Window(-1, 9, 1);
  failing.KeepSelection = 0;
  Fundal::FailNthAllocation(3); // the entity object of the third record
  EXPECT_EQ(f.drawing->Select(&failing), kOutOfMemory);
  // Zero switches the simulated failure off again before the drawing is checked.
  Fundal::FailNthAllocation(0);
  // Records 0 and 1 got their objects and were selected before the third request failed. An
  // aborted call thus keeps what it has selected so far and does not restore the previous
  // selection.
  EXPECT_TRUE(Holds(*f.drawing, f.records, {f.records[0], f.records[1]}));
}

// A selector that reads records only gets no entity object per record: no allocation is asked, so none
// can fail and end the walk.
TEST(ICADDrawingSelect, ASelectorOfRecordsOnlyGetsNoEntityObjects) {
  HitFixture f(5);
  const Fundal::TOwnedPtr<TRecordBoxSelector> recordsOnly(new TRecordBoxSelector());
  f.drawing->SetEntitySelector(recordsOnly.get());
  CADSelectParams all = HitFixture::Window(-1, 9, 1);
  all.KeepSelection = 0;
  // The very first allocation would fail, so kOk proves that this Select asked for none. The call
  // count of 5 below shows that every record was still tested.
  Fundal::FailNthAllocation(1);
  EXPECT_EQ(f.drawing->Select(&all), kOk);
  Fundal::FailNthAllocation(0);
  EXPECT_TRUE(Holds(*f.drawing, f.records, f.records));
  EXPECT_EQ(recordsOnly->calls, 5u);
  for (const CADEntityDataHdr* record : f.records) EXPECT_EQ(record->EntityIntf, nullptr);
}

TEST(ICADDrawingSelect, UnselectableEntitiesAndUnpickableLayersAreNeverHit) {
  HitFixture f(4);
  AddLayer(*f.drawing, "locked", kVisiblePrintable | kCADLayerLocked);
  // The window covers all four points, so what is missing from the result was excluded by layer or
  // flags and not by position. Index 1 is the locked layer, the second one added.
  f.records[0]->Layer = 1;
  f.records[1]->Flags |= 0x2; // suppressed
  f.records[2]->Layer = 9;    // past the table: read as the status of a missing layer, as SelectAll does
  CADSelectParams params = HitFixture::Window(-1, 9, 1);
  EXPECT_EQ(f.drawing->Select(&params), kOk);
  EXPECT_TRUE(Holds(*f.drawing, f.records, {f.records[2], f.records[3]}));
}

TEST(ICADDrawingSelect, ShortParametersAndTheStandardSelector) {
  HitFixture f(2);
  CADSelectParams params = HitFixture::Window(-1, 9, 1);
  params.size = sizeof params - 1;
  EXPECT_EQ(f.drawing->Select(&params), kInvalidArg);
  EXPECT_EQ(f.drawing->Select(nullptr), kInvalidArg);
  // The drawing's own selector tests the kind: the point inside the window is selected, the one outside
  // not.
  DrawingPtr plain = MakeDrawing();
  AddLayer(*plain, "open", kVisiblePrintable);
  AddPoint(*plain, {0, 0});
  // At x = 20 this point lies outside the window, which ends at 9, while the one at the origin
  // lies inside.
  AddPoint(*plain, {20, 0});
  // The size was shortened for the refusal above and has to be correct again before the parameters
  // are reused.
  params.size = sizeof params;
  EXPECT_EQ(plain->Select(&params), kOk);
  EXPECT_EQ(SelectionOf(*plain), std::vector<CADEntityDataHdr*>{Records(*plain)[0]});
}

// -- Blocks and snapping --------------------------------------------------------------------------------

TEST(ICADDrawingBlocks, BlockListAnswersNotImplementedAndBlocksComeOnlyFromEmptySelections) {
  DrawingPtr drawing = MakeDrawing();
  ICADEntityBlockList* list = nullptr;
  ASSERT_EQ(drawing->GetBlockList(&list), kOk);
  const auto blocks = Fundal::TRefPtr<ICADEntityBlockList>::Adopt(list);
  uint32_t count = 0;
  EXPECT_EQ(blocks->GetCount(&count), kNotImplemented);
  EXPECT_EQ(blocks->EnumBlocks(nullptr, nullptr), kNotImplemented);
  ICADEntityBlock* block = reinterpret_cast<ICADEntityBlock*>(1);
  // With nothing selected the call succeeds and sets the block to null. Once a point is selected,
  // the same call answers kNotImplemented, so this check has to come before the selection.
  EXPECT_EQ(drawing->CreateBlockFromSelection(0, &block), kOk);
  EXPECT_EQ(block, nullptr);
  AddPoint(*drawing, {0, 0})->Select(0);
  EXPECT_EQ(drawing->CreateBlockFromSelection(0, &block), kNotImplemented);
  EXPECT_EQ(drawing->CreateBlockFromSelection(0, nullptr), kInvalidArg);
  EXPECT_EQ(drawing->GetBlockList(nullptr), kInvalidArg);
  EXPECT_EQ(drawing->FindSnap(nullptr), kInvalidArg);
}

// -- Box and copies -------------------------------------------------------------------------------------

TEST(ICADDrawingGetBBox, CoversEveryStoredBoxAndFollowsChanges) {
  DrawingPtr drawing = MakeDrawing();
  T_POINT3D min{}, max{};
  EXPECT_EQ(drawing->GetBBox(&min, nullptr), kOk);
  EXPECT_EQ(min, (T_POINT3D{0, 0, 0}));
  EntityRef line = AddLine(*drawing, {1, 2}, {4, -1});
  EntityRef point = AddPoint(*drawing, {-3, 5});
  point->SetZ(2);
  // Height and elevation add up: 2 + 1.5 gives the 3.5 expected in max.z, while the line keeps
  // min.z at 0. In x and y the corners mix both entities, such as -3 from the point and -1 from
  // the line.
  point->SetZElevation(1.5);
  EXPECT_EQ(drawing->GetBBox(&min, &max), kOk);
  EXPECT_EQ(min, (T_POINT3D{-3, -1, 0}));
  EXPECT_EQ(max, (T_POINT3D{4, 5, 3.5}));
  const T_POINT2D delta{10, 0};
  // The line ran from x = 1 to 4 and now reaches 14. The box follows without a call to RecalcBBox,
  // because the entity reports its change.
  line->ApplyDelta(&delta);
  EXPECT_EQ(drawing->GetBBox(nullptr, &max), kOk);
  EXPECT_EQ(max, (T_POINT3D{14, 5, 3.5}));
  // A suppressed entity does not report its change, but still counts when the box is recomputed.
  line->ChangeFlag(0x4, 1);
  line->ApplyDelta(&delta);
  EXPECT_EQ(drawing->GetBBox(nullptr, &max), kOk);
  EXPECT_EQ(max.x, 14);
  // The second shift took the suppressed line to x = 24, but GetBBox still answered with the
  // stored 14. An explicit recalculation is needed to pick up a change that was not reported.
  EXPECT_EQ(drawing->RecalcBBox(), kOk);
  EXPECT_EQ(drawing->GetBBox(nullptr, &max), kOk);
  EXPECT_EQ(max.x, 24);
  EXPECT_EQ(drawing->GetBBox(nullptr, nullptr), kInvalidArg);
}

TEST(ICADDrawingGetBBox, AnEntityWhoseBoxWasNeverComputedAddsTheOrigin) {
  DrawingPtr drawing = MakeDrawing();
  AddPoint(*drawing, {5, 6});
  // The new circle still has an all-zero box, which is counted like any other. It pulls the lower
  // corner to the origin; the point alone would have given 5, 6.
  NewEntity(*drawing, kCADKindCircle);
  T_POINT3D min{}, max{};
  EXPECT_EQ(drawing->GetBBox(&min, &max), kOk);
  EXPECT_EQ(min, (T_POINT3D{0, 0, 0}));
  EXPECT_EQ(max, (T_POINT3D{5, 6, 0}));
}

TEST(ICADDrawingCloneEntity, CopiesUnselectedFirstOrLastAndMarksTheBox) {
  DrawingPtr drawing = MakeDrawing();
  DrawingPtr other = MakeDrawing();
  EntityRef source = AddLine(*other, {100, 100}, {101, 102});
  // The source is selected and flagged before copying, so the copy's cleared flags and null
  // selection link show that this state is not carried over.
  source->Select(0);
  source->ChangeFlag(0x2, 1);
  EntityRef existing = AddLine(*drawing, {0, 0}, {1, 1});
  T_POINT3D max{};
  // Reading the box here makes the drawing compute and keep it for the existing line. Without this
  // step the later check could pass even if cloning failed to mark the box as outdated.
  drawing->GetBBox(nullptr, &max);
  ICADEntity* copied = nullptr;
  ASSERT_EQ(drawing->CloneEntity(source.get(), &copied, kCADInsertFirst), kOk);
  EntityRef copy = Adopt(copied);
  const CADEntityDataHdr* record = RecordOf(copy.get());
  EXPECT_EQ(record->Flags & kCADFlagsClearedByCopy, 0u);
  EXPECT_EQ(record->SelPrev, nullptr);
  EXPECT_EQ(KindOf<CADEntityData_Line>(copy.get()).P2, (T_POINT2D{101, 102}));
  EXPECT_EQ(Records(*drawing).front(), record);
  drawing->GetBBox(nullptr, &max);
  EXPECT_EQ(max, (T_POINT3D{101, 102, 0})) << "the copy lies outside the box that was valid";
  EXPECT_EQ(drawing->CloneEntity(nullptr, &copied, 0), kInvalidArg);
  EXPECT_EQ(drawing->CloneEntity(source.get(), nullptr, 0), kInvalidArg);
}

// -- Strategies -------------------------------------------------------------------------------------------

TEST(ICADDrawingStrategies, NullOutsAnswerInvalidArgAndANewDrawingHasNoRendererOrRegistry) {
  DrawingPtr drawing = MakeDrawing();
  EXPECT_EQ(drawing->GetEntityCreator(nullptr), kInvalidArg);
  EXPECT_EQ(drawing->GetEntitySelector(nullptr), kInvalidArg);
  EXPECT_EQ(drawing->GetEntitySnapper(nullptr), kInvalidArg);
  EXPECT_EQ(drawing->GetHatchRegistry(nullptr), kInvalidArg);
  EXPECT_EQ(drawing->GetDrawingRenderer(nullptr), kInvalidArg);
  EXPECT_EQ(drawing->GetLayers(nullptr), kInvalidArg);
  // Having no registry or renderer is reported as kOk with a null pointer, so a caller has to test
  // the pointer as well as the result.
  Stripel::IHatchRegistry* registry = reinterpret_cast<Stripel::IHatchRegistry*>(1);
  EXPECT_EQ(drawing->GetHatchRegistry(&registry), kOk);
  EXPECT_EQ(registry, nullptr);
  ICADDrawingRenderer* renderer = reinterpret_cast<ICADDrawingRenderer*>(1);
  EXPECT_EQ(drawing->GetDrawingRenderer(&renderer), kOk);
  EXPECT_EQ(renderer, nullptr);
}

TEST(ICADDrawingStrategies, WithoutACreatorOperationsThatNeedOneAnswerFailed) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef line = AddLine(*drawing, {0, 0}, {1, 1});
  line->Select(0);
  ICADEntityCreator* creator = nullptr;
  drawing->GetEntityCreator(&creator);
  // This reference keeps the creator alive after the drawing has let go of it, so the same one can
  // be installed again at the end.
  const auto kept = Fundal::TRefPtr<ICADEntityCreator>::Adopt(creator);
  // With the reference dropped, the record has no entity object left. The calls below would have
  // to make one, which is what fails without a creator.
  line = EntityRef();
  EXPECT_EQ(drawing->SetEntityCreator(nullptr), kOk);
  ICADEntity* entity = nullptr;
  EXPECT_EQ(drawing->NewEntity(kCADKindLine, 0, &entity, 0), kFailed);
  EXPECT_EQ(drawing->GetEntityAt(0, &entity), kFailed);
  EXPECT_EQ(drawing->GetSelectedEntity(0, &entity), kFailed);
  // The user pointer is null here and in the filter calls below, and these callbacks dereference
  // it. The test therefore also relies on kFailed being answered before any callback runs.
  EXPECT_EQ(drawing->EnumEntities(0, &EnumLog::Proc, nullptr), kFailed);
  EXPECT_EQ(drawing->SelectAll(nullptr, nullptr), kFailed);
  EXPECT_EQ(drawing->UnselectAll(&FilterSet::Proc, nullptr), kFailed);
  EXPECT_EQ(drawing->InvertSelection(&FilterSet::Proc, nullptr), kFailed);
  uint32_t position = kCADPositionNone;
  EXPECT_EQ(drawing->GetEntityByType(kCADKindLine, kCADAnyAppID, &entity, &position), kFailed);
  EXPECT_EQ(drawing->SetEntityCreator(creator), kOk);
  EXPECT_TRUE(IsValid(*drawing));
}

} // namespace
} // namespace Planora::Testing
