// The application's title, the caption of the message boxes the command handlers show. The program
// sets it once at start-up; until then the boxes have no caption.
#pragma once

namespace Handrex {

// Keeps a copy of `title` (null: no caption).
void SetAppTitle(const char* title);
// The title set last, or null.
const char* AppTitle();

}  // namespace Handrex
