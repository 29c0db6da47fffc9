// The selection set of a drawing, threaded through the records' SelPrev and SelNext fields, oldest
// first. A record has kCADFlagSelected set exactly while it is a member. Reading the members by
// position in turn costs one link per step: the last position reached is kept as a cursor.
//
// Beside the chain the members are kept in an array while the set only grows at its newest end (what a
// select walk builds), so that emptying the set reads the records ahead instead of waiting for each link
// in turn; a removal before the newest member drops the array until the set is next emptied.
//
// The set also keeps where its members have reached (Reach): an edit of many selected records judges
// its result on that box before it walks them.
#pragma once

#include "Planora/CADBBox.h"
#include "Planora/CADEntityData.h"

#include <cmath>

#include <cstdint>

namespace Planora {

class TCADSelection {
public:
  // The box of every member's box since the set was last emptied: each member's as it joins and every
  // later box of a member (Widen), never narrowed by a removal, so that it holds all the members' boxes.
  // `finite` goes false once a box that is not finite comes in; `otherKinds` counts the members that
  // joined that are not polylines (a removal leaves it).
  struct TReach {
    Trigal::T_BBOX3D box;
    bool finite = true;
    uint32_t otherKinds = 0;
  };

  TCADSelection() = default;
  ~TCADSelection();
  TCADSelection(const TCADSelection&) = delete;
  TCADSelection& operator=(const TCADSelection&) = delete;

  uint32_t Count() const { return count_; }
  CADEntityDataHdr* Oldest() const { return first_; }
  CADEntityDataHdr* Newest() const { return last_; }
  const TReach& Reach() const { return reach_; }

  // A member's new box widens the reach (inline: an edit in place tells every record's).
  void Widen(const Trigal::T_BBOX3D& box) {
    if (box.empty) return;
    const auto finite = [](const Fundal::T_POINT3D& p) {
      return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    };
    if (!finite(box.min) || !finite(box.max)) {
      reach_.finite = false;
      return;
    }
    AddPointToBBox(reach_.box, box.min);
    AddPointToBBox(reach_.box, box.max);
  }

  // Makes a record that is not a member the newest member (inline: a select makes every hit one).
  void Append(CADEntityDataHdr* record) {
    Track(record);
    Widen(record->BBox);
    if (record->Type != kCADKindPolyline) ++reach_.otherKinds;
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
  TReach reach_;
};

} // namespace Planora
