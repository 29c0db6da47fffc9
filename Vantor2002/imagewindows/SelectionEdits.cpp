#include "imagewindows/SelectionEdits.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <numbers>
#include <span>
#include <type_traits>
#include <vector>

#include "Contara/IRecListImp.h"
#include "Fundal/LittleEndian.h"
#include "Fundal/OutOfMemory.h"
#include "Fundal/PointPrecision.h"
#include "Fundal/ResultCodes.h"
#include "Pictal/GfxPointMap.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Planora/CADEntityData.h"
#include "Planora/CADFigureSize.h"
#include "Planora/CADPointFamily.h"
#include "Planora/CADRecordEdit.h"
#include "Planora/CADVertexMap.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADDrawingImp.h"
#include "Planora/ICADEntity.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectorHatch.h"
#include "VantorLib/IVantorVectorHatchImp.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "VantorLib/TVectorEdit.h"
#include "VantorLib/VantorGeometry.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorLib/VantorUsableNumbers.h"
#include "VantorLib/VectorVertices.h"
#include "imagewindows/FigureFrameGrips.h"
#include "imagewindows/MapRounding.h"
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

using VantorLib::IVantorVectorsImp;
using VantorLib::TVertexList;
using VantorLib::VS_VANTORVECTOR;
using VantorLib::VS_VANTORVECTORVERTEX;

// The collection behind the site's vectors, whose records the edits change in place; null without one.
IVantorVectorsImp* VectorsImpOf(ISelectionEditSite& site) {
  VantorLib::IVantorVectors* vectors = site.Vectors();
  if (vectors == nullptr) return nullptr;
  return static_cast<IVantorVectorsImp*>(vectors->CastTo(&IVantorVectorsImp::ClassID));
}

// Whether a stretch reshapes a vector of that kind when `inside` of its vertices lie in the window: a
// circle only whole (its two points are its centre and its rim), a construction line never (it has no
// ends).
bool StretchMoves(int32_t kind, size_t inside, size_t count) {
  if (kind == VantorLib::kVectorConstructionLine) return false;
  return kind != VantorLib::kVectorCircle || inside == count;
}

// What the selection edit makes of a vector's vertices.
enum class TVertexOutcome : uint8_t { Unchanged, Changed, PastLimit, NoImagePoint };

// The edit's refusals ranked: past the limit before a world point without a pixel, so that an edit that
// would do both says the same whatever order its figures are judged in.
int32_t Worse(int32_t a, int32_t b) {
  if (a == kEditPastLimit || b == kEditPastLimit) return kEditPastLimit;
  return a != kOk ? a : b;
}

// `vertices` (a vector's of kind `kind`) after the selection edit, all or none: a world point without an
// image point leaves the edit unmade.
TVertexOutcome EditVertexList(const TSelectionEdit& edit, const TWorldOf& worldOf, int32_t kind, TVertexList& vertices) {
  size_t moved = 0;
  for (VS_VANTORVECTORVERTEX& v : vertices) {
    T_POINT2D world = VantorLib::WorldXY(v);
    switch (edit.MoveVertex(v.image, world, worldOf)) {
    case TSelectionEdit::TPointMove::kMoved:
      ++moved;
      VantorLib::SetWorldXY(v, world);
      break;
    case TSelectionEdit::TPointMove::kWorldPastLimit: return TVertexOutcome::PastLimit;
    case TSelectionEdit::TPointMove::kNoImagePoint: return TVertexOutcome::NoImagePoint;
    case TSelectionEdit::TPointMove::kStays: break;
    }
  }
  if (moved == 0 || (edit.Op() == TSelectionEdit::TOp::Stretch && !StretchMoves(kind, moved, vertices.size())))
    return TVertexOutcome::Unchanged;
  return TVertexOutcome::Changed;
}

// The verdict on a figure after an edit: kOk for one a project holds, kEditPastLimit.
int32_t FigureVerdict(int32_t kind, std::span<const VS_VANTORVECTORVERTEX> vertices) {
  return VantorLib::UsableFigure(kind, vertices) ? kOk : kEditPastLimit;
}

// kOk when the record's vertices after the edit are a figure a project holds (one the edit leaves is);
// kEditPastLimit, or kEditNoImagePoint for a world point without an image point. Throws std::bad_alloc.
int32_t VectorEditVerdict(const TSelectionEdit& edit, const TWorldOf& worldOf, const VS_VANTORVECTOR& record) {
  TVertexList vertices = VantorLib::VerticesOf(record);
  switch (EditVertexList(edit, worldOf, record.kind.kind, vertices)) {
  case TVertexOutcome::Unchanged: return kOk;
  case TVertexOutcome::Changed: return FigureVerdict(record.kind.kind, vertices);
  case TVertexOutcome::PastLimit: return kEditPastLimit;
  case TVertexOutcome::NoImagePoint: break;
  }
  return kEditNoImagePoint;
}

// An offset of a vector record in place, in the frame the offset was given in (see TOffsetEdit): the
// vector's transformation's answer (kNotImplemented for kinds without an outline), kEditPastLimit for a
// world point past the largest coordinate and kEditNoImagePoint for one without an image point (made in
// the world), kOutOfMemory; a failure may leave the record changed.
int32_t OffsetRecord(const TOffsetEdit& offset, const VantorVectorGFx& fx, const TPointMaps& maps, VS_VANTORVECTOR& record) {
  const bool inWorld = offset.frame == TSelectionEdit::TFrame::World;
  const auto worldFromImage = [&maps](VS_VANTORVECTORVERTEX& v) { VantorLib::SetWorldXY(v, maps.worldOf(v.image)); };
  // The world points offset are those of the image points, whatever an older edit left.
  if (inWorld) VantorLib::ForEachVertex(record, worldFromImage);
  VantorLib::TVectorEdit change(record);
  if (const int32_t code = Fundal::AnswerOnOutOfMemory(kOutOfMemory, [&] { return change.Apply(fx); }); code != kOk)
    return code;
  if (!inWorld) {
    VantorLib::ForEachVertex(record, worldFromImage);
    return kOk;
  }
  return Fundal::AnswerOnOutOfMemory(kOutOfMemory, [&] {
    TVertexList vertices = VantorLib::VerticesOf(record);
    for (VS_VANTORVECTORVERTEX& v : vertices) {
      if (!VantorLib::UsablePoint(VantorLib::WorldXY(v))) return kEditPastLimit;
      if (!maps.imageOf(VantorLib::WorldXY(v), v.image)) return kEditNoImagePoint;
    }
    VantorLib::StoreVertices(record, vertices);
    return kOk;
  });
}

// kOk when the offset copy of `record` would be a figure a project holds, and for one the offset itself
// refuses (a kind without an outline), which is made by no one; kEditPastLimit or kEditNoImagePoint.
int32_t OffsetCopyVerdict(const TOffsetEdit& offset, const VantorVectorGFx& fx, const TPointMaps& maps,
                          const VS_VANTORVECTOR& record) {
  VS_VANTORVECTOR copy{};
  if (IVantorVectorsImp::CloneVectorData(record, &copy) != kOk) return kOk;  // the copy fails alike
  const int32_t code = OffsetRecord(offset, fx, maps, copy);
  const int32_t verdict = code == kOk ? FigureVerdict(copy.kind.kind, VantorLib::VerticesOf(copy))
                          : code == kEditNoImagePoint || code == kEditPastLimit ? code
                          : code == kFailed                                      ? kEditPastLimit
                                                                                 : kOk;
  IVantorVectorsImp::Free_VS_VANTORVECTOR(&copy);
  return verdict;
}

// A copy of the entity's vector added to `vectors`, `change`d (false: deleted again) and shown by a new
// entity; a copy that cannot be shown would be data the window cannot show or select, so it is deleted
// again too.
template <class Change>
void AddChangedCopy(ISelectionEditSite& site, IVantorVectorsImp& vectors, ICADEntity& entity, Change&& change) {
  IVantorVector* made = nullptr;
  VantorLib::VantorVectorRuntimeID_Dymmy id = VantorLib::kNoVectorRuntimeID;
  if (vectors.MakeVectorCloneByRuntimeID(EntityData0(entity), &made, &id) != kOk || made == nullptr) return;
  const auto copy = TRefPtr<IVantorVector>::Adopt(made);
  // A copied hatch lies off its original's boundaries: it keeps its own paths and follows none.
  if (auto* hatch = Fundal::CastTo<VantorLib::IVantorVectorHatch, VantorLib::IVantorVectorHatchImp>(copy.get()))
    hatch->MakeNonAssociative();
  ICADEntity* shown = nullptr;
  VS_VANTORVECTOR* record = vectors.LiveRecord(id);
  if (record != nullptr && change(*record) && VectorToCADEntity(site.Drawing(), copy.get(), &shown) == kOk) {
    vectors.MarkEdited(*record);
    shown->Release();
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
  IVantorVectorsImp* vectors = VectorsImpOf(site);
  // Made once for a walk over many records.
  TWorldOf worldOf = WorldMapOf(site);
};

// Why an edit made in the world cannot move the points of the record an entity shows (TSelectionEdit::
// PointFault of each, the worse): the entity's points are the record's image points.
int32_t RecordPointsFault(const TSelectionEdit& edit, ICADEntity& entity) {
  int32_t fault = kOk;
  T_POINT2D p{};
  for (uint32_t i = 0; entity.GetPoint(i, &p) == kOk; ++i) fault = Worse(fault, edit.PointFault(p));
  return fault;
}

// kOk when the edit leaves the entity's record or vector one a project holds, else why not (kEditPastLimit,
// kEditNoImagePoint); nothing changes.
int32_t EntityEditVerdict(TEditWalk& walk, ICADEntity& entity) {
  const TEntityKind k = KindOf(entity);
  if (walk.site.ShowsRecord(k.kind, k.appId)) {
    if (const int32_t fault = RecordPointsFault(walk.edit, entity); fault != kOk) return fault;
    return walk.site.RecordEditUsable(RecordIdOf(entity), k.kind, k.appId, walk.edit) ? kOk : kEditPastLimit;
  }
  const VS_VANTORVECTOR* record = walk.vectors != nullptr ? walk.vectors->LiveRecord(EntityData0(entity)) : nullptr;
  if (record == nullptr) return kOk;  // passed over by the edit
  return Fundal::AnswerOnOutOfMemory(kEditPastLimit,
                                     [&] { return VectorEditVerdict(walk.edit, walk.worldOf, *record); });
}

// The vector record's vertices after the edit, stored and marked: false, nothing changed, for an edit
// that leaves it (or lacks an image point, or memory).
bool EditVectorRecord(TEditWalk& walk, VS_VANTORVECTOR& record) {
  return Fundal::AnswerOnOutOfMemory(false, [&] {
    TVertexList vertices = VantorLib::VerticesOf(record);
    if (EditVertexList(walk.edit, walk.worldOf, record.kind.kind, vertices) != TVertexOutcome::Changed) return false;
    VantorLib::StoreVertices(record, vertices);
    walk.vectors->MarkEdited(record);
    return true;
  });
}

// The project object first, then the entity that shows it.
void EditEntity(TEditWalk& walk, ICADEntity& entity) {
  const TEntityKind k = KindOf(entity);
  if (walk.site.ShowsRecord(k.kind, k.appId)) {
    if (walk.site.EditRecord(RecordIdOf(entity), k.kind, k.appId, walk.edit, walk.copy) == kOk && !walk.copy &&
        walk.edit.ApplyTo(entity) == kNotImplemented)
      MoveEntityPoints(entity, walk.edit);
    return;
  }
  if (walk.vectors == nullptr) return;
  if (walk.copy) {
    AddChangedCopy(walk.site, *walk.vectors, entity, [&walk](VS_VANTORVECTOR& copy) { return EditVectorRecord(walk, copy); });
    return;
  }
  VS_VANTORVECTOR* record = walk.vectors->LiveRecord(EntityData0(entity));
  if (record == nullptr || !EditVectorRecord(walk, *record) || walk.edit.ApplyTo(entity) != kNotImplemented) return;
  if (const TRefPtr<IVantorVector> vector = EntityVector(entity, walk.site.Vectors()); vector)
    RefillEntityPoints(entity, *vector.get());
}

int32_t EditEntityCB(ICADEntity* entity, void* user) {
  if (entity != nullptr) EditEntity(*static_cast<TEditWalk*>(user), *entity);
  return kGoOn;
}

struct TJudgeWalk {
  TEditWalk& walk;
  int32_t verdict = kOk;
};

// One figure refused refuses the edit; the walk goes on only to tell a figure past the limit.
int32_t JudgeEntityCB(ICADEntity* entity, void* user) {
  auto& judge = *static_cast<TJudgeWalk*>(user);
  if (entity != nullptr) judge.verdict = Worse(judge.verdict, EntityEditVerdict(judge.walk, *entity));
  return judge.verdict != kEditPastLimit ? kGoOn : 0;
}

// -- The edit in place ----------------------------------------------------------------------------------

// Asks early for what the in-place edit of a polyline record would wait for, one miss after another:
// the walk fetches a record's first line only one record ahead, the polyline's list pointer lies lines
// further on, and the list object it points to is a miss of its own. The record after the next one and
// its list pointer's line are asked for now; this record's list object (its pointer asked for so two
// records ago) now too, so that it comes while this record's points are edited.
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

// Whether every point of what the drawing's selection reaches (`reach`, a box of image points) stays within
// what a project holds after the edit, and has an image point: judged on the box's corners alone, which
// is exact where each coordinate of the result is affine or bilinear in the pixel (the extremes over a
// box lie at its corners): in the image's frame under any map (the edit is affine, the map affine or
// bilinear), in the world's under an affine map. In the world's under a bilinear map the world points
// are told so, and their pixels by the bound of the inverse over the box they span
// (GfxBilinearInverseReach). False for what the corners cannot tell (a box reaching towards the bilinear
// map's fold), and within a thousandth of a unit's margin of the limit, where rounding could differ
// from a corner to a point.
template <class Forward>
bool ReachWithinLimit(const TSelectionEdit& edit, const Forward& forward, const Pictal::TGfxPointMap& map,
                      const Trigal::T_BBOX3D& reach) {
  if (reach.empty) return true;
  constexpr double kMargin = VantorLib::kMaxWorldCoordinate * (1 - 1e-12);
  const auto within = [](const T_POINT2D& p) { return std::fabs(p.x) <= kMargin && std::fabs(p.y) <= kMargin; };
  const T_POINT2D corners[4] = {{reach.min.x, reach.min.y}, {reach.max.x, reach.min.y},
                                {reach.min.x, reach.max.y}, {reach.max.x, reach.max.y}};
  const bool inWorld = edit.Frame() == TSelectionEdit::TFrame::World;
  return edit.WithPointOp(edit.Frame(), [&](const auto& op) {
    T_POINT2D low{HUGE_VAL, HUGE_VAL}, high{-HUGE_VAL, -HUGE_VAL};
    const auto widen = [&](const T_POINT2D& p) {
      low = {std::min(low.x, p.x), std::min(low.y, p.y)};
      high = {std::max(high.x, p.x), std::max(high.y, p.y)};
    };
    if (inWorld && map.model == 3) {
      for (const T_POINT2D& corner : corners) {
        const T_POINT2D world = op(forward(corner));
        if (!within(world)) return false;
        widen(world);
      }
      double largest = 0;
      return Pictal::GfxBilinearInverseReach(map.c, {low.x, low.y, high.x, high.y}, largest) && largest <= kMargin;
    }
    for (const T_POINT2D& corner : corners) {
      T_POINT2D image = op(corner), world{};
      if (inWorld) {
        world = op(forward(corner));
        if (!map.Inverse(world, image) || !within(world)) return false;
      }
      if (!within(image)) return false;
      widen(image);
    }
    // The world points of the pixels moved in the image: extreme at the corners of their box.
    if (!inWorld)
      for (const T_POINT2D& corner : {low, high, T_POINT2D{low.x, high.y}, T_POINT2D{high.x, low.y}})
        if (!within(forward(corner))) return false;
    return true;
  });
}

// The selection edit made on the drawing's records in place, in one walk over the selection with no
// entity object and no vector object a record (a walk over 10^5 selected polylines would make and free as
// many): a polyline record that shows a vector has the vector's vertices moved and their world points
// taken, and its own points moved, at one visit. `vertex`(image, world) edits one vertex of a vector;
// `entityOp`(p) one point of a record (Placed: null, the record takes its vector's new image points, read
// back vertex by vertex). Every other selected record is left for EditEntity and kept in `others`, which
// has room for the whole selection: the walk allocates nothing.
template <bool Placed, class Vertex, class EntityOp>
void WalkInPlace(TEditWalk& walk, Planora::ICADDrawingImp& drawing, IVantorVectorsImp& vectors, const Vertex& vertex,
                 const EntityOp& entityOp, std::vector<Planora::CADEntityDataHdr*>& others) {
  bool edited = false;
  drawing.ForEachSelectedRecord([&](Planora::CADEntityDataHdr& record) {
    PrefetchPolylineParts(record);
    if (!Planora::MapsInPlace(record) || walk.site.ShowsRecord(record.Type, record.AppID)) {
      others.push_back(&record);
      return true;
    }
    // The entity of a vector that cannot be found is passed over.
    VS_VANTORVECTOR* vector = vectors.LiveRecord(record.AppData[0]);
    if (vector == nullptr) return true;
    // The object pointer lies lines away from what the walk reads: asked for now, it comes while the
    // vertices are edited.
    __builtin_prefetch(&vector->object);
    // The record takes the pixels its vector's walk leaves: kept here for a polyline of a few vertices,
    // read back from the vector for a longer one.
    constexpr uint32_t kKept = 32;
    T_POINT2D kept[kKept];
    uint32_t count = 0;
    VantorLib::ForEachVertex(*vector, [&](VS_VANTORVECTORVERTEX& v) {
      vertex(v.image, v.world);
      if constexpr (Placed) {
        if (count < kKept) kept[count] = v.image;
        ++count;
      }
    });
    auto& polyline = reinterpret_cast<Planora::CADEntityData_Polyline&>(record);
    if constexpr (Placed) {
      uint32_t k = 0;
      Planora::RecordPointsChanged(drawing, record, Planora::MapVertices<Planora::CADPolylineSeq>(polyline, [&](T_POINT2D& p) {
        void* data = nullptr;
        if (count <= kKept) {
          if (k < count) p = kept[k];
        } else if (vector->vertices->GetData(k, &data) == kOk && data != nullptr) {
          p = static_cast<const VS_VANTORVECTORVERTEX*>(data)->image;
        }
        ++k;
      }));
    } else {
      Planora::RecordPointsChanged(drawing, record, Planora::MapVertices<Planora::CADPolylineSeq>(polyline, entityOp));
    }
    if (vector->object != nullptr) vectors.MarkEdited(*vector);
    edited = true;
    return true;
  });
  if (edited) vectors.SetModified(1);
}

// kOk when every selected figure stays within what a project holds after the edit, else why not (the
// worse refusal: the walk goes on past a point without a pixel to tell a point past the limit), without
// changing one: a polyline record that shows a vector by `judge`(image) on each of
// its vector's image points (the walk in place's own arithmetic; kOk, kEditPastLimit or kEditNoImagePoint),
// every other record by EntityEditVerdict.
template <class Judge>
int32_t SelectionVerdict(TEditWalk& walk, Planora::ICADDrawingImp& drawing, IVantorVectorsImp& vectors,
                         const Judge& judge) {
  int32_t verdict = kOk;
  drawing.ForEachSelectedRecord([&](Planora::CADEntityDataHdr& record) {
    PrefetchPolylineParts(record);
    if (!Planora::MapsInPlace(record) || walk.site.ShowsRecord(record.Type, record.AppID)) {
      ICADEntity* entity = nullptr;
      if (drawing.GetEntityByID(record.RuntimeID, &entity) == kOk && entity != nullptr)
        verdict = Worse(verdict, EntityEditVerdict(walk, *TRefPtr<ICADEntity>::Adopt(entity).get()));
      return verdict != kEditPastLimit;
    }
    if (const VS_VANTORVECTOR* vector = vectors.LiveRecord(record.AppData[0]); vector != nullptr)
      VantorLib::ForEachVertex(*const_cast<VS_VANTORVECTOR*>(vector), [&](const VS_VANTORVECTORVERTEX& v) {
        if (verdict != kEditPastLimit) verdict = Worse(verdict, judge(v.image));
      });
    return verdict != kEditPastLimit;
  });
  return verdict;
}

// EditSelection in place (WalkInPlace) with the site's map as plain numbers (`map`): in the image's frame
// the vectors' image points move by the edit and their world points are the map of them, and the
// records' points move as their entities would move them; in the world's, the world point of each vertex
// moves by the edit, its pixel is the inverse map of that, and the record takes the pixels. The edit and
// the map's model are chosen once: no virtual call and no choice a vertex. The edit is judged before the
// walk: on where the selection reaches (ReachWithinLimit) when the corners of that box can tell and every
// selected record is a polyline, else on every point of every selected figure (SelectionVerdict);
// kEditPastLimit or kEditNoImagePoint with nothing changed for an edit past what a project holds or onto a
// world point without an image point. The other records follow through their entities.
int32_t EditSelectedRecords(TEditWalk& walk, Planora::ICADDrawingImp& drawing, IVantorVectorsImp& vectors,
                            const Pictal::TGfxPointMap& map) {
  using VantorLib::UsablePoint;
  const TSelectionEdit& edit = walk.edit;
  const Planora::TCADSelection::TReach& reach = drawing.SelectionReach();
  std::vector<Planora::CADEntityDataHdr*> others;
  uint32_t selected = 0;
  drawing.GetSelectedCount(&selected);
  if (!Fundal::AnswerOnOutOfMemory(false, [&] { return others.reserve(selected), true; })) return kOutOfMemory;
  const bool byReach = reach.otherKinds == 0 && reach.finite;
  const int32_t code = Pictal::WithForwardMap(map, [&](const auto& forward) {
    if (edit.Frame() == TSelectionEdit::TFrame::Image)
      return edit.WithImageOps([&](const auto& entityOp, const auto& op) {
        const auto within = [&op, &forward](const T_POINT2D& p) {
          const T_POINT2D image = op(p);
          return UsablePoint(image) && UsablePoint(forward(image)) ? kOk : kEditPastLimit;
        };
        if (!(byReach && ReachWithinLimit(edit, forward, map, reach.box)))
          if (const int32_t verdict = SelectionVerdict(walk, drawing, vectors, within); verdict != kOk)
            return verdict;
        WalkInPlace<false>(walk, drawing, vectors, [&op, &forward](T_POINT2D& image, T_POINT3D& world) {
          image = op(image);
          const T_POINT2D xy = forward(image);
          world.x = xy.x;
          world.y = xy.y;
        }, entityOp, others);
        return kOk;
      });
    return edit.WithPointOp(TSelectionEdit::TFrame::World, [&](const auto& op) {
      // Judged point by point, the pixels the judgement found are kept for the walk: the inverse of a
      // bilinear map is worth making once. The room stays for the next edit (the user interface's thread
      // alone edits): fresh memory for 10^6 pixels costs as much as the walk.
      static std::vector<T_POINT2D> pixels;
      pixels.clear();
      const bool byCorners = byReach && ReachWithinLimit(edit, forward, map, reach.box);
      if (!byCorners) {
        // A world point past the limit is refused as such, whatever the map makes of it.
        const auto within = [&](const T_POINT2D& p) {
          const T_POINT2D xy = op(forward(p));
          if (!UsablePoint(xy)) return kEditPastLimit;
          T_POINT2D image{};
          if (!map.Inverse(xy, image)) return kEditNoImagePoint;
          pixels.push_back(image);
          return UsablePoint(image) ? kOk : kEditPastLimit;
        };
        const int32_t judged = Fundal::AnswerOnOutOfMemory(
            kOutOfMemory, [&] { return SelectionVerdict(walk, drawing, vectors, within); });
        if (judged != kOk) return judged;
      }
      auto next = pixels.cbegin();
      WalkInPlace<true>(walk, drawing, vectors, [&](T_POINT2D& image, T_POINT3D& world) {
        const T_POINT2D xy = op(forward(image));
        if (byCorners) map.Inverse(xy, image);  // the corners told that it is there
        else image = *next++;
        world.x = xy.x;
        world.y = xy.y;
      }, nullptr, others);
      return kOk;
    });
  });
  if (code != kOk) return code;
  for (Planora::CADEntityDataHdr* record : others) {
    ICADEntity* entity = nullptr;
    if (drawing.GetEntityByID(record->RuntimeID, &entity) == kOk && entity != nullptr)
      EditEntity(walk, *TRefPtr<ICADEntity>::Adopt(entity).get());
  }
  return kOk;
}

struct TCopyWalk {
  const TSelectionEdit& edit;
  const TWorldOf& worldOf;
  bool seen = false;  // a point of the selection was judged
  bool apart = false; // a point of a copy lies off its figure's
};

// Whether the displacement, where it takes the point, cannot be told from none (Fundal::
// IndistinctDistance within the rounding a round trip through the map leaves): made in the world, the
// moved pixel is the map's inverse of the moved world point. A point the edit cannot move (no pixel
// there) is not in place: the limits' judgement says why.
bool StaysWithinAPixelsThousandth(const TCopyWalk& walk, const T_POINT2D& image) {
  T_POINT2D moved = image;
  if (!walk.edit.MovePoint(moved)) return false;
  const TMapRounding r = MapRoundingAt(walk.worldOf, image);
  const double imageRounding = std::max(r.image, Fundal::RoundingAt(Fundal::Magnitude({image, moved})));
  return Fundal::IndistinctDistance(VantorLib::Distance(image, moved),
                                    VantorLib::Distance(walk.worldOf(image), walk.worldOf(moved)), r.pixel,
                                    imageRounding, r.world);
}

int32_t CopyApartCB(ICADEntity* entity, void* user) {
  auto& walk = *static_cast<TCopyWalk*>(user);
  T_POINT2D p{};
  for (uint32_t i = 0; entity != nullptr && !walk.apart && entity->GetPoint(i, &p) == kOk; ++i) {
    walk.seen = true;
    walk.apart = !StaysWithinAPixelsThousandth(walk, p);
  }
  return walk.apart ? 0 : kGoOn;
}

// Whether the selection moved by `edit` would lie where it is: no point of it more than a thousandth of
// a pixel off (the first one off ends the walk); a selection without points the entities tell is not
// judged.
bool SelectionStaysInPlace(Planora::ICADDrawing& drawing, const TSelectionEdit& edit, const TWorldOf& worldOf) {
  TCopyWalk walk{edit, worldOf};
  drawing.EnumSelectedEntities(CopyApartCB, &walk);
  return walk.seen && !walk.apart;
}

struct TOffsetWalk {
  ISelectionEditSite& site;
  const TOffsetEdit& offset;
  VantorVectorGFx fx = offset.VectorFx();
  TPointMaps maps = MapsOf(site);
  IVantorVectorsImp* vectors = VectorsImpOf(site);
  int32_t verdict = kOk;
  bool leftInPlace = false;  // a copy lay on its figure and was not made
};

// Whether the copy lies on the figure within `pixels` (image units) or what a round trip through the map
// leaves of their points (MapRounding.h), in the image or in the world (there within the world's length
// of as many pixels): an offset made in the world takes the pixels back through the map's inverse, and a
// copy left in place there differs from its figure in the last bits only. A circle is one where its
// centre and radius are, wherever its rim point lies; a closed outline is one whichever of its corners
// comes first (an offset of a rectangle hands each corner on to the next).
bool LiesOnFigure(const VS_VANTORVECTOR& copy, const VS_VANTORVECTOR& figure, const TWorldOf& worldOf,
                  double precision) {
  const TVertexList p = VantorLib::VerticesOf(copy), q = VantorLib::VerticesOf(figure);
  if (p.size() != q.size() || p.empty()) return false;
  const int32_t kind = figure.kind.kind;
  const bool circle = kind == VantorLib::kVectorCircle && q.size() == 2;
  const bool closed = kind == VantorLib::kVectorSquare || kind == VantorLib::kVectorRectangle ||
                      kind == VantorLib::kVectorPolygon;
  // Whether the two lists' points (of one frame, `at`) lie within `rounding`(k, times) of each other.
  const auto same = [&](auto at, auto rounding) {
    if (circle) {
      const auto radius = [](const T_POINT2D& c, const T_POINT2D& rim) { return std::hypot(rim.x - c.x, rim.y - c.y); };
      // The radius is the distance of two points: twice their rounding, one thousandth.
      const double r = std::fabs(radius(at(p[0]), at(p[1])) - radius(at(q[0]), at(q[1])));
      return Fundal::Coincide(at(p[0]), at(q[0]), rounding(0, 1)) && r <= std::max(rounding(0, 2), rounding(1, 2));
    }
    for (size_t shift = 0; shift < (closed ? p.size() : 1); ++shift) {
      bool all = true;
      for (size_t k = 0; k < p.size() && all; ++k)
        all = Fundal::Coincide(at(p[(k + shift) % p.size()]), at(q[k]), rounding(k, 1));
      if (all) return true;
    }
    return false;
  };
  std::vector<TMapRounding> rounding;
  for (const VS_VANTORVECTORVERTEX& v : q) rounding.push_back(MapRoundingAt(worldOf, v.image));
  // Within a thousandth of a pixel give or take `times` the rounding, or within the precision given.
  const auto image = [&](size_t k, double times) {
    return std::max(Fundal::IndistinctWithin(times * rounding[k].image), precision);
  };
  const auto world = [&](size_t k, double times) {
    return std::max(Fundal::IndistinctWithin(times * rounding[k].world, rounding[k].pixel), precision * rounding[k].pixel);
  };
  return same([](const VS_VANTORVECTORVERTEX& v) { return v.image; }, image) ||
         same([](const VS_VANTORVECTORVERTEX& v) { return VantorLib::WorldXY(v); }, world);
}

// Whether the offset's distance, as given, cannot be told from none at every point of the figure
// (Fundal::IndistinctDistance there): given in the world, it is as many pixels as a pixel's shortest
// step there makes of it (the most it moves an edge in the image); given in pixels, as many world units
// as that step. Judged on the distance, not on what it moves a corner (1.4 times as far on a square's).
bool DistanceIndistinctOn(const TOffsetEdit& offset, const VS_VANTORVECTOR& figure, const TWorldOf& worldOf) {
  if (offset.through) return false;
  const bool inWorld = offset.frame == TSelectionEdit::TFrame::World;
  const TVertexList vertices = VantorLib::VerticesOf(figure);
  return !vertices.empty() && std::all_of(vertices.begin(), vertices.end(), [&](const VS_VANTORVECTORVERTEX& v) {
    const TMapRounding r = MapRoundingAt(worldOf, v.image);
    const double pixels = !inWorld ? offset.imageDistance : r.pixel > 0 ? offset.worldDistance / r.pixel : HUGE_VAL;
    const double world = inWorld ? offset.worldDistance : offset.imageDistance * r.pixel;
    return Fundal::IndistinctDistance(pixels, world, r.pixel, r.image, r.world);
  });
}

// The vector record an entity of the offset's walk shows; null for a record of the window's own and for
// a vector that is gone.
VS_VANTORVECTOR* OffsetSource(TOffsetWalk& walk, ICADEntity& entity) {
  const TEntityKind k = KindOf(entity);
  if (walk.vectors == nullptr || walk.site.ShowsRecord(k.kind, k.appId)) return nullptr;
  return walk.vectors->LiveRecord(EntityData0(entity));
}

int32_t JudgeOffsetCB(ICADEntity* entity, void* user) {
  auto& walk = *static_cast<TOffsetWalk*>(user);
  if (entity == nullptr) return kGoOn;
  if (const VS_VANTORVECTOR* record = OffsetSource(walk, *entity); record != nullptr)
    walk.verdict = Worse(walk.verdict, OffsetCopyVerdict(walk.offset, walk.fx, walk.maps, *record));
  return walk.verdict != kEditPastLimit ? kGoOn : 0;
}

int32_t OffsetEntityCB(ICADEntity* entity, void* user) {
  auto& walk = *static_cast<TOffsetWalk*>(user);
  const VS_VANTORVECTOR* source = entity != nullptr ? OffsetSource(walk, *entity) : nullptr;
  if (source == nullptr) return kGoOn;
  // A copy by a distance no one can tell is not made, whatever its corners would show.
  if (DistanceIndistinctOn(walk.offset, *source, walk.maps.worldOf)) {
    walk.leftInPlace = true;
    return kGoOn;
  }
  AddChangedCopy(walk.site, *walk.vectors, *entity, [&walk, source](VS_VANTORVECTOR& copy) {
    if (OffsetRecord(walk.offset, walk.fx, walk.maps, copy) != kOk) return false;
    // A copy on top of its figure would be a second figure no one sees.
    if (!LiesOnFigure(copy, *source, walk.maps.worldOf, walk.offset.pointPrecision)) return true;
    walk.leftInPlace = true;
    return false;
  });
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
      recordRotation_(op == TOp::Align ? image.b : image.a, value) {
  if (op == TOp::Mirror) {
    imageAxis_ = VantorLib::TEdgeLine(image.a, image.b);
    worldAxis_ = VantorLib::TEdgeLine(world.a, world.b);
    imageAxisPoints_[0] = image.a;
    imageAxisPoints_[1] = image.b;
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

TSelectionEdit TSelectionEdit::Align(const T_POINT2D& imageDelta, const T_POINT2D& worldDelta,
                                     const T_POINT2D& imageCentre, const T_POINT2D& worldCentre, double angle) {
  return {TOp::Align, {imageDelta, imageCentre}, {worldDelta, worldCentre}, angle};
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
T_POINT2D TSelectionEdit::Mapped(const T_POINT2D& p, TFrame frame) const {
  return WithPointOp(frame, [&p](const auto& op) { return op(p); });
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

TSelectionEdit::TPointMove TSelectionEdit::MoveVertex(T_POINT2D& image, T_POINT2D& world,
                                                      const TWorldOf& worldOf) const {
  const bool world_frame = frame_ == TFrame::World;
  const TWorldOf& map = world_frame || windowFrame_ == TFrame::World ? maps_.worldOf : worldOf;
  const bool needsWorld = world_frame || windowFrame_ == TFrame::World;
  const T_POINT2D before = needsWorld ? map(image) : world;
  if (op_ == TOp::Grip) return TPointMove::kStays;
  if (op_ == TOp::Stretch && !InWindow(image, before)) return TPointMove::kStays;
  if (!world_frame) {
    image = op_ == TOp::Stretch ? VantorLib::Plus(image, image_.c) : Mapped(image, TFrame::Image);
    world = worldOf(image);
    return TPointMove::kMoved;
  }
  const T_POINT2D after = op_ == TOp::Stretch ? VantorLib::Plus(before, world_.c) : Mapped(before, TFrame::World);
  if (!VantorLib::UsablePoint(after)) return TPointMove::kWorldPastLimit;
  T_POINT2D back{};
  if (!maps_.imageOf(after, back)) return TPointMove::kNoImagePoint;
  image = back;
  world = after;
  return TPointMove::kMoved;
}

bool TSelectionEdit::MovePoint(T_POINT2D& image) const {
  T_POINT2D world{};
  const TWorldOf same = [](const T_POINT2D& p) { return p; };
  return MoveVertex(image, world, same) == TPointMove::kMoved;
}

int32_t TSelectionEdit::PointFault(const T_POINT2D& image) const {
  T_POINT2D moved = image, world{};
  const TWorldOf same = [](const T_POINT2D& p) { return p; };
  switch (MoveVertex(moved, world, same)) {
  case TPointMove::kWorldPastLimit: return kEditPastLimit;
  case TPointMove::kNoImagePoint: return kEditNoImagePoint;
  default: return kOk;
  }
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
  case TOp::Align:
    if (const int32_t code = entity.ApplyDelta(&image_.a); code != kOk) return code;
    return entity.ApplyRotation(&image_.b, value_);
  case TOp::Stretch: return entity.ApplyStretch(&image_.a, &image_.b, &image_.c);
  case TOp::Grip: break;
  }
  return kInvalidArg;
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
  case TOp::Align:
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
  const bool move = edit.Op() == TSelectionEdit::TOp::Move;
  // A move that leaves every figure where it is changes nothing anyone sees (a displacement that cannot
  // carry a point past the limits either).
  if (move && !copy && SelectionStaysInPlace(*drawing, edit, walk.worldOf)) return kMoveLeavesInPlace;
  Planora::ICADDrawingImp* records = Planora::DrawingForRecordEdits(drawing);
  Pictal::TGfxPointMap map;
  if (!copy && edit.MapsEveryPoint() && records != nullptr && walk.vectors != nullptr && site.PointMap(map))
    return EditSelectedRecords(walk, *records, *walk.vectors, map);
  TJudgeWalk judge{walk};
  drawing->EnumSelectedEntities(JudgeEntityCB, &judge);
  if (judge.verdict != kOk) return judge.verdict;
  // Judged after the limits: a point carried past them or off the map is said as such.
  if (move && copy && SelectionStaysInPlace(*drawing, edit, walk.worldOf)) return kCopyOnItsFigure;
  return drawing->EnumSelectedEntities(EditEntityCB, &walk);
}

int32_t OffsetSelection(ISelectionEditSite& site, const TOffsetEdit& offset) {
  Planora::ICADDrawing* drawing = site.Drawing();
  if (drawing == nullptr) return kInvalidArg;
  TOffsetWalk walk{site, offset};
  drawing->EnumSelectedEntities(JudgeOffsetCB, &walk);
  if (walk.verdict != kOk) return walk.verdict;
  const int32_t code = drawing->EnumSelectedEntities(OffsetEntityCB, &walk);
  return code == kOk && walk.leftInPlace ? kOffsetLeavesInPlace : code;
}

namespace {

// Whether the vector's figure is one a project holds after a grip changed it; when it is not, its
// vertices as they were before (`kept`) are put back.
bool KeepGripWithinLimit(VS_VANTORVECTOR& record, const TVertexList& kept) {
  if (VantorLib::UsableFigure(record.kind.kind, VantorLib::VerticesOf(record))) return true;
  VantorLib::StoreVertices(record, kept);
  return false;
}

// The vertices of an entity's vector record as they were before a grip, put back when the grip takes
// the figure past what a project holds.
class TVerticesBeforeGrip {
public:
  TVerticesBeforeGrip(ISelectionEditSite& site, ICADEntity& entity) {
    IVantorVectorsImp* vectors = VectorsImpOf(site);
    record_ = vectors != nullptr ? vectors->LiveRecord(EntityData0(entity)) : nullptr;
    if (record_ != nullptr) kept_ = VantorLib::VerticesOf(*record_);
  }
  // Whether the figure is one a project holds after the grip (KeepGripWithinLimit).
  bool WithinLimit() { return record_ == nullptr || KeepGripWithinLimit(*record_, kept_); }

private:
  VS_VANTORVECTOR* record_ = nullptr;
  TVertexList kept_;
};

} // namespace

TRefPtr<ICADEntity> MoveGrip(ISelectionEditSite& site, Planora::CADEntityRuntimeID_Dummy* id, uint32_t grip,
                             const T_POINT2D& at, double clickPrecision, TGripRefusal& refused) {
  refused = TGripRefusal::None;
  Planora::ICADDrawing* drawing = site.Drawing();
  ICADEntity* found = nullptr;
  if (drawing == nullptr || id == nullptr || drawing->GetEntityByID(id, &found) != kOk || found == nullptr) return {};
  auto entity = TRefPtr<ICADEntity>::Adopt(found);
  Planora::CADEntityHandleInfo info{};
  info.size = sizeof info;
  if (entity->GetHandleInfo(grip, &info) != kOk) return {};
  if (const TRefPtr<IVantorVector> shaped = WorldShapedVector(site, *entity.get()); shaped) {
    // Made in the world, rebuilt there: the entity takes the vector's new pixels.
    TVerticesBeforeGrip before(site, *entity.get());
    const TGripOutcome outcome = MoveQuadGripInWorld(MapsOf(site), *shaped.get(), grip, at, clickPrecision);
    if (outcome == TGripOutcome::kNoSize) refused = TGripRefusal::NoSize;
    if (outcome == TGripOutcome::kNoImagePoint) refused = TGripRefusal::NoImagePoint;
    if (outcome != TGripOutcome::kMoved) return {};
    if (!before.WithinLimit()) {
      refused = TGripRefusal::PastLimit;
      return {};
    }
    RefillEntityPoints(*entity.get(), *shaped.get());
    return entity;
  }
  bool noSize = false;
  if (Planora::EditLeavesNoSize(*entity.get(), Planora::TCADPointsEdit::Grip(grip, at), clickPrecision, &noSize) == kOk &&
      noSize) {
    refused = TGripRefusal::NoSize;
    return {};
  }
  const TEntityKind k = KindOf(*entity.get());
  const TSelectionEdit edit = TSelectionEdit::Grip(grip, at);
  const bool shows = site.ShowsRecord(k.kind, k.appId);
  if (shows && !site.RecordEditUsable(RecordIdOf(*entity.get()), k.kind, k.appId, edit)) {
    refused = TGripRefusal::PastLimit;
    return {};
  }
  info.position = at;
  if (entity->HandleMoved(&info) != kOk) return {};
  if (shows) {
    site.EditRecord(RecordIdOf(*entity.get()), k.kind, k.appId, edit, false);
  } else if (const TRefPtr<IVantorVector> vector = EntityVector(*entity.get(), site.Vectors()); vector) {
    TVerticesBeforeGrip before(site, *entity.get());
    if (MoveVectorGrip(*vector.get(), k.kind, grip, at) == kOk) UpdateVectorWorldCoords(*vector.get(), WorldMapOf(site));
    if (!before.WithinLimit()) {
      RefillEntityPoints(*entity.get(), *vector.get());
      refused = TGripRefusal::PastLimit;
      return {};
    }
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

T_POINT2D ObjectPointAfterEdit(const T_POINT2D& object, const T_POINT2D& from, const T_POINT2D& to,
                               const TWorldOf* georeference) {
  if (georeference == nullptr) return object;
  return VantorLib::Plus(object, Minus((*georeference)(to), (*georeference)(from)));
}

} // namespace Vantor
