// The AutoCAD Color Index (ACI): the display colour of each of the 255 drawing colours, indexed 1 to
// 255 (7 is white, 250 black), and the way back from a colour to the index nearest to it.
// Colours are Windows colour values 0x00BBGGRR.
#pragma once

#include <cstdint>

namespace Autrel {

extern const uint32_t ACADColorTable[256];

// The display colour of `index`; 0 for an index above 255.
uint32_t MapACADColorToRGB(uint32_t index);

// The index 1 to 255 whose colour is nearest to the low 24 bits of `color` (squared distance of the
// three channels); of equally near ones the lowest index, so white gives 7 and black 250.
uint32_t FindNearestACADColor(uint32_t color);

} // namespace Autrel
