#include "Planora/TCADBoxIndex.h"

#include "Fundal/IStdInterfaceImp.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Planora/CADPointFamily.h"
#include "Planora/CADRecordEdit.h"
#include "Planora/ICADDrawingImp.h"
#include "Planora/ICADEntity.h"
#include "Planora/ICADStdEntitySelectorImp.h"
#include "Planora/ICADStdEntitySnapperImp.h"
#include "Planora/testing/TBoxSelector.h"
#include "PlanoraFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <random>
#include <utility>
#include <vector>

namespace Planora::Testing {
namespace {

using Fundal::kOk;
using Fundal::T_POINT2D;

// -- The index on its own ------------------------------------------------------------------------------

struct TRecords {
  std::vector<CADEntityDataHdr> records;
  explicit TRecords(size_t count) : records(count) {
    for (size_t i = 0; i < count; ++i) {
      CADEntityDataHdr& r = records[i];
      r.Size = sizeof r;
      r.Type = kCADKindPoint;
      const double x = static_cast<double>(i);
      r.BBox = {{x, 0, 0}, {x, 0, 0}, false};
    }
  }
};

std::vector<CADEntityDataHdr*> Ask(TCADBoxIndex& index, TCADIndexBox box) {
  std::span<CADEntityDataHdr* const> found;
  EXPECT_TRUE(index.Query(box, [](uint16_t, const void*) { return true; }, nullptr, false, found));
  return {found.begin(), found.end()};
}

TEST(TCADBoxIndex, AnswersInDrawingOrderAfterInsertionsAtBothEnds) {
  TRecords r(6);
  TCADBoxIndex index;
  EXPECT_FALSE(index.Built());
  index.Add(&r.records[5], false); // ignored: not built
  index.BeginBuild();
  index.Stage(&r.records[2]);
  index.Stage(&r.records[3]);
  ASSERT_TRUE(index.FinishBuild());
  index.Add(&r.records[1], /*first=*/true);
  index.Add(&r.records[4], /*first=*/false);
  index.Add(&r.records[0], /*first=*/true);
  const auto all = Ask(index, {-1, -1, 9, 1});
  EXPECT_EQ(all, (std::vector<CADEntityDataHdr*>{&r.records[0], &r.records[1], &r.records[2], &r.records[3],
                                                   &r.records[4]}));
  EXPECT_EQ(Ask(index, {0.5, -1, 2.5, 1}), (std::vector<CADEntityDataHdr*>{&r.records[1], &r.records[2]}));
}

TEST(TCADBoxIndex, KeepsRemovalsAndMovesAndSetsAsideWhatItCannotFile) {
  TRecords r(4);
  r.records[3].Type = kCADKindXLine; // reaches past its box
  TCADBoxIndex index;
  index.BeginBuild();
  for (CADEntityDataHdr& record : r.records) index.Stage(&record);
  ASSERT_TRUE(index.FinishBuild());
  const uint64_t before = index.Generation();
  index.Remove(&r.records[1]);
  r.records[0].BBox = {{50, 50, 0}, {51, 51, 0}, false};
  index.Update(&r.records[0]);
  EXPECT_GT(index.Generation(), before);
  EXPECT_FALSE(index.Holds(&r.records[1]));
  EXPECT_EQ(Ask(index, {-1, -1, 2.5, 1}), (std::vector<CADEntityDataHdr*>{&r.records[2], &r.records[3]}));
  EXPECT_EQ(Ask(index, {49, 49, 52, 52}), (std::vector<CADEntityDataHdr*>{&r.records[0], &r.records[3]}));
  r.records[2].BBox.empty = true; // without a box: asked by every question
  index.Update(&r.records[2]);
  EXPECT_EQ(Ask(index, {49, 49, 52, 52}),
            (std::vector<CADEntityDataHdr*>{&r.records[0], &r.records[2], &r.records[3]}));
  index.Forget();
  EXPECT_FALSE(index.Built());
  std::span<CADEntityDataHdr* const> found;
  EXPECT_FALSE(index.Query({0, 0, 1, 1}, [](uint16_t, const void*) { return true; }, nullptr,
                           false, found));
}

// A record kept aside whose image brings another kind (a rectangle written as a square) is asked for
// as the kind it has now, and leaves the other kind's list whole.
TEST(TCADBoxIndex, ARecordKeptAsideFollowsItsKindWhenItChanges) {
  TRecords r(3);
  for (CADEntityDataHdr& record : r.records) {
    record.Type = kCADKindRect;
    record.BBox.empty = true; // kept aside
  }
  TCADBoxIndex index;
  index.BeginBuild();
  for (CADEntityDataHdr& record : r.records) index.Stage(&record);
  ASSERT_TRUE(index.FinishBuild());
  r.records[0].Type = kCADKindSquare;
  index.Update(&r.records[0]);
  const auto askKind = [&](uint16_t kind) {
    std::span<CADEntityDataHdr* const> found;
    EXPECT_TRUE(index.Query({0, 0, 1, 1}, [](uint16_t k, const void* user) { return k == *static_cast<const uint16_t*>(user); },
                            &kind, false, found));
    return std::vector<CADEntityDataHdr*>(found.begin(), found.end());
  };
  EXPECT_EQ(askKind(kCADKindSquare), std::vector<CADEntityDataHdr*>{&r.records[0]});
  EXPECT_EQ(askKind(kCADKindRect), (std::vector<CADEntityDataHdr*>{&r.records[1], &r.records[2]}));
  index.Remove(&r.records[0]);
  index.Remove(&r.records[2]);
  EXPECT_EQ(askKind(kCADKindRect), std::vector<CADEntityDataHdr*>{&r.records[1]});
  EXPECT_TRUE(askKind(kCADKindSquare).empty());
}

// Large answers are put in drawing order by the keys' digits, with keys on both sides of the first build;
// a window question tells which boxes lie within its rectangle.
TEST(TCADBoxIndex, OrdersLargeAnswersAndTellsTheBoxesWithin) {
  TRecords r(900);
  TCADBoxIndex index;
  index.BeginBuild();
  for (size_t i = 300; i < 600; ++i) index.Stage(&r.records[i]);
  ASSERT_TRUE(index.FinishBuild());
  for (size_t i = 300; i-- > 0;) index.Add(&r.records[i], /*first=*/true);
  for (size_t i = 600; i < 900; ++i) index.Add(&r.records[i], /*first=*/false);
  std::vector<CADEntityDataHdr*> expected;
  for (CADEntityDataHdr& record : r.records) expected.push_back(&record);
  EXPECT_EQ(Ask(index, {-1, -1, 1000, 1}), expected);
  std::span<const TCADIndexCandidate> found;
  const TCADBoxIndex::LooseFilter all = [](uint16_t, const void*) { return true; };
  ASSERT_TRUE(index.QueryWithin({99.5, -1, 800.5, 1}, {150, -1, 700, 0}, all, nullptr, found));
  ASSERT_EQ(found.size(), 701u);
  for (size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].record, &r.records[100 + i]);
    EXPECT_EQ(found[i].boxWithin, 150 <= 100 + i && 100 + i <= 700) << i;
    if (i > 0) {
      EXPECT_LT(found[i - 1].key, found[i].key);
    }
  }
}

// The keys of records added and taken out again stay unused, so the kept ones lie sparse in the key
// range: dense, few sparse and many sparse answers each come back in drawing order, also where records
// were put first.
TEST(TCADBoxIndex, OrdersAnswersDenseOrSparseInTheKeyRange) {
  struct Case {
    size_t kept;
    size_t gap; // keys used up after each kept record
  };
  for (const Case c : {Case{300, 0}, Case{50, 300}, Case{300, 300}, Case{2, 1000}}) {
    TRecords r(c.kept + 1);
    CADEntityDataHdr& passing = r.records[c.kept];
    TCADBoxIndex index;
    index.BeginBuild();
    ASSERT_TRUE(index.FinishBuild());
    // The first half put first, each before the one before it; the rest at the end.
    for (size_t i = c.kept / 2; i-- > 0;) {
      index.Add(&r.records[i], /*first=*/true);
      for (size_t g = 0; g < c.gap; ++g) {
        index.Add(&passing, true);
        index.Remove(&passing);
      }
    }
    for (size_t i = c.kept / 2; i < c.kept; ++i) {
      index.Add(&r.records[i], /*first=*/false);
      for (size_t g = 0; g < c.gap; ++g) {
        index.Add(&passing, false);
        index.Remove(&passing);
      }
    }
    std::vector<CADEntityDataHdr*> expected;
    for (size_t i = 0; i < c.kept; ++i) expected.push_back(&r.records[i]);
    EXPECT_EQ(Ask(index, {-1, -1, 1e6, 1}), expected) << c.kept << " " << c.gap;
    const std::vector<CADEntityDataHdr*> middle(expected.begin() + c.kept / 4, expected.begin() + c.kept / 2 + 1);
    EXPECT_EQ(Ask(index, {c.kept / 4 - 0.5, -1, c.kept / 2 + 0.5, 1}), middle) << c.kept << " " << c.gap;
  }
}

// -- The drawing's questions against the walk over every record -------------------------------------------

// The standard selector behind another class: the drawing does not know it and walks every record.
class TWalkingSelector : public ICADEntitySelector, public virtual Fundal::IStdInterfaceImp {
public:
  explicit TWalkingSelector(ICADDrawing* drawing) : standard_(new ICADStdEntitySelectorImp(drawing)) {}
  int32_t SelectEntity(CADEntityDataHdr* record, CADSelectParams* params) override {
    return standard_->SelectEntity(record, params);
  }

private:
  Fundal::TOwnedPtr<ICADStdEntitySelectorImp> standard_;
};

// The standard snapper behind another class, likewise.
class TWalkingSnapper : public ICADEntitySnapper, public virtual Fundal::IStdInterfaceImp {
public:
  TWalkingSnapper() : standard_(new ICADStdEntitySnapperImp()) {}
  int32_t CheckSnapEnabled(uint32_t mode, CADSnapEnableParms* parms, uint32_t* index) override {
    return standard_->CheckSnapEnabled(mode, parms, index);
  }
  int32_t GetKElent(CADSnapKnownElems* elems, uint32_t key, CADSnapKnownElement** element,
                    uint32_t* index) override {
    return standard_->GetKElent(elems, key, element, index);
  }
  int32_t SnapEntity(CADSnapParms* parms) override { return standard_->SnapEntity(parms); }
  int32_t Snap2DPointsToXLines(ICADDrawing* drawing, Contara::IRecList* points, double tolerance) override {
    return standard_->Snap2DPointsToXLines(drawing, points, tolerance);
  }

private:
  Fundal::TOwnedPtr<ICADStdEntitySnapperImp> standard_;
};

// A seeded drawing of every kind the selector and snapper test by geometry, edited at random between the
// questions: insertions at both ends, moves, point changes, copies, deletions and turns (of polylines
// also in place, without an entity object); with `unannounced`, also the box changes the drawing hears
// of in no notice of a box: a record image written back over its record (an undo), and moves while a
// suppression bit is set.
class TRandomDrawing {
public:
  explicit TRandomDrawing(uint32_t seed, bool unannounced = false) : random_(seed), unannounced_(unannounced) {
    AddLayer(*drawing, "open", kCADLayerVisible | kCADLayerPrintable);
    AddLayer(*drawing, "hidden", kCADLayerPrintable);
    for (int i = 0; i < 120; ++i) AddOne();
  }

  // A polyline of 20 to 80 vertices stepping at random: a window that cuts it tests its vertices.
  void AddLongPolyline() {
    Points points{{Coordinate(), Coordinate()}};
    for (size_t n = 20 + Below(61); points.size() < n;) {
      const T_POINT2D& last = points.back();
      points.push_back({last.x + Coordinate() / 20, last.y + Coordinate() / 20});
    }
    EntityRef entity = AddPolyline(*drawing, points, Below(2) == 0);
    if (Below(8) == 0) RecordOf(entity.get())->Layer = 1;
  }

  void Edit() {
    std::vector<CADEntityDataHdr*> records = Records(*drawing);
    const auto pick = [&]() -> CADEntityDataHdr* { return records[Below(records.size())]; };
    if (unannounced_ && Below(3) == 0) return EditUnannounced(pick());
    switch (Below(6)) {
    case 0: AddOne(); return;
    case 1: {
      EntityRef entity = EntityOf(pick());
      const T_POINT2D delta{Coordinate() / 4, Coordinate() / 4};
      entity->ApplyDelta(&delta);
      return;
    }
    case 2: {
      EntityRef entity = EntityOf(pick());
      const T_POINT2D p{Coordinate(), Coordinate()};
      entity->SetPoint(0, &p);
      return;
    }
    case 3: {
      EntityRef entity = EntityOf(pick());
      ICADEntity* copy = nullptr;
      if (drawing->CloneEntity(entity.get(), &copy, Below(2) == 0 ? kCADInsertFirst : 0) == kOk) copy->Release();
      return;
    }
    case 4:
      if (records.size() > 20) {
        ICADEntity* entity = nullptr;
        drawing->GetEntityByID(pick()->RuntimeID, &entity);
        drawing->DeleteThisEntity(entity); // takes over the reference
      }
      return;
    default: {
      CADEntityDataHdr* record = pick();
      const T_POINT2D centre{Coordinate(), Coordinate()};
      // A polyline is also turned in place, as a walk over many selected records turns it.
      if (MapsInPlace(*record) && Below(2) == 0) {
        EXPECT_EQ(MapPolylineRecord(*drawing, *record, TRotatePoint(centre, 0.3)), kOk);
        return;
      }
      EntityOf(record)->ApplyRotation(&centre, 0.3);
      return;
    }
    }
  }

  double Coordinate() { return std::uniform_real_distribution<double>(-10.0, 110.0)(random_); }
  size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }

  DrawingPtr drawing = MakeDrawing();

private:
  static constexpr uint32_t kHidden = 0x4; // one of the suppression bits

  void EditUnannounced(CADEntityDataHdr* record) {
    EntityRef entity = EntityOf(record);
    const T_POINT2D delta{Coordinate() / 4, Coordinate() / 4};
    // The kinds whose geometry lies in the record itself, so that its image restores all of it.
    const bool wholeInRecord =
        record->Type != kCADKindPolyline && record->Type != kCADKindSpline && record->Type != kCADKindHatch;
    if (wholeInRecord && Below(2) == 0) {
      std::vector<double> image((record->Size + sizeof(double) - 1) / sizeof(double));
      std::memcpy(image.data(), record, record->Size);
      entity->ApplyDelta(&delta);
      EXPECT_EQ(entity->SetEntityData(reinterpret_cast<CADEntityDataHdr*>(image.data()), 1), kOk);
      return;
    }
    // Moved while suppressed; the bit is cleared at once, or by a later edit of the record.
    if (entity->CheckFlag(kCADFlagsSuppressed) == kOk && Below(2) == 0) {
      entity->ChangeFlag(kCADFlagsSuppressed, 0);
      return;
    }
    entity->ChangeFlag(kHidden, 1);
    entity->ApplyDelta(&delta);
    if (Below(2) == 0) entity->ChangeFlag(kHidden, 0);
  }

  EntityRef EntityOf(CADEntityDataHdr* record) {
    ICADEntity* entity = nullptr;
    EXPECT_EQ(drawing->GetEntityByID(record->RuntimeID, &entity), kOk);
    return Adopt(entity);
  }

  void AddOne() {
    static constexpr uint32_t kKinds[] = {kCADKindPoint, kCADKindLine,     kCADKindPolyline, kCADKindRect,
                                          kCADKindSquare, kCADKindCircle,  kCADKindArc,      kCADKindTriangle,
                                          kCADKindText,   kCADKindXLine,   kCADKindSpline};
    const uint32_t kind = kKinds[Below(std::size(kKinds))];
    const T_POINT2D at{Coordinate(), Coordinate()};
    // Some shapes shorter than the snapper's band test bounds: it snaps to them along their whole line.
    const double s = std::uniform_real_distribution<double>(0.0, Below(5) == 0 ? 0.3 : 12.0)(random_);
    const Points four = {at, {at.x + s, at.y + s / 3}, {at.x + s / 2, at.y + s}, {at.x - s / 2, at.y + s / 4}};
    const auto first = [&](size_t n) { return Points(four.begin(), four.begin() + n); };
    EntityRef entity;
    switch (kind) {
    case kCADKindPolyline: entity = AddPolyline(*drawing, four, Below(2) == 0); break;
    case kCADKindSpline: entity = AddSpline(*drawing, four); break;
    case kCADKindRect:
    case kCADKindSquare:
      entity = AddShape(*drawing, kind, {at, {at.x + s, at.y}, {at.x + s, at.y + s}, {at.x, at.y + s}});
      break;
    case kCADKindPoint: entity = AddShape(*drawing, kind, first(1)); break;
    case kCADKindArc:
    case kCADKindTriangle: entity = AddShape(*drawing, kind, first(3)); break;
    default: entity = AddShape(*drawing, kind, first(2)); break;
    }
    CADEntityDataHdr* record = RecordOf(entity.get());
    record->Layer = Below(8) == 0 ? 1 : 0;
    if (Below(10) == 0) entity->ChangeFlag(kCADFlagNotSelectable, 1);
  }

  std::mt19937 random_;
  bool unannounced_;
};

struct TSelectOutcome {
  int32_t answer;
  uint32_t changed, allCandidates;
  std::vector<CADEntityDataHdr*> selection;
  bool operator==(const TSelectOutcome&) const = default;
};

TSelectOutcome SelectWith(ICADDrawingImp& drawing, ICADEntitySelector* selector, CADSelectParams params,
                          const std::vector<CADEntityDataHdr*>& selectionBefore) {
  drawing.UnselectAll(nullptr, nullptr);
  for (CADEntityDataHdr* record : selectionBefore) drawing.AddEntityToSelection(record);
  drawing.SetEntitySelector(selector);
  const int32_t answer = drawing.Select(&params);
  return {answer, params.ChangedCount, params.AllCandidates, SelectionOf(drawing)};
}

CADSelectParams RandomPickOrWindow(TRandomDrawing& d) {
  CADSelectParams params{};
  params.size = sizeof params;
  params.Window = d.Below(2);
  params.SelectMode = d.Below(4) != 0;
  params.Pt1 = {d.Coordinate(), d.Coordinate()};
  params.Pt2 = {params.Pt1.x + d.Coordinate() / 2, params.Pt1.y - d.Coordinate() / 2};
  params.Tolerance = d.Below(5) == 0 ? 0.0 : d.Coordinate() / 20;
  params.KeepSelection = d.Below(2);
  params.StopAtFirst = d.Below(4) == 0;
  params.AllCandidates = d.Below(2);
  return params;
}

TEST(ICADDrawingBoxIndex, PicksAndWindowsAnswerAsTheWalkOnRandomDrawings) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    TRandomDrawing d(seed);
    ICADDrawingImp& drawing = *d.drawing;
    const Fundal::TOwnedPtr<ICADStdEntitySelectorImp> indexed(new ICADStdEntitySelectorImp(&drawing));
    const Fundal::TOwnedPtr<TWalkingSelector> walking(new TWalkingSelector(&drawing));
    for (int question = 0; question < 150; ++question) {
      d.Edit();
      const CADSelectParams params = RandomPickOrWindow(d);
      const std::vector<CADEntityDataHdr*> before = SelectionOf(drawing);
      const TSelectOutcome byIndex = SelectWith(drawing, indexed.get(), params, before);
      const TSelectOutcome byWalk = SelectWith(drawing, walking.get(), params, before);
      ASSERT_EQ(byIndex, byWalk) << "question " << question << " window " << params.Window;
      ASSERT_TRUE(IsValid(drawing));
    }
  }
}

// Windows over the whole drawing and windows that cut long polylines, by the index with the standard
// selector, and by the walk with a box selector that reads records only against one that needs the entity
// objects: each pair answers alike.
TEST(ICADDrawingBoxIndex, WholeDrawingAndPolylineWindowsAnswerAsTheWalk) {
  for (uint32_t seed = 21; seed <= 24; ++seed) {
    SCOPED_TRACE(seed);
    TRandomDrawing d(seed);
    for (int i = 0; i < 40; ++i) d.AddLongPolyline();
    ICADDrawingImp& drawing = *d.drawing;
    const Fundal::TOwnedPtr<ICADStdEntitySelectorImp> indexed(new ICADStdEntitySelectorImp(&drawing));
    const Fundal::TOwnedPtr<TWalkingSelector> walking(new TWalkingSelector(&drawing));
    const Fundal::TOwnedPtr<TRecordBoxSelector> recordsOnly(new TRecordBoxSelector());
    const Fundal::TOwnedPtr<TBoxSelector> withEntities(new TBoxSelector());
    for (int question = 0; question < 60; ++question) {
      if (question % 3 == 0) d.Edit();
      if (question % 5 == 0) d.AddLongPolyline();
      CADSelectParams params{};
      params.size = sizeof params;
      params.Window = 1;
      params.SelectMode = d.Below(4) != 0;
      const bool whole = d.Below(3) == 0;
      const double side = whole ? 1000.0 : d.Coordinate() / 2;
      params.Pt1 = whole ? T_POINT2D{-500, -500} : T_POINT2D{d.Coordinate(), d.Coordinate()};
      params.Pt2 = {params.Pt1.x + side, params.Pt1.y + side};
      params.Tolerance = d.Below(3) == 0 ? 0.0 : d.Coordinate() / 40;
      params.KeepSelection = d.Below(2);
      params.StopAtFirst = d.Below(6) == 0;
      params.AllCandidates = d.Below(2);
      const std::vector<CADEntityDataHdr*> before = SelectionOf(drawing);
      const TSelectOutcome byIndex = SelectWith(drawing, indexed.get(), params, before);
      const TSelectOutcome byWalk = SelectWith(drawing, walking.get(), params, before);
      ASSERT_EQ(byIndex, byWalk) << "question " << question << (whole ? " whole drawing" : "");
      const TSelectOutcome leanBoxes = SelectWith(drawing, recordsOnly.get(), params, before);
      const TSelectOutcome boxes = SelectWith(drawing, withEntities.get(), params, before);
      ASSERT_EQ(leanBoxes, boxes) << "question " << question;
      ASSERT_TRUE(IsValid(drawing));
    }
  }
}

// A pick at `at` with the standard selector, replacing the selection; answers the selection.
std::vector<CADEntityDataHdr*> PickAt(ICADDrawingImp& drawing, T_POINT2D at) {
  CADSelectParams params{};
  params.size = sizeof params;
  params.SelectMode = 1;
  params.Pt1 = at;
  params.Tolerance = 0.5;
  EXPECT_EQ(drawing.Select(&params), kOk);
  return SelectionOf(drawing);
}

TEST(ICADDrawingBoxIndex, StaysCurrentAcrossClearAndAnUnnamedBoxChange) {
  DrawingPtr drawing = MakeDrawing();
  AddLayer(*drawing, "open", kCADLayerVisible | kCADLayerPrintable);
  EntityRef line = AddLine(*drawing, {0, 0}, {10, 0});
  EXPECT_EQ(PickAt(*drawing, {5, 0}), std::vector<CADEntityDataHdr*>{RecordOf(line.get())}); // builds the index
  // A change the drawing hears of without the entity: the whole index is dropped and built again.
  KindOf<CADEntityData_Line>(line.get()).P2 = {10, 20};
  RecordOf(line.get())->BBox = {{0, 0, 0}, {10, 20, 0}, false};
  EXPECT_EQ(drawing->EntityBBoxChanged(nullptr), kOk);
  EXPECT_EQ(PickAt(*drawing, {5, 10}), std::vector<CADEntityDataHdr*>{RecordOf(line.get())});
  line = EntityRef();
  EXPECT_EQ(drawing->Clear(), kOk);
  AddLayer(*drawing, "open", kCADLayerVisible | kCADLayerPrintable);
  EntityRef next = AddLine(*drawing, {0, 0}, {10, 0});
  EXPECT_EQ(PickAt(*drawing, {5, 0}), std::vector<CADEntityDataHdr*>{RecordOf(next.get())});
  EXPECT_TRUE(PickAt(*drawing, {5, 10}).empty());
}

struct TSnapOutcome {
  int32_t answer;
  std::vector<CADSnapResult> results;
  bool operator==(const TSnapOutcome& other) const {
    const auto same = [](const CADSnapResult& a, const CADSnapResult& b) {
      return a.EntityID == b.EntityID && a.Mode == b.Mode && a.EnableIndex == b.EnableIndex &&
             a.Dist2 == b.Dist2 && a.Pt == b.Pt && a.Z == b.Z && a.ZElevation == b.ZElevation &&
             a.KnownIndex == b.KnownIndex && a.SubIndex == b.SubIndex && a.PartnerID == b.PartnerID;
    };
    return answer == other.answer &&
           std::equal(results.begin(), results.end(), other.results.begin(), other.results.end(), same);
  }
};

void PrintTo(const TSnapOutcome& outcome, std::ostream* out) {
  *out << "answer " << outcome.answer;
  for (const CADSnapResult& r : outcome.results)
    *out << "; mode " << std::hex << r.Mode << std::dec << " entry " << r.EnableIndex << " at (" << r.Pt.x << ", "
         << r.Pt.y << ") d2 " << r.Dist2 << " id " << r.EntityID;
}

TSnapOutcome SnapWith(ICADDrawingImp& drawing, ICADEntitySnapper* snapper, TSnapQuery& query, uint32_t most,
                      uint32_t onlySelected) {
  drawing.SetEntitySnapper(snapper);
  TCADSnapResultList<8> list;
  std::memset(static_cast<void*>(list.Results), 0, sizeof list.Results);
  CADFindSnapParms parms{};
  parms.size = sizeof parms;
  parms.KnownElems = &query.known;
  parms.EnableParms = &query.table;
  parms.MaxResults = most;
  parms.Results = list.List();
  parms.OnlySelected = onlySelected;
  const int32_t answer = drawing.FindSnap(&parms);
  return {answer, {list.Results, list.Results + list.Head.Count}};
}

// A random snap question answered through the index and by the walk.
std::pair<TSnapOutcome, TSnapOutcome> SnapBothWays(TRandomDrawing& d, ICADEntitySnapper* indexed,
                                                   ICADEntitySnapper* walking) {
  static constexpr uint32_t kModes[] = {CADSNAP_ENDPOINT, CADSNAP_MIDPOINT, CADSNAP_QUADRANT, CADSNAP_NEAREST,
                                        CADSNAP_CENTER,   CADSNAP_NODE,     CADSNAP_PERPENDICULAR};
  const double aperture = d.Coordinate() / 10;
  TSnapQuery query(aperture * aperture, {d.Coordinate(), d.Coordinate()});
  for (size_t i = 0, modes = 1 + d.Below(3); i < modes; ++i)
    query.AddMode(kModes[d.Below(std::size(kModes))], static_cast<int32_t>(d.Below(3)));
  query.AddReference({d.Coordinate(), d.Coordinate()});
  const uint32_t most = 1 + static_cast<uint32_t>(d.Below(8));
  const uint32_t onlySelected = d.Below(4) == 0;
  TSnapOutcome byIndex = SnapWith(*d.drawing, indexed, query, most, onlySelected);
  return {std::move(byIndex), SnapWith(*d.drawing, walking, query, most, onlySelected)};
}

TEST(ICADDrawingBoxIndex, SnapsAnswerAsTheWalkOnRandomDrawings) {
  for (uint32_t seed = 11; seed <= 15; ++seed) {
    SCOPED_TRACE(seed);
    TRandomDrawing d(seed);
    const Fundal::TOwnedPtr<ICADStdEntitySnapperImp> indexed(new ICADStdEntitySnapperImp());
    const Fundal::TOwnedPtr<TWalkingSnapper> walking(new TWalkingSnapper());
    for (int question = 0; question < 150; ++question) {
      d.Edit();
      const auto [byIndex, byWalk] = SnapBothWays(d, indexed.get(), walking.get());
      ASSERT_EQ(byIndex, byWalk) << "question " << question;
    }
  }
}

// Box changes without a notice of the box: a record image written over its record, as an undo does, and
// moves while a suppression bit is set, which picks skip but snaps do not. Each question is answered
// through the index and by the walk; none may differ.
TEST(ICADDrawingBoxIndex, AnswersAsTheWalkAfterRecordImagesAndSuppressedMoves) {
  uint32_t questions = 0, differing = 0;
  for (uint32_t seed = 31; seed <= 36; ++seed) {
    SCOPED_TRACE(seed);
    TRandomDrawing d(seed, /*unannounced=*/true);
    ICADDrawingImp& drawing = *d.drawing;
    const Fundal::TOwnedPtr<ICADStdEntitySelectorImp> indexedSelector(new ICADStdEntitySelectorImp(&drawing));
    const Fundal::TOwnedPtr<TWalkingSelector> walkingSelector(new TWalkingSelector(&drawing));
    const Fundal::TOwnedPtr<ICADStdEntitySnapperImp> indexedSnapper(new ICADStdEntitySnapperImp());
    const Fundal::TOwnedPtr<TWalkingSnapper> walkingSnapper(new TWalkingSnapper());
    for (int question = 0; question < 150; ++question, questions += 2) {
      d.Edit();
      const CADSelectParams params = RandomPickOrWindow(d);
      const std::vector<CADEntityDataHdr*> before = SelectionOf(drawing);
      const TSelectOutcome byIndex = SelectWith(drawing, indexedSelector.get(), params, before);
      const TSelectOutcome byWalk = SelectWith(drawing, walkingSelector.get(), params, before);
      differing += byIndex == byWalk ? 0 : 1;
      ASSERT_TRUE(IsValid(drawing));
      const auto [snapByIndex, snapByWalk] = SnapBothWays(d, indexedSnapper.get(), walkingSnapper.get());
      differing += snapByIndex == snapByWalk ? 0 : 1;
    }
  }
  EXPECT_EQ(differing, 0u) << "of " << questions << " questions";
}

} // namespace
} // namespace Planora::Testing
