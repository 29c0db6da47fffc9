#include "Dumpex/IEntityPolygonImp.h"

#include "Dumpex/IEntityList.h"
#include "Dumpex/IEntityVertexImp.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"

namespace Dumpex {

using Fundal::kInvalidArg;
using Fundal::kOk;

namespace {

// The polygon's vertex list, with the reference GetSubEntities added; empty when there is none.
Fundal::TRefPtr<IEntityList> VertexList(IEntity& polygon) {
  IEntityList* list = nullptr;
  polygon.GetSubEntities(&list);
  return Fundal::TRefPtr<IEntityList>::Adopt(list);
}

// Calls `use` with the vertex at `index`: the list's code for a bad index, kFailed for a
// sub-entity that is not a vertex (any entity may be put into the list).
template <class Use>
int32_t WithVertex(IEntity& polygon, uint32_t index, Use use) {
  const auto list = VertexList(polygon);
  if (!list) return Fundal::kOutOfMemory;
  IEntity* entity = nullptr;
  if (const int32_t code = list->GetEntityAtIdx(index, &entity); code != kOk) return code;
  const auto held = Fundal::TRefPtr<IEntity>::Adopt(entity);
  auto* vertex = Fundal::CastTo<IEntityVertex, IEntityVertexImp>(entity);
  return vertex != nullptr ? use(*vertex) : Fundal::kFailed;
}

} // namespace

const char* const IEntityPolygonImp::ClassID = "IEntityPolygon";

// A kind derived from the polygon names its own type code to the virtual base.
IEntityPolygonImp::IEntityPolygonImp() : IEntityImp(kEntityPolygon) { AcceptSubEntities(); }

IEntityPolygonImp::~IEntityPolygonImp() = default;

void* IEntityPolygonImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IEntityPolygon*>(this);
  return IEntityImp::CastTo(classId);
}

int32_t IEntityPolygonImp::AcceptsThisSubEntity(uint32_t typeCode) {
  return typeCode == kEntityVertex ? kOk : Fundal::kNo;
}

int32_t IEntityPolygonImp::AddVertexPt(const Fundal::T_POINT3D* point) {
  if (point == nullptr) return kInvalidArg;
  const auto list = VertexList(*this);
  if (!list) return Fundal::kOutOfMemory;
  IEntity* entity = nullptr;
  const int32_t code = list->AddNewEntity(kEntityVertex, &entity);
  if (code != kOk) return code;
  auto* vertex = Fundal::CastTo<IEntityVertex, IEntityVertexImp>(entity);
  vertex->SetPoint(point);
  uint32_t value = 0;
  GetColor(&value);
  vertex->SetColor(value);
  GetLineType(&value);
  vertex->SetLineType(value);
  GetLineWidth(&value);
  vertex->SetLineWidth(value);
  return kOk;
}

int32_t IEntityPolygonImp::GetVertexCount(uint32_t* out) {
  if (out == nullptr) return kInvalidArg;
  const auto list = VertexList(*this);
  if (!list) return Fundal::kOutOfMemory;
  return list->GetCount(out);
}

int32_t IEntityPolygonImp::GetVertexPt(uint32_t index, Fundal::T_POINT3D* out) {
  if (out == nullptr) return kInvalidArg;
  const int32_t code =
      WithVertex(*this, index, [out](IEntityVertex& vertex) { return vertex.GetPoint(out); });
  if (code != kOk) *out = {0.0, 0.0, 0.0};
  return code;
}

int32_t IEntityPolygonImp::SetVertexPt(uint32_t index, const Fundal::T_POINT3D* point) {
  if (point == nullptr) return kInvalidArg;
  return WithVertex(*this, index, [point](IEntityVertex& vertex) { return vertex.SetPoint(point); });
}

int32_t IEntityPolygonImp::IsClosed() { return closed_ ? kOk : Fundal::kNo; }

int32_t IEntityPolygonImp::MakeClosed(int32_t closed) {
  closed_ = closed != 0;
  return kOk;
}

} // namespace Dumpex
