// The last two steps of a snap search (ICADDrawing::FindSnap) over the results of the object snaps:
// their order, and the orthogonal or angular constraint from the reference point put at the head.
#pragma once

#include "Fundal/FundalTypes.h"
#include "Planora/CADSnapRecords.h"

namespace Planora {

class ICADEntitySnapper;

// Orders the results by distance, results closer together than the aperture by the priority of their
// mode table entry (greater first), by the plain exchange of every pair j < k that is out of order. With
// three or more results near each other that is no strict order: the outcome is that of the exchanges.
void OrderSnapResults(CADSnapResult* results, uint32_t count, const CADSnapEnableParms& table);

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
