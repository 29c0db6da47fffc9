// The library's growable point buffer, in a Contara record list of T_POINT3D. With flag bit
// kGfxPtNoWrap clear (the default) GetPoint and SetPoint take an index modulo the count.
// Constructed with `new IGfxPtDestination3Imp(count)` and freed through the base object model;
// if its list cannot be made, every operation on points answers kOutOfMemory.
#pragma once

#include "Contara/IRecList.h"
#include "Fundal/IStdDataInterfaceImp.h"
#include "Fundal/TOwnedPtr.h"
#include "Pictal/IGfxPtDestination3.h"

namespace Pictal {

class IGfxPtDestination3Imp : public IGfxPtDestination3, public virtual Fundal::IStdDataInterfaceImp {
public:
  static const char* const ClassID;

  // `count` points (0, 0, 0), flag word 0.
  explicit IGfxPtDestination3Imp(uint32_t count);

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetFlag(uint32_t mask) override;
  int32_t SetFlag(uint32_t mask, int32_t on) override;
  int32_t GetFlags(uint32_t* flags) override;
  int32_t SetFlags(uint32_t flags) override;
  int32_t GetCount(uint32_t* count) override;
  int32_t GetPoint(uint32_t index, Fundal::T_POINT3D* point) override;
  int32_t GetBoundingBox(Fundal::T_POINT3D* min, Fundal::T_POINT3D* max) override;
  int32_t IsDynamic() override;
  int32_t SetCount(uint32_t count) override;
  int32_t SetPoint(uint32_t index, const Fundal::T_POINT3D* point) override;
  int32_t AddPoint(const Fundal::T_POINT3D* point) override;
  int32_t Grow(uint32_t n) override;
  int32_t CopyFrom(IGfxPtSource3* source) override;

private:
  // The list index for `index` after wrapping; false when there is none.
  bool ListIndex(uint32_t index, uint32_t& listIndex) const;
  uint32_t Count() const;

  uint32_t flags_ = 0;
  Fundal::TOwnedPtr<Contara::IRecList> points_;
};

} // namespace Pictal
