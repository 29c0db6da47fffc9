// The command context. The program derives its window contexts from it and overrides the service
// hooks; the root context derives from it too.
//
// Destruction ends what still belongs to the context, in an order that never leaves a handler on a
// freed stack: the context is deactivated (the processor suspends a handler of its branch onto its
// stack), every suspended handler is terminated (the processor frees those made by a factory), a
// handler of the context still running is aborted, and only then are the registrations removed and
// the parent left. A context is destroyed only when its parent no longer holds it: take it out of
// the parent's children (RemoveChildCtx or SetSuperCtx(null)) before its last release.
#pragma once

#include <vector>

#include "Fundal/IStdInterfaceImp.h"
#include "Ordonna/ICmdContext.h"

namespace Ordonna {

class ICmdContextImp : public virtual ICmdContext, public virtual Fundal::IStdInterfaceImp {
public:
  static const char* const ClassID;

  ICmdContextImp();
  ~ICmdContextImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetSuperCtx(ICmdContext** out) override;
  int32_t SetSuperCtx(ICmdContext* parent) override;
  int32_t GetRootCtx(IRootCmdContext** out) override;
  int32_t GetName(char* buffer, uint32_t* length) override;
  int32_t SetName(const char* name) override;
  int32_t AddChildCtx(ICmdContext* child) override;
  int32_t RemoveChildCtx(ICmdContext* child) override;
  int32_t IsChildCtx(ICmdContext* child) override;
  int32_t Activate() override;
  int32_t Deactivate() override;
  int32_t IsActive() override;
  int32_t ChildCtxActivated(ICmdContext* child) override;
  int32_t ChildCtxDeactivated(ICmdContext* child) override;
  int32_t FindUnusedCmdID(uint16_t* id) override;
  int32_t CheckCmdIDIsUsed(uint16_t id) override;
  int32_t MarkCmdIDAsUsed(uint16_t id) override;
  int32_t MarkCmdIDAsUnused(uint16_t id) override;
  int32_t RegisterCmd(TCmdCtxRegEntry* entry) override;
  int32_t RegisterCmd(const char* definition, TCmdHandlerFactory factory, void* userPointer, uint32_t userValue,
                      uint16_t* outId) override;
  int32_t UnregisterCmd(uint16_t id) override;
  int32_t UnregisterCmd(TCmdCtxRegEntry* entry) override;
  int32_t UnregisterAllCmds() override;
  int32_t CreateAndKeepAlive(ICmdProcessor* processor, uint16_t id) override;
  int32_t FindCmd(const char* text, ICmdContext** outCtx, TCmdCtxRegEntry* outEntry) override;
  int32_t EnumCmds(TCmdCtxEnumProc proc, void* user) override;
  int32_t QueryInterfaceByName(const char* name, Fundal::IStdInterface** out) override;
  int32_t SelectTool(const char* toolName) override;
  int32_t SimulateClick(const Fundal::T_POINT3D* point, int32_t flag) override;
  int32_t DispatchAppCmd(uint32_t code, void* data, int32_t direction) override;
  int32_t PushCmdHandler(const TWaitingCmdHandlerInfo* info) override;
  int32_t PopCmdHandler(TWaitingCmdHandlerInfo* out) override;
  int32_t PopCmdHandlerEx(ICmdHandler* handler, TWaitingCmdHandlerInfo* out) override;
  int32_t CanPopCmdHandler() override;
  int32_t CmdHandlerTerminated(TCmdCtxRegEntry* entry, int32_t flag) override;
  int32_t QueryDataValue(const char* key, void* out) override;

  // kOk when `text` equals one of the entry's four names without regard to ASCII case (an empty name
  // matches only an empty text), else kNo; kNo for null.
  static int32_t CompareTxtCmdWithEntry(const char* text, const TCmdCtxRegEntry* entry);

  // Terminates the suspended handlers of this context and of every context below it. The processor
  // calls it before it goes, so that no handler is left to report to it afterwards.
  void EndWaitingHandlersOfTree();
  // Whether `handler` waits on this context's stack.
  bool IsWaiting(const ICmdHandler* handler) const;

protected:
  // The handler part of destruction (see the file comment); `processor` is the tree's, or null.
  // The root runs it in its own destructor, while it still has its processor.
  void EndHandlers(ICmdProcessor* processor);

private:
  // The registration of this context with the id, or null.
  TCmdCtxRegEntry* FindEntry(uint16_t id);
  void EndWaitingHandlers();
  // The processor of this context's tree with a reference added, or null.
  ICmdProcessor* ProcessorOfTree();
  int32_t ChangeParent(ICmdContext* parent);

  ICmdContext* superCtx_ = nullptr;
  char name_[kCmdCtxNameSize] = {};
  std::vector<TCmdCtxRegEntry> regEntries_;
  std::vector<ICmdContext*> childCtxs_;
  bool active_ = false;
  ICmdContext* activeChildCtx_ = nullptr;
  std::vector<TWaitingCmdHandlerInfo> waitingHandlers_; // a stack: the top is the back
};

} // namespace Ordonna
