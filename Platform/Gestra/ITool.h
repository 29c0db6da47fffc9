// One interactive tool of a window: a small phase machine fed with event records by the window's tool
// manager. It reports its steps to the manager's friends and owner as notification records (codes 0
// activated, 1 deactivated, 2 phase changed, 3 action done, 4 and 5 feedback, 6 end of cycle) and
// draws its rubber band through draw requests the owner carries out.
//
// A tool is registered in one IToolRegistry, which links it to the registry and to the registry's
// manager; the links hold no reference. A new tool is in phase 0, cyclic and not active.
#pragma once

#include "Fundal/IStdInterface.h"
#include "Gestra/ToolRecords.h"

#include <cstdint>

namespace Gestra {

class IToolManager;
class IToolRegistry;

class ITool : public virtual Fundal::IStdInterface {
public:
  // -- Links -------------------------------------------------------------------
  // The registry the tool is in, with a reference added, or null. Null out: kInvalidArg.
  virtual int32_t GetToolRegistry(IToolRegistry** out) = 0;
  // Called by the registry; holds no reference. kOk.
  virtual int32_t SetToolRegistry(IToolRegistry* registry) = 0;
  // The manager the tool reports to, with a reference added, or null. Null out: kInvalidArg.
  virtual int32_t GetToolManager(IToolManager** out) = 0;
  // Called by the registry; holds no reference. kOk.
  virtual int32_t SetToolManager(IToolManager* manager) = 0;

  // -- Identity ----------------------------------------------------------------
  // *out points to the tool's name ("" before SetName), valid until the next SetName. Null out:
  // kInvalidArg.
  virtual int32_t GetName(const char** out) = 0;
  // Copies the name. Null: kInvalidArg; kOutOfMemory leaves the old name.
  virtual int32_t SetName(const char* name) = 0;
  // kOk when `name` equals the tool's name exactly (case counts), else kNo; null: kInvalidArg.
  virtual int32_t CheckName(const char* name) = 0;
  // The id the registry gave (0 before). Null out: kInvalidArg.
  virtual int32_t GetID(uint32_t* out) = 0;
  virtual int32_t SetID(uint32_t id) = 0;

  // -- Activity ----------------------------------------------------------------
  // Called by the manager. Marks the tool active and sends notification 0 (friends, then owner);
  // the owner's answer is not the tool's. kOk. Tools then enter their starting phase.
  virtual int32_t Activate() = 0;
  // Marks the tool inactive and sends notification 1. kOk.
  virtual int32_t Deactivate() = 0;
  // Checks the record (kInvalidArg when null, shorter than its header, of an unknown type or
  // shorter than its type needs), lets the manager's friends of this tool see it (first pass; a
  // friend's non-zero answer swallows the event and HandleEvent answers kOk), hands it to the
  // Do... operation of its type, lets the friends see it again (second pass) and answers the
  // handler's code.
  virtual int32_t HandleEvent(ToolEventHdr* event) = 0;
  // Null out: kInvalidArg.
  virtual int32_t GetPhase(int32_t* out) = 0;
  // The phase before the last reported change. Null out: kInvalidArg.
  virtual int32_t GetPrevPhase(int32_t* out) = 0;
  // Sets the phase and sends notification 2; with the phase unchanged and `again` 0 nothing happens.
  // The previous phase is kept for GetPrevPhase. kOk, also without a manager.
  virtual int32_t ChangePhase(int32_t phase, int32_t again) = 0;
  // Sends an action-done record (notification 3): `given` as it is, or a bare header when null. The
  // owner's answer goes to *answer (see IToolImp::NotifyToMgrActionDone). Null answer: kInvalidArg.
  virtual int32_t PostActionDone(ToolNotificationHdr* given, int32_t* answer) = 0;
  // Stores the cyclic flag (non-zero: cyclic). kOk.
  virtual int32_t SetIsCyclic(int32_t cyclic) = 0;
  // kOk when cyclic (the default), kNo when not.
  virtual int32_t IsCyclic() = 0;
  // Copies the tool's point `index` of its current cycle. The base has none: *out is zeroed and the
  // answer is kNo. Null out: kInvalidArg.
  virtual int32_t GetKnownPt(uint32_t index, ToolEventCoords* out) = 0;
  // Option 0 is a word of flags the tool keeps for its owner (bit 0 set at construction); Gestra reads
  // none of them. Other options, or a null value: kInvalidArg.
  virtual int32_t GetOption(uint32_t option, uint32_t* value) = 0;
  virtual int32_t SetOption(uint32_t option, uint32_t value) = 0;
};

}  // namespace Gestra
