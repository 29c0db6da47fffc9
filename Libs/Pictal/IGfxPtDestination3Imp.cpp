/*
 * Keeps 3D points in a record list that can be read, overwritten, extended and resized. GetPoint
 * and SetPoint both go through ListIndex, which wraps or refuses an index according to the flag
 * word. The constructor, Grow and CopyFrom resize through SetCount; as it does not report a failed
 * append, a caller that needs the exact size has to read the count afterwards, as CopyFrom does.
 */
#include "Pictal/IGfxPtDestination3Imp.h"

#include "Contara/TRecListAccess.h"
#include "Fundal/ResultCodes.h"

#include <algorithm>

namespace Pictal {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT3D;

const char* const IGfxPtDestination3Imp::ClassID = "IGfxPtDestination3Imp";

IGfxPtDestination3Imp::IGfxPtDestination3Imp(uint32_t count)
    : points_(Contara::NewRecordList(sizeof(T_POINT3D))) {
  // The answer is dropped: if the list could not be made or filled, the object still exists, with
  // fewer points than asked for.
  if (count > 0) SetCount(count);
}

void* IGfxPtDestination3Imp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IGfxPtDestination3*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

uint32_t IGfxPtDestination3Imp::Count() const { return Contara::RecordCount(points_.get()); }

bool IGfxPtDestination3Imp::ListIndex(uint32_t index, uint32_t& listIndex) const {
  const uint32_t count = Count();
  // The count is tested first because modulo 0 is undefined. With 5 points, index 7 becomes 2;
  // under kGfxPtNoWrap it stays 7 and is refused. An empty list refuses every index.
  if ((flags_ & kGfxPtNoWrap) == 0 && count != 0) index %= count;
  listIndex = index;
  return index < count;
}

// -- Source ------------------------------------------------------------------------------

int32_t IGfxPtDestination3Imp::GetFlag(uint32_t mask) { return (flags_ & mask) == mask ? kOk : kNo; }

int32_t IGfxPtDestination3Imp::SetFlag(uint32_t mask, int32_t on) {
  flags_ = on != 0 ? flags_ | mask : flags_ & ~mask;
  return kOk;
}

int32_t IGfxPtDestination3Imp::GetFlags(uint32_t* flags) {
  if (flags == nullptr) return kInvalidArg;
  *flags = flags_;
  return kOk;
}

int32_t IGfxPtDestination3Imp::SetFlags(uint32_t flags) {
  flags_ = flags;
  return kOk;
}

int32_t IGfxPtDestination3Imp::GetCount(uint32_t* count) {
  if (points_ == nullptr) return kOutOfMemory;
  return points_->GetCount(count);
}

int32_t IGfxPtDestination3Imp::GetPoint(uint32_t index, T_POINT3D* point) {
  uint32_t at = 0;
  if (!ListIndex(index, at) || point == nullptr) return kInvalidArg;
  return points_->CopyData(at, point);
}

int32_t IGfxPtDestination3Imp::GetBoundingBox(T_POINT3D* min, T_POINT3D* max) {
  if (min == nullptr || max == nullptr) return kInvalidArg;
  if (Count() == 0) {
    *min = *max = {0.0, 0.0, 0.0};
    return kOk;
  }
  // Starting from the first point rather than zeros keeps the origin out of the box: points with x
  // 10 and 20 give 10 to 20, not 0 to 20.
  T_POINT3D low = *Contara::RecordAt<T_POINT3D>(points_.get(), 0), high = low;
  Contara::ForEachRecord<T_POINT3D>(points_.get(), [&](const T_POINT3D& p) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  });
  *min = low;
  *max = high;
  return kOk;
}

// -- Destination -------------------------------------------------------------------------

int32_t IGfxPtDestination3Imp::IsDynamic() { return kOk; }

int32_t IGfxPtDestination3Imp::SetCount(uint32_t count) {
  if (points_ == nullptr) return kOutOfMemory;
  const uint32_t current = Count();
  // `count` is the first index to go: shrinking from 5 to 3 drops points 3 and 4.
  if (count < current) return points_->RemoveRange(count, 0xFFFFFFFF, 1);
  const T_POINT3D origin{0.0, 0.0, 0.0};
  // Starts at the current size, so existing points keep their values and an equal count changes
  // nothing.
  for (uint32_t i = current; i < count; ++i)
    if (points_->Append(&origin, nullptr) != kOk) break;
  return kOk;
}

int32_t IGfxPtDestination3Imp::SetPoint(uint32_t index, const T_POINT3D* point) {
  uint32_t at = 0;
  if (!ListIndex(index, at) || point == nullptr) return kInvalidArg;
  return points_->SetData(at, point);
}

int32_t IGfxPtDestination3Imp::AddPoint(const T_POINT3D* point) {
  if (point == nullptr) return kInvalidArg;
  if (points_ == nullptr) return kOutOfMemory;
  return points_->Append(point, nullptr);
}

int32_t IGfxPtDestination3Imp::Grow(uint32_t n) {
  if (IsDynamic() != kOk) return kFailed;
  return SetCount(Count() + n);
}

int32_t IGfxPtDestination3Imp::CopyFrom(IGfxPtSource3* source) {
  if (source == nullptr) return kInvalidArg;
  uint32_t count = 0;
  if (const int32_t answer = source->GetCount(&count); answer != kOk) return answer;
  SetCount(count);
  // SetCount does not report a failed growth; copying on would wrap onto the first points.
  if (Count() != count) return kOutOfMemory;
  // A failure part way leaves the list at its new size with the points before `i` already replaced
  // and the flags still the old ones.
  for (uint32_t i = 0; i < count; ++i) {
    T_POINT3D p;
    if (const int32_t answer = source->GetPoint(i, &p); answer != kOk) return answer;
    if (const int32_t answer = SetPoint(i, &p); answer != kOk) return answer;
  }
  // The bits are asked for one at a time because GetFlag wants every bit of its mask set: asking
  // for both at once would answer kNo for a source that has only kGfxPtClosed.
  for (const uint32_t bit : {kGfxPtClosed, kGfxPtNoWrap}) SetFlag(bit, source->GetFlag(bit) == kOk ? 1 : 0);
  return kOk;
}

} // namespace Pictal
