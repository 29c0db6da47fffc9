// The DXF encoding of a drawing (releases 14 and 2000): header, tables, the two space blocks, the
// model-space entities and the objects a drawing needs to open (root dictionary, groups, and from
// 2000 on the layouts). Handles are given when the file is written: the tables and fixed objects
// first, then the entries, then the entities in model-space order.
#pragma once

namespace Win32 {
class TReplacingFile;
}

namespace Autrel {

struct TACADDrawing;

// Writes `drawing` to the opened replacement `file` as release 14 (`dxfVersion` "AC1014") or 2000
// ("AC1015"); false when a write failed. The caller commits the file. Throws std::bad_alloc.
bool WriteDxf(const TACADDrawing& drawing, Win32::TReplacingFile& file, const char* dxfVersion);

} // namespace Autrel
