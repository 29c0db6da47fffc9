// The screen cursor table: the class library's built-in cursors under their ids 0 and below, and the
// program's 70 custom cursors under the ids 1 to 70, loaded at start-up from the pictures compiled
// into the program ("VANTOR_" + name, kCustomCursorNames). The image windows and tools select
// cursors by these ids. An id without a cursor (unknown, or a custom one not loaded) shows the arrow.
#pragma once

#include <QCursor>

namespace Vantor {

inline constexpr int kCustomCursorCount = 70;

// Built-in ids of the class library that the program uses.
inline constexpr int kCursorDefault = 0;     // the arrow
inline constexpr int kCursorNone = -1;       // no cursor shown
inline constexpr int kCursorHourGlass = -11; // busy
inline constexpr int kCursorHSplit = -14;    // a divider dragged sideways
inline constexpr int kCursorHandPoint = -21; // a link

// Entry n - 1 names the picture of custom cursor n, "VANTOR_" + name; for instance id 1 is
// VANTOR_SELECTADD, id 38 VANTOR_DRAGMOVE and id 70 VANTOR_PICKDELCOL.
extern const char* const kCustomCursorNames[kCustomCursorCount];

// Loads every custom cursor (hot spot from its picture) into the table. Throws std::runtime_error
// when the program lacks a picture (a build fault).
void LoadCustomCursors();
// Empties the custom part of the table; called before the application object goes, which the
// cursors' pictures need.
void FreeCustomCursors();

// The cursor of `id`.
QCursor ScreenCursor(int id);

} // namespace Vantor
