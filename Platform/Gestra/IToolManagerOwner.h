// The callbacks of a tool manager's owner: the window that creates the tools, routes its input events
// to the manager, draws the tools' rubber bands and turns finished tools into drawing objects.
//
// The manager holds no reference to its owner (the owner owns the manager). Every callback answers a
// result code; what the manager does with it is stated at the manager operation that calls it.
#pragma once

#include "Gestra/ToolRecords.h"

#include <cstdint>

namespace Gestra {

class ITool;
class IToolManager;

class IToolManagerOwner {
public:
  virtual ~IToolManagerOwner() = default;

  // -- Called by the window ------------------------------------------------------
  // Creates, names and registers the window's tools and attaches their friends.
  virtual int32_t InitTools() = 0;
  // Detaches the registry from the manager, then removes and frees the tools.
  virtual int32_t DoneTools() = 0;
  // Activates the tool of that name (null: deactivates the active tool).
  virtual int32_t SelectToolByName(const char* name) = 0;
  // Hands one input event to the manager (IToolManager::HandleEvent); answers its code.
  virtual int32_t RouteEvent(ToolEventHdr* event) = 0;

  // -- Called by the manager ------------------------------------------------------
  // A request about the manager itself (IToolManager::PostMgrRequest).
  virtual int32_t HandleMgrRequest(IToolManager* manager, ToolMgrRequestHdr* request) = 0;
  // Every notification of every tool, after the tool's friends. For an action done (code 3) the
  // answer decides whether the tool begins its next cycle: 0 or 1 (handled, also "nothing to do")
  // let it go on, 2 and above refuse the action. For feedback (code 4) the answer reaches the tool
  // unchanged.
  virtual int32_t HandleToolNotification(IToolManager* manager, ITool* tool,
                                         ToolNotificationHdr* notification) = 0;
  // Draws one rubber-band request in exclusive-or mode; 0 when drawn.
  virtual int32_t HandleDrawRequest(IToolManager* manager, ITool* tool, ToolDrawRequestHdr* request) = 0;
  // Answers a tool's query (kind 0: minimum track size, written into the record on 0).
  virtual int32_t HandleToolQuery(IToolManager* manager, ITool* tool, ToolQueryHdr* query) = 0;

  // -- Questions ---------------------------------------------------------------------
  // The window's manager with a reference added.
  virtual int32_t GetToolManager(IToolManager** out) = 0;
  virtual int32_t GetOwnerFlag(int32_t* out) = 0;
};

}  // namespace Gestra
