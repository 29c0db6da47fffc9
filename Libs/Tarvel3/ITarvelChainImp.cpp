/*
 * Holds a chain as a start point, a vector of step directions and the running sum of those steps,
 * from which the end point is computed without a walk. Whatever changes the steps must change the
 * sum with it: AddStep adds to it, Invert negates it, Clear zeroes it and SetSteps recomputes it.
 * Merge first lets SuggestMergeMode settle which ends meet, then builds the joined steps in a
 * separate vector and swaps them in through SetSteps. The open mark is independent of the
 * geometry; OpenClose sets it and Clone copies it.
 */
#include "Tarvel3/ITarvelChainImp.h"

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Tarvel3/TDigitalLine.h"
#include "Tarvel3/Tarvel3Steps.h"
#include "Toolra/TMakeAllocSafe.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Tarvel3 {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_IPOINT2D;

namespace {

// Distances between chain ends as SuggestMergeMode compares them: single precision, rounded to the
// nearest integer with halves up.
uint64_t RoundedDistance(const T_IPOINT2D& a, const T_IPOINT2D& b) {
  // The subtraction is done in 64 bits because the difference of two 32-bit coordinates can
  // overflow 32. Rounding makes unequal distances tie: offsets (1, 0) and (1, 1) both give 1,
  // since 1.41 + 0.5 truncates to 1.
  const auto dx = static_cast<float>(static_cast<int64_t>(a.x) - b.x);
  const auto dy = static_cast<float>(static_cast<int64_t>(a.y) - b.y);
  return static_cast<uint64_t>(std::sqrt(dx * dx + dy * dy) + 0.5f);
}

bool ValidMode(uint32_t mode) {
  const uint32_t thisPart = mode & 3;
  const uint32_t otherPart = mode & 12;
  // Accepts 0, 1 or 3 in the low part and 0, 4 or 12 in the high part. So 13 (1 + 12) passes,
  // while 6 (2 + 4) is refused for its low part.
  return mode <= 15 && thisPart != 2 && otherPart != 8;
}

struct TEnds {
  T_IPOINT2D start;
  T_IPOINT2D end;
};

// Reads through the interface, so it works for other implementations of ITarvelChain as well.
TEnds EndsOf(ITarvelChain* chain) {
  TEnds ends{};
  chain->GetStartPt(&ends.start);
  chain->GetEndPt(&ends.end);
  return ends;
}

} // namespace

ITarvelChainImp::ITarvelChainImp() = default;

ITarvelChainImp::~ITarvelChainImp() = default;

ITarvelChainImp* ITarvelChainImp::New() {
  Toolra::TMakeAllocSafe guard;
  return Toolra::NewNoThrow<ITarvelChainImp>();
}

// -- Steps -------------------------------------------------------------------------------

int32_t ITarvelChainImp::Clear() {
  steps_.clear();
  endDx_ = endDy_ = 0;
  return kOk;
}

int32_t ITarvelChainImp::GetStepCount(uint32_t* out) {
  if (out == nullptr) return kInvalidArg;
  *out = static_cast<uint32_t>(steps_.size());
  return kOk;
}

// An empty chain answers yes for n = 1; for n = 0 the answer is kNo whatever the length.
int32_t ITarvelChainImp::HaveLessThanNSteps(uint32_t n) { return steps_.size() < n ? kOk : kNo; }

int32_t ITarvelChainImp::GetStep(uint32_t index, uint32_t* out) {
  if (out == nullptr || index >= steps_.size()) return kInvalidArg;
  *out = steps_[index];
  return kOk;
}

int32_t ITarvelChainImp::AddStep(uint32_t direction) {
  // This bound keeps the table lookups below in range and lets the direction fit a byte.
  if (direction > kDirSouthEast) return kInvalidArg;
  try {
    steps_.push_back(static_cast<uint8_t>(direction));
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  // Updated only after push_back has succeeded, so on kOutOfMemory the sum still matches the
  // stored steps.
  endDx_ += kStepOffset[direction].x;
  endDy_ += kStepOffset[direction].y;
  return kOk;
}

// -- Points ------------------------------------------------------------------------------

int32_t ITarvelChainImp::GetStartPt(T_IPOINT2D* out) {
  if (out == nullptr) return kInvalidArg;
  *out = start_;
  return kOk;
}

int32_t ITarvelChainImp::SetStartPt(const T_IPOINT2D* point) {
  if (point == nullptr) return kInvalidArg;
  start_ = *point;
  return kOk;
}

T_IPOINT2D ITarvelChainImp::End() const {
  return {static_cast<int32_t>(start_.x + endDx_), static_cast<int32_t>(start_.y + endDy_)};
}

int32_t ITarvelChainImp::GetEndPt(T_IPOINT2D* out) {
  if (out == nullptr) return kInvalidArg;
  *out = End();
  return kOk;
}

int32_t ITarvelChainImp::ApplyRelStep(uint32_t index, T_IPOINT2D* point) {
  if (point == nullptr || index >= steps_.size()) return kInvalidArg;
  *point = Moved(*point, steps_[index]);
  return kOk;
}

// Undoes ApplyRelStep for the same index. To walk from the end back to the start, call it with
// indices from count - 1 down to 0.
int32_t ITarvelChainImp::ApplyReverseRelStep(uint32_t index, T_IPOINT2D* point) {
  if (point == nullptr || index >= steps_.size()) return kInvalidArg;
  *point = Moved(*point, steps_[index], -1);
  return kOk;
}

// -- Reshaping ---------------------------------------------------------------------------

int32_t ITarvelChainImp::Invert() {
  if (steps_.empty()) return kOk;
  // End() depends on the sum, so the start must move before the sum is negated. With start (0, 0)
  // and sum (3, 1), the start becomes (3, 1), the sum (-3, -1), and the new end is (0, 0).
  start_ = End();
  endDx_ = -endDx_;
  endDy_ = -endDy_;
  std::reverse(steps_.begin(), steps_.end());
  // Opposite directions lie four apart in the circle of eight: 1 becomes 5 and 6 becomes 2.
  for (uint8_t& step : steps_) step = static_cast<uint8_t>((step + 4) % 8);
  return kOk;
}

int32_t ITarvelChainImp::SuggestMergeMode(ITarvelChain* other, uint32_t* mode) {
  if (other == nullptr || mode == nullptr || !ValidMode(*mode)) return kInvalidArg;
  const TEnds mine{start_, End()};
  const TEnds theirs = EndsOf(other);
  uint32_t thisPart = *mode & 3;
  uint32_t otherPart = *mode & 12;
  if (thisPart == 0 && otherPart == 0) {
    struct TPairing {
      uint64_t distance;
      uint32_t mode;
    };
    const TPairing pairings[4] = {
        {RoundedDistance(mine.start, theirs.start), kMergeThisStart | kMergeOtherStart},
        {RoundedDistance(mine.start, theirs.end), kMergeThisStart | kMergeOtherEnd},
        {RoundedDistance(mine.end, theirs.start), kMergeThisEnd | kMergeOtherStart},
        {RoundedDistance(mine.end, theirs.end), kMergeThisEnd | kMergeOtherEnd}};
    // min_element keeps the first of equal distances, which is the order of the ties.
    *mode = std::min_element(std::begin(pairings), std::end(pairings),
                             [](const TPairing& a, const TPairing& b) { return a.distance < b.distance; })
                ->mode;
    return kOk;
  }
  // Ties here go to the end, unlike the case above, where they go to start-start. With mode 4 and
  // both ends of this chain at distance 5, the result is 3 | 4 = 7. If both parts were given,
  // neither branch runs and the mode is written back unchanged.
  if (thisPart == 0) {
    const T_IPOINT2D given = otherPart == kMergeOtherStart ? theirs.start : theirs.end;
    thisPart = RoundedDistance(mine.start, given) < RoundedDistance(mine.end, given) ? kMergeThisStart
                                                                                      : kMergeThisEnd;
  } else if (otherPart == 0) {
    const T_IPOINT2D given = thisPart == kMergeThisStart ? mine.start : mine.end;
    otherPart = RoundedDistance(theirs.start, given) < RoundedDistance(theirs.end, given) ? kMergeOtherStart
                                                                                          : kMergeOtherEnd;
  }
  *mode = thisPart | otherPart;
  return kOk;
}

int32_t ITarvelChainImp::Merge(ITarvelChain* other, uint32_t mode) {
  // Joining a chain to itself is refused; below, the other's steps may be used in place, without a
  // copy.
  if (other == nullptr || other == static_cast<ITarvelChain*>(this)) return kInvalidArg;
  // Completes the local copy of the mode, so both parts are decided from here on.
  if (const int32_t code = SuggestMergeMode(other, &mode); code != kOk) return code;
  const bool thisAtStart = (mode & 3) == kMergeThisStart;
  const bool otherAtEnd = (mode & 12) == kMergeOtherEnd;
  // The merged steps are built aside and swapped in, so a failure leaves this chain as it was and
  // the other chain is only read.
  try {
    std::vector<uint8_t> scratch;
    const std::vector<uint8_t>* otherSteps = StepsOf(other, scratch);
    if (otherSteps == nullptr) return kInvalidArg;
    const TEnds theirs = EndsOf(other);
    const T_IPOINT2D joinFrom = thisAtStart ? start_ : End();
    const T_IPOINT2D joinTo = otherAtEnd ? theirs.end : theirs.start;
    std::vector<uint8_t> merged;
    // Room for all three stretches: this chain, the bridge and the other chain.
    merged.reserve(steps_.size() + LineStepCount(joinFrom, joinTo) + otherSteps->size());
    auto appendBackwards = [&merged](const std::vector<uint8_t>& steps) {
      for (auto it = steps.rbegin(); it != steps.rend(); ++it) merged.push_back(static_cast<uint8_t>((*it + 4) % 8));
    };
    // The result must arrive at joinFrom before the bridge begins. Joined at its start, a chain
    // from (0, 0) to (4, 0) is therefore run backwards, from (4, 0) to (0, 0), and the bridge
    // leaves from (0, 0).
    if (thisAtStart) {
      appendBackwards(steps_);
    } else {
      merged = steps_;
    }
    ForEachLineStep(joinFrom, joinTo, [&merged](uint32_t direction) { merged.push_back(static_cast<uint8_t>(direction)); });
    // The bridge has arrived at joinTo. If that is the other's end, its steps are reversed and the
    // merged chain finishes at the other's start.
    if (otherAtEnd) {
      appendBackwards(*otherSteps);
    } else {
      merged.insert(merged.end(), otherSteps->begin(), otherSteps->end());
    }
    // Nothing after this point allocates, so the chain is not left half changed. End() has to be
    // read before SetSteps replaces the sum it relies on. The open mark stays as it was, whatever
    // the other chain's mark.
    start_ = thisAtStart ? End() : start_;
    SetSteps(std::move(merged));
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  return kOk;
}

int32_t ITarvelChainImp::CalcBoundingBox(Fundal::T_IRECT2D* out) {
  if (out == nullptr) return kInvalidArg;
  T_IPOINT2D p = start_;
  *out = {p.x, p.y, p.x, p.y};
  // The box starts as the start pixel alone and its limits are inclusive: an empty chain gives
  // xMin equal to xMax, and a straight run from (2, 3) to (5, 3) gives 2, 3, 5, 3.
  for (const uint8_t step : steps_) {
    p = Moved(p, step);
    out->xMin = std::min(out->xMin, p.x);
    out->yMin = std::min(out->yMin, p.y);
    out->xMax = std::max(out->xMax, p.x);
    out->yMax = std::max(out->yMax, p.y);
  }
  return kOk;
}

int32_t ITarvelChainImp::Clone(ITarvelChain** out) {
  if (out == nullptr) return kInvalidArg;
  *out = nullptr;
  // The owning pointer keeps the copy until release(), so the early return after a failed Assign
  // does not leak it.
  Fundal::TOwnedPtr<ITarvelChainImp> copy(New());
  if (copy == nullptr) return kOutOfMemory;
  try {
    copy->Assign(start_, steps_);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  // Assign leaves the mark alone, so it is copied separately.
  copy->open_ = open_;
  *out = copy.release();
  return kOk;
}

// -- Open and closed ---------------------------------------------------------------------

int32_t ITarvelChainImp::IsClosed() { return open_ ? kNo : kOk; }

int32_t ITarvelChainImp::OpenClose(int32_t open) {
  // Changes the mark only; no steps are added to bring the end back to the start.
  open_ = open != 0;
  return kOk;
}

// -- Direct access -----------------------------------------------------------------------

void ITarvelChainImp::Assign(const T_IPOINT2D& start, const std::vector<uint8_t>& steps) {
  // Copying first means a bad_alloc is thrown before anything is changed.
  std::vector<uint8_t> copy(steps);
  start_ = start;
  SetSteps(std::move(copy));
}

void ITarvelChainImp::SetSteps(std::vector<uint8_t>&& steps) {
  // After the swap the caller's vector holds the old steps. Each new step indexes kStepOffset
  // below, so all must already be within 0 to 7.
  steps_.swap(steps);
  endDx_ = endDy_ = 0;
  for (const uint8_t step : steps_) {
    endDx_ += kStepOffset[step].x;
    endDy_ += kStepOffset[step].y;
  }
}

const std::vector<uint8_t>* ITarvelChainImp::StepsOf(ITarvelChain* chain, std::vector<uint8_t>& scratch) {
  // This pointer refers to the chain's own vector and is good only while that chain lives and its
  // steps are not changed.
  if (const auto* own = dynamic_cast<ITarvelChainImp*>(chain)) return &own->steps_;
  uint32_t count = 0;
  if (chain->GetStepCount(&count) != kOk) return nullptr;
  scratch.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t direction = 0;
    // Directions from another implementation are checked here because Merge passes them on to
    // SetSteps, which uses them as table indices unchecked.
    if (chain->GetStep(i, &direction) != kOk || direction > kDirSouthEast) return nullptr;
    scratch[i] = static_cast<uint8_t>(direction);
  }
  return &scratch;
}

} // namespace Tarvel3
