// The text dump of a list: one line per op slot, CR LF line ends, nested groups indented by three
// spaces per level.
//
// Lines, numbers printed as signed decimals (colour 4294967295 prints as -1) and keys as the first 4
// reference bytes in eight upper-case hexadecimal digits:
//   NOP                               an empty slot
//   PENCOLOR c | PENWIDTH w | PENSTYLE s
//   MOVETO x,y [PENDOWN] | MOVETO x,y [PENUP]
//   BEGINGROUP kkkkkkkk [HASSUBGROUPS]  the suffix when the group holds a nested group
//   ENDGROUP kkkkkkkk                 the key of the matching begin op
//   BEGINHATCH pppppppp,f             the low 32 bits of the pattern identifier, the fill mode
//   HATCHVTX path,(x,y) | ENDHATCH
//   TEXT x,y "text" FONT "face",height,ffff   the text's control characters shown as '.'
//   RESERVED                          code 1; UNKNOWN n for any other code
// A block whose slots are all empty writes the single line "EMPTY BLOCK!", a list without blocks
// "DISPLAY LIST IS EMPTY!".
#pragma once

#include <cstdint>

namespace Contara {
class IRecList;
}

namespace Vistara {

// Writes the dump of `blocks` (null: no block list) to `fileName`, created or overwritten. kOk; the
// stream cannot be made: kOutOfMemory; the file cannot be opened, written or closed: kFailed.
int32_t DumpOps(Contara::IRecList* blocks, const char* fileName);

} // namespace Vistara
