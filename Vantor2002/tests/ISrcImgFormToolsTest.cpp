/*
 * Drives the tool owner of a photograph window through a rig and checks what ends up in the
 * photograph, the drawing and the window. The first tests cover the owner itself: tool order,
 * selection, cursors, queries and draw requests. The later ones click, pick or drag with a tool,
 * then read the stored line, point or vector and often the drawing's entity too, which must agree
 * with it. Expected mouse positions go through the same pixel rounding as the clicks. StoreLine
 * and StorePoint set up existing items, and every test builds its own rig, so nothing carries
 * over.
 */
#include "imagewindows/ISrcImgFormToolsImp.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "DialogTestShell.h"
#include "IdTextLoader.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Gestra/ITool.h"
#include "Gestra/IToolManager.h"
#include "Gestra/IToolRegistry.h"
#include "Penvale/CADToolRecords.h"
#include "Penvale/ICADToolHandleDrag.h"
#include "Pictal/IGfxZoomer.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntity.h"
#include "RctfdFormRig.h"
#include "RctfdToolFixtures.h"
#include "SrcToolRig.h"
#include "TScriptedDialogService.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorLib/VantorVectorTypes.h"
#include "dialogs/TGCPointEditDlg.h"
#include "imagewindows/IVantorSnapToolImp.h"
#include "imagewindows/SrcControlGeometry.h"
#include "imagewindows/VectorEntities.h"
#include "shell/ScreenCursors.h"
#include "shell/TScrollPaintBox.h"

namespace Vantor {
namespace {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::T_POINT2D;
using VantorLib::VantorSrcCadente;
using VantorLib::VantorSrcGCPoint;
using VantorTesting::ExpectToolsInOrder;
using VantorTesting::HeldManager;
using VantorTesting::TSrcToolRig;

// One pixel of the window at its fitted zoom is less than two image pixels: points read back through
// the pixel they were clicked at are compared with this slack.
constexpr double kPixel = 1e-9;

// A plain copy of an entity's properties, so that tests can compare them after the walk over the
// drawing has ended.
struct TToolEntitySeen {
  uint16_t kind = 0;
  uint32_t appId = 0, color = 0;
  uintptr_t data = 0;
  double elevation = 0;
  T_POINT2D p0{}, p1{};
  bool selected = false;
};

// Copies the entities in the order the drawing walks them. The getters' answers are not checked: a
// property that is not written keeps its default from TToolEntitySeen.
std::vector<TToolEntitySeen> Entities(TSrcToolRig& rig) {
  std::vector<TToolEntitySeen> seen;
  Testing::ForEachEntity(rig.form->Drawing(), [&](Planora::ICADEntity& e) {
    TToolEntitySeen s;
    e.GetIntfID(&s.kind);
    e.GetAppID(&s.appId);
    e.GetColor(&s.color);
    e.GetAppData(0, &s.data);
    e.GetZElevation(&s.elevation);
    e.GetPoint(0, &s.p0);
    e.GetPoint(1, &s.p1);
    seen.push_back(s);
  });
  return seen;
}

VantorSrcCadente LineAt(VantorLib::IVantorSrcImage& image, uint32_t index) {
  VantorSrcCadente line{};
  // The record states its own size before the call, as the other records of this library do.
  line.size = sizeof line;
  // EXPECT rather than ASSERT, because the function returns a value; after a failure the caller
  // gets whatever the record holds.
  EXPECT_EQ(image.GetCadente(index, &line), kOk);
  return line;
}

VantorSrcGCPoint PointAt(VantorLib::IVantorSrcImage& image, uint32_t index) {
  VantorSrcGCPoint point{};
  point.size = sizeof point;
  EXPECT_EQ(image.GetGCPoint(index, &point), kOk);
  return point;
}

uint32_t CadenteCount(VantorLib::IVantorSrcImage& image) {
  // Starts at zero, so a call that fails without writing reads as an empty photograph.
  uint32_t n = 0;
  image.GetCadentiCount(&n);
  return n;
}
uint32_t GCPointCount(VantorLib::IVantorSrcImage& image) {
  uint32_t n = 0;
  image.GetGCPointCount(&n);
  return n;
}

void ExpectNear(const T_POINT2D& a, const T_POINT2D& b, double slack = kPixel) {
  EXPECT_NEAR(a.x, b.x, slack);
  EXPECT_NEAR(a.y, b.y, slack);
}

// A vanishing line stored with its entity as the window loads them.
uint32_t StoreLine(TSrcToolRig& rig, const T_POINT2D& a, const T_POINT2D& b, double angle) {
  VantorSrcCadente line{};
  line.size = sizeof line;
  line.id = 0xFFFFFFFF;
  // The code comes from the count before the line is added: "L0" for the first line, "L1" for the
  // second.
  std::snprintf(line.code, sizeof line.code, "L%u", CadenteCount(rig.Image()));
  line.p1 = a;
  line.p2 = b;
  line.angle = angle;
  // Length, weight and flags differ from those a freshly drawn line gets (0, 1.0 and
  // kCadenteNoLength), so a test can tell a copied line from a new one.
  line.length = 12.5;
  line.weight = 0.75;
  line.flags = VantorLib::kCadenteFlag2;
  uint32_t index = 0;
  // Must come before the entity is made: the id read from line afterwards is the stored one, and
  // the entity carries it as its link to the line.
  EXPECT_EQ(rig.Image().AddCadente(&line, &index), kOk);
  EXPECT_EQ(AddCadenteEntity(rig.form->Drawing(), line), kOk);
  // Rebuilt last, so that the display list takes in the entity just added.
  rig.form->RebuildDisplayList(0);
  return line.id;
}

uint32_t StorePoint(TSrcToolRig& rig, const T_POINT2D& at, const Fundal::T_POINT3D& object) {
  VantorSrcGCPoint point{};
  point.size = sizeof point;
  point.id = 0xFFFFFFFF;
  std::snprintf(point.code, sizeof point.code, "P%u", GCPointCount(rig.Image()));
  // The place on the photograph and the surveyed position are separate fields; the drag tests rely
  // on them changing independently.
  point.photoPt = at;
  point.objPt = object;
  point.weight = 1;
  uint32_t index = 0;
  // Same order as in StoreLine: first the photograph, which settles the id, then the entity that
  // refers to it.
  EXPECT_EQ(rig.Image().AddGCPoint(&point, &index), kOk);
  EXPECT_EQ(AddGCPointEntity(rig.form->Drawing(), point), kOk);
  rig.form->RebuildDisplayList(0);
  return point.id;
}

// -- The tools ------------------------------------------------------------------------------------------

// The window's tools in the order they are made, registered and freed; no placeholder tool.
const char* const kSrcToolNames[] = {"_zoomin",   "_zoomout",   "_zoomwindow", "_pan",           "_select",
                                  "_opticalaxis", "_cadenteh", "_cadentev", "_gcpoint",       "_v_xline",
                                  "_dragmove", "_dragcopy",  "_selectcroprect", "_handlemover"};

TEST(InitTools, RegistersTheFourteenToolsInOrderAndNoPlaceholder) {
  TSrcToolRig rig;
  // The helper's fatal failures end only the helper itself; this wrapper stops the test as well.
  ASSERT_NO_FATAL_FAILURE(ExpectToolsInOrder(*rig.owner, kSrcToolNames));
  EXPECT_EQ(rig.Tool("*dummy*"), nullptr);
  ASSERT_NE(rig.owner->SnapTool(), nullptr);
  // The cast checks the concrete class: the photograph window needs its own snap tool, not merely
  // some snap tool.
  EXPECT_NE(dynamic_cast<IVantorSnapToolImp_SrcImg*>(rig.owner->SnapTool()), nullptr);
  EXPECT_NE(rig.owner->GripMover(), nullptr);
}

TEST(SelectToolByName, AnUnknownNameIsRefusedAndTheActiveToolStays) {
  TSrcToolRig rig;
  // A tool other than "_select" is chosen first, so a refusal that fell back to the select tool
  // would be noticed.
  ASSERT_EQ(rig.owner->SelectToolByName("_gcpoint"), kOk);
  EXPECT_NE(rig.owner->SelectToolByName("_v_line"), kOk) << "a tool of the rectified window only";
  EXPECT_NE(rig.owner->SelectToolByName("*dummy*"), kOk);
  EXPECT_EQ(rig.ActiveName(), "_gcpoint");
}

// The cursor of each tool in phase 0 and, for two-point tools, after the first click.
TEST(UpdateToolCursor, EachToolShowsItsCursorByPhase) {
  const struct {
    const char* name;
    int32_t phase0, phase1; // phase1 -1: the tool takes one point
  } rows[] = {
      {"_zoomin", 3, -1},      {"_zoomout", 4, -1},      {"_opticalaxis", 9, -1}, {"_cadenteh", 10, 11},
      {"_cadentev", 12, 13},   {"_gcpoint", 14, -1},     {"_v_xline", 20, 21},    {"_dragmove", 38, -1},
      {"_dragcopy", 39, -1},   {"_selectcroprect", 54, -1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A new rig for each row, so that a point clicked for one tool cannot shift the phase of the
    // next.
    TSrcToolRig rig;
    ASSERT_EQ(rig.owner->SelectToolByName(row.name), kOk);
    EXPECT_EQ(rig.owner->CursorId(), row.phase0);
    if (row.phase1 < 0) continue;
    // The first click of a two-point tool takes it to phase 1, where it waits for the second point
    // and shows the other cursor.
    rig.Click({50, 50});
    ASSERT_EQ(rig.Phase(row.name), 1);
    EXPECT_EQ(rig.owner->CursorId(), row.phase1);
  }
  TSrcToolRig rig;
  ASSERT_EQ(rig.owner->SelectToolByName("_select"), kOk);
  EXPECT_EQ(rig.owner->CursorId(), 1);
  rig.shift = true;
  // The key state changes here without a mouse or key event, so the cursor has to be refreshed by
  // hand.
  rig.owner->UpdateToolCursor();
  EXPECT_EQ(rig.owner->CursorId(), 2) << "Shift takes entities out of the selection";
}

// Drags count at any length; every other tool asks for four device pixels, whatever the zoom.
TEST(HandleToolQuery, MinimumTrackIsDevicePixelsButForTheDragTools) {
  TSrcToolRig rig;
  // At a zoom of 2 a size counted in image pixels would no longer come out as 4, so the rows below
  // would expose it.
  rig.form->ZoomAt(0, false, nullptr, 2.0);
  const auto manager = HeldManager(*rig.owner);
  const struct {
    const char* name;
    double track;
  } rows[] = {{"_v_xline", 4}, {"_cadenteh", 4}, {"_select", 4}, {"_handlemover", 4},
              {"_dragmove", 0.00005}, {"_dragcopy", 0.00005}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Gestra::ToolMinTrackQuery query{};
    // The header holds the record's size and the kind of question; the owner writes its answer
    // into the same record.
    query.hdr = {sizeof query, Gestra::kToolQueryMinTrackSize};
    ASSERT_EQ(rig.owner->HandleToolQuery(manager.get(), rig.Tool(row.name), &query.hdr), kOk);
    EXPECT_DOUBLE_EQ(query.size.x, row.track);
    EXPECT_DOUBLE_EQ(query.size.y, row.track);
    EXPECT_EQ(query.size.z, 0);
  }
}

// A tool chosen while the box blinks drops the box but not its colours (the rectified window's owner
// starts its next box afresh); the snap tool's result goes with the old tool.
TEST(SelectToolByName, KeepsTheColourPhaseAndResetsTheSnapTool) {
  TSrcToolRig rig;
  const auto manager = HeldManager(*rig.owner);
  ASSERT_EQ(rig.owner->SelectToolByName("_select"), kOk);
  Penvale::ToolDrawTwoPoints box{};
  // The header is filled in the order size, reason, kind. A window request from the select tool is
  // what gives the owner a selection box to blink.
  box.hdr = {sizeof box, Gestra::kToolDrawReasonInput, Penvale::kToolDrawWindow};
  box.p1.logic = {10, 10};
  box.p2.logic = {60, 40};
  box.flags = Gestra::kToolDrawFlagDraw;
  ASSERT_EQ(rig.owner->HandleDrawRequest(manager.get(), rig.Tool("_select"), &box.hdr), kOk);
  // One blink takes the colour phase to 1, a value that can be told from a fresh box after the
  // tool changes.
  rig.owner->BlinkSelectionBox();
  ASSERT_EQ(rig.owner->SelectionBox().colorPhase, 1);

  StoreLine(rig, {100, 100}, {200, 100}, 0);
  rig.form->DoCmd_SnapMode(812); // end points
  ASSERT_EQ(rig.owner->SelectToolByName("_cadenteh"), kOk);
  EXPECT_FALSE(rig.owner->HasSelectionBox());
  EXPECT_EQ(rig.owner->SelectionBox().colorPhase, 1);
  // One image unit left of the line's end at (200, 100) and half a unit off it, near enough for
  // the end point snap to find it.
  rig.MoveTo({199, 100.5});
  ASSERT_EQ(rig.owner->SnapTool()->HasSnapResult(), kOk) << "the end point is found";
  // A second change of tool while a snap result is held; without the check just before, the kNo
  // below could mean that nothing was ever found.
  ASSERT_EQ(rig.owner->SelectToolByName("_cadentev"), kOk);
  EXPECT_EQ(rig.owner->SnapTool()->HasSnapResult(), kNo);
}

// The kinds the source window's tools send are drawn; every other kind is answered 1.
TEST(HandleDrawRequest, DrawsOnlyTheKindsOfItsTools) {
  TSrcToolRig rig;
  const auto manager = HeldManager(*rig.owner);
  Gestra::ITool* tool = rig.Tool("_cadenteh");
  for (const uint32_t kind : {0u, 10u, 20u, 21u, 30u, 31u, 40u, 50u, 90u, 120u, 121u, 122u, 123u, 200u, 300u, 400u,
                              500u}) {
    SCOPED_TRACE(kind);
    // Big enough for every kind's record; nothing is to be drawn but the request is read.
    std::vector<uint8_t> bytes(1024, 0);
    // The buffer stands in for whichever record the kind calls for; its header gives the full 1024
    // bytes as the size, so a size check on any of these records has room.
    auto* request = reinterpret_cast<Gestra::ToolDrawRequestHdr*>(bytes.data());
    *request = {static_cast<uint32_t>(bytes.size()), Gestra::kToolDrawReasonInput, kind};
    const int32_t answer = rig.owner->HandleDrawRequest(manager.get(), tool, request);
    const bool drawn = kind == 0 || kind == 10 || kind == 20 || kind == 90 || kind == 300 || kind == 500;
    // The test asks just for something other than kNo, since a record of zeros need not be drawn
    // successfully.
    if (drawn) EXPECT_NE(answer, kNo);
    else EXPECT_EQ(answer, kNo);
  }
}

// A line asked for in emphasis is drawn as any other line: dotted and one pixel wide.
TEST(HandleDrawRequest, LinesAreNeverThick) {
  TSrcToolRig rig;
  const auto manager = HeldManager(*rig.owner);
  // A reference to the live image, which later draws change; the states to compare are therefore
  // kept as copies.
  QImage& front = rig.form->PaintBox()->FrontImage();
  ASSERT_FALSE(front.isNull());
  const auto draw = [&](uint32_t flags) {
    Penvale::ToolDrawTwoPoints line{};
    line.hdr = {sizeof line, Gestra::kToolDrawReasonInput, Penvale::kToolDrawLine};
    line.p1.logic = {20, 20};
    line.p2.logic = {180, 120};
    line.flags = flags;
    EXPECT_EQ(rig.owner->HandleDrawRequest(manager.get(), rig.Tool("_cadenteh"), &line.hdr), kOk);
    return front.copy();
  };
  const QImage before = front.copy();
  const QImage emphasised = draw(Gestra::kToolDrawFlagDraw | Gestra::kToolDrawFlagEmphasis);
  EXPECT_NE(emphasised, before);
  // The same request a second time restores the picture, so drawing inverts what is there. The
  // next check depends on this, as it starts from the restored image.
  EXPECT_EQ(draw(Gestra::kToolDrawFlagDraw | Gestra::kToolDrawFlagEmphasis), before) << "drawn twice, gone";
  EXPECT_EQ(draw(Gestra::kToolDrawFlagDraw), emphasised);
}

// -- Completions through the mouse -------------------------------------------------------------------------

TEST(OpticalAxis, AClickSetsTheAxisAfterTheSelectionIsDropped) {
  TSrcToolRig rig;
  StoreLine(rig, {10, 10}, {60, 10}, 0);
  // The pick is on the middle of the line, which runs from x = 10 to x = 60.
  rig.Pick({35, 10});
  uint32_t selected = 0;
  rig.form->Drawing()->GetSelectedCount(&selected);
  ASSERT_EQ(selected, 1u);
  // Drops whatever the pick has logged, so the list below holds just what choosing the tool sends.
  rig.form->commands.clear();
  ASSERT_EQ(rig.owner->SelectToolByName("_opticalaxis"), kOk);
  EXPECT_EQ(rig.form->commands, std::vector<uint16_t>{kCmdUnselectAll});
  rig.Click({123, 87});
  T_POINT2D axis{};
  ASSERT_EQ(rig.Image().GetOpticalAxis(&axis), kOk);
  // A click lands on a whole pixel, so the axis is not exactly (123, 87). Sending the same point
  // through PixelOf and ImageAt gives the position the mouse really stands for.
  ExpectNear(axis, rig.ImageAt(rig.PixelOf({123, 87})));
}

TEST(VanishingLine, TakesItsClassAngleAndColourAtOnce) {
  // The tool alone decides angle and colour: the clicks below run from (40, 50) to (200, 70) for
  // both rows, and the slope of the drawn line is not used.
  const struct {
    const char* tool;
    double angle;
    uint32_t color;
  } rows[] = {{"_cadenteh", std::numbers::pi / 2, 0xFF0000}, {"_cadentev", 0, 0x0000FF}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.tool);
    // Set up before the rig, because the code given to a new line comes from a loaded text; with
    // this loader it reads "#65001".
    const VantorTesting::TIdTextLoader texts;
    TSrcToolRig rig;
    const int before = rig.form->invalidations;
    ASSERT_EQ(rig.owner->SelectToolByName(row.tool), kOk);
    rig.Click({40, 50});
    rig.Click({200, 70});
    ASSERT_EQ(CadenteCount(rig.Image()), 1u);
    const VantorSrcCadente line = LineAt(rig.Image(), 0);
    EXPECT_EQ(line.angle, row.angle);
    EXPECT_EQ(line.length, 0);
    EXPECT_EQ(line.weight, 1.0);
    EXPECT_EQ(line.flags, VantorLib::kCadenteNoLength);
    EXPECT_STREQ(line.code, "#65001");
    ExpectNear(line.p1, rig.ImageAt(rig.PixelOf({40, 50})));
    ExpectNear(line.p2, rig.ImageAt(rig.PixelOf({200, 70})));
    const std::vector<TToolEntitySeen> entities = Entities(rig);
    ASSERT_EQ(entities.size(), 1u);
    EXPECT_EQ(entities[0].kind, Planora::kCADKindLine);
    EXPECT_EQ(entities[0].appId, kAppIdVanishingLine);
    // The entity's data holds the id of the stored line, which is how the two are matched.
    EXPECT_EQ(entities[0].data, line.id);
    EXPECT_EQ(entities[0].color, row.color) << "the colour of its class, not a colour until the next load";
    ExpectNear(entities[0].p0, line.p1);
    ExpectNear(entities[0].p1, line.p2);
    EXPECT_GT(rig.form->invalidations, before);
  }
}

TEST(ControlPoint, TheDialogKeepsItsValuesOrCancelLeavesNothing) {
  for (const bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    const VantorTesting::TIdTextLoader texts;
    TSrcToolRig rig;
    VantorTesting::TScriptedDialogService service;
    // The script has to be in place before the click, since the click itself opens the dialog.
    service.ExpectDialog<TGCPointEditDlg>([ok](TGCPointEditDlg& dialog) {
      if (!ok) return VantorTesting::Click(dialog, "CancelButton");
      // X and Z are typed and Y is left alone, so Y must come back as 0 and no value may slip into
      // its neighbour's field.
      VantorTesting::TypeText(dialog, "O_X_Edit", "11.5");
      VantorTesting::TypeText(dialog, "O_Z_Edit", "7.25");
      VantorTesting::Click(dialog, "OkBtn");
    });
    ASSERT_EQ(rig.owner->SelectToolByName("_gcpoint"), kOk);
    // Counted after the tool is chosen, so that the rise can come only from the click and its
    // dialog.
    const int before = rig.form->invalidations;
    rig.Click({150, 90});
    EXPECT_GT(rig.form->invalidations, before) << "the command states follow either way";
    const std::vector<TToolEntitySeen> entities = Entities(rig);
    if (!ok) {
      EXPECT_EQ(GCPointCount(rig.Image()), 0u);
      EXPECT_TRUE(entities.empty());
      continue;
    }
    ASSERT_EQ(GCPointCount(rig.Image()), 1u);
    const VantorSrcGCPoint point = PointAt(rig.Image(), 0);
    EXPECT_STREQ(point.code, "#65011");
    // The dialog shows and takes back the photo point with six decimals.
    ExpectNear(point.photoPt, rig.ImageAt(rig.PixelOf({150, 90})), 1e-6);
    EXPECT_EQ(point.objPt.x, 11.5);
    EXPECT_EQ(point.objPt.y, 0);
    EXPECT_EQ(point.objPt.z, 7.25);
    EXPECT_EQ(point.weight, 1.0);
    EXPECT_EQ(point.flags, 0u);
    ASSERT_EQ(entities.size(), 1u);
    EXPECT_EQ(entities[0].kind, Planora::kCADKindPoint);
    EXPECT_EQ(entities[0].appId, kAppIdControlPoint);
    EXPECT_EQ(entities[0].data, point.id);
    EXPECT_EQ(entities[0].color, 0x0000FFu);
    EXPECT_EQ(entities[0].elevation, 7.25) << "the Z is held as the elevation";
    ExpectNear(entities[0].p0, point.photoPt);
  }
}

// The photograph's one vector; null, and a failure, when it has none or more.
Fundal::TRefPtr<VantorLib::IVantorVector> OnlyVector(TSrcToolRig& rig) {
  VantorLib::IVantorVectors* found = nullptr;
  EXPECT_EQ(rig.Image().GetVectors(&found), kOk);
  if (found == nullptr) return {};
  // Takes over the reference from GetVectors, so it is released on each of the returns below.
  const auto vectors = Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(found);
  uint32_t count = 0;
  vectors->GetCount(&count);
  VantorLib::IVantorVector* made = nullptr;
  // The vector is asked for only when the count is exactly one; the tests short-circuit from left
  // to right.
  if (count != 1 || vectors->GetVectorByIndex(0, &made) != kOk || made == nullptr) {
    ADD_FAILURE() << "the photograph has " << count << " vectors, not one";
    return {};
  }
  // The caller receives the reference and keeps the vector alive after the collection is released
  // here.
  return Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(made);
}

TEST(ConstructionLine, IsAGreyVectorOnLayerZeroWithItsEntity) {
  TSrcToolRig rig;
  ASSERT_EQ(rig.owner->SelectToolByName("_v_xline"), kOk);
  rig.Click({30, 30});
  rig.Click({130, 80});
  const auto vector = OnlyVector(rig);
  ASSERT_NE(vector.get(), nullptr);
  VantorLib::VantorVectorKind kind{};
  vector->GetKind(&kind);
  EXPECT_EQ(kind.kind, VantorLib::kVectorConstructionLine);
  // The layer is preset to 9, so reading 0 proves that the vector answered.
  uint32_t color = 0, layer = 9;
  vector->GetColor(&color);
  vector->GetLayerIndex(&layer);
  EXPECT_EQ(color, 0xC0C0C0u);
  EXPECT_EQ(layer, 0u);
  VantorLib::VantorVectorVertex v0{}, v1{};
  v0.size = v1.size = sizeof v0;
  ASSERT_EQ(vector->GetVtx(0, &v0), kOk);
  ASSERT_EQ(vector->GetVtx(1, &v1), kOk);
  ExpectNear(v0.image, rig.ImageAt(rig.PixelOf({30, 30})));
  ExpectNear(v1.image, rig.ImageAt(rig.PixelOf({130, 80})));
  // A photograph's world points are its image points.
  ExpectNear({v1.world.x, v1.world.y}, v1.image);
  const std::vector<TToolEntitySeen> entities = Entities(rig);
  ASSERT_EQ(entities.size(), 1u);
  EXPECT_EQ(entities[0].kind, Planora::kCADKindXLine);
}

// A snapped point is one point: its world point is the snapped image point, not the mouse's.
TEST(ConstructionLine, SnappedPointIsItsWorldPointToo) {
  TSrcToolRig rig;
  StoreLine(rig, {100, 100}, {200, 100}, 0);
  rig.form->DoCmd_SnapMode(812); // end points
  ASSERT_EQ(rig.owner->SelectToolByName("_v_xline"), kOk);
  // The click is 1.5 units off the line's end in both directions, so an exact (200, 100) can come
  // only from the snap and not from the mouse.
  rig.Click({198.5, 101.5});
  // The second point lies far from both ends of the line, so the end point snap has nothing near
  // it.
  rig.Click({130, 180});
  const auto vector = OnlyVector(rig);
  ASSERT_NE(vector.get(), nullptr);
  VantorLib::VantorVectorVertex v0{};
  v0.size = sizeof v0;
  ASSERT_EQ(vector->GetVtx(0, &v0), kOk);
  EXPECT_EQ(v0.image.x, 200);
  EXPECT_EQ(v0.image.y, 100);
  EXPECT_EQ(v0.world.x, 200);
  EXPECT_EQ(v0.world.y, 100);
}

// The drag's image delta as the window's pixels give it.
T_POINT2D DeltaOf(TSrcToolRig& rig, const T_POINT2D& from, const T_POINT2D& to) {
  // Each end is rounded to its pixel before the difference is taken, as happens to the press and
  // the release of a real drag. Subtracting the given points directly could be off by part of a
  // pixel.
  const T_POINT2D a = rig.ImageAt(rig.PixelOf(from)), b = rig.ImageAt(rig.PixelOf(to));
  return {b.x - a.x, b.y - a.y};
}

// A control point's X, Y and Z are what the survey measured: a move of the point on the photograph puts
// its photo point right and adds no pixels to metres.
TEST(DragMove, AControlPointMovesItsPhotoPointOnlyItsTypedXYZStay) {
  TSrcToolRig rig;
  const uint32_t id = StorePoint(rig, {100, 100}, {12.345, 3.210, 0.5});
  // The drag tools work on the selection, so the point is picked before the tool is chosen.
  rig.Pick({100, 100});
  ASSERT_EQ(rig.owner->SelectToolByName("_dragmove"), kOk);
  rig.Drag({100, 100}, {140, 120});
  const T_POINT2D d = DeltaOf(rig, {100, 100}, {140, 120});
  // Guards the test itself: with a delta near zero a point that never moved would pass the checks
  // below.
  ASSERT_GT(d.x, 10);
  ASSERT_EQ(GCPointCount(rig.Image()), 1u);
  const VantorSrcGCPoint point = PointAt(rig.Image(), 0);
  // The same id and a count of one show that the point was changed in place, not deleted and added
  // again.
  EXPECT_EQ(point.id, id);
  ExpectNear(point.photoPt, {100 + d.x, 100 + d.y});
  EXPECT_EQ(point.objPt.x, 12.345);
  EXPECT_EQ(point.objPt.y, 3.210);
  EXPECT_EQ(point.objPt.z, 0.5);
  const std::vector<TToolEntitySeen> entities = Entities(rig);
  ASSERT_EQ(entities.size(), 1u);
  ExpectNear(entities[0].p0, point.photoPt);
  EXPECT_EQ(rig.ActiveName(), "_select");
}

TEST(DragCopy, ACopiedControlPointKeepsTheOriginalsTypedXYZ) {
  TSrcToolRig rig;
  const uint32_t id = StorePoint(rig, {100, 100}, {12.345, 3.210, 0.5});
  rig.Pick({100, 100});
  ASSERT_EQ(rig.owner->SelectToolByName("_dragcopy"), kOk);
  rig.Drag({100, 100}, {140, 120});
  const T_POINT2D d = DeltaOf(rig, {100, 100}, {140, 120});
  ASSERT_EQ(GCPointCount(rig.Image()), 2u);
  // The original keeps index 0 and the copy is added after it at index 1.
  const VantorSrcGCPoint original = PointAt(rig.Image(), 0), copy = PointAt(rig.Image(), 1);
  EXPECT_EQ(original.id, id);
  ExpectNear(original.photoPt, {100, 100});
  EXPECT_NE(copy.id, id);
  ExpectNear(copy.photoPt, {100 + d.x, 100 + d.y});
  for (const VantorSrcGCPoint& point : {original, copy}) {
    EXPECT_EQ(point.objPt.x, 12.345) << point.code;
    EXPECT_EQ(point.objPt.y, 3.210) << point.code;
    EXPECT_EQ(point.objPt.z, 0.5) << point.code;
  }
}

TEST(DragCopy, ACopiedLineGetsANewCodeAndItsClassColourWhileTheLineStays) {
  const VantorTesting::TIdTextLoader texts;
  TSrcToolRig rig;
  const uint32_t id = StoreLine(rig, {50, 200}, {150, 200}, std::numbers::pi / 2);
  // Picks the line at its middle, between x = 50 and x = 150.
  rig.Pick({100, 200});
  ASSERT_EQ(rig.owner->SelectToolByName("_dragcopy"), kOk);
  // A drag straight down the y axis: both ends of the copy must shift by the same delta, and the
  // line stays horizontal.
  rig.Drag({100, 200}, {100, 150});
  const T_POINT2D d = DeltaOf(rig, {100, 200}, {100, 150});
  ASSERT_EQ(CadenteCount(rig.Image()), 2u);
  const VantorSrcCadente original = LineAt(rig.Image(), 0), copy = LineAt(rig.Image(), 1);
  EXPECT_EQ(original.id, id);
  ExpectNear(original.p1, {50, 200});
  ExpectNear(original.p2, {150, 200});
  EXPECT_NE(copy.id, id);
  EXPECT_STRNE(copy.code, original.code);
  // rfind with position 0 tests for a prefix. The last digit is left open because it depends on
  // the number the copy is given.
  EXPECT_EQ(std::string(copy.code).rfind("#6500", 0), 0u) << copy.code;
  EXPECT_EQ(copy.angle, original.angle);
  // StoreLine gave the original a length of 12.5 and a weight of 0.75, so equality here means the
  // values were copied and not set to those of a new line.
  EXPECT_EQ(copy.length, original.length);
  EXPECT_EQ(copy.weight, original.weight);
  EXPECT_EQ(copy.flags, original.flags);
  ExpectNear(copy.p1, {50 + d.x, 200 + d.y});
  ExpectNear(copy.p2, {150 + d.x, 200 + d.y});
  const std::vector<TToolEntitySeen> entities = Entities(rig);
  ASSERT_EQ(entities.size(), 2u);
  for (const TToolEntitySeen& e : entities) {
    EXPECT_EQ(e.color, 0xFF0000u) << "a horizontal line, copy included";
    // The ids are compared without relying on the order in which the drawing lists the two
    // entities.
    EXPECT_TRUE(e.data == id || e.data == copy.id);
  }
}

// The middle grip moves both ends by the new point less their midpoint: direction and length stay.
TEST(HandleMover, TheMiddleGripOfALineKeepsItsLengthAndDirection) {
  TSrcToolRig rig;
  StoreLine(rig, {60, 60}, {160, 110}, 0);
  // The midpoint of the line: (60 + 160) / 2 = 110 and (60 + 110) / 2 = 85.
  rig.Pick({110, 85});
  ASSERT_EQ(rig.ActiveName(), "_select");
  // Moves off the grip and back, so that the mover sees the mouse arrive on it; the press that
  // starts the drag must find the grip already shown.
  rig.MoveTo({112, 86});
  rig.MoveTo({110, 85});
  ASSERT_EQ(rig.form->SnapResult().Head.Count, 1u) << "the grip mover shows the middle grip";
  rig.Drag({110, 85}, {140, 60});
  const VantorSrcCadente line = LineAt(rig.Image(), 0);
  // The middle moves by the mouse's travel from the press, wherever on the grip's square it was pressed.
  const T_POINT2D from = rig.ImageAt(rig.PixelOf({110, 85})), to = rig.ImageAt(rig.PixelOf({140, 60}));
  ExpectNear({(line.p1.x + line.p2.x) / 2, (line.p1.y + line.p2.y) / 2}, {110 + to.x - from.x, 85 + to.y - from.y}, 1e-6);
  // The vector between the ends is still (160 - 60, 110 - 60) = (100, 50), which covers length and
  // direction together.
  ExpectNear({line.p2.x - line.p1.x, line.p2.y - line.p1.y}, {100, 50}, 1e-6);
  const std::vector<TToolEntitySeen> entities = Entities(rig);
  ASSERT_EQ(entities.size(), 1u);
  ExpectNear(entities[0].p0, line.p1, 1e-6);
  ExpectNear(entities[0].p1, line.p2, 1e-6);
}

// A control point clicked in the wrong place is put right by its grip: the survey's X, Y and Z stay.
TEST(HandleMover, AControlPointsGripMovesItsPhotoPointOnly) {
  TSrcToolRig rig;
  StorePoint(rig, {100, 100}, {12.345, 3.210, 0.5});
  // The select tool stays active throughout: the grip belongs to the selected point, and no drag
  // tool is chosen as in the DragMove test.
  rig.Pick({100, 100});
  rig.MoveTo({102, 101});
  rig.MoveTo({100, 100});
  ASSERT_EQ(rig.form->SnapResult().Head.Count, 1u) << "the grip mover shows the point's grip";
  rig.Drag({100, 100}, {140, 120});
  const VantorSrcGCPoint point = PointAt(rig.Image(), 0);
  const T_POINT2D from = rig.ImageAt(rig.PixelOf({100, 100})), to = rig.ImageAt(rig.PixelOf({140, 120}));
  // The expected place is the stored (100, 100) plus the mouse's travel between the two pixels,
  // not the release position itself.
  ExpectNear(point.photoPt, {100 + to.x - from.x, 100 + to.y - from.y}, 1e-6);
  EXPECT_EQ(point.objPt.x, 12.345);
  EXPECT_EQ(point.objPt.y, 3.210);
  EXPECT_EQ(point.objPt.z, 0.5);
}

// The rectangle's corners in whole pixels, ordered, the rows counted from the top of the photograph.
TEST(CropRectangle, AsksTheWindowToCropToTheDrawnRectangle) {
  TSrcToolRig rig;
  ASSERT_EQ(rig.owner->SelectToolByName("_selectcroprect"), kOk);
  // The corners are clicked from right to left, so the result is ordered only if the owner sorts
  // them: x0 must come from the second click and x1 from the first.
  rig.Click({300, 40});
  rig.Click({100, 200});
  ASSERT_EQ(rig.form->crops.size(), 1u);
  const auto& crop = rig.form->crops[0];
  const T_POINT2D a = rig.ImageAt(rig.PixelOf({100, 200})), b = rig.ImageAt(rig.PixelOf({300, 40}));
  EXPECT_EQ(crop.x0, static_cast<int32_t>(a.x));
  EXPECT_EQ(crop.x1, static_cast<int32_t>(b.x));
  EXPECT_LT(crop.y0, crop.y1);
  // Rows count down from the top of the 300-row image, so y = 200 gives about row 100 and y = 40
  // about row 260. Each row is cut to a whole number before subtracting; cutting the difference
  // instead could be one off.
  EXPECT_EQ(crop.y1 - crop.y0, static_cast<int32_t>(300 - b.y) - static_cast<int32_t>(300 - a.y));
}

TEST(OnToolFeedback, ABoxBeingDraggedChangesNothing) {
  TSrcToolRig rig;
  ASSERT_EQ(rig.owner->SelectToolByName("_select"), kOk);
  Penvale::ToolNotifySelect drag{};
  drag.hdr = {sizeof drag, Gestra::kToolNotifyFeedback, 0};
  // With flag 0 the select notice reports a box still being dragged, so there is no selection to
  // carry out yet.
  drag.flag = 0;
  EXPECT_EQ(rig.owner->OnToolFeedback(rig.Tool("_select"), &drag.hdr), kNo);
  // A bare header with no record behind it: the answer for these tools depends on which tool sends
  // it, kNo for "_zoomin" and kOk for "_cadenteh".
  Gestra::ToolNotificationHdr other{sizeof other, Gestra::kToolNotifyFeedback, 0};
  EXPECT_EQ(rig.owner->OnToolFeedback(rig.Tool("_zoomin"), &other), kNo) << "no feedback of the zoom tools";
  EXPECT_EQ(rig.owner->OnToolFeedback(rig.Tool("_cadenteh"), &other), kOk);
  EXPECT_EQ(rig.owner->OnToolFeedback(nullptr, &other), kInvalidArg);
  // Same tool and same layout as the accepted call above; only the notification code differs, so
  // the refusal is due to the code.
  Gestra::ToolNotificationHdr second{sizeof second, Gestra::kToolNotifyFeedback2, 0};
  EXPECT_EQ(rig.owner->OnToolFeedback(rig.Tool("_cadenteh"), &second), kInvalidArg) << "the tools send code 4 only";
}

} // namespace
} // namespace Vantor
