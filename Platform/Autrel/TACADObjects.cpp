#include "Autrel/TACADObjects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "Fundal/AllocFailure.h"
#include "Fundal/OutOfMemory.h"
#include "Fundal/ResultCodes.h"

namespace Autrel {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT3D;

namespace {

constexpr uint32_t kContinuousLineType = 2; // InitNew's third line type
constexpr std::size_t kMaxNameBytes = 255;

template <class T>
TACADDocObject* MakeObject() {
  if (Fundal::AllocationShouldFail()) return nullptr;
  return new (std::nothrow) T();
}

// Tables' objects stand for an entry: only the index of their target counts.
TACADEntityRef EntryAt(std::size_t index) { return {TACADKind::Line, static_cast<uint32_t>(index)}; }

bool Finite(const T_POINT3D& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

bool HasControlCharacter(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 32) return true;
  return false;
}

// A text value that fits a DXF line of its own: not empty, at most 255 bytes, no control characters.
bool IsValidValueText(const char* text) {
  if (text == nullptr) return false;
  const std::string_view view(text);
  return !view.empty() && view.size() <= kMaxNameBytes && !HasControlCharacter(view);
}

// Appends `text` to the pool; false (nothing appended) when memory runs out.
bool AppendToPool(std::string& pool, std::string_view text) {
  if (pool.size() + text.size() > pool.capacity()) {
    if (Fundal::AllocationShouldFail()) return false;
    const bool grown = Fundal::AnswerOnOutOfMemory(false, [&] {
      pool.reserve(std::max(pool.capacity() * 2, pool.size() + text.size()));
      return true;
    });
    if (!grown) return false;
  }
  pool.append(text);
  return true;
}

int32_t CheckColorIndex(int16_t color, int16_t lowest, int16_t highest) {
  return color < lowest || color > highest ? kInvalidArg : kOk;
}

} // namespace

// -- Objects and pools ----------------------------------------------------------------------------

uint32_t TACADDocObject::Release() {
  if (GetRefCount() == 0) return IStdInterfaceImp::Release();
  const uint32_t count = IStdInterfaceImp::Release();
  if (count == 0 && pool_ != nullptr) pool_->Returned(this);
  return count;
}

TACADObjectPool::~TACADObjectPool() {
  for (TACADDocObject* object : all_) {
    object->Detach();
    object->Release();
  }
}

int32_t TACADObjectPool::Prepare() {
  if (!free_.empty()) return kOk;
  TACADDocObject* object = make_();
  if (object == nullptr) return kOutOfMemory;
  const bool room = MakeRoomForOne(all_) && Fundal::AnswerOnOutOfMemory(false, [&] {
                      free_.reserve(all_.size() + 1);
                      return true;
                    });
  if (!room) {
    object->Release();
    return kOutOfMemory;
  }
  object->SetPool(this);
  all_.push_back(object);
  free_.push_back(object);
  return kOk;
}

TACADDocObject* TACADObjectPool::HandOut(TACADDocState* state, TACADEntityRef target) {
  TACADDocObject* object = free_.back();
  free_.pop_back();
  object->Attach(state, target);
  object->AddRef();
  return object;
}

TACADDocState::TACADDocState()
    : entities(&MakeObject<TACADPlainEntityObj>), polylines(&MakeObject<TACADPolylineObj>),
      vertices(&MakeObject<TACADVertexObj>), texts(&MakeObject<TACADTextObj>),
      hatches(&MakeObject<TACADHatchObj>), layers(&MakeObject<TACADLayerObj>),
      styles(&MakeObject<TACADTextStyleObj>) {}

// -- Entities -----------------------------------------------------------------------------------

template <class Iface>
int32_t TACADEntityObj<Iface>::SetColorIndex(int16_t color) {
  if (state_ == nullptr) return kFailed;
  if (CheckColorIndex(color, kACADColorByBlock, kACADColorByLayer) != kOk) return kInvalidArg;
  state_->drawing.AttrsOf(target_).color = color;
  return kOk;
}

template <class Iface>
int32_t TACADEntityObj<Iface>::SetLayerIndex(uint32_t index) {
  if (state_ == nullptr) return kFailed;
  if (index >= state_->drawing.layers.size()) return kInvalidArg;
  state_->drawing.AttrsOf(target_).layer = index;
  return kOk;
}

template <class Iface>
int32_t TACADEntityObj<Iface>::SetLineTypeName(const char* name) {
  if (state_ == nullptr) return kFailed;
  if (name == nullptr || std::strlen(name) > kMaxNameBytes) return kInvalidArg;
  TACADDrawing& drawing = state_->drawing;
  if (!MakeRoomForOne(drawing.lineTypes)) return kOutOfMemory;
  return Fundal::AnswerOnOutOfMemory(kOutOfMemory, [&] {
    drawing.AttrsOf(target_).lineType = drawing.NeedLineType(name);
    return kOk;
  });
}

int32_t TACADPolylineObj::SetPolylineReal1(double thickness) {
  if (state_ == nullptr || !std::isfinite(thickness)) return kFailed;
  Data(&TACADDrawing::polylines).thickness = thickness;
  return kOk;
}

int32_t TACADPolylineObj::SetWidth(double TACADPolyline::*field, double width) {
  if (state_ == nullptr || !std::isfinite(width)) return kFailed;
  if (width < 0.0) return kInvalidArg;
  Data(&TACADDrawing::polylines).*field = width;
  return kOk;
}

int32_t TACADPolylineObj::SetStartWidth(double width) { return SetWidth(&TACADPolyline::startWidth, width); }
int32_t TACADPolylineObj::SetEndWidth(double width) { return SetWidth(&TACADPolyline::endWidth, width); }

int32_t TACADPolylineObj::SetClosed(int32_t closed) {
  if (state_ == nullptr) return kFailed;
  if (closed != 0 && closed != 1) return kInvalidArg;
  Data(&TACADDrawing::polylines).closed = closed == 1;
  return kOk;
}

int32_t TACADVertexObj::SetVertexOption1(int32_t value) {
  if (state_ == nullptr) return kFailed;
  return value == 0 ? kOk : kInvalidArg;
}

int32_t TACADVertexObj::SetVertexOption2(int32_t value) { return SetVertexOption1(value); }

int32_t TACADTextObj::SetPoint(T_POINT3D TACADText::*field, const T_POINT3D* point) {
  if (state_ == nullptr) return kFailed;
  if (point == nullptr) return kInvalidArg;
  if (!Finite(*point)) return kFailed;
  Data(&TACADDrawing::texts).*field = *point;
  return kOk;
}

int32_t TACADTextObj::SetInsertionPoint(const T_POINT3D* point) { return SetPoint(&TACADText::insertion, point); }
int32_t TACADTextObj::SetAlignmentPoint(const T_POINT3D* point) { return SetPoint(&TACADText::alignment, point); }

int32_t TACADTextObj::SetHeight(double height) {
  if (state_ == nullptr || !std::isfinite(height)) return kFailed;
  if (height < 0.0) return kInvalidArg;
  Data(&TACADDrawing::texts).height = height;
  return kOk;
}

int32_t TACADTextObj::SetRotation(double angleRad) {
  if (state_ == nullptr || !std::isfinite(angleRad)) return kFailed;
  Data(&TACADDrawing::texts).rotationRad = angleRad;
  return kOk;
}

int32_t TACADTextObj::SetHorizontalAlignment(int32_t alignment) {
  if (state_ == nullptr) return kFailed;
  if (alignment < 0 || alignment > 2) return kInvalidArg;
  Data(&TACADDrawing::texts).horizontalAlignment = static_cast<uint8_t>(alignment);
  return kOk;
}

int32_t TACADTextObj::SetStyleName(const char* name) {
  if (state_ == nullptr) return kFailed;
  const int64_t style = name == nullptr ? -1 : state_->drawing.FindStyle(name);
  if (style < 0) return kInvalidArg;
  Data(&TACADDrawing::texts).style = static_cast<uint32_t>(style);
  return kOk;
}

int32_t TACADTextObj::SetTextString(const char* text) {
  if (state_ == nullptr) return kFailed;
  if (text == nullptr) return kInvalidArg;
  const std::string_view view(text);
  if (view.size() > UINT32_MAX) return kInvalidArg;
  std::string& pool = state_->drawing.textPool;
  const std::size_t offset = pool.size();
  if (!AppendToPool(pool, view)) return kOutOfMemory;
  TACADText& data = Data(&TACADDrawing::texts);
  data.textOffset = offset;
  data.textLength = static_cast<uint32_t>(view.size());
  return kOk;
}

namespace {

int32_t CheckHatchLine(const ACADHatchLine& line) {
  if (line.dashCount > kACADMaxHatchDashes) return kInvalidArg;
  bool finite = std::isfinite(line.angleRad) && std::isfinite(line.baseX) && std::isfinite(line.baseY) &&
                std::isfinite(line.shift) && std::isfinite(line.spacing);
  for (uint32_t i = 0; i < line.dashCount; ++i) finite = finite && std::isfinite(line.dashes[i]);
  return finite ? kOk : kFailed;
}

int32_t CheckHatchPath(const ACADHatchPath& path) {
  if (path.points == nullptr) return kInvalidArg;
  if (path.kind == kACADHatchPathCircle ? path.pointCount != 2
                                        : path.kind != kACADHatchPathPolygon || path.pointCount == 0)
    return kInvalidArg;
  for (uint32_t i = 0; i < path.pointCount; ++i)
    if (!std::isfinite(path.points[i].x) || !std::isfinite(path.points[i].y)) return kFailed;
  return kOk;
}

// The first answer other than kOk of the record's checks: range errors before non-finite numbers.
int32_t CheckHatchData(const ACADHatchData& data) {
  if (!IsValidValueText(data.patternName) || data.solid > 1) return kInvalidArg;
  if ((data.lineCount != 0 && data.lines == nullptr) || (data.pathCount != 0 && data.paths == nullptr))
    return kInvalidArg;
  int32_t answer = std::isfinite(data.angleRad) && std::isfinite(data.scale) ? kOk : kFailed;
  if (answer == kOk && data.scale <= 0.0) return kInvalidArg;
  for (uint32_t i = 0; i < data.lineCount; ++i) {
    const int32_t line = CheckHatchLine(data.lines[i]);
    if (line == kInvalidArg) return line;
    if (answer == kOk) answer = line;
  }
  for (uint32_t i = 0; i < data.pathCount; ++i) {
    const int32_t path = CheckHatchPath(data.paths[i]);
    if (path == kInvalidArg) return path;
    if (answer == kOk) answer = path;
  }
  return answer;
}

} // namespace

int32_t TACADHatchObj::SetHatchData(const ACADHatchData* data) {
  if (state_ == nullptr) return kFailed;
  if (data == nullptr || data->size < sizeof(ACADHatchData)) return kInvalidArg;
  if (const int32_t answer = CheckHatchData(*data); answer != kOk) return answer;
  if (Fundal::AllocationShouldFail()) return kOutOfMemory;
  return Fundal::AnswerOnOutOfMemory(kOutOfMemory, [&] {
    TACADHatch hatch;
    hatch.solid = data->solid == 1;
    hatch.pattern = data->patternName;
    hatch.angleRad = data->angleRad;
    hatch.scale = data->scale;
    hatch.lines.assign(data->lines, data->lines + data->lineCount);
    hatch.paths.reserve(data->pathCount);
    for (uint32_t i = 0; i < data->pathCount; ++i) {
      const ACADHatchPath& path = data->paths[i];
      hatch.paths.push_back({path.kind, {path.points, path.points + path.pointCount}});
    }
    TACADHatch& stored = Data(&TACADDrawing::hatches);
    hatch.attrs = stored.attrs;
    stored = std::move(hatch);
    return kOk;
  });
}

template class TACADEntityObj<IACADEntity>;
template class TACADEntityObj<IACADPolyline>;
template class TACADEntityObj<IACADVertex>;
template class TACADEntityObj<IACADText>;
template class TACADEntityObj<IACADHatch>;

// -- Tables -------------------------------------------------------------------------------------

int32_t TACADLayerObj::SetColorIndex(int16_t color) {
  if (state_ == nullptr) return kFailed;
  if (CheckColorIndex(color, 1, 255) != kOk) return kInvalidArg;
  state_->drawing.layers[target_.index].color = color;
  return kOk;
}

int32_t TACADLayerObj::SetLayerOption2(int32_t flags) {
  if (state_ == nullptr) return kFailed;
  if ((flags & ~5) != 0) return kInvalidArg;
  state_->drawing.layers[target_.index].flags = static_cast<uint8_t>(flags);
  return kOk;
}

int32_t TACADLayerObj::SetLayerOption1(int32_t plotted) {
  if (state_ == nullptr) return kFailed;
  if (plotted != 0 && plotted != 1) return kInvalidArg;
  state_->drawing.layers[target_.index].plotted = plotted == 1;
  return kOk;
}

int32_t TACADLayerTableObj::AddLayer(const char* name, IACADLayer** layer) {
  if (layer != nullptr) *layer = nullptr;
  if (state_ == nullptr) return kFailed;
  if (name == nullptr || !IsValidSymbolName(name)) return kInvalidArg;
  TACADDrawing& drawing = state_->drawing;
  if (drawing.FindLayer(name) >= 0) return kFailed;
  if (drawing.layers.size() >= UINT32_MAX) return kFailed;
  if (layer != nullptr && state_->layers.Prepare() != kOk) return kOutOfMemory;
  if (!MakeRoomForOne(drawing.layers)) return kOutOfMemory;
  const int32_t answer = Fundal::AnswerOnOutOfMemory(kOutOfMemory, [&] {
    drawing.layers.push_back({name, 7, 0, true, kContinuousLineType});
    return kOk;
  });
  if (answer != kOk || layer == nullptr) return answer;
  *layer = static_cast<TACADLayerObj*>(state_->layers.HandOut(state_, EntryAt(drawing.layers.size() - 1)));
  return kOk;
}

uint32_t TACADLayerTableObj::GetLayerCount() {
  return state_ == nullptr ? 0 : static_cast<uint32_t>(state_->drawing.layers.size());
}

int32_t TACADTextStyleObj::SetName(const char* name) {
  if (state_ == nullptr) return kFailed;
  if (name == nullptr || !IsValidSymbolName(name)) return kInvalidArg;
  const int64_t owner = state_->drawing.FindStyle(name);
  if (owner >= 0 && owner != target_.index) return kFailed;
  return Fundal::AnswerOnOutOfMemory(kOutOfMemory, [&] {
    state_->drawing.styles[target_.index].name = name;
    return kOk;
  });
}

int32_t TACADTextStyleObj::SetFontFileName(const char* fileName) {
  if (state_ == nullptr) return kFailed;
  if (!IsValidValueText(fileName)) return kInvalidArg;
  return Fundal::AnswerOnOutOfMemory(kOutOfMemory, [&] {
    state_->drawing.styles[target_.index].fontFile = fileName;
    return kOk;
  });
}

int32_t TACADTextStyleObj::GetName(char* buffer, uint32_t bufferSize) {
  if (buffer == nullptr || bufferSize == 0) return kInvalidArg;
  buffer[0] = '\0';
  if (state_ == nullptr) return kFailed;
  const std::string& name = state_->drawing.styles[target_.index].name;
  if (name.size() >= bufferSize) return kInvalidArg;
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  return kOk;
}

uint32_t TACADTextStyleTableObj::GetStyleCount() {
  return state_ == nullptr ? 0 : static_cast<uint32_t>(state_->drawing.styles.size());
}

int32_t TACADTextStyleTableObj::GetStyle(uint32_t index, IACADTextStyle** style) {
  if (style == nullptr) return kInvalidArg;
  *style = nullptr;
  if (state_ == nullptr) return kFailed;
  if (index >= state_->drawing.styles.size()) return kInvalidArg;
  if (state_->styles.Prepare() != kOk) return kOutOfMemory;
  *style = static_cast<TACADTextStyleObj*>(state_->styles.HandOut(state_, EntryAt(index)));
  return kOk;
}

int32_t TACADTextStyleTableObj::AddStyle(IACADTextStyle** style, int32_t flags) {
  if (style == nullptr) return kInvalidArg;
  *style = nullptr;
  if (state_ == nullptr) return kFailed;
  if (flags != 0) return kInvalidArg;
  TACADDrawing& drawing = state_->drawing;
  if (drawing.styles.size() >= UINT32_MAX) return kFailed;
  if (state_->styles.Prepare() != kOk || !MakeRoomForOne(drawing.styles)) return kOutOfMemory;
  const int32_t answer = Fundal::AnswerOnOutOfMemory(kOutOfMemory, [&] {
    std::string name;
    for (std::size_t n = drawing.styles.size(); name.empty() || drawing.FindStyle(name) >= 0; ++n)
      name = "Style" + std::to_string(n);
    drawing.styles.push_back({std::move(name), "txt.shx"});
    return kOk;
  });
  if (answer != kOk) return answer;
  *style = static_cast<TACADTextStyleObj*>(state_->styles.HandOut(state_, EntryAt(drawing.styles.size() - 1)));
  return kOk;
}

// -- Model space --------------------------------------------------------------------------------

template <class Obj, class Out, class Entity>
int32_t TACADModelSpaceObj::Append(std::vector<Entity> TACADDrawing::*array, TACADKind kind, Entity entity,
                                   TACADObjectPool& pool, Out** out) {
  TACADDrawing& drawing = state_->drawing;
  std::vector<Entity>& entities = drawing.*array;
  if (entities.size() >= UINT32_MAX) return kFailed;
  if (out != nullptr && pool.Prepare() != kOk) return kOutOfMemory;
  if (!MakeRoomForOne(entities) || !MakeRoomForOne(drawing.modelSpace)) return kOutOfMemory;
  const TACADEntityRef target{kind, static_cast<uint32_t>(entities.size())};
  entities.push_back(std::move(entity));
  drawing.modelSpace.push_back(target);
  if (out != nullptr) *out = static_cast<Obj*>(pool.HandOut(state_, target));
  return kOk;
}

TACADPolyline* TACADModelSpaceObj::OpenPolyline() {
  std::vector<TACADPolyline>& polylines = state_->drawing.polylines;
  return polylines.empty() || polylines.back().ended ? nullptr : &polylines.back();
}

int32_t TACADModelSpaceObj::AddPolyline(int32_t vertexCount, int32_t flags, IACADPolyline** polyline) {
  if (polyline != nullptr) *polyline = nullptr;
  if (state_ == nullptr) return kFailed;
  if (vertexCount < -1 || flags != 0) return kInvalidArg;
  TACADDrawing& drawing = state_->drawing;
  // Room for the announced vertices, without giving up the geometric growth.
  const std::size_t needed = drawing.vertices.size() + static_cast<std::size_t>(std::max(vertexCount, 0));
  if (needed > drawing.vertices.capacity()) {
    Fundal::AnswerOnOutOfMemory(false, [&] {
      drawing.vertices.reserve(std::max(needed, drawing.vertices.capacity() * 2));
      return true;
    });
  }
  TACADPolyline entity;
  entity.firstVertex = static_cast<uint32_t>(std::min<std::size_t>(drawing.vertices.size(), UINT32_MAX));
  return Append<TACADPolylineObj>(&TACADDrawing::polylines, TACADKind::Polyline, entity, state_->polylines,
                                  polyline);
}

int32_t TACADModelSpaceObj::AddVertex(const T_POINT3D* point, IACADVertex** vertex) {
  if (vertex != nullptr) *vertex = nullptr;
  if (state_ == nullptr) return kFailed;
  if (point == nullptr) return kInvalidArg;
  if (!Finite(*point)) return kFailed;
  TACADPolyline* polyline = OpenPolyline();
  std::vector<TACADVertex>& vertices = state_->drawing.vertices;
  if (polyline == nullptr || vertices.size() >= UINT32_MAX) return kFailed;
  if (vertex != nullptr && state_->vertices.Prepare() != kOk) return kOutOfMemory;
  if (!MakeRoomForOne(vertices)) return kOutOfMemory;
  vertices.push_back({{}, *point});
  ++polyline->vertexCount;
  if (vertex != nullptr) {
    const TACADEntityRef target{TACADKind::Vertex, static_cast<uint32_t>(vertices.size() - 1)};
    *vertex = static_cast<TACADVertexObj*>(state_->vertices.HandOut(state_, target));
  }
  return kOk;
}

int32_t TACADModelSpaceObj::AddSeqEnd(IACADEntity** seqEnd) {
  if (seqEnd != nullptr) *seqEnd = nullptr;
  if (state_ == nullptr) return kFailed;
  TACADPolyline* polyline = OpenPolyline();
  if (polyline == nullptr) return kFailed;
  if (seqEnd != nullptr && state_->entities.Prepare() != kOk) return kOutOfMemory;
  polyline->ended = true;
  if (seqEnd != nullptr) {
    const TACADEntityRef target{TACADKind::SeqEnd, static_cast<uint32_t>(state_->drawing.polylines.size() - 1)};
    *seqEnd = static_cast<TACADPlainEntityObj*>(state_->entities.HandOut(state_, target));
  }
  return kOk;
}

int32_t TACADModelSpaceObj::AddArc(const T_POINT3D* centre, double radius, double startRad, double endRad,
                                   IACADEntity** arc) {
  if (arc != nullptr) *arc = nullptr;
  if (state_ == nullptr) return kFailed;
  if (centre == nullptr) return kInvalidArg;
  if (!Finite(*centre) || !std::isfinite(radius) || !std::isfinite(startRad) || !std::isfinite(endRad))
    return kFailed;
  if (radius < 0.0) return kInvalidArg;
  return Append<TACADPlainEntityObj>(&TACADDrawing::arcs, TACADKind::Arc,
                                     TACADArc{{}, *centre, radius, startRad, endRad}, state_->entities, arc);
}

int32_t TACADModelSpaceObj::AddCircle(const T_POINT3D* centre, double radius, IACADEntity** circle) {
  if (circle != nullptr) *circle = nullptr;
  if (state_ == nullptr) return kFailed;
  if (centre == nullptr) return kInvalidArg;
  if (!Finite(*centre) || !std::isfinite(radius)) return kFailed;
  if (radius < 0.0) return kInvalidArg;
  return Append<TACADPlainEntityObj>(&TACADDrawing::circles, TACADKind::Circle, TACADCircle{{}, *centre, radius},
                                     state_->entities, circle);
}

int32_t TACADModelSpaceObj::AddEllipse(const T_POINT3D* centre, const T_POINT3D* majorAxis, double ratio,
                                       double startParam, double endParam, IACADEntity** ellipse) {
  if (ellipse != nullptr) *ellipse = nullptr;
  if (state_ == nullptr) return kFailed;
  if (centre == nullptr || majorAxis == nullptr) return kInvalidArg;
  if (!Finite(*centre) || !std::isfinite(majorAxis->x) || !std::isfinite(majorAxis->y) || !std::isfinite(ratio) ||
      !std::isfinite(startParam) || !std::isfinite(endParam))
    return kFailed;
  if (!(std::hypot(majorAxis->x, majorAxis->y) > 0) || !(ratio > 0 && ratio <= 1)) return kInvalidArg;
  const T_POINT3D axis{majorAxis->x, majorAxis->y, 0.0};
  return Append<TACADPlainEntityObj>(&TACADDrawing::ellipses, TACADKind::Ellipse,
                                     TACADEllipse{{}, *centre, axis, ratio, startParam, endParam}, state_->entities,
                                     ellipse);
}

int32_t TACADModelSpaceObj::AddHatch(IACADHatch** hatch) {
  if (hatch != nullptr) *hatch = nullptr;
  if (state_ == nullptr) return kFailed;
  return Append<TACADHatchObj>(&TACADDrawing::hatches, TACADKind::Hatch, TACADHatch{}, state_->hatches, hatch);
}

int32_t TACADModelSpaceObj::AddLine(const T_POINT3D* first, const T_POINT3D* second, IACADEntity** line) {
  if (line != nullptr) *line = nullptr;
  if (state_ == nullptr) return kFailed;
  if (first == nullptr || second == nullptr) return kInvalidArg;
  if (!Finite(*first) || !Finite(*second)) return kFailed;
  return Append<TACADPlainEntityObj>(&TACADDrawing::lines, TACADKind::Line, TACADLine{{}, *first, *second},
                                     state_->entities, line);
}

int32_t TACADModelSpaceObj::AddText(IACADText** text) {
  if (text != nullptr) *text = nullptr;
  if (state_ == nullptr) return kFailed;
  TACADText entity;
  entity.textOffset = state_->drawing.textPool.size();
  return Append<TACADTextObj>(&TACADDrawing::texts, TACADKind::Text, entity, state_->texts, text);
}

int32_t TACADModelSpaceObj::AddPoint(const T_POINT3D* point, IACADEntity** entity) {
  if (entity != nullptr) *entity = nullptr;
  if (state_ == nullptr) return kFailed;
  if (point == nullptr) return kInvalidArg;
  if (!Finite(*point)) return kFailed;
  return Append<TACADPlainEntityObj>(&TACADDrawing::points, TACADKind::Point, TACADPoint{{}, *point},
                                     state_->entities, entity);
}

int32_t TACADModelSpaceObj::AddConstructionLine(const T_POINT3D* first, const T_POINT3D* second,
                                                IACADEntity** entity) {
  if (entity != nullptr) *entity = nullptr;
  if (state_ == nullptr) return kFailed;
  if (first == nullptr || second == nullptr) return kInvalidArg;
  if (!Finite(*first) || !Finite(*second)) return kFailed;
  if (first->x == second->x && first->y == second->y && first->z == second->z) return kInvalidArg;
  return Append<TACADPlainEntityObj>(&TACADDrawing::constructionLines, TACADKind::ConstructionLine,
                                     TACADLine{{}, *first, *second}, state_->entities, entity);
}

} // namespace Autrel
