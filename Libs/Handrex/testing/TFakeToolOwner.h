// The tool owner of a fake image window: the window's real Penvale tools under the names the program
// gives them, on a real Gestra registry and manager, with the owner protocol the handlers rely on:
// - SelectToolByName: null deactivates; a zoom or pan tool is switched in over the active tool
//   (suspending it) and switched off when chosen again while active; any other tool replaces the
//   active one.
// - Action done: "_setz" and "_setelev" give the z of the clicked point's real coordinates to the
//   entities and select "_select"; "_setzdef" and "_setelevdef" store it in tag 1 or 2 of the
//   window's document settings.
// - End of cycle: the active tool is deactivated and the suspended one resumed; without one, "_select"
//   is selected (its answer), else 10.
// - Minimum track (window zoom factor 1): 0.0001 for "_dragmove", "_dragcopy" and (rectified window)
//   "_stretch", 4 for every other tool.
// Every call is recorded (TToolRecorder), and what a test reads of a window goes into the shared log:
// "Select(name)", "Done(<action record>)", "SetZ(z)", "SetElev(z)", "Tag(1=z)", and the keys and
// finish actions sent straight to a tool: "ToolKey(_v_line|27)", "ToolFinish(_v_pline|1)".
#pragma once

#include "Fundal/TOwnedPtr.h"
#include "Gestra/IToolManagerImp.h"
#include "Gestra/IToolRegistryImp.h"
#include "Gestra/testing/TRecordingFriend.h"
#include "Handrex/testing/TWindowCmdTables.h"
#include "Ordonna/testing/TCallLog.h"
#include "Penvale/testing/TToolRecorder.h"

#include <string>
#include <vector>

namespace Contara {
class ITaggedValSet;
}

namespace HandrexTesting {

class TFakeToolOwner : public PenvaleTesting::TToolRecorder {
 public:
  // `settings` (may be null) is the window's document settings, held without a reference.
  TFakeToolOwner(TWindowKind kind, OrdonnaTesting::TCallLog* log, Contara::ITaggedValSet* settings);
  ~TFakeToolOwner() override;

  // Creates, names and registers the window's tools and attaches the recording friend to each.
  int32_t InitTools() override;
  // Detaches the registry from the manager, then removes and frees the tools.
  int32_t DoneTools() override;
  int32_t SelectToolByName(const char* name) override;
  // Keeps a copy of the event, then the manager's HandleEvent.
  int32_t RouteEvent(Gestra::ToolEventHdr* event) override;
  int32_t HandleToolNotification(Gestra::IToolManager* manager, Gestra::ITool* tool,
                                 Gestra::ToolNotificationHdr* notification) override;
  int32_t HandleToolQuery(Gestra::IToolManager* manager, Gestra::ITool* tool,
                          Gestra::ToolQueryHdr* query) override;

  // The named tool (no reference added), or null.
  Gestra::ITool* Tool(const char* name);
  // The active tool's name, or "" when none is active.
  std::string ActiveToolName();
  // Every event routed to the manager, as bytes.
  const std::vector<std::vector<uint8_t>>& Routed() const { return routed_; }

  Fundal::TOwnedPtr<Gestra::IToolRegistryImp> registry;
  Fundal::TOwnedPtr<Gestra::IToolManagerImp> manager;
  // The window's screen pixel in image units, as query kind 1 answers it (1: zoom 1).
  double screenPixel = 1.0;
  // Set while a typed point is routed: as in the windows, no minimum track holds it back.
  bool routingTypedClick = false;

 private:
  int32_t ActionDone(Gestra::ITool* tool, int32_t answer);
  int32_t EndOfCycle();
  void Log(std::string entry);

  TWindowKind kind_;
  OrdonnaTesting::TCallLog* log_;
  Contara::ITaggedValSet* settings_;
  std::vector<Gestra::ITool*> tools_;  // creation order; the registry holds them
  Fundal::TOwnedPtr<GestraTesting::TRecordingFriend> toolWatch_;
  std::vector<std::vector<uint8_t>> routed_;
};

// A tool's name, or "" for null.
std::string ToolName(Gestra::ITool* tool);

}  // namespace HandrexTesting
