/*
 * Steps repeated clicks through the figures hit at one place. Click gets the ordered hits from the
 * drawing, chooses one and remembers it with the place; UndoCycle reverses the exchange from what
 * Click remembered, and Forget clears that memory when one of its records goes.
 */
#include "Planora/TCADPickCycle.h"

#include "Fundal/ResultCodes.h"
#include "Planora/ICADDrawingImp.h"
#include "Planora/ICADEntitySelector.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Planora {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;

namespace {

bool IsSelected(const CADEntityDataHdr& record) { return (record.Flags & kCADFlagSelected) != 0; }

} // namespace

int32_t TCADPickCycle::Click(CADSelectParams* params, double sameNear) {
  if (params == nullptr || params->size < sizeof(CADSelectParams)) return kInvalidArg;
  std::vector<CADEntityDataHdr*> order;
  if (const int32_t answer = drawing_.PickOrder(*params, sameNear, order); answer != kOk) return answer;
  params->AllCandidates = 0;
  // Cleared only once PickOrder has succeeded, so a failed click leaves the previous one undoable.
  gaveBack_ = joined_ = nullptr;
  if (params->SelectMode == 0) {
    taken_ = nullptr;
    const auto selected = std::find_if(order.begin(), order.end(), [](auto* r) { return IsSelected(*r); });
    if (selected == order.end()) return kOk;
    drawing_.RemoveEntityFromSelection(*selected, 1);
    ++params->ChangedCount;
    return kOk;
  }
  if (order.empty()) {
    taken_ = nullptr;
    return kOk;
  }
  CADEntityDataHdr* take = order.front();
  const auto last = std::find(order.begin(), order.end(), taken_);
  const bool samePlace = std::hypot(params->Pt1.x - at_.x, params->Pt1.y - at_.y) < params->Tolerance;
  // With hits A, B, C: if B was taken, C comes next; if C was, A again. A lone hit is not given
  // back, since it would only be retaken.
  if (samePlace && last != order.end() && IsSelected(**last) && order.size() > 1) {
    take = last + 1 != order.end() ? *(last + 1) : order.front();
    drawing_.RemoveEntityFromSelection(taken_, 1);
    ++params->ChangedCount;
    gaveBack_ = taken_;
  }
  // joined_ stays null for a figure that was already selected, so UndoCycle leaves it selected.
  if (!IsSelected(*take) && drawing_.AddEntityToSelection(take) == kOk) {
    ++params->ChangedCount;
    joined_ = take;
  }
  params->AllCandidates = IsSelected(*take) ? 1 : 0;
  taken_ = take;
  at_ = params->Pt1;
  return kOk;
}

int32_t TCADPickCycle::UndoCycle() {
  if (gaveBack_ == nullptr) return kNo;
  if (joined_ != nullptr) drawing_.RemoveEntityFromSelection(joined_, 1);
  drawing_.AddEntityToSelection(gaveBack_);
  // at_ is kept: after A to B is undone, the next click there takes B again.
  taken_ = gaveBack_;
  gaveBack_ = joined_ = nullptr;
  return kOk;
}

void TCADPickCycle::Forget(const CADEntityDataHdr* record) {
  // Without one of its figures the last click can be neither gone on from nor undone.
  if (record == taken_ || record == gaveBack_ || record == joined_) taken_ = gaveBack_ = joined_ = nullptr;
}

} // namespace Planora
