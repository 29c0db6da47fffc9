// The DXF encoding of a drawing (releases 14 and 2000): header, tables, the two space blocks, the
// model-space entities and the objects a drawing needs to open (root dictionary, groups, and from
// 2000 on the layouts). Handles are given when the file is written: the tables and fixed objects
// first, then the entries, then the entities in model-space order.
#pragma once

#include <cstdint>

namespace Autrel {

struct TACADDrawing;

// Writes `drawing` to `fileName` as release 14 (`dxfVersion` "AC1014") or 2000 ("AC1015") through a
// replacement: a file already there stays as it was unless the new one is complete. kOk, kFailed
// when the file cannot be written, kOutOfMemory.
int32_t WriteDxf(const TACADDrawing& drawing, const char* fileName, const char* dxfVersion);

} // namespace Autrel
