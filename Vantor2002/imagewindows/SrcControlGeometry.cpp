#include "imagewindows/SrcControlGeometry.h"

#include <cmath>
#include <numbers>

#include "Fundal/ResultCodes.h"
#include "Planora/CADEntityData.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntity.h"
#include "VantorLib/VantorModelRecords.h"
#include "imagewindows/VectorEntities.h"

namespace Vantor {

using Fundal::kFailed;
using Fundal::kOk;

uint32_t CadenteClassColor(double angle, uint32_t flags) {
  if ((flags & VantorLib::kCadenteNoDirection) != 0) return kCadenteFreeColor;
  if (std::fabs(angle) < kCadenteClassTolerance) return kCadenteVerticalColor;
  if (std::fabs(angle - std::numbers::pi / 2) < kCadenteClassTolerance) return kCadenteHorizontalColor;
  return kCadenteObliqueColor;
}

uint32_t CadenteClassColor(const VantorLib::VantorSrcCadente& line) { return CadenteClassColor(line.angle, line.flags); }

namespace {

// A new entity of `kind` with application id 5000 and the record's identifier, not yet placed.
int32_t NewControlEntity(Planora::ICADDrawing* drawing, uint32_t kind, uint32_t id, Planora::ICADEntity** out) {
  *out = nullptr;
  if (drawing == nullptr) return Fundal::kInvalidArg;
  if (const int32_t code = drawing->NewEntity(kind, kAppIdVanishingLine, out, 0); code != kOk) return code;
  if (*out == nullptr) return kFailed;
  // The identifier is the entity's own link to its record: setting it is no edit of the drawing.
  (*out)->SetAppData(0, id, 0);
  return kOk;
}

// Hands the entity to the caller or drops the maker's reference.
int32_t HandOver(Planora::ICADEntity* made, Planora::ICADEntity** entity) {
  if (entity != nullptr)
    *entity = made;
  else
    made->Release();
  return kOk;
}

} // namespace

int32_t AddCadenteEntity(Planora::ICADDrawing* drawing, const VantorLib::VantorSrcCadente& line,
                         Planora::ICADEntity** entity) {
  if (entity != nullptr) *entity = nullptr;
  Planora::ICADEntity* made = nullptr;
  if (const int32_t code = NewControlEntity(drawing, Planora::kCADKindLine, line.id, &made); code != kOk) return code;
  UpdateCadenteEntity(made, line);
  return HandOver(made, entity);
}

int32_t AddGCPointEntity(Planora::ICADDrawing* drawing, const VantorLib::VantorSrcGCPoint& point,
                         Planora::ICADEntity** entity) {
  if (entity != nullptr) *entity = nullptr;
  Planora::ICADEntity* made = nullptr;
  if (const int32_t code = NewControlEntity(drawing, Planora::kCADKindPoint, point.id, &made); code != kOk) return code;
  made->SetColor(kGCPointColor);
  UpdateGCPointEntity(made, point);
  return HandOver(made, entity);
}

void UpdateCadenteEntity(Planora::ICADEntity* entity, const VantorLib::VantorSrcCadente& line) {
  entity->SetPoint(0, &line.p1);
  entity->SetPoint(1, &line.p2);
  entity->SetColor(CadenteClassColor(line));
}

void UpdateGCPointEntity(Planora::ICADEntity* entity, const VantorLib::VantorSrcGCPoint& point) {
  entity->SetPoint(0, &point.photoPt);
  entity->SetZElevation(point.objPt.z);
}

} // namespace Vantor
