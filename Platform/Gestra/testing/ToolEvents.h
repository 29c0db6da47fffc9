// Event records as a window sends them, for tests. Points are (x, y) in device, logic and real
// coordinates alike (z 0, view words 0).
#pragma once

#include "Gestra/ToolRecords.h"

#include <cstdint>

namespace GestraTesting {

Gestra::ToolEventCoords MakePoint(int32_t x, int32_t y);
// A press (kToolEventMouseDown), release or click record at (x, y).
Gestra::ToolEventMouseClick MakeClick(uint32_t type, int32_t x, int32_t y,
                                      uint32_t button = Gestra::kToolButtonLeft);
Gestra::ToolEventMouseMove MakeMove(int32_t x, int32_t y, uint32_t buttons = Gestra::kToolButtonNone);
Gestra::ToolEventKeyDown MakeKey(uint32_t key);
Gestra::ToolEventDocDisplay MakeDocDisplay(uint32_t code);
Gestra::ToolEventDoAction MakeAction(uint32_t action, uint32_t closed);

}  // namespace GestraTesting
