// The DWG encoding of a drawing (releases 14, AC1014, and 2000, AC1015): the file header and header
// variables, the classes, every object of the drawing's skeleton (control objects and their entries,
// the two space blocks, the named-object dictionary and its dictionaries, release 2000's layouts) and
// the model-space entities, then the object map. Handles are given when the file is written: the
// skeleton first, then the table entries, then the entities in model-space order (a polyline
// followed by its vertices and end marker).
#pragma once

namespace Win32 {
class TReplacingFile;
}

namespace Autrel {

struct TACADDrawing;

// Writes `drawing` to the opened replacement `file` as `version` ("AC1014" or "AC1015"); false when a
// write failed or the file would outgrow the format's 32-bit offsets. The caller commits the file.
// Throws std::bad_alloc.
bool WriteDwg(const TACADDrawing& drawing, Win32::TReplacingFile& file, const char* version);

} // namespace Autrel
