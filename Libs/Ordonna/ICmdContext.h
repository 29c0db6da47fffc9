// A node of the tree of places where commands are registered: the application's root and one context
// per window below it. A context keeps its registrations, its parent and children, which child is
// active, and the stack of handlers suspended while they belonged to it; it is also the handlers'
// window onto the program (named services, data values, tools, simulated clicks), hooks whose base
// answers "not supported".
//
// References: a context holds one on its parent and one on each child. Operations that answer a
// question answer kOk for yes. Every operation refuses null pointers with kInvalidArg.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"
#include "Fundal/IStdInterface.h"
#include "Ordonna/TCmdCtxRegEntry.h"

namespace Ordonna {

class IRootCmdContext;

inline constexpr size_t kCmdCtxNameSize = 128; // a context's name, terminator included
// SimulateClick's answer for a point the context refused, having said why: the caller asks again.
inline constexpr int32_t kClickRefused = 40;
// SimulateClick's flag bits. kClickLogic: the point is in logic (image) coordinates, else in real ones.
// kClickValue: the point carries a value typed at the prompt (a direction, a factor, a distance, a Z)
// to the tool, which measures it from the point; it is no place of the image, and where it lies is not
// judged.
inline constexpr int32_t kClickLogic = 1;
inline constexpr int32_t kClickValue = 2;

// Called for each registration in order; a nonzero answer stops the walk.
using TCmdCtxEnumProc = int32_t (*)(const TCmdCtxRegEntry* entry, void* user);

class ICmdContext : public virtual Fundal::IStdInterface {
public:
  // -- Tree ---------------------------------------------------------------------
  // The parent with a reference added, or null. kOk.
  virtual int32_t GetSuperCtx(ICmdContext** out) = 0;
  // Leaves the old parent (which deactivates this context first when it is active) and joins
  // `parent` (null: none), holding a reference on it. Answers the new parent's AddChildCtx code.
  virtual int32_t SetSuperCtx(ICmdContext* parent) = 0;
  // The root of the tree with a reference added: the parent's answer, or this context when it is a
  // root. kFailed (out null) for a context without parent that is no root.
  virtual int32_t GetRootCtx(IRootCmdContext** out) = 0;
  // Copies the name into `buffer` (kCmdCtxNameSize bytes) and/or its length into `length`.
  // kInvalidArg when both are null.
  virtual int32_t GetName(char* buffer, uint32_t* length) = 0;
  // Replaces the name, cut to kCmdCtxNameSize - 1 bytes. kOk.
  virtual int32_t SetName(const char* name) = 0;
  // Appends `child` to the children and holds a reference on it. The list's code.
  virtual int32_t AddChildCtx(ICmdContext* child) = 0;
  // Drops `child` and its reference; an active child is deactivated first. kFailed when absent.
  virtual int32_t RemoveChildCtx(ICmdContext* child) = 0;
  // kOk when `child` is a direct child, else kNo.
  virtual int32_t IsChildCtx(ICmdContext* child) = 0;

  // -- Activation ------------------------------------------------------------------
  // Activates the parent chain first, then this context, which deactivates the active sibling
  // branch. Only the root tells the processor: the old child's deactivation, then the new one's
  // activation. kOk (the root answers the processor's code).
  virtual int32_t Activate() = 0;
  // Deactivates the active child first, then this context, and tells the parent. kOk.
  virtual int32_t Deactivate() = 0;
  // kOk when active, else kNo.
  virtual int32_t IsActive() = 0;
  // A child reports that it became active / is no longer active.
  virtual int32_t ChildCtxActivated(ICmdContext* child) = 0;
  virtual int32_t ChildCtxDeactivated(ICmdContext* child) = 0;

  // -- Command ids: one pool per root; other contexts ask their parent (kFailed without one) ----
  // The lowest free id, reserved at once. kFailed with id 0 when every id is taken.
  virtual int32_t FindUnusedCmdID(uint16_t* id) = 0;
  // kOk when in use, kNo when free; kInvalidArg for 0 and ids above kMaxCmdID.
  virtual int32_t CheckCmdIDIsUsed(uint16_t id) = 0;
  virtual int32_t MarkCmdIDAsUsed(uint16_t id) = 0;
  virtual int32_t MarkCmdIDAsUnused(uint16_t id) = 0;

  // -- Registrations -------------------------------------------------------------------
  // Registers a copy of the caller's entry under a new id: sets the caller's cmdID, ownerCtx (this)
  // and keptAliveHandler (null). kFailed with cmdID 0 when the pool is full; a failed append gives
  // the id back (cmdID 0) and answers the list's code. Names are not checked for duplicates.
  virtual int32_t RegisterCmd(TCmdCtxRegEntry* entry) = 0;
  // Registers from a definition text: five fields, each ended by ';' and copied as they stand
  // (blanks kept): name1, shortName1, name2, shortName2, msgListName. A missing ';', or a field over
  // 31 characters (11 for the short names), answers kFailed and registers nothing. `outId` (may be
  // null) is 0 until the registration succeeds. kInvalidArg for a null text or factory.
  virtual int32_t RegisterCmd(const char* definition, TCmdHandlerFactory factory, void* userPointer,
                              uint32_t userValue, uint16_t* outId) = 0;
  // Removes this context's registration of the id, freeing its kept-alive handler, and frees the id.
  // kFailed when the id is not in use; kNo when this context has no registration of it.
  virtual int32_t UnregisterCmd(uint16_t id) = 0;
  // UnregisterCmd of the entry's id; on success the caller's cmdID becomes 0. kInvalidArg when the
  // entry's ownerCtx is not this context.
  virtual int32_t UnregisterCmd(TCmdCtxRegEntry* entry) = 0;
  // Unregisters every registration of this context in order. kOk.
  virtual int32_t UnregisterAllCmds() = 0;
  // Makes the kept-alive handler of this context's registration of the id with its factory, unless
  // it has one (a null answer leaves none). kInvalidArg when the id is not in use; kOk otherwise,
  // also when no registration of this context has the id.
  virtual int32_t CreateAndKeepAlive(ICmdProcessor* processor, uint16_t id) = 0;
  // Looks a typed command up: the active child first (so the deepest active context wins), then
  // this context's registrations in order, by any of the four names without regard to ASCII case.
  // Found: kOk, the owning context (no reference added) and a copy of the registration. Not found:
  // kNo, out context null and out cmdID 0.
  virtual int32_t FindCmd(const char* text, ICmdContext** outCtx, TCmdCtxRegEntry* outEntry) = 0;
  // Calls `proc` for each registration in order until it answers nonzero: kOk when it stopped the
  // walk, kNo when every registration was visited. The walk runs over a copy taken before the
  // first call, so the procedure may register and unregister.
  virtual int32_t EnumCmds(TCmdCtxEnumProc proc, void* user) = 0;

  // -- The program's services (hooks) --------------------------------------------------
  // A named service. Base: *out null and kNotImplemented.
  virtual int32_t QueryInterfaceByName(const char* name, Fundal::IStdInterface** out) = 0;
  // Activates the named interactive tool. Base: kNotImplemented.
  virtual int32_t SelectTool(const char* toolName) = 0;
  // Feeds a point to the active tool as a click; `flag` holds the bits kClickLogic and kClickValue.
  // kClickRefused: the context refused the point and told the user why; no tool saw it.
  // Base: kNotImplemented.
  virtual int32_t SimulateClick(const Fundal::T_POINT3D* point, int32_t flag) = 0;
  // Routes an application command code. Direction 0 (down): to the active child, kNo without one.
  // Direction 1 (up): to the parent; the top context answers the processor's ExecAppCmd, kFailed
  // without a root or processor. Other directions: kInvalidArg.
  virtual int32_t DispatchAppCmd(uint32_t code, void* data, int32_t direction) = 0;

  // -- Suspended handlers: a stack, most recent on top -------------------------------------
  // Pushes a copy. The list's code.
  virtual int32_t PushCmdHandler(const TWaitingCmdHandlerInfo* info) = 0;
  // Copies out and removes the top record. kFailed when the stack is empty.
  virtual int32_t PopCmdHandler(TWaitingCmdHandlerInfo* out) = 0;
  // Copies out and removes the topmost record of `handler` (null: the top record). kFailed when none.
  virtual int32_t PopCmdHandlerEx(ICmdHandler* handler, TWaitingCmdHandlerInfo* out) = 0;
  // kOk when a suspended handler waits, kNo when the stack is empty.
  virtual int32_t CanPopCmdHandler() = 0;
  // Told by the processor after a handler of this context ended; flag 1 when a handler runs again,
  // 0 when the processor became idle. Base: kOk.
  virtual int32_t CmdHandlerTerminated(TCmdCtxRegEntry* entry, int32_t flag) = 0;
  // A named data value written through `out`. Base: kNo (unknown key).
  virtual int32_t QueryDataValue(const char* key, void* out) = 0;
};

} // namespace Ordonna
