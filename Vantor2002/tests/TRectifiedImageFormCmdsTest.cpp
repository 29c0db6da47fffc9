#include "imagewindows/TRectifiedImageFormCmds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <gtest/gtest.h>

#include "Contara/ITaggedValSet.h"
#include "Contara/TaggedValSetValue.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Pictal/IGfxZoomer.h"
#include "Planora/CADEntityData.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntity.h"
#include "Planora/ICADEntityPolylineImp.h"
#include "Planora/ICADEntitySplineImp.h"
#include "Planora/ICADEntityTextImp.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "Toolra/CheckedFormat.h"
#include "Vcl/tests/TempFolder.h"
#include "VantorLib/IVantorLayers.h"
#include "VantorLib/IVantorProjectImp.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectorSplineImp.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorLib/VantorProjectRecords.h"
#include "VantorLib/VantorVectorTypes.h"
#include "Win32/MessageBox.h"
#include "dialogs/ProjectImageWindows.h"
#include "dialogs/TGeoRefWizardDlg.h"
#include "dialogs/TProjectFormImp.h"
#include "dialogs/TZEPNDialog.h"
#include "imagewindows/TRectifiedImageForm.h"
#include "imagewindows/VectorEntities.h"
#include "shell/AppMessageIds.h"
#include "shell/AppMessages.h"
#include "shell/TDKGUICmdSet.h"
#include "shell/TMainFormDataLinker.h"
#include "IdTextLoader.h"
#include "RctfdFormRig.h"
#include "TProjectFormFixtures.h"
#include "TScriptedDialogService.h"

namespace Vantor {
namespace {

using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::TRefPtr;
using Testing::TRctfdFormRig;

// -- The enable and tick table ----------------------------------------------------------------------------

struct TSets {
  // Each check starts from a fresh pair, since both sets begin empty and an id left over from an
  // earlier fill would hide a command that was no longer added.
  TDKGUICmdSet enabled, checked;
};


// A state with room for everything and nothing special.
TRctfdCmdState Plain() {
  // The three view abilities are switched on here so that a case can turn off a single one and see
  // only the commands that depend on it go. Counts, selection and switches keep the record's own
  // defaults.
  TRctfdCmdState s;
  s.zoomInPossible = s.zoomOutPossible = s.scrollable = true;
  return s;
}

// One row: `change` alters a plain state, then the single command `id` is looked up in both sets.
// The tick is checked apart from the enabling because a command can be enabled and unticked.
struct TSetsCase {
  const char* name;
  std::function<void(TRctfdCmdState&)> change;
  uint16_t id;
  bool enabled;
  bool ticked;
};

// Each count is tried one below its limit and at it, so the comparison cannot slip by one: 15999
// control points still leave room for one more and 505 is enabled, while 16000 disables it. At the
// limit the tick goes as well, even though the tool is still reported as running.
TEST(FillRctfdCmdSets, EachLimitDisablesItsCommandsExactlyAtTheLimit) {
  // The tool name is copied into both lambdas as a std::string, because they are called long after
  // `on` has returned. It also makes the comparison one of text and not of pointers.
  const auto on = [](std::string tool) {
    return [tool](TRctfdCmdState& s) { s.toolOn = [tool](const char* name) { return tool == name; }; };
  };
  // Joins two changes into one for rows that need a count and a running tool together. Both are
  // copied into the result and applied in order to the same state.
  const auto both = [](auto a, auto b) {
    return [a, b](TRctfdCmdState& s) {
      a(s);
      b(s);
    };
  };
  // Snap commands follow their bit: 811 belongs to bit 0, so bit 3 ticks 814 and leaves 815
  // unticked. Alignment is a small number kept in the text flags from kText2PAlignShift upwards: 0
  // ticks 1606 (left), 1 ticks 1607 (centre). Style flags count only while `textStyle` is set,
  // which is why the bold flag alone leaves 1603 unticked.
  const TSetsCase cases[] = {
      {"15999 control points", both([](auto& s) { s.controlPoints = 15999; }, on("_gcpoint")), 505, true, true},
      {"16000 control points", both([](auto& s) { s.controlPoints = 16000; }, on("_gcpoint")), 505, false, false},
      {"1999 known measures", [](auto& s) { s.knownMeasures = 1999; }, 506, true, false},
      {"2000 known measures", [](auto& s) { s.knownMeasures = 2000; }, 506, false, false},
      {"4999 computed measures", [](auto& s) { s.computedMeasures = 4999; }, 507, true, false},
      {"5000 computed measures", [](auto& s) { s.computedMeasures = 5000; }, 507, false, false},
      {"4999999 vectors, line", both([](auto& s) { s.vectors = 4999999; }, on("_v_line")), 552, true, true},
      {"5000000 vectors, line", [](auto& s) { s.vectors = 5000000; }, 552, false, false},
      {"5000000 vectors, circle", [](auto& s) { s.vectors = 5000000; }, 579, false, false},
      {"5000000 vectors, 3-point circle", [](auto& s) { s.vectors = 5000000; }, 580, false, false},
      {"5000000 vectors, freehand", [](auto& s) { s.vectors = 5000000; }, 585, false, false},
      {"5000000 vectors leave the hatch", [](auto& s) { s.vectors = 5000000; }, 583, true, false},
      {"5000000 vectors leave the snaps", [](auto& s) { s.vectors = 5000000; }, 811, true, false},
      {"every limit reached, snaps",
       [](auto& s) {
         // With all four counts at their limits nothing can be drawn or measured any more, so the
         // snaps have no use and go too. The next row lowers only the known measures to 1999, and
         // that single free place brings 820 back.
         s.controlPoints = 16000, s.knownMeasures = 2000, s.computedMeasures = 5000, s.vectors = 5000000;
       },
       820, false, false},
      {"room for one known measure, snaps",
       [](auto& s) { s.controlPoints = 16000, s.knownMeasures = 1999, s.computedMeasures = 5000, s.vectors = 5000000; },
       820, true, false},
      {"snap switch 3 on", [](auto& s) { s.snapModes = 1u << 3; }, 814, true, true},
      {"snap switch 3 is not 4", [](auto& s) { s.snapModes = 1u << 3; }, 815, true, false},
      {"snap on", [](auto& s) { s.snapOn = true; }, 801, true, true},
      {"nothing selected, delete", [](auto&) {}, 206, false, false},
      {"nothing selected, delete keeping the tool", [](auto&) {}, 207, false, false},
      {"one selected, delete keeping the tool", [](auto& s) { s.selected = 1; }, 207, true, false},
      {"one selected, split", [](auto& s) { s.selected = 1; }, 664, false, false},
      {"two selected, split", [](auto& s) { s.selected = 2; }, 664, true, false},
      {"one selected, close toggle", [](auto& s) { s.selected = 1; }, 668, true, false},
      {"nothing selected, close toggle", [](auto&) {}, 668, false, false},
      {"solid sign without selection", [](auto&) {}, 706, true, false},
      {"one selected, move ticks its tool", both([](auto& s) { s.selected = 1; }, on("_dragmove")), 656, true, true},
      {"nothing to recompute", [](auto&) {}, 901, false, false},
      {"one computed measure to recompute", [](auto& s) { s.computedMeasures = 1; }, 901, true, false},
      {"zoom in impossible", [](auto& s) { s.zoomInPossible = false; }, 405, false, false},
      {"not scrollable", [](auto& s) { s.scrollable = false; }, 406, false, false},
      {"no view history", [](auto&) {}, 407, false, false},
      {"view history", [](auto& s) { s.viewHistory = true; }, 407, true, false},
      {"raster hidden", [](auto& s) { s.rasterHidden = true; }, 410, true, true},
      {"magnifier shown", [](auto& s) { s.magnifierShown = true; }, 408, true, true},
      {"bold text style", [](auto& s) { s.textStyle = true, s.textFlags = Pictal::kText2PBold; }, 1603, true, true},
      {"bold flag without a text style", [](auto& s) { s.textFlags = Pictal::kText2PBold; }, 1603, true, false},
      {"centred text, left",
       [](auto& s) { s.textStyle = true, s.textFlags = 1u << Pictal::kText2PAlignShift; }, 1606, true, false},
      {"centred text, centre",
       [](auto& s) { s.textStyle = true, s.textFlags = 1u << Pictal::kText2PAlignShift; }, 1607, true, true},
      {"left text, left", [](auto& s) { s.textStyle = true; }, 1606, true, true},
      {"an id of no row", [](auto&) {}, 409, false, false},
  };
  // A new plain state and new sets for each row keep the rows independent of their order.
  for (const TSetsCase& c : cases) {
    SCOPED_TRACE(c.name);
    TRctfdCmdState state = Plain();
    c.change(state);
    TSets sets;
    FillRctfdCmdSets(state, sets.enabled, sets.checked);
    EXPECT_EQ(sets.enabled.Check(c.id), c.enabled);
    EXPECT_EQ(sets.checked.Check(c.id), c.ticked);
  }
}

// The tools follow the same limits as their commands, but each one only its own: 16000 control
// points end "_gcpoint" and leave "_query_measure" running. "_select" has to survive every limit
// at once, since it is the tool the window falls back to.
TEST(RctfdToolMustGo, ToolsGoAtTheirLimitsAndNoSooner) {
  struct TCase {
    const char* name;
    std::function<void(TRctfdCmdState&)> change;
    const char* active;
    bool gone;
  };
  const TCase cases[] = {
      {"control points below", [](auto& s) { s.controlPoints = 15999; }, "_gcpoint", false},
      {"control points at", [](auto& s) { s.controlPoints = 16000; }, "_gcpoint", true},
      {"known measures at", [](auto& s) { s.knownMeasures = 2000; }, "_add_k_measure", true},
      {"known measures below", [](auto& s) { s.knownMeasures = 1999; }, "_add_k_measure", false},
      {"computed measures at", [](auto& s) { s.computedMeasures = 5000; }, "_query_measure", true},
      {"another limit leaves the tool", [](auto& s) { s.controlPoints = 16000; }, "_query_measure", false},
      {"pan without scrolling", [](auto& s) { s.scrollable = false; }, "_pan", true},
      {"zoom window when zoom in is impossible", [](auto& s) { s.zoomInPossible = false; }, "_zoomwindow", true},
      {"zoom in when zoom in is impossible", [](auto& s) { s.zoomInPossible = false; }, "_zoomin", true},
      {"zoom out stays when zoom in is impossible", [](auto& s) { s.zoomInPossible = false; }, "_zoomout", false},
      {"zoom out when zoom out is impossible", [](auto& s) { s.zoomOutPossible = false; }, "_zoomout", true},
      {"a vector tool at the vector limit", [](auto& s) { s.vectors = 5000000; }, "_v_spline", true},
      {"a vector tool below the limit", [](auto& s) { s.vectors = 4999999; }, "_v_spline", false},
      {"a measure tool at the vector limit", [](auto& s) { s.vectors = 5000000; }, "_query_measure", false},
      {"select at every limit",
       [](auto& s) {
         // All four counts are full and all three view abilities are off, the worst state the
         // table can describe.
         s.controlPoints = 16000, s.knownMeasures = 2000, s.computedMeasures = 5000, s.vectors = 5000000;
         s.scrollable = s.zoomInPossible = s.zoomOutPossible = false;
       },
       "_select", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TRctfdCmdState state = Plain();
    c.change(state);
    EXPECT_EQ(RctfdToolMustGo(state, c.active), c.gone);
  }
  // With no tool running the name is null, and the answer must be false without the name being
  // compared with anything.
  EXPECT_FALSE(RctfdToolMustGo(TRctfdCmdState{}, nullptr));
}

// Fills the image up to a wanted count. It returns void because gtest's ASSERT macros need that,
// and a failed assertion leaves only this helper: the calling test goes on.
void AddControlPoints(VantorLib::IVantorRectifiedImage* image, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    VantorLib::VantorRctfdGCPoint point{};
    point.size = sizeof point;
    // The points are laid out in rows of 400, so within one call no two share a place: i = 401
    // gives (1, 1). A second call starts again at (0, 0).
    point.photoPt = {static_cast<double>(i % 400), static_cast<double>(i / 400)};
    ASSERT_EQ(image->AddGCPoint(&point, nullptr), kOk);
  }
}

// The window reads its own counts: the 16000th control point disables the command and gives the
// running tool up at the next refresh.
TEST(RectifiedImageFormUpdateSets, TheControlPointLimitDropsTheRunningTool) {
  // Real tools are needed here, since the test looks at the tick of the running tool and at the
  // window replacing it.
  TRctfdFormRig rig(true, /*realTools=*/true);
  rig.tools->SelectToolByName("_gcpoint");
  // The rig's image already holds two control points, so 15997 more make 15999, one below the
  // limit.
  AddControlPoints(rig.project.rectified, 15999 - 2);
  TSets sets;
  // UpdateSets does more than fill the two sets: it also gives up a running tool that has reached
  // its limit. The sets and the tool are therefore both looked at after each call.
  rig.form->UpdateSets(sets.enabled, sets.checked);
  EXPECT_TRUE(sets.enabled.Check(505));
  EXPECT_TRUE(sets.checked.Check(505)) << "the running tool is ticked";
  EXPECT_EQ(rig.tools->selected.back(), "_gcpoint");
  // The 16000th point. Nothing reacts to it until the next UpdateSets.
  AddControlPoints(rig.project.rectified, 1);
  TSets atLimit;
  rig.form->UpdateSets(atLimit.enabled, atLimit.checked);
  EXPECT_FALSE(atLimit.enabled.Check(505));
  // The known measures have their own count, so their command stays enabled when the control
  // points are full.
  EXPECT_TRUE(atLimit.enabled.Check(506));
  // Nobody chose "_select" here: UpdateSets did, when it found "_gcpoint" at its limit.
  EXPECT_EQ(rig.tools->selected.back(), "_select");
}

// The main window's command sets are shared by its child windows, so a window in the background
// must add nothing to them. The first half shows that the same form does fill them while it is
// active, which keeps the second half from passing for another reason.
TEST(RectifiedImageFormUpdateSets, OnlyTheActiveChildFillsTheSets) {
  TRctfdFormRig rig;
  TSets active;
  rig.form->UpdateSets(active.enabled, active.checked);
  EXPECT_TRUE(active.enabled.Check(501));
  // A second window becomes the area's active child.
  auto* other = rig.area->addSubWindow(new QWidget);
  other->show();
  // From here on the rig's form is still open but no longer the active child.
  rig.area->setActiveSubWindow(other);
  TSets inactive;
  rig.form->UpdateSets(inactive.enabled, inactive.checked);
  EXPECT_FALSE(inactive.enabled.HasAny());
}

// Every command the window offers only with a selection, asked for with nothing selected (typed, or by
// its keys), says to select objects first: Delete said the window "does not offer it", as for a command
// it never offers (trim, array ...), which keep that word. Read off the window's own rules: the ids it
// enables with every figure selected and not with none. A command only the photograph's window offers
// (the optical axis, the vanishing lines) says it works there.
TEST(RectifiedImageFormCmdRefusal, EveryCommandOfferedOnlyWithASelectionAsksForOneFirst) {
  TRctfdFormRig rig;
  Planora::ICADDrawing& drawing = *rig.form->CADDrawing();
  // The rig may come with figures selected, so the selection is emptied before the first reading.
  ASSERT_EQ(drawing.UnselectAll(nullptr, nullptr), kOk);
  TSets none;
  rig.form->UpdateSets(none.enabled, none.checked);
  // The predicate accepts every tag, so each figure is selected whatever it stands for. Commands
  // that need two figures, such as the split, are then enabled as well.
  Testing::SelectWhere(&drawing, [](const TEntityTag&) { return true; });
  TSets all;
  rig.form->UpdateSets(all.enabled, all.checked);
  // The refusals below are asked for with nothing selected, the state in which these commands are
  // disabled.
  ASSERT_EQ(drawing.UnselectAll(nullptr, nullptr), kOk);
  const std::string selectFirst = GetAppMessage(kMsgSelectObjectsFirst);
  // The message has two places to fill, the command's name and the window's title. "name" is the
  // same word that is passed to CmdRefusal below, so the two texts can be compared whole.
  const std::string onPhotos =
      Toolra::FormatChecked(GetAppMessage(kMsgCmdOnPhotos), {"name", rig.form->windowTitle().toStdString()});
  std::vector<uint16_t> asking, elsewhere;
  // The whole range is walked, and not just the known ids, so that a command added later without a
  // matching refusal shows up here.
  for (uint16_t id = 1; id < 6000; ++id) {
    // Enabled with everything selected and disabled with nothing selected: the selection alone
    // makes the difference.
    const bool needsSelection = all.enabled.Check(id) && !none.enabled.Check(id);
    const std::string refusal = rig.form->CmdRefusal(id, "name");
    // Ids that belong to the photograph's window are set aside before the general check, which
    // would otherwise expect an empty refusal for them.
    if (!needsSelection && refusal == onPhotos) {
      elsewhere.push_back(id);
      continue;
    }
    // An empty refusal means the window has no reason of its own to give. That is expected of the
    // ids that are enabled without a selection and of the ids it offers in neither state.
    EXPECT_EQ(refusal, needsSelection ? selectFirst : std::string()) << id;
    if (needsSelection) asking.push_back(id);
  }
  EXPECT_EQ(elsewhere, (std::vector<uint16_t>{502, 503, 504})) << "the optical axis and the vanishing lines";
  // Delete, the modify commands the window offers (copy, mirror, offset, move, rotate, scale, stretch,
  // split, align, properties, set Z) and the selection's own (unselect, invert, the layer made current).
  EXPECT_EQ(asking, (std::vector<uint16_t>{206, 207, 209, 210, 652, 653, 654, 656, 657, 658, 659, 664, 668, 669, 670,
                                           671, 701, 702, 772}));
}

// -- ProcessOnClick ---------------------------------------------------------------------------------------

class TRecordingProjectWindow : public IRctfdProjectWindow {
public:
  // Stands in for the project window and writes each request down as one line of text, so a test
  // can compare the complete list of calls with their arguments and order. `answer` is what
  // ExecuteCmd returns, and `fail` makes it throw.
  std::vector<std::string> calls;
  bool answer = true;
  bool fail = false;

  bool ExecuteCmd(uint16_t cmdId) override {
    // The throw comes before the call is recorded, so a failed command leaves no line in `calls`.
    if (fail) throw std::runtime_error("project window failed");
    calls.push_back("ExecuteCmd " + std::to_string(cmdId));
    return answer;
  }
  void ExportVectors(int64_t srcId, int64_t cmpId) override { Log("ExportVectors", srcId, cmpId); }
  void Print(int64_t srcId, int64_t cmpId) override { Log("Print", srcId, cmpId); }
  // The two uses of this request differ only in `copy`, so the flag goes into the recorded name:
  // 304 gives "SaveSelImg" and 305 "SaveSelImg copy".
  void SaveSelImg(bool copy, int64_t srcId, int64_t cmpId) override {
    Log(copy ? "SaveSelImg copy" : "SaveSelImg", srcId, cmpId);
  }
  void AcquireImage() override { calls.push_back("AcquireImage"); }
  void SelectScanSource() override { calls.push_back("SelectScanSource"); }
  void ShowImageInfo(VantorLib::IVantorImage* image, Pixora::IRasterImage* raster, int64_t srcId) override {
    // The pointers themselves cannot be predicted by a test, so only their presence is recorded: a
    // full call reads "ShowImageInfo image raster" and the source id.
    calls.push_back(std::string("ShowImageInfo") + (image != nullptr ? " image" : "") +
                    (raster != nullptr ? " raster" : "") + " " + std::to_string(srcId));
  }
  TRectificationFigure RectificationFigure(int64_t, int64_t) override { return {}; }

private:
  void Log(const std::string& what, int64_t srcId, int64_t cmpId) {
    calls.push_back(what + " " + std::to_string(srcId) + " " + std::to_string(cmpId));
  }
};

// A rig whose form sends its project requests to the recorder. The two ids are read once here,
// since the form hands them on with the requests for export, print and saving.
struct TRoutedRig {
  TRctfdFormRig rig;
  TRecordingProjectWindow project;
  // Starting at -1 keeps an id that could not be read from looking like a real one, as the
  // project's ids are unsigned. They are widened to int64_t because that is the type the project
  // window's methods take.
  int64_t src = -1, cmp = -1;
  TRoutedRig() {
    rig.form->SetProjectWindow(&project);
    uint32_t id = 0;
    rig.project.source->GetID(&id);
    src = id;
    cmp = rig.ComputedId();
  }
};

// Each row checks four things for one id: the answer, the tool chosen, the request sent to the
// project window, and that snap and grips were reset. An empty string in a row demands that
// nothing of that sort happened.
TEST(RectifiedImageFormProcessOnClick, RoutesEachIdToItsToolOrService) {
  struct TCase {
    uint16_t id;
    bool handled;
    const char* tool;    // "" none
    std::string project; // "" none; a closing "@" stands for " <src> <cmp>"
  };
  // Two pairs are worth knowing. 206 and 207 both delete, but only 206 goes back to "_select". And
  // `handled` false does not mean that nothing was done: a snap switch such as 811 answers false
  // so that the main window deals with the id too.
  const TCase cases[] = {
      {113, true, "", "ExecuteCmd 113"},   {303, true, "", "ExecuteCmd 303"},
      {903, true, "", "ExecuteCmd 903"},   {151, true, "", "ExportVectors@"},
      {171, true, "", "Print@"},           {304, true, "", "SaveSelImg@"},
      {305, true, "", "SaveSelImg copy@"}, {306, true, "", "AcquireImage"},
      {307, true, "", "SelectScanSource"}, {401, true, "_zoomin", ""},
      {402, true, "_zoomout", ""},         {405, true, "_zoomwindow", ""},
      {406, true, "_pan", ""},             {501, true, "_select", ""},
      {505, true, "_gcpoint", ""},         {506, true, "_add_k_measure", ""},
      {541, true, "*dummy*", ""},          {507, true, "_query_measure", ""},
      {552, true, "_v_line", ""},          {579, true, "_v_circle2p", ""},
      {585, true, "_v_freehand", ""},      {652, true, "_dragcopy", ""},
      {653, true, "_mirror", ""},          {654, true, "_offset", ""},
      {656, true, "_dragmove", ""},        {657, true, "_rotate", ""},
      {658, true, "_scale", ""},           {659, true, "_stretch", ""},
      {671, true, "_align", ""},           {702, true, "_setz", ""},
      {703, true, "_setzdef", ""},         {558, true, "", ""},
      {651, true, "", ""},                 {655, true, "", ""},
      {660, true, "", ""},                 {667, true, "", ""},
      {5112, true, "", ""},                {206, true, "_select", ""},
      {207, true, "", ""},                 {664, true, "_select", ""},
      {701, true, "_select", ""},          {811, false, "", ""},
      {827, false, "", ""},                {5101, false, "", ""},
      {999, false, "", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.id);
    // Commands change the selection, the tool and the project, so each id gets a rig of its own.
    TRoutedRig routed;
    TRctfdFormRig& rig = routed.rig;
    // Opening the window may already have chosen a tool. Clearing the list leaves only what the
    // command itself selects.
    rig.tools->selected.clear();
    const int resetsBefore = rig.tools->snapResets;
    EXPECT_EQ(rig.form->ProcessOnClick(c.id), c.handled);
    // Compared as "more than before" because one command may reset more than once, for example
    // when it also changes the tool.
    EXPECT_GT(rig.tools->snapResets, resetsBefore) << "snap and grips are reset for every id";
    // The whole list is compared, so a second tool chosen on the way would fail too.
    EXPECT_EQ(rig.tools->selected, *c.tool != 0 ? std::vector<std::string>{c.tool} : std::vector<std::string>{});
    std::string expected = c.project;
    // Replaces the closing "@" by the two ids of this rig, source first: with source 4 and
    // computed 9, "Print@" becomes "Print 4 9". The ids are known only once the rig exists, so the
    // table cannot hold them.
    if (!expected.empty() && expected.back() == '@') {
      expected.pop_back();
      for (const int64_t id : {routed.src, routed.cmp}) {
        expected += ' ';
        expected += std::to_string(id);
      }
    }
    EXPECT_EQ(routed.project.calls, expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected});
  }
}

// This id has a test of its own because it selects twice, which the routing table cannot express:
// first "_select", which ends the running tool, then the tool that draws the rectangle.
TEST(RectifiedImageFormProcessOnClick, CropDrawsItsRectangleWithTheCropTool) {
  TRctfdFormRig rig;
  rig.tools->selected.clear();
  EXPECT_TRUE(rig.form->ProcessOnClick(415));
  EXPECT_EQ(rig.tools->selected, (std::vector<std::string>{"_select", "_selectcroprect"}));
}

// The answer of the project window is passed on as it is. The request is still recorded, which
// shows that the refusal came from there and not from the form.
TEST(RectifiedImageFormProcessOnClick, AProjectCommandItRefusesIsNotHandled) {
  TRoutedRig routed;
  routed.project.answer = false;
  EXPECT_FALSE(routed.rig.form->ProcessOnClick(301));
  EXPECT_EQ(routed.project.calls, std::vector<std::string>{"ExecuteCmd 301"});
}

// The exception must not leave ProcessOnClick, since it is called from the user interface. It ends
// in one message box and the answer false.
TEST(RectifiedImageFormProcessOnClick, AnExceptionShowsItsBoxAndAnswersFalse) {
  VantorTesting::TScriptedDialogService dialogs;
  // The answer has to be queued first, because the box opens inside ProcessOnClick.
  dialogs.ExpectMessageBox(Win32::IDOK);
  TRoutedRig routed;
  routed.project.fail = true;
  EXPECT_FALSE(routed.rig.form->ProcessOnClick(113));
  ASSERT_EQ(dialogs.Calls().size(), 1u);
  // The text names the method that caught the exception. Only that part is looked for, so the rest
  // of the message may change.
  EXPECT_NE(dialogs.Calls()[0].text.find("TRectifiedImageForm::ProcessOnClick()"), std::string::npos);
}

TEST(RectifiedImageFormProcessOnClick, ShowsImageInfoOfTheWindowsImage) {
  TRoutedRig routed;
  EXPECT_TRUE(routed.rig.form->ProcessOnClick(416));
  // Both the image and its raster must be handed over. With either of them null its word would be
  // absent from the recorded line.
  EXPECT_EQ(routed.project.calls, std::vector<std::string>{"ShowImageInfo image raster " + std::to_string(routed.src)});
}

// Each switch is read from the form after its command. 410 is sent twice to show that it toggles
// and does not merely hide.
TEST(RectifiedImageFormProcessOnClick, ViewSwitchesAndSnapsChangeTheWindow) {
  TRctfdFormRig rig;
  EXPECT_TRUE(rig.form->ProcessOnClick(410));
  EXPECT_TRUE(rig.form->RasterHidden());
  EXPECT_TRUE(rig.form->ProcessOnClick(411));
  EXPECT_TRUE(rig.form->DrawingHidden());
  EXPECT_TRUE(rig.form->ProcessOnClick(410));
  EXPECT_FALSE(rig.form->RasterHidden());
  EXPECT_TRUE(rig.form->ProcessOnClick(408));
  EXPECT_NE(rig.form->Magnifier(), nullptr);
  // The starting value is read and not assumed, so the test holds whichever way the snap is set
  // when the window opens.
  const bool snap = rig.form->SnapOn();
  EXPECT_TRUE(rig.form->ProcessOnClick(801));
  EXPECT_NE(rig.form->SnapOn(), snap);
  const bool mode = rig.form->SnapModeOn(815);
  // The switch has changed although the answer is false. A caller must not take false for "nothing
  // happened" with the snap modes.
  EXPECT_FALSE(rig.form->ProcessOnClick(815)) << "the main window sees the switch too";
  EXPECT_NE(rig.form->SnapModeOn(815), mode);
  // Zoomed to 3 first, because at factor 1 the command could do nothing and still pass.
  rig.form->ZoomAt(0, true, nullptr, 3.0);
  EXPECT_TRUE(rig.form->ProcessOnClick(403));
  EXPECT_DOUBLE_EQ(rig.form->ZoomFactor(), 1.0);
}

// The selection is followed through a chain: 208 selects everything, 210 inverts that to nothing,
// 210 again brings everything back, and 209 clears it. The second inversion is needed so that 209
// has something to clear.
TEST(RectifiedImageFormProcessOnClick, SelectionCommandsSelectAndRecordTheListAgain) {
  TRctfdFormRig rig;
  uint32_t entities = 0, selected = 0;
  rig.form->Drawing()->GetEntityCount(&entities);
  // With an empty drawing every count below would be 0 and the test would prove nothing.
  ASSERT_GT(entities, 2u);
  EXPECT_TRUE(rig.form->ProcessOnClick(208));
  rig.form->Drawing()->GetSelectedCount(&selected);
  EXPECT_EQ(selected, entities);
  EXPECT_EQ(rig.tools->selected.back(), "_select");
  EXPECT_TRUE(rig.form->ProcessOnClick(210));
  rig.form->Drawing()->GetSelectedCount(&selected);
  EXPECT_EQ(selected, 0u);
  EXPECT_TRUE(rig.form->ProcessOnClick(210));
  EXPECT_TRUE(rig.form->ProcessOnClick(209));
  rig.form->Drawing()->GetSelectedCount(&selected);
  EXPECT_EQ(selected, 0u);
}

// Drawing needs the world: without it the user is offered the georeferencing, and OK runs it. The
// offer's four lines were missing from both message files, so the box showed empty lines.
TEST(RectifiedImageFormDoCmd_DrawTool, WithoutTransformOffersTheGeoreferencing) {
  for (const int32_t answer : {Win32::IDOK, Win32::IDCANCEL}) {
    SCOPED_TRACE(answer);
    VantorTesting::TScriptedDialogService dialogs;
    // With this loader each message reads as "#" and its id, so the box's text shows which
    // messages were asked for, whatever the language files say.
    const VantorTesting::TIdTextLoader texts;
    TRctfdFormRig rig(/*georeferenced=*/false);
    rig.tools->selected.clear();
    dialogs.ExpectMessageBox(answer);
    EXPECT_TRUE(rig.form->ProcessOnClick(553));
    ASSERT_EQ(dialogs.Calls().size(), 1u);
    // MB_OKCANCEL (1) together with MB_ICONINFORMATION (0x40): the user has to be able to decline
    // the offer.
    EXPECT_EQ(dialogs.Calls()[0].type, 0x41u);
    EXPECT_EQ(dialogs.Calls()[0].text, "#5330\n#5331\n#5332\n#5333");
    // The drawing tool is not chosen even after OK. The georeferencing is started in its place,
    // and drawing has to be asked for again.
    EXPECT_TRUE(rig.tools->selected.empty());
    // The form records the commands it issues itself. OK issues 904, Cancel issues none.
    EXPECT_EQ(rig.form->commands, answer == Win32::IDOK ? std::vector<uint16_t>{904} : std::vector<uint16_t>{});
  }
}

// -- Property filters -------------------------------------------------------------------------------------

struct TPropertyRig {
  // Makes a matching pair, a vector in the project and an entity in the drawing, with the same
  // starting properties. A property command must keep the two in step, so the tests below read
  // both.
  TRctfdFormRig rig;
  VantorLib::IVantorVectors* vectors = nullptr;
  // GetVectors hands out a reference of its own, which the destructor gives back. The destructor's
  // body runs before the members are destroyed, so the project is still there at that moment.
  TPropertyRig() { rig.project.rectified->GetVectors(&vectors); }
  ~TPropertyRig() { vectors->Release(); }

  // A vector and an entity of `kind` and `appId` standing for it, the only one selected.
  std::pair<TRefPtr<VantorLib::IVantorVector>, TRefPtr<Planora::ICADEntity>> Make(
      uint16_t kind, uint32_t appId, int32_t vectorKind = VantorLib::kVectorLine) {
    // The vector's kind is independent of the entity's and is a line unless the caller asks
    // otherwise, so a rectangle entity may stand on a line vector. That is enough for the filters,
    // which decide by the entity's kind and application id.
    const VantorLib::VantorVectorKind k{vectorKind, 0};
    VantorLib::IVantorVector* made = nullptr;
    EXPECT_EQ(vectors->NewVector(&k, &made, nullptr, nullptr), kOk);
    auto vector = TRefPtr<VantorLib::IVantorVector>::Adopt(made);
    Planora::ICADEntity* entity = nullptr;
    EXPECT_EQ(rig.form->Drawing()->NewEntity(kind, appId, &entity, 0), kOk);
    if (entity == nullptr || !vector) return {};
    uintptr_t runtimeId = 0;
    // The vector's runtime id, stored in the entity, is the only link between the two. The form
    // finds the vector to change through it, so without it a command could reach the entity alone.
    vector->GetRuntimeID(&runtimeId);
    entity->SetAppData(0, runtimeId, 0);
    entity->SetColor(0x123456);
    entity->SetLineWidth(5);
    entity->SetLineStyle("DOTTED");
    entity->SetLayerIndex(0);
    // The vector gets the same colour, width and style as the entity, all different from the
    // values the tests apply later, so a change on either side can be seen.
    vector->SetColor(0x123456);
    vector->SetLineWidth(5);
    vector->SetLineStyleName("DOTTED");
    // Each new pair replaces the selection. A test that needs several figures selected has to
    // select them again after the last call.
    rig.form->Drawing()->UnselectAll(nullptr, nullptr);
    entity->Select(0);
    return {vector, TRefPtr<Planora::ICADEntity>::Adopt(entity)};
  }
};

// What a property command changed: the entity's and the vector's value of that property.
std::pair<std::string, std::string> ValuesOf(uint16_t cmdId, Planora::ICADEntity& entity,
                                             VantorLib::IVantorVector& vector) {
  // Each value is returned as text, since the properties differ in type: the colour is a number,
  // the line style a name, and the width is 16 bits wide in the entity and 32 in the vector. Any
  // command without a case here, such as 5102, is read as a layer change.
  switch (cmdId) {
  case 5121: {
    uint32_t e = 0, v = 0;
    entity.GetColor(&e);
    vector.GetColor(&v);
    return {std::to_string(e), std::to_string(v)};
  }
  case 5131: {
    char e[64] = {}, v[64] = {};
    uint32_t n = sizeof e;
    entity.GetLineStyle(e, &n);
    // The length goes in as the buffer's size and may come back changed by the first call, so it
    // is set again before the second.
    n = sizeof v;
    vector.GetLineStyleName(v, &n);
    return {e, v};
  }
  case 5132: {
    int16_t e = 0;
    int32_t v = 0;
    entity.GetLineWidth(&e);
    vector.GetLineWidth(&v);
    return {std::to_string(e), std::to_string(v)};
  }
  default: {
    uint32_t e = 0, v = 0;
    entity.GetLayerIndex(&e);
    vector.GetLayerIndex(&v);
    return {std::to_string(e), std::to_string(v)};
  }
  }
}

TEST(RectifiedImageFormApplyPropertyChange, FiltersDecideByKindAndApplicationId) {
  using namespace Planora;
  struct TCase {
    uint16_t kind;
    uint32_t appId;
    uint16_t cmd;
    bool entityChanged;
    bool vectorChanged;
  };
  // The rows come in contrasts. A point takes a colour as a point vector but not as a control
  // point, and measures keep their own colour and style. Texts take a colour but no line style.
  // The layer command 5102 accepts even control points and known measures, because any figure may
  // move to another layer.
  const TCase cases[] = {
      {kCADKindPoint, kAppIdControlPoint, 5121, false, false},
      {kCADKindPoint, kAppIdPointVector, 5121, true, true},
      {kCADKindLine, kAppIdKnownMeasure, 5121, false, false},
      {kCADKindLine, kAppIdComputedMeasure, 5121, false, false},
      {kCADKindLine, kAppIdLineVector, 5121, true, true},
      {kCADKindPolyline, kAppIdOpenPolyline, 5121, true, true},
      {kCADKindRect, kAppIdVector, 5121, true, true},
      {kCADKindText, kAppIdVector, 5121, true, true},
      {kCADKindLine, kAppIdComputedMeasure, 5131, false, false},
      {kCADKindLine, kAppIdLineVector, 5131, true, true},
      {kCADKindCircle, kAppIdVector, 5131, true, true},
      {kCADKindText, kAppIdVector, 5131, false, false},
      {kCADKindPoint, kAppIdPointVector, 5131, false, false},
      {kCADKindLine, kAppIdKnownMeasure, 5132, false, false},
      {kCADKindSpline, kAppIdVector, 5132, true, true},
      {kCADKindPoint, kAppIdControlPoint, 5102, true, true},
      {kCADKindLine, kAppIdKnownMeasure, 5102, true, true},
  };
  TPropertyRig props;
  VantorLib::IVantorLayers* layers = nullptr;
  ASSERT_EQ(props.vectors->GetLayers(&layers), kOk);
  const auto heldLayers = TRefPtr<VantorLib::IVantorLayers>::Adopt(layers);
  uint32_t layerCount = 0;
  layers->GetCount(&layerCount);
  TMnFormLinkData block;
  ASSERT_TRUE(MainFormDataLinker().GetCurrentLinkData(props.rig.form, nullptr, nullptr, &block));
  // A property in the block counts only while its flag is set. All four are switched on, so that a
  // row with no change is due to the filter and not to the block.
  block.flags |= kLinkColor | kLinkLineStyle | kLinkLineWidth | kLinkLayer;
  block.colorKind = kColorIndex;
  block.colorValue = 3;
  block.lineStyleKind = kLineStyleNamed;
  std::strcpy(block.lineStyleName, "DASHED");
  block.widthKind = kWidthUnits;
  block.widthValue = 9;
  block.layerKind = kLayerIndexKind;
  // New pairs are made on layer 0, so layer 1 is a real move. With a single layer there is no
  // other target and the index stays 0.
  block.layerIndex = layerCount > 1 ? 1 : 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " id " << c.appId << " command " << c.cmd);
    // The colour command hands the selection's properties back to the current block.
    ASSERT_TRUE(MainFormDataLinker().SetCurrentLinkData(props.rig.form, block, false));
    auto [vector, entity] = props.Make(c.kind, c.appId);
    ASSERT_TRUE(entity && vector);
    // The values are read before and after, and the row says only whether they differ. The new
    // colour is given as an index, so its stored form need not be known here.
    const auto before = ValuesOf(c.cmd, *entity.get(), *vector.get());
    EXPECT_TRUE(props.rig.form->ProcessOnClick(c.cmd));
    const auto after = ValuesOf(c.cmd, *entity.get(), *vector.get());
    // The pair stands on layer 0 already and would move to layer 0, so neither value could change
    // even though the command was accepted.
    if (c.cmd == 5102 && block.layerIndex == 0) continue; // one layer only: nothing to move to
    EXPECT_EQ(after.first != before.first, c.entityChanged);
    EXPECT_EQ(after.second != before.second, c.vectorChanged);
  }
}

TEST(RectifiedImageFormApplyPropertyChange, ABlockWithoutThePropertyChangesNothing) {
  TPropertyRig props;
  TMnFormLinkData block;
  ASSERT_TRUE(MainFormDataLinker().GetCurrentLinkData(props.rig.form, nullptr, nullptr, &block));
  // Colour 3 is still filled in below, but without its flag the block says nothing about the
  // colour. The command must go by the flag and leave 0x123456 alone.
  block.flags &= ~kLinkColor;
  block.colorKind = kColorIndex;
  block.colorValue = 3;
  ASSERT_TRUE(MainFormDataLinker().SetCurrentLinkData(props.rig.form, block, false));
  auto [vector, entity] = props.Make(Planora::kCADKindLine, kAppIdLineVector);
  ASSERT_TRUE(entity);
  EXPECT_TRUE(props.rig.form->ProcessOnClick(5121));
  uint32_t color = 0;
  entity->GetColor(&color);
  EXPECT_EQ(color, 0x123456u);
}

// The font is kept twice, in the entity's settings and in the vector's, under different field
// names. One command must write every part to both, or the text would look different once the
// drawing is rebuilt from the vectors.
TEST(RectifiedImageFormApplyFontChange, TextEntityAndItsVectorTakeTheSameFont) {
  TPropertyRig props;
  // Here the vector must be a text too, since its font settings are read back below.
  auto [vector, entity] = props.Make(Planora::kCADKindText, kAppIdVector, VantorLib::kVectorText);
  ASSERT_TRUE(entity);
  // 14.5 points, a tenth, and the largest height the toolbar's size field takes.
  for (const int32_t height : {145, 1, std::numeric_limits<int32_t>::max()}) {
    SCOPED_TRACE(height);
    TMnFormLinkData block;
    ASSERT_TRUE(MainFormDataLinker().GetCurrentLinkData(props.rig.form, nullptr, nullptr, &block));
    block.flags |= kLinkTextStyle;
    block.textStyleKind = kTextSame;
    block.textStyle = {};
    // The record was just cleared, which also cleared its size, so the size is set again before
    // the block is handed over.
    block.textStyle.size = sizeof block.textStyle;
    std::strcpy(block.textStyle.faceName, "Courier");
    block.textStyle.height = height;
    block.textStyle.secondValue = 30;
    // Bold, an alignment value of 1 (centre) and a further value in the low bits are combined, so
    // a part of the word lost on the way to either side would show.
    block.textStyle.flags = 2 | Pictal::kText2PBold | (1u << Pictal::kText2PAlignShift);
    ASSERT_TRUE(MainFormDataLinker().SetCurrentLinkData(props.rig.form, block, false));
    EXPECT_TRUE(props.rig.form->ProcessOnClick(5111));
    Planora::CADEntityTextFontSettings shown{};
    shown.size = sizeof shown;
    // The font settings are not part of the general entity interface, so the entity is cast to its
    // text form first. A null result would mean that it is no text.
    auto* text = Fundal::CastTo<Planora::ICADEntityText, Planora::ICADEntityTextImp>(entity.get());
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->GetFontSettings(&shown), kOk);
    Pictal::GfxDrawTargetText2PFontSettings stored{};
    stored.size = sizeof stored;
    ASSERT_EQ(vector->GetFontSettings(&stored), kOk);
    EXPECT_STREQ(shown.face, "Courier");
    EXPECT_STREQ(stored.faceName, "Courier");
    EXPECT_EQ(shown.height, height);
    EXPECT_EQ(stored.height, height);
    EXPECT_EQ(shown.secondSize, 30);
    EXPECT_EQ(stored.secondValue, 30) << "entity and vector alike";
    // The entity calls this field `style` and the vector `flags`, yet both must hold the very same
    // bits.
    EXPECT_EQ(shown.style, block.textStyle.flags);
    EXPECT_EQ(stored.flags, block.textStyle.flags);
  }
}

// -- Open and close ---------------------------------------------------------------------------------------

bool SplineClosed(Planora::ICADEntity& entity) {
  auto* spline = Fundal::CastTo<Planora::ICADEntitySpline, Planora::ICADEntitySplineImp>(&entity);
  return spline != nullptr && spline->CheckClosed() == kOk;
}
// The same question asked of the stored vector. It is kept apart from the entity's answer because
// the command has to change both.
bool SplineVectorClosed(VantorLib::IVantorVector& vector) {
  auto* spline = Fundal::CastTo<VantorLib::IVantorVectorSpline, VantorLib::IVantorVectorSplineImp>(&vector);
  return spline != nullptr && spline->IsClosed() == kOk;
}
// For the polyline only the entity is asked this way. The stored vector shows its state by its
// kind, polygon or polyline.
bool PolylineClosed(Planora::ICADEntity& entity) {
  auto* polyline = Fundal::CastTo<Planora::ICADEntityPolyline, Planora::ICADEntityPolylineImp>(&entity);
  return polyline != nullptr && polyline->CheckClosed() == kOk;
}

// Four figures, an open and a closed one of each sort, are selected together and one mode is
// applied. Mode 0 turns each of them round. Mode 1 closes the open polyline and opens the closed
// spline, and mode 2 closes only the open spline. A closed polyline is opened by mode 0 alone.
TEST(RectifiedImageFormDoCmd_OpenCloseFig, ModesOpenAndCloseAsTheyShould) {
  struct TCase {
    int32_t mode;
    bool openPolylineCloses, closedPolylineOpens, openSplineCloses, closedSplineOpens;
  };
  const TCase cases[] = {
      {0, true, true, true, true},
      {1, true, false, false, true},
      {2, false, false, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.mode);
    TPropertyRig props;
    Planora::ICADDrawing* drawing = props.rig.form->Drawing();
    drawing->UnselectAll(nullptr, nullptr);
    struct TFigure {
      int32_t kind;
      bool closed;
      TRefPtr<VantorLib::IVantorVector> vector;
      TRefPtr<Planora::ICADEntity> entity;
    };
    // The order matters: `expected` further down lists its answers in the same order and is read
    // by the same index.
    std::vector<TFigure> figures{{VantorLib::kVectorPolyline, false, {}, {}},
                                 {VantorLib::kVectorPolygon, true, {}, {}},
                                 {VantorLib::kVectorSpline, false, {}, {}},
                                 {VantorLib::kVectorSpline, true, {}, {}}};
    for (TFigure& f : figures) {
      const VantorLib::VantorVectorKind k{f.kind, 0};
      VantorLib::IVantorVector* vector = nullptr;
      ASSERT_EQ(props.vectors->NewVector(&k, &vector, nullptr, nullptr), kOk);
      f.vector = TRefPtr<VantorLib::IVantorVector>::Adopt(vector);
      for (const T_POINT2D p : {T_POINT2D{10, 10}, T_POINT2D{50, 10}, T_POINT2D{50, 60}, T_POINT2D{10, 60}}) {
        // The world point is given the pixel's own coordinates and a Z of 0. Only the number of
        // vertices and their closing matter here.
        const VantorLib::VantorVectorVertex v{sizeof v, p, {p.x, p.y, 0}};
        ASSERT_EQ(vector->AddVtx(&v, nullptr), kOk);
      }
      // A spline stores its closing as a switch of its own, while for polylines the kind chosen
      // above already says it. It is set before the entity is made, so that the entity starts in
      // the same state as its vector.
      if (f.kind == VantorLib::kVectorSpline)
        Fundal::CastTo<VantorLib::IVantorVectorSpline, VantorLib::IVantorVectorSplineImp>(vector)->SetIsClosed(
            f.closed ? 1 : 0);
      Planora::ICADEntity* entity = nullptr;
      ASSERT_EQ(VectorToCADEntity(drawing, vector, &entity), kOk);
      f.entity = TRefPtr<Planora::ICADEntity>::Adopt(entity);
      entity->Select(0);
    }
    const bool changed = props.rig.form->DoCmd_OpenCloseFig(c.mode);
    const bool expected[] = {c.openPolylineCloses, c.closedPolylineOpens, c.openSplineCloses, c.closedSplineOpens};
    bool any = false;
    for (size_t i = 0; i < figures.size(); ++i) {
      SCOPED_TRACE(i);
      const TFigure& f = figures[i];
      // The expected state is the starting one, turned round where a change is due: a closed
      // figure that changes ends open (true != true is false), and one that does not stays closed
      // (true != false is true).
      const bool nowClosed = f.closed != expected[i];
      any = any || expected[i];
      if (f.kind == VantorLib::kVectorSpline) {
        EXPECT_EQ(SplineClosed(*f.entity.get()), nowClosed);
        EXPECT_EQ(SplineVectorClosed(*f.vector.get()), nowClosed);
      } else {
        EXPECT_EQ(PolylineClosed(*f.entity.get()), nowClosed);
        VantorLib::VantorVectorKind kind{};
        f.vector->GetKind(&kind);
        // Closing a polyline changes the kind of the stored vector to polygon, and opening it
        // changes the kind back.
        EXPECT_EQ(kind.kind, nowClosed ? VantorLib::kVectorPolygon : VantorLib::kVectorPolyline);
      }
    }
    // The command answers whether it changed at least one figure. Each of the three modes changes
    // something here, so true is expected every time.
    EXPECT_EQ(changed, any);
  }
}

// -- Georeferencing, recalculation, layers ------------------------------------------------------------------

VantorLib::VantorRctfdMeasure ComputedMeasure(VantorLib::IVantorRectifiedImage* image) {
  // Reads the image's first computed measure, the one the rig draws from (10, 10) to (10, 210).
  // The size is filled in first, as with the other records handed to the library. A failure is
  // only noted, since ASSERT cannot be used in a function that returns a value.
  VantorLib::VantorRctfdMeasure m{};
  m.size = sizeof m;
  EXPECT_EQ(image->GetComputedMeasure(0, &m), kOk);
  return m;
}

TEST(RectifiedImageFormDoCmd_GeoRef, TheNewTransformReachesWindowAndDrawTargetAndWorldValues) {
  VantorTesting::TScriptedDialogService dialogs;
  TRctfdFormRig rig(/*georeferenced=*/false);
  ASSERT_EQ(rig.form->Transform(), nullptr);
  const auto transform = Testing::MakeTransform({{0, 0}, {100, 0}, {0, 100}, {100, 100}});
  // The script takes the wizard's place: it puts the transform on the image and closes the dialog
  // with 1. What is tested is what the form does after the dialog has closed.
  dialogs.ExpectRunModal([&](QDialog& dialog) {
    EXPECT_EQ(rig.project.rectified->SetRotoTrans(transform.get()), kOk);
    dialog.done(1);
    return 1;
  });
  EXPECT_TRUE(rig.form->ProcessOnClick(904));
  ASSERT_NE(rig.form->Transform(), nullptr);
  // The very same object is expected, not an equal one, so that what is drawn and what is measured
  // cannot drift apart.
  EXPECT_EQ(rig.form->DrawTargetParms().transform, rig.form->Transform());
  EXPECT_EQ(rig.tools->selected.back(), "_select");
  // The computed measure (10, 10)-(10, 210) is 2 m long at 1 cm a pixel.
  const VantorLib::VantorRctfdMeasure m = ComputedMeasure(rig.project.rectified);
  // 200 pixels at 0.01 m each. The flag checked next matters as much as the number, since it tells
  // a reader which unit the length is in.
  EXPECT_NEAR(m.length, 2.0, 1e-9);
  EXPECT_NE(m.flags & VantorLib::kMeasureInMetres, 0u);
  VantorLib::IVantorVectors* vectors = nullptr;
  ASSERT_EQ(rig.project.rectified->GetVectors(&vectors), kOk);
  const auto held = TRefPtr<VantorLib::IVantorVectors>::Adopt(vectors);
  VantorLib::IVantorVector* vector = nullptr;
  ASSERT_EQ(vectors->GetVectorByIndex(1, &vector), kOk);
  const auto heldVector = TRefPtr<VantorLib::IVantorVector>::Adopt(vector);
  VantorLib::VantorVectorVertex v{};
  v.size = sizeof v;
  ASSERT_EQ(vector->GetVtx(1, &v), kOk);
  // The expected world point is worked out from the vertex's own pixel, so the check holds
  // wherever the rig has drawn the figure.
  const T_POINT2D world = Testing::CentimetreWorldOf(v.image);
  EXPECT_NEAR(v.world.x, world.x, 1e-6);
  EXPECT_NEAR(v.world.y, world.y, 1e-6);
}

// Figures drawn before the image was georeferenced (their world points its pixels) take the map's world
// points when the wizard applies it, so the project saved then opens with that map as the drawing's, at the
// origin and at survey coordinates: nothing is left out.
TEST(RectifiedImageFormDoCmd_GeoRef, FiguresDrawnBeforeTheGeoreferenceOpenWithItAsTheirMap) {
  for (const T_POINT2D& offset : {T_POINT2D{0, 0}, T_POINT2D{5e5, 5e6}}) {
    SCOPED_TRACE(offset.x);
    VantorTesting::TScriptedDialogService dialogs;
    TRctfdFormRig rig(/*georeferenced=*/false);
    Pictal::GfxRotoTransStreamableCoeffs coeffs{};
    coeffs.size = sizeof coeffs;
    coeffs.mode = 1;
    // The last two values move the map, and the six before them are the same in both passes. At
    // 5e5 and 5e6 the world coordinates are large, and small rounding differences between figure
    // and map weigh more.
    const double c[8] = {0, 0, 0.01, 0.001, 0.012, -0.0005, offset.x, offset.y};
    std::copy(std::begin(c), std::end(c), coeffs.coeffs);
    const auto map = TRefPtr<Pictal::IGfxRotoTransImp>::Adopt(new Pictal::IGfxRotoTransImp());
    ASSERT_EQ(map->InitFromStreamableCoeffs(&coeffs), kOk);
    dialogs.ExpectRunModal([&](QDialog& dialog) {
      // The map is set while the dialog is open. The figures must follow when 904 finishes, before
      // the project is saved.
      EXPECT_EQ(rig.project.rectified->SetRotoTrans(map.get()), kOk);
      dialog.done(1);
      return 1;
    });
    EXPECT_TRUE(rig.form->ProcessOnClick(904));
    const OrtivexTest::TTempFolder folder;
    const std::string path = folder.File("site.vpj");
    ASSERT_EQ(rig.project.project->SaveToFile(path.c_str(), 0), kOk);
    // A second, empty project reads the file, so the checks see only what was really written and
    // nothing still held in memory.
    const VantorLib::Testing::ProjectPtr read = VantorLib::Testing::MakeProject();
    ASSERT_EQ(read->LoadFromFile(path.c_str(), nullptr), kOk);
    // The load keeps a list of what it had to leave out. A figure whose world points did not agree
    // with the map would appear there.
    EXPECT_TRUE(read->TakeLoadOmissions().empty());
    VantorLib::VS_CMPIMAGE* record = nullptr;
    uint32_t srcId = 0;
    rig.project.source->GetID(&srcId);
    // The ids of the project that was saved find the same image in the one that was read, as ids
    // are kept in the file.
    ASSERT_EQ(read->GetCmpImageRecByID(srcId, rig.ComputedId(), &record, nullptr), kOk);
    EXPECT_NE(record->rotoTrans, nullptr) << "opened georeferenced";
  }
}

// Removed, the georeference leaves every figure's world points the pixels at once, and a computed
// measure's length in pixels; a control point keeps the X, Y and Z typed for it. Every figure used to
// keep world points in the removed georeference until it was edited, so one drawing held metres and
// pixels side by side.
TEST(RectifiedImageFormDoCmd_GeoRef, ARemovedTransformLeavesWindowDrawTargetAndEveryFigureInPixels) {
  VantorTesting::TScriptedDialogService dialogs;
  TRctfdFormRig rig;
  ASSERT_NE(rig.form->Transform(), nullptr);
  VantorLib::IVantorRectifiedImage& image = *rig.project.rectified;
  // The two control points are copied before the georeference goes, to be compared field by field
  // at the end.
  std::vector<VantorLib::VantorRctfdGCPoint> typed(2);
  for (uint32_t i = 0; i < typed.size(); ++i) {
    typed[i].size = sizeof typed[i];
    ASSERT_EQ(image.GetGCPoint(i, &typed[i]), kOk);
  }
  // The figures in metres first, as the georeference gives them.
  EXPECT_TRUE(rig.form->ProcessOnClick(901));
  ASSERT_NEAR(ComputedMeasure(rig.project.rectified).length, 2.0, 1e-9);
  dialogs.ExpectRunModal([&](QDialog& dialog) {
    dialog.done(1); // the wizard took the transform away; removing keeps it so
    return 1;
  });
  EXPECT_TRUE(rig.form->ProcessOnClick(904));
  EXPECT_EQ(rig.form->Transform(), nullptr);
  EXPECT_EQ(rig.form->DrawTargetParms().transform, nullptr);
  VantorLib::IVantorVectors* vectors = nullptr;
  ASSERT_EQ(image.GetVectors(&vectors), kOk);
  const auto held = TRefPtr<VantorLib::IVantorVectors>::Adopt(vectors);
  uint32_t count = 0, vertices = 0;
  vectors->GetCount(&count);
  for (uint32_t i = 0; i < count; ++i) {
    VantorLib::IVantorVector* vector = nullptr;
    ASSERT_EQ(vectors->GetVectorByIndex(i, &vector), kOk);
    const auto heldVector = TRefPtr<VantorLib::IVantorVector>::Adopt(vector);
    uint32_t n = 0;
    vector->GetVtxCount(&n);
    // The vertices of all vectors are counted along the way, so the check after the loops can tell
    // that at least one was compared.
    for (uint32_t k = 0; k < n; ++k, ++vertices) {
      VantorLib::VantorVectorVertex v{};
      v.size = sizeof v;
      ASSERT_EQ(vector->GetVtx(k, &v), kOk);
      // Exact equality is right here: with no transform the world point is the pixel itself and no
      // arithmetic comes between them.
      EXPECT_EQ(v.world.x, v.image.x) << "vector " << i << " vertex " << k;
      EXPECT_EQ(v.world.y, v.image.y) << "vector " << i << " vertex " << k;
    }
  }
  EXPECT_GT(vertices, 0u);
  // The computed measure (10, 10)-(10, 210) in pixels.
  const VantorLib::VantorRctfdMeasure m = ComputedMeasure(rig.project.rectified);
  EXPECT_NEAR(m.length, 200.0, 1e-9);
  // The length and its unit flag have to change together. 200 with the metres flag still set would
  // read as 200 m.
  EXPECT_EQ(m.flags & VantorLib::kMeasureInMetres, 0u);
  for (uint32_t i = 0; i < typed.size(); ++i) {
    VantorLib::VantorRctfdGCPoint point{};
    point.size = sizeof point;
    ASSERT_EQ(image.GetGCPoint(i, &point), kOk);
    // The control points are the exception: their object coordinates were typed by the user and do
    // not come from the transform, so removing it must not touch them.
    EXPECT_EQ(point.objPt.x, typed[i].objPt.x) << point.code;
    EXPECT_EQ(point.objPt.y, typed[i].objPt.y) << point.code;
    EXPECT_EQ(point.objPt.z, typed[i].objPt.z) << point.code;
  }
}

// The wizard cancelled on its first page, on an image with a georeference and on one without: the
// project stays unmodified, the georeference and every figure's world points as they were. Every
// figure and computed measure used to be measured again under the georeference put back, which marked
// the project modified: closing it asked to save what nobody had changed.
TEST(RectifiedImageFormDoCmd_GeoRef, CancelledOnItsFirstPageLeavesTheProjectUnmodified) {
  for (const bool georeferenced : {true, false}) {
    SCOPED_TRACE(georeferenced ? "georeferenced" : "not georeferenced");
    VantorTesting::TScriptedDialogService dialogs;
    TRctfdFormRig rig(georeferenced);
    const VantorLib::VantorRctfdMeasure before = ComputedMeasure(rig.project.rectified);
    // Building the rig changes the project, so the mark is cleared here. Whatever sets it
    // afterwards is the command's doing.
    rig.project.project->SetModified(0);
    dialogs.ExpectRunModal([&](QDialog& dialog) {
      // Unlike the tests before it, this one presses a button of the real wizard, so the wizard's
      // own way of cancelling is run too.
      EXPECT_NE(dynamic_cast<TGeoRefWizardDlg*>(&dialog), nullptr);
      VantorTesting::Click(dialog, "CancelButton");
      return 2;
    });
    EXPECT_TRUE(rig.form->ProcessOnClick(904));
    // Asked before the measure is read again, so that the answer covers the command alone.
    EXPECT_EQ(rig.project.project->CheckModified(), Fundal::kNo);
    EXPECT_EQ(rig.form->Transform() != nullptr, georeferenced);
    const VantorLib::VantorRctfdMeasure after = ComputedMeasure(rig.project.rectified);
    // Compared exactly, because a measure left alone keeps every bit, while one measured again
    // might differ in the last place.
    EXPECT_EQ(after.length, before.length);
    EXPECT_EQ(after.flags, before.flags);
  }
}

TEST(RectifiedImageFormDoCmd_RecalcAll, LengthsInWorldUnitsOnlyWithATransform) {
  for (const bool georeferenced : {true, false}) {
    SCOPED_TRACE(georeferenced);
    TRctfdFormRig rig(georeferenced);
    VantorLib::VantorRctfdMeasure m = ComputedMeasure(rig.project.rectified);
    // A false length and the opposite unit flag are stored first, so the recalculation has to
    // correct both. With values that were already right it could do nothing and still pass.
    m.length = 77;
    m.flags = georeferenced ? 0 : VantorLib::kMeasureInMetres;
    ASSERT_EQ(rig.project.rectified->SetComputedMeasure(0, &m), kOk);
    EXPECT_TRUE(rig.form->ProcessOnClick(901));
    m = ComputedMeasure(rig.project.rectified);
    // The same 200 pixels: 2 m at 1 cm a pixel with the georeference, 200 without it.
    EXPECT_NEAR(m.length, georeferenced ? 2.0 : 200.0, 1e-9);
    EXPECT_EQ((m.flags & VantorLib::kMeasureInMetres) != 0, georeferenced);
  }
}

TEST(RectifiedImageFormDoCmd_LayersSetup, NewInputTakesTheCurrentLayerAndTheDrawingIsRebuilt) {
  VantorTesting::TScriptedDialogService dialogs;
  TRctfdFormRig rig;
  VantorLib::IVantorVectors* vectors = nullptr;
  ASSERT_EQ(rig.project.rectified->GetVectors(&vectors), kOk);
  const auto held = TRefPtr<VantorLib::IVantorVectors>::Adopt(vectors);
  VantorLib::IVantorLayers* layers = nullptr;
  ASSERT_EQ(vectors->GetLayers(&layers), kOk);
  const auto heldLayers = TRefPtr<VantorLib::IVantorLayers>::Adopt(layers);
  // Counted before the stray entity is added, so that equality at the end means the stray is gone
  // and each recorded figure is back.
  uint32_t entities = 0;
  rig.form->Drawing()->GetEntityCount(&entities);
  // An entity with no record behind it goes with the rebuild.
  Planora::ICADEntity* stray = nullptr;
  ASSERT_EQ(rig.form->Drawing()->NewEntity(Planora::kCADKindLine, 1, &stray, 0), kOk);
  // Gives up only the reference received from NewEntity. The drawing keeps the entity until it is
  // rebuilt.
  stray->Release();
  uint32_t layerCount = 0;
  layers->GetCount(&layerCount);
  // The script does what a user would do in the layer dialog: it adds a layer and makes it the
  // current one. The form must pick this up once the dialog returns.
  dialogs.ExpectRunModal([&](QDialog&) {
    VantorLib::VantorLayerSettings layer{};
    layer.size = sizeof layer;
    layer.flags = VantorLib::kLayerVisible;
    std::strcpy(layer.name, "walls");
    std::strcpy(layer.lineStyle, "CONTINUOUS");
    uint32_t index = 0;
    EXPECT_EQ(layers->AddLayer(&layer, &index), kOk);
    EXPECT_EQ(layers->SetCurrentLayer(index), kOk);
    return 1;
  });
  EXPECT_TRUE(rig.form->ProcessOnClick(771));
  TMnFormLinkData block;
  ASSERT_TRUE(MainFormDataLinker().GetLinkData(rig.form, 0, block));
  EXPECT_NE(block.flags & kLinkLayer, 0u);
  EXPECT_EQ(block.layerKind, kLayerIndexKind);
  // A new layer goes to the end of the list, so its index is the number of layers there were
  // before: with one layer, the new one has index 1.
  EXPECT_EQ(block.layerIndex, static_cast<int32_t>(layerCount));
  uint32_t after = 0;
  rig.form->Drawing()->GetEntityCount(&after);
  EXPECT_EQ(after, entities);
}

// -- Z, elevation, solid ----------------------------------------------------------------------------------

TEST(RectifiedImageFormDoCmd_SetSolidPosNeg, TheDocumentsSignGoesToTheSelectedVectors) {
  TPropertyRig props;
  auto [vector, entity] = props.Make(Planora::kCADKindLine, kAppIdLineVector);
  ASSERT_TRUE(entity);
  Contara::TaggedValSetValue sign{};
  sign.size = sizeof sign;
  // The document keeps this sign under tag 5 as a signed integer. The command takes no value of
  // its own but reads it from there, so it has to be stored before the command runs.
  sign.tag = 5;
  sign.type = Contara::kTaggedValSInt;
  sign.count = 1;
  sign.data.asSInt = -1;
  ASSERT_EQ(props.rig.form->DocumentSettings()->ReplaceValueByTag(&sign), kOk);
  EXPECT_TRUE(props.rig.form->ProcessOnClick(706));
  // The vector holds only a flag and not the number: -1 in the document becomes flag 4 on each
  // selected vector.
  EXPECT_EQ(vector->CheckFlag(4u), kOk) << "negative solid";
}

TEST(RectifiedImageFormDoCmd_ZEPNParms, DefaultsGoToTheDocumentAndValuesToTheSelection) {
  // The same values are typed in both passes and only the button differs, so Cancel is shown to
  // drop both fields.
  for (const bool ok : {true, false}) {
    SCOPED_TRACE(ok);
    VantorTesting::TScriptedDialogService dialogs;
    TPropertyRig props;
    auto [vector, entity] = props.Make(Planora::kCADKindLine, kAppIdLineVector);
    ASSERT_TRUE(entity);
    dialogs.ExpectDialog<TZEPNDialog>([ok](TZEPNDialog& shown) {
      VantorTesting::TypeText(shown, "ZDefEdit", "4.5");
      VantorTesting::TypeText(shown, "ZSelEdit", "7.25");
      VantorTesting::Click(shown, ok ? "OkButton" : "CancelButton");
    });
    EXPECT_TRUE(props.rig.form->ProcessOnClick(708));
    double z = 0;
    // The default Z lies in the document's settings under tag 1. It is for figures still to be
    // drawn, which is why it is checked apart from the selected figure's own Z.
    props.rig.form->DocumentSettings()->EasyGetFloatValue(nullptr, 1, &z);
    EXPECT_EQ(z, ok ? 4.5 : 0.0);
    double entityZ = 0;
    entity->GetZ(&entityZ);
    EXPECT_EQ(entityZ, ok ? 7.25 : 0.0);
  }
}

// "@ step" gives the first selected figure's Z to it again and each next one the Z before it plus the step.
// Steps that would carry a figure past 1E15, the largest coordinate a project holds, were applied and shown
// and then lost at the save, which wrote the default Z: now they are refused naming the Z they would give,
// and nothing changes (neither the figures nor the defaults typed with them).
TEST(RectifiedImageFormDoCmd_ZEPNParms, StepsGoFromTheFirstZAndAreRefusedPastTheLargestCoordinate) {
  struct Case {
    const char* name;
    std::vector<double> before; // the selected figures' Z, in selection order
    const char* typed;
    std::vector<double> after; // empty: refused, the Z unchanged
    const char* refusedZ;      // the Z the refusal names
  };
  // The old Z of every figure but the first is ignored: {10, 4, 7} with "@2" gives 10, 12, 14. The
  // limit itself is allowed: 4e14 + 2 * 3e14 is exactly 1e15. A refusal names the last figure's
  // value: 9e14 in steps of 9e14 passes the limit at the second figure with 1.8e15, yet the text
  // says 2.7E15.
  const Case cases[] = {
      {"StepsFromTheFirst", {10, 4, 7}, "@2", {10, 12, 14}, nullptr},
      {"OneFigureKeepsItsZ", {3}, "@1", {3}, nullptr},
      {"NegativeStep", {0, 5, 5}, "@-2.5", {0, -2.5, -5}, nullptr},
      {"LastStepOnTheLargest", {4e14, 0, 0}, "@3e14", {4e14, 7e14, 1e15}, nullptr},
      {"AbsoluteAtTheLargest", {1, 2, 3}, "1e15", {1e15, 1e15, 1e15}, nullptr},
      {"StepsPastTheLargest", {9e14, 9e14, 9e14}, "@9e14", {}, "2.7E15"},
      {"StepsPastTheLeast", {-5e14, 0, 0}, "@-3e14", {}, "-1.1E15"},
      {"OneStepPast", {1e15, 0}, "@1", {}, "1.000000000000001E15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VantorTesting::TScriptedDialogService dialogs;
    TPropertyRig props;
    std::vector<std::pair<TRefPtr<VantorLib::IVantorVector>, TRefPtr<Planora::ICADEntity>>> made;
    for (const double z : c.before) {
      made.push_back(props.Make(Planora::kCADKindLine, kAppIdLineVector));
      ASSERT_TRUE(made.back().second);
      // The starting Z is given to the entity and to its vector alike, so a refusal can be checked
      // on both sides.
      made.back().second->SetZ(z);
      made.back().first->SetZ(z);
    }
    props.rig.form->Drawing()->UnselectAll(nullptr, nullptr);
    // Steps are dealt out in selection order, so the figures are selected one by one in the order
    // of the row.
    for (auto& figure : made) figure.second->Select(0);
    dialogs.ExpectDialog<TZEPNDialog>([&c](TZEPNDialog& shown) {
      VantorTesting::TypeText(shown, "ZDefEdit", "4.5");
      VantorTesting::TypeText(shown, "ZSelEdit", c.typed);
      VantorTesting::Click(shown, "OkButton");
    });
    // A refusal opens a message box after the dialog, so its answer is queued second, and only for
    // the rows that expect one.
    if (c.refusedZ != nullptr) dialogs.ExpectMessageBox(Win32::IDOK);
    EXPECT_TRUE(props.rig.form->ProcessOnClick(708));
    // Refusing is all or nothing: each figure keeps its old Z, including those whose new value
    // would still have been within the limit.
    const std::vector<double>& expected = c.refusedZ != nullptr ? c.before : c.after;
    for (size_t i = 0; i < made.size(); ++i) {
      double entityZ = -1, vectorZ = -1;
      made[i].second->GetZ(&entityZ);
      made[i].first->GetZ(&vectorZ);
      EXPECT_EQ(entityZ, expected[i]) << i;
      EXPECT_EQ(vectorZ, expected[i]) << i;
    }
    double defaultZ = -1;
    props.rig.form->DocumentSettings()->EasyGetFloatValue(nullptr, 1, &defaultZ);
    // The default was typed in the same dialog, so a refusal drops it as well and leaves 0.
    EXPECT_EQ(defaultZ, c.refusedZ != nullptr ? 0.0 : 4.5);
    const size_t boxes = c.refusedZ != nullptr ? 2u : 1u;
    ASSERT_EQ(dialogs.Calls().size(), boxes);
    if (c.refusedZ != nullptr) {
      // The first line names the Z that would have been reached, the second the range allowed. The
      // calls are numbered from 0, and the dialog itself is number 0.
      EXPECT_EQ(dialogs.Calls()[1].text, Toolra::FormatChecked(GetAppMessage(kMsgSteppedZPastLimit), {c.refusedZ}) +
                                             "\n" + Toolra::FormatChecked(GetAppMessage(513), {"-1E15", "1E15"}));
      EXPECT_EQ(dialogs.Calls()[1].type, Win32::MB_OK | Win32::MB_ICONERROR);
    }
  }
}

// -- The project window's maker -------------------------------------------------------------------------------

TEST(NewProjectImageWindow, ARectifiedImageOpensInTheRectifiedImageWindow) {
  VantorTesting::TProjectWindowRig rig;
  // The maker is a replaceable function pointer. The test goes through the project window, so it
  // first makes sure that the pointer leads to the function meant here.
  ASSERT_EQ(NewProjectImageWindow, &NewSubjectImageWindow);
  // The factory is asked for tools when a rectified image window is made, so it must be set before
  // the window opens.
  SetRctfdToolOwnerFactory([](TRectifiedImageForm&) { return new Testing::TRecordingTools(); });
  rig.Window().DoCmd_AddSrcImage(VantorTesting::TProjectWindowRig::MakeImage(rig.PrjFolder() + "p.bmp", 40, 30));
  const uint32_t cmp = rig.AddComputed(1, VantorTesting::TProjectWindowRig::MakeImage(rig.PrjFolder() + "p_R1.bmp", 40, 30));
  QWidget* computed = rig.Window().OpenCmpImageForm(1, cmp);
  QWidget* source = rig.Window().OpenSrcImageForm(1);
  // Put back before the first ASSERT below: a failed ASSERT returns at once and would leave the
  // recording tools in place for the tests that follow.
  SetRctfdToolOwnerFactory(nullptr);
  auto* window = dynamic_cast<TRectifiedImageForm*>(computed);
  ASSERT_NE(window, nullptr);
  EXPECT_NE(window->RectifiedImage(), nullptr) << "the window holds the project's image";
  ASSERT_NE(source, nullptr);
  // The source image goes through the same maker but must get another kind of window, which shows
  // that the choice is made by the image and not fixed.
  EXPECT_EQ(dynamic_cast<TRectifiedImageForm*>(source), nullptr);
  EXPECT_EQ(rig.Window().ImgFormCount(), 2u);
  // Both windows are closed while the rig still holds the project whose images they show.
  rig.Window().CloseAllImgForms();
  EXPECT_EQ(rig.Window().ImgFormCount(), 0u);
}

TEST(NewProjectImageWindow, AnUnknownSourceImageMakesNoWindow) {
  VantorTesting::TProjectWindowRig rig;
  auto* raster = new Pixora::ILTRasterImageImp(nullptr);
  ASSERT_EQ(raster->CreateNew(8, 8, 24, nullptr), kOk);
  // The project has no source image 77, so there is nothing a window could show. The maker answers
  // null, even though the raster it was handed is a valid one.
  EXPECT_EQ(NewRectifiedImageWindow(nullptr, {&rig.Project(), 77, 3, "x.bmp"}, raster), nullptr);
}

} // namespace
} // namespace Vantor
