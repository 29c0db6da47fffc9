/*
 * Resets a box to its default-constructed state, ready for AddPointToBBox.
 */
#include "Planora/CADBBox.h"

namespace Planora {

void EmptyBBox(Trigal::T_BBOX3D& box) { box = Trigal::T_BBOX3D(); }

} // namespace Planora
