/*
 * Makes, copies and frees entity records and the objects over them, choosing by the record's Type.
 * A new record is taken from records_, zeroed, then given header defaults and its kind's defaults
 * and lists. A copy begins as such a new record and has the source laid over it, so the two share
 * no list or text block. AllocEntityIntf makes the object on demand and keeps it in EntityIntf for
 * later calls. Records go back through FreeEntityData, which takes a selected one out of the
 * selection before its parts and memory are released.
 */
#include "Planora/ICADStdEntityCreatorImp.h"

#include "Contara/IPtrListImp.h"
#include "Contara/IRecListImp.h"
#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Planora/CADBBox.h"
#include "Planora/ICADDrawingImp.h"
#include "Planora/ICADEntityArcImp.h"
#include "Planora/ICADEntityCircleImp.h"
#include "Planora/ICADEntityHatchImp.h"
#include "Planora/ICADEntityImp.h"
#include "Planora/ICADEntityLineImp.h"
#include "Planora/ICADEntityPointImp.h"
#include "Planora/ICADEntityPolylineImp.h"
#include "Planora/ICADEntityRectImp.h"
#include "Planora/ICADEntitySplineImp.h"
#include "Planora/ICADEntitySquareImp.h"
#include "Planora/ICADEntityTextImp.h"
#include "Planora/ICADEntityTriangleImp.h"
#include "Planora/ICADEntityXLineImp.h"
#include "Planora/TCADAllocGuard.h"
#include "Stripel/HatchRecords.h"
#include "Toolra/TMakeAllocSafe.h"

#include <cstdlib>
#include <cstring>
#include <tuple>

namespace Planora {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT2D;
using Toolra::NewNoThrow;

const char* const ICADStdEntityCreatorImp::ClassID = "ICADStdEntityCreatorImp";

namespace {

constexpr uint32_t kNoPointLimit = 0xFFFFFFFF;
constexpr uint32_t kNewEntityFlags = kCADFlagEntityZ | kCADFlagHasZ;
constexpr uint8_t kNewSplineDegree = 4;
constexpr int32_t kNewTextHeight = 12;
constexpr uint32_t kNewTextStyle = 2; // size unit 2, every other bit clear

// Nothing is checked here: the caller must already know that Type matches Kind and that Size
// covers it.
template <class Kind>
Kind& As(CADEntityDataHdr* record) {
  return *reinterpret_cast<Kind*>(record);
}
template <class Kind>
const Kind& As(const CADEntityDataHdr* record) {
  return *reinterpret_cast<const Kind*>(record);
}

// Writes the kind's defaults after the header and makes its lists; a list that cannot be made:
// kOutOfMemory, whatever was made stays for FreeOwnedParts.
int32_t InitTail(CADEntityDataHdr* record, void* creator) {
  // Only values other than zero are written, because AllocEntityData has zeroed the whole record.
  // The defaults therefore depend on that memset as much as on this switch.
  switch (record->Type) {
  // P1 stays at (0, 0), so a new line runs from (0, 0) to (1, 1) and has a direction from the
  // start.
  case kCADKindLine: As<CADEntityData_Line>(record).P2 = {1.0, 1.0}; return kOk;
  // With Center left at (0, 0) the new radius is the distance to (1, 1), about 1.414.
  case kCADKindCircle: As<CADEntityData_Circle>(record).RadiusPt = {1.0, 1.0}; return kOk;
  case kCADKindArc: {
    auto& arc = As<CADEntityData_Arc>(record);
    arc.P2 = {1.0, 1.0};
    arc.P3 = {-1.0, -1.0};
    return kOk;
  }
  case kCADKindTriangle: {
    auto& triangle = As<CADEntityData_Triangle>(record);
    triangle.V[1] = {1.0, 1.0};
    triangle.V[2] = {-1.0, -1.0};
    return kOk;
  }
  case kCADKindXLine: As<CADEntityData_XLine>(record).P2 = {1.0, 1.0}; return kOk;
  case kCADKindText: {
    auto& text = As<CADEntityData_Text>(record);
    text.P2 = {1.0, 1.0};
    std::strcpy(text.FontFace, "Arial");
    text.FontHeight = kNewTextHeight;
    text.FontStyle = kNewTextStyle;
    return kOk;
  }
  case kCADKindPolyline: {
    auto& polyline = As<CADEntityData_Polyline>(record);
    polyline.MaxPtCount = kNoPointLimit;
    polyline.Vertices = NewNoThrow<Contara::IRecListImp>(uint32_t{sizeof(CADEntityPolylineVertex)});
    if (polyline.Vertices == nullptr) return kOutOfMemory;
    polyline.Vertices->SetClearProc(ICADStdEntityCreatorImp::ClearProc_PolylineVertex, creator);
    return kOk;
  }
  case kCADKindSpline: {
    auto& spline = As<CADEntityData_Spline>(record);
    spline.MaxPtCount = kNoPointLimit;
    spline.Degree = kNewSplineDegree;
    spline.CtrlPoints = NewNoThrow<Contara::IPtrListImp>();
    if (spline.CtrlPoints == nullptr) return kOutOfMemory;
    // The list stores pointers to separately allocated points, so it needs a procedure that
    // deletes them; the polyline's list stores whole vertices and its procedure does nothing.
    spline.CtrlPoints->SetClearProc(ICADStdEntityCreatorImp::ClearProc_SplineVertex, creator);
    return kOk;
  }
  case kCADKindHatch: {
    auto& hatch = As<CADEntityData_Hatch>(record);
    hatch.HatchScaleFactor = 1.0;
    hatch.PathEntities = NewNoThrow<Contara::IPtrListImp>();
    if (hatch.PathEntities == nullptr) return kOutOfMemory;
    hatch.PathVertices = NewNoThrow<Contara::IRecListImp>(uint32_t{sizeof(Stripel::HatchFigurePt)});
    return hatch.PathVertices == nullptr ? kOutOfMemory : kOk;
  }
  default: return kOk; // point, rectangle, square: all zero
  }
}

// Frees the lists and text the record owns (a record below its kind's size owns nothing we can read).
void FreeOwnedParts(CADEntityDataHdr* record) {
  // A kind without a record size gives 0 here, so the test lets it pass and the switch frees
  // nothing for it.
  if (record->Size < CADEntityRecordSize(record->Type)) return;
  switch (record->Type) {
  case kCADKindPolyline: Fundal::StdClassFree(As<CADEntityData_Polyline>(record).Vertices); return;
  case kCADKindSpline: Fundal::StdClassFree(As<CADEntityData_Spline>(record).CtrlPoints); return;
  // Matches the array allocation in CopyText; a text without a string holds null, which delete[]
  // accepts.
  case kCADKindText: delete[] As<CADEntityData_Text>(record).Text; return;
  case kCADKindHatch:
    Fundal::StdClassFree(As<CADEntityData_Hatch>(record).PathEntities);
    Fundal::StdClassFree(As<CADEntityData_Hatch>(record).PathVertices);
    return;
  default: return;
  }
}

// The kind's fields after the header byte for byte, except the copy's own lists and text, which stay.
template <class Kind, class... Owned>
void CopyPlainFields(const CADEntityDataHdr* source, CADEntityDataHdr* copy, Owned Kind::*... owned) {
  Kind& target = As<Kind>(copy);
  // The copy's own pointers are saved by value before the memcpy writes the source's over them.
  // Without this both records would own the same lists or text and free them twice, and the copy's
  // new lists would be lost.
  const auto fresh = std::make_tuple(target.*owned...);
  std::memcpy(reinterpret_cast<char*>(copy) + sizeof(CADEntityDataHdr),
              reinterpret_cast<const char*>(source) + sizeof(CADEntityDataHdr),
              sizeof(Kind) - sizeof(CADEntityDataHdr));
  std::tie(target.*owned...) = fresh;
}

// Gives the copy its own point for each source point, in list order. On failure the points already
// appended stay in the copy's list, and CloneEntityData then frees the whole record.
int32_t CopySplinePoints(Contara::IPtrList* source, Contara::IPtrList* copy) {
  if (source == nullptr) return kOk;
  Contara::TPtrListNodeType_Dummy* node = nullptr;
  source->GetFirst(&node);
  for (; node != nullptr; source->GetNext(node, &node)) {
    void* item = nullptr;
    source->GetDataEx(node, &item);
    auto* point = NewNoThrow<T_POINT2D>(*static_cast<const T_POINT2D*>(item));
    if (point == nullptr) return kOutOfMemory;
    if (const int32_t answer = copy->Append(point, nullptr); answer != kOk) {
      // A point that was not appended belongs to no list, so it must be deleted here.
      delete point;
      return answer;
    }
  }
  return kOk;
}

// A null source leaves the copy's pointer as it was, null in a fresh record. The terminator is
// copied too: "abc" has length 3 and takes 4 bytes.
int32_t CopyText(const char* source, char*& copy) {
  if (source == nullptr) return kOk;
  const size_t length = std::strlen(source);
  copy = Toolra::NewArrayNoThrow<char>(length + 1);
  if (copy == nullptr) return kOutOfMemory;
  std::memcpy(copy, source, length + 1);
  return kOk;
}

// A source without a list counts as an empty one: the copy keeps its new, empty list.
template <class List>
int32_t CopyList(List* source, List* copy) {
  return source == nullptr ? kOk : copy->Copy(source);
}

// Copies the kind's fields of `source` into the fresh `copy` of the same kind, lists and text deeply.
int32_t CopyTail(const CADEntityDataHdr* source, CADEntityDataHdr* copy) {
  const uint32_t size = CADEntityRecordSize(copy->Type);
  if (size == 0) return kNotImplemented;
  // The source must hold all fields of its kind, or the copies below would read past its end. A
  // larger source is accepted, and its extra bytes are left behind.
  if (source->Size < size) return kInvalidArg;
  switch (copy->Type) {
  case kCADKindPolyline:
    CopyPlainFields(source, copy, &CADEntityData_Polyline::Vertices);
    return CopyList(As<CADEntityData_Polyline>(source).Vertices, As<CADEntityData_Polyline>(copy).Vertices);
  case kCADKindSpline:
    CopyPlainFields(source, copy, &CADEntityData_Spline::CtrlPoints);
    return CopySplinePoints(As<CADEntityData_Spline>(source).CtrlPoints,
                            As<CADEntityData_Spline>(copy).CtrlPoints);
  case kCADKindText:
    CopyPlainFields(source, copy, &CADEntityData_Text::Text);
    return CopyText(As<CADEntityData_Text>(source).Text, As<CADEntityData_Text>(copy).Text);
  case kCADKindHatch: {
    CopyPlainFields(source, copy, &CADEntityData_Hatch::PathEntities, &CADEntityData_Hatch::PathVertices);
    const auto& from = As<CADEntityData_Hatch>(source);
    auto& to = As<CADEntityData_Hatch>(copy);
    if (const int32_t answer = CopyList(from.PathEntities, to.PathEntities); answer != kOk) return answer;
    return CopyList(from.PathVertices, to.PathVertices);
  }
  default:
    // These kinds hold no list or text to duplicate, so a flat copy is enough. The header is
    // skipped because CloneEntityData has already copied and adjusted it.
    std::memcpy(reinterpret_cast<char*>(copy) + sizeof(CADEntityDataHdr),
                reinterpret_cast<const char*>(source) + sizeof(CADEntityDataHdr),
                size - sizeof(CADEntityDataHdr));
    return kOk;
  }
}

// The object of the kind's class over the record, or null when memory runs out.
ICADEntity* MakeEntityObject(ICADDrawing* drawing, CADEntityDataHdr* record) {
  switch (record->Type) {
  case kCADKindPoint: return NewNoThrow<ICADEntityPointImp>(drawing, record);
  case kCADKindLine: return NewNoThrow<ICADEntityLineImp>(drawing, record);
  case kCADKindPolyline: return NewNoThrow<ICADEntityPolylineImp>(drawing, record);
  case kCADKindRect: return NewNoThrow<ICADEntityRectImp>(drawing, record);
  case kCADKindSquare: return NewNoThrow<ICADEntitySquareImp>(drawing, record);
  case kCADKindCircle: return NewNoThrow<ICADEntityCircleImp>(drawing, record);
  case kCADKindArc: return NewNoThrow<ICADEntityArcImp>(drawing, record);
  case kCADKindTriangle: return NewNoThrow<ICADEntityTriangleImp>(drawing, record);
  case kCADKindText: return NewNoThrow<ICADEntityTextImp>(drawing, record);
  case kCADKindXLine: return NewNoThrow<ICADEntityXLineImp>(drawing, record);
  case kCADKindSpline: return NewNoThrow<ICADEntitySplineImp>(drawing, record);
  case kCADKindHatch: return NewNoThrow<ICADEntityHatchImp>(drawing, record);
  default: return nullptr; // AllocEntityIntf makes objects only of the kinds above
  }
}

} // namespace

ICADStdEntityCreatorImp::ICADStdEntityCreatorImp(ICADDrawing* drawing) : drawing_(drawing) {}

// Identifiers are compared by the address of ClassID, not by its text.
void* ICADStdEntityCreatorImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<ICADEntityCreator*>(this);
  return IStdInterfaceImp::CastTo(classId);
}

// Size must be set beforehand, since it is tested first. Type, Size and AppID are left untouched,
// so the caller has to fill them.
int32_t ICADStdEntityCreatorImp::InitEntityDataHdr(CADEntityDataHdr* record) {
  if (record == nullptr || record->Size < sizeof(CADEntityDataHdr)) return kInvalidArg;
  record->Flags = kNewEntityFlags;
  std::memset(record->AppData, 0, sizeof record->AppData);
  record->RuntimeID = nullptr;
  record->EntityIntf = nullptr;
  record->SelPrev = nullptr;
  record->SelNext = nullptr;
  record->Layer = 0;
  record->Color = 0;
  std::strcpy(record->LineStyle, kCADStyleContinuous);
  record->LineWidth = 0;
  record->Z = 0.0;
  record->ZElevation = 0.0;
  EmptyBBox(record->BBox);
  return kOk;
}

// Answers kNo for a kind without a record size; CloneEntityData and NewEntity turn that into their
// own error codes.
int32_t ICADStdEntityCreatorImp::AllocEntityData(uint32_t kind, uint32_t appId, CADEntityDataHdr** record) {
  if (record == nullptr) return kInvalidArg;
  *record = nullptr;
  const uint32_t size = CADEntityRecordSize(kind);
  if (size == 0) return kNo;
  Toolra::TMakeAllocSafe guard;
  // The test hook is asked once per record, as for a heap block of its own.
  auto* made =
      Fundal::AllocationShouldFail() ? nullptr : static_cast<CADEntityDataHdr*>(records_.Take(size));
  if (made == nullptr) return kOutOfMemory;
  // Zeroing also makes a failed InitTail recoverable: a list not yet made is null rather than
  // garbage when FreeOwnedParts reads it.
  std::memset(static_cast<void*>(made), 0, size);
  // Size and Type come before the two initialisers: InitEntityDataHdr refuses a small Size, and
  // InitTail chooses by Type.
  made->Size = size;
  made->Type = static_cast<uint16_t>(kind);
  made->AppID = appId;
  InitEntityDataHdr(made);
  if (const int32_t answer = InitTail(made, this); answer != kOk) {
    // A hatch can fail with its first list made and its second missing, so the parts go before the
    // record itself is given back.
    FreeOwnedParts(made);
    records_.Give(made);
    return answer;
  }
  *record = made;
  return kOk;
}

int32_t ICADStdEntityCreatorImp::CloneEntityData(const CADEntityDataHdr* source, CADEntityDataHdr** copy) {
  if (source == nullptr || source->Size < sizeof(CADEntityDataHdr) || copy == nullptr) return kInvalidArg;
  *copy = nullptr;
  CADEntityDataHdr* made = nullptr;
  if (const int32_t answer = AllocEntityData(source->Type, source->AppID, &made); answer != kOk)
    return answer == kNo ? kNotImplemented : answer;
  // The header copy brings the source's Size along, but the new block has only its kind's size.
  // With a source of 300 bytes and a kind of 200, Size must remain 200 or later checks would trust
  // bytes that are not there.
  const uint32_t size = made->Size;
  std::memcpy(static_cast<void*>(made), source, sizeof(CADEntityDataHdr));
  made->Size = size;
  made->Flags &= ~kCADFlagsClearedByCopy;
  // These fields tie a record to its own identity, object and neighbours in the selection. A kept
  // EntityIntf would make AllocEntityIntf hand out the source's object for the copy.
  made->RuntimeID = nullptr;
  made->EntityIntf = nullptr;
  made->SelPrev = nullptr;
  made->SelNext = nullptr;
  Toolra::TMakeAllocSafe guard;
  if (const int32_t answer = CopyTail(source, made); answer != kOk) {
    // Frees the partly filled lists as well; the caller's pointer is still null.
    FreeEntityData(made);
    return answer;
  }
  *copy = made;
  return kOk;
}

int32_t ICADStdEntityCreatorImp::FreeEntityData(CADEntityDataHdr* record) {
  if (record == nullptr || record->Size < sizeof(CADEntityDataHdr)) return kInvalidArg;
  if ((record->Flags & kCADFlagSelected) != 0) {
    // Unselecting goes through the entity object, which is made now if the record has none. Either
    // way one reference is gained, and the Release below gives it back.
    if (AllocEntityIntf(record) == kOk) {
      ICADEntity* entity = record->EntityIntf;
      entity->Unselect();
      entity->Release();
    }
    // Without an entity object the record still leaves the set: a freed record must never stay in it.
    auto* drawing = drawing_ == nullptr
                        ? nullptr
                        : static_cast<ICADDrawingImp*>(drawing_->CastTo(&ICADDrawingImp::ImpClassID));
    // The flag is read again because Unselect may have cleared it; only a record still marked is
    // removed directly.
    if ((record->Flags & kCADFlagSelected) != 0 && drawing != nullptr)
      drawing->RemoveEntityFromSelection(record, 1);
  }
  // Must precede Give, as it reads Size, Type and the owned pointers from the record.
  FreeOwnedParts(record);
  records_.Give(record);
  return kOk;
}

// Each kOk gives the caller one reference to release, whether the object was found or newly made.
// Repeated calls on a record answer the same object while EntityIntf is set.
int32_t ICADStdEntityCreatorImp::AllocEntityIntf(CADEntityDataHdr* record) {
  if (record == nullptr || record->Size < sizeof(CADEntityDataHdr)) return kInvalidArg;
  if (record->EntityIntf != nullptr) {
    record->EntityIntf->AddRef();
    return kOk;
  }
  const uint32_t size = CADEntityRecordSize(record->Type);
  if (size == 0) return kNo;
  // A short record is refused because an object of its kind would work on fields beyond the
  // record's end.
  if (record->Size < size) return kInvalidArg;
  const TCADAllocGuard guard;
  ICADEntity* entity = MakeEntityObject(drawing_, record);
  if (entity == nullptr) return kOutOfMemory;
  record->EntityIntf = entity;
  entity->SetOwner(drawing_);
  return kOk;
}

// Makes record and object together. On success the object is reached through the record's
// EntityIntf, with its first reference left to the caller; if the object cannot be made, the
// record is freed too.
int32_t ICADStdEntityCreatorImp::NewEntity(uint32_t kind, uint32_t appId, CADEntityDataHdr** record) {
  if (record == nullptr) return kInvalidArg;
  *record = nullptr;
  CADEntityDataHdr* made = nullptr;
  if (const int32_t answer = AllocEntityData(kind, appId, &made); answer != kOk)
    return answer == kNo ? kInvalidArg : answer;
  if (const int32_t answer = AllocEntityIntf(made); answer != kOk) {
    FreeEntityData(made);
    return answer == kNo ? kInvalidArg : answer;
  }
  *record = made;
  return kOk;
}

// Vertices lie inside the list's own records, so there is nothing separate to free.
void ICADStdEntityCreatorImp::ClearProc_PolylineVertex(void*, Contara::TRecListNodeType_Dummy*, void*) {}

// Counterpart of the allocation in CopySplinePoints: every point put into a spline's list must
// come from a single new of T_POINT2D, or this delete is invalid.
void ICADStdEntityCreatorImp::ClearProc_SplineVertex(void* point, Contara::TPtrListNodeType_Dummy*, void*) {
  delete static_cast<T_POINT2D*>(point);
}

} // namespace Planora
