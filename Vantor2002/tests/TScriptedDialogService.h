// Test double of the dialog service: it answers from a script of expected calls and records every
// call. A call the script does not expect next (or any call once the script is used up) fails the
// test and gets the answer a user cancelling would give; a scripted message-box answer that is not a
// button of the box fails the test too. It never opens a window. Installs itself while it lives and
// puts the previous service back; leftover expectations fail the test when it goes.
//
// A program dialog is answered by a responder for its class (ExpectDialog): the dialog is shown as a
// modal run shows it, and the responder works it as a user would through the driver functions below -
// typing into edits and choosing items by objectName, pressing OK or Cancel - so the dialog's own
// checks run, and a box they show is answered from the script like any other.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QDialog>
#include <QString>
#include <gtest/gtest.h>

#include "shell/DialogService.h"

namespace VantorTesting {

struct TDialogCall {
  std::string kind; // "MessageBox", "GetOpenFileName", "GetSaveFileName", "RunModal", "OpenDocument", "Beep",
                   // "RunColorSelDialog"
  std::string text; // the box text, the request's file name or the document's path
  std::string caption;
  std::string details;                 // the box's details (MessageBoxWithDetails)
  uint32_t type = 0;                   // the box type
  Vantor::TFileDialogRequest request;  // the file dialogs' request
  std::string over; // the file dialog ("GetSaveFileName") a box was shown over, as its judge refused a
                    // name; empty for a box shown on its own
};

class TScriptedDialogService : public Vantor::IDialogService {
public:
  TScriptedDialogService();
  ~TScriptedDialogService() override;
  TScriptedDialogService(const TScriptedDialogService&) = delete;
  TScriptedDialogService& operator=(const TScriptedDialogService&) = delete;

  void ExpectMessageBox(int32_t answer);
  // As ExpectMessageBox; `meanwhile` runs while the box is up, before it is answered (what another
  // program does while the user reads the box).
  void ExpectMessageBox(int32_t answer, std::function<void()> meanwhile);
  // A null-named answer stands for the user cancelling. A name the request's judge refuses (its box
  // shown over the dialog) keeps the dialog open: the next answer scripted is the user's next try there,
  // recorded as a call of its own.
  void ExpectOpenFileName(const Vantor::TFileDialogAnswer& answer);
  void ExpectSaveFileName(const Vantor::TFileDialogAnswer& answer);
  // `answer` sees the dialog (it may fill it) and gives the result.
  void ExpectRunModal(std::function<int(QDialog&)> answer);
  // The next run is of a `Dialog` (a class with Q_OBJECT, matched by its meta-object's class name): it
  // is shown, `respond` works it, and the run answers the result the dialog ended with. A run of
  // another class fails the test unshown; a dialog that `respond` left open fails it and is rejected.
  template <class Dialog>
  void ExpectDialog(std::function<void(Dialog&)> respond) {
    ExpectDialogOfClass(Dialog::staticMetaObject.className(),
                        [respond = std::move(respond)](QDialog& dialog) { respond(static_cast<Dialog&>(dialog)); });
  }
  void ExpectDialogOfClass(const char* className, std::function<void(QDialog&)> respond);
  // `answer` sees the colour record (it may change it) and gives the result.
  void ExpectColorSelDialog(std::function<int(Vantor::TColorSelRec&)> answer);
  void ExpectOpenDocument(bool opened);
  void ExpectBeep();
  // Also writes every message box's text to stderr (death tests match on it).
  void EchoMessageBoxes() { echo_ = true; }

  const std::vector<TDialogCall>& Calls() const { return calls_; }

  // A box with details is a "MessageBox" call whose details are recorded.
  int32_t MessageBox(const std::string& text, const std::string& caption, uint32_t type) override;
  int32_t MessageBoxWithDetails(const std::string& text, const std::string& details, const std::string& caption,
                                uint32_t type) override;
  bool GetOpenFileName(const Vantor::TFileDialogRequest& request, Vantor::TFileDialogAnswer& answer) override;
  bool GetSaveFileName(const Vantor::TFileDialogRequest& request, Vantor::TFileDialogAnswer& answer) override;
  int RunModal(QDialog& dialog) override;
  bool OpenDocument(const std::string& path) override;
  void Beep() override;
  int RunColorSelDialog(Vantor::TColorSelRec& choice) override;

private:
  struct TExpectation {
    std::string kind;
    int32_t boxAnswer = 0;
    Vantor::TFileDialogAnswer fileAnswer;
    std::function<int(QDialog&)> modalAnswer;
    std::string dialogClass; // ExpectDialog: the class of the run, with its responder
    std::function<void(QDialog&)> respond;
    std::function<int(Vantor::TColorSelRec&)> colorAnswer;
    std::function<void()> meanwhile; // a message box's: runs before it is answered
    bool opened = false;
  };

  TExpectation& Expect(const char* kind);
  // The next expectation when it is of `call`'s kind (recording the call either way), else nothing.
  // Taken by value: an answer may itself run a dialog that takes the next expectation.
  std::optional<TExpectation> Take(const TDialogCall& call);
  bool AnswerFileName(const TDialogCall& call, Vantor::TFileDialogAnswer& answer);
  static int Respond(const TExpectation& expected, QDialog& dialog);

  std::deque<TExpectation> script_;
  std::vector<TDialogCall> calls_;
  Vantor::IDialogService* previous_ = nullptr;
  bool echo_ = false;
  std::string over_; // the file dialog whose judge runs now
};

// -- Driving a shown dialog as a user ---------------------------------------------------------------
// Each fails the test when `dialog` has no control `name` of the kind needed, or when the control is
// disabled (a user could not use it).

// The child of `dialog` named `name` as a `T`; null, failing the test, when there is none.
template <class T = QWidget>
T* Control(const QWidget& dialog, const char* name) {
  T* control = dialog.findChild<T*>(QString::fromLatin1(name));
  if (control == nullptr) ADD_FAILURE() << "no control " << name << " of the kind asked for";
  return control;
}
// Types `text` into the edit: the edit takes the focus and its text is replaced.
void TypeText(QWidget& dialog, const char* name, const QString& text);
// Chooses item `index` of a drop-down list, or of a radio group (a box of radio buttons, in order).
void SelectItem(QWidget& dialog, const char* name, int index);
// Clicks the check box or radio button when it does not show `checked` yet.
void SetChecked(QWidget& dialog, const char* name, bool checked);
// Moves the track bar to `position`.
void SetPosition(QWidget& dialog, const char* name, int position);
// Presses the button as Enter presses a default button (or Escape a cancel one): the focus stays.
void Click(QWidget& dialog, const char* name);
// Clicks the button with the mouse: it takes the focus first.
void ClickWithMouse(QWidget& dialog, const char* name);
// The objectName of the control of `dialog` that has the focus; empty when none has it.
QString FocusName(const QWidget& dialog);

} // namespace VantorTesting
