// The objects behind Polyrex's handles, and the helpers the function files share. Internal.
#pragma once

#include <algorithm>
#include <cmath>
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

// Makes a new object under the allocation guard; null when memory runs out.
template <class T, class... Args>
T* NewObject(Args&&... args) {
  Toolra::TMakeAllocSafe guard;
  return Toolra::NewNoThrow<T>(std::forward<Args>(args)...);
}

} // namespace Polyrex

struct Polyrex::PRX_PTBUF_T {
  explicit PRX_PTBUF_T(uint32_t extraSize) : records(sizeof(PRX_POINT), extraSize) {}
  PRX_POINT& Point(uint32_t i) const { return records.Head<PRX_POINT>(i); }
  const TBounds& Bounds() {
    bounds.Refresh(records.Count(), [this](uint64_t i) { return XYZOf(Point(static_cast<uint32_t>(i))); });
    return bounds;
  }

  TRecordArray records;
  PRX_LINK link = 0;
  TBounds bounds;
};

struct Polyrex::PRX_SHP_T {
  ~PRX_SHP_T() { delete points; }

  uint32_t flags = 0;
  PRX_HPTBUF points = nullptr;
  PRX_LINK link = 0;
};

struct Polyrex::PRX_SHPSET_T {
  explicit PRX_SHPSET_T(uint32_t extraSize) : entries(sizeof(PRX_HSHP), extraSize) {}
  ~PRX_SHPSET_T() { FreeShapes(); }
  PRX_HSHP Shape(uint32_t i) const { return entries.Head<PRX_HSHP>(i); }
  void FreeShapes() {
    for (uint32_t i = 0; i < entries.Count(); ++i) delete Shape(i);
    entries.Clear();
  }

  TRecordArray entries;
  PRX_LINK link = 0;
};

struct Polyrex::PRX_EDGEBUF_T {
  explicit PRX_EDGEBUF_T(uint32_t extraSize) : records(sizeof(PRX_EDGE), extraSize) {}
  PRX_EDGE& Edge(uint32_t i) const { return records.Head<PRX_EDGE>(i); }
  const TBounds& Bounds() {
    // Over both ends of every edge: point 2i is edge i's start, 2i + 1 its end.
    bounds.Refresh(2 * uint64_t{records.Count()}, [this](uint64_t k) {
      const PRX_EDGE& e = Edge(static_cast<uint32_t>(k / 2));
      return k % 2 == 0 ? e.start : e.end;
    });
    return bounds;
  }

  TRecordArray records;
  PRX_LINK link = 0;
  TBounds bounds;
};
