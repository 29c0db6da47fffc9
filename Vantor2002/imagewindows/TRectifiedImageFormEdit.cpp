// The rectified-image window's commands over its selection: the record dialogs, deletion, splitting
// figures along a selected line and hatching the region the selection bounds. Every command writes
// the project records and vectors first and then the drawing and its display list.
#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "Contara/ITaggedValSet.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Planora/CADEntityData.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntity.h"
#include "Planora/ICADEntityHatch.h"
#include "Planora/ICADEntityHatchImp.h"
#include "Polyrex/PrxShape.h"
#include "Polyrex/PrxShapeSet.h"
#include "Polyrex/PrxSplit.h"
#include "Stripel/HatchRecords.h"
#include "Stripel/IHatchRegistry.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectorHatch.h"
#include "VantorLib/IVantorVectorHatchImp.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorLib/VantorVectorTypes.h"
#include "Vcl/SysUtils.h"
#include "Win32/MessageBox.h"
#include "dialogs/TGCPointEditDlg.h"
#include "dialogs/THatchSetupDlg.h"
#include "dialogs/TRctfdMeasureEditDlg.h"
#include "dialogs/TVantorDialog.h"
#include "imagewindows/SelectionCommands.h"
#include "imagewindows/SelectionEdits.h"
#include "imagewindows/TRectifiedImageForm.h"
#include "imagewindows/VectorEntities.h"
#include "shell/AppHatchRegistry.h"
#include "shell/AppMessages.h"
#include "shell/DialogService.h"
#include "shell/ExceptionBox.h"
#include "shell/TMainForm.h"
#include "shell/TMainFormDataLinker.h"
#include "shell/TScrollPaintBox.h"

namespace Vantor {

using Fundal::kOk;
using Fundal::T_POINT2D;
using Planora::ICADEntity;
using VantorLib::IVantorVector;

namespace {

// The hatch set-up's fill-mode choices (0 to 5) as the fill modes hatches take.
constexpr std::array<uint32_t, 6> kHatchFillModes = {0, 2, 3, 4, 5, 6};

// The hatch command shows this id and the three after it as one message, and does so before its
// set-up dialog opens.
constexpr uint32_t kMsgHatchNothingSelected = 5370; // to 5373
// Shown the same way but later: the selection was not empty, yet none of its entities gave the new
// hatch vector a path.
constexpr uint32_t kMsgHatchNoBoundary = 5374;      // to 5377

// Owning the shape through this deleter lets ShapeOf return from the middle of its vertex loop
// without leaking a half-built shape.
struct TShapeFree {
  void operator()(Polyrex::PRX_SHP_T* shape) const { Polyrex::PrxShpFree(shape); }
};
// The set stands for its pieces too: SplitEntity takes piece handles out of it without freeing
// them singly, so the set has to outlive the loop that reads them.
struct TShapeSetFree {
  void operator()(Polyrex::PRX_SHPSET_T* set) const { Polyrex::PrxShpSetFree(set); }
};
using TShape = std::unique_ptr<Polyrex::PRX_SHP_T, TShapeFree>;
using TShapeSet = std::unique_ptr<Polyrex::PRX_SHPSET_T, TShapeSetFree>;

using TVectorRef = Fundal::TRefPtr<IVantorVector>;

// Line vectors have the same entity kind as measures, so the kind alone is not enough: the
// application id separates known measures, computed measures and ordinary lines.
bool IsMeasure(const TEntityTag& tag, uint32_t appId) {
  return tag.kind == Planora::kCADKindLine && tag.appId == appId;
}

} // namespace

// -- Edit and delete -------------------------------------------------------------------------------------

void TRectifiedImageForm::DoCmd_EditSelected() { EditSelectedEntities(*this, *this); }

// DoCmd_SplitByRay relies on this acting on whatever is still selected: it unselects the figures
// to keep and then calls it with reselect set.
void TRectifiedImageForm::DoCmd_DeleteSelected(bool reselect) {
  DeleteSelectedEntities(*this, *this, reselect, true);
}

// False is returned only when a dialog closes without OK. An entity without an editable record, or
// whose record cannot be read, gives true, so it does not count as a cancel.
bool TRectifiedImageForm::EditEntityRecord(ICADEntity& entity) {
  if (rectified_ == nullptr) return true;
  const TEntityTag tag = TagOf(entity);
  // For points and measures the tag carries the record's id, while the getters and setters want an
  // index. The id is therefore looked up first and the index used at once.
  const auto id = static_cast<uint32_t>(tag.data);
  uint32_t index = 0;
  if (IsControlPointEntity(tag.kind, tag.appId)) {
    VantorLib::VantorRctfdGCPoint point{};
    point.size = sizeof point;
    // The order matters: index means something only after the lookup succeeded, and the
    // short-circuit keeps GetGCPoint from running on the initial 0.
    if (rectified_->IndexOfGCPointById(id, &index) != kOk || rectified_->GetGCPoint(index, &point) != kOk)
      return true;
    // The dialog works with the local record. Leaving without OK returns before SetGCPoint, so
    // neither the project nor the drawing is changed by this method.
    TRctfdGCPointEditDlg dialog(MainForm, *rectified_, point);
    if (Dialogs().RunModal(dialog) != kModalOk) return false;
    rectified_->SetGCPoint(index, &point);
    // The entity takes its place from the photo point but its height from the object point, so
    // both halves of the record feed the one entity.
    entity.SetPoint(0, &point.photoPt);
    entity.SetZ(point.objPt.z);
    ShowEditedEntity(*this, *this, entity);
    return true;
  }
  const bool known = IsMeasure(tag, kAppIdKnownMeasure);
  if (!known && !IsMeasure(tag, kAppIdComputedMeasure)) return true;
  // The three member pointers have to be chosen by the same flag. An index found among the known
  // measures means nothing in the computed list, so a mixed trio would read or overwrite another
  // record.
  const auto indexOf = known ? &VantorLib::IVantorRectifiedImage::IndexOfKnownMeasureById
                             : &VantorLib::IVantorRectifiedImage::IndexOfComputedMeasureById;
  const auto get = known ? &VantorLib::IVantorRectifiedImage::GetKnownMeasure
                         : &VantorLib::IVantorRectifiedImage::GetComputedMeasure;
  const auto set = known ? &VantorLib::IVantorRectifiedImage::SetKnownMeasure
                         : &VantorLib::IVantorRectifiedImage::SetComputedMeasure;
  // One record type serves both kinds of measure, which is why the reading and writing around the
  // dialogs can be shared.
  VantorLib::VantorRctfdMeasure measure{};
  measure.size = sizeof measure;
  if ((rectified_->*indexOf)(id, &index) != kOk || (rectified_->*get)(index, &measure) != kOk) return true;
  // Only the way the dialog is run differs between the two kinds; both branches leave their answer
  // here for the common test below.
  int result = kModalCancel;
  if (known) {
    result = ShowRctfdKMeasureEditDlg(MainForm, rectified_, measure);
  } else {
    TRctfdCMeasureEditDlg dialog(MainForm, rectified_, measure);
    result = Dialogs().RunModal(dialog);
  }
  if (result != kModalOk) return false;
  (rectified_->*set)(index, &measure);
  // Entity point 0 is the measure's p1 and point 1 its p2. Both are moved before the entity is
  // shown again, so it is not drawn with one old end.
  entity.SetPoint(0, &measure.p1);
  entity.SetPoint(1, &measure.p2);
  ShowEditedEntity(*this, *this, entity);
  return true;
}

// Points and measures are recognised first because their tag data is a record id. What remains is
// handed on as an entity that stands for a vector.
void TRectifiedImageForm::DeleteEntityRecord(ICADEntity& entity) {
  const TEntityTag tag = TagOf(entity);
  const auto id = static_cast<uint32_t>(tag.data);
  uint32_t index = 0;
  if (IsControlPointEntity(tag.kind, tag.appId)) {
    // The id is turned into an index anew for each entity, so a record deleted earlier in the same
    // command cannot leave a stale index behind.
    if (rectified_ != nullptr && rectified_->IndexOfGCPointById(id, &index) == kOk) rectified_->DeleteGCPoint(index);
  } else if (IsMeasure(tag, kAppIdKnownMeasure)) {
    if (rectified_ != nullptr && rectified_->IndexOfKnownMeasureById(id, &index) == kOk)
      rectified_->DeleteKnownMeasure(index);
  } else if (IsMeasure(tag, kAppIdComputedMeasure)) {
    if (rectified_ != nullptr && rectified_->IndexOfComputedMeasureById(id, &index) == kOk)
      rectified_->DeleteComputedMeasure(index);
  } else {
    DeleteEntityVector(entity, vectors_);
  }
}

// -- Split by ray ---------------------------------------------------------------------------------------

struct TRectifiedImageForm::TSplitWalk {
  // This state travels through the user pointer of two enumerations: FindRayCB fills in the ray,
  // then SplitEntity reads it and reports back through changed. It lives on the stack of
  // DoCmd_SplitByRay, so it must not be kept beyond that call.
  TRectifiedImageForm& window;
  bool found = false;
  Polyrex::PRX_XY a{}, b{}; // the ray, image coordinates
  // ShapeOf compares line vectors with this value, so the ray is not cut by itself.
  uintptr_t rayData = 0;    // the ray entity's application data 0
  // Set once a figure has been given up for its pieces. While it is false the command deletes
  // nothing.
  bool changed = false;
};

// The first line met in the selection becomes the ray. Returning 1 asks for the next entity and 0
// stops, so with a circle, a line and a second line selected the walk ends at the first line.
int32_t TRectifiedImageForm::FindRayCB(ICADEntity* entity, void* user) {
  auto& walk = *static_cast<TSplitWalk*>(user);
  int32_t goOn = 0;
  RunGuarded(walk.window.ClassName(), "Rctfd_SplitByRayFindRayCB", [&] {
    const TEntityTag tag = TagOf(*entity);
    if (tag.kind != Planora::kCADKindLine) {
      goOn = 1;
      return;
    }
    T_POINT2D p0{}, p1{};
    entity->GetPoint(0, &p0);
    entity->GetPoint(1, &p1);
    walk.a = {p0.x, p0.y};
    walk.b = {p1.x, p1.y};
    walk.rayData = tag.data;
    // Set last, so found is true only when both end points and the ray's data are in place.
    walk.found = true;
  });
  return goOn;
}

namespace {

// The shape of a figure the ray may cut: line vectors (open), polylines (closed when their vector is a
// polygon), rectangles and squares (closed); vertices are the vector's image points with their Z.
// Empty for any other entity, the ray itself, a missing vector or a failed allocation.
TShape ShapeOf(ICADEntity& entity, IVantorVector* vector, uintptr_t rayData) {
  if (vector == nullptr) return {};
  const TEntityTag tag = TagOf(entity);
  bool closed = false;
  uint32_t count = 0;
  vector->GetVtxCount(&count);
  if (tag.kind == Planora::kCADKindLine && tag.appId == kAppIdLineVector && tag.data != rayData) {
    // Three stored vertices give 2 here, while a count of 0 or 1 stays as it is.
    count = std::min(count, 2u); // a line is its two end points, as its entity shows it
  } else if (tag.kind == Planora::kCADKindPolyline &&
             (tag.appId == kAppIdClosedPolygon || tag.appId == kAppIdOpenPolyline)) {
    // The application id only admits the entity; whether the outline is closed is decided by the
    // vector's own kind.
    VantorLib::VantorVectorKind kind{};
    vector->GetKind(&kind);
    closed = kind.kind == VantorLib::kVectorPolygon;
  } else if ((tag.kind == Planora::kCADKindRect || tag.kind == Planora::kCADKindSquare) &&
             tag.appId == kAppIdVector) {
    closed = true;
  } else {
    return {};
  }
  // The raw handle passes to its owner directly after a successful allocation, so the returns
  // further down free the shape.
  Polyrex::PRX_HSHP raw = nullptr;
  if (Polyrex::PrxShpAlloc(&raw, 0, 32) != Polyrex::kPrxOk) return {};
  TShape shape(raw);
  if (closed) Polyrex::PrxShpModifyFlags(raw, Polyrex::kPrxShapeClosed, 1);
  for (uint32_t i = 0; i < count; ++i) {
    VantorLib::VantorVectorVertex vertex{};
    vertex.size = sizeof vertex;
    // A vertex that cannot be read abandons the whole shape. The caller then keeps the figure
    // rather than cutting an incomplete outline.
    if (vector->GetVtx(i, &vertex) != kOk) return {};
    // X and Y are image coordinates because the ray is given in them too. The world Z only rides
    // along, so that the pieces get heights from the split.
    const Polyrex::PRX_POINT point{vertex.image.x, vertex.image.y, vertex.world.z, 0};
    if (Polyrex::PrxShpAddVtx(raw, &point, nullptr, nullptr) != Polyrex::kPrxOk) return {};
  }
  return shape;
}

// A new vector of the piece: a polygon when it is closed, else an open polyline, with the split
// vector's colour, layer, line style and width, and its Z, elevation, own-Z and solid-sign flags, so
// the pieces stand where the figure stood. Empty when the collection refuses it.
TVectorRef NewPieceVector(VantorLib::IVantorVectors& vectors, IVantorVector& from, Polyrex::PRX_HSHP piece) {
  // The flag check answers with a result code, not a truth value: kPrxOk means that the flag is
  // set.
  const bool closed = Polyrex::PrxShpCheckFlags(piece, Polyrex::kPrxShapeClosed) == Polyrex::kPrxOk;
  const VantorLib::VantorVectorKind kind{closed ? VantorLib::kVectorPolygon : VantorLib::kVectorPolyline, 0};
  IVantorVector* made = nullptr;
  if (vectors.NewVector(&kind, &made, nullptr, nullptr) != kOk || made == nullptr) return {};
  // The reference that came with the new vector is taken over, not added to, so returning or
  // dropping the TVectorRef balances it.
  TVectorRef vector = TVectorRef::Adopt(made);
  uint32_t color = 0, layer = 0;
  int32_t width = 0;
  char style[256] = {};
  // An attribute is copied only if it could be read; otherwise the new vector keeps what the
  // collection gave it.
  if (from.GetColor(&color) == kOk) vector->SetColor(color);
  if (from.GetLayerIndex(&layer) == kOk) vector->SetLayerIndex(layer);
  if (from.GetLineStyleName(style, nullptr) == kOk) vector->SetLineStyleName(style);
  if (from.GetLineWidth(&width) == kOk) vector->SetLineWidth(width);
  double z = 0, elevation = 0;
  if (from.GetZ(&z) == kOk) vector->SetZ(z);
  if (from.GetElevation(&elevation) == kOk) vector->SetElevation(elevation);
  // Both flags are written either way, so a flag that is off on the split figure is also turned
  // off on the piece.
  for (const uint32_t flag : {VantorLib::kVectorOwnZ, VantorLib::kVectorFlag4})
    vector->SetFlag(flag, from.CheckFlag(flag) == kOk ? 1 : 0);
  uint32_t count = 0;
  Polyrex::PrxShpGetSize(piece, &count);
  for (uint32_t i = 0; i < count; ++i) {
    Polyrex::PRX_POINT point{};
    Polyrex::PrxShpGetVtx(piece, i, &point, nullptr);
    // Without a transform the world frame is the image's; with one the caller recomputes it.
    const VantorLib::VantorVectorVertex vertex{sizeof vertex, {point.x, point.y}, {point.x, point.y, point.z}};
    // The vector already belongs to the collection at this point. Releasing the local reference
    // would not take it out, so a piece with missing vertices is deleted by its runtime id.
    if (vector->AddVtx(&vertex, nullptr) != kOk) {
      VantorLib::VantorVectorRuntimeID_Dymmy id = VantorLib::kNoVectorRuntimeID;
      vector->GetRuntimeID(&id);
      vectors.DeleteVectorByRuntimeID(id);
      return {};
    }
  }
  return vector;
}

} // namespace

// The answer starts as false, so if the guarded call does not complete, the enumeration stops
// instead of going on to the next figure.
int32_t TRectifiedImageForm::SplitEntityCB(ICADEntity* entity, void* user) {
  auto& walk = *static_cast<TSplitWalk*>(user);
  bool goOn = false;
  RunGuarded(walk.window.ClassName(), "Rctfd_SplitByRayEnumSelEntitiesCB",
             [&] { goOn = walk.window.SplitEntity(*entity, walk); });
  return goOn ? 1 : 0;
}

// Replaces one figure by its pieces, or keeps it whole. Both outcomes return true so that the walk
// goes on. The difference lies in the selection: a kept figure is unselected, a replaced one stays
// selected and is deleted afterwards.
bool TRectifiedImageForm::SplitEntity(ICADEntity& entity, TSplitWalk& walk) {
  // A figure that stays is unselected before it is recorded again, or its group keeps the selected look.
  const auto keep = [&] {
    entity.Unselect();
    UpdateEntityDisplay(&entity, 1);
    return true;
  };
  const TVectorRef vector = EntityVector(entity, vectors_);
  TShape shape = ShapeOf(entity, vector.get(), walk.rayData);
  // The ray itself also comes out here with an empty shape. It is thereby unselected and survives
  // the deletion that follows the walk.
  if (!shape) return keep();
  const int32_t mode = Polyrex::PrxShpCheckFlags(shape.get(), Polyrex::kPrxShapeClosed) == Polyrex::kPrxOk ? 1 : 0;
  Polyrex::PRX_HSHPSET raw = nullptr;
  const int32_t split = Polyrex::PrxShpSplitByRay(shape.get(), &walk.a, &walk.b, mode, &raw);
  shape.reset();
  // The set is owned before the result is tested, so whatever the split put into raw is freed on
  // the failure path as well.
  const TShapeSet set(raw);
  uint32_t count = 0;
  if (split != Polyrex::kPrxOk || Polyrex::PrxShpSetGetSize(set.get(), &count) != Polyrex::kPrxOk || count == 0)
    return keep();
  // Every piece's vector is made before the figure is given up: a refusal part-way keeps the figure.
  std::vector<TVectorRef> pieces;
  for (uint32_t i = 0; i < count; ++i) {
    Polyrex::PRX_HSHP piece = nullptr;
    // Stays empty if either the piece cannot be fetched or its vector cannot be made, so one test
    // covers both failures.
    TVectorRef made;
    if (Polyrex::PrxShpSetGetShape(set.get(), i, &piece, nullptr) == Polyrex::kPrxOk)
      made = NewPieceVector(*vectors_, *vector.get(), piece);
    if (!made) {
      // With four pieces and the third refused, the two vectors already made are deleted again and
      // the original figure is left as the only one.
      for (const TVectorRef& done : pieces) {
        VantorLib::VantorVectorRuntimeID_Dymmy id = VantorLib::kNoVectorRuntimeID;
        done->GetRuntimeID(&id);
        vectors_->DeleteVectorByRuntimeID(id);
      }
      return keep();
    }
    pieces.push_back(std::move(made));
  }
  for (const TVectorRef& piece : pieces) {
    // The piece's world coordinates are worked out from its image points before the entity is
    // made, so the entity is built from finished vertices.
    UpdateVectorWorldCoords(*piece.get(), [this](const T_POINT2D& p) { return SpacePointOf(p); });
    ICADEntity* made = nullptr;
    if (VectorToCADEntity(drawing_, piece.get(), &made) != kOk) {
      // A vector the drawing cannot show would come back only at the next reload: it goes.
      VantorLib::VantorVectorRuntimeID_Dymmy id = VantorLib::kNoVectorRuntimeID;
      piece->GetRuntimeID(&id);
      vectors_->DeleteVectorByRuntimeID(id);
      continue;
    }
    UpdateEntityDisplay(made, 0);
    // The drawing keeps the entity; this gives back only the reference received from
    // VectorToCADEntity.
    made->Release();
  }
  // The original is left selected on purpose: that is the mark by which DoCmd_DeleteSelected finds
  // it.
  walk.changed = true;
  return true;
}

void TRectifiedImageForm::DoCmd_SplitByRay() {
  RunGuarded(ClassName(), "DoCmd_SplitByRay", [&] {
    SelectTool("_select");
    if (drawing_ == nullptr || vectors_ == nullptr) return;
    uint32_t selected = 0;
    drawing_->GetSelectedCount(&selected);
    // A split takes at least two selected entities, the ray and something to cut.
    if (selected < 2) return;
    TSplitWalk walk{*this};
    drawing_->EnumSelectedEntities(&FindRayCB, &walk);
    if (!walk.found) return;
    // The second pass cannot be merged with the first: a figure may be enumerated ahead of the
    // line that cuts it, and the ray has to be known before any figure is handled.
    drawing_->EnumSelectedEntities(&SplitEntityCB, &walk);
    if (walk.changed) {
      // Only the figures replaced by their pieces are still selected.
      DoCmd_DeleteSelected(true);
      InvalidateCmdStates(false);
    }
    PaintBox()->Invalidate();
  });
}

// -- Hatch ------------------------------------------------------------------------------------------------

namespace {

// The name is borrowed from the registry's hatch definition, not copied, so a look is meant to
// live only as long as the command that builds it.
struct THatchLook {
  int32_t associative;
  bool solid;
  const char* name;
  double angle, scale;
  uint32_t fillMode;
};

// The same settings for the vector and for the entity, which share no interface.
template <class Hatch>
void ApplyHatchLook(Hatch& hatch, const THatchLook& look) {
  hatch.SetIsAssociative(look.associative);
  // Solid fill and a named pattern exclude each other here; for a solid look the name is not
  // passed on.
  if (look.solid)
    hatch.SetSolidFill();
  else
    hatch.SetHatchName(look.name);
  hatch.SetHatchAngle(look.angle);
  hatch.SetHatchScaleFactor(look.scale);
  hatch.SetHatchFillMode(look.fillMode);
}

// Shared by the two path callbacks. The first uses vectors and vector; entity stays null until the
// drawing's hatch exists, and only the second callback reads it.
struct THatchPaths {
  VantorLib::IVantorVectors* vectors;
  VantorLib::IVantorVectorHatch* vector;
  Planora::ICADEntityHatch* entity;
};

// An entity whose tag leads to no vector is passed over without stopping the walk. The path is
// stored under the vector's unique id, although the tag holds its runtime id.
int32_t HatchAddPathVectorCB(ICADEntity* entity, void* user) {
  auto& paths = *static_cast<THatchPaths*>(user);
  const uintptr_t runtimeId = TagOf(*entity).data;
  uint32_t index = 0;
  VantorLib::VantorVectorUniqueID_Dymmy id = VantorLib::kNoVectorUniqueID;
  if (paths.vectors->IndexByRuntimeID(runtimeId, &index) == kOk &&
      paths.vectors->UniqueIDByRuntimeID(runtimeId, &id) == kOk)
    paths.vector->AddPathVector(id, 1, nullptr);
  return 1;
}

// The drawing's hatch takes the selected entities themselves as its paths, so no lookup is needed.
// The caller must have set entity before starting this walk.
int32_t HatchAddPathEntityCB(ICADEntity* entity, void* user) {
  static_cast<THatchPaths*>(user)->entity->AddPathEntity(entity, 1, nullptr);
  return 1;
}

void ShowInformation(std::initializer_list<uint32_t> messages) {
  Dialogs().MessageBox(GetAppMessageLines(messages), "", Win32::MB_OK | Win32::MB_ICONINFORMATION);
}

} // namespace

// The vector comes first and has to gain at least one path before an entity is made, so a
// selection that bounds nothing leaves no trace in the project or the drawing.
void TRectifiedImageForm::DoCmd_Hatch() {
  RunGuarded(ClassName(), "DoCmd_Hatch", [&] {
    TMnFormLinkData block;
    if (!MainFormDataLinker().GetCurrentLinkData(this, nullptr, nullptr, &block)) return;
    if (drawing_ == nullptr || vectors_ == nullptr) return;
    uint32_t selected = 0;
    drawing_->GetSelectedCount(&selected);
    if (selected == 0) {
      const uint32_t m = kMsgHatchNothingSelected;
      return ShowInformation({m, m + 1, m + 2, m + 3});
    }
    THatchSetupDlg dialog(this);
    if (Dialogs().RunModal(dialog) != kModalOk) return;
    Stripel::HatchDefinitionHdr* definition = nullptr;
    if (AppHatchRegistry == nullptr ||
        AppHatchRegistry->GetHatchDefByID(HatchSetupChoices.HatchID, &definition) != kOk || definition == nullptr)
      return;
    // The fill choice is an index into the table: choice 1 gives mode 2, choice 5 gives mode 6,
    // and 6 or more falls back to entry 0. The name is compared without regard to case, so "Solid"
    // counts as solid too.
    const THatchLook look{HatchSetupChoices.Associative,
                          Vcl::SameText(definition->name, "SOLID"),
                          definition->name,
                          HatchSetupChoices.Angle,
                          HatchSetupChoices.HatchScale,
                          kHatchFillModes[HatchSetupChoices.FillMode < kHatchFillModes.size() ? HatchSetupChoices.FillMode : 0]};

    const VantorLib::VantorVectorKind kind{VantorLib::kVectorHatch, 0};
    IVantorVector* made = nullptr;
    VantorLib::VantorVectorRuntimeID_Dymmy runtimeId = VantorLib::kNoVectorRuntimeID;
    if (vectors_->NewVector(&kind, &made, nullptr, &runtimeId) != kOk || made == nullptr) return;
    const TVectorRef vector = TVectorRef::Adopt(made);
    auto* hatchVector = Fundal::CastTo<VantorLib::IVantorVectorHatch, VantorLib::IVantorVectorHatchImp>(made);
    // The failure paths after this point need this, because the new vector is already in the
    // collection and giving up the local reference alone would leave an unfinished hatch there.
    const auto drop = [&] { vectors_->DeleteVectorByRuntimeID(runtimeId); };
    if (hatchVector == nullptr) return drop();
    ApplyLinkDataColor(&block, made, nullptr);
    ApplyLinkDataLineWidth(&block, made, nullptr);
    ApplyLinkDataLayer(nullptr, made, nullptr);
    ApplyHatchLook(*hatchVector, look);
    THatchPaths paths{vectors_, hatchVector, nullptr};
    drawing_->EnumSelectedEntities(&HatchAddPathVectorCB, &paths);
    // Stays 0 if the document settings do not supply a default height.
    double z = 0;
    DocumentSettings()->EasyGetFloatValue(nullptr, kDocSettingDefaultZ, &z);
    made->SetZ(z);
    uint32_t pathCount = 0;
    hatchVector->GetPathCount(&pathCount);
    if (pathCount == 0) {
      drop();
      const uint32_t m = kMsgHatchNoBoundary;
      return ShowInformation({m, m + 1, m + 2, m + 3});
    }

    ICADEntity* entity = nullptr;
    if (drawing_->NewEntity(Planora::kCADKindHatch, kAppIdVector, &entity, 0) != kOk || entity == nullptr)
      return drop();
    const auto hatchEntity = Fundal::TRefPtr<ICADEntity>::Adopt(entity);
    auto* hatch = Fundal::CastTo<Planora::ICADEntityHatch, Planora::ICADEntityHatchImp>(entity);
    // The link runs both ways: the entity holds the vector's runtime id, and the vector is given
    // the entity's id through SetAppRef.
    entity->SetAppData(0, runtimeId, 0);
    // The entity is linked to its vector and lies on its layer, as every entity made from a vector.
    Planora::CADEntityRuntimeID_Dummy* entityId = nullptr;
    entity->GetID(&entityId);
    made->SetAppRef(entityId);
    uint32_t layer = 0;
    if (made->GetLayerIndex(&layer) == kOk) entity->SetLayerIndex(layer);
    ApplyLinkDataColor(&block, nullptr, entity);
    ApplyLinkDataLineWidth(&block, nullptr, entity);
    if (hatch != nullptr) {
      ApplyHatchLook(*hatch, look);
      // The callback dereferences this pointer, so it is filled in before the enumeration starts.
      paths.entity = hatch;
      drawing_->EnumSelectedEntities(&HatchAddPathEntityCB, &paths);
    }
    // The entity is displayed only now, when its look and its paths are complete.
    UpdateEntityDisplay(entity, 0);
    PaintBox()->Invalidate();
    InvalidateCmdStates(false);
    HandleSelectionChange();
  });
}

} // namespace Vantor
