// The command manager wired to fake image windows as the program wires it, for the handlers' tests:
// a processor whose application commands go to the active window (logged "AppCmd(code)"), the
// recording input/output target, the root serving the message lists of a folder, and windows whose
// commands are registered from the definitions of the command tables of one language.
//
// Everything the handlers cause lands in one log, in order: the target's calls, the windows' clicks,
// tool selections, finished tools and settings, and the processor's application commands. The lists
// the root serves are tagged: every message text begins with "{id}", so a log names the messages by id
// in every language. Journal() renders the log compactly:
//   "P1002" a prompt (message 1002), "P1000<2.25>" with its real default, "P1000+1003" with a text
//   default (message 1003), "M1004" a message printed, "L(text)" any other printed line, "S5(_pan)" a
//   standard message of the processor, "Idle" the idle prompt; every other entry as logged.
#pragma once

#include "Fundal/TOwnedPtr.h"
#include "Handrex/testing/TFakeImageWindow.h"
#include "Ordonna/ICmdProcessorImp.h"
#include "Ordonna/testing/TCmdRig.h"
#include "Parlex/IMessageLoaderImp.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace HandrexTesting {

class TFakeImageWindow;

// A processor whose application commands go to a window.
class TRecordingAppProcessor : public Ordonna::ICmdProcessorImp {
 public:
  explicit TRecordingAppProcessor(OrdonnaTesting::TCallLog* log) : log_(log) {}

  // Logs "AppCmd(code)" and answers the window's code; 1 without a window.
  int32_t ExecAppCmd(uint32_t code, void* data) override;

  TFakeImageWindow* window = nullptr;

 private:
  OrdonnaTesting::TCallLog* log_;
};

class THandrexRig {
 public:
  // Lists from `listFolder`; definitions from "CMDTABLES.<language>" there.
  THandrexRig(const std::string& listFolder, const std::string& language);
  // Closes every window, then the command manager goes.
  ~THandrexRig();
  THandrexRig(const THandrexRig&) = delete;
  THandrexRig& operator=(const THandrexRig&) = delete;

  // A new window under the root with its commands registered, made the active window.
  TFakeImageWindow* Open(TWindowKind kind, bool georeferenced = false, TImageSize imageSize = {400, 300});
  void Activate(TFakeImageWindow* window);
  void Close(TFakeImageWindow* window);

  int32_t Type(const char* line) { return cmd.Type(line); }
  // The log rendered compactly (see the file comment); the log is cleared.
  std::vector<std::string> Journal();

  OrdonnaTesting::TCallLog log;
  TRecordingAppProcessor* processor;
  OrdonnaTesting::TCmdRig cmd;
  Fundal::TOwnedPtr<Parlex::IMessageLoaderImp> cmdTables;

 private:
  std::vector<std::unique_ptr<TFakeImageWindow>> windows_;
};

// One log entry rendered as Journal() renders it.
std::string CompactEntry(const std::string& entry);

// The parts joined into one text.
std::string Cat(std::initializer_list<std::string_view> parts);

}  // namespace HandrexTesting
