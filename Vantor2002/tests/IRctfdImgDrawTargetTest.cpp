/*
 * Checks the draw target of a rectified image window by calling its drawing operations and reading
 * back what came out. The rig holds the parameters the target works from, and tests change them
 * between calls: with a display list the figures are recorded and compared as dumped text lines,
 * without one they are painted on a canvas and compared as pixels. Coordinates pass from world or
 * image units to zoomed pixels with y turned over, and from there to the window or the page.
 * Colour, width and style are state kept by the target, so a setter must run before the figure it
 * is meant for.
 */
#include "imagewindows/IRctfdImgDrawTargetImp.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>

#include <QImage>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "DrawTargetFixtures.h"
#include "Fundal/ResultCodes.h"
#include "GdiCanvas/TGdiCanvas.h"
#include "imagewindows/TBaseImageForm.h"
#include "shell/TScrollPaintBox.h"
#include "TestBasics.h"

namespace Vantor {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Testing::DumpLines;
using Testing::LinesStartingWith;
using Testing::TRctfdRig;
using Lines = std::vector<std::string>;


// Builds a font record with its size field filled in and everything not set here left at zero. A
// face name too long for the field is cut and still ends in a null character.
Pictal::GfxDrawTargetText2PFontSettings FontOf(int32_t height, uint32_t flags, const char* face = "DejaVu Sans") {
  Pictal::GfxDrawTargetText2PFontSettings font{};
  font.size = sizeof font;
  std::snprintf(font.faceName, sizeof font.faceName, "%s", face);
  font.height = height;
  font.flags = flags;
  return font;
}

// -- Options and conversions ----------------------------------------------------------------------------

TEST(IRctfdImgDrawTargetOption, OnlyOptionZeroWithZeroToTwo) {
  // The rig takes the zoom first and the drawing option second, so the option starts at 1. The
  // last read proves that none of the refused calls changed it.
  TRctfdRig rig(1, 1);
  int32_t value = 7;
  EXPECT_EQ(rig.target->GetOption(1, &value), kInvalidArg);
  // A refused read still overwrites the output: the 7 becomes 0.
  EXPECT_EQ(value, 0);
  EXPECT_EQ(rig.target->GetOption(0, nullptr), kInvalidArg);
  EXPECT_EQ(rig.target->SetOption(1, 0), kInvalidArg);
  EXPECT_EQ(rig.target->SetOption(0, 3), kInvalidArg);
  EXPECT_EQ(rig.target->GetOption(0, &value), kOk);
  EXPECT_EQ(value, 1);
}

// Option 2 switches drawing off. Each call below has valid arguments, so kFailed can only come
// from the option.
TEST(IRctfdImgDrawTargetOption, TwoMakesEveryDrawingOperationAnswerFailedAndRecordNothing) {
  TRctfdRig rig(1, 2);
  auto& t = *rig.target.get();
  // The three points do not lie on one line, as Arc3P would fail for that reason too.
  const T_POINT2D a{10, 10}, b{20, 20}, c{30, 10};
  const auto font = FontOf(12, 1);
  T_POINT2D box[4];
  // Opened first, so that HatchVertex does not fail merely for want of an open hatch. Opening and
  // closing still answer kOk under this option.
  ASSERT_EQ(t.BeginHatch(nullptr, 0, 1, 0), kOk);
  // The calls run while the array is filled, from top to bottom, as a braced list guarantees. The
  // loop below only compares the answers.
  const std::pair<const char*, int32_t> rows[] = {
      {"Point", t.Point(&a, 0)},
      {"Line", t.Line(&a, &b, 0)},
      {"Circle", t.Circle(&a, 5, 0)},
      {"Arc3P", t.Arc3P(&a, &c, &b, 0)},
      {"Text2P", t.Text2P(&a, &b, "x", &font, 0)},
      {"HatchVertex", t.HatchVertex(0, 0, 0, 1, 1)},
      {"GetText2PBox", t.GetText2PBox(&a, &b, "x", &font, box)},
      {"DrawHandle", t.DrawHandle(&a)},
  };
  for (auto [name, answer] : rows) EXPECT_EQ(answer, kFailed) << name;
  ASSERT_EQ(t.EndHatch(), kOk);
  EXPECT_TRUE(LinesStartingWith(DumpLines(rig.List()), "MOVETO").empty());
  EXPECT_TRUE(LinesStartingWith(DumpLines(rig.List()), "HATCHVTX").empty());
}

// The rig's transform doubles and shifts: 10 becomes 1000 + 2 x 10 = 1020, and 20 becomes 5000 + 2
// x 20 = 5040.
TEST(IRctfdImgDrawTargetCvt, SpaceAndDrawingGoThroughTheTransformOrAreCopied) {
  TRctfdRig rig(1, 0);
  T_POINT2D out{};
  const T_POINT2D image{10, 20};
  ASSERT_EQ(rig.target->CvtDrawing2Space(&image, &out), kOk);
  EXPECT_NEAR(out.x, 1020, 1e-9);
  EXPECT_NEAR(out.y, 5040, 1e-9);
  // Input and output are the same variable, so the conversion must read both coordinates before it
  // writes either.
  ASSERT_EQ(rig.target->CvtSpace2Drawing(&out, &out), kOk);
  EXPECT_NEAR(out.x, 10, 1e-9);
  EXPECT_NEAR(out.y, 20, 1e-9);
  // Without a transform the point is copied unchanged instead of being refused.
  rig.parms.transform = nullptr;
  ASSERT_EQ(rig.target->CvtDrawing2Space(&image, &out), kOk);
  EXPECT_EQ(out.x, 10);
  EXPECT_EQ(out.y, 20);
  EXPECT_EQ(rig.target->CvtDrawing2Space(nullptr, &out), kInvalidArg);
  EXPECT_EQ(rig.target->CvtSpace2Device(&image, nullptr), kInvalidArg);
}

// The device frame of each kind of target: image point (10, 20) of the 400 x 300 image at zoom 2 is
// zoomed (20, 560); the scroll bars stand at (8000, 8100).
TEST(IRctfdImgDrawTargetCvt, DeviceFrameByListPaintBoxAndPrintOrigin) {
  QWidget owner;
  TScrollPaintBox box(&owner, nullptr);
  // The ranges come before the values, because a scroll bar limits its value to its range and
  // would cut 8000 down to the default maximum of 99.
  box.horizontalScrollBar()->setRange(0, 20000);
  box.verticalScrollBar()->setRange(0, 20000);
  box.horizontalScrollBar()->setValue(8000);
  box.verticalScrollBar()->setValue(8100);
  struct TRow {
    const char* name;
    bool list, paintBox;
    T_POINT2D device;
  };
  // The zoomed point is (10 x 2, (300 - 20) x 2) = (20, 560). A window adds 8212 less the scroll
  // position on each axis: 8212 - 8000 = 212 and 8212 - 8100 = 112. A display list keeps the
  // zoomed point even when a paint box exists, so scrolling does not change what it holds.
  const TRow rows[] = {
      {"ListRecordsZoomed", true, true, {20, 560}},
      {"ListWithoutPaintBoxStaysZoomed", true, false, {20, 560}},
      {"PaintBoxWithoutListIsTheWindow", false, true, {20 + 212, 560 + 112}},
      {"PrintingAddsThePageOrigin", false, false, {20 + 36, 560 + 72}},
  };
  // The page of a print at the same zoom, the image's corner at (36, 72).
  const TPageFromImage page{36, 72, 2, 2, Testing::kImageHeight};
  for (const TRow& row : rows) {
    TRctfdRig rig(2, 1);
    rig.parms.displayList = row.list ? rig.list.get() : nullptr;
    rig.parms.paintBox = row.paintBox ? &box : nullptr;
    // The page is set in every row, so the two list rows and the window row also prove that its
    // origin is ignored there.
    rig.parms.page = &page;
    const T_POINT2D image{10, 20};
    T_POINT2D device{}, back{};
    ASSERT_EQ(rig.target->CvtDrawing2Device(&image, &device), kOk) << row.name;
    EXPECT_EQ(device.x, row.device.x) << row.name;
    EXPECT_EQ(device.y, row.device.y) << row.name;
    // Back from a window point whenever a paint box exists, from a page point otherwise.
    const T_POINT2D window{20 + 212, 560 + 112};
    // The way back is not always the reverse of the way out: with both a list and a paint box,
    // drawing gives (20, 560) but the reverse expects the window point (232, 672). A list without
    // a paint box goes back from its zoomed point, with no page origin.
    ASSERT_EQ(rig.target->CvtDevice2Drawing(row.paintBox ? &window : &device, &back), kOk);
    EXPECT_DOUBLE_EQ(back.x, 10) << row.name;
    EXPECT_DOUBLE_EQ(back.y, 20) << row.name;
  }
}

// The zoomer is needed for each device conversion, so even a plain point that only goes to the
// list fails without it.
TEST(IRctfdImgDrawTargetCvt, WithoutZoomerAnswersFailed) {
  TRctfdRig rig(1, 1);
  rig.parms.zoomer = nullptr;
  const T_POINT2D p{1, 1};
  T_POINT2D out{};
  EXPECT_EQ(rig.target->CvtDrawing2Device(&p, &out), kFailed);
  EXPECT_EQ(rig.target->CvtDevice2Drawing(&p, &out), kFailed);
  EXPECT_EQ(rig.target->Point(&p, 0), kFailed);
}

// -- Groups, colour, width, style ---------------------------------------------------------------------

TEST(IRctfdImgDrawTargetGroup, LinksTheEntityToItsGroupThroughAppData) {
  TRctfdRig rig(1, 1);
  ASSERT_EQ(rig.target->BeginVistaraGroup(rig.entity.get(), 1), kOk);
  const T_POINT2D a{1, 1}, b{5, 5};
  ASSERT_EQ(rig.target->Line(&a, &b, 0), kOk);
  ASSERT_EQ(rig.target->EndVistaraGroup(rig.entity.get()), kOk);
  // The index starts at 99, a value that stands out if nothing is stored.
  uintptr_t block = 0, opIndex = 99;
  ASSERT_EQ(rig.entity->GetAppData(1, &block), kOk);
  ASSERT_EQ(rig.entity->GetAppData(2, &opIndex), kOk);
  EXPECT_NE(block, 0u);
  // The window deletes the group by these two values alone.
  Vistara::TVistaraOpInfo info{};
  info.size = sizeof info;
  info.block = reinterpret_cast<Vistara::DLBlockHandle>(block);
  info.opIndex = static_cast<uint32_t>(opIndex);
  // Read after the group is closed, while the list still holds its own reference on the entity.
  // Deleting the group has to give back exactly that one.
  const uint32_t held = rig.entity->GetRefCount();
  ASSERT_EQ(rig.List().DeleteGroup(&info), kOk);
  EXPECT_EQ(rig.entity->GetRefCount(), held - 1);
  EXPECT_EQ(rig.List().IsEmpty(), kOk);
}

// Without a list the group calls still answer kOk, so a caller need not treat a canvas
// differently, but the entity gets no block stored.
TEST(IRctfdImgDrawTargetGroup, NullEntityAnswersInvalidArgAndNoListOpensNothing) {
  TRctfdRig rig(1, 1);
  EXPECT_EQ(rig.target->BeginVistaraGroup(nullptr, 0), kInvalidArg);
  rig.parms.displayList = nullptr;
  EXPECT_EQ(rig.target->BeginVistaraGroup(rig.entity.get(), 0), kOk);
  EXPECT_EQ(rig.target->EndVistaraGroup(rig.entity.get()), kOk);
  uintptr_t block = 0;
  ASSERT_EQ(rig.entity->GetAppData(1, &block), kOk);
  EXPECT_EQ(block, 0u);
  EXPECT_EQ(rig.list->IsEmpty(), kOk);
}

// With a list, GetColor answers kOk and leaves the caller's variable alone, so kOk does not mean
// that a colour was delivered. SetColor keeps the colour in both cases, which is why it can be
// read once the list is gone.
TEST(IRctfdImgDrawTargetColor, ListKeepsTheOutputCanvasReadsTheKeptColour) {
  TRctfdRig rig(1, 1);
  ASSERT_EQ(rig.target->SetColor(0x123456), kOk);
  uint32_t color = 0xDEADBEEF;
  ASSERT_EQ(rig.target->GetColor(&color), kOk);
  EXPECT_EQ(color, 0xDEADBEEFu);
  // 0x123456 is 1193046 in decimal, the form in which the dump shows it.
  EXPECT_EQ(LinesStartingWith(DumpLines(rig.List()), "PENCOLOR"), Lines{"PENCOLOR 1193046"});
  rig.parms.displayList = nullptr;
  ASSERT_EQ(rig.target->GetColor(&color), kOk);
  EXPECT_EQ(color, 0x123456u);
  EXPECT_EQ(rig.target->GetColor(nullptr), kInvalidArg);
}

// What is read back and what is recorded differ for zero: the getter gives -1, as for a width that
// was not set, while the list receives 0. Other values, negative ones included, pass through both
// unchanged.
TEST(IRctfdImgDrawTargetWidth, ZeroReadsBackMinusOneAndRecordsZero) {
  TRctfdRig rig(1, 1);
  int32_t width = 0;
  ASSERT_EQ(rig.target->GetLineWidth(&width), kOk);
  EXPECT_EQ(width, -1);
  ASSERT_EQ(rig.target->SetLineWidth(5), kOk);
  ASSERT_EQ(rig.target->SetLineWidth(0), kOk);
  ASSERT_EQ(rig.target->GetLineWidth(&width), kOk);
  EXPECT_EQ(width, -1);
  ASSERT_EQ(rig.target->SetLineWidth(-32768), kOk);
  ASSERT_EQ(rig.target->GetLineWidth(&width), kOk);
  EXPECT_EQ(width, -32768);
  EXPECT_EQ(LinesStartingWith(DumpLines(rig.List()), "PENWIDTH"),
            (Lines{"PENWIDTH 5", "PENWIDTH 0", "PENWIDTH -32768"}));
}

// The list gets a number for the style, while the getter gives the name exactly as it was set,
// capitals included.
TEST(IRctfdImgDrawTargetStyle, RecordsTheCodeAndKeepsTheName) {
  TRctfdRig rig(1, 1);
  ASSERT_EQ(rig.target->SetLineStyle("dashed"), kOk);
  ASSERT_EQ(rig.target->SetLineStyle("CENTER"), kOk);
  ASSERT_EQ(rig.target->SetLineStyle("Dash-Dot-Dot"), kOk);
  EXPECT_EQ(LinesStartingWith(DumpLines(rig.List()), "PENSTYLE"), (Lines{"PENSTYLE 1", "PENSTYLE 0", "PENSTYLE 4"}));
  char name[256] = "?";
  uint32_t length = 0;
  ASSERT_EQ(rig.target->GetLineStyle(name, &length), kOk);
  EXPECT_STREQ(name, "Dash-Dot-Dot");
  // The length leaves out the final null character: Dash-Dot-Dot has 12 letters and hyphens.
  EXPECT_EQ(length, 12u);
  const std::string longName(300, 'L');
  ASSERT_EQ(rig.target->SetLineStyle(longName.c_str()), kOk);
  ASSERT_EQ(rig.target->GetLineStyle(name, nullptr), kOk);
  // A name of 300 characters is cut to 255, which with its null character just fills a buffer of
  // 256. Callers must offer that much room, since no buffer size is passed.
  EXPECT_EQ(std::strlen(name), 255u);
  EXPECT_EQ(rig.target->SetLineStyle(nullptr), kInvalidArg);
  EXPECT_EQ(rig.target->GetLineStyle(nullptr, &length), kInvalidArg);
}

TEST(IRctfdImgDrawTargetIsScreenTarget, ZeroOnlyWhilePrinting) {
  TRctfdRig rig(1, 1);
  EXPECT_EQ(rig.target->IsScreenTarget(), 1);
  rig.parms.flags = kDrawTargetPrinting;
  EXPECT_EQ(rig.target->IsScreenTarget(), 0);
  // Another flag bit set on its own does not turn the target into a printing one.
  rig.parms.flags = 0x2;
  EXPECT_EQ(rig.target->IsScreenTarget(), 1);
}

// -- Recorded figures -----------------------------------------------------------------------------------

// Image (100.25, 50.25) at zoom 2 is zoomed (200.5, 499.5): the pixel (200, 499).
TEST(IRctfdImgDrawTargetPoint, RecordsACrossOfHalfSizeCeilFourZoom) {
  for (int32_t option : {0, 1}) {
    // Option 0 takes world units and option 1 image units. The rig's At turns an image point into
    // the units in force, so both options must record the same pixels.
    TRctfdRig rig(2, option);
    const T_POINT2D p = rig.At(100.25, 50.25);
    ASSERT_EQ(rig.target->Point(&p, 0), kOk);
    EXPECT_EQ(LinesStartingWith(DumpLines(rig.List()), "MOVETO"),
              (Lines{"MOVETO 192,499 [PENUP]", "MOVETO 209,499 [PENDOWN]", "MOVETO 200,491 [PENUP]",
                     "MOVETO 200,508 [PENDOWN]"}))
        << option;
  }
}

// A circle too small to see is kept as a tiny figure instead of vanishing; the raised radius
// decides only how many points are walked.
TEST(IRctfdImgDrawTargetCircle, BelowOnePixelIsRecordedAsRadiusOne) {
  TRctfdRig rig(1, 1);
  const T_POINT2D c{60, 200}; // device (60, 100)
  ASSERT_EQ(rig.target->Circle(&c, 0.2, 0), kOk);
  // Nine points 40 degrees apart at 0.2 pixel from (60, 100): (60.2, 100), (60.15, 99.87),
  // (60.03, 99.80), (59.9, 99.83), (59.81, 99.93), (59.81, 100.07), (59.9, 100.17), (60.03, 100.2),
  // (60.15, 100.13), closed; a point on the current pixel is not recorded again.
  EXPECT_EQ(LinesStartingWith(DumpLines(rig.List()), "MOVETO"),
            (Lines{"MOVETO 60,100 [PENUP]", "MOVETO 60,99 [PENDOWN]", "MOVETO 59,99 [PENDOWN]",
                   "MOVETO 59,100 [PENDOWN]", "MOVETO 60,100 [PENDOWN]"}));
}

TEST(IRctfdImgDrawTargetCircle, CountsItsSegmentsFromTheDeviceRadius) {
  // r = 10 at zoom 2: device radius 20, 44 segments; every point is distinct at this size.
  for (int32_t option : {0, 1}) {
    // Both options must give the same segments, so the radius has to pass through the transform as
    // the centre does.
    TRctfdRig rig(2, option);
    const T_POINT2D c = rig.At(200.25, 150.25); // device (400.5, 299.5)
    ASSERT_EQ(rig.target->Circle(&c, rig.Length(10), 0), kOk);
    const Lines moves = LinesStartingWith(DumpLines(rig.List()), "MOVETO");
    // One more than the 44 segments, since the first point is recorded again to close the circle.
    ASSERT_EQ(moves.size(), 45u) << option;
    // The walk starts at angle 0, to the right of the centre: 400.5 + 20 = 420.5 and 299.5, both
    // cut to whole pixels.
    EXPECT_EQ(moves.front(), "MOVETO 420,299 [PENUP]");
    EXPECT_EQ(moves.back(), "MOVETO 420,299 [PENDOWN]");
  }
}

// The step count is the arc length / 6 pi, plus 5, times the zoom, cut to a whole number, then
// held between a minimum of 7 and the circle rule's share. With radius 10 at zoom 1 that is 0.83 +
// 5 = 5.83, cut to 5 and raised to 7; at zoom 2 it is 11.67, cut to 11.
TEST(IRctfdImgDrawTargetArc, WalksNStepsAndEndsExactlyOnTheOtherEnd) {
  struct TRow {
    const char* name;
    double zoom;
    int32_t option;
    std::size_t n;
  };
  // A quarter arc of radius 10 (image units) about (200.25, 150.25), start at angle 0.
  const TRow rows[] = {
      {"MinimumSevenAtZoom1", 1, 1, 7},
      {"ElevenAtZoom2", 2, 1, 11},
      // In world units the radius is 20: (pi/2 x 20 / 6 pi + 5) x 2 = 13.3 -> 13, above the cap of
      // the device radius 20 (44 per circle, 11 per quarter).
      {"WorldRadiusAtZoom2IsCapped", 2, 0, 11},
      // (pi/2 x 20 / 6 pi + 5) x 1 = 6.7 -> 7, cap ceil(31 / 4) = 8.
      {"WorldRadiusAtZoom1", 1, 0, 7},
  };
  for (const TRow& row : rows) {
    TRctfdRig rig(row.zoom, row.option);
    const T_POINT2D start = rig.At(210.25, 150.25), end = rig.At(200.25, 160.25);
    // Half of 10 times the square root of 2 puts the middle point at 45 degrees, on the circle and
    // halfway along the quarter.
    const double h = 10 * std::numbers::sqrt2 / 2;
    const T_POINT2D mid = rig.At(200.25 + h, 150.25 + h);
    // The end comes before the middle point in the argument list. Swapping the two still gives a
    // valid arc, but a different one.
    ASSERT_EQ(rig.target->Arc3P(&start, &end, &mid, 0), kOk) << row.name;
    const Lines moves = LinesStartingWith(DumpLines(rig.List()), "MOVETO");
    EXPECT_EQ(moves.size(), row.n + 1) << row.name;
    // The last point must be the given end itself, not one reached by adding up angle steps: at
    // zoom 2 it is (400.5, 279.5), cut to (400, 279). A neighbouring figure that starts there then
    // meets it.
    const int zx = static_cast<int>(200.25 * row.zoom), zy = static_cast<int>((300 - 160.25) * row.zoom);
    EXPECT_EQ(moves.back(), "MOVETO " + std::to_string(zx) + "," + std::to_string(zy) + " [PENDOWN]") << row.name;
  }
}

// No circle passes through three points on a line, nor is one fixed by three equal points, so both
// cases are refused before anything is drawn. A missing point has its own answer.
TEST(IRctfdImgDrawTargetArc, CollinearPointsAnswerFailed) {
  TRctfdRig rig(1, 1);
  const T_POINT2D a{10, 10}, b{20, 20}, c{30, 30};
  EXPECT_EQ(rig.target->Arc3P(&a, &c, &b, 0), kFailed);
  EXPECT_EQ(rig.target->Arc3P(&a, &a, &a, 0), kFailed);
  EXPECT_EQ(rig.target->Arc3P(&a, nullptr, &b, 0), kInvalidArg);
}

// A half arc of radius 100 at zoom 500: the plain count would record (pi x 100 / 6 pi + 5) x 500 =
// 10,833 segments at every rebuild; the circle rule for the device radius 50,000 gives 2221 per
// circle, 1111 for the half.
TEST(IRctfdImgDrawTargetArc, HighZoomIsCappedByTheCircleRule) {
  // The circle rule grows only about as the square root of the device radius: 44 segments at 20
  // and 2221 at 50,000, so a high zoom stays affordable.
  TRctfdRig rig(500, 1);
  const T_POINT2D start{300, 150}, end{100, 150}, mid{200, 250};
  ASSERT_EQ(rig.target->Arc3P(&start, &end, &mid, 0), kOk);
  const Lines moves = LinesStartingWith(DumpLines(rig.List()), "MOVETO");
  EXPECT_EQ(moves.size(), 1111u + 1);
  EXPECT_EQ(moves.front(), "MOVETO 150000,75000 [PENUP]");
  EXPECT_EQ(moves.back(), "MOVETO 50000,75000 [PENDOWN]");
}

// The half arc of radius 400 over the same image runs 40,000 zoomed pixels and more above all the window
// can scroll to: it records no segment, only the part of its box in reach (a pick there looks at it).
// Walked whole by the rule above it took 2221 segments at every rebuild.
TEST(IRctfdImgDrawTargetArc, AnArcBeyondWhatTheWindowCanShowRecordsOnlyItsBox) {
  TRctfdRig rig(500, 1);
  const T_POINT2D start{600, 150}, end{-200, 150}, mid{200, 550};
  ASSERT_EQ(rig.target->Arc3P(&start, &end, &mid, 0), kOk);
  const Lines moves = LinesStartingWith(DumpLines(rig.List()), "MOVETO");
  // Both moves are made with the pen up, so nothing shows. The box of the arc runs from -100,000
  // to 300,000 across and from -125,000 to 75,000 down. It is cut to 24,596 pixels around the
  // 200,000 pixel wide image, which gives -24596 and 224596; the bottom at 75,000 lies inside and
  // stays.
  EXPECT_EQ(moves, (Lines{"MOVETO -24596,-24596 [PENUP]", "MOVETO 224596,75000 [PENUP]"}));
}

TEST(IRctfdImgDrawTargetText, RecordsTheFontAtTheSecondPoint) {
  TRctfdRig rig(2, 1);
  const T_POINT2D p1{50.25, 250.25}, p2{150.25, 250.25};
  // The low bits hold the unit of the height, here 2, in which 120 means 12 points. The alignment,
  // also 2, sits in higher bits and moves the text to the second point: (150.25 x 2, (300 -
  // 250.25) x 2), cut to (300, 99).
  const auto font = FontOf(120, 2 | Pictal::kText2PBold | (2u << Pictal::kText2PAlignShift));
  ASSERT_EQ(rig.target->Text2P(&p1, &p2, "Ortivex", &font, 0), kOk);
  // An empty text is accepted but leaves no trace: the list below holds a single move and a single
  // text from the two calls.
  ASSERT_EQ(rig.target->Text2P(&p1, &p2, "", &font, 0), kOk);
  // 12 pt at 144 dpi and zoom 2: 48 pixels.
  EXPECT_EQ(LinesStartingWith(DumpLines(rig.List()), "MOVETO"), Lines{"MOVETO 100,99 [PENUP]"});
  EXPECT_EQ(LinesStartingWith(DumpLines(rig.List()), "TEXT"),
            Lines{"TEXT 300,99 \"Ortivex\" FONT \"DejaVu Sans\",-48,0041"});
  EXPECT_EQ(rig.target->Text2P(&p1, &p2, nullptr, &font, 0), kInvalidArg);
  EXPECT_EQ(rig.target->Text2P(&p1, &p2, "x", nullptr, 0), kInvalidArg);
}

TEST(IRctfdImgDrawTargetHatch, NeedsAListAndRecordsTruncatedVertices) {
  TRctfdRig rig(2, 1);
  // A made-up address that stands for a pattern. Nothing may read through it, so it serves only
  // while the hatch is recorded and not painted.
  auto* pattern = reinterpret_cast<Stripel::HatchID_Dummy*>(uintptr_t{0x1000});
  ASSERT_EQ(rig.target->BeginHatch(pattern, 1, 1.5, 0.25), kOk);
  ASSERT_EQ(rig.target->HatchVertex(0, 3, 0, 10.3, 20.3), kOk);
  ASSERT_EQ(rig.target->HatchVertex(1, 3, 1, 40.3, 20.3), kOk);
  ASSERT_EQ(rig.target->EndHatch(), kOk);
  // Vertices are cut and not rounded: 10.3 x 2 = 20.6 gives 20, and (300 - 20.3) x 2 = 559.4 gives
  // 559.
  EXPECT_EQ(LinesStartingWith(DumpLines(rig.List()), "HATCHVTX"), (Lines{"HATCHVTX 0,(20,559)", "HATCHVTX 1,(80,559)"}));
  // Hatches exist only in a display list, so unlike lines and circles they have no canvas path to
  // fall back on, and each of the three calls fails.
  rig.parms.displayList = nullptr;
  EXPECT_EQ(rig.target->BeginHatch(pattern, 1, 1.5, 0.25), kFailed);
  EXPECT_EQ(rig.target->HatchVertex(0, 3, 0, 10.3, 20.3), kFailed);
  EXPECT_EQ(rig.target->EndHatch(), kFailed);
}

// The numbers are tested before the first move is recorded: the line starts at a good point, yet
// not even that start reaches the list.
TEST(IRctfdImgDrawTargetRecord, PointsThatAreNotFiniteAnswerFailedAndRecordNothing) {
  TRctfdRig rig(1, 1);
  const T_POINT2D bad{std::nan(""), 1}, good{1, 1};
  EXPECT_EQ(rig.target->Line(&good, &bad, 0), kFailed);
  EXPECT_EQ(rig.target->Circle(&good, std::numeric_limits<double>::infinity(), 0), kFailed);
  EXPECT_EQ(rig.target->Point(&bad, 0), kFailed);
  EXPECT_TRUE(LinesStartingWith(DumpLines(rig.List()), "MOVETO").empty());
}

TEST(IRctfdImgDrawTargetRecord, UnsupportedOperationsAnswerNotImplemented) {
  TRctfdRig rig(1, 1);
  const T_POINT2D a{1, 1};
  EXPECT_EQ(rig.target->Triangle(&a, &a, &a, 0), kNotImplemented);
  EXPECT_EQ(rig.target->QueryCap(0), kNotImplemented);
  EXPECT_EQ(rig.target->QueryInfo(0, nullptr), kNotImplemented);
  // A handle is accepted but not recorded, in contrast to the operations above that answer
  // kNotImplemented.
  EXPECT_EQ(rig.target->DrawHandle(&a), kOk);
  EXPECT_TRUE(LinesStartingWith(DumpLines(rig.List()), "MOVETO").empty());
}

// -- Canvas ---------------------------------------------------------------------------------------------

// A rig drawing on a 200 x 200 white image at zoom 1 as a print with origin (0, 0): device points are
// zoomed points, (x, 300 - y) of the image.
struct TCanvasRig : TRctfdRig {
  // Declared before the canvas, which paints on it, so the canvas is destroyed first and does not
  // outlive its image.
  QImage image{200, 200, QImage::Format_RGB32};
  std::unique_ptr<GdiCanvas::TGdiCanvas> canvas;

  explicit TCanvasRig(uint32_t flags = 0) : TRctfdRig(1, 1) {
    // A new QImage of a given size holds undefined pixels, and Painted counts whatever is not
    // white, so the fill is needed before any test counts.
    image.fill(Qt::white);
    canvas = std::make_unique<GdiCanvas::TGdiCanvas>(image);
    // Taking the list away is what sends the figures to the canvas. The parameters hold a plain
    // pointer, and the rig keeps the ownership.
    parms.displayList = nullptr;
    parms.canvas = canvas.get();
    parms.flags = flags;
  }
  // Gives the pixel as 0xAARRGGBB, while SetColor takes blue in the high byte and red in the low
  // one, so 0x0000FF set as a colour reads back as 0xFFFF0000.
  uint32_t Pixel(int x, int y) const { return image.pixel(x, y); }
  // Counts pixels that differ from white, so it is only useful on the white background and does
  // not see white drawing.
  std::size_t Painted() const {
    std::size_t n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) != kWhite;
    return n;
  }
};

TEST(IRctfdImgDrawTargetCanvas, PointIsACrossInTheKeptColour) {
  TCanvasRig rig;
  rig.target->SetColor(0x0000FF); // red
  const T_POINT2D p{50, 200};    // device (50, 100)
  ASSERT_EQ(rig.target->Point(&p, 0), kOk);
  for (int d = -4; d <= 4; ++d) {
    EXPECT_EQ(rig.Pixel(50 + d, 100), 0xFFFF0000u) << d;
    EXPECT_EQ(rig.Pixel(50, 100 + d), 0xFFFF0000u) << d;
  }
  // Two strokes of 9 pixels share their centre: 9 + 9 - 1 = 17. The count also proves that neither
  // stroke runs past 4 pixels from the centre.
  EXPECT_EQ(rig.Painted(), 17u);
}

TEST(IRctfdImgDrawTargetCanvas, HighlightIsNotModeOnScreenAndCopyOnPaper) {
  for (uint32_t flags : {0u, kDrawTargetPrinting}) {
    TCanvasRig rig(flags);
    // A background of unequal parts makes the inversion easy to recognise: 0x102030 becomes
    // 0xEFDFCF. On screen the pen colour plays no part; on paper the line is simply green.
    rig.image.fill(0xFF102030u);
    rig.target->SetColor(0x00FF00);
    const T_POINT2D a{20, 200}, b{120, 200};
    ASSERT_EQ(rig.target->Line(&a, &b, 1), kOk);
    const uint32_t expected = flags == 0 ? 0xFFEFDFCFu : 0xFF00FF00u;
    EXPECT_EQ(rig.Pixel(70, 100), expected) << flags;
    // The pen mode belongs to the canvas and lasts beyond the call, so a mode left on NOT would
    // invert the next ordinary line.
    EXPECT_EQ(rig.canvas->PenMode(), GdiCanvas::TPenMode::Copy);
  }
}

TEST(IRctfdImgDrawTargetCanvas, HandleIsExclusiveOrOnScreenAndCopyOnPaper) {
  const T_POINT2D p{50, 200}; // device (50, 100): the box (47, 97) to (53, 103)
  TCanvasRig paper(kDrawTargetPrinting);
  ASSERT_EQ(paper.target->DrawHandle(&p), kOk);
  EXPECT_EQ(paper.Pixel(47, 97), 0xFF0000FFu) << "blue border";
  EXPECT_EQ(paper.Pixel(50, 100), 0xFFFFFF00u) << "yellow inside";
  EXPECT_EQ(paper.Pixel(54, 104), kWhite) << "right and bottom edges excluded";
  // The box is 7 x 7 = 49 pixels, from 47 to 53 across and from 97 to 103 down.
  EXPECT_EQ(paper.Painted(), 49u);
  // On screen a second handle at the same place takes the first away.
  TCanvasRig screen;
  ASSERT_EQ(screen.target->DrawHandle(&p), kOk);
  EXPECT_GT(screen.Painted(), 0u);
  EXPECT_NE(screen.Pixel(47, 97), 0xFF0000FFu);
  ASSERT_EQ(screen.target->DrawHandle(&p), kOk);
  // Exclusive or applied twice restores the old pixels, so a handle can be removed without
  // redrawing what lies under it. That works only if both calls cover exactly the same pixels.
  EXPECT_EQ(screen.Painted(), 0u);
  EXPECT_EQ(screen.canvas->PenMode(), GdiCanvas::TPenMode::Copy);
}

TEST(IRctfdImgDrawTargetCanvas, WidthIsTheKeptWidthsSizeWithinSixteenBits) {
  TCanvasRig rig;
  const T_POINT2D a{20, 200}, b{21, 200};
  rig.target->SetLineWidth(-3);
  ASSERT_EQ(rig.target->Line(&a, &b, 0), kOk);
  EXPECT_EQ(rig.canvas->PenWidth(), 3);
  // The size of the smallest 32-bit number does not fit in 32 bits, so a plain sign change would
  // overflow. The width is held at 32767 instead.
  rig.target->SetLineWidth(INT32_MIN);
  // Even a line without length passes the width on to the canvas, which is all this check needs.
  ASSERT_EQ(rig.target->Line(&a, &a, 0), kOk);
  EXPECT_EQ(rig.canvas->PenWidth(), 32767);
}

TEST(IRctfdImgDrawTargetCanvas, CircleIsAClosedPolygon) {
  TCanvasRig rig;
  const T_POINT2D c{100, 200};
  ASSERT_EQ(rig.target->Circle(&c, 40, 0), kOk);
  // The centre is at device (100, 100), so the radius of 40 puts the outline at 140 and 60 across
  // and at 60 above.
  EXPECT_NE(rig.Pixel(140, 100), kWhite);
  EXPECT_NE(rig.Pixel(60, 100), kWhite);
  EXPECT_NE(rig.Pixel(100, 60), kWhite);
  EXPECT_EQ(rig.Pixel(100, 100), kWhite) << "not filled";
}

// The arc drawn must pass through its middle point whichever way its points turn.
TEST(IRctfdImgDrawTargetCanvas, ArcPassesThroughItsMiddlePoint) {
  const double h = 40 * std::numbers::sqrt2 / 2;
  struct TRow {
    const char* name;
    T_POINT2D start, end, mid;
  };
  const TRow rows[] = {
      {"UpperHalfCounterClockwise", {140, 200}, {60, 200}, {100, 240}},
      {"UpperHalfClockwise", {60, 200}, {140, 200}, {100, 240}},
      {"LowerHalf", {140, 200}, {60, 200}, {100, 160}},
      {"QuarterRightUp", {140, 200}, {100, 240}, {100 + h, 200 + h}},
  };
  for (const TRow& row : rows) {
    TCanvasRig rig;
    ASSERT_EQ(rig.target->Arc3P(&row.start, &row.end, &row.mid, 0), kOk) << row.name;
    // Turned into device pixels like the drawing itself: the middle (100, 240) becomes (100, 60).
    const int mx = static_cast<int>(row.mid.x), my = static_cast<int>(300 - row.mid.y);
    // Within two pixels: the canvas's box covers right - 1 and bottom - 1.
    int near = 0;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) near += rig.Pixel(mx + dx, my + dy) != kWhite;
    EXPECT_GT(near, 0) << row.name;
    // The opposite side of the circle stays white.
    const int ox = static_cast<int>(2 * 100 - row.mid.x), oy = static_cast<int>(300 - (2 * 200 - row.mid.y));
    int far = 0;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) far += rig.Pixel(ox + dx, oy + dy) != kWhite;
    EXPECT_EQ(far, 0) << row.name;
  }
}

TEST(IRctfdImgDrawTargetCanvas, SmallTextIsALineUnlessBit28) {
  TCanvasRig rig;
  const T_POINT2D p1{20, 200}, p2{120, 200};
  const auto font = FontOf(3, 1); // 3 pixels
  ASSERT_EQ(rig.target->Text2P(&p1, &p2, "tiny", &font, 1u << 28), kOk);
  EXPECT_EQ(rig.Painted(), 0u);
  ASSERT_EQ(rig.target->Text2P(&p1, &p2, "tiny", &font, 0), kOk);
  EXPECT_EQ(rig.Painted(), 100u);
  EXPECT_NE(rig.Pixel(70, 100), kWhite);
}

TEST(IRctfdImgDrawTargetCanvas, TextLandsInsideItsBox) {
  TCanvasRig rig;
  const T_POINT2D p1{20, 200}, p2{180, 200};
  const auto font = FontOf(20, 1);
  T_POINT2D box[4];
  ASSERT_EQ(rig.target->GetText2PBox(&p1, &p2, "Hxg", &font, box), kOk);
  // Left aligned: the box starts at p1, runs along +x and reaches up by the text height.
  EXPECT_DOUBLE_EQ(box[0].x, 20);
  // The box is in image units with y upwards. Its lower edge lies below the baseline at 200, to
  // leave room for letters such as g that reach under it.
  EXPECT_LT(box[0].y, 200);
  EXPECT_GT(box[1].x, 20);
  EXPECT_GT(box[2].y, 200 + 15);
  ASSERT_EQ(rig.target->Text2P(&p1, &p2, "Hxg", &font, 0), kOk);
  // Stops here if nothing was painted, since the loop below would otherwise pass without comparing
  // a single pixel.
  ASSERT_GT(rig.Painted(), 0u);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x)
      if (rig.Pixel(x, y) != kWhite) {
        EXPECT_GE(x, box[0].x - 1);
        EXPECT_LE(x, box[1].x + 1);
        // Device rows count downwards, so 300 - y brings a pixel back to image units. One unit of
        // slack on each side allows for rounding to whole pixels.
        EXPECT_GE(300 - y, box[0].y - 1);
        EXPECT_LE(300 - y, box[2].y + 1);
      }
}

TEST(IRctfdImgDrawTargetCanvas, SelectedTextGetsARedBoxInNotModeOnScreen) {
  for (uint32_t flags : {0u, kDrawTargetPrinting}) {
    TCanvasRig rig(flags);
    const T_POINT2D p1{20, 200}, p2{180, 200};
    const auto font = FontOf(20, 1);
    rig.target->SetColor(0x00FF00);
    // The last argument marks the text as selected. The box is then inverted on screen and red on
    // paper, while the letters keep the green set above in both cases.
    ASSERT_EQ(rig.target->Text2P(&p1, &p2, "Hxg", &font, 1), kOk);
    std::size_t red = 0, black = 0, green = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) {
        red += rig.Pixel(x, y) == 0xFFFF0000u;
        // The background is white, so an inverted pixel is exactly black, and no other colour in
        // this picture gives that value.
        black += rig.Pixel(x, y) == 0xFF000000u; // white inverted
        green += rig.Pixel(x, y) == 0xFF00FF00u;
      }
    EXPECT_EQ(red > 0, flags != 0) << flags;
    EXPECT_EQ(black > 0, flags == 0) << flags;
    EXPECT_GT(green, 0u) << "the text itself";
  }
}

// The rig has no display list either, so nothing is left to draw on, and the figures answer
// kFailed instead of being dropped silently.
TEST(IRctfdImgDrawTargetCanvas, WithoutCanvasAnswersFailed) {
  TCanvasRig rig;
  rig.parms.canvas = nullptr;
  const T_POINT2D a{1, 1}, b{5, 5};
  EXPECT_EQ(rig.target->Line(&a, &b, 0), kFailed);
  EXPECT_EQ(rig.target->Point(&a, 0), kFailed);
  EXPECT_EQ(rig.target->DrawHandle(&a), kFailed);
}

// The window's target draws into its display list and has no canvas: a text's box is measured all the
// same, as it is on a canvas (a hit test on a text used to find no box, so no text could be selected).
TEST(IRctfdImgDrawTargetCanvas, TextBoxIsMeasuredWithoutACanvas) {
  TCanvasRig rig;
  const T_POINT2D p1{20, 200}, p2{180, 200};
  const auto font = FontOf(20, 1);
  T_POINT2D onCanvas[4], without[4];
  // Measured first while the canvas is there, to give the values the second measurement must
  // match.
  ASSERT_EQ(rig.target->GetText2PBox(&p1, &p2, "Hxg", &font, onCanvas), kOk);
  rig.parms.canvas = nullptr;
  ASSERT_EQ(rig.target->GetText2PBox(&p1, &p2, "Hxg", &font, without), kOk);
  for (int k = 0; k < 4; ++k) {
    // Compared exactly, without a tolerance: both ways must measure the text alike, or a pick
    // would disagree with what is drawn.
    EXPECT_EQ(without[k].x, onCanvas[k].x) << k;
    EXPECT_EQ(without[k].y, onCanvas[k].y) << k;
  }
}

} // namespace
} // namespace Vantor
