// A polyline record mapped in place answers as its entity's own transformation: the same vertices, box
// and modified marks bit for bit, on seeded polylines with every kind of Z, and the drawing's box index
// follows the moved record.
#include "Planora/CADRecordEdit.h"

#include "Contara/TRecListAccess.h"
#include "Fundal/ResultCodes.h"
#include "Planora/CADPointFamily.h"
#include "Planora/ICADDrawingImp.h"
#include "Planora/ICADEntity.h"
#include "PlanoraFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace Planora::Testing {
namespace {

using Fundal::kNo;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;

// A seeded polyline of 1 to 12 vertices: without Z, with the entity's Z and elevation, or with some
// vertices' own z.
EntityRef AddSeededPolyline(ICADDrawing& drawing, std::mt19937& random) {
  // One generator feeds each choice below, so the order of the draws is part of the result: two
  // calls with equally seeded generators build the same polyline. The test relies on this to get
  // twins in two drawings, and a draw added to one path changes the rest of that polyline.
  std::uniform_real_distribution<double> coordinate(-1000, 1000);
  Points points(std::uniform_int_distribution<size_t>(1, 12)(random));
  for (T_POINT2D& p : points) p = {coordinate(random), coordinate(random)};
  EntityRef entity = AddPolyline(drawing, points, random() % 2 == 0);
  switch (random() % 3) {
  case 0: entity->ChangeFlag(kCADFlagWithoutZ, 1); break;
  case 1:
    entity->SetZ(coordinate(random));
    entity->SetZElevation(coordinate(random) / 10);
    break;
  default: {
    // The flag goes on the entity while the z values go straight into the vertex records, so this
    // case has heights that the entity's own Z does not describe.
    entity->ChangeFlag(kCADFlagWithoutZ, 1);
    uint32_t i = 0;
    Contara::ForEachRecord<CADEntityPolylineVertex>(KindOf<CADEntityData_Polyline>(entity.get()).Vertices,
                                                    [&](CADEntityPolylineVertex& v) {
                                                      // Flags alternate along the polyline, 0 for the
                                                      // first vertex, 1 for the second, 0 for the third,
                                                      // while z is written whatever the flag says.
                                                      v.flags = i++ % 2;
                                                      v.z = coordinate(random);
                                                    });
    // The loop wrote to the records behind the entity's back, so the box is worked out again
    // before anything compares it.
    entity->CalcBBox();
  }
  }
  return entity;
}

// One transformation in two forms, through the entity object and directly on its record. Both
// return a result code, and name labels the failures of the row.
struct TMapRow {
  const char* name;
  std::function<int32_t(ICADEntity&)> entity;
  std::function<int32_t(ICADDrawingImp&, CADEntityDataHdr&)> record;
};

// Both forms of a row read these same constants. A bitwise comparison has meaning only if the
// inputs are identical, so a value should be changed here and not within one lambda.
const T_POINT2D kCentre{12.5, -40.25}, kFactors{1.75, 1.75}, kDelta{-3.5, 900.125};
const T_POINT2D kAxis[2] = {{-10, 3}, {250, 17.5}};

const TMapRow kMaps[] = {
    {"Move", [](ICADEntity& e) { return e.ApplyDelta(&kDelta); },
     [](ICADDrawingImp& d, CADEntityDataHdr& r) { return MapPolylineRecord(d, r, TMovePoint{kDelta}); }},
    {"Scale", [](ICADEntity& e) { return e.ApplyScaling(&kCentre, &kFactors); },
     [](ICADDrawingImp& d, CADEntityDataHdr& r) { return MapPolylineRecord(d, r, TScalePoint{kCentre, kFactors}); }},
    {"Rotate", [](ICADEntity& e) { return e.ApplyRotation(&kCentre, 0.7); },
     [](ICADDrawingImp& d, CADEntityDataHdr& r) { return MapPolylineRecord(d, r, TRotatePoint(kCentre, 0.7)); }},
    {"Mirror", [](ICADEntity& e) { return e.ApplyMirror(kAxis); },
     [](ICADDrawingImp& d, CADEntityDataHdr& r) { return MapPolylineRecord(d, r, TMirrorPoint{kAxis}); }},
};

// The cast is unchecked: the record must be a polyline's, or the Vertices field is read from
// unrelated bytes.
std::vector<CADEntityPolylineVertex> VerticesOf(CADEntityDataHdr* record) {
  return Contara::RecordsOf<CADEntityPolylineVertex>(reinterpret_cast<CADEntityData_Polyline*>(record)->Vertices);
}

// Stricter than == on doubles: 0.0 and -0.0 differ here, and a NaN matches a NaN of the same bits.
// Padding would be compared too, so callers pass runs of coordinates and not whole structs.
bool SameBits(const void* a, const void* b, size_t bytes) { return std::memcmp(a, b, bytes) == 0; }

TEST(MapPolylineRecord, ChangesTheRecordAsTheEntitysOwnTransformation) {
  for (const TMapRow& map : kMaps) {
    SCOPED_TRACE(map.name);
    // Restarted for each row, so the four transformations meet the same 40 polylines.
    std::mt19937 seeds(5);
    for (int round = 0; round < 40; ++round) {
      SCOPED_TRACE(round);
      const uint32_t seed = seeds();
      // Two generators from one seed, because a shared one would have moved on after the first
      // polyline and given the second drawing a different figure.
      std::mt19937 randomA(seed), randomB(seed);
      DrawingPtr byEntity = MakeDrawing(), inPlace = MakeDrawing();
      EntityRef a = AddSeededPolyline(*byEntity, randomA);
      CADEntityDataHdr* record = RecordOf(AddSeededPolyline(*inPlace, randomB).get()); // no object is left
      // Building the polylines may leave modified marks, so both drawings are cleared here; a mark
      // found after the edit then comes from the edit.
      byEntity->SetModified(0);
      inPlace->SetModified(0);
      // Half the time the entity object is alive during the edit, as a display list keeps it.
      EntityRef held;
      // Even rounds edit a record with no reference held by the test, odd rounds fetch the entity
      // again by its runtime ID and hold it through the edit.
      if (round % 2 == 1) {
        ICADEntity* entity = nullptr;
        ASSERT_EQ(inPlace->GetEntityByID(record->RuntimeID, &entity), kOk);
        held = Adopt(entity);
        held->SetModified(0);
      }
      ASSERT_EQ(map.entity(*a.get()), kOk);
      ASSERT_EQ(map.record(*inPlace, *record), kOk);
      const std::vector<CADEntityPolylineVertex> want = VerticesOf(RecordOf(a.get())), got = VerticesOf(record);
      // Fatal on a mismatch, since the loop below indexes both lists by the length of one.
      ASSERT_EQ(got.size(), want.size());
      for (size_t i = 0; i < got.size(); ++i) {
        // Takes x and the double stored right after it in one comparison, so it depends on the
        // layout of the vertex.
        EXPECT_TRUE(SameBits(&got[i].x, &want[i].x, 2 * sizeof(double))) << "vertex " << i;
        EXPECT_EQ(got[i].flags, want[i].flags);
      }
      const Trigal::T_BBOX3D& gotBox = record->BBox;
      const Trigal::T_BBOX3D& wantBox = RecordOf(a.get())->BBox;
      // The two corners and the empty mark are compared apart, so that padding in the box cannot
      // cause a false difference.
      EXPECT_TRUE(SameBits(&gotBox.min, &wantBox.min, sizeof gotBox.min) &&
                  SameBits(&gotBox.max, &wantBox.max, sizeof gotBox.max) && gotBox.empty == wantBox.empty);
      EXPECT_EQ(inPlace->CheckModified(), kOk);
      if (held.get() != nullptr) {
        EXPECT_EQ(held->CheckModified(), kOk);
      }
      // Each drawing holds a single polyline, so its overall box shows whether the drawing took up
      // the change and not just the record.
      T_POINT3D min{}, max{}, wantMin{}, wantMax{};
      inPlace->GetBBox(&min, &max);
      byEntity->GetBBox(&wantMin, &wantMax);
      EXPECT_EQ(min, wantMin);
      EXPECT_EQ(max, wantMax);
    }
  }
}

// A line and a spline must be refused by both the query and the edit. The edit answers kNo and not
// an error, which tells the caller to go through the entity.
TEST(MapPolylineRecord, OtherRecordsAreLeftToTheirEntities) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef line = AddLine(*drawing, {0, 0}, {1, 1});
  EntityRef spline = AddSpline(*drawing, {{0, 0}, {1, 1}, {2, 0}});
  for (ICADEntity* entity : {line.get(), spline.get()}) {
    CADEntityDataHdr* record = RecordOf(entity);
    const Points before = PointsOf(entity);
    EXPECT_FALSE(MapsInPlace(*record));
    // The shift is not zero, so a write would show: the line's start (0, 0) would become (5, 5)
    // and differ from the points copied before.
    EXPECT_EQ(MapPolylineRecord(*drawing, *record, TMovePoint{{5, 5}}), kNo);
    EXPECT_EQ(PointsOf(entity), before);
  }
}

} // namespace
} // namespace Planora::Testing
