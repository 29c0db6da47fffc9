#include "TScriptedDialogService.h"

#include <algorithm>
#include <cstdio>

#include <QDialog>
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

TDialogCall FileCall(const char* kind, const Vantor::TFileDialogRequest& request) {
  TDialogCall call = Call(kind, request.fileName);
  call.request = request;
  return call;
}

} // namespace

TScriptedDialogService::TScriptedDialogService() : previous_(Vantor::InstallDialogService(this)) {}

TScriptedDialogService::~TScriptedDialogService() {
  for (const TExpectation& left : script_) ADD_FAILURE() << "expected dialog never came: " << left.kind;
  Vantor::InstallDialogService(previous_);
}

void TScriptedDialogService::ExpectMessageBox(int32_t answer) {
  Expect("MessageBox").boxAnswer = answer;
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

TScriptedDialogService::TExpectation& TScriptedDialogService::Expect(const char* kind) {
  script_.emplace_back();
  script_.back().kind = kind;
  return script_.back();
}

const TScriptedDialogService::TExpectation* TScriptedDialogService::Take(const TDialogCall& call) {
  calls_.push_back(call);
  if (script_.empty() || script_.front().kind != call.kind) {
    ADD_FAILURE() << "unexpected dialog: " << call.kind << " \"" << call.text << "\""
                  << (script_.empty() ? std::string(" (none expected)")
                                      : " (expected " + script_.front().kind + ")");
    return nullptr;
  }
  current_ = std::move(script_.front());
  script_.pop_front();
  return &current_;
}

int32_t TScriptedDialogService::MessageBox(const std::string& text, const std::string& caption,
                                           uint32_t type) {
  if (echo_) std::fprintf(stderr, "MessageBox: %s\n", text.c_str());
  const Vantor::TMessageBoxButtons buttons = Vantor::ButtonsOfMessageBox(type);
  const TExpectation* expected = Take(Call("MessageBox", text, caption, type));
  if (expected == nullptr) return buttons.escapeAnswer;
  if (std::find(buttons.answers.begin(), buttons.answers.end(), expected->boxAnswer) == buttons.answers.end())
    ADD_FAILURE() << "scripted answer " << expected->boxAnswer << " is no button of box type " << type;
  return expected->boxAnswer;
}

bool TScriptedDialogService::AnswerFileName(const TDialogCall& call, Vantor::TFileDialogAnswer& answer) {
  const TExpectation* expected = Take(call);
  if (expected == nullptr || expected->fileAnswer.fileName.empty()) return false;
  answer = expected->fileAnswer;
  return true;
}

bool TScriptedDialogService::GetOpenFileName(const Vantor::TFileDialogRequest& request,
                                             Vantor::TFileDialogAnswer& answer) {
  return AnswerFileName(FileCall("GetOpenFileName", request), answer);
}

bool TScriptedDialogService::GetSaveFileName(const Vantor::TFileDialogRequest& request,
                                             Vantor::TFileDialogAnswer& answer) {
  return AnswerFileName(FileCall("GetSaveFileName", request), answer);
}

int TScriptedDialogService::RunModal(QDialog& dialog) {
  const TExpectation* expected = Take(Call("RunModal", dialog.windowTitle().toStdString()));
  return expected != nullptr && expected->modalAnswer ? expected->modalAnswer(dialog) : QDialog::Rejected;
}

bool TScriptedDialogService::OpenDocument(const std::string& path) {
  const TExpectation* expected = Take(Call("OpenDocument", path));
  return expected != nullptr && expected->opened;
}

void TScriptedDialogService::Beep() { Take(Call("Beep")); }

void TScriptedDialogService::ExpectColorSelDialog(std::function<int(Vantor::TColorSelRec&)> answer) {
  Expect("RunColorSelDialog").colorAnswer = std::move(answer);
}

int TScriptedDialogService::RunColorSelDialog(Vantor::TColorSelRec& choice) {
  const TExpectation* expected = Take(Call("RunColorSelDialog"));
  return expected != nullptr && expected->colorAnswer ? expected->colorAnswer(choice) : QDialog::Rejected;
}

} // namespace VantorTesting
