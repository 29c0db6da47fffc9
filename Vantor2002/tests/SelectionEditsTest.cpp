// The selection edits of the rectified-image window, driven through its tool completions: the project
// records and vectors behind the selected entities against shapely's affine transforms (image and
// world), copies, align, stretch, offset and the grip drags.
#include "imagewindows/SelectionEdits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Contara/ITaggedValSet.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Fundal/testing/ShellWord.h"
#include "GeoreferenceFixtures.h"
#include "Gestra/ITool.h"
#include "Penvale/CADToolRecords.h"
#include "Penvale/ICADToolOffset.h"
#include "Pictal/GfxPointMap.h"
#include "Planora/CADEntityData.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADDrawingImp.h"
#include "Planora/ICADEntity.h"
#include "Planora/ICADEntityHatch.h"
#include "HatchRegistryFixture.h"
#include "IdTextLoader.h"
#include "Ordonna/testing/TRecordingCmdIOTarget.h"
#include "Planora/ICADEntityHatchImp.h"
#include "RctfdToolFixtures.h"
#include "TProjectFormFixtures.h"
#include "TScriptedDialogService.h"
#include "Vcl/tests/TempFolder.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectorHatch.h"
#include "VantorLib/IVantorVectorHatchImp.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "VantorLib/VantorModelRecords.h"
#include "shell/TMainForm.h"
#include "VantorLib/VantorVectorTypes.h"
#include "VantorLib/VantorVectorsExportParms.h"
#include "dialogs/TVantorDialog.h"
#include "imagewindows/RctfdToolCompletion.h"
#include "imagewindows/SelectionCommands.h"
#include "imagewindows/VectorEntities.h"
#include "imagewindows/ZoomedFrame.h"
#include "shell/AppHatchRegistry.h"
#include "shell/DataTables.h"
#include "shell/ObjPropsAggregate.h"
#include "shell/SelectionProps.h"
#include "shell/TMainFormDataLinker.h"

namespace Vantor {
namespace {

using Fundal::kOk;
using Fundal::T_POINT2D;
using Gestra::ToolEventCoords;
using VantorTesting::Click;
using VantorTesting::TScriptedDialogService;
using VantorTesting::TypeText;
using VantorTesting::WorldOfPixel;
using Points = std::vector<T_POINT2D>;

constexpr double kTol = 1e-9;
constexpr char kOracle[] = ORTIVEX_SOURCE_ROOT "/Vantor2002/tests/selection_edits_oracle.py";

// -- The window with its records --------------------------------------------------------------------------

// What stands behind one entity, as the project holds it.
struct TItem {
  Points image, world; // world: x and y of the vertices (a control point's object point; none for measures)
};

struct TEditRig : VantorTesting::TRctfdToolRig {
  VantorLib::IVantorRectifiedImage& Image() const { return *project.rectified; }

  Fundal::TRefPtr<VantorLib::IVantorVectors> Vectors() const {
    VantorLib::IVantorVectors* vectors = nullptr;
    EXPECT_EQ(Image().GetVectors(&vectors), kOk);
    return Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(vectors);
  }

  uint32_t AddControlPoint(const T_POINT2D& at) {
    VantorLib::VantorRctfdGCPoint point{};
    point.size = sizeof point;
    point.id = 0xFFFFFFFF;
    Image().NewGCPointCode("P", point.code);
    point.photoPt = at;
    const T_POINT2D world = WorldOfPixel(at);
    point.objPt = {world.x, world.y, 1.5};
    EXPECT_EQ(Image().AddGCPoint(&point, nullptr), kOk);
    return point.id;
  }

  void AddMeasure(bool known, const T_POINT2D& a, const T_POINT2D& b) {
    VantorLib::VantorRctfdMeasure measure{};
    measure.size = sizeof measure;
    measure.id = 0xFFFFFFFF;
    measure.p1 = a;
    measure.p2 = b;
    measure.length = 7; // a known measure keeps what the user gave
    if (known) {
      Image().NewKnownMeasureCode("K", measure.code);
      EXPECT_EQ(Image().AddKnownMeasure(&measure, nullptr), kOk);
    } else {
      Image().NewComputedMeasureCode("C", measure.code);
      EXPECT_EQ(Image().AddComputedMeasure(&measure, nullptr), kOk);
    }
  }

  // A vector whose world points are the transform's of its image points.
  void AddVector(int32_t kind, const Points& image) {
    VantorTesting::AddVectorTo(*Vectors().get(), kind, image, WorldOfPixel);
  }

  // The entities of every record and vector, all selected.
  void ShowAndSelectAll() {
    form->LoadDrawingEntities();
    ASSERT_EQ(form->Drawing()->SelectAll(nullptr, nullptr), kOk);
  }

  uint32_t EntityCount() const {
    uint32_t n = 0;
    form->Drawing()->GetEntityCount(&n);
    return n;
  }

  std::vector<VantorLib::VantorRctfdGCPoint> ControlPoints() const {
    return VantorTesting::ControlPointsOf(Image());
  }

  std::vector<VantorLib::VantorRctfdMeasure> Measures(bool known) const {
    std::vector<VantorLib::VantorRctfdMeasure> out;
    uint32_t n = 0;
    known ? Image().GetKnownMeasureCount(&n) : Image().GetComputedMeasureCount(&n);
    for (uint32_t i = 0; i < n; ++i) {
      VantorLib::VantorRctfdMeasure m{};
      m.size = sizeof m;
      EXPECT_EQ(known ? Image().GetKnownMeasure(i, &m) : Image().GetComputedMeasure(i, &m), kOk);
      out.push_back(m);
    }
    return out;
  }

  Fundal::TRefPtr<VantorLib::IVantorVector> VectorAt(uint32_t index) const {
    VantorLib::IVantorVector* vector = nullptr;
    EXPECT_EQ(Vectors()->GetVectorByIndex(index, &vector), kOk);
    return Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(vector);
  }

  uint32_t VectorCount() const {
    uint32_t n = 0;
    Vectors()->GetCount(&n);
    return n;
  }

  TItem VectorItem(uint32_t index) const {
    TItem item;
    const auto vector = VectorAt(index);
    for (const VantorLib::VantorVectorVertex& v : VantorLib::Testing::VerticesOf(*vector.get())) {
      item.image.push_back(v.image);
      item.world.push_back({v.world.x, v.world.y});
    }
    return item;
  }

  // Every record and vector, in a fixed order: control points, known and computed measures, vectors.
  std::vector<TItem> Items() const {
    std::vector<TItem> items;
    for (const auto& p : ControlPoints()) items.push_back({{p.photoPt}, {{p.objPt.x, p.objPt.y}}});
    for (const bool known : {true, false})
      for (const auto& m : Measures(known)) items.push_back({{m.p1, m.p2}, {}});
    for (uint32_t i = 0; i < VectorCount(); ++i) items.push_back(VectorItem(i));
    return items;
  }

  // The entity that shows the record or vector whose identifier slot 0 holds.
  Fundal::TRefPtr<Planora::ICADEntity> EntityWithSlot(uint16_t kind, uint32_t appId, uintptr_t slot) const {
    for (uint32_t i = 0; i < EntityCount(); ++i) {
      Planora::ICADEntity* entity = nullptr;
      EXPECT_EQ(form->Drawing()->GetEntityAt(i, &entity), kOk);
      auto held = Fundal::TRefPtr<Planora::ICADEntity>::Adopt(entity);
      uint16_t k = 0;
      uint32_t a = 0;
      uintptr_t value = 0;
      entity->GetIntfID(&k);
      entity->GetAppID(&a);
      entity->GetAppData(0, &value);
      if (k == kind && a == appId && value == slot) return held;
    }
    ADD_FAILURE() << "no entity of kind " << kind << " for " << slot;
    return {};
  }

  Fundal::TRefPtr<Planora::ICADEntity> EntityOfVector(uint32_t index) const {
    VantorLib::VantorVectorRuntimeID_Dymmy id = 0;
    VectorAt(index)->GetRuntimeID(&id);
    for (uint32_t i = 0; i < EntityCount(); ++i) {
      Planora::ICADEntity* entity = nullptr;
      form->Drawing()->GetEntityAt(i, &entity);
      auto held = Fundal::TRefPtr<Planora::ICADEntity>::Adopt(entity);
      uintptr_t value = 0;
      entity->GetAppData(0, &value);
      if (value == id) return held;
    }
    ADD_FAILURE() << "no entity for vector " << index;
    return {};
  }

  // Tells the window that the tool `name` finished its cycle with `record`.
  template <class Record>
  int32_t Done(const char* name, Record record) {
    record.hdr.size = sizeof record;
    record.hdr.code = Gestra::kToolNotifyActionDone;
    return RctfdToolActionDone(*form, Tool(name), &record.hdr);
  }
};

uint32_t AppIdOf(bool known) { return known ? kAppIdKnownMeasure : kAppIdComputedMeasure; }

// The entity's points in order (some kinds do not tell their count: read until one is refused).
Points EntityPoints(Planora::ICADEntity& entity) {
  Points out;
  uint32_t n = 0;
  if (entity.GetPtCount(&n) != kOk) n = 64;
  for (T_POINT2D p{}; out.size() < n && entity.GetPoint(static_cast<uint32_t>(out.size()), &p) == kOk;) out.push_back(p);
  return out;
}

void ExpectNear(const Points& got, const Points& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, kTol) << what << " point " << i;
    EXPECT_NEAR(got[i].y, want[i].y, kTol) << what << " point " << i;
  }
}

// -- The oracle -------------------------------------------------------------------------------------------

// shapely's answer for each point set of `sets` under `op` (a line the oracle reads: "rotate cx cy
// radians" ...), in one run of the oracle.
std::vector<Points> Oracle(const std::string& op, const std::vector<Points>& sets) {
  const OrtivexTest::TTempFolder folder;
  const std::string input = folder.File("points.txt");
  {
    std::ofstream out(input);
    out.precision(17);
    for (const Points& points : sets) {
      out << op << "\n";
      for (const T_POINT2D& p : points) out << p.x << " " << p.y << "\n";
      out << "end\n";
    }
  }
  std::istringstream answer(VantorTesting::CommandOutput(
      "/usr/bin/python3 " + Fundal::Testing::ShellWord(kOracle) + " < '" + input + "'"));
  std::vector<Points> out;
  for (const Points& points : sets) {
    out.emplace_back();
    for (T_POINT2D p{}; out.back().size() < points.size() && answer >> p.x >> p.y;) out.back().push_back(p);
  }
  return out;
}

Points Oracle(const std::string& op, const Points& points) { return Oracle(op, std::vector<Points>{points}).front(); }

std::string Words(const char* op, std::initializer_list<double> values) {
  std::ostringstream s;
  s.precision(17);
  s << op;
  for (const double v : values) s << " " << v;
  return s.str();
}

// -- Affine edits against shapely --------------------------------------------------------------------------

// Something of every kind a selection holds: a control point, both measures and a vector of each kind.
void AddOneOfEach(TEditRig& rig) {
  using namespace VantorLib;
  rig.AddControlPoint({40, 30});
  rig.AddMeasure(true, {60, 20}, {90, 45});
  rig.AddMeasure(false, {15, 120}, {75, 100});
  const Points square{{200, 200}, {200, 240}, {240, 240}, {240, 200}};
  const Points rectangle{{100, 150}, {100, 190}, {170, 190}, {170, 150}};
  const Points triangle{{20, 200}, {60, 260}, {90, 210}};
  const Points chain{{120, 20}, {150, 60}, {190, 30}, {230, 70}};
  const struct {
    int32_t kind;
    Points image;
  } vectors[] = {{kVectorSquare, square},
                 {kVectorRectangle, rectangle},
                 {kVectorPolygon, triangle},
                 {kVectorCircle, {{300, 100}, {325, 100}}},
                 {kVectorArc, {{260, 180}, {290, 210}, {320, 180}}},
                 {kVectorPolyline, chain},
                 {kVectorText, {{30, 280}, {80, 285}}},
                 {kVectorPoint, {{350, 250}}},
                 {kVectorLine, {{10, 60}, {50, 90}}},
                 {kVectorSpline, chain},
                 {kVectorConstructionLine, {{300, 20}, {340, 60}}}};
  for (const auto& v : vectors) rig.AddVector(v.kind, v.image);
  rig.ShowAndSelectAll();
}

struct TAffineCase {
  const char* name;
  // The tool's record and the oracle's operations in image and in world coordinates.
  int32_t (*run)(TEditRig& rig, std::string& imageOp, std::string& worldOp);
};

ToolEventCoords At(TEditRig& rig, const T_POINT2D& p) { return rig.CoordsAt(p); }

int32_t RunMove(TEditRig& rig, std::string& imageOp, std::string& worldOp) {
  const T_POINT2D a{50, 40}, b{73.5, -12.25};
  const T_POINT2D wa = WorldOfPixel(a), wb = WorldOfPixel(b);
  imageOp = Words("translate", {b.x - a.x, b.y - a.y});
  worldOp = Words("translate", {wb.x - wa.x, wb.y - wa.y});
  EXPECT_EQ(rig.owner->SelectToolByName("_dragmove"), kOk);
  return rig.Done("_dragmove", Penvale::ToolNotifyTwoPoints{{}, At(rig, a), At(rig, b)});
}

int32_t RunRotate(TEditRig& rig, std::string& imageOp, std::string& worldOp) {
  const T_POINT2D c{120, 80};
  const T_POINT2D wc = WorldOfPixel(c);
  imageOp = Words("rotate", {c.x, c.y, 0.7});
  worldOp = Words("rotate", {wc.x, wc.y, 0.7});
  return rig.Done("_rotate", Penvale::ToolNotifyTwoPointsValue{{}, At(rig, c), At(rig, {200, 90}), 0.7});
}

int32_t RunScale(TEditRig& rig, std::string& imageOp, std::string& worldOp) {
  const T_POINT2D c{120, 80};
  const T_POINT2D wc = WorldOfPixel(c);
  imageOp = Words("scale", {c.x, c.y, 1.75});
  worldOp = Words("scale", {wc.x, wc.y, 1.75});
  return rig.Done("_scale", Penvale::ToolNotifyTwoPointsValue{{}, At(rig, c), At(rig, {200, 90}), 1.75});
}

int32_t RunMirror(TEditRig& rig, std::string& imageOp, std::string& worldOp) {
  const T_POINT2D a{10, 20}, b{200, 150};
  const T_POINT2D wa = WorldOfPixel(a), wb = WorldOfPixel(b);
  imageOp = Words("mirror", {a.x, a.y, b.x, b.y});
  worldOp = Words("mirror", {wa.x, wa.y, wb.x, wb.y});
  return rig.Done("_mirror", Penvale::ToolNotifyTwoPoints{{}, At(rig, a), At(rig, b)});
}

class AffineEdit : public ::testing::TestWithParam<TAffineCase> {};

TEST_P(AffineEdit, MovesRecordsVectorsAndEntitiesAsShapely) {
  TEditRig rig;
  AddOneOfEach(rig);
  const std::vector<TItem> before = rig.Items();
  const uint32_t entities = rig.EntityCount();
  std::string imageOp, worldOp;
  ASSERT_EQ(GetParam().run(rig, imageOp, worldOp), kOk);

  const std::vector<TItem> after = rig.Items();
  ASSERT_EQ(after.size(), before.size()) << "a move makes nothing new";
  EXPECT_EQ(rig.EntityCount(), entities);
  std::vector<Points> images, worlds;
  for (const TItem& item : before) {
    images.push_back(item.image);
    worlds.push_back(item.world);
  }
  const std::vector<Points> wantImages = Oracle(imageOp, images), wantWorlds = Oracle(worldOp, worlds);
  for (size_t i = 0; i < before.size(); ++i) {
    ExpectNear(after[i].image, wantImages[i], "image of item " + std::to_string(i));
    ExpectNear(after[i].world, wantWorlds[i], "world of item " + std::to_string(i));
  }
  // The entities show the records' new places.
  const auto point = rig.ControlPoints().at(0);
  EXPECT_NEAR(point.objPt.z, 1.5, kTol) << "z stays";
  ExpectNear(EntityPoints(*rig.EntityWithSlot(Planora::kCADKindPoint, kAppIdControlPoint, point.id).get()), {point.photoPt},
             "control point entity");
  for (const bool known : {true, false}) {
    const auto m = rig.Measures(known).at(0);
    ExpectNear(EntityPoints(*rig.EntityWithSlot(Planora::kCADKindLine, AppIdOf(known), m.id).get()), {m.p1, m.p2},
               "measure entity");
  }
  const uint32_t line = 8, polyline = 5;
  for (const uint32_t v : {line, polyline})
    ExpectNear(EntityPoints(*rig.EntityOfVector(v).get()), rig.VectorItem(v).image, "vector entity");
  EXPECT_EQ(rig.ActiveName(), "_select");
}

INSTANTIATE_TEST_SUITE_P(SelectionEdits, AffineEdit,
                         ::testing::Values(TAffineCase{"Move", RunMove}, TAffineCase{"Rotate", RunRotate},
                                           TAffineCase{"Scale", RunScale}, TAffineCase{"Mirror", RunMirror}),
                         [](const auto& info) { return std::string(info.param.name); });

// -- Measures -------------------------------------------------------------------------------------------

double WorldLength(const VantorLib::VantorRctfdMeasure& m) {
  const T_POINT2D a = WorldOfPixel(m.p1), b = WorldOfPixel(m.p2);
  return std::hypot(b.x - a.x, b.y - a.y);
}

TEST(ScaleSelection, ComputedMeasureTakesItsNewLengthKnownKeepsTheGivenOne) {
  TEditRig rig;
  rig.AddMeasure(true, {60, 20}, {90, 45});
  rig.AddMeasure(false, {15, 120}, {75, 100});
  rig.ShowAndSelectAll();
  ASSERT_EQ(rig.Done("_scale", Penvale::ToolNotifyTwoPointsValue{{}, rig.CoordsAt({0, 0}), rig.CoordsAt({1, 0}), 2.5}),
            kOk);
  const auto computed = rig.Measures(false).at(0);
  EXPECT_NEAR(computed.length, 2.5 * 0.02 * std::hypot(60, 20), kTol);
  EXPECT_NEAR(computed.length, WorldLength(computed), kTol);
  EXPECT_EQ(computed.flags & VantorLib::kMeasureInMetres, VantorLib::kMeasureInMetres);
  EXPECT_EQ(rig.Measures(true).at(0).length, 7);
}

TEST(StretchSelection, MovesOnlyTheEndsInsideTheWindowBoundsIncluded) {
  TEditRig rig;
  rig.AddMeasure(false, {15, 120}, {75, 100});
  rig.AddMeasure(true, {60, 20}, {90, 45});
  rig.AddControlPoint({200, 150});
  rig.AddControlPoint({300, 150});
  rig.ShowAndSelectAll();
  // The window (70, 40)-(210, 150) holds the computed measure's second end (on no bound), the known
  // measure's second end and the first control point (on the bottom bound).
  const auto p = [&](double x, double y) { return rig.CoordsAt({x, y}); };
  ASSERT_EQ(rig.Done("_stretch", Penvale::ToolNotifyFourPoints{{}, p(70, 40), p(210, 150), p(0, 0), p(5, -10)}), kOk);
  const auto computed = rig.Measures(false).at(0);
  ExpectNear({computed.p1, computed.p2}, {{15, 120}, {80, 90}}, "computed measure");
  EXPECT_NEAR(computed.length, WorldLength(computed), kTol) << "the length follows the moved end";
  const auto known = rig.Measures(true).at(0);
  ExpectNear({known.p1, known.p2}, {{60, 20}, {95, 35}}, "known measure");
  const auto points = rig.ControlPoints();
  ExpectNear({points[0].photoPt, points[1].photoPt}, {{205, 140}, {300, 150}}, "control points");
  const T_POINT2D shift = WorldOfPixel({5, -10}), origin = WorldOfPixel({0, 0});
  const T_POINT2D moved = WorldOfPixel({200, 150});
  EXPECT_NEAR(points[0].objPt.x, moved.x + shift.x - origin.x, kTol);
  EXPECT_NEAR(points[0].objPt.y, moved.y + shift.y - origin.y, kTol);
  ExpectNear(EntityPoints(*rig.EntityWithSlot(Planora::kCADKindLine, kAppIdKnownMeasure, known.id).get()), {known.p1, known.p2},
             "known measure entity");
  EXPECT_EQ(rig.ActiveName(), "_select");
}

// -- Copies ----------------------------------------------------------------------------------------------

TEST(DragCopySelection, AddsMovedCopiesWithNewIdsAndCodesAndLeavesTheOriginals) {
  TEditRig rig;
  rig.AddControlPoint({40, 30});
  rig.AddMeasure(true, {60, 20}, {90, 45});
  rig.AddMeasure(false, {15, 120}, {75, 100});
  rig.AddVector(VantorLib::kVectorLine, {{10, 60}, {50, 90}});
  rig.ShowAndSelectAll();
  const std::vector<TItem> before = rig.Items();
  const uint32_t entities = rig.EntityCount();
  const auto originalPoint = rig.ControlPoints().at(0);
  ASSERT_EQ(rig.owner->SelectToolByName("_dragcopy"), kOk);
  ASSERT_EQ(rig.Done("_dragcopy", Penvale::ToolNotifyTwoPoints{{}, rig.CoordsAt({0, 0}), rig.CoordsAt({10, -5})}), kOk);

  EXPECT_EQ(rig.EntityCount(), entities + 4);
  const std::vector<TItem> after = rig.Items();
  ASSERT_EQ(after.size(), 8u);
  // Records come in their kinds' order: original, copy.
  const size_t originals[] = {0, 2, 4, 6}, copies[] = {1, 3, 5, 7};
  const size_t was[] = {0, 1, 2, 3};
  for (size_t i = 0; i < 4; ++i) {
    ExpectNear(after[originals[i]].image, before[was[i]].image, "original " + std::to_string(i));
    ExpectNear(after[copies[i]].image, Oracle("translate 10 -5", before[was[i]].image), "copy " + std::to_string(i));
  }
  const auto points = rig.ControlPoints();
  EXPECT_NE(points[1].id, originalPoint.id);
  EXPECT_STRNE(points[1].code, originalPoint.code);
  const T_POINT2D shift = WorldOfPixel({10, -5}), origin = WorldOfPixel({0, 0});
  EXPECT_NEAR(points[1].objPt.x, originalPoint.objPt.x + shift.x - origin.x, kTol);
  EXPECT_NEAR(points[1].objPt.z, 1.5, kTol);
  ExpectNear(EntityPoints(*rig.EntityWithSlot(Planora::kCADKindPoint, kAppIdControlPoint, points[1].id).get()), {points[1].photoPt},
             "the copy's entity");
  for (const bool known : {true, false}) {
    const auto measures = rig.Measures(known);
    EXPECT_NE(measures[1].id, measures[0].id);
    EXPECT_STRNE(measures[1].code, measures[0].code);
    ExpectNear(EntityPoints(*rig.EntityWithSlot(Planora::kCADKindLine, AppIdOf(known), measures[1].id).get()),
               {measures[1].p1, measures[1].p2}, "the measure copy's entity");
  }
  ExpectNear(EntityPoints(*rig.EntityOfVector(1).get()), after[7].image, "the vector copy's entity");
}

// -- Align ---------------------------------------------------------------------------------------------

// Points whose turn (angle of p2 - p4 minus that of p1 - p3) is `degrees`.
void TurnOf(double degrees, T_POINT2D (&p)[4]) {
  const double a = degrees * std::numbers::pi / 180;
  p[0] = {5, 5};
  p[2] = {4, 5}; // p1 - p3 points along +x
  p[1] = {20, 30};
  p[3] = {20 - std::cos(a), 30 - std::sin(a)};
}

// The turn is taken in the one frame the align was given in (the two frames turn alike only under a
// similarity), brought into (-180, 180] degrees.
TEST(AlignAngle, IsTheTurnOfItsFrameWithinAHalfTurn) {
  const struct {
    double turn, want;
  } rows[] = {{179, 179}, {-179, -179}, {30, 30}, {-10, -10}, {90, 90}, {180, 180}, {-170, -170}};
  for (const auto& row : rows) {
    T_POINT2D points[4];
    TurnOf(row.turn, points);
    EXPECT_NEAR(AlignAngle(points) * 180 / std::numbers::pi, row.want, 1e-9) << row.turn;
  }
}

TEST(AlignAngle, ZeroDirectionsGiveNoTurn) {
  const T_POINT2D same[4] = {{1, 2}, {3, 4}, {1, 2}, {3, 4}};
  EXPECT_EQ(AlignAngle(same), 0);
}

TEST(AlignSelection, BringsTheFirstPairTogetherAndTurnsTheSecondOntoIt) {
  TEditRig rig;
  rig.AddVector(VantorLib::kVectorLine, {{10, 10}, {30, 10}});
  rig.AddControlPoint({30, 10});
  rig.ShowAndSelectAll();
  const auto p = [&](double x, double y) { return rig.CoordsAt({x, y}); };
  ASSERT_EQ(rig.Done("_align", Penvale::ToolNotifyFourPoints{{}, p(10, 10), p(100, 100), p(30, 10), p(100, 120)}), kOk);
  const TItem line = rig.VectorItem(0);
  ExpectNear(line.image, {{100, 100}, {100, 120}}, "image");
  ExpectNear(line.world, {WorldOfPixel({100, 100}), WorldOfPixel({100, 120})}, "world");
  const auto point = rig.ControlPoints().at(0);
  ExpectNear({point.photoPt, {point.objPt.x, point.objPt.y}}, {{100, 120}, WorldOfPixel({100, 120})}, "control point");
  EXPECT_EQ(rig.ActiveName(), "_select");
}

// -- Offset ----------------------------------------------------------------------------------------------

TEST(OffsetSelection, ByDistanceCopiesVectorsStoresTheWorldDistanceAndDropsRefusedCopies) {
  TEditRig rig;
  rig.AddControlPoint({40, 30});
  rig.AddVector(VantorLib::kVectorLine, {{20, 100}, {220, 100}});
  rig.AddVector(VantorLib::kVectorPoint, {{300, 200}});
  rig.ShowAndSelectAll();
  const uint32_t entities = rig.EntityCount();
  ASSERT_EQ(rig.owner->SelectToolByName("_offset"), kOk);
  const auto p = [&](double x, double y) { return rig.CoordsAt({x, y}); };
  ASSERT_EQ(rig.Done("_offset", Penvale::ToolNotifyThreePoints{{}, p(10, 10), p(10, 30), p(50, 130)}), kOk);

  ASSERT_EQ(rig.VectorCount(), 3u) << "the point refuses an offset: its copy is gone again";
  EXPECT_EQ(rig.EntityCount(), entities + 1);
  ExpectNear(rig.VectorItem(0).image, {{20, 100}, {220, 100}}, "the selected line stays");
  const TItem copy = rig.VectorItem(2);
  ExpectNear(copy.image, {{20, 120}, {220, 120}}, "image");
  ExpectNear(copy.world, {WorldOfPixel({20, 120}), WorldOfPixel({220, 120})}, "world");
  ExpectNear(EntityPoints(*rig.EntityOfVector(2).get()), copy.image, "the copy's entity");
  EXPECT_EQ(rig.ControlPoints().size(), 1u);
  double stored = 0;
  rig.form->DocumentSettings()->EasyGetFloatValue(nullptr, 3, &stored);
  EXPECT_NEAR(stored, 0.4, kTol);
  EXPECT_EQ(rig.ActiveName(), "_offset");
}

TEST(OffsetSelection, ThroughAPointInTheToolsSecondMode) {
  TEditRig rig;
  rig.AddVector(VantorLib::kVectorLine, {{20, 100}, {220, 100}});
  rig.ShowAndSelectAll();
  rig.form->DocumentSettings()->RepFloatValue(3, 9.0);
  ASSERT_EQ(rig.owner->SelectToolByName("_offset"), kOk);
  auto* tool = dynamic_cast<Penvale::ICADToolOffset*>(rig.Tool("_offset"));
  ASSERT_NE(tool, nullptr);
  ASSERT_EQ(tool->SetMode(1), kOk);
  const auto p = [&](double x, double y) { return rig.CoordsAt({x, y}); };
  ASSERT_EQ(rig.Done("_offset", Penvale::ToolNotifyThreePoints{{}, p(70, 150), p(70, 150), p(70, 150)}), kOk);
  ASSERT_EQ(rig.VectorCount(), 2u);
  ExpectNear(rig.VectorItem(1).image, {{20, 150}, {220, 150}}, "image");
  double stored = 0;
  rig.form->DocumentSettings()->EasyGetFloatValue(nullptr, 3, &stored);
  EXPECT_EQ(stored, 9.0) << "only a distance is stored";
}

// A copy the offset would leave on its figure is a second figure no one sees: it is not made, and the
// command line says why; the figure the offset moves is copied all the same.
TEST(OffsetSelection, ACopyThatWouldLieOnItsFigureIsNotMadeAndSaid) {
  const VantorTesting::TIdTextLoader texts;
  OrdonnaTesting::TRecordingCmdIOTarget said;
  Ordonna::ICmdIOTarget* const saved = AppCmdIOTarget;
  AppCmdIOTarget = &said;
  TEditRig rig;
  // Beside none of the chain's edges: (300, 10) lies past both ends of each.
  rig.AddVector(VantorLib::kVectorPolyline, {{20, 100}, {120, 100}, {120, 200}});
  rig.AddVector(VantorLib::kVectorLine, {{250, 20}, {350, 20}});
  rig.ShowAndSelectAll();
  ASSERT_EQ(rig.owner->SelectToolByName("_offset"), kOk);
  const auto p = [&](double x, double y) { return rig.CoordsAt({x, y}); };
  ASSERT_EQ(rig.Done("_offset", Penvale::ToolNotifyThreePoints{{}, p(10, 10), p(10, 30), p(300, 10)}), kOk);
  AppCmdIOTarget = saved;
  ASSERT_EQ(rig.VectorCount(), 3u) << "the line's copy only";
  ExpectNear(rig.VectorItem(2).image, {{250, 0}, {350, 0}}, "the line's copy");
  EXPECT_EQ(said.Lines(), std::vector<std::string>{"#22520"});
}

// -- Set Z ------------------------------------------------------------------------------------------------

TEST(SetZOfSelection, GivesVectorsAndControlPointsThePointsZ) {
  TEditRig rig;
  rig.AddControlPoint({40, 30});
  rig.AddVector(VantorLib::kVectorLine, {{20, 100}, {220, 100}});
  rig.ShowAndSelectAll();
  ASSERT_EQ(rig.Done("_setz", Penvale::ToolNotifyOnePoint{{}, rig.CoordsAt({1, 1}, 4.25)}), kOk);
  EXPECT_EQ(rig.ControlPoints().at(0).objPt.z, 4.25);
  double z = 0;
  rig.VectorAt(0)->GetZ(&z);
  EXPECT_EQ(z, 4.25);
  ASSERT_EQ(rig.Done("_setelev", Penvale::ToolNotifyOnePoint{{}, rig.CoordsAt({1, 1}, 0.75)}), kOk);
  double elevation = 0;
  rig.VectorAt(0)->GetElevation(&elevation);
  EXPECT_EQ(elevation, 0.75);
  EXPECT_EQ(rig.ActiveName(), "_select");
}

// -- Grips -------------------------------------------------------------------------------------------------

enum class TTarget { KnownMeasure, ComputedMeasure, ControlPoint, Line, Rectangle, Circle, Polyline };

struct TGripRow {
  TTarget target;
  uint32_t grip;
  T_POINT2D at;
  Points want; // the image points after the drag
  bool anyOrder = false; // the figure's corners, whichever way round the vector keeps them
};

Points Sorted(Points points) {
  std::sort(points.begin(), points.end(), [](const T_POINT2D& a, const T_POINT2D& b) {
    return a.x != b.x ? a.x < b.x : a.y < b.y;
  });
  return points;
}

TEST(MoveGrip, FollowsTheGripRulesOfEachKind) {
  const Points rect{{100, 100}, {100, 140}, {160, 140}, {160, 100}};
  const TGripRow rows[] = {
      {TTarget::KnownMeasure, 0, {12, 14}, {{12, 14}, {30, 10}}},
      {TTarget::KnownMeasure, 1, {25, 20}, {{15, 20}, {35, 20}}},
      {TTarget::KnownMeasure, 2, {40, 0}, {{10, 10}, {40, 0}}},
      {TTarget::ComputedMeasure, 1, {25, 20}, {{15, 20}, {35, 20}}},
      {TTarget::ControlPoint, 0, {310, 60}, {{310, 60}}},
      {TTarget::Line, 0, {55, 45}, {{55, 45}, {90, 50}}},
      {TTarget::Line, 1, {80, 60}, {{60, 60}, {100, 60}}},
      {TTarget::Line, 2, {95, 40}, {{50, 50}, {95, 40}}},
      {TTarget::Rectangle, 4, {140, 130}, {{110, 110}, {110, 150}, {170, 150}, {170, 110}}},
      {TTarget::Rectangle, 2, {170, 150}, {{90, 90}, {90, 150}, {170, 150}, {170, 90}}, true},
      {TTarget::Rectangle, 5, {90, 120}, {{90, 100}, {90, 140}, {160, 140}, {160, 100}}},
      {TTarget::Circle, 0, {260, 160}, {{260, 160}, {280, 160}}},
      {TTarget::Circle, 1, {250, 180}, {{250, 150}, {250, 180}}},
      {TTarget::Polyline, 1, {45, 230}, {{10, 200}, {45, 230}, {70, 200}}},
  };
  for (const TGripRow& row : rows) {
    SCOPED_TRACE(::testing::Message() << "target " << static_cast<int>(row.target) << " grip " << row.grip);
    TEditRig rig;
    const uint32_t pointId = rig.AddControlPoint({300, 50});
    rig.AddMeasure(true, {10, 10}, {30, 10});
    rig.AddMeasure(false, {10, 10}, {30, 10});
    rig.AddVector(VantorLib::kVectorLine, {{50, 50}, {90, 50}});
    rig.AddVector(VantorLib::kVectorRectangle, rect);
    rig.AddVector(VantorLib::kVectorCircle, {{250, 150}, {270, 150}});
    rig.AddVector(VantorLib::kVectorPolyline, {{10, 200}, {40, 220}, {70, 200}});
    rig.ShowAndSelectAll();
    const std::vector<TItem> before = rig.Items();

    Fundal::TRefPtr<Planora::ICADEntity> entity;
    size_t item = 0;
    switch (row.target) {
    case TTarget::ControlPoint: entity = rig.EntityWithSlot(Planora::kCADKindPoint, kAppIdControlPoint, pointId), item = 0; break;
    case TTarget::KnownMeasure:
      entity = rig.EntityWithSlot(Planora::kCADKindLine, kAppIdKnownMeasure, rig.Measures(true).at(0).id), item = 1;
      break;
    case TTarget::ComputedMeasure:
      entity = rig.EntityWithSlot(Planora::kCADKindLine, kAppIdComputedMeasure, rig.Measures(false).at(0).id), item = 2;
      break;
    case TTarget::Line: entity = rig.EntityOfVector(0), item = 3; break;
    case TTarget::Rectangle: entity = rig.EntityOfVector(1), item = 4; break;
    case TTarget::Circle: entity = rig.EntityOfVector(2), item = 5; break;
    case TTarget::Polyline: entity = rig.EntityOfVector(3), item = 6; break;
    }
    ASSERT_TRUE(entity);
    Planora::CADEntityRuntimeID_Dummy* id = nullptr;
    entity->GetID(&id);
    Penvale::ToolNotifyHandleDrag record{};
    record.point = rig.CoordsAt(row.at);
    record.handleRef1 = reinterpret_cast<uintptr_t>(id);
    record.handleRef2 = row.grip;
    ASSERT_EQ(rig.Done("_handlemover", record), kOk);

    const std::vector<TItem> after = rig.Items();
    for (size_t i = 0; i < after.size(); ++i) {
      if (i != item) ExpectNear(after[i].image, before[i].image, "untouched item " + std::to_string(i));
    }
    const Points image = row.anyOrder ? Sorted(after[item].image) : after[item].image;
    ExpectNear(image, row.anyOrder ? Sorted(row.want) : row.want, "image");
    if (item >= 3) {
      Points world;
      for (const T_POINT2D& p : after[item].image) world.push_back(WorldOfPixel(p));
      ExpectNear(after[item].world, world, "world recomputed");
    } else {
      // A grip drag puts a control point clicked in the wrong place right: its surveyed object point
      // stays (a measure keeps no world point).
      ExpectNear(after[item].world, before[item].world, "the object point");
    }
    if (row.target == TTarget::ComputedMeasure) {
      const auto m = rig.Measures(false).at(0);
      EXPECT_NEAR(m.length, WorldLength(m), kTol);
    }
  }
}

TEST(MoveGrip, AnUnknownEntityOrGripChangesNothing) {
  TEditRig rig;
  rig.AddVector(VantorLib::kVectorLine, {{50, 50}, {90, 50}});
  rig.ShowAndSelectAll();
  Planora::CADEntityRuntimeID_Dummy* id = nullptr;
  rig.EntityOfVector(0)->GetID(&id);
  for (const uint32_t grip : {3u, 99u}) {
    Penvale::ToolNotifyHandleDrag record{};
    record.point = rig.CoordsAt({0, 0});
    record.handleRef1 = reinterpret_cast<uintptr_t>(id);
    record.handleRef2 = grip;
    EXPECT_EQ(rig.Done("_handlemover", record), kOk);
  }
  Penvale::ToolNotifyHandleDrag stranger{};
  stranger.handleRef1 = 0;
  EXPECT_EQ(rig.Done("_handlemover", stranger), kOk);
  ExpectNear(rig.VectorItem(0).image, {{50, 50}, {90, 50}}, "line");
}

// -- Records edited in place ------------------------------------------------------------------------------

// An owner of random polyline and line vectors, each shown by its entity: some selected, some of them
// with their vector gone; world points a similarity of the image points.
struct TRandomEditSite final : ISelectionEditSite {
  explicit TRandomEditSite(uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> coordinate(-500, 500);
    for (int i = 0; i < 60; ++i) {
      const bool polyline = random() % 4 != 0;
      const VantorLib::VantorVectorKind kind{polyline ? VantorLib::kVectorPolyline : VantorLib::kVectorLine, 0};
      VantorLib::IVantorVector* made = nullptr;
      if (vectors->NewVector(&kind, &made, nullptr, nullptr) != kOk) ADD_FAILURE();
      const auto vector = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(made);
      const size_t count = polyline ? 1 + random() % 9 : 2;
      for (size_t k = 0; k < count; ++k) {
        const T_POINT2D p{coordinate(random), coordinate(random)};
        const VantorLib::VantorVectorVertex v{sizeof v, p, {3000 - 0.02 * p.y, 7000 + 0.02 * p.x, 0}};
        if (made->AddVtx(&v, nullptr) != kOk) ADD_FAILURE();
      }
      Planora::ICADEntity* entity = nullptr;
      if (VectorToCADEntity(drawing.get(), made, &entity) != kOk) ADD_FAILURE();
      if (random() % 3 != 0) entity->Select(0);
      entity->Release();
      if (random() % 10 == 0) DeleteVector(*vector.get());
    }
  }
  void DeleteVector(VantorLib::IVantorVector& vector) {
    VantorLib::VantorVectorRuntimeID_Dymmy id = VantorLib::kNoVectorRuntimeID;
    vector.GetRuntimeID(&id);
    vectors->DeleteVectorByRuntimeID(id);
  }

  Planora::ICADDrawing* Drawing() override { return drawing.get(); }
  VantorLib::IVantorVectors* Vectors() override { return vectors.get(); }
  T_POINT2D WorldOf(const T_POINT2D& image) override { return {3000 - 0.02 * image.y, 7000 + 0.02 * image.x}; }
  bool ImageOf(const T_POINT2D& world, T_POINT2D& image) override {
    image = {(world.y - 7000) / 0.02, (3000 - world.x) / 0.02};
    return true;
  }
  // WorldOf as an affine map: 0 x - 0.02 y + 3000 and 0 y + 0.02 x + 7000 come out to the bit as WorldOf.
  bool PointMap(Pictal::TGfxPointMap& map) override {
    map.model = 1;
    const double c[8] = {0, 0, 0, -0.02, 0, 0.02, 3000, 7000};
    std::copy(std::begin(c), std::end(c), map.c);
    return true;
  }
  bool ShowsRecord(uint16_t, uint32_t) override { return false; }
  int32_t EditRecord(uint32_t, uint16_t, uint32_t, const TSelectionEdit&, bool) override {
    return Fundal::kFailed;
  }
  bool RecordEditUsable(uint32_t, uint16_t, uint32_t, const TSelectionEdit&) override { return true; }

  Fundal::TOwnedPtr<VantorLib::IVantorVectorsImp> vectors{new VantorLib::IVantorVectorsImp()};
  Fundal::TOwnedPtr<Planora::ICADDrawingImp> drawing{new Planora::ICADDrawingImp()};
};

// The walk as it was before records were edited in place: every selected entity's object made, its
// vector's object made and changed (its world points then taken from its image points), then the entity
// through its object.
void EditThroughObjects(TRandomEditSite& site, const TSelectionEdit& edit) {
  struct TOld {
    TRandomEditSite& site;
    const TSelectionEdit& edit;
    VantorLib::VantorVectorGFx fx;
  } old{site, edit, edit.VectorFx()};
  const auto editOne = [](Planora::ICADEntity* entity, void* user) -> int32_t {
    auto& o = *static_cast<TOld*>(user);
    const Fundal::TRefPtr<VantorLib::IVantorVector> vector = EntityVector(*entity, o.site.Vectors());
    const auto worldOf = [&o](const T_POINT2D& p) { return o.site.WorldOf(p); };
    if (vector && vector->ApplyGeometricFx(&o.fx) == kOk && UpdateVectorWorldCoords(*vector.get(), worldOf) == kOk)
      o.edit.ApplyTo(*entity);
    return 1;
  };
  ASSERT_EQ(site.drawing->EnumSelectedEntities(editOne, &old), kOk);
}

// Every stored value the edits can change: each vector's vertices and each entity record's points and
// box, as raw bits.
std::vector<double> StoredValues(TRandomEditSite& site) {
  std::vector<double> values;
  site.vectors->EnumVectors(
      [](VantorLib::IVantorVector* vector, void* user) -> int32_t {
        uint32_t count = 0;
        vector->GetVtxCount(&count);
        for (uint32_t i = 0; i < count; ++i) {
          VantorLib::VantorVectorVertex v{};
          v.size = sizeof v;
          vector->GetVtx(i, &v);
          static_cast<std::vector<double>*>(user)->insert(static_cast<std::vector<double>*>(user)->end(),
                                                          {v.image.x, v.image.y, v.world.x, v.world.y, v.world.z});
        }
        return 1;
      },
      &values);
  uint32_t entities = 0;
  site.drawing->GetEntityCount(&entities);
  for (uint32_t i = 0; i < entities; ++i) {
    Planora::ICADEntity* entity = nullptr;
    site.drawing->GetEntityAt(i, &entity);
    const auto held = Fundal::TRefPtr<Planora::ICADEntity>::Adopt(entity);
    for (const T_POINT2D& p : EntityPoints(*entity)) values.insert(values.end(), {p.x, p.y});
    Fundal::T_POINT3D min{}, max{};
    entity->GetBBox(&min, &max);
    values.insert(values.end(), {min.x, min.y, min.z, max.x, max.y, max.z});
  }
  return values;
}

// The selected polylines are changed in their records with no entity or vector object made for them
// (the lines still go through theirs); every vertex, point and box comes out bit for bit as through the
// objects, and the same collections are marked modified.
TEST(EditSelection, InPlaceRecordsComeOutAsThroughTheEntityObjectsOnRandomDrawings) {
  const T_POINT2D imageCentre{30, -20}, worldCentre{2999, 7001};
  const TSelectionEdit edits[] = {
      TSelectionEdit::Move({12.5, -3.25}, {0.25, -0.0625}),
      TSelectionEdit::Scale(imageCentre, worldCentre, 1.375),
      TSelectionEdit::Rotate(imageCentre, worldCentre, 0.3),
      TSelectionEdit::Mirror({-40, 10}, {300, 90}, {3000, 7000}, {3005, 7003}),
  };
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    for (const TSelectionEdit& edit : edits) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << " op " << int(edit.Op()));
      TRandomEditSite inPlace(seed), throughObjects(seed);
      ASSERT_EQ(StoredValues(inPlace), StoredValues(throughObjects));
      ASSERT_EQ(EditSelection(inPlace, edit, false), kOk);
      EditThroughObjects(throughObjects, edit);
      const std::vector<double> got = StoredValues(inPlace), want = StoredValues(throughObjects);
      ASSERT_EQ(got.size(), want.size());
      EXPECT_EQ(std::memcmp(got.data(), want.data(), got.size() * sizeof(double)), 0);
      EXPECT_EQ(inPlace.vectors->CheckModified(), throughObjects.vectors->CheckModified());
      EXPECT_EQ(inPlace.drawing->CheckModified(), throughObjects.drawing->CheckModified());
    }
  }
}

// -- What follows an edit: a computed measure's length, an associative hatch's paths -----------------------

// The rig's project written to a fresh file and opened again into a project of its own.
struct TReopened {
  VantorLib::Testing::ProjectPtr project = VantorLib::Testing::MakeProject();
  VantorLib::Testing::CmpImageRef computed;
  VantorLib::IVantorRectifiedImage* rectified = nullptr;

  explicit TReopened(const TEditRig& rig) {
    const OrtivexTest::TTempFolder folder;
    const std::string path = folder.File("site.vpj");
    EXPECT_EQ(rig.project.project->SaveToFile(path.c_str(), 0), kOk);
    uint32_t version = 0;
    EXPECT_EQ(project->LoadFromFile(path.c_str(), &version), kOk);
    const auto source = VantorLib::Testing::SourceAt(*project, 0);
    VantorLib::IVantorCmpImage* image = nullptr;
    EXPECT_EQ(source->GetComputedImage(0, &image), kOk);
    computed = VantorLib::Testing::CmpImageRef::Adopt(image);
    rectified = Fundal::CastTo<VantorLib::IVantorRectifiedImage, VantorLib::IVantorRectifiedImageImp>(image);
  }

  Fundal::TRefPtr<VantorLib::IVantorVector> VectorAt(uint32_t index) const {
    VantorLib::IVantorVectors* vectors = nullptr;
    EXPECT_EQ(computed->GetVectors(&vectors), kOk);
    const auto held = Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(vectors);
    VantorLib::IVantorVector* vector = nullptr;
    EXPECT_EQ(vectors->GetVectorByIndex(index, &vector), kOk);
    return Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(vector);
  }
};

// The entity of the rig's only computed measure.
Fundal::TRefPtr<Planora::ICADEntity> ComputedMeasureEntity(const TEditRig& rig) {
  return rig.EntityWithSlot(Planora::kCADKindLine, kAppIdComputedMeasure, rig.Measures(false).at(0).id);
}

void DragGrip(TEditRig& rig, Planora::ICADEntity& entity, uint32_t grip, const T_POINT2D& at) {
  Planora::CADEntityRuntimeID_Dummy* id = nullptr;
  entity.GetID(&id);
  Penvale::ToolNotifyHandleDrag record{};
  record.point = rig.CoordsAt(at);
  record.handleRef1 = reinterpret_cast<uintptr_t>(id);
  record.handleRef2 = grip;
  ASSERT_EQ(rig.Done("_handlemover", record), kOk);
}

// The selected measure's dialog, answered by `respond`.
void EditInItsDialog(TEditRig& rig, const std::function<void(QDialog&)>& respond) {
  TScriptedDialogService service;
  service.ExpectDialogOfClass(TVantorDialog::staticMetaObject.className(), respond);
  rig.form->DoCmd_EditSelected();
}

int32_t RunStretchOfOneEnd(TEditRig& rig) {
  // The window holds the second end only.
  return rig.Done("_stretch", Penvale::ToolNotifyFourPoints{{}, rig.CoordsAt({300, 80}), rig.CoordsAt({340, 120}),
                                                            rig.CoordsAt({0, 0}), rig.CoordsAt({-9.75, 12.5})});
}

// Every way the ends of a computed measure change, each checked against the distance of its ends'
// world points (the rig's own map, 0.02 m a pixel turned a quarter). The measure's dialog used to keep
// the old length: ends 150 pixels apart typed to 139.75, the table, the file and a reopen still said
// the 150 pixels' 3 m.
TEST(ComputedMeasureEnds, ItsLengthIsTheirsInTheRecordTheTableTheFileAndAReopen) {
  const T_POINT2D p1{170.5, 100}, p2{320.5, 100};
  std::string unused;
  const struct {
    const char* name;
    std::function<void(TEditRig&)> change;
  } changes[] = {
      {"an end typed in its dialog",
       [](TEditRig& rig) {
         EditInItsDialog(rig, [](QDialog& d) {
           TypeText(d, "P2_U_Edit", "310.25");
           Click(d, "OkBtn");
         });
       }},
      {"an end typed and recalculated in its dialog",
       [](TEditRig& rig) {
         EditInItsDialog(rig, [](QDialog& d) {
           TypeText(d, "P1_V_Edit", "87.75");
           Click(d, "ReCalcButton");
           Click(d, "OkBtn");
         });
       }},
      {"its end grip dragged", [](TEditRig& rig) { DragGrip(rig, *ComputedMeasureEntity(rig).get(), 2, {310.25, 112.5}); }},
      {"its middle grip dragged", [](TEditRig& rig) { DragGrip(rig, *ComputedMeasureEntity(rig).get(), 1, {200, 150.25}); }},
      {"moved", [&unused](TEditRig& rig) { EXPECT_EQ(RunMove(rig, unused, unused), kOk); }},
      {"scaled", [&unused](TEditRig& rig) { EXPECT_EQ(RunScale(rig, unused, unused), kOk); }},
      {"one end stretched", [](TEditRig& rig) { EXPECT_EQ(RunStretchOfOneEnd(rig), kOk); }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    TEditRig rig;
    rig.AddMeasure(false, p1, p2);
    VantorLib::VantorRctfdMeasure start = rig.Measures(false).at(0);
    start.length = WorldLength(start);
    start.flags = VantorLib::kMeasureInMetres;
    ASSERT_EQ(rig.Image().SetComputedMeasure(0, &start), kOk);
    rig.ShowAndSelectAll();

    c.change(rig);

    const VantorLib::VantorRctfdMeasure m = rig.Measures(false).at(0);
    EXPECT_TRUE(m.p1.x != p1.x || m.p1.y != p1.y || m.p2.x != p2.x || m.p2.y != p2.y) << "the ends moved";
    EXPECT_NEAR(m.length, WorldLength(m), kTol);
    EXPECT_EQ(m.flags & VantorLib::kMeasureInMetres, VantorLib::kMeasureInMetres);
    TMnFormLinkData block;
    block.rectifiedImage = &rig.Image();
    EXPECT_NEAR(std::stod(MeasuresTableCell(block, 3, 1)), WorldLength(m), 5e-5) << "the measures table";
    const TReopened reopened(rig);
    VantorLib::VantorRctfdMeasure back{};
    back.size = sizeof back;
    ASSERT_EQ(reopened.rectified->GetComputedMeasure(0, &back), kOk);
    ExpectNear({back.p1, back.p2}, {m.p1, m.p2}, "the reopened ends");
    EXPECT_NEAR(back.length, WorldLength(back), kTol) << "the reopened length";
  }
}

constexpr char kHatchPathsScript[] = ORTIVEX_SOURCE_ROOT "/Vantor2002/tests/hatch_paths_dxf.py";

VantorLib::VantorVectorUniqueID_Dymmy UniqueIdOf(VantorLib::IVantorVector& vector) {
  VantorLib::VantorVectorUniqueID_Dymmy id = VantorLib::kNoVectorUniqueID;
  EXPECT_EQ(vector.GetUniqueID(&id), kOk);
  return id;
}

VantorLib::IVantorVectorHatch* HatchOf(VantorLib::IVantorVector& vector) {
  return Fundal::CastTo<VantorLib::IVantorVectorHatch, VantorLib::IVantorVectorHatchImp>(&vector);
}

// A vector's vertices, or a hatch's path vertices, all paths in order.
TItem ItemOf(VantorLib::IVantorVector& vector) {
  VantorLib::IVantorVectorHatch* hatch = HatchOf(vector);
  if (hatch == nullptr) {
    TItem item;
    for (const VantorLib::VantorVectorVertex& v : VantorLib::Testing::VerticesOf(vector)) {
      item.image.push_back(v.image);
      item.world.push_back({v.world.x, v.world.y});
    }
    return item;
  }
  TItem item;
  uint32_t n = 0;
  hatch->GetPathVertexCount(&n);
  for (uint32_t i = 0; i < n; ++i) {
    VantorLib::VantorHatchPathVertex v{};
    v.size = sizeof v;
    EXPECT_EQ(hatch->GetPathVertex(i, &v), kOk);
    item.image.push_back(v.image);
    item.world.push_back({v.world.x, v.world.y});
  }
  return item;
}

// What an associative hatch of the rectangle and the circle must hold: their vertices, in that order.
TItem OutlinesOf(const TItem& rectangle, const TItem& circle) {
  TItem both = rectangle;
  both.image.insert(both.image.end(), circle.image.begin(), circle.image.end());
  both.world.insert(both.world.end(), circle.world.begin(), circle.world.end());
  return both;
}

Points EntityPathPoints(Planora::ICADEntity& entity) {
  auto* hatch = Fundal::CastTo<Planora::ICADEntityHatch, Planora::ICADEntityHatchImp>(&entity);
  Points out;
  if (hatch == nullptr) return out;
  uint32_t n = 0;
  hatch->GetPathVertexCount(&n);
  for (uint32_t i = 0; i < n; ++i) {
    Planora::CADEntityHatchPathVertex v{};
    v.size = sizeof v;
    EXPECT_EQ(hatch->GetPathVertex(i, &v), kOk);
    out.push_back(v.point);
  }
  return out;
}

// A rectangle (vector 0) and a circle (1), hatched associatively (2) and not (3), each hatch with a
// solid fill (or the pattern named) at an angle and a scale of its own; only the two outlines are
// selected.
void AddHatchedOutlines(TEditRig& rig, const char* pattern = "") {
  rig.AddVector(VantorLib::kVectorRectangle, {{100, 150}, {100, 190}, {170, 190}, {170, 150}});
  rig.AddVector(VantorLib::kVectorCircle, {{250, 120}, {275, 120}});
  for (const int32_t associative : {1, 0}) {
    const VantorLib::VantorVectorKind kind{VantorLib::kVectorHatch, 0};
    VantorLib::IVantorVector* made = nullptr;
    ASSERT_EQ(rig.Vectors()->NewVector(&kind, &made, nullptr, nullptr), kOk);
    const auto vector = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(made);
    VantorLib::IVantorVectorHatch* hatch = HatchOf(*made);
    ASSERT_NE(hatch, nullptr);
    ASSERT_EQ(hatch->SetIsAssociative(associative), kOk);
    hatch->SetHatchAngle(0.25);
    hatch->SetHatchScaleFactor(2.0);
    ASSERT_EQ(hatch->SetHatchName(pattern), kOk);
    for (const uint32_t boundary : {0u, 1u})
      ASSERT_EQ(hatch->AddPathVector(UniqueIdOf(*rig.VectorAt(boundary).get()), 0, nullptr), kOk);
  }
  rig.form->LoadDrawingEntities();
  for (const uint32_t boundary : {0u, 1u}) rig.EntityOfVector(boundary)->Select(0);
}

// One figure of the drawing as ezdxf reads it: its tag and its numbers.
struct TDxfFigure {
  std::string tag;
  std::vector<double> numbers;
};

std::vector<TDxfFigure> DxfFigures(const std::string& path) {
  std::istringstream lines(VantorTesting::CommandOutput(
      "/usr/bin/python3 " + Fundal::Testing::ShellWord(kHatchPathsScript) + " '" + path + "'"));
  std::vector<TDxfFigure> out;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    TDxfFigure figure;
    words >> figure.tag;
    for (double v = 0; words >> v;) figure.numbers.push_back(v);
    out.push_back(figure);
  }
  return out;
}

// The rectangle's world points, and the circle's centre and radius, as the DXF gives them.
std::vector<double> Numbers(const Points& points) {
  std::vector<double> out;
  for (const T_POINT2D& p : points) out.insert(out.end(), {p.x, p.y});
  return out;
}
std::vector<double> CircleNumbers(const Points& world) {
  return {world[0].x, world[0].y, std::hypot(world[1].x - world[0].x, world[1].y - world[0].y)};
}

void ExpectNumbers(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << what << " number " << i;
}

// The rig's vectors exported to a DXF file of `folder`, read back by ezdxf.
std::vector<TDxfFigure> ExportedFigures(TEditRig& rig, const OrtivexTest::TTempFolder& folder) {
  const std::string path = folder.File("drawing.dxf");
  VantorLib::VantorVectorsExportParms parms{};
  parms.size = sizeof parms;
  parms.format = VantorLib::kExportDXF;
  parms.version = VantorLib::FourCharCode("R2K_");
  std::snprintf(parms.fileName, sizeof parms.fileName, "%s", path.c_str());
  parms.pageScaleX = parms.pageScaleY = 1.0;
  const VantorTesting::THatchRegistryOf registry(
      VantorTesting::TPatternFiles{{"Solids", "*SOLID, Solid fill\n45, 0,0, 0,.125\n"}});
  parms.hatches = AppHatchRegistry;
  std::vector<VantorLib::VantorLeftOutVector> leftOut;
  parms.leftOut = &leftOut;
  EXPECT_EQ(rig.Vectors()->ExportToFile(&parms), kOk);
  EXPECT_TRUE(leftOut.empty()) << leftOut.size() << " left out";
  return DxfFigures(path);
}

// An associative hatch is made again from its boundary vectors after every edit of them, in the
// drawing, the project, a reopen and the DXF; the one that is not associative stays where it was. The
// hatch used to stay put whatever its outline did.
TEST(AssociativeHatch, FollowsItsOutlinesThroughEveryEditOnScreenSavedAndExported) {
  std::string unused;
  const struct {
    const char* name;
    std::function<void(TEditRig&)> edit;
  } edits[] = {
      {"moved", [&unused](TEditRig& rig) { EXPECT_EQ(RunMove(rig, unused, unused), kOk); }},
      {"scaled", [&unused](TEditRig& rig) { EXPECT_EQ(RunScale(rig, unused, unused), kOk); }},
      {"rotated", [&unused](TEditRig& rig) { EXPECT_EQ(RunRotate(rig, unused, unused), kOk); }},
      {"mirrored", [&unused](TEditRig& rig) { EXPECT_EQ(RunMirror(rig, unused, unused), kOk); }},
      {"stretched",
       [](TEditRig& rig) {
         EXPECT_EQ(rig.Done("_stretch", Penvale::ToolNotifyFourPoints{{}, rig.CoordsAt({150, 140}),
                                                                      rig.CoordsAt({180, 200}), rig.CoordsAt({0, 0}),
                                                                      rig.CoordsAt({12.5, -7.25})}),
                   kOk);
       }},
      {"a corner dragged", [](TEditRig& rig) { DragGrip(rig, *rig.EntityOfVector(0).get(), 2, {181.25, 203.5}); }},
      {"the rectangle dragged by its centre",
       [](TEditRig& rig) { DragGrip(rig, *rig.EntityOfVector(0).get(), 4, {60.5, 70.25}); }},
      {"the circle's rim dragged", [](TEditRig& rig) { DragGrip(rig, *rig.EntityOfVector(1).get(), 1, {250, 161.5}); }},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.name);
    TEditRig rig;
    AddHatchedOutlines(rig);
    const TItem outlinesBefore = OutlinesOf(rig.VectorItem(0), rig.VectorItem(1));
    const TItem fixedBefore = rig.VectorItem(3);
    const Points fixedEntityBefore = EntityPathPoints(*rig.EntityOfVector(3).get());

    e.edit(rig);

    const TItem rectangle = rig.VectorItem(0), circle = rig.VectorItem(1);
    const TItem outlines = OutlinesOf(rectangle, circle);
    ASSERT_NE(Numbers(outlines.image), Numbers(outlinesBefore.image)) << "the outlines changed";
    // The project's hatches and the drawing's.
    const TItem following = rig.VectorItem(2);
    ExpectNear(following.image, outlines.image, "the associative hatch's image points");
    ExpectNear(following.world, outlines.world, "the associative hatch's world points");
    EXPECT_EQ(HatchOf(*rig.VectorAt(2).get())->IsAssociative(), kOk);
    ExpectNear(EntityPathPoints(*rig.EntityOfVector(2).get()), outlines.image, "the associative hatch on screen");
    ExpectNear(rig.VectorItem(3).image, fixedBefore.image, "the other hatch's image points");
    ExpectNear(rig.VectorItem(3).world, fixedBefore.world, "the other hatch's world points");
    ExpectNear(EntityPathPoints(*rig.EntityOfVector(3).get()), fixedEntityBefore, "the other hatch on screen");
    // Saved and opened again.
    const TReopened reopened(rig);
    const TItem reopenedOutlines = OutlinesOf(ItemOf(*reopened.VectorAt(0).get()), ItemOf(*reopened.VectorAt(1).get()));
    ExpectNear(ItemOf(*reopened.VectorAt(2).get()).world, reopenedOutlines.world, "the reopened hatch");
    ExpectNear(ItemOf(*reopened.VectorAt(3).get()).world, fixedBefore.world, "the other reopened hatch");
    // Exported: ezdxf's hatch paths against its outlines.
    const OrtivexTest::TTempFolder folder;
    const std::vector<TDxfFigure> dxf = ExportedFigures(rig, folder);
    const std::vector<std::string> tags = {"outline", "circle", "path", "pathcircle", "path", "pathcircle"};
    ASSERT_EQ(dxf.size(), tags.size());
    for (size_t i = 0; i < tags.size(); ++i) EXPECT_EQ(dxf[i].tag, tags[i]) << i;
    ExpectNumbers(dxf[0].numbers, Numbers(rectangle.world), "the exported rectangle");
    ExpectNumbers(dxf[1].numbers, CircleNumbers(circle.world), "the exported circle");
    ExpectNumbers(dxf[2].numbers, dxf[0].numbers, "the exported hatch's first path");
    ExpectNumbers(dxf[3].numbers, dxf[1].numbers, "the exported hatch's circle");
    const Points fixedRectangle(fixedBefore.world.begin(), fixedBefore.world.begin() + 4);
    const Points fixedCircle(fixedBefore.world.begin() + 4, fixedBefore.world.end());
    ExpectNumbers(dxf[4].numbers, Numbers(fixedRectangle), "the other exported hatch's first path");
    ExpectNumbers(dxf[5].numbers, CircleNumbers(fixedCircle), "the other exported hatch's circle");
  }
}

// A grip of the hatch itself edits the hatch alone: with its outlines selected too (a click on the
// grip picks the rectangle beneath), the drag is kept and the outlines stay.
TEST(AssociativeHatch, ItsOwnGripDragIsKeptAndItsOutlinesStay) {
  TEditRig rig;
  AddHatchedOutlines(rig);
  rig.EntityOfVector(2)->Select(0);
  const TItem rectangle = rig.VectorItem(0);
  DragGrip(rig, *rig.EntityOfVector(2).get(), 0, {92.5, 141.25});
  EXPECT_EQ(rig.VectorItem(2).image.at(0).x, 92.5);
  EXPECT_EQ(rig.VectorItem(2).image.at(0).y, 141.25);
  ExpectNear(rig.VectorItem(0).image, rectangle.image, "the rectangle stays");
}

// An outline deleted cannot be followed: the next edit of the other leaves the hatch where it is and
// cuts its link, in the project and on the screen.
TEST(AssociativeHatch, AnOutlineDeletedLeavesTheHatchWhereItIsAndNotAssociative) {
  TEditRig rig;
  AddHatchedOutlines(rig);
  const TItem before = rig.VectorItem(2);
  ASSERT_EQ(rig.form->Drawing()->UnselectAll(nullptr, nullptr), kOk);
  rig.EntityOfVector(1)->Select(0);
  rig.form->DoCmd_DeleteSelected(false);
  ASSERT_EQ(rig.VectorCount(), 3u); // the rectangle and the two hatches
  rig.EntityOfVector(0)->Select(0);
  std::string unused;
  EXPECT_EQ(RunMove(rig, unused, unused), kOk);
  ExpectNear(rig.VectorItem(1).image, before.image, "the hatch stays");
  EXPECT_EQ(HatchOf(*rig.VectorAt(1).get())->IsAssociative(), Fundal::kNo);
  auto* shown = Fundal::CastTo<Planora::ICADEntityHatch, Planora::ICADEntityHatchImp>(rig.EntityOfVector(1).get());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->IsAssociative(), Fundal::kNo);
  ExpectNear(EntityPathPoints(*rig.EntityOfVector(1).get()), before.image, "the hatch on screen");
}

// A copy of an associative hatch and its outlines lies off the originals: it keeps the paths it was
// copied with and follows nothing, while the original still follows its own outlines.
TEST(AssociativeHatch, ACopyKeepsItsPathsAndFollowsNothing) {
  TEditRig rig;
  AddHatchedOutlines(rig);
  rig.EntityOfVector(2)->Select(0);
  ASSERT_EQ(rig.owner->SelectToolByName("_dragcopy"), kOk);
  ASSERT_EQ(rig.Done("_dragcopy", Penvale::ToolNotifyTwoPoints{{}, rig.CoordsAt({0, 0}), rig.CoordsAt({20.5, 30})}),
            kOk);
  ASSERT_EQ(rig.VectorCount(), 7u); // the rectangle, the circle and the hatch copied
  const TItem copied = rig.VectorItem(6);
  EXPECT_EQ(HatchOf(*rig.VectorAt(6).get())->IsAssociative(), Fundal::kNo);
  std::string unused;
  ASSERT_EQ(rig.form->Drawing()->UnselectAll(nullptr, nullptr), kOk);
  for (const uint32_t boundary : {0u, 1u}) rig.EntityOfVector(boundary)->Select(0);
  EXPECT_EQ(RunRotate(rig, unused, unused), kOk);
  ExpectNear(rig.VectorItem(6).image, copied.image, "the copy stays");
  ExpectNear(rig.VectorItem(2).image, OutlinesOf(rig.VectorItem(0), rig.VectorItem(1)).image, "the original follows");
}

// A hatch moved, turned, scaled or dragged by its own grip without its outlines stays where the user
// put it: it stops being associative, on screen too, and a drag of its outline by a pixel afterwards
// leaves it there. The drag used to put the hatch back onto its outline, and the user's edit was lost.
// Moved together with both its outlines it goes on following them.
TEST(AssociativeHatch, EditedWithoutItsOutlinesItStaysWhereItWasPut) {
  std::string unused;
  const struct {
    const char* name;
    std::function<void(TEditRig&)> edit;
    bool alone;
  } edits[] = {
      {"moved", [&unused](TEditRig& rig) { EXPECT_EQ(RunMove(rig, unused, unused), kOk); }, true},
      {"rotated", [&unused](TEditRig& rig) { EXPECT_EQ(RunRotate(rig, unused, unused), kOk); }, true},
      {"scaled", [&unused](TEditRig& rig) { EXPECT_EQ(RunScale(rig, unused, unused), kOk); }, true},
      {"its grip dragged", [](TEditRig& rig) { DragGrip(rig, *rig.EntityOfVector(2).get(), 0, {92.5, 141.25}); },
       true},
      {"moved with its outlines", [&unused](TEditRig& rig) { EXPECT_EQ(RunMove(rig, unused, unused), kOk); }, false},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.name);
    TEditRig rig;
    AddHatchedOutlines(rig);
    if (e.alone) {
      ASSERT_EQ(rig.form->Drawing()->UnselectAll(nullptr, nullptr), kOk);
    }
    rig.EntityOfVector(2)->Select(0);
    const TItem before = rig.VectorItem(2);
    e.edit(rig);
    const TItem put = rig.VectorItem(2);
    ASSERT_NE(Numbers(put.image), Numbers(before.image)) << "the hatch was edited";
    const int32_t associative = e.alone ? Fundal::kNo : kOk;
    EXPECT_EQ(HatchOf(*rig.VectorAt(2).get())->IsAssociative(), associative);
    auto* shown = Fundal::CastTo<Planora::ICADEntityHatch, Planora::ICADEntityHatchImp>(rig.EntityOfVector(2).get());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->IsAssociative(), associative) << "on screen";
    // A corner of the rectangle dragged by a pixel.
    const T_POINT2D corner = rig.VectorItem(0).image.at(2);
    DragGrip(rig, *rig.EntityOfVector(0).get(), 2, {corner.x + 1, corner.y});
    const Points want = e.alone ? put.image : OutlinesOf(rig.VectorItem(0), rig.VectorItem(1)).image;
    ExpectNear(rig.VectorItem(2).image, want, e.alone ? "the hatch stays where it was put" : "the hatch follows");
    ExpectNear(EntityPathPoints(*rig.EntityOfVector(2).get()), want, "on screen");
  }
}

// Whether two aggregates of the selection's properties hold the same values, counts and order.
bool SameProps(const TObjPropsAggregate& a, const TObjPropsAggregate& b) {
  if (a.total != b.total || a.withValues != b.withValues || a.commonToAll != b.commonToAll || a.order != b.order)
    return false;
  for (int slot = 0; slot < kObjPropSlots; ++slot) {
    const TObjPropsSlot &x = a.values[slot], &y = b.values[slot];
    if (x.count != y.count || x.equalCount != y.equalCount || x.group != y.group || x.value != y.value) return false;
  }
  return true;
}

// The property panel and the tables show the window's link block, which every edit hands the selection
// again (the window's refresh after an edit): after each edit command the block holds what the drawing
// and the image store now. After Mirror, Move and Copy the panel used to keep the coordinates from
// before.
TEST(EveryEdit, ThePanelShowsWhatIsStoredAfterIt) {
  std::string unused;
  const auto p = [](TEditRig& rig, double x, double y) { return rig.CoordsAt({x, y}, 0.75); };
  const struct {
    const char* name;
    std::function<void(TEditRig&)> edit;
    bool changes; // what the panel shows changes (a copy or an offset leaves the selected figures)
  } edits[] = {
      {"move", [&unused](TEditRig& rig) { EXPECT_EQ(RunMove(rig, unused, unused), kOk); }, true},
      {"copy",
       [&](TEditRig& rig) {
         ASSERT_EQ(rig.owner->SelectToolByName("_dragcopy"), kOk);
         EXPECT_EQ(rig.Done("_dragcopy", Penvale::ToolNotifyTwoPoints{{}, p(rig, 0, 0), p(rig, 10, -5)}), kOk);
       },
       false},
      {"rotate", [&unused](TEditRig& rig) { EXPECT_EQ(RunRotate(rig, unused, unused), kOk); }, true},
      {"scale", [&unused](TEditRig& rig) { EXPECT_EQ(RunScale(rig, unused, unused), kOk); }, true},
      {"mirror", [&unused](TEditRig& rig) { EXPECT_EQ(RunMirror(rig, unused, unused), kOk); }, true},
      {"stretch",
       [&](TEditRig& rig) {
         EXPECT_EQ(rig.Done("_stretch", Penvale::ToolNotifyFourPoints{{}, p(rig, 0, 0), p(rig, 400, 300), p(rig, 0, 0),
                                                                      p(rig, 5, -10)}),
                   kOk);
       },
       true},
      {"align",
       [&](TEditRig& rig) {
         EXPECT_EQ(rig.Done("_align", Penvale::ToolNotifyFourPoints{{}, p(rig, 10, 10), p(rig, 100, 100),
                                                                    p(rig, 30, 10), p(rig, 100, 120)}),
                   kOk);
       },
       true},
      {"offset",
       [&](TEditRig& rig) {
         ASSERT_EQ(rig.owner->SelectToolByName("_offset"), kOk);
         EXPECT_EQ(rig.Done("_offset", Penvale::ToolNotifyThreePoints{{}, p(rig, 10, 10), p(rig, 10, 30),
                                                                      p(rig, 50, 130)}),
                   kOk);
       },
       false},
      {"grip drag", [](TEditRig& rig) { DragGrip(rig, *rig.EntityOfVector(0).get(), 0, {92.5, 141.25}); }, true},
      {"set Z", [&](TEditRig& rig) { EXPECT_EQ(rig.Done("_setz", Penvale::ToolNotifyOnePoint{{}, p(rig, 1, 1)}), kOk); },
       true},
      // The panel shows no elevation: what it shows stays.
      {"set elevation",
       [&](TEditRig& rig) { EXPECT_EQ(rig.Done("_setelev", Penvale::ToolNotifyOnePoint{{}, p(rig, 1, 1)}), kOk); },
       false},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.name);
    TEditRig rig;
    rig.AddVector(VantorLib::kVectorLine, {{100, 150}, {170, 190}});
    rig.AddControlPoint({40, 30});
    rig.ShowAndSelectAll();
    rig.form->HandleSelectionChange();
    TMainFormDataLinker& linker = MainFormDataLinker();
    TMnFormLinkData before;
    ASSERT_TRUE(linker.GetLinkData(rig.form, 1, before));
    ASSERT_GT(before.props.total, 0u);
    e.edit(rig);
    TMnFormLinkData shown;
    ASSERT_TRUE(linker.GetLinkData(rig.form, 1, shown));
    TMnFormLinkData stored = shown;
    CollectSelectedEntityProps(stored);
    EXPECT_TRUE(SameProps(shown.props, stored.props)) << "the panel shows what is stored";
    if (e.changes) {
      EXPECT_FALSE(SameProps(shown.props, before.props)) << "the edit changed what the panel shows";
    }
  }
}

// The kind and application id of each selected entity, in drawing order.
std::vector<std::pair<uint16_t, uint32_t>> SelectedKinds(TEditRig& rig) {
  std::vector<std::pair<uint16_t, uint32_t>> out;
  for (uint32_t i = 0; i < rig.EntityCount(); ++i) {
    Planora::ICADEntity* entity = nullptr;
    EXPECT_EQ(rig.form->Drawing()->GetEntityAt(i, &entity), kOk);
    const auto held = Fundal::TRefPtr<Planora::ICADEntity>::Adopt(entity);
    if (entity->CheckSelected() != kOk) continue;
    uint16_t kind = 0;
    uint32_t appId = 0;
    entity->GetIntfID(&kind);
    entity->GetAppID(&appId);
    out.emplace_back(kind, appId);
  }
  return out;
}

// A click at the select tool, nothing selected before.
void ClickAt(TEditRig& rig, const T_POINT2D& at) {
  ASSERT_EQ(rig.form->Drawing()->UnselectAll(nullptr, nullptr), kOk);
  ASSERT_EQ(rig.owner->SelectToolByName("_select"), kOk);
  rig.Move(at);
  rig.Press(at);
  rig.Release(at);
}

// A click takes the figure the user aims at: a control point's mark before the computed measure that
// ends on it, an outline's edge before the hatches on it, though both were drawn after. The click used
// to take what was drawn last, and the drag or Move meant for the point or the outline pulled the
// measure's end or the hatch instead.
TEST(ClickAtCoincidingFigures, TakesTheMarkOrTheEdgeAimedAt) {
  using Kinds = std::vector<std::pair<uint16_t, uint32_t>>;
  {
    SCOPED_TRACE("a control point and a computed measure ending on it");
    TEditRig rig;
    rig.AddControlPoint({150, 100});
    rig.AddMeasure(false, {150, 100}, {250, 160});
    rig.form->LoadDrawingEntities();
    ClickAt(rig, {150.25, 100});
    EXPECT_EQ(SelectedKinds(rig), (Kinds{{Planora::kCADKindPoint, kAppIdControlPoint}}));
    ClickAt(rig, {200, 130});
    EXPECT_EQ(SelectedKinds(rig), (Kinds{{Planora::kCADKindLine, kAppIdComputedMeasure}})) << "off the point";
  }
  {
    SCOPED_TRACE("a rectangle and the hatches inside it");
    TEditRig rig;
    AddHatchedOutlines(rig);
    ClickAt(rig, {100.25, 170});
    EXPECT_EQ(SelectedKinds(rig), (Kinds{{Planora::kCADKindRect, kAppIdVector}}));
  }
  // A pattern's lines a pixel apart pass nearer a click inside than the edge: within the pick's 3 pixels
  // of the edge, from either side, the click still takes the outline (from 1.5 pixels inside it took
  // the hatch); deep inside, the hatch.
  {
    SCOPED_TRACE("a rectangle and the patterned hatches inside it");
    const VantorTesting::THatchRegistryOf registry(
        VantorTesting::TPatternFiles{{"Lines", "*LINES, Lines a pixel apart\n0, 0,0, 0,0.5\n"}});
    TEditRig rig;
    AddHatchedOutlines(rig, "LINES");
    const double pixel = ScreenPixel(rig.form->Zoomer());
    // Screen pixels inside the rectangle's left edge (x = 100), and outside it.
    for (const double inside : {0.25, 0.5, 1.0, 1.5, 2.0, 2.75, -0.5, -2.5}) {
      SCOPED_TRACE(inside);
      ClickAt(rig, {100 + inside * pixel, 170});
      EXPECT_EQ(SelectedKinds(rig), (Kinds{{Planora::kCADKindRect, kAppIdVector}}));
    }
    ClickAt(rig, {135, 170});
    EXPECT_EQ(SelectedKinds(rig), (Kinds{{Planora::kCADKindHatch, kAppIdVector}})) << "deep inside";
  }
}

} // namespace
} // namespace Vantor
