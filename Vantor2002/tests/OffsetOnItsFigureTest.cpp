// An offset copy that would lie on its figure is not made, whichever frame the offset is given in: a
// copy made in the world takes its pixels back through the map's inverse and differs from its figure in
// the last bits only, so lying on it is judged within the rounding such a round trip leaves. Clicked,
// with the distance typed in metres at the prompt and with the point to pass through typed in world
// coordinates, under a turned similarity and a sheared affine, at a local and a national grid's offset.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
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

} // namespace
} // namespace Vantor
