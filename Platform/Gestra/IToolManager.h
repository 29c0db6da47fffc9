// The tool manager of one window: which tool is active and which one waits suspended, the friends
// attached to each tool, and the channel through which tools reach the owner.
//
// References: the manager holds one to its registry, to the active and the suspended tool and to every
// tool that has friends; none to its owner or to the friends. Getters add a reference the caller
// releases. Only tools linked to this manager (through its registry) can be activated or given
// friends. Notifications go to the tool's friends first, in the order they were attached, and then to
// the owner; the friends are walked over a copy, so a friend may attach or detach friends during the
// call (those attached then see the next record, those detached see nothing more).
#pragma once

#include "Fundal/IStdInterface.h"
#include "Gestra/ToolRecords.h"

#include <cstdint>

namespace Gestra {

class IFriendTool;
class ITool;
class IToolManagerOwner;
class IToolRegistry;

// The tool an owner falls back to after a command (QueryAfterCommand, ResumeSuspendedTool).
inline constexpr const char* kSelectToolName = "_select";

class IToolManager : public virtual Fundal::IStdInterface {
public:
  // -- Owner and registry -----------------------------------------------------------
  // Null out: kInvalidArg.
  virtual int32_t GetOwner(IToolManagerOwner** out) = 0;
  // Holds no reference; null detaches. kOk.
  virtual int32_t SetOwner(IToolManagerOwner* owner) = 0;
  // With a reference added (null when none). Null out: kInvalidArg.
  virtual int32_t GetToolRegistry(IToolRegistry** out) = 0;
  // Deactivates the suspended and the active tool, drops every friend link, unlinks the old registry's
  // tools and links the new registry's (null: none). The same registry again: kOk, nothing happens.
  // A registry linked to another manager: kFailed, nothing changed.
  virtual int32_t SetToolRegistry(IToolRegistry* registry) = 0;

  // -- Active and suspended tool --------------------------------------------------------
  // The active tool with a reference added, or null. Null out: kInvalidArg.
  virtual int32_t GetActiveTool(ITool** out) = 0;
  // The suspended tool with a reference added, or null. Null out: kInvalidArg.
  virtual int32_t GetSuspendedTool(ITool** out) = 0;
  // Makes `tool` the active tool and answers its Activate code (on failure the previous state comes
  // back: a tool suspended by this call is resumed). `suspend` 1 keeps the active tool for later
  // without deactivating it: it gets a display event with code 0 (its feedback goes off screen) and
  // waits until ResumeSuspendedTool; when a tool already waits, the active one is deactivated instead.
  // `suspend` 0 deactivates the active tool and a waiting one. The tool that is active or waiting is
  // deactivated and activated afresh. Null tool or a tool not linked to this manager: kInvalidArg.
  virtual int32_t ActivateTool(ITool* tool, int32_t suspend) = 0;
  // kOk when `tool` waits suspended, else kNo; null: kInvalidArg.
  virtual int32_t IsSuspendedTool(ITool* tool) = 0;
  // Deactivates the active tool (none: kOk); a suspended tool keeps waiting. Answers the tool's code.
  virtual int32_t DeactivateTool() = 0;
  // Deactivates the active tool, then makes the suspended tool active again without Activate and
  // sends it a display event with code 1 (its feedback comes back). kNo when no tool waits: the owner
  // then selects kSelectToolName.
  virtual int32_t ResumeSuspendedTool() = 0;
  // kOk when a tool waits suspended, else kNo.
  virtual int32_t HasSuspendedTool() = 0;
  // kOk when `tool` is the active tool, else kNo; null: kInvalidArg.
  virtual int32_t IsActiveTool(ITool* tool) = 0;
  // kOk when the active tool has exactly this name, else kNo; null: kInvalidArg.
  virtual int32_t IsActiveToolByName(const char* name) = 0;
  // After a command ended: 1 when the owner should select kSelectToolName, 0 while the manager is
  // switching tools (the switch decides) or when that tool is active already.
  virtual int32_t QueryAfterCommand() = 0;
  // Called by the registry before it unlinks a removed tool: deactivates it when it is active or
  // suspended and drops its friend links. Null: kInvalidArg.
  virtual int32_t DetachTool(ITool* tool) = 0;

  // -- Events -------------------------------------------------------------------------
  // One friend pass of ITool::HandleEvent: hands the event to each friend of `tool` (pass 1 before
  // the tool, 0 after it). In pass 1 the first non-zero answer stops the walk and lands in *answer
  // (0 when every friend lets the event pass). Any pointer null: kInvalidArg.
  virtual int32_t PreviewToolEvent(ITool* tool, int32_t pass, ToolEventHdr* event, int32_t* answer) = 0;
  // The owner's HandleMgrRequest code (kFailed without owner). Null or short: kInvalidArg.
  virtual int32_t PostMgrRequest(ToolMgrRequestHdr* request) = 0;
  // Hands the event to the active tool's HandleEvent and answers its code. Null or shorter than the
  // header: kInvalidArg; no active tool: kNo.
  virtual int32_t HandleEvent(ToolEventHdr* event) = 0;

  // -- Channel to the owner ---------------------------------------------------------------
  // The tool's friends, then the owner; answers the owner's code (kFailed without owner). Null tool or
  // record, or a record shorter than its header: kInvalidArg.
  virtual int32_t ToolNotify(ITool* tool, ToolNotificationHdr* notification) = 0;
  // The owner's HandleDrawRequest code (kFailed without owner). Null or short: kInvalidArg.
  virtual int32_t ToolDrawRequest(ITool* tool, ToolDrawRequestHdr* request) = 0;
  // The owner's HandleToolQuery code (kFailed without owner). Null or short: kInvalidArg.
  virtual int32_t ToolQuery(ITool* tool, ToolQueryHdr* query) = 0;

  // -- Friends --------------------------------------------------------------------------
  // Attaches `friendTool` to `tool` after its other friends and holds a reference to the tool.
  // `reserved` must be 0. Null pointers, a non-zero reserved word or a tool not linked to this
  // manager: kInvalidArg; already attached: kFailed; kOutOfMemory: nothing changed.
  virtual int32_t AddFriendTool(ITool* tool, IFriendTool* friendTool, int32_t reserved) = 0;
  // Detaches the friend. Not attached: kNo; null: kInvalidArg.
  virtual int32_t RemoveFriendTool(ITool* tool, IFriendTool* friendTool) = 0;
};

}  // namespace Gestra
