#include "imagewindows/SelectionEdits.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <numbers>

#include "Contara/IRecListImp.h"
#include "Fundal/LittleEndian.h"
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

// `p` reflected in the line through a and b; an axis of one point leaves it.
T_POINT2D Mirrored(const T_POINT2D& p, const T_POINT2D& a, const T_POINT2D& b) {
  const T_POINT2D d = Minus(b, a);
  const double length2 = d.x * d.x + d.y * d.y;
  if (length2 == 0) return p;
  const double t = ((p.x - a.x) * d.x + (p.y - a.y) * d.y) / length2;
  const T_POINT2D foot{a.x + t * d.x, a.y + t * d.y};
  return {2 * foot.x - p.x, 2 * foot.y - p.y};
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

// `vector` changed by `fx`, its world points then taken from its image points through `worldOf`.
int32_t ChangeVector(const TWorldOf& worldOf, IVantorVector& vector, const VantorVectorGFx& fx) {
  if (const int32_t code = vector.ApplyGeometricFx(&fx); code != kOk) return code;
  return UpdateVectorWorldCoords(vector, worldOf);
}

// A copy of `vector` changed by `fx` and shown by a new entity; a copy that cannot be changed or
// shown would be data the window cannot show or select, so it is deleted again.
void AddChangedCopy(ISelectionEditSite& site, const TWorldOf& worldOf, IVantorVector& vector,
                    const VantorVectorGFx& fx) {
  IVantorVector* made = nullptr;
  if (vector.Clone(&made, nullptr) != kOk || made == nullptr) return;
  const auto copy = TRefPtr<IVantorVector>::Adopt(made);
  ICADEntity* entity = nullptr;
  // A copied hatch lies off its original's boundaries: it keeps its own paths and follows none.
  if (auto* hatch = Fundal::CastTo<VantorLib::IVantorVectorHatch, VantorLib::IVantorVectorHatchImp>(copy.get()))
    hatch->MakeNonAssociative();
  if (ChangeVector(worldOf, *copy.get(), fx) == kOk && VectorToCADEntity(site.Drawing(), copy.get(), &entity) == kOk) {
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

struct TEditWalk {
  ISelectionEditSite& site;
  const TSelectionEdit& edit;
  bool copy;
  VantorVectorGFx fx;
  // Made once for a walk over many records.
  TWorldOf worldOf = WorldMapOf(site);
};

// The project object first, then the entity that shows it.
void EditEntity(TEditWalk& walk, ICADEntity& entity) {
  const TEntityKind k = KindOf(entity);
  if (walk.site.ShowsRecord(k.kind, k.appId)) {
    if (walk.site.EditRecord(RecordIdOf(entity), k.kind, k.appId, walk.edit, walk.copy) == kOk && !walk.copy)
      walk.edit.ApplyTo(entity);
    return;
  }
  const TRefPtr<IVantorVector> vector = EntityVector(entity, walk.site.Vectors());
  if (!vector) return;
  if (walk.copy) {
    AddChangedCopy(walk.site, walk.worldOf, *vector.get(), walk.fx);
  } else if (ChangeVector(walk.worldOf, *vector.get(), walk.fx) == kOk) {
    walk.edit.ApplyTo(entity);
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
  const auto id = record.AppData[0];
  if (vectors.ApplyGeometricFxByRuntimeID(id, &walk.fx) == kOk &&
      vectors.SetWorldFromImageByRuntimeID(id, walk.worldOf) == kOk)
    walk.edit.ApplyToRecord(drawing, record);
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
  VantorVectorGFx fx;
  TWorldOf worldOf = WorldMapOf(site);
};

int32_t OffsetEntityCB(ICADEntity* entity, void* user) {
  auto& walk = *static_cast<TOffsetWalk*>(user);
  if (entity == nullptr) return kGoOn;
  const TEntityKind k = KindOf(*entity);
  if (walk.site.ShowsRecord(k.kind, k.appId)) return kGoOn;
  if (const TRefPtr<IVantorVector> vector = EntityVector(*entity, walk.site.Vectors()); vector)
    AddChangedCopy(walk.site, walk.worldOf, *vector.get(), walk.fx);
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
      recordRotation_(image.a, value) {}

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
T_POINT2D TSelectionEdit::Mapped(const T_POINT2D& p, const TOperands& o) const {
  switch (op_) {
  case TOp::Move: return VantorLib::Plus(p, o.a);
  case TOp::Scale: return Scaled(p, o.a, value_);
  case TOp::Rotate: return VantorLib::Rotated(p, o.a, cos_, sin_);
  case TOp::Mirror: return Mirrored(p, o.a, o.b);
  case TOp::Stretch:
  case TOp::Grip: break;
  }
  return p;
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
  if (op_ == TOp::Stretch) {
    bool moved = false;
    for (uint32_t i = 0; i < count; ++i) {
      if (!Inside(points.image[i], image_.a, image_.b)) continue;
      points.image[i] = VantorLib::Plus(points.image[i], image_.c);
      moved = true;
    }
    return moved;
  }
  for (uint32_t i = 0; i < count; ++i) points.image[i] = Mapped(points.image[i], image_);
  return true;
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
  TEditWalk walk{site, edit, copy, edit.VectorFx()};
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
  TOffsetWalk walk{site, offset.VectorFx()};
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

bool SelectionLeavesNoSize(Planora::ICADDrawing& drawing, const Planora::TCADPointsEdit& edit, double precision) {
  TSizeJudge judge{edit, precision, false};
  drawing.EnumSelectedEntities(JudgeSizeCB, &judge);
  return judge.noSize;
}

// -- Shared measures ---------------------------------------------------------------------------------------

double AlignAngle(const T_POINT2D (&image)[4], const T_POINT2D (&world)[4]) {
  const auto turn = [](const T_POINT2D (&p)[4]) {
    return Normalised(AngleOf(Minus(p[1], p[3])) - AngleOf(Minus(p[0], p[2])));
  };
  const double inImage = turn(image), inWorld = turn(world);
  return Normalised(inImage + Normalised(inWorld - inImage) / 2);
}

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

T_POINT2D ObjectPointAfterEdit(const T_POINT2D& object, const T_POINT2D& from, const T_POINT2D& to,
                               const TWorldOf* georeference) {
  if (georeference == nullptr) return object;
  return VantorLib::Plus(object, Minus((*georeference)(to), (*georeference)(from)));
}

} // namespace Vantor
