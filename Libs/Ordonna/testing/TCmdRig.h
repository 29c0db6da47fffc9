// The command manager wired as the program wires it: a processor with a recording input/output
// target and a fake root context linked both ways, plus window contexts under the root. The rig holds
// every object as its first holder and tears them down in the program's order.
#pragma once

#include <string>
#include <vector>

#include "Ordonna/ICmdProcessorImp.h"
#include "Ordonna/testing/TFakeRootCmdContext.h"
#include "Ordonna/testing/TRecordingCmdContext.h"
#include "Ordonna/testing/TRecordingCmdIOTarget.h"
#include "Ordonna/testing/TScriptedCmdHandler.h"

namespace OrdonnaTesting {

class TCmdRig {
public:
  // Message lists come from `listFolder`; contexts, handlers and the target log into `log` when given.
  // `derived` (a processor, whose first holder the rig becomes; null: a plain processor) is wired
  // in place of the plain one.
  explicit TCmdRig(std::string listFolder = ".", TCallLog* log = nullptr,
                   Ordonna::ICmdProcessorImp* derived = nullptr);
  // Closes the windows still open, then unlinks and frees the processor, the root and the target.
  ~TCmdRig();
  TCmdRig(const TCmdRig&) = delete;
  TCmdRig& operator=(const TCmdRig&) = delete;

  // A new window context under the root.
  TRecordingCmdContext* AddWindow();
  // Closes a window as the program does: its commands unregistered, taken out of the root's
  // children, freed.
  void CloseWindow(TRecordingCmdContext* window);
  // Registers a scripted command from a definition text in `ctx` (created and kept alive when asked);
  // answers its id, 0 when the registration failed.
  uint16_t Register(Ordonna::ICmdContext* ctx, const char* definition, TCmdHandlerScript* script,
                    bool keepAlive = false);
  // The kept-alive handler of a registration of `ctx`, or null.
  TScriptedCmdHandler* KeptAlive(Ordonna::ICmdContext* ctx, uint16_t id);
  // A line typed in the command-line editor.
  int32_t Type(const char* line) { return processor->HandleUserInput(line); }

  TRecordingCmdIOTarget* target;
  TFakeRootCmdContext* root;
  Ordonna::ICmdProcessorImp* processor;

private:
  TCallLog* log_;
  std::vector<TRecordingCmdContext*> windows_;
};

} // namespace OrdonnaTesting
