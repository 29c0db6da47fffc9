// The parameters and the counted source and destination every curve computer keeps; the kind
// supplies its limits and Compute.
#pragma once

#include "Fundal/IStdInterfaceImp.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Pictal/IGfxPtDestination3.h"
#include "Pictal/IGfxSpline.h"

namespace Pictal {

// A kind's parameter limits and starting values; maxDegree 0 means the kind has no degree.
struct TGfxSplineLimits {
  uint32_t minDegree, maxDegree, degree;
  uint32_t minIntervals, maxIntervals, intervals;
};

// Keeps what a curve computer needs between calls. The setters check degree and intervals against
// the kind's limits and leave the old value when they refuse, so a derived Compute can read the
// protected members without checking the ranges again, provided the kind's starting values lie
// within them.
template <class Kind>
class TGfxSplineBase : public Kind, public virtual Fundal::IStdInterfaceImp {
public:
  int32_t GetPtSource(IGfxPtSource3** source) override { return Hand(source_, source); }
  int32_t SetPtSource(IGfxPtSource3* source) override {
    source_ = Fundal::TRefPtr<IGfxPtSource3>(source);
    return Fundal::kOk;
  }
  int32_t GetPtDestination(IGfxPtDestination3** destination) override { return Hand(destination_, destination); }
  int32_t SetPtDestination(IGfxPtDestination3* destination) override {
    destination_ = Fundal::TRefPtr<IGfxPtDestination3>(destination);
    return Fundal::kOk;
  }

  int32_t GetDegreeRange(uint32_t* min, uint32_t* max) override {
    // Either pointer may be null, but not both. A kind without a degree still answers here, with a
    // maximum of 0, while GetDegree and SetDegree answer kNotImplemented.
    if (min == nullptr && max == nullptr) return Fundal::kInvalidArg;
    if (min != nullptr) *min = limits_.minDegree;
    if (max != nullptr) *max = limits_.maxDegree;
    return Fundal::kOk;
  }
  int32_t GetDegree(uint32_t* degree) override {
    if (limits_.maxDegree == 0) return Fundal::kNotImplemented;
    if (degree == nullptr) return Fundal::kInvalidArg;
    *degree = degree_;
    return Fundal::kOk;
  }
  int32_t SetDegree(uint32_t degree) override {
    if (limits_.maxDegree == 0) return Fundal::kNotImplemented;
    // Both ends are allowed: with limits 2 to 5, degrees 2 and 5 are taken, 1 and 6 refused. The
    // answer is kFailed, where SetIntervals gives kInvalidArg.
    if (degree < limits_.minDegree || degree > limits_.maxDegree) return Fundal::kFailed;
    degree_ = degree;
    return Fundal::kOk;
  }
  int32_t GetIntervals(uint32_t* intervals) override {
    if (intervals == nullptr) return Fundal::kInvalidArg;
    *intervals = intervals_;
    return Fundal::kOk;
  }
  int32_t SetIntervals(uint32_t intervals) override {
    if (intervals < limits_.minIntervals || intervals > limits_.maxIntervals) return Fundal::kInvalidArg;
    intervals_ = intervals;
    return Fundal::kOk;
  }

protected:
  // The starting values are taken as given, without a check against the limits.
  explicit TGfxSplineBase(const TGfxSplineLimits& limits)
      : degree_(limits.degree), intervals_(limits.intervals), limits_(limits) {}

  Fundal::TRefPtr<IGfxPtSource3> source_;
  Fundal::TRefPtr<IGfxPtDestination3> destination_;
  uint32_t degree_;
  uint32_t intervals_;

private:
  // Hands out a held object with a reference added for the caller, who must release it. When
  // nothing is held the caller gets null and still kOk, so the pointer needs its own test.
  template <class T>
  static int32_t Hand(const Fundal::TRefPtr<T>& held, T** out) {
    if (out == nullptr) return Fundal::kInvalidArg;
    *out = held.get();
    if (*out != nullptr) (*out)->AddRef();
    return Fundal::kOk;
  }

  const TGfxSplineLimits limits_;
};

} // namespace Pictal
