// How both image windows hand their drawing's selection to the window data linker: with nothing
// selected block 0 (the defaults for new input) becomes current; otherwise block 1 gets the
// drawing's selection summary, the window's own reading of it (`describe`: the kinds of colour, line
// style, width and layer the panel shows), the properties aggregated over the selection, and becomes
// current (refreshing the main window when the window is the linker's active one, whichever window
// has the keyboard focus).
#pragma once

#include <functional>

namespace Vantor {

class TBaseImageForm;
struct TMnFormLinkData;

// `describe` answers false to leave the linker as it is.
void LinkSelection(TBaseImageForm& window, const std::function<bool(TMnFormLinkData& block)>& describe);

// The window's first show: it joins the linker (nothing when it cannot) with `block`, its defaults for
// new input, as block 0 and as the start of its selection block 1, and becomes the active window. New
// text in every image window starts as 12-point Arial, its style and string left as they are.
void LinkNewWindow(TBaseImageForm& window, TMnFormLinkData block);

} // namespace Vantor
