// What the edits of the selection leave of the coordinates a figure carries, driven through the windows'
// tool owners: every vertex's world point is the image's georeference of its image point, whatever the
// georeference's model, and a control point's object X, Y and Z, what the survey measured, stay as
// typed unless a figure edit on a georeferenced image carries the point along with its drawing.
//
// The georeferences are fitted to exact maps (a similarity, affines of either handedness and unequal
// scales, a bilinear), and the stored world points are checked against those maps themselves, not
// against the fitted transform.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Penvale/CADToolRecords.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "Planora/CADEntityData.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntity.h"
#include "RctfdToolFixtures.h"
#include "SrcToolRig.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorLib/VantorVectorTypes.h"
#include "imagewindows/RctfdToolCompletion.h"
#include "imagewindows/SelectionCommands.h"
#include "imagewindows/SrcToolCompletion.h"
#include "imagewindows/VectorEntities.h"

namespace Vantor {
namespace {

using Fundal::kOk;
using Fundal::T_POINT2D;
using Gestra::ToolEventCoords;
using Points = std::vector<T_POINT2D>;
using TMap = std::function<T_POINT2D(const T_POINT2D&)>;

// Metres: far below a survey's millimetre, far above the rounding of coordinates of 5e6 m.
constexpr double kWorldTolerance = 1e-6;

// -- Georeferences ----------------------------------------------------------------------------------------

struct TModel {
  const char* name;
  int32_t option; // the transform's model: 0 similarity, 1 affine, 3 bilinear
  // The exact map from pixels to metres about the origin; the offset is added.
  T_POINT2D (*map)(const T_POINT2D&);
};

const TModel kModels[] = {
    {"similarity", 0,
     [](const T_POINT2D& p) {
       const double s = 0.013, c = std::cos(0.4), n = std::sin(0.4);
       return T_POINT2D{s * (c * p.x - n * p.y), s * (n * p.x + c * p.y)};
     }},
    // A grid with X north and Y east, as the framing by points fits one: the axes mirrored.
    {"affine, equal scales, mirrored axes", 1,
     [](const T_POINT2D& p) {
       const double s = 0.02, c = std::cos(0.3), n = std::sin(0.3);
       return T_POINT2D{s * (n * p.x + c * p.y), s * (c * p.x - n * p.y)};
     }},
    {"affine, unequal scales", 1,
     [](const T_POINT2D& p) { return T_POINT2D{0.02 * p.x + 0.004 * p.y, -0.003 * p.x + 0.031 * p.y}; }},
    {"bilinear", 3,
     [](const T_POINT2D& p) {
       return T_POINT2D{0.02 * p.x + 0.003 * p.y + 2e-5 * p.x * p.y, 0.001 * p.x + 0.025 * p.y - 1.5e-5 * p.x * p.y};
     }},
};

const T_POINT2D kOffsets[] = {{12.5, -7.25}, {5e5, 5e6}};

TMap Truth(const TModel& model, const T_POINT2D& offset) {
  return [&model, offset](const T_POINT2D& p) {
    const T_POINT2D w = model.map(p);
    return T_POINT2D{w.x + offset.x, w.y + offset.y};
  };
}

// The model fitted to `truth` on a grid over the 400 x 300 raster: exact but for rounding.
Fundal::TRefPtr<Pictal::IGfxRotoTransImp> Georeference(int32_t option, const TMap& truth) {
  auto transform = Fundal::TRefPtr<Pictal::IGfxRotoTransImp>::Adopt(new Pictal::IGfxRotoTransImp());
  EXPECT_EQ(transform->SetOption(0, option), kOk);
  for (double x = 0; x <= 400; x += 100)
    for (double y = 0; y <= 300; y += 100) {
      Pictal::GfxRotoTransPoint point{};
      point.size = sizeof point;
      point.first = {x, y};
      point.second = truth({x, y});
      EXPECT_EQ(transform->AddRefPoint(&point, nullptr), kOk);
    }
  EXPECT_EQ(transform->Compute(), kOk);
  return transform;
}

// -- The rectified window ---------------------------------------------------------------------------------

struct TGeoRig : VantorTesting::TRctfdToolRig {
  using TRctfdToolRig::TRctfdToolRig;

  VantorLib::IVantorRectifiedImage& Image() const { return *project.rectified; }

  Fundal::TRefPtr<VantorLib::IVantorVectors> Vectors() const {
    VantorLib::IVantorVectors* vectors = nullptr;
    EXPECT_EQ(Image().GetVectors(&vectors), kOk);
    return Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(vectors);
  }

  // A vector whose world points are `worldOf` of its image points.
  void AddVector(int32_t kind, const Points& image, const TMap& worldOf) {
    const VantorLib::VantorVectorKind k{kind, 0};
    VantorLib::IVantorVector* vector = nullptr;
    ASSERT_EQ(Vectors()->NewVector(&k, &vector, nullptr, nullptr), kOk);
    const auto held = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(vector);
    for (const T_POINT2D& p : image) {
      const T_POINT2D w = worldOf(p);
      const VantorLib::VantorVectorVertex v{sizeof v, p, {w.x, w.y, 0}};
      EXPECT_EQ(vector->AddVtx(&v, nullptr), kOk);
    }
    if (kind == VantorLib::kVectorText) {
      EXPECT_EQ(vector->SetText("Ab"), kOk);
    }
  }

  uint32_t AddControlPoint(const T_POINT2D& at, const Fundal::T_POINT3D& object) {
    VantorLib::VantorRctfdGCPoint point{};
    point.size = sizeof point;
    point.id = 0xFFFFFFFF;
    Image().NewGCPointCode("P", point.code);
    point.photoPt = at;
    point.objPt = object;
    EXPECT_EQ(Image().AddGCPoint(&point, nullptr), kOk);
    return point.id;
  }

  std::vector<VantorLib::VantorRctfdGCPoint> ControlPoints() const {
    std::vector<VantorLib::VantorRctfdGCPoint> out;
    uint32_t n = 0;
    Image().GetGCPointCount(&n);
    for (uint32_t i = 0; i < n; ++i) {
      VantorLib::VantorRctfdGCPoint p{};
      p.size = sizeof p;
      EXPECT_EQ(Image().GetGCPoint(i, &p), kOk);
      out.push_back(p);
    }
    return out;
  }

  // Every vertex of every vector.
  std::vector<VantorLib::VantorVectorVertex> Vertices() const {
    std::vector<VantorLib::VantorVectorVertex> out;
    uint32_t count = 0;
    Vectors()->GetCount(&count);
    for (uint32_t i = 0; i < count; ++i) {
      VantorLib::IVantorVector* vector = nullptr;
      EXPECT_EQ(Vectors()->GetVectorByIndex(i, &vector), kOk);
      const auto held = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(vector);
      uint32_t n = 0;
      vector->GetVtxCount(&n);
      for (uint32_t k = 0; k < n; ++k) {
        VantorLib::VantorVectorVertex v{};
        v.size = sizeof v;
        EXPECT_EQ(vector->GetVtx(k, &v), kOk);
        out.push_back(v);
      }
    }
    return out;
  }

  void ShowAndSelectAll() {
    form->LoadDrawingEntities();
    ASSERT_EQ(form->Drawing()->SelectAll(nullptr, nullptr), kOk);
  }

  // The runtime ids of the drawing's entities.
  std::vector<Planora::CADEntityRuntimeID_Dummy*> EntityIds() const {
    std::vector<Planora::CADEntityRuntimeID_Dummy*> out;
    uint32_t n = 0;
    form->Drawing()->GetEntityCount(&n);
    for (uint32_t i = 0; i < n; ++i) {
      Planora::ICADEntity* entity = nullptr;
      EXPECT_EQ(form->Drawing()->GetEntityAt(i, &entity), kOk);
      const auto held = Fundal::TRefPtr<Planora::ICADEntity>::Adopt(entity);
      Planora::CADEntityRuntimeID_Dummy* id = nullptr;
      entity->GetID(&id);
      out.push_back(id);
    }
    return out;
  }

  // Grip `grip` of the entity `id` dragged by `travel`, as the grip mover reports it.
  void DragGrip(Planora::CADEntityRuntimeID_Dummy* id, uint32_t grip, const T_POINT2D& travel) {
    Planora::ICADEntity* entity = nullptr;
    ASSERT_EQ(form->Drawing()->GetEntityByID(id, &entity), kOk);
    const auto held = Fundal::TRefPtr<Planora::ICADEntity>::Adopt(entity);
    Planora::CADEntityHandleInfo info{};
    info.size = sizeof info;
    ASSERT_EQ(entity->GetHandleInfo(grip, &info), kOk);
    Penvale::ToolNotifyHandleDrag record{};
    record.point = CoordsAt({info.position.x + travel.x, info.position.y + travel.y});
    record.handleRef1 = reinterpret_cast<uintptr_t>(id);
    record.handleRef2 = grip;
    ASSERT_EQ(Done("_handlemover", record), kOk);
  }

  template <class Record>
  int32_t Done(const char* name, Record record) {
    record.hdr.size = sizeof record;
    record.hdr.code = Gestra::kToolNotifyActionDone;
    return RctfdToolActionDone(*form, Tool(name), &record.hdr);
  }
};

// -- Edits of the selection --------------------------------------------------------------------------------

struct TEditRow {
  const char* name;
  void (*run)(TGeoRig& rig);
  bool carriesObjectPoints; // a control point's object point goes with its drawing on a georeferenced image
};

void RunMove(TGeoRig& rig) {
  ASSERT_EQ(rig.owner->SelectToolByName("_dragmove"), kOk);
  ASSERT_EQ(rig.Done("_dragmove", Penvale::ToolNotifyTwoPoints{{}, rig.CoordsAt({50, 40}), rig.CoordsAt({73.5, -12.25})}),
            kOk);
}

void RunCopy(TGeoRig& rig) {
  ASSERT_EQ(rig.owner->SelectToolByName("_dragcopy"), kOk);
  ASSERT_EQ(rig.Done("_dragcopy", Penvale::ToolNotifyTwoPoints{{}, rig.CoordsAt({0, 0}), rig.CoordsAt({10, -5})}), kOk);
}

void RunRotate(TGeoRig& rig) {
  ASSERT_EQ(rig.Done("_rotate", Penvale::ToolNotifyTwoPointsValue{{}, rig.CoordsAt({120, 80}), rig.CoordsAt({200, 90}), 0.7}),
            kOk);
}

void RunScale(TGeoRig& rig) {
  ASSERT_EQ(rig.Done("_scale", Penvale::ToolNotifyTwoPointsValue{{}, rig.CoordsAt({120, 80}), rig.CoordsAt({200, 90}), 1.75}),
            kOk);
}

void RunMirror(TGeoRig& rig) {
  ASSERT_EQ(rig.Done("_mirror", Penvale::ToolNotifyTwoPoints{{}, rig.CoordsAt({10, 20}), rig.CoordsAt({200, 150})}), kOk);
}

void RunStretch(TGeoRig& rig) {
  const auto p = [&](double x, double y) { return rig.CoordsAt({x, y}); };
  ASSERT_EQ(rig.Done("_stretch", Penvale::ToolNotifyFourPoints{{}, p(30, 20), p(260, 220), p(0, 0), p(5, -10)}), kOk);
}

void RunAlign(TGeoRig& rig) {
  const auto p = [&](double x, double y) { return rig.CoordsAt({x, y}); };
  ASSERT_EQ(rig.Done("_align", Penvale::ToolNotifyFourPoints{{}, p(10, 10), p(100, 100), p(30, 10), p(100, 120)}), kOk);
}

void RunOffset(TGeoRig& rig) {
  ASSERT_EQ(rig.owner->SelectToolByName("_offset"), kOk);
  const auto p = [&](double x, double y) { return rig.CoordsAt({x, y}); };
  ASSERT_EQ(rig.Done("_offset", Penvale::ToolNotifyThreePoints{{}, p(10, 10), p(10, 30), p(50, 130)}), kOk);
}

// Grip 0 of every figure, the control point's included.
void RunGrips(TGeoRig& rig) {
  for (Planora::CADEntityRuntimeID_Dummy* id : rig.EntityIds()) rig.DragGrip(id, 0, {7.25, -4.5});
}

const TEditRow kEdits[] = {
    {"move", RunMove, true},         {"copy", RunCopy, true},       {"rotate", RunRotate, true},
    {"scale", RunScale, true},       {"mirror", RunMirror, true},   {"stretch", RunStretch, true},
    {"align", RunAlign, true},       {"offset", RunOffset, true},   {"grip", RunGrips, false},
};

// What the control point's object point was typed off its ground point by: what a survey gives is not
// where the photograph puts it.
constexpr T_POINT2D kSurveyOffset{0.37, -0.21};

// A figure of every kind the drawing tools make, and a control point, all selected.
void AddScene(TGeoRig& rig, const TMap& truth) {
  using namespace VantorLib;
  const T_POINT2D at{40, 30};
  const T_POINT2D ground = truth(at);
  rig.AddControlPoint(at, {ground.x + kSurveyOffset.x, ground.y + kSurveyOffset.y, 0.5});
  const Points chain{{120, 20}, {150, 60}, {190, 30}, {230, 70}};
  const struct {
    int32_t kind;
    Points image;
  } vectors[] = {{kVectorLine, {{10, 60}, {50, 90}}},
                 {kVectorPolyline, chain},
                 {kVectorPolygon, {{20, 200}, {60, 260}, {90, 210}}},
                 {kVectorRectangle, {{100, 150}, {100, 190}, {170, 190}, {170, 150}}},
                 {kVectorSquare, {{200, 200}, {200, 240}, {240, 240}, {240, 200}}},
                 {kVectorCircle, {{300, 100}, {325, 100}}},
                 {kVectorArc, {{260, 180}, {290, 210}, {320, 180}}},
                 {kVectorSpline, chain},
                 {kVectorText, {{30, 280}, {80, 285}}},
                 {kVectorPoint, {{350, 250}}},
                 {kVectorConstructionLine, {{300, 20}, {340, 60}}}};
  for (const auto& v : vectors) rig.AddVector(v.kind, v.image, truth);
  rig.ShowAndSelectAll();
}

double Distance(const T_POINT2D& a, const T_POINT2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// After the edit: the largest distance of a stored world point from the map of its image point, and of
// a control point's object point from where it should be.
struct TEditOutcome {
  double vertexError = 0;
  double objectError = 0;
  size_t imagesMoved = 0;
};

TEditOutcome RunEdit(const TModel& model, const T_POINT2D& offset, const TEditRow& edit) {
  const TMap truth = Truth(model, offset);
  const auto georeference = Georeference(model.option, truth);
  TGeoRig rig(georeference.get());
  AddScene(rig, truth);
  const auto before = rig.Vertices();
  const Fundal::T_POINT3D typed = rig.ControlPoints().at(0).objPt;
  edit.run(rig);
  TEditOutcome outcome;
  const auto after = rig.Vertices();
  for (size_t i = 0; i < after.size(); ++i) {
    const auto& v = after[i];
    outcome.vertexError = std::max(outcome.vertexError, Distance({v.world.x, v.world.y}, truth(v.image)));
    if (i >= before.size() || Distance(v.image, before[i].image) > 0) ++outcome.imagesMoved;
    EXPECT_EQ(v.world.z, 0) << "z stays";
  }
  for (const auto& p : rig.ControlPoints()) {
    const T_POINT2D ground = truth(p.photoPt);
    const T_POINT2D want = edit.carriesObjectPoints ? T_POINT2D{ground.x + kSurveyOffset.x, ground.y + kSurveyOffset.y}
                                                    : T_POINT2D{typed.x, typed.y};
    outcome.objectError = std::max(outcome.objectError, Distance({p.objPt.x, p.objPt.y}, want));
    EXPECT_EQ(p.objPt.z, typed.z) << p.code;
  }
  return outcome;
}

TEST(GeoreferencedEdits, EveryWorldPointStaysTheGeoreferenceOfItsImagePointWhateverTheModel) {
  for (const TModel& model : kModels) {
    for (const T_POINT2D& offset : kOffsets) {
      const std::string family = std::string(model.name) + " at (" + std::to_string(offset.x) + ", " +
                                 std::to_string(offset.y) + ")";
      SCOPED_TRACE(family);
      size_t wrong = 0;
      double worst = 0;
      for (const TEditRow& edit : kEdits) {
        SCOPED_TRACE(edit.name);
        const TEditOutcome outcome = RunEdit(model, offset, edit);
        EXPECT_GT(outcome.imagesMoved, 0u) << "the edit moved nothing";
        EXPECT_LE(outcome.vertexError, kWorldTolerance) << "a world point off the georeference";
        EXPECT_LE(outcome.objectError, kWorldTolerance) << "the control point's object point";
        worst = std::max({worst, outcome.vertexError, outcome.objectError});
        if (outcome.vertexError > kWorldTolerance || outcome.objectError > kWorldTolerance) ++wrong;
      }
      std::printf("[ georeferenced edits ] %s: %zu of %zu edits wrong, largest distance %.3g m\n", family.c_str(),
                  wrong, std::size(kEdits), worst);
    }
  }
}

// -- Control points typed unlike their pixels ----------------------------------------------------------------

// A control point typed at `typed` on image point (150, 100) of a window with `georeference` (null: none).
struct TPointScene {
  explicit TPointScene(Pictal::IGfxRotoTrans* georeference, const Fundal::T_POINT3D& typed)
      : rig(georeference), typed(typed) {
    id = rig.AddControlPoint(at, typed);
  }

  VantorLib::VantorRctfdGCPoint Point() const { return rig.ControlPoints().at(0); }

  // Only the control point selected.
  void SelectPoint() {
    rig.form->LoadDrawingEntities();
    const auto ids = rig.EntityIds();
    ASSERT_EQ(ids.size(), 1u);
    ASSERT_EQ(rig.form->Drawing()->SelectAll(nullptr, nullptr), kOk);
  }

  TGeoRig rig;
  Fundal::T_POINT3D typed;
  T_POINT2D at{150, 100};
  uint32_t id = 0;
};

void ExpectTyped(const Fundal::T_POINT3D& got, const Fundal::T_POINT3D& typed, const char* what) {
  EXPECT_EQ(got.x, typed.x) << what;
  EXPECT_EQ(got.y, typed.y) << what;
  EXPECT_EQ(got.z, typed.z) << what;
}

void ExpectNearPoint(const T_POINT2D& got, const T_POINT2D& want, double tolerance, const char* what) {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
}

// The drags of the issue, in image pixels.
constexpr T_POINT2D kTravel{40, 20};

TEST(ControlPointEdits, WithoutAGeoreferenceAGripMoveAndCopyMoveTheImagePointOnlyTheTypedXYZStay) {
  const Fundal::T_POINT3D typed{12.345, 3.210, 0.5};
  {
    SCOPED_TRACE("grip");
    TPointScene scene(nullptr, typed);
    scene.SelectPoint();
    scene.rig.DragGrip(scene.rig.EntityIds().at(0), 0, kTravel);
    ExpectNearPoint(scene.Point().photoPt, {150 + kTravel.x, 100 + kTravel.y}, 1e-9, "image point");
    ExpectTyped(scene.Point().objPt, typed, "object point");
  }
  {
    SCOPED_TRACE("move");
    TPointScene scene(nullptr, typed);
    scene.SelectPoint();
    ASSERT_EQ(scene.rig.owner->SelectToolByName("_dragmove"), kOk);
    ASSERT_EQ(scene.rig.Done("_dragmove", Penvale::ToolNotifyTwoPoints{{}, scene.rig.CoordsAt({10, 10}),
                                                                       scene.rig.CoordsAt({10 + kTravel.x, 10 + kTravel.y})}),
              kOk);
    ExpectNearPoint(scene.Point().photoPt, {150 + kTravel.x, 100 + kTravel.y}, 1e-9, "image point");
    ExpectTyped(scene.Point().objPt, typed, "object point");
  }
  {
    SCOPED_TRACE("copy");
    TPointScene scene(nullptr, typed);
    scene.SelectPoint();
    ASSERT_EQ(scene.rig.owner->SelectToolByName("_dragcopy"), kOk);
    ASSERT_EQ(scene.rig.Done("_dragcopy", Penvale::ToolNotifyTwoPoints{{}, scene.rig.CoordsAt({10, 10}),
                                                                       scene.rig.CoordsAt({10 + kTravel.x, 10 + kTravel.y})}),
              kOk);
    const auto points = scene.rig.ControlPoints();
    ASSERT_EQ(points.size(), 2u);
    ExpectNearPoint(points[0].photoPt, scene.at, 0, "the original's image point");
    ExpectTyped(points[0].objPt, typed, "the original's object point");
    ExpectNearPoint(points[1].photoPt, {150 + kTravel.x, 100 + kTravel.y}, 1e-9, "the copy's image point");
    ExpectTyped(points[1].objPt, typed, "the copy keeps the original's X, Y and Z");
  }
}

// At survey coordinates: the georeference turns the image and scales it 0.021 m a pixel about a
// corner at (500000, 5000000).
T_POINT2D SurveyGround(const T_POINT2D& p) {
  const double s = 0.021, c = std::cos(0.25), n = std::sin(0.25);
  return {5e5 + s * (c * p.x - n * p.y), 5e6 + s * (n * p.x + c * p.y)};
}

TEST(ControlPointEdits, OnAGeoreferencedImageFigureEditsCarryTheObjectPointByTheGeoreferencesTravelAGripDoesNot) {
  const auto georeference = Georeference(0, SurveyGround);
  const Fundal::T_POINT3D typed{500003.012, 5000006.391, 0.5};
  const T_POINT2D moved{150 + kTravel.x, 100 + kTravel.y};
  const auto expectCarried = [&](const VantorLib::VantorRctfdGCPoint& point, const T_POINT2D& image, const char* what) {
    const T_POINT2D from = SurveyGround({150, 100}), to = SurveyGround(image);
    ExpectNearPoint({point.objPt.x, point.objPt.y}, {typed.x + to.x - from.x, typed.y + to.y - from.y}, kWorldTolerance,
                    what);
    EXPECT_EQ(point.objPt.z, typed.z) << what;
  };
  {
    SCOPED_TRACE("grip");
    TPointScene scene(georeference.get(), typed);
    scene.SelectPoint();
    scene.rig.DragGrip(scene.rig.EntityIds().at(0), 0, kTravel);
    ExpectNearPoint(scene.Point().photoPt, moved, 1e-9, "image point");
    ExpectTyped(scene.Point().objPt, typed, "a grip drag puts the image point right and leaves the survey");
  }
  {
    SCOPED_TRACE("move");
    TPointScene scene(georeference.get(), typed);
    scene.SelectPoint();
    ASSERT_EQ(scene.rig.owner->SelectToolByName("_dragmove"), kOk);
    ASSERT_EQ(scene.rig.Done("_dragmove", Penvale::ToolNotifyTwoPoints{{}, scene.rig.CoordsAt({10, 10}),
                                                                       scene.rig.CoordsAt({10 + kTravel.x, 10 + kTravel.y})}),
              kOk);
    ExpectNearPoint(scene.Point().photoPt, moved, 1e-9, "image point");
    expectCarried(scene.Point(), moved, "object point");
  }
  {
    SCOPED_TRACE("copy");
    TPointScene scene(georeference.get(), typed);
    scene.SelectPoint();
    ASSERT_EQ(scene.rig.owner->SelectToolByName("_dragcopy"), kOk);
    ASSERT_EQ(scene.rig.Done("_dragcopy", Penvale::ToolNotifyTwoPoints{{}, scene.rig.CoordsAt({10, 10}),
                                                                       scene.rig.CoordsAt({10 + kTravel.x, 10 + kTravel.y})}),
              kOk);
    const auto points = scene.rig.ControlPoints();
    ASSERT_EQ(points.size(), 2u);
    ExpectTyped(points[0].objPt, typed, "the original");
    ExpectNearPoint(points[1].photoPt, moved, 1e-9, "the copy's image point");
    expectCarried(points[1], moved, "the copy's object point");
  }
  {
    SCOPED_TRACE("rotate");
    TPointScene scene(georeference.get(), typed);
    scene.SelectPoint();
    const T_POINT2D centre{100, 60};
    const double angle = 0.6;
    ASSERT_EQ(scene.rig.Done("_rotate", Penvale::ToolNotifyTwoPointsValue{{}, scene.rig.CoordsAt(centre),
                                                                          scene.rig.CoordsAt({200, 60}), angle}),
              kOk);
    const T_POINT2D turned{centre.x + 50 * std::cos(angle) - 40 * std::sin(angle),
                           centre.y + 50 * std::sin(angle) + 40 * std::cos(angle)};
    ExpectNearPoint(scene.Point().photoPt, turned, 1e-9, "image point");
    expectCarried(scene.Point(), turned, "object point");
  }
}

} // namespace
} // namespace Vantor
