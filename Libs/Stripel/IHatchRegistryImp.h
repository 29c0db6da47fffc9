// The hatch registry. Created with `new IHatchRegistryImp`, freed through the base object model;
// destruction clears the definitions, then unregisters the handlers. Handlers and definitions are
// kept in two Contara record lists, and the definitions of one handler always lie consecutively in the
// definition list. A definition's id is a serial number never given out twice (not its node, whose
// memory the list reuses): a stale id kept by a display list must not name a later definition.
#pragma once

#include "Contara/IRecList.h"
#include "Fundal/IStdDataInterfaceImp.h"
#include "Stripel/IHatchRegistry.h"

#include <cstdint>
#include <unordered_map>

namespace Stripel {

class IHatchRegistryImp : public IHatchRegistry, public virtual Fundal::IStdDataInterfaceImp {
public:
  static const char* const ClassID;

  IHatchRegistryImp();
  ~IHatchRegistryImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetOption(uint32_t option, int32_t* value) override;
  int32_t SetOption(uint32_t option, int32_t value) override;
  int32_t RegisterHatchHandler(IHatchHandler* handler) override;
  int32_t UnregisterHatchHandler(IHatchHandler* handler) override;
  int32_t UnregisterAllHatchHandlers() override;
  int32_t GetHatchHandlerCount(uint32_t* count) override;
  int32_t GetHatchHandlerGUIDByIndex(uint32_t index, Fundal::GUID* guid) override;
  int32_t GetHatchHandlerIndexByGUID(const Fundal::GUID* guid, uint32_t* index) override;
  int32_t GetHatchHandlerByIndex(uint32_t index, IHatchHandler** handler) override;
  int32_t GetHatchHandlerByGUID(const Fundal::GUID* guid, IHatchHandler** handler) override;
  int32_t EnumHatchHandlers(HatchHandlerEnumProc proc, void* user) override;
  int32_t AllocHatchDef(uint32_t extraSize, HatchDefinitionHdr** def) override;
  int32_t FreeHatchDef(HatchDefinitionHdr* def) override;
  int32_t ReallocHatchDef(uint32_t extraSize, HatchDefinitionHdr** def, int32_t copy) override;
  int32_t AddHatchDef(IHatchHandler* handler, HatchDefinitionHdr* def, HatchID_Dummy** id) override;
  int32_t RemoveHatchDef(IHatchHandler* handler, HatchDefinitionHdr* def) override;
  int32_t RemoveHatchDefByID(HatchID_Dummy* id) override;
  int32_t RemoveHatchDefsByHandler(IHatchHandler* handler) override;
  int32_t ClearAllHatchDefs() override;
  int32_t EnumAllHatchDefs(HatchDefEnumProc proc, void* user) override;
  int32_t EnumHatchDefsByHandler(IHatchHandler* handler, HatchDefEnumProc proc, void* user) override;
  int32_t EnumHatchDefsByCategory(uint32_t category, HatchDefEnumProc proc, void* user) override;
  int32_t GetHatchDefIDByIndex(uint32_t index, HatchID_Dummy** id) override;
  int32_t GetHatchDefIndexByID(HatchID_Dummy* id, uint32_t* index) override;
  int32_t GetHatchDefByName(const char* name, HatchDefinitionHdr** def, HatchID_Dummy** id) override;
  int32_t GetHatchDefByID(HatchID_Dummy* id, HatchDefinitionHdr** def) override;
  int32_t GetHatchHandlerByHatchDefID(HatchID_Dummy* id, IHatchHandler** handler) override;
  int32_t CalcGeomInfoOfHatch(CalcGeomInfoOfHatchParms* parms) override;
  int32_t HatchFigure(HatchFigureParms* parms) override;
  int32_t ProxySelectHelper(HatchFigureParms* parms, double tolerance,
                            const Fundal::T_POINT2D* point) override;
  int32_t HatchFigureToDXF(const HatchFigureParms* parms, const char* fileName) override;

private:
  using Node = Contara::TRecListNodeType_Dummy;
  struct THandlerReg;
  struct TDefReg;

  static void ClearHandlerReg(void* record, Node* node, void* user);
  static void ClearDefReg(void* record, Node* node, void* user);

  // The handler's node in the handler list, or null.
  Node* FindHandler(IHatchHandler* handler);
  // The definition list's node of a live id, or null.
  Node* DefinitionNode(HatchID_Dummy* id);
  HatchID_Dummy* IdOf(Node* defNode);
  THandlerReg& HandlerOf(Node* defNode);
  // Keeps the owner's count, first and last right, then removes the node (which frees the definition).
  void RemoveDefinitionNode(Node* defNode);
  // Calls proc for the definitions from `first` to `last` (inclusive) that `keep` accepts; kNo when a
  // call answered 0.
  template <class Keep>
  int32_t EnumDefs(Node* first, Node* last, HatchDefEnumProc proc, void* user, Keep keep);
  // The checks the three geometry operations share; kOk and the owner's handler in *owner.
  int32_t OwnerForRecord(const void* record, uint32_t minSize, HatchID_Dummy* id, IHatchHandler** owner);

  Contara::IRecList* handlers_ = nullptr;
  Contara::IRecList* defs_ = nullptr;
  std::unordered_map<uintptr_t, Node*> defNodes_; // id -> node of every definition in defs_
};

} // namespace Stripel
