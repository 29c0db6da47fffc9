#include "shell/TCmdEditorFrameType.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTest>
#include <gtest/gtest.h>

#include "Ordonna/ICmdProcessorImp.h"
#include "shell/IVantorCmdIOTarget.h"
#include "shell/TMainForm.h"

namespace Vantor {
namespace {

// Takes the lines the editor sends and answers `answer`; it is AppCmdProcessor while it lives.
class TLineRecorder : public Ordonna::ICmdProcessorImp {
public:
  TLineRecorder() { AppCmdProcessor = this; }
  ~TLineRecorder() override { AppCmdProcessor = nullptr; }
  int32_t HandleUserInput(const char* line) override {
    lines.emplace_back(line);
    return answer;
  }
  std::vector<std::string> lines;
  int32_t answer = 0;
};

// Counts the Escape presses it receives, and notes what `line` held at the last one.
class TFakeFrameChild : public QWidget {
public:
  int escapes = 0;
  const QLineEdit* line = nullptr;
  QString lineAtEscape;

protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() != Qt::Key_Escape) return;
    ++escapes;
    if (line != nullptr) lineAtEscape = line->text();
  }
};

struct TEditorRig {
  TEditorRig() : editor(nullptr, [this] { return &mainForm; }, [this] { return child; }) {
    editor.AttachForm(&mainForm);
    editor.SelectForm(&mainForm);
  }
  QString Line() const { return editor.CmdRE().text(); }
  void Type(const char* text) { QTest::keyClicks(&editor.CmdRE(), text); }
  void Key(Qt::Key key) { QTest::keyClick(&editor.CmdRE(), key); }
  void Enter(const char* text) {
    Type(text);
    Key(Qt::Key_Return);
  }

  QWidget mainForm;
  QWidget* child = nullptr;
  TLineRecorder processor;
  TCmdEditorFrameType editor;
};

TEST(TCmdEditorFrameTypeKeys, TheUserCannotChangeThePromptOrItsBlank) {
  struct Case {
    const char* name;
    std::function<void(TEditorRig&)> act;
    const char* expected;
  };
  const Case cases[] = {
      {"BackspacePastTheText", [](TEditorRig& r) { for (int i = 0; i < 5; ++i) r.Key(Qt::Key_Backspace); }, "Cmd: "},
      {"HomeKeepsTheCaret", [](TEditorRig& r) { r.Key(Qt::Key_Home); r.Type("x"); }, "Cmd: ab.x"},
      {"LeftStopsAfterTheBlank", [](TEditorRig& r) { for (int i = 0; i < 6; ++i) r.Key(Qt::Key_Left); r.Type("x"); }, "Cmd: xab."},
      {"PasteIntoThePrompt", [](TEditorRig& r) {
         QApplication::clipboard()->setText("zz");
         r.editor.CmdRE().setCursorPosition(1);
         r.editor.CmdRE().paste();
       }, "Cmd: ab."},
      {"SelectAllAndType", [](TEditorRig& r) { r.editor.CmdRE().selectAll(); r.Type("q"); }, "Cmd: ab."},
      {"CutOfThePrompt", [](TEditorRig& r) { r.editor.CmdRE().setSelection(0, 6); r.editor.CmdRE().cut(); }, "Cmd: ab."},
      {"DeleteInsideThePrompt", [](TEditorRig& r) { r.editor.CmdRE().setCursorPosition(2); r.Key(Qt::Key_Delete); }, "Cmd: ab."},
      {"TypingAfterThePrompt", [](TEditorRig& r) { r.Type("c"); }, "Cmd: ab.c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEditorRig rig;
    rig.editor.SetPrompt("Cmd:");
    rig.Type("ab.");
    c.act(rig);
    EXPECT_EQ(rig.Line().toStdString(), c.expected);
  }
}

TEST(TCmdEditorFrameTypeKeys, UpAndDownRecallTheTypedCommands) {
  TEditorRig rig;
  for (const char* line : {"a", "b", "c"}) {
    rig.editor.SetPrompt("Cmd:");
    rig.Enter(line);
  }
  EXPECT_EQ(rig.processor.lines, (std::vector<std::string>{"a", "b", "c"}));
  rig.editor.SetPrompt("Cmd:");
  const std::pair<Qt::Key, const char*> steps[] = {
      {Qt::Key_Up, "Cmd: c"},   {Qt::Key_Up, "Cmd: b"},   {Qt::Key_Down, "Cmd: a"}, {Qt::Key_Down, "Cmd: b"},
      {Qt::Key_Down, "Cmd: c"}, {Qt::Key_Down, "Cmd: "},  {Qt::Key_Up, "Cmd: c"},
  };
  for (const auto& [key, expected] : steps) {
    rig.Key(key);
    EXPECT_EQ(rig.Line().toStdString(), expected);
  }
  // Every line shown before was moved into the history, the answered ones first.
  const QStringList history = rig.editor.HistoryLines();
  ASSERT_GE(history.size(), 3);
  EXPECT_EQ(history.mid(0, 3), (QStringList{"Cmd: a", "Cmd: b", "Cmd: c"}));
}

TEST(TCmdEditorFrameTypeKeys, EnterSendsTheTrimmedTextAfterThePromptAndEmptiesTheLine) {
  TEditorRig rig;
  rig.editor.SetPrompt("Cmd:");
  rig.editor.CmdRE().setText("Cmd:  \t zoom \x01 ");
  rig.Key(Qt::Key_Return);
  rig.editor.SetPrompt("Cmd:");
  rig.Key(Qt::Key_Enter);
  EXPECT_EQ(rig.processor.lines, (std::vector<std::string>{"zoom", ""}));
  EXPECT_EQ(rig.editor.CurrentStatus()->typedCmds, QStringList{"zoom"});
  EXPECT_TRUE(rig.Line().isEmpty());
  // 1024 characters after the prompt (blanks around them aside) are sent; a longer line is not.
  rig.editor.SetPrompt("P");
  rig.editor.CmdRE().setText("P  " + QString(1024, 'x') + " ");
  rig.Key(Qt::Key_Return);
  EXPECT_EQ(rig.processor.lines.back().size(), 1024u);
  rig.editor.SetPrompt("P");
  rig.editor.CmdRE().setText("P " + QString(1025, 'x'));
  rig.Key(Qt::Key_Return);
  EXPECT_EQ(rig.processor.lines.size(), 3u);
  EXPECT_EQ(rig.Line().toStdString(), "P ");
  // Without a current window the whole trimmed line goes, recorded nowhere.
  rig.editor.DetachForm(&rig.mainForm);
  rig.editor.CmdRE().setText(" free ");
  rig.Key(Qt::Key_Return);
  EXPECT_EQ(rig.processor.lines.back(), "free");
}

// Escape reaches the active child before the key typed after it reaches the line (posted, a key
// already waiting went first), and is left to the line too.
TEST(TCmdEditorFrameTypeKeys, EscapeReachesTheActiveChildBeforeTheNextKeyAndIsLeftToTheLine) {
  TEditorRig rig;
  TFakeFrameChild child;
  rig.child = &child;
  child.line = &rig.editor.CmdRE();
  rig.editor.SetPrompt("Point:");
  // Typed quickly: both keys wait in the queue before either is handled.
  for (const auto& [key, text] : {std::pair{Qt::Key_Escape, QString()}, std::pair{Qt::Key_X, QStringLiteral("x")}})
    QCoreApplication::postEvent(&rig.editor.CmdRE(), new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
  QCoreApplication::processEvents();
  EXPECT_EQ(child.escapes, 1);
  EXPECT_EQ(child.lineAtEscape.toStdString(), "Point: ");
  EXPECT_EQ(rig.Line().toStdString(), "Point: x");
}

TEST(TCmdEditorFrameTypeSelectForm, EachWindowKeepsItsHistoryPromptTextAndRecallList) {
  TEditorRig rig;
  QWidget first;
  QWidget second;
  rig.editor.AppendHistoryLine("main line");
  rig.editor.SetPrompt("Main:");
  for (QWidget* w : {&first, &second}) ASSERT_TRUE(rig.editor.AttachForm(w));
  ASSERT_TRUE(rig.editor.SelectForm(&first));
  EXPECT_TRUE(rig.editor.HistoryLines().isEmpty());
  rig.editor.AppendHistoryLine("first line");
  rig.editor.SetPrompt("One:");
  rig.Enter("go");
  rig.editor.SetPrompt("One:");
  rig.Type("hal");
  ASSERT_TRUE(rig.editor.SelectForm(&second));
  rig.editor.SetPrompt("Two:");
  rig.Type("xy");
  ASSERT_TRUE(rig.editor.SelectForm(&first));
  EXPECT_EQ(rig.editor.HistoryLines(), (QStringList{"first line", "One: go"}));
  EXPECT_EQ(rig.Line().toStdString(), "One: hal");
  rig.Key(Qt::Key_Up);
  EXPECT_EQ(rig.Line().toStdString(), "One: go");
  EXPECT_EQ(rig.editor.FindFormStatus(&second)->typedText, "xy");
  EXPECT_EQ(rig.editor.FindFormStatus(&second)->prompt, "Two:");
  // Detaching the current image window shows the main window's state again.
  ASSERT_TRUE(rig.editor.DetachForm(&first));
  EXPECT_EQ(rig.editor.CurrentForm(), &rig.mainForm);
  EXPECT_EQ(rig.editor.HistoryLines(), QStringList{"main line"});
  EXPECT_EQ(rig.Line().toStdString(), "Main: ");
  EXPECT_FALSE(rig.editor.DetachForm(&first));
  EXPECT_EQ(rig.editor.FindFormStatus(&first), nullptr);
  // Detaching the main window while current leaves no window current.
  ASSERT_TRUE(rig.editor.DetachForm(&rig.mainForm));
  EXPECT_EQ(rig.editor.CurrentForm(), nullptr);
  EXPECT_FALSE(rig.editor.SetPrompt("x"));
  EXPECT_FALSE(rig.editor.SelectForm(nullptr));
  EXPECT_FALSE(rig.editor.SelectForm(&first));
  rig.editor.DetachForm(&second);
}

// A line longer than the command line takes is not sent cut short, which would say something else
// than was typed: it goes into the history with why, can be recalled to be mended, and the prompt
// comes back.
TEST(TCmdEditorFrameTypeKeys, ALineTooLongIsNotSentAndSaysWhy) {
  TEditorRig rig;
  rig.editor.SetPrompt("Point:");
  const QString typed = QString(10000, '1') + ",5";
  rig.editor.CmdRE().setText("Point: " + typed);
  rig.Key(Qt::Key_Return);
  EXPECT_TRUE(rig.processor.lines.empty());
  ASSERT_EQ(rig.editor.HistoryLines().size(), 2);
  EXPECT_EQ(rig.editor.HistoryLines()[0], "Point: " + typed);
  // No message file here: the message's text is empty and its numbers follow it.
  EXPECT_EQ(rig.editor.HistoryLines()[1].toStdString(), " 10002 1024");
  EXPECT_EQ(rig.Line().toStdString(), "Point: ");
  rig.Key(Qt::Key_Up);
  EXPECT_EQ(rig.Line(), "Point: " + typed);
}

TEST(TCmdEditorFrameTypeSaveFormState, KeepsAtMost1024TypedCharacters) {
  TEditorRig rig;
  rig.editor.SetPrompt("P");
  rig.editor.CmdRE().setText("P " + QString(1100, 'y'));
  ASSERT_TRUE(rig.editor.SaveFormState());
  EXPECT_EQ(rig.editor.FindFormStatus(&rig.mainForm)->typedText.size(), 1024);
  EXPECT_TRUE(rig.Line().isEmpty());
  EXPECT_EQ(rig.editor.CurrentForm(), nullptr);
}

TEST(TCmdEditorFrameTypeSubmitLine, AnAnswerOtherThanZeroShowsTheIdlePrompt) {
  struct TIdleCounter : IVantorCmdIOTarget {
    int idle = 0;
    int32_t ShowIdlePrompt() override { return ++idle, 0; }
  } target;
  AppCmdIOTarget = &target;
  TEditorRig rig;
  rig.editor.SubmitLine("x");
  rig.processor.answer = 1;
  rig.editor.SubmitLine("");
  AppCmdIOTarget = nullptr;
  EXPECT_EQ(target.idle, 1);
  EXPECT_EQ(rig.editor.CurrentStatus()->typedCmds, QStringList{"x"});
}

// A click over a long prompt leaves the caret inside it: what is typed then goes to the end of the
// line, is shown there and is what Enter sends.
TEST(TCmdEditorFrameTypeKeys, APointTypedWithTheCaretInsideThePromptGoesToTheEndOfTheLine) {
  struct Case {
    const char* name;
    std::function<void(QLineEdit&)> placeCaret;
  };
  const Case cases[] = {
      {"CaretAtTheStart", [](QLineEdit& line) { line.setCursorPosition(0); }},
      {"CaretInsideThePrompt", [](QLineEdit& line) { line.setCursorPosition(7); }},
      {"CaretBeforeTheBlank", [](QLineEdit& line) { line.setCursorPosition(19); }},
      {"AWordOfThePromptSelected", [](QLineEdit& line) { line.setSelection(7, 5); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEditorRig rig;
    rig.editor.SetPrompt("Specify next point:");
    c.placeCaret(rig.editor.CmdRE());
    rig.Type("12.5,40");
    EXPECT_EQ(rig.Line().toStdString(), "Specify next point: 12.5,40");
    rig.Key(Qt::Key_Return);
    EXPECT_EQ(rig.processor.lines, std::vector<std::string>{"12.5,40"});
  }
}

// A text of several lines (a refusal that says how) takes a line of the history each, kept as such
// when the window's history is put away and shown again.
TEST(TCmdEditorFrameTypeHistory, ATextOfSeveralLinesTakesALineEach) {
  TEditorRig rig;
  QWidget other;
  ASSERT_TRUE(rig.editor.AttachForm(&other));
  rig.editor.AppendHistoryLine("first");
  rig.editor.AppendHistoryLine("why\nhow");
  EXPECT_EQ(rig.editor.HistoryLines(), (QStringList{"first", "why", "how"}));
  ASSERT_TRUE(rig.editor.SelectForm(&other));
  ASSERT_TRUE(rig.editor.SelectForm(&rig.mainForm));
  rig.editor.AppendHistoryLine("next");
  EXPECT_EQ(rig.editor.HistoryLines(), (QStringList{"first", "why", "how", "next"}));
  rig.editor.DetachForm(&other);
}

// Refusals ran past the command line's width and were cut: the history did not wrap (it once scrolled
// to a long message's end, then kept its beginning in view). A message wraps to the history's width, a
// word longer than a line (a path) within itself: nothing lies beyond the pane's edge. The last message
// shows whole, from its first line to its last, after a new line, on a return to a window's history
// and after a resize; in an editor as wide as the main window on the smallest and the largest screen.
TEST(TCmdEditorFrameTypeHistory, AMessageWrapsToTheWidthAndTheLastShowsWhole) {
  const QString path = "/home/surveyor/" + QString(400, 'x') + "/facade.vpj";
  const QString refusal =
      "The point 50000027.22,1000, typed in world coordinates, lies 2250001361.1 pixels off the image, which "
      "is 1200 x 900 pixels: a point is taken up to the image's own width and height beyond its edges. Check "
      "the point: a coordinate may have a digit too many or too few.";
  for (const int width : {768, 1920}) {
    SCOPED_TRACE(width);
    TEditorRig rig;
    QWidget other;
    ASSERT_TRUE(rig.editor.AttachForm(&other));
    rig.editor.resize(width, rig.editor.sizeHint().height());
    rig.editor.show();
    const auto showsAllOfTheLast = [&] {
      QCoreApplication::processEvents();
      const QPlainTextEdit& history = rig.editor.HistoryRE();
      EXPECT_EQ(history.horizontalScrollBar()->maximum(), 0);
      const int inside = history.viewport()->width();
      for (QTextBlock block = history.document()->begin(); block.isValid(); block = block.next())
        for (int i = 0; block.layout() != nullptr && i < block.layout()->lineCount(); ++i)
          EXPECT_LE(block.layout()->lineAt(i).naturalTextWidth(), inside) << block.text().left(40).toStdString();
      QTextCursor end(history.document());
      end.movePosition(QTextCursor::End);
      QTextCursor start = end;
      start.movePosition(QTextCursor::StartOfBlock);
      EXPECT_TRUE(history.viewport()->rect().contains(history.cursorRect(start))) << "the last message's start is out of view";
      EXPECT_TRUE(history.viewport()->rect().contains(history.cursorRect(end))) << "the last message's end is out of view";
    };
    for (int line = 0; line < 20; ++line) rig.editor.AppendHistoryLine(QString("line %1").arg(line));
    rig.editor.AppendHistoryLine("The project " + path + " could not be read.");
    rig.editor.AppendHistoryLine(refusal);
    EXPECT_GT(rig.editor.HistoryRE().document()->lastBlock().layout()->lineCount(), width < 1000 ? 1 : 0);
    showsAllOfTheLast();
    ASSERT_TRUE(rig.editor.SelectForm(&other));
    ASSERT_TRUE(rig.editor.SelectForm(&rig.mainForm));
    showsAllOfTheLast();
    rig.editor.resize(width * 5 / 4, rig.editor.height());
    showsAllOfTheLast();
    EXPECT_EQ(rig.editor.HistoryLines().back(), refusal) << "a line of the history is the whole message";
    rig.editor.DetachForm(&other);
  }
}

} // namespace
} // namespace Vantor
