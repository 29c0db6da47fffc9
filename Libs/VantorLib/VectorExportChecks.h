// What the DXF/DWG and the Arc+ exporters both ask of a vector before they write it, and how they
// note one they leave out (VantorVectorsExportParms::leftOut).
#pragma once

#include <cstdint>

namespace VantorLib {

struct VS_VANTORVECTOR;
struct VantorVectorsExportParms;

// kLeftOutMissingPoints when the record has fewer vertices than its kind is drawn from (a square or
// a rectangle 4, an arc 3, a circle, a line, a text or a construction line 2, a point 1); else
// kLeftOutNotFinite when a vertex's world x or y, its own z or the vector's z is not a finite
// number; else 0.
uint32_t ExportFlawOf(const VS_VANTORVECTOR& record);

// Appends the record's kind, layer and first vertex with `reason` to the parameters' list, when they
// have one. Throws std::bad_alloc when the list cannot grow.
void NoteLeftOut(const VantorVectorsExportParms& parms, const VS_VANTORVECTOR& record, uint32_t reason);

} // namespace VantorLib
