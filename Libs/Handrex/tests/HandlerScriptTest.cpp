// Every handler driven through the command manager, real tools and a fake window, in both languages
// (typing key letters, which both accept): what a script of typed lines, toolbar picks and mouse
// events makes the handlers do. Each row gives the whole journal: prompts and printed messages by id,
// the processor's standard messages, clicks with their device, image and real coordinates, keys and
// finish actions sent to the tools, finished tools, application commands and settings, and at the end
// which commands are left running.
//
// Windows: a source-image window of 400 x 300 pixels, or a rectified-image window, georeferenced by
// the quarter turn (image (x, y) is real (1000 - 2y, 2000 + 2x)) or not.
#include "Gestra/ToolRecords.h"
#include "HandrexFixtures.h"
#include "Ordonna/testing/TRecordingCmdIOTarget.h"
#include "Penvale/ICADToolTextImp.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace Handrex {
namespace {

using HandrexTesting::TFakeImageWindow;
using HandrexTesting::THandrexRig;

struct TAction {
  enum class Kind { kType, kPick, kMouse, kSetReal, kSetInt, kShowTags, kToolText, kScreenPixel, kFrame };
  Kind kind;
  std::string text{};
  uint32_t type = 0;
  double x = 0.0;
  double y = 0.0;
  uint32_t button = Gestra::kToolButtonLeft;
};

TAction Type(std::string line) { return {TAction::Kind::kType, std::move(line)}; }
TAction Pick(std::string tool) { return {TAction::Kind::kPick, std::move(tool)}; }
TAction Press(double x, double y, uint32_t button = Gestra::kToolButtonLeft) {
  return {TAction::Kind::kMouse, "", Gestra::kToolEventMouseDown, x, y, button};
}
TAction Release(double x, double y, uint32_t button = Gestra::kToolButtonLeft) {
  return {TAction::Kind::kMouse, "", Gestra::kToolEventMouseUp, x, y, button};
}
TAction Drag(double x, double y, uint32_t button = Gestra::kToolButtonLeft) {
  return {TAction::Kind::kMouse, "", Gestra::kToolEventMouseMove, x, y, button};
}
TAction SetReal(uint32_t tag, double value) { return {TAction::Kind::kSetReal, "", tag, value}; }
TAction SetInt(uint32_t tag, int32_t value) {
  return {TAction::Kind::kSetInt, "", tag, static_cast<double>(value)};
}
TAction ShowTags() { return {TAction::Kind::kShowTags, ""}; }
// The text tool's text as the window sets it from the text toolbar ("": none).
TAction ToolText(std::string text) { return {TAction::Kind::kToolText, std::move(text)}; }
// The window's screen pixel in image units from now on (the zoom's inverse).
TAction ScreenPixel(double size) { return {TAction::Kind::kScreenPixel, "", 0, size}; }
// The original the source window's photo was cut from, as its EXIF data give it.
TAction Frame(double width, double height) { return {TAction::Kind::kFrame, "", 0, width, height}; }

enum class TWindow { kSource, kRectified, kGeoreferenced };

struct TScriptCase {
  const char* name;
  TWindow window;
  std::vector<TAction> actions;
  Journal expected;
};

// The first names of the window's commands whose handlers run (or wait suspended).
std::string LiveCommands(TFakeImageWindow& window) {
  std::string live;
  window.ctx->EnumCmds(
      [](const Ordonna::TCmdCtxRegEntry* entry, void* user) {
        if (entry->keptAliveHandler != nullptr && entry->keptAliveHandler->IsTerminated() != Fundal::kOk) {
          auto& text = *static_cast<std::string*>(user);
          if (!text.empty()) text += ',';
          text += Ordonna::FieldText(entry->name1);
        }
        return 0;
      },
      &live);
  return "Live(" + live + ")";
}

void Perform(THandrexRig& rig, TFakeImageWindow& window, const TAction& action) {
  switch (action.kind) {
    case TAction::Kind::kType:
      rig.Type(action.text.c_str());
      return;
    case TAction::Kind::kPick:
      window.owner.SelectToolByName(action.text.c_str());
      return;
    case TAction::Kind::kMouse:
      window.Mouse(action.type, action.x, action.y, action.button);
      return;
    case TAction::Kind::kSetReal:
      window.settings->RepFloatValue(action.type, action.x);
      return;
    case TAction::Kind::kSetInt: {
      Contara::TaggedValSetValue value{sizeof value, action.type, Contara::kTaggedValSInt, 1, {}};
      value.data.asSInt = static_cast<int32_t>(action.x);
      window.settings->ReplaceValueByTag(&value);
      return;
    }
    case TAction::Kind::kShowTags:
      rig.log.push_back("Tags(" + OrdonnaTesting::RealText(window.SettingReal(1)) + "," +
                        OrdonnaTesting::RealText(window.SettingReal(2)) + "," +
                        OrdonnaTesting::RealText(window.SettingReal(3)) + "," +
                        std::to_string(window.SettingInt(4)) + "," + std::to_string(window.SettingInt(5)) +
                        ")");
      return;
    case TAction::Kind::kScreenPixel:
      window.owner.screenPixel = action.x;
      return;
    case TAction::Kind::kFrame:
      window.ctx->frame = {static_cast<uint32_t>(action.x), static_cast<uint32_t>(action.y)};
      return;
    case TAction::Kind::kToolText:
      if (auto* text = Fundal::CastTo<Penvale::ICADToolText, Penvale::ICADToolTextImp>(window.owner.Tool("_v_text")))
        text->SetText(action.text.empty() ? nullptr : action.text.c_str());
      return;
  }
}

Journal Run(const char* language, const TScriptCase& script) {
  THandrexRig rig(kCmdsDir, language);
  TFakeImageWindow* window =
      rig.Open(script.window == TWindow::kSource ? TWindowKind::kSourceImage : TWindowKind::kRectifiedImage,
               script.window == TWindow::kGeoreferenced);
  rig.Journal();
  for (const TAction& action : script.actions) Perform(rig, *window, action);
  Journal journal = rig.Journal();
  journal.push_back(LiveCommands(*window));
  return journal;
}

void RunTable(const std::vector<TScriptCase>& cases) {
  for (const char* language : kLanguages) {
    for (const TScriptCase& script : cases) {
      SCOPED_TRACE(std::string(script.name) + " " + language);
      const Journal actual = Run(language, script);
      if (std::getenv("HANDREX_PRINT") != nullptr) {
        std::string text = std::string("      {\"") + script.name + "\" {";
        for (const auto& e : actual) text += "\"" + e + "\", ";
        std::printf("%s}}\n", text.c_str());
      }
      EXPECT_EQ(actual, InLanguage(script.expected, language));
    }
  }
}

const auto kS = TWindow::kSource;
const auto kR = TWindow::kRectified;
const auto kG = TWindow::kGeoreferenced;

TEST(HandlerScript, Drawing) {
  RunTable({
      {"LineLogic",
       kR,
       {Type("_line"), Type("0,0"), Type("10,0")},
       {"Select(_v_line)", "P1001", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P1003",
        "Click(d=10,0 l=10,0 r=10,0,0|1)", "Done(_v_line|A[0,0 10,0])", "P1001", "Live(_line)"}},
      {"LineReal",
       kG,
       // After the figure the line is named again: there "L" would name the line, not the logic mode.
       {Type("_line"), Type("0,0"), Type("10,0,5"), Type("_line"), Type("L"), Type("3,4"), Type("R"), Type("I")},
       {"Select(_v_line)", "P1000", "Click(d=-1000,500 l=-1000,500 r=0,0,0|0)", "P1002",
        "Click(d=-1000,495 l=-1000,495 r=10,0,5|0)", "Done(_v_line|A[-1000,500 -1000,495])", "P1000",
        "Select(_select)", "Idle", "Select(_v_line)", "P1000", "P1001",
        "Click(d=3,4 l=3,4 r=992,2006,0|1)", "P1003", "P1002", "ToolKey(_v_line|27)", "P1000",
        "Live(_line)"}},
      {"LineTypedKeepsModeToolbarTakesReal",
       kG,
       {Type("_line"), Type("L"), Pick("_select"), Type("_line"), Pick("_select"), Pick("_v_line")},
       {"Select(_v_line)", "P1000", "P1001", "Select(_select)", "Idle", "Select(_v_line)", "P1001",
        "Select(_select)", "Idle", "Select(_v_line)", "ShowPrompt()", "L({5502})", "P1000", "Live(_line)"}},
      {"LineNoMatchAndIAtStep2",
       kR,
       {Type("_line"), Type("x"), Type("0,0"), Type("I"), Type("5,5")},
       {"Select(_v_line)", "P1001", "M1004", "S13", "P1001", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P1003",
        "ToolKey(_v_line|27)", "P1001", "Click(d=5,5 l=5,5 r=5,5,0|1)", "P1003", "Live(_line)"}},
      {"LineRStaysLogicWithoutRotoTrans",
       kR,
       {Type("_line"), Type("R"), Type("1,2,3")},
       {"Select(_v_line)", "P1001", "P1001", "Click(d=1,2 l=1,2 r=1,2,0|1)", "P1003", "Live(_line)"}},
      {"PointClicks",
       kR,
       {Type("_point"), Type("7.5,-2")},
       {"Select(_v_point)", "P1001", "Click(d=7,-2 l=7.5,-2 r=7.5,-2,0|1)", "Done(_v_point|A[7,-2])", "P1001",
        "Live(_point)"}},
      {"Circle2PRadius",
       kR,
       {Type("_circle2p"), Type("5,5"), Type("5")},
       {"Select(_v_circle2p)", "P1001", "Click(d=5,5 l=5,5 r=5,5,0|1)", "P1003",
        "Click(d=10,5 l=10,5 r=10,5,0|3)", "Done(_v_circle2p|A[5,5 10,5])", "P1001", "Live(_circle2p)"}},
      {"Circle2PRadiusReal",
       kG,
       {Type("_circle2p"), Type("5,5,1"), Type("5")},
       {"Select(_v_circle2p)", "P1000", "Click(d=-997,497 l=-997.5,497.5 r=5,5,1|0)", "P1002",
        "Click(d=-997,495 l=-997.5,495 r=10,5,1|2)", "Done(_v_circle2p|A[-997,497 -997,495])", "P1000",
        "Live(_circle2p)"}},
      {"Circle3PSwitchesTo2P",
       kR,
       {Type("_circle3p"), Type("C")},
       {"Select(_v_circle3p)", "P1001", "AppCmd(579)", "Select(_v_circle2p)", "Idle", "ShowPrompt()",
        "L({5509})", "P1001", "Live(_circle2p)"}},
      {"Circle2PSwitchesTo3P",
       kR,
       {Type("_circle2p"), Type("C")},
       {"Select(_v_circle2p)", "P1001", "AppCmd(580)", "Select(_v_circle3p)", "Idle", "ShowPrompt()",
        "L({5510})", "P1001", "Live(_circle3p)"}},
      {"Arc3P",
       kR,
       {Type("_arc3p"), Type("0,0"), Type("10,10"), Type("20,0")},
       {"Select(_v_arc3p)", "P1001", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P1003",
        "Click(d=10,10 l=10,10 r=10,10,0|1)", "P1005", "Click(d=20,0 l=20,0 r=20,0,0|1)",
        "Done(_v_arc3p|A[0,0 10,10 20,0])", "P1001", "Live(_arc3p)"}},
      {"PlineCloseRefusedThenFinish",
       kR,
       {Type("_pline"), Type("0,0"), Type("10,0"), Type("C"), Type("F")},
       {"Select(_v_pline)", "P1001", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P1003",
        "Click(d=10,0 l=10,0 r=10,0,0|1)", "P1003", "ToolFinish(_v_pline|1)", "M1006", "P1003",
        "ToolFinish(_v_pline|0)", "Done(_v_pline|A{0,0 10,0})", "P1001", "Live(_pline)"}},
      {"PlineClosed",
       kR,
       {Type("_pline"), Type("0,0"), Type("10,0"), Type("10,10"), Type("C")},
       {"Select(_v_pline)", "P1001", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P1003",
        "Click(d=10,0 l=10,0 r=10,0,0|1)", "P1003", "Click(d=10,10 l=10,10 r=10,10,0|1)", "P1003",
        "ToolFinish(_v_pline|1)", "Done(_v_pline|A{0,0 10,0 10,10}closed)", "P1001", "Live(_pline)"}},
      {"PlineFinishRefused",
       kR,
       {Type("_pline"), Type("0,0"), Type("F")},
       {"Select(_v_pline)", "P1001", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P1003", "ToolFinish(_v_pline|0)",
        "M1005", "P1003", "Live(_pline)"}},
      {"PgonClose",
       kR,
       {Type("_polygon"), Type("0,0"), Type("10,0"), Type("C"), Type("10,10"), Type("C")},
       {"Select(_v_pgon)", "P1001", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P1003",
        "Click(d=10,0 l=10,0 r=10,0,0|1)", "P1003", "ToolFinish(_v_pgon|1)", "M1005", "P1003",
        "Click(d=10,10 l=10,10 r=10,10,0|1)", "P1003", "ToolFinish(_v_pgon|1)",
        "Done(_v_pgon|A{0,0 10,0 10,10}closed)", "P1001", "Live(_polygon)"}},
      {"SplineFinishAndClose",
       kR,
       {Type("_spline"), Type("0,0"), Type("F"), Type("10,0"), Type("C"), Type("F")},
       {"Select(_v_spline)", "P1001", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P1003", "ToolKey(_v_spline|32)",
        "M1005", "P1003", "Click(d=10,0 l=10,0 r=10,0,0|1)", "P1003", "AppCmd(668)", "CloseFigure", "P1003",
        "ToolKey(_v_spline|32)", "Done(_v_spline|A{0,0 10,0})", "P1001", "Live(_spline)"}},
      {"RectDimensions",
       kR,
       {Type("_rectangle"), Type("1,2"), Type("D"), Type("0,10"), Type("I"), Type("D"), Type("10,5")},
       {"Select(_v_rect)", "P1001", "Click(d=1,2 l=1,2 r=1,2,0|1)", "P1003", "P1005", "M1006", "P1003",
        "P1005", "Click(d=11,7 l=11,7 r=11,7,0|1)", "Done(_v_rect|A[1,2 11,7])", "P1001",
        "Live(_rectangle)"}},
      {"RectDimensionsReal",
       kG,
       {Type("_rectangle"), Type("1,2,3"), Type("D"), Type("10,5")},
       {"Select(_v_rect)", "P1000", "Click(d=-999,499 l=-999,499.5 r=1,2,3|0)", "P1002", "P1004",
        "Click(d=-996,494 l=-996.5,494.5 r=11,7,3|0)", "Done(_v_rect|A[-999,499 -996,494])", "P1000",
        "Live(_rectangle)"}},
      {"SquareSmallerSide",
       kR,
       {Type("_square"), Type("0,0"), Type("x"), Type("8,3"), Type("8,10")},
       {"Select(_v_square)", "P1001", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P1003", "M1006", "S13", "P1003",
        "Click(d=8,3 l=8,3 r=8,3,0|1)", "Done(_v_square|A[0,0 3,3])", "P1001",
        "Click(d=8,10 l=8,10 r=8,10,0|1)", "P1003", "Live(_square)"}},
      {"FreeHand",
       kR,
       {Type("_freehand"), Type("0,0"), Type("10,0"), Type("20,0")},
       {"Select(_v_freehand)", "P1001", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P1003", "P1003",
        "Click(d=10,0 l=10,0 r=10,0,0|1)", "Click(d=20,0 l=20,0 r=20,0,0|1)", "Live(_freehand)"}},
      // The words come first: typed ones become the tool's text, an empty line keeps it; each text
      // asks again, the last words its default.
      {"Text",
       kR,
       {Type("_text"), Type("Wall A"), Type("0,0"), Type("10,0"), Type(""), Type("20,0"), Type("30,0")},
       {"Select(_v_text)", "P1005", "P1001", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P1003",
        "Click(d=10,0 l=10,0 r=10,0,0|1)", "Done(_v_text|A[0,0 10,0 =3.142 | 0,0 10,0 =3.142 'Wall A'])",
        "P1005", "P1001", "Click(d=20,0 l=20,0 r=20,0,0|1)", "P1003", "Click(d=30,0 l=30,0 r=30,0,0|1)",
        "Done(_v_text|A[20,0 30,0 =3.142 | 20,0 30,0 =3.142 'Wall A'])", "P1005", "Live(_text)"}},
      // Without words to keep, the question has no default and an empty line or blanks are refused:
      // no text is made of nothing (it used to make an invisible one).
      {"TextNeedsWords",
       kR,
       {ToolText(""), Type("_text"), Type(""), Type("   "), Type("Gate")},
       {"Select(_v_text)", "P1006", "M1007", "P1006", "M1007", "P1006", "P1001", "Live(_text)"}},
      // A point that would leave the figure without size is refused at its step with the command's
      // message, before the tool sees it; the next point is taken. Typed points are judged to their
      // rounding, whatever the image's pixels: half a pixel apart is a figure (the tools' records show
      // device points, the image points cut to whole pixels). A point typed on the one before in real
      // coordinates is refused; half a pixel away (1.12 real units) it makes the line, where the rule of
      // whole image pixels refused it.
      {"LineSecondPointTypedTwice",
       kR,
       {Type("_line"), Type("0,0"), Type("0,0"), Type("0.5,0.5")},
       {"Select(_v_line)", "P1001", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P1003", "Click(d=0,0 l=0,0 r=0,0,0|1)",
        "M1005", "P1003", "Click(d=0,0 l=0.5,0.5 r=0.5,0.5,0|1)", "Done(_v_line|A[0,0 0,0])", "P1001",
        "Live(_line)"}},
      {"LineRealSecondPointHalfAPixelAway",
       kG,
       {Type("_line"), Type("0,0"), Type("0,0"), Type("1,0.5")},
       {"Select(_v_line)", "P1000", "Click(d=-1000,500 l=-1000,500 r=0,0,0|0)", "P1002",
        "Click(d=-1000,500 l=-1000,500 r=0,0,0|0)", "M1005", "P1002",
        "Click(d=-999,499 l=-999.75,499.5 r=1,0.5,0|0)", "Done(_v_line|A[-1000,500 -999,499])", "P1000",
        "Live(_line)"}},
      {"Circle2PRadiusZero",
       kR,
       {Type("_circle2p"), Type("5,5"), Type("0"), Type("5.5,5")},
       {"Select(_v_circle2p)", "P1001", "Click(d=5,5 l=5,5 r=5,5,0|1)", "P1003", "M1006", "P1003",
        "Click(d=5,5 l=5.5,5 r=5.5,5,0|1)", "Done(_v_circle2p|A[5,5 5,5])", "P1001", "Live(_circle2p)"}},
      // A radius whose rim lies within a thousandth of a pixel of the centre is refused naming it (the
      // tool never takes its point), in pixels and in the world (2 units a pixel); two thousandths make
      // the circle.
      {"Circle2PRadiusWithinAThousandthOfAPixel",
       kR,
       {Type("_circle2p"), Type("5,5"), Type("0.001"), Type("0.002")},
       {"Select(_v_circle2p)", "P1001", "Click(d=5,5 l=5,5 r=5,5,0|1)", "P1003",
        "Click(d=5,5 l=5.001,5 r=5.001,5,0|3)", "M23150", "P1003",
        "Click(d=5,5 l=5.002,5 r=5.002,5,0|3)", "Done(_v_circle2p|A[5,5 5,5])", "P1001", "Live(_circle2p)"}},
      {"Circle2PRadiusRealWithinAThousandthOfAPixel",
       kG,
       {Type("_circle2p"), Type("5,5,1"), Type("0.002"), Type("0.004")},
       {"Select(_v_circle2p)", "P1000", "Click(d=-997,497 l=-997.5,497.5 r=5,5,1|0)", "P1002",
        "Click(d=-997,497 l=-997.5,497.499 r=5.002,5,1|2)", "M23150", "P1002",
        "Click(d=-997,497 l=-997.5,497.498 r=5.004,5,1|2)", "Done(_v_circle2p|A[-997,497 -997,497])", "P1000",
        "Live(_circle2p)"}},
      {"RectNoArea",
       kR,
       {Type("_rectangle"), Type("0,0"), Type("10,0"), Type("D"), Type("0,10"), Type("0.5,10")},
       {"Select(_v_rect)", "P1001", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P1003",
        "Click(d=10,0 l=10,0 r=10,0,0|1)", "M1007", "P1003", "P1005", "M1006",
        "Click(d=0,10 l=0.5,10 r=0.5,10,0|1)", "Done(_v_rect|A[0,0 0,10])", "P1001", "Live(_rectangle)"}},
      {"SquareNoSide",
       kR,
       {Type("_square"), Type("0,0"), Type("8,0"), Type("8,0.5")},
       {"Select(_v_square)", "P1001", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P1003", "Click(d=8,0 l=8,0 r=8,0,0|1)",
        "M1007", "P1003", "Click(d=8,0 l=8,0.5 r=8,0.5,0|1)", "Done(_v_square|A[0,0 0,0])", "P1001",
        "Live(_square)"}},
      {"PlineVertexTwice",
       kR,
       {Type("_pline"), Type("0,0"), Type("10,0"), Type("10,0"), Type("10.5,0"), Type("F")},
       {"Select(_v_pline)", "P1001", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P1003",
        "Click(d=10,0 l=10,0 r=10,0,0|1)", "P1003", "Click(d=10,0 l=10,0 r=10,0,0|1)", "M1007", "P1003",
        "Click(d=10,0 l=10.5,0 r=10.5,0,0|1)", "P1003", "ToolFinish(_v_pline|0)",
        "Done(_v_pline|A{0,0 10,0 10,0})", "P1001", "Live(_pline)"}},
      {"Circle3PPointTwice",
       kR,
       {Type("_circle3p"), Type("0,0"), Type("0,0"), Type("0.5,0"), Type("0.5,0"), Type("10,0.5")},
       {"Select(_v_circle3p)", "P1001", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P1003",
        "Click(d=0,0 l=0,0 r=0,0,0|1)", "M1007", "P1003", "Click(d=0,0 l=0.5,0 r=0.5,0,0|1)", "P1005",
        "Click(d=0,0 l=0.5,0 r=0.5,0,0|1)", "M1007", "P1005", "Click(d=10,0 l=10,0.5 r=10,0.5,0|1)",
        "Done(_v_circle3p|A[0,0 0,0 10,0])", "P1001", "Live(_circle3p)"}},
      {"Arc3PPointsOnALineOrOnEachOther",
       kR,
       {Type("_arc3p"), Type("0,0"), Type("10,10"), Type("20,20"), Type("0,0"), Type("10,10"),
        Type("10.5,10")},
       {"Select(_v_arc3p)", "P1001", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P1003",
        "Click(d=10,10 l=10,10 r=10,10,0|1)", "P1005", "Click(d=20,20 l=20,20 r=20,20,0|1)", "M1007", "P1005",
        "Click(d=0,0 l=0,0 r=0,0,0|1)", "M1007", "P1005", "Click(d=10,10 l=10,10 r=10,10,0|1)", "M1007",
        "P1005", "Click(d=10,10 l=10.5,10 r=10.5,10,0|1)", "Done(_v_arc3p|A[0,0 10,10 10,10])", "P1001",
        "Live(_arc3p)"}},
      {"XLine2Directions",
       kG,
       {Type("_xline"), Type("L"), Type("10,20"), Type("H"), Type("10,20"), Type("V"), Type("10,20"),
        Type("A"), Type("90")},
       {"Select(_v_xline)",
        "P2000",
        "P2001",
        "Click(d=10,20 l=10,20 r=960,2020,0|1)",
        "P2003",
        "Click(d=30,20 l=30,20 r=960,2060,0|3)",
        "Done(_v_xline|A[10,20 30,20])",
        "P2001",
        "Click(d=10,20 l=10,20 r=960,2020,0|1)",
        "P2003",
        "Click(d=10,40 l=10,40 r=920,2020,0|3)",
        "Done(_v_xline|A[10,20 10,40])",
        "P2001",
        "Click(d=10,20 l=10,20 r=960,2020,0|1)",
        "P2003",
        "M2004", "S13",
        "P2003",
        "Click(d=10,40 l=10.000000000000002,40 r=920,2020,0|3)",
        "Done(_v_xline|A[10,20 10,40])",
        "P2001",
        "Live(_xline)"}},
      {"XLine2RealDirections",
       kG,
       {Type("_xline"), Type("10,20,7"), Type("H"), Type("10,20,7"), Type("45")},
       {"Select(_v_xline)", "P2000", "Click(d=-990,495 l=-990,495 r=10,20,7|0)", "P2002",
        "Click(d=-990,485 l=-990,485 r=30,20,7|2)", "Done(_v_xline|A[-990,495 -990,485])", "P2000",
        "Click(d=-990,495 l=-990,495 r=10,20,7|0)", "P2002",
        "Click(d=-982,487 l=-982.9289321881345,487.9289321881345 r=24.14213562373095,34.14213562373095,0|2)",
        "Done(_v_xline|A[-990,495 -982,487])", "P2000", "Live(_xline)"}},
      {"XLine2RefusesReal",
       kR,
       {Type("_xline"), Type("R")},
       {"Select(_v_xline)", "P2001", "M2005", "P2001", "Live(_xline)"}},
      {"XLineSourcePointTwice",
       kS,
       {Type("_xline"), Type("10,20"), Type("10,20"), Type("10.5,20")},
       {"Select(_v_xline)", "P1000", "Click(d=10,20 l=10,20 r=10,20,0|1)", "P1001",
        "Click(d=10,20 l=10,20 r=10,20,0|1)", "M1003", "P1001", "Click(d=10,20 l=10.5,20 r=10.5,20,0|1)",
        "Done(_v_xline|A[10,20 10,20])", "P1000", "Live(_xline)"}},
      {"XLineSource",
       kS,
       {Type("_xline"), Type("10,20"), Type("-90"), Type("L")},
       {"Select(_v_xline)", "P1000", "Click(d=10,20 l=10,20 r=10,20,0|1)", "P1001",
        "Click(d=10,0 l=10.000000000000002,0 r=10.000000000000002,0,0|3)", "Done(_v_xline|A[10,20 10,0])",
        "P1000", "M1002", "S13", "P1000", "Live(_xline)"}},
  });
}

// A tool that finished a figure starts again at its first point; there a command name ends it and
// runs the command (rather than being refused, or the points typed after it making a figure of the old
// tool), and Enter ends it, where the step asks for a point. A fresh tool still refuses a name
// (LineNoMatchAndIAtStep2).
TEST(HandlerScript, RestartedToolEnds) {
  RunTable({
      {"PlineFinishedThenLineTyped",
       kR,
       {Type("_pline"), Type("0,0"), Type("10,0"), Type("F"), Type("_line"), Type("5,5"), Type("7,5")},
       {"Select(_v_pline)", "P1001", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P1003",
        "Click(d=10,0 l=10,0 r=10,0,0|1)", "P1003", "ToolFinish(_v_pline|0)", "Done(_v_pline|A{0,0 10,0})", "P1001",
        "Select(_select)", "Idle", "Select(_v_line)", "P1001", "Click(d=5,5 l=5,5 r=5,5,0|1)", "P1003",
        "Click(d=7,5 l=7,5 r=7,5,0|1)", "Done(_v_line|A[5,5 7,5])", "P1001", "Live(_line)"}},
      {"PlineFinishedThenEnter",
       kR,
       {Type("_pline"), Type("0,0"), Type("10,0"), Type("F"), Type(""), Type("5,5")},
       {"Select(_v_pline)", "P1001", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P1003",
        "Click(d=10,0 l=10,0 r=10,0,0|1)", "P1003", "ToolFinish(_v_pline|0)", "Done(_v_pline|A{0,0 10,0})", "P1001",
        "Select(_select)", "Idle", "S1(5,5)", "Idle", "Live()"}},
      {"PlineFinishedPointTypedKeepsDrawing",
       kR,
       {Type("_pline"), Type("0,0"), Type("10,0"), Type("F"), Type("5,5"), Type("_line")},
       {"Select(_v_pline)", "P1001", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P1003",
        "Click(d=10,0 l=10,0 r=10,0,0|1)", "P1003", "ToolFinish(_v_pline|0)", "Done(_v_pline|A{0,0 10,0})", "P1001",
        "Click(d=5,5 l=5,5 r=5,5,0|1)", "P1003", "M1004", "S13", "P1003", "Live(_pline)"}},
      {"ControlPointThenLineTyped",
       kG,
       {Type("_controlpoint"), Type("3,4"), Type("_line"), Type("0,0")},
       {"Select(_gcpoint)", "P1000", "Click(d=3,4 l=3,4 r=992,2006,0|1)", "Done(_gcpoint|A[3,4])", "P1000",
        "Select(_select)", "Idle", "Select(_v_line)", "P1000", "Click(d=-1000,500 l=-1000,500 r=0,0,0|0)", "P1002",
        "Live(_line)"}},
      {"ControlPointThenEnter",
       kG,
       {Type("_controlpoint"), Type("3,4"), Type("")},
       {"Select(_gcpoint)", "P1000", "Click(d=3,4 l=3,4 r=992,2006,0|1)", "Done(_gcpoint|A[3,4])", "P1000",
        "Select(_select)", "Idle", "Live()"}},
      // The text's first step asks for words: there a command's name is the text (it used to run the
      // line command), and the points after it place that text.
      {"TextFinishedThenACommandsNameIsItsWords",
       kR,
       {Type("_text"), Type("Wall A"), Type("0,0"), Type("10,0"), Type("line"), Type("20,0"), Type("30,0")},
       {"Select(_v_text)", "P1005", "P1001", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P1003",
        "Click(d=10,0 l=10,0 r=10,0,0|1)", "Done(_v_text|A[0,0 10,0 =3.142 | 0,0 10,0 =3.142 'Wall A'])",
        "P1005", "P1001", "Click(d=20,0 l=20,0 r=20,0,0|1)", "P1003", "Click(d=30,0 l=30,0 r=30,0,0|1)",
        "Done(_v_text|A[20,0 30,0 =3.142 | 20,0 30,0 =3.142 'line'])", "P1005", "Live(_text)"}},
      {"OffsetEnterAfterFigureTakesDefault",
       kR,
       {Type("_offset"), Type("5"), Type("0,20"), Type("")},
       {"Select(_offset)", "P1001<1>", "Click(d=0,0 l=0,0 r=0,0,0|3)", "Click(d=5,0 l=5,0 r=5,0,0|3)",
        "P1005", "Click(d=0,20 l=0,20 r=0,20,0|1)", "Done(_offset|A[0,0 5,0 0,20])", "P1001<1>",
        "Click(d=0,0 l=0,0 r=0,0,0|3)", "Click(d=1,0 l=1,0 r=1,0,0|3)", "P1005", "Live(_offset)"}},
  });
}

TEST(HandlerScript, Editing) {
  RunTable({
      {"MoveSourceDisplacement",
       kS,
       {Type("_move"), Type("10,20"), Type("D"), Type("I"), Type("D"), Type("10,5"), Type("L")},
       {"Select(_dragmove)", "P1000", "Click(d=10,20 l=10,20 r=10,20,0|1)", "P1001", "P1002", "P1001",
        "P1002", "Click(d=20,25 l=20,25 r=20,25,0|1)", "Done(_dragmove|A[10,20 20,25])", "P1000", "M1003", "S13",
        "P1000", "Live(_move)"}},
      {"MoveSourceTwoPoints",
       kS,
       {Type("_move"), Type("10,20"), Type("15,20")},
       {"Select(_dragmove)", "P1000", "Click(d=10,20 l=10,20 r=10,20,0|1)", "P1001",
        "Click(d=15,20 l=15,20 r=15,20,0|1)", "Done(_dragmove|A[10,20 15,20])", "P1000", "Live(_move)"}},
      {"Move2RealDisplacement",
       kG,
       {Type("_move"), Type("1,2,3"), Type("D"), Type("1,2,3")},
       {"Select(_dragmove)", "P2000", "Click(d=-999,499 l=-999,499.5 r=1,2,3|0)", "P2002", "P2004",
        "Click(d=-998,499 l=-998,499 r=2,4,6|0)", "Done(_dragmove|A[-999,499 -998,499])", "P2000",
        "Live(_move)"}},
      {"Move2LogicDisplacement",
       kG,
       {Type("_move"), Type("L"), Type("10,20"), Type("D"), Type("1,2")},
       {"Select(_dragmove)", "P2000", "P2001", "Click(d=10,20 l=10,20 r=960,2020,0|1)", "P2003", "P2005",
        "Click(d=11,22 l=11,22 r=956,2022,0|1)", "Done(_dragmove|A[10,20 11,22])", "P2001", "Live(_move)"}},
      {"Copy2RefusesReal",
       kR,
       {Type("_copy"), Type("R"), Type("0,0"), Type("R")},
       {"Select(_dragcopy)", "P2001", "M2007", "P2001", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P2003", "M2007",
        "P2003", "Live(_copy)"}},
      {"CopySourceDAtStep1IsNoAnswer",
       kS,
       {Type("_copy"), Type("D")},
       {"Select(_dragcopy)", "P1000", "M1003", "S13", "P1000", "Live(_copy)"}},
      {"MirrorRefusesReal",
       kR,
       {Type("_mirror"), Type("R"), Type("0,0"), Type("0,10")},
       {"Select(_mirror)", "P1001", "M1005", "P1001", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P1003",
        "Click(d=0,10 l=0,10 r=0,10,0|1)", "Done(_mirror|A[0,0 0,10])", "P1001", "Live(_mirror)"}},
      {"RotateAngles",
       kR,
       {Type("_rotate"), Type("10,20"), Type("90")},
       {"Select(_rotate)", "P1001", "Click(d=10,20 l=10,20 r=10,20,0|1)", "P1003",
        "Click(d=10,120 l=10.000000000000005,120 r=10.000000000000005,120,0|3)",
        "Done(_rotate|A[10,20 10,120 =1.571])", "P1001", "Live(_rotate)"}},
      {"RotateNegativeAngle",
       kR,
       {Type("_rotate"), Type("10,20"), Type("-90")},
       {"Select(_rotate)", "P1001", "Click(d=10,20 l=10,20 r=10,20,0|1)", "P1003",
        "Click(d=10,-80 l=10.000000000000005,-80 r=10.000000000000005,-80,0|3)",
        "Done(_rotate|A[10,20 10,-80 =-1.571])", "P1001", "Live(_rotate)"}},
      {"RotateReal",
       kG,
       {Type("_rotate"), Type("10,20,4"), Type("180")},
       {"Select(_rotate)", "P1000", "Click(d=-990,495 l=-990,495 r=10,20,4|0)", "P1002",
        "Click(d=-990,545 l=-990,545 r=-90,20.00000000000001,4|2)",
        "Done(_rotate|A[-990,495 -990,545 =1.571])", "P1000", "Live(_rotate)"}},
      // A factor is clicked as a value at its distance from the base, in the prompt's coordinates.
      {"ScaleFactors",
       kR,
       {Type("_scale"), Type("10,20"), Type("0"), Type("-2"), Type("2.5")},
       {"Select(_scale)", "P1001", "Click(d=10,20 l=10,20 r=10,20,0|1)", "P1003", "M23151", "P1003", "M23151",
        "P1003", "Click(d=12,20 l=12.5,20 r=12.5,20,0|3)", "Done(_scale|A[10,20 12,20 =2.5])", "P1001",
        "Live(_scale)"}},
      {"ScaleFactorLargeEnough",
       kR,
       {Type("_scale"), Type("10,20"), Type("12.5")},
       {"Select(_scale)", "P1001", "Click(d=10,20 l=10,20 r=10,20,0|1)", "P1003",
        "Click(d=22,20 l=22.5,20 r=22.5,20,0|3)", "Done(_scale|A[10,20 22,20 =12.5])", "P1001",
        "Live(_scale)"}},
      // A factor typed at the pixel prompt is 20 pixels from the logic base point, a value the window
      // takes in the pixels (the tool itself measures 40 real units there).
      {"ScaleFactorInLogicCoordinates",
       kG,
       {Type("_scale"), Type("L"), Type("10,20"), Type("20")},
       {"Select(_scale)", "P1000", "P1001", "Click(d=10,20 l=10,20 r=960,2020,0|1)", "P1003",
        "Click(d=30,20 l=30,20 r=960,2060,0|3)", "Done(_scale|A[10,20 30,20 =40])", "P1001", "Live(_scale)"}},
      {"ScalePointOnTheBase",
       kR,
       {Type("_scale"), Type("10,20"), Type("10,20")},
       {"Select(_scale)", "P1001", "Click(d=10,20 l=10,20 r=10,20,0|1)", "P1003",
        "Click(d=10,20 l=10,20 r=10,20,0|1)", "M1005", "P1003", "Live(_scale)"}},
      // A second point on the base point (typed, or a displacement of 0) changes nothing: refused with
      // the command's message.
      {"MoveSourceSecondPointOnTheBase",
       kS,
       {Type("_move"), Type("10,20"), Type("10,20"), Type("D"), Type("0,0"), Type("1,0")},
       {"Select(_dragmove)", "P1000", "Click(d=10,20 l=10,20 r=10,20,0|1)", "P1001",
        "Click(d=10,20 l=10,20 r=10,20,0|1)", "M1004", "P1001", "P1002", "Click(d=10,20 l=10,20 r=10,20,0|1)",
        "M1004", "P1002", "Click(d=11,20 l=11,20 r=11,20,0|1)", "Done(_dragmove|A[10,20 11,20])", "P1000",
        "Live(_move)"}},
      {"Move2RealSecondPointOnTheBase",
       kG,
       {Type("_move"), Type("1,2,3"), Type("1,2,3"), Type("D"), Type("0,0,0")},
       {"Select(_dragmove)", "P2000", "Click(d=-999,499 l=-999,499.5 r=1,2,3|0)", "P2002",
        "Click(d=-999,499 l=-999,499.5 r=1,2,3|0)", "M2008", "P2002", "P2004",
        "Click(d=-999,499 l=-999,499.5 r=1,2,3|0)", "M2008", "P2004", "Live(_move)"}},
      {"CopyLogicSecondPointOnTheBase",
       kG,
       {Type("_copy"), Type("L"), Type("10,20"), Type("10,20"), Type("12,20")},
       {"Select(_dragcopy)", "P2000", "P2001", "Click(d=10,20 l=10,20 r=960,2020,0|1)", "P2003",
        "Click(d=10,20 l=10,20 r=960,2020,0|1)", "M2008", "P2003", "Click(d=12,20 l=12,20 r=960,2024,0|1)",
        "Done(_dragcopy|A[10,20 12,20])", "P2001", "Live(_copy)"}},
      {"RotateSecondPointOnTheBase",
       kR,
       {Type("_rotate"), Type("10,20"), Type("10,20")},
       {"Select(_rotate)", "P1001", "Click(d=10,20 l=10,20 r=10,20,0|1)", "P1003",
        "Click(d=10,20 l=10,20 r=10,20,0|1)", "M1005", "P1003", "Live(_rotate)"}},
      {"MirrorAxisOfOnePoint",
       kR,
       {Type("_mirror"), Type("0,0"), Type("0,0")},
       {"Select(_mirror)", "P1001", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P1003", "Click(d=0,0 l=0,0 r=0,0,0|1)",
        "M1006", "P1003", "Live(_mirror)"}},
      // A distance is a value: 0 is refused as such and the distance asked for again (it used to be
      // clicked as two points, the second refused as lying on the first, which the tool kept).
      {"OffsetDistanceZero",
       kR,
       {Type("_offset"), Type("0")},
       {"Select(_offset)", "P1001<1>", "M1011", "P1001<1>", "Live(_offset)"}},
      {"StretchDisplacementOnItsBase",
       kR,
       {Type("_stretch"), Type("0,0"), Type("20,20"), Type("5,5"), Type("5,5"), Type("D"), Type("0,0")},
       {"Select(_stretch)", "P1001", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P1003",
        "Click(d=20,20 l=20,20 r=20,20,0|1)", "P1005", "Click(d=5,5 l=5,5 r=5,5,0|1)", "P1007",
        "Click(d=5,5 l=5,5 r=5,5,0|1)", "M1011", "P1007", "P1009", "Click(d=5,5 l=5,5 r=5,5,0|1)", "M1011",
        "P1009", "Live(_stretch)"}},
      {"OffsetDistance",
       kR,
       {Type("_offset"), Type("5"), Type("0,20")},
       {"Select(_offset)", "P1001<1>", "Click(d=0,0 l=0,0 r=0,0,0|3)", "Click(d=5,0 l=5,0 r=5,0,0|3)",
        "P1005", "Click(d=0,20 l=0,20 r=0,20,0|1)", "Done(_offset|A[0,0 5,0 0,20])", "P1001<1>",
        "Live(_offset)"}},
      {"OffsetDefaultDistance",
       kR,
       {SetReal(3, 2.25), Type("_offset"), Type(""), Type("0,20")},
       {"Select(_offset)", "P1001<2.25>", "Click(d=0,0 l=0,0 r=0,0,0|3)",
        "Click(d=2,0 l=2.25,0 r=2.25,0,0|3)", "P1005", "Click(d=0,20 l=0,20 r=0,20,0|1)",
        "Done(_offset|A[0,0 2,0 0,20])", "P1001<2.25>", "Live(_offset)"}},
      // A typed distance is exact: the tool's minimum track (4 here), which holds back clicks, does not
      // hold it back.
      {"OffsetTypedDistanceBelowTheMinimumTrack",
       kR,
       {Type("_offset"), Type("3"), Type("I")},
       {"Select(_offset)", "P1001<1>", "Click(d=0,0 l=0,0 r=0,0,0|3)", "Click(d=3,0 l=3,0 r=3,0,0|3)",
        "P1005", "ToolKey(_offset|27)", "P1001<1>", "Live(_offset)"}},
      {"OffsetThroughPointMode",
       kR,
       {Type("_offset"), Type("A"), Type("5,5"), Type("I")},
       {"Select(_offset)", "P1001<1>", "P1007", "Click(d=5,5 l=5,5 r=5,5,0|1)",
        "Done(_offset|A[5,5 5,5 5,5])", "P1007", "P1001<1>", "Live(_offset)"}},
      {"OffsetByPoints",
       kR,
       {Type("_offset"), Type("0,0"), Type("0,10"), Type("5,5")},
       {"Select(_offset)", "P1001<1>", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P1003",
        "Click(d=0,10 l=0,10 r=0,10,0|1)", "P1005", "Click(d=5,5 l=5,5 r=5,5,0|1)",
        "Done(_offset|A[0,0 0,10 5,5])", "P1001<1>", "Live(_offset)"}},
      {"OffsetErrors",
       kR,
       {Type("_offset"), Type("x"), Type("0,0"), Type("0,10"), Type("x")},
       {"Select(_offset)", "P1001<1>", "M1008", "S13", "P1001<1>", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P1003",
        "Click(d=0,10 l=0,10 r=0,10,0|1)", "P1005", "M1009", "S13", "P1005", "Live(_offset)"}},
      {"StretchDisplacementFromBasePoint",
       kR,
       {Type("_stretch"), Type("0,0"), Type("D"), Type("20,20"), Type("D"), Type("5,5"), Type("D"),
        Type("3,4")},
       {"Select(_stretch)", "P1001", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P1003", "M1010", "S13", "P1003",
        "Click(d=20,20 l=20,20 r=20,20,0|1)", "P1005", "M1010", "S13", "P1005", "Click(d=5,5 l=5,5 r=5,5,0|1)",
        "P1007", "P1009", "Click(d=8,9 l=8,9 r=8,9,0|1)", "Done(_stretch|A[0,0 20,20 5,5 8,9])", "P1001",
        "Live(_stretch)"}},
      {"StretchDisplacementBack",
       kR,
       {Type("_stretch"), Type("0,0"), Type("20,20"), Type("5,5"), Type("D"), Type("I"), Type("I")},
       {"Select(_stretch)", "P1001", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P1003",
        "Click(d=20,20 l=20,20 r=20,20,0|1)", "P1005", "Click(d=5,5 l=5,5 r=5,5,0|1)", "P1007", "P1009",
        "P1007", "ToolKey(_stretch|27)", "P1005", "Live(_stretch)"}},
      {"AlignErrors",
       kR,
       {Type("_align"), Type("x"), Type("0,0"), Type("10,0"), Type("0,10"), Type("x"), Type("10,10")},
       {"Select(_align)", "P1001", "M1008", "S13", "P1001", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P1003",
        "Click(d=10,0 l=10,0 r=10,0,0|1)", "P1005", "Click(d=0,10 l=0,10 r=0,10,0|1)", "P1007", "M1010", "S13",
        "P1007", "Click(d=10,10 l=10,10 r=10,10,0|1)", "Done(_align|A[0,0 10,0 0,10 10,10])", "P1001",
        "Live(_align)"}},
  });
}

// A prompt that takes a number as well as points, and the user's points that finish its figure from
// there.
struct TValuePrompt {
  const char* name;
  TWindow window;
  std::vector<TAction> before;  // up to the prompt
  const char* tool;
  bool positive;       // only a value above 0 is one the prompt takes
  bool asDefault;      // the value is the document's default, taken by Enter
  std::vector<TAction> after;
};

int32_t ToolPhase(TFakeImageWindow& window, const char* tool) {
  int32_t phase = -1;
  if (Gestra::ITool* t = window.owner.Tool(tool)) t->GetPhase(&phase);
  return phase;
}

std::string LastEntry(const Journal& journal, const char* prefix) {
  for (auto it = journal.rbegin(); it != journal.rend(); ++it)
    if (it->rfind(prefix, 0) == 0) return *it;
  return {};
}

// What the user's points make from the prompt, the typed value given before them or not.
std::string FigureAfter(const char* language, const TValuePrompt& prompt, const std::vector<TAction>& value) {
  THandrexRig rig(kCmdsDir, language);
  TFakeImageWindow* window = rig.Open(TWindowKind::kRectifiedImage, prompt.window == TWindow::kGeoreferenced);
  for (const auto* actions : {&prompt.before, &value, &prompt.after})
    for (const TAction& action : *actions) Perform(rig, *window, action);
  return LastEntry(rig.Journal(), "Done(");
}

// A number typed where points are asked for too is the number: taken whole, or refused naming it as it
// was typed, with the same prompt again and no point kept, so that the user's next points make the
// figure they make without the slip. The offset's distance used to be clicked as two points whose
// second, on the first for 0 or a distance below the coordinates' rounding, was refused while the tool
// kept the first at the origin: the next click measured the distance from there. A scale factor of 0
// or -2 was refused without naming it, and 1e-12 typed out in decimals was named back as "1e-12", a
// form the command line refuses. Values with a meaning at their prompt (an angle or a Z of 0 or -2)
// are taken.
TEST(HandlerScript, ATypedValueIsTakenWholeOrRefusedKeepingNoPoint) {
  const TValuePrompt prompts[] = {
      {"OffsetDistance", kR, {Type("_offset")}, "_offset", true, false, {Type("0,0"), Type("0,10"), Type("5,5")}},
      {"OffsetDistanceReal", kG, {Type("_offset")}, "_offset", true, false,
       {Type("1000,2000"), Type("1000,2010"), Type("1005,2005")}},
      {"OffsetDefault", kG, {Type("_offset")}, "_offset", true, true,
       {Type("1000,2000"), Type("1000,2010"), Type("1005,2005")}},
      {"ScaleFactor", kR, {Type("_scale"), Type("10,20")}, "_scale", true, false, {Type("12,20")}},
      {"ScaleFactorReal", kG, {Type("_scale"), Type("10,20")}, "_scale", true, false, {Type("12,20")}},
      {"RotateAngle", kG, {Type("_rotate"), Type("10,20")}, "_rotate", false, false, {Type("10,30")}},
      {"CircleRadius", kG, {Type("_circle2p"), Type("10,20")}, "_v_circle2p", true, false, {Type("15,20")}},
      {"XLineAngle", kR, {Type("_xline"), Type("0,0")}, "_v_xline", false, false, {Type("10,10")}},
      {"SetZ", kR, {Type("_setz")}, "_setz", false, false, {Type("0,0,4")}},
  };
  // Each value, and the words a refusal names it by: as typed ("45 junk" is refused for its "junk").
  const struct {
    const char* typed;
    const char* named;
  } values[] = {{"0", "0"},
                {"-2", "-2"},
                {"nan", "nan"},
                {"inf", "inf"},
                {"1e-320", "1e-320"},
                {"1e-12", "1e-12"},
                {"1e-9", "1e-9"},
                {"0.000000000001", "0.000000000001"},
                {"0.05", "0.05"},
                {"1e308", "1e308"},
                {"45 junk", "junk"}};
  // The languages' lists hold the same ids and answers (CmdListsData); one language keeps the table fast.
  for (const char* language : {"ENG"}) {
    for (const TValuePrompt& prompt : prompts) {
      const std::string unslipped = FigureAfter(language, prompt, {});
      ASSERT_NE(unslipped, "") << prompt.name;
      for (const auto [value, named] : values) {
        SCOPED_TRACE(std::string(prompt.name) + " " + value + " " + language);
        const std::vector<TAction> typed =
            prompt.asDefault ? std::vector<TAction>{SetReal(3, std::strtod(value, nullptr)), Type("")}
                             : std::vector<TAction>{Type(value)};
        THandrexRig rig(kCmdsDir, language);
        TFakeImageWindow* window =
            rig.Open(TWindowKind::kRectifiedImage, prompt.window == TWindow::kGeoreferenced);
        for (const TAction& action : prompt.before) Perform(rig, *window, action);
        const std::string asked = LastEntry(rig.Journal(), "P");
        const int32_t phase = ToolPhase(*window, prompt.tool);
        for (const TAction& action : typed) Perform(rig, *window, action);
        const std::vector<std::string> said = rig.log;
        const Journal answer = rig.Journal();
        const bool refused = LastEntry(answer, "Done(").empty() && ToolPhase(*window, prompt.tool) == phase;
        const double number = std::strtod(value, nullptr);
        if (prompt.positive && !(number > 0.0)) {
          EXPECT_TRUE(refused);
        }
        // A number the command line reads, with a meaning at the prompt, is that value.
        const std::string text = value;
        const bool read = text == "0" || text == "-2" || text == "0.000000000001" || text == "0.05";
        if (read && (!prompt.positive || number > 0.01)) {
          EXPECT_FALSE(refused);
        }
        if (!refused) {
          EXPECT_EQ(LastEntry(answer, "M"), "") << "a value taken is not refused";
          if (std::string(prompt.tool) == "_offset") {
            EXPECT_EQ(ToolPhase(*window, prompt.tool), 2);
          }
          continue;
        }
        // Said naming the value as typed (a default by its own text), the same question again (its
        // default the new one), and nothing of the value left with the tool.
        const bool refusal = std::any_of(said.begin(), said.end(), [&](const std::string& line) {
          return (line.starts_with("PrintLine(") || line.starts_with("PrintStdMsg(")) &&
                 (prompt.asDefault || line.find(named) != std::string::npos);
        });
        EXPECT_TRUE(refusal) << "no refusal names " << named;
        EXPECT_EQ(answer.back().substr(0, answer.back().find('<')), asked.substr(0, asked.find('<')));
        EXPECT_EQ(FigureAfter(language, prompt, typed), unslipped);
      }
    }
  }
}

TEST(HandlerScript, View) {
  RunTable({
      {"ZoomInSourceClicksImagePoint",
       kS,
       {Type("_zoomin"), Type("100,200")},
       {"Select(_zoomin)", "P1000", "Click(d=100,200 l=100,200 r=100,200,0|1)",
        "Done(_zoomin|A[m0 100,200 100,200])", "P1000", "Live(_zoomin)"}},
      {"ZoomOut2RealThenLogic",
       kG,
       {Type("_zoomout"), Type("1,2,3"), Type("_zoomout"), Type("L"), Type("1,2,3")},
       {"Select(_zoomout)", "P2000", "Click(d=-999,499 l=-999,499.5 r=1,2,3|0)",
        "Done(_zoomout|A[m0 -999,499 -999,499])", "P2000", "Select(_select)", "Idle", "Select(_zoomout)", "P2000", "P2001", "Click(d=1,2 l=1,2 r=996,2002,0|1)",
        "Done(_zoomout|A[m0 1,2 1,2])", "P2001", "Live(_zoomout)"}},
      {"ZoomOut2RefusesReal",
       kR,
       {Type("_zoomout"), Type("R")},
       {"Select(_zoomout)", "P2001", "M2003", "P2001", "Live(_zoomout)"}},
      {"ZoomWnd2StepBack",
       kR,
       {Type("_zoomwindow"), Type("0,0"), Type("I"), Type("0,0"), Type("20,10")},
       {"Select(_zoomwindow)", "P2001", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P2003", "ToolKey(_zoomwindow|27)",
        "P2001", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P2003", "Click(d=20,10 l=20,10 r=20,10,0|1)",
        "Done(_zoomwindow|A[m1 0,0 20,10])", "P2001", "Live(_zoomwindow)"}},
      {"ZoomWndSourceError",
       kS,
       {Type("_zoomwindow"), Type("x"), Type("0,0"), Type("x")},
       {"Select(_zoomwindow)", "P1000", "M1002", "S13", "P1000", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P1001", "M1002", "S13",
        "P1001", "Live(_zoomwindow)"}},
      {"PanIgnoresLines",
       kR,
       {Type("_pan"), Type("10,20"), Type("x"), Type("")},
       {"Select(_pan)", "P1000", "Live(_pan)"}},
      {"ToolbarZoomRunsOverTheLine",
       kR,
       {Type("_line"), Type("0,0"), Pick("_zoomin"), Press(50, 60), Release(50, 60)},
       {"Select(_v_line)", "P1001", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P1003", "Select(_zoomin)",
        "ShowPrompt()", "S5({5300})", "P2001", "Done(_zoomin|A[m0 50,60 50,60])", "P2001",
        "Live(_zoomin,_line)"}},
  });
}

TEST(HandlerScript, Photogrammetric) {
  RunTable({
      {"OpticalAxisAtImageCentre",
       kS,
       {Type("_opticalaxis"), Type("A")},
       {"Select(_opticalaxis)", "P1000", "M1002", "Click(d=200,150 l=200,150 r=200,150,0|1)",
        "Done(_opticalaxis|A[200,150])", "P1000", "Live(_opticalaxis)"}},
      // A 400 x 300 crop whose top left corner lay at column 1000, row 800 of a 4000 x 3000 original: the
      // original's centre at (2000 - 1000, 300 - (1500 - 800)) = (1000, -400), y up from the photo's foot.
      {"OpticalAxisAtTheOriginalsCentre",
       kS,
       {Frame(4000, 3000), Type("_opticalaxis"), Type("O"), Type("1000,800")},
       {"Select(_opticalaxis)", "P1000", "P1003", "M1004", "Click(d=1000,-400 l=1000,-400 r=1000,-400,0|1)",
        "Done(_opticalaxis|A[1000,-400])", "P1000", "Live(_opticalaxis)"}},
      {"OpticalAxisOriginalUndone",
       kS,
       {Frame(4000, 3000), Type("_opticalaxis"), Type("O"), Type("I"), Type("A")},
       {"Select(_opticalaxis)", "P1000", "P1003", "P1000", "M1002",
        "Click(d=200,150 l=200,150 r=200,150,0|1)", "Done(_opticalaxis|A[200,150])", "P1000", "Live(_opticalaxis)"}},
      {"OpticalAxisWithoutAnOriginal",
       kS,
       {Type("_opticalaxis"), Type("O")},
       {"Select(_opticalaxis)", "P1000", "M1005", "P1000", "Live(_opticalaxis)"}},
      {"OpticalAxisTypedPoint",
       kS,
       {Type("_opticalaxis"), Type("12.5,7")},
       {"Select(_opticalaxis)", "P1000", "Click(d=12,7 l=12.5,7 r=12.5,7,0|1)", "Done(_opticalaxis|A[12,7])",
        "P1000", "Live(_opticalaxis)"}},
      {"VanishingLine",
       kS,
       {Type("_hvanish"), Type("10.5,20"), Type("I"), Type("1,1"), Type("30,20")},
       {"Select(_cadenteh)", "P1000", "Click(d=10,20 l=10.5,20 r=10.5,20,0|1)", "P1001",
        "ToolKey(_cadenteh|27)", "P1000", "Click(d=1,1 l=1,1 r=1,1,0|1)", "P1001",
        "Click(d=30,20 l=30,20 r=30,20,0|1)", "Done(_cadenteh|A[1,1 30,20])", "P1000", "Live(_hvanish)"}},
      {"ControlPointAlwaysImageCoordinates",
       kG,
       {Type("_controlpoint"), Type("3,4")},
       {"Select(_gcpoint)", "P1000", "Click(d=3,4 l=3,4 r=992,2006,0|1)", "Done(_gcpoint|A[3,4])", "P1000",
        "Live(_controlpoint)"}},
      {"Crop2RealAndLogic",
       kG,
       {Type("_croprect"), Type("100,200,5"), Type("L"), Type("100,200")},
       {"Select(_selectcroprect)", "P2000", "Click(d=-900,450 l=-900,450 r=100,200,5|0)", "P2002", "P2003",
        "Click(d=100,200 l=100,200 r=600,2200,0|1)", "Done(_selectcroprect|A[-900,450 100,200])", "P2001",
        "Live(_croprect)"}},
      {"Crop2RefusesReal",
       kR,
       {Type("_croprect"), Type("R")},
       {"Select(_selectcroprect)", "P2001", "M2005", "P2001", "Live(_croprect)"}},
      {"CropSource",
       kS,
       {Type("_croprect"), Type("0,0"), Type("40,30")},
       {"Select(_selectcroprect)", "P1000", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P1001",
        "Click(d=40,30 l=40,30 r=40,30,0|1)", "Done(_selectcroprect|A[0,0 40,30])", "P1000",
        "Live(_croprect)"}},
      {"KnownMeasureError",
       kR,
       {Type("_knownmeasure"), Type("0,0"), Type("x"), Type("0,50")},
       {"Select(_add_k_measure)", "P1000", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P1001", "M1002", "S13", "P1001",
        "Click(d=0,50 l=0,50 r=0,50,0|1)", "Done(_add_k_measure|A[0,0 0,50])", "P1000",
        "Live(_knownmeasure)"}},
      {"QueryMeasureSecondPointOnTheFirst",
       kG,
       {Type("_querymeasure"), Type("0,0"), Type("0,0.4"), Type("0,50")},
       {"Select(_query_measure)", "P1000", "Click(d=0,0 l=0,0 r=1000,2000,0|1)", "P1001",
        "Click(d=0,0 l=0,0.4 r=999.2,2000,0|1)", "M1003", "P1001", "Click(d=0,50 l=0,50 r=900,2000,0|1)",
        "Done(_query_measure|A[0,0 0,50])", "P1000", "Live(_querymeasure)"}},
      {"QueryMeasure",
       kG,
       {Type("_querymeasure"), Type("0,0"), Type("0,50")},
       {"Select(_query_measure)", "P1000", "Click(d=0,0 l=0,0 r=1000,2000,0|1)", "P1001",
        "Click(d=0,50 l=0,50 r=900,2000,0|1)", "Done(_query_measure|A[0,0 0,50])", "P1000",
        "Live(_querymeasure)"}},
  });
}

TEST(HandlerScript, Settings) {
  RunTable({
      {"SetZDefaultEndsWithSelect",
       kR,
       {SetReal(1, 1.5), Type("_setz"), Type("")},
       {"Select(_setz)", "P1000<1.5>", "Click(d=0,0 l=0,0 r=0,0,1.5|3)", "Done(_setz|A[0,0])", "SetZ(1.5)",
        "Select(_select)", "Idle", "Live()"}},
      {"SetZValuesAndPoints",
       kR,
       // A point without its z gives no Z: "7,8" was a decimal comma, refused naming 7.8.
       {Type("_setz"), Type("-2"), Type("_setz"), Type("7,8,9"), Type("_setz"), Type("7,8"), Type("x")},
       {"Select(_setz)",
        "P1000<0>",
        "Click(d=0,0 l=0,0 r=0,0,-2|3)",
        "Done(_setz|A[0,0])",
        "SetZ(-2)",
        "Select(_select)",
        "Idle",
        "Select(_setz)",
        "P1000<0>",
        "Click(d=0,0 l=0,0 r=0,0,9|3)",
        "Done(_setz|A[0,0])",
        "SetZ(9)",
        "Select(_select)",
        "Idle",
        "Select(_setz)",
        "P1000<0>",
        "M1001", "S15(7.8)",
        "P1000<0>",
        "M1001", "S13",
        "P1000<0>",
        "Live(_setz)"}},
      {"SetElevAbortClicksNothing",
       kR,
       {SetReal(2, 3), Type("_setelev"), Type("A")},
       {"Select(_setelev)", "P1000<3>", "Idle", "Select(_select)", "Live()"}},
      {"SetElevDefault",
       kG,
       {Type("_setelev"), Type("")},
       {"Select(_setelev)", "P1000<0>", "Click(d=0,0 l=0,0 r=1000,2000,0|3)", "Done(_setelev|A[0,0])",
        "SetElev(0)", "Select(_select)", "Idle", "Live()"}},
      {"SetZDefStoresAndEndsOnEmptyLine",
       kR,
       {Type("_setzdef"), Type("4.5"), Type(""), ShowTags()},
       {"Select(_setzdef)", "P1000<0>", "Click(d=0,0 l=0,0 r=0,0,4.5|3)", "Done(_setzdef|A[0,0])",
        "Tag(1=4.5)", "P1000<4.5>", "Idle", "Select(_select)", "Tags(4.5,0,1,1,1)", "Live()"}},
      {"SetElevDefFromPoint",
       kR,
       {Type("_setelevdef"), Type("1,2,-3"), Type("A"), Type(""), ShowTags()},
       {"Select(_setelevdef)", "P1000<0>", "Click(d=0,0 l=0,0 r=0,0,-3|3)", "Done(_setelevdef|A[0,0])",
        "Tag(2=-3)", "P1000<-3>", "M1001", "S13", "P1000<-3>", "Idle", "Select(_select)", "Tags(0,-3,1,1,1)",
        "Live()"}},
      {"SetPNNegative",
       kR,
       {SetInt(4, -1), Type("_setpn"), Type("N"), ShowTags()},
       {"Select(*dummy*)", "P1000+1003", "AppCmd(706)", "ApplyPN(-1)", "Idle", "Select(_select)",
        "Tags(0,0,1,-1,-1)", "Live()"}},
      {"SetPNPositive",
       kR,
       {SetInt(4, 0), SetInt(5, -1), Type("_setpn"), Type("P"), ShowTags()},
       {"Select(*dummy*)", "P1000+1002", "AppCmd(706)", "ApplyPN(1)", "Idle", "Select(_select)",
        "Tags(0,0,1,0,1)", "Live()"}},
      {"SetPNEmptyLineWritesNothing",
       kR,
       {SetInt(5, 7), Type("_setpn"), Type("x"), Type(""), ShowTags()},
       {"Select(*dummy*)", "P1000+1002", "M1001", "S13", "P1000+1002", "Idle", "Select(_select)", "Tags(0,0,1,1,7)",
        "Live()"}},
      {"SetPNDefWritesTag4Only",
       kR,
       {Type("_setpndef"), Type("N"), ShowTags()},
       {"Select(*dummy*)", "P1000+1002", "Idle", "Select(_select)", "Tags(0,0,1,-1,1)", "Live()"}},
  });
}

TEST(HandlerScript, ToolbarAndMouse) {
  RunTable({
      {"LineFromToolbarAndMouse",
       kR,
       {Pick("_v_line"), Press(0, 0), Release(0, 0), Type("x"), Press(10, 0), Release(10, 0)},
       {"Select(_v_line)", "ShowPrompt()", "L({5502})", "P1001", "P1003", "M1004", "S13", "P1003",
        "Done(_v_line|A[0,0 10,0])", "P1001", "Live(_line)"}},
      // A press within an image pixel of the first point is refused like a typed one; the click of a
      // double click adds no point and passes.
      {"LinePressWithinAPixelOfTheFirst",
       kR,
       {Pick("_v_line"), Press(0, 0), Release(0, 0), Press(0.5, 0.5), Release(0.5, 0.5), Press(10, 0),
        Release(10, 0)},
       {"Select(_v_line)", "ShowPrompt()", "L({5502})", "P1001", "P1003", "M1005", "P1003",
        "Done(_v_line|A[0,0 10,0])", "P1001", "Live(_line)"}},
      // At zoom 8 a screen pixel is an eighth of the image's: a press a tenth of an image pixel from the
      // first is refused, one a fifth away is the tool's to judge (within its minimum track it waits).
      {"LinePressWithinAScreenPixelAtZoom8",
       kR,
       {ScreenPixel(0.125), Pick("_v_line"), Press(0, 0), Release(0, 0), Press(0.1, 0), Release(0.1, 0),
        Press(0.2, 0), Release(0.2, 0), Press(10, 0), Release(10, 0)},
       {"Select(_v_line)", "ShowPrompt()", "L({5502})", "P1001", "P1003", "M1005", "P1003", "P1003",
        "Done(_v_line|A[0,0 10,0])", "P1001", "Live(_line)"}},
      {"ToolbarLineOverTypedCircle",
       kR,
       {Type("_circle2p"), Type("5,5"), Pick("_v_line")},
       {"Select(_v_circle2p)", "P1001", "Click(d=5,5 l=5,5 r=5,5,0|1)", "P1003", "Select(_v_line)", "Idle",
        "ShowPrompt()", "L({5502})", "P1001", "Live(_line)"}},
      {"ToolbarPanSuspendsLineMiddleDragEndsCycle",
       kR,
       {Type("_line"), Type("0,0"), Pick("_pan"), Press(50, 50, Gestra::kToolButtonMiddle),
        Drag(60, 55, Gestra::kToolButtonMiddle), Release(60, 55, Gestra::kToolButtonMiddle), Type("10,0")},
       {"Select(_v_line)", "P1001", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P1003", "Select(_pan)", "ShowPrompt()",
        "S5({5306})", "P1000", "P1001", "Done(_pan|A)", "Select()", "P1003", "Click(d=10,0 l=10,0 r=10,0,0|1)",
        "Done(_v_line|A[0,0 10,0])", "P1001", "Live(_line)"}},
  });
}

}  // namespace
}  // namespace Handrex
