#include "Planora/CADFigureSize.h"

#include "Fundal/PointPrecision.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Planora/CADEntityData.h"
#include "Planora/CADPointFamily.h"
#include "Planora/ICADEntity.h"
#include "Planora/ICADStdEntityCreatorImp.h"
#include "Toolra/TMakeAllocSafe.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <span>

namespace Planora {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT2D;

namespace {

// A part of a figure whose size is judged: two of its points apart, or three off one line.
struct TPart {
  uint32_t a, b, c;
  bool three;
};

bool IsFinite(const T_POINT2D& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Whether the part's points have a size within the precision: their rounding, or `click`.
template <class At>
bool HasSize(const TPart& part, At at, double click) {
  const T_POINT2D a = at(part.a), b = at(part.b);
  if (!IsFinite(a) || !IsFinite(b)) return false;
  if (!part.three)
    return !Fundal::Coincide(a, b, std::max(click, Fundal::RoundingAt(Fundal::Magnitude({a, b}))));
  const T_POINT2D c = at(part.c);
  if (!IsFinite(c)) return false;
  return !Fundal::OnOneLine(a, b, c, std::max(click, Fundal::RoundingAt(Fundal::Magnitude({a, b, c}))));
}

// Whether the part has a size with the points `before` and none with those `after`.
template <class Before, class After>
bool Loses(const TPart& part, Before before, After after, double click) {
  return HasSize(part, before, click) && !HasSize(part, after, click);
}

// The kinds of fixed points: how many points they have (GetPoint's) and the parts judged over them.
struct TFixedFigure {
  uint32_t pointCount;
  std::span<const TPart> parts;
};

TFixedFigure FixedFigure(uint16_t kind) {
  static constexpr TPart kPair[] = {{0, 1, 0, false}};
  static constexpr TPart kTriple[] = {{0, 1, 2, true}};
  static constexpr TPart kSides[] = {{0, 1, 0, false}, {1, 2, 0, false}};
  switch (kind) {
    case kCADKindLine:
    case kCADKindXLine:
    case kCADKindCircle:
      return {2, kPair};
    case kCADKindArc:
    case kCADKindTriangle:
      return {3, kTriple};
    case kCADKindRect:
    case kCADKindSquare:
      return {4, kSides};
    default:
      return {0, {}};
  }
}

constexpr size_t kLargestFixedRecord =
    std::max({sizeof(CADEntityData_Line), sizeof(CADEntityData_XLine), sizeof(CADEntityData_Circle),
              sizeof(CADEntityData_Arc), sizeof(CADEntityData_Triangle), sizeof(CADEntityData_Rect)});
constexpr uint32_t kMostFixedPoints = 4;

int32_t ApplyTo(ICADEntity& entity, const TCADPointsEdit& edit) {
  if (edit.kind == TCADPointsEdit::TKind::kStretch)
    return entity.ApplyStretch(&edit.corner1, &edit.corner2, &edit.delta);
  if (edit.kind == TCADPointsEdit::TKind::kScale) return entity.ApplyScaling(&edit.to, &edit.delta);
  CADEntityHandleInfo info{};
  info.size = sizeof info;
  if (const int32_t answer = entity.GetHandleInfo(edit.grip, &info); answer != kOk) return answer;
  info.position = edit.to;
  return entity.HandleMoved(&info);
}

// The kinds of fixed points: the edit made by the kind itself, on an entity object over a copy of the
// record that belongs to no drawing, so that nothing the drawing holds changes.
int32_t FixedLeavesNoSize(ICADEntity& entity, const TFixedFigure& figure, const TCADPointsEdit& edit,
                          double click, bool* noSize) {
  CADEntityDataHdr* record = nullptr;
  if (entity.GetEntityData(&record) != kOk || record == nullptr || record->Size > kLargestFixedRecord)
    return kFailed;
  const uint32_t count = figure.pointCount;
  std::array<T_POINT2D, kMostFixedPoints> before{}, after{};
  for (uint32_t i = 0; i < count; ++i) entity.GetPoint(i, &before[i]);
  alignas(std::max_align_t) std::byte copy[kLargestFixedRecord];
  std::memcpy(copy, record, record->Size);
  auto* trialRecord = reinterpret_cast<CADEntityDataHdr*>(copy);
  trialRecord->EntityIntf = nullptr;
  {
    const Toolra::TMakeAllocSafe guard;
    const auto creator =
        Fundal::TRefPtr<ICADStdEntityCreatorImp>::Adopt(Toolra::NewNoThrow<ICADStdEntityCreatorImp>(nullptr));
    if (!creator || creator->AllocEntityIntf(trialRecord) != kOk) return kOutOfMemory;
    // The object is the record's first holder: its release frees it and clears the record's link.
    const auto trial = Fundal::TRefPtr<ICADEntity>::Adopt(trialRecord->EntityIntf);
    if (const int32_t answer = ApplyTo(*trial.get(), edit); answer != kOk) return answer;
    for (uint32_t i = 0; i < count; ++i) trial->GetPoint(i, &after[i]);
  }
  *noSize = std::any_of(figure.parts.begin(), figure.parts.end(), [&](const TPart& part) {
    return Loses(
        part, [&](uint32_t i) { return before[i]; }, [&](uint32_t i) { return after[i]; }, click);
  });
  return kOk;
}

// The vertex lists: each vertex as the kind moves it (a grip is its vertex), each segment judged as the
// walk passes it.
int32_t ListLeavesNoSize(ICADEntity& entity, const TCADPointsEdit& edit, double click, bool* noSize) {
  CADEntityDataHdr* record = nullptr;
  uint32_t count = 0;
  if (entity.GetEntityData(&record) != kOk || record == nullptr || entity.GetPtCount(&count) != kOk)
    return kFailed;
  if (edit.kind == TCADPointsEdit::TKind::kGrip && edit.grip >= count) return kInvalidArg;
  TStretchPoint stretch{edit.corner1, edit.corner2, edit.delta};
  const TScalePoint scale{edit.to, edit.delta};
  const auto moved = [&](uint32_t i, T_POINT2D p) {
    switch (edit.kind) {
      case TCADPointsEdit::TKind::kGrip:
        return i == edit.grip ? edit.to : p;
      case TCADPointsEdit::TKind::kStretch:
        stretch(p);
        return p;
      case TCADPointsEdit::TKind::kScale:
        scale(p);
        return p;
    }
    return p;
  };
  // Two consecutive vertices, before and after the edit: indexes 0 and 1 of the pair.
  std::array<T_POINT2D, 2> before{}, after{};
  const auto segmentLoses = [&] {
    return Loses(
        {0, 1, 0, false}, [&](uint32_t i) { return before[i]; }, [&](uint32_t i) { return after[i]; }, click);
  };
  T_POINT2D first{}, firstMoved{};
  for (uint32_t i = 0; i < count; ++i) {
    T_POINT2D p{};
    if (const int32_t answer = entity.GetPoint(i, &p); answer != kOk) return answer;
    before = {before[1], p};
    after = {after[1], moved(i, p)};
    if (i == 0) {
      first = p;
      firstMoved = after[1];
    } else if (segmentLoses()) {
      *noSize = true;
      return kOk;
    }
  }
  if ((record->Flags & kCADFlagClosed) != 0 && count > 2) {
    before = {before[1], first};
    after = {after[1], firstMoved};
    *noSize = segmentLoses();
  }
  return kOk;
}

}  // namespace

int32_t EditLeavesNoSize(ICADEntity& entity, const TCADPointsEdit& edit, double clickPrecision,
                         bool* noSize) {
  if (noSize == nullptr) return kInvalidArg;
  *noSize = false;
  uint16_t kind = 0;
  if (entity.GetIntfID(&kind) != kOk) return kFailed;
  if (kind == kCADKindPolyline || kind == kCADKindSpline)
    return ListLeavesNoSize(entity, edit, clickPrecision, noSize);
  const TFixedFigure figure = FixedFigure(kind);
  if (figure.parts.empty()) return kOk;
  const int32_t answer = FixedLeavesNoSize(entity, figure, edit, clickPrecision, noSize);
  if (answer != kOk) *noSize = false;
  return answer;
}

}  // namespace Planora
