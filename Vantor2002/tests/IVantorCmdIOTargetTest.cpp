#include "shell/IVantorCmdIOTarget.h"

#include <functional>
#include <string>

#include <QLineEdit>
#include <gtest/gtest.h>

#include "ShellFixtures.h"
#include "TInstallTree.h"
#include "shell/TCmdEditorFrameType.h"

namespace Vantor {
namespace {

// Command tables whose texts name their ids, over an editor showing one window's state.
struct TTargetRig {
  TTargetRig() : globals((tree.Write("Support/Cmds/CMDTABLES.ENG",
                                     "110\tIdle>\n120\tM120\n121\tM121 %s\n122\tM122 %s\n123\tM123\n124\tM124 %s\n"
                                     "125\tM125 %s\n126\tM126\n127\tM127 %s\n"),
                          tree)),
                 editor(nullptr, [this] { return &window; }, [] { return nullptr; }) {
    AppCmdEditor = &editor;
    editor.AttachForm(&window);
    editor.SelectForm(&window);
  }
  ~TTargetRig() { AppCmdEditor = nullptr; }
  std::string Prompt() { return editor.CurrentStatus()->prompt.toStdString(); }
  QStringList History() const { return editor.HistoryLines(); }

  VantorTesting::TInstallTree tree;
  VantorTesting::TLoadedGlobals globals;
  QWidget window;
  TCmdEditorFrameType editor;
  IVantorCmdIOTarget target;
};

TEST(IVantorCmdIOTargetShowPromptDef, TheValueIsWrittenAsTextIntoTheFormat) {
  const Fundal::T_POINT2D point2{1, 2.5};
  const Fundal::T_POINT3D point3{1, 2, -3.25};
  struct Case {
    const char* name;
    std::function<int32_t(IVantorCmdIOTarget&)> call;
    const char* prompt;
  };
  const Case cases[] = {
      {"Int", [](auto& t) { return t.ShowPromptDefInt("Count <%s>:", 42); }, "Count <42>:"},
      {"NegativeInt", [](auto& t) { return t.ShowPromptDefInt("%s", -7); }, "-7"},
      {"FloatFourDecimals", [](auto& t) { return t.ShowPromptDefFloat("Z <%s>", 1.23456); }, "Z <1.2346>"},
      {"AngleTwoDecimalsUnconverted", [](auto& t) { return t.ShowPromptDefAngle("Angle <%s>", 90); }, "Angle <90.00>"},
      {"Point2D", [&](auto& t) { return t.ShowPromptDefPt2D("%s", &point2); }, "1.000,2.500"},
      {"Point3D", [&](auto& t) { return t.ShowPromptDefPt3D("At %s:", &point3); }, "At 1.000,2.000,-3.250:"},
      // A format that does not take one text is shown as it stands, the value after a blank.
      {"FormatOfAnotherKind", [](auto& t) { return t.ShowPromptDefInt("%d", 5); }, "%d 5"},
      {"Plain", [](auto& t) { return t.ShowPrompt("Point:"); }, "Point:"},
      {"Idle", [](auto& t) { return t.ShowIdlePrompt(); }, "Idle>"},
      {"Clear", [](auto& t) { return t.ClearPrompt(); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTargetRig rig;
    rig.editor.SetPrompt("Old");
    EXPECT_EQ(c.call(rig.target), 0);
    EXPECT_EQ(rig.Prompt(), c.prompt);
    EXPECT_EQ(rig.editor.CmdRE().text().toStdString(), c.prompt[0] != '\0' ? std::string(c.prompt) + " " : "");
    // The previous line went into the history first.
    EXPECT_EQ(rig.History(), QStringList{"Old "});
  }
}

// Kinds 0-7 are the command tables' messages; 8-10, why a typed number was refused, the program's own
// (the shipped English texts here), filled with the number.
TEST(IVantorCmdIOTargetPrintStdMsg, EachKindAppendsItsMessage) {
  const std::pair<int32_t, const char*> cases[] = {
      {0, "M120"},      {1, "M121 arg"}, {2, "M122 arg"}, {3, "M123"}, {4, "M126"},
      {5, "M124 arg"},  {6, "M125 arg"}, {7, "M127 arg"},
      {8, "arg is not a finite number: type numbers in decimals, such as 12.5."},
      {9, "arg is out of range: numbers and coordinates are typed from -1E15 to 1E15; beyond that a point can no "
          "longer be placed to within a unit."},
      {10, "arg is written with an exponent, which the command line does not read: type the number in decimals "
           "(0.001, not 1E-3)."},
      {11, nullptr}, {-1, nullptr},
  };
  for (const auto& [kind, expected] : cases) {
    SCOPED_TRACE(kind);
    TTargetRig rig;
    EXPECT_EQ(rig.target.PrintStdMsg(kind, "arg"), 0);
    EXPECT_EQ(rig.History(), expected != nullptr ? QStringList{expected} : QStringList{});
  }
}

TEST(IVantorCmdIOTargetPrintLines, AppendsEachTextAsOneLine) {
  TTargetRig rig;
  const char* texts[] = {"one", "", "three"};
  EXPECT_EQ(rig.target.PrintLines(0, texts), 0);
  EXPECT_TRUE(rig.History().isEmpty());
  EXPECT_EQ(rig.target.PrintLines(3, texts), 0);
  EXPECT_EQ(rig.target.PrintLine("four"), 0);
  EXPECT_EQ(rig.History(), (QStringList{"one", "", "three", "four"}));
  // Prompts need a current window; lines do not.
  rig.editor.DetachForm(&rig.window);
  EXPECT_EQ(rig.target.ShowPrompt("gone"), 0);
  EXPECT_TRUE(rig.editor.CmdRE().text().isEmpty());
  EXPECT_EQ(rig.target.PrintLine("still"), 0);
  EXPECT_EQ(rig.History().back(), "still");
}

} // namespace
} // namespace Vantor
