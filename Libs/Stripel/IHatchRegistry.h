// The hatch registry: the registered hatch handlers (each known by its GUID) and the loaded pattern
// definitions (each owned by one handler, known by a HatchID_Dummy). It dispatches hatching, proxy
// selection and pattern summaries to the handler that owns the definition.
//
// The registry holds one reference to each registered handler and a handler holds one to the
// registry while registered: call UnregisterAllHatchHandlers before the last release. A definition
// belongs to the registry from AddHatchDef until it is removed, which frees it. Every operation
// answers a Fundal result code; out-parameters are cleared (null, 0, 0xFFFFFFFF or a zero GUID) when
// an operation fails. This header needs no library: users that only call a registry through its
// interface include it without linking Stripel.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"
#include "Fundal/IStdDataInterface.h"
#include "Stripel/HatchRecords.h"

namespace Stripel {

class IHatchHandler;

// A procedure answer of 0 stops an enumeration.
using HatchHandlerEnumProc = int32_t (*)(IHatchHandler* handler, uint32_t index, const Fundal::GUID* guid,
                                         void* user);
using HatchDefEnumProc = int32_t (*)(HatchDefinitionHdr* def, uintptr_t id, IHatchHandler* handler,
                                     void* user);

class IHatchRegistry : public virtual Fundal::IStdDataInterface {
public:
  // -- Options ---------------------------------------------------------------------------------
  // The registry has none: *value = 0 (when given) and kInvalidArg.
  virtual int32_t GetOption(uint32_t option, int32_t* value) = 0;
  // kInvalidArg.
  virtual int32_t SetOption(uint32_t option, int32_t value) = 0;

  // -- Handlers --------------------------------------------------------------------------------
  // Appends the handler (not checked for being registered already), adds a reference to it and calls
  // its SetHatchRegistry(this). Null: kInvalidArg; kOutOfMemory when the list cannot grow.
  virtual int32_t RegisterHatchHandler(IHatchHandler* handler) = 0;
  // Removes the handler (found by address): its definitions are freed, its SetHatchRegistry(null)
  // called and the reference released. Null or not registered: kInvalidArg.
  virtual int32_t UnregisterHatchHandler(IHatchHandler* handler) = 0;
  // Unregisters every handler as above. kOk.
  virtual int32_t UnregisterAllHatchHandlers() = 0;
  // Null: kInvalidArg.
  virtual int32_t GetHatchHandlerCount(uint32_t* count) = 0;
  // The GUID of the handler at `index` (its GetInfo(0)); zero-filled on any failure. Null: kInvalidArg.
  virtual int32_t GetHatchHandlerGUIDByIndex(uint32_t index, Fundal::GUID* guid) = 0;
  // Position of the first handler with that GUID; kNo and 0xFFFFFFFF when none. Null: kInvalidArg.
  virtual int32_t GetHatchHandlerIndexByGUID(const Fundal::GUID* guid, uint32_t* index) = 0;
  // The handler at `index` with a reference added. Null out: kInvalidArg; bad index: kInvalidArg.
  virtual int32_t GetHatchHandlerByIndex(uint32_t index, IHatchHandler** handler) = 0;
  // The first handler with that GUID, with a reference added; kNo when none. Null: kInvalidArg.
  virtual int32_t GetHatchHandlerByGUID(const Fundal::GUID* guid, IHatchHandler** handler) = 0;
  // Calls proc(handler, index, its GUID, user) in list order: kNo when a call answered 0, else kOk.
  // Null procedure: kInvalidArg.
  virtual int32_t EnumHatchHandlers(HatchHandlerEnumProc proc, void* user) = 0;

  // -- Definition memory -------------------------------------------------------------------------
  // A zeroed definition of the header plus `extraSize` bytes with its size word set. Null out:
  // kInvalidArg; a total beyond 32 bits: kInvalidArg; kOutOfMemory.
  virtual int32_t AllocHatchDef(uint32_t extraSize, HatchDefinitionHdr** def) = 0;
  // Frees a definition made by AllocHatchDef that is not in the registry. Null: kInvalidArg.
  virtual int32_t FreeHatchDef(HatchDefinitionHdr* def) = 0;
  // Replaces *def by a new definition with `extraSize` bytes after the header, copying as much of the
  // old one as both sizes allow when `copy` is non-zero (the new size word stays), and frees the old
  // one. On kOutOfMemory the old definition stays in *def. Null pointer or definition, or a size word
  // below the header: kInvalidArg.
  virtual int32_t ReallocHatchDef(uint32_t extraSize, HatchDefinitionHdr** def, int32_t copy) = 0;

  // -- Definitions -------------------------------------------------------------------------------
  // Adds `def` after the handler's last definition (at the end when it has none); the registry owns it
  // from now on. *id (when given) the new id. Null handler or definition, or a size word below the
  // header: kInvalidArg; handler not registered: kFailed (the definition stays the caller's).
  virtual int32_t AddHatchDef(IHatchHandler* handler, HatchDefinitionHdr* def, HatchID_Dummy** id) = 0;
  // Removes and frees that very definition of that handler; kNo when the handler has no such
  // definition. Null, short definition or unregistered handler: kInvalidArg.
  virtual int32_t RemoveHatchDef(IHatchHandler* handler, HatchDefinitionHdr* def) = 0;
  // Removes and frees the definition. Null or unknown id: kInvalidArg.
  virtual int32_t RemoveHatchDefByID(HatchID_Dummy* id) = 0;
  // Removes every definition of the handler. Null or unregistered: kInvalidArg.
  virtual int32_t RemoveHatchDefsByHandler(IHatchHandler* handler) = 0;
  // Removes every definition. kOk.
  virtual int32_t ClearAllHatchDefs() = 0;
  // Calls proc(def, id, handler, user) for every definition in list order until a call answers 0;
  // kOk either way. Null procedure: kInvalidArg.
  virtual int32_t EnumAllHatchDefs(HatchDefEnumProc proc, void* user) = 0;
  // The same for the handler's definitions: kNo when stopped, else kOk. Null procedure, null or
  // unregistered handler: kInvalidArg.
  virtual int32_t EnumHatchDefsByHandler(IHatchHandler* handler, HatchDefEnumProc proc, void* user) = 0;
  // The same for the definitions of that category: kNo when stopped, else kOk. Null procedure:
  // kInvalidArg.
  virtual int32_t EnumHatchDefsByCategory(uint32_t category, HatchDefEnumProc proc, void* user) = 0;
  // The id at a list position. Null out or bad index: kInvalidArg.
  virtual int32_t GetHatchDefIDByIndex(uint32_t index, HatchID_Dummy** id) = 0;
  // The list position of an id; 0xFFFFFFFF on failure. Null or unknown id: kInvalidArg.
  virtual int32_t GetHatchDefIndexByID(HatchID_Dummy* id, uint32_t* index) = 0;
  // The first definition in list order whose name equals `name` without regard to case; fills
  // whichever out is given. kNo when none. Null name or both outs null: kInvalidArg.
  virtual int32_t GetHatchDefByName(const char* name, HatchDefinitionHdr** def, HatchID_Dummy** id) = 0;
  // Null argument or unknown id: kInvalidArg.
  virtual int32_t GetHatchDefByID(HatchID_Dummy* id, HatchDefinitionHdr** def) = 0;
  // The owning handler with a reference added. Null or unknown id, null out: kInvalidArg.
  virtual int32_t GetHatchHandlerByHatchDefID(HatchID_Dummy* id, IHatchHandler** handler) = 0;

  // -- Geometry, through the owning handler ------------------------------------------------------------
  // Null record, a size word below the record, a null or unknown id: kInvalidArg; a list missing:
  // kOutOfMemory; otherwise the handler's answer.
  virtual int32_t CalcGeomInfoOfHatch(CalcGeomInfoOfHatchParms* parms) = 0;
  virtual int32_t HatchFigure(HatchFigureParms* parms) = 0;
  // kOk when `point` lies on the hatch within `tolerance`, kNo when not.
  virtual int32_t ProxySelectHelper(HatchFigureParms* parms, double tolerance,
                                    const Fundal::T_POINT2D* point) = 0;
  // Writes the figure's paths as closed polylines (layer "FIGURE", colour 7) and its hatch as LINEs
  // (layer "HATCH", colour 3) and POINTs to a DXF file; answers HatchFigure's code, kFailed when the file
  // cannot be created or written. Null or short record: kInvalidArg.
  virtual int32_t HatchFigureToDXF(const HatchFigureParms* parms, const char* fileName) = 0;
};

} // namespace Stripel
