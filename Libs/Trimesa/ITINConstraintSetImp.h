// The constraint set. Clients construct it with `new ITINConstraintSetImp()` and free it through the
// base object model; the destructor clears it.
#pragma once

#include "Contara/IPtrList.h"
#include "Fundal/IStdDataInterfaceImp.h"
#include "Trimesa/ITINConstraintSet.h"

namespace Trimesa {

class ITINConstraintSetImp : public ITINConstraintSet, public virtual Fundal::IStdDataInterfaceImp {
 public:
  static const char* const ClassID;

  ITINConstraintSetImp();
  ~ITINConstraintSetImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t Clear() override;
  int32_t GetCount(uint32_t* out) override;
  int32_t HandleByIndex(uint32_t index, void** out) override;
  int32_t IndexByHandle(void* handle, uint32_t* out) override;
  int32_t GetPrevByHandle(void* handle, void** out) override;
  int32_t GetNextByHandle(void* handle, void** out) override;
  int32_t AddConstraint(const TTINConstraintData* record, void** out) override;
  int32_t GetConstraint(void* handle, TTINConstraintData* record) override;
  int32_t SetConstraint(void* handle, TTINConstraintData* record) override;
  int32_t DelConstraint(void* handle) override;
  int32_t EnumConstraints(TTINEnumConstraintsProc proc, void* user) override;

  // -- Conversions: every field after the size word ----------------------------------------
  static void CvtCsData(const TTINConstraintData& from, TTINCoreConstraintData& to);
  static void CvtCsData(const TTINCoreConstraintData& from, TTINConstraintData& to);
  // Releases a freed constraint's point list and frees its record (user: the set).
  static void CsSetClearProc(void* record, Contara::TPtrListNodeType_Dummy* node, void* user);

 private:
  TTINCoreConstraintData* Core(void* handle) const;

  Contara::IPtrList* list_ = nullptr;
};

} // namespace Trimesa
