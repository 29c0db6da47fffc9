// The tool base every tool derives from. It keeps the tool's links, name, id, phase, activity, cyclic
// flag and option word, dispatches events to the Do... handlers and is the tools' channel to the
// manager's friends and owner. Every operation that needs the manager answers kFailed without one.
#pragma once

#include "Fundal/IStdInterfaceImp.h"
#include "Gestra/ITool.h"

#include <cstdint>
#include <string>

namespace Gestra {

class IToolImp : public virtual ITool, public virtual Fundal::IStdInterfaceImp {
public:
  static const char* const ClassID;

  IToolImp() = default;

  // Answers the tool's ITool for IToolImp::ClassID; hands other identifiers to the base.
  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetToolRegistry(IToolRegistry** out) override;
  int32_t SetToolRegistry(IToolRegistry* registry) override;
  int32_t GetToolManager(IToolManager** out) override;
  int32_t SetToolManager(IToolManager* manager) override;
  int32_t GetName(const char** out) override;
  int32_t SetName(const char* name) override;
  int32_t CheckName(const char* name) override;
  int32_t GetID(uint32_t* out) override;
  int32_t SetID(uint32_t id) override;
  int32_t Activate() override;
  int32_t Deactivate() override;
  int32_t HandleEvent(ToolEventHdr* event) override;
  int32_t GetPhase(int32_t* out) override;
  int32_t GetPrevPhase(int32_t* out) override;
  int32_t ChangePhase(int32_t phase, int32_t again) override;
  int32_t PostActionDone(ToolNotificationHdr* given, int32_t* answer) override;
  int32_t SetIsCyclic(int32_t cyclic) override;
  int32_t IsCyclic() override;
  int32_t GetKnownPt(uint32_t index, ToolEventCoords* out) override;
  int32_t GetOption(uint32_t option, uint32_t* value) override;
  int32_t SetOption(uint32_t option, uint32_t value) override;

  // -- Event handlers ------------------------------------------------------------
  // Called by HandleEvent with a record of their type that holds every field. Each answers kNo here.
  virtual int32_t DoMouseDown(ToolEventMouseClick& event);
  virtual int32_t DoMouseMove(ToolEventMouseMove& event);
  virtual int32_t DoMouseUp(ToolEventMouseClick& event);
  virtual int32_t DoMouseClick(ToolEventMouseClick& event);
  virtual int32_t DoKeyDown(ToolEventKeyDown& event);
  virtual int32_t DoDocDisplay(ToolEventDocDisplay& event);
  virtual int32_t DoAction(ToolEventDoAction& event);

  // -- Channel to friends and owner ------------------------------------------------
  // Sends the record as notification 3; `record->third` is sent as the caller filled it. *answer
  // gets the owner's answer read for a tool: 0 when the owner answered 0 or 1, the owner's code from
  // 2 up (a refusal); kFailed without manager. Answers kOk once delivered; null pointers or a record
  // shorter than its header: kInvalidArg.
  int32_t NotifyToMgrActionDone(ToolNotificationHdr* record, int32_t* answer);
  // Sends notification 6 (the tool wants its cycle ended); answers the owner's code.
  int32_t NotifyToMgrEndOfCycle();
  // Sends any notification record through the manager's ToolNotify; answers the owner's code.
  int32_t SendNotification(ToolNotificationHdr* record);
  // The owner's HandleDrawRequest code.
  int32_t PostDrawRequest(ToolDrawRequestHdr* request);
  // Asks the owner for the minimum track size with a 32-byte query of kind 0 that starts from
  // *size; on kOk the owner's three doubles are copied back, otherwise *size stays. Null: kInvalidArg.
  virtual int32_t ReqMinTrackSize(Fundal::T_POINT3D* size);
  // Whether a point may be taken: 0 or kNotImplemented accept it (the base answers kNotImplemented),
  // any other code refuses it. Null: kInvalidArg.
  int32_t QueryAcceptPt(const ToolEventCoords* point);

  // -- State for derived tools --------------------------------------------------------
  bool IsActive() const { return active_; }
  int32_t Phase() const { return phase_; }
  uint32_t ID() const { return id_; }
  IToolManager* Manager() const { return manager_; }

private:
  int32_t SendState(uint32_t code);
  int32_t Dispatch(ToolEventHdr& event);

  IToolRegistry* registry_ = nullptr;
  IToolManager* manager_ = nullptr;
  std::string name_;
  uint32_t id_ = 0;
  int32_t phase_ = 0;
  int32_t prevPhase_ = 0;
  bool active_ = false;
  bool cyclic_ = true;
  uint32_t options_ = 1;
};

}  // namespace Gestra
