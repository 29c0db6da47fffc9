#include "imagewindows/TSourceImageForm.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include "Contara/ITaggedValSet.h"
#include "DrawTargetFixtures.h"
#include "Fundal/ResultCodes.h"
#include "Handrex/testing/TFakeToolOwner.h"
#include "Planora/CADEntityData.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntity.h"
#include "RctfdFormRig.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "Toolra/CheckedFormat.h"
#include "TMainFormFixtures.h"
#include "TProjectFormFixtures.h"
#include "TScriptedDialogService.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorLib/VantorVectorTypes.h"
#include "VantorProjectFixtures.h"
#include "Win32/MessageBox.h"
#include "dialogs/TProjectFormImp.h"
#include "dialogs/TVantorDialog.h"
#include "imagewindows/ISrcImgDrawTargetImp.h"
#include "imagewindows/SrcControlGeometry.h"
#include "shell/AppMessageIds.h"
#include "shell/AppMessages.h"
#include "shell/DialogService.h"
#include "shell/StepTrace.h"
#include "shell/TDKGUICmdSet.h"
#include "shell/TMainForm.h"
#include "shell/TMainFormDataLinker.h"
#include "TestBasics.h"

namespace Vantor {
namespace {

using Fundal::kOk;
using Fundal::T_POINT2D;
using Testing::DumpLines;
using Testing::LinesStartingWith;
using Testing::TRecordingTools;


std::vector<std::string>* gLog = nullptr;
void LogStep(const char* step, void*) {
  if (gLog != nullptr) gLog->push_back(step);
}

// The recording owner with its own steps in the window's trace.
class TTracedTools : public TRecordingTools {
public:
  ~TTracedTools() override { TraceStep("tool owner freed"); }
  int32_t InitTools() override {
    TraceStep("InitTools");
    return TRecordingTools::InitTools();
  }
  int32_t DoneTools() override {
    TraceStep("DoneTools");
    return TRecordingTools::DoneTools();
  }
};

VantorLib::VantorSrcCadente Line(T_POINT2D p1, T_POINT2D p2, double angle, uint32_t flags) {
  VantorLib::VantorSrcCadente line{};
  line.size = sizeof line;
  line.p1 = p1;
  line.p2 = p2;
  line.angle = angle;
  line.weight = 1;
  line.flags = flags;
  return line;
}

// A 400 x 300 photo with its optical axis at (100, 50), four vanishing lines (vertical, horizontal,
// free and oblique), two control points and one point vector; the window in an MDI area (the main
// window's when there is one), with a tool owner that records what the window asks. With `realTools`
// the owner drives the source window's tools on a real tool manager.
struct TSrcFormRig {
  VantorLib::Testing::ProjectPtr project = VantorLib::Testing::MakeProject();
  uint32_t srcId = VantorLib::Testing::AddSource(*project, "photo.jpg", 400, 300);
  VantorLib::Testing::SrcImageRef source = VantorLib::Testing::SourceAt(*project, 0);
  std::vector<std::string> log;
  TRecordingTools* tools = nullptr;
  std::unique_ptr<QMdiArea> area;
  QPointer<QMdiSubWindow> sub;
  TSourceImageForm* form = nullptr;
  QPointer<TSourceImageForm> alive;

  explicit TSrcFormRig(bool realTools = false) {
    const T_POINT2D axis{100, 50};
    EXPECT_EQ(source->SetOpticalAxis(&axis), kOk);
    for (auto line : {Line({10, 10}, {10, 200}, 0, 0), Line({20, 20}, {300, 20}, kHalfPi, 0),
                      Line({30, 30}, {90, 90}, 0, VantorLib::kCadenteNoDirection),
                      Line({40, 40}, {140, 90}, 0.7, 0)})
      EXPECT_EQ(source->AddCadente(&line, nullptr), kOk);
    for (uint32_t i = 0; i < 2; ++i) {
      VantorLib::VantorSrcGCPoint point{};
      point.size = sizeof point;
      point.id = 0xFFFFFFFF;
      point.photoPt = {50.0 + 100 * i, 60.0 + 10 * i};
      point.objPt = {1, 2, 1.5 + i};
      EXPECT_EQ(source->AddGCPoint(&point, nullptr), kOk);
    }
    VantorLib::IVantorVectors* vectors = nullptr;
    EXPECT_EQ(source->GetVectors(&vectors), kOk);
    const VantorLib::VantorVectorKind kind{VantorLib::kVectorPoint, 0};
    VantorLib::IVantorVector* made = nullptr;
    EXPECT_EQ(vectors->NewVector(&kind, &made, nullptr, nullptr), kOk);
    const VantorLib::VantorVectorVertex v{sizeof v, {70, 80}, {70, 80, 0}};
    EXPECT_EQ(made->AddVtx(&v, nullptr), kOk);
    made->Release();
    vectors->Release();

    gLog = &log;
    SetStepTracer(LogStep, nullptr);
    SetSrcToolOwnerFactory([this, realTools](TSourceImageForm&) {
      tools = new TTracedTools();
      if (realTools)
        tools->real = std::make_unique<HandrexTesting::TFakeToolOwner>(HandrexTesting::TWindowKind::kSourceImage,
                                                                       nullptr, nullptr);
      return tools;
    });
    auto* raster = new Pixora::ILTRasterImageImp(nullptr);
    EXPECT_EQ(raster->CreateNew(400, 300, 24, nullptr), kOk);
    form = new TSourceImageForm(raster, srcId, project.get());
    alive = form;
    SetSrcToolOwnerFactory(nullptr);
    QMdiArea* mdi = MainForm != nullptr ? MainForm->MDIClient() : nullptr;
    if (mdi != nullptr) {
      MainForm->show();
    } else {
      area = std::make_unique<QMdiArea>();
      area->resize(900, 700);
      mdi = area.get();
      area->show();
    }
    sub = mdi->addSubWindow(form);
    sub->resize(620, 520);
    sub->show();
    mdi->setActiveSubWindow(sub);
    QApplication::processEvents();
  }
  // The window goes first, as a close does: its frame follows it.
  ~TSrcFormRig() {
    delete alive.data();
    delete sub.data();
    area.reset();
    SetStepTracer(nullptr, nullptr);
    gLog = nullptr;
  }
  TSrcFormRig(const TSrcFormRig&) = delete;
  TSrcFormRig& operator=(const TSrcFormRig&) = delete;

  std::string Text(const char* label) const { return form->Label(label)->text().toStdString(); }
  uint32_t Lines() const {
    uint32_t n = 0;
    source->GetCadentiCount(&n);
    return n;
  }
  uint32_t Points() const {
    uint32_t n = 0;
    source->GetGCPointCount(&n);
    return n;
  }
};

struct TSrcEntitySeen {
  uint16_t kind;
  uint32_t appId;
  uintptr_t data;
  uint32_t color;
  double elevation;
  Planora::ICADEntity* entity;
};

std::vector<TSrcEntitySeen> SrcEntitiesOf(Planora::ICADDrawing* drawing) {
  std::vector<TSrcEntitySeen> seen;
  Testing::ForEachEntity(drawing, [&](Planora::ICADEntity& e) {
    TSrcEntitySeen s{};
    e.GetIntfID(&s.kind);
    e.GetAppID(&s.appId);
    e.GetAppData(0, &s.data);
    e.GetColor(&s.color);
    e.GetZElevation(&s.elevation);
    s.entity = &e;
    seen.push_back(s);
  });
  return seen;
}

uint32_t RecordId(VantorLib::IVantorSrcImage& image, bool line, uint32_t index) {
  uint32_t id = 0;
  if (line)
    image.IdOfCadenteByIndex(index, &id);
  else
    image.IdOfGCPointByIndex(index, &id);
  return id;
}

// -- Class colours ----------------------------------------------------------------------------------------

TEST(CadenteClassColor, FollowsTheClassTheRecordClaims) {
  const struct {
    double angle;
    uint32_t flags;
    uint32_t color;
  } rows[] = {
      {0, 0, 0x0000FF},                                   // vertical: red
      {-5e-5, 0, 0x0000FF},                               // within the tolerance
      {2e-4, 0, 0x008000},                                // beyond it: free direction
      {kHalfPi, 0, 0xFF0000},                             // horizontal: blue
      {kHalfPi + 5e-5, 0, 0xFF0000},                      //
      {kHalfPi + 2e-4, 0, 0x008000},                      // green
      {-kHalfPi, 0, 0x008000},                            // only +pi/2 is horizontal
      {kHalfPi, VantorLib::kCadenteNoDirection, 0x00FFFF}, // unspecified: yellow whatever the angle
      {0, VantorLib::kCadenteNoDirection | VantorLib::kCadenteNoLength, 0x00FFFF},
      {0, VantorLib::kCadenteNoLength, 0x0000FF}, // an unknown length leaves the class alone
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.angle << " flags " << row.flags);
    EXPECT_EQ(CadenteClassColor(row.angle, row.flags), row.color);
  }
}

// -- Construction and teardown ------------------------------------------------------------------------------

TEST(SourceImageFormConstruction, StepsInOrderAndTheWindowsSettings) {
  TSrcFormRig rig;
  const std::vector<std::string> expected{"references", "display list",     "document settings", "tools",
                                          "InitTools",  "commands",         "drawing entities",  "command context",
                                          "command line"};
  EXPECT_EQ(rig.log, expected);
  uint32_t tag0 = 7;
  EXPECT_EQ(rig.form->DocumentSettings()->EasyGetUIntValue(nullptr, 0, &tag0), kOk);
  EXPECT_EQ(tag0, 0u);
  int32_t option = 0;
  ASSERT_NE(rig.form->DrawTarget(), nullptr);
  EXPECT_EQ(rig.form->DrawTarget()->GetOption(0, &option), kOk);
  EXPECT_EQ(option, 1);
  // First show: "_select", and the linker's blocks with the source window's defaults.
  ASSERT_FALSE(rig.tools->selected.empty());
  EXPECT_EQ(rig.tools->selected.front(), "_select");
  TMnFormLinkData block;
  ASSERT_TRUE(MainFormDataLinker().GetLinkData(rig.form, 0, block));
  EXPECT_EQ(block.flags, kLinkLineStyle | kLinkLayer);
  EXPECT_STREQ(block.lineStyleName, "CONTINUOUS");
  EXPECT_EQ(block.lineStyleKind, kLineStyleNamed);
  EXPECT_EQ(block.colorKind, kColorByLayer);
  EXPECT_EQ(block.layerIndex, 0);
  EXPECT_EQ(block.srcImage, rig.source.get());
  EXPECT_EQ(block.imageId, rig.srcId);
  EXPECT_EQ(block.rectifiedImage, nullptr);
  EXPECT_EQ(block.drawing, rig.form->Drawing());
  ASSERT_TRUE(MainFormDataLinker().GetLinkData(rig.form, 1, block));
  EXPECT_EQ(block.selection.size, sizeof block.selection);
  // The caption names the project (none here) and the photo.
  EXPECT_EQ(rig.form->windowTitle().toStdString(), GetAppMessage(6117) + ": " + GetAppMessage(6118) + " photo.jpg " +
                                                      GetAppMessage(6119));
}

// A project saved in a folder whose path is longer than an image's name may be: both image windows'
// captions name it, reading the whole path without writing past what holds it.
TEST(ImageFormCaption, NamesAProjectSavedUnderALongPath) {
  const OrtivexTest::TTempFolder work;
  std::string folder = work.File("");
  for (int level = 0; level < 3; ++level) folder += std::string(120, char('a' + level)) + "/";
  std::filesystem::create_directories(folder);
  const std::string file = folder + "site.vpj";
  ASSERT_GT(file.size(), 360u);
  TSrcFormRig source;
  ASSERT_EQ(source.project->SaveToFile(file.c_str(), 0), kOk);
  source.form->UpdateCaption();
  EXPECT_EQ(source.form->windowTitle().toStdString().rfind("site.vpj: ", 0), 0u) << source.form->windowTitle().toStdString();
  TRctfdFormRig rectified;
  ASSERT_EQ(rectified.project.project->SaveToFile(file.c_str(), 0), kOk);
  rectified.form->UpdateCaption();
  EXPECT_EQ(rectified.form->windowTitle().toStdString().rfind("site.vpj: ", 0), 0u)
      << rectified.form->windowTitle().toStdString();
}

TEST(SourceImageFormTeardown, FreesInOrderAndLeavesTheLinker) {
  auto rig = std::make_unique<TSrcFormRig>();
  rig->log.clear();
  QWidget* window = rig->form;
  delete rig->form;
  const std::vector<std::string> expected{"~command line", "~command context", "~tools",        "DoneTools",
                                          "tool owner freed", "~references",   "~display list", "~drawing",
                                          "~draw target",  "~commands"};
  EXPECT_EQ(rig->log, expected);
  TMnFormLinkData block;
  EXPECT_FALSE(MainFormDataLinker().GetLinkData(window, 0, block));
}

// -- The drawing ------------------------------------------------------------------------------------------

TEST(SourceImageFormLoad, EveryRecordBecomesAnEntityInItsClassColour) {
  TSrcFormRig rig;
  const std::vector<TSrcEntitySeen> seen = SrcEntitiesOf(rig.form->Drawing());
  ASSERT_EQ(seen.size(), 7u);
  // The vector first, then the lines, then the points.
  EXPECT_EQ(seen[0].kind, Planora::kCADKindPoint);
  EXPECT_EQ(seen[0].appId, 5001u);
  const struct {
    uint16_t kind;
    uint32_t color;
    uint32_t index;
    double elevation;
  } rows[] = {{Planora::kCADKindLine, 0x0000FF, 0, 0},  {Planora::kCADKindLine, 0xFF0000, 1, 0},
              {Planora::kCADKindLine, 0x00FFFF, 2, 0},  {Planora::kCADKindLine, 0x008000, 3, 0},
              {Planora::kCADKindPoint, 0x0000FF, 0, 1.5}, {Planora::kCADKindPoint, 0x0000FF, 1, 2.5}};
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i);
    const TSrcEntitySeen& s = seen[i + 1];
    const bool line = rows[i].kind == Planora::kCADKindLine;
    EXPECT_EQ(s.kind, rows[i].kind);
    EXPECT_EQ(s.appId, 5000u);
    EXPECT_EQ(s.color, rows[i].color);
    EXPECT_EQ(s.data, RecordId(*rig.source, line, rows[i].index));
    if (!line) {
      EXPECT_EQ(s.elevation, rows[i].elevation);
    }
  }
  T_POINT2D p{};
  seen[6].entity->GetPoint(0, &p);
  EXPECT_EQ(p.x, 150);
  EXPECT_EQ(p.y, 70);
}

// The optical axis at (100, 50) of a 300-pixel-high photo at zoom 1 lies at the device point
// (100, 250): a red cross from 90 to 111 and 240 to 261, then a blue 20-gon of radius 10 whose
// corners are truncated toward zero.
TEST(SourceImageFormDisplayList, TheAxisMarkerIsRecordedOutsideEveryGroup) {
  TSrcFormRig rig;
  rig.form->ZoomAt(0, false, nullptr, 1.0);
  rig.form->RebuildDisplayList(0);
  const std::vector<std::string> dump = DumpLines(*rig.form->DisplayList());
  std::vector<std::string> beforeGroups;
  for (const std::string& line : dump) {
    if (line.rfind("BEGINGROUP", 0) == 0) break;
    beforeGroups.push_back(line);
  }
  const std::vector<std::string> expected{
      "PENCOLOR 255",           "MOVETO 90,250 [PENUP]",    "MOVETO 111,250 [PENDOWN]", "MOVETO 100,240 [PENUP]",
      "MOVETO 100,261 [PENDOWN]", "PENCOLOR 16711680",       "MOVETO 110,250 [PENUP]",
      // The first corner is the start point: the list keeps no move that goes nowhere.
      "MOVETO 109,253 [PENDOWN]", "MOVETO 108,255 [PENDOWN]", "MOVETO 105,258 [PENDOWN]", "MOVETO 103,259 [PENDOWN]",
      "MOVETO 100,260 [PENDOWN]", "MOVETO 96,259 [PENDOWN]",  "MOVETO 94,258 [PENDOWN]",  "MOVETO 91,255 [PENDOWN]",
      "MOVETO 90,253 [PENDOWN]",  "MOVETO 90,250 [PENDOWN]",  "MOVETO 90,246 [PENDOWN]",  "MOVETO 91,244 [PENDOWN]",
      "MOVETO 94,241 [PENDOWN]",  "MOVETO 96,240 [PENDOWN]",  "MOVETO 100,240 [PENDOWN]", "MOVETO 103,240 [PENDOWN]",
      "MOVETO 105,241 [PENDOWN]", "MOVETO 108,244 [PENDOWN]", "MOVETO 109,246 [PENDOWN]", "MOVETO 110,250 [PENDOWN]"};
  EXPECT_EQ(beforeGroups, expected);
  // Every entity is recorded in a group of its own after the marker.
  EXPECT_EQ(LinesStartingWith(dump, "BEGINGROUP").size(), 7u);
}

// -- Command states ---------------------------------------------------------------------------------------

struct TStates {
  explicit TStates(TSourceImageForm& form) { form.UpdateSets(enabled, checked); }
  TDKGUICmdSet enabled, checked;
};

TEST(SourceImageFormUpdateSets, EnabledAndTickedByTheWindowsState) {
  VantorTesting::TFormOverInstall<VantorTesting::TRecordingMainForm> over;
  TSrcFormRig rig(true);
  rig.form->ZoomAt(0, false, nullptr, 1.0);
  rig.form->ProcessOnClick(504); // "_cadentev"
  const bool snap811 = rig.form->SnapModeOn(811);
  const TStates s(*rig.form);
  const struct {
    uint16_t id;
    bool enabled, checked;
  } rows[] = {
      {206, false, false}, {208, true, false},  {209, false, false}, {401, true, false},  {403, true, false},
      {405, true, false},  {408, true, false},  {410, true, false},  {413, true, false},  {416, true, false},
      {501, true, false},  {503, true, false},  {504, true, true},   {505, true, false},  {584, true, false},
      {652, false, false}, {656, false, false}, {701, false, false}, {801, true, false},  {902, true, false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(s.enabled.Check(row.id), row.enabled) << row.id;
    EXPECT_EQ(s.checked.Check(row.id), row.checked) << row.id;
  }
  EXPECT_EQ(s.enabled.Check(407), rig.form->NumLastViewSettings() != 0);
  // Centre, quadrant and tangent find nothing on points and lines.
  for (uint16_t id = 811; id <= 827; ++id) EXPECT_EQ(s.enabled.Check(id), id < 816 || id > 818) << id;
  EXPECT_EQ(s.checked.Check(811), snap811);
  // A selection enables the selection commands; a snap mode switched over changes its tick.
  rig.form->DoCmd_SelectAll();
  rig.form->ProcessOnClick(811);
  const TStates after(*rig.form);
  for (uint16_t id : {206, 209, 210, 652, 656, 701}) EXPECT_TRUE(after.enabled.Check(id)) << id;
  EXPECT_EQ(after.checked.Check(811), !snap811);
}

// Every command the photo's window offers only with a selection (delete, copy, move, properties, the
// selection's own), asked for with nothing selected, says to select objects first; one only a rectified
// image's window offers says it works there, naming itself and this window; one no image window offers
// keeps the main window's word. Read off the window's own rules.
TEST(SourceImageFormCmdRefusal, EveryCommandOfferedOnlyWithASelectionAsksForOneFirst) {
  VantorTesting::TFormOverInstall<VantorTesting::TRecordingMainForm> over;
  TSrcFormRig rig(true);
  const TStates none(*rig.form);
  rig.form->DoCmd_SelectAll();
  const TStates all(*rig.form);
  rig.form->DoCmd_UnselectAll();
  const std::string selectFirst = GetAppMessage(kMsgSelectObjectsFirst);
  const std::string onRectified = "The command \"name\" works in the window of a rectified image; the active window \"" +
                                  rig.form->windowTitle().toStdString() + "\" shows a photograph.";
  ASSERT_EQ(Toolra::FormatChecked(GetAppMessage(kMsgCmdOnRectifiedImages), {"name", rig.form->windowTitle().toStdString()}),
            onRectified);
  std::vector<uint16_t> asking, elsewhere;
  for (uint16_t id = 1; id < 6000; ++id) {
    if (id == 506) continue; // the known measure says where lengths are given on a photo
    const bool needsSelection = all.enabled.Check(id) && !none.enabled.Check(id);
    const std::string refusal = rig.form->CmdRefusal(id, "name");
    if (!needsSelection && refusal == onRectified) {
      elsewhere.push_back(id);
      continue;
    }
    EXPECT_EQ(refusal, needsSelection ? selectFirst : std::string()) << id;
    if (needsSelection) asking.push_back(id);
  }
  EXPECT_EQ(asking, (std::vector<uint16_t>{206, 209, 210, 652, 656, 701}));
  // The query of known measures, the drawing tools (line, circles, arc, text ...), the edits that reshape
  // (mirror, offset, rotate, scale, stretch, align) and those of Z, elevation and point numbers.
  EXPECT_EQ(elsewhere, (std::vector<uint16_t>{507, 551, 552, 553, 554, 555, 556, 557, 579, 580, 581, 582, 585, 653, 654,
                                              657, 658, 659, 671, 702, 703, 704, 705, 706, 707}));
}

TEST(SourceImageFormUpdateSets, AFullImageDisablesTheLineToolsAndDropsTheActiveOne) {
  VantorTesting::TFormOverInstall<VantorTesting::TRecordingMainForm> over;
  TSrcFormRig rig(true);
  for (uint32_t i = rig.Lines(); i < kMaxSrcCadenti; ++i) {
    auto line = Line({1, 1}, {2, 2}, 0, 0);
    ASSERT_EQ(rig.source->AddCadente(&line, nullptr), kOk);
  }
  rig.form->ProcessOnClick(503); // "_cadenteh"
  rig.tools->selected.clear();
  const TStates s(*rig.form);
  EXPECT_FALSE(s.enabled.Check(503));
  EXPECT_FALSE(s.enabled.Check(504));
  EXPECT_TRUE(s.enabled.Check(505));
  EXPECT_EQ(rig.tools->selected, std::vector<std::string>{"_select"});
}

TEST(SourceImageFormUpdateSets, NothingWhileTheWindowIsNotTheActiveOne) {
  TSrcFormRig rig; // no main window: never the active child
  const TStates s(*rig.form);
  for (uint16_t id : {208, 403, 501, 801, 902}) EXPECT_FALSE(s.enabled.Check(id)) << id;
  // The snap modes follow the room for points and lines even then.
  EXPECT_TRUE(s.enabled.Check(811));
  EXPECT_FALSE(s.enabled.Check(817));
}

// -- Clicks -----------------------------------------------------------------------------------------------

TEST(SourceImageFormProcessOnClick, AnswersAndToolsById) {
  TSrcFormRig rig;
  int runs = 0;
  SetSrcImgRunHooks({[&](TSourceImageForm& window) {
                       EXPECT_EQ(&window, rig.form);
                       ++runs;
                     },
                     {}});
  const struct {
    uint16_t id;
    bool answer;
    std::vector<std::string> tools;
  } rows[] = {
      {401, true, {"_zoomin"}},      {402, true, {"_zoomout"}},    {405, true, {"_zoomwindow"}},
      {406, true, {"_pan"}},         {501, true, {"_select"}},     {502, true, {"_opticalaxis"}},
      {503, true, {"_cadenteh"}},    {504, true, {"_cadentev"}},   {505, true, {"_gcpoint"}},
      {584, true, {"_v_xline"}},     {652, true, {"_dragcopy"}},   {656, true, {"_dragmove"}},
      {415, true, {"_select", "_selectcroprect"}},
      {651, true, {}},               {653, true, {}},              {655, true, {}},
      {657, true, {}},               {663, true, {}},              {665, true, {}},
      {667, true, {}},               {664, false, {}},             {650, false, {}},
      {668, false, {}},              {902, true, {}},              {999, false, {}},
  };
  for (const auto& row : rows) {
    rig.tools->selected.clear();
    const int resets = rig.tools->snapResets;
    EXPECT_EQ(rig.form->ProcessOnClick(row.id), row.answer) << row.id;
    EXPECT_EQ(rig.tools->selected, row.tools) << row.id;
    EXPECT_EQ(rig.tools->snapResets, resets + 1) << row.id;
  }
  EXPECT_EQ(runs, 1);
  SetSrcImgRunHooks({});
}

TEST(SourceImageFormProcessOnClick, SnapModesChangeAndGoOnToTheMainWindow) {
  TSrcFormRig rig;
  for (uint16_t id : {811, 819, 827}) {
    const bool before = rig.form->SnapModeOn(id);
    EXPECT_FALSE(rig.form->ProcessOnClick(id)) << id;
    EXPECT_NE(rig.form->SnapModeOn(id), before) << id;
  }
  const bool snapOn = rig.form->SnapOn();
  EXPECT_TRUE(rig.form->ProcessOnClick(801));
  EXPECT_NE(rig.form->SnapOn(), snapOn);
}

TEST(SourceImageFormProcessOnClick, HideRasterAndDrawingAreTicked) {
  VantorTesting::TFormOverInstall<VantorTesting::TRecordingMainForm> over;
  TSrcFormRig rig;
  EXPECT_TRUE(rig.form->ProcessOnClick(410));
  const TStates first(*rig.form);
  EXPECT_TRUE(first.checked.Check(410));
  EXPECT_FALSE(first.checked.Check(411));
  EXPECT_TRUE(rig.form->ProcessOnClick(411));
  EXPECT_TRUE(rig.form->ProcessOnClick(410));
  const TStates second(*rig.form);
  EXPECT_FALSE(second.checked.Check(410));
  EXPECT_TRUE(second.checked.Check(411));
}

// While a rectification runs the window does not close.
TEST(SourceImageFormClose, RefusedWhileARunLasts) {
  TSrcFormRig rig;
  bool busy = true;
  SetSrcImgRunHooks({{}, [&] { return busy; }});
  EXPECT_FALSE(rig.form->close());
  ASSERT_FALSE(rig.sub.isNull());
  busy = false;
  QPointer<TSourceImageForm> window = rig.form;
  EXPECT_TRUE(rig.form->close());
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
  SetSrcImgRunHooks({});
}

// -- Read-outs --------------------------------------------------------------------------------------------

TEST(SourceImageFormReadouts, ZoomCoordinatesAndPickDistances) {
  TSrcFormRig rig;
  const struct {
    double zoom;
    const char* label;
  } rows[] = {{1.0, "100.0%"}, {2.0, "200.0%"}, {0.5, "50.0%"}, {0.125, "12.5%"}};
  for (const auto& row : rows) {
    rig.form->ZoomAt(0, false, nullptr, row.zoom);
    EXPECT_EQ(rig.Text("ZoomLabel"), row.label);
    EXPECT_DOUBLE_EQ(rig.form->SnapAperture(), 32 / row.zoom);
    EXPECT_DOUBLE_EQ(rig.form->GripAperture(), kGripPickPixels / row.zoom);
    EXPECT_DOUBLE_EQ(rig.form->SnapToolParms().Aperture2, (32 / row.zoom) * (32 / row.zoom));
    EXPECT_DOUBLE_EQ(rig.form->GripMoverParms().Aperture2, (kGripPickPixels / row.zoom) * (kGripPickPixels / row.zoom));
  }
  rig.form->LiveMouseCoordsTracking(0, 0, {}, {12.345678, -8});
  EXPECT_EQ(rig.Text("XCoordLabel"), "12.3457");
  EXPECT_EQ(rig.Text("YCoordLabel"), "-8.0000");
}

// -- Selection commands -----------------------------------------------------------------------------------

TEST(SourceImageFormDelete, EveryRecordOfTheSelectionGoesWithItsEntity) {
  TSrcFormRig rig;
  rig.form->RebuildDisplayList(0);
  // One line and one control point selected.
  const std::vector<TSrcEntitySeen> seen = SrcEntitiesOf(rig.form->Drawing());
  seen[2].entity->Select(0);
  seen[5].entity->Select(0);
  const uint32_t keptLine = RecordId(*rig.source, true, 0), keptPoint = RecordId(*rig.source, false, 1);
  rig.form->DoCmd_DeleteSelected();
  EXPECT_EQ(rig.Lines(), 3u);
  EXPECT_EQ(rig.Points(), 1u);
  EXPECT_EQ(RecordId(*rig.source, true, 0), keptLine);
  EXPECT_EQ(RecordId(*rig.source, false, 0), keptPoint);
  EXPECT_EQ(SrcEntitiesOf(rig.form->Drawing()).size(), 5u);
  EXPECT_EQ(LinesStartingWith(DumpLines(*rig.form->DisplayList()), "BEGINGROUP").size(), 5u);
  // Everything selected: the records, the vector and the entities go; the marker stays.
  rig.form->DoCmd_SelectAll();
  rig.form->DoCmd_DeleteSelected();
  EXPECT_EQ(rig.Lines(), 0u);
  EXPECT_EQ(rig.Points(), 0u);
  uint32_t vectors = 1;
  rig.form->Vectors()->GetCount(&vectors);
  EXPECT_EQ(vectors, 0u);
  EXPECT_TRUE(SrcEntitiesOf(rig.form->Drawing()).empty());
  const std::vector<std::string> dump = DumpLines(*rig.form->DisplayList());
  EXPECT_TRUE(LinesStartingWith(dump, "BEGINGROUP").empty());
  EXPECT_EQ(LinesStartingWith(dump, "PENCOLOR").size(), 2u);
  EXPECT_EQ(rig.tools->selected.back(), "_select");
}

TEST(SourceImageFormEdit, OkRecoloursTheLineAtOnceAndCancelEndsTheWalk) {
  VantorTesting::TScriptedDialogService dialogs;
  TSrcFormRig rig;
  // The stored vertical line becomes horizontal behind the window's back: its entity is still red.
  VantorLib::VantorSrcCadente line{};
  line.size = sizeof line;
  ASSERT_EQ(rig.source->GetCadente(0, &line), kOk);
  line.angle = kHalfPi;
  ASSERT_EQ(rig.source->SetCadente(0, &line), kOk);
  std::vector<TSrcEntitySeen> seen = SrcEntitiesOf(rig.form->Drawing());
  ASSERT_EQ(seen[1].color, 0x0000FFu);
  seen[1].entity->Select(0);
  dialogs.ExpectRunModal([](QDialog&) { return kModalOk; });
  rig.form->DoCmd_EditSelected();
  EXPECT_EQ(SrcEntitiesOf(rig.form->Drawing())[1].color, 0xFF0000u);
  // Two control points selected, Cancel on the first: the second is never asked.
  rig.form->DoCmd_UnselectAll();
  seen = SrcEntitiesOf(rig.form->Drawing());
  seen[5].entity->Select(0);
  seen[6].entity->Select(0);
  int asked = 0;
  dialogs.ExpectRunModal([&](QDialog&) {
    ++asked;
    return kModalCancel;
  });
  rig.form->DoCmd_EditSelected();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(rig.Points(), 2u); // Cancel deletes nothing here
}

// -- Keys -------------------------------------------------------------------------------------------------

// The keys are the rectified window's: Esc over a selection clears it, Esc over another tool goes
// back to "_select", and a key nobody uses goes to the command line (the main window's 1309).
TEST(SourceImageFormKeys, EscapeClearsTheSelectionOrEndsTheTool) {
  TSrcFormRig rig;
  rig.form->DoCmd_SelectAll();
  uint32_t selected = 0;
  rig.form->Drawing()->GetSelectedCount(&selected);
  ASSERT_EQ(selected, 7u);
  QTest::keyClick(rig.form->PaintBox(), Qt::Key_Escape);
  rig.form->Drawing()->GetSelectedCount(&selected);
  EXPECT_EQ(selected, 0u);
  rig.tools->selectActive = false;
  rig.tools->selected.clear();
  QTest::keyClick(rig.form->PaintBox(), Qt::Key_Escape);
  EXPECT_EQ(rig.tools->selected, (std::vector<std::string>{"(none)", "_select"}));
}

// -- The project window -----------------------------------------------------------------------------------

TEST(SourceImageFormProjectWindow, OpensTheSourceWindowForASourceImage) {
  VantorTesting::TProjectWindowRig rig;
  rig.Window().DoCmd_AddSrcImage(VantorTesting::TProjectWindowRig::MakeImage(rig.PrjFolder() + "p.bmp", 8, 6));
  QWidget* window = rig.Window().OpenSrcImageForm(1);
  auto* source = dynamic_cast<TSourceImageForm*>(window);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->SourceImageId(), 1u);
  EXPECT_EQ(source->Project(), &rig.Project());
  EXPECT_NE(source->SourceImage(), nullptr);
  EXPECT_TRUE(source->windowTitle().endsWith(QString::fromStdString(GetAppMessage(6119))))
      << source->windowTitle().toStdString();
  EXPECT_TRUE(rig.Window().CloseAllImgForms());
  EXPECT_EQ(rig.Window().GetSrcImageForm(1), nullptr);
}

// A confirmed quarter turn moves the photo's axis and vanishing lines with its raster: drawing (x, y)
// of the 8 x 6 photo is (y, 8 - x) of the turned 6 x 8 one, and the line's entity follows at once.
TEST(SourceImageFormTurn, TheAxisAndTheLinesTurnWithThePhoto) {
  VantorTesting::TProjectWindowRig rig;
  rig.Window().DoCmd_AddSrcImage(VantorTesting::TProjectWindowRig::MakeImage(rig.PrjFolder() + "p.bmp", 8, 6));
  const auto source = VantorLib::Testing::SourceAt(rig.Project(), 0);
  const T_POINT2D axis{2, 1};
  ASSERT_EQ(source->SetOpticalAxis(&axis), kOk);
  auto line = Line({1, 1}, {7, 1}, kHalfPi, 0);
  ASSERT_EQ(source->AddCadente(&line, nullptr), kOk);
  auto* window = dynamic_cast<TSourceImageForm*>(rig.Window().OpenSrcImageForm(1));
  ASSERT_NE(window, nullptr);
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  EXPECT_TRUE(window->ProcessOnClick(414));

  uint32_t w = 0, h = 0;
  window->Raster()->GetDimensions(&w, &h);
  EXPECT_EQ(w, 6u);
  EXPECT_EQ(h, 8u);
  T_POINT2D turned{};
  ASSERT_EQ(source->GetOpticalAxis(&turned), kOk);
  EXPECT_NEAR(turned.x, 1, 1e-9);
  EXPECT_NEAR(turned.y, 6, 1e-9);
  ASSERT_EQ(source->GetCadente(0, &line), kOk);
  EXPECT_NEAR(line.p1.x, 1, 1e-9);
  EXPECT_NEAR(line.p1.y, 7, 1e-9);
  EXPECT_NEAR(line.p2.x, 1, 1e-9);
  EXPECT_NEAR(line.p2.y, 1, 1e-9);
  const std::vector<TSrcEntitySeen> seen = SrcEntitiesOf(window->Drawing());
  ASSERT_EQ(seen.size(), 1u);
  T_POINT2D p{};
  seen[0].entity->GetPoint(0, &p);
  EXPECT_NEAR(p.x, 1, 1e-9);
  EXPECT_NEAR(p.y, 7, 1e-9);
  EXPECT_TRUE(rig.Window().CloseAllImgForms());
}

// A source image whose file lies outside the project's folder (a mosaic or a scan a copied project folder
// still names in its original's, a photo added without its copy) is the file of another project or of the
// user: neither turned nor cropped, before any question, and the box names it and whose it is. It used to
// be turned and written over from here, as only the rectified image's window asked where its file lay;
// then the user's own photo was refused as a copied project's.
TEST(SourceImageFormTurn, AnImageOutsideTheProjectsFolderIsLeftAsItIs) {
  VantorTesting::TProjectWindowRig rig;
  std::filesystem::create_directories(rig.Path("original-site"));
  const std::string file =
      VantorTesting::TProjectWindowRig::MakeImage(rig.Path("original-site") + "/site_M1.bmp", 8, 6);
  uint32_t srcId = 0;
  ASSERT_EQ(rig.Window().AddSourceImgToPrj(file, &srcId), kOk);
  auto* window = dynamic_cast<TSourceImageForm*>(rig.Window().OpenSrcImageForm(srcId));
  ASSERT_NE(window, nullptr);
  const auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string picture = bytes(file);
  const std::pair<const char*, std::function<void()>> rows[] = {
      {"413", [&] { window->ProcessOnClick(413); }},
      {"414", [&] { window->ProcessOnClick(414); }},
      {"415", [&] { window->ProcessOnClick(415); }},
      {"crop rectangle", [&] { window->CropImage(1, 1, 5, 4); }}};
  for (const auto& [name, change] : rows) {
    SCOPED_TRACE(name);
    const size_t boxes = rig.BoxTexts().size();
    rig.dialogs.ExpectMessageBox(Win32::IDOK);
    change();
    ASSERT_EQ(rig.BoxTexts().size(), boxes + 1);
    EXPECT_EQ(rig.BoxTexts().back(), Toolra::FormatChecked(GetAppMessage(23070), {file}));
    uint32_t w = 0, h = 0;
    window->Raster()->GetDimensions(&w, &h);
    EXPECT_EQ(w, 8u);
    EXPECT_EQ(h, 6u);
    EXPECT_EQ(bytes(file), picture);
  }
  // A project of the photo's folder names it: the photo is that project's, as a copied project's are.
  ASSERT_EQ(rig.Window().SavePrj(false), 1);
  std::filesystem::copy_file(rig.PrjFolder() + "site.vpj", rig.Path("original-site") + "/original.vpj");
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  window->ProcessOnClick(413);
  EXPECT_EQ(rig.BoxTexts().back(), Toolra::FormatChecked(GetAppMessage(6213), {file}));
  EXPECT_EQ(bytes(file), picture);
  EXPECT_TRUE(rig.Window().CloseAllImgForms());
}

} // namespace
} // namespace Vantor
