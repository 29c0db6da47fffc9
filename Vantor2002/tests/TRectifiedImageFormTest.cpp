/*
 * Tests the rectified image window from construction to teardown: loaded entities, scale and
 * coordinate read-outs, keyboard, wheel, popup menu, selection summary, idle blinking and language
 * change. A test typically builds a TRctfdFormRig, drives the form by Qt events or by its own
 * methods, then reads back labels, scroll bars, linker blocks or what the rig's log and tools
 * recorded. Those records pile up from step to step, so a test clears them just before the action
 * it wants to judge. ScaleReadoutTable needs no window and calls ScaleOf directly.
 */
#include "imagewindows/TRectifiedImageForm.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "Contara/ITaggedValSet.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "Pictal/IGfxZoomer.h"
#include "Planora/CADEntityData.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntity.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorVectorTypes.h"
#include "VantorProjectFixtures.h"
#include "shell/AppMessages.h"
#include "shell/StepTrace.h"
#include "shell/TCmdEditorFrameType.h"
#include "shell/TMainFormDataLinker.h"
#include "shell/TScrollPaintBox.h"
#include "imagewindows/ImageWindowSeams.h"
#include "TInstallTree.h"
#include "TManualClock.h"
#include "RctfdFormRig.h"
#include "TMainFormFixtures.h"
#include "TProjectFormFixtures.h"
#include "Ordonna/IRootCmdContext.h"
#include "shell/TMainForm.h"
#include "ShellFixtures.h"
#include "DrawTargetFixtures.h"

namespace Vantor {
namespace {

using Fundal::kOk;
using Fundal::T_POINT2D;

using Testing::MakeTransform;
using Testing::TRctfdFormRig;

// The entity attributes the load test compares, held as plain values so that they outlast the walk
// over the drawing.
struct TEntitySeen {
  uint32_t kind, appId;
  uintptr_t data;
  uint32_t color;
};

// Returns one record per visited entity, in visiting order, which is what lets a test match
// records by index.
std::vector<TEntitySeen> EntitiesOf(Planora::ICADDrawing* drawing) {
  std::vector<TEntitySeen> seen;
  Testing::ForEachEntity(drawing, [&](Planora::ICADEntity& e) {
    // Zeroed first because the results of the getters below are not checked: one that writes
    // nothing shows up as 0 in the comparison.
    TEntitySeen s{};
    // GetIntfID fills a 16-bit value, so it passes through a local before being widened into the
    // 32-bit field.
    uint16_t kind = 0;
    e.GetIntfID(&kind);
    s.kind = kind;
    e.GetAppID(&s.appId);
    e.GetAppData(0, &s.data);
    e.GetColor(&s.color);
    seen.push_back(s);
  });
  return seen;
}

TEST(RectifiedImageFormConstruction, StepsInOrderAndTheDocumentSettings) {
  TRctfdFormRig rig;
  // The log is copied before the calls below, so what they might add to it cannot disturb the
  // comparison of the construction steps.
  const std::vector<std::string> built(rig.log.begin(), rig.log.end());
  const std::vector<std::string> expected{"references",       "draw target", "display list", "document settings",
                                          "tools",            "InitTools",   "commands",     "drawing entities",
                                          "command context",  "command line"};
  EXPECT_EQ(built, expected);
  EXPECT_NE(rig.form->DrawTargetParms().displayList, nullptr);
  EXPECT_EQ(rig.form->DrawTargetParms().flags, 0u);
  Contara::ITaggedValSet* settings = rig.form->DocumentSettings();
  // The settings are read by numeric tag, 0 to 5. Each variable starts at a value other than the
  // expected one (z at -1 must become 0.0, pn at 0 must become 1), so a tag that is not delivered
  // fails the test.
  uint32_t u = 0;
  double z = -1, e = -1, offset = 0;
  int32_t pn = 0, sign = 0;
  EXPECT_EQ(settings->EasyGetUIntValue(nullptr, 0, &u), kOk);
  settings->EasyGetFloatValue(nullptr, 1, &z);
  settings->EasyGetFloatValue(nullptr, 2, &e);
  settings->EasyGetFloatValue(nullptr, 3, &offset);
  settings->EasyGetSIntValue(nullptr, 4, &pn);
  settings->EasyGetSIntValue(nullptr, 5, &sign);
  EXPECT_EQ(u, 1u);
  EXPECT_EQ(z, 0.0);
  EXPECT_EQ(e, 0.0);
  EXPECT_EQ(offset, 1.0);
  EXPECT_EQ(pn, 1);
  EXPECT_EQ(sign, 1);
  // First show: "_select", the linker's two blocks with the defaults, the window active.
  ASSERT_FALSE(rig.tools->selected.empty());
  EXPECT_EQ(rig.tools->selected.front(), "_select");
  TMnFormLinkData block;
  ASSERT_TRUE(MainFormDataLinker().GetLinkData(rig.form, 0, block));
  EXPECT_EQ(block.flags, 0x1Fu);
  EXPECT_EQ(block.colorKind, kColorByLayer);
  EXPECT_STREQ(block.textStyle.faceName, "Arial");
  EXPECT_EQ(block.textStyle.height, 120);
  EXPECT_EQ(block.drawing, rig.form->Drawing());
  ASSERT_TRUE(MainFormDataLinker().GetLinkData(rig.form, 1, block));
  // The selection part of block 1 must state its own size.
  EXPECT_EQ(block.selection.size, sizeof block.selection);
}

TEST(RectifiedImageFormTeardown, FreesInOrderAndLeavesTheLinker) {
  auto rig = std::make_unique<TRctfdFormRig>();
  TRctfdFormRig* r = rig.get();
  r->log.clear();
  // Kept as a lookup key for the linker; once the area is gone the pointer must not be
  // dereferenced.
  QWidget* window = r->form;
  // Dropping the MDI area takes the window down with it while the rig itself lives on, so the log
  // can still be read afterwards.
  r->area.reset();
  // This is not simply construction in reverse: the commands were set up after the display list
  // and the tools, yet they go last, after the drawing.
  const std::vector<std::string> expected{"~command context", "~command line", "~tools",   "DoneTools",
                                          "tool owner freed", "~references",   "~display list", "~drawing",
                                          "~commands"};
  EXPECT_EQ(r->log, expected);
  TMnFormLinkData block;
  EXPECT_FALSE(MainFormDataLinker().GetLinkData(window, 0, block));
}

TEST(RectifiedImageFormLoad, EntitiesEqualTheRecords) {
  TRctfdFormRig rig;
  const std::vector<TEntitySeen> seen = EntitiesOf(rig.form->Drawing());
  // Fatal on a mismatch, because the loop below indexes seen up to 6.
  ASSERT_EQ(seen.size(), 7u);
  // Rows stand in the drawing's entity order. Colours are compared for the first four entities, so
  // the 0 in the last three rows is a filler and not an expectation.
  const struct {
    uint32_t kind, appId, color;
  } expected[] = {{Planora::kCADKindPoint, 5000, 0x0000FF}, {Planora::kCADKindPoint, 5000, 0x0000FF},
                  {Planora::kCADKindLine, 5001, 0x0000FF},  {Planora::kCADKindLine, 5002, 0xFF0000},
                  {Planora::kCADKindPoint, 5001, 0},        {Planora::kCADKindLine, 5003, 0},
                  {Planora::kCADKindPolyline, 5001, 0}};
  for (std::size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].kind, expected[i].kind);
    EXPECT_EQ(seen[i].appId, expected[i].appId);
    if (i < 4) {
      EXPECT_EQ(seen[i].color, expected[i].color);
    }
  }
  // The control points carry their identifiers and their Z.
  VantorLib::VantorRctfdGCPoint first{};
  // The record states its own size before the call. Index 1 is then used on both sides: the
  // project's control point 1 must supply the application data of the entity at index 1.
  first.size = sizeof first;
  ASSERT_EQ(rig.project.rectified->GetGCPoint(1, &first), kOk);
  EXPECT_EQ(seen[1].data, first.id);
}

TEST(RectifiedImageFormZoom, ScaleAndPickDistances) {
  TRctfdFormRig rig;
  rig.form->ZoomAt(0, false, nullptr, 2.0);
  EXPECT_EQ(rig.Text("ZoomLabel"), "2.000X");
  // The snap aperture is 16 at zoom 2, and the tool parameters hold its square: 16 * 16 = 256.
  EXPECT_DOUBLE_EQ(rig.form->SnapAperture(), 16);
  // A grip is taken within its drawn square, whatever the zoom.
  EXPECT_DOUBLE_EQ(rig.form->GripAperture(), kGripPickPixels / 2);
  EXPECT_DOUBLE_EQ(rig.form->SnapToolParms().Aperture2, 256);
  // With a null transform the scale must come back as 0, whatever the resolutions; the last line
  // of the test checks it.
  const TScaleReadout s = ScaleOf(nullptr, 96, 96, 300, 300);
  // A screen below 60 dpi counts as 60. At 96 dpi the nominal scale is 0.01 * 96 * 39.37007874 =
  // 37.795, shown as "1:37.8"; the zoom has no part in it.
  const double dpi = rig.form->ScreenDpi() < 60 ? 60 : rig.form->ScreenDpi();
  const double d = 0.01 * dpi * 39.37007874015748;
  char scale[64];
  std::snprintf(scale, sizeof scale, "1:%0.1lf", d);
  EXPECT_EQ(rig.Text("ScaleLabel"), scale);
  // The true scale also divides by zoomed screen resolution over raster resolution. At zoom 2 and
  // 96 dpi that is 37.795 / (192 / 600) = 118.11, shown as "[1:118.1]".
  std::snprintf(scale, sizeof scale, "[1:%0.1lf]", d / (2 * dpi / 600.0));
  EXPECT_EQ(rig.Text("TrueScaleLabel"), scale);
  EXPECT_EQ(s.scale, 0);
}

TEST(RectifiedImageFormZoom, ScaleReadoutTable) {
  const auto transform = MakeTransform({{0, 0}, {100, 0}, {0, 100}});
  // The true scale divides the nominal one by the sum of both screen resolutions over the sum of
  // both raster resolutions. In the second row 59 dpi is raised to 60, giving 23.622 nominal and
  // 23.622 / (120 / 200) = 39.37 true. A raster resolution of zero gives 0 instead of a division.
  const struct {
    int32_t dpiX, dpiY;
    uint32_t h, v;
    double scale, trueScale;
  } rows[] = {
      {96, 96, 300, 300, 0.01 * 96 * 39.37007874015748, 0.01 * 96 * 39.37007874015748 / (192.0 / 600)},
      {59, 59, 100, 100, 0.01 * 60 * 39.37007874015748, 0.01 * 60 * 39.37007874015748 / (120.0 / 200)},
      {96, 96, 0, 0, 0.01 * 96 * 39.37007874015748, 0}, // no raster resolution: no true scale
  };
  for (const auto& row : rows) {
    const TScaleReadout s = ScaleOf(transform.get(), row.dpiX, row.dpiY, row.h, row.v);
    EXPECT_NEAR(s.scale, row.scale, 1e-9);
    EXPECT_NEAR(s.trueScale, row.trueScale, 1e-9);
  }
}

TEST(RectifiedImageFormReadouts, WithoutTransformInImageUnits) {
  // The false argument yields a window without a transform, so both scale labels fall back to
  // message 507, the true scale keeping its brackets.
  TRctfdFormRig rig(false);
  const std::string none = GetAppMessage(507);
  EXPECT_EQ(rig.Text("ScaleLabel"), none);
  EXPECT_EQ(rig.Text("TrueScaleLabel"), "[" + none + "]");
  // Coordinates are shown with four decimals and the unit from message 600, so 12.5 reads
  // "12.5000". The two height labels have no value and read "-".
  rig.form->LiveMouseCoordsTracking(0, 0, {}, T_POINT2D{12.5, -3});
  const std::string unit = GetAppMessage(600);
  EXPECT_EQ(rig.Text("XCoordLabel"), "12.5000 " + unit);
  EXPECT_EQ(rig.Text("YCoordLabel"), "-3.0000 " + unit);
  EXPECT_EQ(rig.Text("ZCoordLabel"), "-");
  EXPECT_EQ(rig.Text("ZDefLabel"), "-");
  EXPECT_EQ(rig.Text("PNDefLabel"), "+");
}

TEST(RectifiedImageFormReadouts, TwoPointTable) {
  TRctfdFormRig rig;
  const std::string u = GetAppMessage(603), deg = GetAppMessage(601), grd = GetAppMessage(602);
  // Angles run counterclockwise from the X axis and the azimuth clockwise from the Y axis, so
  // azimuth = 90 - angle: straight down is -90 degrees, -100 grads and azimuth 180. Coinciding
  // points have a length of 0.000 but no direction. With angleOff the length goes too: (3, 4)
  // shows its differences and not its 5.
  const struct {
    T_POINT2D a, b;
    bool angleOff;
    const char *dx, *dy, *length, *degAngle, *grdAngle, *degAzimuth;
  } rows[] = {
      {{1, 1}, {1, 1}, false, "+0.000", "+0.000", "0.000", "-", "-", "-"},
      {{0, 0}, {0, 2}, false, "+0.000", "+2.000", "2.000", "90.000", "100.000", "0.000"},
      {{0, 0}, {0, -2}, false, "+0.000", "-2.000", "2.000", "-90.000", "-100.000", "180.000"},
      {{0, 0}, {3, 4}, true, "+3.000", "+4.000", "-", "-", "-", "-"},
      {{0, 0}, {1, 0}, false, "+1.000", "+0.000", "1.000", "0.000", "0.000", "90.000"},
  };
  for (const auto& row : rows) {
    rig.form->ShowMoreCoordsInfo(&row.a, &row.b, row.angleOff);
    // A missing value is a bare "-", without a unit; anything else is followed by a space and its
    // unit.
    const auto withUnit = [](const char* n, const std::string& unit) {
      return std::string(n) == "-" ? std::string("-") : std::string(n) + " " + unit;
    };
    EXPECT_EQ(rig.Text("dXLabel"), withUnit(row.dx, u));
    EXPECT_EQ(rig.Text("dYLabel"), withUnit(row.dy, u));
    EXPECT_EQ(rig.Text("LengthLabel"), withUnit(row.length, u));
    EXPECT_EQ(rig.Text("DegAngleLabel"), withUnit(row.degAngle, deg));
    EXPECT_EQ(rig.Text("GrdAngleLabel"), withUnit(row.grdAngle, grd));
    EXPECT_EQ(rig.Text("DegAzimuthLabel"), withUnit(row.degAzimuth, deg));
  }
  // A null first point blanks the read-out. The last row had left "+1.000" in dX, so the "-" must
  // come from this call.
  rig.form->ShowMoreCoordsInfo(nullptr, &rows[0].b, false);
  EXPECT_EQ(rig.Text("dXLabel"), "-");
}

TEST(RectifiedImageFormKeys, NavigationHistoryAndCommands) {
  TRctfdFormRig rig;
  rig.form->ZoomAt(0, false, nullptr, 2.0);
  QScrollBar* h = rig.form->PaintBox()->horizontalScrollBar();
  QScrollBar* v = rig.form->PaintBox()->verticalScrollBar();
  // Steps are fractions of the whole scrolled extent, which is the maximum plus one page. Page
  // keys and Ctrl with an arrow move by a tenth, plain arrows by a fortieth: an extent of 4000
  // gives 400 and 100.
  const int32_t rangeH = h->maximum() + h->pageStep(), rangeV = v->maximum() + v->pageStep();
  // Starting from the middle leaves room for each step; near an end the scroll bar would clamp the
  // value and the measured difference would fall short.
  h->setValue(h->maximum() / 2);
  v->setValue(v->maximum() / 2);
  QWidget* box = rig.form->PaintBox();
  struct Row {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int32_t dh, dv;
  } rows[] = {
      {Qt::Key_PageDown, Qt::NoModifier, 0, rangeV / 10}, {Qt::Key_PageUp, Qt::NoModifier, 0, -(rangeV / 10)},
      {Qt::Key_Right, Qt::NoModifier, rangeH / 40, 0},    {Qt::Key_Down, Qt::NoModifier, 0, rangeV / 40},
      {Qt::Key_Left, Qt::ControlModifier, -(rangeH / 10), 0},
  };
  for (const Row& row : rows) {
    // Read again for each row, since the position carries over from the key before.
    const int32_t h0 = h->value(), v0 = v->value();
    QTest::keyClick(box, row.key, row.mods);
    EXPECT_EQ(h->value() - h0, row.dh) << row.key;
    EXPECT_EQ(v->value() - v0, row.dv) << row.key;
  }
  EXPECT_TRUE(rig.form->commands.empty()) << "navigation keys never reach the command line";
  // End must store the position it leaves, not the one it reaches. The count taken here is
  // therefore also the index of the new entry, checked against h0 and v0.
  const uint32_t views = rig.form->NumLastViewSettings();
  const int32_t h0 = h->value(), v0 = v->value();
  QTest::keyClick(box, Qt::Key_End);
  EXPECT_EQ(h->value(), h->maximum());
  ASSERT_EQ(rig.form->NumLastViewSettings(), views + 1);
  EXPECT_EQ(rig.form->ViewAt(views).h, h0);
  EXPECT_EQ(rig.form->ViewAt(views).v, v0);
  QTest::keyClick(box, Qt::Key_Home);
  EXPECT_EQ(h->value(), 0);
  EXPECT_EQ(rig.form->NumLastViewSettings(), views + 2);
  QTest::keyClick(box, Qt::Key_Home); // already there: no view recorded
  EXPECT_EQ(rig.form->NumLastViewSettings(), views + 2);
  // Delete runs command 206, the asterisk on the keypad 403 and a plain letter 1309, recorded in
  // the order pressed.
  QTest::keyClick(box, Qt::Key_Delete);
  QTest::keyClick(box, Qt::Key_Asterisk, Qt::KeypadModifier);
  QTest::keyClick(box, Qt::Key_A);
  EXPECT_EQ(rig.form->commands, (std::vector<uint16_t>{206, 403, 1309}));
  EXPECT_EQ(rig.tools->lastKey, static_cast<uint32_t>(Qt::Key_A)) << "the tools hear a key first";
}

TEST(RectifiedImageFormKeys, NumpadZoomsAtTheCentreAndEscapeResets) {
  TRctfdFormRig rig;
  rig.form->ZoomAt(0, false, nullptr, 1.0);
  QWidget* box = rig.form->PaintBox();
  // Plus multiplies the zoom by 1.2 and minus by 0.8, so the two do not cancel out: 1.0 becomes
  // 1.2 and then 0.96.
  QTest::keyClick(box, Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_NEAR(rig.form->ZoomFactor(), 1.2, 1e-12);
  QTest::keyClick(box, Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_NEAR(rig.form->ZoomFactor(), 0.96, 1e-12);
  rig.form->commands.clear();
  QTest::keyClick(box, Qt::Key_Plus); // the main keyboard's plus is text for the command line
  EXPECT_EQ(rig.form->commands, (std::vector<uint16_t>{1309}));
  // Esc with "_select" active and nothing selected selects "_select" again; with another tool active
  // it drops that tool and takes up a suspended one.
  rig.tools->selected.clear();
  // Compared as "greater than" later on, so the test does not fix how many snap resets one Esc
  // causes.
  const int resets = rig.tools->snapResets;
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_EQ(rig.tools->selected, (std::vector<std::string>{"_select"}));
  EXPECT_GT(rig.tools->snapResets, resets);
  rig.tools->selected.clear();
  // These flags steer the rig's tools. While resumes is set, dropping the active tool is enough
  // and "(none)" stands alone in the list; with it cleared the form has to select "_select"
  // itself, which adds a second entry.
  rig.tools->selectActive = false;
  rig.tools->resumes = true;
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_EQ(rig.tools->selected, (std::vector<std::string>{"(none)"})) << "the suspended tool goes on";
  rig.tools->selected.clear();
  rig.tools->resumes = false;
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_EQ(rig.tools->selected, (std::vector<std::string>{"(none)", "_select"})) << "nothing waited";
}

TEST(RectifiedImageFormWheel, StepsOf120AndTheMiddleButton) {
  TRctfdFormRig rig;
  QWidget* view = rig.form->PaintBox()->viewport();
  const QPointF at(view->width() / 2.0, view->height() / 2.0);
  // Sends one wheel event to the viewport's centre, with the turn in the vertical angle delta.
  // Positive turns zoom in, and the buttons argument tells the form which buttons are held.
  const auto turn = [&](int delta, Qt::MouseButtons buttons) {
    QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, delta), buttons, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
  };
  rig.form->ZoomAt(0, false, nullptr, 1.0);
  turn(120, Qt::NoButton);
  EXPECT_NEAR(rig.form->ZoomFactor(), 1.2, 1e-12);
  // Two turns of -40 make -80, short of a full step of 120, so the zoom stays at 1.2. The third
  // reaches -120 and applies one step out: 1.2 * 0.8 = 0.96.
  turn(-40, Qt::NoButton);
  turn(-40, Qt::NoButton);
  EXPECT_NEAR(rig.form->ZoomFactor(), 1.2, 1e-12) << "a touchpad's small deltas add up first";
  turn(-40, Qt::NoButton);
  EXPECT_NEAR(rig.form->ZoomFactor(), 0.96, 1e-12);
  rig.tools->selected.clear();
  // With the middle button held, a full step leaves the zoom alone and selects "_pan" instead.
  turn(120, Qt::MiddleButton);
  EXPECT_NEAR(rig.form->ZoomFactor(), 0.96, 1e-12);
  EXPECT_EQ(rig.tools->selected, (std::vector<std::string>{"_pan"}));
}

// Two control-point entities selected with the row's attributes; the summary lands in block 1.
TEST(RectifiedImageFormSelection, SummaryKindsTable) {
  TRctfdFormRig rig;
  // Equal attributes are reduced to one kind, unequal ones to the "differs" kind. Style names
  // match regardless of case, so "DASHED" and "dashed" count as equal. Width -32768 means by layer
  // and -32767 by block; other negative widths are points (-5 gives 5), positive ones are units,
  // and 0 is reported as 1 unit. Colours map to an index: 0x0000FF to 1, 0xFFFFFF to 7 and black
  // to 250.
  const struct {
    const char* name;
    uint32_t color1, color2;
    const char *style1, *style2;
    int16_t width1, width2;
    int32_t colorKind, colorValue, styleKind;
    const char* styleName;
    int32_t widthKind, widthValue;
  } rows[] = {
      {"by layer", 0x1000000, 0x1000000, "bylayer", "BYLAYER", -32768, -32768, kColorByLayer, 0, kLineStyleByLayer,
       "BYLAYER", kWidthByLayer, 0},
      {"by block", 0x2000000, 0x2000000, "ByBlock", "BYBLOCK", -32767, -32767, kColorByBlock, 0, kLineStyleByBlock,
       "BYBLOCK", kWidthByBlock, 0},
      {"values", 0x0000FF, 0x0000FF, "DASHED", "dashed", -5, -5, kColorIndex, 1, kLineStyleNamed, "DASHED",
       kWidthPoints, 5},
      {"positive", 0xFFFFFF, 0xFFFFFF, "DOT", "DOT", 7, 7, kColorIndex, 7, kLineStyleNamed, "DOT", kWidthUnits, 7},
      {"zero width", 0x000000, 0x000000, "DOT", "DOT", 0, 0, kColorIndex, 250, kLineStyleNamed, "DOT", kWidthUnits, 1},
      {"mixed", 0x0000FF, 0xFF0000, "DOT", "DASHED", 1, 2, kColorDiffers, 0, kLineStyleDiffers, "", kWidthDiffers, 0},
  };
  Planora::ICADDrawing* drawing = rig.form->Drawing();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    drawing->UnselectAll(nullptr, nullptr);
    // Carried from one call to the next, so the second search goes on after the first entity and
    // finds the other control point instead of the same one.
    uint32_t position = Planora::kCADPositionNone;
    for (uint32_t i = 0; i < 2; ++i) {
      Planora::ICADEntity* entity = nullptr;
      ASSERT_EQ(drawing->GetEntityByType(Planora::kCADKindPoint, 5000, &entity, &position), kOk);
      entity->SetColor(i == 0 ? row.color1 : row.color2);
      entity->SetLineStyle(i == 0 ? row.style1 : row.style2);
      entity->SetLineWidth(i == 0 ? row.width1 : row.width2);
      entity->Select(0);
      // Gives back the reference obtained from GetEntityByType in this pass.
      entity->Release();
    }
    rig.form->HandleSelectionChange();
    TMnFormLinkData block;
    int32_t current = -1;
    ASSERT_TRUE(MainFormDataLinker().GetCurrentLinkData(rig.form, &current, nullptr, &block));
    EXPECT_EQ(current, 1);
    EXPECT_EQ(block.colorKind, row.colorKind);
    // The index is compared for indexed colours alone. In the same way a widthValue of 0 in a row
    // means that the width value is not compared.
    if (row.colorKind == kColorIndex) {
      EXPECT_EQ(block.colorValue, row.colorValue);
    }
    EXPECT_EQ(block.lineStyleKind, row.styleKind);
    EXPECT_STREQ(block.lineStyleName, row.styleName);
    EXPECT_EQ(block.widthKind, row.widthKind);
    if (row.widthValue != 0) {
      EXPECT_EQ(block.widthValue, row.widthValue);
    }
    EXPECT_EQ(block.layerKind, kLayerIndexKind);
  }
  // Esc with "_select" active clears the selection; the summary falls back to block 0.
  rig.tools->selected.clear();
  QTest::keyClick(rig.form->PaintBox(), Qt::Key_Escape);
  // Starts at 1 so that the 0 expected below must have been written by the call.
  uint32_t count = 1;
  drawing->GetSelectedCount(&count);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(rig.tools->selected, (std::vector<std::string>{"_select"}));
  int32_t current = -1;
  MainFormDataLinker().GetCurrentLinkData(rig.form, &current, nullptr, nullptr);
  EXPECT_EQ(current, 0);
}

TEST(RectifiedImageFormPopup, GoBackShownOnlyOverASuspendedToolAndRunsEscWithoutTheTools) {
  TRctfdFormRig rig;
  QMenu* popup = rig.form->PopupMenu();
  for (const bool suspended : {false, true}) {
    rig.tools->suspended = suspended;
    // Emitted by hand, so the form updates the item's visibility without a menu being opened. The
    // loop ends with a suspended tool, the state in which the item is offered.
    emit popup->aboutToShow();
    EXPECT_EQ(rig.form->GoBackToToolCmd()->isVisible(), suspended);
  }
  rig.tools->lastKey = 0;
  rig.tools->selectActive = false;
  rig.tools->resumes = false;
  rig.tools->selected.clear();
  // The item has the effect of Esc with no tool waiting, "(none)" followed by "_select", but by a
  // direct route: lastKey stays 0 where a real key press would have set it.
  rig.form->GoBackToToolCmd()->trigger();
  EXPECT_EQ(rig.tools->lastKey, 0u) << "no key event reaches the tools";
  EXPECT_EQ(rig.tools->selected, (std::vector<std::string>{"(none)", "_select"}));
}

// The command line attached at construction; an unused key lands there with its text.
TEST(RectifiedImageFormKeys, UnusedKeyReachesTheCommandLine) {
  TCmdEditorFrameType editor(nullptr, [] { return nullptr; }, [] { return nullptr; });
  TCmdEditorFrameType* previous = AppCmdEditor;
  // The global must point to the editor before the rig is built, because the form attaches itself
  // during construction. The earlier pointer is put back at the end, before the local editor goes
  // out of scope.
  AppCmdEditor = &editor;
  QWidget* window = nullptr;
  {
    TRctfdFormRig rig;
    // Outlives the inner block as a mere key: the form is destroyed there while the editor still
    // exists, so the removal of its state can be looked up.
    window = rig.form;
    EXPECT_EQ(editor.CurrentForm(), rig.form);
    ASSERT_NE(editor.FindFormStatus(rig.form), nullptr);
    // The expected text is built on what stood there before the key, so a prompt already present
    // does not matter.
    const QString before = editor.CmdRE().text();
    QTest::keyClick(rig.form->PaintBox(), Qt::Key_L, Qt::NoModifier);
    QApplication::processEvents();
    EXPECT_EQ(rig.form->commands, (std::vector<uint16_t>{1309}));
    EXPECT_EQ(editor.CmdRE().text(), before + "l");
  }
  EXPECT_EQ(editor.FindFormStatus(window), nullptr) << "the window's state leaves with it";
  AppCmdEditor = previous;
}

TEST(RectifiedImageFormIdle, SelectionBoxBlinksEveryFifthOfASecond) {
  TRctfdFormRig rig;
  TManualClock clock;
  rig.form->SetClock(&clock);
  rig.tools->box = true;
  // Times are in milliseconds and the interval counts from the last blink: 1150 is 150 after it
  // and draws nothing, 1201 is 201 after it and blinks. While a blink is still due, done must be
  // false so that idle calls keep coming.
  const struct {
    uint32_t now;
    bool suspended;
    int blinks;
    bool done;
  } rows[] = {
      {1000, false, 1, false},
      {1150, false, 0, false}, // too early: the idle cycle keeps running, nothing drawn
      {1201, false, 1, false},
      {2000, true, 0, true}, // "_select" suspended under a zoom: no blink, idle may rest
  };
  for (const auto& row : rows) {
    clock.now = row.now;
    rig.tools->suspended = row.suspended;
    rig.tools->blinks = 0;
    // Set to true before each call, so a false result must come from AppIsIdle.
    bool done = true;
    rig.form->AppIsIdle(done);
    EXPECT_EQ(rig.tools->blinks, row.blinks) << row.now;
    EXPECT_EQ(done, row.done) << row.now;
  }
  // The clock was declared after the rig and is destroyed before it, so the form must let go of it
  // here.
  rig.form->SetClock(nullptr);
}

TEST(RectifiedImageFormLanguage, EventRelabelsFromTheOtherMessageFile) {
  // Declaration order matters: the tree has to exist before the globals are loaded from it, and
  // both have to outlast the form that reads its texts from them.
  const VantorTesting::TInstallTree tree;
  tree.Write("Ortivex.ini", "[StartUp]\nLanguage=1\nLanguage1=English|ENG\nLanguage2=Italiano|ITA\n");
  const VantorTesting::TLoadedGlobals loaded(tree);
  TRctfdFormRig rig;
  const auto zoomIn = [&] { return rig.form->PopupMenu()->findChild<QAction*>("ZoomInCmd")->text().toStdString(); };
  EXPECT_EQ(zoomIn(), "Zoom in");
  EXPECT_TRUE(rig.form->windowTitle().endsWith("[rectified]"));
  ASSERT_TRUE(SwitchMessageLoaders("ITA"));
  // Qt takes ownership of a posted event and deletes it after delivery, hence the bare new.
  // Delivery happens in processEvents, and the message loader must already have been switched by
  // then.
  QApplication::postEvent(rig.form, new QEvent(LanguageChangedEventType()));
  QApplication::processEvents();
  EXPECT_EQ(zoomIn(), "Ingrandisci");
  EXPECT_TRUE(rig.form->windowTitle().endsWith("[raddrizzata]"));
  EXPECT_EQ(rig.form->Label("ScaleLabel")->toolTip().toStdString(), "Scala nominale su questo schermo");
}

// The popup's items run their command ids through the main window.
TEST(RectifiedImageFormPopup, ItemsAreBoundToTheirCommandIds) {
  VantorTesting::TFormOverInstall<VantorTesting::TRecordingMainForm> over;
  TRctfdFormRig rig;
  const std::pair<const char*, std::string> items[] = {
      {"Zoom1_1Cmd", "click:403"}, {"ZoomInCmd", "click:401"}, {"ZoomOutCmd", "click:402"},
      {"ZoomWindowCmd", "click:405"}, {"PanCmd", "click:406"}, {"SelectCmd", "click:501"},
      {"PropertiesCmd", "click:701"}};
  for (const auto& [name, click] : items) {
    // A disabled QAction ignores trigger(), so the ids are enabled and the command states
    // refreshed at once before each click. The log is cleared after that, leaving the click as its
    // single entry.
    over.form->enabled = {401, 402, 403, 405, 406, 501, 701};
    over.form->InvalidateCmdStates(/*now=*/true);
    over.form->log.clear();
    rig.form->PopupMenu()->findChild<QAction*>(name)->trigger();
    EXPECT_EQ(over.form->log, std::vector<std::string>{click}) << name;
  }
}

// The project window forgets the window before the window frees anything, and the root context keeps
// nothing of it.
TEST(RectifiedImageFormTeardown, TheProjectWindowForgetsTheWindowFirst) {
  VantorTesting::TProjectWindowRig projectRig;
  TProjectFormImp& projectWindow = projectRig.Window();
  auto rig = std::make_unique<TRctfdFormRig>();
  ASSERT_NE(rig->form->CmdCtx(), nullptr);
  projectWindow.AddImgForm(rig->form, 7, 8);
  ASSERT_EQ(projectWindow.GetCmpImageForm(7, 8), rig->form);
  // Starts as the form itself, so finding null afterwards proves both that the callback ran and
  // that the lookup no longer found the window.
  QWidget* listedAtDoneTools = rig->form;
  // Runs in the middle of the window's teardown, when the tools are shut down, and asks the
  // project window what it still lists under 7 and 8.
  rig->tools->onDoneTools = [&] { listedAtDoneTools = projectWindow.GetCmpImageForm(7, 8); };
  rig.reset();
  EXPECT_EQ(listedAtDoneTools, nullptr);
  EXPECT_EQ(projectWindow.ImgFormCount(), 0u);
  Ordonna::ICmdContext* owner = nullptr;
  Ordonna::TCmdCtxRegEntry entry{};
  // Looking up "_line" after the window has gone must lead to the root context itself and not to
  // the context of the destroyed window.
  ASSERT_EQ(AppRootCmdCtx->FindCmd("_line", &owner, &entry), Fundal::kOk);
  EXPECT_EQ(owner, static_cast<Ordonna::ICmdContext*>(AppRootCmdCtx)) << "the root's own registration";
}

// The read-outs at the window's size as the program opens it and narrower, filled with long values:
// every text is as wide as its label and no label covers another (the columns used to overlap and
// "P/N def" was cut).
TEST(RectifiedImageFormReadouts, EveryTextFitsItsLabelAndNoLabelCoversAnother) {
  for (const int width : {620, 420, 300}) {
    SCOPED_TRACE(width);
    TRctfdFormRig rig;
    rig.sub->resize(width, 520);
    rig.form->LiveMouseCoordsTracking(0, 0, {}, T_POINT2D{1234567.8901, -4987654.321});
    // Large coordinates with small differences: dX is -67.6401 and dY is 653.821, so the
    // difference labels get signs and decimals while the position labels get seven digits before
    // the point.
    const T_POINT2D a{1234567.8901, -4987654.321}, b{1234500.25, -4987000.5};
    rig.form->ShowMoreCoordsInfo(&a, &b, false);
    // Each label's new width reaches its block, then the panel, one posted layout request at a time.
    for (int pass = 0; pass < 4; ++pass) QApplication::processEvents();
    const QWidget& panel = *rig.form->findChild<QWidget*>("Panel1");
    std::vector<const QLabel*> shown;
    for (const QLabel* label : panel.findChildren<QLabel*>())
      if (label->isVisible() && !label->text().isEmpty()) shown.push_back(label);
    // Guards against an empty pass: with no visible labels the checks below would have nothing to
    // test.
    ASSERT_GE(shown.size(), 16u);
    std::vector<QRect> boxes;
    for (const QLabel* label : shown) {
      SCOPED_TRACE(label->objectName().toStdString() + " \"" + label->text().toStdString() + "\"");
      // Boxes are mapped into panel coordinates, since labels in different blocks have different
      // parents and their own positions could not be compared.
      const QRect box(label->mapTo(&panel, QPoint(0, 0)), label->size());
      EXPECT_GE(box.width(), label->fontMetrics().horizontalAdvance(label->text()));
      EXPECT_GE(box.height(), label->fontMetrics().height());
      EXPECT_TRUE(panel.rect().contains(box));
      EXPECT_LE(panel.mapTo(rig.form, QPoint(panel.width(), 0)).x(), rig.form->width());
      // Each box is tested against those stored before it, so every pair is compared once and no
      // label is compared with itself.
      for (const QRect& other : boxes) EXPECT_FALSE(other.intersects(box));
      boxes.push_back(box);
    }
  }
}

} // namespace
} // namespace Vantor
