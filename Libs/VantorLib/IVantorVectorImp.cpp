/*
 * Gives access to one vector record of a collection: identifiers, vertices, colour, text, font,
 * line style, layer and geometry. Methods work straight on the record and mark the vector modified
 * when they change it; after Detach the record pointer is null and they answer kFailed. Colour,
 * width and line style can refer to the layer or block, and the Resolve methods turn such a
 * reference into a usable value through LayerSettings. Geometric changes run through Edit, which
 * hands the record to a TVectorEdit and turns lack of memory into an answer. Derived kinds such as
 * the hatch build on these methods.
 */
#include "VantorLib/IVantorVectorImp.h"

#include "Contara/TRecListAccess.h"
#include "Fundal/DSStruct.h"
#include "Fundal/OutOfMemory.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Pictal/IGfxDrawTarget.h"
#include "Toolra/TMakeAllocSafe.h"
#include "VantorLib/IVantorLayers.h"
#include "VantorLib/IVantorVectorHatch.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "VantorLib/TVectorEdit.h"
#include "VantorLib/VantorRecordHelpers.h"
#include "VantorLib/VantorText.h"
#include "VantorLib/VectorMeasures.h"
#include "VantorLib/VectorVertices.h"
#include "Vcl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace VantorLib {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT2D;
using Pictal::GfxDrawTargetText2PFontSettings;

namespace {

// Lower bound for the line style scale; it keeps the stored scale above zero.
constexpr double kMinLineStyleScale = 1e-5;

// Stores `value` in `field` and marks the vector when it changed.
template <class T>
int32_t Store(Fundal::IStdDataInterface& vector, T& field, T value) {
  // Writing the value already there does not mark the vector, so setters built on this can be
  // repeated without making it look changed.
  if (field != value) {
    field = value;
    vector.SetModified(1);
  }
  return kOk;
}

// Copies `field` out through a non-null pointer.
template <class T, class Out>
int32_t Give(const T& field, Out* out) {
  // The cast allows the stored type to differ from the caller's: the colour is kept as int32_t and
  // given out as uint32_t.
  if (out == nullptr) return kInvalidArg;
  *out = static_cast<Out>(field);
  return kOk;
}

// The font settings of a vector that has none of its own.
GfxDrawTargetText2PFontSettings DefaultFont() {
  // The braces zero the fields not named below; size has to be filled in because the record is
  // size-prefixed.
  GfxDrawTargetText2PFontSettings font{};
  font.size = sizeof font;
  FillField(font.faceName, "Arial");
  font.height = 120;
  font.flags = 2;  // points
  return font;
}

// Enough for finding the nearest pair of ends, since squares order distances as the distances
// themselves do; no root is needed.
double SquaredDistance(const T_POINT2D& a, const T_POINT2D& b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

}  // namespace

const char* const IVantorVectorImp::ClassID = "IVantorVectorImp";

IVantorVectorImp::IVantorVectorImp(IVantorVectorsImp* vectors, VS_VANTORVECTOR* record,
                                   Contara::TRecListNodeType_Dummy* node)
    : vectors_(vectors), record_(record), node_(node) {}

// Clears the record's pointer back to this object, which would otherwise dangle. After Detach
// record_ is null and the record is left alone.
IVantorVectorImp::~IVantorVectorImp() {
  if (record_ != nullptr) record_->object = nullptr;
}

void* IVantorVectorImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IVantorVector*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

// Cuts the object off from its record while callers may still hold it. Later calls then fail on
// the null record_, and the destructor no longer writes into the record.
void IVantorVectorImp::Detach() {
  record_ = nullptr;
  vectors_ = nullptr;
  node_ = nullptr;
  SetOwner(nullptr);
}

// -- Kind and identifiers -----------------------------------------------------------------

int32_t IVantorVectorImp::GetKind(VantorVectorKind* kind) {
  if (record_ == nullptr) return kFailed;
  return Give(record_->kind, kind);
}

int32_t IVantorVectorImp::SetKind(const VantorVectorKind* kind) {
  if (record_ == nullptr) return kFailed;
  if (kind == nullptr) return kInvalidArg;
  const int32_t from = record_->kind.kind, to = kind->kind;
  // Asking for the present kind succeeds for every kind, including those that cannot be converted.
  if (to == from) return kOk;
  // Polygon and polyline are the one pair that can be exchanged, in either direction. Just the
  // kind number changes; the vertices and the subkind stay.
  const bool polygonLine =
      (from == kVectorPolygon && to == kVectorPolyline) || (from == kVectorPolyline && to == kVectorPolygon);
  if (!polygonLine) return kFailed;
  return Store(*this, record_->kind.kind, to);
}

int32_t IVantorVectorImp::GetUniqueID(VantorVectorUniqueID_Dymmy* id) {
  if (record_ == nullptr) return kFailed;
  return Give(record_->uniqueId, id);
}

int32_t IVantorVectorImp::SetUniqueID(VantorVectorUniqueID_Dymmy id) {
  if (record_ == nullptr) return kFailed;
  return Store(*this, record_->uniqueId, id);
}

int32_t IVantorVectorImp::GetRuntimeID(VantorVectorRuntimeID_Dymmy* id) {
  if (record_ == nullptr) return kFailed;
  return Give(record_->runtimeId, id);
}

int32_t IVantorVectorImp::SetRuntimeID(VantorVectorRuntimeID_Dymmy id) {
  if (record_ == nullptr) return kFailed;
  return Store(*this, record_->runtimeId, id);
}

int32_t IVantorVectorImp::GetAppRef(void** ref) {
  if (record_ == nullptr) return kFailed;
  return Give(record_->appRef, ref);
}

int32_t IVantorVectorImp::SetAppRef(void* ref) {
  if (record_ == nullptr) return kFailed;
  // Written without marking the vector, unlike the identifiers above: a new reference does not
  // count as a modification.
  record_->appRef = ref;
  return kOk;
}

int32_t IVantorVectorImp::GetCode(char* buffer, uint32_t* length) {
  if (record_ == nullptr) return kFailed;
  return GiveText(FieldText(record_->code), buffer, length);
}

int32_t IVantorVectorImp::SetCode(const char* code) {
  if (record_ == nullptr) return kFailed;
  if (code == nullptr || !IsUtf8(code)) return kInvalidArg;
  // The code goes through the collection and not straight into the field; if the collection
  // refuses it, its answer is passed on and the vector is not marked.
  if (const int32_t answer = vectors_->SetRecordCode(*record_, code); answer != kOk) return answer;
  SetModified(1);
  return kOk;
}

// -- Vertices ------------------------------------------------------------------------------

VS_VANTORVECTORVERTEX IVantorVectorImp::Stored(const VantorVectorVertex& vertex) const {
  // Builds the stored form of a caller's vertex, with path index, segment kind and second value at
  // zero. Without kVectorOwnZ the vector's z replaces the one passed in: a vertex with z 5 in a
  // vector with z 2 is stored with 2.
  VS_VANTORVECTORVERTEX stored{};
  stored.image = vertex.image;
  stored.world = vertex.world;
  if ((record_->flags & kVectorOwnZ) == 0) stored.world.z = record_->z;
  return stored;
}

int32_t IVantorVectorImp::GetVtxCount(uint32_t* count) {
  if (record_ == nullptr) return kFailed;
  return record_->vertices->GetCount(count);
}

int32_t IVantorVectorImp::AddVtx(const VantorVectorVertex* vertex, uint32_t* index) {
  if (record_ == nullptr) return kFailed;
  if (ShortRecord(vertex)) return kInvalidArg;
  const VS_VANTORVECTORVERTEX stored = Stored(*vertex);
  if (const int32_t answer = record_->vertices->Append(&stored, nullptr); answer != kOk) return answer;
  // Append puts the vertex last, so its position is the new count less one.
  if (index != nullptr) *index = VertexCount(*record_) - 1;
  SetModified(1);
  return kOk;
}

int32_t IVantorVectorImp::GetVtx(uint32_t index, VantorVectorVertex* vertex) {
  if (record_ == nullptr) return kFailed;
  if (ShortRecord(vertex)) return kInvalidArg;
  // Comes before the lookup, so the record is also cleared when the index turns out to be bad.
  Fundal::DSStructInit(vertex);
  const VS_VANTORVECTORVERTEX* stored = Contara::RecordAt<VS_VANTORVECTORVERTEX>(record_->vertices, index);
  if (stored == nullptr) return kInvalidArg;
  vertex->image = stored->image;
  vertex->world = stored->world;
  // The z is taken from the record at each read, so a new SetZ shows in all vertices without
  // rewriting them. With kVectorOwnZ the stored z counts.
  if ((record_->flags & kVectorOwnZ) == 0) vertex->world.z = record_->z;
  return kOk;
}

int32_t IVantorVectorImp::SetVtx(uint32_t index, const VantorVectorVertex* vertex) {
  if (record_ == nullptr) return kFailed;
  if (ShortRecord(vertex)) return kInvalidArg;
  VS_VANTORVECTORVERTEX* stored = Contara::RecordAt<VS_VANTORVECTORVERTEX>(record_->vertices, index);
  if (stored == nullptr) return kInvalidArg;
  const VS_VANTORVECTORVERTEX fresh = Stored(*vertex);
  // Copies the two points and not the whole record: fresh has zeros in the path fields, which
  // would wipe the path index and segment kind of a stored path vertex.
  stored->image = fresh.image;
  stored->world = fresh.world;
  SetModified(1);
  return kOk;
}

int32_t IVantorVectorImp::InsertVtx(uint32_t index, const VantorVectorVertex* vertex) {
  if (record_ == nullptr) return kFailed;
  if (ShortRecord(vertex)) return kInvalidArg;
  const VS_VANTORVECTORVERTEX stored = Stored(*vertex);
  // A position past the end means append: with 3 vertices, index 10 becomes 3.
  const uint32_t at = std::min(index, VertexCount(*record_));
  if (const int32_t answer = record_->vertices->Insert(&stored, at, nullptr); answer != kOk) return answer;
  SetModified(1);
  return kOk;
}

int32_t IVantorVectorImp::DeleteVtx(uint32_t index) {
  if (record_ == nullptr) return kFailed;
  if (const int32_t answer = record_->vertices->RemoveRange(index, 1, 1); answer != kOk) return answer;
  SetModified(1);
  return kOk;
}

int32_t IVantorVectorImp::Clear() {
  if (record_ == nullptr) return kFailed;
  // An empty vector is not marked. Only vertices go here; a kind with more to reset, such as the
  // hatch, overrides this.
  if (VertexCount(*record_) == 0) return kOk;
  record_->vertices->Clear(1);
  SetModified(1);
  return kOk;
}

// -- Colour, text and font -------------------------------------------------------------------

int32_t IVantorVectorImp::LayerSettings(VantorLayerSettings& layer) {
  // Zeroed first, because the answer of GetLayer is not looked at: a bad layer index gives kOk
  // with a zeroed record, and only a missing layer table is reported as a failure.
  layer = {};
  layer.size = sizeof layer;
  IVantorLayers* table = nullptr;
  if (const int32_t answer = vectors_->GetLayers(&table); answer != kOk) return answer;
  const auto held = Fundal::TRefPtr<IVantorLayers>::Adopt(table);
  held->GetLayer(record_->layer, &layer);  // a bad index leaves the record zeroed
  return kOk;
}

int32_t IVantorVectorImp::GetColor(uint32_t* color) {
  if (record_ == nullptr) return kFailed;
  return Give(record_->color, color);
}

int32_t IVantorVectorImp::SetColor(uint32_t color) {
  if (record_ == nullptr) return kFailed;
  return Store(*this, record_->color, static_cast<int32_t>(color));
}

// A plain colour comes back as it is, by-block becomes kVectorColorOfBlock, and by-layer takes the
// layer's colour. If the layers cannot be had, the caller gets the failure and still a drawable
// colour.
int32_t IVantorVectorImp::ResolveColorValue(uint32_t* color) {
  if (record_ == nullptr) return kFailed;
  if (color == nullptr) return kInvalidArg;
  const uint32_t own = static_cast<uint32_t>(record_->color);
  *color = own == kVectorColorByBlock ? kVectorColorOfBlock : own;
  // For by-layer the output still holds the marker at this point; it is overwritten below whether
  // or not the layer is found.
  if (own != kVectorColorByLayer) return kOk;
  VantorLayerSettings layer;
  const int32_t answer = LayerSettings(layer);
  *color = answer == kOk ? layer.color : kVectorColorOfBlock;
  return answer;
}

int32_t IVantorVectorImp::GetText(char* buffer, uint32_t* length) {
  if (record_ == nullptr) return kFailed;
  return GiveText(record_->text != nullptr ? record_->text : "", buffer, length);
}

int32_t IVantorVectorImp::SetText(const char* text) {
  if (record_ == nullptr) return kFailed;
  // Null removes the text, while an empty string is kept as a text of its own; GetText gives an
  // empty string for both.
  if (text == nullptr) {
    if (record_->text == nullptr) return kOk;
    std::free(record_->text);
    record_->text = nullptr;
    SetModified(1);
    return kOk;
  }
  if (!IsUtf8(text)) return kInvalidArg;
  const size_t bytes = std::strlen(text) + 1;
  Toolra::TMakeAllocSafe guard;
  // The copy is complete before the old text is freed, so lack of memory leaves the old text in
  // place. The block is later released with std::free, so it has to come from an allocator that
  // matches it.
  char* copy = static_cast<char*>(Toolra::AllocNoThrow(bytes));
  if (copy == nullptr) return kOutOfMemory;
  std::memcpy(copy, text, bytes);
  std::free(record_->text);
  record_->text = copy;
  SetModified(1);
  return kOk;
}

int32_t IVantorVectorImp::GetFontSettings(GfxDrawTargetText2PFontSettings* font) {
  if (record_ == nullptr) return kFailed;
  if (ShortRecord(font)) return kInvalidArg;
  Fundal::DSStructInit(font);
  const GfxDrawTargetText2PFontSettings fallback = DefaultFont();
  // A vector without font settings reports the default ones; reading does not create settings in
  // the record.
  Fundal::DSStructCopy(font, record_->font != nullptr ? record_->font : &fallback);
  return kOk;
}

int32_t IVantorVectorImp::SetFontSettings(const GfxDrawTargetText2PFontSettings* font) {
  if (record_ == nullptr) return kFailed;
  if (ShortRecord(font) || !IsUtf8(FieldText(font->faceName))) return kInvalidArg;
  // The font record is made on the first call and reused afterwards. If it cannot be made, the
  // pointer stays null and GetFontSettings goes on giving the default.
  if (record_->font == nullptr) {
    Toolra::TMakeAllocSafe guard;
    record_->font = Toolra::NewNoThrow<GfxDrawTargetText2PFontSettings>();
    if (record_->font == nullptr) return kOutOfMemory;
    // The size has to be in place before DSStructCopy, which works on size-prefixed records.
    record_->font->size = sizeof *record_->font;
  }
  Fundal::DSStructCopy(record_->font, font);
  SetModified(1);
  return kOk;
}

// -- Line width and style ------------------------------------------------------------------------

int32_t IVantorVectorImp::GetLineWidth(int32_t* width) {
  if (record_ == nullptr) return kFailed;
  return Give(record_->lineWidth, width);
}

int32_t IVantorVectorImp::SetLineWidth(int32_t width) {
  if (record_ == nullptr) return kFailed;
  return Store(*this, record_->lineWidth, width);
}

// Follows the same pattern as ResolveColorValue, with 0 as the width for by-block and for layers
// that cannot be had.
int32_t IVantorVectorImp::ResolveLineWidthValue(int32_t* width) {
  if (record_ == nullptr) return kFailed;
  if (width == nullptr) return kInvalidArg;
  *width = record_->lineWidth == kVectorWidthByBlock ? 0 : record_->lineWidth;
  if (record_->lineWidth != kVectorWidthByLayer) return kOk;
  VantorLayerSettings layer;
  const int32_t answer = LayerSettings(layer);
  *width = answer == kOk ? layer.lineWidth : 0;
  return answer;
}

int32_t IVantorVectorImp::IsSolidLineStyle() {
  if (record_ == nullptr) return kFailed;
  const std::string_view name = FieldText(record_->lineStyle);
  // An empty name counts as continuous too, and the comparison ignores case.
  return name.empty() || Vcl::SameText(name, kLineStyleContinuous) ? kOk : kNo;
}

int32_t IVantorVectorImp::SetSolidLineStyle() { return SetLineStyleName(kLineStyleContinuous); }

int32_t IVantorVectorImp::GetLineStyleName(char* buffer, uint32_t* length) {
  if (record_ == nullptr) return kFailed;
  return GiveText(FieldText(record_->lineStyle), buffer, length);
}

int32_t IVantorVectorImp::SetLineStyleName(const char* name) {
  if (record_ == nullptr) return kFailed;
  if (name == nullptr || !IsUtf8(name)) return kInvalidArg;
  FillField(record_->lineStyle, name);
  SetModified(1);
  return kOk;
}

int32_t IVantorVectorImp::GetLineStyleScaleFactor(double* scale) {
  if (record_ == nullptr) return kFailed;
  return Give(record_->lineStyleScale, scale);
}

int32_t IVantorVectorImp::SetLineStyleFactor(double scale) {
  if (record_ == nullptr) return kFailed;
  const double magnitude = std::fabs(scale);
  // The sign is dropped and small values are raised to the bound: -2 is stored as 2 and 0 as 1e-5.
  // Written this way round, the comparison also turns a NaN into the bound, as it is false for
  // NaN.
  record_->lineStyleScale = magnitude > kMinLineStyleScale ? magnitude : kMinLineStyleScale;
  SetModified(1);
  return kOk;
}

int32_t IVantorVectorImp::ResolveLineStyleValues(char* name, uint32_t* length, double* scale) {
  if (record_ == nullptr) return kFailed;
  if (name == nullptr && length == nullptr && scale == nullptr) return kInvalidArg;
  // Lets the caller ask for the name, the scale or both; an output left null is skipped.
  const auto give = [&](std::string_view styleName, double styleScale) {
    if (name != nullptr || length != nullptr) GiveText(styleName, name, length);
    if (scale != nullptr) *scale = styleScale;
  };
  const std::string_view own = FieldText(record_->lineStyle);
  // By-layer takes name and scale together from the layer, so the vector's own scale plays no
  // part. By-block gives a continuous line with scale 1.
  if (Vcl::SameText(own, kLineStyleByLayer)) {
    VantorLayerSettings layer;
    const int32_t answer = LayerSettings(layer);
    if (answer == kOk)
      give(FieldText(layer.lineStyle), layer.lineStyleScale);
    else
      give(kLineStyleContinuous, 1.0);
    return answer;
  }
  if (Vcl::SameText(own, kLineStyleByBlock))
    give(kLineStyleContinuous, 1.0);
  else
    give(own, record_->lineStyleScale);
  return kOk;
}

// -- Measures ---------------------------------------------------------------------------------------

int32_t IVantorVectorImp::GetArea(double* area) {
  if (record_ == nullptr) return kFailed;
  if (area == nullptr) return kInvalidArg;
  return VectorArea(*record_, *area);
}

int32_t IVantorVectorImp::GetLength(double* length) {
  if (record_ == nullptr) return kFailed;
  if (length == nullptr) return kInvalidArg;
  return VectorLength(*record_, *length);
}

// -- Flags, layer, parent ------------------------------------------------------------------------

int32_t IVantorVectorImp::CheckFlag(uint32_t mask) {
  if (record_ == nullptr) return kFailed;
  // Every bit of the mask has to be set: flags 4 with mask 6 give kNo. A mask of 0 gives kOk.
  return (record_->flags & mask) == mask ? kOk : kNo;
}

int32_t IVantorVectorImp::SetFlag(uint32_t mask, int32_t on) {
  if (record_ == nullptr) return kFailed;
  // Bits outside the mask stay: with flags 5 and mask 6, switching on gives 7 and switching off
  // gives 1.
  return Store(*this, record_->flags, on != 0 ? record_->flags | mask : record_->flags & ~mask);
}

int32_t IVantorVectorImp::GetLayerIndex(uint32_t* index) {
  if (record_ == nullptr) return kFailed;
  return Give(record_->layer, index);
}

int32_t IVantorVectorImp::SetLayerIndex(uint32_t index) {
  if (record_ == nullptr) return kFailed;
  // The index is not checked against the layer table here; LayerSettings deals with one that has
  // no layer.
  return Store(*this, record_->layer, index);
}

int32_t IVantorVectorImp::GetParentUniqueID(VantorVectorUniqueID_Dymmy* id) {
  if (record_ == nullptr) return kFailed;
  return Give(record_->parentUniqueId, id);
}

int32_t IVantorVectorImp::SetParentUniqueID(VantorVectorUniqueID_Dymmy id) {
  if (record_ == nullptr) return kFailed;
  return Store(*this, record_->parentUniqueId, id);
}

// -- Geometry -----------------------------------------------------------------------------------

int32_t IVantorVectorImp::AddBoundaryToHatch(IVantorVectorHatch* hatch) {
  // Appends this vector's outline to the hatch as one new path. The hatch calls it from
  // AddPathVector and while rebuilding, and it answers by calling the hatch's own methods. A
  // vector without vertices adds nothing and still answers kOk.
  if (record_ == nullptr) return kFailed;
  if (hatch == nullptr) return kInvalidArg;
  uint16_t segmentKind = kHatchSegmentPolygon;
  switch (record_->kind.kind) {
    case kVectorSquare:
    case kVectorRectangle:
    case kVectorPolygon:
    case kVectorPolyline:
    case kVectorLine:
      break;
    case kVectorCircle:
      segmentKind = kHatchSegmentCircle;  // centre, then the rim point
      break;
    default:
      // AddPathVector turns this answer into kNo, which tells a kind without an outline from a
      // real failure.
      return kNotImplemented;
  }
  uint32_t path = 0;
  // Read once before the loop: the first vertex added already raises the count, and all vertices
  // of the outline need the same index. A hatch with paths 0 and 1 gives 2.
  if (const int32_t answer = hatch->GetPathCount(&path); answer != kOk) return answer;
  const uint32_t count = VertexCount(*record_);
  for (uint32_t i = 0; i < count; ++i) {
    VantorVectorVertex vertex{sizeof vertex, {}, {}};
    // Going through GetVtx gives the path the vector's z where the vertices have none of their
    // own.
    GetVtx(i, &vertex);
    const VantorHatchPathVertex pathVertex{
        sizeof pathVertex, vertex.image, vertex.world, path, segmentKind, 0};
    // Vertices added before the failure stay in the hatch; the hatch methods that call this remove
    // them.
    if (const int32_t answer = hatch->AddPathVertex(&pathVertex, nullptr); answer != kOk) return answer;
  }
  return kOk;
}

template <class Work>
int32_t IVantorVectorImp::Edit(Work&& work) {
  // Common frame of the Apply methods: makes the edit object, runs the work and answers
  // kOutOfMemory when memory runs out inside it.
  if (record_ == nullptr) return kFailed;
  TVectorEdit edit(*record_);
  const int32_t answer = Fundal::AnswerOnOutOfMemory(kOutOfMemory, [&] { return work(edit); });
  // Asked whatever the answer was, so a vector changed before a failure is still marked. The edit
  // object lives outside the guarded call for that reason.
  if (edit.Marked()) SetModified(1);
  return answer;
}

int32_t IVantorVectorImp::ApplyGeometricFx(const VantorVectorGFx* fx) {
  // Edit tests this as well, but testing it first makes a detached vector answer kFailed even when
  // the argument is bad.
  if (record_ == nullptr) return kFailed;
  if (ShortRecord(fx)) return kInvalidArg;
  return Edit([&](TVectorEdit& edit) { return edit.Apply(*fx); });
}

int32_t IVantorVectorImp::ApplyVertexChange(uint32_t index, const T_POINT2D* point) {
  if (record_ == nullptr) return kFailed;
  if (point == nullptr) return kInvalidArg;
  return Edit([&](TVectorEdit& edit) { return edit.ChangeVertex(index, *point); });
}

int32_t IVantorVectorImp::ApplyDelta(const T_POINT2D* imageShift, const T_POINT2D* worldShift) {
  // The points go on as given, null or not; the record is tested in Edit.
  return Edit([&](TVectorEdit& edit) { return edit.Move(imageShift, worldShift); });
}

int32_t IVantorVectorImp::ApplyScaling(const T_POINT2D* imageBase, const T_POINT2D* worldBase,
                                       const T_POINT2D* factors) {
  return Edit([&](TVectorEdit& edit) { return edit.Scale(imageBase, worldBase, factors); });
}

int32_t IVantorVectorImp::ApplyRotation(const T_POINT2D* imageCentre, const T_POINT2D* worldCentre,
                                        double angleRad) {
  return Edit([&](TVectorEdit& edit) { return edit.Rotate(imageCentre, worldCentre, angleRad); });
}

int32_t IVantorVectorImp::ApplyMirror(const T_POINT2D* imageAxis, const T_POINT2D* worldAxis) {
  return Edit([&](TVectorEdit& edit) { return edit.Mirror(imageAxis, worldAxis); });
}

int32_t IVantorVectorImp::ApplyStretch(const T_POINT2D* imageA, const T_POINT2D* imageB,
                                       const T_POINT2D* imageShift, const T_POINT2D* worldA,
                                       const T_POINT2D* worldB, const T_POINT2D* worldShift) {
  return Edit([&](TVectorEdit& edit) {
    return edit.Stretch(imageA, imageB, imageShift, worldA, worldB, worldShift);
  });
}

int32_t IVantorVectorImp::ApplyOffset(const T_POINT2D* imageValue, const T_POINT2D* worldValue,
                                      const T_POINT2D* imageSide, const T_POINT2D* worldSide, int32_t mode) {
  return Edit(
      [&](TVectorEdit& edit) { return edit.Offset(imageValue, worldValue, imageSide, worldSide, mode); });
}

int32_t IVantorVectorImp::Clone(IVantorVector** copy, uint32_t* index) {
  if (record_ == nullptr) return kFailed;
  if (copy == nullptr && index == nullptr) return kInvalidArg;
  // Both outputs get their empty values first, so that a failed clone leaves no stale pointer or
  // position behind. Either may be null, but not both.
  if (copy != nullptr) *copy = nullptr;
  if (index != nullptr) *index = kNoVectorIndex;
  IVantorVectorsImp::Node* cloned = nullptr;
  if (const int32_t answer = vectors_->CloneAt(node_, copy, &cloned); answer != kOk) return answer;
  if (index != nullptr) *index = Contara::RecordCount(vectors_->Records()) - 1;  // clones go at the end
  return kOk;
}

// -- Z and elevation ---------------------------------------------------------------------------

int32_t IVantorVectorImp::GetZ(double* z) {
  if (record_ == nullptr) return kFailed;
  return Give(record_->z, z);
}

int32_t IVantorVectorImp::SetZ(double z) {
  if (record_ == nullptr) return kFailed;
  // Stored vertices are not rewritten; GetVtx puts the new z into what it gives out. Unlike
  // setters built on Store, this marks the vector even for an equal value.
  record_->z = z;
  SetModified(1);
  return kOk;
}

int32_t IVantorVectorImp::GetElevation(double* elevation) {
  if (record_ == nullptr) return kFailed;
  return Give(record_->elevation, elevation);
}

int32_t IVantorVectorImp::SetElevation(double elevation) {
  if (record_ == nullptr) return kFailed;
  record_->elevation = elevation;
  SetModified(1);
  return kOk;
}

// -- Join --------------------------------------------------------------------------------------

int32_t IVantorVectorImp::AddVertices(const VS_VANTORVECTORVERTEX* vertices, size_t count, bool inFront) {
  // Adds the whole block or nothing, at either end of the vertex list. To put A B C in front of X,
  // it prepends C, then B, then A.
  Contara::IRecList& list = *record_->vertices;
  std::vector<Contara::TRecListNodeType_Dummy*> added;
  // Reserved before the list is touched: running out of memory here changes nothing, and push_back
  // below cannot throw while a new node is still unrecorded.
  added.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    Contara::TRecListNodeType_Dummy* node = nullptr;
    // In front, the block keeps its order when it is put there from its last vertex to its first.
    const int32_t answer =
        inFront ? list.Prepend(&vertices[count - 1 - i], &node) : list.Append(&vertices[i], &node);
    if (answer != kOk) {
      // Undoes by node and not by position, so the same loop serves both ends.
      for (Contara::TRecListNodeType_Dummy* undo : added) list.RemoveNode(undo, 1);
      return answer;
    }
    added.push_back(node);
  }
  return kOk;
}

// Joins a line or polyline to this polyline at the nearest pair of ends. The other vector is only
// read and stays as it is.
int32_t IVantorVectorImp::UnionWith(IVantorVector* other, uint32_t) {
  if (record_ == nullptr) return kFailed;
  if (other == nullptr) return kInvalidArg;
  VantorVectorKind theirs{};
  if (const int32_t answer = other->GetKind(&theirs); answer != kOk) return answer;
  // Tested before the kinds, so a subkind on either side answers kFailed whatever the two kinds
  // are.
  if (record_->kind.subKind != 0 || theirs.subKind != 0) return kFailed;
  const int32_t mine = record_->kind.kind;
  // A line cannot take a polyline's vertices and stay a line.
  if (mine == kVectorLine && (theirs.kind == kVectorLine || theirs.kind == kVectorPolyline)) return kFailed;
  if (mine != kVectorPolyline || (theirs.kind != kVectorPolyline && theirs.kind != kVectorLine))
    return kInvalidArg;
  return Fundal::AnswerOnOutOfMemory(kOutOfMemory, [&] {
    uint32_t count = 0;
    other->GetVtxCount(&count);
    // The other's vertices are copied out before this list changes, so even a union with itself
    // does not read vertices it is just adding.
    std::vector<VS_VANTORVECTORVERTEX> block;
    block.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      VantorVectorVertex vertex{sizeof vertex, {}, {}};
      if (const int32_t answer = other->GetVtx(i, &vertex); answer != kOk) return answer;
      // Stored gives the incoming vertices this vector's z, unless its vertices have their own.
      block.push_back(Stored(vertex));
    }
    if (block.empty()) return kOk;
    bool inFront = false, reversed = false;
    // Without vertices of its own there are no ends to compare, and the block is appended in its
    // given order.
    if (const uint32_t own = VertexCount(*record_); own > 0) {
      const T_POINT2D first = Contara::RecordAt<VS_VANTORVECTORVERTEX>(record_->vertices, 0)->image;
      const T_POINT2D last = Contara::RecordAt<VS_VANTORVECTORVERTEX>(record_->vertices, own - 1)->image;
      // The ends in the order first-first, first-last, last-first, last-last; an equal later pair
      // does not win.
      const double distances[4] = {
          SquaredDistance(first, block.front().image), SquaredDistance(first, block.back().image),
          SquaredDistance(last, block.front().image), SquaredDistance(last, block.back().image)};
      // Own ends (0,0) and (10,0) and a block (20,0), (11,0) give 400, 121, 100 and 1, so joint is
      // 3. The block is reversed and appended: (0,0), (10,0), (11,0), (20,0). Image points decide;
      // world points are not compared.
      const int joint =
          int(std::min_element(std::begin(distances), std::end(distances)) - std::begin(distances));
      inFront = joint < 2;
      // Like ends meeting (first with first, last with last) means the block runs the wrong way
      // for its place.
      reversed = joint == 0 || joint == 3;
    }
    if (reversed) std::reverse(block.begin(), block.end());
    // No vertex is merged: where the two ends coincide, the point stands in the list twice.
    if (const int32_t answer = AddVertices(block.data(), block.size(), inFront); answer != kOk) return answer;
    SetModified(1);
    return kOk;
  });
}

}  // namespace VantorLib
