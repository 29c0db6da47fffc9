/*
 * Keeps a hatch's settings and boundary in its record and edits them there. The boundary is one
 * flat list of vertices in path order, in which circles appear as centre and rim pairs, so code
 * that meets a circle vertex first has to find its offset in its shape. A second list holds the
 * runtime ids of the source entities, and the drawing keeps a matching reference from entity to
 * hatch; the two are added and dropped together. AddPathEntity records both and then calls the
 * entity, which hands its outline back to this hatch. Operations that touch the lists start with
 * HatchRecord, while those that need just the plain fields use KindRecord.
 */
#include "Planora/ICADEntityHatchImp.h"

#include "Contara/IPtrList.h"
#include "Contara/IRecList.h"
#include "Fundal/DSStruct.h"
#include "Planora/CADBBox.h"
#include "Planora/CADHatchPath.h"
#include "Planora/CADPointFamily.h"
#include "Planora/ICADDrawingImp.h"
#include "Stripel/HatchRecords.h"
#include "Toolra/TMakeAllocSafe.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <type_traits>

namespace Planora {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Stripel::HatchFigurePt;

const char* const ICADEntityHatchImp::ClassID = "ICADEntityHatchImp";

namespace {

constexpr uint32_t kAssociative = 0x1;
constexpr uint32_t kNoIndex = 0xFFFFFFFF;
constexpr uint32_t kNameChars = sizeof CADEntityData_Hatch::HatchName;

using VertexNode = Contara::TRecListNodeType_Dummy;

// The result points at the list's own item, so a write through it edits the boundary. The node
// must be one that the list holds, because callers dereference the result without a test.
HatchFigurePt* VertexAt(Contara::IRecList* list, VertexNode* node) {
  void* item = nullptr;
  list->GetDataEx(node, &item);
  return static_cast<HatchFigurePt*>(item);
}

uint32_t CountOf(Contara::IRecList* list) {
  uint32_t count = 0;
  list->GetCount(&count);
  return count;
}

// Extends the box by a polygon vertex or a circle's square, each from Z to Z + ZElevation.
void AddSquareToBox(CADEntityDataHdr& header, const HatchFigurePt& centre, double r) {
  // Two opposite corners are enough. A centre (4, 2) with r = 3, Z = 0 and ZElevation = 5 adds (1,
  // -1, 0) and (7, 5, 5); a polygon vertex comes with r = 0 and adds its own position at both
  // heights.
  AddPointToBBox(header.BBox, {centre.x - r, centre.y - r, header.Z});
  AddPointToBBox(header.BBox, {centre.x + r, centre.y + r, header.Z + header.ZElevation});
}

// Whether the last stored vertex is the rim of a circle: of circle kind at an odd offset in its shape.
bool LastIsRim(Contara::IRecList* list) {
  VertexNode* node = nullptr;
  list->GetLast(&node);
  // The list must not be empty; AddPathVertex asks just after a successful append.
  const HatchFigurePt last = *VertexAt(list, node);
  if (last.kind != kCADPathCircleCentre) return false;
  uint32_t offset = 0;
  // Counts the vertices of the same shape before the last one. A lone centre has offset 0, its rim
  // 1, and a third vertex 2, which makes it a centre again.
  for (list->GetPrev(node, &node); node != nullptr && SameHatchShape(*VertexAt(list, node), last);
       list->GetPrev(node, &node))
    ++offset;
  return offset % 2 == 1;
}

} // namespace

ICADEntityHatchImp::ICADEntityHatchImp(ICADDrawing* drawing, CADEntityDataHdr* record)
    : ICADEntityImp(drawing, record) {}

void* ICADEntityHatchImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<ICADEntityHatch*>(this);
  return ICADEntityImp::CastTo(classId);
}

// Fetches the record and also insists on both lists, so callers may use them without a null test.
// A record without one of them gives kFailed.
int32_t ICADEntityHatchImp::HatchRecord(CADEntityData_Hatch*& hatch) const {
  if (const int32_t answer = KindRecord(hatch); answer != kOk) return answer;
  return hatch->PathEntities == nullptr || hatch->PathVertices == nullptr ? kFailed : kOk;
}

// -- Handles and box ------------------------------------------------------------------------------

int32_t ICADEntityHatchImp::GetNumHandles(uint32_t* count) { return GetPathVertexCount(count); }

int32_t ICADEntityHatchImp::GetHandleInfo(uint32_t index, CADEntityHandleInfo* info) {
  CADEntityData_Hatch* hatch = nullptr;
  if (!IsHandleInfo(info)) return kInvalidArg;
  if (const int32_t answer = HatchRecord(hatch); answer != kOk) return answer;
  VertexNode* node = nullptr;
  const uint32_t count = CountOf(hatch->PathVertices);
  if (index >= count || hatch->PathVertices->Get(index, &node) != kOk) return kInvalidArg;
  const HatchFigurePt& v = *VertexAt(hatch->PathVertices, node);
  return BeginHandleInfo(index, count, kCADHandleVertex, {v.x, v.y}, info);
}

int32_t ICADEntityHatchImp::HandleMoved(const CADEntityHandleInfo* info) {
  CADEntityData_Hatch* hatch = nullptr;
  if (!IsHandleInfo(info)) return kInvalidArg;
  if (const int32_t answer = HatchRecord(hatch); answer != kOk) return answer;
  Contara::IRecList* list = hatch->PathVertices;
  VertexNode* node = nullptr;
  if (info->index >= CountOf(list) || list->Get(info->index, &node) != kOk) return kInvalidArg;
  HatchFigurePt& v = *VertexAt(list, node);
  uint32_t first = info->index;
  // The index has been checked above, so the lookup cannot fail on it. For other kinds `first`
  // stays at the vertex itself and is not used to tell centre from rim.
  if (v.kind == kCADPathCircleCentre) FindShapeFirstPt(info->index, &first);
  const bool centre = v.kind == kCADPathCircleCentre && (info->index - first) % 2 == 0;
  // Must be taken before v is overwritten, since the rim needs the same shift. With a centre at
  // (0, 0) and its rim at (5, 0), dragging the centre to (2, 1) puts the rim at (7, 1) and keeps
  // the radius 5. Dragging the rim moves that vertex alone and so changes the radius.
  const T_POINT2D delta{info->position.x - v.x, info->position.y - v.y};
  v.x = info->position.x;
  v.y = info->position.y;
  VertexNode* next = nullptr;
  if (centre) list->GetNext(node, &next);
  // A centre may still be the last vertex of its shape, without a rim. The next vertex then
  // belongs to another shape or does not exist, and must not be moved.
  if (next != nullptr && SameHatchShape(v, *VertexAt(list, next))) {
    HatchFigurePt& rim = *VertexAt(list, next);
    rim.x += delta.x;
    rim.y += delta.y;
  }
  return CalcBBox();
}

int32_t ICADEntityHatchImp::CalcBBox() {
  CADEntityData_Hatch* hatch = nullptr;
  if (const int32_t answer = HatchRecord(hatch); answer != kOk) return answer;
  CADEntityDataHdr& header = hatch->Hdr;
  // The box is rebuilt from empty, because extending the old one could never shrink it. A boundary
  // without vertices, or with a lone centre, leaves it empty.
  EmptyBBox(header.BBox);
  ForEachHatchElement(
      hatch->PathVertices,
      [&](const HatchFigurePt& centre, const HatchFigurePt& rim) {
        AddSquareToBox(header, centre, HatchCircleRadius(centre, rim));
        return true;
      },
      [](const HatchFigurePt&) { return true; }, // a centre without rim has no extent yet
      [&](const HatchFigurePt& v) {
        AddSquareToBox(header, v, 0.0);
        return true;
      });
  NotifyBBoxModified();
  return kOk;
}

// -- Transformations ------------------------------------------------------------------------------

template <class Op>
int32_t ICADEntityHatchImp::TransformPoints(bool argumentsGiven, Op&& op) {
  // Runs one point operation over the whole boundary. Circle centres and rims are moved as
  // ordinary points, so a circle's radius follows from where its two points land.
  CADEntityData_Hatch* hatch = nullptr;
  if (!argumentsGiven) return kInvalidArg;
  if (const int32_t answer = HatchRecord(hatch); answer != kOk) return answer;
  bool moved = true;
  using Plain = std::remove_reference_t<Op>;
  // The callback captures nothing and reaches the operation through the user pointer. `op`
  // outlives the call, and what it records while running can be read afterwards.
  hatch->PathVertices->ForEach(
      [](void* item, void* user, VertexNode*) -> int32_t {
        auto& v = *static_cast<HatchFigurePt*>(item);
        T_POINT2D p{v.x, v.y};
        (*static_cast<Plain*>(user))(p);
        v.x = p.x;
        v.y = p.y;
        return 1;
      },
      &op);
  // An operation with a `moved` member tells whether it changed a point; the others count as
  // having moved. A stretch whose window holds no vertex therefore answers kOk without calling
  // Changed.
  if constexpr (requires { op.moved; }) moved = op.moved != 0; // a stretch that moved nothing
  return moved ? Changed() : kOk;
}

int32_t ICADEntityHatchImp::ApplyDelta(const T_POINT2D* delta) {
  return delta == nullptr ? kInvalidArg : TransformPoints(true, TMovePoint{*delta});
}

int32_t ICADEntityHatchImp::ApplyScaling(const T_POINT2D* base, const T_POINT2D* factors) {
  return base == nullptr || factors == nullptr ? kInvalidArg
                                               : TransformPoints(true, TScalePoint{*base, *factors});
}

int32_t ICADEntityHatchImp::ApplyRotation(const T_POINT2D* centre, double angleRad) {
  return centre == nullptr ? kInvalidArg : TransformPoints(true, TRotatePoint(*centre, angleRad));
}

int32_t ICADEntityHatchImp::ApplyMirror(const T_POINT2D* axis) {
  // The pointer itself goes into the operation, so the null test can be left to TransformPoints.
  // The other transformations dereference their arguments to build theirs and must test first.
  return TransformPoints(axis != nullptr, TMirrorPoint{axis});
}

int32_t ICADEntityHatchImp::ApplyStretch(const T_POINT2D* corner1, const T_POINT2D* corner2,
                                         const T_POINT2D* delta) {
  if (corner1 == nullptr || corner2 == nullptr || delta == nullptr) return kInvalidArg;
  return TransformPoints(true, TStretchPoint{*corner1, *corner2, *delta});
}

// -- Settings -------------------------------------------------------------------------------------

int32_t ICADEntityHatchImp::Clear() {
  CADEntityData_Hatch* hatch = nullptr;
  if (const int32_t answer = HatchRecord(hatch); answer != kOk) return answer;
  // The drawing's references to this hatch have to go along with the entity list emptied below, or
  // they would outlive the entries they belong to.
  if (ICADDrawingImp* drawing = DrawingImp(); drawing != nullptr)
    drawing->DropHatchReferences(hatch);
  hatch->HatchFlags &= ~kAssociative;
  // An empty name is what marks a solid fill, see IsSolidFill.
  std::memset(hatch->HatchName, 0, kNameChars);
  hatch->HatchAngle = 0.0;
  hatch->HatchScaleFactor = 1.0;
  hatch->HatchFillMode = 0;
  hatch->PathEntities->Clear(0);
  hatch->PathVertices->Clear(1);
  EmptyBBox(hatch->Hdr.BBox);
  NotifyBBoxModified();
  return kOk;
}

int32_t ICADEntityHatchImp::IsAssociative() {
  CADEntityData_Hatch* hatch = nullptr;
  // The lists are not needed here. kOk and kNo are the yes and no of the question, so kNo is not a
  // failure.
  if (const int32_t answer = KindRecord(hatch); answer != kOk) return answer;
  return (hatch->HatchFlags & kAssociative) != 0 ? kOk : kNo;
}

int32_t ICADEntityHatchImp::SetIsAssociative(int32_t associative) {
  CADEntityData_Hatch* hatch = nullptr;
  if (const int32_t answer = KindRecord(hatch); answer != kOk) return answer;
  const bool wanted = associative != 0;
  if (wanted == ((hatch->HatchFlags & kAssociative) != 0)) return kOk;
  // A real change of the flag discards the boundary, the name, the angle and the scale as well,
  // while asking for the present state changes nothing. The flag is set after Clear because Clear
  // takes it away.
  if (const int32_t answer = Clear(); answer != kOk) return answer;
  if (wanted) hatch->HatchFlags |= kAssociative;
  return kOk;
}

int32_t ICADEntityHatchImp::IsSolidFill() {
  CADEntityData_Hatch* hatch = nullptr;
  if (const int32_t answer = KindRecord(hatch); answer != kOk) return answer;
  return hatch->HatchName[0] == '\0' ? kOk : kNo;
}

int32_t ICADEntityHatchImp::SetSolidFill() {
  CADEntityData_Hatch* hatch = nullptr;
  if (const int32_t answer = KindRecord(hatch); answer != kOk) return answer;
  std::memset(hatch->HatchName, 0, kNameChars);
  return kOk;
}

int32_t ICADEntityHatchImp::GetHatchName(char* buffer, uint32_t* length) {
  CADEntityData_Hatch* hatch = nullptr;
  if (buffer == nullptr && length == nullptr) return kInvalidArg;
  if (const int32_t answer = KindRecord(hatch); answer != kOk) return answer;
  // The length is capped one below the field's size, so the text and its closing zero fit a buffer
  // as large as the field.
  const size_t chars = strnlen(hatch->HatchName, kNameChars - 1);
  if (buffer != nullptr) {
    std::memcpy(buffer, hatch->HatchName, chars);
    buffer[chars] = '\0';
  }
  if (length != nullptr) *length = static_cast<uint32_t>(chars);
  return kOk;
}

int32_t ICADEntityHatchImp::SetHatchName(const char* name) {
  if (name == nullptr || name[0] == '\0') return SetSolidFill();
  CADEntityData_Hatch* hatch = nullptr;
  if (const int32_t answer = KindRecord(hatch); answer != kOk) return answer;
  // Zeroing the whole field first removes the tail of a longer old name and supplies the closing
  // zero. A name that is too long is cut to kNameChars - 1 characters.
  std::memset(hatch->HatchName, 0, kNameChars);
  std::memcpy(hatch->HatchName, name, strnlen(name, kNameChars - 1));
  return kOk;
}

// Shared body of the getters below; the member pointer picks the field. The out pointer is tested
// first, and on failure nothing is written to it.
template <class T>
int32_t ICADEntityHatchImp::GetField(T CADEntityData_Hatch::*field, T* out) const {
  CADEntityData_Hatch* hatch = nullptr;
  if (out == nullptr) return kInvalidArg;
  if (const int32_t answer = KindRecord(hatch); answer != kOk) return answer;
  *out = hatch->*field;
  return kOk;
}

template <class T>
int32_t ICADEntityHatchImp::SetField(T CADEntityData_Hatch::*field, T value) {
  CADEntityData_Hatch* hatch = nullptr;
  if (const int32_t answer = KindRecord(hatch); answer != kOk) return answer;
  hatch->*field = value;
  return kOk;
}

int32_t ICADEntityHatchImp::GetHatchAngle(double* angleRad) {
  return GetField(&CADEntityData_Hatch::HatchAngle, angleRad);
}

int32_t ICADEntityHatchImp::SetHatchAngle(double angleRad) {
  // The remainder of an infinity is not a number, so such an angle is refused before it can reach
  // the record.
  if (!std::isfinite(angleRad)) return kInvalidArg;
  // The remainder keeps the angle's sign: 7 gives 7 - 2 pi, -7 gives -7 + 2 pi, 2 pi gives 0.
  return SetField(&CADEntityData_Hatch::HatchAngle, std::fmod(angleRad, 2.0 * std::numbers::pi));
}

int32_t ICADEntityHatchImp::GetHatchScaleFactor(double* factor) {
  return GetField(&CADEntityData_Hatch::HatchScaleFactor, factor);
}

int32_t ICADEntityHatchImp::SetHatchScaleFactor(double factor) {
  return SetField(&CADEntityData_Hatch::HatchScaleFactor, factor);
}

int32_t ICADEntityHatchImp::GetHatchFillMode(uint32_t* mode) {
  return GetField(&CADEntityData_Hatch::HatchFillMode, mode);
}

int32_t ICADEntityHatchImp::SetHatchFillMode(uint32_t mode) {
  return SetField(&CADEntityData_Hatch::HatchFillMode, mode);
}

// -- Boundary vertices ----------------------------------------------------------------------------

int32_t ICADEntityHatchImp::GetPathCount(uint32_t* count) {
  CADEntityData_Hatch* hatch = nullptr;
  if (count == nullptr) return kInvalidArg;
  if (const int32_t answer = HatchRecord(hatch); answer != kOk) return answer;
  VertexNode* last = nullptr;
  // Path numbers never decrease along the list, so the last vertex carries the highest. Numbers
  // may be skipped: vertices on paths 0 and 4 alone give a count of 5.
  hatch->PathVertices->GetLast(&last);
  *count = last == nullptr ? 0 : VertexAt(hatch->PathVertices, last)->path + 1;
  return kOk;
}

int32_t ICADEntityHatchImp::GetPathVertexCount(uint32_t* count) {
  CADEntityData_Hatch* hatch = nullptr;
  if (count == nullptr) return kInvalidArg;
  if (const int32_t answer = HatchRecord(hatch); answer != kOk) return answer;
  return hatch->PathVertices->GetCount(count);
}

int32_t ICADEntityHatchImp::GetPathVertex(uint32_t index, CADEntityHatchPathVertex* vertex) {
  CADEntityData_Hatch* hatch = nullptr;
  // The caller must set `size` beforehand; a smaller structure is refused before anything is
  // written to it.
  if (vertex == nullptr || vertex->size < sizeof(CADEntityHatchPathVertex)) return kInvalidArg;
  if (const int32_t answer = HatchRecord(hatch); answer != kOk) return answer;
  Fundal::DSStructInit(vertex);
  void* item = nullptr;
  if (const int32_t answer = hatch->PathVertices->GetData(index, &item); answer != kOk) return answer;
  const auto& v = *static_cast<const HatchFigurePt*>(item);
  vertex->kind = v.kind;
  vertex->path = v.path;
  vertex->point = {v.x, v.y};
  return kOk;
}

int32_t ICADEntityHatchImp::AddPathVertex(const CADEntityHatchPathVertex* vertex, uint32_t*) {
  CADEntityData_Hatch* hatch = nullptr;
  if (vertex == nullptr || vertex->size < sizeof(CADEntityHatchPathVertex)) return kInvalidArg;
  // This number plus one would wrap to 0, and GetPathCount would then report a boundary without
  // paths.
  if (vertex->path == kNoIndex) return kInvalidArg;
  if (const int32_t answer = HatchRecord(hatch); answer != kOk) return answer;
  uint32_t paths = 0;
  GetPathCount(&paths);
  // Keeps the path order that GetPathCount relies on. With a last path of 2, `paths` is 3: path 1
  // is refused, 2 continues the last path, and 3 or a later number starts a new one.
  if (paths > 0 && vertex->path < paths - 1) return kInvalidArg;
  const HatchFigurePt stored{vertex->path, vertex->kind, 0, vertex->point.x, vertex->point.y};
  {
    const Toolra::TMakeAllocSafe guard;
    // The box is extended after this succeeds, so a failed append leaves the box as it was.
    if (const int32_t answer = hatch->PathVertices->Append(&stored, nullptr); answer != kOk) return answer;
  }
  // As CalcBBox builds it: a rim adds its circle's square, a centre waits for its rim.
  if (LastIsRim(hatch->PathVertices)) {
    // A rim has an odd offset in its shape, so a vertex before it exists and is its centre.
    VertexNode* rim = nullptr;
    VertexNode* centre = nullptr;
    hatch->PathVertices->GetLast(&rim);
    hatch->PathVertices->GetPrev(rim, &centre);
    const HatchFigurePt& c = *VertexAt(hatch->PathVertices, centre);
    AddSquareToBox(hatch->Hdr, c, HatchCircleRadius(c, stored));
  } else if (stored.kind != kCADPathCircleCentre) {
    AddSquareToBox(hatch->Hdr, stored, 0.0);
  }
  NotifyBBoxModified();
  return kOk;
}

// Walks back from `index` while the vertices belong to the same shape. For a shape that starts at
// vertex 3, index 5 gives 3. An index that the list refuses sets `first` to kNoIndex and returns
// the list's answer.
int32_t ICADEntityHatchImp::FindShapeFirstPt(uint32_t index, uint32_t* first) {
  CADEntityData_Hatch* hatch = nullptr;
  if (first == nullptr) return kInvalidArg;
  if (const int32_t answer = HatchRecord(hatch); answer != kOk) return answer;
  Contara::IRecList* list = hatch->PathVertices;
  VertexNode* node = nullptr;
  if (const int32_t answer = list->Get(index, &node); answer != kOk) {
    *first = kNoIndex;
    return answer;
  }
  const HatchFigurePt v = *VertexAt(list, node);
  *first = index;
  for (list->GetPrev(node, &node); node != nullptr && SameHatchShape(*VertexAt(list, node), v);
       list->GetPrev(node, &node))
    --*first;
  return kOk;
}

// -- Boundary entities ----------------------------------------------------------------------------

int32_t ICADEntityHatchImp::GetPathEntityCount(uint32_t* count) {
  CADEntityData_Hatch* hatch = nullptr;
  if (count == nullptr) return kInvalidArg;
  if (const int32_t answer = HatchRecord(hatch); answer != kOk) return answer;
  return hatch->PathEntities->GetCount(count);
}

int32_t ICADEntityHatchImp::GetPathEntity(uint32_t index, ICADEntity** entity) {
  CADEntityData_Hatch* hatch = nullptr;
  if (entity == nullptr) return kInvalidArg;
  *entity = nullptr;
  if (const int32_t answer = HatchRecord(hatch); answer != kOk) return answer;
  // The list's pointer slots hold runtime ids, not entity objects, so the drawing has to turn the
  // id into an entity.
  void* id = nullptr;
  if (const int32_t answer = hatch->PathEntities->GetData(index, &id); answer != kOk) return answer;
  ICADDrawingImp* drawing = DrawingImp();
  if (drawing == nullptr) return kFailed;
  return drawing->GetEntityByID(static_cast<CADEntityRuntimeID_Dummy*>(id), entity);
}

int32_t ICADEntityHatchImp::AddPathEntity(ICADEntity* entity, int32_t, uint32_t* index) {
  if (index != nullptr) *index = kNoIndex;
  CADEntityData_Hatch* hatch = nullptr;
  if (entity == nullptr) return kInvalidArg;
  if (const int32_t answer = HatchRecord(hatch); answer != kOk) return answer;
  ICADDrawingImp* drawing = DrawingImp();
  CADEntityRuntimeID_Dummy* id = nullptr;
  entity->GetID(&id);
  ICADDrawing* owner = nullptr;
  entity->GetDrawing(&owner);
  // Just the addresses are compared, so the reference from GetDrawing can be given back at once. A
  // true result also proves that `drawing` is not null, which the calls below depend on.
  const bool ours = owner != nullptr && owner == static_cast<ICADDrawing*>(drawing);
  if (owner != nullptr) owner->Release();
  if (id == nullptr || !ours) return kInvalidArg;
  {
    const Toolra::TMakeAllocSafe guard;
    if (const int32_t answer = hatch->PathEntities->Append(id, nullptr); answer != kOk) return answer;
  }
  // The id is listed and the reference made before the entity is asked for its outline; if the
  // reference fails, the id comes off the list again.
  if (const int32_t answer = drawing->AddHatchReference(id, hatch); answer != kOk) {
    hatch->PathEntities->Remove(id, 0);
    return answer;
  }
  const int32_t answer = entity->AddBoundaryToHatch(this);
  // An entity that gives no outline, such as an arc with its kNo, must not stay listed as a
  // source. The last node is removed rather than a matching id, so an earlier entry for the same
  // entity stays.
  if (answer != kOk) {
    Contara::TPtrListNodeType_Dummy* last = nullptr;
    hatch->PathEntities->GetLast(&last);
    hatch->PathEntities->RemoveNode(last, 0);
    drawing->DropHatchReference(id, hatch);
    return answer == kNotImplemented ? kNo : answer;
  }
  if (index != nullptr) {
    // The new entry is the last one, so its index is the count less one.
    hatch->PathEntities->GetCount(index);
    --*index;
  }
  return kOk;
}

int32_t ICADEntityHatchImp::MakeNonAssociative() {
  CADEntityData_Hatch* hatch = nullptr;
  if (const int32_t answer = KindRecord(hatch); answer != kOk) return answer;
  // Clears the flag alone and keeps the boundary and the settings, unlike SetIsAssociative(0),
  // which goes through Clear.
  hatch->HatchFlags &= ~kAssociative;
  return kOk;
}

} // namespace Planora
