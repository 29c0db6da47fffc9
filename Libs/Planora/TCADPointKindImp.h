// The family mechanics of the kinds whose record holds a fixed number of points: the points by index in
// record order (an index past them: kInvalidArg; SetPoint runs the change sequence), move, scale, rotate
// and mirror every point, stretch the points inside the window, each followed by the change sequence
// (a stretch that moved nothing marks nothing). A kind class derives from it with its record type and
// the function that lists the record's points in record order, and overrides what its rule changes.
#pragma once

#include "Planora/CADPointFamily.h"
#include "Planora/ICADEntityImp.h"

#include <array>
#include <cstddef>

namespace Planora {

template <class Kind, auto Points>
class TCADPointKindImp : public virtual ICADEntityImp {
public:
  int32_t GetPoint(uint32_t index, Fundal::T_POINT2D* point) override {
    Kind* kind = nullptr;
    if (point == nullptr) return Fundal::kInvalidArg;
    if (const int32_t answer = PointRecord(index, kind); answer != Fundal::kOk) return answer;
    *point = *Points(*kind)[index];
    return Fundal::kOk;
  }

  int32_t SetPoint(uint32_t index, const Fundal::T_POINT2D* point) override {
    Kind* kind = nullptr;
    if (point == nullptr) return Fundal::kInvalidArg;
    if (const int32_t answer = PointRecord(index, kind); answer != Fundal::kOk) return answer;
    *Points(*kind)[index] = *point;
    return this->Changed();
  }

  int32_t ApplyDelta(const Fundal::T_POINT2D* delta) override {
    return EditKind<Kind>(delta != nullptr, [&](Kind& kind) {
      MovePoints(Points(kind), *delta);
      return true;
    });
  }

  int32_t ApplyScaling(const Fundal::T_POINT2D* base, const Fundal::T_POINT2D* factors) override {
    return EditKind<Kind>(base != nullptr && factors != nullptr, [&](Kind& kind) {
      ScalePoints(Points(kind), *base, *factors);
      return true;
    });
  }

  int32_t ApplyRotation(const Fundal::T_POINT2D* centre, double angleRad) override {
    return EditKind<Kind>(centre != nullptr, [&](Kind& kind) {
      RotatePoints(Points(kind), *centre, angleRad);
      return true;
    });
  }

  int32_t ApplyMirror(const Fundal::T_POINT2D* axis) override {
    return EditKind<Kind>(axis != nullptr, [&](Kind& kind) {
      MirrorPoints(Points(kind), axis);
      return true;
    });
  }

  int32_t ApplyStretch(const Fundal::T_POINT2D* corner1, const Fundal::T_POINT2D* corner2,
                       const Fundal::T_POINT2D* delta) override {
    return EditKind<Kind>(corner1 != nullptr && corner2 != nullptr && delta != nullptr, [&](Kind& kind) {
      return StretchPoints(Points(kind), *corner1, *corner2, *delta) != 0;
    });
  }

protected:
  // The most derived class constructs the virtual base; this one names it only to be constructible.
  TCADPointKindImp(ICADDrawing* drawing, CADEntityDataHdr* record) : ICADEntityImp(drawing, record) {}

  // The record for an operation on point `index` (past the kind's points: kInvalidArg).
  int32_t PointRecord(uint32_t index, Kind*& kind) const {
    if (const int32_t answer = this->KindRecord(kind); answer != Fundal::kOk) return answer;
    return index >= Points(*kind).size() ? Fundal::kInvalidArg : Fundal::kOk;
  }
};

} // namespace Planora
