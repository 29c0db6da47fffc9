// Test double of the dialog service: it answers from a script of expected calls and records every
// call. A call the script does not expect next (or any call once the script is used up) fails the
// test and gets the answer a user cancelling would give; a scripted message-box answer that is not a
// button of the box fails the test too. It never opens a window. Installs itself while it lives and
// puts the previous service back; leftover expectations fail the test when it goes.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "shell/DialogService.h"

namespace VantorTesting {

struct TDialogCall {
  std::string kind; // "MessageBox", "GetOpenFileName", "GetSaveFileName", "RunModal", "OpenDocument", "Beep",
                   // "RunColorSelDialog"
  std::string text; // the box text, the request's file name or the document's path
  std::string caption;
  uint32_t type = 0;                   // the box type
  Vantor::TFileDialogRequest request;  // the file dialogs' request
};

class TScriptedDialogService : public Vantor::IDialogService {
public:
  TScriptedDialogService();
  ~TScriptedDialogService() override;
  TScriptedDialogService(const TScriptedDialogService&) = delete;
  TScriptedDialogService& operator=(const TScriptedDialogService&) = delete;

  void ExpectMessageBox(int32_t answer);
  // A null-named answer stands for the user cancelling.
  void ExpectOpenFileName(const Vantor::TFileDialogAnswer& answer);
  void ExpectSaveFileName(const Vantor::TFileDialogAnswer& answer);
  // `answer` sees the dialog (it may fill it) and gives the result.
  void ExpectRunModal(std::function<int(QDialog&)> answer);
  // `answer` sees the colour record (it may change it) and gives the result.
  void ExpectColorSelDialog(std::function<int(Vantor::TColorSelRec&)> answer);
  void ExpectOpenDocument(bool opened);
  void ExpectBeep();
  // Also writes every message box's text to stderr (death tests match on it).
  void EchoMessageBoxes() { echo_ = true; }

  const std::vector<TDialogCall>& Calls() const { return calls_; }

  int32_t MessageBox(const std::string& text, const std::string& caption, uint32_t type) override;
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
    std::function<int(Vantor::TColorSelRec&)> colorAnswer;
    bool opened = false;
  };

  TExpectation& Expect(const char* kind);
  // The next expectation when it is of `call`'s kind (recording the call either way), else null.
  const TExpectation* Take(const TDialogCall& call);
  bool AnswerFileName(const TDialogCall& call, Vantor::TFileDialogAnswer& answer);

  std::deque<TExpectation> script_;
  TExpectation current_;
  std::vector<TDialogCall> calls_;
  Vantor::IDialogService* previous_ = nullptr;
  bool echo_ = false;
};

} // namespace VantorTesting
