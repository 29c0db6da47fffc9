// The last steps of a snap search (ICADDrawing::FindSnap) over the results of the object snaps: which it
// keeps, their order, and the orthogonal or angular constraint from the reference point put at the head.
#pragma once

#include "Fundal/FundalTypes.h"
#include "Planora/CADSnapRecords.h"

#include <cstdint>
#include <vector>

namespace Planora {

class ICADEntitySnapper;

// Two results are equally near the cursor when their distances (not their squares) differ by less than
// this part of the aperture: a pixel at the program's aperture of 32 pixels, far above rounding. Only
// equally near results go by the priority of their mode; otherwise the nearer comes first, whatever the
// priorities.
inline constexpr double kEquallyNearFraction = 1.0 / 32;

// The results a search keeps and their order. The order: each place takes, of the results left, the one of
// greatest priority among those equally near the nearest (the nearer of equal priorities, then the one
// found first). Equally near is not transitive, so no single ranking of the results gives that order;
// but within one priority it takes them nearest first (the first found of equally near ones), so the
// first n places hold only results that are among the n best of their priority by that ranking. The
// keeper holds those, whatever order they were found in, and orders them when asked.
class TCADSnapKeeper {
public:
  // `table` (the search's) outlives the keeper; at most `maxResults` results are written.
  TCADSnapKeeper(const CADSnapEnableParms& table, uint32_t maxResults);

  // Takes a result of table entry result.EnableIndex, found after all given before. May throw
  // std::bad_alloc; what was kept stays.
  void Offer(const CADSnapResult& result);
  // A result of table entry `entry` is kept only when its squared distance lies below this (infinity
  // while the entry's priority has room): a snap need not look for one farther.
  double KeepBelow2(uint32_t entry) const;
  // Writes the first places of the order into `places` (room for maxResults); answers how many. Once.
  uint32_t Write(CADSnapResult* places);

private:
  struct TKept {
    CADSnapResult result;
    double distance;
    uint64_t found;
  };
  // The results kept of one priority, a heap with the one that ranks last on top; Write sorts it and
  // writes from `next` on.
  struct TLevel {
    int32_t priority;
    std::vector<TKept> heap;
    size_t next;
  };

  // The place of the priority's level in levels_, levels_.size() when there is none.
  size_t LevelOf(int32_t priority) const;

  const CADSnapEnableParms& table_;
  uint32_t maxResults_;
  uint64_t found_ = 0;
  std::vector<TLevel> levels_;
};

// The ortho mode the table switches on, by precedence: 5 deg, 45 deg, 90 deg, horizontal, vertical.
// False when it has none.
bool ChooseOrthoMode(ICADEntitySnapper& snapper, CADSnapEnableParms* table, uint32_t& mode);

// Puts the constraint of `mode` at the head of the list (the others move one place back; a full list
// loses its last): the direction from `reference` to `cursor` rounded to the mode's step, the point the
// projection of the best result (of the cursor when there is none) onto that direction's line. The head
// keeps the other fields of the result it moved from; `referenceIndex` is the reference point element's.
void AddOrthoResult(CADSnapResultList& list, uint32_t mode, const Fundal::T_POINT2D& reference,
                    uint32_t referenceIndex, const Fundal::T_POINT2D& cursor);

} // namespace Planora
