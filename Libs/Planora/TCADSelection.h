// The selection set of a drawing, threaded through the records' SelPrev and SelNext fields, oldest
// first. A record has kCADFlagSelected set exactly while it is a member. Reading the members by
// position in turn costs one link per step: the last position reached is kept as a cursor.
//
// Beside the chain the members are kept in an array while the set only grows at its newest end (what a
// select walk builds), so that emptying the set reads the records ahead instead of waiting for each link
// in turn; a removal before the newest member drops the array until the set is next emptied.
#pragma once

#include "Planora/CADEntityData.h"

#include <cstdint>

namespace Planora {

class TCADSelection {
public:
  TCADSelection() = default;
  ~TCADSelection();
  TCADSelection(const TCADSelection&) = delete;
  TCADSelection& operator=(const TCADSelection&) = delete;

  uint32_t Count() const { return count_; }
  CADEntityDataHdr* Oldest() const { return first_; }
  CADEntityDataHdr* Newest() const { return last_; }

  // Makes a record that is not a member the newest member (inline: a select makes every hit one).
  void Append(CADEntityDataHdr* record) {
    Track(record);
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
  // Takes a member out; a member with an empty set is a broken invariant and stops the program.
  void Remove(CADEntityDataHdr* record);
  // Forgets every member without touching the records (their bits and links are the caller's).
  void Forget();
  // Clears every member's bit and links and empties the set: the cost of its members, not of the drawing.
  void ClearAll();
  // The member at `index` (0 the oldest); index < Count().
  CADEntityDataHdr* At(uint32_t index);

  // Clears the record's selection bit and links (inline: a select walk does it for every record).
  static void ClearMembership(CADEntityDataHdr* record) {
    record->Flags &= ~kCADFlagSelected;
    record->SelPrev = nullptr;
    record->SelNext = nullptr;
  }

private:
  // Appends to the member array; drops the array when memory runs out.
  void Track(CADEntityDataHdr* record) {
    if (!tracked_) return;
    if (count_ == capacity_ && !Grow()) return DropTrack();
    members_[count_] = record;
  }
  // Doubles the member array; false when memory runs out.
  bool Grow();
  void DropTrack();

  uint32_t count_ = 0;
  CADEntityDataHdr* first_ = nullptr;
  CADEntityDataHdr* last_ = nullptr;
  CADEntityDataHdr* cursor_ = nullptr; // null: no cursor
  uint32_t cursorIndex_ = 0;
  // The members oldest first while tracked_; on the C heap, so that selecting never fails or counts as
  // an allocation of operator new.
  CADEntityDataHdr** members_ = nullptr;
  uint32_t capacity_ = 0;
  bool tracked_ = true;
};

} // namespace Planora
