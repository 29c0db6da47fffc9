/*
 * Keeps a drawing's selected records in a doubly linked chain, with an array and a cursor as two
 * quicker ways to a member. Appending fills the array; removing anything but the newest member
 * abandons it, and positions are then found by walking the chain. Emptying the set puts the array
 * back in use and keeps its memory for the next selection.
 */
#include "Planora/TCADSelection.h"

#include "Fundal/ResultCodes.h"

#include <cstdlib>

namespace Planora {

TCADSelection::~TCADSelection() { std::free(members_); }

void TCADSelection::Remove(CADEntityDataHdr* record) {
  ORTIVEX_ASSERT(count_ != 0);
  // Removing the newest needs no array work: the lower count_ already cuts off its entry.
  if (record != last_) DropTrack();
  if (record == cursor_) {
    cursor_ = record->SelPrev;
    // For the oldest member the index wraps below 0, but At ignores it while cursor_ is null.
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

void TCADSelection::Forget() {
  count_ = 0;
  first_ = last_ = cursor_ = nullptr;
  cursorIndex_ = 0;
  tracked_ = true;
  reach_ = {};
}

void TCADSelection::ClearAll() {
  if (tracked_) {
    // The members lie anywhere in memory: the records a few places ahead are fetched meanwhile.
    constexpr uint32_t kLookAhead = 16;
    for (uint32_t i = 0; i < count_; ++i) {
      if (i + kLookAhead < count_) {
        const CADEntityDataHdr* ahead = members_[i + kLookAhead];
        __builtin_prefetch(&ahead->Flags, 1);
        __builtin_prefetch(&ahead->SelNext, 1);
      }
      ClearMembership(members_[i]);
    }
  } else {
    CADEntityDataHdr* next = nullptr;
    for (CADEntityDataHdr* record = first_; record != nullptr; record = next) {
      // Read first, since ClearMembership nulls the link.
      next = record->SelNext;
      ClearMembership(record);
    }
  }
  Forget();
}

bool TCADSelection::Grow() {
  const uint32_t capacity = capacity_ == 0 ? 64 : capacity_ * 2;
  auto* grown = static_cast<CADEntityDataHdr**>(std::realloc(members_, capacity * sizeof *members_));
  // A failed realloc leaves the old block with members_, for the destructor to free.
  if (grown == nullptr) return false;
  members_ = grown;
  capacity_ = capacity;
  return true;
}

void TCADSelection::DropTrack() { tracked_ = false; }

CADEntityDataHdr* TCADSelection::At(uint32_t index) {
  if (tracked_) return members_[index];
  // Walk from whichever of the oldest, the newest and the cursor lies nearest.
  CADEntityDataHdr* record = first_;
  uint32_t position = 0;
  uint32_t distance = index;
  if (count_ - 1 - index < distance) {
    record = last_;
    position = count_ - 1;
    distance = count_ - 1 - index;
  }
  // With 100 members, index 70 and the cursor at 60, the cursor wins: 10 steps against 70 from the
  // oldest and 29 from the newest.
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
