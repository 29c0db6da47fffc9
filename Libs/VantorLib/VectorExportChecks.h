// What the DXF/DWG and the Arc+ exporters both ask of a vector before they write it, and how they
// note one they leave out (VantorVectorsExportParms::leftOut) and report how far they are
// (VantorVectorsExportParms::progress).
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

// The progress report of one export over `total` vectors, by the parameters' callback (none: every
// step goes on).
class TExportProgress {
public:
  TExportProgress(const VantorVectorsExportParms& parms, uint32_t total);
  // After `done` vectors; false once the callback has stopped the export.
  bool Step(uint32_t done);
  // All vectors taken in, the file about to be written; false when the callback stops the export.
  bool BeforeWriting() { return Report(total_); }

private:
  bool Report(uint32_t done);

  const VantorVectorsExportParms& parms_;
  uint32_t total_;
  uint32_t lastDone_ = 0;
  uint64_t lastPercent_ = 0;
};

} // namespace VantorLib
