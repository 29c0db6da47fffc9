#include "Toolra/TConcentricCoordCalc.h"

#include <limits>

namespace Toolra {

TConcentricCoordCalc::TConcentricCoordCalc(const Fundal::T_IPOINT2D* centre,
                                           const Fundal::T_IPOINT2D* extent)
    : centre_(centre != nullptr ? *centre : Fundal::T_IPOINT2D{0, 0}),
      extent_(extent != nullptr ? *extent : Fundal::T_IPOINT2D{0, 0}) {}

int32_t TConcentricCoordCalc::BeginConcentric(uint32_t d) {
  active_ = false;
  const auto fits = [d](int32_t c) {
    return int64_t{c} - d >= std::numeric_limits<int32_t>::min() &&
           int64_t{c} + d <= std::numeric_limits<int32_t>::max();
  };
  if (!fits(centre_.x) || !fits(centre_.y)) return 0;
  active_ = true;
  distance_ = d;
  // Legs of 2*d steps close a square centred on the centre cell.
  side_ = 2 * int64_t{d};
  count_ = 0;
  return 1;
}

int32_t TConcentricCoordCalc::GetNext(Fundal::T_IPOINT2D* cell) {
  const uint64_t ringCells = side_ == 0 ? 1 : 4 * static_cast<uint64_t>(side_);
  if (cell == nullptr || !active_ || count_ >= ringCells) return 0;
  // Cell k is reached by the k-th step from the corner, so each leg covers the steps
  // (leg - 1) * side + 1 to leg * side and the fourth stops one short of the corner.
  const auto k = static_cast<int64_t>(count_);
  if (k == 0) {
    currentX_ = centre_.x - distance_;
    currentY_ = centre_.y - distance_;
  } else if (k <= side_) {
    ++currentX_;
  } else if (k <= 2 * side_) {
    ++currentY_;
  } else if (k <= 3 * side_) {
    --currentX_;
  } else {
    --currentY_;
  }
  *cell = {static_cast<int32_t>(currentX_), static_cast<int32_t>(currentY_)};
  ++count_;
  return 1;
}

} // namespace Toolra
