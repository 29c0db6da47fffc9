#include "Polyrex/PrxShapeSet.h"

#include "Polyrex/PrxObjects.h"
#include "Polyrex/PrxShape.h"

#include <cstring>

namespace Polyrex {

namespace {

constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

} // namespace

int32_t PrxShpSetAlloc(PRX_HSHPSET* set, uint32_t extraSize, uint32_t) {
  return AllocContainer(set, extraSize);
}

int32_t PrxShpSetFree(PRX_HSHPSET set) { return FreeContainer(set); }

int32_t PrxShpSetClone(PRX_HSHPSET set, PRX_HSHPSET* clone) {
  if (clone != nullptr) *clone = nullptr;
  if (set == nullptr || clone == nullptr) return kPrxInvalidArg;
  PRX_HSHPSET made = NewObject<PRX_SHPSET_T>(0u);
  if (made == nullptr) return kPrxOutOfMemory;
  made->link = set->link;
  for (uint32_t i = 0; i < set->records.Count(); ++i) {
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

int32_t PrxShpSetSetLink(PRX_HSHPSET set, PRX_LINK link) { return SetLinkOf(set, link); }

int32_t PrxShpSetGetLink(PRX_HSHPSET set, PRX_LINK* link) { return GetLinkOf(set, link); }

int32_t PrxShpSetClear(PRX_HSHPSET set) {
  if (set == nullptr) return kPrxInvalidArg;
  set->FreeShapes();
  return kPrxOk;
}

int32_t PrxShpSetGetSize(PRX_HSHPSET set, uint32_t* size) { return CountOf(set, size); }

int32_t PrxShpSetAddShape(PRX_HSHPSET set, PRX_HSHP shape, const void* data, uint32_t* index) {
  if (index != nullptr) *index = kNoIndex;
  if (set == nullptr) return kPrxInvalidArg;
  const uint32_t at = set->records.Count();
  if (int32_t rc = PrxShpSetInsShape(set, at, shape, data); rc != kPrxOk) return rc;
  if (index != nullptr) *index = at;
  return kPrxOk;
}

int32_t PrxShpSetInsShape(PRX_HSHPSET set, uint32_t index, PRX_HSHP shape, const void* data) {
  if (set == nullptr || shape == nullptr || index > set->records.Count()) return kPrxInvalidArg;
  if (!set->records.Insert(index)) return kPrxInvalidArg;
  set->records.Store(index, &shape, data);
  return kPrxOk;
}

int32_t PrxShpSetGetShape(PRX_HSHPSET set, uint32_t index, PRX_HSHP* shape, void* data) {
  return GetRecordOf(set, index, shape, data);
}

int32_t PrxShpSetDelShape(PRX_HSHPSET set, uint32_t index) {
  if (set == nullptr || index >= set->records.Count()) return kPrxInvalidArg;
  delete set->Shape(index);
  set->records.Erase(index);
  return kPrxOk;
}

int32_t PrxShpSetGetBounds(PRX_HSHPSET set, PRX_XYZ* minimum, PRX_XYZ* maximum) {
  if (minimum != nullptr) *minimum = {};
  if (maximum != nullptr) *maximum = {};
  if (set == nullptr || (minimum == nullptr && maximum == nullptr)) return kPrxInvalidArg;
  TBounds all;
  for (uint32_t i = 0; i < set->records.Count(); ++i) {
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
  for (uint32_t i = 0; i < set->records.Count(); ++i) PrxShpRotate(set->Shape(i), centre, angleRad);
  return kPrxOk;
}

} // namespace Polyrex
