// An observer attached to a tool through the tool manager (IToolManager::AddFriendTool): it sees every
// event of that tool before and after the tool, and every notification of the tool before the owner.
// Command handlers and the windows' snap and grip tools are friends.
//
// The manager holds no reference to a friend; while it calls one it holds a reference for the length
// of the call, so a friend may detach itself, or be freed by its holder, from inside a call.
#pragma once

#include "Fundal/IStdInterface.h"
#include "Gestra/ToolRecords.h"

#include <cstdint>

namespace Gestra {

class ITool;

class IFriendTool : public virtual Fundal::IStdInterface {
public:
  // `pass` is 1 before the tool handles the event and 0 after it. *answer arrives as 0; in the first
  // pass a non-zero answer swallows the event (the tool and the friends after this one never see
  // it). The friend may change the event's point. The code answered is not looked at.
  virtual int32_t PreviewEvent(ITool* tool, int32_t pass, ToolEventHdr* event, int32_t* answer) = 0;
  // Sees the notification before the owner; the answer is not looked at.
  virtual int32_t PreviewNotification(ITool* tool, ToolNotificationHdr* notification) = 0;
};

}  // namespace Gestra
