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
#include <cstring>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GeoreferenceFixtures.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Ordonna/ICmdContext.h"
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
#include "imagewindows/IRctfdImgCmdCtx.h"
#include "imagewindows/RctfdToolCompletion.h"
#include "imagewindows/SelectionCommands.h"
#include "imagewindows/SrcToolCompletion.h"
#include "imagewindows/VectorEntities.h"
#include "TestBasics.h"

namespace Vantor {
namespace {

using Fundal::kOk;
using Fundal::T_POINT2D;
using Gestra::ToolEventCoords;
using Points = std::vector<T_POINT2D>;
using TMap = std::function<T_POINT2D(const T_POINT2D&)>;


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
  return VantorTesting::FittedGeoreference(option, truth);
}

// -- The rectified window ---------------------------------------------------------------------------------

using VantorTesting::TGeoRig;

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
  VantorTesting::AddVectorOfEachKind(rig, truth);
  rig.ShowAndSelectAll();
}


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
    // The original carried by a rectification: its copy lies where nothing carried it.
    VantorLib::VantorRctfdGCPoint carried = scene.Point();
    carried.flags |= VantorLib::kGCPointCarried;
    ASSERT_EQ(scene.rig.Image().SetGCPoint(0, &carried), kOk);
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
    EXPECT_NE(points[0].flags & VantorLib::kGCPointCarried, 0u);
    EXPECT_EQ(points[1].flags & VantorLib::kGCPointCarried, 0u);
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


// -- What is typed in world coordinates, and what in pixels --------------------------------------------------

// The maps of a georeference users meet: a similarity not turned (where one frame's answer is the
// other's), one turned 20 degrees, affines of unequal and of mirrored axes, a bilinear.
const TModel kTypedModels[] = {
    {"similarity, not turned", 0, [](const T_POINT2D& p) { return T_POINT2D{0.013 * p.x, 0.013 * p.y}; }},
    {"similarity, turned 20 degrees", 0,
     [](const T_POINT2D& p) {
       const double s = 0.013, c = std::cos(20 * std::numbers::pi / 180), n = std::sin(20 * std::numbers::pi / 180);
       return T_POINT2D{s * (c * p.x - n * p.y), s * (n * p.x + c * p.y)};
     }},
    kModels[2], // affine, unequal scales
    kModels[1], // affine, mirrored axes
    kModels[3], // bilinear
};

T_POINT2D Plus(const T_POINT2D& a, const T_POINT2D& b) { return {a.x + b.x, a.y + b.y}; }
T_POINT2D Turned(const T_POINT2D& p, const T_POINT2D& c, double a) {
  const T_POINT2D d = Minus(p, c);
  return {c.x + d.x * std::cos(a) - d.y * std::sin(a), c.y + d.x * std::sin(a) + d.y * std::cos(a)};
}
T_POINT2D Reflected(const T_POINT2D& p, const T_POINT2D& a, const T_POINT2D& b) {
  const T_POINT2D d = Minus(b, a);
  const double t = ((p.x - a.x) * d.x + (p.y - a.y) * d.y) / (d.x * d.x + d.y * d.y);
  return {2 * (a.x + t * d.x) - p.x, 2 * (a.y + t * d.y) - p.y};
}
double AngleOf(const T_POINT2D& d) { return std::atan2(d.y, d.x); }
bool InBox(const T_POINT2D& p, const T_POINT2D& a, const T_POINT2D& b) {
  return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) && p.y <= std::max(a.y, b.y);
}

// One vertex of the scene before the edit, in the frame the edit is typed in (pixels, or the world: the
// exact map of its pixel), with its vector's kind.
struct TFramePoint {
  T_POINT2D p;
  int32_t kind;
};

// The typed edits. Points are given in the frame of the row (world coordinates or pixels), built from
// `at`: the frame's point of a pixel, and `unit`: about 20 pixels in that frame.
struct TTypedEdit {
  const char* name;
  const char* tool;
  // The points typed, in order.
  std::vector<T_POINT2D> (*points)(const std::function<T_POINT2D(const T_POINT2D&)>& at, double unit);
  // Where the edit takes the scene's points (all of them, in order), by the typed points.
  std::vector<T_POINT2D> (*oracle)(const std::vector<TFramePoint>& scene, const std::vector<T_POINT2D>& typed);
  bool lineOnly = false;  // the offset: one line, its copy checked
  // Bits of the typed points that carry a value (an angle, a factor, a distance), which the commands
  // click as values (Ordonna::kClickValue) in the prompt's coordinates.
  uint32_t values = 0;
};

std::vector<T_POINT2D> MapAll(const std::vector<TFramePoint>& scene, const std::function<T_POINT2D(const T_POINT2D&)>& f) {
  std::vector<T_POINT2D> out;
  for (const TFramePoint& v : scene) out.push_back(f(v.p));
  return out;
}

const TTypedEdit kTypedEdits[] = {
    {"move", "_dragmove",
     [](const auto& at, double unit) {
       return std::vector<T_POINT2D>{at({150, 100}), Plus(at({150, 100}), {1.2 * unit, -0.65 * unit})};
     },
     [](const auto& scene, const auto& t) { return MapAll(scene, [&](const T_POINT2D& p) { return Plus(p, Minus(t[1], t[0])); }); }},
    {"rotate by 30 degrees", "_rotate",
     [](const auto& at, double) {
       // As the command's angle answers it: the centre and a point 100 away in the angle's direction.
       const double a = 30 * std::numbers::pi / 180;
       return std::vector<T_POINT2D>{at({150, 100}), Plus(at({150, 100}), {100 * std::cos(a), 100 * std::sin(a)})};
     },
     [](const auto& scene, const auto& t) {
       return MapAll(scene, [&](const T_POINT2D& p) { return Turned(p, t[0], 30 * std::numbers::pi / 180); });
     },
     false, 0b10},
    {"rotate to a direction", "_rotate",
     [](const auto& at, double unit) { return std::vector<T_POINT2D>{at({150, 100}), Plus(at({150, 100}), {-0.4 * unit, 2.1 * unit})}; },
     [](const auto& scene, const auto& t) {
       return MapAll(scene, [&](const T_POINT2D& p) { return Turned(p, t[0], AngleOf(Minus(t[1], t[0]))); });
     }},
    {"scale", "_scale",
     [](const auto& at, double) {
       // As the command's factor answers it: the point `factor` to the right of the base.
       return std::vector<T_POINT2D>{at({150, 100}), Plus(at({150, 100}), {1.5, 0})};
     },
     [](const auto& scene, const auto& t) {
       return MapAll(scene, [&](const T_POINT2D& p) { return Plus(t[0], {1.5 * (p.x - t[0].x), 1.5 * (p.y - t[0].y)}); });
     },
     false, 0b10},
    {"mirror", "_mirror",
     [](const auto& at, double unit) { return std::vector<T_POINT2D>{at({150, 100}), Plus(at({150, 100}), {0.7 * unit, 1.9 * unit})}; },
     [](const auto& scene, const auto& t) { return MapAll(scene, [&](const T_POINT2D& p) { return Reflected(p, t[0], t[1]); }); }},
    {"stretch", "_stretch",
     [](const auto& at, double unit) {
       const T_POINT2D a = at({100, 0}), b = at({175, 80});
       return std::vector<T_POINT2D>{a, b, a, Plus(a, {0.9 * unit, 0.4 * unit})};
     },
     [](const auto& scene, const auto& t) {
       const T_POINT2D shift = Minus(t[3], t[2]);
       std::vector<T_POINT2D> out;
       for (size_t i = 0; i < scene.size(); ++i) {
         // A circle only whole: its centre and rim point are its two vertices.
         bool inside = InBox(scene[i].p, t[0], t[1]);
         if (scene[i].kind == VantorLib::kVectorCircle) {
           const size_t first = i > 0 && scene[i - 1].kind == VantorLib::kVectorCircle ? i - 1 : i;
           inside = InBox(scene[first].p, t[0], t[1]) && InBox(scene[first + 1].p, t[0], t[1]);
         }
         out.push_back(inside ? Plus(scene[i].p, shift) : scene[i].p);
       }
       return out;
     }},
    {"align", "_align",
     [](const auto& at, double unit) {
       const T_POINT2D p1 = at({50, 90}), p2 = Plus(p1, {1.5 * unit, 0.8 * unit});
       return std::vector<T_POINT2D>{p1, p2, at({10, 60}), Plus(p2, {0.3 * unit, 2.2 * unit})};
     },
     [](const auto& scene, const auto& t) {
       const double turn = AngleOf(Minus(t[1], t[3])) - AngleOf(Minus(t[0], t[2]));
       return MapAll(scene, [&](const T_POINT2D& p) { return Turned(Plus(p, Minus(t[1], t[0])), t[1], turn); });
     }},
    {"offset", "_offset",
     [](const auto& at, double unit) {
       // As the command's distance answers it: (0, 0) and (d, 0), then the side.
       return std::vector<T_POINT2D>{{0, 0}, {0.35 * unit, 0}, at({40, 60})};
     },
     [](const auto& scene, const auto& t) {
       const double d = t[1].x;
       const T_POINT2D a = scene[0].p, b = scene[1].p, e = Minus(b, a);
       const double length = std::hypot(e.x, e.y);
       T_POINT2D n{-e.y / length, e.x / length};
       if ((t[2].x - a.x) * n.x + (t[2].y - a.y) * n.y < 0) n = {-n.x, -n.y};
       return std::vector<T_POINT2D>{Plus(a, {d * n.x, d * n.y}), Plus(b, {d * n.x, d * n.y})};
     },
     true, 0b11},
};

struct TTypedOutcome {
  double frameError = 0; // of the result from the exact answer, in metres
  double mapError = 0;   // of a world point from the map of its image point
  // Typed in the world: polyline vertices the edit moved whose pixel is not the georeference's inverse of
  // their world point to the bit (the walk over the selection and a single point invert alike).
  size_t pixelsOffTheInverse = 0;
};

// Types `edit`'s points into the window through its command context, in world coordinates or in
// pixels, as the commands' answers do, and measures the result against the exact answer.
TTypedOutcome RunTyped(const TModel& model, const T_POINT2D& offset, const TTypedEdit& edit, bool inWorld) {
  const TMap truth = Truth(model, offset);
  const auto georeference = Georeference(model.option, truth);
  TGeoRig rig(georeference.get());
  using namespace VantorLib;
  if (edit.lineOnly) {
    rig.AddVector(kVectorLine, {{10, 60}, {50, 90}}, truth);
  } else {
    rig.AddVector(kVectorLine, {{10, 60}, {50, 90}}, truth);
    rig.AddVector(kVectorPolyline, {{120, 20}, {150, 60}, {190, 30}, {230, 70}}, truth);
    rig.AddVector(kVectorCircle, {{300, 100}, {325, 100}}, truth);
  }
  rig.ShowAndSelectAll();
  // The frame's point of a pixel, and 20 pixels in that frame (by the map's scale at the scene).
  const auto at = [&](const T_POINT2D& p) { return inWorld ? truth(p) : p; };
  const double unit = inWorld ? Distance(truth({150, 100}), truth({170, 100})) : 20;
  std::vector<TFramePoint> scene;
  uint32_t count = 0;
  rig.Vectors()->GetCount(&count);
  for (const auto& v : rig.Vertices()) scene.push_back({at(v.image), 0});
  {
    size_t k = 0;
    for (uint32_t i = 0; i < count; ++i) {
      VantorLib::IVantorVector* vector = nullptr;
      rig.Vectors()->GetVectorByIndex(i, &vector);
      const auto held = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(vector);
      VantorLib::VantorVectorKind kind{};
      vector->GetKind(&kind);
      uint32_t n = 0;
      vector->GetVtxCount(&n);
      for (uint32_t j = 0; j < n; ++j) scene[k++].kind = kind.kind;
    }
  }
  const std::vector<VantorLib::VantorVectorVertex> before = rig.Vertices();
  const std::vector<T_POINT2D> typed = edit.points(at, unit);
  const std::vector<T_POINT2D> want = edit.oracle(scene, typed);
  auto* ctx = new IRctfdImgCmdCtx(nullptr, *rig.form);
  const auto heldCtx = Fundal::TRefPtr<IRctfdImgCmdCtx>::Adopt(ctx);
  EXPECT_EQ(rig.owner->SelectToolByName(edit.tool), kOk);
  for (size_t i = 0; i < typed.size(); ++i) {
    const Fundal::T_POINT3D p{typed[i].x, typed[i].y, 0};
    const int32_t value = (edit.values >> i & 1) != 0 ? Ordonna::kClickValue : 0;
    ctx->SimulateClick(&p, (inWorld ? 0 : Ordonna::kClickLogic) | value);
  }
  TTypedOutcome outcome;
  const auto after = rig.Vertices();
  const size_t first = edit.lineOnly ? scene.size() : 0;
  EXPECT_EQ(after.size(), first + want.size()) << "the edit's figures";
  for (size_t i = 0; i < want.size() && first + i < after.size(); ++i) {
    const auto& v = after[first + i];
    const T_POINT2D world{v.world.x, v.world.y};
    const T_POINT2D expected = inWorld ? want[i] : truth(want[i]);
    outcome.frameError = std::max(outcome.frameError, Distance(world, expected));
  }
  for (const auto& v : after) outcome.mapError = std::max(outcome.mapError, Distance({v.world.x, v.world.y}, truth(v.image)));
  const auto sameBits = [](const T_POINT2D& a, const T_POINT2D& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  for (size_t i = 0; inWorld && after.size() == before.size() && i < after.size(); ++i) {
    if (scene[i].kind != VantorLib::kVectorPolyline || sameBits(after[i].image, before[i].image)) continue;
    const T_POINT2D world{after[i].world.x, after[i].world.y};
    T_POINT2D back{};
    georeference->ApplyRotoTransInv(&world, &back);
    if (!sameBits(back, after[i].image)) ++outcome.pixelsOffTheInverse;
  }
  return outcome;
}

TEST(GeoreferencedEdits, WhatIsTypedInWorldCoordinatesOrInPixelsIsKeptExactlyInItsFrameWhateverTheMap) {
  double largest[2] = {0, 0};
  for (const TModel& model : kTypedModels) {
    for (const T_POINT2D& offset : {T_POINT2D{0, 0}, T_POINT2D{5e5, 5e6}}) {
      for (const bool inWorld : {true, false}) {
        const std::string family = std::string(model.name) + (offset.x == 0 ? " at 0" : " at (5e5, 5e6)") +
                                   (inWorld ? ", typed in world coordinates" : ", typed in pixels");
        SCOPED_TRACE(family);
        double worst = 0, worstMap = 0;
        size_t wrong = 0, run = 0;
        for (const TTypedEdit& edit : kTypedEdits) {
          ++run;
          SCOPED_TRACE(edit.name);
          const TTypedOutcome outcome = RunTyped(model, offset, edit, inWorld);
          EXPECT_LE(outcome.frameError, kWorldTolerance) << "the result is not the typed edit's";
          EXPECT_LE(outcome.mapError, kWorldTolerance) << "a world point off the map of its image point";
          EXPECT_EQ(outcome.pixelsOffTheInverse, 0u) << "pixels of the walk unlike the inverse of a single point";
          if (outcome.frameError > kWorldTolerance || outcome.mapError > kWorldTolerance) ++wrong;
          worst = std::max(worst, outcome.frameError);
          worstMap = std::max(worstMap, outcome.mapError);
        }
        largest[inWorld ? 0 : 1] = std::max({largest[inWorld ? 0 : 1], worst, worstMap});
        std::printf("[ typed edits ] %s: %zu of %zu wrong, largest distance from the exact answer %.3g m, of a "
                    "world point from its map %.3g m\n",
                    family.c_str(), wrong, run, worst, worstMap);
      }
    }
  }
  std::printf("[ typed edits ] largest distance: typed in world %.3g m, typed in pixels %.3g m\n", largest[0], largest[1]);
}

// A grip dragged on the screen is kept in the pixels under every map: the vertex lands on the pixel, its
// world point is the map of it.
TEST(GeoreferencedEdits, AGripDragIsKeptInThePixelsWhateverTheMap) {
  for (const TModel& model : kTypedModels) {
    for (const T_POINT2D& offset : {T_POINT2D{0, 0}, T_POINT2D{5e5, 5e6}}) {
      SCOPED_TRACE(std::string(model.name) + (offset.x == 0 ? " at 0" : " at (5e5, 5e6)"));
      const TMap truth = Truth(model, offset);
      const auto georeference = Georeference(model.option, truth);
      TGeoRig rig(georeference.get());
      rig.AddVector(VantorLib::kVectorPolyline, {{120, 20}, {150, 60}, {190, 30}}, truth);
      rig.ShowAndSelectAll();
      rig.DragGrip(rig.EntityIds().at(0), 1, {7.25, -4.5});
      const auto after = rig.Vertices();
      ASSERT_EQ(after.size(), 3u);
      ExpectNearPoint(after[1].image, {157.25, 55.5}, 1e-9, "the vertex dragged");
      for (const auto& v : after)
        EXPECT_LE(Distance({v.world.x, v.world.y}, truth(v.image)), kWorldTolerance) << "world point off its map";
    }
  }
}

// A scale past the project's largest coordinate is refused whole: nothing changes; a scale within it is made.
TEST(GeoreferencedEdits, AScaleTypedPastTheLargestCoordinateIsRefusedAndChangesNothing) {
  const TMap truth = Truth(kModels[2], {5e5, 5e6});
  const auto georeference = Georeference(kModels[2].option, truth);
  TGeoRig rig(georeference.get());
  rig.AddVector(VantorLib::kVectorPolyline, {{120, 20}, {150, 60}, {190, 30}}, truth);
  rig.ShowAndSelectAll();
  const auto before = rig.Vertices();
  auto* ctx = new IRctfdImgCmdCtx(nullptr, *rig.form);
  const auto heldCtx = Fundal::TRefPtr<IRctfdImgCmdCtx>::Adopt(ctx);
  const auto scale = [&](double factor) {
    // As the command's factor answers it: the base, then the point `factor` to its right in the world.
    const T_POINT2D base = truth({150, 100});
    ASSERT_EQ(rig.owner->SelectToolByName("_scale"), kOk);
    const Fundal::T_POINT3D p1{base.x, base.y, 0}, p2{base.x + factor, base.y, 0};
    ctx->SimulateClick(&p1, 0);
    ctx->SimulateClick(&p2, Ordonna::kClickValue);
  };
  scale(1e14);
  const auto refused = rig.Vertices();
  ASSERT_EQ(refused.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(refused[i].image.x, before[i].image.x) << i;
    EXPECT_EQ(refused[i].image.y, before[i].image.y) << i;
    EXPECT_EQ(refused[i].world.x, before[i].world.x) << i;
    EXPECT_EQ(refused[i].world.y, before[i].world.y) << i;
  }
  scale(2);
  const auto made = rig.Vertices();
  const T_POINT2D base = truth({150, 100});
  for (size_t i = 0; i < before.size(); ++i) {
    const T_POINT2D w{before[i].world.x, before[i].world.y};
    ExpectNearPoint({made[i].world.x, made[i].world.y}, Plus(base, {2 * (w.x - base.x), 2 * (w.y - base.y)}),
                    kWorldTolerance, "scaled by 2 in the world");
  }
}

// A factor is taken in the frame of the prompt it is typed at, as the command gives it (the base point,
// then the point the factor away from it, a value): at the pixel prompt the pixels are scaled by it
// exactly, at the real prompt the world; under a map that is no similarity the two differ (a bilinear
// map scaled in the world by a factor typed in pixels left vertices 8.87 pixels off).
TEST(GeoreferencedEdits, AFactorTypedAtThePixelPromptScalesThePixelsAtTheRealPromptTheWorld) {
  const Points figure{{120, 20}, {150, 60}, {190, 30}};
  const T_POINT2D base{150, 100};
  for (const TModel& model : kTypedModels) {
    for (const T_POINT2D& offset : {T_POINT2D{0, 0}, T_POINT2D{5e5, 5e6}}) {
      SCOPED_TRACE(std::string(model.name) + (offset.x == 0 ? " at 0" : " at (5e5, 5e6)"));
      const TMap truth = Truth(model, offset);
      const auto georeference = Georeference(model.option, truth);
      for (const bool inPixels : {true, false}) {
        SCOPED_TRACE(inPixels ? "at the pixel prompt" : "at the real prompt");
        TGeoRig rig(georeference.get());
        rig.AddVector(VantorLib::kVectorPolyline, figure, truth);
        rig.ShowAndSelectAll();
        auto* ctx = new IRctfdImgCmdCtx(nullptr, *rig.form);
        const auto heldCtx = Fundal::TRefPtr<IRctfdImgCmdCtx>::Adopt(ctx);
        const T_POINT2D typedBase = inPixels ? base : truth(base);
        const int32_t frame = inPixels ? Ordonna::kClickLogic : 0;
        ASSERT_EQ(rig.owner->SelectToolByName("_scale"), kOk);
        const Fundal::T_POINT3D p1{typedBase.x, typedBase.y, 0}, p2{typedBase.x + 2.5, typedBase.y, 0};
        ctx->SimulateClick(&p1, frame);
        ctx->SimulateClick(&p2, frame | Ordonna::kClickValue);
        const auto made = rig.Vertices();
        ASSERT_EQ(made.size(), figure.size());
        for (size_t i = 0; i < figure.size(); ++i) {
          SCOPED_TRACE(i);
          if (inPixels) {
            const T_POINT2D scaled = Plus(base, {2.5 * (figure[i].x - base.x), 2.5 * (figure[i].y - base.y)});
            ExpectNearPoint(made[i].image, scaled, 1e-9, "scaled by 2.5 in the pixels");
          } else {
            const T_POINT2D w = truth(figure[i]), b = truth(base);
            ExpectNearPoint({made[i].world.x, made[i].world.y}, Plus(b, {2.5 * (w.x - b.x), 2.5 * (w.y - b.y)}),
                            kWorldTolerance, "scaled by 2.5 in the world");
          }
          EXPECT_LE(Distance({made[i].world.x, made[i].world.y}, truth(made[i].image)), kWorldTolerance)
              << "world point off its map";
        }
      }
    }
  }
}

} // namespace
} // namespace Vantor
