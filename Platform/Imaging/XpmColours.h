// Colour names in XPM files. X11 and the web give five names different values (gray and grey 190 against
// 128, green 0,255,0 against 0,128,0, maroon, purple); XPM comes from X11, but GraphicsMagick reads those
// names with the web's values while it writes X11's names. So names are turned into #RRGGBB in the
// colour table before GraphicsMagick reads a file and after it writes one.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "Imaging/Bitmap.h"

namespace Imaging {

// A colour name's value; false leaves the name as it is.
using TColourOfName = std::function<bool(std::string_view name, RGBQUAD* colour)>;

// X11's value of the five names whose values differ elsewhere (case ignored); false for any other.
bool X11ColourOfDisputedName(std::string_view name, RGBQUAD* colour);

// The XPM text (C form, "/* XPM */") with each colour of its colour table (keys c, g, g4 and m; symbolic
// names stay) that `valueOf` knows written as #RRGGBB. Empty when nothing changed or the text is not a
// well-formed XPM (whose reader then answers as it would have).
std::string XpmWithHexColours(std::string_view xpm, const TColourOfName& valueOf);

} // namespace Imaging
