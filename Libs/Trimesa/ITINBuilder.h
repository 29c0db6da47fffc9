// The TIN builder: turns a point list into a constrained Delaunay TIN. It builds an enclosing triangle
// around the points' box, forces the active constraints of a constraint set (breaklines, holes, outer
// boundaries) into it, inserts the other points along a Hilbert curve over their box with batched
// Delaunay optimisation, removes the enclosing triangle's fans, and cuts away the triangles inside holes and
// outside outer boundaries. The result is handed out as a TIN holder over its three lists.
//
// Callbacks are called synchronously during Execute; an answer of 0 cancels the build.
#pragma once

#include "Fundal/IStdDataInterface.h"
#include "Trimesa/TINRecords.h"

#include <cstdint>

namespace Trimesa {

class ITINBuilder;
class ITINConstraintSet;
class ITINHolder;

// A build callback: `data` is cleared after its size word before each call and says its kind, which
// is also the callback slot (kTINBuild*). 0 cancels the build.
using TTINBuilderCallback = int32_t (*)(ITINBuilder* builder, TTINBuilderCBData* data);

// ITINBuilder::Execute's diagnostics: fewer than three points; constraint segments that could not be
// forced (they cross an earlier constraint, or an end is excluded or lies on a constraint edge) and
// were left out whole (no piece of them is a constraint edge) of an otherwise valid TIN.
inline constexpr uint32_t kTINBuildTooFewPoints = 0x1u;
inline constexpr uint32_t kTINBuildSegmentsSkipped = 0x2u;

class ITINBuilder : public virtual Fundal::IStdDataInterface {
 public:
  // Clears the edge list and the triangle list. kOk.
  virtual int32_t Clear() = 0;
  // The point list with a reference added (null when none). kInvalidArg for a null out.
  virtual int32_t GetPoints(ITINPoints** out) = 0;
  // Attaches a point list (a reference added, the old one released) and hands it to the edge and
  // triangle lists; their answer (kInvalidArg for a list of another implementation).
  virtual int32_t SetPoints(ITINPoints* points) = 0;
  // kOk when every bit of `option` is set in the options word (1 after construction), else kNo. No
  // option changes the build.
  virtual int32_t CheckOption(uint32_t option) = 0;
  // Sets (`on` non-zero) or clears the bits of `option`. kOk.
  virtual int32_t SetOption(uint32_t option, int32_t on) = 0;
  // The callback of slot `index` (0..3) and its user value. kInvalidArg for an index above 3 or when
  // both outputs are null.
  virtual int32_t GetCallback(uint32_t index, TTINBuilderCallback* proc, void** user) = 0;
  // Sets slot `index`; kInvalidArg for an index above 3.
  virtual int32_t SetCallback(uint32_t index, TTINBuilderCallback proc, void* user) = 0;
  // Builds the TIN of the point list into the edge and triangle lists, replacing what they held;
  // `constraints` and `diag` are optional. With a constraint set every point's build data (flags bits
  // 28..31, edgeCount, counter, threshold) is reset and the points strictly inside a hole (and not
  // inside an outer boundary, unless inside a second hole) are excluded (flags bit 31); without one,
  // points already carrying bit 30 or 31 are not inserted. Segments that cannot be forced are left
  // out and set kTINBuildSegmentsSkipped in diag. Answers kOk; kFailed with diag bit 0 for
  // fewer than three points; kOutOfMemory when a list is missing; kNo when a callback cancelled; or the
  // failure of a step. A failed or cancelled build leaves both lists empty. The point list keeps its
  // points (the enclosing points are removed) and its box is recomputed.
  virtual int32_t Execute(ITINConstraintSet* constraints, uint32_t* diag) = 0;
  // A new TIN holder over the point, edge and triangle lists (the caller frees it); the holder's
  // SetLists answer, or kOutOfMemory. kInvalidArg for a null out.
  virtual int32_t GetTINHolder(ITINHolder** out) = 0;
  // Has the point, edge and triangle lists write themselves into an open DXF file of Toolra's
  // writer. kInvalidArg for a null handle.
  virtual int32_t DebugExportToDXF(void* dxf) = 0;
};

} // namespace Trimesa
