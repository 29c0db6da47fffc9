// An offset copy that would lie on its figure is not made, whichever frame the offset is given in: a
// copy made in the world takes its pixels back through the map's inverse and differs from its figure in
// the last bits only, so lying on it is judged within the rounding such a round trip leaves. Clicked,
// with the distance typed in metres at the prompt and with the point to pass through typed in world
// coordinates, under a turned similarity and a sheared affine, at a local and a national grid's offset.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Contara/ITaggedValSet.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Gestra/TypedPoints.h"
#include "GeoreferenceFixtures.h"
#include "IdTextLoader.h"
#include "Ordonna/ICmdContext.h"
#include "Ordonna/testing/TRecordingCmdIOTarget.h"
#include "Penvale/ICADToolOffset.h"
#include "Penvale/ICADToolOffsetImp.h"
#include "VantorLib/VantorVectorTypes.h"
#include "imagewindows/IRctfdImgCmdCtx.h"
#include "shell/TMainForm.h"

namespace Vantor {
namespace {

using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;
using VantorTesting::TGeoModel;
using VantorTesting::TPointMap;

// The figure offset, and the points that leave it where it is: a side point beside none of a chain's
// edges, or a point to pass through on the figure (an edge's middle, a point of its circle).
struct TFigureOnItself {
  const char* name;
  int32_t kind;
  std::vector<T_POINT2D> image;
  bool through;
  T_POINT2D point; // the side point, or the point passed through (pixels)
};

const TFigureOnItself kFigures[] = {
    {"a chain, the side beside none of its edges", VantorLib::kVectorPolyline, {{20, 100}, {120, 100}, {120, 200}}, false,
     {300, 10}},
    {"a rectangle, through its edge's middle", VantorLib::kVectorRectangle, {{60, 40}, {160, 40}, {160, 90}, {60, 90}},
     true, {110, 40}},
    {"a line, through a point of it", VantorLib::kVectorLine, {{250, 20}, {350, 50}}, true, {290, 32}},
    {"a circle, through a point of it", VantorLib::kVectorCircle, {{300, 200}, {330, 200}}, true,
     {300 + 30 * std::cos(1.0), 200 + 30 * std::sin(1.0)}},
};

enum class TWay { Clicked, TypedMetres, TypedWorld };

struct TWayRow {
  const char* name;
  TWay way;
};
const TWayRow kWays[] = {{"clicked", TWay::Clicked},
                         {"the distance typed in metres, the side in world coordinates", TWay::TypedMetres},
                         {"the point typed in world coordinates", TWay::TypedWorld}};

// Offsets the rig's one figure as `way` gives it; answers what the command line said.
std::vector<std::string> Offset(VantorTesting::TGeoRig& rig, const TFigureOnItself& figure, TWay way,
                                const TPointMap& truth) {
  OrdonnaTesting::TRecordingCmdIOTarget said;
  Ordonna::ICmdIOTarget* const saved = AppCmdIOTarget;
  AppCmdIOTarget = &said;
  EXPECT_EQ(rig.owner->SelectToolByName("_offset"), kOk);
  auto* tool = Fundal::CastTo<Penvale::ICADToolOffset, Penvale::ICADToolOffsetImp>(rig.Tool("_offset"));
  EXPECT_NE(tool, nullptr);
  auto* ctx = new IRctfdImgCmdCtx(nullptr, *rig.form);
  const auto held = Fundal::TRefPtr<IRctfdImgCmdCtx>::Adopt(ctx);
  const T_POINT2D world = truth(figure.point);
  const T_POINT3D typed{world.x, world.y, 0};
  if (figure.through) {
    if (tool != nullptr) {
      EXPECT_EQ(tool->SetMode(1), kOk);
    }
    if (way == TWay::Clicked) {
      EXPECT_EQ(rig.Done("_offset", Penvale::ToolNotifyThreePoints{{}, rig.CoordsAt(figure.point),
                                                                   rig.CoordsAt(figure.point), rig.CoordsAt(figure.point)}),
                kOk);
    } else {
      ctx->SimulateClick(&typed, 0);
    }
  } else if (way == TWay::Clicked) {
    EXPECT_EQ(rig.Done("_offset", Penvale::ToolNotifyThreePoints{{}, rig.CoordsAt({0, 0}), rig.CoordsAt({10, 0}),
                                                                 rig.CoordsAt(figure.point)}),
              kOk);
  } else {
    // The distance typed at the prompt reaches the tool as two values; the side is a world point.
    const T_POINT3D from{0, 0, 0}, distance{0.05, 0, 0};
    ctx->SimulateClick(&from, Ordonna::kClickValue);
    ctx->SimulateClick(&distance, Ordonna::kClickValue);
    ctx->SimulateClick(&typed, 0);
  }
  AppCmdIOTarget = saved;
  return said.Lines();
}

TEST(OffsetSelection, ACopyOnItsFigureIsNotMadeInEitherFrame) {
  const VantorTesting::TIdTextLoader texts;
  const TGeoModel* const models[] = {&VantorTesting::kGeoModels[1], &VantorTesting::kGeoModels[2]};
  for (const TGeoModel* model : models) {
    for (const T_POINT2D& offset : VantorTesting::kGeoOffsets) {
      const std::string family = VantorTesting::GeoFamilyName(*model, offset);
      SCOPED_TRACE(family);
      const TPointMap truth = VantorTesting::GeoTruth(*model, offset);
      const auto georeference = VantorTesting::FittedGeoreference(model->option, truth);
      int made = 0, tried = 0;
      for (const TFigureOnItself& figure : kFigures) {
        SCOPED_TRACE(figure.name);
        for (const TWayRow& way : kWays) {
          // Typing the distance offsets by a distance; a point passed through is given as a point.
          if ((way.way == TWay::TypedMetres) == figure.through) continue;
          SCOPED_TRACE(way.name);
          VantorTesting::TGeoRig rig(georeference.get());
          rig.AddVector(figure.kind, figure.image, truth);
          rig.ShowAndSelectAll();
          const std::vector<std::string> said = Offset(rig, figure, way.way, truth);
          ++tried;
          const size_t count = rig.Vertices().size();
          made += count != figure.image.size() ? 1 : 0;
          EXPECT_EQ(count, figure.image.size()) << "no copy made";
          EXPECT_EQ(said, std::vector<std::string>{"#22520"}) << "the command line says why";
        }
      }
      std::printf("[ offset on its figure ] %s: %d of %d copies on their figures made\n", family.c_str(), made, tried);
    }
  }
}

// A copy a small typed distance away is a figure of its own and is made, at a national grid's offset too.
TEST(OffsetSelection, ACopyAMillimetreOffIsMadeInTheWorld) {
  const TGeoModel& model = VantorTesting::kGeoModels[2];
  const TPointMap truth = VantorTesting::GeoTruth(model, VantorTesting::kGeoOffsets[1]);
  const auto georeference = VantorTesting::FittedGeoreference(model.option, truth);
  VantorTesting::TGeoRig rig(georeference.get());
  rig.AddVector(VantorLib::kVectorLine, {{250, 20}, {350, 50}}, truth);
  rig.ShowAndSelectAll();
  ASSERT_EQ(rig.owner->SelectToolByName("_offset"), kOk);
  auto* ctx = new IRctfdImgCmdCtx(nullptr, *rig.form);
  const auto held = Fundal::TRefPtr<IRctfdImgCmdCtx>::Adopt(ctx);
  const T_POINT2D side = truth({300, 60});
  const T_POINT3D from{0, 0, 0}, distance{0.001, 0, 0}, typed{side.x, side.y, 0};
  ctx->SimulateClick(&from, Ordonna::kClickValue);
  ctx->SimulateClick(&distance, Ordonna::kClickValue);
  ctx->SimulateClick(&typed, 0);
  const auto vertices = rig.Vertices();
  ASSERT_EQ(vertices.size(), 4u) << "the copy made";
  // The copy's world line lies a millimetre off the line's.
  const T_POINT2D a{vertices[0].world.x, vertices[0].world.y}, b{vertices[1].world.x, vertices[1].world.y};
  const T_POINT2D p{vertices[2].world.x, vertices[2].world.y};
  const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
  EXPECT_NEAR(std::fabs(cross) / std::hypot(b.x - a.x, b.y - a.y), 0.001, 1e-8);
}

// -- Copies that cannot be told from their figures ----------------------------------------------------

// A figure of every kind the offset takes, about one centre, so that one side point (the centre) lies
// beside an edge of each: a real offset makes a copy of every one, a distance too small none.
struct TAboutCentre {
  int32_t kind;
  std::vector<T_POINT2D> image;
};
const T_POINT2D kFiguresCentre{150, 150};
const TAboutCentre kAboutCentre[] = {
    {VantorLib::kVectorLine, {{100, 90}, {200, 90}}},
    {VantorLib::kVectorPolyline, {{100, 80}, {150, 70}, {200, 80}}},
    {VantorLib::kVectorPolygon, {{90, 230}, {150, 60}, {210, 230}}},
    {VantorLib::kVectorRectangle, {{100, 120}, {100, 180}, {200, 180}, {200, 120}}},
    {VantorLib::kVectorSquare, {{110, 110}, {110, 190}, {190, 190}, {190, 110}}},
    {VantorLib::kVectorCircle, {{150, 150}, {175, 150}}},
    {VantorLib::kVectorArc, {{110, 150}, {150, 190}, {190, 150}}},
};

// The maps a drawing is made under: none, a turned similarity, a sheared affine and a bilinear, the
// three at a site's grid and at a national one.
struct TDrawingMapRow {
  std::string name;
  const TGeoModel* model; // null: no georeference
  T_POINT2D offset;
};
std::vector<TDrawingMapRow> DrawingMapRows() {
  std::vector<TDrawingMapRow> rows{{"no georeference", nullptr, {0, 0}}};
  for (const TGeoModel* model : {&VantorTesting::kGeoModels[1], &VantorTesting::kGeoModels[2], &VantorTesting::kGeoModels[4]})
    for (const T_POINT2D& offset : VantorTesting::kGeoOffsets)
      rows.push_back({VantorTesting::GeoFamilyName(*model, offset), model, offset});
  return rows;
}

// A drawing under one map, its figures selected.
struct TMappedDrawing {
  TPointMap truth;
  Fundal::TRefPtr<Pictal::IGfxRotoTransImp> georeference;
  std::unique_ptr<VantorTesting::TGeoRig> rig;

  TMappedDrawing(const TDrawingMapRow& map, const std::vector<TAboutCentre>& figures) {
    truth = map.model != nullptr ? VantorTesting::GeoTruth(*map.model, map.offset)
                                 : TPointMap([](const T_POINT2D& p) { return p; });
    if (map.model != nullptr) georeference = VantorTesting::FittedGeoreference(map.model->option, truth);
    rig = std::make_unique<VantorTesting::TGeoRig>(georeference.get());
    for (const TAboutCentre& f : figures) rig->AddVector(f.kind, f.image, truth);
    rig->ShowAndSelectAll();
  }
  // A point typed in world coordinates, as the tools report it: its pixel the map's inverse.
  Gestra::ToolEventCoords TypedInWorld(const T_POINT2D& world) const {
    T_POINT2D image = world;
    if (georeference) georeference->ApplyRotoTransInv(&world, &image);
    Gestra::ToolEventCoords c = rig->CoordsAt(image);
    c.real = {world.x, world.y, 0};
    c.view1 = Gestra::kViewRealTyped;
    return c;
  }
  size_t VectorCount() const {
    uint32_t count = 0;
    rig->Vectors()->GetCount(&count);
    return count;
  }
};

std::vector<TAboutCentre> AllAboutCentre() { return {std::begin(kAboutCentre), std::end(kAboutCentre)}; }

// A distance typed in metres (or in pixels) whose copy lies within a thousandth of a pixel of its figure
// is not made for any kind, under any map, and the command line says so: exactly a thousandth too,
// whichever side of it the rounding puts the copy, and a figure with corners, which such an offset moves
// 1.4 times as far (it used to be made); two thousandths, a real one (0.05 m, a pixel) make a copy of
// every kind. A distance of 1e-12 m used to make a duplicate equal to its figure to
// 1e-16 m, which the next pick took and the DXF held twice. Only a distance made becomes the prompt's
// default: a refused one used to be offered, and Enter at the next offset took it again.
TEST(OffsetSelection, ADistanceWithinAPixelsThousandthMakesNoCopyAndARealOneDoes) {
  constexpr uint32_t kTagOffsetDistance = 3;
  constexpr double kEarlierDistance = 7.0;
  struct TDistance {
    const char* name;
    bool inPixels;
    double distance;
    bool made;
    double pixelShare = 0; // typed in metres as this share of the pixel's shortest step (0: `distance`)
  };
  const TDistance distances[] = {{"1e-12 m", false, 1e-12, false},
                                 {"1e-9 m", false, 1e-9, false},
                                 {"a ten-thousandth of a pixel", true, 1e-4, false},
                                 {"exactly a thousandth of a pixel", true, 1e-3, false},
                                 {"two thousandths of a pixel", true, 2e-3, true},
                                 {"a thousandth of a pixel in metres", false, 0, false, 1e-3},
                                 {"two thousandths of a pixel in metres", false, 0, true, 2e-3},
                                 {"0.05 m", false, 0.05, true},
                                 {"one pixel", true, 1.0, true}};
  for (const TDrawingMapRow& map : DrawingMapRows()) {
    SCOPED_TRACE(map.name);
    for (const TDistance& d : distances) {
      SCOPED_TRACE(d.name);
      const std::vector<TAboutCentre> figures = AllAboutCentre();
      TMappedDrawing drawing(map, figures);
      const VantorTesting::TCommandLineSaid said;
      drawing.rig->form->DocumentSettings()->RepFloatValue(kTagOffsetDistance, kEarlierDistance);
      ASSERT_EQ(drawing.rig->owner->SelectToolByName("_offset"), kOk);
      // The least step over the figures' pixels, so that the share holds for every edge.
      double least = HUGE_VAL;
      for (const TAboutCentre& f : figures)
        for (const T_POINT2D& p : f.image) least = std::min(least, VantorTesting::LeastPixelStep(drawing.truth, p));
      const double metres = d.pixelShare > 0 ? d.pixelShare * least : d.distance;
      const Penvale::ToolNotifyThreePoints points =
          d.inPixels ? Penvale::ToolNotifyThreePoints{{}, drawing.rig->CoordsAt({0, 0}), drawing.rig->CoordsAt({d.distance, 0}),
                                                      drawing.rig->CoordsAt(kFiguresCentre)}
                     : Penvale::ToolNotifyThreePoints{{}, drawing.TypedInWorld({0, 0}), drawing.TypedInWorld({metres, 0}),
                                                      drawing.TypedInWorld(drawing.truth(kFiguresCentre))};
      EXPECT_EQ(drawing.rig->Done("_offset", points), kOk);
      const size_t kinds = figures.size();
      EXPECT_EQ(drawing.VectorCount(), d.made ? 2 * kinds : kinds);
      EXPECT_EQ(said.target.Lines(), d.made ? std::vector<std::string>{} : std::vector<std::string>{"#22520"});
      double offered = 0;
      drawing.rig->form->DocumentSettings()->EasyGetFloatValue(nullptr, kTagOffsetDistance, &offered);
      if (!d.made) {
        EXPECT_EQ(offered, kEarlierDistance) << "a refused distance is not offered again";
      } else if (!d.inPixels) {
        EXPECT_NEAR(offered, metres, 1e-6) << "the distance made, in the world";
      } else {
        EXPECT_NE(offered, kEarlierDistance);
      }
    }
  }
}

// A point to pass through, clicked on an edge (a hundredth of a pixel inside, within the pixel it fell
// in) or typed in the world 3.4 micrometres inside it (as the property panel's four decimals give it),
// makes no copy and is said; one two pixels inside, clicked or typed, makes one. The clicks used to make
// copies 0.016 and 0.06 px inside the figure, the typed point one 3.4 um inside.
TEST(OffsetSelection, APointToPassThroughOnAnEdgeClickedOrTypedMakesNoCopy) {
  const std::vector<TAboutCentre> square{{VantorLib::kVectorSquare, {{110, 110}, {110, 190}, {190, 190}, {190, 110}}}};
  struct TThrough {
    const char* name;
    bool typed;
    double inside; // pixels inside the left edge (x = 110), or metres in the world when typed
    bool made;
  };
  const TThrough throughs[] = {{"clicked 0.016 px inside", false, 0.016, false},
                               {"clicked 0.06 px inside", false, 0.06, false},
                               {"clicked two pixels inside", false, 2.0, true},
                               {"typed 3.4 um inside", true, 3.4e-6, false},
                               {"typed 5 cm inside", true, 0.05, true}};
  for (const TDrawingMapRow& map : DrawingMapRows()) {
    SCOPED_TRACE(map.name);
    for (const TThrough& t : throughs) {
      SCOPED_TRACE(t.name);
      TMappedDrawing drawing(map, square);
      const VantorTesting::TCommandLineSaid said;
      ASSERT_EQ(drawing.rig->owner->SelectToolByName("_offset"), kOk);
      auto* tool = Fundal::CastTo<Penvale::ICADToolOffset, Penvale::ICADToolOffsetImp>(drawing.rig->Tool("_offset"));
      ASSERT_NE(tool, nullptr);
      ASSERT_EQ(tool->SetMode(1), kOk);
      Gestra::ToolEventCoords at{};
      if (t.typed) {
        // Inward along the world's normal of the edge, at its middle.
        const T_POINT2D a = drawing.truth({110, 110}), b = drawing.truth({110, 190}), c = drawing.truth({150, 150});
        const T_POINT2D mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
        T_POINT2D normal{-(b.y - a.y), b.x - a.x};
        const double length = std::hypot(normal.x, normal.y);
        if ((c.x - mid.x) * normal.x + (c.y - mid.y) * normal.y < 0) normal = {-normal.x, -normal.y};
        at = drawing.TypedInWorld({mid.x + t.inside * normal.x / length, mid.y + t.inside * normal.y / length});
      } else {
        at = drawing.rig->CoordsAt({110 + t.inside, 150});
      }
      EXPECT_EQ(drawing.rig->Done("_offset", Penvale::ToolNotifyThreePoints{{}, at, at, at}), kOk);
      EXPECT_EQ(drawing.VectorCount(), t.made ? 2u : 1u);
      EXPECT_EQ(said.target.Lines(), t.made ? std::vector<std::string>{} : std::vector<std::string>{"#22520"});
    }
  }
}

// Copies moved by no more than a thousandth of a pixel (a displacement of nothing typed in pixels or in
// the world, 1e-12 m, 1e-9 m, exactly a thousandth of a pixel typed in pixels or as its world vector)
// are not made, for every kind, and the command line says so; a copy two thousandths of a pixel off, or
// a real one (0.05 m, one pixel), is made of every figure. A thousandth typed in the world (1 um on a
// 1 mm pixel) used to land a few bits beyond it and make an invisible duplicate. A move by as much moves
// nothing and says so.
TEST(CopySelection, ACopyOrMoveWithinAPixelsThousandthOfItsFigureIsNotMade) {
  const struct {
    const char* tool;
    bool copies;
    const char* refusal;
  } edits[] = {{"_dragcopy", true, "#22521"}, {"_dragmove", false, "#23152"}};
  struct TDisplacement {
    const char* name;
    bool inPixels;
    double by;
    bool made;
    bool worldOfPixels = false; // `by` pixels along the image's x, typed as their world vector
  };
  const TDisplacement displacements[] = {{"1e-12 m", false, 1e-12, false},
                                         {"1e-9 m", false, 1e-9, false},
                                         {"nothing, in the world", false, 0, false},
                                         {"a ten-thousandth of a pixel", true, 1e-4, false},
                                         {"exactly a thousandth of a pixel", true, 1e-3, false},
                                         {"two thousandths of a pixel", true, 2e-3, true},
                                         {"a thousandth of a pixel in the world", false, 1e-3, false, true},
                                         {"two thousandths of a pixel in the world", false, 2e-3, true, true},
                                         {"0.05 m", false, 0.05, true},
                                         {"one pixel", true, 1.0, true}};
  for (const auto& edit : edits)
  for (const TDrawingMapRow& map : DrawingMapRows()) {
    SCOPED_TRACE(map.name);
    for (const TDisplacement& d : displacements) {
      // A bilinear map's pixel is another world vector at every point: no one vector is a thousandth of
      // a pixel for every figure.
      if (d.worldOfPixels && map.model != nullptr && map.model->option == 3) continue;
      SCOPED_TRACE(std::string(edit.tool) + " by " + d.name);
      TMappedDrawing drawing(map, AllAboutCentre());
      const VantorTesting::TCommandLineSaid said;
      const auto before = drawing.rig->Vertices();
      ASSERT_EQ(drawing.rig->owner->SelectToolByName(edit.tool), kOk);
      const T_POINT2D base = drawing.truth(kFiguresCentre);
      // The world vector of `by` pixels along x, from the exact map about the centre.
      const T_POINT2D ahead = drawing.truth({kFiguresCentre.x + 0.5, kFiguresCentre.y});
      const T_POINT2D behind = drawing.truth({kFiguresCentre.x - 0.5, kFiguresCentre.y});
      const T_POINT2D by = d.worldOfPixels ? T_POINT2D{d.by * (ahead.x - behind.x), d.by * (ahead.y - behind.y)}
                                           : T_POINT2D{d.by, 0};
      const Penvale::ToolNotifyTwoPoints points =
          d.inPixels ? Penvale::ToolNotifyTwoPoints{{}, drawing.rig->CoordsAt(kFiguresCentre), drawing.rig->CoordsAt({kFiguresCentre.x + d.by, kFiguresCentre.y})}
                     : Penvale::ToolNotifyTwoPoints{{}, drawing.TypedInWorld(base), drawing.TypedInWorld({base.x + by.x, base.y + by.y})};
      EXPECT_EQ(drawing.rig->Done(edit.tool, points), kOk);
      const size_t kinds = std::size(kAboutCentre);
      EXPECT_EQ(drawing.VectorCount(), d.made && edit.copies ? 2 * kinds : kinds);
      EXPECT_EQ(said.target.Lines(), d.made ? std::vector<std::string>{} : std::vector<std::string>{edit.refusal});
      if (!edit.copies) {
        const auto after = drawing.rig->Vertices();
        ASSERT_EQ(after.size(), before.size());
        bool moved = false;
        for (size_t k = 0; k < after.size(); ++k)
          moved = moved || after[k].image.x != before[k].image.x || after[k].image.y != before[k].image.y;
        EXPECT_EQ(moved, d.made);
      }
    }
  }
}

} // namespace
} // namespace Vantor
