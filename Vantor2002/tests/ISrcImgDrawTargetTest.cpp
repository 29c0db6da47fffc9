/*
 * Checks how the photograph window's draw target turns points and lines into output. With a
 * display list set on the window, figures become list records in zoomed image coordinates; without
 * one they are painted onto the front image in window coordinates. A test builds a rig with a zoom
 * and one of the two routes, calls the target, and reads back the list dump or the pixels. Space y
 * runs upwards and device y downwards, so y maps to (300 - y) * zoom, plus the window offset on
 * the canvas. Other tests fix the answers of calls that draw nothing.
 */
#include "imagewindows/ISrcImgDrawTargetImp.h"

#include <set>
#include <utility>

#include <QImage>
#include <gtest/gtest.h>

#include "DrawTargetFixtures.h"
#include "Fundal/ResultCodes.h"
#include "TestBasics.h"

namespace Vantor {
namespace {

using Fundal::kInvalidArg;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Testing::DumpLines;
using Testing::LinesStartingWith;
using Testing::TSrcRig;
using Lines = std::vector<std::string>;


TEST(ISrcImgDrawTargetPoint, AlwaysTakesASpacePointWhateverOption) {
  for (int32_t option : {0, 1, 2}) {
    TSrcRig rig(2, true);
    ASSERT_EQ(rig.target->SetOption(0, option), kOk);
    // y is (300 - 50.25) * 2 = 499.5. The centre is cut to (200, 499), and each bar runs from 8
    // before it to 9 after it: 192 to 209 across, 491 to 508 down.
    const T_POINT2D p{100.25, 50.25}; // zoomed (200.5, 499.5)
    ASSERT_EQ(rig.target->Point(&p, 0), kOk) << option;
    EXPECT_EQ(LinesStartingWith(DumpLines(rig.List()), "MOVETO"),
              (Lines{"MOVETO 192,499 [PENUP]", "MOVETO 209,499 [PENDOWN]", "MOVETO 200,491 [PENUP]",
                     "MOVETO 200,508 [PENDOWN]"}))
        << option;
  }
}

TEST(ISrcImgDrawTargetLine, RecordsOneSegment) {
  TSrcRig rig(0.5, true);
  // y is (300 - 30.5) * 0.5 = 134.75 and (300 - 120.5) * 0.5 = 89.75; the fractions are dropped in
  // the record. Two MOVETO entries also show that a recorded line gets no end crosses.
  const T_POINT2D a{20.5, 30.5}, b{180.5, 120.5}; // zoomed (10.25, 134.75), (90.25, 89.75)
  ASSERT_EQ(rig.target->Line(&a, &b, 0), kOk);
  EXPECT_EQ(LinesStartingWith(DumpLines(rig.List()), "MOVETO"), (Lines{"MOVETO 10,134 [PENUP]", "MOVETO 90,89 [PENDOWN]"}));
}

// Without a list the window shows the zoomed image's corner at (8212 - 8000, 8212 - 8100).
TEST(ISrcImgDrawTargetLine, OnTheCanvasEndsInTwoCrosses) {
  TSrcRig rig(1, false);
  // Colours carry red in the low byte while QImage pixels carry it above green and blue, so
  // 0x0000FF must come out as 0xFFFF0000.
  rig.target->SetColor(0x0000FF);
  // The offset is (212, 112): x is 10 + 212 = 222, and y is (300 - 250) + 112 = 162.
  const T_POINT2D a{10, 250}, b{50, 250}; // window (222, 162), (262, 162)
  ASSERT_EQ(rig.target->Line(&a, &b, 0), kOk);
  std::set<std::pair<int, int>> painted;
  for (int y = 0; y < rig.Front().height(); ++y)
    for (int x = 0; x < rig.Front().width(); ++x)
      if (rig.Front().pixel(x, y) != kWhite) {
        EXPECT_EQ(rig.Front().pixel(x, y), 0xFFFF0000u);
        painted.insert({x, y});
      }
  std::set<std::pair<int, int>> expected;
  // A cross reaches 4 pixels each way, so the row runs from 222 - 4 = 218 to 262 + 4 = 266.
  // Comparing whole sets catches stray pixels as well as missing ones.
  for (int x = 218; x <= 266; ++x) expected.insert({x, 162}); // the segment and both crosses' bars
  for (int y = 158; y <= 166; ++y) expected.insert({222, y}), expected.insert({262, y});
  EXPECT_EQ(painted, expected);
  uint32_t color = 0;
  ASSERT_EQ(rig.target->GetColor(&color), kOk);
  EXPECT_EQ(color, 0x0000FFu);
}

// A highlighted figure (flags 1) is drawn with a pen two pixels wide, in copy mode.
TEST(ISrcImgDrawTargetPoint, HighlightedCrossIsTwoPixelsWide) {
  std::size_t painted[2] = {};
  for (uint32_t flags : {0u, 1u}) {
    TSrcRig rig(1, false);
    // A background other than white shows that the pen replaces what lies under it: a mixing mode
    // would give a colour other than pure green.
    rig.Front().fill(0xFF102030u);
    rig.target->SetColor(0x00FF00);
    const T_POINT2D p{10, 250}; // window (222, 162)
    ASSERT_EQ(rig.target->Point(&p, flags), kOk);
    for (int y = 0; y < rig.Front().height(); ++y)
      for (int x = 0; x < rig.Front().width(); ++x) {
        const uint32_t pixel = rig.Front().pixel(x, y);
        if (pixel == 0xFF102030u) continue;
        EXPECT_EQ(pixel, 0xFF00FF00u) << flags;
        ++painted[flags];
      }
  }
  // Two bars of 9 pixels share the centre: 9 + 9 - 1 = 17.
  EXPECT_EQ(painted[0], 17u);
  // Two bars of 9 by 2 sharing a 2 by 2 centre come to 18 + 18 - 4 = 32, above the bound of 30;
  // the exact shape of the ends is left open.
  EXPECT_GT(painted[1], 2 * 17u - 4);
}

TEST(ISrcImgDrawTargetCvt, ZoomedWithListWindowWithoutAndBackFromTheWindow) {
  for (bool withList : {true, false}) {
    TSrcRig rig(2, withList);
    const T_POINT2D p{10, 20};
    T_POINT2D device{}, drawing{}, space{};
    ASSERT_EQ(rig.target->CvtSpace2Device(&p, &device), kOk);
    // At zoom 2 the point (10, 20) becomes (20, 560); without a list the window offset (212, 112)
    // is added, giving (232, 672).
    EXPECT_EQ(device.x, withList ? 20 : 232);
    EXPECT_EQ(device.y, withList ? 560 : 672);
    const T_POINT2D window{232, 672};
    // The way back takes window coordinates even when a list is set, so it is not the inverse of
    // CvtSpace2Device in that case: (232 - 212) / 2 = 10 and 300 - (672 - 112) / 2 = 20.
    ASSERT_EQ(rig.target->CvtDevice2Drawing(&window, &drawing), kOk);
    EXPECT_DOUBLE_EQ(drawing.x, 10);
    EXPECT_DOUBLE_EQ(drawing.y, 20);
    ASSERT_EQ(rig.target->CvtDrawing2Space(&drawing, &space), kOk);
    EXPECT_EQ(space.x, drawing.x);
    EXPECT_EQ(rig.target->CvtSpace2Drawing(nullptr, &space), kInvalidArg);
    EXPECT_EQ(rig.target->CvtDevice2Drawing(&window, nullptr), kInvalidArg);
  }
}

TEST(ISrcImgDrawTargetList, IsReadFromTheWindowAtEveryCall) {
  TSrcRig rig(1, false);
  const T_POINT2D a{10, 250}, b{50, 250};
  // The list is set after the target was made without one, so a target that remembered its first
  // state would paint on the canvas instead.
  rig.form->SetDisplayList(rig.list.get());
  ASSERT_EQ(rig.target->BeginVistaraGroup(rig.entity.get(), 0), kOk);
  ASSERT_EQ(rig.target->Line(&a, &b, 0), kOk);
  ASSERT_EQ(rig.target->EndVistaraGroup(rig.entity.get()), kOk);
  EXPECT_EQ(LinesStartingWith(DumpLines(rig.List()), "MOVETO"), (Lines{"MOVETO 10,50 [PENUP]", "MOVETO 50,50 [PENDOWN]"}));
  // Closing the group leaves a non-zero value in the entity's application data slot 1.
  uintptr_t block = 0;
  ASSERT_EQ(rig.entity->GetAppData(1, &block), kOk);
  EXPECT_NE(block, 0u);
  for (int y = 0; y < rig.Front().height(); ++y)
    for (int x = 0; x < rig.Front().width(); ++x) ASSERT_EQ(rig.Front().pixel(x, y), kWhite);
}

TEST(ISrcImgDrawTargetUnsupported, FiguresBeyondPointsAndLinesAnswerNotImplemented) {
  TSrcRig rig(1, true);
  auto& t = *rig.target.get();
  const T_POINT2D a{1, 1}, b{5, 5}, c{9, 1};
  Pictal::GfxDrawTargetText2PFontSettings font{};
  font.size = sizeof font;
  T_POINT2D box[4];
  // The calls run while this array is being filled, all before the loop compares their answers.
  const std::pair<const char*, int32_t> rows[] = {
      {"Circle", t.Circle(&a, 4, 0)},
      {"Arc3P", t.Arc3P(&a, &c, &b, 0)},
      {"Triangle", t.Triangle(&a, &b, &c, 0)},
      {"Text2P", t.Text2P(&a, &b, "x", &font, 0)},
      {"BeginHatch", t.BeginHatch(nullptr, 0, 1, 0)},
      {"HatchVertex", t.HatchVertex(0, 0, 0, 1, 1)},
      {"EndHatch", t.EndHatch()},
      {"GetText2PBox", t.GetText2PBox(&a, &b, "x", &font, box)},
      {"GetLineStyle", t.GetLineStyle(nullptr, nullptr)},
      {"SetLineStyle", t.SetLineStyle("DASHED")},
  };
  for (auto [name, answer] : rows) EXPECT_EQ(answer, kNotImplemented) << name;
  EXPECT_EQ(t.DrawHandle(&a), kOk);
  EXPECT_EQ(t.IsScreenTarget(), 1);
  // Neither the refused figures nor DrawHandle may leave a record in the list.
  EXPECT_EQ(rig.List().IsEmpty(), kOk);
}

TEST(ISrcImgDrawTargetWidth, AnswersOkAndWritesNothing) {
  TSrcRig rig(1, true);
  int32_t width = 12345;
  EXPECT_EQ(rig.target->SetLineWidth(7), kOk);
  EXPECT_EQ(rig.target->GetLineWidth(&width), kOk);
  EXPECT_EQ(width, 12345);
  EXPECT_EQ(rig.List().IsEmpty(), kOk);
  uint32_t color = 0xDEADBEEF;
  ASSERT_EQ(rig.target->SetColor(0x123456), kOk);
  // The call answers kOk without writing the colour, so the caller's preset must survive.
  ASSERT_EQ(rig.target->GetColor(&color), kOk);
  EXPECT_EQ(color, 0xDEADBEEFu) << "with a list the colour lives there";
  // The dump writes the colour in decimal: 0x123456 is 1193046.
  EXPECT_EQ(LinesStartingWith(DumpLines(rig.List()), "PENCOLOR"), Lines{"PENCOLOR 1193046"});
}

} // namespace
} // namespace Vantor
