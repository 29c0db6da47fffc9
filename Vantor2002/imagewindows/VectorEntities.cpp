/*
 * Turns measurement vectors into CAD entities and a vector layer table into a drawing's layer
 * table. VectorToCADEntity looks up the entity kind, has the drawing make the entity, then passes
 * it through attributes, geometry, Z values and the link back to the vector. Geometry goes through
 * TEntityFill, whose failure flag is the one way a shortage of memory reaches the caller. The
 * refill functions reuse the same filler on an entity that already exists, so they must keep apart
 * steps that set a point by index and steps that append one. Layers are matched to entities by
 * index alone.
 */
#include "imagewindows/VectorEntities.h"

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Pictal/IGfxDrawTarget.h"
#include "Planora/CADEntityData.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntity.h"
#include "Planora/ICADEntityHatchImp.h"
#include "Planora/ICADEntityPolylineImp.h"
#include "Planora/ICADEntitySplineImp.h"
#include "Planora/ICADEntityTextImp.h"
#include "Planora/ICADLayers.h"
#include "Toolra/TMakeAllocSafe.h"
#include "VantorLib/IVantorLayers.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectorHatchImp.h"
#include "VantorLib/IVantorVectorSplineImp.h"
#include "VantorLib/VantorVectorTypes.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace Vantor {

namespace {

using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT2D;
using Planora::ICADEntity;
using VantorLib::IVantorVector;

// The two 16-bit values below this one, -32768 and -32767, are left out of the range because they
// mean by layer and by block.
constexpr int32_t kWidthMin = -32766;
constexpr int32_t kWidthMax = 32767;
constexpr char kDefaultLayerStyle[] = "CONTINUOUS";
constexpr uint32_t kLayerStatusBits = 0xF;
constexpr uint32_t kDefaultLayerStatus = Planora::kCADLayerVisible | Planora::kCADLayerPrintable;

// The kind and application id NewEntity is called with. Kind 0 marks a vector that has no entity,
// and callers test it before they use the id.
struct TEntityOfVector {
  uint16_t kind;
  uint32_t appId;
};

// The entity a vector kind becomes; kind 0 for none.
TEntityOfVector EntityOfVectorKind(int32_t vectorKind) {
  using namespace VantorLib;
  using namespace Planora;
  // Polygon and polyline share one entity kind, and only the application id tells them apart. A
  // kind added here also needs a case in FillGeometry, or its entity is made without points.
  switch (vectorKind) {
  case kVectorSquare: return {kCADKindSquare, kAppIdVector};
  case kVectorRectangle: return {kCADKindRect, kAppIdVector};
  case kVectorPolygon: return {kCADKindPolyline, kAppIdClosedPolygon};
  case kVectorCircle: return {kCADKindCircle, kAppIdVector};
  case kVectorArc: return {kCADKindArc, kAppIdVector};
  case kVectorPolyline: return {kCADKindPolyline, kAppIdOpenPolyline};
  case kVectorText: return {kCADKindText, kAppIdVector};
  case kVectorPoint: return {kCADKindPoint, kAppIdPointVector};
  case kVectorLine: return {kCADKindLine, kAppIdLineVector};
  case kVectorSpline: return {kCADKindSpline, kAppIdVector};
  case kVectorHatch: return {kCADKindHatch, kAppIdVector};
  case kVectorConstructionLine: return {kCADKindXLine, kAppIdVector};
  default: return {0, 0};
  }
}

// Vertex `index` of the vector's image points; one the vector lacks comes back cleared: (0, 0).
T_POINT2D VertexAt(IVantorVector& vector, uint32_t index) {
  VantorLib::VantorVectorVertex vertex{};
  // The record carries its own size, set before the call, as with the other sized records here.
  vertex.size = sizeof vertex;
  if (vector.GetVtx(index, &vertex) != kOk) return {};
  return vertex.image;
}

// The count starts at 0, so a call that fails without writing it reads as a vector without
// vertices.
uint32_t VertexCount(IVantorVector& vector) {
  uint32_t count = 0;
  vector.GetVtxCount(&count);
  return count;
}

// Fills one entity from one vector. Setters' answers are ignored but for running out of memory, which
// leaves an entity short of what its vector holds; Failed() tells the caller to remove it.
class TEntityFill {
public:
  // Holds references only: vector and entity must outlive the filler, and no reference count is
  // taken.
  TEntityFill(IVantorVector& vector, ICADEntity& entity) : vector_(vector), entity_(entity) {}

  bool Failed() const { return failed_; }

  // Sets points by index, so a repeat overwrites instead of adding. The vector's own count is not
  // asked: `count` is what the entity kind needs.
  void Points(uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
      const T_POINT2D p = VertexAt(vector_, i);
      entity_.SetPoint(i, &p);
    }
  }

  // Two vertices are taken as opposite corners and the other two are derived from them: (1, 2) and
  // (5, 8) give (1, 2), (1, 8), (5, 8), (5, 2), in order round the rectangle. With any other count
  // the first four vertices are set as they are.
  void Corners() {
    if (VertexCount(vector_) != 2) return Points(4);
    const T_POINT2D p0 = VertexAt(vector_, 0), p1 = VertexAt(vector_, 1);
    const T_POINT2D corners[4] = {{p0.x, p0.y}, {p0.x, p1.y}, {p1.x, p1.y}, {p1.x, p0.y}};
    for (uint32_t i = 0; i < 4; ++i) entity_.SetPoint(i, &corners[i]);
  }

  // An entity that does not cast to a polyline is left as it is, and this does not count as a
  // failure. The vertices are appended, so the entity must have none yet.
  void Polyline(bool closed) {
    auto* polyline = Fundal::CastTo<Planora::ICADEntityPolyline, Planora::ICADEntityPolylineImp>(&entity_);
    if (polyline == nullptr) return;
    polyline->SetClosed(closed ? 1 : 0);
    AppendVertices(*polyline);
  }

  void Spline() {
    auto* spline = Fundal::CastTo<Planora::ICADEntitySpline, Planora::ICADEntitySplineImp>(&entity_);
    auto* source = Fundal::CastTo<VantorLib::IVantorVectorSpline, VantorLib::IVantorVectorSplineImp>(&vector_);
    if (spline == nullptr || source == nullptr) return;
    uint32_t degree = 0;
    if (source->GetDegree(&degree) == kOk) spline->SetDegree(degree);
    // IsClosed answers with a result code, so kOk means yes and anything else counts as open.
    spline->SetClosed(source->IsClosed() == kOk ? 1 : 0);
    AppendVertices(*spline);
  }

  // The first GetText call, without a buffer, only asks for the length; the second fetches the
  // characters. An empty text skips both the buffer and SetText but still gets its font.
  void Text() {
    auto* text = Fundal::CastTo<Planora::ICADEntityText, Planora::ICADEntityTextImp>(&entity_);
    if (text == nullptr) return;
    uint32_t length = 0;
    if (vector_.GetText(nullptr, &length) == kOk && length > 0) {
      const std::unique_ptr<char[]> buffer(Toolra::NewArrayNoThrow<char>(size_t{length} + 1));
      if (buffer == nullptr) return Fail();
      vector_.GetText(buffer.get(), &length);
      Note(text->SetText(buffer.get()));
    }
    Pictal::GfxDrawTargetText2PFontSettings font{};
    font.size = sizeof font;
    // Without a font record the entity keeps the font it has.
    if (vector_.GetFontSettings(&font) != kOk) return;
    const Planora::CADEntityTextFontSettings settings = CADFontOfVectorFont(font);
    text->SetFontSettings(&settings);
  }

  // Each setting is copied only when the vector answers for it; otherwise the entity keeps its
  // own. Path vertices are appended, so an entity filled before must be cleared first, as
  // RefillHatchEntity does.
  void Hatch() {
    auto* hatch = Fundal::CastTo<Planora::ICADEntityHatch, Planora::ICADEntityHatchImp>(&entity_);
    auto* source = Fundal::CastTo<VantorLib::IVantorVectorHatch, VantorLib::IVantorVectorHatchImp>(&vector_);
    if (hatch == nullptr || source == nullptr) return;
    hatch->SetIsAssociative(source->IsAssociative() == kOk ? 1 : 0);
    char name[64] = {};
    if (source->GetHatchName(name, nullptr) == kOk) hatch->SetHatchName(name);
    double value = 0;
    if (source->GetHatchAngle(&value) == kOk) hatch->SetHatchAngle(value);
    if (source->GetHatchScaleFactor(&value) == kOk) hatch->SetHatchScaleFactor(value);
    uint32_t mode = 0;
    if (source->GetHatchFillMode(&mode) == kOk) hatch->SetHatchFillMode(mode);
    uint32_t count = 0;
    source->GetPathVertexCount(&count);
    for (uint32_t i = 0; i < count && !failed_; ++i) {
      VantorLib::VantorHatchPathVertex from{};
      from.size = sizeof from;
      // An unreadable path vertex is left out, unlike in VertexAt, where a missing one becomes (0,
      // 0).
      if (source->GetPathVertex(i, &from) != kOk) continue;
      Planora::CADEntityHatchPathVertex to{};
      to.size = sizeof to;
      to.kind = from.segmentKind;
      to.flag = static_cast<int16_t>(from.secondValue);
      to.path = from.path;
      to.point = from.image;
      Note(hatch->AddPathVertex(&to, nullptr));
    }
  }

private:
  // Stops at the first vertex memory runs out for. A second call on the same entity would double
  // its vertices, which is why RefillEntityPoints sets them by index instead.
  template <class Seq>
  void AppendVertices(Seq& seq) {
    const uint32_t count = VertexCount(vector_);
    for (uint32_t i = 0; i < count && !failed_; ++i) {
      const T_POINT2D p = VertexAt(vector_, i);
      Note(seq.AddPoint(&p, nullptr));
    }
  }

  // Only kOutOfMemory is kept; other answers are dropped. The flag is never reset, so one filler
  // serves one attempt.
  void Note(int32_t answer) {
    if (answer == kOutOfMemory) Fail();
  }
  void Fail() { failed_ = true; }

  IVantorVector& vector_;
  ICADEntity& entity_;
  bool failed_ = false;
};

// The kind's geometry and data, from the vector into the entity.
void FillGeometry(int32_t vectorKind, TEntityFill& fill) {
  using namespace VantorLib;
  // The counts are the defining points of each kind, for example three for an arc. Text needs its
  // two points as well as its string and font.
  switch (vectorKind) {
  case kVectorPoint: return fill.Points(1);
  case kVectorLine:
  case kVectorCircle:
  case kVectorConstructionLine: return fill.Points(2);
  case kVectorArc: return fill.Points(3);
  case kVectorSquare:
  case kVectorRectangle: return fill.Corners();
  case kVectorPolygon: return fill.Polyline(/*closed=*/true);
  case kVectorPolyline: return fill.Polyline(/*closed=*/false);
  case kVectorSpline: return fill.Spline();
  case kVectorText:
    fill.Points(2);
    return fill.Text();
  case kVectorHatch: return fill.Hatch();
  default: return;
  }
}

// The attributes every kind carries (style and width where the kind draws lines).
void FillAttributes(IVantorVector& vector, ICADEntity& entity, uint16_t entityKind) {
  // Starts as the "no vector" id, so that slot 0 holds a defined value even when the query writes
  // nothing.
  VantorLib::VantorVectorRuntimeID_Dymmy runtimeId = VantorLib::kNoVectorRuntimeID;
  vector.GetRuntimeID(&runtimeId);
  entity.SetAppData(0, runtimeId, 0);
  uint32_t color = 0;
  vector.GetColor(&color);
  entity.SetColor(CADColorOfVector(color));
  const bool text = entityKind == Planora::kCADKindText;
  // Text gets neither line style nor width; a point gets a width but no style.
  if (!text && entityKind != Planora::kCADKindPoint) {
    char style[128] = {};
    vector.GetLineStyleName(style, nullptr);
    entity.SetLineStyle(style);
  }
  if (!text) {
    int32_t width = 0;
    vector.GetLineWidth(&width);
    entity.SetLineWidth(CADWidthOfVector(width));
  }
}

void FillZ(IVantorVector& vector, ICADEntity& entity) {
  double z = 0, elevation = 0;
  vector.GetZ(&z);
  vector.GetElevation(&elevation);
  entity.SetZ(z);
  entity.SetZElevation(elevation);
  const bool negative = vector.CheckFlag(VantorLib::kVectorFlag4) == kOk;
  // Passes 0 as well as 1, so the flag is cleared when the vector does not have it.
  entity.ChangeFlag(kEntityFlagNegativeSolid, negative ? 1 : 0);
}

} // namespace

Planora::CADEntityTextFontSettings CADFontOfVectorFont(const Pictal::GfxDrawTargetText2PFontSettings& font) {
  Planora::CADEntityTextFontSettings settings{};
  settings.size = sizeof settings;
  // Copies as many bytes as the entity's face field holds, so the vector's field must be at least
  // that long.
  std::memcpy(settings.face, font.faceName, sizeof settings.face);
  settings.height = font.height;
  settings.secondSize = font.secondValue;
  settings.style = font.flags;
  return settings;
}

uint32_t CADColorOfVector(uint32_t vectorColor) {
  if (vectorColor == VantorLib::kVectorColorByLayer) return Planora::kCADColorByLayer;
  if (vectorColor == VantorLib::kVectorColorByBlock) return Planora::kCADColorByBlock;
  return vectorColor;
}

// The sentinels are tested before the clamp, which would otherwise turn 0x80000000 into -32766, an
// ordinary width. A width of 40000 becomes 32767.
int16_t CADWidthOfVector(int32_t vectorWidth) {
  if (vectorWidth == VantorLib::kVectorWidthByLayer) return Planora::kCADWidthByLayer;
  if (vectorWidth == VantorLib::kVectorWidthByBlock) return Planora::kCADWidthByBlock;
  return static_cast<int16_t>(std::clamp(vectorWidth, kWidthMin, kWidthMax));
}

// Both tests are needed: 5000 is also the application id of vanishing lines, closed polygons and
// other entities.
bool IsControlPointEntity(uint16_t kind, uint32_t appId) {
  return kind == Planora::kCADKindPoint && appId == kAppIdControlPoint;
}

int32_t VectorToCADEntity(Planora::ICADDrawing* drawing, IVantorVector* vector, ICADEntity** entity) {
  // Cleared before any check, so each early return leaves the caller with null.
  if (entity != nullptr) *entity = nullptr;
  if (drawing == nullptr || vector == nullptr) return kInvalidArg;
  VantorLib::VantorVectorKind kind{};
  if (const int32_t answer = vector->GetKind(&kind); answer != kOk) return answer;
  const TEntityOfVector target = EntityOfVectorKind(kind.kind);
  if (target.kind == 0) return kInvalidArg;
  ICADEntity* made = nullptr;
  if (const int32_t answer = drawing->NewEntity(target.kind, target.appId, &made, 0); answer != kOk) return answer;
  FillAttributes(*vector, *made, target.kind);
  TEntityFill fill(*vector, *made);
  FillGeometry(kind.kind, fill);
  // Tested before SetAppRef, so the vector never refers to an entity that has been deleted.
  if (fill.Failed()) {
    drawing->DeleteThisEntity(made); // releases our reference too
    return kOutOfMemory;
  }
  FillZ(*vector, *made);
  Planora::CADEntityRuntimeID_Dummy* entityId = nullptr;
  made->GetID(&entityId);
  vector->SetAppRef(entityId);
  uint32_t layer = 0;
  vector->GetLayerIndex(&layer);
  // The index is copied as a number, with no lookup by name, so the drawing's layers must stand in
  // the order of the vector's layer table.
  made->SetLayerIndex(layer);
  // NewEntity's reference passes to the caller, or is released here when none is wanted.
  if (entity != nullptr)
    *entity = made;
  else
    made->Release();
  return kOk;
}

int32_t RefillHatchEntity(ICADEntity& entity, IVantorVector& vector) {
  auto* hatch = Fundal::CastTo<Planora::ICADEntityHatch, Planora::ICADEntityHatchImp>(&entity);
  auto* source = Fundal::CastTo<VantorLib::IVantorVectorHatch, VantorLib::IVantorVectorHatchImp>(&vector);
  if (hatch == nullptr || source == nullptr) return kInvalidArg;
  // Clearing comes after both casts, so a wrong kind changes nothing, and before the fill, which
  // appends paths to whatever is there.
  if (const int32_t answer = hatch->Clear(); answer != kOk) return answer;
  TEntityFill fill(vector, entity);
  fill.Hatch();
  return fill.Failed() ? kOutOfMemory : kOk;
}

// Attributes, Z values, layer and the link to the vector are left alone.
int32_t RefillEntityPoints(ICADEntity& entity, IVantorVector& vector) {
  VantorLib::VantorVectorKind kind{};
  if (const int32_t answer = vector.GetKind(&kind); answer != kOk) return answer;
  if (EntityOfVectorKind(kind.kind).kind == 0) return kInvalidArg;
  if (kind.kind == VantorLib::kVectorHatch) return RefillHatchEntity(entity, vector);
  TEntityFill fill(vector, entity);
  switch (kind.kind) {
  // The edit keeps the count of vertices: each is set where the conversion appended it.
  case VantorLib::kVectorPolygon:
  case VantorLib::kVectorPolyline:
  case VantorLib::kVectorSpline: fill.Points(VertexCount(vector)); break;
  // Only the two points are set; the string and font stay as they are.
  case VantorLib::kVectorText: fill.Points(2); break;
  // The kinds left here go through Points or Corners, which set by index and can be repeated on a
  // filled entity.
  default: FillGeometry(kind.kind, fill); break;
  }
  entity.CalcBBox();
  return fill.Failed() ? kOutOfMemory : kOk;
}

int32_t VectorLayersToCADLayers(VantorLib::IVantorLayers* vectorLayers, Planora::ICADLayers* layers,
                                bool addDefault) {
  if (layers == nullptr || (vectorLayers == nullptr && !addDefault)) return kInvalidArg;
  // From here the old layers are gone: a later failure leaves the table with the layers added
  // until then.
  if (const int32_t answer = layers->Clear(); answer != kOk) return answer;
  uint32_t count = 0;
  if (vectorLayers != nullptr) vectorLayers->GetCount(&count);
  for (uint32_t i = 0; i < count; ++i) {
    VantorLib::VantorLayerSettings from{};
    from.size = sizeof from;
    if (const int32_t answer = vectorLayers->GetLayer(i, &from); answer != kOk) return answer;
    Planora::CADLayerSettings to{};
    to.Size = sizeof to;
    // The smaller of the two field sizes is copied and the last byte then set to zero, so a name
    // too long for the drawing's field is cut but still ends.
    std::memcpy(to.Name, from.name, std::min(sizeof to.Name, sizeof from.name));
    to.Name[sizeof to.Name - 1] = '\0';
    to.Status = from.flags & kLayerStatusBits;
    to.Color = from.color;
    std::memcpy(to.LineStyle, from.lineStyle, std::min(sizeof to.LineStyle, sizeof from.lineStyle));
    to.LineStyle[sizeof to.LineStyle - 1] = '\0';
    to.AppValue = from.lineStyleScale;
    to.LineWidth = CADWidthOfVector(from.lineWidth);
    if (const int32_t answer = layers->AddLayer(&to, nullptr); answer != kOk) return answer;
  }
  // The default layer is added only when no vector layer was copied, whether the table is null or
  // empty.
  if (count > 0 || !addDefault) return kOk;
  Planora::CADLayerSettings unnamed{};
  unnamed.Size = sizeof unnamed;
  unnamed.Status = kDefaultLayerStatus;
  // The size of the array includes its closing zero, so 11 bytes are copied for the 10 letters.
  std::memcpy(unnamed.LineStyle, kDefaultLayerStyle, sizeof kDefaultLayerStyle);
  unnamed.AppValue = 1.0;
  unnamed.LineWidth = 1;
  return layers->AddLayer(&unnamed, nullptr);
}

} // namespace Vantor
