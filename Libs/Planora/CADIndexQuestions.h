// What a pick, a window or a snap asks the drawing's box index: the rectangle beyond which the standard
// selector and snapper can hit nothing, and which of the records kept aside they may still hit. The
// rectangles are grown by a hair beyond the tolerance, so that rounding in a hit test never reaches past
// them; a question that cannot be bounded (a coordinate or tolerance that is not finite, a snap mode that
// reaches past an entity's box) answers false and the drawing walks every record instead.
#pragma once

#include "Planora/CADSnapRecords.h"
#include "Planora/ICADEntitySelector.h"
#include "Planora/TCADBoxIndex.h"

namespace Planora {

// The rectangle of a pick (Pt1 grown by the tolerance) or of a window (Pt1 and Pt2, grown by the
// tolerance, which the triangle's and the text's window tests add).
bool SelectQuestion(const CADSelectParams& params, TCADIndexBox& question);
// Of the records kept aside: texts only when the query can measure them, construction lines only for a
// pick (a window never holds one), every other record.
bool SelectWantsLoose(uint16_t kind, const void* params);

// The rectangle that meets the box of every record the table's modes can snap to, apart from those
// SnapReachesPastBox names: the cursor grown by twice the aperture (a centre is found within the square
// root of 2 of it, a slanted segment's end within that beside it) and by the band test's end slack. False when a mode can answer beyond the entity's
// box: perpendicular feet, intersections, extensions, handles, modes the standard snapper does not know.
bool SnapQuestion(const CADFindSnapParms& parms, TCADIndexBox& question);
// Every record kept aside is a snap candidate.
bool SnapWantsLoose(uint16_t kind, const void* parms);
// Whether a snap may answer for a record filed by its box from a cursor far beyond the box: the snapper's
// band test bounds a segment only along an axis in which it spans enough, so a segment short in both axes
// is snapped to along its whole line. Splines (whose curve the snapper computes) count as such.
bool SnapReachesPastBox(const CADEntityDataHdr& record);

} // namespace Planora
