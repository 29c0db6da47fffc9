// A friend tool for tests: it records every event pass and notification it sees, with copies made
// during the call, and can swallow events in the first pass or act through a hook (attach or detach
// friends, free itself) while it is being called.
#pragma once

#include "Fundal/IStdInterfaceImp.h"
#include "Gestra/IFriendTool.h"
#include "Gestra/testing/TRecordingOwner.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace GestraTesting {

struct TFriendCall {
  bool isEvent = false;
  Gestra::ITool* tool = nullptr;
  int32_t pass = -1;           // events: 1 before the tool, 0 after it
  uint32_t code = 0;           // event type or notification code
  std::vector<uint8_t> bytes;  // the record as it was during the call
  int32_t answer = 0;          // events: the answer given (onCall may change it)
};

class TRecordingFriend : public Gestra::IFriendTool, public virtual Fundal::IStdInterfaceImp {
public:
  explicit TRecordingFriend(std::string name = "friend") : name_(std::move(name)) {}

  int32_t swallow = 0;  // the answer to first-pass events
  std::function<void(TFriendCall&)> onCall;
  TJournal* journal = nullptr;

  int32_t PreviewEvent(Gestra::ITool* tool, int32_t pass, Gestra::ToolEventHdr* event,
                       int32_t* answer) override;
  int32_t PreviewNotification(Gestra::ITool* tool, Gestra::ToolNotificationHdr* notification) override;

  const std::vector<TFriendCall>& Calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }
  const std::string& Name() const { return name_; }

private:
  void Journal(const std::string& entry);

  std::string name_;
  std::vector<TFriendCall> calls_;
};

}  // namespace GestraTesting
