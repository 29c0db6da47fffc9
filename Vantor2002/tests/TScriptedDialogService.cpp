/*
 * Stands in for the program's dialog service during a test, so that no dialog waits for a user.
 * The test queues the dialogs it expects, in order, together with their answers; each call from
 * the program is recorded, matched with the front of the queue and answered from it. A stray or
 * missing dialog becomes a test failure instead of a hang. The free functions at the end operate
 * the controls of a shown dialog by object name, for use inside the responders.
 */
#include "TScriptedDialogService.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <gtest/gtest.h>

namespace VantorTesting {

namespace {

TDialogCall Call(const char* kind, std::string text = {}, std::string caption = {}, uint32_t type = 0) {
  TDialogCall call;
  call.kind = kind;
  call.text = std::move(text);
  call.caption = std::move(caption);
  call.type = type;
  return call;
}

// Keeps the whole request as well as the file name, because AnswerFileName later calls the
// request's refuses check.
TDialogCall FileCall(const char* kind, const Vantor::TFileDialogRequest& request) {
  TDialogCall call = Call(kind, request.fileName);
  call.request = request;
  return call;
}

} // namespace

// Installs itself and remembers the service it replaces. Nested instances must be destroyed in
// reverse order, or the wrong service is put back.
TScriptedDialogService::TScriptedDialogService() : previous_(Vantor::InstallDialogService(this)) {}

// ADD_FAILURE does not leave the function, so each leftover expectation is reported and the
// previous service is still restored.
TScriptedDialogService::~TScriptedDialogService() {
  for (const TExpectation& left : script_) ADD_FAILURE() << "expected dialog never came: " << left.kind;
  Vantor::InstallDialogService(previous_);
}

void TScriptedDialogService::ExpectMessageBox(int32_t answer) {
  Expect("MessageBox").boxAnswer = answer;
}

// The meanwhile callback runs while the box counts as open, before its answer is returned, so a
// test can act or look at state at that moment.
void TScriptedDialogService::ExpectMessageBox(int32_t answer, std::function<void()> meanwhile) {
  TExpectation& expected = Expect("MessageBox");
  expected.boxAnswer = answer;
  expected.meanwhile = std::move(meanwhile);
}

void TScriptedDialogService::ExpectOpenFileName(const Vantor::TFileDialogAnswer& answer) {
  Expect("GetOpenFileName").fileAnswer = answer;
}

void TScriptedDialogService::ExpectSaveFileName(const Vantor::TFileDialogAnswer& answer) {
  Expect("GetSaveFileName").fileAnswer = answer;
}

void TScriptedDialogService::ExpectRunModal(std::function<int(QDialog&)> answer) {
  Expect("RunModal").modalAnswer = std::move(answer);
}

void TScriptedDialogService::ExpectOpenDocument(bool opened) { Expect("OpenDocument").opened = opened; }

void TScriptedDialogService::ExpectBeep() { Expect("Beep"); }

// Adds an entry at the back of the queue, while Take reads at the front. The caller fills in the
// answer through the returned reference.
TScriptedDialogService::TExpectation& TScriptedDialogService::Expect(const char* kind) {
  script_.emplace_back();
  script_.back().kind = kind;
  return script_.back();
}

// Records the call even when it is unexpected. A mismatch leaves the front entry in place, so one
// stray dialog does not shift the rest: with a MessageBox queued, a sudden Beep fails the test,
// but the MessageBox that follows still matches.
std::optional<TScriptedDialogService::TExpectation> TScriptedDialogService::Take(const TDialogCall& call) {
  calls_.push_back(call);
  if (script_.empty() || script_.front().kind != call.kind) {
    ADD_FAILURE() << "unexpected dialog: " << call.kind << " \"" << call.text << "\""
                  << (script_.empty() ? std::string(" (none expected)")
                                      : " (expected " + script_.front().kind + ")");
    return std::nullopt;
  }
  // Removed from the queue before any callback runs, so a dialog opened from within that callback
  // is matched with the next entry.
  TExpectation taken = std::move(script_.front());
  script_.pop_front();
  return taken;
}

int32_t TScriptedDialogService::MessageBox(const std::string& text, const std::string& caption,
                                           uint32_t type) {
  return MessageBoxWithDetails(text, {}, caption, type);
}

int32_t TScriptedDialogService::MessageBoxWithDetails(const std::string& text, const std::string& details,
                                                      const std::string& caption, uint32_t type) {
  if (echo_) std::fprintf(stderr, "MessageBox: %s\n", text.c_str());
  const Vantor::TMessageBoxButtons buttons = Vantor::ButtonsOfMessageBox(type);
  TDialogCall call = Call("MessageBox", text, caption, type);
  call.details = details;
  call.over = over_;
  const std::optional<TExpectation> expected = Take(call);
  // An unexpected box is answered as if Esc had been pressed, which lets the tested code run on
  // after the failure is reported.
  if (!expected) return buttons.escapeAnswer;
  if (expected->meanwhile) expected->meanwhile();
  if (std::find(buttons.answers.begin(), buttons.answers.end(), expected->boxAnswer) == buttons.answers.end())
    ADD_FAILURE() << "scripted answer " << expected->boxAnswer << " is no button of box type " << type;
  return expected->boxAnswer;
}

// Each round uses up one queued answer. When refuses rejects the name, the dialog counts as still
// open and the next answer is taken: with "a" and then "b" queued, refusing "a" leads to "b". An
// empty name means cancel and returns false, and answer is written only once a name is accepted.
bool TScriptedDialogService::AnswerFileName(const TDialogCall& call, Vantor::TFileDialogAnswer& answer) {
  for (;;) {
    const std::optional<TExpectation> expected = Take(call);
    if (!expected || expected->fileAnswer.fileName.empty()) return false;
    if (call.request.refuses) {
      // While the check runs, message boxes it opens are recorded as standing over this file
      // dialog. The former value is restored afterwards, so nested dialogs keep their own.
      const std::string outer = std::exchange(over_, call.kind);
      const bool refused = call.request.refuses(expected->fileAnswer.fileName, expected->fileAnswer.filterIndex);
      over_ = outer;
      if (refused) continue;
    }
    answer = expected->fileAnswer;
    return true;
  }
}

bool TScriptedDialogService::GetOpenFileName(const Vantor::TFileDialogRequest& request,
                                             Vantor::TFileDialogAnswer& answer) {
  return AnswerFileName(FileCall("GetOpenFileName", request), answer);
}

bool TScriptedDialogService::GetSaveFileName(const Vantor::TFileDialogRequest& request,
                                             Vantor::TFileDialogAnswer& answer) {
  return AnswerFileName(FileCall("GetSaveFileName", request), answer);
}

// A responder queued by ExpectDialogOfClass takes precedence over a plain modal answer; with
// neither, the dialog counts as rejected.
int TScriptedDialogService::RunModal(QDialog& dialog) {
  const std::optional<TExpectation> expected = Take(Call("RunModal", dialog.windowTitle().toStdString()));
  if (!expected) return QDialog::Rejected;
  if (expected->respond) return Respond(*expected, dialog);
  return expected->modalAnswer ? expected->modalAnswer(dialog) : QDialog::Rejected;
}

// Queued under the same kind as ExpectRunModal, so both share one order; the class is checked
// later, in Respond.
void TScriptedDialogService::ExpectDialogOfClass(const char* className, std::function<void(QDialog&)> respond) {
  TExpectation& expected = Expect("RunModal");
  expected.dialogClass = className;
  expected.respond = std::move(respond);
}

int TScriptedDialogService::Respond(const TExpectation& expected, QDialog& dialog) {
  const char* shown = dialog.metaObject()->className();
  if (expected.dialogClass != shown) {
    ADD_FAILURE() << "unexpected dialog: " << shown << " (expected " << expected.dialogClass << ")";
    return QDialog::Rejected;
  }
  // Shown with show() and not exec(), so no event loop blocks here and the responder works on a
  // visible dialog. It must close the dialog itself.
  dialog.show();
  expected.respond(dialog);
  if (dialog.isVisible()) {
    ADD_FAILURE() << shown << " was left open by its responder";
    dialog.reject();
    // reject() is virtual and may leave the dialog open, so it is hidden as well.
    dialog.hide();
  }
  return dialog.result();
}

bool TScriptedDialogService::OpenDocument(const std::string& path) {
  const std::optional<TExpectation> expected = Take(Call("OpenDocument", path));
  return expected && expected->opened;
}

// The result is not needed, since Take has already reported a beep that was not expected.
void TScriptedDialogService::Beep() { Take(Call("Beep")); }

void TScriptedDialogService::ExpectColorSelDialog(std::function<int(Vantor::TColorSelRec&)> answer) {
  Expect("RunColorSelDialog").colorAnswer = std::move(answer);
}

// The callback receives the caller's record by reference, so it can change the colour choice as
// well as return the dialog result.
int TScriptedDialogService::RunColorSelDialog(Vantor::TColorSelRec& choice) {
  const std::optional<TExpectation> expected = Take(Call("RunColorSelDialog"));
  return expected && expected->colorAnswer ? expected->colorAnswer(choice) : QDialog::Rejected;
}

// -- Driving a shown dialog as a user ---------------------------------------------------------------

namespace {

// The control, when it is there and a user could use it.
template <class T>
T* Usable(QWidget& dialog, const char* name) {
  // Null for a missing control and for a disabled one, so the helpers below then do nothing.
  // isEnabled() is also false when a parent is disabled.
  T* control = Control<T>(dialog, name);
  if (control != nullptr && !control->isEnabled()) {
    ADD_FAILURE() << name << " is disabled";
    return nullptr;
  }
  return control;
}

} // namespace

// Replaces the whole text. setText emits textChanged but not textEdited, so handlers of the latter
// do not run.
void TypeText(QWidget& dialog, const char* name, const QString& text) {
  if (auto* edit = Usable<QLineEdit>(dialog, name)) {
    edit->setFocus();
    edit->setText(text);
  }
}

void SelectItem(QWidget& dialog, const char* name, int index) {
  auto* control = Usable<QWidget>(dialog, name);
  if (auto* list = qobject_cast<QComboBox*>(control)) {
    if (index < 0 || index >= list->count()) ADD_FAILURE() << name << " has no item " << index;
    list->setCurrentIndex(index);
  } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
    // The index counts the radio buttons in the order findChildren returns them. The item is
    // clicked and not merely checked, so its click handlers run.
    const QList<QRadioButton*> items = group->findChildren<QRadioButton*>();
    if (index < 0 || index >= items.size())
      ADD_FAILURE() << name << " has no item " << index;
    else
      items[index]->click();
  } else if (control != nullptr) {
    ADD_FAILURE() << name << " is neither a list nor a radio group";
  }
}

// Clicks only when the state differs, so a button already in the wanted state emits no signal.
void SetChecked(QWidget& dialog, const char* name, bool checked) {
  if (auto* button = Usable<QAbstractButton>(dialog, name); button != nullptr && button->isChecked() != checked)
    button->click();
}

void SetPosition(QWidget& dialog, const char* name, int position) {
  // QSlider clamps the value to its range, so a position outside it ends at the nearest limit.
  if (auto* trackBar = Usable<QSlider>(dialog, name)) trackBar->setValue(position);
}

void Click(QWidget& dialog, const char* name) {
  if (auto* button = Usable<QAbstractButton>(dialog, name)) button->click();
}

// Moves the focus to the button first, which click() alone does not do, so the field being left
// handles its loss of focus before the button acts.
void ClickWithMouse(QWidget& dialog, const char* name) {
  if (auto* button = Usable<QAbstractButton>(dialog, name)) {
    button->setFocus(Qt::MouseFocusReason);
    button->click();
  }
}

QString FocusName(const QWidget& dialog) {
  // Asks the dialog and not the application, so the answer does not depend on the dialog being the
  // active window.
  const QWidget* focused = dialog.focusWidget();
  return focused != nullptr ? focused->objectName() : QString();
}

} // namespace VantorTesting
