/*
 * Checks the callbacks that change Z, elevation or the solid sign of a drawing's selected
 * entities, and the function that works out the farthest Z beforehand. Each test selects entities
 * in a chosen order and hands a parameter block to the drawing's walk, which calls the callback
 * for them in turn. A change must reach both the entity and what it stands for, a vector or a
 * control point. Measures are passed over, and markers take Z only.
 */
#include "imagewindows/SelectionZCallbacks.h"

#include <vector>

#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Planora/CADEntityData.h"
#include "Planora/ICADDrawingImp.h"
#include "Planora/ICADEntity.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorProjectFixtures.h"
#include "imagewindows/VectorEntities.h"

namespace {

using namespace Vantor;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Planora::ICADEntity;
using VantorLib::IVantorVector;
using EntityRef = Fundal::TRefPtr<ICADEntity>;
using VectorRef = Fundal::TRefPtr<IVantorVector>;

// A rectified image with one control point, a vector collection and the window's drawing; the test
// makes entities and selects them in the order it wants.
class SelectionWalk : public ::testing::Test {
protected:
  // A line vector with Z `z` and its entity, selected next.
  EntityRef VectorLine(double z, VectorRef* vectorOut = nullptr) {
    const VantorLib::VantorVectorKind kind{VantorLib::kVectorLine, 0};
    IVantorVector* made = nullptr;
    EXPECT_EQ(vectors->NewVector(&kind, &made, nullptr, nullptr), kOk);
    auto vector = VectorRef::Adopt(made);
    // Z is set before the entity is made, so that the entity starts with the same Z as its vector.
    vector->SetZ(z);
    ICADEntity* entity = nullptr;
    EXPECT_EQ(VectorToCADEntity(&drawing, vector.get(), &entity), kOk);
    entity->Select(0);
    if (vectorOut != nullptr) *vectorOut = vector;
    return EntityRef::Adopt(entity);
  }
  // An entity of the window's own (marker, measure) with slot 0 = `data`, selected next.
  EntityRef Own(uint16_t kind, uint32_t appId, uintptr_t data) {
    ICADEntity* entity = nullptr;
    EXPECT_EQ(drawing.NewEntity(kind, appId, &entity, 0), kOk);
    entity->SetAppData(0, data, 0);
    entity->Select(0);
    return EntityRef::Adopt(entity);
  }
  // Returns the ID from the stored record rather than the one passed in, since markers refer to
  // their point by that ID. The new point has Z 0.
  uint32_t AddControlPoint() {
    VantorLib::VantorRctfdGCPoint point{};
    point.size = sizeof point;
    point.id = 0xFFFFFFFF;
    uint32_t index = 0;
    EXPECT_EQ(rig.rectified->AddGCPoint(&point, &index), kOk);
    return ControlPoint(index).id;
  }
  VantorLib::VantorRctfdGCPoint ControlPoint(uint32_t index) {
    VantorLib::VantorRctfdGCPoint point{};
    point.size = sizeof point;
    EXPECT_EQ(rig.rectified->GetGCPoint(index, &point), kOk);
    return point;
  }
  // In step mode the value is the step; otherwise it is the Z or elevation to set. The walk also
  // writes its progress into the block, so each walk gets a new one.
  TZElevChangeParms Parms(int32_t mode, double value, uint32_t flags = 0) {
    return {mode, value, flags, rig.rectified, &drawing, vectors.get(), 0, 0};
  }
  int32_t Walk(TZElevChangeParms& parms) { return drawing.EnumSelectedEntities(ModifyZElevationCB, &parms); }

  static double ZOf(const EntityRef& entity) {
    // Starting at -1 keeps a read that wrote nothing from passing for a real 0.
    double z = -1;
    entity->GetZ(&z);
    return z;
  }
  static double ElevationOf(const EntityRef& entity) {
    double elevation = -1;
    entity->GetZElevation(&elevation);
    return elevation;
  }

  // gtest builds a new fixture for each test, so the first control point a test adds is at index
  // 0. The drawing is declared last and therefore destroyed first, before the vectors and the
  // image.
  VantorLib::Testing::TRectifiedRig rig;
  Fundal::TOwnedPtr<VantorLib::IVantorVectorsImp> vectors{new VantorLib::IVantorVectorsImp()};
  Planora::ICADDrawingImp drawing;
};

TEST_F(SelectionWalk, StepModeStartsAtTheFirstZAndStepsInSelectionOrder) {
  VectorRef v[3];
  // An initializer list is evaluated from left to right, so the selection order is 10, 4, 7.
  const EntityRef e[3] = {VectorLine(10, &v[0]), VectorLine(4, &v[1]), VectorLine(7, &v[2])};
  auto parms = Parms(kZElevModeZ, 2, kZElevStepMode);
  ASSERT_EQ(Walk(parms), kOk);
  // The first entity keeps its 10 and the others get 12 and 14; their own 4 and 7 play no part.
  const double expected[3] = {10, 12, 14};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ZOf(e[i]), expected[i]);
    double z = 0;
    v[i]->GetZ(&z);
    EXPECT_EQ(z, expected[i]);
  }
  EXPECT_EQ(parms.counter, 3);
  // The running value is the last Z given, not the next one to give.
  EXPECT_EQ(parms.running, 14);
}

TEST_F(SelectionWalk, PlainZAndElevationGoToEntitiesAndTheirVectors) {
  VectorRef v[2];
  const EntityRef e[2] = {VectorLine(10, &v[0]), VectorLine(4, &v[1])};
  const auto lone = Own(Planora::kCADKindTriangle, kAppIdVector, 0); // no vector: changes alone
  auto z = Parms(kZElevModeZ, 3);
  ASSERT_EQ(Walk(z), kOk);
  // The second walk sets only the elevation, so the Z of 3 from the first walk must still be there
  // afterwards.
  auto elevation = Parms(kZElevModeElevation, 1.5);
  ASSERT_EQ(Walk(elevation), kOk);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ZOf(e[i]), 3);
    EXPECT_EQ(ElevationOf(e[i]), 1.5);
    double value = 0;
    v[i]->GetZ(&value);
    EXPECT_EQ(value, 3);
    v[i]->GetElevation(&value);
    EXPECT_EQ(value, 1.5);
  }
  EXPECT_EQ(ZOf(lone), 3);
  EXPECT_EQ(ElevationOf(lone), 1.5);
}

TEST_F(SelectionWalk, MarkersTakeOnlyZWithTheirControlPointAndMeasuresNothing) {
  const uint32_t id = AddControlPoint();
  const auto marker = Own(Planora::kCADKindPoint, kAppIdControlPoint, id);
  const auto known = Own(Planora::kCADKindLine, kAppIdKnownMeasure, 0);
  const auto computed = Own(Planora::kCADKindLine, kAppIdComputedMeasure, 0);
  // A Z of 1 differs from both the new value 6 and a fresh entity's 0, so an unwanted write would
  // show.
  known->SetZ(1);
  computed->SetZ(1);
  VectorRef vector;
  const auto line = VectorLine(0, &vector);

  // Elevation goes first, while the marker is untouched; the line alone takes the 5.
  auto elevation = Parms(kZElevModeElevation, 5);
  ASSERT_EQ(Walk(elevation), kOk);
  EXPECT_EQ(ElevationOf(marker), 0) << "elevation skips markers";
  EXPECT_EQ(ElevationOf(known), 0);
  EXPECT_EQ(ElevationOf(computed), 0);
  EXPECT_EQ(ElevationOf(line), 5);

  auto z = Parms(kZElevModeZ, 6);
  ASSERT_EQ(Walk(z), kOk);
  EXPECT_EQ(ZOf(marker), 6);
  EXPECT_EQ(ControlPoint(0).objPt.z, 6) << "the control point takes the marker's Z";
  EXPECT_EQ(ZOf(known), 1);
  EXPECT_EQ(ZOf(computed), 1);
  EXPECT_EQ(ZOf(line), 6);
}

TEST_F(SelectionWalk, MarkersStepWithTheOthers) {
  const uint32_t id = AddControlPoint();
  const auto first = VectorLine(10);
  const auto marker = Own(Planora::kCADKindPoint, kAppIdControlPoint, id);
  const auto measure = Own(Planora::kCADKindLine, kAppIdKnownMeasure, 0);
  const auto last = VectorLine(0);
  auto parms = Parms(kZElevModeZ, 2, kZElevStepMode);
  ASSERT_EQ(Walk(parms), kOk);
  EXPECT_EQ(ZOf(first), 10);
  EXPECT_EQ(ZOf(marker), 12);
  EXPECT_EQ(ControlPoint(0).objPt.z, 12);
  // The measure stands between the marker and this line. Had it used up a step, the line would get
  // 16.
  EXPECT_EQ(ZOf(last), 14) << "measures take no step";
}

// The check before the walk that applies: the Z each entity would get, measured as the walk gives them
// (markers step, measures do not), with nothing changed.
TEST_F(SelectionWalk, FarthestZIsTheWalksOwnAndChangesNothing) {
  const uint32_t id = AddControlPoint();
  const auto first = VectorLine(-3);
  const auto marker = Own(Planora::kCADKindPoint, kAppIdControlPoint, id);
  const auto measure = Own(Planora::kCADKindLine, kAppIdKnownMeasure, 0);
  // Far larger than any other Z here, so the result would show it if measures were counted.
  measure->SetZ(-1e20);
  const auto last = VectorLine(50);
  // The walk would give -3, -7 for the marker and -11 for the last line. Farthest means the
  // greatest distance from zero with the sign kept, so the result is -11.
  EXPECT_EQ(FarthestZOfSelection(drawing, Parms(kZElevModeZ, -4, kZElevStepMode)), -11);
  // Without step mode every entity that takes Z gets 2.5, so the last line's present 50 does not
  // count.
  EXPECT_EQ(FarthestZOfSelection(drawing, Parms(kZElevModeZ, 2.5)), 2.5);
  // Elevation mode gives no entity a new Z, hence 0.
  EXPECT_EQ(FarthestZOfSelection(drawing, Parms(kZElevModeElevation, 7)), 0);
  EXPECT_EQ(ZOf(first), -3);
  EXPECT_EQ(ZOf(marker), 0);
  EXPECT_EQ(ControlPoint(0).objPt.z, 0);
  EXPECT_EQ(ZOf(last), 50);
}

TEST_F(SelectionWalk, SolidSignGoesToEntitiesAndVectorsButNotMarkersOrMeasures) {
  const auto marker = Own(Planora::kCADKindPoint, kAppIdControlPoint, AddControlPoint());
  const auto measure = Own(Planora::kCADKindLine, kAppIdComputedMeasure, 0);
  VectorRef vector;
  const auto line = VectorLine(0, &vector);
  // The same selection is walked twice, first to set the flag and then to clear it, so the second
  // pass starts from a flag that is really set.
  for (const int32_t negative : {1, 0}) {
    SCOPED_TRACE(negative);
    TSolidPosNegParms parms{negative, vectors.get()};
    ASSERT_EQ(drawing.EnumSelectedEntities(ModifySolidPosNegCB, &parms), kOk);
    // CheckFlag answers with a result code: kOk for a set flag and kNo for a clear one.
    const int32_t set = negative != 0 ? kOk : Fundal::kNo;
    EXPECT_EQ(line->CheckFlag(kEntityFlagNegativeSolid), set);
    EXPECT_EQ(vector->CheckFlag(VantorLib::kVectorFlag4), set);
    EXPECT_EQ(marker->CheckFlag(kEntityFlagNegativeSolid), Fundal::kNo);
    EXPECT_EQ(measure->CheckFlag(kEntityFlagNegativeSolid), Fundal::kNo);
  }
}

TEST_F(SelectionWalk, MissingParametersStopTheWalk) {
  const auto line = VectorLine(1);
  EXPECT_EQ(drawing.EnumSelectedEntities(ModifyZElevationCB, nullptr), Fundal::kNo);
  EXPECT_EQ(drawing.EnumSelectedEntities(ModifySolidPosNegCB, nullptr), Fundal::kNo);
  auto parms = Parms(kZElevModeZ, 2);
  // Called directly to pass a missing entity with valid parameters. The line keeps its Z of 1
  // through all three calls, although these parameters would have made it 2.
  EXPECT_EQ(ModifyZElevationCB(nullptr, &parms), 1);
  EXPECT_EQ(ZOf(line), 1);
}

} // namespace
