// The constraints a builder forces into a TIN: breaklines and inner and outer boundaries, each a list
// of point handles with a kind word (TTINConstraintData). The set only stores and hands them out; their
// meaning belongs to the builder. It holds one reference to the point list of every stored constraint.
//
// A constraint's handle is the node of the set's pointer list. Without that list (its creation failed
// for want of memory) the handle operations answer kInvalidArg with null handles and kTINNoIndex
// indices, and GetCount answers kOutOfMemory.
#pragma once

#include "Fundal/IStdDataInterface.h"
#include "Trimesa/TINRecords.h"

#include <cstdint>

namespace Trimesa {

class ITINConstraintSet : public virtual Fundal::IStdDataInterface {
 public:
  // Removes every constraint, releasing its point list. kOk.
  virtual int32_t Clear() = 0;

  // -- Handles --------------------------------------------------------------------------
  virtual int32_t GetCount(uint32_t* out) = 0;
  virtual int32_t HandleByIndex(uint32_t index, void** out) = 0;
  virtual int32_t IndexByHandle(void* handle, uint32_t* out) = 0;
  virtual int32_t GetPrevByHandle(void* handle, void** out) = 0;
  virtual int32_t GetNextByHandle(void* handle, void** out) = 0;

  // -- Items ----------------------------------------------------------------------------
  // Appends a constraint filled from the record and adds a reference to its point list (when not
  // null). kInvalidArg for a null or short record; kOutOfMemory without storage or record. `out`
  // (optional) gets the handle, null on failure; a failure leaves the set as it was.
  virtual int32_t AddConstraint(const TTINConstraintData* record, void** out) = 0;
  // kInvalidArg for a null or short record (untouched); then clears the record after its size word;
  // kInvalidArg for a null handle or no storage; otherwise fills it, adding a reference to its point
  // list for the caller, who releases it.
  virtual int32_t GetConstraint(void* handle, TTINConstraintData* record) = 0;
  // Overwrites the constraint: a reference is added to the new point list before the old one is
  // released. kInvalidArg for a null handle or record, a short record or no storage.
  virtual int32_t SetConstraint(void* handle, TTINConstraintData* record) = 0;
  // Removes the constraint, releasing its point list. kInvalidArg for a null handle or no storage.
  virtual int32_t DelConstraint(void* handle) = 0;
  // Calls `proc` for every constraint from the head with a public record whose point list is lent
  // (no reference) for the call. kInvalidArg for a null procedure; kOk without calls without storage.
  virtual int32_t EnumConstraints(TTINEnumConstraintsProc proc, void* user) = 0;
};

} // namespace Trimesa
