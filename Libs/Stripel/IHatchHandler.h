// A hatch handler knows one kind of pattern: it reads pattern files into the registry's definitions
// and turns its definitions into hatch geometry. The registry calls the geometry operations after it
// has checked that the definition id is registered and belongs to the handler.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"
#include "Fundal/IStdDataInterface.h"
#include "Stripel/HatchRecords.h"

namespace Stripel {

class IHatchRegistry;

// Info codes of GetInfo.
inline constexpr uint32_t kHatchInfoGUID = 0;       // Fundal::GUID
inline constexpr uint32_t kHatchInfoNameLength = 1; // uint32_t, without the terminator
inline constexpr uint32_t kHatchInfoName = 2;       // the name and its NUL: length + 1 bytes
inline constexpr uint32_t kHatchInfoVersion = 3;    // uint32_t, 0x10000 is 1.0

class IHatchHandler : public virtual Fundal::IStdDataInterface {
public:
  // -- Registry ----------------------------------------------------------------------------------
  // The registry (null when unregistered) with a reference added. Null out: kInvalidArg.
  virtual int32_t GetHatchRegistry(IHatchRegistry** registry) = 0;
  // Keeps `registry` with a reference added and releases the former one. kOk.
  virtual int32_t SetHatchRegistry(IHatchRegistry* registry) = 0;

  // -- Information and options -------------------------------------------------------------------
  // Writes the item named by `code` (kHatchInfo...) into `buffer`. Null buffer, other code: kInvalidArg.
  virtual int32_t GetInfo(uint32_t code, void* buffer) = 0;
  virtual int32_t SetInfo(uint32_t code, const void* buffer) = 0;
  virtual int32_t GetOption(uint32_t option, int32_t* value) = 0;
  virtual int32_t SetOption(uint32_t option, int32_t value) = 0;

  // -- Files ---------------------------------------------------------------------------------------
  // The number of definitions in the file.
  virtual int32_t GetFileInfo(const char* fileName, uint32_t* count) = 0;
  // Reads up to `count` definitions, from the one of index `first` on, into defs[0 ..]; the caller owns
  // them until it adds them to the registry. kNo when the file held fewer.
  virtual int32_t LoadFromFile(const char* fileName, uint32_t first, uint32_t count,
                               HatchDefinitionHdr** defs) = 0;
  virtual int32_t SaveToFile(const char* fileName, HatchDefinitionHdr* const* defs, uint32_t count) = 0;

  // -- Geometry ------------------------------------------------------------------------------------
  virtual int32_t CalcGeomInfoOfHatch(CalcGeomInfoOfHatchParms* parms) = 0;
  virtual int32_t HatchFigure(HatchFigureParms* parms) = 0;
  virtual int32_t ProxySelectHelper(HatchFigureParms* parms, double tolerance,
                                    const Fundal::T_POINT2D* point) = 0;
};

} // namespace Stripel
