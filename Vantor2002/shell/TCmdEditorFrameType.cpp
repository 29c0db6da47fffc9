#include "shell/TCmdEditorFrameType.h"

#include <algorithm>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QValidator>

#include "Ordonna/ICmdIOTarget.h"
#include "Ordonna/ICmdProcessor.h"
#include "Toolra/CheckedFormat.h"
#include "shell/AppMessages.h"
#include "shell/IVantorCmdIOTarget.h"
#include "shell/TMainForm.h"

namespace Vantor {

TCmdEditorFrameType* AppCmdEditor = nullptr;

// Refuses every edit that would change the protected prompt and its blank (typing, paste, cut,
// drag and drop all go through the validator).
class TCmdEditorFrameType::TPromptValidator : public QValidator {
public:
  using QValidator::QValidator;
  State validate(QString& input, int& /*pos*/) const override {
    return input.startsWith(prefix) ? Acceptable : Invalid;
  }
  QString prefix;
};

namespace {

// History lines the command line shows above itself at its designed height.
constexpr int kDesignedHistoryLines = 4;
// Why a line was not sent: its length and the most the command line takes.
constexpr uint32_t kMsgLineTooLong = 4520;

QString TrimBlanksAndControls(const QString& text) {
  auto blank = [](QChar c) { return c.unicode() <= 0x20; };
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return text.mid(begin, end - begin);
}

bool IsTypedCharacter(const QKeyEvent& key) {
  const QString text = key.text();
  return !text.isEmpty() && text[0].isPrint();
}

// Enter held with Alt or Ctrl: a chord, not the end of a line.
bool IsEnterChord(const QKeyEvent& key) {
  return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
         (key.modifiers() & (Qt::AltModifier | Qt::ControlModifier)) != 0;
}

// The caret, or the whole selection, inside the prompt and its blank. A selection that reaches into the
// typed text stays the validator's to refuse.
bool InsidePrompt(const QLineEdit& line, int textStart) {
  return line.hasSelectedText() ? line.selectionEnd() <= textStart : line.cursorPosition() < textStart;
}

} // namespace

TCmdEditorFrameType::TCmdEditorFrameType(QWidget* parent, std::function<QWidget*()> mainForm,
                                         std::function<QWidget*()> activeChild)
    : QFrame(parent), mainForm_(std::move(mainForm)), activeChild_(std::move(activeChild)) {
  setObjectName("TCmdEditorFrameType1");
  setFont(QFont("Courier New", 9));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  history_ = new QPlainTextEdit(this);
  history_->setObjectName("HistoryRE");
  history_->setReadOnly(true);
  history_->setFrameShape(QFrame::NoFrame);
  history_->setFocusPolicy(Qt::ClickFocus);
  // The bar always there: one that came with a long message would cover the last line just scrolled to.
  history_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // A message (a refusal says what and why) wraps to the pane's width, a word longer than a line (a
  // path) within itself: none runs past the edge, cut.
  history_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  history_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  history_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  cmdLine_ = new QLineEdit(this);
  cmdLine_->setObjectName("CmdRE");
  cmdLine_->setFrame(false);
  validator_ = new TPromptValidator(cmdLine_);
  cmdLine_->setValidator(validator_);
  cmdLine_->installEventFilter(this);
  layout->addWidget(history_, 1);
  layout->addWidget(cmdLine_);
}

QSize TCmdEditorFrameType::sizeHint() const {
  const QMargins pane = history_->contentsMargins();
  const int historyHeight = kDesignedHistoryLines * history_->fontMetrics().lineSpacing() +
                            2 * static_cast<int>(history_->document()->documentMargin()) + pane.top() + pane.bottom();
  return {QFrame::sizeHint().width(), historyHeight + layout()->spacing() + cmdLine_->sizeHint().height()};
}

TCmdEditorFrameType::~TCmdEditorFrameType() {
  if (AppCmdEditor == this) AppCmdEditor = nullptr;
}

bool TCmdEditorFrameType::AttachForm(QWidget* window) {
  auto state = std::make_unique<TCmdEditorStatus>();
  state->window = window;
  states_.push_back(std::move(state));
  return true;
}

bool TCmdEditorFrameType::DetachForm(QWidget* window) {
  auto found = std::find_if(states_.begin(), states_.end(), [&](const auto& s) { return s->window == window; });
  if (window == nullptr || found == states_.end()) return false;
  if (window == current_) SaveFormState();
  // SaveFormState may have selected the main form: the iterator is still valid (no insertion).
  states_.erase(found);
  return true;
}

TCmdEditorStatus* TCmdEditorFrameType::FindFormStatus(QWidget* window) {
  if (window == nullptr) return nullptr;
  for (const auto& state : states_)
    if (state->window == window) return state.get();
  return nullptr;
}

TCmdEditorStatus* TCmdEditorFrameType::CurrentStatus() { return FindFormStatus(current_); }

QStringList TCmdEditorFrameType::HistoryLines() const {
  if (historyLines_ == 0) return {};
  return history_->toPlainText().split(QChar('\n'));
}

void TCmdEditorFrameType::SetHistory(const QStringList& lines) {
  history_->setPlainText(lines.join(QChar('\n')));
  historyLines_ = static_cast<int>(lines.size());
  ShowLastLine();
}

void TCmdEditorFrameType::ShowLastLine() {
  // The last message whole in view, down to its last wrapped line; one taller than the pane from its
  // start, where it says what it is about. The caret stays at its start.
  QTextCursor cursor(history_->document());
  cursor.movePosition(QTextCursor::End);
  history_->setTextCursor(cursor);
  history_->ensureCursorVisible();
  cursor.movePosition(QTextCursor::StartOfBlock);
  history_->setTextCursor(cursor);
  history_->ensureCursorVisible();
}

bool TCmdEditorFrameType::SelectForm(QWidget* window) {
  if (window == nullptr) return false;
  if (window == current_) return true;
  if (current_ != nullptr) SaveFormState();
  TCmdEditorStatus* state = FindFormStatus(window);
  if (state == nullptr) {
    current_ = nullptr;
    return false;
  }
  current_ = window;
  SetHistory(state->history);
  ClearCmdLine();
  ShowPrompt(state->prompt, state->typedText);
  return true;
}

bool TCmdEditorFrameType::SaveFormState() {
  if (current_ == nullptr) return true;
  TCmdEditorStatus* state = CurrentStatus();
  if (state == nullptr) return false;
  state->history = HistoryLines();
  state->typedText = cmdLine_->text().mid(TextStart()).left(kMaxCmdLineText);
  ClearCmdLine();
  QWidget* mainForm = mainForm_ ? mainForm_() : nullptr;
  const bool wasMain = current_ == mainForm;
  current_ = nullptr;
  if (!wasMain && states_.size() > 1) SelectForm(mainForm);
  return true;
}

void TCmdEditorFrameType::AppendHistoryLine(const QString& text) {
  QTextCursor cursor(history_->document());
  cursor.movePosition(QTextCursor::End);
  if (historyLines_ > 0) cursor.insertBlock();
  cursor.insertText(text); // each '\n' starts a line of its own
  historyLines_ += static_cast<int>(text.count(QChar('\n'))) + 1;
  ShowLastLine();
}

bool TCmdEditorFrameType::SetPrompt(const QString& prompt) {
  TCmdEditorStatus* state = CurrentStatus();
  if (state == nullptr) return false;
  state->prompt = prompt;
  state->typedText.clear();
  ShowPrompt(prompt, QString());
  return true;
}

void TCmdEditorFrameType::ShowPrompt(const QString& prompt, const QString& text) {
  if (!cmdLine_->text().isEmpty()) AppendHistoryLine(cmdLine_->text());
  ClearCmdLine();
  if (prompt.isEmpty()) return;
  validator_->prefix = prompt + QChar(' ');
  cmdLine_->setText(validator_->prefix + text);
  cmdLine_->deselect();
  cmdLine_->setCursorPosition(static_cast<int>(cmdLine_->text().size()));
}

void TCmdEditorFrameType::ClearCmdLine() {
  validator_->prefix.clear();
  cmdLine_->clear();
}

int TCmdEditorFrameType::TextStart() const { return static_cast<int>(validator_->prefix.size()); }

QString TCmdEditorFrameType::TypedText() const { return cmdLine_->text().mid(TextStart()); }

void TCmdEditorFrameType::Remember(const QString& text) {
  if (TCmdEditorStatus* state = CurrentStatus(); state != nullptr && !text.isEmpty()) {
    state->typedCmds.append(text);
    state->recallIndex = static_cast<int32_t>(state->typedCmds.size()) - 1;
  }
}

void TCmdEditorFrameType::RefuseLongLine(const QString& text) {
  const QString prompt = CurrentStatus()->prompt;
  SetPrompt(QString());
  Remember(text);
  const int length = static_cast<int>(text.size());
  const std::string why = Toolra::FormatChecked(GetAppMessage(kMsgLineTooLong), {length, kMaxCmdLineText});
  AppendHistoryLine(QString::fromStdString(why));
  SetPrompt(prompt);
}

void TCmdEditorFrameType::SubmitLine(const QString& text) {
  Remember(text);
  if (AppCmdProcessor == nullptr) return;
  const QByteArray line = text.toUtf8();
  if (AppCmdProcessor->HandleUserInput(line.constData()) != 0 && AppCmdIOTarget != nullptr)
    AppCmdIOTarget->ShowIdlePrompt();
}

bool TCmdEditorFrameType::eventFilter(QObject* watched, QEvent* event) {
  if (watched == cmdLine_ && event->type() == QEvent::KeyPress) {
    const auto& key = *static_cast<QKeyEvent*>(event);
    // A click can leave the caret inside the protected prompt, where the validator refuses every
    // character: what the user types goes to the end of the line instead of being lost.
    if (CurrentStatus() != nullptr && IsTypedCharacter(key) && InsidePrompt(*cmdLine_, TextStart()))
      cmdLine_->end(/*mark=*/false);
    if (IsEnterChord(key)) {
      // A menu command's chord (Alt+Return: Properties) reaches the line only while that command is
      // disabled: it answers nothing, and the main window says why the command cannot run.
      if (QWidget* main = mainForm_ ? mainForm_() : nullptr) {
        QKeyEvent chord(QEvent::KeyPress, key.key(), key.modifiers(), key.text());
        QCoreApplication::sendEvent(main, &chord);
      }
      return true;
    }
    return CmdREKeyDown(key.key());
  }
  return QFrame::eventFilter(watched, event);
}

void TCmdEditorFrameType::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // The last message wraps anew: whole in view again, unless the user has put the caret elsewhere.
  if (history_->textCursor().block() == history_->document()->lastBlock())
    ShowLastLine();
  else
    history_->ensureCursorVisible();
}

bool TCmdEditorFrameType::CmdREKeyDown(int key) {
  TCmdEditorStatus* state = CurrentStatus();
  switch (key) {
  case Qt::Key_Return:
  case Qt::Key_Enter: {
    const int start = state != nullptr ? TextStart() : 0;
    const QString line = TrimBlanksAndControls(cmdLine_->text().mid(start));
    if (state != nullptr && line.size() > kMaxCmdLineText) {
      RefuseLongLine(line);
      return true;
    }
    SetPrompt(QString());
    const TCmdLineFocusKeeper keys;
    const QPointer<QWidget> typedIn = current_;
    SubmitLine(line);
    // A command that left the window it was typed in (it opened another window, or closed one) prompts in
    // the window it went to: the one typed in waits for no answer, and shows the idle prompt when it is
    // the current one again.
    TCmdEditorStatus* left = typedIn != current_ ? FindFormStatus(typedIn) : nullptr;
    if (left != nullptr && left->prompt.isEmpty()) left->prompt = QString::fromStdString(IdlePromptText());
    return true;
  }
  case Qt::Key_Escape:
    // Handed over at once: a key typed after it, already waiting, would otherwise reach the line before
    // the window ends its command (and moves the line into the history).
    if (QWidget* child = activeChild_ ? activeChild_() : nullptr) {
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QCoreApplication::sendEvent(child, &escape);
    }
    return false;
  case Qt::Key_PageUp:
  case Qt::Key_PageDown:
    return true;
  case Qt::Key_Home:
    return state != nullptr;
  case Qt::Key_Left:
    return state != nullptr && !cmdLine_->hasSelectedText() && cmdLine_->cursorPosition() <= TextStart();
  case Qt::Key_Up:
  case Qt::Key_Down:
    Recall(key == Qt::Key_Up);
    return true;
  default:
    return false;
  }
}

void TCmdEditorFrameType::Recall(bool up) {
  TCmdEditorStatus* state = CurrentStatus();
  if (state == nullptr || state->typedCmds.isEmpty()) return;
  const int32_t count = static_cast<int32_t>(state->typedCmds.size());
  int32_t& index = state->recallIndex;
  if (up && index >= count) index = count - 1;
  if (!up && index < 0) index = 0;
  if (index < 0 || index >= count) {
    ShowPrompt(state->prompt, QString());
    return;
  }
  ShowPrompt(state->prompt, state->typedCmds[index]);
  index += up ? -1 : 1;
}

TCmdLineFocusKeeper::TCmdLineFocusKeeper() {
  if (AppCmdEditor != nullptr && AppCmdEditor->CmdRE().hasFocus()) line_ = &AppCmdEditor->CmdRE();
}

TCmdLineFocusKeeper::~TCmdLineFocusKeeper() {
  if (line_ == nullptr) return;
  // Once more after the events the closing posted: the MDI area activates the window left (which takes
  // the focus) only once the closed one is gone.
  const auto takeKeys = [line = line_] {
    if (line != nullptr && !line->hasFocus() && line->isVisible() && line->window()->isActiveWindow()) line->setFocus();
  };
  takeKeys();
  QTimer::singleShot(0, line_.data(), takeKeys);
}

} // namespace Vantor
