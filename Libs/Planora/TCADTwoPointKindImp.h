// The kinds whose geometry is two stored points P1 and P2 right after the header: the line, the text and
// the construction line. Handles 0 at P1, 1 at the midpoint (drags both points), 2 at P2; the box spans P1
// at the header's Z and P2 at Z + ZElevation; the offset moves both points along the left normal of the
// line through them by the signed offset, in extended precision, so the pair keeps its length and
// direction (coincident points have no normal: kFailed, unchanged). Move, scale, rotate, mirror and
// stretch (each point inside the window moves) are the family's.
#pragma once

#include "Planora/CADPointFamily.h"
#include "Planora/TCADPointKindImp.h"

#include <array>

namespace Planora {

// P1 and P2 in record order.
template <class Kind>
std::array<Fundal::T_POINT2D*, 2> TwoPointsOf(Kind& kind) {
  return {&kind.P1, &kind.P2};
}

// Moves p1 and p2 to the parallel of their line by the through point `p` (byDistance 0) or by p.x towards
// the side of `q`. Coincident points: kFailed, unchanged.
int32_t OffsetPointPair(Fundal::T_POINT2D& p1, Fundal::T_POINT2D& p2, const Fundal::T_POINT2D& p,
                        const Fundal::T_POINT2D& q, int32_t byDistance);
// (p1 + p2) * 0.5.
Fundal::T_POINT2D MidpointOf(const Fundal::T_POINT2D& p1, const Fundal::T_POINT2D& p2);
// The neighbours of handle info.index of a point pair's three handles (0 at p1, 1 at the midpoint, 2 at
// p2): every handle but 0 is joined to handle 0 at p1, every handle but 2 to handle 2 at p2.
void AddPairNeighbours(const Fundal::T_POINT2D& p1, const Fundal::T_POINT2D& p2, CADEntityHandleInfo& info);

template <class Kind>
class TCADTwoPointKindImp : public TCADPointKindImp<Kind, &TwoPointsOf<Kind>> {
public:
  int32_t GetNumHandles(uint32_t* count) override { return this->CountOut(count, kPairHandles); }

  int32_t GetHandleInfo(uint32_t index, CADEntityHandleInfo* info) override {
    Kind* kind = nullptr;
    if (const int32_t answer = this->KindRecord(kind); answer != Fundal::kOk) return answer;
    const Fundal::T_POINT2D at = index == 0   ? kind->P1
                                 : index == 1 ? MidpointOf(kind->P1, kind->P2)
                                              : kind->P2;
    const uint32_t type = index == 1 ? kCADHandleMidpoint : kCADHandleVertex;
    if (const int32_t answer = this->BeginHandleInfo(index, kPairHandles, type, at, info);
        answer != Fundal::kOk)
      return answer;
    AddPairNeighbours(kind->P1, kind->P2, *info);
    return Fundal::kOk;
  }

  // 0 and 2 set their point; 1 moves both by the handle's position minus the midpoint before the move.
  int32_t HandleMoved(const CADEntityHandleInfo* info) override {
    if (!ICADEntityImp::IsHandleInfo(info)) return Fundal::kInvalidArg;
    Kind* kind = nullptr;
    if (const int32_t answer = this->KindRecord(kind); answer != Fundal::kOk) return answer;
    switch (info->index) {
    case 0: return this->SetPoint(0, &info->position);
    case 2: return this->SetPoint(1, &info->position);
    case 1: {
      const Fundal::T_POINT2D mid = MidpointOf(kind->P1, kind->P2);
      const Fundal::T_POINT2D delta{info->position.x - mid.x, info->position.y - mid.y};
      return this->ApplyDelta(&delta);
    }
    default: return Fundal::kInvalidArg;
    }
  }

  int32_t CalcBBox() override {
    Kind* kind = nullptr;
    if (const int32_t answer = this->KindRecord(kind); answer != Fundal::kOk) return answer;
    const double z = kind->Hdr.Z;
    return this->SetBoxOf({{kind->P1.x, kind->P1.y, z}, {kind->P2.x, kind->P2.y, z + kind->Hdr.ZElevation}});
  }

  int32_t ApplyOffset(const Fundal::T_POINT2D* p, const Fundal::T_POINT2D* q, int32_t byDistance) override {
    Kind* kind = nullptr;
    if (p == nullptr || q == nullptr) return Fundal::kInvalidArg;
    if (const int32_t answer = this->KindRecord(kind); answer != Fundal::kOk) return answer;
    if (const int32_t answer = OffsetPointPair(kind->P1, kind->P2, *p, *q, byDistance); answer != Fundal::kOk)
      return answer;
    return this->Changed();
  }

protected:
  static constexpr uint32_t kPairHandles = 3;

  TCADTwoPointKindImp(ICADDrawing* drawing, CADEntityDataHdr* record)
      : ICADEntityImp(drawing, record), TCADPointKindImp<Kind, &TwoPointsOf<Kind>>(drawing, record) {}
};

} // namespace Planora
