/*
 * Walk callbacks that give a drawing's selected entities a new Z, elevation or negative-solid flag
 * and write the same value to the control point record or vector behind each one. Each entity is
 * first sorted by role, since markers, measures and the rest keep their data in different places.
 * The step state lives in the caller's parameter block, so the Z values depend on the order of the
 * walk. A dry run over a copy of that block finds the farthest Z beforehand without changing an
 * entity.
 */
#include "imagewindows/SelectionZCallbacks.h"

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Planora/CADEntityData.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntity.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorLib/VantorVectorTypes.h"
#include "imagewindows/SelectionCommands.h"
#include "imagewindows/VectorEntities.h"
#include "shell/ExceptionBox.h"

#include <cmath>

namespace Vantor {

namespace {

using Fundal::kOk;
using Planora::ICADEntity;

constexpr int32_t kGoOn = 1;
constexpr int32_t kStop = 0;

enum class TRole { Marker, Measure, Other };

TRole RoleOf(ICADEntity& entity) {
  uint16_t kind = 0;
  uint32_t appId = 0;
  entity.GetIntfID(&kind);
  entity.GetAppID(&appId);
  if (IsControlPointEntity(kind, appId)) return TRole::Marker;
  if (kind == Planora::kCADKindLine && (appId == kAppIdKnownMeasure || appId == kAppIdComputedMeasure))
    return TRole::Measure;
  return TRole::Other;
}

// The Z the entity gets in Z mode.
double NextZ(ICADEntity& entity, TZElevChangeParms& parms) {
  // In step mode the value is the increment and the first entity keeps its own Z: starting at 10
  // with a value of 2.5, the walk hands out 10, 12.5, 15. The counter must be 0 when a walk
  // begins, or the steps go on from the old running Z.
  if ((parms.flags & kZElevStepMode) == 0) return parms.value;
  if (parms.counter == 0) {
    double z = 0; // an entity without a Z starts the steps at 0
    entity.GetZ(&z);
    parms.running = z;
  } else {
    parms.running += parms.value;
  }
  parms.counter += 1;
  return parms.running;
}

void ModifyMarker(ICADEntity& entity, TZElevChangeParms& parms) {
  if (parms.mode != kZElevModeZ) return;
  const double z = NextZ(entity, parms);
  entity.SetZ(z);
  uint32_t index = 0;
  if (parms.image == nullptr ||
      parms.image->IndexOfGCPointById(static_cast<uint32_t>(EntityData0(entity)), &index) != kOk)
    return;
  // The whole record is read and stored back so that only its Z changes.
  VantorLib::VantorRctfdGCPoint point{};
  point.size = sizeof point;
  if (parms.image->GetGCPoint(index, &point) != kOk) return;
  point.objPt.z = z;
  parms.image->SetGCPoint(index, &point);
}

void ModifyVectorEntity(ICADEntity& entity, TZElevChangeParms& parms) {
  const auto vector = EntityVector(entity, parms.vectors);
  if (parms.mode == kZElevModeZ) {
    const double z = NextZ(entity, parms);
    entity.SetZ(z);
    if (vector) vector->SetZ(z);
  } else {
    entity.SetZElevation(parms.value);
    if (vector) vector->SetElevation(parms.value);
  }
}

struct TFarthestZ {
  TZElevChangeParms parms;
  double farthest;
};

int32_t FarthestZCB(ICADEntity* entity, void* user) {
  auto& walk = *static_cast<TFarthestZ*>(user);
  // Measures take no step, just as in ModifyZElevationCB, so both walks number the entities alike.
  if (entity == nullptr || walk.parms.mode != kZElevModeZ || RoleOf(*entity) == TRole::Measure) return kGoOn;
  const double z = NextZ(*entity, walk.parms);
  // Compares by magnitude but keeps the sign: 3, -8, 5 gives -8. The negated test also lets a NaN
  // in, and the first check then keeps it to the end.
  if (!std::isnan(walk.farthest) && !(std::fabs(z) <= std::fabs(walk.farthest))) walk.farthest = z;
  return kGoOn;
}

} // namespace

int32_t ModifyZElevationCB(ICADEntity* entity, void* user) {
  auto* parms = static_cast<TZElevChangeParms*>(user);
  if (parms == nullptr) return kStop;
  if (entity == nullptr) return kGoOn;
  switch (RoleOf(*entity)) {
  case TRole::Marker: ModifyMarker(*entity, *parms); break;
  case TRole::Measure: break;
  case TRole::Other: ModifyVectorEntity(*entity, *parms); break;
  }
  return kGoOn;
}

// The block is taken by value, so the caller's counter stays ready for the real walk. An empty
// selection or elevation mode gives 0.
double FarthestZOfSelection(Planora::ICADDrawing& drawing, TZElevChangeParms parms) {
  TFarthestZ walk{parms, 0};
  drawing.EnumSelectedEntities(&FarthestZCB, &walk);
  return walk.farthest;
}

int32_t ModifySolidPosNegCB(ICADEntity* entity, void* user) {
  const auto* parms = static_cast<const TSolidPosNegParms*>(user);
  if (parms == nullptr) return kStop;
  if (entity == nullptr || RoleOf(*entity) != TRole::Other) return kGoOn;
  const bool done = RunGuarded("TRectifiedImageForm", "ModifySolidPosNegCB", [&] {
    const int32_t on = parms->negative != 0 ? 1 : 0;
    entity->ChangeFlag(kEntityFlagNegativeSolid, on);
    if (const auto vector = EntityVector(*entity, parms->vectors)) vector->SetFlag(VantorLib::kVectorFlag4, on);
  });
  // A failure ends the walk; entities already changed keep their new flag.
  return done ? kGoOn : kStop;
}

} // namespace Vantor
