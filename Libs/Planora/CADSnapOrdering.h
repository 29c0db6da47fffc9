// The last two steps of a snap search (ICADDrawing::FindSnap) over the results of the object snaps:
// their order, and the orthogonal or angular constraint from the reference point put at the head.
#pragma once

#include "Fundal/FundalTypes.h"
#include "Planora/CADSnapRecords.h"

namespace Planora {

class ICADEntitySnapper;

// Two results are equally near the cursor when their distances (not their squares) differ by less than
// this part of the aperture: a pixel at the program's aperture of 32 pixels, far above rounding. Only
// equally near results go by the priority of their mode; otherwise the nearer comes first, whatever the
// priorities.
inline constexpr double kEquallyNearFraction = 1.0 / 32;

// Whether `a` goes before `b`: nearer the cursor, or equally near with a greater priority.
bool SnapRanksBefore(const CADSnapResult& a, const CADSnapResult& b, const CADSnapEnableParms& table);

// Orders the results nearest first: each place takes, of the results left, the one of greatest priority
// among those equally near the nearest (the nearer of equal priorities, then the one found first).
void OrderSnapResults(CADSnapResult* results, uint32_t count, const CADSnapEnableParms& table);

// A full list keeps the best: `candidate` replaces the result that ranks last when it ranks before that one.
void KeepBestSnapResult(CADSnapResult* results, uint32_t count, const CADSnapResult& candidate,
                        const CADSnapEnableParms& table);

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
