// The selection set of a drawing, threaded through the records' SelPrev and SelNext fields, oldest
// first. A record has kCADFlagSelected set exactly while it is a member. Reading the members by
// position in turn costs one link per step: the last position reached is kept as a cursor.
#pragma once

#include "Planora/CADEntityData.h"

#include <cstdint>

namespace Planora {

class TCADSelection {
public:
  uint32_t Count() const { return count_; }
  CADEntityDataHdr* Oldest() const { return first_; }
  CADEntityDataHdr* Newest() const { return last_; }

  // Makes a record that is not a member the newest member.
  void Append(CADEntityDataHdr* record);
  // Takes a member out; a member with an empty set is a broken invariant and stops the program.
  void Remove(CADEntityDataHdr* record);
  // Forgets every member without touching the records (their bits and links are the caller's).
  void Forget();
  // The member at `index` (0 the oldest); index < Count().
  CADEntityDataHdr* At(uint32_t index);

  // Clears the record's selection bit and links (inline: a select walk does it for every record).
  static void ClearMembership(CADEntityDataHdr* record) {
    record->Flags &= ~kCADFlagSelected;
    record->SelPrev = nullptr;
    record->SelNext = nullptr;
  }

private:
  uint32_t count_ = 0;
  CADEntityDataHdr* first_ = nullptr;
  CADEntityDataHdr* last_ = nullptr;
  CADEntityDataHdr* cursor_ = nullptr; // null: no cursor
  uint32_t cursorIndex_ = 0;
};

} // namespace Planora
