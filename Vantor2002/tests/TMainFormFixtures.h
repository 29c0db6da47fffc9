// A main window made over a fresh installation for a test, and one that records the ids offered to it.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "TInstallTree.h"
#include "shell/TDKGUICmdSet.h"
#include "shell/TMainForm.h"
#include "shell/VantorGlobals.h"

namespace VantorTesting {

// A main window that records the ids it is offered and enables `enabled`.
class TRecordingMainForm : public Vantor::TMainForm {
public:
  std::vector<std::string> log;
  std::set<uint16_t> enabled;

  bool ProcessOnClick(uint16_t cmdId) override {
    log.push_back("click:" + std::to_string(cmdId));
    return true;
  }
  bool ProcessOnChange(uint16_t cmdId) override {
    log.push_back("change:" + std::to_string(cmdId));
    return true;
  }
  void EnableCommands(Vantor::TDKGUICmdSet& enabledSet, Vantor::TDKGUICmdSet& checked) override {
    for (uint16_t id : enabled) enabledSet.Add(id);
    Vantor::TMainForm::EnableCommands(enabledSet, checked);
  }
};

// The settings of a fresh installation loaded and a window of kind `Form` made over them; the window
// goes with it.
template <class Form>
struct TFormOverInstall {
  TFormOverInstall() : form((Vantor::LoadGlobals(tree.ExePath()), new Form)) {}
  ~TFormOverInstall() { delete form; }
  TFormOverInstall(const TFormOverInstall&) = delete;
  TFormOverInstall& operator=(const TFormOverInstall&) = delete;

  const TInstallTree tree;
  Form* const form;
};

} // namespace VantorTesting
