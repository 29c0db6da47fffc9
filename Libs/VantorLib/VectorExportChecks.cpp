/*
 * Decides whether a vector can go into an export, records the ones left out and paces the progress
 * reports. ExportFlawOf gives a reason code, or 0 for none, which NoteLeftOut can store with the
 * vector's place in the drawing. TExportProgress carries the last reported count and percentage
 * from one step to the next.
 */
#include "VantorLib/VectorExportChecks.h"

#include <cmath>

#include "Contara/TRecListAccess.h"
#include "VantorLib/VantorVectorRecords.h"
#include "VantorLib/VantorVectorsExportParms.h"

namespace VantorLib {

namespace {

// 0 means no minimum is checked here, as for polygons, polylines, splines and hatches.
uint32_t VerticesDrawnFrom(int32_t kind) {
  switch (kind) {
  case kVectorSquare:
  case kVectorRectangle: return 4;
  case kVectorArc: return 3;
  case kVectorCircle:
  case kVectorText:
  case kVectorLine:
  case kVectorConstructionLine: return 2;
  case kVectorPoint: return 1;
  default: return 0;
  }
}

} // namespace

// Too few vertices takes precedence over a bad coordinate. Without kVectorOwnZ the vertices' own z
// is ignored, as record.z stands for it; record.z itself must be finite in either case.
uint32_t ExportFlawOf(const VS_VANTORVECTOR& record) {
  if (Contara::RecordCount(record.vertices) < VerticesDrawnFrom(record.kind.kind)) return kLeftOutMissingPoints;
  const bool ownZ = (record.flags & kVectorOwnZ) != 0;
  bool finite = std::isfinite(record.z);
  Contara::ForEachRecord<VS_VANTORVECTORVERTEX>(record.vertices, [&](const VS_VANTORVECTORVERTEX& vertex) {
    finite = finite && std::isfinite(vertex.world.x) && std::isfinite(vertex.world.y) &&
             (!ownZ || std::isfinite(vertex.world.z));
  });
  return finite ? 0u : uint32_t{kLeftOutNotFinite};
}

void NoteLeftOut(const VantorVectorsExportParms& parms, const VS_VANTORVECTOR& record, uint32_t reason) {
  if (parms.leftOut == nullptr) return;
  VantorLeftOutVector entry{record.kind, record.layer, {}, reason};
  if (const auto* first = Contara::RecordAt<VS_VANTORVECTORVERTEX>(record.vertices, 0); first != nullptr) {
    entry.first = first->world;
    if ((record.flags & kVectorOwnZ) == 0) entry.first.z = record.z;
  }
  parms.leftOut->push_back(entry);
}

TExportProgress::TExportProgress(const VantorVectorsExportParms& parms, uint32_t total)
    : parms_(parms), total_(total) {}

bool TExportProgress::Step(uint32_t done) {
  if (parms_.progress == nullptr || total_ == 0) return true;
  // Widened to 64 bits because done * 100 passes 32 bits from 42,949,673 vectors on.
  const uint64_t percent = uint64_t{done} * 100 / total_;
  // With 250,000 vectors, a report at 2,000 is followed by one at 2,500, where the percentage
  // turns 1, and then by one at 3,500.
  if (percent == lastPercent_ && done - lastDone_ < kExportProgressEvery) return true;
  return Report(done);
}

// Reports without Step's pacing, even for a total of 0, which counts as 100 percent to avoid
// dividing by zero. False means the callback asked to stop.
bool TExportProgress::Report(uint32_t done) {
  lastDone_ = done;
  lastPercent_ = total_ == 0 ? 100 : uint64_t{done} * 100 / total_;
  return parms_.progress == nullptr || parms_.progress(done, total_, parms_.progressUser) != 0;
}

} // namespace VantorLib
