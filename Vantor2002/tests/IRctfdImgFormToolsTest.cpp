#include "imagewindows/IRctfdImgFormToolsImp.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Gestra/ITool.h"
#include "Gestra/IToolManager.h"
#include "Gestra/IToolRegistry.h"
#include "Penvale/CADToolRecords.h"
#include "Penvale/ICADToolHandleDrag.h"
#include "Penvale/ICADToolPolyline.h"
#include "Penvale/ICADToolText.h"
#include "Penvale/ICADToolZoom.h"
#include "Pictal/IGfxZoomer.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntityTextImp.h"
#include "RctfdToolFixtures.h"
#include "TManualClock.h"
#include "imagewindows/IVantorSnapToolImp.h"
#include "shell/AppMessages.h"
#include "shell/ScreenCursors.h"
#include "shell/TMainFormDataLinker.h"
#include "shell/TScrollPaintBox.h"

namespace Vantor {
namespace {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::T_POINT2D;
using VantorTesting::ExpectToolsInOrder;
using VantorTesting::HeldManager;
using VantorTesting::TRctfdToolRig;

// The window's tools in the order they are made, registered and freed.
const char* const kToolNames[] = {
    "*dummy*",     "_zoomin",     "_zoomout",    "_zoomwindow",  "_pan",        "_select",         "_add_k_measure",
    "_query_measure", "_gcpoint", "_v_xline",    "_v_point",     "_v_line",     "_v_pgon",         "_v_rect",
    "_v_square",   "_v_circle2p", "_v_circle3p", "_v_arc3p",     "_v_pline",    "_v_spline",       "_v_text",
    "_v_freehand", "_dragmove",   "_dragcopy",   "_mirror",      "_rotate",     "_scale",          "_stretch",
    "_align",      "_offset",     "_setz",       "_setzdef",     "_setelev",    "_setelevdef",     "_selectcroprect",
    "_handlemover"};

TEST(InitTools, RegistersTheToolsInOrderWithTheirSettings) {
  TRctfdToolRig rig;
  ASSERT_NO_FATAL_FAILURE(ExpectToolsInOrder(*rig.owner, kToolNames));
  const auto zoomMode = [&](const char* name) {
    uint32_t mode = 9;
    dynamic_cast<Penvale::ICADToolZoom*>(rig.Tool(name))->GetMode(&mode);
    return mode;
  };
  EXPECT_EQ(zoomMode("_zoomin"), 0u);
  EXPECT_EQ(zoomMode("_zoomout"), 0u);
  EXPECT_EQ(zoomMode("_zoomwindow"), 1u);
  const auto minPoints = [&](const char* name) {
    uint32_t n = 0;
    dynamic_cast<Penvale::ICADToolPolyline*>(rig.Tool(name))->GetMinPtCount(&n);
    return n;
  };
  EXPECT_EQ(minPoints("_v_pgon"), 3u);
  EXPECT_EQ(minPoints("_v_pline"), 2u);
  for (const char* name : {"_setz", "_setzdef", "_setelev", "_setelevdef"})
    EXPECT_EQ(rig.Tool(name)->IsCyclic(), kNo) << name;
  EXPECT_EQ(rig.Tool("_v_point")->IsCyclic(), kOk);
  uint32_t length = 0;
  auto* text = dynamic_cast<Penvale::ICADToolText*>(rig.Tool("_v_text"));
  text->GetText(nullptr, &length);
  std::string given(length, '\0');
  text->GetText(given.data(), &length);
  EXPECT_EQ(given, GetAppMessage(5500));
}

// The text toolbar's size (tenths of a point) reaches the text tool as it stands, and a text placed
// with the tool is made of it: 10.5 points made texts of 11 and 0.5 of 1, where the tool kept whole
// points (and before that 10 and height 0).
TEST(ApplyFontChange, NewTextsTakeTheToolbarsSizeToTheTenth) {
  TRctfdToolRig rig;
  const struct {
    int32_t tenths;
    int32_t made;
  } rows[] = {{120, 120}, {105, 105}, {104, 104}, {5, 5}, {1, 1}, {0, 1}, {-30, 1},
              {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()}};
  auto* text = dynamic_cast<Penvale::ICADToolText*>(rig.Tool("_v_text"));
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(text->SetText("Wall"), kOk);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.tenths);
    TMnFormLinkData block;
    ASSERT_TRUE(MainFormDataLinker().GetCurrentLinkData(rig.form, nullptr, nullptr, &block));
    block.flags |= kLinkTextStyle;
    block.textStyleKind = kTextSame;
    block.textStyle.height = row.tenths;
    ASSERT_TRUE(MainFormDataLinker().SetCurrentLinkData(rig.form, block, false));
    EXPECT_TRUE(rig.form->ProcessOnClick(5111));
    Penvale::ToolTextFontSettings font{};
    font.size = sizeof font;
    ASSERT_EQ(text->GetFontSettings(&font), kOk);
    EXPECT_EQ(font.height, row.made);

    // A text placed with the tool is made of that height.
    rig.owner->SelectToolByName("_v_text");
    const std::size_t before = rig.EntityIds().size();
    rig.Press({20, 20});
    rig.Press({200, 20});
    const std::vector<Planora::CADEntityRuntimeID_Dummy*> ids = rig.EntityIds();
    ASSERT_EQ(ids.size(), before + 1);
    Planora::ICADEntity* made = nullptr;
    ASSERT_EQ(rig.form->Drawing()->GetEntityAt(static_cast<uint32_t>(before), &made), kOk);
    const auto held = Fundal::TRefPtr<Planora::ICADEntity>::Adopt(made);
    auto* placed = Fundal::CastTo<Planora::ICADEntityText, Planora::ICADEntityTextImp>(made);
    ASSERT_NE(placed, nullptr);
    Planora::CADEntityTextFontSettings shown{};
    shown.size = sizeof shown;
    ASSERT_EQ(placed->GetFontSettings(&shown), kOk);
    EXPECT_EQ(shown.height, row.made);
  }
}

TEST(InitTools, SnapToolOnDrawingToolsGripMoverOnSelect) {
  TRctfdToolRig rig;
  const auto manager = HeldManager(*rig.owner);
  // Detaching answers kOk only where the friend was attached.
  for (const char* name : kToolNames) {
    const std::string n = name;
    const bool view = n == "_select" || n == "_zoomin" || n == "_zoomout" || n == "_zoomwindow" || n == "_pan";
    EXPECT_EQ(manager->RemoveFriendTool(rig.Tool(name), rig.owner->SnapTool()), view ? kNo : kOk) << name;
    EXPECT_EQ(manager->RemoveFriendTool(rig.Tool(name), rig.owner->GripMover()), n == "_select" ? kOk : kNo) << name;
  }
  const Planora::CADSnapEnableParms& snaps = rig.form->SnapToolParms();
  EXPECT_EQ(snaps.size, sizeof snaps);
  EXPECT_EQ(snaps.Entries, snaps.EntryStore);
  const Planora::CADSnapEnableParms& grips = rig.form->GripMoverParms();
  ASSERT_EQ(grips.Count, 1u);
  EXPECT_EQ(grips.Entries, grips.EntryStore);
  EXPECT_EQ(grips.Entries[0].Mode, 0x200u);
  EXPECT_EQ(grips.Entries[0].Priority, 100);
  EXPECT_EQ(grips.Entries[0].Flags & 1, 0);
}

TEST(SelectToolByName, ClearsTheSelectionOnlyBeforeToolsThatDoNotWorkOnIt) {
  TRctfdToolRig rig;
  const std::vector<std::string> keeping = {"*dummy*",  "_zoomin", "_zoomout", "_zoomwindow", "_pan",
                                            "_select",  "_dragmove", "_dragcopy", "_mirror",   "_rotate",
                                            "_scale",   "_stretch", "_align",    "_offset",     "_setz",
                                            "_setelev", "_handlemover"};
  for (const char* name : kToolNames) {
    rig.owner->SelectToolByName("_select");
    rig.AddLine({10, 10}, {60, 10}, true);
    rig.form->commands.clear();
    EXPECT_EQ(rig.owner->SelectToolByName(name), kOk) << name;
    const bool keeps = std::find(keeping.begin(), keeping.end(), name) != keeping.end();
    EXPECT_EQ(rig.form->commands, keeps ? std::vector<uint16_t>{} : std::vector<uint16_t>{209}) << name;
    uint32_t selected = 0;
    rig.form->Drawing()->GetSelectedCount(&selected);
    EXPECT_EQ(selected != 0, keeps) << name;
    EXPECT_EQ(rig.ActiveName(), name);
    rig.owner->SelectToolByName(nullptr);
    if (rig.owner->HasSuspendedTool()) rig.owner->ResumeSuspendedTool();
    rig.owner->SelectToolByName(nullptr);
    rig.form->RebuildDisplayList(1); // the drawing again as the project has it: empty
  }
}

TEST(SelectToolByName, ZoomRunsOverTheActiveToolAndChosenAgainSwitchesOff) {
  TRctfdToolRig rig;
  ASSERT_EQ(rig.owner->SelectToolByName("_v_line"), kOk);
  EXPECT_EQ(rig.owner->SelectToolByName("_zoomin"), kOk);
  EXPECT_EQ(rig.ActiveName(), "_zoomin");
  EXPECT_EQ(rig.SuspendedName(), "_v_line");
  // Another view tool replaces the zoom; the drawing tool keeps waiting.
  EXPECT_EQ(rig.owner->SelectToolByName("_pan"), kOk);
  EXPECT_EQ(rig.ActiveName(), "_pan");
  EXPECT_EQ(rig.SuspendedName(), "_v_line");
  EXPECT_EQ(rig.owner->SelectToolByName("_pan"), kOk);
  EXPECT_EQ(rig.ActiveName(), "");
  EXPECT_EQ(rig.SuspendedName(), "_v_line");
  EXPECT_TRUE(rig.owner->ResumeSuspendedTool());
  EXPECT_EQ(rig.ActiveName(), "_v_line");
  // Without a tool under it the second choice switches it off too.
  rig.owner->SelectToolByName(nullptr);
  EXPECT_EQ(rig.owner->SelectToolByName("_zoomout"), kOk);
  EXPECT_EQ(rig.ActiveName(), "_zoomout");
  EXPECT_EQ(rig.owner->SelectToolByName("_zoomout"), kOk);
  EXPECT_EQ(rig.ActiveName(), "");
}

TEST(SelectToolByName, UnknownNameKeepsTheToolButClearsPreviewsAndReadout) {
  TRctfdToolRig rig;
  ASSERT_EQ(rig.owner->SelectToolByName("_v_line"), kOk);
  const T_POINT2D a{1, 2}, b{4, 6};
  rig.form->ShowMoreCoordsInfo(&a, &b, false);
  TToolPreviewParms preview{};
  rig.form->SetToolPreview(&preview);
  IVantorDisplayList* list = rig.form->DisplayList();
  ASSERT_EQ(list->HasSecondaryDList(1), kOk);
  list->SelectSecondaryDList(1);
  list->MoveTo(5, 5);
  list->MoveTo(9, 9);
  list->SelectPrimaryDList();
  ASSERT_EQ(list->SelectSecondaryDList(1), kOk);
  ASSERT_EQ(list->IsEmpty(), kNo);
  list->SelectPrimaryDList();

  EXPECT_EQ(rig.owner->SelectToolByName("_no_such_tool"), kNo);
  EXPECT_EQ(rig.ActiveName(), "_v_line");
  EXPECT_EQ(rig.Label("LengthLabel"), "-");
  EXPECT_FALSE(rig.form->ToolPreviewActive());
  list->SelectSecondaryDList(1);
  EXPECT_EQ(list->IsEmpty(), kOk);
  list->SelectPrimaryDList();
}

TEST(UpdateToolCursor, FollowsTheToolAndItsPhase) {
  TRctfdToolRig rig;
  rig.owner->SelectToolByName(nullptr);
  EXPECT_EQ(rig.owner->CursorId(), kCursorDefault);
  rig.owner->SelectToolByName("_select");
  EXPECT_EQ(rig.owner->CursorId(), 1);
  rig.shift = true;
  rig.Move({50, 50});
  EXPECT_EQ(rig.owner->CursorId(), 2) << "Shift removes from the selection";
  rig.shift = false;
  rig.owner->SelectToolByName("_v_line");
  EXPECT_EQ(rig.owner->CursorId(), 20);
  rig.Press({50, 50});
  EXPECT_EQ(rig.Phase("_v_line"), 1);
  EXPECT_EQ(rig.owner->CursorId(), 21);
  rig.owner->SelectToolByName("_v_text");
  EXPECT_EQ(rig.owner->CursorId(), 36);
  rig.owner->SelectToolByName("_setelevdef");
  EXPECT_EQ(rig.owner->CursorId(), 67);
  // The stretch has a cursor for each of its phases.
  rig.owner->SelectToolByName("_stretch");
  const std::vector<std::pair<int32_t, int32_t>> phases = {{0, 46}, {1, 47}, {2, 48}, {3, 49}};
  for (const auto& [phase, id] : phases) {
    rig.Tool("_stretch")->ChangePhase(phase, 1);
    EXPECT_EQ(rig.owner->CursorId(), id) << phase;
  }
}

TEST(HandleToolQuery, MinimumTrackInDevicePixelsButFineForDrags) {
  TRctfdToolRig rig;
  const auto manager = HeldManager(*rig.owner);
  const struct {
    const char* tool;
    double zoom;
    double track;
  } rows[] = {{"_v_line", 2, 4},      {"_v_line", 0.1, 4},        {"_zoomwindow", 8, 4},
              {"_stretch", 2, 0.00005}, {"_dragmove", 0.5, 0.0002}, {"_dragcopy", 4, 0.000025}};
  for (const auto& row : rows) {
    rig.form->Zoomer()->SetZoomFactor(0, row.zoom);
    Gestra::ToolMinTrackQuery query{};
    query.hdr = {sizeof query, Gestra::kToolQueryMinTrackSize};
    ASSERT_EQ(rig.owner->HandleToolQuery(manager.get(), rig.Tool(row.tool), &query.hdr), kOk);
    EXPECT_DOUBLE_EQ(query.size.x, row.track) << row.tool << " at " << row.zoom;
    EXPECT_DOUBLE_EQ(query.size.y, row.track);
    EXPECT_EQ(query.size.z, 0);
  }
  Gestra::ToolMinTrackQuery query{};
  query.hdr = {sizeof(Gestra::ToolQueryHdr) + 8, 0};
  EXPECT_EQ(rig.owner->HandleToolQuery(manager.get(), rig.Tool("_v_line"), &query.hdr), Fundal::kFailed);
  query.hdr = {sizeof query, 3};
  EXPECT_EQ(rig.owner->HandleToolQuery(manager.get(), rig.Tool("_v_line"), &query.hdr), kNotImplemented);
  EXPECT_EQ(rig.owner->HandleToolQuery(nullptr, rig.Tool("_v_line"), &query.hdr), kInvalidArg);
}

// The screen pixel is the zoom's inverse in image units; a short record answers kFailed.
TEST(HandleToolQuery, ScreenPixelIsTheZoomsInverse) {
  TRctfdToolRig rig;
  const auto manager = HeldManager(*rig.owner);
  for (const double zoom : {0.25, 1.0, 8.0}) {
    rig.form->Zoomer()->SetZoomFactor(0, zoom);
    Gestra::ToolScreenPixelQuery query{{sizeof query, Gestra::kToolQueryScreenPixel}, 0};
    ASSERT_EQ(rig.owner->HandleToolQuery(manager.get(), rig.Tool("_v_line"), &query.hdr), kOk);
    EXPECT_DOUBLE_EQ(query.size, 1 / zoom);
  }
  Gestra::ToolScreenPixelQuery query{{sizeof(Gestra::ToolQueryHdr), Gestra::kToolQueryScreenPixel}, 0};
  EXPECT_EQ(rig.owner->HandleToolQuery(manager.get(), rig.Tool("_v_line"), &query.hdr), Fundal::kFailed);
}

// The stretch, at its last point, asks whether a selected figure would lose its size: a line's end moved
// onto its other end would, typed to its rounding or clicked within a screen pixel; a tenth of a pixel
// short of it, typed, would not. Other tools and other phases reshape nothing by a point.
TEST(HandleToolQuery, TheStretchsFiguresAreJudgedForItsLastPoint) {
  TRctfdToolRig rig;
  const auto manager = HeldManager(*rig.owner);
  rig.AddLine({100, 100}, {200, 100}, /*select=*/true);
  const auto ask = [&](const char* tool, const T_POINT2D& p, bool clicked) {
    Gestra::ToolFigureSizeQuery query{
        {sizeof query, Gestra::kToolQueryFigureSize}, rig.CoordsAt(p), clicked ? 1u : 0u, 7};
    const int32_t answer = rig.owner->HandleToolQuery(manager.get(), rig.Tool(tool), &query.hdr);
    return std::pair{answer, query.noSize};
  };
  EXPECT_EQ(ask("_v_line", {100, 100}, false).first, kNotImplemented);
  ASSERT_EQ(rig.owner->SelectToolByName("_stretch"), kOk);
  EXPECT_EQ(ask("_stretch", {100, 100}, false).first, kNotImplemented) << "phase 0";
  // The window around the line's end (200, 100), the base on that end.
  for (const T_POINT2D& p : {T_POINT2D{190, 90}, T_POINT2D{210, 110}, T_POINT2D{200, 100}}) {
    Gestra::ToolEventMouseClick click{};
    click.hdr = {sizeof click, Gestra::kToolEventMouseClick};
    click.pt = rig.CoordsAt(p);
    click.button = Gestra::kToolButtonLeft;
    rig.owner->RouteTypedClick(&click.hdr);
  }
  ASSERT_EQ(rig.Phase("_stretch"), 3);
  rig.form->Zoomer()->SetZoomFactor(0, 2);
  const struct {
    const char* name;
    T_POINT2D to;
    bool clicked;
    uint32_t noSize;
  } rows[] = {{"onto the other end, typed", {100, 100}, false, 1},
              {"a tenth of a pixel short of it, typed", {100.1, 100}, false, 0},
              {"a tenth of a pixel short of it, clicked at zoom 2", {100.1, 100}, true, 1},
              {"a pixel short of it, clicked at zoom 2", {101, 100}, true, 0}};
  for (const auto& row : rows) {
    const auto [answer, noSize] = ask("_stretch", row.to, row.clicked);
    EXPECT_EQ(answer, kOk) << row.name;
    EXPECT_EQ(noSize, row.noSize) << row.name;
  }
}

// The scale, at its second point, asks whether a selected figure would lose its size at the factor the
// point gives (its real distance from the base): judged in the image and in the world its vectors keep,
// whose rounding 7 km from the origin is 1.8e-10 pixels here, coarser than the image's 1.1e-13; and a
// factor that would throw the points past the largest number. The line is 100 pixels (2 m) long; the
// factor reaches the query as the point's real x beside the base's, so at 2998 m 1e-12 is 9.1e-13 there.
TEST(HandleToolQuery, TheScalesFiguresAreJudgedForItsFactor) {
  for (const bool georeferenced : {true, false}) {
    SCOPED_TRACE(georeferenced ? "georeferenced" : "in pixels");
    TRctfdToolRig rig(georeferenced);
    const auto manager = HeldManager(*rig.owner);
    rig.AddLine({100, 100}, {200, 100}, /*select=*/true);
    ASSERT_EQ(rig.owner->SelectToolByName("_scale"), kOk);
    Gestra::ToolEventMouseClick click{};
    click.hdr = {sizeof click, Gestra::kToolEventMouseClick};
    click.pt = rig.CoordsAt({100, 100});
    click.button = Gestra::kToolButtonLeft;
    rig.owner->RouteTypedClick(&click.hdr);
    ASSERT_EQ(rig.Phase("_scale"), 1);
    const struct {
      double factor;
      uint32_t noSize[2]; // georeferenced, in pixels
    } rows[] = {{2, {0, 0}},     {1e-3, {0, 0}},  {1e-11, {0, 0}}, {1e-12, {1, 0}},
                {1e-16, {1, 1}}, {1e300, {0, 0}}, {1e307, {1, 1}}};
    for (const auto& row : rows) {
      SCOPED_TRACE(row.factor);
      Gestra::ToolFigureSizeQuery query{{sizeof query, Gestra::kToolQueryFigureSize}, click.pt, 0, 7};
      query.point.real.x += row.factor;
      ASSERT_EQ(rig.owner->HandleToolQuery(manager.get(), rig.Tool("_scale"), &query.hdr), kOk);
      EXPECT_EQ(query.noSize, row.noSize[georeferenced ? 0 : 1]);
    }
  }
}

// A typed point is exact: a line typed one pixel long is made, where the same two clicks of the mouse
// stay within its minimum track; typed clicks do not change the track the mouse has afterwards.
TEST(RouteTypedClick, TypedPointsAreNotHeldToTheMinimumTrack) {
  for (const bool typed : {false, true}) {
    SCOPED_TRACE(typed ? "typed" : "clicked");
    TRctfdToolRig rig;
    ASSERT_EQ(rig.owner->SelectToolByName("_v_line"), kOk);
    uint32_t before = 0;
    rig.form->Drawing()->GetEntityCount(&before);
    for (const T_POINT2D& p : {T_POINT2D{100, 100}, T_POINT2D{101, 100}}) {
      Gestra::ToolEventMouseClick click{};
      click.hdr = {sizeof click, Gestra::kToolEventMouseClick};
      click.pt = rig.CoordsAt(p);
      click.pt.device = {static_cast<int32_t>(p.x), static_cast<int32_t>(p.y)};
      click.button = Gestra::kToolButtonLeft;
      if (typed)
        rig.owner->RouteTypedClick(&click.hdr);
      else
        rig.owner->RouteEvent(&click.hdr);
    }
    uint32_t after = 0;
    rig.form->Drawing()->GetEntityCount(&after);
    EXPECT_EQ(after, before + (typed ? 1u : 0u));
    EXPECT_EQ(rig.Phase("_v_line"), typed ? 0 : 1);
    const auto manager = HeldManager(*rig.owner);
    Gestra::ToolMinTrackQuery query{};
    query.hdr = {sizeof query, Gestra::kToolQueryMinTrackSize};
    ASSERT_EQ(rig.owner->HandleToolQuery(manager.get(), rig.Tool("_v_line"), &query.hdr), kOk);
    EXPECT_EQ(query.size.x, 4);
  }
}

TEST(HandleMgrRequest, TypeZeroClearsTheReadoutWhenWhole) {
  TRctfdToolRig rig;
  const auto manager = HeldManager(*rig.owner);
  uint32_t words[4] = {12, 0, 0, 0};
  const T_POINT2D a{1, 2}, b{4, 6};
  rig.form->ShowMoreCoordsInfo(&a, &b, false);
  auto* request = reinterpret_cast<Gestra::ToolMgrRequestHdr*>(words);
  EXPECT_EQ(rig.owner->HandleMgrRequest(manager.get(), request), kInvalidArg);
  EXPECT_NE(rig.Label("LengthLabel"), "-");
  words[0] = 16;
  EXPECT_EQ(rig.owner->HandleMgrRequest(manager.get(), request), kOk);
  EXPECT_EQ(rig.Label("LengthLabel"), "-");
  words[1] = 1;
  EXPECT_EQ(rig.owner->HandleMgrRequest(manager.get(), request), kOk);
  words[1] = 2;
  EXPECT_EQ(rig.owner->HandleMgrRequest(manager.get(), request), kNo);
}

TEST(HandleToolNotification, EndOfCycleResumesOrSelectsSelect) {
  TRctfdToolRig rig;
  const auto manager = HeldManager(*rig.owner);
  Gestra::ToolNotificationHdr end{sizeof end, Gestra::kToolNotifyEndOfCycle, 0};
  rig.owner->SelectToolByName("_v_line");
  rig.owner->SelectToolByName("_pan");
  EXPECT_EQ(rig.owner->HandleToolNotification(manager.get(), rig.Tool("_pan"), &end), kOk)
      << "a resumed tool is success";
  EXPECT_EQ(rig.ActiveName(), "_v_line");
  EXPECT_EQ(rig.owner->HandleToolNotification(manager.get(), rig.Tool("_v_line"), &end), kOk);
  EXPECT_EQ(rig.ActiveName(), "_select");
  for (const uint32_t code : {0u, 1u, 7u}) {
    Gestra::ToolNotificationHdr other{sizeof other, code, 0};
    EXPECT_EQ(rig.owner->HandleToolNotification(manager.get(), rig.Tool("_v_line"), &other), kNo) << code;
  }
  Gestra::ToolNotificationHdr shortOne{8, Gestra::kToolNotifyEndOfCycle, 0};
  EXPECT_EQ(rig.owner->HandleToolNotification(manager.get(), rig.Tool("_v_line"), &shortOne), kInvalidArg);
}

TEST(OnToolPhaseChanged, ClearsTheReadoutInTheToolsStartingPhases) {
  TRctfdToolRig rig;
  const struct {
    const char* tool;
    int32_t phase;
    bool clears;
  } rows[] = {{"_v_line", 0, true},   {"_v_line", 1, false}, {"_v_arc3p", 2, true}, {"_v_arc3p", 1, false},
              {"_offset", 1, true},   {"_offset", 2, false}, {"_offset", 3, true},  {"_align", 3, true},
              {"_setz", 6, true},     {"_gcpoint", 0, false}, {"_handlemover", 0, false},
              {"_selectcroprect", 0, false}, {"_pan", 0, true}, {"_pan", 1, false}};
  const T_POINT2D a{1, 2}, b{4, 6};
  for (const auto& row : rows) {
    rig.form->ShowMoreCoordsInfo(&a, &b, false);
    ASSERT_NE(rig.Label("LengthLabel"), "-");
    rig.Tool(row.tool)->ChangePhase(row.phase, 1);
    EXPECT_EQ(rig.Label("LengthLabel") == "-", row.clears) << row.tool << " phase " << row.phase;
  }
  // The edit tools drop their preview at every phase.
  TToolPreviewParms preview{};
  rig.form->SetToolPreview(&preview);
  rig.Tool("_rotate")->ChangePhase(1, 1);
  EXPECT_FALSE(rig.form->ToolPreviewActive());
}

TEST(OnToolFeedback, ReadoutShowsTheWorldPointsOfTheLine) {
  TRctfdToolRig rig;
  rig.owner->SelectToolByName("_v_line");
  rig.Press({100, 100});
  rig.Release({100, 100});
  rig.Move({130, 140});
  // World: 0.02 a pixel turned a quarter, so dX = -0.02 dy and dY = 0.02 dx.
  EXPECT_EQ(rig.Label("dXLabel").substr(0, 6), "-0.800");
  EXPECT_EQ(rig.Label("dYLabel").substr(0, 6), "+0.600");
  EXPECT_EQ(rig.Label("LengthLabel").substr(0, 5), "1.000");
}

TEST(OnToolFeedback, PanScrollsFromThePressPosition) {
  TRctfdToolRig rig;
  QScrollBar* h = rig.form->PaintBox()->horizontalScrollBar();
  QScrollBar* v = rig.form->PaintBox()->verticalScrollBar();
  h->setValue(8000);
  v->setValue(8100);
  rig.owner->SelectToolByName("_pan");
  // The device point of window pixel (x, y) as the window makes it: it moves with the scroll.
  const auto at = [&](int32_t x, int32_t y) {
    Gestra::ToolEventCoords coords{};
    coords.device = {x + h->value() - kScrollMargin, y + v->value() - kScrollMargin};
    return coords;
  };
  Gestra::ToolEventMouseClick press{};
  press.hdr = {sizeof press, Gestra::kToolEventMouseDown};
  press.pt = at(200, 200);
  press.button = Gestra::kToolButtonLeft;
  ASSERT_EQ(rig.owner->RouteEvent(&press.hdr), kOk);
  // The image follows the pointer: the scroll is the one at the press less the pointer's way.
  for (const int32_t d : {30, 50, -20}) {
    Gestra::ToolEventMouseMove move{};
    move.hdr = {sizeof move, Gestra::kToolEventMouseMove};
    move.pt = at(200 + d, 200 - d / 2);
    move.buttons = Gestra::kToolButtonLeft;
    rig.owner->RouteEvent(&move.hdr);
    EXPECT_EQ(h->value(), 8000 - d);
    EXPECT_EQ(v->value(), 8100 + d / 2);
  }
}

TEST(RouteEvent, PressOnAGripStartsTheGripDragWithThatPress) {
  TRctfdToolRig rig;
  Planora::CADEntityRuntimeID_Dummy* id = rig.AddLine({100, 100}, {200, 100}, true);
  rig.owner->SelectToolByName("_select");
  rig.Move({198.5, 101});
  rig.Move({198.6, 101}); // the cursor follows the result of the move before
  ASSERT_EQ(rig.form->SnapResult().Head.Count, 1u) << "the grip mover shows the grip under the pointer";
  EXPECT_EQ(rig.form->SnapResult().Results[0].Mode, 0x200u);
  EXPECT_EQ(rig.owner->CursorId(), kCursorNone);
  rig.Press({198.5, 101});
  EXPECT_EQ(rig.ActiveName(), "_handlemover");
  uint64_t entity = 0;
  uint32_t grip = 0;
  dynamic_cast<Penvale::ICADToolHandleDrag*>(rig.Tool("_handlemover"))->GetHandleRefs(&entity, &grip);
  EXPECT_EQ(entity, reinterpret_cast<uintptr_t>(id));
  EXPECT_EQ(grip, 2u) << "the line's second end (grips: start, middle, end)";
  EXPECT_EQ(rig.Phase("_handlemover"), 0) << "the press began the drag";
  EXPECT_EQ(rig.form->SnapResult().Head.Count, 0u) << "the grip marker is gone";
}

TEST(RouteEvent, LongPressOnTheSelectionStartsAMoveWithThatPress) {
  TManualClock clock;
  TRctfdToolRig rig;
  rig.form->SetClock(&clock);
  rig.AddLine({100, 100}, {300, 100}, true);
  rig.owner->SelectToolByName("_select");
  rig.Move({150, 100.5}); // away from the grips (start, middle, end)
  rig.Press({150, 100.5});
  ASSERT_EQ(rig.ActiveName(), "_select");
  clock.FireAll();
  EXPECT_EQ(rig.ActiveName(), "_dragmove");
  uint32_t selected = 0;
  rig.form->Drawing()->GetSelectedCount(&selected);
  EXPECT_EQ(selected, 1u) << "the move keeps the selection";
  Gestra::ToolEventCoords first{};
  ASSERT_EQ(rig.Tool("_dragmove")->GetKnownPt(0, &first), kOk) << "the press is the move's first point";
  EXPECT_EQ(first.logic.x, 150);
  EXPECT_EQ(first.logic.y, 100.5);
}

TEST(RouteEvent, RefusesARecordShorterThanItsHeader) {
  TRctfdToolRig rig;
  Gestra::ToolEventHdr event{4, 0};
  EXPECT_EQ(rig.owner->RouteEvent(&event), kInvalidArg);
  EXPECT_EQ(rig.owner->RouteEvent(nullptr), kInvalidArg);
}

// The blink and the tool share one colour phase: a box begun after an earlier box blinked starts in the
// first colours, so the blink must erase it in those, or the tool's own erase leaves a ghost.
TEST(BlinkSelectionBox, ABoxBegunAfterABlinkIsErasedInItsOwnColours) {
  TRctfdToolRig rig;
  TManualClock clock;
  rig.form->SetClock(&clock);
  ASSERT_EQ(rig.owner->SelectToolByName("_select"), kOk);
  const auto manager = HeldManager(*rig.owner);
  Gestra::ITool* select = rig.Tool("_select");
  QImage& front = rig.form->PaintBox()->FrontImage();
  ASSERT_FALSE(front.isNull());
  const QImage before = front.copy();
  const auto box = [&](const T_POINT2D& a, const T_POINT2D& b) {
    Penvale::ToolDrawTwoPoints r{};
    r.hdr = {sizeof r, Gestra::kToolDrawReasonInput, 0};
    r.p1 = rig.CoordsAt(a);
    r.p2 = rig.CoordsAt(b);
    r.flags = Gestra::kToolDrawFlagDraw;
    EXPECT_EQ(rig.owner->HandleDrawRequest(manager.get(), select, &r.hdr), kOk);
  };
  bool done = true;
  box({10, 10}, {60, 40});
  ASSERT_NE(front, before);
  clock.now = 1000;
  rig.form->AppIsIdle(done); // blinks: now in the second colours
  box({10, 10}, {60, 40});   // the tool erases it as it stands
  EXPECT_EQ(front, before);
  ASSERT_EQ(rig.owner->SelectToolByName("_select"), kOk); // a new drag forgets the old box
  box({20, 20}, {70, 50});
  clock.now = 1300;
  rig.form->AppIsIdle(done);
  box({20, 20}, {70, 50});
  EXPECT_EQ(front, before);
  rig.form->SetClock(nullptr);
}

// Seeded random input over every tool that opens no dialog (the dialog tools, and the crop rectangle
// whose crop asks for confirmation, have their scripted tests; the grip drag runs only from a press
// on a grip, which the selection tool's share covers):
// whatever a tool has drawn on the screen when Esc ends it, the screen then equals a fresh paint of the
// window, so no rubber band or marker is left behind.
TEST(RouteEvent, RandomInputThenEscLeavesTheComposedPicture) {
  TRctfdToolRig rig;
  rig.AddLine({40, 40}, {300, 220});
  rig.AddLine({40, 220}, {300, 40});
  std::mt19937 random(20261213);
  std::uniform_real_distribution<double> x(0, 400), y(0, 300);
  std::uniform_int_distribution<int> step(0, 3);
  for (const char* name : kToolNames) {
    if (std::strcmp(name, "_gcpoint") == 0 || std::strcmp(name, "_add_k_measure") == 0 ||
        std::strcmp(name, "_handlemover") == 0 || std::strcmp(name, "_selectcroprect") == 0)
      continue;
    SCOPED_TRACE(name);
    rig.owner->SelectToolByName(name);
    bool down = false;
    for (int i = 0; i < 40; ++i) {
      const T_POINT2D at{x(random), y(random)};
      const bool ctrl = step(random) == 0;
      switch (step(random)) {
      case 0:
        if (!down) rig.Press(at, ctrl);
        down = true;
        break;
      case 1:
        if (down) rig.Release(at, ctrl);
        down = false;
        break;
      default:
        rig.Move(at, ctrl);
      }
    }
    if (down) rig.Release({200, 150});
    rig.form->FormKeyDown(Qt::Key_Escape, Qt::NoModifier);
    // No event is processed before the picture is taken: a pending repaint would wipe what was left.
    // A zoom's new view is painted only then, so its picture is compared after that paint.
    if (std::strncmp(name, "_zoom", 5) == 0) QApplication::processEvents();
    const QImage shown = rig.form->PaintBox()->FrontImage().copy();
    rig.Redraw();
    EXPECT_EQ(shown, rig.form->PaintBox()->FrontImage());
    rig.owner->SelectToolByName(nullptr);
  }
}

} // namespace
} // namespace Vantor
