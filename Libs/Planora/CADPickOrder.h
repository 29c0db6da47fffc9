// The order in which clicks at one place take the figures they hit: the nearest first, and among those
// equally near the one a user aims at there (PickRank: a point's mark before an edge, an edge before the
// fill of a hatch inside it), then the one drawn last, as it lies on top. Figures that coincide (a short line drawn along a
// longer one, a text over a line) are all hit by one click; one click takes one of them, and each click
// again at that place the next.
//
// A hatch is hit near its pattern's lines, so a click just inside an outline is nearer the hatch that
// fills it than the outline's edge, by more than a pixel where a line of the pattern passes under the
// click. A click within the pick's reach of that edge aims at the outline all the same (a grip drag or a
// Move meant for it would cut the hatch loose instead): a hatch counts as near as the figure hit that
// lies along its own boundary at the click.
//
// "Equally near" is within `sameNear` of the nearest of a group (a screen pixel: closer than that, a click
// cannot tell two figures apart). The groups are formed from the nearest hit outwards, each from the
// nearest hit the groups before left, so the order is one total order whatever order the hits come in.
#pragma once

#include "Planora/CADEntityData.h"

#include <cmath>
#include <cstdint>
#include <span>

namespace Planora {

struct TCADPickHit {
  CADEntityDataHdr* record;
  int64_t position; // in drawing order: larger was drawn later
  double distance;  // from the click, 0 for a click inside a figure
  int32_t rank = 1; // PickRank of the record's kind: lower is taken first among equally near hits
  // A hatch's: the distance from the click to the boundary it is drawn within (HatchEdgeDistance);
  // infinite for every other kind.
  double edge = HUGE_VAL;
};

// Among figures equally near a click, what a user aims at: a point (a mark one clicks on) 0, a hatch (a
// fill one clicks through to its outline's edge) 2, every other kind 1. A measure or a figure drawn over
// a control point, or a hatch over its outline, would otherwise take the click meant for what lies under.
int32_t PickRank(uint16_t kind);

// The distance from `at` to the boundary a hatch is drawn within: the edges of each path (its last
// vertex joined to its first) and its circles; infinite for a hatch without a boundary.
double HatchEdgeDistance(const CADEntityData_Hatch& hatch, const Fundal::T_POINT2D& at);

// Sorts `hits` into the order clicks take them. Two hits at one position keep their order. A hatch with
// a figure hit within `sameNear` of the hatch's edge distance (its outline there) counts as near as the
// nearest such figure, so that the figure comes first.
void OrderPickHits(std::span<TCADPickHit> hits, double sameNear);

// The distance from the click at which a figure stops being hit: the least tolerance, to within a 1024th
// of `tolerance`, at which `hitAt(t)` holds, given that it holds at `tolerance`; 0 when it holds at 0 (a
// click inside a triangle or a text's box). A hit test hits more as its tolerance grows, which every
// kind's pick does.
template <class HitAt>
double PickDistance(double tolerance, HitAt&& hitAt) {
  if (hitAt(0.0)) return 0.0;
  constexpr int kHalvings = 10;
  double outside = 0.0, inside = tolerance;
  for (int i = 0; i < kHalvings; ++i) {
    const double middle = (outside + inside) / 2;
    (hitAt(middle) ? inside : outside) = middle;
  }
  return inside;
}

} // namespace Planora
