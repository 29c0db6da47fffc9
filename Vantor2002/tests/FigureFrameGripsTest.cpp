// A rectangle or square keeps, under every grip, the right angles, the sides' directions and (a square)
// the equal sides it was made with, in the frame it was made in: typed in world coordinates, in the
// world; typed in pixels, in the image. Under the georeferences a rectified image is framed with (a
// similarity, turned or not, affines of unequal or mirrored axes, a bilinear), at a local and a national
// grid's offset; every world point stays the map of its image point.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Fundal/PointPrecision.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "GeoreferenceFixtures.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntity.h"
#include "RctfdToolFixtures.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/TVectorEdit.h"
#include "VantorLib/VantorVectorTypes.h"
#include "imagewindows/IRctfdImgCmdCtx.h"
#include "TestBasics.h"

namespace Vantor {
namespace {

using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;
using TCorners = std::array<T_POINT2D, 4>;
using VantorTesting::TGeoModel;

double Length(const T_POINT2D& v) { return std::hypot(v.x, v.y); }

// The largest cosine of a corner's angle: how far the corners are from right angles, free of size.
double OffRightAngles(const TCorners& corners) {
  double worst = 0;
  for (size_t k = 0; k < 4; ++k) {
    const T_POINT2D next = Minus(corners[(k + 1) % 4], corners[k]);
    const T_POINT2D previous = Minus(corners[(k + 3) % 4], corners[k]);
    const double dot = next.x * previous.x + next.y * previous.y;
    worst = std::max(worst, std::fabs(dot) / (Length(next) * Length(previous)));
  }
  return worst;
}

// The largest difference of two sides over the longest.
double OffEqualSides(const TCorners& corners) {
  double shortest = std::numeric_limits<double>::infinity(), longest = 0;
  for (size_t k = 0; k < 4; ++k) {
    const double side = Length(Minus(corners[(k + 1) % 4], corners[k]));
    shortest = std::min(shortest, side);
    longest = std::max(longest, side);
  }
  return (longest - shortest) / longest;
}

// How far the sides have turned from the directions they had, whichever side a direction is now (a
// corner grip rebuilds the figure about its centre, and may take a side's direction to its neighbour):
// the sine of the larger turn.
double Turned(const TCorners& before, const TCorners& after) {
  const auto sine = [](const T_POINT2D& u, const T_POINT2D& v) {
    return std::fabs(u.x * v.y - u.y * v.x) / (Length(u) * Length(v));
  };
  const T_POINT2D was[2] = {Minus(before[1], before[0]), Minus(before[2], before[1])};
  double worst = 0;
  for (size_t k = 0; k < 2; ++k) {
    const T_POINT2D v = Minus(after[k + 1], after[k]);
    worst = std::max(worst, std::min(sine(was[0], v), sine(was[1], v)));
  }
  return worst;
}

struct TFigureFrame {
  const char* name;
  bool inWorld;
};

// The window with a square or rectangle typed through its command context, selected.
struct TGripRig : VantorTesting::TRctfdToolRig {
  TGripRig(Pictal::IGfxRotoTrans* georeference, const char* tool, const T_POINT2D& a, const T_POINT2D& b,
           bool inWorld)
      : TRctfdToolRig(georeference) {
    auto* ctx = new IRctfdImgCmdCtx(nullptr, *form);
    const auto held = Fundal::TRefPtr<IRctfdImgCmdCtx>::Adopt(ctx);
    EXPECT_EQ(owner->SelectToolByName(tool), kOk);
    for (const T_POINT2D& p : {a, b}) {
      const T_POINT3D typed{p.x, p.y, 0};
      ctx->SimulateClick(&typed, inWorld ? 0 : Ordonna::kClickLogic);
    }
    EXPECT_EQ(owner->SelectToolByName("_select"), kOk);
    EXPECT_EQ(form->Drawing()->SelectAll(nullptr, nullptr), kOk);
  }

  std::vector<VantorLib::VantorVectorVertex> Vertices() const {
    VantorLib::IVantorVectors* vectors = nullptr;
    EXPECT_EQ(project.rectified->GetVectors(&vectors), kOk);
    const auto held = Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(vectors);
    VantorLib::IVantorVector* vector = nullptr;
    if (vectors->GetVectorByIndex(0, &vector) != kOk) return {};
    const auto last = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(vector);
    return VantorTesting::VerticesOf(*vector);
  }
};

TCorners Frame(const std::vector<VantorLib::VantorVectorVertex>& v, bool inWorld) {
  TCorners c;
  for (size_t k = 0; k < 4; ++k) c[k] = inWorld ? T_POINT2D{v[k].world.x, v[k].world.y} : v[k].image;
  return c;
}

// The grips of a rectangle's and a square's entity: corners 0 to 3, centre 4, sides 5 to 8, each dragged
// by its own travel in pixels (at zoom 1, screen pixels).
struct TGripDrag {
  uint32_t grip;
  T_POINT2D travel;
};
constexpr TGripDrag kDrags[] = {{0, {20, -10}}, {5, {-3.5, 6.25}}, {1, {-7.25, 4.5}}, {6, {5, 2}}, {2, {4, 9}},
                                {7, {-6, -3}}, {3, {-5.5, -8}}, {8, {2.5, -4}}, {4, {11, 7}}};
// The same drags, the sides and the centre first: a corner grip makes a square a rectangle, and one
// right angled in both frames (a figure along the axes of a map that scales each axis on its own) no
// longer tells which frame its sides were equal in.
constexpr TGripDrag kSidesFirst[] = {{5, {-3.5, 6.25}}, {6, {5, 2}}, {7, {-6, -3}}, {8, {2.5, -4}}, {4, {11, 7}},
                                     {0, {20, -10}},    {1, {-7.25, 4.5}}, {2, {4, 9}}, {3, {-5.5, -8}}};

struct TWorst {
  double offShape = 0, turned = 0, offTheMap = 0, landing = 0, before = 0;
  int refused = 0;
};

// The figures typed about pixel (120, 150) in one frame, each grip dragged in turn; the worst of what is
// checked, and of what the image's rule alone would have made of the figure in its own frame ("before").
TWorst DragEveryGrip(const TGeoModel& model, const T_POINT2D& offset, const TFigureFrame& frame, int32_t kind,
                     double size, std::span<const TGripDrag> drags = kDrags) {
  const VantorTesting::TPointMap truth = VantorTesting::GeoTruth(model, offset);
  const auto georeference = VantorTesting::FittedGeoreference(model.option, truth);
  const T_POINT2D a = frame.inWorld ? truth({120, 150}) : T_POINT2D{120, 150};
  const T_POINT2D b = kind == VantorLib::kVectorSquare ? T_POINT2D{a.x + size, a.y - size}
                                                       : T_POINT2D{a.x + 1.7 * size, a.y - 0.9 * size};
  const char* tool = kind == VantorLib::kVectorSquare ? "_v_square" : "_v_rect";
  TGripRig rig(georeference.get(), tool, a, b, frame.inWorld);
  const auto ids = rig.EntityIds();
  EXPECT_EQ(ids.size(), 1u);
  if (ids.size() != 1) return {};
  // What the frame's rounding allows: a few spacings of doubles at the coordinates' magnitude, on the
  // figure's size.
  const double magnitude = frame.inWorld ? std::max(std::fabs(offset.x), std::fabs(offset.y)) + 10 : 400;
  const double tolerance = 1e-9 + 8 * Fundal::SpacingAt(magnitude) / size;
  TWorst worst;
  for (const TGripDrag& drag : drags) {
    SCOPED_TRACE("grip " + std::to_string(drag.grip));
    const auto before = rig.Vertices();
    EXPECT_EQ(before.size(), 4u);
    if (before.size() != 4) return worst;
    {
      // The image's rule alone, on the pixels, for the report: its right angles in the frame made in.
      TCorners pixels = Frame(before, false);
      if (drag.grip == 4) {
        for (T_POINT2D& p : pixels) p = {p.x + drag.travel.x, p.y + drag.travel.y};
      } else {
        const uint32_t g = drag.grip > 4 ? drag.grip - 1 : drag.grip;
        const T_POINT2D at = g < 4 ? pixels[g]
                                   : T_POINT2D{(pixels[g - 4].x + pixels[(g - 3) % 4].x) / 2,
                                               (pixels[g - 4].y + pixels[(g - 3) % 4].y) / 2};
        VantorLib::MoveQuadGrip(kind, pixels, g, {at.x + drag.travel.x, at.y + drag.travel.y});
      }
      TCorners mapped;
      for (size_t k = 0; k < 4; ++k) mapped[k] = frame.inWorld ? truth(pixels[k]) : pixels[k];
      worst.before = std::max(worst.before, OffRightAngles(mapped));
    }
    Planora::ICADEntity* entity = nullptr;
    EXPECT_EQ(rig.form->Drawing()->GetEntityByID(ids[0], &entity), kOk);
    if (entity == nullptr) return worst;
    Planora::CADEntityHandleInfo info{};
    info.size = sizeof info;
    EXPECT_EQ(entity->GetHandleInfo(drag.grip, &info), kOk);
    entity->Release();
    const T_POINT2D pointer{info.position.x + drag.travel.x, info.position.y + drag.travel.y};
    rig.DragGrip(ids[0], drag.grip, drag.travel);
    const auto after = rig.Vertices();
    EXPECT_EQ(after.size(), 4u);
    if (after.size() != 4) return worst;
    const TCorners was = Frame(before, frame.inWorld), is = Frame(after, frame.inWorld);
    bool changed = false;
    for (size_t k = 0; k < 4; ++k) changed = changed || was[k].x != is[k].x || was[k].y != is[k].y;
    if (!changed) {
      // Refused: the drag would have left the figure without size (a small figure, a long drag).
      ++worst.refused;
      continue;
    }
    // A square's side grip keeps it a square; its corner grip makes it a rectangle.
    const bool squared = kind == VantorLib::kVectorSquare && drag.grip > 4;
    const double offShape = std::max(OffRightAngles(is), squared ? OffEqualSides(is) : 0.0);
    const double turned = Turned(was, is);
    EXPECT_LE(offShape, tolerance) << "right angles (a square's equal sides) in its frame";
    EXPECT_LE(turned, tolerance) << "its sides' directions in its frame";
    worst.offShape = std::max(worst.offShape, offShape);
    worst.turned = std::max(worst.turned, turned);
    for (const auto& v : after) {
      const T_POINT2D w = truth(v.image);
      worst.offTheMap = std::max(worst.offTheMap, std::hypot(v.world.x - w.x, v.world.y - w.y));
    }
    if (frame.inWorld && drag.grip < 4) {
      // The corner dragged lands on the map of the pixel under the pointer.
      T_POINT2D want = pointer;
      if (frame.inWorld) rig.form->Transform()->ApplyRotoTrans(&pointer, &want);
      const T_POINT2D got = is[drag.grip];
      const double off = std::hypot(got.x - want.x, got.y - want.y) / size;
      EXPECT_LE(off, tolerance) << "the corner under the pointer";
      worst.landing = std::max(worst.landing, off);
    }
  }
  EXPECT_LE(worst.offTheMap, 1e-6) << "a world point off the map of its image point";
  return worst;
}

TEST(FigureFrameGrips, RectanglesAndSquaresKeepTheirShapeInTheFrameTheyWereMadeIn) {
  constexpr TFigureFrame kFrames[] = {{"typed in world coordinates", true}, {"typed in pixels", false}};
  for (const TGeoModel& model : VantorTesting::kGeoModels) {
    for (const T_POINT2D& offset : VantorTesting::kGeoOffsets) {
      const std::string family = VantorTesting::GeoFamilyName(model, offset);
      SCOPED_TRACE(family);
      for (const TFigureFrame& frame : kFrames) {
        SCOPED_TRACE(frame.name);
        for (const int32_t kind : {VantorLib::kVectorRectangle, VantorLib::kVectorSquare}) {
          const char* figure = kind == VantorLib::kVectorSquare ? "square" : "rectangle";
          SCOPED_TRACE(figure);
          // A tenth of a metre, some 3 to 8 pixels; 60 pixels.
          const double size = frame.inWorld ? 0.1 : 60.0;
          const TWorst w = DragEveryGrip(model, offset, frame, kind, size);
          EXPECT_LE(w.refused, 2) << "most drags are made";
          std::printf("[ figure grips ] %s, %s, %s of %g: off its shape %.3g (right angles by the image's "
                      "rule %.3g), turned %.3g, corner off the pointer %.3g of its size, world off the map "
                      "%.3g m, %d of 9 drags refused as leaving no size\n",
                      family.c_str(), frame.name, figure, size, w.offShape, w.before, w.turned, w.landing,
                      w.offTheMap, w.refused);
        }
      }
    }
  }
}

// Under the map the scaling page makes from two known lengths a square along the image's axes is right
// angled in both frames: its equal sides tell the frame. Typed in the world (half a metre, as a facade's
// window), its side and centre grips keep it square in the world and its corner grips make it the
// rectangle of the grip's rule, right angled there; clicked in pixels, it keeps its pixels' shape.
TEST(FigureFrameGrips, SquaresAlongTheAxesOfAScaledMapKeepTheFrameTheirSidesAreEqualIn) {
  constexpr TFigureFrame kFrames[] = {{"typed in world coordinates", true}, {"typed in pixels", false}};
  for (const TGeoModel& model : VantorTesting::kScalingPageModels) {
    SCOPED_TRACE(model.name);
    for (const TFigureFrame& frame : kFrames) {
      SCOPED_TRACE(frame.name);
      for (const int32_t kind : {VantorLib::kVectorSquare, VantorLib::kVectorRectangle}) {
        SCOPED_TRACE(kind == VantorLib::kVectorSquare ? "square" : "rectangle");
        const TWorst w = DragEveryGrip(model, {0, 0}, frame, kind, frame.inWorld ? 0.5 : 120.0, kSidesFirst);
        EXPECT_EQ(w.refused, 0);
        std::printf("[ figure grips ] %s, %s, %s: off its shape %.3g (by the image's rule %.3g), turned %.3g\n",
                    model.name, frame.name, kind == VantorLib::kVectorSquare ? "square" : "rectangle", w.offShape,
                    w.before, w.turned);
      }
    }
  }
}

// A grip refused (past what a project holds) puts the figure back in both frames, to the bit, so that its
// shape still tells the frame it was made in: the next side grip squares it in the world again.
TEST(FigureFrameGrips, ARefusedGripPutsBothFramesBackAndTheFrameStaysTold) {
  const TGeoModel& model = VantorTesting::kScalingPageModels[0];
  const auto truth = VantorTesting::GeoTruth(model, {0, 0});
  const auto georeference = VantorTesting::FittedGeoreference(model.option, truth);
  const T_POINT2D a = truth({120, 150});
  TGripRig rig(georeference.get(), "_v_square", a, {a.x + 0.5, a.y - 0.5}, /*inWorld=*/true);
  const auto ids = rig.EntityIds();
  ASSERT_EQ(ids.size(), 1u);
  const auto before = rig.Vertices();
  ASSERT_EQ(before.size(), 4u);
  rig.DragGrip(ids[0], 0, {2e15, 0});
  const auto after = rig.Vertices();
  ASSERT_EQ(after.size(), 4u);
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(after[k].image.x, before[k].image.x);
    EXPECT_EQ(after[k].image.y, before[k].image.y);
    EXPECT_EQ(after[k].world.x, before[k].world.x);
    EXPECT_EQ(after[k].world.y, before[k].world.y);
  }
  rig.DragGrip(ids[0], 5, {-3.5, 6.25});
  const TCorners world = Frame(rig.Vertices(), /*inWorld=*/true);
  EXPECT_LE(OffEqualSides(world), 1e-12) << "square in the world";
  EXPECT_LE(OffRightAngles(world), 1e-12);
  EXPECT_GE(OffEqualSides(Frame(rig.Vertices(), /*inWorld=*/false)), 0.2) << "1 : 1.3 in the pixels";
}

} // namespace
} // namespace Vantor
