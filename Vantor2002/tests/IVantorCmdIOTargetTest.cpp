#include "shell/IVantorCmdIOTarget.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <QLineEdit>
#include <gtest/gtest.h>

#include "ShellFixtures.h"
#include "TInstallTree.h"
#include "shell/TCmdEditorFrameType.h"

namespace Vantor {
namespace {

// Command tables whose texts name their ids, over an editor showing one window's state.
constexpr const char* kTablesNamingIds = "110\tIdle>\n120\tM120\n121\tM121 %s\n122\tM122 %s\n123\tM123\n124\tM124 %s\n"
                                         "125\tM125 %s\n126\tM126\n127\tM127 %s\n";

struct TTargetRig {
  explicit TTargetRig(const std::string& tables = kTablesNamingIds)
      : globals((tree.Write("Support/Cmds/CMDTABLES.ENG", tables), tree)),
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

// Kinds 0-7 are the command tables' messages; 8-10, why a typed number was refused, and 15-16, a decimal
// comma, the program's own (the shipped English texts here), filled with the argument. Kinds 11-14 are
// told with the shipped command tables below.
TEST(IVantorCmdIOTargetPrintStdMsg, EachKindAppendsItsMessage) {
  const std::pair<int32_t, const char*> cases[] = {
      {0, "M120"},      {1, "M121 arg"}, {2, "M122 arg"}, {3, "M123"}, {4, "M126"},
      {5, "M124 arg"},  {6, "M125 arg"}, {7, "M127 arg"},
      {8, "arg is not a finite number: type numbers in decimals, such as 12.5."},
      {9, "arg is out of range: numbers and coordinates are typed from -1E15 to 1E15; beyond that a point can no "
          "longer be placed to within a unit."},
      {10, "arg is written with an exponent, which the command line does not read: type the number in decimals "
           "(0.001, not 1E-3)."},
      // A decimal comma, in the words of the dialogs' refusals.
      {15, "The decimal mark is the point: type arg."},
      {16, "The decimal mark is the point, not the comma: \"arg\" after the number is not read."},
      {17, nullptr}, {-1, nullptr},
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

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Why a typed line was refused, in the shipped command tables' words of both languages: a number too
// small, the text after a number, and what the prompt takes, each answer once in the prompt's order,
// its words together, the last joined by "or"; a prompt that takes nothing says nothing more.
TEST(IVantorCmdIOTargetPrintStdMsg, ARefusedLineIsToldWhyAndWhatThePromptTakes) {
  struct TCase {
    const char* language;
    int32_t kind;
    const char* argument;
    const char* said; // nullptr: nothing
  };
  const TCase cases[] = {
      {"ENG", 11, "1e-400", "1e-400 is too small: nearer to 0 than 2.2250738585072014E-308, a number is lost in the "
                            "computations. Type 0, or a larger number."},
      {"ENG", 12, "junk", "The line goes on after the number with \"junk\", which no answer of this prompt reads: "
                          "type the answer alone."},
      {"ENG", 13, "P3|A|C[Undo]|C[I]|C[Logic]|C[L]",
       "The prompt takes a point (x,y or x,y,z), an angle in degrees (30.5) or one of the words Undo, I, Logic, L."},
      {"ENG", 14, "P3", "Nothing was typed: the prompt takes a point (x,y or x,y,z)."},
      {"ENG", 13, "c[Yes]", "The prompt takes the word Yes."},
      {"ENG", 13, "C[Abort]|P3|F|C[A]|",
       "The prompt takes one of the words Abort, A, a point (x,y or x,y,z), a number (12.5) or an empty answer "
       "(Enter)."},
      {"ENG", 13, "P2|I|F[m]|S",
       "The prompt takes a point (x,y), a whole number from 0 to 2147483647, a number followed by m or any text."},
      {"ENG", 13, "Z", nullptr},
      {"ENG", 14, "", "Nothing was typed: the prompt takes an empty answer (Enter)."},
      {"ITA", 13, "P3|A|C[Indietro]|C[I]",
       "Il prompt accetta un punto (x,y o x,y,z), un angolo in gradi (30.5) o una delle parole Indietro, I."},
      {"ITA", 14, "P3|C[L]", "Non è stato digitato nulla: il prompt accetta un punto (x,y o x,y,z) o la parola L."},
      {"ITA", 12, "x", "La riga prosegue dopo il numero con \"x\", che nessuna risposta di questo prompt legge: "
                       "scrivere la risposta da sola."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.kind) + " " + c.argument);
    // The rig reads the tables as English: the shipped file of the language under that name.
    TTargetRig rig(ReadText(VantorTesting::SourceFile(std::string("Support/Cmds/CMDTABLES.") + c.language)));
    EXPECT_EQ(rig.target.PrintStdMsg(c.kind, c.argument), 0);
    EXPECT_EQ(rig.History(), c.said != nullptr ? QStringList{QString::fromUtf8(c.said)} : QStringList{});
  }
}

} // namespace
} // namespace Vantor
