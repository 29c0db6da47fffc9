// The TIN holder. Clients construct it with `new ITINHolderImp()` (no lists) and free it through the
// base object model; the destructor gives up the held lists.
#pragma once

#include "Fundal/IStdDataInterfaceImp.h"
#include "Trimesa/ITINHolder.h"

namespace Trimesa {

class ITINHolderImp : public ITINHolder, public virtual Fundal::IStdDataInterfaceImp {
public:
  static const char* const ClassID;

  ITINHolderImp();
  ~ITINHolderImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetLists(TTINHolderLists* lists) override;
  int32_t SetLists(TTINHolderLists* lists) override;
  int32_t WeDoneWithLists(TTINHolderLists* lists) override;
  int32_t LoadTINFromStream(Com::IStream* stream, uint32_t flags) override;
  int32_t SaveTINToStream(Com::IStream* stream, uint32_t flags) override;
  int32_t CheckValid() override;
  int32_t AllPtsOnPlane(Trigal::T_PLANE* plane, double tolerance) override;
  int32_t GetBounds(Fundal::T_POINT3D* minimum, Fundal::T_POINT3D* maximum) override;
  int32_t SimpleTINMerge(ITINHolder* other) override;

private:
  TTINHolderLists lists_{sizeof(TTINHolderLists), nullptr, nullptr, nullptr};
};

} // namespace Trimesa
