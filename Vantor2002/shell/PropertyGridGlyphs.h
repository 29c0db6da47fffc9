// The property grid's glyphs, drawn by the program: "QVPG_GROUPCLOSED", "QVPG_GROUPOPEN" and the
// button glyphs "QVPG_ELLIPSIS", "QVPG_UP", "QVPG_DOWN", "QVPG_LEFT", "QVPG_RIGHT", "QVPG_LESS",
// "QVPG_PLUS", "QVPG_OPEN", "QVPG_SAVE", "QVPG_CLEAR", "QVPG_MENU".
#pragma once

#include <QPixmap>

namespace Vantor {

// The glyph `name`, black on transparent; a null pixmap for an unknown name.
QPixmap PropertyGridGlyph(const char* name);

} // namespace Vantor
