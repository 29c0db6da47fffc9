// The chains of one acquisition, in order, each with an application reference (an opaque pointer the
// database only keeps). Each entry holds one reference to its chain, released when the entry goes.
// ITarvelChainDBImp is the implementation, made with `new` and freed through the base object model.
#pragma once

#include <cstdint>

#include "Fundal/IStdInterface.h"

namespace Tarvel3 {

class ITarvelChain;

// Called by EnumChains for each entry in order; answering 0 stops the enumeration. The callback must
// not add or remove entries.
using TTarvelEnumChainDBProc = int32_t (*)(ITarvelChain* chain, void* appRef, uint32_t index, void* user);

class ITarvelChainDB : public virtual Fundal::IStdInterface {
public:
  // Removes every entry, releasing its chain. kOk.
  virtual int32_t Clear() = 0;
  // kInvalidArg for a null out.
  virtual int32_t GetChainCount(uint32_t* out) = 0;
  // The chain of entry `index` with a reference added for the caller. kInvalidArg with *out null for a
  // bad index or a null out.
  virtual int32_t GetChain(uint32_t index, ITarvelChain** out) = 0;
  // Appends an entry (application reference null) holding a new reference to the chain.
  // kInvalidArg for null; kOutOfMemory with nothing added.
  virtual int32_t AddChain(ITarvelChain* chain) = 0;
  // Removes the entry, releasing its chain. kInvalidArg for a bad index.
  virtual int32_t RemoveChain(uint32_t index) = 0;
  // kInvalidArg for a null out or a bad index (*out null).
  virtual int32_t GetChainAppRef(uint32_t index, void** out) = 0;
  // kInvalidArg for a bad index.
  virtual int32_t SetChainAppRef(uint32_t index, void* appRef) = 0;
  // Calls `proc` with (chain, application reference, index, user) for each entry in order. kOk when
  // all were visited, kNo when the callback stopped it, kInvalidArg for a null callback.
  virtual int32_t EnumChains(TTarvelEnumChainDBProc proc, void* user) = 0;
  // Writes every chain as an open DXF polyline of colour 7 on the layer "TARVEL_CHAINS": a vertex at
  // the start and one after each step. kInvalidArg for a null path; kFailed when the file cannot be
  // created or written.
  virtual int32_t DebugExportToDXF(const char* path) = 0;
};

} // namespace Tarvel3
