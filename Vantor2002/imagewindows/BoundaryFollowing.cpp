#include "imagewindows/BoundaryFollowing.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntity.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectorHatch.h"
#include "VantorLib/IVantorVectorHatchImp.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorVectorTypes.h"
#include "imagewindows/VectorEntities.h"

namespace Vantor {

using Fundal::kOk;
using Planora::ICADEntity;
using VantorLib::VantorVectorUniqueID_Dymmy;

namespace {

constexpr int32_t kGoOn = 1;

struct TSelectedVectors {
  VantorLib::IVantorVectors& vectors;
  TVectorIds ids;
};

// Entities that show a record rather than a vector carry no vector's runtime id: the look-up fails.
void AddVectorOf(ICADEntity& entity, VantorLib::IVantorVectors& vectors, TVectorIds& ids) {
  uintptr_t runtimeId = 0;
  VantorVectorUniqueID_Dymmy id = VantorLib::kNoVectorUniqueID;
  if (entity.GetAppData(0, &runtimeId) == kOk && vectors.UniqueIDByRuntimeID(runtimeId, &id) == kOk)
    ids.push_back(id);
}

int32_t CollectVectorCB(ICADEntity* entity, void* user) {
  auto& walk = *static_cast<TSelectedVectors*>(user);
  if (entity != nullptr) AddVectorOf(*entity, walk.vectors, walk.ids);
  return kGoOn;
}

bool HasBoundaryAmong(VantorLib::IVantorVectorHatch& hatch, const TVectorIds& ids) {
  uint32_t count = 0;
  hatch.GetPathVectorCount(&count);
  for (uint32_t i = 0; i < count; ++i) {
    VantorVectorUniqueID_Dymmy id = VantorLib::kNoVectorUniqueID;
    if (hatch.GetPathVectorID(i, &id) == kOk && std::binary_search(ids.begin(), ids.end(), id)) return true;
  }
  return false;
}

void RefillEntity(Planora::ICADDrawing& drawing, VantorLib::IVantorVector& vector,
                  const std::function<void(ICADEntity&)>& show) {
  void* entityId = nullptr;
  ICADEntity* found = nullptr;
  if (vector.GetAppRef(&entityId) != kOk ||
      drawing.GetEntityByID(static_cast<Planora::CADEntityRuntimeID_Dummy*>(entityId), &found) != kOk ||
      found == nullptr)
    return;
  const auto entity = Fundal::TRefPtr<ICADEntity>::Adopt(found);
  RefillHatchEntity(*entity.get(), vector);
  show(*entity.get());
}

using THatchRef = Fundal::TRefPtr<VantorLib::IVantorVector>;

std::vector<THatchRef> AssociativeHatches(VantorLib::IVantorVectors& vectors) {
  std::vector<THatchRef> hatches;
  const VantorLib::VantorVectorKind kind{VantorLib::kVectorHatch, 0};
  uint32_t index = 0;
  for (int32_t found = vectors.GetFirstVectorIndexByKind(&kind, &index); found == kOk;
       found = vectors.GetNextVectorIndexByKind(&kind, index, &index)) {
    VantorLib::IVantorVector* vector = nullptr;
    if (vectors.GetVectorByIndex(index, &vector) != kOk || vector == nullptr) continue;
    THatchRef held = THatchRef::Adopt(vector);
    auto* hatch = Fundal::CastTo<VantorLib::IVantorVectorHatch, VantorLib::IVantorVectorHatchImp>(vector);
    if (hatch != nullptr && hatch->IsAssociative() == kOk) hatches.push_back(std::move(held));
  }
  return hatches;
}

} // namespace

TVectorIds SelectedVectorIds(Planora::ICADDrawing& drawing, VantorLib::IVantorVectors& vectors) {
  TSelectedVectors selected{vectors, {}};
  drawing.EnumSelectedEntities(CollectVectorCB, &selected);
  return std::move(selected.ids);
}

TVectorIds EntityVectorIds(Planora::ICADDrawing& drawing, VantorLib::IVantorVectors& vectors,
                           Planora::CADEntityRuntimeID_Dummy* id) {
  TVectorIds ids;
  ICADEntity* found = nullptr;
  if (drawing.GetEntityByID(id, &found) != kOk || found == nullptr) return ids;
  AddVectorOf(*Fundal::TRefPtr<ICADEntity>::Adopt(found).get(), vectors, ids);
  return ids;
}

void FollowBoundaries(Planora::ICADDrawing& drawing, VantorLib::IVantorVectors& vectors,
                      const std::function<TVectorIds()>& edited, const std::function<void(ICADEntity&)>& show) {
  const std::vector<THatchRef> hatches = AssociativeHatches(vectors);
  if (hatches.empty()) return; // the selection is not walked for nothing
  TVectorIds ids = edited();
  std::sort(ids.begin(), ids.end());
  for (const THatchRef& held : hatches) {
    auto* hatch = Fundal::CastTo<VantorLib::IVantorVectorHatch, VantorLib::IVantorVectorHatchImp>(held.get());
    if (!HasBoundaryAmong(*hatch, ids)) continue;
    const int32_t rebuilt = static_cast<VantorLib::IVantorVectorHatchImp*>(hatch)->RebuildPaths();
    // A cut link changes the entity's flag too; only a failure for memory leaves everything as it was.
    if (rebuilt != Fundal::kOutOfMemory) RefillEntity(drawing, *held.get(), show);
  }
}

} // namespace Vantor
