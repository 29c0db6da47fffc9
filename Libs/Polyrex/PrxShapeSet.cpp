#include "Polyrex/PrxShapeSet.h"

#include "Polyrex/PrxObjects.h"
#include "Polyrex/PrxShape.h"

#include <cstring>

namespace Polyrex {

namespace {

constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

} // namespace

int32_t PrxShpSetAlloc(PRX_HSHPSET* set, uint32_t extraSize, uint32_t) {
  if (set == nullptr) return kPrxInvalidArg;
  *set = NewObject<PRX_SHPSET_T>(extraSize);
  return *set != nullptr ? kPrxOk : kPrxOutOfMemory;
}

int32_t PrxShpSetFree(PRX_HSHPSET set) {
  if (set == nullptr) return kPrxInvalidArg;
  delete set;
  return kPrxOk;
}

int32_t PrxShpSetClone(PRX_HSHPSET set, PRX_HSHPSET* clone) {
  if (clone != nullptr) *clone = nullptr;
  if (set == nullptr || clone == nullptr) return kPrxInvalidArg;
  PRX_HSHPSET made = NewObject<PRX_SHPSET_T>(0u);
  if (made == nullptr) return kPrxOutOfMemory;
  made->link = set->link;
  for (uint32_t i = 0; i < set->entries.Count(); ++i) {
    PRX_HSHP shape = nullptr;
    int32_t rc = PrxShpClone(set->Shape(i), &shape);
    if (rc == kPrxOk && (rc = PrxShpSetAddShape(made, shape, nullptr, nullptr)) != kPrxOk) PrxShpFree(shape);
    if (rc != kPrxOk) {
      delete made;
      return kPrxOutOfMemory;
    }
  }
  *clone = made;
  return kPrxOk;
}

int32_t PrxShpSetSetLink(PRX_HSHPSET set, PRX_LINK link) {
  if (set == nullptr) return kPrxInvalidArg;
  set->link = link;
  return kPrxOk;
}

int32_t PrxShpSetGetLink(PRX_HSHPSET set, PRX_LINK* link) {
  if (link != nullptr) *link = 0;
  if (set == nullptr || link == nullptr) return kPrxInvalidArg;
  *link = set->link;
  return kPrxOk;
}

int32_t PrxShpSetClear(PRX_HSHPSET set) {
  if (set == nullptr) return kPrxInvalidArg;
  set->FreeShapes();
  return kPrxOk;
}

int32_t PrxShpSetGetSize(PRX_HSHPSET set, uint32_t* size) {
  if (size != nullptr) *size = 0;
  if (set == nullptr || size == nullptr) return kPrxInvalidArg;
  *size = set->entries.Count();
  return kPrxOk;
}

int32_t PrxShpSetAddShape(PRX_HSHPSET set, PRX_HSHP shape, const void* data, uint32_t* index) {
  if (index != nullptr) *index = kNoIndex;
  if (set == nullptr) return kPrxInvalidArg;
  const uint32_t at = set->entries.Count();
  if (int32_t rc = PrxShpSetInsShape(set, at, shape, data); rc != kPrxOk) return rc;
  if (index != nullptr) *index = at;
  return kPrxOk;
}

int32_t PrxShpSetInsShape(PRX_HSHPSET set, uint32_t index, PRX_HSHP shape, const void* data) {
  if (set == nullptr || shape == nullptr || index > set->entries.Count()) return kPrxInvalidArg;
  if (!set->entries.Insert(index)) return kPrxInvalidArg;
  set->entries.Store(index, &shape, data);
  return kPrxOk;
}

int32_t PrxShpSetGetShape(PRX_HSHPSET set, uint32_t index, PRX_HSHP* shape, void* data) {
  if (shape != nullptr) *shape = nullptr;
  if (set == nullptr || (shape == nullptr && data == nullptr)) return kPrxInvalidArg;
  if (index >= set->entries.Count()) {
    if (data != nullptr) std::memset(data, 0, set->entries.ExtraSize());
    return kPrxInvalidArg;
  }
  if (shape != nullptr) *shape = set->Shape(index);
  if (data != nullptr) std::memcpy(data, set->entries.Extra(index), set->entries.ExtraSize());
  return kPrxOk;
}

int32_t PrxShpSetDelShape(PRX_HSHPSET set, uint32_t index) {
  if (set == nullptr || index >= set->entries.Count()) return kPrxInvalidArg;
  delete set->Shape(index);
  set->entries.Erase(index);
  return kPrxOk;
}

int32_t PrxShpSetGetBounds(PRX_HSHPSET set, PRX_XYZ* minimum, PRX_XYZ* maximum) {
  if (minimum != nullptr) *minimum = {};
  if (maximum != nullptr) *maximum = {};
  if (set == nullptr || (minimum == nullptr && maximum == nullptr)) return kPrxInvalidArg;
  TBounds all;
  for (uint32_t i = 0; i < set->entries.Count(); ++i) {
    const TBounds& one = set->Shape(i)->points->Bounds();
    if (!one.valid) continue; // a shape without vertices has no extent
    if (!all.valid) {
      all = one;
    } else {
      all.Extend(one.min);
      all.Extend(one.max);
    }
  }
  if (minimum != nullptr) *minimum = all.min;
  if (maximum != nullptr) *maximum = all.max;
  return kPrxOk;
}

int32_t PrxShpSetRotate(PRX_HSHPSET set, const PRX_XY* centre, double angleRad) {
  if (set == nullptr || centre == nullptr) return kPrxInvalidArg;
  for (uint32_t i = 0; i < set->entries.Count(); ++i) PrxShpRotate(set->Shape(i), centre, angleRad);
  return kPrxOk;
}

} // namespace Polyrex
