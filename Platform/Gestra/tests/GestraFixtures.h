// A small probe tool and a bench (registry, manager, recording owner) shared by the Gestra tests.
#pragma once

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Gestra/IToolImp.h"
#include "Gestra/IToolManagerImp.h"
#include "Gestra/IToolRegistryImp.h"
#include "Gestra/testing/TRecordingFriend.h"
#include "Gestra/testing/TRecordingOwner.h"
#include "Gestra/testing/ToolEvents.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Gestra::testing {

template <class T>
using Owned = Fundal::TOwnedPtr<T>;

// The probe's one rubber-band request: a header and the flags word.
struct ProbeRequest {
  ToolDrawRequestHdr hdr;
  uint32_t flags;
};

// A tool that answers a fixed code from every handler, journals each call, and keeps one request on
// screen while it is active in phase 1: shown on activation and after a display event with code 1
// or 3, hidden before (codes 0 and 2) and on deactivation.
class TProbeTool : public IToolImp {
public:
  explicit TProbeTool(GestraTesting::TJournal* journal = nullptr, int* destroyed = nullptr)
      : journal_(journal), destroyed_(destroyed) {}
  ~TProbeTool() override {
    if (destroyed_ != nullptr) ++*destroyed_;
  }

  int32_t answer = Fundal::kOk;  // the answer of every handler
  int32_t activateAnswer = Fundal::kOk;

  int32_t Activate() override;
  int32_t Deactivate() override;
  int32_t DoMouseDown(ToolEventMouseClick& event) override { return Handled("down", event.hdr); }
  int32_t DoMouseMove(ToolEventMouseMove& event) override { return Handled("move", event.hdr); }
  int32_t DoMouseUp(ToolEventMouseClick& event) override { return Handled("up", event.hdr); }
  int32_t DoMouseClick(ToolEventMouseClick& event) override { return Handled("click", event.hdr); }
  int32_t DoKeyDown(ToolEventKeyDown& event) override { return Handled("key", event.hdr); }
  int32_t DoDocDisplay(ToolEventDocDisplay& event) override;
  int32_t DoAction(ToolEventDoAction& event) override { return Handled("action", event.hdr); }

  const std::vector<std::string>& Handled() const { return handled_; }

private:
  int32_t Handled(const char* what, const ToolEventHdr& event);
  int32_t Draw(uint32_t reason);

  GestraTesting::TJournal* journal_;
  int* destroyed_;
  std::vector<std::string> handled_;
  bool shown_ = false;
};

// A registry and manager with a recording owner; tools added through Add are registered and linked.
struct TBench {
  TBench();
  ~TBench();
  TBench(const TBench&) = delete;
  TBench& operator=(const TBench&) = delete;

  // A new probe named `name`, registered; the bench frees it after the registry and manager.
  TProbeTool* Add(const char* name, int* destroyed = nullptr);
  // A new recording friend writing to the journal, not yet attached; freed after the manager let go.
  GestraTesting::TRecordingFriend* Friend(const char* name);

  GestraTesting::TJournal journal;
  GestraTesting::TRecordingOwner owner;
  std::vector<Owned<TProbeTool>> tools;
  std::vector<Owned<GestraTesting::TRecordingFriend>> friends;
  Owned<IToolRegistryImp> registry;
  Owned<IToolManagerImp> manager;
};

using GestraTesting::MakeKey;

inline ToolEventMouseClick MakePress(int32_t x, int32_t y, uint32_t button = kToolButtonLeft) {
  return GestraTesting::MakeClick(kToolEventMouseDown, x, y, button);
}

}  // namespace Gestra::testing
