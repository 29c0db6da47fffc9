// The command-line editor: a read-only history pane over a one-line command line whose prompt and
// the blank after it cannot be changed by the user. Enter sends the text after the prompt to the
// command processor (AppCmdProcessor); Enter held with Alt or Ctrl sends nothing and goes to the main
// form as a key (a menu command's chord that reached the line while the command is disabled). Every window that attaches itself keeps its own state
// (history, prompt, half-typed text, typed commands with a recall index); the state of the current
// window is the one shown, the others wait in the list.
//
// The main form is the window whose state is shown while no image window is selected; the active
// child is asked for where Escape is handed. Both are given by the owner.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QFrame>
#include <QPointer>
#include <QStringList>

class QLineEdit;
class QPlainTextEdit;

namespace Vantor {

// One attached window's state.
struct TCmdEditorStatus {
  QWidget* window = nullptr;
  QStringList history;
  QStringList typedCmds;
  int32_t recallIndex = 0;
  QString prompt;
  QString typedText;
};

// Text after the prompt kept or sent at most. A longer line (its blanks at both ends aside) is not
// sent: it goes into the history with why, and the prompt is shown again, for a line cut short would
// say something else than what was typed.
inline constexpr int kMaxCmdLineText = 1024;

class TCmdEditorFrameType : public QFrame {
  Q_OBJECT

public:
  // `mainForm` answers the application's main form, `activeChild` the active MDI child (or null).
  TCmdEditorFrameType(QWidget* parent, std::function<QWidget*()> mainForm, std::function<QWidget*()> activeChild);
  ~TCmdEditorFrameType() override;

  // Appends a new empty state for the window (a second attach adds a second state). True.
  bool AttachForm(QWidget* window);
  // Removes the window's first state (saved first when the window is current); false without one.
  bool DetachForm(QWidget* window);
  // Shows the window's state; false for a null window or a window without a state (none current).
  bool SelectForm(QWidget* window);
  // Stores the panes into the current state; no window is current afterwards, except that the main
  // form's state is shown again when an image window's state was saved and others remain.
  bool SaveFormState();
  void AppendHistoryLine(const QString& text);
  // The current state's prompt; its typed text emptied; false without a current state.
  bool SetPrompt(const QString& prompt);
  // A non-empty command line moves into the history; then the line shows prompt + blank + text
  // (empty for an empty prompt) with the caret at its end.
  void ShowPrompt(const QString& prompt, const QString& text);
  void ClearCmdLine();
  TCmdEditorStatus* FindFormStatus(QWidget* window);
  TCmdEditorStatus* CurrentStatus();
  QWidget* CurrentForm() const { return current_; }
  // Records a non-empty line in the current state's typed commands and hands it to the processor;
  // any answer but 0 shows the idle prompt again.
  void SubmitLine(const QString& text);

  QPlainTextEdit& HistoryRE() const { return *history_; }
  QLineEdit& CmdRE() const { return *cmdLine_; }
  // What is typed on the command line after the prompt and its blank.
  QString TypedText() const;
  // The history pane's lines (none while it is empty).
  QStringList HistoryLines() const;
  // The designed height: the command line under a few history lines, so that the image windows keep
  // most of the main window's height.
  QSize sizeHint() const override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // A resize keeps the history's last line in view.
  void resizeEvent(QResizeEvent* event) override;

private:
  class TPromptValidator;

  // True when the key was consumed.
  bool CmdREKeyDown(int key);
  // A non-empty line into the current state's typed commands, the recall index on it.
  void Remember(const QString& text);
  // A line past kMaxCmdLineText with a current state: into the history and the typed commands, why
  // after it, and the state's prompt again.
  void RefuseLongLine(const QString& text);
  void Recall(bool up);
  void SetHistory(const QStringList& lines);
  void ShowLastLine();
  // Where the typed text starts in the command line: after the prompt and its blank.
  int TextStart() const;

  std::function<QWidget*()> mainForm_;
  std::function<QWidget*()> activeChild_;
  std::vector<std::unique_ptr<TCmdEditorStatus>> states_;
  QWidget* current_ = nullptr;
  QPlainTextEdit* history_ = nullptr;
  QLineEdit* cmdLine_ = nullptr;
  TPromptValidator* validator_ = nullptr;
  int historyLines_ = 0;
};

// The editor of the main window while it exists.
extern TCmdEditorFrameType* AppCmdEditor;

// While it lives, a command that closes windows does not take the keys from the command line: where the
// line had the focus when the keeper was made, it has it again when the keeper goes (the window the MDI
// area activates next took it, or none had it once the last window went).
class TCmdLineFocusKeeper {
public:
  TCmdLineFocusKeeper();
  ~TCmdLineFocusKeeper();
  TCmdLineFocusKeeper(const TCmdLineFocusKeeper&) = delete;
  TCmdLineFocusKeeper& operator=(const TCmdLineFocusKeeper&) = delete;

private:
  QPointer<QLineEdit> line_;
};

} // namespace Vantor
