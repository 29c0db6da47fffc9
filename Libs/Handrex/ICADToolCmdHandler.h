// The base of every command handler that drives an interactive tool of a window. The handler is a
// friend of the tool named by its registration's user pointer: it sees the tool's notifications before
// the window does, starts itself when the tool is activated (from a toolbar, a menu or the window),
// ends when the tool is deactivated, and replays typed answers to the tool as simulated clicks, an
// Escape key or a finish action. It never computes anything the tool or the window computes.
//
// Tool handlers are kept alive by their registration: made when the window registers its commands,
// started any number of times, freed with the registration. Handlers are freed through Release; every
// operation that can end the handler (a notification, a typed line) holds a reference on it for its
// length, so the processor may free a one-run handler from inside it.
//
// Coordinates: in real mode (the window's image has a roto-translation) points are real coordinates
// with a z and clicked with flag 0; in logic mode image coordinates with z 0, clicked with flag 1. A
// point that carries a typed value to the tool rather than a place adds Ordonna::kClickValue.
#pragma once

#include "Gestra/IFriendTool.h"
#include "Gestra/ToolRecords.h"
#include "Ordonna/ICmdHandlerImp.h"

namespace Gestra {
class IToolManager;
}

namespace Penvale {
class ICADTool;
}

namespace Handrex {

// The name of "no tool" in the window tables, compared without regard to ASCII case.
inline constexpr const char* kDummyToolName = "*dummy*";
// The window's tool while no command runs: the selection.
inline constexpr const char* kSelectToolName = "_select";
// The smallest notification record a handler reads: size, code and a 32-bit third word (the 32-bit
// protocol's header; the handlers never read the third word).
inline constexpr uint32_t kLeastNotificationSize = 12;

class ICADToolCmdHandler : public Ordonna::ICmdHandlerImp, public virtual Gestra::IFriendTool {
 public:
  static const char* const ClassID;

  // The owner context's "ToolManager" is asked for the tool named by the entry's user pointer; the
  // handler becomes a friend of that tool, loads the command's message list (a missing list shows a
  // warning box with the registration's definition and construction goes on) and takes real mode when
  // the window has a roto-translation. Without manager or tool nothing is attached: tool records then
  // answer kFailed, known points are zeros and a typed start fails.
  ICADToolCmdHandler(const Ordonna::TCmdCtxRegEntry* entry, Ordonna::ICmdProcessor* processor);
  // Terminates a running handler, leaves the tool and releases tool and manager.
  ~ICADToolCmdHandler() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  // InternalHandleUserInput's answer, with a reference held on the handler for the call.
  int32_t HandleUserInput(const char* line) override;

  // -- IFriendTool ---------------------------------------------------------------------
  // Lets every event pass (answer 0) and does nothing. kOk.
  int32_t PreviewEvent(Gestra::ITool* tool, int32_t pass, Gestra::ToolEventHdr* event,
                       int32_t* answer) override;
  // Notifications of the handler's own tool (others: kOk, ignored). Null or below
  // kLeastNotificationSize: kInvalidArg. Code 0 while terminated: HandleActivation; 1: always
  // HandleDeactivation; 2 to 6 while running: the phase, action-done, feedback (4 and 5) and
  // end-of-cycle hooks; higher codes kOk. Answers the hook's code.
  int32_t PreviewNotification(Gestra::ITool* tool, Gestra::ToolNotificationHdr* notification) override;

  // -- Notification hooks --------------------------------------------------------------
  // The tool was activated while the command was not running: unless the tool is kDummyToolName,
  // real mode when available and Start. kOk.
  virtual int32_t HandleActivation(Gestra::ToolNotificationHdr* notification);
  // Terminate. kOk.
  virtual int32_t HandleDeactivation(Gestra::ToolNotificationHdr* notification);
  // Base: kOk, nothing.
  virtual int32_t HandlePhaseChange(Gestra::ToolNotificationHdr* notification);
  virtual int32_t HandleFeedback(Gestra::ToolNotificationHdr* notification);
  virtual int32_t HandleActionDone(Gestra::ToolNotificationHdr* notification);
  virtual int32_t HandleEndOfCycle(Gestra::ToolNotificationHdr* notification);

  // -- Coordinates and the tool ------------------------------------------------------------
  // 1 when the owner context serves "RotoTranslation", else 0.
  virtual int32_t CanUseRealCoords();
  // Real mode becomes CanUseRealCoords; answers it.
  virtual int32_t SwitchToRealMode();
  // Logic mode; 1.
  virtual int32_t SwitchToLogicMode();
  // The owner context's SimulateClick (flag bits Ordonna::kClickLogic and kClickValue); kFailed without
  // context.
  virtual int32_t SimulateClick(const Fundal::T_POINT3D* point, int32_t flag);
  // Sends the tool an Escape key (a zero-filled 28-byte key record, type 4, key 27); the tool's
  // answer (kOk: taken), kFailed without tool.
  virtual int32_t StepBack();

  // -- Handler protocol -----------------------------------------------------------------------
  // From the tool's activation (inside a notification): tells the processor
  // KeepAliveCmdHandlerStarted and answers kCmdRunning. Typed: the owner context's SelectTool with
  // the tool's name; kCmdFailed when there is no tool or the selection fails, otherwise kCmdRunning
  // when the handler still runs afterwards and kCmdFinished when the selection ended it (the tool's
  // notifications may end and restart it inside the call).
  int32_t InternalStart() override;
  // Base: kOk, no prompt.
  int32_t DoStep() override;

 protected:
  // Sends an event record straight to the tool (not through the window); kFailed without tool.
  int32_t SendToTool(Gestra::ToolEventHdr& event);
  // Sends a key (a zero-filled 28-byte record, type 4) to the tool; the tool's answer.
  int32_t SendKey(uint32_t key);
  // The tool's known point `index`, zeros when the tool does not hold it or there is no tool.
  Gestra::ToolEventCoords KnownPoint(uint32_t index);
  // The prompt id of a step with both modes: `realId` in real mode, else `logicId`.
  uint32_t ModeId(uint32_t realId, uint32_t logicId) const { return realCoords_ ? realId : logicId; }
  bool IsDummyTool() const;

  const char* toolName_;  // the registration's user pointer ("" without one); lives with the registration
  Gestra::IToolManager* toolManager_ = nullptr;  // one reference, or null
  Penvale::ICADTool* tool_ = nullptr;            // one reference, or null
  bool inToolNotification_ = false;
  bool realCoords_ = false;

 private:
  void AttachToTool();
  void ReportMissingList();
};

}  // namespace Handrex
