// The objects behind Polyrex's handles, and the helpers the function files share. Internal.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "Polyrex/PrxTypes.h"
#include "Polyrex/TRecordArray.h"
#include "Toolra/TMakeAllocSafe.h"

namespace Polyrex {

// Cached bounds: valid only while nothing but additions happened since they were computed.
struct TBounds {
  bool valid = false;
  PRX_XYZ min{};
  PRX_XYZ max{};

  void Reset() { *this = {}; }
  // Widens valid bounds by p; stale bounds stay stale.
  void Extend(const PRX_XYZ& p) {
    if (!valid) return;
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
  }
  // Recomputes from `count` points given by at(i) when stale; an empty set gives zeros and stays stale.
  template <class At>
  void Refresh(uint64_t count, At at) {
    if (valid) return;
    Reset();
    if (count == 0) return;
    min = max = at(0);
    valid = true;
    for (uint64_t i = 1; i < count; ++i) Extend(at(i));
  }
};

inline PRX_XYZ XYZOf(const PRX_POINT& p) { return {p.x, p.y, p.z}; }

// A counterclockwise turn about a centre, its cosine and sine computed once.
struct TTurn {
  TTurn(const PRX_XY& c, double angleRad) : cs(std::cos(angleRad)), sn(std::sin(angleRad)), centre(c) {}
  template <class P>
  void Apply(P& p) const {
    const double dx = p.x - centre.x;
    const double dy = p.y - centre.y;
    p.x = centre.x + dx * cs - dy * sn;
    p.y = centre.y + dx * sn + dy * cs;
  }
  double cs;
  double sn;
  PRX_XY centre;
};

// Orders edge records by the smaller coordinate of their ends along First, then along Second.
template <double PRX_XYZ::*First, double PRX_XYZ::*Second>
bool EdgeLess(const uint8_t* a, const uint8_t* b) {
  const PRX_EDGE& ea = *reinterpret_cast<const PRX_EDGE*>(a);
  const PRX_EDGE& eb = *reinterpret_cast<const PRX_EDGE*>(b);
  const double fa = std::min(ea.start.*First, ea.end.*First);
  const double fb = std::min(eb.start.*First, eb.end.*First);
  if (fa != fb) return fa < fb;
  return First != Second &&
         std::min(ea.start.*Second, ea.end.*Second) < std::min(eb.start.*Second, eb.end.*Second);
}

// What every container of records has: the records and the caller's link.
struct TRecordContainer {
  TRecordContainer(std::size_t headSize, uint32_t extraSize) : records(headSize, extraSize) {}
  TRecordArray records;
  PRX_LINK link = 0;
};

// Makes a new object under the allocation guard; null when memory runs out.
template <class T, class... Args>
T* NewObject(Args&&... args) {
  Toolra::TMakeAllocSafe guard;
  return Toolra::NewNoThrow<T>(std::forward<Args>(args)...);
}

} // namespace Polyrex

struct Polyrex::PRX_PTBUF_T : TRecordContainer {
  explicit PRX_PTBUF_T(uint32_t extraSize) : TRecordContainer(sizeof(PRX_POINT), extraSize) {}
  PRX_POINT& Point(uint32_t i) const { return records.Head<PRX_POINT>(i); }
  const TBounds& Bounds() {
    bounds.Refresh(records.Count(), [this](uint64_t i) { return XYZOf(Point(static_cast<uint32_t>(i))); });
    return bounds;
  }

  TBounds bounds;
};

struct Polyrex::PRX_SHP_T {
  ~PRX_SHP_T() { delete points; }

  uint32_t flags = 0;
  PRX_HPTBUF points = nullptr;
  PRX_LINK link = 0;
};

struct Polyrex::PRX_SHPSET_T : TRecordContainer {
  explicit PRX_SHPSET_T(uint32_t extraSize) : TRecordContainer(sizeof(PRX_HSHP), extraSize) {}
  ~PRX_SHPSET_T() { FreeShapes(); }
  PRX_HSHP Shape(uint32_t i) const { return records.Head<PRX_HSHP>(i); }
  void FreeShapes() {
    for (uint32_t i = 0; i < records.Count(); ++i) delete Shape(i);
    records.Clear();
  }
};

struct Polyrex::PRX_EDGEBUF_T : TRecordContainer {
  explicit PRX_EDGEBUF_T(uint32_t extraSize) : TRecordContainer(sizeof(PRX_EDGE), extraSize) {}
  PRX_EDGE& Edge(uint32_t i) const { return records.Head<PRX_EDGE>(i); }
  const TBounds& Bounds() {
    // Over both ends of every edge: point 2i is edge i's start, 2i + 1 its end.
    bounds.Refresh(2 * uint64_t{records.Count()}, [this](uint64_t k) {
      const PRX_EDGE& e = Edge(static_cast<uint32_t>(k / 2));
      return k % 2 == 0 ? e.start : e.end;
    });
    return bounds;
  }

  TBounds bounds;
};

namespace Polyrex {

// -- The functions every container answers alike -------------------------------------------------------

template <class C>
int32_t AllocContainer(C** container, uint32_t extraSize) {
  if (container == nullptr) return kPrxInvalidArg;
  *container = NewObject<C>(extraSize);
  return *container != nullptr ? kPrxOk : kPrxOutOfMemory;
}

template <class C>
int32_t FreeContainer(C* container) {
  if (container == nullptr) return kPrxInvalidArg;
  delete container;
  return kPrxOk;
}

template <class C>
int32_t ExtraSizeOf(C* container, uint32_t* extraSize) {
  if (extraSize != nullptr) *extraSize = 0;
  if (container == nullptr || extraSize == nullptr) return kPrxInvalidArg;
  *extraSize = container->records.ExtraSize();
  return kPrxOk;
}

template <class C>
int32_t CountOf(C* container, uint32_t* count) {
  if (count != nullptr) *count = 0;
  if (container == nullptr || count == nullptr) return kPrxInvalidArg;
  *count = container->records.Count();
  return kPrxOk;
}

// For anything with a link: containers and shapes.
template <class C>
int32_t SetLinkOf(C* owner, PRX_LINK link) {
  if (owner == nullptr) return kPrxInvalidArg;
  owner->link = link;
  return kPrxOk;
}

template <class C>
int32_t GetLinkOf(C* owner, PRX_LINK* link) {
  if (link != nullptr) *link = 0;
  if (owner == nullptr || link == nullptr) return kPrxInvalidArg;
  *link = owner->link;
  return kPrxOk;
}

// A copy of a buffer with bounds: records, link and cached bounds.
template <class C>
int32_t CloneBuffer(C* buffer, C** clone) {
  if (clone != nullptr) *clone = nullptr;
  if (buffer == nullptr || clone == nullptr) return kPrxInvalidArg;
  C* copy = NewObject<C>(buffer->records.ExtraSize());
  if (copy == nullptr || !copy->records.CopyFrom(buffer->records)) {
    delete copy;
    return kPrxOutOfMemory;
  }
  copy->link = buffer->link;
  copy->bounds = buffer->bounds;
  *clone = copy;
  return kPrxOk;
}

template <class C>
int32_t ClearBuffer(C* buffer) {
  if (buffer == nullptr) return kPrxInvalidArg;
  buffer->records.Clear();
  buffer->bounds.Reset();
  return kPrxOk;
}

// Copies record `index`'s head and/or data out; at least one out-pointer. The head is zeroed, the data
// too, when there is no such record.
template <class C, class Head>
int32_t GetRecordOf(C* container, uint32_t index, Head* head, void* data) {
  if (head != nullptr) *head = {};
  if (container == nullptr || (head == nullptr && data == nullptr)) return kPrxInvalidArg;
  const TRecordArray& records = container->records;
  if (index >= records.Count()) {
    if (data != nullptr) std::memset(data, 0, records.ExtraSize());
    return kPrxInvalidArg;
  }
  if (head != nullptr) *head = records.template Head<Head>(index);
  if (data != nullptr) std::memcpy(data, records.Extra(index), records.ExtraSize());
  return kPrxOk;
}

} // namespace Polyrex
