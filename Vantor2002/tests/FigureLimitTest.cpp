// Every figure kind under every edit that would take it past 1E15, the largest coordinate a project
// holds, through the rectified window's tools as a user makes them: a Scale by 1e14 and a Move by 1e15
// clicked, and typed at the prompt in world coordinates (the factor and the displacement as values, which
// the prompt does not judge as places, so the edit's own judgement in the world refuses them), a grip
// dragged 2e15 pixels, and Rotate, Mirror, Copy, Stretch,
// Align and Offset clicked so far; with no georeference and under the four maps of a framing (a turned
// similarity, affines of unequal and of mirrored axes, a bilinear map). Each is refused and names the
// limit, every point stays as it was to the bit, and the project saved after each edit reads back the
// same figures, its georeference with them (every kind's world points are its map's). So do the figures a
// drawing tool would make there.
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "GeoreferenceFixtures.h"
#include "Ordonna/ICmdContext.h"
#include "Penvale/CADToolRecords.h"
#include "Planora/CADEntityData.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntity.h"
#include "Vcl/tests/TempFolder.h"
#include "VantorLib/IVantorCmpImage.h"
#include "VantorLib/IVantorProject.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "VantorLib/IVantorVectorHatch.h"
#include "VantorLib/IVantorVectorHatchImp.h"
#include "VantorLib/VantorModelRecords.h"
#include "imagewindows/IRctfdImgCmdCtx.h"

namespace Vantor {
namespace {

using Fundal::kOk;
using Fundal::T_POINT2D;
using VantorTesting::TGeoRig;
using VantorTesting::TPointMap;

// What the project holds of every figure, as raw numbers: each vector's vertices (a hatch's paths
// too), each control point's photo and object point, each measure's ends and length.
std::vector<double> StoredPoints(VantorLib::IVantorRectifiedImage& image, VantorLib::IVantorVectors& vectors) {
  std::vector<double> out;
  uint32_t count = 0;
  vectors.GetCount(&count);
  for (uint32_t i = 0; i < count; ++i) {
    VantorLib::IVantorVector* vector = nullptr;
    EXPECT_EQ(vectors.GetVectorByIndex(i, &vector), kOk);
    const auto held = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(vector);
    for (const VantorLib::VantorVectorVertex& v : VantorTesting::VerticesOf(*vector))
      out.insert(out.end(), {v.image.x, v.image.y, v.world.x, v.world.y, v.world.z});
  }
  image.GetGCPointCount(&count);
  for (uint32_t i = 0; i < count; ++i) {
    VantorLib::VantorRctfdGCPoint p{};
    p.size = sizeof p;
    EXPECT_EQ(image.GetGCPoint(i, &p), kOk);
    out.insert(out.end(), {p.photoPt.x, p.photoPt.y, p.objPt.x, p.objPt.y, p.objPt.z});
  }
  for (const bool known : {true, false}) {
    known ? image.GetKnownMeasureCount(&count) : image.GetComputedMeasureCount(&count);
    for (uint32_t i = 0; i < count; ++i) {
      VantorLib::VantorRctfdMeasure m{};
      m.size = sizeof m;
      EXPECT_EQ(known ? image.GetKnownMeasure(i, &m) : image.GetComputedMeasure(i, &m), kOk);
      out.insert(out.end(), {m.p1.x, m.p1.y, m.p2.x, m.p2.y, m.length});
    }
  }
  return out;
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// The figures of every kind a drawing holds: a vector of each kind the drawing tools make, a hatch with
// a polygon path and a circle path, a known and a computed measure and a control point.
void AddEveryKind(TGeoRig& rig, const TPointMap& truth) {
  using namespace VantorLib;
  VantorTesting::AddVectorOfEachKind(rig, truth);

  const VantorVectorKind hatchKind{kVectorHatch, 0};
  IVantorVector* made = nullptr;
  ASSERT_EQ(rig.Vectors()->NewVector(&hatchKind, &made, nullptr, nullptr), kOk);
  const auto hatch = Fundal::TRefPtr<IVantorVector>::Adopt(made);
  auto* paths = Fundal::CastTo<IVantorVectorHatch, IVantorVectorHatchImp>(hatch.get());
  ASSERT_NE(paths, nullptr);
  const struct {
    T_POINT2D at;
    uint32_t path;
    uint16_t segment;
  } pathVertices[] = {{{330, 20}, 0, kHatchSegmentPolygon}, {{380, 20}, 0, kHatchSegmentPolygon},
                      {{380, 60}, 0, kHatchSegmentPolygon}, {{350, 160}, 1, kHatchSegmentCircle},
                      {{362, 160}, 1, kHatchSegmentCircle}};
  for (const auto& p : pathVertices) {
    const T_POINT2D w = truth(p.at);
    const VantorHatchPathVertex vertex{sizeof vertex, p.at, {w.x, w.y, 0}, p.path, p.segment, 0};
    ASSERT_EQ(paths->AddPathVertex(&vertex, nullptr), kOk);
  }

  const T_POINT2D at{40, 30}, ground = truth(at);
  rig.AddControlPoint(at, {ground.x + 0.37, ground.y - 0.21, 0.5});
  for (const bool known : {true, false}) {
    VantorRctfdMeasure measure{};
    measure.size = sizeof measure;
    measure.id = 0xFFFFFFFF;
    measure.p1 = known ? T_POINT2D{60, 120} : T_POINT2D{80, 130};
    measure.p2 = known ? T_POINT2D{110, 125} : T_POINT2D{140, 100};
    measure.length = std::hypot(truth(measure.p2).x - truth(measure.p1).x, truth(measure.p2).y - truth(measure.p1).y);
    if (known) {
      rig.Image().NewKnownMeasureCode("K", measure.code);
      ASSERT_EQ(rig.Image().AddKnownMeasure(&measure, nullptr), kOk);
    } else {
      measure.flags = kMeasureInMetres;
      rig.Image().NewComputedMeasureCode("C", measure.code);
      ASSERT_EQ(rig.Image().AddComputedMeasure(&measure, nullptr), kOk);
    }
  }
  rig.form->LoadDrawingEntities();
}

// The edits, each made on the one figure selected. `typed` edits go through the command context as
// points typed in world coordinates (pixels without a georeference).
struct TLimitEdit {
  const char* name;
  void (*run)(TGeoRig& rig, Planora::CADEntityRuntimeID_Dummy* id);
  // The refusal is the edit's line naming the limit (a typed value reaches the edit).
  bool namesTheLimit;
  // A kind the edit leaves as it is, unsaid (a stretch does not take a construction line): 0, none.
  uint16_t untouchedKind = 0;
};

constexpr T_POINT2D kBase{200, 150};

void ClickedScale(TGeoRig& rig, Planora::CADEntityRuntimeID_Dummy*) {
  ASSERT_EQ(rig.Done("_scale", Penvale::ToolNotifyTwoPointsValue{{}, rig.CoordsAt(kBase), rig.CoordsAt({210, 150}), 1e14}),
            kOk);
}

void ClickedMove(TGeoRig& rig, Planora::CADEntityRuntimeID_Dummy*) {
  ASSERT_EQ(rig.owner->SelectToolByName("_dragmove"), kOk);
  ASSERT_EQ(rig.Done("_dragmove", Penvale::ToolNotifyTwoPoints{{}, rig.CoordsAt(kBase), rig.CoordsAt({kBase.x + 1e15, kBase.y})}),
            kOk);
}

// The tool `tool`'s two points typed: the base in the world of the base pixel, then the factor or the
// displacement as a value (Ordonna::kClickValue: the point `travel`, in world units, from the base).
void TypedTwoPoints(TGeoRig& rig, const char* tool, const T_POINT2D& travel) {
  auto* ctx = new IRctfdImgCmdCtx(nullptr, *rig.form);
  const auto held = Fundal::TRefPtr<IRctfdImgCmdCtx>::Adopt(ctx);
  const T_POINT2D base = rig.form->SpacePointOf(kBase);
  ASSERT_EQ(rig.owner->SelectToolByName(tool), kOk);
  const Fundal::T_POINT3D p1{base.x, base.y, 0}, p2{base.x + travel.x, base.y + travel.y, 0};
  ASSERT_NE(ctx->SimulateClick(&p1, 0), Ordonna::kClickRefused);
  ASSERT_NE(ctx->SimulateClick(&p2, Ordonna::kClickValue), Ordonna::kClickRefused) << "the value reaches the tool";
}

void TypedScale(TGeoRig& rig, Planora::CADEntityRuntimeID_Dummy*) { TypedTwoPoints(rig, "_scale", {1e14, 0}); }
void TypedMove(TGeoRig& rig, Planora::CADEntityRuntimeID_Dummy*) { TypedTwoPoints(rig, "_dragmove", {0, 1e15}); }

void GripPast(TGeoRig& rig, Planora::CADEntityRuntimeID_Dummy* id) { rig.DragGrip(id, 0, {2e15, 0}); }

// The other edits of the selection, each clicked so that every figure would land past the limit: a half
// turn and a mirror about a point 7e14 pixels off, a copy, a stretch and an alignment carried 1e15.
Gestra::ToolEventCoords At(TGeoRig& rig, double x, double y) { return rig.CoordsAt({x, y}); }

void ClickedRotate(TGeoRig& rig, Planora::CADEntityRuntimeID_Dummy*) {
  const Penvale::ToolNotifyTwoPointsValue halfTurn{{}, At(rig, 7e14, 150), At(rig, 7e14 + 10, 150), std::numbers::pi};
  ASSERT_EQ(rig.Done("_rotate", halfTurn), kOk);
}

void ClickedMirror(TGeoRig& rig, Planora::CADEntityRuntimeID_Dummy*) {
  ASSERT_EQ(rig.Done("_mirror", Penvale::ToolNotifyTwoPoints{{}, At(rig, 7e14, 0), At(rig, 7e14, 300)}), kOk);
}

void ClickedCopy(TGeoRig& rig, Planora::CADEntityRuntimeID_Dummy*) {
  ASSERT_EQ(rig.owner->SelectToolByName("_dragcopy"), kOk);
  ASSERT_EQ(rig.Done("_dragcopy",
                     Penvale::ToolNotifyTwoPoints{{}, At(rig, kBase.x, kBase.y), At(rig, kBase.x + 1e15, kBase.y)}),
            kOk);
}

void ClickedStretch(TGeoRig& rig, Planora::CADEntityRuntimeID_Dummy*) {
  ASSERT_EQ(rig.Done("_stretch", Penvale::ToolNotifyFourPoints{{}, At(rig, -10, -10), At(rig, 500, 400), At(rig, 0, 0),
                                                               At(rig, 1e15, 0)}),
            kOk);
}

void ClickedAlign(TGeoRig& rig, Planora::CADEntityRuntimeID_Dummy*) {
  ASSERT_EQ(rig.Done("_align", Penvale::ToolNotifyFourPoints{{}, At(rig, 0, 0), At(rig, 1e15, 0), At(rig, 10, 0),
                                                             At(rig, 1e15 + 10, 0)}),
            kOk);
}

// An offset by 2e15 pixels (past the limit whichever way it goes) towards a side point beside the
// figure's first edge (between its first two grips, a pixel off), so that it has an edge to measure from.
void ClickedOffset(TGeoRig& rig, Planora::CADEntityRuntimeID_Dummy* id) {
  Planora::ICADEntity* entity = nullptr;
  ASSERT_EQ(rig.form->Drawing()->GetEntityByID(id, &entity), kOk);
  const auto held = Fundal::TRefPtr<Planora::ICADEntity>::Adopt(entity);
  Planora::CADEntityHandleInfo a{}, b{};
  a.size = b.size = sizeof a;
  ASSERT_EQ(entity->GetHandleInfo(0, &a), kOk);
  const T_POINT2D a0 = a.position;
  T_POINT2D side{a0.x + 1, a0.y + 1};
  if (entity->GetHandleInfo(1, &b) == kOk) {
    const T_POINT2D b0 = b.position;
    const double dx = b0.x - a0.x, dy = b0.y - a0.y, length = std::hypot(dx, dy);
    if (length > 0) side = {(a0.x + b0.x) / 2 - dy / length, (a0.y + b0.y) / 2 + dx / length};
  }
  ASSERT_EQ(rig.owner->SelectToolByName("_offset"), kOk);
  const Penvale::ToolNotifyThreePoints offset{{}, At(rig, 0, 0), At(rig, 2e15, 0), rig.CoordsAt(side)};
  ASSERT_EQ(rig.Done("_offset", offset), kOk);
}

const TLimitEdit kLimitEdits[] = {{"clicked Scale by 1e14", ClickedScale, true},
                                  {"typed Scale by 1e14", TypedScale, true},
                                  {"clicked Move by 1e15", ClickedMove, true},
                                  {"typed Move by 1e15", TypedMove, true},
                                  {"grip dragged 2e15 pixels", GripPast, true},
                                  {"half turn about a point 7e14 off", ClickedRotate, true},
                                  {"mirror about an axis 7e14 off", ClickedMirror, true},
                                  {"copy carried 1e15", ClickedCopy, true},
                                  {"stretch carried 1e15", ClickedStretch, true, Planora::kCADKindXLine},
                                  {"align carried 1e15", ClickedAlign, true},
                                  // Kinds without an outline are not offset, unsaid.
                                  {"offset by 2e15", ClickedOffset, false}};

// The project saved and opened again: what its rectified image holds, and how many figures.
struct TReadBack {
  std::vector<double> points;
  uint32_t figures = 0;
  size_t leftOut = 0;  // what the opening left out (a georeference that is not the drawing's map)
};

TReadBack SavedAndReadBack(TGeoRig& rig) {
  const OrtivexTest::TTempFolder folder;
  const std::string path = folder.File("site.vpj");
  EXPECT_EQ(rig.project.project->SaveToFile(path.c_str(), 0), kOk) << "nothing past the limit to leave out";
  VantorLib::Testing::ProjectPtr read = VantorLib::Testing::MakeProject();
  uint32_t version = 0;
  EXPECT_EQ(read->LoadFromFile(path.c_str(), &version), kOk);
  const size_t leftOut = read->TakeLoadOmissions().size();
  const auto source = VantorLib::Testing::SourceAt(*read, 0);
  VantorLib::IVantorCmpImage* computed = nullptr;
  EXPECT_EQ(source->GetComputedImage(0, &computed), kOk);
  const auto heldComputed = Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(computed);
  auto* image = Fundal::CastTo<VantorLib::IVantorRectifiedImage, VantorLib::IVantorRectifiedImageImp>(computed);
  VantorLib::IVantorVectors* vectors = nullptr;
  EXPECT_EQ(image->GetVectors(&vectors), kOk);
  const auto heldVectors = Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(vectors);
  TReadBack back{StoredPoints(*image, *vectors), 0, leftOut};
  uint32_t n = 0;
  vectors->GetCount(&n);
  back.figures += n;
  image->GetGCPointCount(&n);
  back.figures += n;
  image->GetKnownMeasureCount(&n);
  back.figures += n;
  image->GetComputedMeasureCount(&n);
  back.figures += n;
  return back;
}

struct TMapRow {
  const char* name;
  const VantorTesting::TGeoModel* model;  // null: no georeference
};

const TMapRow kMaps[] = {{"no georeference", nullptr},
                         {"similarity turned 20 degrees", &VantorTesting::kGeoModels[1]},
                         {"affine, unequal scales", &VantorTesting::kGeoModels[2]},
                         {"affine, mirrored axes", &VantorTesting::kGeoModels[3]},
                         {"bilinear", &VantorTesting::kGeoModels[4]}};

TEST(FigureLimit, EveryKindUnderEveryEditPastTheLimitIsRefusedUnderEveryMapAndSavesWhole) {
  VantorTesting::TCommandLineSaid said;
  for (const TMapRow& map : kMaps) {
    const T_POINT2D offset{5e5, 5e6};
    const TPointMap truth =
        map.model != nullptr ? VantorTesting::GeoTruth(*map.model, offset) : [](const T_POINT2D& p) { return p; };
    const auto georeference = map.model != nullptr ? VantorTesting::FittedGeoreference(map.model->option, truth)
                                                   : Fundal::TRefPtr<Pictal::IGfxRotoTransImp>();
    TGeoRig rig(georeference.get());
    AddEveryKind(rig, truth);
    const auto vectors = rig.Vectors();
    const std::vector<double> before = StoredPoints(rig.Image(), *vectors.get());
    const std::vector<Planora::CADEntityRuntimeID_Dummy*> ids = rig.EntityIds();
    ASSERT_EQ(ids.size(), 15u) << "eleven figures, a hatch, a control point and two measures";
    for (const TLimitEdit& edit : kLimitEdits) {
      for (Planora::CADEntityRuntimeID_Dummy* id : ids) {
        Planora::ICADEntity* entity = nullptr;
        ASSERT_EQ(rig.form->Drawing()->GetEntityByID(id, &entity), kOk);
        const auto held = Fundal::TRefPtr<Planora::ICADEntity>::Adopt(entity);
        uint16_t kind = 0;
        entity->GetIntfID(&kind);
        SCOPED_TRACE(std::string(map.name) + ", " + edit.name + ", entity kind " + std::to_string(kind));
        rig.form->Drawing()->UnselectAll(nullptr, nullptr);
        entity->Select(0);
        said.target.Clear();
        edit.run(rig, id);
        EXPECT_TRUE(SameBits(StoredPoints(rig.Image(), *vectors.get()), before)) << "a point changed";
        if (edit.namesTheLimit && kind != edit.untouchedKind) {
          EXPECT_EQ(said.target.Lines(), std::vector<std::string>{"#22500"});
        }
      }
      SCOPED_TRACE(std::string(map.name) + ", saved after " + edit.name);
      const TReadBack back = SavedAndReadBack(rig);
      EXPECT_TRUE(SameBits(back.points, before)) << "the project read back differs";
      EXPECT_EQ(back.figures, ids.size()) << "a figure of the drawing missing from the project read back";
      EXPECT_EQ(back.leftOut, 0u) << "every kind's world points are its map's: the georeference opens with them";
    }
  }
}

}  // namespace
}  // namespace Vantor
