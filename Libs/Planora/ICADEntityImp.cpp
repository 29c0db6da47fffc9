/*
 * Carries the behaviour that drawing entities share: reading and changing the common header of a
 * record, resolving layer and block settings, selection, grip handles, Z and the bounding box. An
 * object is a thin front on two pointers, record_ and drawing_; the data stays in the record, and
 * its destructor does not free it. Setters that can move the box end in Changed, which marks the
 * entity and runs the virtual CalcBBox; a kind hands its corners to SetBoxOf, and
 * NotifyBBoxModified passes the news to the drawing. Geometry answers kNotImplemented here until a
 * kind overrides it. After DetachFromDrawing the object remains callable, but whatever needs the
 * record or the drawing answers kFailed.
 */
#include "Planora/ICADEntityImp.h"

#include "Fundal/DSStruct.h"
#include "Fundal/TRefPtr.h"
#include "Planora/CADBBox.h"
#include "Planora/ICADDrawingImp.h"
#include "Planora/ICADLayers.h"
#include "Trigal/TrxVect2D.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace Planora {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;

// CastTo compares the addresses of these two variables, so their text plays no part in finding an
// interface.
const char* const ICADEntityImp::ClassID = "ICADEntityImp";
const char* const ICADEntityImp::ImpClassID = "ICADEntityImp object";

namespace {

// A Z counts only with both bits set: kCADFlagEntityZ says that the entity can carry one,
// kCADFlagHasZ that it has one now.
constexpr uint32_t kZBits = kCADFlagEntityZ | kCADFlagHasZ;

bool HasEntityZ(const CADEntityDataHdr& record) { return (record.Flags & kZBits) == kZBits; }

// Copies a name of at most 255 characters (the stored field may lack its terminator) into a caller's
// 256-character buffer and/or its length.
void CopyName(const char* name, char* buffer, uint32_t* length) {
  // The limit of 255 keeps the read inside an unterminated field and leaves buffer[255] for the
  // terminator; the length reported excludes that terminator.
  const size_t n = strnlen(name, kCADLineStyleChars - 1);
  if (buffer != nullptr) {
    std::memcpy(buffer, name, n);
    buffer[n] = '\0';
  }
  if (length != nullptr) *length = static_cast<uint32_t>(n);
}

// Names differ only when they differ beyond letter case, and the bound stops the comparison at the
// end of a full field.
bool SameName(const char* a, const char* b) { return strncasecmp(a, b, kCADLineStyleChars) == 0; }

// Compares the given members of two records seen as Kind. A record shorter than Kind does not hold
// those members, so there is nothing to compare and the answer is true. Only the size of `a` is
// tested, so the caller must have found both sizes equal first, as IsImageOf does.
template <class Kind, class... Pointers>
bool SameFields(const CADEntityDataHdr& a, const CADEntityDataHdr& b, Pointers Kind::*... fields) {
  if (a.Size < sizeof(Kind)) return true;
  const auto& ka = reinterpret_cast<const Kind&>(a);
  const auto& kb = reinterpret_cast<const Kind&>(b);
  return ((ka.*fields == kb.*fields) && ...);
}

// A record image may be written over the linked record only when everything the drawing and the
// creator keep in it is the same: otherwise the selection set or the owned lists would be corrupted
// (a stale image frees twice).
bool IsImageOf(const CADEntityDataHdr& image, const CADEntityDataHdr& linked) {
  // The XOR leaves the bits in which the flags differ, and only the selected bit is tested: an
  // image may bring other flags, but it may not select or unselect behind the back of the
  // SelPrev/SelNext chain.
  if (image.Size != linked.Size || image.RuntimeID != linked.RuntimeID ||
      image.EntityIntf != linked.EntityIntf || image.SelPrev != linked.SelPrev ||
      image.SelNext != linked.SelNext || ((image.Flags ^ linked.Flags) & kCADFlagSelected) != 0)
    return false;
  switch (linked.Type) {
  case kCADKindPolyline: return SameFields(image, linked, &CADEntityData_Polyline::Vertices);
  case kCADKindSpline: return SameFields(image, linked, &CADEntityData_Spline::CtrlPoints);
  case kCADKindText: return SameFields(image, linked, &CADEntityData_Text::Text);
  case kCADKindHatch:
    return SameFields(image, linked, &CADEntityData_Hatch::PathEntities) &&
           SameFields(image, linked, &CADEntityData_Hatch::PathVertices);
  default: return true;
  }
}

} // namespace

ICADEntityImp::ICADEntityImp(ICADDrawing* drawing, CADEntityDataHdr* record)
    : drawing_(drawing == nullptr
                   ? nullptr
                   : static_cast<ICADDrawingImp*>(drawing->CastTo(&ICADDrawingImp::ImpClassID))),
      record_(record) {}

// The record's back pointer is cleared only if it still names this object; a record that has since
// been given another object keeps that one.
ICADEntityImp::~ICADEntityImp() {
  if (record_ != nullptr && record_->EntityIntf == static_cast<ICADEntity*>(this))
    record_->EntityIntf = nullptr;
}

// The result is a void pointer, so the caller must cast it to exactly the type belonging to the id
// it asked for: ICADEntity for ClassID, ICADEntityImp for ImpClassID. The two addresses may
// differ.
void* ICADEntityImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<ICADEntity*>(this);
  if (classId == &ImpClassID) return this;
  return IStdDataInterfaceImp::CastTo(classId);
}

// Writes one header field and marks the entity modified, but only if the value really changes. The
// box is not recalculated, so this suits fields such as layer, colour and width and not those that
// enter the box, which go through Changed.
template <class T>
int32_t ICADEntityImp::Store(T CADEntityDataHdr::*field, T value) {
  if (record_ == nullptr) return kFailed;
  if (record_->*field == value) return kOk;
  record_->*field = value;
  SetModified(1);
  return kOk;
}

namespace {
// The out pointer is checked before the record, so a null one gives kInvalidArg even on a detached
// entity. On kFailed the caller's variable keeps its old value.
template <class T>
int32_t Load(const CADEntityDataHdr* record, T CADEntityDataHdr::*field, T* out) {
  if (out == nullptr) return kInvalidArg;
  if (record == nullptr) return kFailed;
  *out = record->*field;
  return kOk;
}
} // namespace

// -- Record and identity -----------------------------------------------------------------------

int32_t ICADEntityImp::GetDrawing(ICADDrawing** drawing) {
  if (drawing == nullptr) return kInvalidArg;
  *drawing = drawing_;
  // The caller receives a reference of its own and must release it. Without a drawing the answer
  // is still kOk, with a null pointer.
  if (drawing_ != nullptr) drawing_->AddRef();
  return kOk;
}

int32_t ICADEntityImp::GetEntityData(CADEntityDataHdr** record) {
  if (record == nullptr) return kInvalidArg;
  *record = record_;
  return kOk;
}

// Works in two ways. With copy 0, or with a null record, the object merely points at the other
// record: nothing is copied, marked or announced, and neither record's EntityIntf is touched.
// Otherwise the contents are written over the linked record, which stays where it is, so pointers
// to it remain valid.
int32_t ICADEntityImp::SetEntityData(CADEntityDataHdr* record, int32_t copy) {
  if (record != nullptr && record->Size < sizeof(CADEntityDataHdr)) return kInvalidArg;
  if (copy == 0 || record == nullptr) {
    record_ = record;
    return kOk;
  }
  if (record_ == nullptr || !IsImageOf(*record, *record_)) return kInvalidArg;
  // IsImageOf has found both sizes equal, so the linked record's size bounds the read as well as
  // the write.
  std::memcpy(static_cast<void*>(record_), record, record_->Size);
  // The image may bring another box (an undo does): the drawing must not go on finding the old one.
  NotifyBBoxModified();
  return kOk;
}

int32_t ICADEntityImp::GetID(CADEntityRuntimeID_Dummy** id) {
  if (id == nullptr) return kInvalidArg;
  *id = nullptr;
  if (record_ == nullptr) return kFailed;
  *id = record_->RuntimeID;
  return kOk;
}

int32_t ICADEntityImp::GetIntfID(uint16_t* kind) { return Load(record_, &CADEntityDataHdr::Type, kind); }
int32_t ICADEntityImp::GetAppID(uint32_t* appId) { return Load(record_, &CADEntityDataHdr::AppID, appId); }

// Unlike the setters built on Store, this does not mark the entity modified.
int32_t ICADEntityImp::SetAppID(uint32_t appId) {
  if (record_ == nullptr) return kFailed;
  record_->AppID = appId;
  return kOk;
}

int32_t ICADEntityImp::GetAppData(uint32_t index, uintptr_t* value) {
  if (value == nullptr) return kInvalidArg;
  *value = 0;
  // There are four slots, 0 to 3. The value has already been zeroed, so a refused index or a
  // missing record leaves the caller with 0.
  if (index > 3) return kInvalidArg;
  if (record_ == nullptr) return kFailed;
  *value = record_->AppData[index];
  return kOk;
}

int32_t ICADEntityImp::SetAppData(uint32_t index, uintptr_t value, int32_t mark) {
  if (index > 3) return kInvalidArg;
  if (record_ == nullptr) return kFailed;
  record_->AppData[index] = value;
  // The caller decides whether its private data counts as a modification of the entity.
  if (mark != 0) SetModified(1);
  return kOk;
}

// -- Flags and selection ---------------------------------------------------------------------------

int32_t ICADEntityImp::CheckFlag(uint32_t mask) {
  if (record_ == nullptr) return kFailed;
  // For the suppressed mask one set bit is enough. Any other mask needs all its bits: flags 0x1
  // against mask 0x3 give kNo.
  if (mask == kCADFlagsSuppressed) return (record_->Flags & mask) != 0 ? kOk : kNo;
  return (record_->Flags & mask) == mask ? kOk : kNo;
}

int32_t ICADEntityImp::ChangeFlag(uint32_t mask, int32_t set) {
  if (record_ == nullptr) return kFailed;
  // The selected bit belongs to the drawing's linked selection. Changing it here would leave the
  // bit and the chain at odds, so it is dropped from the mask; Select and Unselect are the way to
  // change it.
  mask &= ~kCADFlagSelected;
  // An entity that can no longer be selected leaves the selection rather than stay in it unseen.
  if (set != 0 && (mask & kCADFlagsUnselectable) != 0 && (record_->Flags & kCADFlagSelected) != 0) Unselect();
  // Has to be read before the flags change, because the notice below depends on the step from
  // suppressed to not suppressed.
  const bool wasSuppressed = (record_->Flags & kCADFlagsSuppressed) != 0;
  if (set != 0)
    record_->Flags |= mask;
  else
    record_->Flags &= ~mask;
  // Brings the Z bits back in line after each change, whatever the mask held. Setting
  // kCADFlagWithoutZ removes both; clearing it again restores only kCADFlagEntityZ, so HasZ then
  // answers kNo until a Z is set, although the number in record_->Z was never erased.
  if ((record_->Flags & kCADFlagWithoutZ) != 0)
    record_->Flags &= ~kZBits;
  else
    record_->Flags |= kCADFlagEntityZ;
  // The box may have changed unheard while suppressed: it is announced now.
  if (wasSuppressed && (record_->Flags & kCADFlagsSuppressed) == 0) NotifyBBoxModified();
  return kOk;
}

int32_t ICADEntityImp::CheckSelected() { return CheckFlag(kCADFlagSelected); }

int32_t ICADEntityImp::Select(int32_t exclusive) {
  if (record_ == nullptr || drawing_ == nullptr) return kFailed;
  return drawing_->SelectThisEntity(record_, exclusive);
}

int32_t ICADEntityImp::Unselect() {
  if (record_ == nullptr || drawing_ == nullptr) return kFailed;
  return drawing_->UnselectThisEntity(record_);
}

// -- Layer, colour, line style and width -------------------------------------------------------------

namespace {

// The record's layer as a zeroed record when the table does not have it; the drawing's failure to
// hand out its table is answered.
int32_t ReadLayer(ICADDrawingImp* drawing, uint32_t index, CADLayerSettings& layer) {
  layer = CADLayerSettings{};
  layer.Size = sizeof layer;
  if (drawing == nullptr) return kFailed;
  ICADLayers* layers = nullptr;
  if (const int32_t answer = drawing->GetLayers(&layers); answer != kOk) return answer;
  // Adopt takes over the reference that GetLayers handed out, so the table is released when the
  // function returns.
  const auto held = Fundal::TRefPtr<ICADLayers>::Adopt(layers);
  // The answer is ignored on purpose of the zeroed record: an index that the table lacks still
  // ends in kOk.
  layers->GetLayer(index, &layer);
  return kOk;
}

} // namespace

int32_t ICADEntityImp::GetLayerIndex(uint32_t* layer) {
  return Load(record_, &CADEntityDataHdr::Layer, layer);
}
int32_t ICADEntityImp::SetLayerIndex(uint32_t layer) { return Store(&CADEntityDataHdr::Layer, layer); }
int32_t ICADEntityImp::GetColor(uint32_t* color) { return Load(record_, &CADEntityDataHdr::Color, color); }
int32_t ICADEntityImp::SetColor(uint32_t color) { return Store(&CADEntityDataHdr::Color, color); }

// Follows the colour one step: to the layer, to the fixed block colour, or to the record's own
// value. If the layer table cannot be read, *color still receives kCADColorOfBlock along with the
// failure, whereas ResolveLineStyle and ResolveLineWidth leave their outputs alone.
int32_t ICADEntityImp::ResolveColorValue(uint32_t* color) {
  if (color == nullptr) return kInvalidArg;
  if (record_ == nullptr) return kFailed;
  switch (record_->Color) {
  case kCADColorByLayer: {
    CADLayerSettings layer;
    const int32_t answer = ReadLayer(drawing_, record_->Layer, layer);
    *color = answer == kOk ? layer.Color : kCADColorOfBlock;
    return answer;
  }
  case kCADColorByBlock: *color = kCADColorOfBlock; return kOk;
  default: *color = record_->Color; return kOk;
  }
}

int32_t ICADEntityImp::GetLineStyle(char* buffer, uint32_t* length) {
  if (buffer == nullptr && length == nullptr) return kInvalidArg;
  if (record_ == nullptr) return kFailed;
  CopyName(record_->LineStyle, buffer, length);
  return kOk;
}

int32_t ICADEntityImp::SetLineStyle(const char* name) {
  if (name == nullptr) return kInvalidArg;
  if (record_ == nullptr) return kFailed;
  // A name that differs only in case is no change: setting "dashed" over "DASHED" keeps the stored
  // spelling and does not mark the entity.
  if (SameName(name, record_->LineStyle)) return kOk;
  // Clearing the whole field first removes the tail of a longer old name and, with at most 255
  // characters copied, guarantees the terminator.
  std::memset(record_->LineStyle, 0, kCADLineStyleChars);
  std::memcpy(record_->LineStyle, name, strnlen(name, kCADLineStyleChars - 1));
  SetModified(1);
  return kOk;
}

// The by-layer and by-block names are matched without regard to case. A layer missing from the
// table yields an empty name of length 0, since ReadLayer hands back a zeroed record.
int32_t ICADEntityImp::ResolveLineStyle(char* buffer, uint32_t* length) {
  if (buffer == nullptr && length == nullptr) return kInvalidArg;
  if (record_ == nullptr) return kFailed;
  if (SameName(record_->LineStyle, kCADStyleByLayer)) {
    CADLayerSettings layer;
    if (const int32_t answer = ReadLayer(drawing_, record_->Layer, layer); answer != kOk) return answer;
    CopyName(layer.LineStyle, buffer, length);
  } else if (SameName(record_->LineStyle, kCADStyleByBlock)) {
    CopyName(kCADStyleContinuous, buffer, length);
  } else {
    CopyName(record_->LineStyle, buffer, length);
  }
  return kOk;
}

int32_t ICADEntityImp::GetLineWidth(int16_t* width) {
  return Load(record_, &CADEntityDataHdr::LineWidth, width);
}
int32_t ICADEntityImp::SetLineWidth(int16_t width) { return Store(&CADEntityDataHdr::LineWidth, width); }

// Resolves like the line style; a layer missing from the table gives width 0 with kOk.
int32_t ICADEntityImp::ResolveLineWidth(int16_t* width) {
  if (width == nullptr) return kInvalidArg;
  if (record_ == nullptr) return kFailed;
  switch (record_->LineWidth) {
  case kCADWidthByLayer: {
    CADLayerSettings layer;
    if (const int32_t answer = ReadLayer(drawing_, record_->Layer, layer); answer != kOk) return answer;
    *width = layer.LineWidth;
    return kOk;
  }
  case kCADWidthByBlock: *width = kCADWidthOfBlock; return kOk;
  default: *width = record_->LineWidth; return kOk;
  }
}

// -- Grip handles ------------------------------------------------------------------------------------

int32_t ICADEntityImp::GetNumHandles(uint32_t* count) { return CountOut(count, 0); }

int32_t ICADEntityImp::GetHandleInfo(uint32_t, CADEntityHandleInfo* info) {
  if (!IsHandleInfo(info)) return kInvalidArg;
  Fundal::DSStructInit(info);
  return kNotImplemented;
}

int32_t ICADEntityImp::HandleMoved(const CADEntityHandleInfo* info) {
  return IsHandleInfo(info) ? kNotImplemented : kInvalidArg;
}

int32_t ICADEntityImp::ReleaseHandleInfo(CADEntityHandleInfo* info) {
  return IsHandleInfo(info) ? kOk : kInvalidArg;
}

// The common start of a kind's GetHandleInfo. All checks come before the structure is initialised,
// so a refused call leaves it untouched; with a count of 4 the indices 0 to 3 pass. The flags are
// assigned here, so neighbours must be added afterwards.
int32_t ICADEntityImp::BeginHandleInfo(uint32_t index, uint32_t count, uint32_t type,
                                       const T_POINT2D& position, CADEntityHandleInfo* info) const {
  if (!IsHandleInfo(info)) return kInvalidArg;
  if (record_ == nullptr) return kFailed;
  if (index >= count) return kInvalidArg;
  Fundal::DSStructInit(info);
  info->runtimeID = record_->RuntimeID;
  info->index = index;
  info->type = type;
  info->flags = kCADHandleOfKind;
  info->position = position;
  info->Z = record_->Z;
  info->ZElevation = record_->ZElevation;
  return kOk;
}

void ICADEntityImp::SetFirstNeighbour(CADEntityHandleInfo& info, uint32_t index, const T_POINT2D& position,
                                      uint32_t type) {
  // The bit is added to the flags that BeginHandleInfo set; called before it, the neighbour would
  // be wiped out.
  info.flags |= kCADHandleFirstNeighbour;
  info.firstIndex = index;
  info.firstPosition = position;
  info.firstType = type;
}

void ICADEntityImp::SetSecondNeighbour(CADEntityHandleInfo& info, uint32_t index, const T_POINT2D& position,
                                       uint32_t type) {
  info.flags |= kCADHandleSecondNeighbour;
  info.secondIndex = index;
  info.secondPosition = position;
  info.secondType = type;
}

// -- Z ---------------------------------------------------------------------------------------------------

int32_t ICADEntityImp::GetZ(double* z) {
  if (z == nullptr) return kInvalidArg;
  *z = 0.0;
  if (record_ == nullptr || !HasEntityZ(*record_)) return kFailed;
  *z = record_->Z;
  return kOk;
}

// Gives the entity a Z and sets both Z bits with it, so that GetZ will report the value.
int32_t ICADEntityImp::SetZ(double z) {
  if (record_ == nullptr) return kFailed;
  // Comparing the number alone would not do. SetNoZ leaves record_->Z in place, so after SetZ(5)
  // and SetNoZ a second SetZ(5) finds 5 stored but must still set the flag again.
  if (HasEntityZ(*record_) && record_->Z == z) return kOk;
  record_->Flags |= kZBits;
  record_->Z = z;
  return Changed();
}

// Only the flag goes; the stored number stays. An entity that cannot carry a Z gives kFailed, one
// that has none already gives kOk without being marked.
int32_t ICADEntityImp::SetNoZ() {
  if (record_ == nullptr || (record_->Flags & kCADFlagEntityZ) == 0) return kFailed;
  if ((record_->Flags & kCADFlagHasZ) == 0) return kOk;
  record_->Flags &= ~kCADFlagHasZ;
  return Changed();
}

int32_t ICADEntityImp::HasZ() {
  if (record_ == nullptr || (record_->Flags & kCADFlagEntityZ) == 0) return kFailed;
  return (record_->Flags & kCADFlagHasZ) != 0 ? kOk : kNo;
}

int32_t ICADEntityImp::GetZElevation(double* elevation) {
  return Load(record_, &CADEntityDataHdr::ZElevation, elevation);
}

int32_t ICADEntityImp::SetZElevation(double elevation) {
  if (record_ == nullptr) return kFailed;
  if (record_->ZElevation == elevation) return kOk;
  record_->ZElevation = elevation;
  // The elevation can be part of the box, as in the hatch, whose box reaches from Z to Z +
  // ZElevation, so it has to be recalculated.
  return Changed();
}

// -- Points ------------------------------------------------------------------------------------------

int32_t ICADEntityImp::GetPtCount(uint32_t*) { return kNotImplemented; }
int32_t ICADEntityImp::GetPoint(uint32_t, T_POINT2D*) { return kNotImplemented; }
int32_t ICADEntityImp::SetPoint(uint32_t, const T_POINT2D*) { return kNotImplemented; }
int32_t ICADEntityImp::InsertPoint(uint32_t, const T_POINT2D*) { return kNotImplemented; }

// Guards the per-point Z methods. GetPtCount is virtual, so a kind without points passes its
// kNotImplemented on to the caller. kOk also promises a record, which is why SetPointZ and
// SetPointNoZ use record_ without testing it.
int32_t ICADEntityImp::CheckPointIndex(uint32_t index) {
  uint32_t count = 0;
  if (const int32_t answer = GetPtCount(&count); answer != kOk) return answer;
  if (index >= count) return kInvalidArg;
  return record_ == nullptr ? kFailed : kOk;
}

int32_t ICADEntityImp::GetPointZ(uint32_t index, double* z) {
  if (z == nullptr) return kInvalidArg;
  *z = 0.0;
  if (const int32_t answer = CheckPointIndex(index); answer != kOk) return answer;
  return GetZ(z);
}

// The points share the entity's single Z: setting it for point 2 changes what GetPointZ reports
// for point 0 as well. There is no shortcut for an equal value, so each successful call marks the
// entity.
int32_t ICADEntityImp::SetPointZ(uint32_t index, double z) {
  if (const int32_t answer = CheckPointIndex(index); answer != kOk) return answer;
  if ((record_->Flags & kCADFlagEntityZ) == 0) return kFailed;
  record_->Flags |= kCADFlagHasZ;
  record_->Z = z;
  return Changed();
}

int32_t ICADEntityImp::SetPointNoZ(uint32_t index) {
  if (const int32_t answer = CheckPointIndex(index); answer != kOk) return answer;
  if ((record_->Flags & kCADFlagEntityZ) == 0) return kFailed;
  record_->Flags &= ~kCADFlagHasZ;
  return Changed();
}

int32_t ICADEntityImp::PointHasZ(uint32_t index) {
  if (const int32_t answer = CheckPointIndex(index); answer != kOk) return answer;
  return HasZ();
}

// -- Drawing and box -----------------------------------------------------------------------------------

int32_t ICADEntityImp::DisplayTo(ICADDrawTarget* target) {
  if (drawing_ == nullptr) return kFailed;
  return drawing_->DisplayEntityTo(this, target);
}

int32_t ICADEntityImp::GetBBox(T_POINT3D* min, T_POINT3D* max) {
  if (min == nullptr && max == nullptr) return kInvalidArg;
  if (record_ == nullptr) return kFailed;
  if (min != nullptr) *min = record_->BBox.min;
  if (max != nullptr) *max = record_->BBox.max;
  return kOk;
}

int32_t ICADEntityImp::CalcBBox() { return kNotImplemented; }

// Announces the box now in the record; it does not calculate it. kFailed means that there is no
// record or no drawing to tell.
int32_t ICADEntityImp::NotifyBBoxModified() {
  if (record_ == nullptr || drawing_ == nullptr) return kFailed;
  if ((record_->Flags & kCADFlagsSuppressed) == 0) return drawing_->EntityBBoxChanged(this);
  // Nobody hears of it, but the drawing's index of boxes must still find the entity where it is: snaps
  // reach suppressed entities too.
  drawing_->RefileRecordBox(record_);
  return kOk;
}

// Builds the box as the span of the corners: (0,0,0) and (4,-1,2) give min (0,-1,0) and max
// (4,0,2). The box must be emptied first, or the old extent would remain in it. The notice may
// fail for want of a drawing, but the box is stored all the same, so the answer is kOk. The record
// must exist, as it is not tested here.
int32_t ICADEntityImp::SetBoxOf(std::initializer_list<T_POINT3D> corners) {
  EmptyBBox(record_->BBox);
  for (const T_POINT3D& corner : corners) AddPointToBBox(record_->BBox, corner);
  NotifyBBoxModified();
  return kOk;
}

// The usual end of a geometric change. The answer of CalcBBox is ignored, so a kind that does not
// calculate a box still reports its change as done. Callers have checked record_ by then.
int32_t ICADEntityImp::Changed() {
  SetModified(1);
  CalcBBox();
  return kOk;
}

int32_t ICADEntityImp::AddBoundaryToHatch(ICADEntityHatch*) { return kNo; }

// -- Transformations -------------------------------------------------------------------------------------

int32_t ICADEntityImp::ApplyDelta(const T_POINT2D*) { return kNotImplemented; }
int32_t ICADEntityImp::ApplyScaling(const T_POINT2D*, const T_POINT2D*) { return kNotImplemented; }
int32_t ICADEntityImp::ApplyRotation(const T_POINT2D*, double) { return kNotImplemented; }
int32_t ICADEntityImp::ApplyMirror(const T_POINT2D*) { return kNotImplemented; }
int32_t ICADEntityImp::ApplyStretch(const T_POINT2D*, const T_POINT2D*, const T_POINT2D*) {
  return kNotImplemented;
}
int32_t ICADEntityImp::ApplyOffset(const T_POINT2D*, const T_POINT2D*, int32_t) { return kNotImplemented; }
int32_t ICADEntityImp::UnionWith(ICADEntity*, uint32_t) { return kFailed; }

// Reflects the point in the line through p1 and p2. With the axis from (0,0) to (10,0) and the
// point (3,2), distance times normal is (0,2), and twice that taken away gives (3,-2). Which way
// the normal points does not matter, since the sign of the distance turns with it. If no line can
// be made of p1 and p2, the point stays as it was.
int32_t ICADEntityImp::DoMirrorPt(const T_POINT2D& p1, const T_POINT2D& p2, T_POINT2D& point) {
  Trigal::T_LINE2D line;
  if (!line.From2P(p1, p2)) return kFailed;
  long double distance = 0.0L;
  line.PtDistance(point, 3, distance);
  // The point's foot lies `distance` back along the unit normal; the image as far again beyond it.
  point.x = static_cast<double>(point.x - 2.0L * distance * line.a);
  point.y = static_cast<double>(point.y - 2.0L * distance * line.b);
  return kOk;
}

// For an object that outlives its place in the drawing. With record_ null the destructor no longer
// reaches into the record, so this must run before the record's memory goes away.
void ICADEntityImp::DetachFromDrawing() {
  record_ = nullptr;
  drawing_ = nullptr;
  SetOwner(nullptr);
}

} // namespace Planora
