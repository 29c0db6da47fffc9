// The properties of an image window's selection: the aggregate of link block 1 and the toolbar
// properties derived from it.
#pragma once

namespace Vantor {

struct TMnFormLinkData;

// Fills `block`'s aggregate from the selected entities of its drawing (each entity's project vector
// found through the block's vector collection) and derives the colour, line style, width, layer, text
// style and text string the toolbars show.
void CollectSelectedEntityProps(TMnFormLinkData& block);

} // namespace Vantor
