// Small builders and guards the shell's tests share.
#pragma once

#include <string>
#include <vector>

#include "shell/VantorGlobals.h"

class QWidget;

namespace VantorTesting {

class TInstallTree;

// LoadGlobals on the tree while it lives; SaveGlobals (when the record still exists) when it goes.
class TLoadedGlobals {
public:
  explicit TLoadedGlobals(const TInstallTree& tree);
  ~TLoadedGlobals();
  TLoadedGlobals(const TLoadedGlobals&) = delete;
  TLoadedGlobals& operator=(const TLoadedGlobals&) = delete;
};

// A settings record of the built version that is AppGlobals while it lives (no file is read), for
// code that only needs the name texts.
class TFakeGlobals {
public:
  TFakeGlobals();
  ~TFakeGlobals();
  TFakeGlobals(const TFakeGlobals&) = delete;
  TFakeGlobals& operator=(const TFakeGlobals&) = delete;

private:
  Vantor::VantorGlobalsRec record_;
};

// Records the steps announced while it lives.
class TStepRecorder {
public:
  TStepRecorder();
  ~TStepRecorder();
  TStepRecorder(const TStepRecorder&) = delete;
  TStepRecorder& operator=(const TStepRecorder&) = delete;

  const std::vector<std::string>& Steps() const { return steps_; }

private:
  std::vector<std::string> steps_;
};

// Clicks the start-up window with the left button as soon as the event loop runs (inside its wait).
void ClickStartupWindowSoon();
// Deletes the widgets whose deletion is pending (a closed window that deletes itself).
void ProcessDeferredDeletes();
// After a test: nothing of the shell is left (settings record, loaders, registry, windows).
void ExpectShellShutDown();

} // namespace VantorTesting
