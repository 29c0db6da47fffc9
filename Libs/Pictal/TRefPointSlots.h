// The reference-point table shared by the fitted transforms (2D and 3D roto-translations, direct
// linear transforms) and the operations over it that their interfaces have in common.
//
// Up to kMax size-prefixed point records (each with `first` and `second` members) are kept in
// insertion order with identifiers counted from 1. A kept record's size word is sizeof(Point),
// whatever the caller's was. Every change of the point set drops the fit in force and marks the
// object modified. `Base` is the transform's interface; it declares the slots overridden here.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include "Fundal/DSStruct.h"
#include "Fundal/FundalTypes.h"
#include "Fundal/ResultCodes.h"

namespace Pictal {

// Point conversions for an output that gets its input unchanged: x and y are kept, a missing z is 0.
inline void CopyPoint(const Fundal::T_POINT2D& in, Fundal::T_POINT2D& out) { out = in; }
inline void CopyPoint(const Fundal::T_POINT3D& in, Fundal::T_POINT3D& out) { out = in; }
inline void CopyPoint(const Fundal::T_POINT3D& in, Fundal::T_POINT2D& out) { out = {in.x, in.y}; }
inline void CopyPoint(const Fundal::T_POINT2D& in, Fundal::T_POINT3D& out) { out = {in.x, in.y, 0.0}; }

template <class Base, class Point, uint32_t kMax>
class TRefPointSlots : public Base {
public:
  int32_t GetMaxRefPoints(uint32_t* n) override { return Write(n, kMax); }
  int32_t GetNumRefPoints(uint32_t* n) override { return Write(n, count_); }

  int32_t GetRefPointIDAt(uint32_t index, uint32_t* id) override {
    if (index >= count_) return Fundal::kInvalidArg;
    return Write(id, ids_[index]);
  }

  int32_t GetRefPointIndex(uint32_t id, uint32_t* index) override {
    if (index == nullptr) return Fundal::kInvalidArg;
    *index = 0xFFFFFFFF;
    const auto found = std::find(ids_.begin(), ids_.begin() + count_, id);
    if (found == ids_.begin() + count_) return Fundal::kInvalidArg;
    *index = static_cast<uint32_t>(found - ids_.begin());
    return Fundal::kOk;
  }

  // The identifier is written to *id when given.
  int32_t AddRefPoint(const Point* point, uint32_t* id) override {
    if (point == nullptr || point->size < sizeof(Point)) return Fundal::kInvalidArg;
    if (count_ == kMax) return Fundal::kFailed;
    std::memcpy(&points_[count_], point, sizeof(Point));
    points_[count_].size = sizeof(Point);
    ids_[count_] = nextId_++;
    if (id != nullptr) *id = ids_[count_];
    ++count_;
    PointsChanged();
    return Fundal::kOk;
  }

  int32_t DelRefPoint(uint32_t id) override {
    uint32_t index = 0;
    if (const int32_t answer = GetRefPointIndex(id, &index); answer != Fundal::kOk) return answer;
    return this->DelRefPointAt(index);
  }

  int32_t DelRefPointAt(uint32_t index) override {
    if (index >= count_) return Fundal::kInvalidArg;
    if (ids_[index] + 1 == nextId_) --nextId_; // the newest identifier is handed out again
    std::copy(ids_.begin() + index + 1, ids_.begin() + count_, ids_.begin() + index);
    std::copy(points_.begin() + index + 1, points_.begin() + count_, points_.begin() + index);
    --count_;
    PointsChanged();
    return Fundal::kOk;
  }

  int32_t GetRefPoint(uint32_t id, Point* point) override {
    uint32_t index = 0;
    if (const int32_t answer = GetRefPointIndex(id, &index); answer != Fundal::kOk) return answer;
    return this->GetRefPointAt(index, point);
  }

  int32_t GetRefPointAt(uint32_t index, Point* point) override {
    if (index >= count_ || point == nullptr || point->size < sizeof(Point)) return Fundal::kInvalidArg;
    Fundal::DSStructInit(point);
    Fundal::DSStructCopy(point, &points_[index]);
    return Fundal::kOk;
  }

protected:
  std::span<Point> Points() { return {points_.data(), count_}; }
  std::span<const Point> Points() const { return {points_.data(), count_}; }

  // Drops every point, restarts identifiers at 1 and drops the fit; marks modified.
  void ClearPoints() {
    count_ = 0;
    nextId_ = 1;
    PointsChanged();
  }

  void PointsChanged() {
    valid_ = false;
    this->SetModified(1);
  }

  // Adds a record made of the two points and at most 63 characters of `name` through the object's
  // own AddRefPoint. Either point null: kInvalidArg.
  template <class First, class Second>
  int32_t AddPointPair(const First* first, const Second* second, const char* name, uint32_t* id) {
    if (first == nullptr || second == nullptr) return Fundal::kInvalidArg;
    Point point{};
    point.size = sizeof(Point);
    point.first = *first;
    point.second = *second;
    if (name != nullptr) std::strncpy(point.name, name, sizeof point.name - 1);
    return this->AddRefPoint(&point, id);
  }

  // One application of the transform: `map` (in, out) -> bool computes the image. Null: kInvalidArg.
  // Not valid, or `map` failing (a divisor of 0): out receives the input and kFailed.
  template <class In, class Out, class Map>
  int32_t ApplyChecked(const In* in, Out* out, Map&& map) const {
    if (in == nullptr || out == nullptr) return Fundal::kInvalidArg;
    const In p = *in; // in and out may be the same record
    Out image{};
    if (valid_ && map(p, image)) {
      *out = image;
      return Fundal::kOk;
    }
    CopyPoint(p, *out);
    return Fundal::kFailed;
  }

  // The single application `op` for each index through the virtual table; stops at the first failure
  // and answers it. Not valid: every output gets its input and kFailed. Null array: kInvalidArg.
  template <class In, class Out>
  int32_t ApplyEach(int32_t (Base::*op)(const In*, Out*), const In* in, Out* out, uint32_t n) {
    if (in == nullptr || out == nullptr) return Fundal::kInvalidArg;
    for (uint32_t i = 0; i < n; ++i) {
      const int32_t answer = (this->*op)(&in[i], &out[i]);
      if (answer != Fundal::kOk && valid_) return answer;
    }
    return valid_ ? Fundal::kOk : Fundal::kFailed;
  }

  bool valid_ = false; // a fit or restored coefficients are in force

private:
  static int32_t Write(uint32_t* out, uint32_t value) {
    if (out == nullptr) return Fundal::kInvalidArg;
    *out = value;
    return Fundal::kOk;
  }

  std::array<uint32_t, kMax> ids_{};
  std::array<Point, kMax> points_{};
  uint32_t count_ = 0;
  uint32_t nextId_ = 1;
};

} // namespace Pictal
