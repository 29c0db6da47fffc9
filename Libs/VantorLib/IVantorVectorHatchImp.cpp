/*
 * Edits and reads the fill pattern, the closed paths and the boundary-vector list of one hatch
 * record. Paths have no list of their own: they are runs of equal path index in the record's
 * vertex list. AddPathVector and RebuildPaths look boundary vectors up in the collection and call
 * their AddBoundaryToHatch, which comes back through GetPathCount and AddPathVertex to append an
 * outline. When an outline fails, the vertices behind the old count are cut off again, so undoing
 * relies on new vertices going to the end. Without a record the interface methods answer kFailed.
 */
#include "VantorLib/IVantorVectorHatchImp.h"

#include "Contara/IPtrList.h"
#include "Contara/TRecListAccess.h"
#include "Fundal/DSStruct.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "VantorLib/VantorPrjFormat.h"
#include "VantorLib/VantorRecordHelpers.h"
#include "VantorLib/VantorText.h"
#include "VantorLib/VectorVertices.h"

#include <cmath>
#include <numbers>

namespace VantorLib {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::kOutOfMemory;

namespace {}  // namespace

const char* const IVantorVectorHatchImp::ClassID = "IVantorVectorHatchImp";

// The address of the static member identifies the class, not its text. The cast has to come before
// the conversion to void*, because with several bases the interface part can lie at another
// address than this.
void* IVantorVectorHatchImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IVantorVectorHatch*>(this);
  return IVantorVectorImp::CastTo(classId);
}

// Reads the answer off the last vertex, which holds as long as path indices never decrease.
// Skipped indices count too: vertices with paths 0, 0, 3 give 4. The record is not tested here;
// the callers do that.
uint32_t IVantorVectorHatchImp::PathCount() const {
  const uint32_t count = VertexCount(*Record());
  if (count == 0) return 0;
  return Contara::RecordAt<VS_VANTORVECTORVERTEX>(Record()->vertices, count - 1)->path + 1;
}

int32_t IVantorVectorHatchImp::Clear() {
  VS_VANTORVECTOR* record = Record();
  if (record == nullptr) return kFailed;
  VantorHatchPart& hatch = record->hatch;
  // Takes out the one bit and leaves the other flag bits as they are; the complement is an int,
  // hence the cast back.
  hatch.flags &= uint8_t(~kHatchAssociative);
  FillField(hatch.name, "");
  hatch.angle = 0.0;
  hatch.scale = 1.0;
  hatch.fillMode = 0;
  record->vertices->Clear(1);
  hatch.boundary->Clear(1);
  SetModified(1);
  return kOk;
}

int32_t IVantorVectorHatchImp::IsAssociative() {
  if (Record() == nullptr) return kFailed;
  return (Record()->hatch.flags & kHatchAssociative) != 0 ? kOk : kNo;
}

int32_t IVantorVectorHatchImp::SetIsAssociative(int32_t associative) {
  if (Record() == nullptr) return kFailed;
  const bool wanted = associative != 0;
  // Compares truth values, so 1 and 2 ask for the same state. A request for the present state has
  // to stop here, or Clear would wipe the paths.
  if (wanted == (IsAssociative() == kOk)) return kOk;
  Clear();
  // Set after Clear, which drops this bit along with everything else.
  if (wanted) Record()->hatch.flags |= kHatchAssociative;
  SetModified(1);
  return kOk;
}

int32_t IVantorVectorHatchImp::IsSolidFill() {
  if (Record() == nullptr) return kFailed;
  // No separate flag says solid: the empty name is the state itself, so writing the name also
  // switches the kind of fill.
  return Record()->hatch.name[0] == '\0' ? kOk : kNo;
}

int32_t IVantorVectorHatchImp::SetSolidFill() {
  if (Record() == nullptr) return kFailed;
  if (IsSolidFill() == kOk) return kOk;
  FillField(Record()->hatch.name, "");
  SetModified(1);
  return kOk;
}

int32_t IVantorVectorHatchImp::GetHatchName(char* buffer, uint32_t* length) {
  if (Record() == nullptr) return kFailed;
  return GiveText(FieldText(Record()->hatch.name), buffer, length);
}

int32_t IVantorVectorHatchImp::SetHatchName(const char* name) {
  if (Record() == nullptr) return kFailed;
  if (name == nullptr || name[0] == '\0') return SetSolidFill();
  if (!IsUtf8(name)) return kInvalidArg;
  FillField(Record()->hatch.name, name);
  SetModified(1);
  return kOk;
}

int32_t IVantorVectorHatchImp::GetHatchAngle(double* angleRad) {
  if (Record() == nullptr) return kFailed;
  if (angleRad == nullptr) return kInvalidArg;
  *angleRad = Record()->hatch.angle;
  return kOk;
}

int32_t IVantorVectorHatchImp::SetHatchAngle(double angleRad) {
  if (Record() == nullptr) return kFailed;
  // fmod rounds toward zero, so the result lies between -2 pi and 2 pi: 5 pi becomes pi, while -5
  // pi becomes -pi.
  Record()->hatch.angle = std::fmod(angleRad, 2.0 * std::numbers::pi);
  SetModified(1);
  return kOk;
}

int32_t IVantorVectorHatchImp::GetHatchScaleFactor(double* scale) {
  if (Record() == nullptr) return kFailed;
  if (scale == nullptr) return kInvalidArg;
  *scale = Record()->hatch.scale;
  return kOk;
}

int32_t IVantorVectorHatchImp::SetHatchScaleFactor(double scale) {
  if (Record() == nullptr) return kFailed;
  Record()->hatch.scale = scale;
  SetModified(1);
  return kOk;
}

int32_t IVantorVectorHatchImp::GetHatchFillMode(uint32_t* mode) {
  if (Record() == nullptr) return kFailed;
  if (mode == nullptr) return kInvalidArg;
  *mode = Record()->hatch.fillMode;
  return kOk;
}

int32_t IVantorVectorHatchImp::SetHatchFillMode(uint32_t mode) {
  if (Record() == nullptr) return kFailed;
  if (Record()->hatch.fillMode == mode) return kOk;
  Record()->hatch.fillMode = mode;
  SetModified(1);
  return kOk;
}

int32_t IVantorVectorHatchImp::GetPathCount(uint32_t* count) {
  if (Record() == nullptr) return kFailed;
  if (count == nullptr) return kInvalidArg;
  *count = PathCount();
  return kOk;
}

int32_t IVantorVectorHatchImp::GetPathVertexCount(uint32_t* count) { return GetVtxCount(count); }

int32_t IVantorVectorHatchImp::GetPathVertex(uint32_t index, VantorHatchPathVertex* vertex) {
  if (Record() == nullptr) return kFailed;
  if (ShortRecord(vertex)) return kInvalidArg;
  // Cleared before the lookup, so a bad index leaves an emptied record and not the caller's old
  // values.
  Fundal::DSStructInit(vertex);
  const VS_VANTORVECTORVERTEX* stored = Contara::RecordAt<VS_VANTORVECTORVERTEX>(Record()->vertices, index);
  if (stored == nullptr) return kInvalidArg;
  vertex->image = stored->image;
  vertex->world = stored->world;
  vertex->path = stored->path;
  vertex->segmentKind = stored->segmentKind;
  vertex->secondValue = stored->secondValue;
  return kOk;
}

int32_t IVantorVectorHatchImp::SetPathVertex(uint32_t index, const VantorHatchPathVertex* vertex) {
  if (Record() == nullptr) return kFailed;
  if (ShortRecord(vertex)) return kInvalidArg;
  VS_VANTORVECTORVERTEX* stored = Contara::RecordAt<VS_VANTORVECTORVERTEX>(Record()->vertices, index);
  if (stored == nullptr) return kInvalidArg;
  *stored = {vertex->image, vertex->world, vertex->path, vertex->segmentKind, vertex->secondValue};
  SetModified(1);
  return kOk;
}

int32_t IVantorVectorHatchImp::AddPathVertex(const VantorHatchPathVertex* vertex, uint32_t* index) {
  SetIfGiven(index, kNoVectorIndex);
  if (Record() == nullptr) return kFailed;
  if (ShortRecord(vertex)) return kInvalidArg;
  const uint32_t paths = PathCount();
  // With a last path of 2, paths is 3: index 1 is refused, 2 continues the path, and 5 starts a
  // new one and raises the path count to 6. The test for paths > 0 keeps paths - 1 from wrapping
  // round in an empty hatch, which would refuse nearly every index.
  if (paths > 0 && vertex->path < paths - 1) return kInvalidArg;
  const VS_VANTORVECTORVERTEX stored{vertex->image, vertex->world, vertex->path, vertex->segmentKind,
                                     vertex->secondValue};
  if (const int32_t answer = Record()->vertices->Append(&stored, nullptr); answer != kOk) return answer;
  SetIfGiven(index, VertexCount(*Record()) - 1);
  SetModified(1);
  return kOk;
}

int32_t IVantorVectorHatchImp::GetPathVectorCount(uint32_t* count) {
  if (Record() == nullptr) return kFailed;
  return Record()->hatch.boundary->GetCount(count);
}

int32_t IVantorVectorHatchImp::GetPathVectorID(uint32_t index, VantorVectorUniqueID_Dymmy* id) {
  if (Record() == nullptr) return kFailed;
  if (id == nullptr) return kInvalidArg;
  *id = kNoVectorUniqueID;
  // The pointer slots of this list hold the identifiers themselves, put there as integers by
  // AddPathVector; the value is no address and must not be dereferenced.
  void* stored = nullptr;
  if (const int32_t answer = Record()->hatch.boundary->GetData(index, &stored); answer != kOk) return answer;
  *id = static_cast<VantorVectorUniqueID_Dymmy>(reinterpret_cast<uintptr_t>(stored));
  return kOk;
}

int32_t IVantorVectorHatchImp::AddPathVector(VantorVectorUniqueID_Dymmy id, int32_t, uint32_t* index) {
  SetIfGiven(index, kNoVectorIndex);
  VS_VANTORVECTOR* record = Record();
  if (record == nullptr) return kFailed;
  if (id == kNoVectorUniqueID) return kInvalidArg;
  uint32_t at = kNoVectorIndex;
  IVantorVector* found = nullptr;
  if (const int32_t answer = Vectors()->IndexByUniqueID(id, &at); answer != kOk) return answer;
  if (const int32_t answer = Vectors()->GetVectorByIndex(at, &found); answer != kOk) return answer;
  const auto boundary = Fundal::TRefPtr<IVantorVector>::Adopt(found);

  Contara::IPtrList& ids = *record->hatch.boundary;
  uint32_t paths = 0;
  ids.GetCount(&paths);
  // Tested while the hatch is still untouched, so a refusal has nothing to undo.
  if (paths >= PrjFormat::kMaxHatchBoundaries) return kFailed;
  Contara::TPtrListNodeType_Dummy* kept = nullptr;
  // The node is kept so that a failed outline takes out this very entry, even when the same
  // identifier already stands further up in the list.
  if (const int32_t answer = ids.Append(reinterpret_cast<void*>(uintptr_t{id}), &kept); answer != kOk)
    return answer;
  const uint32_t verticesBefore = VertexCount(*record);
  // The vector appends its outline through this object's own AddPathVertex, under the path index
  // that GetPathCount gives at that moment.
  if (const int32_t answer = boundary->AddBoundaryToHatch(this); answer != kOk) {
    ids.RemoveNode(kept, 0);
    // A path that failed half-way goes too: the hatch is as it was.
    const uint32_t added = VertexCount(*record) - verticesBefore;
    // Everything from the old count on came from the failed call: with 8 vertices before and 11
    // now, 3 go from position 8.
    if (added > 0) record->vertices->RemoveRange(verticesBefore, added, 1);
    return answer == kNotImplemented ? kNo : answer;
  }
  // A vector without vertices adds no path and so marks nothing itself, yet the list has a new
  // entry.
  SetModified(1);
  uint32_t count = 0;
  ids.GetCount(&count);
  SetIfGiven(index, count - 1);
  return kOk;
}

int32_t IVantorVectorHatchImp::MakeNonAssociative() {
  if (Record() == nullptr) return kFailed;
  if ((Record()->hatch.flags & kHatchAssociative) == 0) return kOk;
  Record()->hatch.flags &= uint8_t(~kHatchAssociative);
  SetModified(1);
  return kOk;
}

// Goes through the boundary list in order and stops at the first failure, then removes the
// outlines of this run, finished ones included. The old paths in front are not touched.
int32_t IVantorVectorHatchImp::AppendBoundaryOutlines() {
  VS_VANTORVECTOR& record = *Record();
  const uint32_t verticesBefore = VertexCount(record);
  uint32_t count = 0;
  record.hatch.boundary->GetCount(&count);
  int32_t answer = kOk;
  for (uint32_t i = 0; i < count && answer == kOk; ++i) {
    VantorVectorUniqueID_Dymmy id = kNoVectorUniqueID;
    IVantorVector* found = nullptr;
    answer = GetPathVectorID(i, &id);
    if (answer == kOk) answer = Vectors()->GetVectorByUniqueID(id, &found);
    if (answer != kOk || found == nullptr) {
      // A failed lookup becomes kFailed, but kOutOfMemory passes through, because RebuildPaths
      // cuts the link on the first and keeps it on the second.
      answer = answer == kOutOfMemory ? answer : kFailed;
      break;
    }
    const auto boundary = Fundal::TRefPtr<IVantorVector>::Adopt(found);
    answer = boundary->AddBoundaryToHatch(this);
  }
  if (answer != kOk) {
    const uint32_t added = VertexCount(record) - verticesBefore;
    if (added > 0) record.vertices->RemoveRange(verticesBefore, added, 1);
  }
  return answer;
}

// Works in three steps: append the new paths, remove the old vertices, renumber. With old paths 0
// and 1, two new outlines get 2 and 3 and end as 0 and 1 once oldPaths = 2 is subtracted.
int32_t IVantorVectorHatchImp::RebuildPaths() {
  VS_VANTORVECTOR* record = Record();
  if (record == nullptr) return kFailed;
  uint32_t boundaries = 0;
  record->hatch.boundary->GetCount(&boundaries);
  if (IsAssociative() != kOk || boundaries == 0) return kNo;
  // The new paths are made behind the old ones, so that a failure part-way leaves the hatch whole.
  const uint32_t oldVertices = VertexCount(*record);
  // Taken before the append, which changes what PathCount answers.
  const uint32_t oldPaths = PathCount();
  if (const int32_t answer = AppendBoundaryOutlines(); answer != kOk) {
    // Lack of memory says nothing about the boundary vectors, so the hatch stays associative and a
    // later call can try again.
    if (answer == kOutOfMemory) return answer;
    MakeNonAssociative();
    return kFailed;
  }
  // Must wait until every outline has succeeded: up to here the old paths are still complete.
  if (oldVertices > 0) record->vertices->RemoveRange(0, oldVertices, 1);
  Contara::ForEachRecord<VS_VANTORVECTORVERTEX>(record->vertices,
                                                [oldPaths](VS_VANTORVECTORVERTEX& v) { v.path -= oldPaths; });
  SetModified(1);
  return kOk;
}

}  // namespace VantorLib
