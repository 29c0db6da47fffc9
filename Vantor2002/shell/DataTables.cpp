#include "shell/DataTables.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <numbers>

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Planora/CADEntityData.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Planora/ICADEntity.h"
#include "VantorLib/IVantorLayers.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorLib/VantorText.h"
#include "VantorLib/VantorVectorTypes.h"
#include "shell/AppMessageIds.h"
#include "shell/AppMessages.h"
#include "shell/ProjectRecords.h"
#include "shell/TMainFormDataLinker.h"

namespace Vantor {

namespace {

using Fundal::kOk;

constexpr uint32_t kMsgNone = 507;
constexpr uint32_t kMsgUnitPixels = 600;
constexpr uint32_t kMsgUnitMetres = 603;
constexpr uint32_t kMsgUnitSquareMetres = 607;
constexpr uint32_t kMsgNo = 508;
constexpr uint32_t kMsgYes = 509;
constexpr uint32_t kMsgControlPoint = 6617;
constexpr uint32_t kMsgVertical = 6618;
constexpr uint32_t kMsgHorizontal = 6619;
constexpr uint32_t kMsgInclined = 6620;
constexpr uint32_t kMsgKnownMeasure = 6621;
constexpr uint32_t kMsgComputedMeasure = 6622;
constexpr uint32_t kVectorFlagNoPrint = 4;
constexpr uint32_t kMsgMainPolygon = 6600;
constexpr uint32_t kMsgPolygon = 6601;
constexpr uint32_t kMsgKind9First = 6608;
constexpr uint32_t kMsgKind9Second = 6609;

template <class... T>
std::string Format(const char* format, T... values) {
  char text[96];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

std::string Code(const char (&code)[64]) { return std::string(VantorLib::FieldText(code)); }
std::string InUse(uint32_t flags) { return GetAppMessage((flags & 1u) == 0 ? kMsgYes : kMsgNo); }

template <class Point>
std::string PointCell(const Point& p, int column, int row) {
  switch (column) {
  case 0: return std::to_string(row);
  case 1: return Code(p.code);
  case 2: return Format("%15.4lf", p.objPt.x);
  case 3: return Format("%15.4lf", p.objPt.y);
  case 4: return Format("%15.4lf", p.photoPt.x);
  case 5: return Format("%15.4lf", p.photoPt.y);
  case 6: return InUse(p.flags);
  default: return "?";
  }
}

// A length printed with `format`, with its unit when it is not the heading's.
std::string Length(const char* format, double length, uint32_t unit, uint32_t headingUnit) {
  const std::string text = Format(format, length);
  return unit == headingUnit ? text : text + " " + GetAppMessage(unit);
}

// The length of a measure in its unit: a known measure's length is the metres the user gave, a computed
// one's is in metres once computed through the roto-translation.
std::string MeasureLength(const VantorLib::VantorRctfdMeasure& m, bool known, const char* format,
                          uint32_t headingUnit) {
  const bool metres = known || (m.flags & VantorLib::kMeasureInMetres) != 0;
  return Length(format, m.length, metres ? kMsgUnitMetres : kMsgUnitPixels, headingUnit);
}

std::string MeasureCell(const VantorLib::VantorRctfdMeasure& m, bool known, int column, int row, uint32_t lengthUnit) {
  switch (column) {
  case 0: return std::to_string(row);
  case 1: return known ? "v=!" : "v=?";
  case 2: return Code(m.code);
  case 3: return MeasureLength(m, known, "%15.4lf", lengthUnit);
  case 4: return Format("%15.4lf", m.p1.x);
  case 5: return Format("%15.4lf", m.p1.y);
  case 6: return Format("%15.4lf", m.p2.x);
  case 7: return Format("%15.4lf", m.p2.y);
  case 8: return known ? InUse(m.flags) : "--";
  default: return "?";
  }
}

Fundal::TRefPtr<Planora::ICADEntity> EntityOfRow(const TMnFormLinkData& block, int row) {
  Planora::ICADEntity* entity = nullptr;
  if (block.drawing == nullptr || row < 1 || block.drawing->GetEntityAt(static_cast<uint32_t>(row - 1), &entity) != kOk)
    return {};
  return Fundal::TRefPtr<Planora::ICADEntity>::Adopt(entity);
}

std::string VectorString(VantorLib::IVantorVector& vector, int32_t (VantorLib::IVantorVector::*get)(char*, uint32_t*)) {
  char text[256] = {};
  uint32_t length = sizeof text;
  return (vector.*get)(text, &length) == kOk ? std::string(VantorLib::FieldText(text)) : std::string();
}

std::string VectorCell(const TMnFormLinkData& block, VantorLib::IVantorVector& vector, int column) {
  const std::string none = GetAppMessage(kMsgNone);
  double value = 0;
  switch (column) {
  case 1: return VectorString(vector, &VantorLib::IVantorVector::GetCode);
  case 2: {
    VantorLib::VantorVectorKind kind{};
    return vector.GetKind(&kind) == kOk ? VectorTypeName(kind) : none;
  }
  case 3: {
    uint32_t index = 0;
    VantorLib::VantorLayerSettings layer{};
    if (block.layers == nullptr || vector.GetLayerIndex(&index) != kOk ||
        !ReadRecord(block.layers, &VantorLib::IVantorLayers::GetLayer, index, layer))
      return {};
    return std::string(VantorLib::FieldText(layer.name));
  }
  case 4: return vector.GetArea(&value) == kOk && value >= 0 ? Format("%9.4lf", value) : none;
  case 5: return vector.GetLength(&value) == kOk && value >= 0 ? Format("%9.4lf", value) : none;
  case 6: {
    double z = 0, elevation = 0;
    vector.GetZ(&z);
    vector.GetElevation(&elevation);
    return Format("%9.4lf/%9.4lf", z, elevation);
  }
  case 7: return vector.CheckFlag(kVectorFlagNoPrint) == kOk ? "-" : "+";
  default: return none;
  }
}

std::string DirectionText(const VantorLib::VantorSrcCadente& line) {
  if ((line.flags & VantorLib::kCadenteNoDirection) != 0) return GetAppMessage(kMsgInclined);
  if (std::fabs(line.angle) < 1e-4) return GetAppMessage(kMsgVertical);
  if (std::fabs(line.angle - std::numbers::pi / 2) < 1e-4) return GetAppMessage(kMsgHorizontal);
  return GetAppMessage(kMsgInclined);
}

} // namespace

uint32_t VectorTypeNameId(const VantorLib::VantorVectorKind& kind) {
  // By kind code from 0; kinds 4 and 9 name their sub-kinds apart.
  static constexpr uint32_t kNameOfKind[] = {0,    0,    6603, 6602, 0,    6604, 6605, 6606, 6607,
                                             0,    6610, 6611, 6612, 6613, 6614, 6615, 6616};
  if (kind.kind == VantorLib::kVectorPolygon) return kind.subKind == 1 ? kMsgMainPolygon : kMsgPolygon;
  if (kind.kind == VantorLib::kVectorKind9) {
    if (kind.subKind == 1) return kMsgKind9First;
    return kind.subKind == 2 ? kMsgKind9Second : 0;
  }
  if (kind.kind < 0 || static_cast<size_t>(kind.kind) >= std::size(kNameOfKind)) return 0;
  return kNameOfKind[kind.kind];
}

std::string VectorTypeName(const VantorLib::VantorVectorKind& kind) {
  const uint32_t id = VectorTypeNameId(kind);
  return id == 0 ? "?" : GetAppMessage(id);
}

std::string PointsTableCell(const TMnFormLinkData& block, int column, int row) {
  const auto index = static_cast<uint32_t>(row - 1);
  if (block.rectifiedImage != nullptr) {
    VantorLib::VantorRctfdGCPoint p;
    return ReadRecord(block.rectifiedImage, &VantorLib::IVantorRectifiedImage::GetGCPoint, index, p) ? PointCell(p, column, row) : "?";
  }
  VantorLib::VantorSrcGCPoint p;
  return ReadRecord(block.srcImage, &VantorLib::IVantorSrcImage::GetGCPoint, index, p) ? PointCell(p, column, row) : "?";
}

std::string MeasuresTableCell(const TMnFormLinkData& block, int column, int row) {
  VantorLib::IVantorRectifiedImage* image = block.rectifiedImage;
  uint32_t known = 0;
  if (image == nullptr || row < 1 || image->GetKnownMeasureCount(&known) != kOk) return "?";
  VantorLib::VantorRctfdMeasure m;
  const auto index = static_cast<uint32_t>(row - 1);
  const bool isKnown = index < known;
  const bool read = isKnown ? ReadRecord(image, &VantorLib::IVantorRectifiedImage::GetKnownMeasure, index, m)
                            : ReadRecord(image, &VantorLib::IVantorRectifiedImage::GetComputedMeasure, index - known, m);
  const uint32_t unit = column == 3 ? MeasuresLengthUnit(block) : kMsgUnitPixels;
  return read ? MeasureCell(m, isKnown, column, row, unit) : "?";
}

uint32_t MeasuresLengthUnit(const TMnFormLinkData& block) {
  Pictal::IGfxRotoTrans* held = nullptr;
  if (block.rectifiedImage == nullptr || block.rectifiedImage->GetRotoTrans(&held) != kOk || held == nullptr)
    return kMsgUnitPixels;
  const auto rotoTrans = Fundal::TRefPtr<Pictal::IGfxRotoTrans>::Adopt(held);
  return rotoTrans->CheckRotoTransValid() == kOk ? kMsgUnitMetres : kMsgUnitPixels;
}

uint32_t AreaUnitOf(uint32_t lengthUnit) {
  return lengthUnit == kMsgUnitMetres ? kMsgUnitSquareMetres : kMsgUnitSquarePixels;
}

std::string VectorsTableCell(const TMnFormLinkData& block, int column, int row) {
  const std::string none = GetAppMessage(kMsgNone);
  if (column == 0) return std::to_string(row);
  const auto entity = EntityOfRow(block, row);
  uint16_t kind = 0;
  uint32_t appId = 0;
  uintptr_t data = 0;
  if (!entity || entity->GetIntfID(&kind) != kOk || entity->GetAppID(&appId) != kOk ||
      entity->GetAppData(0, &data) != kOk)
    return none;
  const auto id = static_cast<uint32_t>(data);
  using namespace VantorLib;
  if (kind == Planora::kCADKindPoint && appId == 5000) {
    if (column == 2) return GetAppMessage(kMsgControlPoint);
    if (column != 1) return none;
    VantorRctfdGCPoint r;
    VantorSrcGCPoint s;
    if (block.rectifiedImage != nullptr)
      return ReadRecordByID(block.rectifiedImage, &IVantorRectifiedImage::GetGCPointCount, &IVantorRectifiedImage::GetGCPoint, id, r) ? Code(r.code) : none;
    return ReadRecordByID(block.srcImage, &IVantorSrcImage::GetGCPointCount, &IVantorSrcImage::GetGCPoint, id, s) ? Code(s.code) : none;
  }
  if (kind == Planora::kCADKindLine && appId == 5000 && block.rectifiedImage == nullptr) {
    VantorSrcCadente line;
    if (!ReadRecordByID(block.srcImage, &IVantorSrcImage::GetCadentiCount, &IVantorSrcImage::GetCadente, id, line)) return none;
    if (column == 1) return Code(line.code);
    if (column == 2) return DirectionText(line);
    if (column != 5) return none;
    return (line.flags & kCadenteNoLength) != 0 ? none
                                                : Length("%0.4lf", line.length, kMsgUnitMetres, MeasuresLengthUnit(block));
  }
  if (kind == Planora::kCADKindLine && (appId == 5001 || appId == 5002) && block.rectifiedImage != nullptr) {
    const bool known = appId == 5001;
    VantorRctfdMeasure m;
    const bool found =
        known ? ReadRecordByID(block.rectifiedImage, &IVantorRectifiedImage::GetKnownMeasureCount, &IVantorRectifiedImage::GetKnownMeasure, id, m)
              : ReadRecordByID(block.rectifiedImage, &IVantorRectifiedImage::GetComputedMeasureCount, &IVantorRectifiedImage::GetComputedMeasure, id, m);
    if (!found) return none;
    if (column == 1) return Code(m.code);
    if (column == 2) return GetAppMessage(known ? kMsgKnownMeasure : kMsgComputedMeasure);
    if (column == 5) return MeasureLength(m, known, "%0.4lf", MeasuresLengthUnit(block));
    return none;
  }
  IVantorVector* vector = nullptr;
  if (block.vectors == nullptr || block.vectors->GetVectorByRuntimeID(data, &vector) != kOk || vector == nullptr)
    return none;
  const auto held = Fundal::TRefPtr<IVantorVector>::Adopt(vector);
  return VectorCell(block, *vector, column);
}

bool VectorsTableRowSelected(const TMnFormLinkData& block, int row) {
  const auto entity = EntityOfRow(block, row);
  return entity && entity->CheckSelected() == kOk;
}

bool VectorsTableSelect(const TMnFormLinkData& block, int row, bool add, bool remove) {
  const auto entity = EntityOfRow(block, row);
  if (!entity) return false;
  const bool selected = entity->CheckSelected() == kOk;
  if (add && !selected) return entity->Select(0) == kOk;
  if (remove && selected) return entity->Unselect() == kOk;
  return false;
}

} // namespace Vantor
