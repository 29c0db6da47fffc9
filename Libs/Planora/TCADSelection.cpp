#include "Planora/TCADSelection.h"

#include "Fundal/ResultCodes.h"

namespace Planora {

void TCADSelection::Append(CADEntityDataHdr* record) {
  record->Flags |= kCADFlagSelected;
  record->SelPrev = last_;
  record->SelNext = nullptr;
  if (last_ != nullptr)
    last_->SelNext = record;
  else
    first_ = record;
  last_ = record;
  ++count_;
}

void TCADSelection::Remove(CADEntityDataHdr* record) {
  ORTIVEX_ASSERT(count_ != 0);
  if (record == cursor_) {
    cursor_ = record->SelPrev;
    --cursorIndex_;
  } else {
    cursor_ = nullptr; // its position may have moved
  }
  if (record->SelPrev != nullptr)
    record->SelPrev->SelNext = record->SelNext;
  else
    first_ = record->SelNext;
  if (record->SelNext != nullptr)
    record->SelNext->SelPrev = record->SelPrev;
  else
    last_ = record->SelPrev;
  --count_;
  ClearMembership(record);
}

void TCADSelection::Forget() { *this = TCADSelection(); }

CADEntityDataHdr* TCADSelection::At(uint32_t index) {
  // Walk from whichever of the oldest, the newest and the cursor lies nearest.
  CADEntityDataHdr* record = first_;
  uint32_t position = 0;
  uint32_t distance = index;
  if (count_ - 1 - index < distance) {
    record = last_;
    position = count_ - 1;
    distance = count_ - 1 - index;
  }
  if (cursor_ != nullptr) {
    const uint32_t fromCursor = index >= cursorIndex_ ? index - cursorIndex_ : cursorIndex_ - index;
    if (fromCursor < distance) {
      record = cursor_;
      position = cursorIndex_;
    }
  }
  for (; position < index; ++position) record = record->SelNext;
  for (; position > index; --position) record = record->SelPrev;
  cursor_ = record;
  cursorIndex_ = index;
  return record;
}

} // namespace Planora
