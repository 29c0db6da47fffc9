// The drawing the benchmark and the comparison with ezdxf save: `count` entities added through the
// document's interface, in turn a line, a circle, an arc, a closed polyline of four vertices with
// widths, a text and a point, each on the layer "Vectors" with a colour of its own. ezdxf_drawing.py
// builds the same drawing with ezdxf.
#pragma once

#include <cstdint>

namespace Autrel {
class IACADDocument;
}

namespace Autrel::Bench {

// Fills a document after InitNew. kOk or the first failing operation's code.
int32_t AddBenchDrawing(IACADDocument& document, uint32_t count);

// A new document with the drawing, saved as release 2000 to `fileName` in `format` (kACADSaveDXF or
// kACADSaveDWG). kOk or the first failure.
int32_t SaveBenchDrawing(uint32_t count, const char* fileName, int32_t format);

} // namespace Autrel::Bench
