// A hatch registry for other libraries' tests: HatchFigure draws the figure's outline instead of a
// hatch (a begin record, every boundary edge as a segment, an end record) and keeps a copy of the
// last figure record; ProxySelectHelper keeps what it got, pulls every point through the point
// procedure and answers `proxyAnswer`; every other operation answers kNotImplemented. Link
// StripelTesting; Stripel itself is not needed.
#pragma once

#include "Fundal/IStdDataInterfaceImp.h"
#include "Fundal/ResultCodes.h"
#include "Stripel/HatchRecords.h"
#include "Stripel/IHatchRegistry.h"

#include <vector>

namespace Stripel {

class TFakeHatchRegistry : public IHatchRegistry, public virtual Fundal::IStdDataInterfaceImp {
public:
  static const char* const ClassID;

  void* CastTo(Fundal::ClassIdRef classId) override;

  // The last record HatchFigure got (zeroed before the first call) and how many calls there were.
  const HatchFigureParms& LastParms() const { return last_; }
  uint32_t HatchFigureCalls() const { return calls_; }

  // What the last ProxySelectHelper got: the figure record, tolerance and point, the points its point
  // procedure gave for indices 0 to pointCount - 1 (the first failure ends the pull and is kept), and
  // the registry's reference count during the call.
  struct TProxyCall {
    HatchFigureParms parms{};
    double tolerance = 0.0;
    Fundal::T_POINT2D point{};
    std::vector<HatchFigurePt> points;
    int32_t pullAnswer = 0;
    uint32_t refCount = 0;
  };
  const TProxyCall& LastProxyCall() const { return proxy_; }
  uint32_t ProxyCalls() const { return proxyCalls_; }
  int32_t proxyAnswer = Fundal::kNotImplemented;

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
  // Null or short record, no draw procedure, neither points nor a point procedure: kInvalidArg.
  // Otherwise kOk, or the point procedure's failure code (the end record then carries kHatchEndFailed).
  int32_t HatchFigure(HatchFigureParms* parms) override;
  int32_t ProxySelectHelper(HatchFigureParms* parms, double tolerance,
                            const Fundal::T_POINT2D* point) override;
  int32_t HatchFigureToDXF(const HatchFigureParms* parms, const char* fileName) override;

private:
  HatchFigureParms last_{};
  uint32_t calls_ = 0;
  TProxyCall proxy_;
  uint32_t proxyCalls_ = 0;
};

} // namespace Stripel
