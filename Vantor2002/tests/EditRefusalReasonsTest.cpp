// Every refusal of an edit or of a typed point says its true reason, under each map: a world point the
// georeference has no pixel for (beyond where a bilinear map is one-to-one) is refused as such by every
// edit made in the world, by a figure a tool would make and by the prompt; a point far off under an affine
// map is named by how far it lies, never by a fold it does not have; an edit past 1E15 names the limit.
// What used to go wrong: a Scale typed in the world that put one corner beyond a bilinear map's fold was
// refused as going "past 1E15", and a world point 1e14 m off under an affine map as lying beyond "its
// bilinear map's fold". The geometry of each row is checked against the exact map's pixels (the oracle of
// GeoreferenceFixtures), so a row states a reason that holds.
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "GeoreferenceFixtures.h"
#include "Ordonna/ICmdContext.h"
#include "Ordonna/testing/TCmdRig.h"
#include "Ordonna/testing/TRecordingCmdIOTarget.h"
#include "imagewindows/IRctfdImgCmdCtx.h"
#include "shell/AppMessageIds.h"
#include "TestBasics.h"

namespace Vantor {
namespace {

using Fundal::kOk;
using Fundal::T_POINT2D;
using VantorTesting::TGeoModel;
using VantorTesting::TGeoRig;
using VantorTesting::TPointMap;

constexpr T_POINT2D kOffset{5e5, 5e6};
constexpr T_POINT2D kInside{200, 150};  // the rig's raster is 400 x 300
// The figure the edits take: a square of pixels beside the fold of kBentBilinear.
const std::vector<T_POINT2D> kSquareCorners{{300, 100}, {380, 100}, {380, 200}, {300, 200}};

// The window of a georeferenced image holding the square, selected, and its command context under a
// command processor, typing at the prompts (places and values) as the command handlers do; the prompt's
// refusals go to the processor's target.
struct TReasonRig {
  const TGeoModel& model;
  TPointMap truth = VantorTesting::GeoTruth(model, kOffset);
  Fundal::TRefPtr<Pictal::IGfxRotoTransImp> georeference = VantorTesting::FittedGeoreference(model.option, truth);
  TGeoRig rig{georeference.get()};
  OrdonnaTesting::TCmdRig commands;
  IRctfdImgCmdCtx* ctx = new IRctfdImgCmdCtx(commands.processor, *rig.form);

  explicit TReasonRig(const TGeoModel& m) : model(m) {
    rig.AddVector(VantorLib::kVectorPolygon, kSquareCorners, truth);
    rig.ShowAndSelectAll();
  }
  ~TReasonRig() { ctx->Release(); }

  T_POINT2D World(const T_POINT2D& pixel) const { return truth(pixel); }
  void Tool(const char* name) { ASSERT_EQ(rig.owner->SelectToolByName(name), kOk); }
  // A place typed in world coordinates, or a value (its point) with `value`.
  int32_t Type(const T_POINT2D& world, bool value = false) {
    const Fundal::T_POINT3D p{world.x, world.y, 0};
    return ctx->SimulateClick(&p, value ? Ordonna::kClickValue : 0);
  }
  // Whether the exact map has no pixel on the image's side for the world point.
  bool NoPixel(const T_POINT2D& world) const {
    const VantorTesting::TExactBilinear exact(model);
    return exact.PixelsOnSheetOf({world.x - kOffset.x, world.y - kOffset.y}, kInside).empty();
  }
};

T_POINT2D Scaled(const T_POINT2D& p, const T_POINT2D& centre, double factor) {
  return {centre.x + factor * (p.x - centre.x), centre.y + factor * (p.y - centre.y)};
}

struct TReasonCase {
  const char* name;
  const TGeoModel* model;
  // Makes the edit or types the point; answers a world point the row's geometry leaves without a pixel
  // (checked with the oracle), or nothing ({NaN}) for a row about the limit or a distance.
  T_POINT2D (*run)(TReasonRig& r);
  const char* said;  // the command line's one line
};


// Under the map folding beside the image.
T_POINT2D ScaleInWorld(TReasonRig& r) {
  const T_POINT2D base = r.World({340, 150});
  r.Tool("_scale");
  r.Type(base);
  r.Type({base.x + 2.5, base.y}, /*value=*/true);
  return Scaled(r.World({380, 100}), base, 2.5);
}

// The tool `tool` ("_dragmove", "_dragcopy") carrying the square 1 m east and 1 m south in the world.
T_POINT2D DragInWorld(TReasonRig& r, const char* tool) {
  const T_POINT2D base = r.World({340, 150});
  r.Tool(tool);
  r.Type(base);
  r.Type({base.x + 1, base.y - 1}, /*value=*/true);
  const T_POINT2D corner = r.World({380, 100});
  return {corner.x + 1, corner.y - 1};
}

T_POINT2D MoveInWorld(TReasonRig& r) { return DragInWorld(r, "_dragmove"); }
T_POINT2D CopyInWorld(TReasonRig& r) { return DragInWorld(r, "_dragcopy"); }

T_POINT2D RotateInWorld(TReasonRig& r) {
  const T_POINT2D base = r.World({340, 150});
  const double angle = 60 * std::numbers::pi / 180;
  r.Tool("_rotate");
  r.Type(base);
  r.Type({base.x + 100 * std::cos(angle), base.y + 100 * std::sin(angle)}, /*value=*/true);
  const T_POINT2D p = r.World({300, 100});
  return {base.x + (p.x - base.x) * std::cos(angle) - (p.y - base.y) * std::sin(angle),
          base.y + (p.x - base.x) * std::sin(angle) + (p.y - base.y) * std::cos(angle)};
}

T_POINT2D MirrorInWorld(TReasonRig& r) {
  const T_POINT2D a = r.World({390, 0}), b = r.World({390, 300});
  r.Tool("_mirror");
  r.Type(a);
  r.Type(b);
  const T_POINT2D p = r.World({300, 100});
  const double dx = b.x - a.x, dy = b.y - a.y, t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
  return {2 * (a.x + t * dx) - p.x, 2 * (a.y + t * dy) - p.y};
}

// The window a rectangle of the world about the square's right side (its corners' pixels (381, 86) and
// (384, 219)), the displacement 1 m east and 1 m south.
T_POINT2D StretchInWorld(TReasonRig& r) {
  const T_POINT2D origin = r.World({0, 0});
  r.Tool("_stretch");
  r.Type({origin.x + 9.0, origin.y + 0.95});
  r.Type({origin.x + 11.2, origin.y + 1.8});
  const T_POINT2D base = r.World({340, 150});
  r.Type(base);
  r.Type({base.x + 1, base.y - 1}, /*value=*/true);
  const T_POINT2D corner = r.World({380, 100});
  return {corner.x + 1, corner.y - 1};
}

// By a distance of 1 m typed at the real prompt, outwards (the side point beside the right side): the
// copy's corner past (380, 100) lies beyond the fold (where the square's two sides there, moved out 1 m,
// meet).
T_POINT2D OffsetInWorld(TReasonRig& r) {
  r.Tool("_offset");
  r.Type({0, 0}, /*value=*/true);
  r.Type({1, 0}, /*value=*/true);
  r.Type(r.World({395, 150}));
  const T_POINT2D w = r.World({380, 100}), e1 = r.World({300, 100}), e2 = r.World({380, 200});
  const double n1 = std::hypot(w.x - e1.x, w.y - e1.y), n2 = std::hypot(w.x - e2.x, w.y - e2.y);
  const T_POINT2D u1{(w.x - e1.x) / n1, (w.y - e1.y) / n1}, u2{(w.x - e2.x) / n2, (w.y - e2.y) / n2};
  const double sine = std::fabs(u1.x * u2.y - u1.y * u2.x);
  return {w.x + (u1.x + u2.x) / sine, w.y + (u1.y + u2.y) / sine};
}

// A rectangle typed in the world on the world points of pixels (0, 0) and (300, 100): its corner under
// the second, beside the first, has no pixel.
T_POINT2D RectangleInWorld(TReasonRig& r) {
  const T_POINT2D a = r.World({0, 0}), b = r.World({300, 100});
  r.Tool("_v_rect");
  r.Type(a);
  r.Type(b);
  return {b.x, a.y};
}

T_POINT2D PointPastTheFold(TReasonRig& r) {
  const T_POINT2D beyond = Scaled(r.World({380, 100}), r.World({340, 150}), 2.5);
  r.Tool("_v_line");
  r.Type(beyond);
  return beyond;
}

// Under an affine map, and the bilinear map far on the image's side.
T_POINT2D PointFarOff(TReasonRig& r) {
  const T_POINT2D inside = r.World(kInside);
  r.Tool("_v_line");
  r.Type({inside.x + 1e14, inside.y + 1e14});
  return {kNaN, kNaN};
}

T_POINT2D ScaleByAHugeFactor(TReasonRig& r) {
  const T_POINT2D base = r.World({340, 150});
  r.Tool("_scale");
  r.Type(base);
  r.Type({base.x + 1e14, base.y}, /*value=*/true);
  return {kNaN, kNaN};
}

T_POINT2D MoveFarOff(TReasonRig& r) {
  const T_POINT2D base = r.World({340, 150});
  r.Tool("_dragmove");
  r.Type(base);
  r.Type({base.x + 1e14, base.y}, /*value=*/true);
  return {kNaN, kNaN};
}

const TGeoModel& Affine() { return VantorTesting::kGeoModels[2]; }

const TReasonCase kReasonCases[] = {
    {"Scale 2.5 typed in the world", &VantorTesting::kBentBilinear, ScaleInWorld, "#22832"},
    {"Move 1 m east, 1 m south typed in the world", &VantorTesting::kBentBilinear, MoveInWorld, "#22832"},
    {"Copy 1 m east, 1 m south typed in the world", &VantorTesting::kBentBilinear, CopyInWorld, "#22832"},
    {"Rotate 60 degrees typed in the world", &VantorTesting::kBentBilinear, RotateInWorld, "#22832"},
    {"Mirror about a world axis", &VantorTesting::kBentBilinear, MirrorInWorld, "#22832"},
    {"Stretch 1 m east, 1 m south typed in the world", &VantorTesting::kBentBilinear, StretchInWorld, "#22832"},
    {"Offset by 1 m typed in the world", &VantorTesting::kBentBilinear, OffsetInWorld, "#22832"},
    {"Rectangle typed in the world", &VantorTesting::kBentBilinear, RectangleInWorld, "#22833"},
    {"A point typed past the fold", &VantorTesting::kBentBilinear, PointPastTheFold, "#22403"},
    {"A point typed 1e14 m off under an affine map", &Affine(), PointFarOff, "#22402"},
    {"Scale by 1e14 typed in the world under an affine map", &Affine(), ScaleByAHugeFactor, "#22500"},
    {"Move 1e14 m typed in the world under an affine map", &Affine(), MoveFarOff, "#22500"},
};

TEST(EditRefusals, SayTheTrueReasonUnderEachMap) {
  VantorTesting::TCommandLineSaid said;
  for (const TReasonCase& c : kReasonCases) {
    SCOPED_TRACE(c.name);
    TReasonRig r(*c.model);
    const auto before = r.rig.Vertices();
    said.target.Clear();
    const T_POINT2D pixelless = c.run(r);
    if (!std::isnan(pixelless.x)) {
      EXPECT_TRUE(r.NoPixel(pixelless)) << "the row's point has a pixel on the image's side";
    }
    std::vector<std::string> lines;
    for (const auto* target : {&said.target, r.commands.target})
      for (const std::string& line : target->Lines())
        if (!line.empty() && line[0] == '#') lines.push_back(line.substr(0, line.find(' ')));
    EXPECT_EQ(lines, std::vector<std::string>{c.said});
    const auto after = r.rig.Vertices();
    ASSERT_EQ(after.size(), before.size()) << "a figure made";
    for (size_t i = 0; i < before.size(); ++i) {
      const double was[5] = {before[i].image.x, before[i].image.y, before[i].world.x, before[i].world.y, before[i].world.z};
      const double is[5] = {after[i].image.x, after[i].image.y, after[i].world.x, after[i].world.y, after[i].world.z};
      EXPECT_EQ(std::memcmp(was, is, sizeof was), 0) << "vertex " << i << " changed";
    }
  }
}

} // namespace
} // namespace Vantor
