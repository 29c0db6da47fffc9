// One tool on a real Gestra registry and manager with a TToolRecorder as owner, and the events a window
// would send it. Event points are (x, y) in device, logic and real coordinates alike (z 0, view
// words 0), so rendered logs read the same in every space.
#pragma once

#include "Fundal/TOwnedPtr.h"
#include "Gestra/IToolManagerImp.h"
#include "Gestra/IToolRegistryImp.h"
#include "Gestra/ToolRecords.h"
#include "Gestra/testing/ToolEvents.h"
#include "Penvale/testing/TToolRecorder.h"

#include <cstdint>
#include <string>

namespace PenvaleTesting {

enum class TEventKind {
  kPress,
  kRelease,
  kClick,
  kDoubleClick,
  kMove,
  kDrag,
  kKey,
  kDisplay,
  kAction,
  kActivate,
  kDeactivate,
};

// An event to send: a mouse event at (x, y) (`arg` the button, left by default; for kMove and kDrag the
// buttons held), a key (`arg` the key), a display event (`arg` the code), a finish action (`arg` the
// closed flag), or the manager activating or deactivating the tool.
struct TEvent {
  TEventKind kind;
  int32_t x = 0;
  int32_t y = 0;
  uint32_t arg = Gestra::kToolButtonLeft;
};

inline TEvent Press(int32_t x, int32_t y, uint32_t button = Gestra::kToolButtonLeft) {
  return {TEventKind::kPress, x, y, button};
}
inline TEvent Release(int32_t x, int32_t y, uint32_t button = Gestra::kToolButtonLeft) {
  return {TEventKind::kRelease, x, y, button};
}
inline TEvent Click(int32_t x, int32_t y) { return {TEventKind::kClick, x, y}; }
inline TEvent DoubleClick(int32_t x, int32_t y) { return {TEventKind::kDoubleClick, x, y}; }
inline TEvent Move(int32_t x, int32_t y) { return {TEventKind::kMove, x, y, Gestra::kToolButtonNone}; }
inline TEvent Drag(int32_t x, int32_t y) { return {TEventKind::kDrag, x, y, Gestra::kToolButtonLeft}; }
inline TEvent Key(uint32_t key) { return {TEventKind::kKey, 0, 0, key}; }
inline TEvent Escape() { return Key(Gestra::kToolKeyEscape); }
inline TEvent Display(uint32_t code) { return {TEventKind::kDisplay, 0, 0, code}; }
inline TEvent FinishAction(uint32_t closed) { return {TEventKind::kAction, 0, 0, closed}; }
inline TEvent Activate() { return {TEventKind::kActivate}; }
inline TEvent Deactivate() { return {TEventKind::kDeactivate}; }

using GestraTesting::MakeAction;
using GestraTesting::MakeClick;
using GestraTesting::MakePoint;

class TToolBench {
public:
  // Takes over the creator's hold on `tool`, names it and registers it; the tool is not active yet.
  explicit TToolBench(Gestra::ITool* tool, const char* name = "tool");
  ~TToolBench();
  TToolBench(const TToolBench&) = delete;
  TToolBench& operator=(const TToolBench&) = delete;

  // Sends the event (events through the manager's HandleEvent) and answers its code.
  int32_t Send(const TEvent& event);
  // Clears the recorded calls, sends the event and answers the calls it caused, rendered.
  std::string Step(const TEvent& event);
  int32_t Phase() const;

  TToolRecorder owner;
  Fundal::TOwnedPtr<Gestra::ITool> tool;
  Fundal::TOwnedPtr<Gestra::IToolRegistryImp> registry;
  Fundal::TOwnedPtr<Gestra::IToolManagerImp> manager;
};

}  // namespace PenvaleTesting
