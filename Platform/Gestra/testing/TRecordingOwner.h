// A tool manager owner for tests: it records every callback with copies of the record made during the
// call, keeps the set of rubber-band requests that are on screen (a request toggles its own entry, as
// exclusive-or drawing does) and answers with configurable codes.
#pragma once

#include "Fundal/ResultCodes.h"
#include "Gestra/IToolManagerOwner.h"
#include "Gestra/ToolRecords.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace GestraTesting {

// One callback the owner received.
struct TOwnerCall {
  enum class Kind { kNotification, kDraw, kQuery, kMgrRequest };
  Kind kind = Kind::kNotification;
  Gestra::ITool* tool = nullptr;
  uint32_t code = 0;             // notification code, draw kind, query kind or request type
  int32_t phase = -1;            // the tool's phase during the call
  int32_t answer = Fundal::kOk;  // what the owner answered; onCall may change it
  std::vector<uint8_t> bytes;    // the whole record as it was during the call
  // Draws: the request's identity in the visible set, whether it changed the set and whether it is
  // on screen after the call.
  std::vector<uint8_t> key;
  bool drawn = false;
  bool visibleAfter = false;
  // What pointers in the record reached during the call, copied by a derived recorder.
  std::vector<Gestra::ToolEventCoords> reachedPoints;
  std::string reachedText;
};

// An ordered log that owners and friends share to check the order of calls across them.
using TJournal = std::vector<std::string>;

// Orders draw-request keys: shorter first, then by their bytes.
struct TKeyLess {
  bool operator()(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) const;
};
using TVisibleSet = std::map<std::vector<uint8_t>, TOwnerCall, TKeyLess>;

class TRecordingOwner : public Gestra::IToolManagerOwner {
public:
  // The manager is held without a reference (the test owns both).
  explicit TRecordingOwner(Gestra::IToolManager* manager = nullptr) : manager_(manager) {}
  void SetManager(Gestra::IToolManager* manager) { manager_ = manager; }

  // -- Answers ------------------------------------------------------------------------
  std::array<int32_t, 8> notificationAnswers{};  // per notification code (codes above 7 answer kOk)
  int32_t drawAnswer = Fundal::kOk;
  int32_t queryAnswer = Fundal::kOk;  // kOk: minTrack is written into minimum-track queries
  Fundal::T_POINT3D minTrack{1.0, 1.0, 0.0};
  int32_t mgrRequestAnswer = Fundal::kOk;
  // Runs inside every callback, after the copies are made and before the owner answers.
  std::function<void(TOwnerCall&)> onCall;
  TJournal* journal = nullptr;

  // -- IToolManagerOwner ----------------------------------------------------------------
  int32_t InitTools() override { return Fundal::kOk; }
  int32_t DoneTools() override { return Fundal::kOk; }
  // Null: the manager's DeactivateTool; else the registry's tool of that name, ActivateTool(tool, 0).
  int32_t SelectToolByName(const char* name) override;
  int32_t RouteEvent(Gestra::ToolEventHdr* event) override;
  int32_t HandleMgrRequest(Gestra::IToolManager* manager, Gestra::ToolMgrRequestHdr* request) override;
  int32_t HandleToolNotification(Gestra::IToolManager* manager, Gestra::ITool* tool,
                                 Gestra::ToolNotificationHdr* notification) override;
  int32_t HandleDrawRequest(Gestra::IToolManager* manager, Gestra::ITool* tool,
                            Gestra::ToolDrawRequestHdr* request) override;
  int32_t HandleToolQuery(Gestra::IToolManager* manager, Gestra::ITool* tool,
                          Gestra::ToolQueryHdr* query) override;
  int32_t GetToolManager(Gestra::IToolManager** out) override;
  int32_t GetOwnerFlag(int32_t* out) override;

  // -- What was recorded ------------------------------------------------------------------
  const std::vector<TOwnerCall>& Calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }
  // The notification codes received, in order.
  std::vector<uint32_t> NotificationCodes() const;
  // The requests on screen, each with the call that put it there, by identity.
  const TVisibleSet& Visible() const { return visible_; }
  // The window cleared its preview: nothing is on screen.
  void ClearVisible() { visible_.clear(); }

protected:
  // Copies what pointers in the record reach into the call (nothing here).
  virtual void CaptureReached(TOwnerCall& call, const void* record);
  // The identity of a request in the visible set: its bytes from the kind on, without the reason
  // (hiding around a repaint passes another reason than showing). A recorder that knows requests
  // holding pointers replaces them by what they reach, so freed and reused memory cannot match.
  virtual std::vector<uint8_t> DrawKey(const TOwnerCall& call);
  // The flags word of a draw request: here its last word. A clear bit 0 draws nothing, except for the
  // window rectangle (kind 0), whose flags are not read.
  virtual uint32_t DrawFlags(const TOwnerCall& call);

private:
  TOwnerCall& Record(TOwnerCall::Kind kind, Gestra::ITool* tool, uint32_t code, const void* record,
                     uint32_t size);
  // Runs onCall for the last recorded call and answers its (possibly changed) answer.
  int32_t RunHook();
  void Journal(const char* what, uint32_t code);

  Gestra::IToolManager* manager_;
  std::vector<TOwnerCall> calls_;
  TVisibleSet visible_;
};

}  // namespace GestraTesting
