#include "imagewindows/SelectionEdits.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <numbers>
#include <vector>

#include "Contara/IRecListImp.h"
#include "Fundal/LittleEndian.h"
#include "Fundal/OutOfMemory.h"
#include "Fundal/ResultCodes.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Planora/CADEntityData.h"
#include "Planora/CADFigureSize.h"
#include "Planora/CADPointFamily.h"
#include "Planora/CADRecordEdit.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADDrawingImp.h"
#include "Planora/ICADEntity.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectorHatch.h"
#include "VantorLib/IVantorVectorHatchImp.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "VantorLib/VantorGeometry.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorLib/VantorUsableNumbers.h"
#include "imagewindows/FigureFrameGrips.h"
#include "imagewindows/SelectionCommands.h"
#include "imagewindows/VectorEntities.h"

namespace Vantor {

using namespace Fundal;
using Planora::ICADEntity;
using VantorLib::IVantorVector;
using VantorLib::VantorVectorGFx;

namespace {

constexpr int32_t kGoOn = 1;
// The vectors' operations need the operands of both frames; the world points they give are then taken
// again from the image points (see the top of the header).
constexpr uint32_t kBothFrames = VantorLib::kGFxImage | VantorLib::kGFxWorld;

T_POINT2D Minus(const T_POINT2D& a, const T_POINT2D& b) { return {a.x - b.x, a.y - b.y}; }
T_POINT2D Midpoint(const T_POINT2D& a, const T_POINT2D& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

T_POINT2D Scaled(const T_POINT2D& p, const T_POINT2D& centre, double factor) {
  return {centre.x + (p.x - centre.x) * factor, centre.y + (p.y - centre.y) * factor};
}

bool Inside(const T_POINT2D& p, const T_POINT2D& a, const T_POINT2D& b) {
  return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
         p.y <= std::max(a.y, b.y);
}

// Into (-pi, pi].
double Normalised(double angle) {
  constexpr double kTurn = 2 * std::numbers::pi;
  angle = std::remainder(angle, kTurn);
  return angle <= -std::numbers::pi ? angle + kTurn : angle;
}

double AngleOf(const T_POINT2D& d) { return d.x == 0 && d.y == 0 ? 0.0 : std::atan2(d.y, d.x); }

void PutPoint(VantorVectorGFx& fx, size_t offset, const T_POINT2D& p) {
  PutLE<double>(fx.operands + offset, p.x);
  PutLE<double>(fx.operands + offset + 8, p.y);
}

VantorVectorGFx NewFx(int32_t operation, uint32_t flags) {
  VantorVectorGFx fx{};
  fx.size = sizeof fx;
  fx.operation = operation;
  fx.flags = flags;
  return fx;
}

// The identifier of the record an entity shows.
uint32_t RecordIdOf(ICADEntity& entity) { return static_cast<uint32_t>(EntityData0(entity)); }

void DeleteVector(ISelectionEditSite& site, IVantorVector& vector) {
  VantorLib::VantorVectorRuntimeID_Dymmy id = VantorLib::kNoVectorRuntimeID;
  if (vector.GetRuntimeID(&id) == kOk) site.Vectors()->DeleteVectorByRuntimeID(id);
}

// The site's map from image to world points.
TWorldOf WorldMapOf(ISelectionEditSite& site) {
  return [&site](const T_POINT2D& image) { return site.WorldOf(image); };
}

// A vector's change: the selection edit's (vertex by vertex) or an offset's (its transformation).
struct TVectorChange {
  const TSelectionEdit* edit = nullptr;
  const TOffsetEdit* offset = nullptr;
  VantorVectorGFx fx{};
};

// The vertices of `vector`, all of them or an empty list with the failing answer.
int32_t ReadVertices(IVantorVector& vector, std::vector<VantorLib::VantorVectorVertex>& out) {
  uint32_t count = 0;
  if (const int32_t code = vector.GetVtxCount(&count); code != kOk) return code;
  out.assign(count, VantorLib::VantorVectorVertex{sizeof(VantorLib::VantorVectorVertex), {}, {}});
  for (uint32_t i = 0; i < count; ++i)
    if (const int32_t code = vector.GetVtx(i, &out[i]); code != kOk) return code;
  return kOk;
}

int32_t WriteVertices(IVantorVector& vector, std::vector<VantorLib::VantorVectorVertex>& vertices) {
  for (uint32_t i = 0; i < vertices.size(); ++i)
    if (const int32_t code = vector.SetVtx(i, &vertices[i]); code != kOk) return code;
  return kOk;
}

// Whether a stretch reshapes a vector of that kind when `inside` of its vertices lie in the window: a
// circle only whole (its two points are its centre and its rim), a construction line never (it has no
// ends).
bool StretchMoves(int32_t kind, size_t inside, size_t count) {
  if (kind == VantorLib::kVectorConstructionLine) return false;
  return kind != VantorLib::kVectorCircle || inside == count;
}

// `vector`'s vertices after the selection edit, all or none: a vertex without an image point refuses it.
int32_t EditVertices(const TSelectionEdit& edit, const TWorldOf& worldOf, IVantorVector& vector) {
  std::vector<VantorLib::VantorVectorVertex> vertices;
  if (const int32_t code = Fundal::AnswerOnOutOfMemory(kOutOfMemory, [&] { return ReadVertices(vector, vertices); });
      code != kOk)
    return code;
  size_t moved = 0;
  for (VantorLib::VantorVectorVertex& v : vertices) {
    T_POINT2D world{v.world.x, v.world.y};
    if (edit.MoveVertex(v.image, world, worldOf)) ++moved;
    else if (edit.Op() != TSelectionEdit::TOp::Stretch) return kFailed;
    v.world.x = world.x;
    v.world.y = world.y;
  }
  if (edit.Op() == TSelectionEdit::TOp::Stretch) {
    VantorLib::VantorVectorKind kind{};
    vector.GetKind(&kind);
    if (moved == 0 || !StretchMoves(kind.kind, moved, vertices.size())) return kOk;
  }
  return WriteVertices(vector, vertices);
}

// `vector` changed, its other frame's points then taken through the map (see the top of the header).
int32_t ChangeVector(ISelectionEditSite& site, const TWorldOf& worldOf, IVantorVector& vector,
                     const TVectorChange& change) {
  if (change.edit != nullptr) return EditVertices(*change.edit, worldOf, vector);
  const bool inWorld = change.offset->frame == TSelectionEdit::TFrame::World;
  // The world points offset are those of the image points, whatever an older edit left.
  if (inWorld) UpdateVectorWorldCoords(vector, worldOf);
  if (const int32_t code = vector.ApplyGeometricFx(&change.fx); code != kOk) return code;
  if (!inWorld) return UpdateVectorWorldCoords(vector, worldOf);
  return UpdateVectorImageCoords(vector, [&site](const T_POINT2D& world, T_POINT2D& image) {
    return site.ImageOf(world, image);
  });
}

// A copy of `vector` changed and shown by a new entity; a copy that cannot be changed or shown would
// be data the window cannot show or select, so it is deleted again.
void AddChangedCopy(ISelectionEditSite& site, const TWorldOf& worldOf, IVantorVector& vector,
                    const TVectorChange& change) {
  IVantorVector* made = nullptr;
  if (vector.Clone(&made, nullptr) != kOk || made == nullptr) return;
  const auto copy = TRefPtr<IVantorVector>::Adopt(made);
  ICADEntity* entity = nullptr;
  // A copied hatch lies off its original's boundaries: it keeps its own paths and follows none.
  if (auto* hatch = Fundal::CastTo<VantorLib::IVantorVectorHatch, VantorLib::IVantorVectorHatchImp>(copy.get()))
    hatch->MakeNonAssociative();
  if (ChangeVector(site, worldOf, *copy.get(), change) == kOk &&
      VectorToCADEntity(site.Drawing(), copy.get(), &entity) == kOk) {
    entity->Release();
    return;
  }
  DeleteVector(site, *copy.get());
}

struct TEntityKind {
  uint16_t kind = 0;
  uint32_t appId = 0;
};

TEntityKind KindOf(ICADEntity& entity) {
  TEntityKind k;
  entity.GetIntfID(&k.kind);
  entity.GetAppID(&k.appId);
  return k;
}

// A record's entity after an edit made in the world: its points (the record's image points) moved as the
// record's were.
void MoveEntityPoints(ICADEntity& entity, const TSelectionEdit& edit) {
  // A kind of fixed points (a measure's line) answers no count: its points run until one is refused.
  T_POINT2D p{};
  for (uint32_t i = 0; entity.GetPoint(i, &p) == kOk; ++i)
    if (edit.MovePoint(p)) entity.SetPoint(i, &p);
  entity.CalcBBox();
}

struct TEditWalk {
  ISelectionEditSite& site;
  const TSelectionEdit& edit;
  bool copy;
  // Made once for a walk over many records.
  TWorldOf worldOf = WorldMapOf(site);
};

// The project object first, then the entity that shows it.
void EditEntity(TEditWalk& walk, ICADEntity& entity) {
  const TEntityKind k = KindOf(entity);
  if (walk.site.ShowsRecord(k.kind, k.appId)) {
    if (walk.site.EditRecord(RecordIdOf(entity), k.kind, k.appId, walk.edit, walk.copy) == kOk && !walk.copy &&
        walk.edit.ApplyTo(entity) == kNotImplemented)
      MoveEntityPoints(entity, walk.edit);
    return;
  }
  const TRefPtr<IVantorVector> vector = EntityVector(entity, walk.site.Vectors());
  if (!vector) return;
  const TVectorChange change{&walk.edit};
  if (walk.copy) {
    AddChangedCopy(walk.site, walk.worldOf, *vector.get(), change);
  } else if (ChangeVector(walk.site, walk.worldOf, *vector.get(), change) == kOk &&
             walk.edit.ApplyTo(entity) == kNotImplemented) {
    RefillEntityPoints(entity, *vector.get());
  }
}

int32_t EditEntityCB(ICADEntity* entity, void* user) {
  if (entity != nullptr) EditEntity(*static_cast<TEditWalk*>(user), *entity);
  return kGoOn;
}

// EditEntity for a polyline that shows a vector, made on the records in place: no entity object and no
// vector object per record (a walk over 10^5 selected polylines would make and free as many). False,
// nothing changed, for a record EditEntity must edit.
bool EditRecordInPlace(TEditWalk& walk, Planora::ICADDrawingImp& drawing,
                       VantorLib::IVantorVectorsImp& vectors, Planora::CADEntityDataHdr& record) {
  if (!Planora::MapsInPlace(record) || walk.site.ShowsRecord(record.Type, record.AppID)) return false;
  // One walk over the vertices: each image point moved, its world point the map of it.
  const TSelectionEdit& edit = walk.edit;
  ISelectionEditSite& site = walk.site;
  const auto moved = [&edit, &site](T_POINT2D& image, Fundal::T_POINT3D& world) {
    image = edit.ImageMapped(image);
    const T_POINT2D xy = site.WorldOf(image);
    world.x = xy.x;
    world.y = xy.y;
  };
  if (vectors.EditVerticesByRuntimeID(record.AppData[0], moved) == kOk) edit.ApplyToRecord(drawing, record);
  return true;
}

// Asks early for what the in-place edit of a polyline record would wait for, one miss after another:
// the walk fetches a record's first line only one record ahead, the polyline's list pointer lies lines
// further on, and the list object it points to is a miss of its own. The record after the next one and
// its list pointer's line are asked for now; this record's list object (its pointer asked for so two
// records ago) now too, so that it comes while this record's vector is edited.
void PrefetchPolylineParts(const Planora::CADEntityDataHdr& record) {
  using Planora::CADEntityData_Polyline;
  if (const Planora::CADEntityDataHdr* next = record.SelNext; next != nullptr && next->SelNext != nullptr) {
    const auto* after = reinterpret_cast<const unsigned char*>(next->SelNext);
    __builtin_prefetch(after);
    __builtin_prefetch(after + offsetof(CADEntityData_Polyline, Vertices));
  }
  if (Planora::MapsInPlace(record))
    Contara::PrefetchListHead(reinterpret_cast<const CADEntityData_Polyline&>(record).Vertices);
}

// EnumSelectedEntities with EditEntityCB, the records EditRecordInPlace takes edited in place.
int32_t EditSelectedRecords(TEditWalk& walk, Planora::ICADDrawingImp& drawing,
                            VantorLib::IVantorVectorsImp& vectors) {
  int32_t failure = kOk;
  const int32_t answer = drawing.ForEachSelectedRecord([&](Planora::CADEntityDataHdr& record) {
    PrefetchPolylineParts(record);
    if (EditRecordInPlace(walk, drawing, vectors, record)) return true;
    ICADEntity* entity = nullptr;
    failure = drawing.GetEntityByID(record.RuntimeID, &entity);
    if (failure != kOk) return false;
    EditEntity(walk, *TRefPtr<ICADEntity>::Adopt(entity).get());
    return true;
  });
  return failure != kOk ? failure : answer;
}

struct TOffsetWalk {
  ISelectionEditSite& site;
  TVectorChange change;
  TWorldOf worldOf = WorldMapOf(site);
};

int32_t OffsetEntityCB(ICADEntity* entity, void* user) {
  auto& walk = *static_cast<TOffsetWalk*>(user);
  if (entity == nullptr) return kGoOn;
  const TEntityKind k = KindOf(*entity);
  if (walk.site.ShowsRecord(k.kind, k.appId)) return kGoOn;
  if (const TRefPtr<IVantorVector> vector = EntityVector(*entity, walk.site.Vectors()); vector)
    AddChangedCopy(walk.site, walk.worldOf, *vector.get(), walk.change);
  return kGoOn;
}

// -- Grips of vectors ------------------------------------------------------------------------------------

int32_t TranslateImage(IVantorVector& vector, const T_POINT2D& delta) {
  VantorVectorGFx fx = NewFx(VantorLib::kGFxMove, VantorLib::kGFxImage);
  PutPoint(fx, 0, delta);
  return vector.ApplyGeometricFx(&fx);
}

int32_t ImagePointOf(IVantorVector& vector, uint32_t index, T_POINT2D& out) {
  VantorLib::VantorVectorVertex v{};
  v.size = sizeof v;
  const int32_t code = vector.GetVtx(index, &v);
  out = v.image;
  return code;
}

// Moves the vector so that the mean of its first `count` vertices (all with 0) lands on `at`.
int32_t MoveMeanTo(IVantorVector& vector, uint32_t count, const T_POINT2D& at) {
  if (count == 0 && vector.GetVtxCount(&count) != kOk) return kFailed;
  if (count == 0) return kFailed;
  T_POINT2D sum{0, 0};
  for (uint32_t i = 0; i < count; ++i) {
    T_POINT2D p{};
    if (const int32_t code = ImagePointOf(vector, i, p); code != kOk) return code;
    sum = VantorLib::Plus(sum, p);
  }
  return TranslateImage(vector, Minus(at, {sum.x / count, sum.y / count}));
}

// The vector of a square's or rectangle's entity whose grips rebuild it in the world (FigureFrameGrips.h);
// empty for every other entity.
TRefPtr<IVantorVector> WorldShapedVector(ISelectionEditSite& site, ICADEntity& entity) {
  uint16_t kind = 0;
  uint32_t appId = 0;
  entity.GetIntfID(&kind);
  entity.GetAppID(&appId);
  if (kind != Planora::kCADKindRect && kind != Planora::kCADKindSquare) return {};
  if (site.ShowsRecord(kind, appId)) return {};
  TRefPtr<IVantorVector> vector = EntityVector(entity, site.Vectors());
  if (!vector || !KeepsShapeInWorld(*vector.get(), WorldMapOf(site))) return {};
  return vector;
}

// The grip rules of a vector's entity kinds.
int32_t MoveVectorGrip(IVantorVector& vector, uint16_t kind, uint32_t grip, const T_POINT2D& at) {
  switch (kind) {
  case Planora::kCADKindLine:
  case Planora::kCADKindXLine:
    if (grip == 1) return MoveMeanTo(vector, 2, at);
    return vector.ApplyVertexChange(grip == 2 ? 1 : grip, &at);
  case Planora::kCADKindRect:
  case Planora::kCADKindSquare:
    if (grip == 4) return MoveMeanTo(vector, 0, at);
    // Grips 5 to 8 are the sides, which the vector numbers after its four corners.
    return vector.ApplyVertexChange(grip > 4 ? grip - 1 : grip, &at);
  case Planora::kCADKindCircle: {
    if (grip != 0) return vector.ApplyVertexChange(1, &at);
    T_POINT2D centre{};
    if (const int32_t code = ImagePointOf(vector, 0, centre); code != kOk) return code;
    return TranslateImage(vector, Minus(at, centre));
  }
  default:
    return vector.ApplyVertexChange(grip, &at);
  }
}

} // namespace

// -- TSelectionEdit ----------------------------------------------------------------------------------------

TSelectionEdit::TSelectionEdit(TOp op, const TOperands& image, const TOperands& world, double value)
    : op_(op),
      image_(image),
      world_(world),
      value_(value),
      cos_(std::cos(value)),
      sin_(std::sin(value)),
      recordRotation_(image.a, value) {
  if (op == TOp::Mirror) {
    imageAxis_ = VantorLib::TEdgeLine(image.a, image.b);
    worldAxis_ = VantorLib::TEdgeLine(world.a, world.b);
  }
}

TSelectionEdit TSelectionEdit::Move(const T_POINT2D& imageDelta, const T_POINT2D& worldDelta) {
  return {TOp::Move, {imageDelta}, {worldDelta}, 0};
}

TSelectionEdit TSelectionEdit::Scale(const T_POINT2D& imageCentre, const T_POINT2D& worldCentre, double factor) {
  return {TOp::Scale, {imageCentre}, {worldCentre}, factor};
}

TSelectionEdit TSelectionEdit::Rotate(const T_POINT2D& imageCentre, const T_POINT2D& worldCentre, double angle) {
  return {TOp::Rotate, {imageCentre}, {worldCentre}, angle};
}

TSelectionEdit TSelectionEdit::Mirror(const T_POINT2D& image1, const T_POINT2D& image2, const T_POINT2D& world1,
                                      const T_POINT2D& world2) {
  return {TOp::Mirror, {image1, image2}, {world1, world2}, 0};
}

TSelectionEdit TSelectionEdit::Stretch(const T_POINT2D& imageA, const T_POINT2D& imageB, const T_POINT2D& imageShift,
                                       const T_POINT2D& worldA, const T_POINT2D& worldB,
                                       const T_POINT2D& worldShift) {
  return {TOp::Stretch, {imageA, imageB, imageShift}, {worldA, worldB, worldShift}, 0};
}

TSelectionEdit TSelectionEdit::Grip(uint32_t grip, const T_POINT2D& at) {
  TSelectionEdit edit{TOp::Grip, {at}, {}, 0};
  edit.grip_ = grip;
  return edit;
}

// Stretch and Grip decide by the image point and are handled by Apply.
T_POINT2D TSelectionEdit::Mapped(const T_POINT2D& p, const TOperands& o, const VantorLib::TEdgeLine& axis) const {
  switch (op_) {
  case TOp::Move: return VantorLib::Plus(p, o.a);
  case TOp::Scale: return Scaled(p, o.a, value_);
  case TOp::Rotate: return VantorLib::Rotated(p, o.a, cos_, sin_);
  // An axis of one point leaves the point.
  case TOp::Mirror: return axis.Valid() && (o.a.x != o.b.x || o.a.y != o.b.y) ? axis.Reflect(p) : p;
  case TOp::Stretch:
  case TOp::Grip: break;
  }
  return p;
}

TSelectionEdit& TSelectionEdit::InWorld(const TPointMaps& maps) {
  frame_ = TFrame::World;
  maps_ = maps;
  return *this;
}

TSelectionEdit& TSelectionEdit::WindowInWorld(const TPointMaps& maps) {
  windowFrame_ = TFrame::World;
  maps_ = maps;
  return *this;
}

bool TSelectionEdit::InWindow(const T_POINT2D& image, const T_POINT2D& world) const {
  if (windowFrame_ == TFrame::World) return Inside(world, world_.a, world_.b);
  return Inside(image, image_.a, image_.b);
}

bool TSelectionEdit::MoveVertex(T_POINT2D& image, T_POINT2D& world, const TWorldOf& worldOf) const {
  const bool world_frame = frame_ == TFrame::World;
  const TWorldOf& map = world_frame || windowFrame_ == TFrame::World ? maps_.worldOf : worldOf;
  const bool needsWorld = world_frame || windowFrame_ == TFrame::World;
  const T_POINT2D before = needsWorld ? map(image) : world;
  if (op_ == TOp::Grip) return false;
  if (op_ == TOp::Stretch && !InWindow(image, before)) return false;
  if (!world_frame) {
    image = op_ == TOp::Stretch ? VantorLib::Plus(image, image_.c) : Mapped(image, image_, imageAxis_);
    world = worldOf(image);
    return true;
  }
  const T_POINT2D after = op_ == TOp::Stretch ? VantorLib::Plus(before, world_.c) : Mapped(before, world_, worldAxis_);
  T_POINT2D back{};
  if (!maps_.imageOf(after, back)) return false;
  image = back;
  world = after;
  return true;
}

bool TSelectionEdit::MovePoint(T_POINT2D& image) const {
  T_POINT2D world{};
  const TWorldOf same = [](const T_POINT2D& p) { return p; };
  return MoveVertex(image, world, same);
}

bool TSelectionEdit::Apply(TRecordPoints& points) const {
  const uint32_t count = points.count < 2 ? 1 : 2;
  if (op_ == TOp::Grip) {
    if (count == 1) {
      if (grip_ != 0) return false;
      points.image[0] = image_.a;
    } else if (grip_ == 1) {
      const T_POINT2D shift = Minus(image_.a, Midpoint(points.image[0], points.image[1]));
      for (T_POINT2D& p : points.image) p = VantorLib::Plus(p, shift);
    } else if (grip_ == 0 || grip_ == 2) {
      points.image[grip_ / 2] = image_.a;
    } else {
      return false;
    }
    return true;
  }
  TRecordPoints after = points;
  bool moved = false;
  for (uint32_t i = 0; i < count; ++i) {
    if (MovePoint(after.image[i])) {
      moved = true;
    } else if (op_ != TOp::Stretch) {
      return false; // a world point without an image point
    }
  }
  if (moved) points = after;
  return moved;
}

bool TSelectionEdit::ApplyToEnds(T_POINT2D& p1, T_POINT2D& p2) const {
  TRecordPoints points;
  points.count = 2;
  points.image[0] = p1;
  points.image[1] = p2;
  if (!Apply(points)) return false;
  p1 = points.image[0];
  p2 = points.image[1];
  return true;
}

int32_t TSelectionEdit::ApplyTo(ICADEntity& entity) const {
  if (frame_ == TFrame::World || windowFrame_ == TFrame::World) return kNotImplemented;
  switch (op_) {
  case TOp::Move: return entity.ApplyDelta(&image_.a);
  case TOp::Scale: {
    const T_POINT2D factors{value_, value_};
    return entity.ApplyScaling(&image_.a, &factors);
  }
  case TOp::Rotate: return entity.ApplyRotation(&image_.a, value_);
  case TOp::Mirror: {
    const T_POINT2D axis[2] = {image_.a, image_.b};
    return entity.ApplyMirror(axis);
  }
  case TOp::Stretch: return entity.ApplyStretch(&image_.a, &image_.b, &image_.c);
  case TOp::Grip: break;
  }
  return kInvalidArg;
}

bool TSelectionEdit::MapsRecords() const {
  if (frame_ == TFrame::World || windowFrame_ == TFrame::World) return false;
  return op_ == TOp::Move || op_ == TOp::Scale || op_ == TOp::Rotate || op_ == TOp::Mirror;
}

int32_t TSelectionEdit::ApplyToRecord(Planora::ICADDrawingImp& drawing,
                                      Planora::CADEntityDataHdr& record) const {
  using Planora::MapPolylineRecord;
  switch (op_) {
  case TOp::Move: return MapPolylineRecord(drawing, record, Planora::TMovePoint{image_.a});
  case TOp::Scale: {
    const T_POINT2D factors{value_, value_};
    return MapPolylineRecord(drawing, record, Planora::TScalePoint{image_.a, factors});
  }
  case TOp::Rotate: return MapPolylineRecord(drawing, record, recordRotation_);
  case TOp::Mirror: {
    const T_POINT2D axis[2] = {image_.a, image_.b};
    return MapPolylineRecord(drawing, record, Planora::TMirrorPoint{axis});
  }
  case TOp::Stretch:
  case TOp::Grip: break;
  }
  return kNo;
}

VantorVectorGFx TSelectionEdit::VectorFx() const {
  using namespace VantorLib;
  // The operands in the record's order, one point every 16 bytes.
  const auto record = [](int32_t operation, std::initializer_list<T_POINT2D> operands) {
    VantorVectorGFx fx = NewFx(operation, kBothFrames);
    size_t offset = 0;
    for (const T_POINT2D& p : operands) {
      PutPoint(fx, offset, p);
      offset += 16;
    }
    return fx;
  };
  switch (op_) {
  case TOp::Move: return record(kGFxMove, {image_.a, world_.a});
  case TOp::Scale: return record(kGFxScale, {image_.a, world_.a, {value_, value_}});
  // The angle follows the centres alone; the 0 after it lands in bytes a rotation does not read.
  case TOp::Rotate: return record(kGFxRotate, {image_.a, world_.a, {value_, 0}});
  case TOp::Mirror: return record(kGFxMirror, {image_.a, image_.b, world_.a, world_.b});
  case TOp::Stretch: return record(kGFxStretch, {image_.a, image_.b, image_.c, world_.a, world_.b, world_.c});
  case TOp::Grip: break;
  }
  return NewFx(-1, kBothFrames);
}

VantorVectorGFx TOffsetEdit::VectorFx() const {
  VantorVectorGFx fx = NewFx(VantorLib::kGFxOffset, kBothFrames);
  PutLE<int32_t>(fx.operands, through ? 0 : 1);
  if (through) {
    PutPoint(fx, 4, imagePoint);
    PutPoint(fx, 20, worldPoint);
  } else {
    PutPoint(fx, 4, {imageDistance, 0});
    PutPoint(fx, 20, {worldDistance, 0});
    PutPoint(fx, 36, imageSide);
    PutPoint(fx, 52, worldSide);
  }
  return fx;
}

// -- The walks ---------------------------------------------------------------------------------------------

int32_t EditSelection(ISelectionEditSite& site, const TSelectionEdit& edit, bool copy) {
  Planora::ICADDrawing* drawing = site.Drawing();
  if (drawing == nullptr || edit.Op() == TSelectionEdit::TOp::Grip) return kInvalidArg;
  TEditWalk walk{site, edit, copy};
  Planora::ICADDrawingImp* records = Planora::DrawingForRecordEdits(drawing);
  VantorLib::IVantorVectors* held = site.Vectors();
  auto* vectors = held != nullptr ? static_cast<VantorLib::IVantorVectorsImp*>(
                                        held->CastTo(&VantorLib::IVantorVectorsImp::ClassID))
                                  : nullptr;
  if (!copy && edit.MapsRecords() && records != nullptr && vectors != nullptr)
    return EditSelectedRecords(walk, *records, *vectors);
  return drawing->EnumSelectedEntities(EditEntityCB, &walk);
}

int32_t OffsetSelection(ISelectionEditSite& site, const TOffsetEdit& offset) {
  Planora::ICADDrawing* drawing = site.Drawing();
  if (drawing == nullptr) return kInvalidArg;
  TOffsetWalk walk{site, {nullptr, &offset, offset.VectorFx()}};
  return drawing->EnumSelectedEntities(OffsetEntityCB, &walk);
}

TRefPtr<ICADEntity> MoveGrip(ISelectionEditSite& site, Planora::CADEntityRuntimeID_Dummy* id, uint32_t grip,
                             const T_POINT2D& at, double clickPrecision, bool& refused) {
  refused = false;
  Planora::ICADDrawing* drawing = site.Drawing();
  ICADEntity* found = nullptr;
  if (drawing == nullptr || id == nullptr || drawing->GetEntityByID(id, &found) != kOk || found == nullptr) return {};
  auto entity = TRefPtr<ICADEntity>::Adopt(found);
  Planora::CADEntityHandleInfo info{};
  info.size = sizeof info;
  if (entity->GetHandleInfo(grip, &info) != kOk) return {};
  if (const TRefPtr<IVantorVector> kept = WorldShapedVector(site, *entity.get()); kept) {
    // Made in the world, rebuilt there: the entity takes the vector's new pixels.
    const TGripOutcome outcome = MoveQuadGripInWorld(MapsOf(site), *kept.get(), grip, at, clickPrecision);
    refused = outcome == TGripOutcome::kNoSize;
    if (outcome != TGripOutcome::kMoved) return {};
    RefillEntityPoints(*entity.get(), *kept.get());
    return entity;
  }
  bool noSize = false;
  if (Planora::EditLeavesNoSize(*entity.get(), Planora::TCADPointsEdit::Grip(grip, at), clickPrecision, &noSize) == kOk &&
      noSize) {
    refused = true;
    return {};
  }
  info.position = at;
  if (entity->HandleMoved(&info) != kOk) return {};
  const TEntityKind k = KindOf(*entity.get());
  if (site.ShowsRecord(k.kind, k.appId)) {
    site.EditRecord(RecordIdOf(*entity.get()), k.kind, k.appId, TSelectionEdit::Grip(grip, at), false);
  } else if (const TRefPtr<IVantorVector> vector = EntityVector(*entity.get(), site.Vectors()); vector) {
    if (MoveVectorGrip(*vector.get(), k.kind, grip, at) == kOk) UpdateVectorWorldCoords(*vector.get(), WorldMapOf(site));
  }
  return entity;
}

namespace {

struct TSizeJudge {
  const Planora::TCADPointsEdit& edit;
  double precision;
  bool noSize;
};

int32_t JudgeSizeCB(ICADEntity* entity, void* user) {
  auto& judge = *static_cast<TSizeJudge*>(user);
  bool noSize = false;
  if (Planora::EditLeavesNoSize(*entity, judge.edit, judge.precision, &noSize) == kOk && noSize) {
    judge.noSize = true;
    return 0; // one figure is enough
  }
  return kGoOn;
}

} // namespace

TPointMaps MapsOf(ISelectionEditSite& site) {
  return {WorldMapOf(site), [&site](const T_POINT2D& world, T_POINT2D& image) { return site.ImageOf(world, image); }};
}

namespace {

struct TLimitJudge {
  ISelectionEditSite& site;
  const TSelectionEdit& edit;
  TWorldOf worldOf = WorldMapOf(site);
  bool passes = false;
};

// Every point the entity shows (a vector's vertices, a record's points) taken by the edit.
int32_t JudgeLimitCB(ICADEntity* entity, void* user) {
  auto& judge = *static_cast<TLimitJudge*>(user);
  if (entity == nullptr) return kGoOn;
  uint32_t count = 0;
  entity->GetPtCount(&count);
  for (uint32_t i = 0; i < count && !judge.passes; ++i) {
    T_POINT2D image{}, world{};
    if (entity->GetPoint(i, &image) != kOk) continue;
    const bool inWindow = judge.edit.Op() != TSelectionEdit::TOp::Stretch;
    if (!judge.edit.MoveVertex(image, world, judge.worldOf)) {
      // A stretch leaves what lies outside its window; any other point stays only without an image point.
      if (inWindow) judge.passes = true;
      continue;
    }
    judge.passes = !VantorLib::UsablePoint(image) || !VantorLib::UsablePoint(world);
  }
  return judge.passes ? 0 : kGoOn;
}

} // namespace

bool SelectionEditPassesLimit(ISelectionEditSite& site, const TSelectionEdit& edit) {
  Planora::ICADDrawing* drawing = site.Drawing();
  if (drawing == nullptr) return false;
  TLimitJudge judge{site, edit};
  drawing->EnumSelectedEntities(JudgeLimitCB, &judge);
  return judge.passes;
}

bool OffsetPassesLimit(const TOffsetEdit& offset) {
  using VantorLib::UsableNumber;
  using VantorLib::UsablePoint;
  if (offset.through) return !UsablePoint(offset.imagePoint) || !UsablePoint(offset.worldPoint);
  return !UsableNumber(offset.imageDistance) || !UsableNumber(offset.worldDistance);
}

bool SelectionLeavesNoSize(Planora::ICADDrawing& drawing, const Planora::TCADPointsEdit& edit, double precision) {
  TSizeJudge judge{edit, precision, false};
  drawing.EnumSelectedEntities(JudgeSizeCB, &judge);
  return judge.noSize;
}

// -- Shared measures ---------------------------------------------------------------------------------------

double AlignAngle(const T_POINT2D (&points)[4]) {
  return Normalised(AngleOf(Minus(points[1], points[3])) - AngleOf(Minus(points[0], points[2])));
}

double DirectionAngle(const T_POINT2D& centre, const T_POINT2D& to) { return AngleOf(Minus(to, centre)); }

void RecalcComputedMeasure(VantorLib::VantorRctfdMeasure& measure, Pictal::IGfxRotoTrans* transform) {
  T_POINT2D p1 = measure.p1, p2 = measure.p2;
  if (transform != nullptr && transform->ApplyRotoTrans(&measure.p1, &p1) == kOk &&
      transform->ApplyRotoTrans(&measure.p2, &p2) == kOk) {
    measure.flags |= VantorLib::kMeasureInMetres;
  } else {
    p1 = measure.p1;
    p2 = measure.p2;
    measure.flags &= ~VantorLib::kMeasureInMetres;
  }
  measure.length = std::hypot(p2.x - p1.x, p2.y - p1.y);
}

int32_t UpdateVectorWorldCoords(IVantorVector& vector, const TWorldOf& worldOf) {
  uint32_t count = 0;
  if (const int32_t code = vector.GetVtxCount(&count); code != kOk) return code;
  for (uint32_t i = 0; i < count; ++i) {
    VantorLib::VantorVectorVertex v{};
    v.size = sizeof v;
    if (const int32_t code = vector.GetVtx(i, &v); code != kOk) return code;
    const T_POINT2D xy = worldOf(v.image);
    v.world.x = xy.x;
    v.world.y = xy.y;
    if (const int32_t code = vector.SetVtx(i, &v); code != kOk) return code;
  }
  return kOk;
}

int32_t UpdateVectorImageCoords(IVantorVector& vector, const TImageOf& imageOf) {
  std::vector<VantorLib::VantorVectorVertex> vertices;
  if (const int32_t code = Fundal::AnswerOnOutOfMemory(kOutOfMemory, [&] { return ReadVertices(vector, vertices); });
      code != kOk)
    return code;
  for (VantorLib::VantorVectorVertex& v : vertices)
    if (!imageOf({v.world.x, v.world.y}, v.image)) return kFailed;
  return WriteVertices(vector, vertices);
}

T_POINT2D ObjectPointAfterEdit(const T_POINT2D& object, const T_POINT2D& from, const T_POINT2D& to,
                               const TWorldOf* georeference) {
  if (georeference == nullptr) return object;
  return VantorLib::Plus(object, Minus((*georeference)(to), (*georeference)(from)));
}

} // namespace Vantor
