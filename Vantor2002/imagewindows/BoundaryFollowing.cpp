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

// How many of the hatch's boundary vectors are among `ids` (sorted), and how many it has.
struct TBoundaryCount {
  uint32_t among = 0, all = 0;
};

TBoundaryCount BoundariesAmong(VantorLib::IVantorVectorHatch& hatch, const TVectorIds& ids) {
  TBoundaryCount count;
  hatch.GetPathVectorCount(&count.all);
  for (uint32_t i = 0; i < count.all; ++i) {
    VantorVectorUniqueID_Dymmy id = VantorLib::kNoVectorUniqueID;
    if (hatch.GetPathVectorID(i, &id) == kOk && std::binary_search(ids.begin(), ids.end(), id)) ++count.among;
  }
  return count;
}

bool Same(const Fundal::T_POINT2D& a, const Fundal::T_POINT2D& b) { return a.x == b.x && a.y == b.y; }

// Whether the hatch's paths are still the outlines of its boundary vectors, image point for image
// point, as they were made (every vertex of a figure's outline, a circle's centre and rim): an edit of
// the hatch without them moves the paths off; a copy of it leaves them. A boundary the collection no
// longer holds cannot tell, and counts as followed.
bool OnItsBoundaries(VantorLib::IVantorVectorHatch& hatch, VantorLib::IVantorVectors& vectors) {
  uint32_t boundaries = 0, pathVertices = 0, at = 0;
  hatch.GetPathVectorCount(&boundaries);
  hatch.GetPathVertexCount(&pathVertices);
  for (uint32_t i = 0; i < boundaries; ++i) {
    VantorVectorUniqueID_Dymmy id = VantorLib::kNoVectorUniqueID;
    VantorLib::IVantorVector* found = nullptr;
    if (hatch.GetPathVectorID(i, &id) != kOk || vectors.GetVectorByUniqueID(id, &found) != kOk || found == nullptr)
      return true;
    const auto boundary = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(found);
    uint32_t count = 0;
    boundary->GetVtxCount(&count);
    for (uint32_t k = 0; k < count; ++k, ++at) {
      VantorLib::VantorVectorVertex vertex{};
      vertex.size = sizeof vertex;
      VantorLib::VantorHatchPathVertex path{};
      path.size = sizeof path;
      if (at >= pathVertices || boundary->GetVtx(k, &vertex) != kOk || hatch.GetPathVertex(at, &path) != kOk ||
          !Same(vertex.image, path.image))
        return false;
    }
  }
  return at == pathVertices;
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
    const TBoundaryCount boundaries = BoundariesAmong(*hatch, ids);
    VantorVectorUniqueID_Dymmy id = VantorLib::kNoVectorUniqueID;
    const bool hatchEdited = held->GetUniqueID(&id) == kOk && std::binary_search(ids.begin(), ids.end(), id);
    // Where the user put a hatch without its outlines, there it stays: following them again would undo it.
    if (hatchEdited && boundaries.among < boundaries.all && !OnItsBoundaries(*hatch, vectors)) {
      hatch->MakeNonAssociative();
      RefillEntity(drawing, *held.get(), show);
      continue;
    }
    if (boundaries.among == 0) continue;
    const int32_t rebuilt = static_cast<VantorLib::IVantorVectorHatchImp*>(hatch)->RebuildPaths();
    // A cut link changes the entity's flag too; only a failure for memory leaves everything as it was.
    if (rebuilt != Fundal::kOutOfMemory) RefillEntity(drawing, *held.get(), show);
  }
}

} // namespace Vantor
